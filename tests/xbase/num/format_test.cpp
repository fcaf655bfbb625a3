/*
 * Checks the formatting functions against tables of inputs and wanted outputs: str and strzero for
 * fixed widths, val for reading a leading number, and transform for numeric and text pictures.
 * Each table test streams its inputs into the failure message, so a mismatch names its case.
 */
#include "xbase/num/format.hpp"

#include <gtest/gtest.h>

#include "support/values.hpp"

namespace {

using xb::Decimal;

using test_support::dec;

// Rounding is half away from zero (0.5 gives 1, -0.5 gives -1). The minus takes a column of the
// width, so -999 in 3 gives asterisks. A value that rounds to zero loses its sign (-0.004 gives
// 0.00), and width 0 gives an empty text.
TEST(Str, RightAlignedRoundedOrAsterisks) {
  struct Case {
    const char* value;
    int width, decimals;
    const char* want;
  };
  const Case cases[] = {
      {"0.315", 4, 2, "0.32"},      {"2759.645", 10, 2, "   2759.65"},
      {"-100", 7, 2, "-100.00"},    {"-24.375", 8, 2, "  -24.38"},
      {"5", 3, 0, "  5"},           {"1234.56", 4, 0, "1235"},
      {"12345", 4, 0, "****"},      {"-999", 3, 0, "***"},
      {"-0.004", 5, 2, " 0.00"},    {"0", 10, 0, "         0"},
      {"0.5", 3, 0, "  1"},         {"-0.5", 3, 0, " -1"},
      {"0.07", 5, 1, "  0.1"},      {"3", 0, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xb::str(dec(c.value), c.width, c.decimals), c.want)
        << c.value << " " << c.width << "," << c.decimals;
}

TEST(Str, StrzeroPadsWithZeros) {
  EXPECT_EQ(xb::strzero(7, 3), "007");
  // The sign comes before the zeros and counts toward the width.
  EXPECT_EQ(xb::strzero(-7, 3), "-07");
  EXPECT_EQ(xb::strzero(dec("1.5"), 6, 2), "001.50");
  EXPECT_EQ(xb::strzero(1234, 3), "***");
}

// Leading spaces are skipped, and reading stops at a second dot, a comma or a space after the
// sign. No digits gives 0. to_string drops trailing zeros, so -100.00 reads back as -100.
TEST(Val, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"12B", "12"},       {"M12", "0"},          {"S/N", "0"},
      {"     12345.67", "12345.67"},              {"      -100.00", "-100"},
      {"", "0"},           {"   ", "0"},          {"1.2.3", "1.2"},
      {"+5", "5"},         {"- 5", "0"},          {"007", "7"},
      {".5", "0.5"},       {"1,5", "1"},          {"-", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(xb::val(c.text).to_string(), c.want) << c.text;
}

}  // namespace

namespace {

// A comma shows only between digits; otherwise its slot is blank or takes the minus (-150 in
// 9,999). On overflow every digit slot turns to an asterisk and the point stays. @Z blanks a value
// that rounds to zero, as 0.004 in 9.99 does.
TEST(Transform, NumericDisplayPictures) {
  struct Case {
    const char* value;
    const char* picture;
    const char* want;
  };
  const Case cases[] = {
      {"-150", "9999,999.99", "    -150.00"},
      {"1234.5", "9999,999.99", "   1,234.50"},
      {"-1234.5", "9999,999.99", "  -1,234.50"},
      {"-999999.99", "9999,999.99", "-999,999.99"},
      {"12345678.90", "9999,999.99", "********.**"},
      {"-1000000", "9999,999.99", "********.**"},  // no room for the minus
      {"0", "9999,999.99", "       0.00"},
      {"0", "999", "  0"},
      {"-0.004", "999,999.99", "      0.00"},
      {"0.5", "9.99", "0.50"},
      {"2.675", "9.99", "2.68"},
      {"7", "###", "  7"},
      {"1234", "9,999", "1,234"},
      {"-150", "9,999", " -150"},
      {"1234567.891", "999,999,999.99", "  1,234,567.89"},
      {"99999999.99", "99999999.99", "99999999.99"},
      {"123456789", "999999,999.99", "123456,789.00"},
      {"1234", "**,***,***", "*****1,234"},
      {"1234567", "**,***,***", "*1,234,567"},
      {"27.5", "99.9", "27.5"},
      {"0.5", ".99", ".50"},
      {"12.5", "99 %", "13 %"},
      {"1234.5", "@E 9,999.99", "1.234,50"},
      {"0", "@Z 9,999.99", "        "},
      {"0.004", "@Z 9.99", "    "},
      {"5", "@Z 999", "  5"},
      {"42", "@B 9999", "42  "},
      {"-12.5", "", "-12.5"},
      {"1", "9.9999999999999999999", "1.0000000000000000000"},  // beyond 18 decimals
  };
  for (const auto& c : cases)
    EXPECT_EQ(xb::transform(dec(c.value), c.picture), c.want) << c.value << " in " << c.picture;
}

// Without @R a literal takes the place of the input byte there, so the c of abcd is lost. With @R
// the literal is inserted.
TEST(Transform, TextPictures) {
  struct Case {
    const char* text;
    const char* picture;
    const char* want;
  };
  const Case cases[] = {
      {"garc\xa1" "a p\x82rez", "@!", "GARC\xa1" "A P\x82REZ"},  // CP850 accents stay
      {"ab", "!!", "AB"},
      {"ab", "!X", "Ab"},
      {"a", "!!!", "A  "},
      {"madrid", "!!!", "MAD"},
      {"123.45", "###.##", "123.45"},    // the literal stands in its own place
      {"12345", "@R 999.99", "123.45"},  // "@R" inserts it
      {"abcd", "@! XX-X", "AB-D"},
      {"\xa4o", "!X", "\xa4o"},  // CP850 n-tilde is not upper-cased
      {"free", "", "free"},
      {"abc", "@A", "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xb::transform(std::string_view(c.text), c.picture), c.want)
        << c.text << " in " << c.picture;
}

}  // namespace
