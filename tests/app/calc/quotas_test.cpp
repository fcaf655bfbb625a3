// The full quotas of the income tax from the liquidable bases: the state and
// regional scales, child annuities apart, non-residents, exempt income that only
// raises the rate, the average rates and the savings scales. Every figure below
// is worked by hand from the scales' brackets.
#include "app/calc/quotas.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "calc_test_support.hpp"
#include "support/values.hpp"

namespace app::calc {
namespace {

using test_support::dec;
using xb::Decimal;

// One case: a community code, the A_LIQUI inputs, every A_LIQUI slot expected afterwards, and the
// three average rates as percent strings.
struct QuotaCase {
  const char* what;
  int community;
  std::map<int, const char*> in;   // A_LIQUI slots set before
  std::map<int, const char*> out;  // A_LIQUI slots expected after (the others: 0)
  // Expected MTIPMEDA, MTIPMEDB and MTIPMEDC. In the first case 10.18 is (3,582.75 - 527.25) /
  // 30,000.00 = 10.185 %, cut to two places, not rounded.
  const char* rate_a;
  const char* rate_b;
  const char* rate_c;
};

TEST(FullQuotas, FromTheBasesToTheQuotasAndAverageRates) {
  // 30,000.00 through the state scale: 2,112.75 + 9,800.00 x 15 % = 3,582.75;
  // the minimum 5,550.00 x 9.5 % = 527.25. Cantabria (6) has the state brackets.
  const QuotaCase cases[] = {
      {"one base, Cantabria",
       6,
       {{34, "30000.00"}, {118, "5550.00"}, {177, "5550.00"}, {39, "10000.00"}},
       {{34, "30000.00"}, {118, "5550.00"}, {177, "5550.00"}, {39, "10000.00"},  // inputs kept
        {53, "3582.75"}, {107, "2112.75"}, {96, "20200.00"}, {109, "0.15"}, {26, "527.25"},
        {54, "3582.75"}, {108, "2112.75"}, {106, "20200.00"}, {110, "0.15"}, {36, "527.25"},
        {55, "990.00"},    // 570.00 + 4,000.00 x 10.5 %
        {56, "1040.00"}},  // 600.00 + 4,000.00 x 11 %
       "10.18", "10.18", "20.37"},
      {"child annuities apart: 5,000.00 of 30,000.00, the minimum 1,980.00 more",
       6,
       {{34, "30000.00"}, {24, "5000.00"}, {118, "5550.00"}, {177, "5550.00"}},
       {{34, "30000.00"}, {24, "5000.00"}, {118, "5550.00"}, {177, "5550.00"},
        {51, "475.00"}, {99, "0.095"}, {53, "2832.75"}, {107, "2112.75"}, {96, "20200.00"}, {109, "0.15"},
        {26, "715.35"},  // 7,530.00 x 9.5 %
        {52, "475.00"}, {100, "0.095"}, {54, "2832.75"}, {108, "2112.75"}, {106, "20200.00"}, {110, "0.15"},
        {36, "715.35"}},
       "8.64", "8.64", "17.28"},
      {"annuities not below the base: no split, no 1,980.00",
       6,
       {{34, "30000.00"}, {24, "30000.00"}, {118, "5550.00"}},
       {{34, "30000.00"}, {24, "30000.00"}, {118, "5550.00"},
        {53, "3582.75"}, {107, "2112.75"}, {96, "20200.00"}, {109, "0.15"}, {26, "527.25"},
        {54, "3582.75"}, {108, "2112.75"}, {106, "20200.00"}, {110, "0.15"}},
       "10.18", "11.94", "22.12"},
      {"no regional scale (0): regional general quotas 0, regional savings still",
       0,
       {{34, "30000.00"}, {118, "5550.00"}, {177, "5550.00"}, {39, "10000.00"}},
       {{34, "30000.00"}, {118, "5550.00"}, {177, "5550.00"}, {39, "10000.00"},
        {53, "3582.75"}, {107, "2112.75"}, {96, "20200.00"}, {109, "0.15"}, {26, "527.25"},
        {55, "990.00"}, {56, "1040.00"}},
       "10.18", "0", "10.18"},
      {"change of residence (21): the regional quotas join the state ones",
       21,
       {{34, "30000.00"}, {118, "5550.00"}, {177, "5550.00"}, {39, "10000.00"}},
       {{34, "30000.00"}, {118, "5550.00"}, {177, "5550.00"}, {39, "10000.00"},
        {53, "10782.75"},  // 3,582.75 + 30,000.00 x 24 %
        {107, "2112.75"}, {96, "20200.00"}, {109, "0.15"}, {110, "0.24"},
        {26, "1859.25"},  // 527.25 + 5,550.00 x 24 %
        {55, "2030.00"}},  // 1,170.00 + 4,000.00 x 21.5 %; no regional savings quota
       "29.74", "0", "29.74"},
      {"exempt income 10,000.00 on a base of 20,000.00: the rate of 30,000.00",
       6,
       {{34, "20000.00"}, {105, "10000.00"}, {118, "5550.00"}, {177, "5550.00"}},
       {{34, "20000.00"}, {105, "10000.00"}, {118, "5550.00"}, {177, "5550.00"},
        {53, "2036.00"},  // (3,582.75 - 527.25) / 30,000.00 = 0.1018 (cut), x 20,000.00
        {107, "2112.75"}, {96, "20200.00"}, {109, "0.15"},
        {54, "2036.00"}, {108, "2112.75"}, {106, "20200.00"}, {110, "0.15"}},
       "10.18", "10.18", "20.36"},
      {"a minimum above the base: its quota is the base's",
       6,
       {{34, "1000.00"}, {118, "5550.00"}, {177, "5550.00"}},
       {{34, "1000.00"}, {118, "5550.00"}, {177, "5550.00"},
        {53, "95.00"}, {109, "0.095"}, {26, "95.00"}, {54, "95.00"}, {110, "0.095"}, {36, "95.00"}},
       "0", "0", "0"},
      {"no base at all",
       12,
       {},
       {},
       "0", "0", "0"},
  };
  // In the annuities-not-below case slot 177 is not set and no slot 36 is expected, so rate_b is
  // 3,582.75 / 30,000.00 = 11.94 % with nothing taken off. In the change of residence case,
  // (10,782.75 - 1,859.25) / 30,000.00 = 29.745 % gives 29.74.
  for (const QuotaCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    s.MCOMUNIDAD = c.community;
    // A calculation that left any rate untouched would keep 99 and fail, including in the no-base
    // case, which expects 0 for all three.
    s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = 99;  // set anew by every calculation
    for (const auto& [slot, value] : c.in) s.A_LIQUI[static_cast<std::size_t>(slot)] = dec(value);
    full_quotas(s);
    // Every slot from 1 up is checked, not only those named. The inputs must appear again in out,
    // and a write to any unlisted slot shows up as a failure.
    for (std::size_t slot = 1; slot < s.A_LIQUI.size(); ++slot) {
      const auto want = c.out.find(static_cast<int>(slot));
      EXPECT_EQ(s.A_LIQUI[slot], want == c.out.end() ? Decimal() : dec(want->second)) << "slot " << slot;
    }
    EXPECT_EQ(s.MTIPMEDA, dec(c.rate_a));
    EXPECT_EQ(s.MTIPMEDB, dec(c.rate_b));
    EXPECT_EQ(s.MTIPMEDC, dec(c.rate_c));
  }
}

}  // namespace
}  // namespace app::calc
