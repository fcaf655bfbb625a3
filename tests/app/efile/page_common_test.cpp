// The pieces the form-100 page writers share: the state and regional halves of
// an amount, item dates, dates typed in item texts, padded tax numbers and the
// further-sheets count.
#include "app/efile/page_common.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../calc/calc_test_support.hpp"
#include "record_test_support.hpp"
#include "support/values.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {
namespace {

using test_support::dec;
using xb::Decimal;

// Each case holds the halves to three rules: the state half is the half rounded to cents, the
// regional half is what remains, and the two add back to the whole. For example, 1234.57 halves to
// 617.285, which gives 617.29 and 617.28, and 0.01 gives 0.01 and 0.00. Negatives mirror
// positives: -0.03 gives -0.02 and -0.01.
TEST(PageCommon, TheStateHalfIsRoundedAndTheRegionalHalfIsTheRest) {
  struct Case {
    const char* whole;
    const char* state;
    const char* regional;
  };
  for (const Case& c : {Case{"0.01", "0.01", "0.00"}, Case{"0.03", "0.02", "0.01"}, Case{"-0.03", "-0.02", "-0.01"},
                        Case{"1234.57", "617.29", "617.28"}, Case{"0", "0", "0"}}) {
    SCOPED_TRACE(c.whole);
    EXPECT_EQ(state_half(dec(c.whole)), dec(c.state));
    EXPECT_EQ(regional_half(dec(c.whole)), dec(c.regional));
    EXPECT_EQ(state_half(dec(c.whole)) + regional_half(dec(c.whole)), dec(c.whole));
  }
}

// Day counts start at 0 on 1 January 2015, which is not a leap year. Day 59 is 31 days of January
// plus 28 of February, so it lands on 1 March, and day 364 is the last day of the year.
TEST(PageCommon, ItemDatesCountDaysFromTheFirstOfJanuary2015) {
  EXPECT_EQ(item_date(Decimal(0)), xb::Date::from_ymd(2015, 1, 1));
  EXPECT_EQ(item_date(Decimal(59)), xb::Date::from_ymd(2015, 3, 1));
  EXPECT_EQ(item_date(Decimal(364)), xb::Date::from_ymd(2015, 12, 31));
}

// Both four-digit and two-digit years are read, and surrounding blanks are ignored. A default Date
// comes back for blanks, for an impossible day such as 31 February, and for text that is not
// digits.
TEST(PageCommon, DatesTypedInTextsAreEmptyWhenBlankOrImpossible) {
  EXPECT_EQ(text_date("15-03-2015"), xb::Date::from_ymd(2015, 3, 15));
  EXPECT_EQ(text_date(" 15-03-15 "), xb::Date::from_ymd(2015, 3, 15));
  EXPECT_EQ(text_date("        "), xb::Date());
  EXPECT_EQ(text_date("31-02-2015"), xb::Date());
  EXPECT_EQ(text_date("ABCDEFGH"), xb::Date());
}

// The input is trimmed, and a shorter number is padded on the left with zeros to nine characters.
// A longer one keeps its first nine characters. A blank input gives an empty string, not zeros.
TEST(PageCommon, TaxNumbersArePaddedWithZerosOnTheLeftToNine) {
  EXPECT_EQ(nif9(" 1234567Z "), "01234567Z");
  EXPECT_EQ(nif9("12345678Z"), "12345678Z");
  EXPECT_EQ(nif9("ES12345678Z"), "ES1234567");
  EXPECT_EQ(nif9("   "), "");
}

// further_sheets is MPAGCOMP minus one on sheet 1 and zero on any other sheet, and zero sheets
// still gives 0. first_sheet passes its value through on sheet 1 only.
TEST(PageCommon, FurtherSheetsAreCountedOnTheFirstSheetOnly) {
  calc::test::CalcSession session;
  display::ColumnArrays cols;
  struct Case {
    int sheets, sheet;
    long long want;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 0}, Case{4, 1, 3}, Case{4, 2, 0}, Case{4, 4, 0}}) {
    Declaration d(session.s, cols, "1", "1");
    d.MPAGCOMP = c.sheets;
    d.MPAGACTU = c.sheet;
    EXPECT_EQ(further_sheets(d), Decimal(c.want)) << c.sheets << " sheets, sheet " << c.sheet;
    EXPECT_EQ(first_sheet(d, Decimal(7)), Decimal(c.sheet == 1 ? 7 : 0));
  }
}

}  // namespace
}  // namespace app::efile
