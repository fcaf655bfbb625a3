// Record T10005 of the form-100 file (IMPRRO4): the activities in direct
// estimation of both methods, three to a sheet, and the page totals of sheet 1.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "record_test_support.hpp"
#include "app/efile/pages.hpp"
#include "support/golden.hpp"
#include "support/values.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile::test {
namespace {

using xb::Decimal;
using test_support::dec;

constexpr std::size_t kPage4Length = 1224;
constexpr int kDirectColumn = 386;  // one activity column, from position 11

// `width` bytes at position `pos` of column 1 moved to column `k`.
std::string column_at(const std::string& rec, int pos, int width, int k) {
  return field_at(rec, pos + (k - 1) * kDirectColumn, width);
}

const std::string kEmptyColumn = "0 0     0" + std::string(29 * 13, '0');

// Family 7, declarant and spouse, in file mode.
struct Page4Test : ::testing::Test, PageOffice {
  Page4Test() { couple(); }

  // An activity of person `person`, section `section`, key `key` and cash-basis mark.
  test_support::ItemBuilder& activity(int person, const char* section, const char* key, const char* mark = " ",
                                      const char* epigraph = "721.20") {
    return o.b.item(7, person, section).texto(text_at({{28, epigraph}, {59, mark}, {60, key}}));
  }

  // Every sheet of the page as the envelope calls the writer.
  std::vector<std::string> write() {
    Declaration d = declaration();
    d.MPAGINA = "4 ";
    return bytes_of(every_sheet(d, IMPRRO4, kPage4Length));
  }
};

// Sheet 1: a normal-method activity, a common simplified one and the spouse's
// simplified one with a loss; the spouse's second activity is on sheet 2 but in
// the totals; a module activity ("D4") is in neither.
TEST_F(Page4Test, SheetOneOfAReturnWithBothMethodsMatchesItsGoldenRecord) {
  auto& normal = activity(1, "D1", "1", "+");
  const std::vector<std::pair<int, const char*>> normal_values{
      {1, "10000.00"}, {2, "500.00"},  {31, "100.00"}, {5, "1000.00"}, {6, "10.00"},   {7, "20.00"},
      {8, "30.00"},    {9, "40.00"},   {10, "50.00"},  {11, "60.00"},  {12, "70.00"},  {13, "80.00"},
      {14, "90.00"},   {15, "100.00"}, {16, "110.00"}, {17, "200.00"}, {18, "500.00"}, {19, "30.00"},
      {20, "40.00"},   {23, "150.00"}, {24, "250.00"}, {26, "60.00"},  {29, "70.00"},  {30, "80.00"}};
  for (const auto& [n, v] : normal_values) normal.valor(n, v);
  activity(0, "D2", "5", "+", "749.00")
      .valor(1, "8000.00")
      .valor(3, "250.00")
      .valor(5, "1000.00")
      .valor(17, "300.00")
      .valor(18, "20.00")
      .valor(19, "10.00")
      .valor(20, "999.00")  // not an expense line of the simplified method
      .valor(21, "400.00")
      .valor(23, "10.00");
  activity(2, "D2", "2", "+", "123.45").valor(1, "100.50").valor(5, "200.75").valor(24, "5.00");
  activity(2, "D2", "3").valor(1, "1000.00").valor(23, "1.00").valor(24, "2.00").valor(29, "3.00");
  activity(1, "D4", "1").valor(24, "1000.00").valor(23, "1000.00");
  o.s.A_LIQUI[15] = dec("1234.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 2U);
  test_support::expect_golden("efile", "T10005.rec", sheets[0]);
}

TEST_F(Page4Test, EachMethodAddsItsOwnExpensesAfterTheSubtotal) {
  activity(1, "D1", "1").valor(1, "10000.00").valor(5, "1000.00").valor(18, "500.00").valor(17, "200.00");
  activity(1, "D2", "1").valor(1, "10000.00").valor(5, "1000.00").valor(17, "500.00").valor(21, "425.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 1U);
  const std::vector<int> positions{72, 241, 280, 293, 306, 319, 332, 345, 358};
  const std::vector<std::vector<long long>> expected{
      {1000000, 50000, 150000, 20000, 170000, 0, 0, 0, 830000},       // "D1"
      {1000000, 50000, 150000, 0, 0, 850000, 42500, 192500, 807500},  // "D2"
      {0, 0, 0, 0, 0, 0, 0, 0, 0},                                    // empty
  };
  for (int k = 1; k <= 3; ++k)
    for (std::size_t i = 0; i < positions.size(); ++i)
      EXPECT_EQ(column_at(sheets[0], positions[i], 13, k), cents(expected[static_cast<std::size_t>(k - 1)][i]))
          << "column " << k << " position " << positions[i];
  EXPECT_EQ(column_at(sheets[0], 13, 1, 1), "1");
  EXPECT_EQ(column_at(sheets[0], 13, 1, 2), "2");
  EXPECT_EQ(column_at(sheets[0], 11, kDirectColumn, 3), kEmptyColumn);
}

// The epigraph for keys 1, 4 and 5; the cash-basis code for keys 2 to 5.
TEST_F(Page4Test, TheEpigraphAndTheCashBasisCodeFollowTheActivityKey) {
  const struct {
    const char* key;
    const char* mark;
    const char* epigraph;
    const char* cash;
  } cases[] = {{"1", "+", "721.2", "0"},
               {"5", "+", "721.2", "1"},
               {"2", "+", "     ", "1"},
               {"4", " ", "721.2", "0"},
               {"3", "+", "     ", "1"}};
  for (const auto& c : cases) activity(1, "D1", c.key, c.mark);
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 2U);
  for (int n = 0; n < 5; ++n) {
    const std::string& r = sheets[static_cast<std::size_t>(n / 3)];
    EXPECT_EQ(column_at(r, 12, 8, n % 3 + 1), std::string(cases[n].key) + "1" + cases[n].epigraph + cases[n].cash)
        << "key " << cases[n].key << " mark '" << cases[n].mark << "'";
  }
}

TEST_F(Page4Test, FourActivitiesTakeTwoSheetsWithTheTotalsOnTheFirstOnly) {
  for (int i = 1; i <= 4; ++i) activity(1, "D1", "1").valor(1, Decimal(100 * i)).valor(24, Decimal(i));
  activity(1, "D4", "1").valor(24, "50.00");  // a module activity: no column, no sheet, no total
  o.s.A_LIQUI[15] = dec("20.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 2U);
  EXPECT_EQ(field_at(sheets[0], 10, 1), "1");
  EXPECT_EQ(field_at(sheets[1], 10, 1), "0");
  EXPECT_EQ(field_at(sheets[1], 20, 13), cents(40000));
  EXPECT_EQ(column_at(sheets[1], 11, 2 * kDirectColumn, 2), kEmptyColumn + kEmptyColumn);
  EXPECT_EQ(field_at(sheets[0], 1169, 65), cents(3000) + cents(1000) + cents(0) + cents(0) + cents(2000));
  EXPECT_EQ(field_at(sheets[1], 1169, 65), std::string(65, '0'));
}

TEST_F(Page4Test, AReturnWithoutActivitiesWritesOneEmptyRecord) {
  o.s.A_LIQUI[15] = dec("-10.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 1U);
  EXPECT_EQ(sheets[0],
            "0" + kEmptyColumn + kEmptyColumn + kEmptyColumn + cents(-1000) + std::string(39, '0') + cents(-1000));
}

}  // namespace
}  // namespace app::efile::test
