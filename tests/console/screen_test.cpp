/*
 * Checks the Screen model, an 80-by-25 grid of cells, each holding a character byte and an
 * attribute byte, together with a cursor, colour slots, per-row text limits and change tracking.
 * Tests write with say, box, scroll, clear and restore, then read back raw bytes through bytes,
 * whole grids through same_grid, or UTF-8 through row_text. Cells hold code page 850 bytes, so
 * input is built with the _cp850 literal and checked byte by byte. parse_color_pair and set_color
 * turn colour strings into attribute bytes, and say uses the first slot when no attribute is
 * given.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "xbase/cp850/cp850.hpp"

namespace con {
namespace {

using namespace xb::cp850::literals;

// The bytes of a row, cut to [c, c + n).
std::string bytes(const Screen& s, int r, int c, int n) {
  // Collects raw cell bytes, so expected strings must be code page 850, not UTF-8.
  std::string out;
  for (int i = c; i < c + n; ++i) out += static_cast<char>(s.cell(r, i).ch);
  return out;
}

// Compares characters and attributes of every cell through the cell's ==.
bool same_grid(const Screen& a, const Screen& b) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (!(a.cell(r, c) == b.cell(r, c))) return false;
  return true;
}

TEST(Screen, SayWritesInTheStandardColourCutsAtTheEdgeAndLeavesTheCursorAfter) {
  // The first slot of "N/W" writes attribute 0x70, while a cell never written keeps 0x07. Text
  // past column 79 is cut without wrapping, and the cursor goes to column 80, one past the edge. A
  // write starting off the grid changes nothing, not even the cursor.
  Screen s;
  ASSERT_TRUE(s.set_color("N/W,GR+/B+,,,W/B"));
  s.say(3, 10, "Año"_cp850);
  EXPECT_EQ(bytes(s, 3, 10, 3), "A\xA4o");
  EXPECT_EQ(s.cell(3, 11).attr, 0x70);
  EXPECT_EQ(s.cell(3, 13).ch, ' ');
  EXPECT_EQ(s.cell(3, 13).attr, 0x07);  // untouched since start
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.col(), 13);
  EXPECT_EQ(s.row_text(3).substr(10, 4), "Año");

  s.say(4, 75, "ABCDEFGH", 0x1E);
  EXPECT_EQ(bytes(s, 4, 75, 5), "ABCDE");
  EXPECT_EQ(s.cell(4, 79).attr, 0x1E);
  EXPECT_EQ(s.cell(5, 0).ch, ' ');  // no wrap
  EXPECT_EQ(s.col(), 80);

  s.say(25, 0, "X");  // outside: nothing, cursor unchanged
  s.say(0, 80, "X");
  s.say(-1, 0, "X");
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.col(), 80);
}

// A row with a text limit keeps the cells past it for its frame: text stops
// there, the frame drawn by box() and the clearing reach them.
TEST(Screen, TextStopsAtTheRowsLimitAndLeavesTheFrameCell) {
  // Row 23 gets a limit of 78. Writing 77 characters from column 4 stops at column 78, and the '|'
  // drawn by box at column 79 survives. Row 22 keeps the full width, and restoring the limit to
  // kCols - 1 lets text reach column 79 again.
  Screen s;
  s.box(22, 0, 24, 79, "+-+|+-+|");
  s.set_text_limit(23, 78);
  EXPECT_EQ(s.text_limit(23), 78);
  EXPECT_EQ(s.text_limit(22), 79);
  s.say(23, 4, std::string(77, 'x'));
  EXPECT_EQ(bytes(s, 23, 76, 4), "xxx|");
  EXPECT_EQ(s.col(), 79);
  s.say(23, 79, "y");
  EXPECT_EQ(s.cell(23, 79).ch, '|');
  s.say(22, 78, "ab");  // another row: to column 79
  EXPECT_EQ(bytes(s, 22, 78, 2), "ab");
  s.set_text_limit(23, kCols - 1);
  s.say(23, 79, "z");
  EXPECT_EQ(s.cell(23, 79).ch, 'z');
}

TEST(Screen, WritingTheBottomRightCellScrollsNothing) {
  // Filling row 24 up to its last cell leaves row 0 in place.
  Screen s;
  s.say(0, 0, "top");
  s.say(24, 0, std::string(80, '='));
  s.say(24, 79, "#");
  EXPECT_EQ(bytes(s, 0, 0, 3), "top");
  EXPECT_EQ(bytes(s, 24, 78, 2), "=#");
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.col(), 80);
}

TEST(Screen, ClearBlanksInTheStandardColourAndHomesTheCursor) {
  // clear uses the standard colour in force when it is called ("W/B", attribute 0x17), not the
  // colour of the earlier writes.
  Screen s;
  s.say(10, 10, "xyz");
  s.set_color("W/B");
  s.clear();
  for (int r : {0, 10, 24})
    for (int c : {0, 11, 79}) {
      EXPECT_EQ(s.cell(r, c).ch, ' ');
      EXPECT_EQ(s.cell(r, c).attr, 0x17);
    }
  EXPECT_EQ(s.row(), 0);
  EXPECT_EQ(s.col(), 0);
}

TEST(Screen, BoxDrawsTheFrameAndFillsOnlyWithANinthCharacter) {
  // The eight characters are used in literal order: top-left, top, top-right, right, bottom-right,
  // bottom, bottom-left, left. With only eight, the interior keeps whatever was there, so "inside"
  // survives. A ninth character fills the interior.
  const std::string_view frame = "╔═╗║╝═╚║"_cp850;
  ASSERT_EQ(frame, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
  Screen s;
  s.set_color("B/W");
  s.say(6, 3, "inside");
  s.box(5, 2, 8, 10, frame);
  EXPECT_EQ(bytes(s, 5, 2, 9), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(bytes(s, 6, 2, 9), "\xBAinside \xBA");
  EXPECT_EQ(bytes(s, 7, 2, 9), "\xBA       \xBA");
  EXPECT_EQ(bytes(s, 8, 2, 9), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(s.cell(5, 2).attr, 0x71);
  EXPECT_EQ(s.cell(6, 3).attr, 0x71);  // the text, written in B/W as well
  EXPECT_EQ(s.cell(5, 11).ch, ' ');    // nothing outside

  s.box(5, 2, 8, 10, std::string(frame) + "\xB0");  // "░" fills
  EXPECT_EQ(bytes(s, 6, 2, 9), "\xBA\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xBA");
  EXPECT_EQ(bytes(s, 7, 3, 7), std::string(7, '\xB0'));
}

TEST(Screen, ABoxOfNineBlanksClearsTheRectangleFrameIncluded) {
  // A box of nine blanks blanks every cell from column 21 to 58 on rows 18 to 20, frame included,
  // in N/W. The columns and rows just outside keep their W/B x's.
  Screen s;
  s.set_color("W/B");
  for (int r = 17; r <= 21; ++r) s.say(r, 19, std::string(42, 'x'));
  s.set_color("N/W");
  s.box(18, 21, 20, 58, std::string(9, ' '));
  for (int r = 18; r <= 20; ++r) {
    EXPECT_EQ(bytes(s, r, 19, 2), "xx");
    EXPECT_EQ(bytes(s, r, 21, 38), std::string(38, ' ')) << "row " << r;
    EXPECT_EQ(bytes(s, r, 59, 2), "xx");
    EXPECT_EQ(s.cell(r, 21).attr, 0x70);
    EXPECT_EQ(s.cell(r, 58).attr, 0x70);
    EXPECT_EQ(s.cell(r, 59).attr, 0x17);
  }
  EXPECT_EQ(bytes(s, 17, 21, 38), std::string(38, 'x'));
  EXPECT_EQ(bytes(s, 21, 21, 38), std::string(38, 'x'));
}

// The wealth grid: rows 8-17, columns 1-78 move by one line; the frame at
// columns 0 and 79 and the rows outside stay.
TEST(Screen, ScrollMovesTheRegionByOneLineEitherWay) {
  // Rows 7 to 18 hold the letter 'a' + r between bars. Scrolling by 1 moves the region up and
  // blanks its last row; scrolling by -1 moves it down and blanks its first row. Either way the
  // blank row uses the colour in force (0x17), and the bars and the rows outside the region stay.
  auto fill = [](Screen& s) {
    for (int r = 7; r <= 18; ++r) s.say(r, 0, "|" + std::string(78, static_cast<char>('a' + r)) + "|");
  };
  Screen up;
  fill(up);
  up.set_color("W/B");
  up.scroll(8, 1, 17, 78, 1);
  Screen down;
  fill(down);
  down.set_color("W/B");
  down.scroll(8, 1, 17, 78, -1);
  for (int r = 8; r <= 16; ++r) {
    EXPECT_EQ(bytes(up, r, 1, 78), std::string(78, static_cast<char>('a' + r + 1)));
    EXPECT_EQ(bytes(down, r + 1, 1, 78), std::string(78, static_cast<char>('a' + r)));
  }
  EXPECT_EQ(bytes(up, 17, 1, 78), std::string(78, ' '));
  EXPECT_EQ(bytes(down, 8, 1, 78), std::string(78, ' '));
  EXPECT_EQ(up.cell(17, 1).attr, 0x17);
  EXPECT_EQ(down.cell(8, 78).attr, 0x17);
  for (const Screen* s : {&up, &down}) {
    EXPECT_EQ(bytes(*s, 7, 1, 3), std::string(3, 'a' + 7));
    EXPECT_EQ(bytes(*s, 18, 1, 3), std::string(3, 'a' + 18));
    for (int r = 8; r <= 17; ++r) {
      EXPECT_EQ(s->cell(r, 0).ch, '|');
      EXPECT_EQ(s->cell(r, 79).ch, '|');
    }
  }
}

// Drawing the title screen by scrolling the whole screen and writing on the
// last row gives the same picture as direct writes.
TEST(Screen, ScrollingTheWholeScreenMatchesDirectWrites) {
  // Line i is written on row 24 and then scrolled up 22 - i more times, ending on row 2 + i. That
  // is exactly where direct writes it.
  Screen scrolled, direct;
  for (int i = 0; i < 23; ++i) {
    std::string line = "line " + std::to_string(i);
    scrolled.scroll(0, 0, 24, 79, 1);
    scrolled.say(24, 0, line);
    direct.say(i + 2, 0, line);
  }
  EXPECT_TRUE(same_grid(scrolled, direct)) << scrolled.text();
}

TEST(Screen, RestoreGivesBackTheSavedCellsExactly) {
  // save copies three rows of 80 cells. Restoring them leaves rows 1 and 5 with the box, so the
  // grid still differs. A full-screen save taken from a copy of the earlier screen brings every
  // cell back. A SavedArea whose cell count does not match its rectangle is ignored.
  Screen s;
  s.set_color("R/W");
  s.say(2, 0, std::string(80, '\xB0'));
  s.set_color("GR+/B+");
  s.say(3, 5, "ñÑ"_cp850);
  const Screen before = s;
  SavedArea a = s.save(2, 0, 4, 79);
  EXPECT_EQ(a.cells.size(), 3u * 80u);
  s.set_color("W/B");
  s.box(1, 1, 5, 20, std::string(9, '#'));
  s.clear_area(2, 0, 4, 79);
  s.restore(a);
  EXPECT_FALSE(same_grid(s, before));  // row 1 and row 5 keep the box
  s.restore(Screen(before).save(0, 0, 24, 79));
  EXPECT_TRUE(same_grid(s, before));
  EXPECT_EQ(s.cell(3, 5).attr, 0x9E);
  EXPECT_EQ(s.cell(2, 0).attr, 0x74);

  // An area that does not fit its coordinates changes nothing.
  SavedArea bad = a;
  bad.cells.pop_back();
  s.clear();
  const Screen cleared = s;
  s.restore(bad);
  EXPECT_TRUE(same_grid(s, cleared));
}

TEST(Screen, ColourStringsGiveTheAttributeBytes) {
  struct Case {
    std::string_view pair;
    // Lower case and surrounding spaces are accepted, a single colour gives the attribute in the
    // table, and '*' on the foreground changes 0x70 to 0xF0. Unknown names, three parts, empty
    // input, a missing slash and a doubled name are all refused.
    int attr;  // -1: does not parse
  } cases[] = {
      {"N/W", 0x70}, {"GR+/B+", 0x9E}, {"W/B", 0x17}, {"B/W", 0x71}, {"R/W", 0x74},
      {"W/R", 0x47}, {"W+/N", 0x0F}, {"BG/RB", 0x53}, {"gr+/b", 0x1E}, {"W", 0x07},
      {"N*/W", 0xF0}, {" W / B ", 0x17}, {"X/W", -1}, {"W/B/G", -1}, {"", -1}, {"NW", -1},
      {"BB/W", -1},
  };
  for (const auto& c : cases) {
    auto got = parse_color_pair(c.pair);
    if (c.attr < 0) {
      EXPECT_FALSE(got.has_value()) << c.pair;
    } else {
      ASSERT_TRUE(got.has_value()) << c.pair;
      EXPECT_EQ(*got, c.attr) << c.pair;
    }
  }
}

TEST(Screen, ColourStringSlotsKeepEmptyOnesAndRefuseBadStrings) {
  // Empty slots in the string leave their attribute as it was, which is zero for slots 3 and 4 at
  // first. color_string returns the last string accepted. A string with a bad name or a sixth slot
  // is refused whole, and both the string and the attributes stay unchanged.
  Screen s;
  ASSERT_TRUE(s.set_color("B/W,GR+/B+,,,W/B"));
  EXPECT_EQ(s.color_string(), "B/W,GR+/B+,,,W/B");
  const int want[] = {0x71, 0x9E, 0x00, 0x00, 0x17};
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(s.attr(slot), want[slot - 1]) << slot;

  ASSERT_TRUE(s.set_color("R/W,,,,W/R"));
  EXPECT_EQ(s.attr(1), 0x74);
  EXPECT_EQ(s.attr(2), 0x9E);  // kept
  EXPECT_EQ(s.attr(5), 0x47);

  EXPECT_FALSE(s.set_color("N/W,QQ/B"));
  EXPECT_FALSE(s.set_color("N/W,,,,,W/B"));  // six slots
  EXPECT_EQ(s.color_string(), "R/W,,,,W/R");
  EXPECT_EQ(s.attr(1), 0x74);
  EXPECT_EQ(s.attr(2), 0x9E);
}

TEST(Screen, MonochromeShowsTheDefaultColourEverywhere) {
  // In monochrome every slot reads 0x07 and every write uses it. set_color still records the
  // string, so turning monochrome off shows the colours set last.
  Screen s;
  s.set_color("N/W,GR+/B+,,,W/B");
  s.set_monochrome(true);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(s.attr(slot), 0x07);
  EXPECT_TRUE(s.set_color("B/W,GR+/B+,,,W/B"));
  EXPECT_EQ(s.color_string(), "B/W,GR+/B+,,,W/B");
  s.say(0, 0, "x");
  s.box(1, 0, 3, 10, std::string(9, '*'));
  EXPECT_EQ(s.cell(0, 0).attr, 0x07);
  EXPECT_EQ(s.cell(2, 5).attr, 0x07);
  s.set_monochrome(false);
  EXPECT_EQ(s.attr(1), 0x71);  // the colours come back as last set
}

TEST(Screen, CursorShapesAndPosition) {
  // Shapes 1 to 4 are kept and any other falls back to 1. set_cursor clamps its position, so (40,
  // -3) becomes row 24, column 0.
  Screen s;
  EXPECT_EQ(s.cursor_shape(), 1);
  for (int shape : {2, 3, 4, 1}) {
    s.set_cursor_shape(shape);
    EXPECT_EQ(s.cursor_shape(), shape);
  }
  s.set_cursor_shape(7);
  EXPECT_EQ(s.cursor_shape(), 1);
  s.set_cursor(23, 1);
  EXPECT_EQ(s.row(), 23);
  EXPECT_EQ(s.col(), 1);
  s.set_cursor(40, -3);
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.col(), 0);
}

TEST(Screen, ChangesAreTrackedPerRow) {
  // take_changes gives, for each row, the first and last changed column, and first > last means no
  // change. It resets after each call. A new screen reports every cell, and writing the same cell
  // content again is not a change.
  Screen s;
  auto first = s.take_changes();
  EXPECT_EQ(first[0].first, 0);  // everything is new at start
  EXPECT_EQ(first[24].last, 79);
  s.say(5, 10, "abc");
  s.say(5, 40, "d");
  s.say(6, 0, " ");  // the same cell as before: not a change
  auto ch = s.take_changes();
  EXPECT_EQ(ch[5].first, 10);
  EXPECT_EQ(ch[5].last, 40);
  EXPECT_GT(ch[6].first, ch[6].last);
  auto none = s.take_changes();
  EXPECT_GT(none[5].first, none[5].last);
}

TEST(Screen, RowTextIsUtf8) {
  Screen s;
  const std::string_view utf8 = "╔═ Año ░▒▓ ¿ñ? ═╗";
  s.say(0, 0, "╔═ Año ░▒▓ ¿ñ? ═╗"_cp850);
  // The length includes one more character, so the blank cell after the text is checked too.
  EXPECT_EQ(s.row_text(0).substr(0, utf8.size() + 1), std::string(utf8) + " ");
  // The expected size counts row 0 in UTF-8, the other 24 rows as 80 bytes each, and 24 bytes
  // more.
  EXPECT_EQ(s.text().size(), 24u + s.row_text(0).size() + 24u * 80u);
}

}  // namespace
}  // namespace con
