// Sections OD and DC as a user types them: the deduction of each row worked
// out as its base is left, the donation rates, an item corrected and one
// deleted, the summary; the complementary data kept and refused; the caption
// pages; the arithmetic of the deductions.
#include "app/income/datos_od.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using xb::Decimal;

// ---- The arithmetic ------------------------------------------------------------------------

TEST(DatosOd, TheDeductionOfTheRowLeft) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Decimal>> in;
    int left;
    int row;
    Decimal deduction;
  };
  const Case cases[] = {
      {"row 1 at 20 %", {{1, 1000}}, 1, 1, 200},
      {"row 6 at 10.05 %", {{6, 1000}}, 6, 6, "100.50"_dec},
      {"row 11 at 20 %, cut to 120.00", {{11, 1000}}, 11, 11, 120},
      {"row 11 below the cap", {{11, 500}}, 11, 11, 100},
      {"row 12 within 150.00: 55 %", {{12, 100}, {27, "32.5"_dec}}, 12, 12, 55},
      {"row 12 above 150.00 at 32.5 %", {{12, 1000}, {27, "32.5"_dec}}, 12, 12, "358.75"_dec},
      {"row 12 worked out again when [27] becomes 37.5", {{12, 1000}, {25, "358.75"_dec}, {27, "37.5"_dec}}, 27,
       12, "401.25"_dec},
      {"row 13 at 150.00 exactly: 50 % of it all", {{13, 150}, {28, "27.5"_dec}}, 13, 13, 75},
      {"row 13 above 150.00 at 27.5 %", {{13, 250}, {28, "27.5"_dec}}, 13, 13, "102.50"_dec},
      {"row 13 worked out again from [28]", {{13, 250}, {28, "32.5"_dec}}, 28, 13, "107.50"_dec},
      {"the product rounded to the cent", {{6, "0.50"_dec}}, 6, 6, "0.05"_dec},
  };
  for (const Case& c : cases) {
    std::vector<Decimal> a(31);
    for (const auto& [n, v] : c.in) a[static_cast<std::size_t>(n)] = v;
    EXPECT_EQ(app::income::F_OD(a, c.left), c.row) << c.what;
    EXPECT_EQ(a[static_cast<std::size_t>(c.row + 13)], c.deduction) << c.what;
  }
  // Fields that feed no row leave every deduction alone.
  for (int left : {0, 14, 26, 29, 30}) {
    std::vector<Decimal> a(31, Decimal(7));
    EXPECT_EQ(app::income::F_OD(a, left), 0) << left;
    EXPECT_EQ(a, std::vector<Decimal>(31, Decimal(7))) << left;
  }
}

TEST(DatosOd, TheDonationRatesOfALoadedItem) {
  struct Case {
    Decimal first, second, first_shown, second_shown;
  };
  const Case cases[] = {
      {0, 0, "32.5"_dec, "27.5"_dec},
      {"37.5"_dec, "32.5"_dec, "37.5"_dec, "32.5"_dec},
      {"32.5"_dec, "27.5"_dec, "32.5"_dec, "27.5"_dec},
      {35, "37.5"_dec, "32.5"_dec, "27.5"_dec},  // each only with its own rates
  };
  for (const Case& c : cases) {
    std::vector<Decimal> a(31);
    a[27] = c.first;
    a[28] = c.second;
    app::income::od_default_rates(a);
    EXPECT_EQ(a[27], c.first_shown) << c.first.to_string();
    EXPECT_EQ(a[28], c.second_shown) << c.second.to_string();
  }
}

// ---- The caption pages ---------------------------------------------------------------------

TEST(DatosOd, TheCaptionPagesAreBlankUnderTheFields) {
  const std::vector<app::ScreenLayout> layouts = app::income::datos_od_layouts();
  ASSERT_EQ(layouts.size(), 2u);
  const std::pair<const char*, std::size_t> pages[] = {{"OD", 22u}, {"DC", 23u}};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::vector<std::string> page = caption_page_80("rentexto-od.txt", pages[k].first);
    ASSERT_EQ(page.size(), 18u) << pages[k].first;
    EXPECT_EQ(page[1].substr(10, 3), "   ") << pages[k].first;  // the item number
    EXPECT_EQ(layouts[k].fields.size(), pages[k].second) << pages[k].first;
    for (const app::FieldPlace& f : layouts[k].fields) {
      const std::string& line = page[static_cast<std::size_t>(f.row - 4)];
      EXPECT_EQ(xb::alltrim(line.substr(static_cast<std::size_t>(f.col - 1), static_cast<std::size_t>(f.width))), "")
          << pages[k].first << ": " << f.name << " at " << f.row << "," << f.col;
    }
  }
}

// ---- Typed through the section menu --------------------------------------------------------

class DatosOdTest : public IncomeFixture {
 protected:
  // Every key wait with the cursor at (row, col): a field entered.
  std::vector<const Shot*> entering(int row, int col) const {
    std::vector<const Shot*> found;
    for (const Shot& shot : shots)
      if (shot.screen.row() == row && shot.screen.col() == col) found.push_back(&shot);
    return found;
  }

  // The items of family 5, person 1, section `section`: number and amount n.
  std::vector<std::pair<long, Decimal>> stored(Station& st, const std::string& section, int n) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    const std::string key = "  51" + section;
    std::vector<std::pair<long, Decimal>> out;
    for (bool on = a.seek(key); on && !a.eof() && a.key().starts_with(key); a.skip(1))
      out.emplace_back(static_cast<long>(a.number("ELEMENTO").to_int()), a.number("VALOR" + std::to_string(n)));
    return out;
  }

  // Whether a key wait at (row, col) came after a bell rung there.
  bool rang_at(int row, int col) const {
    const std::vector<const Shot*> at = entering(row, col);
    for (const Shot* shot : at)
      if (shot->bells > at.front()->bells) return true;
    return false;
  }

  std::string stored_text(Station& st, const std::string& section, long number) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    const std::string key = "  51" + section;
    for (bool on = a.seek(key); on && !a.eof() && a.key().starts_with(key); a.skip(1))
      if (a.number("ELEMENTO") == number) return a.text("TEXTO");
    return "(none)";
  }
};

// A new OD item: the deductions shown as each base is left, the kind of code
// and the donation rate checked, then revised with the raised rate, which
// works row 12 out again at once.
TEST_F(DatosOdTest, AnItemIsTypedWithItsDeductionsAndRevisedWithTheRaisedRate) {
  Station& st = on_family();
  std::string keys = "OD1+";                       // section OD, the declarant, a new item
  keys += "cruz roja{Enter}";                      // description
  keys += "4{Enter}1{Enter}";                      // kind of code: 4 refused, 1 (a loan)
  keys += "PRESTAMO 77{Enter}";                    // account code
  keys += "010615{Enter}";                         // date of the dwelling
  keys += "12345678{Enter}{Enter}";                // NIF: its letter added, then left
  keys += "{Enter}{Enter}";                        // [30], [29]
  keys += "1000{Enter}{Enter}{Enter}{Enter}{Enter}";  // base 1; 2 to 5
  keys += "1000{Enter}{Enter}{Enter}{Enter}{Enter}";  // base 6; 7 to 10
  keys += "1000{Enter}";                           // base 11
  keys += "{Enter}1000{Enter}";                    // [27] as given; base 12
  keys += "{Enter}250{Enter}";                     // [28]; base 13
  keys += "+";                                     // revised
  for (int i = 0; i < 18; ++i) keys += "{Enter}";  // to [27]
  keys += "35{Enter}{Home}{Ctrl+Y}37.5{Enter}";    // 35 refused; 37.5
  keys += "{Enter}{Enter}{Enter}";                 // base 12, [28], base 13
  keys += " ---";                                  // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  EXPECT_TRUE(rang_at(5, 50));  // the kind of code 4

  // The first pass: [27] offered as 32.5; each deduction as its base is left.
  const std::vector<const Shot*> at_first_rate = entering(20, 41);
  ASSERT_GE(at_first_rate.size(), 1u);
  EXPECT_EQ(at_first_rate[0]->at(20, 41, 4), "32.5");
  EXPECT_EQ(amount_at(*at_first_rate[0], 8, 67), "200.00");
  EXPECT_EQ(amount_at(*at_first_rate[0], 13, 67), "100.50");
  EXPECT_EQ(amount_at(*at_first_rate[0], 19, 67), "120.00");
  const std::vector<const Shot*> at_second_rate = entering(21, 41);
  ASSERT_GE(at_second_rate.size(), 1u);
  EXPECT_EQ(amount_at(*at_second_rate[0], 20, 67), "358.75");

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(confirms[0]->at(5, 11, 3), "  1");
  EXPECT_EQ(confirms[0]->at(5, 16, 12), "CRUZ ROJA   ");
  EXPECT_EQ(confirms[0]->at(6, 16, 8), "01-06-15");
  EXPECT_EQ(confirms[0]->at(6, 30, 10), " 12345678Z");
  EXPECT_EQ(amount_at(*confirms[0], 21, 67), "102.50");

  // The revision: 35 refused, 37.5 works row 12 out again before base 12 is reached.
  ASSERT_GE(at_first_rate.size(), 3u);
  EXPECT_GT(at_first_rate.back()->bells, at_first_rate[1]->bells);
  const std::vector<const Shot*> at_base_12 = entering(20, 51);
  ASSERT_EQ(at_base_12.size(), 2u);
  EXPECT_EQ(amount_at(*at_base_12[1], 20, 67), "401.25");
  EXPECT_EQ(amount_at(*confirms[1], 20, 67), "401.25");

  // What was stored: the bases, the deductions, the rates, the text's pieces.
  using Stored = std::vector<std::pair<long, Decimal>>;
  EXPECT_EQ(stored(st, "OD", 1), (Stored{{1, 1000}}));
  EXPECT_EQ(stored(st, "OD", 14), (Stored{{1, 200}}));
  EXPECT_EQ(stored(st, "OD", 19), (Stored{{1, "100.50"_dec}}));
  EXPECT_EQ(stored(st, "OD", 24), (Stored{{1, 120}}));
  EXPECT_EQ(stored(st, "OD", 25), (Stored{{1, "401.25"_dec}}));
  EXPECT_EQ(stored(st, "OD", 26), (Stored{{1, "102.50"_dec}}));
  EXPECT_EQ(stored(st, "OD", 27), (Stored{{1, "37.5"_dec}}));
  EXPECT_EQ(stored(st, "OD", 28), (Stored{{1, "27.5"_dec}}));
  // Description, date, NIF, account code, the second date (empty), kind of code.
  EXPECT_EQ(stored_text(st, "OD", 1),
            xb::padr("CRUZ ROJA   01-06-15 12345678Z" + xb::padr("PRESTAMO 77", 20) + "  -  -  1", 70));

  // The summary: each row's base and deduction.
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{8, 51, "1,000.00"}, {8, 67, "200.00"}, {19, 67, "120.00"}, {20, 51, "1,000.00"},
                          {20, 67, "401.25"}, {21, 51, "250.00"}, {21, 67, "102.50"}});
  EXPECT_EQ(xb::alltrim(after->at(16, 1, 78)), "");
}

// Two donations of 1,000.00 in row 12: each item's deduction is worked out on
// its own base (150.00 at 55 % in each), the summary adds them up; the
// calculation takes the first 150.00 once, on the sum of the bases.
TEST_F(DatosOdTest, TwoDonationsEachWithItsOwnFirst150) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.item(5, 1, "A ").valor(4, "30000.00"); });
  std::string keys = "OD1";
  for (const char* kind : {"", "3"}) {              // the kind of code blank, then 3
    keys += "+DONATIVO{Enter}";
    keys += kind;
    for (int i = 0; i < 18; ++i) keys += "{Enter}";  // the kind, ... to [27]
    keys += "1000{Enter}{Enter}{Enter} ";           // base 12; [28], base 13; accepted
  }
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  for (const Shot* c : confirms) EXPECT_EQ(amount_at(*c, 20, 67), "358.75");
  using Stored = std::vector<std::pair<long, Decimal>>;
  EXPECT_EQ(stored(st, "OD", 25), (Stored{{1, "358.75"_dec}, {2, "358.75"_dec}}));
  EXPECT_EQ(stored_text(st, "OD", 1).substr(58, 1), " ");
  EXPECT_EQ(stored_text(st, "OD", 2).substr(58, 1), "3");
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 20, 51), "2,000.00");
  EXPECT_EQ(amount_at(*after, 20, 67), "717.50");

  // 82.50 + 1,850.00 x 32.5 %, the liquidable bases ample enough (15 % of
  // them at least 2,000.00).
  app::calc::F_ZULCALRE(st.s, "1");
  app::calc::F_CALCUDED(st.s, "1", app::kAreaRenta, app::calc::PlanSource::kCalculated, /*joint=*/false);
  const auto slot = [&st](int n) { return st.s.A_LIQUI[static_cast<std::size_t>(n)]; };
  ASSERT_GE(slot(33) + slot(39), "13333.34"_dec) << slot(33).to_string();
  EXPECT_EQ(slot(67), "683.75"_dec);
}

// A stored item whose donation rate is 0 shows 32.5 and its empty dates as
// the date picture; blanking the description of another deletes it.
TEST_F(DatosOdTest, AStoredItemIsShownWithItsRatesAndAnotherIsDeleted) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "OD").texto("AYUDA").valor(12, "100.00").valor(25, "55.00");
    b.item(5, 1, "OD").texto("OBRAS").valor(1, "500.00").valor(14, "100.00");
  });
  std::string keys = "OD11{Enter} ";  // item 1 viewed, accepted
  keys += "2{Enter}+{Ctrl+Y}{Enter} ";  // item 2 revised, its description blanked, accepted
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 3u);
  EXPECT_EQ(confirms[0]->at(20, 41, 4), "32.5");
  EXPECT_EQ(confirms[0]->at(21, 41, 4), "27.5");
  EXPECT_EQ(amount_at(*confirms[0], 20, 67), "55.00");
  EXPECT_EQ(confirms[0]->at(6, 16, 8), "  -  -  ");
  EXPECT_EQ(amount_at(*confirms[2], 8, 51), "0.00");  // the emptied item shown before the question
  EXPECT_EQ(amount_at(*confirms[2], 8, 67), "0.00");

  using Stored = std::vector<std::pair<long, Decimal>>;
  EXPECT_EQ(stored(st, "OD", 12), (Stored{{1, 100}}));
  EXPECT_EQ(stored(st, "OD", 27), (Stored{{1, 0}}));  // a view writes nothing
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 8, 51), "0.00");
  EXPECT_EQ(amount_at(*after, 20, 67), "55.00");
}

// DC: a stored item corrected keeps the amounts without a field as loaded; the
// reason key 6 is refused; the summary follows the new total at once.
TEST_F(DatosOdTest, ComplementaryDataKeepWhatHasNoFieldAndRefuseReasonSix) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    auto& item = b.item(5, 1, "DC").texto(xb::padr("RETENCIONES EXTRANJERO", 30) + "1 3");
    for (int n : {5, 10, 11, 12, 16, 17, 18, 27, 28, 29}) item.valor(n, Decimal(n * 100));
    item.valor(30, "40.00").valor(1, "10.00");
  });
  std::string keys = "DC11{Enter}+";                   // item 1 viewed, revised
  keys += "{Enter}{Enter}";                            // description, operations
  for (int i = 0; i < 6; ++i) keys += "{Enter}";       // [1] [2] [3] [4] [24] [25]
  keys += "{Ctrl+Y}250{Enter}";                        // [30]
  for (int i = 0; i < 12; ++i) keys += "{Enter}";      // [19] ... [14]
  keys += "6{Enter}{Ctrl+Y}5{Enter}";                  // the reason: 6 refused, 5
  keys += "1500{Enter} ";                              // [26]; accepted
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  EXPECT_TRUE(rang_at(20, 34));  // the reason 6

  using Stored = std::vector<std::pair<long, Decimal>>;
  for (int n : {5, 10, 11, 12, 16, 17, 18, 27, 28, 29})
    EXPECT_EQ(stored(st, "DC", n), (Stored{{1, Decimal(n * 100)}})) << "amount " << n;
  EXPECT_EQ(stored(st, "DC", 30), (Stored{{1, 250}}));
  EXPECT_EQ(stored(st, "DC", 26), (Stored{{1, 1500}}));
  EXPECT_EQ(stored(st, "DC", 1), (Stored{{1, 10}}));
  EXPECT_EQ(stored_text(st, "DC", 1), xb::padr(xb::padr("RETENCIONES EXTRANJERO", 30) + "1 5", 70));

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 10, 36), "250.00");
  EXPECT_EQ(amount_at(*after, 7, 36), "10.00");
  EXPECT_EQ(amount_at(*after, 20, 67), "1,500.00");
}

// DC: a new item typed, and a blank reason accepted; blanking deletes another.
TEST_F(DatosOdTest, ComplementaryDataAreAddedAndDeleted) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "DC").texto("VIEJO").valor(9, "300.00");
  });
  std::string keys = "DC1+";
  keys += "CEUTA{Enter}2{Enter}";                      // description, two operations
  for (int i = 0; i < 8; ++i) keys += "{Enter}";       // [1] ... [19]
  keys += "800{Enter}";                                // [6]
  for (int i = 0; i < 12; ++i) keys += "{Enter}";      // [7] ... [14], the reason left blank, [26]
  keys += " ";                                         // accepted
  keys += "1{Enter}+{Ctrl+Y}{Enter} ";                 // item 1 deleted
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  using Stored = std::vector<std::pair<long, Decimal>>;
  EXPECT_EQ(stored(st, "DC", 6), (Stored{{2, 800}}));
  EXPECT_EQ(stored_text(st, "DC", 2), xb::padr(xb::padr("CEUTA", 30) + "2", 70));
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 11, 67), "800.00");
  EXPECT_EQ(amount_at(*after, 15, 67), "0.00");
}

}  // namespace
}  // namespace app::test
