// The full quotas: the child annuities, the rest of the general base and the
// minimum each put through the state scale and the community's regional one
// into their slots, the savings base likewise through the savings scales, and
// the average rates worked out from the quotas.
#include "app/calc/quotas.hpp"

#include <algorithm>
#include <optional>

#include "app/calc/scales.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;

namespace {

// A base through a scale: the quota into slot `quota`, and where a slot is
// given (not 0) the bracket's quota at its lower bound, the lower bound and the
// rate. A base <= 0 writes 0 into every slot given.
void through(std::vector<Decimal>& liqui, IncomeScale scale, const Decimal& base, int quota, int floor_quota,
             int floor, int rate) {
  const IncomeQuota q = apply_income_scale(scale, base);
  liqui[static_cast<std::size_t>(quota)] = q.quota;
  if (floor_quota > 0) liqui[static_cast<std::size_t>(floor_quota)] = q.floor_quota;
  if (floor > 0) liqui[static_cast<std::size_t>(floor)] = q.floor;
  if (rate > 0) liqui[static_cast<std::size_t>(rate)] = q.rate;
}

// INT(x × 10000 / base) / 100: a share of `base` in percent, cut to 2 decimals.
Decimal average_rate(const Decimal& quota, const Decimal& base) { return (quota * 10000 / base).trunc(0) / 100; }

}  // namespace

void full_quotas(Session& s) {
  std::vector<Decimal>& L = s.A_LIQUI;
  const auto at = [&L](int slot) -> Decimal& { return L[static_cast<std::size_t>(slot)]; };
  const int community = static_cast<int>(s.MCOMUNIDAD.to_int());

  // Child annuities smaller than the base go through the scales apart.
  const bool split = at(34) > 0 && at(34) > at(24) && at(24) > 0;
  const Decimal annuities = split ? at(24) : Decimal();
  Decimal rest = split ? at(34) - at(24) : at(34);
  if (at(105) > 0) rest += at(105);
  const Decimal extra_minimum = split ? tax_year::kChildAnnuityMinimum : Decimal();

  // The state scale; [96] ends with the lower bound of the rest's bracket.
  through(L, state_scale(), annuities, 51, 97, 96, 99);
  through(L, state_scale(), rest, 53, 107, 96, 109);
  through(L, state_scale(), at(118) + extra_minimum, 26, 0, 0, 0);

  // The regional scale of the community, where it has one.
  if (const std::optional<IncomeScale> regional = regional_scale(community)) {
    through(L, *regional, annuities, 52, 98, 0, 100);
    through(L, *regional, rest, 54, 108, 106, 110);
    through(L, *regional, at(177) + extra_minimum, 36, 0, 0, 0);
  } else {
    for (int slot : {52, 98, 100, 54, 108, 106, 110, 36}) at(slot) = 0;
  }

  // The quota of a minimum is at most the quota of the base.
  at(26) = std::min(at(26), at(51) + at(53));
  at(36) = std::min(at(36), at(52) + at(54));

  // Non-residents and changes of residence: one quota, the state's.
  if (community == 20 || community == 21) {
    at(51) += at(52);
    at(52) = 0;
    at(53) += at(54);
    at(54) = 0;
    at(26) += at(36);
    at(36) = 0;
  }

  // Exempt income that only raises the rate: the average rate of the enlarged
  // base (a fraction cut to 4 decimals) applied to the base alone.
  if (at(105) > 0) {
    const Decimal enlarged = at(34) + at(105);
    if (enlarged <= 0) {
      for (int slot : {51, 52, 53, 54, 26, 36, 179, 180}) at(slot) = 0;
    } else {
      at(53) = at(51) + at(53) - at(26);
      at(54) = at(52) + at(54) - at(36);
      for (int slot : {51, 52, 26, 36}) at(slot) = 0;
      at(53) = (at(34) * ((at(53) * 10000 / enlarged).trunc(0) / 10000)).round(2);
      at(54) = (at(34) * ((at(54) * 10000 / enlarged).trunc(0) / 10000)).round(2);
    }
  }

  // The average rates.
  if (at(34) > 0) {
    s.MTIPMEDA = average_rate(at(51) + at(53) - at(26), at(34));
    s.MTIPMEDB = average_rate(at(52) + at(54) - at(36), at(34));
    s.MTIPMEDC = average_rate(at(51) + at(53) + at(52) + at(54) - at(26) - at(36), at(34));
  } else {
    s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = 0;
  }

  // The savings base and its minimum through the savings scales.
  const IncomeScale state_savings = state_savings_scale(community);
  at(55) = apply_income_scale(state_savings, at(39)).quota;
  at(179) = apply_income_scale(state_savings, at(119)).quota;
  const std::optional<IncomeScale> regional_savings = regional_savings_scale(community);
  at(56) = regional_savings ? apply_income_scale(*regional_savings, at(39)).quota : Decimal();
  at(180) = regional_savings ? apply_income_scale(*regional_savings, at(178)).quota : Decimal();
}

}  // namespace app::calc
