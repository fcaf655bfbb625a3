// The full wealth quota: the community's scale on the liquidable base, the
// average rate of base + assets that only raise the rate, and the bracket handed
// to the display's quota page in mode 2 only.
#include "app/calc/wealth_quota.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Decimal;
using namespace xb::literals;

struct Page : WealthQuotaPage {
  std::vector<WealthQuota> written;
  void bracket(const WealthQuota& q) override { written.push_back(q); }
};

TEST(WealthQuota, TheScaleOfTheCommunityAndTheRateOfTheAssetsThatRaiseIt) {
  struct Case {
    const char* what;
    int community;
    Decimal base, raising, quota;
  };
  const Case cases[] = {
      // 2,506.86 + 331,500.25 x 0.90 % = 2,506.86 + 2,983.50
      {"general scale", 0, "1000000.00"_dec, 0, "5490.36"_dec},
      {"Madrid (12) takes the general scale", 12, "1000000.00"_dec, 0, "5490.36"_dec},
      // 5,490.36 / 1,000,000.00 = 0.0054 (cut) x 500,000.00
      {"assets that only raise the rate", 0, "500000.00"_dec, "500000.00"_dec, "2700.00"_dec},
      {"a bound: the bracket that starts there", 0, "167129.45"_dec, 0, "334.26"_dec},
      {"no base", 0, 0, 0, 0},
      {"a negative base", 0, "-1000.00"_dec, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    s.MBASLIQ = c.base;
    s.MBIENEXTR = c.raising;
    s.MCUOINT = 99;
    Page page;
    wealth_quota(s, 1, c.community, &page);
    EXPECT_EQ(s.MCUOINT, c.quota);
    EXPECT_TRUE(page.written.empty());  // mode 1 writes nothing
  }
}

TEST(WealthQuota, ModeTwoHandsTheBracketOfBasePlusRaisingAssetsToThePage) {
  test::CalcSession session;
  Session& s = session.s;
  s.MBASLIQ = "500000.00"_dec;
  s.MBIENEXTR = "500000.00"_dec;
  Page page;
  wealth_quota(s, 2, 0, &page);
  EXPECT_EQ(s.MCUOINT, "2700.00"_dec);
  ASSERT_EQ(page.written.size(), 1U);
  const WealthQuota& q = page.written.front();
  EXPECT_EQ(q.floor, "668499.75"_dec);
  EXPECT_EQ(q.floor_quota, "2506.86"_dec);
  EXPECT_EQ(q.rest, "331500.25"_dec);
  EXPECT_EQ(q.rate_percent, "0.90"_dec);
  EXPECT_EQ(q.rest_quota, "2983.50"_dec);
  wealth_quota(s, 2, 0, nullptr);  // no page: computed all the same
  EXPECT_EQ(s.MCUOINT, "2700.00"_dec);
}

}  // namespace
}  // namespace app::calc
