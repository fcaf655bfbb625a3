// Section D4 as a user types it: an activity found by its epigraph in the rate
// table, its modules drawn and their units asked, the indices and the excess
// increment, the stored amounts and the summary; a stored item shown and
// corrected on an activity of two modules; an epigraph the table does not list;
// an item deleted by blanking it. And the arithmetic of the net yield.
#include "app/income/datos_d4.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/calc/calculation.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"
#include "xbase/dbf/table.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using xb::Decimal;

using Amounts = std::vector<std::pair<int, Decimal>>;

std::vector<Decimal> amounts(const Amounts& given) {
  std::vector<Decimal> a(32);
  for (const auto& [n, v] : given) a[static_cast<std::size_t>(n)] = v;
  return a;
}

TEST(DatosD4, TheNetYieldOfTheModules) {
  struct Case {
    const char* what;
    Amounts in;
    std::vector<Decimal> base;
    int left;
    Amounts out;
    bool excess;
  };
  const std::vector<Decimal> excess_10000{10000, 12000};
  const Case cases[] = {
      {"over the threshold: 30 % of the excess added",
       {{1, 1}, {8, 1}, {9, 1}, {10, 1}, {18, 1}}, excess_10000, 1, {{11, 12000}, {22, 12600}, {21, 630}, {30, 11970}},
       true},
      {"the small-size index leaves out the excess increment",
       {{1, 1}, {8, "0.90"_dec}, {9, 1}, {10, 1}, {18, 1}}, excess_10000, 1, {{22, 10800}, {21, 540}}, false},
      {"a season index sets the new-activity index back to 1",
       {{11, 12000}, {8, 1}, {9, "0.80"_dec}, {10, "0.70"_dec}, {18, 1}}, excess_10000, 11, {{10, 1}, {22, 9600}},
       false},
      {"units times the yield per unit, to the cent",
       {{1, 2}, {8, 1}, {9, 1}, {10, 1}, {18, 1}}, {Decimal(100000), "1234.56"_dec}, 1,
       {{11, "2469.12"_dec}, {22, "2469.12"_dec}}, false},
      {"a typed module yield stands while its units are not left",
       {{1, 2}, {11, 500}, {12, 300}, {8, 1}, {9, 1}, {10, 1}, {18, 1}}, {Decimal(100000), 1000, 100}, 12,
       {{11, 500}, {22, 800}}, false},
      {"the allowances and the new-activity index",
       {{11, 5000}, {19, 500}, {20, 500}, {8, 1}, {9, 1}, {10, "0.60"_dec}, {18, 1}}, {Decimal(100000), 1}, 20,
       {{22, 2400}, {21, 120}, {30, 2280}}, false},
      {"a typed net yield stands, its 5 % follows", {{22, 1000}, {21, 7}}, excess_10000, 22, {{22, 1000}, {21, 50}},
       false},
      {"the amounts after [22] leave [21] as it is", {{22, 1000}, {21, 7}, {31, 100}, {23, 50}, {27, 20}}, excess_10000,
       31, {{21, 7}, {30, 863}}, false},
      {"[26] is 30 % of [25] when [25] is left", {{22, 1000}, {25, 400}, {26, 5}}, excess_10000, 25,
       {{26, 120}, {30, 880}}, false},
      {"a typed [26] stands", {{22, 1000}, {25, 400}, {26, 5}}, excess_10000, 26, {{26, 5}, {30, 995}}, false},
      {"[24] above the net yield leaves 0", {{22, 1000}, {24, 1500}}, excess_10000, 24, {{21, 0}, {30, 0}}, false},
      {"[24] below it is subtracted", {{22, 1000}, {24, 400}}, excess_10000, 24, {{30, 600}}, false},
      {"a loss keeps [24] out and has no 5 %", {{22, -500}, {24, 400}}, excess_10000, 0, {{21, 0}, {30, -500}}, false},
      {"an activity without an excess corrector (0) gets no increment",
       {{1, 1}, {8, 1}, {9, 1}, {10, 1}, {18, 1}}, {Decimal(0), 12000}, 1, {{22, 12000}}, false},
  };
  for (const Case& c : cases) {
    std::vector<Decimal> a = amounts(c.in);
    const app::income::ModuleYield y = app::income::module_yield(a, c.base, c.left);
    EXPECT_EQ(y.excess, c.excess) << c.what;
    for (const auto& [n, v] : c.out) EXPECT_EQ(a[static_cast<std::size_t>(n)], v) << c.what << ": amount " << n;
  }
}

TEST(DatosD4, WhatIsShownBesideTheAmounts) {
  std::vector<Decimal> a = amounts({{11, 7000}, {12, "5000.004"_dec}, {19, 300}, {20, 200}, {8, 1}, {9, "0.80"_dec},
                                    {10, "0.90"_dec}, {18, 1}, {31, 10}, {27, 5}});
  app::income::ModuleYield y = app::income::module_yield(a, {Decimal(5000), 1, 1}, 19);
  EXPECT_EQ(y.module_total, 12000);  // each yield to the cent
  EXPECT_EQ(y.reduced, 11500);
  EXPECT_TRUE(y.recomputed);
  EXPECT_TRUE(y.new_activity_reset);
  EXPECT_EQ(a[22], 10460);  // 9,200.00 + 30 % of 4,200.00, the new-activity index 1
  EXPECT_EQ(a[10], 1);
  EXPECT_EQ(a[21], 523);
  EXPECT_EQ(y.activity_net, Decimal(10460) - 523 - 10 + 5);
  // No field left: the modules are added up, [22] stays as it is.
  a[22] = 100;
  y = app::income::module_yield(a, {Decimal(5000), 1, 1}, 0);
  EXPECT_FALSE(y.recomputed);
  EXPECT_EQ(y.module_total, 12000);
  EXPECT_EQ(a[22], 100);
  EXPECT_EQ(a[21], 5);
}

TEST(DatosD4, TheIndicesBeforeTheAmountsAreRead) {
  struct Case {
    Amounts in, out;
  };
  const Case cases[] = {
      {{{18, "1.20"_dec}, {8, 0}, {9, 0}, {10, 0}}, {{18, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {{{18, "0.50"_dec}, {8, "0.90"_dec}, {9, "0.80"_dec}, {10, "0.70"_dec}},
       {{18, "0.50"_dec}, {8, "0.90"_dec}, {9, "0.80"_dec}, {10, "0.70"_dec}}},
      {{{18, -1}, {10, "0.50"_dec}}, {{18, 1}, {10, 1}}},
      {{{18, 1}, {10, "0.60"_dec}}, {{18, 1}, {10, "0.60"_dec}}},
  };
  for (const Case& c : cases) {
    std::vector<Decimal> a = amounts(c.in);
    app::income::module_indices(a);
    for (const auto& [n, v] : c.out) EXPECT_EQ(a[static_cast<std::size_t>(n)], v) << "amount " << n;
  }
}

// The caption page is blank wherever a field stands, every module row included.
TEST(DatosD4, TheCaptionIsBlankUnderTheFields) {
  const std::vector<std::string> page = caption_page("rentexto-d4.txt", "D4");
  ASSERT_EQ(page.size(), 18u);
  const std::vector<app::ScreenLayout> layouts = app::income::datos_d4_layouts();
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0].caption_key, "D4");
  int module_fields = 0;
  for (const app::FieldPlace& f : layouts[0].fields) {
    if (f.row >= 7 && f.row <= 13 && f.col < 45) ++module_fields;
    const std::string line = xb::padr(page[static_cast<std::size_t>(f.row - 4)], 80);
    EXPECT_EQ(xb::alltrim(line.substr(static_cast<std::size_t>(f.col - 1), static_cast<std::size_t>(f.width))), "")
        << f.name << " at " << f.row << "," << f.col;
  }
  EXPECT_EQ(module_fields, 14);
  // The module rows are the screen's to write, and so are the totals beside them.
  for (int row = 7; row <= 13; ++row)
    EXPECT_EQ(xb::alltrim(xb::padr(page[static_cast<std::size_t>(row - 4)], 44).substr(0, 44)), "") << row;
}

// ---- As a user types it ----------------------------------------------------------------

using test_support::RateRow;

class DatosD4Test : public IncomeFixture {
 protected:
  // The shipped rate table replaced by a few activities before the program starts.
  void SetUp() override {
    IncomeFixture::SetUp();
    const std::vector<RateRow> rows{
        {"7", "", 0, {{"", "0.42"_dec}}},
        {"3", "314.", 5000, {{"HORAS", 10}}},
        // Modules in fields 11 and 13: numbered 1 and 2.
        {"3", "721.2 ", 10000, {{"PERSONAL ASAL.", "1234.56"_dec}, {"NO APLICA", 0}, {"POTENCIA ELECT.", 500}}},
        // Modules in fields 11 and 12 only.
        {"3", "653.1 ", 8000, {{"PERSONAL", 3000}, {"SUPERFICIE", 20}}},
    };
    test_support::write_rate_table(path("RENTABLA.DBF"), rows);
  }

  xb::WorkArea& items(Station& st) { return st.s.areas.area(app::kAreaRenta); }
};

std::string text_of(const std::string& activity, const std::string& epigraph) {
  return xb::padr(activity, 27) + epigraph;
}

TEST_F(DatosD4Test, AnActivityOfTwoModulesOverItsExcessThreshold) {
  Station& st = on_family();
  std::string keys = "E41+";                           // section D4 (menu E4), the declarant, a new item
  keys += "TAXI{Enter}7212{Enter}{Enter}";             // activity, epigraph 721.2, no cash basis
  keys += "500{Enter}";                                // instalments [28]
  keys += "2{Enter}{Enter}20{Enter}{Enter}";           // units of the two modules, their yields as computed
  keys += "{Enter}{Enter}";                            // allowances [19], [20]
  keys += "{Enter}{Enter}{Enter}{Enter}{Enter}";       // indices [18], [8], [9], [10]; [22] as computed
  keys += "100{Enter}{Enter}50{Enter}{Enter}{Enter}{Enter}75{Enter}";  // [31], [23], [27], [25], [26], [24], [29]
  keys += " ---";                                      // accepted; item, person, menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  ASSERT_NE(waiting_at("Epígrafe I.A.E. (---. Mejillón en batea)"), nullptr);
  const Shot* instalments = waiting_at("(+) Calculadora. Pagos Fraccionados");
  ASSERT_NE(instalments, nullptr);
  EXPECT_EQ(instalments->at(5, 1, 13), "ELEMENTO:   1");
  EXPECT_EQ(instalments->at(7, 1, 26), "PERSONAL ASAL.   1,234.56x");
  EXPECT_EQ(instalments->at(8, 1, 26), "POTENCIA ELECT.    500.00x");
  EXPECT_EQ(xb::alltrim(instalments->at(9, 1, 44)), "");
  EXPECT_EQ(instalments->at(19, 6, 9), "10,000.00");
  const Shot* special = waiting_at("(+) Calculadora. Indice Especial");
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->at(18, 6, 4), "1.00");  // the indices of a new item taken
  EXPECT_EQ(special->at(18, 17, 4), "1.00");
  EXPECT_EQ(special->at(18, 28, 4), "1.00");
  EXPECT_EQ(special->at(19, 28, 4), "1.00");

  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(xb::alltrim(confirm->at(7, 36, 9)), "2,469.12");
  EXPECT_EQ(xb::alltrim(confirm->at(8, 36, 9)), "10,000.00");
  EXPECT_EQ(xb::alltrim(confirm->at(14, 35, 10)), "12,469.12");
  EXPECT_EQ(xb::alltrim(confirm->at(17, 35, 10)), "12,469.12");
  EXPECT_EQ(confirm->at(19, 17, 4), "1.30");
  EXPECT_EQ(xb::alltrim(confirm->at(20, 35, 10)), "13,209.86");  // + 30 % of 2,469.12
  expect_amounts(*confirm, {{8, 68, "13,209.86"}, {9, 68, "660.49"}, {13, 68, "12,499.37"}, {18, 68, "12,499.37"}});

  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51D4"));
  EXPECT_EQ(a.text("TEXTO").substr(0, 33), text_of("TAXI", "721.2 "));
  struct Stored {
    int n;
    Decimal v;
  };
  for (const Stored& s : {Stored{1, 2}, Stored{2, 20}, Stored{3, 0}, Stored{11, "2469.12"_dec}, Stored{12, 10000},
                          Stored{8, 1}, Stored{9, 1}, Stored{10, 1}, Stored{18, 1}, Stored{22, "13209.86"_dec},
                          Stored{21, "660.49"_dec}, Stored{28, 500}, Stored{31, 100}, Stored{27, 50}, Stored{29, 75},
                          Stored{30, "12499.37"_dec}})
    EXPECT_EQ(a.number("VALOR" + std::to_string(s.n)), s.v) << "VALOR" << s.n;

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(xb::alltrim(after->at(6, 6, 10)), "500.00");
  EXPECT_EQ(amount_at(*after, 7, 34), "2,469.12");
  EXPECT_EQ(amount_at(*after, 8, 34), "10,000.00");
  EXPECT_EQ(xb::alltrim(after->at(7, 1, 33)), "");  // no module names in the summary
  EXPECT_EQ(xb::alltrim(after->at(14, 35, 10)), "12,469.12");
  EXPECT_EQ(xb::alltrim(after->at(17, 35, 10)), "12,469.12");
  EXPECT_EQ(xb::alltrim(after->at(20, 35, 10)), "13,209.86");
  expect_amounts(*after, {{8, 68, "13,209.86"}, {9, 68, "660.49"}, {10, 68, "100.00"}, {12, 68, "50.00"},
                          {13, 68, "12,499.37"}, {18, 68, "12,499.37"}, {21, 68, "75.00"}});
}

// A stored item on an activity whose modules stand in fields 11 and 12: two
// unit fields, the amounts of the other modules cleared, the special index
// 1.20 shown and used as 1, the new-activity index refusing 0.50 and taking 0.70.
TEST_F(DatosD4Test, AStoredItemCorrectedOnAnActivityOfTwoModules) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D4")
        .texto(text_of("TIENDA", "653.1 "))
        .valor(1, "1")
        .valor(3, "4")
        .valor(7, "5")
        .valor(13, "600")
        .valor(17, "700")
        .valor(18, "1.20")
        .valor(8, "1")
        .valor(9, "1")
        .valor(10, "1");
  });
  std::string keys = "E411{Enter}+";           // item 1 viewed, then revised
  keys += "{Enter}{Enter}{Enter}{Enter}";       // the row-5 texts, [28]
  keys += "{Enter}{Enter}1{Enter}{Enter}";      // module 1 as stored, 1 unit of module 2
  keys += "100{Enter}{Enter}";                  // [19], [20]
  keys += "{Enter}{Enter}{Enter}";              // [18], [8], [9]
  keys += "0.5{Enter}{Home}{Ctrl+Y}0.7{Enter}{Enter}";  // [10]: 0.50 refused, 0.70; [22]
  for (int i = 0; i < 7; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);  // the view, the correction
  const Shot& viewed = *confirms[0];
  EXPECT_EQ(viewed.at(18, 6, 4), "1.00");
  EXPECT_EQ(viewed.at(7, 1, 26), "PERSONAL         3,000.00x");
  EXPECT_EQ(viewed.at(8, 1, 26), "SUPERFICIE          20.00x");
  EXPECT_EQ(xb::alltrim(viewed.at(9, 1, 44)), "");
  EXPECT_EQ(xb::alltrim(viewed.at(14, 35, 10)), "0.00");  // the other modules' yields cleared

  const std::vector<const Shot*> new_activity = all_waiting_at("(+) Calculadora. Indice Nueva Actividad");
  ASSERT_GE(new_activity.size(), 2u);  // asked again after 0.50
  EXPECT_GT(new_activity.back()->bells, new_activity.front()->bells);

  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51D4"));
  struct Stored {
    int n;
    Decimal v;
  };
  // (3,000.00 + 20.00 - 100.00) x 0.70, the special index as 1.
  for (const Stored& s : {Stored{1, 1}, Stored{2, 1}, Stored{11, 3000}, Stored{12, 20}, Stored{19, 100},
                          Stored{18, 1}, Stored{10, "0.70"_dec}, Stored{22, 2044}, Stored{21, "102.20"_dec},
                          Stored{30, "1941.80"_dec}})
    EXPECT_EQ(a.number("VALOR" + std::to_string(s.n)), s.v) << "VALOR" << s.n;
  for (int n : {3, 4, 5, 6, 7, 13, 14, 15, 16, 17})
    EXPECT_EQ(a.number("VALOR" + std::to_string(n)), 0) << "VALOR" << n;
}

TEST_F(DatosD4Test, AnEpigraphTheTableDoesNotListSavesNothing) {
  Station& st = on_family();
  run(st, "E41+BAR{Enter}9999{Enter}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const std::string message = "¡ Epigrafe del I.A.E. Incorrecto ! Pulse una tecla para continuar.";
  const Shot* refused = waiting_at(message);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->prompt(), message);
  const Shot* cash = waiting_at("[+] Criterio de imputación cobros y pagos");
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(refused->bells - cash->bells, 2);  // the warning twice
  EXPECT_EQ(waiting_at("¿ CORRECTO ?"), nullptr);
  const std::vector<const Shot*> prompts = all_waiting_at("¿ ELEMENTO ?");
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[1]->at(5, 11, 8), " NINGUNO");
  EXPECT_FALSE(items(st).seek("  51D4"));
}

// A stored item whose epigraph the table lacks: shown with the message, it
// still reaches its confirmation, so that it can be revised, and deleted.
TEST_F(DatosD4Test, AStoredItemOnAnEpigraphTheTableLacksCanStillBeDeleted) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D4").texto(text_of("BAR VIEJO", "999.9 ")).valor(22, "5000.00");
  });
  run(st, "E411{Enter} +{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  ASSERT_NE(waiting_at("¡ Epigrafe del I.A.E. Incorrecto ! Pulse una tecla para continuar."), nullptr);
  EXPECT_EQ(all_waiting_at("¿ CORRECTO ?").size(), 2u);  // the view's, the emptied item's
  EXPECT_FALSE(items(st).seek("  51D4"));
}

TEST_F(DatosD4Test, BlankingTheActivityDeletesTheItem) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D4").texto(text_of("TAXI", "721.2 ")).valor(1, "2").valor(11, "2469.12").valor(22, "2469.12");
    b.item(5, 1, "D4").texto(text_of("TIENDA", "653.1 ")).valor(1, "1").valor(11, "3000").valor(22, "3000");
  });
  run(st, "E411{Enter}+{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  EXPECT_EQ(showing(23, "Epigrafe del I.A.E."), nullptr);
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(xb::alltrim(confirms[1]->at(5, 15, 27)), "");  // the item emptied before the question
  EXPECT_EQ(xb::alltrim(confirms[1]->at(7, 1, 44)), "");     // no modules
  xb::WorkArea& a = items(st);
  ASSERT_TRUE(a.seek("  51D4"));
  EXPECT_EQ(a.text("TEXTO").substr(0, 6), "TIENDA");
  a.skip(1);
  EXPECT_FALSE(!a.eof() && a.text("TEXTO").starts_with("TAXI"));
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 8, 68), "3,000.00");  // the remaining item's totals
}

// A taxi typed against the shipped 2015 table, then the calculation: the
// yield is the order's, 7,656.89 for the owner and 45.08 a thousand km, and
// autotaxis carry no excess corrector.
class ShippedRatesTest : public IncomeFixture {};

TEST_F(ShippedRatesTest, ATaxiOfTheShippedTableYieldsTheOrdersFiguresInTheCalculation) {
  Station& st = on_family();
  std::string keys = "E41+";
  keys += "TAXI{Enter}7212{Enter}{Enter}";  // activity, epigraph (the point is the picture's), cash basis
  keys += "{Enter}";                                     // [28]
  keys += "{Enter}{Enter}1{Enter}{Enter}50{Enter}{Enter}";  // 0 employees, the owner, 50,000 km
  for (int i = 0; i < 14; ++i) keys += "{Enter}";       // [19], [20], the indices, [22], the last group
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(8, 1, 15), "PERSONAL NO AS.");
  EXPECT_EQ(xb::alltrim(confirm->at(14, 35, 10)), "9,910.89");  // 7,656.89 + 50 x 45.08
  EXPECT_EQ(confirm->at(19, 17, 4), "    ");                    // no excess increment
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51D4"));
  EXPECT_EQ(a.number("VALOR22"), "9910.89"_dec);
  EXPECT_EQ(a.number("VALOR21"), "495.54"_dec);
  EXPECT_EQ(a.number("VALOR30"), "9415.35"_dec);

  app::calc::F_ZULCALRE(st.s, "1");
  EXPECT_EQ(st.s.A_LIQUI[20], "9415.35"_dec);  // the modules yield of the return
}

}  // namespace
}  // namespace app::test
