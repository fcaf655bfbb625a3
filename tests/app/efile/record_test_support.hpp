// What the tests of the form-100 records share: amounts and texts written the
// way the file writes them, and an item text built from pieces at positions.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "xbase/num/decimal.hpp"

namespace app::efile::test {

inline xb::Decimal D(const char* v) { return xb::Decimal::parse(v).value(); }

// An amount as the file writes it: 13 digits of cents, "N" + 12 when negative.
inline std::string cents(long long c) {
  std::string digits = std::to_string(c < 0 ? -c : c);
  const std::size_t width = c < 0 ? 12 : 13;
  digits.insert(0, width - digits.size(), '0');
  return c < 0 ? "N" + digits : digits;
}

// An item text of 70 characters with `pieces` at their 1-based positions.
inline std::string text_at(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string t(70, ' ');
  for (const auto& [pos, piece] : pieces) t.replace(static_cast<std::size_t>(pos - 1), piece.size(), piece);
  return t;
}

}  // namespace app::efile::test
