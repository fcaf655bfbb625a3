#include "xbase/num/decimal.hpp"
// Placeholder until the arithmetic lands.
namespace xb {
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  return a.mantissa() <=> b.mantissa();
}
}  // namespace xb
