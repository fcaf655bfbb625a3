// The last steps of the liquidation: the deductions off the two quotas, the
// regional deductions, double taxation at the effective rate, the amounts that
// increase the quota, withholdings and the J4 payments down to the result.
// Figures worked by hand.
#include "app/calc/result.hpp"

#include <gtest/gtest.h>

#include <map>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Decimal;
using namespace xb::literals;
using Slots = std::map<int, Decimal>;

// Each case seeds the community, A_LIQUI and A_DC, runs liquid_quotas_and_result and checks only
// the slots named in out. In the first case, 100.01 splits with the odd cent on the state side:
// 1,000.00 - 50.01 = 949.99 in slot 134 and 1,000.00 - 50.00 = 950.00 in slot 133.
TEST(Result, FromTheFullQuotasToTheResultOfTheReturn) {
  struct Case {
    const char* what;
    int community;
    Slots in;
    Slots dc;  // A_DC
    Slots out;
  };
  const Case cases[] = {
      {"deductions 100.01: 50.01 off the state quota, 50.00 off the regional one",
       6,
       {{53, "1000.00"_dec}, {54, "1000.00"_dec}, {73, "100.01"_dec}},
       {},
       {{134, "949.99"_dec}, {133, "950.00"_dec}, {74, "1899.99"_dec}, {78, "1899.99"_dec}, {220, "1899.99"_dec}}},
      {"Castilla y Leon: regional deductions capped at the regional quota",
       8,
       {{53, "1000.00"_dec}, {54, "500.00"_dec}, {90, "800.00"_dec}},
       {},
       {{90, "500.00"_dec}, {133, 0}, {74, "1000.00"_dec}}},
      {"another community: the deductions kept whole, the quota 0",
       9,
       {{53, "1000.00"_dec}, {54, "500.00"_dec}, {90, "800.00"_dec}},
       {},
       {{90, "800.00"_dec}, {133, 0}, {74, "1000.00"_dec}}},
      {"no full quota: no double taxation whatever was taxed twice",
       6,
       {{53, "3000.00"_dec}, {33, "30000.00"_dec}, {39, "5000.00"_dec}},
       {{1, "1000.00"_dec}, {2, "500.00"_dec}, {3, "1000.00"_dec}, {4, "500.00"_dec}},
       {{75, 0}, {140, 0}, {78, "3000.00"_dec}}},
      // Effective rate: 6,111.00 x 100 / (30,000.00 - 5,550.00) = 24.99 %.
      {"double taxation on the general side at the effective rate; withholdings above the quota: a refund",
       6,
       {{53, "3582.75"_dec}, {26, "527.25"_dec}, {54, "3582.75"_dec}, {36, "527.25"_dec}, {50, "6111.00"_dec},
        {33, "30000.00"_dec}, {118, "5550.00"_dec}, {87, "6000.00"_dec}},
       {{3, "1000.00"_dec}, {4, "300.00"_dec}, {24, "2000.00"_dec}, {25, "100.00"_dec}},
       {{134, "3055.50"_dec}, {133, "3055.50"_dec}, {74, "6111.00"_dec}, {75, "249.90"_dec}, {140, "100.00"_dec},
        {78, "5761.10"_dec}, {88, "-238.90"_dec}, {220, "-238.90"_dec}}},
      {"double taxation on the savings side: 2,030.00 x 100 / 10,000.00 = 20.30 %",
       6,
       {{55, "990.00"_dec}, {56, "1040.00"_dec}, {50, "2030.00"_dec}, {39, "10000.00"_dec}},
       {{1, "100.00"_dec}, {2, "1000.00"_dec}},
       {{74, "2030.00"_dec}, {75, "20.30"_dec}, {78, "2009.70"_dec}}},
      {"the amounts that increase the quota; the quota never below 0",
       6,
       {{53, "100.00"_dec}, {112, "500.00"_dec}, {87, "50.00"_dec}},
       {{7, "10.00"_dec}, {8, "20.00"_dec}, {20, "1.00"_dec}, {21, "2.00"_dec}, {22, "3.00"_dec},
        {23, "4.00"_dec}, {26, "7.00"_dec}},
       {{76, "10.00"_dec}, {77, "20.00"_dec}, {136, "1.00"_dec}, {139, "4.00"_dec}, {78, 0}, {143, "7.00"_dec},
        {88, "-50.00"_dec}, {220, "-50.00"_dec}}},
      {"a J4 payment of 100.00 with 30.00 back lowers the result by 70.00",
       6,
       {{155, "100.00"_dec}, {159, "30.00"_dec}},
       {},
       {{88, 0}, {220, "-70.00"_dec}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    // Community 8 cuts slot 90 to slot 54's 500.00 while code 9 keeps 800.00; slot 133 comes out 0
    // in both, and slot 74 is 1,000.00.
    s.MCOMUNIDAD = c.community;
    for (const auto& [slot, value] : c.in) s.A_LIQUI[static_cast<std::size_t>(slot)] = value;
    // In the refund case, slot 75 is 1,000.00 at the 24.99 % effective rate = 249.90. Slot 78 is
    // 6,111.00 - 249.90 - 100.00 = 5,761.10, and slot 88 is 5,761.10 - 6,000.00 withheld =
    // -238.90.
    for (const auto& [i, value] : c.dc) s.A_DC[static_cast<std::size_t>(i)] = value;
    // In the savings case the rate 20.30 % on A_DC[1]'s 100.00 gives 20.30, and slot 78 is
    // 2,030.00 - 20.30 = 2,009.70.
    liquid_quotas_and_result(s);
    // Slots not named in out are not compared. In the J4 case, slot 220 is slot 88's 0 less 100.00
    // paid plus 30.00 back, which is -70.00.
    for (const auto& [slot, value] : c.out) EXPECT_EQ(s.A_LIQUI[static_cast<std::size_t>(slot)], value) << "slot " << slot;
  }
}

}  // namespace
}  // namespace app::calc
