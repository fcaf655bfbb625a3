// The wealth entry driven as a user drives it: option 3 of the family menu
// over the income fixture's office, and family 5's items as another program
// reads them afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/shell/menus.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {

// An item of the item table as the wealth tests read it back.
struct WealthItem {
  long recno;
  long person;
  std::string apartado, clave, texto;  // texto padded to its 70 characters
  xb::Decimal valor;
};

class WealthFixture : public IncomeFixture {
 protected:
  // Option 3 of the family menu with `keys`, then the family menu left.
  void wealth(Station& st, const std::string& keys) {
    run(st, "3" + keys + "-", [&st] { app::family_menu(st.s); });
  }

  // Family 5's live items, as another program reads the item table.
  std::vector<WealthItem> items() const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<WealthItem> found;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.deleted() || t.number("RENTANUM") != 5) continue;
      found.push_back({static_cast<long>(r), static_cast<long>(t.number("DECLANUM").to_int()), t.text("APARTADO"),
                       t.text("CLAVE"), xb::padr(t.text("TEXTO"), 70), t.number("VALOR")});
    }
    return found;
  }

  // The texts of family 5's live items of class `clave`, without trailing blanks.
  std::vector<std::string> texts_of(const std::string& clave) const {
    std::vector<std::string> texts;
    for (const WealthItem& i : items())
      if (i.clave == clave) texts.push_back(xb::rtrim(i.texto));
    return texts;
  }
};

}  // namespace app::test
