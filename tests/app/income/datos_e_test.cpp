// Sections E2 to E5 as a user types them: a transparency imputation with its
// date rule and the mark every E2 item is saved with; an E3 item of a wealth
// class, asked no text, with a negative net; the presumed income of an E5
// fund; an E4 assignment of image rights without the wealth band; the
// arithmetic of E5 and the caption pages.
#include "app/income/datos_e.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using xb::Decimal;

TEST(DatosE, TheFundIncomeIsTheGrowthButAtLeastFifteenPercentOfTheCost) {
  struct Case {
    Decimal liquidation, acquisition, expected;
  };
  const Case cases[] = {
      {10000, 9500, 1425},            // 15 % of 9,500.00 above the growth of 500.00
      {12000, 9500, 2500},            // the growth
      {"10925.00"_dec, 9500, 1425},   // both alike
      {8000, 9500, 1425},             // a loss of value: still the presumed income
      {0, "33.33"_dec, "5.00"_dec},   // 4.9995 rounded to cents
      {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::income::tax_haven_fund_income(c.liquidation, c.acquisition), c.expected)
        << c.liquidation.to_string() << " / " << c.acquisition.to_string();
}

// The four pages: 18 records each, blank under every field (of an item
// without wealth class) and under E3's net, nothing after the label on row 5.
TEST(DatosE, TheCaptionPagesAreBlankUnderTheFields) {
  std::map<std::string, std::vector<std::string>> pages = caption_pages_80("rentexto-d6e.txt");
  const auto blank_at = [&pages](const std::string& key, int row, int col, int width) {
    const std::string& line = pages[key][static_cast<std::size_t>(row - 4)];
    return xb::alltrim(line.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width))).empty();
  };
  const std::vector<app::ScreenLayout> layouts = app::income::datos_e_layouts();
  ASSERT_EQ(layouts.size(), 4u);
  for (const app::ScreenLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(pages[l.caption_key].size(), 18u);
    EXPECT_TRUE(blank_at(l.caption_key, 5, 10, 69));
    for (const app::FieldPlace& f : l.fields) EXPECT_TRUE(blank_at(l.caption_key, f.row, f.col, f.width)) << f.name;
  }
  EXPECT_TRUE(blank_at("E3", 11, 67, 11));
  EXPECT_NE(pages["E2"][13].find("(*)"), std::string::npos);  // the note the hint of rows 10-13 points to
}

class DatosETest : public IncomeFixture {
 protected:
  // The first key wait with the cursor at (row, col): a field just entered.
  const Shot* entering(int row, int col) const {
    for (const Shot& shot : shots)
      if (shot.screen.row() == row && shot.screen.col() == col) return &shot;
    return nullptr;
  }

  // The first item of family 5, person 1, section `section` (its record current).
  xb::WorkArea& first_item(Station& st, const std::string& section) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    EXPECT_TRUE(a.seek("  51" + section));
    return a;
  }
};

TEST_F(DatosETest, ATransparencyImputationTakesOnlyDateRulesOneAndTwo) {
  Station& st = on_family();
  std::string keys = "F11+";                                  // section E2 (menu F1), the declarant, a new item
  keys += "   ";                                              // the band: no wealth class, accepted
  keys += "Offshore Holdings Ltd{Enter}X1234567{Enter}";      // company, NIF
  keys += "3{Enter}1{Enter}5000{Enter}";                      // date rule 3 refused, 1; income [1]
  keys += "{Enter}{Enter}{Enter}{Enter}";                     // [2] ... [5]
  keys += "300{Enter}";                                       // [7]
  keys += " ---";                                             // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* rule = waiting_at("[1] Aprobación cuentas /[2] Cierre ejercicio");
  ASSERT_NE(rule, nullptr);
  const Shot* income = entering(8, 67);
  ASSERT_NE(income, nullptr);
  EXPECT_GT(income->bells, rule->bells);  // the 3 rang and was asked again
  EXPECT_EQ(income->at(7, 60, 1), "1");
  ASSERT_NE(waiting_at("(+) Calculadora. Ver nota (*) a pie de pantalla"), nullptr);
  ASSERT_NE(waiting_at("(+) Calculadora. Importe antes de aplicar los límites"), nullptr);

  xb::WorkArea& a = first_item(st, "E2");
  EXPECT_EQ(a.text("TEXTO").substr(0, 55), xb::padr("OFFSHORE HOLDINGS LTD", 45) + "X1234567  ");
  EXPECT_EQ(a.number("VALOR10"), 1);
  EXPECT_EQ(a.number("VALOR1"), 5000);
  EXPECT_EQ(a.number("VALOR7"), 300);
  EXPECT_EQ(a.number("VALOR9"), 300);  // [7] + [8]
  EXPECT_EQ(a.number("VALOR11"), 4);
  EXPECT_EQ(a.text("CLAVE"), "  ");

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 8, 67), "5,000.00");
  EXPECT_EQ(amount_at(*after, 10, 67), "0.00");
  EXPECT_EQ(amount_at(*after, 15, 67), "300.00");
  EXPECT_EQ(after->at(7, 60, 1), " ");  // the date rule is no total
}

TEST_F(DatosETest, EveryTransparencyItemIsSavedWithItsMark) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "E2").texto("SOCIEDAD ANTIGUA").valor(10, "2").valor(11, "7").valor(7, "100.00").valor(8, "50.00");
  });
  std::string keys = "F111{Enter}+";  // item 1 viewed, revised
  keys += "   ";                       // the band: still no class
  for (int i = 0; i < 9; ++i) keys += "{Enter}";  // company, NIF, [10], [1], [2] ... [5], [7]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  ASSERT_EQ(all_waiting_at("¿ CORRECTO ?").size(), 3u);  // the view, the band, the edit
  xb::WorkArea& a = first_item(st, "E2");
  EXPECT_EQ(a.number("VALOR11"), 4);
  EXPECT_EQ(a.number("VALOR10"), 2);
  EXPECT_EQ(a.number("VALOR9"), 150);
}

// An E3 item given a wealth class asks no text of its own: its amounts
// follow the band at once, and its net may fall below zero.
TEST_F(DatosETest, AnItemOfAWealthClassShowsNoTextFields) {
  Station& st = on_family();
  std::string keys = "F21+";                          // section E3 (menu F2), the declarant, a new item
  keys += "E AIE NAVAL{Enter}{Enter}{Enter} ";        // class E, its description, value; accepted
  keys += "800{Enter}1000{Enter}";                    // [1], [2]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  EXPECT_EQ(waiting_at("En blanco anula"), nullptr);
  const Shot* first = entering(9, 67);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->at(5, 1, 13), "ELEMENTO:   1");
  EXPECT_EQ(first->at(5, 15, 12), "E  AIE NAVAL");
  const Shot* confirm = all_waiting_at("¿ CORRECTO ?").back();
  EXPECT_EQ(amount_at(*confirm, 11, 67), "-200.00");

  xb::WorkArea& a = first_item(st, "E3");
  EXPECT_EQ(a.number("VALOR3"), -200);
  EXPECT_NE(a.text("CLAVE"), "  ");
  EXPECT_EQ(xb::rtrim(a.text("TEXTO")), "AIE NAVAL");
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 9, 67), "800.00");
  EXPECT_EQ(amount_at(*after, 10, 67), "1,000.00");
  EXPECT_EQ(amount_at(*after, 11, 67), "-200.00");
}

TEST_F(DatosETest, AFundInATaxHavenImputesAtLeastFifteenPercentOfItsCost) {
  Station& st = on_family();
  std::string keys = "F41+";                      // section E5 (menu F4), the declarant, a new item
  keys += "   FONDO CARIBE{Enter}";                // no wealth class; the fund
  keys += "10000{Enter}9500{Enter}{Enter}";        // [1], [2], [3] as computed
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* income = entering(11, 67);
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(amount_at(*income, 11, 67), "1,425.00");
  xb::WorkArea& a = first_item(st, "E5");
  EXPECT_EQ(a.number("VALOR3"), 1425);
  EXPECT_EQ(xb::rtrim(a.text("TEXTO")), "FONDO CARIBE");
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 9, 67), "10,000.00");
  EXPECT_EQ(amount_at(*after, 10, 67), "9,500.00");
  EXPECT_EQ(amount_at(*after, 11, 67), "1,425.00");
}

TEST_F(DatosETest, AnAssignmentOfImageRightsHasNoWealthBand) {
  Station& st = on_family();
  std::string keys = "F31+";                                        // section E4 (menu F3), a new item
  keys += "IMAGEN Y MARCA SL{Enter}CLUB DEPORTIVO SAD{Enter}";      // transferee, employer
  keys += "20000{Enter}500{Enter}3000{Enter}";                      // [1], [2], [3]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  EXPECT_EQ(waiting_at("[  ] Sin Patrimonio"), nullptr);
  const Shot* transferee = waiting_at("En blanco anula. Identidad Cesionario");
  ASSERT_NE(transferee, nullptr);
  EXPECT_EQ(transferee->at(5, 1, 13), "ELEMENTO:   1");
  ASSERT_NE(waiting_at("Identidad Empleador"), nullptr);
  xb::WorkArea& a = first_item(st, "E4");
  EXPECT_EQ(a.text("TEXTO").substr(0, 60), xb::padr("IMAGEN Y MARCA SL", 30) + xb::padr("CLUB DEPORTIVO SAD", 30));
  EXPECT_EQ(a.number("VALOR2"), 500);
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 10, 67), "20,000.00");
  EXPECT_EQ(amount_at(*after, 11, 67), "500.00");
  EXPECT_EQ(amount_at(*after, 12, 67), "3,000.00");
}

}  // namespace
}  // namespace app::test
