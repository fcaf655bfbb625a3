// The complementary data of the wealth return as a user types them: the state
// of the income return decides whether its base and quota are typed here or
// only shown (a joint return shows the couple's), a negative amount is refused,
// and the save writes the person's record only.
#include "app/wealth/wealth_dc.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/shell/captions.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "console/keys.hpp"
#include "support/office_builder.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using app::wealth::WealthDc;
using namespace xb::literals;

std::string amount(const Shot& shot, int row, int col) { return xb::alltrim(shot.at(row, col, 13)); }

std::string repeat(const std::string& keys, int n) { return xb::replicate(keys, n); }

class WealthDcTest : public IncomeFixture {
 protected:
  // Family 5 with a spouse; the couple's income base and quota on the family
  // record, each spouse's own on the person records; the declarant's income
  // state `state`.
  Station& on_family(const std::string& state) {
    return IncomeFixture::on_family([&state](test_support::OfficeBuilder& b) {
      b.family(5)
          .spouse("SANZ, LUIS", "87654321X")
          .set("ELEDECLAR", state)
          .set("PATGENER", "50000.00"_dec)
          .set("PATCUOTR", "9000.00"_dec)
          .set_person(1, "PATGENER", "30000.00"_dec)
          .set_person(1, "PATCUOTR", "5000.00"_dec)
          .set_person(1, "CUOTAEXT", "12.50"_dec)
          .set_person(1, "REVISADO", "+")
          .set_person(2, "PATGENER", "20000.00"_dec)
          .set_person(2, "PATCUOTR", "2000.00"_dec)
          .set_person(2, "BIENCAT", "300.00"_dec);
    });
  }

  // The view pass and the edit pass of person `person` with `keys` typed, then
  // the save, as the class menu runs them (Esc bound to the entry screens' handler).
  WealthDc view_edit_save(Station& st, const std::string& person, const std::string& keys, bool save = true) {
    WealthDc w;
    w.MDECLAR = person;
    run(st, keys, [&st, &w, save] {
      app::paint_caption(st.s, "dc");
      st.s.MPASA = "+";
      app::wealth::F_PATRIDC(st.s, w);
      st.s.MPASA = "-";
      app::set_key(st.s, con::key::kEsc, app::F_ESCAREN);
      app::wealth::F_PATRIDC(st.s, w);
      app::unset_key(st.s, con::key::kEsc);
      if (save) app::wealth::write_dc(st.s, w);
    });
    return w;
  }

  // A field of person `declanum`'s record (0 the family record) as another
  // program reads the file, without blanks.
  std::string stored(Station& st, long declanum, const std::string& field) {
    EXPECT_TRUE(app::find_person(st.s, declanum));
    const long recno = static_cast<long>(st.s.areas.current().recno());
    return xb::alltrim(field_of(recno, field));
  }
  xb::Decimal stored_amount(Station& st, long declanum, const std::string& field) {
    const std::string text = stored(st, declanum, field);
    return text.empty() ? xb::Decimal(0) : xb::Decimal::parse(text).value_or(xb::Decimal(-1));
  }

  void set_state(Station& st, const std::string& state) {
    xb::WorkArea& family = app::family_record(st.s);
    ASSERT_TRUE(app::RECLOCK(st.s, 0));
    family.set_text("ELEDECLAR", state);
    family.flush();
    app::UNLOCK(st.s);
  }
};

// Every state of the income return: its text, where the base and quota come
// from, and whether they are typed (the first key then goes into the base) or
// only shown (it goes into the next amount).
TEST_F(WealthDcTest, TheIncomeStateDecidesWhetherBaseAndQuotaAreTypedAndWhereTheyComeFrom) {
  struct Case {
    std::string state, text, base, quota;
    bool typed;
  };
  const std::vector<Case> cases = {
      {"0", "SIN DATOS", "30,000.00", "5,000.00", true},   {" ", "PENDIENTE", "30,000.00", "5,000.00", true},
      {"I", "INDIVIDUAL", "30,000.00", "5,000.00", false}, {"S", "SEPARADA", "30,000.00", "5,000.00", false},
      {"C", "CONJUNTA", "50,000.00", "9,000.00", false},
  };
  Station& st = on_family("0");
  for (const Case& c : cases) {
    SCOPED_TRACE("state \"" + c.state + "\"");
    set_state(st, c.state);
    const WealthDc w = view_edit_save(st, "1", "7{Enter}" + repeat("{Enter}", c.typed ? 12 : 10), false);
    ASSERT_FALSE(shots.empty());
    const Shot& first = shots.front();
    EXPECT_EQ(xb::rtrim(first.at(5, 65, 14)), c.text);
    EXPECT_EQ(amount(first, 8, 65), c.base);
    EXPECT_EQ(amount(first, 9, 65), c.quota);
    EXPECT_EQ(amount(first, 13, 65), "12.50");
    EXPECT_EQ(w.MBASEIMP, c.typed ? xb::Decimal(7) : c.state == "C" ? "50000"_dec : "30000"_dec);
    EXPECT_EQ(w.MPATDIVIR, c.typed ? xb::Decimal(0) : xb::Decimal(7));
  }
}

// A finished joint return: the couple's base and quota are shown, not typed,
// and the save leaves the person's own base and quota as they were. The
// person is the one the chooser left current (the spouse) when none is named.
TEST_F(WealthDcTest, AJointReturnShowsTheCouplesFiguresAndTheSaveLeavesThePersonsAlone) {
  Station& st = on_family("C");
  ASSERT_TRUE(app::find_person(st.s, 2));
  const WealthDc w = view_edit_save(st, " ", "1000{Enter}" + repeat("{Enter}", 10));
  EXPECT_EQ(w.MDECLAR, "2");
  const Shot& first = shots.front();
  EXPECT_EQ(xb::rtrim(first.at(5, 65, 14)), "CONJUNTA");
  EXPECT_EQ(amount(first, 8, 65), "50,000.00");
  EXPECT_EQ(amount(first, 20, 65), "300.00");

  EXPECT_EQ(stored_amount(st, 2, "PATGENER"), "20000"_dec);
  EXPECT_EQ(stored_amount(st, 2, "PATCUOTR"), "2000"_dec);
  EXPECT_EQ(stored_amount(st, 2, "PATDIVIR"), "1000"_dec);
  EXPECT_EQ(stored_amount(st, 2, "BIENCAT"), "300"_dec);
  EXPECT_EQ(stored_amount(st, 0, "PATGENER"), "50000"_dec);
  EXPECT_EQ(stored_amount(st, 1, "PATDIVIR"), 0);  // the other spouse untouched
}

// Income data not activated: the base and quota typed here are stored in the
// person's record; a negative amount is refused and the cursor stays on it.
TEST_F(WealthDcTest, WithoutIncomeDataTheBaseAndQuotaTypedAreStoredAndANegativeIsRefused) {
  Station& st = on_family("0");
  std::string keys = "-5{Enter}{Home}{Ctrl+Y}25000{Enter}";  // base: -5 refused, then 25000
  keys += "4000{Enter}{Enter}";                              // quota, dividends
  keys += "800{Enter}90{Enter}";                             // savings base and its quota
  keys += repeat("{Enter}", 8);
  view_edit_save(st, "1", keys);
  EXPECT_EQ(xb::rtrim(shots.front().at(5, 65, 14)), "SIN DATOS");

  EXPECT_EQ(stored_amount(st, 1, "PATGENER"), "25000"_dec);
  EXPECT_EQ(stored_amount(st, 1, "PATCUOTR"), "4000"_dec);
  EXPECT_EQ(stored_amount(st, 1, "BASAHORRO"), "800"_dec);
  EXPECT_EQ(stored_amount(st, 1, "CUOAHORRO"), "90"_dec);
  EXPECT_EQ(stored_amount(st, 1, "CUOTAEXT"), "12.50"_dec);  // kept as read
  EXPECT_EQ(stored(st, 1, "REVISADO"), "+");
  EXPECT_EQ(stored_amount(st, 0, "PATGENER"), "50000"_dec);  // the family record untouched
}

// Every place a value stands is free on the caption.
TEST_F(WealthDcTest, TheCaptionLeavesEveryValueFree) {
  Station& st = on_family("0");
  app::paint_caption(st.s, "dc");
  const con::Screen& screen = st.s.console.screen();
  for (const app::ScreenLayout& l : app::wealth::wealth_dc_layouts())
    for (const app::FieldPlace& f : l.fields) {
      SCOPED_TRACE(l.name + ": " + f.name);
      EXPECT_EQ(xb::rtrim(test_support::at(screen, f.row, f.col, f.width)), "");
    }
  EXPECT_NE(xb::rtrim(test_support::at(screen, 8, 1, 63)), "");
}

}  // namespace
}  // namespace app::test
