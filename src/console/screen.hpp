// The screen: 25 rows x 80 columns of cells, each a code page 850 byte and an
// attribute byte (background * 16 + foreground). This grid is the only truth of
// what is on screen; backends copy it out. Saving and restoring areas work on
// the grid, so they are exact.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace con {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// An xBase colour string: up to five "foreground/background" pairs separated by
// commas, for the slots 1 standard (written text), 2 enhanced (the active input
// field), 3 border, 4 background, 5 unselected (input fields not active). An
// empty slot keeps the slot's previous colour. Letters N B G BG R RB GR W, "+"
// bright (on a background: the bright background).
struct ColorSet {
  std::array<std::uint8_t, 5> slots{0x07, 0x70, 0x00, 0x00, 0x70};
  // Applies `text` over this set; nullopt when it does not parse.
  std::optional<ColorSet> with(std::string_view text) const;
};
// One "GR+/B+" pair as an attribute byte; nullopt when it does not parse.
std::optional<std::uint8_t> parse_color_pair(std::string_view pair);

// A rectangle of cells taken from the screen, put back where it was taken.
struct SavedArea {
  int top = 0, left = 0, bottom = -1, right = -1;
  std::vector<Cell> cells;
};

class Screen {
 public:
  Screen();

  const Cell& cell(int row, int col) const;

  // Writes `text` (code page 850 bytes) at (row, col) in the standard colour, or
  // in `attr`. Never wraps or scrolls: what falls past column 79 (or past the
  // row's text limit) is cut; writing the bottom-right cell scrolls nothing. The
  // cursor then stands after what was written. Positions outside the screen
  // write nothing.
  void say(int row, int col, std::string_view text);
  void say(int row, int col, std::string_view text, std::uint8_t attr);
  // Text written on `row` stops at column `last_col`: the cells past it belong
  // to a frame, which only box() and clear_area() reach. kCols - 1 lifts it.
  void set_text_limit(int row, int last_col);
  int text_limit(int row) const;
  // Every cell blank in the standard colour; the cursor to (0, 0).
  void clear();
  // Blanks the rectangle (inclusive corners) in the standard colour.
  void clear_area(int top, int left, int bottom, int right);
  // A box from an 8-character frame string (top-left, top, top-right, right,
  // bottom-right, bottom, bottom-left, left); a 9th character fills the inside,
  // otherwise the inside is left as it is. Standard colour.
  void box(int top, int left, int bottom, int right, std::string_view frame);
  // Moves the rectangle's lines up (n > 0) or down (n < 0); vacated lines blank.
  void scroll(int top, int left, int bottom, int right, int n);
  SavedArea save(int top, int left, int bottom, int right) const;
  void restore(const SavedArea& area);

  // Colours. In monochrome mode set_color() changes nothing and every slot is
  // the console's default colour.
  // False (nothing changed) when the string does not parse.
  bool set_color(std::string_view color_string);
  const std::string& color_string() const { return color_string_; }
  std::uint8_t attr(int slot) const;  // slot 1..5
  void set_monochrome(bool on);
  bool monochrome() const { return monochrome_; }

  // The cursor: position (the column may be 80 right after a write that reached
  // the last column), shape 1 underline, 2 lower half, 3 full block, 4 upper
  // half, and visibility.
  void set_cursor(int row, int col);
  int row() const { return cur_row_; }
  int col() const { return cur_col_; }
  void set_cursor_shape(int shape);
  int cursor_shape() const { return cursor_shape_; }
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }

  // The row as UTF-8 text (80 characters), and the whole screen, rows joined by "\n".
  std::string row_text(int row) const;
  std::string text() const;

  // Change tracking for backends: the columns touched per row since the last
  // take_changes(), as [first, last] (first > last: untouched).
  struct RowChange {
    int first = kCols;
    int last = -1;
  };
  std::array<RowChange, kRows> take_changes();

 private:
  void put(int row, int col, Cell c);

  std::array<Cell, kRows * kCols> cells_{};
  std::array<RowChange, kRows> changes_{};
  std::array<int, kRows> text_limit_{};
  ColorSet colors_{};
  std::string color_string_;
  bool monochrome_ = false;
  int cur_row_ = 0, cur_col_ = 0;
  int cursor_shape_ = 1;
  bool cursor_visible_ = true;
};

}  // namespace con
