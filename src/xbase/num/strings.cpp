// SUBSTR, LEFT, RIGHT, the paddings and trims, AT, STUFF and the casings over
// byte strings: every 1-based start, count and width is clamped to what the
// text has (a count of 0 or less gives ""), so none of them fails.
#include "xbase/num/strings.hpp"

#include <cstddef>

namespace xb {

namespace {

long len(std::string_view s) { return static_cast<long>(s.size()); }

// 0-based index of a 1-based xBase start, clamped to 0..size.
long first_index(std::string_view s, long start) {
  long n = len(s);
  // A positive start moves back by one, 0 becomes index 0, and a negative start counts back from
  // the length: in "ABCDE" a start of -2 gives 5 - 2 = 3, the "D". A start of -9 clamps to 0 and a
  // start of 9 clamps to 5, which later yields "".
  long i = start > 0 ? start - 1 : (start == 0 ? 0 : n + start);
  if (i < 0) i = 0;
  if (i > n) i = n;
  return i;
}

bool blank(char c) { return c == ' '; }

}  // namespace

// Passing the whole length as the count takes everything from `start` to the end, because the
// three-argument form caps the count at what remains.
std::string substr(std::string_view s, long start) { return substr(s, start, len(s)); }

std::string substr(std::string_view s, long start, long count) {
  if (count <= 0) return std::string();
  long i = first_index(s, start);
  // The count is capped at the characters left after the start: "ABCDE" with start 4 and count 10
  // gives i 3, rest 2, so the result is "DE".
  long rest = len(s) - i;
  return std::string(s.substr(static_cast<std::size_t>(i),
                              static_cast<std::size_t>(count < rest ? count : rest)));
}

std::string left(std::string_view s, long count) {
  if (count <= 0) return std::string();
  return std::string(s.substr(0, static_cast<std::size_t>(count < len(s) ? count : len(s))));
}

std::string right(std::string_view s, long count) {
  if (count <= 0) return std::string();
  if (count >= len(s)) return std::string(s);
  return std::string(s.substr(static_cast<std::size_t>(len(s) - count)));
}

std::string padr(std::string_view s, long width, char fill) {
  if (width <= 0) return std::string();
  // A text that is too long is cut to its first `width` characters, in padl as in padr.
  if (len(s) >= width) return std::string(s.substr(0, static_cast<std::size_t>(width)));
  return std::string(s) + std::string(static_cast<std::size_t>(width - len(s)), fill);
}

std::string padl(std::string_view s, long width, char fill) {
  if (width <= 0) return std::string();
  if (len(s) >= width) return std::string(s.substr(0, static_cast<std::size_t>(width)));
  return std::string(static_cast<std::size_t>(width - len(s)), fill) + std::string(s);
}

std::string ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && blank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

// Only the space character is trimmed, so tabs and other bytes stay at either end.
std::string alltrim(std::string_view s) { return ltrim(rtrim(s)); }

std::string replicate(std::string_view s, long times) {
  std::string r;
  // A `times` of 0 or less, or an empty `s`, gives "". Otherwise the whole result size is reserved
  // before the copies.
  if (times <= 0 || s.empty()) return r;
  r.reserve(s.size() * static_cast<std::size_t>(times));
  for (long i = 0; i < times; ++i) r += s;
  return r;
}

std::string space(long count) {
  return count <= 0 ? std::string() : std::string(static_cast<std::size_t>(count), ' ');
}

long at(std::string_view needle, std::string_view haystack) {
  // An empty needle is refused here, because find would report it at 0 and the function would then
  // return 1.
  if (needle.empty()) return 0;
  auto p = haystack.find(needle);
  return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
}

long at_aligned(std::string_view needle, std::string_view haystack, long step) {
  if (needle.empty()) return 0;
  if (step < 1) step = 1;
  // The search restarts one past each hit, so overlapping matches are also tried. For "1D" in
  // "D1D2D4" with step 2, the hits at 1 and 3 are both odd, so the result is 0.
  for (std::size_t p = haystack.find(needle); p != std::string_view::npos;
       p = haystack.find(needle, p + 1)) {
    if (static_cast<long>(p) % step == 0) return static_cast<long>(p) + 1;
  }
  return 0;
}

bool contains(std::string_view needle, std::string_view haystack) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool prefix_equal(std::string_view a, std::string_view b) {
  if (b.size() > a.size()) return false;
  return a.substr(0, b.size()) == b;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string stuff(std::string_view s, long start, long remove, std::string_view insert) {
  // Unlike substr, a start of 0 or less means the first position here and never counts from the
  // end. "ABCDE" with start 2, remove 2 and insert "xy" gives "AxyDE".
  long i = start > 0 ? start - 1 : 0;
  if (i > len(s)) i = len(s);
  if (remove < 0) remove = 0;
  if (remove > len(s) - i) remove = len(s) - i;
  std::string r(s.substr(0, static_cast<std::size_t>(i)));
  r += insert;
  r += s.substr(static_cast<std::size_t>(i + remove));
  return r;
}

}  // namespace xb
