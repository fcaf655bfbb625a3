/*
 * Checks the Decimal fixed-point type: rounding at a given number of places, exact sums and
 * splits, division cut to 18 decimals, mod, strict parsing, conversion from doubles, comparison
 * across scales, behaviour at huge magnitudes and the compile-time literal. to_string drops
 * trailing zeros, so the expected texts show "65" for 65.00 and "0" for a zero result.
 */
#include "xbase/num/decimal.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using xb::Decimal;

// A text that fails to parse fails the test and yields a zero Decimal, so the remaining checks
// still run.
Decimal D(const char* text) {
  auto d = Decimal::parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal());
}

std::string S(const Decimal& d) { return d.to_string(); }

TEST(Decimal, TaxRoundingCases) {
  struct Case {
    Decimal value;
    int decimals;
    const char* want;
  };
  // Halves round away from zero: 14917 × 0.185 = 2759.645 becomes 2759.65, and -24.375 becomes
  // -24.38. 2.675 and 1.005 are exact decimals here, so they round up. -0.004 gives "0" with no
  // sign. Negative places round to tens or hundreds, so 1250 becomes 1300.
  const Case cases[] = {
      {D("14917") * D("0.185"), 2, "2759.65"},
      {D("116.25") * D("0.5"), 2, "58.13"},
      {D("2.01") / 2, 2, "1.01"},
      {D("-24.375"), 2, "-24.38"},
      {D("333.33") * D("0.195"), 2, "65"},
      {Decimal(2000) * 182 / 365, 2, "997.26"},
      {D("0.50") * 21 / 100, 2, "0.11"},
      {D("12.50") * 21 / 100, 2, "2.63"},
      {D("1234.56"), 0, "1235"},
      {D("-1234.5"), 0, "-1235"},
      {D("0.50") * D("-0.01"), 2, "-0.01"},
      {D("2.675"), 2, "2.68"},
      {D("1.005"), 2, "1.01"},
      {D("0.004"), 2, "0"},
      {D("-0.004"), 2, "0"},
      {D("1249.99"), -2, "1200"},
      {D("1250"), -2, "1300"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(c.value.round(c.decimals)), c.want) << S(c.value);
}

TEST(Decimal, SplitsAndDifferencesStayExact) {
  // 2.01 / 2 = 1.005 rounds to 1.01, and the rest, 1.00, is exact, so the two halves add back to
  // 2.01.
  Decimal half = (D("2.01") / 2).round(2);
  EXPECT_EQ(D("2.01") - half, D("1.00"));
  Decimal part = (D("0.03") / 2).round(2);
  EXPECT_EQ(S(part), "0.02");
  EXPECT_EQ(S(D("0.03") - part), "0.01");
  EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
  EXPECT_EQ(S(D("1.10") - D("1.1")), "0");
}

TEST(Decimal, IntOfAWholeQuotientIsExact) {
  // INT(a*10000/b) must not lose one because of a quotient like 2499.9999...
  EXPECT_EQ((D("0.25") * 10000 / 1).trunc().to_int(), 2500);
  EXPECT_EQ((D("123.45") * 10000 / D("123.45")).trunc().to_int(), 10000);
  EXPECT_EQ((Decimal(7) * 10000 / 3).trunc().to_int(), 23333);
  EXPECT_EQ((Decimal(-7) / 2).trunc().to_int(), -3);
  // Quotients keep 18 decimals and the digits after them are cut: 2/3 ends in 6, not 7.
  EXPECT_EQ(S(Decimal(1) / 3), "0.333333333333333333");
  EXPECT_EQ(S(Decimal(2) / 3), "0.666666666666666666");  // truncated, not rounded
  // Division by zero yields 0 rather than throwing, and mod by zero does the same.
  EXPECT_EQ(S(Decimal(5) / 0), "0");
  EXPECT_EQ(S(Decimal(7L) / Decimal(2LL)), "3.5");
}

TEST(Decimal, ModTakesTheSignOfTheDivisor) {
  EXPECT_EQ(S(mod(Decimal(12345678), 23)), "14");
  // The result takes the divisor's sign: -1 mod 3 is 2, and 1 mod -3 is -2.
  EXPECT_EQ(S(mod(Decimal(-1), 3)), "2");
  EXPECT_EQ(S(mod(Decimal(1), -3)), "-2");
  EXPECT_EQ(S(mod(D("7.5"), 2)), "1.5");
  EXPECT_EQ(S(mod(Decimal(6), 3)), "0");
  EXPECT_EQ(S(mod(Decimal(6), 0)), "0");
}

TEST(Decimal, ParseIsStrict) {
  // Blanks around the number, a leading sign, a bare trailing point and an all-blank text are
  // accepted, and "-0.00" has sign 0. Inner blanks, exponents, commas, lone signs or points and 31
  // digits are rejected, while 30 digits are accepted.
  EXPECT_EQ(S(D("   12345.67")), "12345.67");
  EXPECT_EQ(S(D("-100.00 ")), "-100");
  EXPECT_EQ(S(D("+.5")), "0.5");
  EXPECT_EQ(S(D("7.")), "7");
  EXPECT_EQ(S(D("        ")), "0");
  EXPECT_EQ(S(D("-0.00")), "0");
  EXPECT_EQ(D("-0.00").sign(), 0);
  for (const char* bad : {"12B", "1.2.3", "**.**", "- 5", "1 2", ".", "-", "1e5", "1,5",
                          "1234567890123456789012345678901"})
    EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
  EXPECT_TRUE(Decimal::parse("123456789012345678901234567890").has_value());
}

TEST(Decimal, DoublesOnlyAtTheSettingsBoundary) {
  // Without a scale argument a whole double gives scale 0. With one, the value is rounded to that
  // many places, and the test expects -1234.565 to give -1234.57.
  EXPECT_EQ(Decimal::from_double(72.0), Decimal(72));
  EXPECT_EQ(Decimal::from_double(72.0).scale(), 0);
  EXPECT_EQ(Decimal::from_double(0.1, 8), D("0.1"));
  EXPECT_EQ(Decimal::from_double(-1234.565, 2), D("-1234.57"));  // nearest of 1234.56499999..
  EXPECT_EQ(Decimal::from_double(1e12 + 0.25, 18), D("1000000000000.25"));
  // NaN becomes 0.
  EXPECT_EQ(Decimal::from_double(std::numeric_limits<double>::quiet_NaN()), Decimal(0));
  EXPECT_DOUBLE_EQ(D("2759.65").to_double(), 2759.65);
  EXPECT_DOUBLE_EQ(D("-0.001").to_double(), -0.001);
}

TEST(Decimal, CompareAcrossScales) {
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_LT(D("-2"), D("-1.99"));
  EXPECT_GT(D("0.000000000000000001"), Decimal(0));
  EXPECT_LT(D("99999999999999999999.5"), D("100000000000000000000"));
  EXPECT_EQ(D("1.50").abs(), (-D("1.5")).abs());
}

TEST(Decimal, HighScalesAndHugeValuesNeverOverflow) {
  Decimal tiny = D("0.123456789012345678");
  // Here the exact product 0.01524157875323883670… ends in 7 after 18 decimals.
  EXPECT_EQ(S(tiny * tiny), "0.015241578753238837");  // 0.0152415787532388367...
  Decimal huge = D("100000000000000000000000000000");  // 1e29
  // About 1e87, which is far past the mantissa, still compares above huge and keeps its sign.
  Decimal product = huge * huge * huge;                 // far beyond the mantissa
  EXPECT_GT(product, huge);
  EXPECT_EQ((-product).sign(), -1);
  // Adding a scale-18 number to a huge whole gives up decimals instead of wrapping.
  Decimal sum = huge * D("1000000") + tiny;
  // The 36-digit whole keeps only 3 of tiny's decimals (.123) instead of wrapping.
  EXPECT_EQ(S(sum), "100000000000000000000000000000000000.123");  // 1e35 keeps 3 decimals
  // to_int saturates at the 64-bit limits in both directions.
  EXPECT_EQ(huge.to_int(), 9223372036854775807LL);
  EXPECT_EQ((-huge).to_int(), -9223372036854775807LL - 1);
  // Cut to 16 decimals from the exact product, not from a product first cut to 18.
  EXPECT_EQ(S(D("55265875509.80") * D("111202143836.600095478558369852")),
            "6145683837696414229604.8007234134574505");
  // Division of large by small stays exact.
  EXPECT_EQ(S(huge / D("0.5")), "200000000000000000000000000000");
}

}  // namespace

// The literal is built at compile time and equals what parse() reads from the
// same text, scale included, so a table of brackets prints as it was written.
TEST(Decimal, LiteralEqualsTheParsedText) {
  using namespace xb::literals;
  // The literal is constexpr, so a bracket table can be built at compile time.
  static constexpr xb::Decimal kTramo = "12450.00"_dec;
  const struct {
    xb::Decimal literal;
    const char* text;
  } cases[] = {
      {kTramo, "12450.00"}, {"0.19"_dec, "0.19"},   {"-1.5"_dec, "-1.5"},
      {"+7"_dec, "7"},      {"0.000000000000000001"_dec, "0.000000000000000001"},
      {"999999999999999999999999999999"_dec, "999999999999999999999999999999"},
  };
  for (const auto& c : cases) {
    const xb::Decimal parsed = *xb::Decimal::parse(c.text);
    EXPECT_EQ(c.literal, parsed) << c.text;
    EXPECT_EQ(c.literal.scale(), parsed.scale()) << c.text;
    EXPECT_EQ(c.literal.to_string(), parsed.to_string()) << c.text;
  }
  EXPECT_EQ(kTramo.scale(), 2);
  // 12450.00 × 0.19 = 2365.5, compared with a four-decimal parse, which is the sum of the
  // operands' scales.
  EXPECT_EQ(kTramo * "0.19"_dec, *xb::Decimal::parse("2365.5000"));
}
