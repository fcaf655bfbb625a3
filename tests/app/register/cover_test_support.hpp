// The cover-data tests' fixture: a station's family chosen at the prompt as
// option 1 does, the cover pages run with typed keys, and the family left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/register/cover_page1.hpp"
#include "app/register/family_select.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "console/scripted_backend.hpp"
#include "family_test_support.hpp"

namespace app::test {

class CoverFixture : public RegisterFixture {
 protected:
  // ENTRACAR with `keys` typed; false when the keys ran out.
  bool entracar(Station& st, const std::string& keys) {
    return run(st, keys, [&st] {
      try {
        app::ENTRACAR(st.s);
        return true;
      } catch (const con::ScriptEnded&) {
        return false;
      }
    });
  }
  // The family chosen at the family prompt, as option 1 does.
  void choose(Station& st, long number) {
    st.s.areas.select(app::kAreaLista);
    st.s.MOPCION = "1";
    run(st, std::to_string(number) + "{Enter}", [&st] { return app::F_RENTA(st.s); });
    ASSERT_EQ(st.s.MNUMERO, number);
  }
  // The family left: its reservation released as the family menu does.
  void leave(Station& st) {
    st.s.areas.select(app::kAreaLista);
    xb::WorkArea& a = st.s.areas.current();
    a.go_to(static_cast<std::uint32_t>(st.s.MREGISLIS));
    ASSERT_TRUE(a.lock_record());
    a.set_text("CARACTER", "  ");
    app::UNLOCK_ALL(st.s);
  }
};

}  // namespace app::test
