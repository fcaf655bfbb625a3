/*
 * Checks the income and wealth scales against tables worked by hand from their brackets.
 * check_scales reports its own problems. apply_income_scale is run on every bracket of the state
 * and regional general scales, on pinned edge cases, on the scale that regional_scale picks for
 * each community code, and on the savings scales. apply_wealth_scale and wealth_full_quota are run
 * on every wealth bracket and on listed cases. The bracket tables are walked in order, with a
 * counter per scale that pairs each row with the bracket at the same index, and a last check that
 * no scale holds more brackets than it has rows.
 */
#include "app/calc/scales.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/values.hpp"

namespace app::calc {
namespace {

using test_support::dec;
using xb::Decimal;
using namespace xb::literals;

// The general scale of a row below: 0 the state scale, else a community code.
IncomeScale scale_of(int code) { return code == 0 ? state_scale() : *regional_scale(code); }

// check_scales returns one message per problem it finds. Each message becomes its own failure, so
// all of them show in one run, and an empty list passes.
TEST(ScaleTables, CheckFindsNothingWrong) {
  const std::vector<std::string> problems = check_scales();
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Every bracket of every general scale, as the tables of the law give it, with
// quotas worked out by hand from the row: quota at the lower bound +
// ROUND((base - lower bound) x rate, 2). Each bracket is tried a cent above its
// lower bound, at a point inside and at its upper bound (inclusive: still the
// bracket's own quota).
TEST(IncomeScales, EveryBracketOfEveryScale) {
  // Rates here are fractions, 0.12 for 12 %, unlike the wealth rows, which give percents.
  // just_above equals floor_quota in every row, because one cent at the highest rate listed, 0.01
  // x 0.47 = 0.0047, rounds to 0.00.
  struct Row {
    int scale;              // 0 state, else community code
    const char* up_to;      // nullptr for the last bracket
    const char* floor_quota;
    const char* floor;
    const char* rate;       // fraction
    const char* just_above; // quota on floor + 0.01
    const char* inside;     // a base inside the bracket
    const char* inside_quota;
    const char* at_upper;   // quota on up_to
  };
  // Worked on the state's second bracket: inside is 1,182.75 + ROUND(3,875.37 x 0.12, 2) =
  // 1,182.75 + 465.04 = 1,647.79. At the upper bound it is 1,182.75 + 7,750.00 x 0.12 = 2,112.75,
  // the next row's floor_quota. For Asturias at 70,000.00, 7,791.86 + ROUND(16,592.80 x 0.215, 2)
  // = 11,359.31, while the next row lists 11,359.32.
  const Row rows[] = {
      {0, "12450.00", "0.00", "0.00", "0.09500", "0.00", "6225.37", "591.41", "1182.75"},
      {0, "20200.00", "1182.75", "12450.00", "0.12000", "1182.75", "16325.37", "1647.79", "2112.75"},
      {0, "34000.00", "2112.75", "20200.00", "0.15000", "2112.75", "27100.37", "3147.81", "4182.75"},
      {0, "60000.00", "4182.75", "34000.00", "0.18500", "4182.75", "47000.37", "6587.82", "8992.75"},
      {0, nullptr, "8992.75", "60000.00", "0.22500", "8992.75", "72345.67", "11770.53", nullptr},
      {1, "17707.20", "0.00", "0.00", "0.12000", "0.00", "8854.37", "1062.52", "2124.86"},
      {1, "33007.20", "2124.86", "17707.20", "0.14000", "2124.86", "25357.37", "3195.88", "4266.86"},
      {1, "53407.20", "4266.86", "33007.20", "0.18500", "4266.86", "43207.37", "6153.89", "8040.86"},
      {1, "60000.00", "8040.86", "53407.20", "0.21500", "8040.86", "56704.37", "8749.75", "9458.31"},
      {1, "120000.00", "9458.31", "60000.00", "0.23500", "9458.31", "90000.37", "16508.40", "23558.31"},
      {1, nullptr, "23558.31", "120000.00", "0.25500", "23558.31", "132345.67", "26706.46", nullptr},
      {2, "12450.00", "0.00", "0.00", "0.10000", "0.00", "6225.37", "622.54", "1245.00"},
      {2, "20200.00", "1245.00", "12450.00", "0.12500", "1245.00", "16325.37", "1729.42", "2213.75"},
      {2, "34000.00", "2213.75", "20200.00", "0.15500", "2213.75", "27100.37", "3283.31", "4352.75"},
      {2, "60000.00", "4352.75", "34000.00", "0.19000", "4352.75", "47000.37", "6822.82", "9292.75"},
      {2, nullptr, "9292.75", "60000.00", "0.21500", "9292.75", "72345.67", "11947.07", nullptr},
      {3, "12450.00", "0.00", "0.00", "0.10000", "0.00", "6225.37", "622.54", "1245.00"},
      {3, "17707.20", "1245.00", "12450.00", "0.12000", "1245.00", "15079.37", "1560.52", "1875.86"},
      {3, "33007.20", "1875.86", "17707.20", "0.14000", "1875.86", "25357.37", "2946.88", "4017.86"},
      {3, "53407.20", "4017.86", "33007.20", "0.18500", "4017.86", "43207.37", "5904.89", "7791.86"},
      {3, "70000.00", "7791.86", "53407.20", "0.21500", "7791.86", "61704.37", "9575.75", "11359.31"},
      {3, "90000.00", "11359.32", "70000.00", "0.22500", "11359.32", "80000.37", "13609.40", "15859.32"},
      {3, "175000.00", "15859.32", "90000.00", "0.25000", "15859.32", "132500.37", "26484.41", "37109.32"},
      {3, nullptr, "37109.32", "175000.00", "0.25500", "37109.32", "187345.67", "40257.47", nullptr},
      {4, "10000.00", "0.00", "0.00", "0.09500", "0.00", "5000.37", "475.04", "950.00"},
      {4, "18000.00", "950.00", "10000.00", "0.11750", "950.00", "14000.37", "1420.04", "1890.00"},
      {4, "30000.00", "1890.00", "18000.00", "0.14750", "1890.00", "24000.37", "2775.05", "3660.00"},
      {4, "48000.00", "3660.00", "30000.00", "0.17750", "3660.00", "39000.37", "5257.57", "6855.00"},
      {4, "70000.00", "6855.00", "48000.00", "0.19250", "6855.00", "59000.37", "8972.57", "11090.00"},
      {4, "90000.00", "11090.00", "70000.00", "0.22000", "11090.00", "80000.37", "13290.08", "15490.00"},
      {4, "120000.00", "15490.00", "90000.00", "0.23000", "15490.00", "105000.37", "18940.09", "22390.00"},
      {4, "175000.00", "22390.00", "120000.00", "0.24000", "22390.00", "147500.37", "28990.09", "35590.00"},
      {4, nullptr, "35590.00", "175000.00", "0.25000", "35590.00", "187345.67", "38676.42", nullptr},
      {5, "12450.01", "0.00", "0.00", "0.09500", "0.00", "6225.37", "591.41", "1182.75"},
      {5, "17707.21", "1182.75", "12450.01", "0.12000", "1182.75", "15079.37", "1498.27", "1813.61"},
      {5, "33007.21", "1813.61", "17707.21", "0.14000", "1813.61", "25357.37", "2884.63", "3955.61"},
      {5, "53407.21", "3955.61", "33007.21", "0.18500", "3955.61", "43207.37", "5842.64", "7729.61"},
      {5, "90000.01", "7729.61", "53407.21", "0.23500", "7729.61", "71704.37", "12029.44", "16328.92"},
      {5, nullptr, "16328.92", "90000.01", "0.24000", "16328.92", "102345.68", "19291.88", nullptr},
      {7, "12450.00", "0.00", "0.00", "0.09500", "0.00", "6225.37", "591.41", "1182.75"},
      {7, "20200.00", "1182.75", "12450.00", "0.12000", "1182.75", "16325.37", "1647.79", "2112.75"},
      {7, "35200.00", "2112.75", "20200.00", "0.15000", "2112.75", "27700.37", "3237.81", "4362.75"},
      {7, "60000.00", "4362.75", "35200.00", "0.18500", "4362.75", "47600.37", "6656.82", "8950.75"},
      {7, nullptr, "8950.75", "60000.00", "0.22500", "8950.75", "72345.67", "11728.53", nullptr},
      {8, "12450.00", "0.00", "0.00", "0.10000", "0.00", "6225.37", "622.54", "1245.00"},
      {8, "17707.20", "1245.00", "12450.00", "0.12000", "1245.00", "15079.37", "1560.52", "1875.86"},
      {8, "33007.20", "1875.86", "17707.20", "0.14000", "1875.86", "25357.37", "2946.88", "4017.86"},
      {8, "53407.20", "4017.86", "33007.20", "0.18500", "4017.86", "43207.37", "5904.89", "7791.86"},
      {8, nullptr, "7791.86", "53407.20", "0.21500", "7791.86", "65752.87", "10446.18", nullptr},
      {9, "17707.20", "0.00", "0.00", "0.12000", "0.00", "8854.37", "1062.52", "2124.86"},
      {9, "33007.20", "2124.86", "17707.20", "0.14000", "2124.86", "25357.37", "3195.88", "4266.86"},
      {9, "53407.20", "4266.86", "33007.20", "0.18500", "4266.86", "43207.37", "6153.89", "8040.86"},
      {9, "120000.20", "8040.86", "53407.20", "0.21500", "8040.86", "86704.37", "15199.75", "22358.36"},
      {9, "175000.20", "22358.36", "120000.20", "0.23500", "22358.36", "147500.37", "28820.90", "35283.36"},
      {9, nullptr, "35283.36", "175000.20", "0.25500", "35283.36", "187345.87", "38431.51", nullptr},
      {10, "12450.00", "0.00", "0.00", "0.10500", "0.00", "6225.37", "653.66", "1307.25"},
      {10, "20200.00", "1307.25", "12450.00", "0.12500", "1307.25", "16325.37", "1791.67", "2276.00"},
      {10, "24200.00", "2276.00", "20200.00", "0.15500", "2276.00", "22200.37", "2586.06", "2896.00"},
      {10, "35200.00", "2896.00", "24200.00", "0.16500", "2896.00", "29700.37", "3803.56", "4711.00"},
      {10, "60000.00", "4711.00", "35200.00", "0.20500", "4711.00", "47600.37", "7253.08", "9795.00"},
      {10, "80200.00", "9795.00", "60000.00", "0.23500", "9795.00", "70100.37", "12168.59", "14542.00"},
      {10, "99200.00", "14542.00", "80200.00", "0.24000", "14542.00", "89700.37", "16822.09", "19102.00"},
      {10, "120200.00", "19102.00", "99200.00", "0.24500", "19102.00", "109700.37", "21674.59", "24247.00"},
      {10, nullptr, "24247.00", "120200.00", "0.25000", "24247.00", "132545.67", "27333.42", nullptr},
      {11, "17707.20", "0.00", "0.00", "0.12000", "0.00", "8854.37", "1062.52", "2124.86"},
      {11, "33007.20", "2124.86", "17707.20", "0.14000", "2124.86", "25357.37", "3195.88", "4266.86"},
      {11, "53407.20", "4266.86", "33007.20", "0.18500", "4266.86", "43207.37", "6153.89", "8040.86"},
      {11, nullptr, "8040.86", "53407.20", "0.21500", "8040.86", "65752.87", "10695.18", nullptr},
      {12, "12450.00", "0.00", "0.00", "0.09500", "0.00", "6225.37", "591.41", "1182.75"},
      {12, "17707.20", "1182.75", "12450.00", "0.11200", "1182.75", "15079.37", "1477.24", "1771.56"},
      {12, "33007.20", "1771.56", "17707.20", "0.13300", "1771.56", "25357.37", "2789.03", "3806.46"},
      {12, "53407.20", "3806.46", "33007.20", "0.17900", "3806.46", "43207.37", "5632.29", "7458.06"},
      {12, nullptr, "7458.06", "53407.20", "0.21000", "7458.06", "65752.87", "10050.65", nullptr},
      {13, "12450.00", "0.00", "0.00", "0.10000", "0.00", "6225.37", "622.54", "1245.00"},
      {13, "20200.00", "1245.00", "12450.00", "0.12500", "1245.00", "16325.37", "1729.42", "2213.75"},
      {13, "34000.00", "2213.75", "20200.00", "0.15500", "2213.75", "27100.37", "3283.31", "4352.75"},
      {13, "60000.00", "4352.75", "34000.00", "0.19500", "4352.75", "47000.37", "6887.82", "9422.75"},
      {13, nullptr, "9422.75", "60000.00", "0.23500", "9422.75", "72345.67", "12323.98", nullptr},
      {16, "12450.00", "0.00", "0.00", "0.09500", "0.00", "6225.37", "591.41", "1182.75"},
      {16, "20200.00", "1182.75", "12450.00", "0.12500", "1182.75", "16325.37", "1667.17", "2151.50"},
      {16, "34000.00", "2151.50", "20200.00", "0.15500", "2151.50", "27100.37", "3221.06", "4290.50"},
      {16, "60000.00", "4290.50", "34000.00", "0.19500", "4290.50", "47000.37", "6825.57", "9360.50"},
      {16, nullptr, "9360.50", "60000.00", "0.23500", "9360.50", "72345.67", "12261.73", nullptr},
      {17, "17707.20", "0.00", "0.00", "0.11900", "0.00", "8854.37", "1053.67", "2107.16"},
      {17, "33007.20", "2107.16", "17707.20", "0.13920", "2107.16", "25357.37", "3172.06", "4236.92"},
      {17, "53407.20", "4236.92", "33007.20", "0.18450", "4236.92", "43207.37", "6118.85", "8000.72"},
      {17, "120000.20", "8000.72", "53407.20", "0.21480", "8000.72", "86704.37", "15152.95", "22304.90"},
      {17, "175000.20", "22304.90", "120000.20", "0.22480", "22304.90", "147500.37", "28486.94", "34668.90"},
      {17, nullptr, "34668.90", "175000.20", "0.23480", "34668.90", "187345.87", "37567.66", nullptr},
      {21, "600000.00", "0.00", "0.00", "0.24000", "0.00", "300000.37", "72000.09", "144000.00"},
      {21, nullptr, "144000.00", "600000.00", "0.47000", "144000.00", "612345.67", "149802.46", nullptr},
  };
  // count maps a scale code to the number of its rows seen so far, so a row's bracket index is its
  // place among its own scale's rows. Rows of one scale must therefore stay in bracket order. A
  // failing ASSERT_LT ends the whole test, not just the row.
  std::map<int, std::size_t> count;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.scale) + " from " + r.floor);
    // Code 0 gives state_scale; any other code dereferences regional_scale(code), so every code in
    // the rows must have a regional scale.
    const IncomeScale scale = scale_of(r.scale);
    const std::size_t index = count[r.scale]++;
    ASSERT_LT(index, scale.size());
    const IncomeBracket& b = scale[index];
    EXPECT_EQ(b.floor, dec(r.floor));
    EXPECT_EQ(b.floor_quota, dec(r.floor_quota));
    EXPECT_EQ(b.rate, dec(r.rate));
    // The bound must be present exactly when the row names one. Its value is compared only when
    // both exist, because a mismatch in presence has already been reported.
    EXPECT_EQ(b.up_to.has_value(), r.up_to != nullptr);
    if (b.up_to && r.up_to) {
      EXPECT_EQ(*b.up_to, dec(r.up_to));
    }

    // One cent above the floor; for a first bracket that is 0.01, whose 0.01 x rate rounds to
    // 0.00.
    const Decimal above = dec(r.floor) + "0.01"_dec;
    const IncomeQuota q = apply_income_scale(scale, above);
    EXPECT_EQ(q.quota, dec(r.just_above));
    EXPECT_EQ(q.floor_quota, dec(r.floor_quota));
    EXPECT_EQ(q.floor, dec(r.floor));
    EXPECT_EQ(q.rate, dec(r.rate));

    const IncomeQuota in = apply_income_scale(scale, dec(r.inside));
    EXPECT_EQ(in.quota, dec(r.inside_quota));
    EXPECT_EQ(in.floor, dec(r.floor));
    // Last brackets have no upper bound, so only bounded ones are tried at up_to. A base on the
    // bound is expected to keep that bracket's floor and rate, so upper bounds are inclusive.
    if (r.at_upper != nullptr) {
      const IncomeQuota top = apply_income_scale(scale, dec(r.up_to));
      EXPECT_EQ(top.quota, dec(r.at_upper));
      EXPECT_EQ(top.floor, dec(r.floor));
      EXPECT_EQ(top.rate, dec(r.rate));
    }
  }
  // No scale has a bracket the table above does not know.
  for (const auto& [code, n] : count) EXPECT_EQ(scale_of(code).size(), n) << "scale " << code;
}

TEST(IncomeScales, PinnedCases) {
  struct Case {
    int scale;
    const char* base;
    const char* quota;
    const char* floor_quota;
    const char* floor;
    const char* rate;
  };
  // 60,000.00 stays in the 18.5 % bracket: 4,182.75 + 26,000.00 x 0.185 = 8,992.75. On Canarias,
  // 12,450.01 x 0.095 = 1,182.75095 gives 1,182.75 in the first bracket, and 12,450.02 moves on
  // with floor 12,450.01. For Galicia, 17,707.19 x 0.12 = 2,124.8628 also gives 2,124.86. For code
  // 21, 144,000.00 + 400,000.00 x 0.47 = 332,000.00.
  const Case cases[] = {
      // Nothing below or at zero: every detail 0.
      {0, "0.00", "0.00", "0.00", "0.00", "0.00"},
      {0, "-1500.00", "0.00", "0.00", "0.00", "0.00"},
      {3, "-0.01", "0.00", "0.00", "0.00", "0.00"},
      // The state scale at and past its first bound, and at 60000.00.
      {0, "12450.00", "1182.75", "0.00", "0.00", "0.095"},
      {0, "12450.01", "1182.75", "1182.75", "12450.00", "0.12"},
      {0, "60000.00", "8992.75", "4182.75", "34000.00", "0.185"},
      // Asturias: 11359.31 by the run of the 21.5 % bracket, 11359.32 as published.
      {3, "70000.00", "11359.31", "7791.86", "53407.20", "0.215"},
      {3, "70000.01", "11359.32", "11359.32", "70000.00", "0.225"},
      // Canarias: 12450.01 is still the first bracket, 12450.02 the second.
      {5, "12450.01", "1182.75", "0.00", "0.00", "0.095"},
      {5, "12450.02", "1182.75", "1182.75", "12450.01", "0.12"},
      {5, "90000.01", "16328.92", "7729.61", "53407.21", "0.235"},
      {5, "90000.02", "16328.92", "16328.92", "90000.01", "0.24"},
      // Halves of a cent go away from zero: 0.04 x 12.5 % = 0.005.
      {2, "12450.04", "1245.01", "1245.00", "12450.00", "0.125"},
      {2, "12450.03", "1245.00", "1245.00", "12450.00", "0.125"},
      // Galicia's first bracket at 12 %.
      {11, "17707.20", "2124.86", "0.00", "0.00", "0.12"},
      {11, "17707.19", "2124.86", "0.00", "0.00", "0.12"},
      {11, "10000.00", "1200.00", "0.00", "0.00", "0.12"},
      {11, "17707.21", "2124.86", "2124.86", "17707.20", "0.14"},
      // A change of residence.
      {21, "600000.00", "144000.00", "0.00", "0.00", "0.24"},
      {21, "1000000.00", "332000.00", "144000.00", "600000.00", "0.47"},
  };
  // Each case checks the whole IncomeQuota, not just the quota. A base at zero or below is
  // expected to give zero in every field.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " on " + c.base);
    const IncomeQuota q = apply_income_scale(scale_of(c.scale), dec(c.base));
    EXPECT_EQ(q.quota, dec(c.quota));
    EXPECT_EQ(q.floor_quota, dec(c.floor_quota));
    EXPECT_EQ(q.floor, dec(c.floor));
    EXPECT_EQ(q.rate, dec(c.rate));
  }
}

// The regional scale by community code, told apart by the quota on 100000.00.
TEST(IncomeScales, RegionalScaleByCommunityCode) {
  // A quota of nullptr means regional_scale must return no value for that code.
  struct Case {
    int community;
    const char* quota;  // nullptr: no regional scale
  };
  // The state figure is 8,992.75 + 40,000.00 x 0.225 = 17,992.75, which code 6 shares. Code 21
  // gives 100,000.00 x 0.24 = 24,000.00, still inside its first bracket. Codes -1, 0, 14, 15, 22
  // and 99 have no regional scale.
  const Case cases[] = {
      {-1, nullptr},       {0, nullptr},         {1, "18858.31"},  {2, "17892.75"},
      {3, "18359.32"},     {4, "17790.00"},      {5, "18728.92"},  {6, "17992.75"},  // 6: the state brackets
      {7, "17950.75"},     {8, "17809.31"},      {9, "18058.31"},  {10, "19298.00"},
      {11, "18058.31"},    {12, "17242.55"},     {13, "18822.75"}, {14, nullptr},
      {15, nullptr},       {16, "18760.50"},     {17, "18008.85"}, {18, "18822.75"},  // 18-20: Murcia's
      {19, "18822.75"},    {20, "18822.75"},     {21, "24000.00"}, {22, nullptr},
      {99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.community);
    const std::optional<IncomeScale> scale = regional_scale(c.community);
    // ASSERT stops the test on a mismatch, so the dereference below runs only when a scale exists.
    ASSERT_EQ(scale.has_value(), c.quota != nullptr);
    if (scale) {
      EXPECT_EQ(apply_income_scale(*scale, "100000.00"_dec).quota, dec(c.quota));
    }
  }
  EXPECT_EQ(apply_income_scale(state_scale(), "100000.00"_dec).quota, "17992.75"_dec);
  // data() compares where the brackets are stored, so code 6 must hand back the state table
  // itself, and codes 18 and 20 must hand back the table of 13, not equal copies.
  EXPECT_EQ(regional_scale(6)->data(), state_scale().data());
  EXPECT_EQ(regional_scale(18)->data(), regional_scale(13)->data());
  EXPECT_EQ(regional_scale(20)->data(), regional_scale(13)->data());
}

TEST(IncomeScales, SavingsScales) {
  // The three columns are quotas from state_savings_scale for ordinary codes, state_savings_scale
  // for codes 20 and 21, and regional_savings_scale.
  struct Case {
    const char* base;
    const char* state;      // codes other than 20 and 21
    const char* state_whole; // codes 20 and 21
    const char* regional;
  };
  // The brackets break at 6,000.00 and 50,000.00. On 50,000.00 the state figure is 570.00 +
  // 44,000.00 x 0.105 = 5,190.00 and the regional 600.00 + 44,000.00 x 0.11 = 5,440.00. The column
  // for codes 20 and 21 uses the two rates added, 0.215, giving 1,170.00 + 9,460.00 = 10,630.00.
  // On 3,333.33, 316.66635 rounds to 316.67 and 649.99935 to 650.00.
  const Case cases[] = {
      {"-100.00", "0.00", "0.00", "0.00"},
      {"0.00", "0.00", "0.00", "0.00"},
      {"0.01", "0.00", "0.00", "0.00"},
      {"3333.33", "316.67", "650.00", "333.33"},
      {"6000.00", "570.00", "1170.00", "600.00"},
      {"6000.01", "570.00", "1170.00", "600.00"},
      {"27777.77", "2856.67", "5852.22", "2995.55"},
      {"50000.00", "5190.00", "10630.00", "5440.00"},
      {"50000.01", "5190.00", "10630.00", "5440.00"},
      {"123456.78", "13637.53", "27892.34", "14254.81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    // Codes 0, 14 and 22, which have no regional general scale, still get a regional savings scale
    // here.
    for (int community : {0, 1, 9, 14, 18, 19, 22}) {
      SCOPED_TRACE(community);
      EXPECT_EQ(apply_income_scale(state_savings_scale(community), dec(c.base)).quota, dec(c.state));
      ASSERT_TRUE(regional_savings_scale(community).has_value());
      EXPECT_EQ(apply_income_scale(*regional_savings_scale(community), dec(c.base)).quota, dec(c.regional));
    }
    // For 20 and 21 the whole savings rate goes through state_savings_scale, and no regional
    // savings scale is returned.
    for (int community : {20, 21}) {
      SCOPED_TRACE(community);
      EXPECT_EQ(apply_income_scale(state_savings_scale(community), dec(c.base)).quota, dec(c.state_whole));
      EXPECT_FALSE(regional_savings_scale(community).has_value());
    }
  }
  // The bracket details, as the general scales give them.
  const IncomeQuota q = apply_income_scale(state_savings_scale(1), "6000.01"_dec);
  EXPECT_EQ(q.floor, "6000.00"_dec);
  EXPECT_EQ(q.floor_quota, "570.00"_dec);
  EXPECT_EQ(q.rate, "0.105"_dec);
}

// Every bracket of every wealth scale: the listed quota at its lower bound, the
// quota a cent below it (the previous bracket run on, worked out by hand) and at
// a point inside.
TEST(WealthScales, EveryLowerBound) {
  // rate_percent is a percent, 0.20 meaning 0.20 %, whereas the income rows give fractions.
  struct Row {
    int community;  // 0 the general scale
    const char* from;
    const char* quota;
    const char* rate_percent;
    const char* a_cent_below;  // nullptr for the first bracket
    const char* inside;
    const char* inside_quota;
  };
  // Worked on the general second row: 334.26 + ROUND(1,000.05 x 0.30 %, 2) = 334.26 + 3.00 =
  // 337.26. A cent below its bound, 167,129.44 x 0.20 % = 334.25888 gives 334.26. The run-on from
  // below can differ from the listed quota by a cent, as 82,075.04 against 82,075.05 for code 3,
  // so the two are pinned separately.
  const Row rows[] = {
      {0, "0.00", "0.00", "0.20", nullptr, "1000.05", "2.00"},
      {0, "167129.45", "334.26", "0.30", "334.26", "168129.50", "337.26"},
      {0, "334252.88", "835.63", "0.50", "835.63", "335252.93", "840.63"},
      {0, "668499.75", "2506.86", "0.90", "2506.86", "669499.80", "2515.86"},
      {0, "1336999.51", "8523.36", "1.30", "8523.36", "1337999.56", "8536.36"},
      {0, "2673999.01", "25904.35", "1.70", "25904.35", "2674999.06", "25921.35"},
      {0, "5347998.03", "71362.33", "2.10", "71362.33", "5348998.08", "71383.33"},
      {0, "10695996.06", "183670.29", "2.50", "183670.29", "10696996.11", "183695.29"},
      {1, "0.00", "0.00", "0.24", nullptr, "1000.05", "2.40"},
      {1, "167129.45", "401.11", "0.36", "401.11", "168129.50", "404.71"},
      {1, "334252.88", "1002.75", "0.61", "1002.75", "335252.93", "1008.85"},
      {1, "668499.75", "3041.66", "1.09", "3041.66", "669499.80", "3052.56"},
      {1, "1336999.51", "10328.31", "1.57", "10328.31", "1337999.56", "10344.01"},
      {1, "2673999.01", "31319.20", "2.06", "31319.20", "2674999.06", "31339.80"},
      {1, "5347998.03", "86403.58", "2.54", "86403.58", "5348998.08", "86428.98"},
      {1, "10695996.06", "222242.73", "3.03", "222242.73", "10696996.11", "222273.03"},
      {3, "0.00", "0.00", "0.22", nullptr, "1000.05", "2.20"},
      {3, "167129.45", "367.68", "0.33", "367.68", "168129.50", "370.98"},
      {3, "334252.88", "919.19", "0.56", "919.19", "335252.93", "924.79"},
      {3, "668499.75", "2790.97", "1.02", "2790.97", "669499.80", "2801.17"},
      {3, "1336999.51", "9609.67", "1.48", "9609.67", "1337999.56", "9624.47"},
      {3, "2673999.01", "29397.26", "1.97", "29397.26", "2674999.06", "29416.96"},
      {3, "5347998.03", "82075.05", "2.48", "82075.04", "5348998.08", "82099.85"},
      {3, "10695996.06", "214705.40", "3.00", "214705.40", "10696996.11", "214735.40"},
      {4, "0.00", "0.00", "0.28", nullptr, "1000.05", "2.80"},
      {4, "170472.04", "477.32", "0.41", "477.32", "171472.09", "481.42"},
      {4, "340937.94", "1176.23", "0.69", "1176.23", "341937.99", "1183.13"},
      {4, "681869.75", "3528.67", "1.24", "3528.66", "682869.80", "3541.07"},
      {4, "1336739.51", "11649.06", "1.79", "11649.05", "1337739.56", "11666.96"},
      {4, "2727479.00", "36543.30", "2.35", "36543.30", "2728479.05", "36566.80"},
      {4, "5454958.00", "100639.06", "2.90", "100639.06", "5455958.05", "100668.06"},
      {4, "10909915.99", "258832.84", "3.45", "258832.84", "10910916.04", "258867.34"},
      {9, "0.00", "0.00", "0.210", nullptr, "1000.05", "2.10"},
      {9, "167129.45", "350.97", "0.315", "350.97", "168129.50", "354.12"},
      {9, "334252.88", "877.41", "0.525", "877.41", "335252.93", "882.66"},
      {9, "668499.75", "2632.21", "0.945", "2632.21", "669499.80", "2641.66"},
      {9, "1336999.51", "8949.54", "1.365", "8949.53", "1337999.56", "8963.19"},
      {9, "2673999.01", "27199.58", "1.785", "27199.58", "2674999.06", "27217.43"},
      {9, "5347998.03", "74930.46", "2.205", "74930.46", "5348998.08", "74952.51"},
      {9, "10695996.06", "192853.82", "2.750", "192853.82", "10696996.11", "192881.32"},
      {10, "0.00", "0.00", "0.30", nullptr, "1000.05", "3.00"},
      {10, "167129.45", "501.39", "0.45", "501.39", "168129.50", "505.89"},
      {10, "334252.88", "1253.44", "0.75", "1253.45", "335252.93", "1260.94"},
      {10, "668499.75", "3760.30", "1.35", "3760.29", "669499.80", "3773.80"},
      {10, "1336999.51", "12785.04", "1.95", "12785.05", "1337999.56", "12804.54"},
      {10, "2673999.01", "38856.53", "2.55", "38856.53", "2674999.06", "38882.03"},
      {10, "5347998.03", "107043.51", "3.15", "107043.50", "5348998.08", "107075.01"},
      {10, "10695996.06", "275505.45", "3.75", "275505.45", "10696996.11", "275542.95"},
  };
  std::map<int, std::size_t> count;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.community) + " from " + r.from);
    // wealth_scale returns a scale for every code, with no optional. The bracket index comes from
    // count, as in the income table.
    const WealthScale scale = wealth_scale(r.community);
    const std::size_t index = count[r.community]++;
    ASSERT_LT(index, scale.size());
    EXPECT_EQ(scale[index].from, dec(r.from));
    EXPECT_EQ(scale[index].quota, dec(r.quota));
    EXPECT_EQ(scale[index].rate_percent, dec(r.rate_percent));

    // A base exactly on a lower bound enters the bracket that starts there, with floor equal to
    // from and rest 0. This differs from the income scales, where a base on a bound keeps the
    // lower bracket.
    const WealthQuota at = apply_wealth_scale(scale, dec(r.from));
    EXPECT_EQ(at.quota, dec(r.quota));
    EXPECT_EQ(at.floor, dec(r.from));
    EXPECT_EQ(at.rest, "0.00"_dec);
    // The first bracket starts at 0.00, so it has no cent below to try.
    if (r.a_cent_below != nullptr) {
      EXPECT_EQ(apply_wealth_scale(scale, dec(r.from) - "0.01"_dec).quota, dec(r.a_cent_below));
    }
    EXPECT_EQ(apply_wealth_scale(scale, dec(r.inside)).quota, dec(r.inside_quota));
  }
  // As with the income scales, a bracket without a row fails here.
  for (const auto& [code, n] : count) EXPECT_EQ(wealth_scale(code).size(), n) << "scale " << code;
}

TEST(WealthScales, ListedCases) {
  const WealthScale general = wealth_scale(0);
  EXPECT_EQ(apply_wealth_scale(general, "167129.45"_dec).quota, "334.26"_dec);
  EXPECT_EQ(apply_wealth_scale(general, "167129.44"_dec).quota, "334.26"_dec);

  // The lines the wealth display shows of 1000000.00.
  const WealthQuota q = apply_wealth_scale(general, "1000000.00"_dec);
  EXPECT_EQ(q.quota, "5490.36"_dec);
  EXPECT_EQ(q.floor, "668499.75"_dec);
  EXPECT_EQ(q.floor_quota, "2506.86"_dec);
  EXPECT_EQ(q.rest, "331500.25"_dec);
  EXPECT_EQ(q.rate_percent, "0.90"_dec);
  EXPECT_EQ(q.rest_quota, "2983.50"_dec);

  // Assets that only raise the rate: 5490.36 on 1000000.00 is 0.0054 truncated.
  EXPECT_EQ(wealth_full_quota(general, "500000.00"_dec, "500000.00"_dec), "2700.00"_dec);
  EXPECT_EQ(wealth_full_quota(general, "1000000.00"_dec, "0.00"_dec), "5490.36"_dec);
  EXPECT_EQ(wealth_full_quota(general, "0.00"_dec, "1000000.00"_dec), "0.00"_dec);
  EXPECT_EQ(wealth_full_quota(general, "0.00"_dec, "0.00"_dec), "0.00"_dec);

  // Halves of a cent go away from zero: 2.50 x 0.20 % = 0.005.
  EXPECT_EQ(apply_wealth_scale(general, "2.50"_dec).quota, "0.01"_dec);
  // 2.49 x 0.20 % = 0.00498, which rounds to 0.00.
  EXPECT_EQ(apply_wealth_scale(general, "2.49"_dec).quota, "0.00"_dec);

  // Zero in every scale; a negative base reaches no bracket.
  for (int community : {0, 1, 3, 4, 9, 10}) {
    SCOPED_TRACE(community);
    EXPECT_EQ(apply_wealth_scale(wealth_scale(community), "0.00"_dec).quota, "0.00"_dec);
    const WealthQuota negative = apply_wealth_scale(wealth_scale(community), "-10.00"_dec);
    EXPECT_EQ(negative.quota, "0.00"_dec);
    EXPECT_EQ(negative.rest, "0.00"_dec);
    EXPECT_EQ(negative.rate_percent, "0.00"_dec);
  }
}

// The Balearic scale as published: the 1.24 % bracket ends at 1336739.51, and
// the quotas 11649.06 and 36543.30 join the brackets below them to the cent.
TEST(WealthScales, BalearicScaleAsPublished) {
  const WealthScale balears = wealth_scale(4);
  // 1,336,739.50 is still in the 1.24 % bracket: 3,528.67 + ROUND(654,869.75 x 1.24 %, 2) =
  // 3,528.67 + 8,120.38 = 11,649.05. At 1,363,739.51, adding 27,000.00 x 1.79 % = 483.30 to
  // 11,649.06 gives 12,132.36.
  EXPECT_EQ(apply_wealth_scale(balears, "1336739.50"_dec).quota, "11649.05"_dec);
  EXPECT_EQ(apply_wealth_scale(balears, "1336739.51"_dec).quota, "11649.06"_dec);
  EXPECT_EQ(apply_wealth_scale(balears, "1363739.51"_dec).quota, "12132.36"_dec);
  EXPECT_EQ(apply_wealth_scale(balears, "2727478.99"_dec).quota, "36543.30"_dec);
  EXPECT_EQ(apply_wealth_scale(balears, "2727479.00"_dec).quota, "36543.30"_dec);
  EXPECT_EQ(apply_wealth_scale(balears, "5454958.00"_dec).quota, "100639.06"_dec);
}

// The wealth scale by community code, told apart by the quota on 1000000.00.
TEST(WealthScales, ScaleByCommunityCode) {
  // Only codes 1, 3, 4, 9 and 10 give a quota other than the general 5,490.36. Every other code
  // tried, -1 and 99 among them, gets the general scale.
  struct Case {
    int community;
    const char* quota;
  };
  const Case cases[] = {
      {1, "6655.01"},  {3, "6172.27"},  {4, "7473.49"},  {9, "5764.89"},  {10, "8235.55"},
      {-1, "5490.36"}, {0, "5490.36"},  {2, "5490.36"},  {6, "5490.36"},  {11, "5490.36"},
      {12, "5490.36"}, {17, "5490.36"}, {18, "5490.36"}, {20, "5490.36"}, {21, "5490.36"},
      {99, "5490.36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.community);
    EXPECT_EQ(apply_wealth_scale(wealth_scale(c.community), "1000000.00"_dec).quota, dec(c.quota));
  }
}

}  // namespace
}  // namespace app::calc
