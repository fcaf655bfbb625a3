// The screen grid: writing, boxes, scrolling, saved areas, colour strings and
// the cursor. Every operation clips to the 25 x 80 grid, so a bad coordinate
// writes less (or nothing) and never touches memory outside the grid.
#include "console/screen.hpp"

#include <algorithm>
#include <cctype>

#include "xbase/cp850/cp850.hpp"

namespace con {

namespace {

// Holds the 25 x 80 grid of cells together with, per row, a range of changed columns and a text
// limit. Each cell write passes through put(), which ignores writes that change nothing and widens
// the row's change range, so take_changes() gives backends only the columns touched since the
// previous call. Callers clip coordinates before calling put(), because put() does no bounds check
// of its own. Colour strings are parsed pair by pair into a ColorSet, and attr() hands out its
// bytes unless monochrome mode is on.
constexpr std::uint8_t kMonochromeAttr = 0x07;
// The colour string of a fresh console, slot by slot as ColorSet starts.
constexpr const char* kDefaultColorString = "W/N,N/W,N/N,N/N,N/W";

// Row 0-24 and column 0-79; column 80 counts as outside here, even though the cursor may stand
// there.
bool on_screen(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Strips only blanks, not tabs.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// One side of a pair: a colour of the letters N B G R W (B, G and R combine:
// BG cyan, RB magenta, GR brown), with "+" (bright) or "*" (blink, shown as a
// bright background) before or after the letters. Returns the colour 0-7 and
// sets the two flags; nullopt when the text holds anything else. An empty side
// is black.
std::optional<int> parse_color(std::string_view s, bool& bright, bool& blink) {
  int color = 0;
  // B, G and R set bits 1, 2 and 4 of the colour, so "GR" gives 6 and "BG" gives 3; a repeated
  // letter makes the side invalid.
  bool seen_n = false, seen_w = false;
  int rgb = 0;
  for (char c : s) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case '+': bright = true; break;
      case '*': blink = true; break;
      case 'N':
        if (seen_n) return std::nullopt;
        seen_n = true;
        break;
      case 'W':
        if (seen_w) return std::nullopt;
        seen_w = true;
        break;
      case 'B':
        if (rgb & 1) return std::nullopt;
        rgb |= 1;
        break;
      case 'G':
        if (rgb & 2) return std::nullopt;
        rgb |= 2;
        break;
      case 'R':
        if (rgb & 4) return std::nullopt;
        rgb |= 4;
        break;
      default:
        return std::nullopt;
    }
  }
  // N and W stand alone.
  if ((seen_n || seen_w) && (rgb != 0 || (seen_n && seen_w))) return std::nullopt;
  // W is 7 and N is 0 (rgb stays 0 when only N was seen); an empty side also falls through to 0,
  // black.
  color = seen_w ? 7 : rgb;
  return color;
}

}  // namespace

// Without a slash the whole pair is the foreground and the background is black. The blink flag is
// shared by both sides, so "*" on either side brightens the background.
std::optional<std::uint8_t> parse_color_pair(std::string_view pair) {
  pair = trim(pair);
  if (pair.empty()) return std::nullopt;
  std::string_view fg = pair, bg;
  if (auto slash = pair.find('/'); slash != std::string_view::npos) {
    fg = trim(pair.substr(0, slash));
    bg = trim(pair.substr(slash + 1));
    // A second slash, as in "W/N/B", rejects the pair.
    if (bg.find('/') != std::string_view::npos) return std::nullopt;
  }
  bool fg_bright = false, bg_bright = false, blink = false;
  auto f = parse_color(fg, fg_bright, blink);
  if (!f) return std::nullopt;
  auto b = parse_color(bg, bg_bright, blink);
  if (!b) return std::nullopt;
  // For "GR+/B" the foreground is 6 | 8 = 14 and the background is 1, giving 1 * 16 + 14 = 0x1E.
  int attr = (*b | (bg_bright || blink ? 8 : 0)) * 16 + (*f | (fg_bright ? 8 : 0));
  return static_cast<std::uint8_t>(attr);
}

// Works on a copy, so a failure at any pair leaves the set unchanged. For "W/N,,GR+/B" slots 1 and
// 3 change and slot 2 keeps its colour; an empty text is one empty part and changes nothing.
std::optional<ColorSet> ColorSet::with(std::string_view text) const {
  ColorSet out = *this;
  std::size_t slot = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view part =
        trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (slot >= out.slots.size()) return std::nullopt;  // more than five pairs
    if (!part.empty()) {
      auto attr = parse_color_pair(part);
      if (!attr) return std::nullopt;
      out.slots[slot] = *attr;
    }
    ++slot;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Every row's text limit starts at column 79. The cells start blank in attr(1), which is 0x07 for
// the initial slot 1.
Screen::Screen() : color_string_(kDefaultColorString) {
  text_limit_.fill(kCols - 1);
  for (auto& c : cells_) c = Cell{' ', attr(1)};
  // The first present() sends everything.
  for (auto& ch : changes_) ch = RowChange{0, kCols - 1};
}

// Off-grid reads return a shared blank cell in 0x07 rather than failing.
const Cell& Screen::cell(int row, int col) const {
  static const Cell kOutside{};
  if (!on_screen(row, col)) return kOutside;
  return cells_[static_cast<std::size_t>(row * kCols + col)];
}

// No bounds check: callers must pass an on-grid cell. A write equal to the current cell is not
// recorded as a change.
void Screen::put(int row, int col, Cell c) {
  Cell& dst = cells_[static_cast<std::size_t>(row * kCols + col)];
  if (dst == c) return;
  dst = c;
  RowChange& ch = changes_[static_cast<std::size_t>(row)];
  ch.first = std::min(ch.first, col);
  ch.last = std::max(ch.last, col);
}

void Screen::say(int row, int col, std::string_view text) { say(row, col, text, attr(1)); }

void Screen::say(int row, int col, std::string_view text, std::uint8_t attr) {
  if (!on_screen(row, col)) return;
  // With limit 79 and col 75 there is room for 5 cells; with col past the row's limit room is 0
  // and nothing is written.
  const int room = std::max(0, text_limit_[static_cast<std::size_t>(row)] + 1 - col);
  int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(room)));
  for (int i = 0; i < n; ++i)
    put(row, col + i, Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr});
  cur_row_ = row;
  // The cursor moves to just past the text, even when nothing was written, and may reach column
  // 80.
  cur_col_ = col + n;
}

void Screen::set_text_limit(int row, int last_col) {
  if (row < 0 || row >= kRows) return;
  text_limit_[static_cast<std::size_t>(row)] = std::clamp(last_col, 0, kCols - 1);
}

int Screen::text_limit(int row) const {
  return row >= 0 && row < kRows ? text_limit_[static_cast<std::size_t>(row)] : kCols - 1;
}

void Screen::clear() {
  clear_area(0, 0, kRows - 1, kCols - 1);
  cur_row_ = 0;
  cur_col_ = 0;
}

// Clips the corners to the grid; a rectangle that ends up inverted makes both loops do nothing.
void Screen::clear_area(int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  const Cell blank{' ', attr(1)};
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) put(r, c, blank);
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame) {
  if (top > bottom || left > right) return;
  const std::uint8_t a = attr(1);
  auto ch = [&](std::size_t i) {
    return Cell{i < frame.size() ? static_cast<std::uint8_t>(frame[i]) : std::uint8_t{' '}, a};
  };
  auto set = [&](int r, int c, Cell cell) {
    if (on_screen(r, c)) put(r, c, cell);
  };
  // The fill is clipped directly, and the frame goes through set(), which skips off-grid cells.
  if (frame.size() >= 9) {
    const Cell fill = ch(8);
    for (int r = std::max(top + 1, 0); r <= std::min(bottom - 1, kRows - 1); ++r)
      for (int c = std::max(left + 1, 0); c <= std::min(right - 1, kCols - 1); ++c) put(r, c, fill);
  }
  // Top and bottom lines, then the sides; the corners last.
  for (int c = left + 1; c < right; ++c) {
    set(top, c, ch(1));
    set(bottom, c, ch(5));
  }
  for (int r = top + 1; r < bottom; ++r) {
    set(r, left, ch(7));
    set(r, right, ch(3));
  }
  set(top, left, ch(0));
  set(top, right, ch(2));
  set(bottom, right, ch(4));
  set(bottom, left, ch(6));
  // As the standard DispBox leaves it: inside the top-left corner.
  set_cursor(top + 1, left + 1);
}

void Screen::scroll(int top, int left, int bottom, int right, int n) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // A count of 0, or any count of at least the region's height, blanks the region.
  if (n == 0 || n >= height || n <= -height) {  // the whole region is vacated
    clear_area(top, left, bottom, right);
    return;
  }
  auto copy_row = [&](int from, int to) {
    for (int c = left; c <= right; ++c) put(to, c, cell(from, c));
  };
  if (n > 0) {
    // With rows 5-9 and n = 2, rows 7-9 are copied to 5-7 and then rows 8-9 are blanked.
    for (int r = top; r + n <= bottom; ++r) copy_row(r + n, r);
    clear_area(bottom - n + 1, left, bottom, right);
  } else {
    const int m = -n;
    // With rows 5-9 and n = -2, the loop walks from the bottom up (rows 7, 6 and 5 go to 9, 8 and
    // 7) so no source row is overwritten before it is copied; rows 5-6 are then blanked.
    for (int r = bottom; r - m >= top; --r) copy_row(r - m, r);
    clear_area(top, left, top + m - 1, right);
  }
}

SavedArea Screen::save(int top, int left, int bottom, int right) const {
  SavedArea a;
  a.top = std::max(top, 0);
  a.left = std::max(left, 0);
  a.bottom = std::min(bottom, kRows - 1);
  a.right = std::min(right, kCols - 1);
  // An area that falls entirely off-grid is returned inverted and without cells, which restore()
  // then ignores.
  if (a.top > a.bottom || a.left > a.right) {
    a.bottom = a.top - 1;
    a.right = a.left - 1;
    return a;
  }
  a.cells.reserve(static_cast<std::size_t>((a.bottom - a.top + 1) * (a.right - a.left + 1)));
  for (int r = a.top; r <= a.bottom; ++r)
    for (int c = a.left; c <= a.right; ++c) a.cells.push_back(cell(r, c));
  return a;
}

void Screen::restore(const SavedArea& area) {
  if (area.top > area.bottom || area.left > area.right) return;
  // Rejects areas that are off-grid or whose cell count does not match their size, so put() never
  // sees a bad coordinate.
  if (area.top < 0 || area.left < 0 || area.bottom >= kRows || area.right >= kCols) return;
  const auto width = static_cast<std::size_t>(area.right - area.left + 1);
  const auto height = static_cast<std::size_t>(area.bottom - area.top + 1);
  if (area.cells.size() != width * height) return;  // not an area this screen saved
  std::size_t i = 0;
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) put(r, c, area.cells[i++]);
}

// colors_ and the stored string change only when the whole string parses.
bool Screen::set_color(std::string_view color_string) {
  auto next = colors_.with(color_string);
  if (!next) return false;
  colors_ = *next;
  color_string_ = std::string(color_string);
  return true;
}

std::uint8_t Screen::attr(int slot) const {
  if (monochrome_) return kMonochromeAttr;
  // An out-of-range slot falls back to slot 1, the standard colour.
  if (slot < 1 || slot > static_cast<int>(colors_.slots.size())) slot = 1;
  return colors_.slots[static_cast<std::size_t>(slot - 1)];
}

void Screen::set_monochrome(bool on) { monochrome_ = on; }

void Screen::set_cursor(int row, int col) {
  cur_row_ = std::clamp(row, 0, kRows - 1);
  // The column may be 80, one past the last cell, matching where say() can leave the cursor.
  cur_col_ = std::clamp(col, 0, kCols);
}

void Screen::set_cursor_shape(int shape) {
  // Shapes outside 1-4 are ignored and the current shape stays.
  if (shape >= 1 && shape <= 4) cursor_shape_ = shape;
}

std::string Screen::row_text(int row) const {
  std::string out;
  if (row < 0 || row >= kRows) return out;
  out.reserve(kCols * 3);
  // Each byte is converted from code page 850 to UTF-8, so a row can be longer than 80 bytes; up
  // to 3 bytes per cell are reserved.
  for (int c = 0; c < kCols; ++c) xb::cp850::append_utf8(out, xb::cp850::to_unicode(cell(row, c).ch));
  return out;
}

std::string Screen::text() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    if (r > 0) out += '\n';
    out += row_text(r);
  }
  return out;
}

std::array<Screen::RowChange, kRows> Screen::take_changes() {
  auto out = changes_;
  // Resets every row to untouched (first 80, last -1) after handing back the ranges.
  changes_.fill(RowChange{});
  return out;
}

}  // namespace con
