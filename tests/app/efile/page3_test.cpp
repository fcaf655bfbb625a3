// Record T10004 of the form-100 file (IMPRRO3): the real-estate items in their
// three blocks by use key, the sheets of the longest block and the imputed
// income totals of sheet 1.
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

constexpr std::size_t kPage3Length = 832;

// Block starts and column widths.
constexpr int kIncome = 12, kIncomeWidth = 185;
constexpr int kEntity = 596, kEntityWidth = 49;
constexpr int kActivity = 743, kActivityWidth = 33;

// Position `pos` of column 1 of a block moved to column `k`.
int in_column(int width, int k, int pos) { return pos + (k - 1) * width; }

// An empty column of each block: owner "0", zeros and blanks.
const std::string kEmptyIncome = "0" + std::string(13, '0') + std::string(20, ' ') + std::string(8 + 11 * 13, '0');
const std::string kEmptyEntity = "0" + std::string(20, ' ') + "0000000" + std::string(20, ' ') + "0";
const std::string kEmptyActivity = "0" + std::string(12, '0') + std::string(20, ' ');

// Family 7, declarant and spouse, in file mode.
struct Page3Test : ::testing::Test, PageOffice {
  Page3Test() { couple(); }

  // An item of person `person` with use key `key`.
  test_support::ItemBuilder& estate(int person, int key) { return o.b.item(7, person, "B ").valor(5, Decimal(key)); }

  // Every sheet of the page as the envelope calls the writer, for the return
  // `declar` over `persons`.
  std::vector<std::string> write(const std::string& declar = "0", const std::string& persons = "012") {
    Declaration d = declaration(declar, persons);
    d.MPAGINA = "3 ";
    return bytes_of(every_sheet(d, IMPRRO3, kPage3Length));
  }
};

// A joint return with items in every block (the fourth of block 1 on sheet 2),
// a habitual dwelling that stands in no block and a negative total.
TEST_F(Page3Test, SheetOneOfAReturnWithItemsInEveryBlockMatchesItsGoldenRecord) {
  estate(0, 4)  // common, let and used in an activity, no rent this year
      .valor(4, "100.00")
      .valor(21, "1")
      .valor(7, "1")
      .valor(1, "150000.00")
      .valor(11, "300.00")
      .texto(text_at({{3, "9872023VH5797S0001WX"}, {23, "LOCAL C/ MAYOR 3"}}));
  estate(1, 1)  // the declarant's flat, let
      .valor(4, "50.00")
      .valor(23, "25.50")
      .valor(21, "1")
      .valor(7, "2")
      .valor(1, "80000.00")
      .valor(9, "7200.00")
      .valor(22, "1000.00")
      .valor(12, "500.55")
      .valor(13, "2000.00")
      .valor(16, "100.00")
      .valor(18, "200.00")
      .valor(14, "300.00")
      .valor(19, "3699.45")
      .valor(20, "50.00")  // not written: a let dwelling has no days at disposal
      .valor(3, "200")
      .texto(text_at({{3, "1234567AB1234C0001XY"}}));
  estate(1, 0).valor(4, "100.00").valor(1, "99999.00");  // habitual dwelling: no block
  estate(1, 7)                                           // let to an entity with its NIF
      .valor(4, "100.00")
      .valor(21, "1")
      .valor(7, "1")
      .texto(text_at({{3, "5555555XY5555N0001AB"}, {23, "COMUNIDAD BIENES"}, {61, " B1234567"}}));
  estate(1, 6).valor(4, "75.00").valor(23, "10.00").valor(21, "2").valor(7, "3").texto(text_at({{3, "RUSTICA 12"}}));
  estate(2, 2)  // the spouse's, at disposal part of the year, no reference
      .valor(4, "100.00")
      .valor(21, "2")
      .valor(7, "4")
      .valor(20, "33.33")
      .valor(3, "120")
      .valor(11, "250.12")
      .valor(12, "50.00")
      .texto(text_at({{3, "NO CONSTA"}}));
  estate(2, 7).valor(4, "40.00").valor(21, "1").valor(7, "2").texto(text_at({{23, "ARRENDADOR SL"}}));
  estate(2, 8).valor(4, "100.00").valor(1, "60000.00");  // block 1 item 4: sheet 2
  o.s.A_LIQUI[101] = dec("1234.56");
  o.s.A_LIQUI[103] = dec("-12.34");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 2U);
  test_support::expect_golden("efile", "T10004.rec", sheets[0]);
}

TEST_F(Page3Test, AReturnWithOneLetDwellingFillsOnlyTheFirstColumnOfBlockOne) {
  estate(1, 1).valor(4, "100.00").valor(21, "1").valor(7, "1").valor(9, "6000.00").valor(1, "90000.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 1U);
  const std::string& r = sheets[0];
  EXPECT_EQ(field_at(r, 10, 2), "00");
  EXPECT_EQ(field_at(r, 12, 14), "21000000000111");  // owner, 100.00 %, no usufruct, urban, code 1, key 1
  EXPECT_EQ(field_at(r, 54, 26), "00000090000000000000600000");
  EXPECT_EQ(field_at(r, 197, kIncomeWidth), kEmptyIncome);
  EXPECT_EQ(field_at(r, 382, kIncomeWidth), kEmptyIncome);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(field_at(r, in_column(kEntityWidth, k, kEntity), kEntityWidth), kEmptyEntity) << k;
    EXPECT_EQ(field_at(r, in_column(kActivityWidth, k, kActivity), kActivityWidth), kEmptyActivity) << k;
  }
}

// Nine block 1 items make three sheets; item n is case n, column ((n - 1) % 3) + 1
// of sheet (n - 1) / 3 + 1. The habitual dwelling and the activity premises add
// no sheet of block 1 and block 3 holds one item only.
TEST_F(Page3Test, TheUseCodeFollowsTheKeyAndWhetherTheItemEarnedRent) {
  const struct {
    int key;
    const char* rent;
    char code;
  } cases[] = {{1, "10.00", '1'}, {1, "0", '4'},    {4, "0.01", '1'}, {4, "0", '4'},   {2, "10.00", '2'},
               {5, "0", '2'},     {3, "1.00", '3'}, {3, "0", '5'},    {8, "5.00", '6'}};
  for (const auto& c : cases) estate(1, c.key).valor(9, c.rent);
  estate(1, 0).valor(9, "100.00");
  estate(1, 6).valor(9, "100.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 3U);
  for (int n = 0; n < 9; ++n) {
    const std::string& r = sheets[static_cast<std::size_t>(n / 3)];
    EXPECT_EQ(r[static_cast<std::size_t>(in_column(kIncomeWidth, n % 3 + 1, 24)) - kFieldsStart], cases[n].code)
        << "key " << cases[n].key << " rent " << cases[n].rent;
  }
  EXPECT_EQ(field_at(sheets[0], 10, 2), "02");
  EXPECT_EQ(field_at(sheets[1], 10, 2), "00");
  EXPECT_EQ(field_at(sheets[2], 10, 2), "00");
  // Keys 4 and 5 stand in block 3 too, with the key 6 premises: 4, 4, 5 on sheet 1, 6 on sheet 2.
  EXPECT_EQ(field_at(sheets[1], kActivity, 1), "2");
  EXPECT_EQ(field_at(sheets[2], kActivity, kActivityWidth), kEmptyActivity);
}

TEST_F(Page3Test, FourEntityItemsTakeTwoSheetsWithTheTotalsOnTheFirstOnly) {
  const struct {
    std::string name;
    char flag;
  } cases[] = {
      {"B1234567", '0'},       // the NIF, left-aligned, over the description
      {"ARRENDADOR SL", '1'},  // the description when there is no NIF
      {"", '0'},               // neither
      {"X9999999A", '0'},      // a NIF alone
  };
  estate(1, 7).texto(text_at({{23, "COMUNIDAD BIENES"}, {61, "  B1234567"}, {3, "NO 123"}}));
  estate(1, 7).texto(text_at({{23, "ARRENDADOR SL"}, {3, "1234567AB1234C0001XY"}}));
  estate(1, 7);
  estate(1, 7).texto(text_at({{61, "X9999999A"}}));
  o.s.A_LIQUI[101] = dec("10.00");
  o.s.A_LIQUI[103] = dec("20.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 2U);
  for (int n = 0; n < 4; ++n) {
    const std::string& r = sheets[static_cast<std::size_t>(n / 3)];
    const int k = n % 3 + 1;
    EXPECT_EQ(field_at(r, in_column(kEntityWidth, k, 597), 20),
              cases[n].name + std::string(20 - cases[n].name.size(), ' '))
        << n;
    EXPECT_EQ(field_at(r, in_column(kEntityWidth, k, 644), 1), std::string(1, cases[n].flag)) << n;
  }
  // A reference typed as "NO ..." is blank.
  EXPECT_EQ(field_at(sheets[0], 624, 20), std::string(20, ' '));
  EXPECT_EQ(field_at(sheets[0], 624 + kEntityWidth, 20), "1234567AB1234C0001XY");
  EXPECT_EQ(field_at(sheets[1], kEntity + kEntityWidth, 2 * kEntityWidth), kEmptyEntity + kEmptyEntity);
  EXPECT_EQ(field_at(sheets[0], 10, 2), "01");
  EXPECT_EQ(field_at(sheets[1], 10, 2), "00");
  EXPECT_EQ(field_at(sheets[0], 567, 29),
            "0000000001000"
            "0000000002000"
            "000");
  EXPECT_EQ(field_at(sheets[1], 567, 29), std::string(29, '0'));
  for (const std::string& r : sheets)
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(field_at(r, in_column(kIncomeWidth, k, kIncome), kIncomeWidth), kEmptyIncome);
}

// A return with no real estate but the habitual dwelling still has its one record.
TEST_F(Page3Test, AReturnWithoutListedItemsWritesOneEmptyRecord) {
  estate(1, 0).valor(4, "100.00");
  o.s.A_LIQUI[101] = dec("5.00");
  const std::vector<std::string> sheets = write();
  ASSERT_EQ(sheets.size(), 1U);
  std::string expected =
      "00" + kEmptyIncome + kEmptyIncome + kEmptyIncome + "0000000000500" + std::string(13, '0') + "000";
  for (int k = 0; k < 3; ++k) expected += kEmptyEntity;
  for (int k = 0; k < 3; ++k) expected += kEmptyActivity;
  EXPECT_EQ(sheets[0], expected);
}

// A common item in one spouse's own return: ownership, usufruct and amounts
// halved; the days, the days' percentage, the nature and the keys whole.
TEST_F(Page3Test, ACommonItemInOneSpousesReturnHalvesPercentagesAndAmountsOnly) {
  estate(0, 5)
      .valor(4, "100.00")
      .valor(23, "50.00")
      .valor(21, "1")
      .valor(7, "1")
      .valor(20, "40.00")
      .valor(3, "146")
      .valor(1, "100000.00")
      .valor(11, "441.11");
  const std::vector<std::string> sheets = write("1", "1");
  ASSERT_EQ(sheets.size(), 1U);
  const std::string& r = sheets[0];
  EXPECT_EQ(field_at(r, 12, 14), "20500002500121");  // owner 2, 50.00 %, 25.00 %, urban, code 2, key 1
  EXPECT_EQ(field_at(r, 46, 8), "04000146");
  EXPECT_EQ(field_at(r, 54, 13), "0000005000000");
  EXPECT_EQ(field_at(r, 106, 13), "0000000022056");  // 220.555 rounded half up
  EXPECT_EQ(field_at(r, kActivity, 13), "2050000250011");
}

}  // namespace
}  // namespace app::efile::test
