// The deductions from the income-tax quota: the three that phase out with the
// taxable bases, the regional deductions, donations and the other deductions
// within a share of the liquidable bases, investments, the complementary data
// and the business incentives within shares of the quota. Figures worked by hand.
#include "app/calc/deductions.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Decimal;
using namespace xb::literals;
using Values = std::map<int, Decimal>;

void put(std::vector<Decimal>& array, const Values& values) {
  for (const auto& [i, value] : values) array[static_cast<std::size_t>(i)] = value;
}
void expect(const std::vector<Decimal>& array, const Values& values, const char* name) {
  for (const auto& [i, value] : values) {
    const Decimal& got = array[static_cast<std::size_t>(i)];
    EXPECT_EQ(got, value) << name << "[" << i << "] is " << got.to_string() << ", expected " << value.to_string();
  }
}

// ---- The deductions that phase out with B = [28] + [37] ----------------------------------------

TEST(Deductions, PhaseOutWithTheTaxableBases) {
  struct Case {
    const char* what;
    Decimal general, savings;  // [28], [37]
    Values od;                 // OD[6], OD[7], OD[8]
    Values out;                // [48], [65], [61]
  };
  const Case cases[] = {
      {"B = 17707.20 exactly: the whole maximums (9040.00 x 10.05 %, 4000.00 x 10 %, 6750.00 x 20 %)",
       "17707.20"_dec, 0, {{6, "10000.00"_dec}, {7, "5000.00"_dec}, {8, "10000.00"_dec}},
       {{48, "908.52"_dec}, {65, "400.00"_dec}, {61, "1350.00"_dec}}},
      {"B = 17707.20, a base below the maximum", "17707.20"_dec, 0, {{6, "1000.00"_dec}}, {{48, "100.50"_dec}}},
      {"B = 24107.20: no [48]", "24107.20"_dec, 0, {{6, "1000.00"_dec}, {7, "5000.00"_dec}},
       {{48, 0}, {65, "400.00"_dec}}},
      // C = 9040.00 - ROUND(2292.80 x 1.4125, 2) = 5801.42.
      {"B = 20000.00 from both bases, OD[6] above C: 5801.42 x 10.05 %", "15000.00"_dec, "5000.00"_dec,
       {{6, "9040.00"_dec}}, {{48, "583.04"_dec}}},
      {"B = 20000.00, OD[6] below C: the rate on OD[6]", "15000.00"_dec, "5000.00"_dec, {{6, "5000.00"_dec}},
       {{48, "502.50"_dec}}},
      // C = 4000.00 - 10000.00 x 0.20 = 2000.00.
      {"B = 43007.20: [65] within 2000.00, no [48]", "43007.20"_dec, 0, {{6, "1000.00"_dec}, {7, "3000.00"_dec}},
       {{48, 0}, {65, "200.00"_dec}}},
      {"B = 43007.20, OD[7] below C", "43007.20"_dec, 0, {{7, "1500.00"_dec}}, {{65, "150.00"_dec}}},
      {"B = 53007.20: no [65], [61] whole", "53007.20"_dec, 0, {{7, "1000.00"_dec}, {8, "10000.00"_dec}},
       {{65, 0}, {61, "1350.00"_dec}}},
      // 0.20 x 0.375 = 0.075: the ceiling 6749.925 gives 1349.985 -> 1349.99;
      // rounded first (6749.93) it would give 1349.98.
      {"B = 53007.40: the rate on the unrounded ceiling", "53007.40"_dec, 0, {{8, "10000.00"_dec}},
       {{61, "1349.99"_dec}}},
      {"B = 71007.20: no [61]", "71007.20"_dec, 0, {{8, "10000.00"_dec}}, {{61, 0}}},
      {"a negative base gives 0, a negative B the lower rule", "-5000.00"_dec, 0,
       {{6, "-500.00"_dec}, {7, "1000.00"_dec}}, {{48, 0}, {65, "100.00"_dec}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    put(s.A_LIQUI, {{28, c.general}, {37, c.savings}, {48, "999.99"_dec}, {65, "999.99"_dec}, {61, "999.99"_dec}});
    put(s.A_OD_BASE, c.od);
    phase_out_deductions(s);
    expect(s.A_LIQUI, c.out, "A_LIQUI");
  }
}

// ---- The deductions after the quotas ------------------------------------------------------------

struct Facts {
  Values liqui{}, od{}, dc{}, sdo{};  // A_LIQUI, A_OD_BASE, A_DC, A_DED_SDO
  int community = 0;
  std::string cls = "O";    // MCLADEC
  Decimal average_rate{};   // MTIPMEDC
};
struct Expected {
  Values liqui{}, od{}, apl{}, pages{};  // A_LIQUI, A_OD_BASE, A_DED_APL, A_PAGINA
};
struct DeductionCase {
  const char* what;
  Facts in;
  Expected out;
};

Session& run(test::CalcSession& session, const Facts& in) {
  Session& s = session.s;
  put(s.A_LIQUI, in.liqui);
  put(s.A_OD_BASE, in.od);
  put(s.A_DC, in.dc);
  put(s.A_DED_SDO, in.sdo);
  s.MCOMUNIDAD = in.community;
  s.MCLADEC = in.cls;
  s.MTIPMEDC = in.average_rate;
  quota_deductions(s);
  return s;
}

void check(const std::vector<DeductionCase>& cases) {
  for (const DeductionCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    const Session& s = run(session, c.in);
    expect(s.A_LIQUI, c.out.liqui, "A_LIQUI");
    expect(s.A_OD_BASE, c.out.od, "A_OD_BASE");
    expect(s.A_DED_APL, c.out.apl, "A_DED_APL");
    expect(s.A_PAGINA, c.out.pages, "A_PAGINA");
  }
}

// Every DA amount 1.005: each counts 1.01.
Values all_regional_amounts() {
  Values od;
  for (int i = 17; i <= 42; ++i) od[i] = "1.005"_dec;
  return od;
}

TEST(Deductions, RegionalDeductionsCountTheCommunitysAmounts) {
  const Values da = all_regional_amounts();
  check({
      {"16: 5 amounts, page 20 of an ordinary return", {.od = da, .community = 16},
       {.liqui = {{90, "5.05"_dec}}, .pages = {{20, 1}, {7, 0}}}},
      {"13: 8 amounts", {.od = da, .community = 13}, {.liqui = {{90, "8.08"_dec}}}},
      {"4: 11 amounts", {.od = da, .community = 4}, {.liqui = {{90, "11.11"_dec}}}},
      {"6: 9 amounts, its tenth entered but not counted", {.od = da, .community = 6}, {.liqui = {{90, "9.09"_dec}}}},
      {"2: 18 amounts, page 7 of a simplified return", {.od = da, .community = 2, .cls = "S"},
       {.liqui = {{90, "18.18"_dec}}, .pages = {{7, 1}, {20, 0}}}},
      {"17: all 26 amounts", {.od = da, .community = 17}, {.liqui = {{90, "26.26"_dec}}}},
      {"14: outside the table, no deduction and no page", {.liqui = {{90, "3.00"_dec}}, .od = da, .community = 14},
       {.liqui = {{90, 0}}, .pages = {{20, 0}, {7, 0}}}},
  });
}

// L = [33] + [39]; the first group within 15 % of L, the second within 10 % of
// L less what the first took.
TEST(Deductions, Donations) {
  check({
      {"OD[12] 100.00: 55 %", {.liqui = {{33, "100000.00"_dec}}, .od = {{12, "100.00"_dec}}},
       {.liqui = {{67, "55.00"_dec}}}},
      {"OD[12] 1000.00, ample base: 82.50 + 850.00 x 32.5 %",
       {.liqui = {{33, "100000.00"_dec}}, .od = {{12, "1000.00"_dec}}}, {.liqui = {{67, "358.75"_dec}}}},
      {"OD[14] 37.5: 82.50 + 850.00 x 37.5 %",
       {.liqui = {{33, "100000.00"_dec}}, .od = {{12, "1000.00"_dec}, {14, "37.5"_dec}}},
       {.liqui = {{67, "401.25"_dec}}}},
      {"OD[12] 1000.00 within 75.00 (L = 300.00 + 200.00): all at 55 %",
       {.liqui = {{33, "300.00"_dec}, {39, "200.00"_dec}}, .od = {{12, "1000.00"_dec}}},
       {.liqui = {{67, "41.25"_dec}}}},
      {"L = 0: nothing", {.od = {{12, "1000.00"_dec}, {13, "1000.00"_dec}}}, {.liqui = {{67, 0}, {68, 0}}}},
      {"L negative: nothing", {.liqui = {{33, "-5000.00"_dec}}, .od = {{12, "1000.00"_dec}}},
       {.liqui = {{67, 0}}}},
      {"the first group uses up the 10 %: OD[13] 1000.00 gets 0",
       {.liqui = {{33, "10000.00"_dec}}, .od = {{12, "1000.00"_dec}, {13, "1000.00"_dec}}},
       {.liqui = {{67, "358.75"_dec}, {68, 0}}}},
      {"OD[13] 1000.00, ample base: 75.00 + 850.00 x 27.5 %",
       {.liqui = {{33, "100000.00"_dec}}, .od = {{13, "1000.00"_dec}}}, {.liqui = {{68, "308.75"_dec}}}},
      {"OD[15] 32.5: 75.00 + 850.00 x 32.5 %",
       {.liqui = {{33, "100000.00"_dec}}, .od = {{13, "1000.00"_dec}, {15, "32.5"_dec}}},
       {.liqui = {{68, "351.25"_dec}}}},
      {"OD[13] 1000.00 within 100.00: all at 50 %", {.liqui = {{33, "1000.00"_dec}}, .od = {{13, "1000.00"_dec}}},
       {.liqui = {{68, "50.00"_dec}}}},
      // [67] = 82.50 + 50.00 x 32.5 %; [68] within 500.00 - 200.00 = 300.00: 75.00 + 150.00 x 27.5 %.
      {"both groups share the 10 %",
       {.liqui = {{33, "5000.00"_dec}}, .od = {{12, "200.00"_dec}, {13, "1000.00"_dec}}},
       {.liqui = {{67, "98.75"_dec}, {68, "116.25"_dec}, {73, "215.00"_dec}}}},
  });
}

TEST(Deductions, Od11AndOd10WithinWhatTheDonationsLeft) {
  check({
      {"OD[11] 1000.00 counts as 600.00; within 400.00: [49] 80.00, [115] nothing",
       {.liqui = {{33, "4000.00"_dec}}, .od = {{11, "1000.00"_dec}, {10, "500.00"_dec}}},
       {.liqui = {{49, "80.00"_dec}, {115, 0}}, .od = {{11, "600.00"_dec}}}},
      {"ample base: 600.00 x 20 % and 500.00 x 10 %",
       {.liqui = {{33, "100000.00"_dec}}, .od = {{11, "1000.00"_dec}, {10, "500.00"_dec}}},
       {.liqui = {{49, "120.00"_dec}, {115, "50.00"_dec}, {73, "170.00"_dec}}}},
      {"[115] within what [49] left: 200.00 x 10 %",
       {.liqui = {{33, "5000.00"_dec}}, .od = {{11, "300.00"_dec}, {10, "500.00"_dec}}},
       {.liqui = {{49, "60.00"_dec}, {115, "20.00"_dec}}}},
      // [68] = 75.00 + 250.00 x 27.5 % = 143.75 uses the whole 400.00.
      {"the second donation group leaves nothing",
       {.liqui = {{33, "4000.00"_dec}}, .od = {{13, "400.00"_dec}, {11, "100.00"_dec}}},
       {.liqui = {{68, "143.75"_dec}, {49, 0}}}},
  });
}

TEST(Deductions, Investments) {
  check({
      {"OD[2] 6000.00, OD[3] 5000.00 share 9040.00: 900.00, 3040.00 x 15 %, nothing for OD[4]",
       {.od = {{2, "6000.00"_dec}, {3, "5000.00"_dec}, {4, "1000.00"_dec}}},
       {.liqui = {{122, "900.00"_dec}, {124, "456.00"_dec}, {59, 0}}}},
      {"OD[4] alone", {.od = {{4, "1000.00"_dec}}}, {.liqui = {{59, "150.00"_dec}}}},
      {"OD[1] up to 12080.00, OD[5] up to 50000.00; [58] cleared",
       {.liqui = {{58, "5.00"_dec}}, .od = {{1, "20000.00"_dec}, {5, "60000.00"_dec}}},
       {.liqui = {{135, "2416.00"_dec}, {60, "10000.00"_dec}, {58, 0}}}},
      {"below the maximums; a negative OD[5] gives 0",
       {.od = {{1, "10000.00"_dec}, {5, "-100.00"_dec}}}, {.liqui = {{135, "2000.00"_dec}, {60, 0}}}},
  });
}

// [50] = 100 + 1000 - 50 + 100 + 900 - 40 + 200 - 10 + 210 - 10 = 2400.00.
const Values kQuotas = {{51, "100.00"_dec}, {53, "1000.00"_dec}, {26, "50.00"_dec},  {52, "100.00"_dec},
                        {54, "900.00"_dec}, {36, "40.00"_dec},   {55, "200.00"_dec}, {179, "10.00"_dec},
                        {56, "210.00"_dec}, {180, "10.00"_dec},  {33, "10000.00"_dec}};

Values with(Values base, const Values& more) {
  for (const auto& [i, v] : more) base[i] = v;
  return base;
}

TEST(Deductions, ComplementaryDataAtTheAverageRates) {
  check({
      {"[72] = 1000.00 x 2400.00 / 10000.00 / 2; page 18, not 16",
       {.liqui = kQuotas, .dc = {{6, "1000.00"_dec}}},
       {.liqui = {{50, "2400.00"_dec}, {72, "120.00"_dec}, {73, "120.00"_dec}}, .pages = {{18, 1}, {16, 0}}}},
      {"no liquidable base: no [72], [117] and no page",
       {.liqui = with(kQuotas, {{33, 0}}), .dc = {{6, "1000.00"_dec}, {14, "1000.00"_dec}}},
       {.liqui = {{72, 0}, {117, 0}}, .pages = {{18, 0}}}},
      // [116] = min(1000.00 x 20 %, 500.00 x 0.24 x 0.8 = 96.00);
      // [117] = 1000.00 x (2400.00 - 96.00) / 10000.00 / 2 = 115.20.
      {"[116] capped by DC[15]; [117] on the quota less [116]",
       {.liqui = kQuotas, .dc = {{13, "1000.00"_dec}, {15, "500.00"_dec}, {14, "1000.00"_dec}},
        .average_rate = "20.00"_dec},
       {.liqui = {{116, "96.00"_dec}, {117, "115.20"_dec}, {73, "211.20"_dec}}}},
      {"[116] at the average rate below its cap",
       {.liqui = kQuotas, .dc = {{13, "100.00"_dec}, {15, "5000.00"_dec}}, .average_rate = "20.00"_dec},
       {.liqui = {{116, "20.00"_dec}}}},
      {"no average rate: no [116]",
       {.liqui = kQuotas, .dc = {{13, "100.00"_dec}, {15, "5000.00"_dec}}}, {.liqui = {{116, 0}}}},
  });
}

TEST(Deductions, Od9ReducesTheQuota) {
  const Facts without{.liqui = {{53, "1000.00"_dec}, {33, "100000.00"_dec}}, .od = {{2, "1000.00"_dec}}};
  Facts with_od9 = without;
  with_od9.od[9] = "1000.00"_dec;
  test::CalcSession a, b;
  const Session& s0 = run(a, without);
  const Session& s1 = run(b, with_od9);
  expect(s0.A_LIQUI, {{62, 0}, {73, "150.00"_dec}}, "A_LIQUI");  // [73]: [122] alone
  expect(s1.A_LIQUI, {{62, "150.00"_dec}, {73, "300.00"_dec}}, "A_LIQUI");
  // Within 10 % of L: 500.00 x 15 %.
  Facts small = with_od9;
  small.liqui[33] = "5000.00"_dec;
  test::CalcSession c;
  expect(run(c, small).A_LIQUI, {{62, "75.00"_dec}}, "A_LIQUI");
}

// [50] 1000.00 and no other deduction: QL = QD = 1000.00.
const Values kQuota1000 = {{53, "1000.00"_dec}, {33, "10000.00"_dec}};

TEST(Deductions, BusinessIncentivesWithinShareOfTheQuota) {
  check({
      // First limit 250.00: 1 whole, 2 cut to 150.00, 4 nothing; 46 within
      // 600.00; 3 and 48 whole. Second limit 1000.00 in the order 1, 46, 2, ...,
      // 3, 48: 3 gets the 700.00 left, 48 nothing.
      {"balances over 25 % of QL; 3 applied whole, then cut second to last",
       {.liqui = kQuota1000,
        .sdo = {{1, "100.00"_dec}, {2, "200.00"_dec}, {4, "50.00"_dec}, {3, "900.00"_dec}, {46, "50.00"_dec},
                {48, "100.00"_dec}}},
       {.liqui = {{63, "950.00"_dec}, {64, "50.00"_dec}, {73, "1000.00"_dec}},
        .apl = {{1, "100.00"_dec}, {2, "150.00"_dec}, {4, 0}, {3, "700.00"_dec}, {46, "50.00"_dec}, {48, 0}}}},
      {"balance 61 above 10 % of QL: 50 %",
       {.liqui = kQuota1000,
        .sdo = {{61, "100.01"_dec}, {1, "100.00"_dec}, {2, "200.00"_dec}, {4, "300.00"_dec}}},
       {.liqui = {{63, "500.00"_dec}}, .apl = {{1, "100.00"_dec}, {2, "200.00"_dec}, {4, "200.00"_dec}}}},
      {"balance 61 at 10 % of QL exactly: 25 %",
       {.liqui = kQuota1000,
        .sdo = {{61, "100.00"_dec}, {1, "100.00"_dec}, {2, "200.00"_dec}, {4, "300.00"_dec}}},
       {.liqui = {{63, "250.00"_dec}}, .apl = {{1, "100.00"_dec}, {2, "150.00"_dec}, {4, 0}}}},
      {"52 alone within 50 % of QL", {.liqui = kQuota1000, .sdo = {{52, "600.00"_dec}}},
       {.liqui = {{64, "500.00"_dec}}, .apl = {{52, "500.00"_dec}}}},
      // 46 400.00 and 47 200.00 within 600.00, 52 500.00 within 500.00; the
      // second limit leaves 52 the 400.00 after 46 and 47.
      {"46 and 47 within 60 % of QL, 52 within the quota they left",
       {.liqui = kQuota1000, .sdo = {{46, "400.00"_dec}, {47, "300.00"_dec}, {52, "600.00"_dec}}},
       {.liqui = {{63, 0}, {64, "1000.00"_dec}},
        .apl = {{46, "400.00"_dec}, {47, "200.00"_dec}, {52, "400.00"_dec}}}},
      // QL = 1000.00 - 300.00 ([122]) = 700.00: 175.00; QD = 700.00 - 55.00 ([67]).
      {"QL after the investments, QD after the other deductions",
       {.liqui = kQuota1000, .od = {{2, "2000.00"_dec}, {12, "100.00"_dec}}, .sdo = {{1, "1000.00"_dec}}},
       {.liqui = {{63, "175.00"_dec}, {73, "530.00"_dec}}, .apl = {{1, "175.00"_dec}}}},
      // [72] = 30000.00 x 1000.00 / 10000.00 / 2 = 1500.00 leaves no quota.
      {"no quota left: nothing applied",
       {.liqui = kQuota1000, .dc = {{6, "30000.00"_dec}}, .sdo = {{1, "100.00"_dec}, {3, "100.00"_dec}}},
       {.liqui = {{63, 0}, {73, "1500.00"_dec}}, .apl = {{1, 0}, {3, 0}}}},
      {"[48] and [158] join [73] after the incentives, taking none of their room",
       {.liqui = with(kQuota1000, {{48, "900.00"_dec}, {158, "25.00"_dec}}), .sdo = {{1, "300.00"_dec}}},
       {.liqui = {{63, "250.00"_dec}, {73, "1175.00"_dec}}, .apl = {{1, "250.00"_dec}}}},
  });
}

}  // namespace
}  // namespace app::calc
