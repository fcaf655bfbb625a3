// The end of the liquidation as a sequence of slot formulas: the state and
// regional liquid quotas, the double taxation at each base's effective rate,
// the resulting and differential quotas, and the result in [220] after the
// family payments of section J4.
#include "app/calc/result.hpp"

#include <algorithm>

#include "app/calc/amounts.hpp"

namespace app::calc {

using namespace xb::literals;
using xb::Decimal;

namespace {

// Castilla y León: its regional deductions are capped at the regional liquid quota.
constexpr int kCastillaLeon = 8;

// The deduction for income taxed abroad or twice: `taxed` at the rate `rate`
// (percent), at most `limit`.
Decimal double_taxation(const Decimal& taxed, const Decimal& rate, const Decimal& limit) {
  return std::min((taxed * rate / 100).round(2), limit);
}

}  // namespace

void liquid_quotas_and_result(Session& s) {
  const auto L = [&s](int slot) -> Decimal& { return s.A_LIQUI[static_cast<std::size_t>(slot)]; };
  const auto DC = [&s](int i) -> const Decimal& { return s.A_DC[static_cast<std::size_t>(i)]; };
  const int community = static_cast<int>(s.MCOMUNIDAD.to_int());

  // The deductions [73], half off each quota; the state's half rounded.
  const Decimal state_half = (L(73) * "0.50"_dec).round(2);
  L(134) = positive(L(51) + L(53) - L(26) + L(55) - L(179) - state_half - (L(65) + L(61) + L(60)));
  L(133) = L(52) + L(54) - L(36) + L(56) - L(180) - (L(73) - state_half);
  if (community == kCastillaLeon && L(90) > L(133) && L(133) > 0) L(90) = L(133);
  L(90) = positive(L(90));
  L(133) = positive(L(133) - (L(89) + L(90)));
  L(74) = L(134) + L(133);

  // Double taxation, at the effective rate of each side of the base.
  L(75) = 0;
  L(140) = 0;
  const Decimal general_base = L(33) - L(118);
  if (L(50) > 0 && general_base > 0) {
    Decimal t = positive(((L(51) + L(53) - L(26) + L(52) + L(54) - L(36)) * L(74) / L(50)).round(2));
    t = (t * 100 / general_base).round(2);
    L(75) = double_taxation(DC(3), t, DC(4));
    L(140) = double_taxation(DC(24), t, DC(25));
  }
  const Decimal savings_base = L(39) - L(119);
  if (L(50) > 0 && savings_base > 0) {
    Decimal t = positive(((L(55) - L(179) + L(56) - L(180)) * L(74) / L(50)).round(2));
    t = (t * 100 / savings_base).round(2);
    L(75) += double_taxation(DC(1), t, DC(2));
  }

  // The amounts that increase the quota; the resulting and the differential quota.
  L(76) = DC(7);
  L(77) = DC(8);
  L(136) = DC(20);
  L(137) = DC(21);
  L(138) = DC(22);
  L(139) = DC(23);
  L(78) = positive(L(74) + L(136) + L(137) + L(76) + L(77) + L(138) + L(139) - L(75) - L(140) - L(112) - L(58) -
                   L(168));
  L(143) = DC(26);
  L(88) = L(78) - L(87);

  // The family payments of section J4 (paid in advance, or not yet).
  L(220) = L(88) - L(155) + L(159) - L(210) + L(211) + L(218) - L(212) + L(213) + L(219) - L(214) + L(215) -
           L(216) + L(217);
}

}  // namespace app::calc
