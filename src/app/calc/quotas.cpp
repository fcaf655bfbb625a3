// The full quotas: the child annuities, the rest of the general base and the
// minimum each put through the state scale and the community's regional one
// into their slots, the savings base likewise through the savings scales, and
// the average rates worked out from the quotas.
#include "app/calc/quotas.hpp"

#include <algorithm>
#include <optional>

#include "app/calc/scales.hpp"
#include "app/data/result_slots.hpp"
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
  const bool split = at(slot::kGeneralBaseOnScale) > 0 && at(slot::kGeneralBaseOnScale) > at(slot::kChildAnnuities) &&
                     at(slot::kChildAnnuities) > 0;
  const Decimal annuities = split ? at(slot::kChildAnnuities) : Decimal();
  Decimal rest = split ? at(slot::kGeneralBaseOnScale) - at(slot::kChildAnnuities) : at(slot::kGeneralBaseOnScale);
  if (at(slot::kExemptIncome) > 0) rest += at(slot::kExemptIncome);
  const Decimal extra_minimum = split ? tax_year::kChildAnnuityMinimum : Decimal();

  // The state scale; [96] ends with the lower bound of the rest's bracket.
  through(L, state_scale(), annuities, slot::kAnnuitiesQuotaState, slot::kStateBracketQuota, slot::kStateBracket2Floor,
          slot::kStateBracketRate);
  through(L, state_scale(), rest, slot::kGeneralQuotaState, slot::kStateBracket2Quota, slot::kStateBracket2Floor,
          slot::kStateBracket2Rate);
  through(L, state_scale(), at(slot::kGeneralMinimumState) + extra_minimum, slot::kMinimumQuotaState, 0, 0, 0);

  // The regional scale of the community, where it has one.
  if (const std::optional<IncomeScale> regional = regional_scale(community)) {
    through(L, *regional, annuities, slot::kAnnuitiesQuotaRegional, slot::kRegionalBracketQuota, 0,
            slot::kRegionalBracketRate);
    through(L, *regional, rest, slot::kGeneralQuotaRegional, slot::kRegionalBracket2Quota, slot::kRegionalBracket2Floor,
            slot::kRegionalBracket2Rate);
    through(L, *regional, at(slot::kGeneralMinimumRegional) + extra_minimum, slot::kMinimumQuotaRegional, 0, 0, 0);
  } else {
    for (int cleared : {slot::kAnnuitiesQuotaRegional, slot::kRegionalBracketQuota, slot::kRegionalBracketRate,
                        slot::kGeneralQuotaRegional, slot::kRegionalBracket2Quota, slot::kRegionalBracket2Floor,
                        slot::kRegionalBracket2Rate, slot::kMinimumQuotaRegional})
      at(cleared) = 0;
  }

  // The quota of a minimum is at most the quota of the base.
  at(slot::kMinimumQuotaState) =
      std::min(at(slot::kMinimumQuotaState), at(slot::kAnnuitiesQuotaState) + at(slot::kGeneralQuotaState));
  at(slot::kMinimumQuotaRegional) =
      std::min(at(slot::kMinimumQuotaRegional), at(slot::kAnnuitiesQuotaRegional) + at(slot::kGeneralQuotaRegional));

  // Non-residents and changes of residence: one quota, the state's.
  if (community == 20 || community == 21) {
    at(slot::kAnnuitiesQuotaState) += at(slot::kAnnuitiesQuotaRegional);
    at(slot::kAnnuitiesQuotaRegional) = 0;
    at(slot::kGeneralQuotaState) += at(slot::kGeneralQuotaRegional);
    at(slot::kGeneralQuotaRegional) = 0;
    at(slot::kMinimumQuotaState) += at(slot::kMinimumQuotaRegional);
    at(slot::kMinimumQuotaRegional) = 0;
  }

  // Exempt income that only raises the rate: the average rate of the enlarged
  // base (a fraction cut to 4 decimals) applied to the base alone.
  if (at(slot::kExemptIncome) > 0) {
    const Decimal enlarged = at(slot::kGeneralBaseOnScale) + at(slot::kExemptIncome);
    if (enlarged <= 0) {
      for (int cleared : {slot::kAnnuitiesQuotaState, slot::kAnnuitiesQuotaRegional, slot::kGeneralQuotaState,
                          slot::kGeneralQuotaRegional, slot::kMinimumQuotaState, slot::kMinimumQuotaRegional,
                          slot::kSavingsMinimumQuotaState, slot::kSavingsMinimumQuotaRegional})
        at(cleared) = 0;
    } else {
      at(slot::kGeneralQuotaState) =
          at(slot::kAnnuitiesQuotaState) + at(slot::kGeneralQuotaState) - at(slot::kMinimumQuotaState);
      at(slot::kGeneralQuotaRegional) =
          at(slot::kAnnuitiesQuotaRegional) + at(slot::kGeneralQuotaRegional) - at(slot::kMinimumQuotaRegional);
      for (int cleared : {slot::kAnnuitiesQuotaState, slot::kAnnuitiesQuotaRegional, slot::kMinimumQuotaState,
                          slot::kMinimumQuotaRegional})
        at(cleared) = 0;
      at(slot::kGeneralQuotaState) =
          (at(slot::kGeneralBaseOnScale) * ((at(slot::kGeneralQuotaState) * 10000 / enlarged).trunc(0) / 10000))
              .round(2);
      at(slot::kGeneralQuotaRegional) =
          (at(slot::kGeneralBaseOnScale) * ((at(slot::kGeneralQuotaRegional) * 10000 / enlarged).trunc(0) / 10000))
              .round(2);
    }
  }

  // The average rates.
  if (at(slot::kGeneralBaseOnScale) > 0) {
    s.MTIPMEDA =
        average_rate(at(slot::kAnnuitiesQuotaState) + at(slot::kGeneralQuotaState) - at(slot::kMinimumQuotaState),
                     at(slot::kGeneralBaseOnScale));
    s.MTIPMEDB = average_rate(
        at(slot::kAnnuitiesQuotaRegional) + at(slot::kGeneralQuotaRegional) - at(slot::kMinimumQuotaRegional),
        at(slot::kGeneralBaseOnScale));
    s.MTIPMEDC = average_rate(at(slot::kAnnuitiesQuotaState) + at(slot::kGeneralQuotaState) +
                                  at(slot::kAnnuitiesQuotaRegional) + at(slot::kGeneralQuotaRegional) -
                                  at(slot::kMinimumQuotaState) - at(slot::kMinimumQuotaRegional),
                              at(slot::kGeneralBaseOnScale));
  } else {
    s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = 0;
  }

  // The savings base and its minimum through the savings scales.
  const IncomeScale state_savings = state_savings_scale(community);
  at(slot::kSavingsQuotaState) = apply_income_scale(state_savings, at(slot::kSavingsLiquidableBase)).quota;
  at(slot::kSavingsMinimumQuotaState) = apply_income_scale(state_savings, at(slot::kSavingsMinimumState)).quota;
  const std::optional<IncomeScale> regional_savings = regional_savings_scale(community);
  at(slot::kSavingsQuotaRegional) =
      regional_savings ? apply_income_scale(*regional_savings, at(slot::kSavingsLiquidableBase)).quota : Decimal();
  at(slot::kSavingsMinimumQuotaRegional) =
      regional_savings ? apply_income_scale(*regional_savings, at(slot::kSavingsMinimumRegional)).quota : Decimal();
}

}  // namespace app::calc
