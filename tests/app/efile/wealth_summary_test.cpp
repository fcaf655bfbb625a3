// Records 09, 10 and 11 of the form-714 file (IMPPA9, IMPPA10, IMPPAD): the
// summary by class, the liquidation and the document of payment, from results
// set by hand and the family records and bank accounts of an office built for
// the test. Each whole record is kept as a golden file; the rules of the
// amount left to pay, the average rate and the payment are checked at their
// positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_test_support.hpp"
#include "app/efile/wealth_pages.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/tables.hpp"
#include "record_test_support.hpp"
#include "support/golden.hpp"
#include "support/values.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile::test {
namespace {

using test_support::dec;
using xb::Decimal;

// n euros and n % 100 cents (n = 34 gives 34.34).
Decimal slot_value(long long n) { return Decimal(n * 100 + n % 100) / 100; }

// Family 5: a declarant with a bank account (stored with characters beyond the
// 22 of the account) and a spouse without one. Family 6: a declarant alone,
// without an account.
struct WealthSummaryTest : ::testing::Test, PageOffice {
  WealthSummaryTest() {
    couple(5);
    o.b.item(5, 1, "  ").clave("BA").texto(std::string(kAccount) + "XYZ");
    o.b.family(6).declarant("RUIZ SANZ, EVA", "11111111H");
  }

  // CUOTAEFE of person `declanum` of the open family.
  void set_paid(long declanum, const char* paid) {
    family_record(o.s);
    ASSERT_TRUE(find_person(o.s, declanum));
    xb::WorkArea& a = o.s.areas.current();
    ASSERT_TRUE(a.lock_record());
    a.set_number("CUOTAEFE", dec(paid));
    a.commit();
    a.unlock_record();
  }

  // The field part that `writer` gives for declarant `declar` of `family`,
  // whose CUOTAEFE is `paid`.
  RecordOut write(void (*writer)(Declaration&, RecordOut&), long family, const std::string& declar,
                  const char* paid = "0") {
    Declaration d = wealth_declaration(declar, family, family == 6 ? "1" : "012");
    set_paid(declar[0] - '0', paid);
    RecordOut out;
    writer(d, out);
    EXPECT_EQ(d.MPAGCOMP, 1);
    return out;
  }
  std::string fields(void (*writer)(Declaration&, RecordOut&), long family, const std::string& declar,
                     const char* paid = "0") {
    RecordOut out = write(writer, family, declar, paid);
    EXPECT_TRUE(out.overflows.empty());
    return out.bytes;
  }
};

TEST_F(WealthSummaryTest, TheSummaryRecordMatchesItsGoldenFile) {
  // Class k holds k euros and k cents; the bases 101.01 to 109.09.
  for (std::size_t k = 1; k < o.s.A_LIQUIPAT.size(); ++k) o.s.A_LIQUIPAT[k] = slot_value(static_cast<long long>(k));
  int n = 101;
  for (Decimal* v :
       {&o.s.MTOTBIE, &o.s.MBASIMP, &o.s.MDEDGEN, &o.s.MBASLIQ, &o.s.MSUMVIVHAB, &o.s.MSUMVIVEXE, &o.s.MBIENEXTR})
    *v = slot_value(n++);
  o.s.A_LIQUIPAT[24] = dec("-24.24");
  const std::string r = fields(IMPPA9, 5, "1");
  ASSERT_EQ(r.size(), 390u);
  EXPECT_EQ(field_at(r, 36, 13), cents(707));  // classes 3 and 4 together
  EXPECT_EQ(field_at(r, 49, 13), cents(606));  // class 5 is not in its order
  EXPECT_EQ(field_at(r, 257, 13) + field_at(r, 270, 13), cents(10101) + cents(2323));
  EXPECT_EQ(field_at(r, 348, 52), cents(505) + cents(-2424) + cents(1313) + cents(10707));
  test_support::expect_golden("efile", "T71409.rec", r);
}

TEST_F(WealthSummaryTest, TheLiquidationRecordMatchesItsGoldenFile) {
  long long n = 1;
  for (Decimal* v :
       {&o.s.MCUOINT, &o.s.MPATGENER, &o.s.MPATDIVIR, &o.s.MBASAHORRO, &o.s.MLIMIRP, &o.s.MCUOIRP,   &o.s.MCUOAHORRO,
        &o.s.MPARINT, &o.s.MSUMCUO,   &o.s.MDEDEXC,   &o.s.MDEDLIM,    &o.s.MCUOEFE, &o.s.MCUOEXT,   &o.s.MPOREXT,
        &o.s.MDEDEXT, &o.s.MBASCEU,   &o.s.MPORCEU,   &o.s.MDEDCEU,    &o.s.MCUOMIN, &o.s.MCUOBONIF, &o.s.MCUOING})
    *v = slot_value(1001 * n++);
  o.s.MCUOEFE = dec("12.35");
  o.s.MBASLIQ = dec("1000.00");
  o.s.MCUOING = dec("1000.00");
  const std::string r = fields(IMPPA10, 5, "1", "300.00");
  ASSERT_EQ(r.size(), 303u);
  EXPECT_EQ(field_at(r, 153, 17), cents(1235) + "0124");  // 1.235 % rounds to 1.24 %
  EXPECT_EQ(field_at(r, 274, 39), cents(100000) + cents(30000) + cents(70000));
  test_support::expect_golden("efile", "T71410.rec", r);
}

TEST_F(WealthSummaryTest, TheQuotaAlreadyPaidIsDeductedWithoutGoingBelowZero) {
  struct Case {
    const char* paid;
    const char* quota;
    long long written_paid;
    long long left;
  };
  const std::vector<Case> cases{
      {"0", "1000.00", 0, 0},  // nothing paid: both 0
      {"300.00", "1000.00", 30000, 70000},
      {"1200.00", "1000.00", 120000, 0},  // more than the quota
      {"-5.00", "1000.00", 0, 0},         // a negative entry counts as nothing paid
  };
  for (const Case& c : cases) {
    o.s.MCUOING = dec(c.quota);
    const std::string r = fields(IMPPA10, 5, "1", c.paid);
    EXPECT_EQ(field_at(r, 287, 26), cents(c.written_paid) + cents(c.left)) << c.paid;
  }
}

TEST_F(WealthSummaryTest, TheAverageRateIsWrittenOnlyWithTaxAbroad) {
  struct Case {
    const char* abroad;  // MCUOEXT
    const char* share;   // MPOREXT
    const char* quota;   // MCUOEFE
    const char* base;    // MBASLIQ
    std::string rate;
    bool overflow;
  };
  const std::vector<Case> cases{
      {"0", "0", "123.00", "10000.00", "0000", false},  // no tax abroad
      {"-1.00", "0", "123.00", "10000.00", "0000", false}, {"1.00", "0", "123.00", "10000.00", "0123", false},
      {"0", "1.00", "1.00", "3.00", "3333", false},     // 33.333... %
      {"1.00", "0", "123.00", "0", "0000", false},      // no base
      {"1.00", "0", "200.00", "100.00", "9999", true},  // 200 % does not fit
  };
  for (const Case& c : cases) {
    o.s.MCUOEXT = dec(c.abroad);
    o.s.MPOREXT = dec(c.share);
    o.s.MCUOEFE = dec(c.quota);
    o.s.MBASLIQ = dec(c.base);
    const RecordOut out = write(IMPPA10, 6, "1");
    EXPECT_EQ(field_at(out.bytes, 166, 4), c.rate) << c.quota << "/" << c.base;
    EXPECT_EQ(out.overflows.size(), c.overflow ? 1u : 0u) << c.quota << "/" << c.base;
  }
}

// Positions 75 to 136: what is left to pay, the means of payment and the account.
TEST_F(WealthSummaryTest, ThePaymentFollowsTheAmountLeftAndTheAccount) {
  struct Case {
    long family;
    const char* declar;
    const char* paid;
    const char* quota;
    std::string expected;
  };
  const std::string zeros(34, '0');
  const std::string blanks(34, ' ');
  const std::vector<Case> cases{
      {5, "1", "0", "1234.56", cents(0) + cents(123456) + "3" + payment(kAccount) + "0"},
      {6, "1", "0", "1234.56", cents(0) + cents(123456) + "0" + blanks + "0"},
      {5, "2", "0", "1234.56", cents(0) + cents(123456) + "0" + blanks + "0"},  // the spouse has none
      {5, "1", "300.00", "1000.00", cents(70000) + cents(70000) + "3" + payment(kAccount) + "0"},
      {5, "1", "0", "0", cents(0) + cents(0) + "0" + zeros + "1"},
      {5, "1", "0", "-10.00", cents(0) + cents(0) + "0" + zeros + "1"},
      {5, "1", "1200.00", "1000.00", cents(0) + cents(0) + "0" + zeros + "1"},
      {6, "1", "1000.00", "1000.00", cents(0) + cents(0) + "0" + zeros + "1"},
  };
  for (const Case& c : cases) {
    o.s.MCUOING = dec(c.quota);
    const std::string r = fields(IMPPAD, c.family, c.declar, c.paid);
    ASSERT_EQ(r.size(), 127u);
    EXPECT_EQ(field_at(r, 62, 13), cents((dec(c.quota) * 100).to_int()));
    EXPECT_EQ(field_at(r, 75, 62), c.expected) << c.family << "/" << c.declar << " " << c.paid << " " << c.quota;
  }
}

TEST_F(WealthSummaryTest, ThePaymentRecordMatchesItsGoldenFile) {
  o.s.MTOTBIE = dec("812345.67");
  o.s.MBASIMP = dec("712345.67");
  o.s.MBASLIQ = dec("012345.67");
  o.s.MCUOINT = dec("1234.56");
  o.s.MCUOING = dec("1034.56");
  const std::string r = fields(IMPPAD, 5, "1", "34.56");
  EXPECT_EQ(field_at(r, 75, 26), cents(100000) + cents(100000));
  // The family table is left selected, on the declarant's record.
  EXPECT_EQ(o.s.areas.selected(), kAreaLista);
  EXPECT_EQ(o.s.areas.current().number("DECLANUM"), Decimal(1));
  test_support::expect_golden("efile", "T71411.rec", r);
}

}  // namespace
}  // namespace app::efile::test
