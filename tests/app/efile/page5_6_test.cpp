// Records T10006 (page 5, activities under modules) and T10007 (page 6,
// agricultural activities) of the form-100 file, over an office built for the
// test with a rate table of its own: three activity rows between product-line
// rows, so that the module search starts past a row of another kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "app/efile/pages.hpp"
#include "record_test_support.hpp"
#include "support/golden.hpp"
#include "support/office_builder.hpp"
#include "support/values.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile::test {
namespace {

using test_support::dec;
using xb::Decimal;
using xb::literals::operator""_dec;

constexpr std::size_t kLength5 = 1022;
constexpr std::size_t kLength6 = 1276;
constexpr int kModuleColumn = 491;  // width of a page-5 column
constexpr int kFarmColumn = 618;    // width of a page-6 column

// Family 7, declarant and spouse, with the rate table below.
struct PageFiveSix : ::testing::Test, PageOffice {
  int sheets = 0;  // MPAGCOMP as the writer left it

  PageFiveSix() {
    couple();
    test_support::write_rate_table(
        std::filesystem::path(o.dir.path()) / "RENTABLA.DBF",
        {
            {"7", "", 0, {{"", "0.26"_dec}, {"", "0.30"_dec}}},
            // Modules in fields 11, 13 and 14.
            {"3",
             "721.2 ",
             12000,
             {{"PERSONAL ASAL.", 1000}, {"NO APLICA", 0}, {"POTENCIA FISCAL", 200}, {"KILOMETROS X100", 5}}},
            {"3", "314.", 5000, {{"HORAS", 10}}},
            {"3", "721.21", 9000, {{"SUPERFICIE", 3}}},
            {"7", "", 0, {{"", "0.42"_dec}, {"", "0.50"_dec}}},
            {"7", "", 0, {{"", "0.13"_dec}, {"", "0.20"_dec}}},
        });
  }

  // Every sheet of a page as the envelope asks for them.
  std::vector<RecordOut> write(PageWriter writer, std::size_t length, const std::string& declar = "0",
                               const std::string& persons = "012") {
    Declaration d = declaration(declar, persons);
    std::vector<RecordOut> records = every_sheet(d, writer, length);
    sheets = d.MPAGCOMP;
    return records;
  }
};

struct Page5Test : PageFiveSix {
  std::vector<RecordOut> write5(const std::string& declar = "0", const std::string& persons = "012") {
    return write(IMPRRO5, kLength5, declar, persons);
  }
  // `width` bytes at position `pos` of column 1 moved to column `column` (1 or 2).
  static std::string col(const RecordOut& out, int column, int pos, int width) {
    return field_at(out, pos + (column - 1) * kModuleColumn, width);
  }
};

struct Page6Test : PageFiveSix {
  std::vector<RecordOut> write6(const std::string& declar = "0", const std::string& persons = "012") {
    return write(IMPRRO6, kLength6, declar, persons);
  }
  static std::string col(const RecordOut& out, int column, int pos, int width) {
    return field_at(out, pos + (column - 1) * kFarmColumn, width);
  }
};

// ---- Page 5 ---------------------------------------------------------------------

// A taxi on the cash basis (modules 1 to 3 of its row) with every index below 1,
// and a school of group 314 held by the spouse whose modules' yield stays below
// its net yield (the excess index).
TEST_F(Page5Test, TwoModuleActivitiesMatchTheGoldenRecord) {
  o.b.item(7, 1, "D4")
      .texto(text_at({{1, "TAXI"}, {28, "721.2"}, {60, "+"}}))
      .valor(1, "1")
      .valor(2, "1.5")
      .valor(3, "20000")
      .valor(11, "1000.00")
      .valor(12, "300.00")
      .valor(13, "100000.00")
      .valor(19, "100.00")
      .valor(20, "50.00")
      .valor(18, "0.90")
      .valor(8, "0.80")
      .valor(9, "0.95")
      .valor(10, "0.70")
      .valor(22, "1400.00")
      .valor(21, "70.00")
      .valor(31, "10.00")
      .valor(23, "20.00")
      .valor(27, "5.00")
      .valor(26, "30.00")
      .valor(30, "1275.00")
      .valor(24, "25.00");
  o.b.item(7, 2, "D4")
      .texto(text_at({{1, "ACADEMIA"}, {28, "314.72"}}))
      .valor(1, "100")
      .valor(11, "1000.00")
      .valor(18, "1")
      .valor(8, "1")
      .valor(9, "1")
      .valor(10, "1")
      .valor(22, "1200.00")
      .valor(30, "1000.00")
      .valor(24, "100.00");
  slot(20, "2275.00");
  const std::vector<RecordOut> records = write5();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(sheets, 1);
  test_support::expect_golden("efile", "T10006.rec", records[0].bytes);
}

// Epigraphs and what the record shows of them: the group, and the names of the
// modules of the row the epigraph finds (none when the table lacks it).
TEST_F(Page5Test, EpigraphsGiveTheGroupAndTheModuleNames) {
  const struct {
    const char* epigraph;
    const char* group;
    const char* first_module;
  } cases[] = {
      {"721.2", "721.2", "PERSONAL ASAL."},  // not the row 721.21
      {"314.72", "314.7", "HORAS"},          // the row of the group 314
      {"721.21", "721.2", "SUPERFICIE"},
      {"453.12", "453", ""},  // not in the table: no names
      {"842", "842", ""},
  };
  for (const auto& c : cases) o.b.item(7, 1, "D4").texto(text_at({{1, "ACTIVIDAD"}, {28, c.epigraph}}));
  const std::vector<RecordOut> records = write5("1", "1");
  ASSERT_EQ(records.size(), 3U);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RecordOut& out = records[i / 2];
    const int column = static_cast<int>(i % 2) + 1;
    EXPECT_EQ(col(out, column, 11, 5), xb::padr(cases[i].group, 5)) << cases[i].epigraph;
    EXPECT_EQ(col(out, column, 18, 24), xb::padr(cases[i].first_module, 24)) << cases[i].epigraph;
  }
}

// The present modules of the 721.2 row are in fields 11, 13 and 14: lines 1 to 3
// take the names of fields 4, 6 and 7 (14 characters of each), lines 4 to 7 none;
// every line writes the item's own units and yield of its number.
TEST_F(Page5Test, ModuleLinesTakeThePresentModulesInFieldOrder) {
  auto& item = o.b.item(7, 1, "D4").texto(text_at({{1, "TAXI"}, {28, "721.2"}}));
  for (int m = 1; m <= 7; ++m) item.valor(m, Decimal(m)).valor(10 + m, Decimal(1000 + m));
  const RecordOut out = write5().front();
  const char* names[] = {"PERSONAL ASAL.", "POTENCIA FISCA", "KILOMETROS X10", "", "", "", ""};
  for (int m = 1; m <= 7; ++m) {
    const int line = 18 + 44 * (m - 1);
    EXPECT_EQ(field_at(out, line, 24), xb::padr(names[m - 1], 24)) << "line " << m;
    EXPECT_EQ(field_at(out, line + 24, 9), xb::padl(std::to_string(m * 100), 9, '0')) << "line " << m;
    EXPECT_EQ(field_at(out, line + 33, 11), xb::padl(std::to_string((1000 + m) * 100), 11, '0')) << "line " << m;
  }
}

// The excess index: N of 10000.00 with every index 1 against [22] 12000.00
// (below: 1.30 applies) and 10000.00 (not below); with N 0 it never applies.
// Three activities take two sheets: the totals and the further-sheets count are
// on the first, the second column of the second sheet is empty.
TEST_F(Page5Test, ExcessIndexAndSheetsOfThreeActivities) {
  const struct {
    const char* modules;
    const char* net;
    const char* index;
  } cases[] = {{"10000.00", "12000.00", "0130"}, {"10000.00", "10000.00", "0000"}, {"0.00", "12000.00", "0000"}};
  for (const auto& c : cases)
    o.b.item(7, 1, "D4")
        .texto(text_at({{1, "TIENDA"}, {28, "721.2"}}))
        .valor(11, c.modules)
        .valor(18, "1")
        .valor(8, "1")
        .valor(9, "1")
        .valor(10, "1")
        .valor(22, c.net)
        .valor(24, "10.00");
  slot(20, "500.00");
  const std::vector<RecordOut> records = write5();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(sheets, 2);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(col(records[i / 2], static_cast<int>(i % 2) + 1, 390, 4), cases[i].index) << "activity " << i + 1;

  EXPECT_EQ(field_at(records[0], 10, 1), "1");
  EXPECT_EQ(field_at(records[0], 993, 39),
            "0000000053000"
            "0000000003000"
            "0000000050000");
  EXPECT_EQ(field_at(records[1], 10, 1), "0");
  EXPECT_EQ(field_at(records[1], 993, 39), std::string(39, '0'));
  // The empty column: blank group and names, owner and cash basis "0", zeros.
  const std::string empty = col(records[1], 2, 11, kModuleColumn);
  std::string expected = std::string(5, ' ') + "00";
  for (int m = 1; m <= 7; ++m) expected += std::string(24, ' ') + std::string(20, '0');
  expected += std::string(4 * 13 + 3 * 4, '0') + "0000" + std::string(4 + 8 * 13, '0');
  EXPECT_EQ(empty, expected);
}

// Without any "D4" item the page still has its one record, all empty.
TEST_F(Page5Test, NoActivityWritesOneEmptyRecord) {
  o.b.item(7, 1, "D5").texto(text_at({{1, "HUERTA"}, {28, "1"}})).valor(1, "100.00");
  const std::vector<RecordOut> records = write5();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(field_at(records[0], 10, 1), "0");
  EXPECT_EQ(col(records[0], 1, 11, 7), "     00");
  EXPECT_EQ(field_at(records[0], 993, 39), std::string(39, '0'));
}

// ---- Page 6 ---------------------------------------------------------------------

// A farm of class 3 on the cash basis with every typed index reduced (the organic
// index 0.95), and one of class 1 of the spouse that transforms its products
// (organic index 0.80).
TEST_F(Page6Test, TwoFarmsMatchTheGoldenRecord) {
  o.b.item(7, 1, "D5")
      .texto(text_at({{1, "HUERTA"},
                      {20, "0.95"},
                      {24, "0.80"},
                      {28, "3"},
                      {35, "0.75"},
                      {39, "0.90"},
                      {43, "0.90"},
                      {47, "0.95"},
                      {51, "0.90"},
                      {60, "+"}}))
      .valor(1, "1000.00")
      .valor(2, "333.33")
      .valor(3, "250.00")
      .valor(18, "1500.00")
      .valor(24, "100.00")
      .valor(19, "50.00")
      .valor(20, "1200.00")
      .valor(17, "60.00")
      .valor(29, "40.00")
      .valor(22, "20.00")
      .valor(26, "15.00")
      .valor(30, "1065.00")
      .valor(16, "35.00");
  o.b.item(7, 2, "D5")
      .texto(text_at({{1, "VINA"}, {20, "0.80"}, {24, "1.00"}, {28, "1"}, {33, "+"}, {35, "1.00"}}))
      .valor(2, "2000.00")
      .valor(18, "1000.00")
      .valor(20, "1000.00")
      .valor(30, "1000.00");
  slot(22, "2065.00");
  const std::vector<RecordOut> records = write6();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(sheets, 1);
  test_support::expect_golden("efile", "T10007.rec", records[0].bytes);
}

// The index at 20-23 feeds two fields: 0.95 the first, 0.80 the second, 1.00
// neither. Three farms take two sheets; the second column of the second sheet
// is empty (class and owner 0, blank coefficients) and the totals are on the
// first sheet only.
TEST_F(Page6Test, OrganicIndexAndSheetsOfThreeFarms) {
  const struct {
    const char* index;
    const char* first;
    const char* second;
  } cases[] = {{"0.95", "0095", "0000"}, {"0.80", "0000", "0080"}, {"1.00", "0000", "0000"}};
  for (const auto& c : cases)
    o.b.item(7, 1, "D5").texto(text_at({{1, "HUERTA"}, {20, c.index}, {28, "2"}})).valor(1, "10.00").valor(16, "1.00");
  slot(22, "7.00");
  const std::vector<RecordOut> records = write6();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(sheets, 2);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RecordOut& out = records[i / 2];
    const int column = static_cast<int>(i % 2) + 1;
    EXPECT_EQ(col(out, column, 509, 8), std::string(cases[i].first) + cases[i].second) << cases[i].index;
    EXPECT_EQ(col(out, column, 11, 1), "2");
  }
  EXPECT_EQ(field_at(records[0], 10, 1), "1");
  EXPECT_EQ(field_at(records[0], 1247, 39),
            "0000000001000"
            "0000000000300"
            "0000000000700");
  EXPECT_EQ(field_at(records[1], 10, 1), "0");
  EXPECT_EQ(field_at(records[1], 1247, 39), std::string(39, '0'));
  std::string expected = "000";
  for (int m = 1; m <= 15; ++m) expected += std::string(11, '0') + std::string(6, ' ') + std::string(11, '0');
  expected += std::string(5 * 11 + 9 * 4 + 8 * 13, '0');
  EXPECT_EQ(col(records[1], 2, 11, kFarmColumn), expected);
}

// Where a line's coefficient comes from: the table's product lines (those for
// farmers who transform their products when the item does, even with the
// extraordinary reduction marked), or the item's modified coefficient. A line
// without income writes no coefficient; lines past the table's rows have 0.
TEST_F(Page6Test, CoefficientsComeFromTheTableOrTheItem) {
  const struct {
    std::string text;
    const char* lines[4];  // coefficient text of lines 1 to 4
    const char* yield1;
  } cases[] = {
      {text_at({{1, "FINCA"}, {28, "1"}}), {"0.260 ", "0.420 ", "      ", "0.000 "}, "00000008667"},
      {text_at({{1, "FINCA"}, {28, "1"}, {33, "+"}, {34, "+"}, {55, "1.20"}}),
       {"0.300 ", "0.500 ", "      ", "0.000 "},
       "00000010000"},
      {text_at({{1, "FINCA"}, {28, "1"}, {34, "+"}, {55, "1.20"}}),
       {"1.200 ", "1.200 ", "      ", "1.200 "},
       "00000040000"},
  };
  for (const auto& c : cases) o.b.item(7, 1, "D5").texto(c.text).valor(1, "333.33").valor(2, "10.00").valor(4, "5.00");
  const std::vector<RecordOut> records = write6("1", "1");
  ASSERT_EQ(records.size(), 2U);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RecordOut& out = records[i / 2];
    const int column = static_cast<int>(i % 2) + 1;
    for (int m = 1; m <= 4; ++m)
      EXPECT_EQ(col(out, column, 25 + 28 * (m - 1), 6), cases[i].lines[m - 1]) << "farm " << i + 1 << " line " << m;
    EXPECT_EQ(col(out, column, 14, 28), "00000033333" + std::string(cases[i].lines[0]) + cases[i].yield1);
    // Line 3 has no income: zeros, blanks, zeros.
    EXPECT_EQ(col(out, column, 14 + 56, 28), std::string(11, '0') + std::string(6, ' ') + std::string(11, '0'));
  }
}

}  // namespace
}  // namespace app::efile::test
