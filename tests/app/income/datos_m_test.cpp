// Sections M4 and M5 as a user types them: each item on two pages saved one
// after the other, the deduction of the year at 5 % or 2.5 %, the sums beside
// the amounts, the stored amounts and the section totals; an item corrected,
// an item deleted on its first page; the category key of M5. And the
// arithmetic of the deduction and of the M4 totals.
#include "app/income/datos_m.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"
#include "xbase/dbf/table.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using xb::Decimal;

TEST(DatosM, TheDeductionOfTheYear) {
  struct Case {
    Decimal invested;
    const char* flag;
    Decimal deduction;
  };
  const Case cases[] = {
      {10000, " ", 500},
      {10000, "+", 250},
      {"333.33"_dec, "+", "8.33"_dec},     // 8.33325
      {"0.10"_dec, " ", "0.01"_dec},       // half a cent away from zero
      {"12345.67"_dec, " ", "617.28"_dec},  // 617.2835
      {0, "+", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::income::investment_deduction(c.invested, c.flag), c.deduction)
        << c.invested.to_string() << " '" << c.flag << "'";
}

// The section page adds up the balances of both pages with the invested net
// income (44) and the amounts without a field (41-43), but not the limited
// investment (45); each amount is taken to the cent.
TEST(DatosM, TheM4TotalsOfTheSectionPage) {
  std::vector<Decimal> sums(46);
  sums[1] = 10000;
  sums[2] = 500;
  sums[3] = 100;
  sums[4] = "200.005"_dec;
  sums[5] = 1;
  sums[9] = 9;
  sums[10] = 10;
  sums[40] = 40;
  sums[41] = 41;
  sums[43] = 43;
  sums[44] = 20000;
  sums[45] = 8000;
  const app::income::M4Totals t = app::income::m4_totals(sums);
  EXPECT_EQ(t.deduction, 500);
  EXPECT_EQ(t.balances_3_4, "300.01"_dec);
  EXPECT_EQ(t.balances_5_44, 1 + 9 + 10 + 40 + 41 + 43 + 20000);
  EXPECT_EQ(t.balances_3_44, "300.01"_dec + 1 + 9 + 10 + 40 + 41 + 43 + 20000);
  EXPECT_EQ(app::income::sum_to_cent({0, "0.005"_dec, "0.005"_dec}, 1, 2), "0.02"_dec);
}

// Every page has its 18 records and is blank wherever a field stands or the
// screen writes an amount.
TEST(DatosM, TheCaptionsAreBlankUnderTheFields) {
  std::map<std::string, std::vector<std::string>> pages = test_support::screen_text_pages("rentexto-m.txt");
  const std::vector<app::ScreenLayout> layouts = app::income::datos_m_layouts();
  ASSERT_EQ(layouts.size(), 6u);
  for (const app::ScreenLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::vector<std::string>& page = pages[l.caption_key];
    ASSERT_EQ(page.size(), 18u) << l.caption_key;
    for (const app::FieldPlace& f : l.fields) {
      const std::string line = xb::padr(page[static_cast<std::size_t>(f.row - 4)], 80);
      EXPECT_EQ(xb::alltrim(line.substr(static_cast<std::size_t>(f.col - 1), static_cast<std::size_t>(f.width))), "")
          << f.name << " at " << f.row << "," << f.col;
    }
  }
}

// ---- As a user types it ----------------------------------------------------------------

class DatosMTest : public IncomeFixture {
 protected:
  xb::WorkArea& items(Station& st) { return st.s.areas.area(app::kAreaRenta); }

  // The shots whose title row names the second page of an item.
  std::vector<const Shot*> on_second_page() const {
    std::vector<const Shot*> found;
    for (const Shot& shot : shots)
      if (shot.row(3).find("PAGINA 2") != std::string::npos) found.push_back(&shot);
    return found;
  }
};

TEST_F(DatosMTest, ANewM4ItemAcrossBothPages) {
  Station& st = on_family();
  std::string keys = "M41+";                                // section M4, the declarant, a new item
  keys += "MAQUINARIA{Enter}2014{Enter}{Enter}";            // description, year, 5 %
  keys += "20000{Enter}10000{Enter}";                       // net income invested [44], invested [1]
  keys += "8000{Enter}100{Enter}200{Enter}";                // [45], [3], [4]
  keys += "1{Enter}2{Enter}3{Enter}4{Enter}5{Enter}";       // [5] to [9]
  keys += " ";                                              // page 1 accepted
  keys += "+";                                              // page 2 shown, then revised
  keys += "10{Enter}" + enters(10);                         // [10] to [20]
  keys += "21{Enter}" + enters(10);                         // [21] to [31]
  keys += enters(8) + "40{Enter}";                          // [32] to [40]
  keys += " ---";                                           // accepted; item, person, menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* income = waiting_at("(+) Calculadora. Rendimientos netos invertidos");
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(income->at(5, 1, 13), "ELEMENTO:   1");
  EXPECT_NE(income->row(3).find("PAGINA 1"), std::string::npos);
  EXPECT_NE(waiting_at("(+) Calculadora. importe invertido con derecho a deducción"), nullptr);
  const Shot* limited = waiting_at("(+) Calculadora. Importe invertido 2015 límit. 25/50 o 60/90");
  ASSERT_NE(limited, nullptr);
  EXPECT_EQ(amount_at(*limited, 7, 67), "500.00");

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 3u);  // page 1, page 2 shown, page 2 revised
  const Shot& first = *confirms[0];
  EXPECT_EQ(amount_at(first, 7, 67), "500.00");
  EXPECT_EQ(amount_at(first, 13, 67), "300.00");
  EXPECT_EQ(amount_at(first, 19, 67), "15.00");
  const Shot& shown = *confirms[1];
  EXPECT_NE(shown.row(3).find("PAGINA 2"), std::string::npos);
  EXPECT_EQ(shown.at(5, 1, 13), "ELEMENTO:   1");
  EXPECT_EQ(shown.at(5, 18, 12), "MAQUINARIA  ");
  EXPECT_EQ(amount_at(shown, 19, 67), "0.00");
  EXPECT_EQ(amount_at(shown, 20, 67), "15.00");
  const Shot& revised = *confirms[2];
  expect_amounts(revised, {{8, 14, "10.00"}, {8, 40, "21.00"}, {16, 67, "40.00"}, {19, 67, "71.00"},
                           {20, 67, "86.00"}});

  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51M4"));
  EXPECT_EQ(a.text("TEXTO"), xb::padr("MAQUINARIA  2014", 70));
  struct Stored {
    int n;
    Decimal v;
  };
  for (const Stored& s : {Stored{44, 20000}, Stored{1, 10000}, Stored{2, 500}, Stored{45, 8000}, Stored{3, 100},
                          Stored{4, 200}, Stored{5, 1}, Stored{9, 5}, Stored{10, 10}, Stored{21, 21},
                          Stored{40, 40}, Stored{20, 0}, Stored{41, 0}})
    EXPECT_EQ(a.number("VALOR" + std::to_string(s.n)), s.v) << "VALOR" << s.n;

  // The section page: row 10 holds [5] to [44], the invested net income included.
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{7, 67, "500.00"}, {9, 67, "300.00"}, {10, 67, "20,086.00"}, {11, 67, "20,386.00"}});
}

// The rate flag alone recomputes the deduction; saving page 1 blanks the rest
// of the text; a blank answer on page 2 keeps its amounts.
TEST_F(DatosMTest, AStoredM4ItemCorrectedByItsRateFlag) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "M4")
        .texto(xb::padr("EDIFICIO    2013", 20) + "RESTOS DE OTRO PROGRAMA")
        .valor(1, "10000")
        .valor(2, "500")
        .valor(15, "150")
        .valor(44, "30000");
  });
  std::string keys = "M411{Enter}+";           // item 1 shown, then revised
  keys += "{Enter}{Enter}+{Enter}";             // description, year, the 2.5 % flag
  keys += enters(2) + enters(3) + enters(5);    // [44], [1]; [45], [3], [4]; [5] to [9]
  keys += " ";                                  // page 1 accepted
  keys += " ---";                               // page 2 shown and left as it is
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* income = waiting_at("(+) Calculadora. Rendimientos netos invertidos");
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(amount_at(*income, 7, 67), "250.00");  // the flag alone
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 3u);  // page 1 shown, page 1 revised, page 2 shown
  EXPECT_EQ(amount_at(*confirms[0], 7, 67), "500.00");  // the stored deduction
  EXPECT_EQ(amount_at(*confirms[1], 7, 67), "250.00");
  EXPECT_EQ(amount_at(*confirms[2], 19, 67), "150.00");

  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51M4"));
  EXPECT_EQ(a.text("TEXTO"), xb::padr("EDIFICIO    2013+", 70));
  EXPECT_EQ(a.number("VALOR2"), 250);
  EXPECT_EQ(a.number("VALOR15"), 150);
  EXPECT_EQ(a.number("VALOR44"), 30000);
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 7, 67), "250.00");
  EXPECT_EQ(amount_at(*after, 10, 67), "30,150.00");
}

TEST_F(DatosMTest, BlankingTheDescriptionDeletesTheM4ItemWithoutItsSecondPage) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "M4").texto("EDIFICIO    2013").valor(1, "10000").valor(2, "500").valor(12, "12");
    b.item(5, 1, "M4").texto("NAVE        2014").valor(1, "4000").valor(2, "200").valor(44, "4000");
  });
  run(st, "M411{Enter}+{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);  // the view's, the emptied item's
  EXPECT_NE(confirms[1]->row(3).find("PAGINA 1"), std::string::npos);
  EXPECT_EQ(xb::alltrim(confirms[1]->at(5, 16, 12)), "");
  EXPECT_EQ(amount_at(*confirms[1], 7, 67), "0.00");
  EXPECT_TRUE(on_second_page().empty());

  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51M4"));
  EXPECT_EQ(a.text("TEXTO").substr(0, 4), "NAVE");
  a.skip(1);
  EXPECT_TRUE(a.eof() || !a.text("TEXTO").starts_with("EDIFICIO"));
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 7, 67), "200.00");
  EXPECT_EQ(amount_at(*after, 10, 67), "4,000.00");
}

// Esc on the first page of a new item saves nothing and shows no second page.
TEST_F(DatosMTest, EscOnANewM4ItemLeavesNothing) {
  Station& st = on_family();
  run(st, "M41+OBRA{Enter}{Esc}---", [&st] { app::income::ENTRAREN(st.s); });
  EXPECT_TRUE(on_second_page().empty());
  EXPECT_FALSE(items(st).seek("  51M4"));
  const std::vector<const Shot*> prompts = all_waiting_at("¿ ELEMENTO ?");
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[1]->at(5, 11, 8), " NINGUNO");
}

TEST_F(DatosMTest, ANewM5ItemWithItsCategoryKey) {
  Station& st = on_family();
  std::string keys = "M51+";                                 // section M5, the declarant, a new item
  keys += "RESERVA 2015{Enter}";
  keys += "1000{Enter}500{Enter}";                           // [1], [2]
  keys += "100{Enter}" + enters(3) + "400{Enter}";           // [3] to [7]
  keys += " +";                                              // page 1 accepted; page 2 revised
  keys += "{Enter}{Enter}";                                  // [19], [24]
  keys += "6{Enter}{Home}{Ctrl+Y}3{Enter}";                  // key 6 refused, 3
  keys += "800{Enter}300{Enter}" + enters(6) + "50{Enter}";  // [20], [25], the other pairs, [29]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 3u);
  EXPECT_EQ(amount_at(*confirms[0], 10, 67), "1,500.00");
  EXPECT_EQ(amount_at(*confirms[0], 17, 67), "500.00");
  EXPECT_EQ(amount_at(*confirms[0], 18, 67), "2,000.00");
  EXPECT_EQ(confirms[1]->at(5, 18, 12), "RESERVA 2015");
  EXPECT_EQ(amount_at(*confirms[2], 9, 67), "500.00");
  EXPECT_EQ(amount_at(*confirms[2], 10, 67), "0.00");

  const std::vector<const Shot*> key =
      all_waiting_at("[1] A.F.Inmob./[2] Resto A.F./[3] Deuda Púb. /[4] Acc.Part. /[5] Varios");
  ASSERT_GE(key.size(), 2u);  // asked again after 6
  EXPECT_GT(key.back()->bells, key.front()->bells);

  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51M5"));
  EXPECT_EQ(a.text("TEXTO"), xb::padr(xb::padr("RESERVA 2015", 54) + "3", 70));
  struct Stored {
    int n;
    Decimal v;
  };
  for (const Stored& s : {Stored{1, 1000}, Stored{2, 500}, Stored{3, 100}, Stored{7, 400}, Stored{20, 800},
                          Stored{25, 300}, Stored{29, 50}, Stored{19, 0}})
    EXPECT_EQ(a.number("VALOR" + std::to_string(s.n)), s.v) << "VALOR" << s.n;
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 7, 67), "1,500.00");
  EXPECT_EQ(amount_at(*after, 8, 67), "500.00");
  EXPECT_EQ(amount_at(*after, 9, 67), "2,000.00");
}

// A blank category key is accepted.
TEST_F(DatosMTest, AStoredM5ItemTakesABlankCategoryKey) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "M5").texto(xb::padr("RESERVA 2014", 54) + "2").valor(20, "900").valor(25, "100");
  });
  run(st, "M511{Enter} +{Enter}{Enter}{Ctrl+Y}{Enter}" + enters(9) + " ---",
      [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 3u);  // page 1 shown, page 2 shown, page 2 revised
  EXPECT_EQ(amount_at(*confirms[1], 9, 67), "800.00");
  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51M5"));
  EXPECT_EQ(a.text("TEXTO").substr(0, 55), xb::padr("RESERVA 2014", 55));
  EXPECT_EQ(a.number("VALOR20"), 900);
}

}  // namespace
}  // namespace app::test
