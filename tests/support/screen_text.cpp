/*
 * Cuts UTF-8 text by characters rather than bytes, so that screen columns can be counted as
 * characters. next_char steps from a character's lead byte past its length; slice, characters and
 * at all walk rows with it, and prompt_line reads row 23 from column 4.
 */
#include "support/screen_text.hpp"

#include <cstddef>

#include "console/screen.hpp"

namespace test_support {

namespace {

// The position after the UTF-8 character that starts at `pos`.
std::size_t next_char(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // The length comes from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
  // otherwise four; "¿" starts with 0xC2, so it takes two.
  const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Clamped to the text's end, so a character cut short at the end never moves past size().
  return pos + len < text.size() ? pos + len : text.size();
}

}  // namespace

std::string slice(std::string_view utf8_row, int col, int n) {
  std::size_t begin = 0;
  // Both loops stop at the row's end, so a `col` past the row gives an empty string and an `n`
  // past it gives what is left.
  for (int c = 0; c < col && begin < utf8_row.size(); ++c) begin = next_char(utf8_row, begin);
  std::size_t end = begin;
  for (int i = 0; i < n && end < utf8_row.size(); ++i) end = next_char(utf8_row, end);
  return std::string(utf8_row.substr(begin, end - begin));
}

std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t next = next_char(utf8, pos);
    out.emplace_back(utf8.substr(pos, next - pos));
    pos = next;
  }
  return out;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string row(const con::Screen& screen, int r) { return screen.row_text(r); }

std::string at(const con::Screen& screen, int r, int col, int n) { return slice(screen.row_text(r), col, n); }

// 75 characters from column 4 reach column 78.
std::string prompt_line(const con::Screen& screen) { return trimmed(at(screen, 23, 4, 75)); }

}  // namespace test_support
