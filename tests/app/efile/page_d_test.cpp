// Page D of the form-100 file (IMPRD): the document of payment or refund, from
// slots set by hand and the family records and bank accounts of an office
// built for the test. The whole record is kept as a golden file; the payment,
// refund and compensation rules are checked at their positions.
#include <gtest/gtest.h>

#include <string>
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

constexpr std::size_t kPageDLength = 184;

const std::string kNoAccount(34, ' ');
constexpr const char* kJointAccount = "9121000418450200051332";
constexpr const char* kSpouseAccount = "  00491500051234567892";  // check digits left blank

// Family 5: the couple, with a joint account and one of the spouse's; the joint
// return and the spouse's would pay in one go ("-"), the declarant's in two.
// Family 6: a declarant alone, paying in one go, without an account.
// Families 8 and 9: spouses who compensate; the spouse's stored result is
// -300.00 in 8 and -900.00 in 9, the declarant's 800.00 in both.
// Family 10: as 8, but the family record no longer names the spouse (her
// record left by a cover save cut short): a declarant alone.
struct PageDTest : ::testing::Test, PageOffice {

  PageDTest() {
    couple(5)
        .set("FRACCIONAR", "+")
        .set_person(1, "FRACCIONAR", "+")
        .set_person(2, "FRACCIONAR", "-");
    o.b.item(5, 0, "  ").clave("BA").texto(kJointAccount);
    o.b.item(5, 2, "  ").clave("BA").texto(kSpouseAccount);
    o.b.family(6).declarant("RUIZ SANZ, EVA", "11111111H").set_person(1, "FRACCIONAR", "-");
    for (long family : {8L, 9L}) {
      o.b.family(family)
          .declarant("MORA GIL, LUIS", "22222222J")
          .spouse("VERA DIAZ, SARA", "33333333P")
          .set("SUSPENDE", "+")
          .set_person(1, "CUOTA", "800.00")
          .set_person(1, "FRACCIONAR", "+")
          .set_person(2, "CUOTA", family == 8 ? "-300.00" : "-900.00");
    }
    o.b.family(10)
        .declarant("MORA GIL, LUIS", "22222222J")
        .spouse_not_named("VERA DIAZ, SARA", "33333333P")
        .set("SUSPENDE", "+")
        .set_person(1, "CUOTA", "800.00")
        .set_person(1, "FRACCIONAR", "+")
        .set_person(2, "CUOTA", "-300.00");
  }

  // The field part of return `declar` of `family` whose result (A_LIQUI[220])
  // is `result`.
  std::string write(long family, const std::string& declar, const char* result) {
    const std::string persons = family == 6 || family == 10 ? "1" : "012";
    Declaration d = declaration(declar, declar == "0" ? persons : declar, family, persons);
    o.s.A_LIQUI[220] = dec(result);
    return only_sheet(d, IMPRD, kPageDLength).bytes;
  }
};

// Positions 115 to 193: payment, instalments, refund and account.
TEST_F(PageDTest, ThePaymentOrRefundFollowsTheAnswerAndTheAccount) {
  struct Case {
    long family;
    const char* declar;
    const char* result;
    std::string expected;
  };
  const std::string none = "00" + cents(0) + "0" + "00" + cents(0);  // 115-145 without a payment
  const std::vector<Case> cases{
      // In two instalments, the second by direct debit.
      {5, "0", "1000.00", "01" + cents(60000) + "3" + "01" + cents(40000) + "0" + cents(0) + payment(kJointAccount)},
      {5, "0", "0.05", "01" + cents(3) + "3" + "01" + cents(2) + "0" + cents(0) + payment(kJointAccount)},
      // In two instalments without an account: the second paid by other means.
      {5, "1", "1000.00", "01" + cents(60000) + "1" + "10" + cents(0) + "0" + cents(0) + kNoAccount},
      // In one go, by debit or not.
      {5, "2", "1000.00", "10" + cents(100000) + "3" + "00" + cents(0) + "0" + cents(0) + payment(kSpouseAccount)},
      {6, "1", "1000.00", "10" + cents(100000) + "1" + "00" + cents(0) + "0" + cents(0) + kNoAccount},
      // Refunds: asked for into the account, or renounced.
      {5, "0", "-420.00", none + "1" + cents(42000) + payment(kJointAccount)},
      {5, "1", "-420.00", none + "1" + cents(42000) + kNoAccount},
      {5, "2", "-420.00", none + "2" + cents(42000) + kNoAccount},
      // Nothing to pay or refund.
      {5, "0", "0.00", none + "0" + cents(0) + kNoAccount},
  };
  for (const Case& c : cases) {
    const std::string r = write(c.family, c.declar, c.result);
    EXPECT_EQ(field_at(r, 88, 13), cents((dec(c.result) * 100).to_int())) << c.family << "/" << c.declar;
    EXPECT_EQ(field_at(r, 101, 1), "0");
    EXPECT_EQ(field_at(r, 115, 79), c.expected) << c.family << "/" << c.declar << " " << c.result;
  }
}

TEST_F(PageDTest, SpousesWhoCompensateNetTheOtherResultWithoutCrossingZero) {
  struct Case {
    long family;
    const char* declar;
    const char* result;
    long long netted;
    const char* flag;
  };
  const std::vector<Case> cases{
      {8, "1", "800.00", 50000, "1"},    // 800.00 - 300.00
      {9, "1", "800.00", 0, "1"},        // 800.00 - 900.00 stops at 0
      {8, "2", "-300.00", 0, "1"},       // -300.00 + 800.00 stops at 0
      {9, "2", "-900.00", -10000, "1"},  // -900.00 + 800.00
      {8, "0", "800.00", 80000, "0"},    // the joint return does not compensate
      {5, "1", "800.00", 80000, "0"},    // nor spouses who did not answer "+"
      {10, "1", "800.00", 80000, "1"},   // a spouse's record the family does not name nets nothing
  };
  for (const Case& c : cases) {
    const std::string r = write(c.family, c.declar, c.result);
    EXPECT_EQ(field_at(r, 88, 13), cents(c.netted)) << c.family << "/" << c.declar;
    EXPECT_EQ(field_at(r, 101, 1), c.flag) << c.family << "/" << c.declar;
  }
  // The netted result is what is paid: 500.00 in two instalments, no account.
  const std::string paid = write(8, "1", "800.00");
  EXPECT_EQ(field_at(paid, 115, 31), "01" + cents(30000) + "1" + "10" + cents(0));
  // A netted negative result is refunded.
  EXPECT_EQ(field_at(write(9, "2", "-900.00"), 146, 14), "1" + cents(10000));
}

// With a previous result deducted, the result stored when the return was
// finished is paid; the netted result is still written.
TEST_F(PageDTest, AStoredResultIsPaidWhenAPreviousResultIsDeducted) {
  o.b.family(5).set("CUOTA", "1234.56");
  o.s.A_LIQUI[143] = dec("-50.00");
  const std::string r = write(5, "0", "99.00");
  EXPECT_EQ(field_at(r, 88, 13), cents(9900));
  EXPECT_EQ(field_at(r, 102, 13), cents(123456));
  EXPECT_EQ(field_at(r, 115, 31), "01" + cents(74074) + "3" + "01" + cents(49382));  // 740.736 rounds up
  o.s.A_LIQUI[143] = dec("0");
  EXPECT_EQ(field_at(write(5, "0", "99.00"), 102, 28), cents(0) + "01" + cents(5940));
}

TEST_F(PageDTest, TheRecordMatchesItsGoldenFile) {
  // Every slot n holds n euros and n % 100 cents (slot 34 holds 34.34).
  for (std::size_t n = 1; n < o.s.A_LIQUI.size(); ++n)
    o.s.A_LIQUI[n] = Decimal(static_cast<long long>(n * 100 + n % 100)) / 100;
  o.s.A_LIQUI[143] = dec("0");
  const std::string r = write(5, "0", "2500.01");
  // Liquid quotas: 51.51 + 53.53 - 26.26 + 55.55 - 179.79 and 52.52 + 54.54 - 36.36 + 56.56 - 180.80.
  EXPECT_EQ(field_at(r, 36, 26), cents(-4546) + cents(-5354));
  test_support::expect_golden("efile", "T10026.rec", r);
}

}  // namespace
}  // namespace app::efile::test
