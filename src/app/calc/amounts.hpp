// Small pieces every step of the calculation uses: the slots of a result array
// by their numbers, and an amount never below 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "xbase/num/decimal.hpp"

namespace app::calc {

// A 1-based result array (`A_LIQUI`) addressed by slot number: L[28].
struct Slots {
  std::vector<xb::Decimal>& array;
  xb::Decimal& operator[](int slot) { return array[static_cast<std::size_t>(slot)]; }
};

inline xb::Decimal positive(const xb::Decimal& d) { return std::max(d, xb::Decimal()); }

}  // namespace app::calc
