// Numeric keys of NTX index files, and the STR formatting they are made of.
//
// An NTX index stores a numeric key as text of the key's width and decimals:
// STR(value, width, decimals) with its leading blanks turned into "0" (family 7
// in a key of width 3 is "007"). A negative value has its "-" turned into "0"
// too, and then every digit c of the text becomes the byte '0' - (c - '0') - 4
// (that is 92 - c: "0" -> ",", "9" -> "#"), so that negative keys sort below
// positive ones and a larger magnitude sorts lower. The decimal point stays.
//
// Header-only on purpose: the key expressions (xb::KeyExpr) make the same keys
// when they evaluate a record, and need nothing else of the index library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xbase/num/decimal.hpp"

namespace xb {

// Widest STR text these helpers produce (wider requests give asterisks).
inline constexpr int kMaxNumberTextWidth = 255;

// STR(value, width, decimals) of a number given as text, written into out[0, width).
//
// The text is read the way a numeric field is read: leading blanks, an optional
// sign, digits, an optional point and decimal digits; whatever follows is
// ignored, and a text without digits is 0. The value is rounded to `decimals`
// decimals, halves away from zero, and right-aligned with blanks. A value that
// does not fit (or a width outside 1..kMaxNumberTextWidth) gives `width`
// asterisks, as STR does. No allocation.
inline void str_of_number_text(std::string_view text, int width, int decimals, char* out) {
  if (width <= 0) return;
  const auto fill_stars = [&] {
    for (int i = 0; i < width; ++i) out[i] = '*';
  };
  if (width > kMaxNumberTextWidth || decimals < 0 || decimals >= width) {
    fill_stars();
    return;
  }
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::size_t int_begin = i;
  while (i < n && is_digit(text[i])) ++i;
  std::size_t int_end = i;
  std::size_t frac_begin = i;
  std::size_t frac_end = i;
  if (i < n && text[i] == '.') {
    frac_begin = ++i;
    while (i < n && is_digit(text[i])) ++i;
    frac_end = i;
  }
  while (int_begin < int_end && text[int_begin] == '0') ++int_begin;
  const int int_len = static_cast<int>(int_end - int_begin);
  const int frac_len = static_cast<int>(frac_end - frac_begin);
  // Rounding can add one integer digit; the sign and the point are counted below.
  if (int_len > width) {
    fill_stars();
    return;
  }

  // digits = integer digits + exactly `decimals` decimal digits, then rounded.
  char digits[2 * kMaxNumberTextWidth + 2];
  int len = 0;
  digits[len++] = '0';  // room for a carry out of the first digit
  for (std::size_t k = int_begin; k < int_end; ++k) digits[len++] = text[k];
  for (int k = 0; k < decimals; ++k) digits[len++] = k < frac_len ? text[frac_begin + k] : '0';
  if (decimals < frac_len && text[frac_begin + decimals] >= '5') {
    int k = len - 1;
    while (digits[k] == '9') digits[k--] = '0';
    ++digits[k];
  }
  int first = 0;
  const int int_digits_end = len - decimals;  // digits[first, int_digits_end) is the integer part
  while (first < int_digits_end - 1 && digits[first] == '0') ++first;
  bool all_zero = true;
  for (int k = first; k < len; ++k) all_zero = all_zero && digits[k] == '0';
  if (all_zero) negative = false;

  const int int_count = int_digits_end - first;  // at least 1 ("0")
  const int total = (negative ? 1 : 0) + int_count + (decimals > 0 ? decimals + 1 : 0);
  if (total > width) {
    fill_stars();
    return;
  }
  int pos = 0;
  for (; pos < width - total; ++pos) out[pos] = ' ';
  if (negative) out[pos++] = '-';
  for (int k = first; k < int_digits_end; ++k) out[pos++] = digits[k];
  if (decimals > 0) {
    out[pos++] = '.';
    for (int k = int_digits_end; k < len; ++k) out[pos++] = digits[k];
  }
}

// Turns STR text in place into the NTX numeric key text (see the top of this file).
inline void ntx_numeric_key_in_place(char* text, std::size_t size) {
  std::size_t i = 0;
  for (; i < size && text[i] == ' '; ++i) text[i] = '0';
  if (i < size && text[i] == '-') {
    text[i] = '0';
    for (std::size_t k = 0; k < size; ++k) {
      if (text[k] >= '0' && text[k] <= '9') text[k] = static_cast<char>('0' - (text[k] - '0') - 4);
    }
  }
}

// The NTX key of a number given as text (a numeric field's raw bytes, a typed
// seek value): width bytes, see above.
inline std::string ntx_numeric_key(std::string_view number_text, int width, int decimals) {
  std::string key(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
  str_of_number_text(number_text, width, decimals, key.data());
  ntx_numeric_key_in_place(key.data(), key.size());
  return key;
}

// The NTX key of an exact number, for a seek on a numeric index: the same bytes
// the index holds for a record whose field has that value.
inline std::string ntx_numeric_key(const Decimal& value, int width, int decimals) {
  return ntx_numeric_key(std::string_view(value.to_string()), width, decimals);
}

}  // namespace xb
