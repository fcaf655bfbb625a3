// The deduction pages of the income-tax display on the screen, worked by hand:
// page 18 (the dwelling deduction and its base, the investment in new companies
// with its base held at the limit, the column of seven items that carries the
// acquisition date, the donations), page 19 (Ceuta and Melilla, and the
// improvement works split by the year of the works), page 20 (the balances of
// the business incentives) and page 21 (the block of the family's community).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/display/income_display.hpp"
#include "app/display/output_route.hpp"
#include "app/display/page_table.hpp"
#include "app/shell/menus.hpp"
#include "platform/printer_port.hpp"
#include "support/office_builder.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {
namespace {

using app::test::amount_at;
using app::test::Shot;
using app::test::Station;
using test_support::OfficeBuilder;
using xb::Decimal;
using namespace xb::literals;

// The text of an "OD" item: description (12), date dd-mm-yy (8), NIF (10), cadastral reference (20).
std::string od_text(std::string_view name, std::string_view date, std::string_view nif, std::string_view ref) {
  return xb::padr(name, 12) + xb::padr(date, 8) + xb::padr(nif, 10) + xb::padr(ref, 20);
}

class DeductionPagesTest : public app::test::IncomeFixture {
 protected:
  // Runs page `code` of the declarant on the screen, a key at every pause; the
  // screens are the shots at the pauses.
  void show(Station& st, std::string_view code, const std::string& keys = "     ") {
    const PageDef* page = income_page(code);
    ASSERT_NE(page, nullptr);
    run(st, keys, [&st, page] {
      ColumnArrays cols;
      PageContext c{st.s, cols, "1", "1"};
      st.s.MOPCION = "2";
      st.s.MLIN = 2;
      OutputRoute out = OutputRoute::screen(st.s);
      run_page(st.s, out, *page, c);
    });
  }
  static std::string amt(const Shot& shot, int row, int col) { return amount_at(shot, row, col); }

  // The first screen of page 19 with section OD flagged and the works
  // deductions [61] and [65]: the works of value 8 on rows 6 to 8, those of
  // value 7 on rows 12 to 14.
  Shot works_page(Station& st, const Decimal& works_2011, const Decimal& works_2010) {
    st.s.A_APARTADO[32] = 1;
    st.s.A_LIQUI[61] = works_2011;
    st.s.A_LIQUI[65] = works_2010;
    show(st, "19");
    EXPECT_GE(shots.size(), 1U);
    return shots.empty() ? Shot{} : shots[0];
  }

  // Runs page `code` of the declarant on the printer port, starting at MLIN 0
  // as the driver's heading leaves it; the bytes of the run.
  std::string on_port(Station& st, std::string_view code) {
    const PageDef* page = income_page(code);
    EXPECT_NE(page, nullptr);
    if (page == nullptr) return {};
    st.s.MMEMIMPWIN = "-";
    st.s.MOPCION = "3";
    const plat::PrinterPort port = plat::PrinterPort::from_setting("capture:" + (tools / "port.prn"));
    std::optional<OutputRoute> out = OutputRoute::open_print(st.s, "VISRENTA.TXT", port);
    EXPECT_TRUE(out);
    if (!out) return {};
    ColumnArrays cols;
    PageContext c{st.s, cols, "1", "1"};
    st.s.MLIN = 0;
    run_page(st.s, *out, *page, c);
    out->close();
    return test_support::read_bytes(tools / "port.prn");
  }

  test_support::TempDir tools;
};

TEST_F(DeductionPagesTest, PageEighteenShowsTheDwellingBaseAndTheSplitOfItsDeduction) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.item(5, 1, "OD")
        .texto(od_text("VIVIENDA", "15-03-08", "A12345678", "1234567AB1234C0001XY"))
        .valor(2, "1000.00")
        .valor(29, "100.00")
        .valor(30, "900.00");
  });
  st.s.A_LIQUI[122] = "150.01"_dec;  // 15 % of 1000.00 is 150.00: the base is 150.01 / 0.15
  show(st, "18");
  ASSERT_GE(shots.size(), 3U);
  const Shot& first = shots[0];
  EXPECT_EQ(first.at(3, 1, 33), "Deducciones generales de la cuota");
  EXPECT_EQ(amt(first, 5, 32), "1,000.07");
  EXPECT_EQ(amt(first, 5, 49), "75.01");  // the odd cent goes to the state half
  EXPECT_EQ(amt(first, 5, 66), "75.00");
  EXPECT_EQ(first.at(6, 1, 30), "Fecha de adquisición  15-03-08");
  EXPECT_EQ(first.at(7, 10, 6), "100.00");
  EXPECT_EQ(first.at(7, 24, 20), "1234567AB1234C0001XY");
  EXPECT_EQ(amt(first, 10, 32), "900.00");      // the loan of the column with a NIF
  EXPECT_EQ(first.at(11, 32, 9), "A12345678");  // zero-padded to 9 already
  EXPECT_EQ(amt(first, 16, 49), "75.01");       // the total of the dwelling deductions
  EXPECT_EQ(amt(first, 16, 66), "75.00");
}

TEST_F(DeductionPagesTest, PageEighteenWithOnlyTheDeductionGivenShowsTheItemBase) {
  Station& st = on_family(
      [](OfficeBuilder& b) { b.item(5, 1, "OD").texto(od_text("VIVIENDA", "15-03-08", "", "")).valor(2, "1000.00"); });
  st.s.A_LIQUI[122] = "150.00"_dec;
  show(st, "18");
  ASSERT_GE(shots.size(), 1U);
  EXPECT_EQ(amt(shots[0], 5, 32), "1,000.00");
  EXPECT_EQ(amt(shots[0], 5, 49), "75.00");
  EXPECT_EQ(amt(shots[0], 5, 66), "75.00");
  EXPECT_EQ(amt(shots[0], 10, 32), "");  // no NIF: no loan line
}

TEST_F(DeductionPagesTest, TheInvestmentInNewCompaniesShowsItsBaseHeldAtTheLimit) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.item(5, 1, "OD").texto(od_text("NUEVA SL", "", "B1234567", "")).valor(5, "60000.00");
    b.item(5, 1, "OD").texto(od_text("OTRA SL", "", "B7654321", "")).valor(5, "5000.00");
  });
  st.s.A_LIQUI[60] = "10000.00"_dec;  // 20 % of the 50,000.00 the base is held at
  show(st, "18");
  ASSERT_GE(shots.size(), 2U);
  const Shot& second = shots[1];  // lines 15 to 25 from row 3
  EXPECT_EQ(amt(second, 10, 21), "60,000.00");
  EXPECT_EQ(second.at(10, 40, 9), "0B1234567");  // NIF zero-padded on the left to 9
  EXPECT_EQ(amt(second, 11, 21), "5,000.00");
  EXPECT_EQ(second.at(11, 40, 9), "0B7654321");
  EXPECT_EQ(amt(second, 12, 21), "65,000.00");
  EXPECT_EQ(amt(second, 12, 49), "50,000.00");
  EXPECT_EQ(amt(second, 12, 66), "10,000.00");
}

TEST_F(DeductionPagesTest, OfSevenItemsTheFirstWithADwellingAmountGivesTheDate) {
  // Items 1 to 3 have no dwelling amount; items 6 and 7 share the sixth column.
  Station& st = on_family([](OfficeBuilder& b) {
    for (int i = 1; i <= 7; ++i) {
      const std::string day = i < 10 ? "0" + std::to_string(i) : std::to_string(i);
      b.item(5, 1, "OD")
          .texto(od_text("ITEM " + std::to_string(i), day + "-01-08", "", ""))
          .valor(2, i <= 3 ? Decimal(0) : Decimal(100 * i))
          .valor(9, Decimal(10 * i));
    }
  });
  st.s.A_LIQUI[122] = "330.00"_dec;
  show(st, "18");
  ASSERT_GE(shots.size(), 1U);
  EXPECT_EQ(shots[0].at(6, 23, 8), "04-01-08");
  EXPECT_EQ(amt(shots[0], 5, 32), "2,200.00");  // the base of every item: 400 + 500 + 600 + 700
  // The donations of the seven items summed: 10 + 20 + ... + 70.
  ASSERT_GE(shots.size(), 3U);
  EXPECT_EQ(amt(shots[2], 5, 35), "280.00");
}

TEST_F(DeductionPagesTest, CeutaAndMelillaIsSplitInHalves) {
  Station& st = on_family();
  st.s.A_LIQUI[72] = "100.01"_dec;
  show(st, "19");
  ASSERT_GE(shots.size(), 1U);
  const Shot& page = shots[0];
  EXPECT_EQ(page.at(4, 1, 35), "Rentas obtenidas en Ceuta y Melilla");
  EXPECT_EQ(amt(page, 5, 66), "100.01");
  EXPECT_EQ(amt(page, 7, 49), "50.01");
  EXPECT_EQ(amt(page, 7, 66), "50.00");
}

// The works by the year of the works: value 8 against 2011 with [61], value 7
// against 2010 with [65]. On the screen (no block of [72]) the old and recent
// works of value 8 are rows 6 and 7, its deduction row 8; those of value 7 rows
// 12 and 13, its deduction row 14.
TEST_F(DeductionPagesTest, WorksOf2012AreRecentForBothKinds) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.item(5, 1, "OD")
        .texto(od_text("OBRAS", "10-06-12", "", ""))
        .valor(8, "1000.00")
        .valor(7, "500.00")
        .valor(30, "1200.00");
  });
  const Shot page = works_page(st, "200.00"_dec, "50.00"_dec);  // [65]: 10 % of 500.00
  EXPECT_EQ(page.at(4, 1, 20), "Obras de mejora en l");
  struct Line {
    int row;
    const char* paid;
    const char* base;
    const char* deduction;
  };
  for (const Line& l : std::vector<Line>{{6, "", "", ""},
                                         {7, "1,200.00", "1,000.00", "200.00"},
                                         {8, "", "", "200.00"},
                                         {12, "", "", ""},
                                         {13, "1,200.00", "500.00", "50.00"},
                                         {14, "", "", "50.00"}}) {
    SCOPED_TRACE(l.row);
    EXPECT_EQ(amt(page, l.row, 32), l.paid);
    EXPECT_EQ(amt(page, l.row, 49), l.base);
    EXPECT_EQ(amt(page, l.row, 66), l.deduction);
  }
}

TEST_F(DeductionPagesTest, WorksOf2011AreOldForTheTwentyAndRecentForTheTenPerCent) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.item(5, 1, "OD")
        .texto(od_text("OBRAS 2011", "10-06-11", "", ""))
        .valor(8, "1000.00")
        .valor(7, "500.00")
        .valor(30, "1200.00");
    b.item(5, 1, "OD").texto(od_text("OBRAS 2010", "10-06-10", "", "")).valor(7, "300.00").valor(30, "400.00");
  });
  const Shot page = works_page(st, "200.00"_dec, "80.00"_dec);  // [65]: 10 % of 300.00 + 500.00
  EXPECT_EQ(amt(page, 6, 32), "1,200.00");
  EXPECT_EQ(amt(page, 6, 49), "1,000.00");
  EXPECT_EQ(amt(page, 6, 66), "200.00");
  EXPECT_EQ(amt(page, 7, 32), "");
  EXPECT_EQ(amt(page, 12, 32), "400.00");
  EXPECT_EQ(amt(page, 12, 49), "300.00");
  EXPECT_EQ(amt(page, 12, 66), "30.00");
  EXPECT_EQ(amt(page, 13, 32), "1,200.00");
  EXPECT_EQ(amt(page, 13, 49), "500.00");
  EXPECT_EQ(amt(page, 13, 66), "50.00");
  EXPECT_EQ(amt(page, 14, 66), "80.00");
}

// Old and recent works together, the deduction below 20 % of both: each kind is
// held to the base the deduction gives less the other kind's base.
TEST_F(DeductionPagesTest, OldAndRecentWorksAreHeldToTheBaseTheDeductionGives) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.item(5, 1, "OD").texto(od_text("OBRAS 2011", "10-06-11", "", "")).valor(8, "8000.00").valor(30, "8000.00");
    b.item(5, 1, "OD").texto(od_text("OBRAS 2012", "10-06-12", "", "")).valor(8, "4000.00").valor(30, "4000.00");
  });
  const Shot page = works_page(st, "2000.00"_dec, Decimal(0));  // [61]: a base of 10,000.00
  EXPECT_EQ(amt(page, 6, 49), "6,000.00");  // 10,000.00 less the recent 4,000.00
  EXPECT_EQ(amt(page, 6, 66), "1,200.00");
  EXPECT_EQ(amt(page, 7, 49), "2,000.00");  // 10,000.00 less the old 8,000.00
  EXPECT_EQ(amt(page, 7, 66), "400.00");
}

// The works of 14-4-10 to 6-5-11 take 10 %: their base is worked back from [65]
// at that rate, the old works keep theirs whole and leave the recent group none.
TEST_F(DeductionPagesTest, WorksOf2010AreWorkedBackAtTheirOwnTenPerCent) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.item(5, 1, "OD").texto(od_text("OBRAS 2010", "15-06-10", "", "")).valor(7, "1000.00").valor(30, "1200.00");
  });
  const Shot page = works_page(st, Decimal(0), "100.00"_dec);  // [65]: 10 % of 1,000.00
  EXPECT_EQ(amt(page, 12, 32), "1,200.00");
  EXPECT_EQ(amt(page, 12, 49), "1,000.00");
  EXPECT_EQ(amt(page, 12, 66), "100.00");
  for (int col : {32, 49, 66}) EXPECT_EQ(amt(page, 13, col), "") << col;  // no recent works
  EXPECT_EQ(amt(page, 14, 66), "100.00");
  for (int row : {6, 7, 8})  // nor works at 20 %
    for (int col : {32, 49, 66}) EXPECT_EQ(amt(page, row, col), "") << row << "," << col;
}

// Page 20: each balance with what the return applies and what is left; the
// sums of the balances of earlier years and of the reserve; the total split in
// halves. Screens: lines 1-13, 14-29, 30-46, 47-62 and 63-68 from row 3.
TEST_F(DeductionPagesTest, PageTwentyShowsTheBalancesAppliedAndLeft) {
  Station& st = on_family();
  st.s.A_APARTADO[30] = 1;
  const auto set = [&st](int k, Decimal balance, Decimal applied) {
    st.s.A_DED_SDO[static_cast<std::size_t>(k)] = balance;
    st.s.A_DED_APL[static_cast<std::size_t>(k)] = applied;
  };
  set(1, "1000.00"_dec, "400.00"_dec);
  set(3, "500.00"_dec, "500.00"_dec);  // taken whole: nothing left
  set(8, "200.00"_dec, Decimal(0));
  set(46, "3000.00"_dec, "1000.00"_dec);
  set(58, "2013"_dec, Decimal(0));
  set(59, "10000.00"_dec, Decimal(0));
  set(60, "20000.00"_dec, Decimal(0));
  st.s.A_LIQUI[158] = "500.01"_dec;
  st.s.A_LIQUI[63] = "900.00"_dec;
  st.s.A_LIQUI[64] = "1000.00"_dec;
  show(st, "20");
  ASSERT_EQ(shots.size(), 5U);
  struct Line {
    int shot, row;
    const char *balance, *applied, *left;
  };
  for (const Line& l : std::vector<Line>{{0, 8, "1,000.00", "400.00", "600.00"},
                                         {0, 9, "", "", ""},
                                         {0, 12, "500.00", "500.00", ""},  // index 3 after index 4
                                         {1, 4, "200.00", "", "200.00"},
                                         {2, 19, "1,700.00", "900.00", "800.00"},  // the sums of 1 to 38
                                         {3, 10, "3,000.00", "1,000.00", "2,000.00"},
                                         {3, 18, "3,000.00", "1,000.00", "2,000.00"}}) {
    SCOPED_TRACE(std::to_string(l.shot) + "/" + std::to_string(l.row));
    const Shot& shot = shots[static_cast<std::size_t>(l.shot)];
    EXPECT_EQ(amt(shot, l.row, 42), l.balance);
    EXPECT_EQ(amt(shot, l.row, 54), l.applied);
    EXPECT_EQ(amt(shot, l.row, 66), l.left);
  }
  EXPECT_EQ(shots[0].at(8, 1, 35), "Inv. beneficios: procedente de 2013");
  EXPECT_EQ(amt(shots[3], 5, 66), "20,000.00");
  EXPECT_EQ(shots[3].at(6, 20, 4), "2013");
  EXPECT_EQ(amt(shots[3], 6, 43), "10,000.00");
  EXPECT_EQ(amt(shots[3], 6, 66), "500.01");
  EXPECT_EQ(amt(shots[4], 5, 66), "2,400.01");  // [63] + [64] + [158]
  EXPECT_EQ(amt(shots[4], 7, 50), "1,200.01");
  EXPECT_EQ(amt(shots[4], 7, 66), "1,200.00");
}

TEST_F(DeductionPagesTest, PageTwentyWithoutBusinessIncentivesWritesNothing) {
  Station& st = on_family();
  st.s.A_DED_SDO[1] = "1000.00"_dec;  // sections M4 and M5 not flagged
  const std::string bytes = on_port(st, "20");
  EXPECT_EQ(bytes.find("incentivos"), std::string::npos);
  EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(st.s.MLIN, 0);
}

// A "DA" item with the values 10.00, 20.00, ... 100.00.
void da_item(OfficeBuilder& b, int values) {
  test_support::ItemBuilder& item = b.item(5, 1, "DA");
  item.texto("DEDUCCIONES");
  for (int n = 1; n <= values; ++n) item.valor(n, Decimal(10 * n));
}

// Cantabria: values 1 to 9 at 67, value 10 (not part of the deduction) at 50,
// then the total of the deductions on the row after the block.
TEST_F(DeductionPagesTest, PageTwentyOneShowsTheCommunitysBlockWithItsTotal) {
  Station& st = on_family([](OfficeBuilder& b) { da_item(b, 10); });
  st.s.MCOMUNIDAD = 6;
  st.s.A_APARTADO[34] = 1;
  st.s.A_LIQUI[90] = "450.00"_dec;
  show(st, "21");
  ASSERT_EQ(shots.size(), 1U);
  const Shot& page = shots[0];
  EXPECT_EQ(page.at(3, 1, 23), "Deducciones autonómicas");
  EXPECT_EQ(page.at(4, 1, 29), "Comunidad Autónoma: Cantabria");
  EXPECT_EQ(page.at(5, 1, 39), "Alquiler de vivienda: jóvenes y mayores");
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(amt(page, 4 + n, 67), xb::alltrim(amount_text(Decimal(10 * n))));
  }
  EXPECT_EQ(amt(page, 14, 67), "");
  EXPECT_EQ(amt(page, 14, 50), "100.00");
  EXPECT_EQ(page.at(15, 1, 78), std::string(55, ' ') + "SUMA [511] " + "     450.00" + std::string(1, ' '));
}

// Communities without a block show only the first line; with nothing to show
// the page is its pause alone.
TEST_F(DeductionPagesTest, PageTwentyOneWithoutABlockShowsNoValues) {
  struct Case {
    int community;
    int section;
  };
  Station& st = on_family([](OfficeBuilder& b) { da_item(b, 3); });
  for (const Case& c : std::vector<Case>{{14, 1}, {15, 1}, {12, 0}}) {
    SCOPED_TRACE(c.community);
    shots.clear();
    st.s.MCOMUNIDAD = c.community;
    st.s.A_APARTADO[34] = c.section;
    st.console.screen().clear_area(3, 1, 21, 78);  // the last case's page
    show(st, "21");
    ASSERT_EQ(shots.size(), 1U);
    for (int row = 4; row <= 21; ++row) EXPECT_EQ(xb::alltrim(shots[0].at(row, 1, 78)), "") << row;
    EXPECT_EQ(shots[0].at(3, 1, 23) == "Deducciones autonómicas", c.section == 1);
  }
}

// On the printer port the blocks before the community's are stepped over by the
// cursor alone: no run of blank lines before the block of community 17, and its
// total right under its last value.
TEST_F(DeductionPagesTest, PageTwentyOneOnThePortHasNoBlankLinesBeforeTheBlock) {
  Station& st = on_family([](OfficeBuilder& b) { da_item(b, 26); });
  st.s.MCOMUNIDAD = 17;
  st.s.A_APARTADO[34] = 1;
  st.s.A_LIQUI[90] = "3510.00"_dec;
  const std::string bytes = on_port(st, "21");
  const std::string heading = "Comunidad Aut\xA2noma: Comunitat Valenciana";
  const std::size_t at = bytes.find(heading);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.substr(0, at), "\x1B" "CH" "\r\n Deducciones auton\xA2micas\r\n ");
  const std::string last = " Mecenazgo cultural, cient\xA1""fico y deportivo";
  const std::size_t end = bytes.find(last);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(bytes.substr(end + last.size()),
            std::string(24, ' ') + "     260.00\r\n" + std::string(56, ' ') + "SUMA [511]    3,510.00\x0C\r");
}

// A return whose regional deduction is 50.00 has page 21 marked in the index
// and shown at the prompt.
TEST_F(DeductionPagesTest, ARegionalDeductionMarksPageTwentyOne) {
  Station& st = on_family([](OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O").set("COMUNIDAD", "16");
    b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "21500.00").valor(2, "3000.00");
    b.item(5, 1, "DA").texto("VIVIENDA").valor(1, "50.00");
  });
  run(st, "5121 ---", [&st] { app::family_menu(st.s); });
  const Shot* index = waiting_at("¿ PAGINA ?");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->at(19, 38, 2), "->");
  EXPECT_EQ(waiting_at("¡ PAGINA SIN DATOS !"), nullptr);
  const Shot* page = waiting_at("VISUALIZANDO PAGINA 21");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->at(4, 1, 28), "Comunidad Autónoma: La Rioja");
  EXPECT_EQ(amount_at(*page, 5, 67), "50.00");
  EXPECT_EQ(amount_at(*page, 10, 67), "50.00");  // [90] on the row after the five values
  EXPECT_EQ(page->at(10, 56, 10), "SUMA [511]");
}

}  // namespace
}  // namespace app::display
