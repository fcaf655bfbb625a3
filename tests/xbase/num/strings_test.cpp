/*
 * Checks the text helpers on edge inputs: positions count from 1, starts and lengths out of range
 * are clamped rather than refused, and searches report 0 for no match.
 */
#include "xbase/num/strings.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Strings, SubstringsAreForgiving) {
  // A start of 0 acts as 1, a negative start counts back from the end (clamped to the first byte),
  // and a negative length gives an empty text.
  EXPECT_EQ(xb::substr("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(xb::substr("ABCDEF", 5, 10), "EF");
  EXPECT_EQ(xb::substr("ABCDEF", 7, 1), "");
  EXPECT_EQ(xb::substr("ABCDEF", 99), "");
  EXPECT_EQ(xb::substr("ABCDEF", 0, 2), "AB");
  EXPECT_EQ(xb::substr("ABCDEF", -2), "EF");
  EXPECT_EQ(xb::substr("ABCDEF", -9, 2), "AB");
  EXPECT_EQ(xb::substr("ABCDEF", 3, -1), "");
  EXPECT_EQ(xb::left("ABC", 5), "ABC");
  EXPECT_EQ(xb::left("ABC", -1), "");
  EXPECT_EQ(xb::right("ABC", 2), "BC");
  EXPECT_EQ(xb::right("ABC", 9), "ABC");
}

TEST(Strings, PaddingTrimmingRepeating) {
  EXPECT_EQ(xb::padr("AB", 4), "AB  ");
  EXPECT_EQ(xb::padl("123", 9, '0'), "000000123");
  EXPECT_EQ(xb::padl("1234567890", 9, '0'), "123456789");  // keeps the first 9
  EXPECT_EQ(xb::padr("ABCDE", 3), "ABC");
  EXPECT_EQ(xb::ltrim("  a b \t "), "a b \t ");
  EXPECT_EQ(xb::rtrim(" \ta b  "), " \ta b");
  EXPECT_EQ(xb::alltrim("   "), "");
  EXPECT_EQ(xb::alltrim(" x "), "x");
  EXPECT_EQ(xb::replicate("-", 3), "---");
  EXPECT_EQ(xb::replicate("\xcd", 2), "\xcd\xcd");
  EXPECT_EQ(xb::replicate("ab", 0), "");
  EXPECT_EQ(xb::space(3), "   ");
  EXPECT_EQ(xb::space(-1), "");
}

TEST(Strings, SearchAndMembership) {
  // The result is the 1-based position of the first match. An empty needle gives 0.
  EXPECT_EQ(xb::at("D2", "D1D2D4"), 3);
  EXPECT_EQ(xb::at("X", "D1D2"), 0);
  EXPECT_EQ(xb::at("", "D1D2"), 0);
  EXPECT_EQ(xb::at("1D", "D1D2"), 2);
  // Only matches starting at positions 1, 1+step, 1+2*step and so on count.
  EXPECT_EQ(xb::at_aligned("1D", "D1D2", 2), 0);
  EXPECT_EQ(xb::at_aligned("2D", "12D22D", 2), 5);  // skips the straddling match at 2
  EXPECT_TRUE(xb::contains("D1", "D1D2"));
  EXPECT_TRUE(xb::contains("  ", "  FAFB"));
  EXPECT_TRUE(xb::contains("3", "123"));
  EXPECT_FALSE(xb::contains("", "123"));
  EXPECT_FALSE(xb::contains("4", "123"));
}

TEST(Strings, PrefixEqualityWithExactOff) {
  // True when the second text is a prefix of the first, so an empty second text matches. Spaces
  // past the second text's end are not ignored.
  EXPECT_TRUE(xb::prefix_equal("CD", "C"));
  EXPECT_FALSE(xb::prefix_equal("C", "CD"));
  EXPECT_TRUE(xb::prefix_equal("CD", ""));
  EXPECT_TRUE(xb::prefix_equal("", ""));
  EXPECT_TRUE(xb::prefix_equal("A ", "A"));
  EXPECT_FALSE(xb::prefix_equal("A", "A "));
}

TEST(Strings, CaseAndStuff) {
  // Only ASCII letters change case. The non-ASCII byte and the brace stay as they are.
  EXPECT_EQ(xb::upper("ma\xa4" "ana z{"), "MA\xa4" "ANA Z{");  // n-tilde untouched
  EXPECT_EQ(xb::lower("HK\xa5" "A"), "hk\xa5" "a");
  // At a 1-based start, the given count of bytes is removed and the new text is put in. A start
  // past the end appends, and a count past the end removes only what is there.
  EXPECT_EQ(xb::stuff("ABCDEF", 2, 3, "xy"), "AxyEF");
  EXPECT_EQ(xb::stuff("12345", 4, 0, "."), "123.45");
  EXPECT_EQ(xb::stuff("ABC", 9, 2, "Z"), "ABCZ");
  EXPECT_EQ(xb::stuff("ABC", 2, 99, ""), "A");
}

}  // namespace
