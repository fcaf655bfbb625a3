// The display pages of the activities as a user reaches them through
// family-menu option 5: page 5 (three activities a sheet, a normal and a
// simplified one side by side with the lines each kind shows, the fourth
// activity on a second sheet, and the page printed to VISRENTA.TXT); page 6
// with two activities under modules named by the rate table; page 7 with an
// agricultural activity on its own coefficient; page 8 with and without the
// entities under income attribution before the international transparency.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/display/income_display.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::amount_at;
using xb::literals::operator""_dec;
using app::test::Shot;
using app::test::Station;

// An activity's text: its name, the epigraph at 28, the cash basis mark at 59
// and the kind of activity at 60.
std::string activity(const std::string& name, const std::string& epigraph, const std::string& cash,
                     const std::string& kind) {
  return xb::padr(name, 27) + xb::padr(epigraph, 31) + cash + kind;
}

class PagesActivitiesTest : public app::test::IncomeFixture {
 protected:
  // Family 5: a normal activity, then three simplified ones (the loader walks
  // the sections in order, so the fourth activity is the third simplified).
  Station& four_activities() {
    Station& st = on_family([](test_support::OfficeBuilder& b) {
      b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
      b.item(5, 1, "D1")
          .texto(activity("TIENDA", "651.1", "+", "1"))
          .valor(1, "10000.00")
          .valor(2, "500.00")
          .valor(31, "100.00")
          .valor(5, "2000.00")
          .valor(17, "300.00")
          .valor(18, "1000.00")
          .valor(30, "7300.00");
      b.item(5, 1, "D2")
          .texto(activity("ASESORIA", "842", " ", "5"))
          .valor(1, "8000.00")
          .valor(5, "1000.00")
          .valor(17, "400.00")
          .valor(21, "330.00");
      b.item(5, 1, "D2").texto(activity("TALLER", "691.1", " ", "4")).valor(1, "100.00");
      b.item(5, 1, "D2").texto(activity("TALLER DOS", "691.2", " ", "4")).valor(1, "200.00");
    });
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    return st;
  }

  void display(Station& st, const std::string& keys) {
    run(st, "5" + keys + "-", [&st] { app::family_menu(st.s); });
  }

  test_support::TempDir tools;
};

// Rows of the screen: line n of the page on row n + 2 of its screen.
TEST_F(PagesActivitiesTest, ANormalAndASimplifiedActivityShowTheirOwnLines) {
  Station& st = four_activities();
  display(st, "15       --");  // three pauses a sheet, two sheets
  const std::vector<const Shot*> screens = all_waiting_at("VISUALIZANDO PAGINA 5 ");
  ASSERT_EQ(screens.size(), 6U);

  const Shot& head = *screens[0];  // lines 1 to 13
  EXPECT_EQ(head.at(5, 1, 23), "Titular de la actividad");
  EXPECT_EQ(head.at(5, 40, 6), "DECLAR");
  EXPECT_EQ(head.at(5, 52, 6), "DECLAR");
  EXPECT_EQ(head.at(6, 40, 9), "MERCANTIL");
  EXPECT_EQ(head.at(6, 52, 9), "O.PROFES.");
  EXPECT_EQ(head.at(6, 67, 11), "ARTIS.DEPO.");
  EXPECT_EQ(head.at(7, 40, 6), "NORMAL");
  EXPECT_EQ(head.at(7, 52, 12), "SIMPLIFICADA");
  EXPECT_EQ(head.at(8, 40, 6), "651.1 ");
  EXPECT_EQ(head.at(9, 40, 11), "COBROS/PAG.");
  EXPECT_EQ(xb::alltrim(head.at(9, 52, 11)), "");
  EXPECT_EQ(amount_at(head, 11, 40), "10,000.00");
  EXPECT_EQ(amount_at(head, 14, 40), "100.00");     // value 31
  EXPECT_EQ(amount_at(head, 15, 40), "10,600.00");  // income
  EXPECT_EQ(amount_at(head, 15, 52), "8,000.00");
  EXPECT_EQ(amount_at(head, 15, 67), "100.00");

  const Shot& expenses = *screens[1];                  // lines 14 to 30
  EXPECT_EQ(amount_at(expenses, 4, 40), "2,000.00");   // line 15: value 5
  EXPECT_EQ(amount_at(expenses, 16, 40), "1,000.00");  // line 27: value 18 of a normal activity
  EXPECT_EQ(amount_at(expenses, 16, 52), "400.00");    // value 17 of a simplified one
  EXPECT_EQ(amount_at(expenses, 19, 40), "3,000.00");  // line 30: the expenses
  EXPECT_EQ(amount_at(expenses, 19, 52), "1,400.00");

  const Shot& net = *screens[2];  // lines 31 to 42
  // The normal activity: its provisions and total, nothing on the simplified lines.
  EXPECT_EQ(amount_at(net, 3, 40), "300.00");
  EXPECT_EQ(amount_at(net, 4, 40), "3,300.00");
  for (int row : {5, 6, 7}) EXPECT_EQ(amount_at(net, row, 40), "") << row;
  // The simplified activity: the reverse.
  for (int row : {3, 4}) EXPECT_EQ(amount_at(net, row, 52), "") << row;
  EXPECT_EQ(amount_at(net, 5, 52), "6,600.00");
  EXPECT_EQ(amount_at(net, 6, 52), "330.00");
  EXPECT_EQ(amount_at(net, 7, 52), "1,730.00");
  EXPECT_EQ(amount_at(net, 8, 40), "7,300.00");  // net yields
  EXPECT_EQ(amount_at(net, 8, 52), "6,270.00");
  EXPECT_EQ(amount_at(net, 13, 40), "7,300.00");  // value 30
  EXPECT_EQ(net.at(14, 1, 20), "Suma de rendimientos");

  // The second sheet: the fourth activity in column 1, columns 2 and 3 empty.
  const Shot& second = *screens[3];
  EXPECT_EQ(second.at(5, 40, 6), "DECLAR");
  EXPECT_EQ(second.at(8, 40, 6), "691.2 ");
  EXPECT_EQ(amount_at(second, 11, 40), "200.00");
  EXPECT_EQ(xb::alltrim(second.at(5, 52, 26)), "");
  EXPECT_EQ(amount_at(second, 15, 52), "");
}

// Complementary data are no activity: three activities and a "DC" item fill one
// sheet, the third column the third activity.
TEST_F(PagesActivitiesTest, ComplementaryDataTakeNoColumnOfTheActivities) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
    b.item(5, 1, "D1").texto(activity("TIENDA", "651.1", " ", "1")).valor(1, "1000.00");
    b.item(5, 1, "D1").texto(activity("TALLER", "691.1", " ", "1")).valor(1, "2000.00");
    b.item(5, 1, "D2").texto(activity("ASESORIA", "842", " ", "5")).valor(1, "3000.00");
    b.item(5, 1, "DC").texto("DATOS").valor(9, "300.00");
  });
  display(st, "15    --");  // three pauses: one sheet
  const std::vector<const Shot*> screens = all_waiting_at("VISUALIZANDO PAGINA 5 ");
  ASSERT_EQ(screens.size(), 3U);
  const Shot& head = *screens[0];
  EXPECT_EQ(head.at(8, 67, 6), "842   ");
  EXPECT_EQ(amount_at(head, 15, 67), "3,000.00");
  const Shot& expenses = *screens[1];
  for (int col : {40, 52, 67}) EXPECT_EQ(amount_at(expenses, 19, col), "") << col;  // no expenses: the 300.00 nowhere
}

TEST_F(PagesActivitiesTest, EndAtTheFirstPauseStopsBothSheets) {
  Station& st = four_activities();
  display(st, "15 {End}--");
  EXPECT_EQ(all_waiting_at("VISUALIZANDO PAGINA 5 ").size(), 1U);
}

TEST_F(PagesActivitiesTest, PrintedToTheTextFileWithCaptionsBesideTheirValues) {
  Station& st = four_activities();
  display(st, "1+5 --");
  const std::string file = read("VISRENTA.TXT");
  ASSERT_FALSE(file.empty());
  const std::size_t second = file.find("PAGINA 5 /2");  // the second sheet, headed as such
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(file.find(" Ep\xEDgrafe IAE                           691.2", second), std::string::npos);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t eol = file.find("\r\n", at);
    lines.push_back(file.substr(at, eol == std::string::npos ? std::string::npos : eol - at));
    if (eol == std::string::npos) break;
    at = eol + 2;
  }
  // Column c of a line is its character c: the lines begin at column 1.
  const auto line_with = [&lines](const std::string& caption) -> std::string {
    for (const std::string& l : lines)
      if (l.substr(0, 1 + caption.size()) == " " + caption) return l;
    return {};
  };
  const std::string income = line_with("Total ingresos computables");
  ASSERT_FALSE(income.empty());
  EXPECT_EQ(xb::alltrim(income.substr(40, 11)), "10,600.00");
  EXPECT_EQ(xb::alltrim(income.substr(52, 11)), "8,000.00");
  const std::string kind = line_with("Modalidad de estimaci\xF3n directa");
  EXPECT_EQ(kind.substr(40, 6), "NORMAL");
  EXPECT_EQ(kind.substr(52, 12), "SIMPLIFICADA");
  const std::string difference = line_with("Diferencia (simplificada)");
  EXPECT_EQ(xb::alltrim(difference.substr(52, 11)), "6,600.00");
  EXPECT_EQ(xb::alltrim(difference.substr(40, 11)), "");
}

// ---- Pages 6 to 8 ------------------------------------------------------------------

// An item text with pieces at their 1-based positions.
std::string text_with(const std::vector<std::pair<int, std::string>>& at) {
  std::string t(70, ' ');
  for (const auto& [pos, piece] : at) t.replace(static_cast<std::size_t>(pos - 1), piece.size(), piece);
  return t;
}

// The lines of VISRENTA.TXT from column 1 (the file's column 0 is never written).
std::vector<std::string> file_lines(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t eol = file.find("\r\n", at);
    const std::string l = file.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    lines.push_back(l.empty() ? l : l.substr(1));
    if (eol == std::string::npos) break;
    at = eol + 2;
  }
  return lines;
}

// The one line that begins with `caption` ("" when none or more than one).
std::string only_line(const std::vector<std::string>& lines, const std::string& caption) {
  std::string found;
  int n = 0;
  for (const std::string& l : lines)
    if (l.starts_with(caption)) found = l, ++n;
  return n == 1 ? found : std::string();
}

// `n` characters of a file line from column `col`, trimmed.
std::string field(const std::string& line, int col, std::size_t n = 11) {
  const auto c = static_cast<std::size_t>(col - 1);
  return c >= line.size() ? std::string() : xb::alltrim(line.substr(c, n));
}

class ModulePagesTest : public PagesActivitiesTest {
 protected:
  void SetUp() override {
    PagesActivitiesTest::SetUp();
    test_support::write_rate_table(
        path("RENTABLA.DBF"),
        {{"7", "", 0, {{"", "0.42"_dec}}},
         {"3", "314.", 5000, {{"HORAS", 10}}},
         {"3", "721.2 ", 10000, {{"PERSONAL ASAL.", "1234.56"_dec}, {"NO APLICA", 0}, {"POTENCIA ELECT.", 500}}}});
  }

  Station& family(const std::function<void(test_support::OfficeBuilder&)>& items) {
    Station& st = on_family([&items](test_support::OfficeBuilder& b) {
      b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
      items(b);
    });
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    return st;
  }

  std::vector<std::string> printed(Station& st, const std::string& code) {
    display(st, "1+" + code + "--");
    return file_lines(read("VISRENTA.TXT"));
  }
};

// Two activities under modules, and an agricultural one that page 6 leaves out.
void two_module_activities(test_support::OfficeBuilder& b) {
  b.item(5, 1, "D4")
      .texto(text_with({{1, "TAXI"}, {28, "721.2"}, {60, "+"}}))
      .valor(1, "2")
      .valor(2, "1.5")
      .valor(11, "2469.12")
      .valor(12, "750.00")
      .valor(19, "100.00")
      .valor(20, "19.12")
      .valor(18, "1")
      .valor(8, "1")
      .valor(9, "1")
      .valor(10, "1")
      .valor(22, "4000.00")
      .valor(21, "200.00")
      .valor(27, "50.00")
      .valor(30, "3850.00");
  b.item(5, 1, "D4")
      .texto(text_with({{1, "ACADEMIA"}, {28, "314.1"}}))
      .valor(1, "100")
      .valor(11, "1000.00")
      .valor(22, "1000.00")
      .valor(24, "100.00")
      .valor(30, "1000.00");
  b.item(5, 1, "D5").texto(text_with({{1, "HUERTA"}, {28, "1"}})).valor(1, "500.00");
}

// Screen 1: module line m on row m + 3; screen 2 repeats module line 15 on row
// 3, module line m on row m - 12, the totals on rows 19 to 21.
TEST_F(ModulePagesTest, PageSixShowsTheModulesOfEachActivityAndTheTotals) {
  Station& st = family(two_module_activities);
  display(st, "16   --");
  const std::vector<const Shot*> screens = all_waiting_at("VISUALIZANDO PAGINA 6 ");
  ASSERT_EQ(screens.size(), 2U);  // one sheet: the D5 activity is not among its items

  const Shot& first = *screens[0];
  EXPECT_EQ(first.at(4, 27, 6), "DECLAR");
  EXPECT_EQ(first.at(5, 27, 6), "721.2 ");
  EXPECT_EQ(first.at(6, 27, 11), "COBROS/PAG.");
  EXPECT_EQ(xb::alltrim(first.at(6, 62, 11)), "");
  EXPECT_EQ(first.at(8, 1, 40), "Módulo 1 PERSONAL ASAL.        2   2,469");
  EXPECT_EQ(first.at(9, 10, 23), "POTENCIA ELECT.    1.50");  // the table's third field: module 2
  EXPECT_EQ(first.at(8, 45, 23), "HORAS               100");    // group 314 by its row "314."
  EXPECT_EQ(amount_at(first, 8, 68), "1,000.00");
  EXPECT_EQ(xb::alltrim(first.at(10, 10, 15)), "");
  EXPECT_EQ(amount_at(first, 15, 33), "3,219.12");  // the module yields
  EXPECT_EQ(amount_at(first, 18, 33), "3,100.00");  // less the allowances

  const Shot& second = *screens[1];
  EXPECT_EQ(amount_at(second, 3, 33), "3,100.00");  // the line before the pause again
  EXPECT_EQ(amount_at(second, 3, 68), "1,000.00");
  EXPECT_EQ(second.at(4, 38, 6), "  1.00");
  EXPECT_EQ(second.at(7, 38, 6), "  1.30");  // 3,100.00 x 1 x 1 x 1 x 1 below the net yield 4,000.00
  EXPECT_EQ(xb::alltrim(second.at(7, 73, 6)), "");  // no indices: no excess
  EXPECT_EQ(xb::alltrim(second.at(4, 73, 6)), "");
  EXPECT_EQ(amount_at(second, 16, 33), "3,850.00");  // 4,000.00 - 200.00 + 50.00
  EXPECT_EQ(amount_at(second, 18, 68), "1,100.00");  // [30] + [24]
  EXPECT_EQ(amount_at(second, 19, 67), "4,950.00");
  EXPECT_EQ(amount_at(second, 20, 67), "100.00");
  EXPECT_EQ(amount_at(second, 21, 67), "4,850.00");
}

// An agricultural activity on its own coefficient 1.20, organic farming.
void farm(test_support::OfficeBuilder& b) {
  b.item(5, 1, "D5")
      .texto(text_with({{1, "HUERTA"}, {20, "0.95"}, {28, "3"}, {34, "+"}, {35, "0.75"}, {55, "1.20"}}))
      .valor(1, "1000.00")
      .valor(3, "250.00")
      .valor(18, "1500.00")
      .valor(24, "100.00")
      .valor(30, "1400.00");
}

TEST_F(ModulePagesTest, PageSevenTakesTheActivitysOwnCoefficientOnEveryLine) {
  Station& st = family(farm);
  const std::vector<std::string> lines = printed(st, "7 ");
  const std::string first = only_line(lines, "Remol./carne");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(field(first, 16), "1,000.00");
  EXPECT_EQ(field(first, 29, 4), "1.20");
  EXPECT_EQ(field(first, 35), "1,200.00");
  EXPECT_EQ(field(first, 62, 4), "");  // no second activity: no coefficient
  const std::string third = only_line(lines, "Cereal/hortic");
  EXPECT_EQ(field(third, 29, 4), "1.20");
  EXPECT_EQ(field(third, 35), "300.00");
  EXPECT_EQ(field(only_line(lines, "Totales"), 16), "1,250.00");
  EXPECT_EQ(field(only_line(lines, "Totales"), 35), "1,500.00");
  EXPECT_EQ(field(only_line(lines, "Rendimiento neto minorado"), 35), "1,400.00");
  EXPECT_EQ(field(only_line(lines, "Ind. medios de producci\xF3n ajenos"), 35, 4), "0.75");
  EXPECT_EQ(field(only_line(lines, "Ind. agricultura ecol\xF3gica"), 35, 4), "0.95");
  EXPECT_EQ(field(only_line(lines, "Ind. riego con energ\xED" "a el\xE9" "ctrica"), 35, 4), "1.00");
  EXPECT_EQ(field(only_line(lines, "Suma de ingresos \xEDntegros"), 67), "1,250.00");
  EXPECT_EQ(field(only_line(lines, "Rendimientos netos reducidos totales"), 67), "1,400.00");

  // On the screen the block's first screen runs over the message line; after
  // its pause the message is back.
  display(st, "17    --");
  EXPECT_NE(showing(23, "Totales"), nullptr);
  EXPECT_EQ(all_waiting_at("VISUALIZANDO PAGINA 7 ").size(), 2U);
}

// The entities' block is written or passed over; either way every caption of
// the international transparency stands on its value's row, on the screen and
// in the text file.
class EntityPageTest : public ModulePagesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EntityPageTest, EachCaptionStaysOnItsValueWithOrWithoutTheEntities) {
  const bool with_entities = GetParam();
  Station& st = family([with_entities](test_support::OfficeBuilder& b) {
    if (with_entities) {
      b.item(5, 1, "D6")
          .texto(text_with({{1, "COMUNIDAD BIENES"}, {28, "E12345678"}}))
          .valor(1, "50.00")
          .valor(8, "2000.00")
          .valor(11, "2000.00")
          .valor(27, "190.00");
    }
    b.item(5, 1, "E2")
        .texto(text_with({{1, "OFFSHORE LTD"}, {46, "X1234567L"}}))
        .valor(1, "3000.00")
        .valor(2, "400.00")
        .valor(7, "450.00")
        .valor(10, "1");
  });
  display(st, with_entities ? "18    --" : "18  --");
  const std::vector<const Shot*> screens = all_waiting_at("VISUALIZANDO PAGINA 8 ");
  ASSERT_EQ(screens.size(), with_entities ? 3U : 1U);
  if (with_entities) {
    const Shot& head = *screens[0];
    EXPECT_EQ(head.at(5, 28, 9), "E12345678");
    EXPECT_EQ(head.at(6, 28, 6), " 50.00");
    EXPECT_EQ(head.at(16, 1, 14), "Cap. inmob.: r");  // value 11 on its line, with its total
    EXPECT_EQ(amount_at(head, 16, 28), "2,000.00");
    EXPECT_EQ(amount_at(head, 16, 67), "2,000.00");
    EXPECT_EQ(screens[1]->at(19, 1, 11), "Retenciones");
    EXPECT_EQ(amount_at(*screens[1], 19, 28), "190.00");
    EXPECT_EQ(amount_at(*screens[1], 19, 67), "190.00");
  }
  const Shot& e2 = *screens.back();
  EXPECT_EQ(e2.at(3, 1, 14), "Imputaciones d");
  EXPECT_EQ(e2.at(6, 28, 9), "X1234567L");
  EXPECT_EQ(e2.at(7, 28, 11), "APR.CUENTAS");
  EXPECT_EQ(e2.at(9, 1, 24), "Renta positiva imputable");
  EXPECT_EQ(amount_at(e2, 9, 28), "3,000.00");
  EXPECT_EQ(amount_at(e2, 9, 67), "3,000.00");
  EXPECT_EQ(amount_at(e2, 11, 67), "400.00");
  EXPECT_EQ(e2.at(16, 1, 26), "Deducción antes de límites");
  EXPECT_EQ(amount_at(e2, 16, 28), "450.00");

  const std::vector<std::string> lines = printed(st, "8 ");
  const std::string positive = only_line(lines, "Renta positiva imputable");
  ASSERT_FALSE(positive.empty());
  EXPECT_EQ(field(positive, 28), "3,000.00");
  EXPECT_EQ(field(positive, 67), "3,000.00");
  EXPECT_EQ(field(only_line(lines, "Impuesto s/ dividendos"), 67), "400.00");
  EXPECT_EQ(field(only_line(lines, "Deducci\xF3n antes de l\xEDmites"), 28), "450.00");
  const std::string withheld = only_line(lines, "Retenciones");
  EXPECT_EQ(field(withheld, 28), with_entities ? "190.00" : "");
  EXPECT_EQ(withheld.empty(), !with_entities);
}

INSTANTIATE_TEST_SUITE_P(D6, EntityPageTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Present" : "Absent"; });

}  // namespace
