// Stations of the income-entry tests: family 5 with what a test adds to it,
// chosen on a station whose fields wait for Enter (confirm mode), and the key
// waits the tests look for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "app/register/family_select.hpp"
#include "support/office_builder.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {

class IncomeFixture : public RegisterFixture {
 protected:
  // Family 5 (declarant RUIZ, EVA) with what `items` adds, chosen.
  Station& on_family(const std::function<void(test_support::OfficeBuilder&)>& items = {}) {
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    if (items) items(b);
    b.build();
    Station& st = started();
    st.s.MMEMCONFIR = "+";  // every field waits for Enter
    st.s.editor.set_confirm(true);
    st.s.MOPCION = "1";
    run(st, "5{Enter}", [&st] { return app::F_RENTA(st.s); });
    return st;
  }

  // The first key wait whose prompt begins with `text`.
  const Shot* waiting_at(const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.prompt().starts_with(text)) return &shot;
    return nullptr;
  }

  // Every key wait whose prompt begins with `text`.
  std::vector<const Shot*> all_waiting_at(const std::string& text) const {
    std::vector<const Shot*> found;
    for (const Shot& shot : shots)
      if (shot.prompt().starts_with(text)) found.push_back(&shot);
    return found;
  }

  // The last item prompt under the summary of a scope with items.
  const Shot* last_summary() const {
    const Shot* found = nullptr;
    for (const Shot* shot : all_waiting_at("¿ ELEMENTO ?"))
      if (shot->at(5, 11, 17) == " RESUMEN DE TODOS") found = shot;
    return found;
  }

  // The first key wait showing `text` on row `row`.
  const Shot* showing(int row, const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.row(row).find(text) != std::string::npos) return &shot;
    return nullptr;
  }
};

// An amount field of the screens without its blanks.
inline std::string amount_at(const Shot& shot, int row, int col) { return xb::alltrim(shot.at(row, col, 11)); }

// Blank on the caption `page` of a screen-text source (its lines from screen
// row 4) from (row, col) for `width` columns; past a line's end is blank.
inline bool blank_at(const std::vector<std::string>& page, int row, int col, int width) {
  const std::string line = page[static_cast<std::size_t>(row - 4)] + std::string(80, ' ');
  return line.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width)) ==
         std::string(static_cast<std::size_t>(width), ' ');
}

}  // namespace app::test
