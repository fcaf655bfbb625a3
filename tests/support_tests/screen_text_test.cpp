// The screen slices: columns counted in characters, whatever their length in UTF-8.
#include "support/screen_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.hpp"

namespace {

using test_support::slice;

TEST(ScreenText, SliceCountsColumnsInCharacters) {
  const std::string row = "a░ñ€b";  // 1, 3, 2, 3 and 1 bytes
  struct Case {
    int col, n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, 1, "a"},   {1, 1, "░"},       {1, 3, "░ñ€"}, {3, 2, "€b"},
      {4, 5, "b"},   // past the end: what there is
      {5, 1, ""},    {9, 2, ""},        {0, 0, ""},    {0, 99, row},
  };
  for (const Case& c : cases) EXPECT_EQ(slice(row, c.col, c.n), c.expected) << c.col << "," << c.n;
  // A character cut off at the end of the text stays whole as far as it goes.
  EXPECT_EQ(slice("a\xE2\x96", 1, 1), "\xE2\x96");
  EXPECT_EQ(test_support::characters("a░b"), (std::vector<std::string>{"a", "░", "b"}));
}

TEST(ScreenText, TrimmedDropsTrailingBlanksOnly) {
  EXPECT_EQ(test_support::trimmed("  ab  c   "), "  ab  c");
  EXPECT_EQ(test_support::trimmed("   "), "");
  EXPECT_EQ(test_support::trimmed("x\t"), "x\t");
}

TEST(ScreenText, RowsAndThePromptLineOfAScreen) {
  con::Screen screen;
  screen.say(23, 0, "\xBA");                          // ║ at column 0 is not part of the prompt
  screen.say(23, 4, "\xA8 OPCION ?    [ ]  [-] Salir");  // ¿ in code page 850
  screen.say(23, 79, "\xBA");
  screen.say(5, 78, "\xB0\xB0");  // ░░
  EXPECT_EQ(test_support::prompt_line(screen), "¿ OPCION ?    [ ]  [-] Salir");
  EXPECT_EQ(test_support::row(screen, 5), std::string(78, ' ') + "░░");
  EXPECT_EQ(test_support::at(screen, 5, 77, 9), " ░░");
  EXPECT_EQ(test_support::at(screen, 23, 0, 1), "║");
}

}  // namespace
