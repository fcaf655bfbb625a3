// Record 15 of the form-100 file (IMPRRO14): quotas, average rates, deductions
// split between the state and the regional part, and the liquid quotas, from
// slots set by hand.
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

constexpr std::size_t kPage14Length = 692;

// Family 7, declarant and spouse, joint return in file mode.
struct Page14Test : ::testing::Test, PageOffice {
  Page14Test() { couple(); }

  // The field part; a rate too wide for its field is one the tests look for.
  RecordOut write() {
    Declaration d = declaration();
    RecordOut out;
    IMPRRO14(d, out);
    EXPECT_EQ(d.MPAGCOMP, 1);
    EXPECT_EQ(out.bytes.size(), kPage14Length);
    return out;
  }
};

TEST_F(Page14Test, GoldenRecord) {
  // Every slot n holds n euros and n % 100 cents (slot 62 holds 62.62), one
  // negative slot, and savings rates of 4.555 % and 3.656 %.
  for (std::size_t n = 1; n < o.s.A_LIQUI.size(); ++n)
    o.s.A_LIQUI[n] = Decimal(static_cast<long long>(n * 100 + n % 100)) / 100;
  slot(48, "-0.03");
  slot(39, "1000.00");
  slot(179, "10.00");
  slot(180, "20.00");
  o.s.MTIPMEDA = dec("18.5");
  o.s.MTIPMEDB = dec("9.25");
  const RecordOut out = write();
  EXPECT_TRUE(out.overflows.empty());
  test_support::expect_golden("efile", "T10015.rec", out.bytes);
}

TEST_F(Page14Test, SplitsGiveTheOddCentToTheStateAndAlwaysAddUpToTheWhole) {
  const struct {
    const char* value;
    long long state, regional;
  } cases[] = {{"100.01", 5001, 5000}, {"0.01", 1, 0}, {"0.03", 2, 1}, {"-0.03", -2, -1}, {"0", 0, 0}};
  for (const auto& c : cases) {
    slot(62, c.value);
    const RecordOut out = write();
    EXPECT_EQ(field_at(out, 247), cents(c.state)) << c.value;
    EXPECT_EQ(field_at(out, 260), cents(c.regional)) << c.value;
  }
}

TEST_F(Page14Test, AGroupOfSlotsIsSummedBeforeItIsSplit) {
  for (const int n : {122, 124, 59, 135}) slot(n, "0.01");  // 0.04: 0.02 and 0.02, not 4 × (0.01 and 0.00)
  const RecordOut out = write();
  EXPECT_EQ(field_at(out, 208), cents(2));
  EXPECT_EQ(field_at(out, 221), cents(2));
}

TEST_F(Page14Test, LiquidQuotaTotalsAddUpToTheWholeQuota) {
  for (const auto& [n, v] : std::vector<std::pair<int, const char*>>{{134, "1000.00"},
                                                                     {133, "900.00"},
                                                                     {136, "10.00"},
                                                                     {137, "20.00"},
                                                                     {76, "0.03"},
                                                                     {77, "-0.01"},
                                                                     {138, "30.00"},
                                                                     {139, "40.00"}})
    slot(n, v);
  const RecordOut out = write();
  EXPECT_EQ(field_at(out, 520, 52), cents(2) + cents(-1) + cents(1) + cents(0));
  EXPECT_EQ(field_at(out, 598), cents(103001));  // 1000 + 10 + 20 + 0.02 - 0.01
  EXPECT_EQ(field_at(out, 611), cents(97001));   // 900 + 0.01 + 0 + 30 + 40
  EXPECT_EQ(field_at(out, 624), cents(200002));
}

TEST_F(Page14Test, AverageRatesAreWrittenInHundredthsOfAPercent) {
  o.s.MTIPMEDA = dec("18.5");
  o.s.MTIPMEDB = dec("7.07");
  slot(55, "1100.00");
  slot(179, "100.00");
  slot(56, "100.00");
  slot(39, "300.00");  // 1000 / 300 = 333.33 %: too wide; 100 / 300 = 33.33 %
  const RecordOut out = write();
  EXPECT_EQ(field_at(out, 88, 8), "18500707");
  EXPECT_EQ(field_at(out, 174, 8), "99993333");
  ASSERT_EQ(out.overflows.size(), 1u);
  EXPECT_EQ(out.overflows[0].position, 174);
}

TEST_F(Page14Test, WithoutASavingsBaseTheSavingsRatesAreZero) {
  slot(55, "500.00");
  slot(56, "400.00");
  for (const char* base : {"0", "-10.00"}) {
    slot(39, base);
    const RecordOut out = write();
    EXPECT_EQ(field_at(out, 174, 8), "00000000") << base;
  }
}

}  // namespace
}  // namespace app::efile::test
