// The full quotas: the child annuities, the rest of the general base and the
// minimum each put through the state scale and the community's regional one
// into their slots, the savings base likewise through the savings scales, and
// the average rates worked out from the quotas.
#include "app/calc/quotas.hpp"

#include <algorithm>
#include <optional>

#include "app/calc/amounts.hpp"
#include "app/calc/scales.hpp"
#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;

namespace {

// A base through a scale: the quota into slot `quota`, and where a slot is
// given (not 0) the bracket's quota at its lower bound, the lower bound and the
// rate. A base <= 0 writes 0 into every slot given.
void through(Slots& L, IncomeScale scale, const Decimal& base, int quota, int floor_quota, int floor, int rate) {
  const IncomeQuota q = apply_income_scale(scale, base);
  L[quota] = q.quota;
  if (floor_quota > 0) L[floor_quota] = q.floor_quota;
  if (floor > 0) L[floor] = q.floor;
  if (rate > 0) L[rate] = q.rate;
}

// INT(x × 10000 / base) / 100: a share of `base` in percent, cut to 2 decimals.
Decimal average_rate(const Decimal& quota, const Decimal& base) { return (quota * 10000 / base).trunc(0) / 100; }

// What goes through the general scales: the child annuities, the rest of the
// base, and the minimum added to the minimum's base.
struct ScaleBases {
  Decimal annuities;
  Decimal rest;
  Decimal extra_minimum;
};

// Child annuities smaller than the base go through the scales apart.
ScaleBases scale_bases(Slots& L) {
  const bool split = L[slot::kGeneralBaseOnScale] > 0 && L[slot::kGeneralBaseOnScale] > L[slot::kChildAnnuities] &&
                     L[slot::kChildAnnuities] > 0;
  const Decimal annuities = split ? L[slot::kChildAnnuities] : Decimal();
  Decimal rest = split ? L[slot::kGeneralBaseOnScale] - L[slot::kChildAnnuities] : L[slot::kGeneralBaseOnScale];
  if (L[slot::kExemptIncome] > 0) rest += L[slot::kExemptIncome];
  const Decimal extra_minimum = split ? tax_year::kChildAnnuityMinimum : Decimal();
  return {annuities, rest, extra_minimum};
}

// The state scale; [96] ends with the lower bound of the rest's bracket.
void state_quotas(Slots& L, const ScaleBases& b) {
  through(L, state_scale(), b.annuities, slot::kAnnuitiesQuotaState, slot::kStateBracketQuota,
          slot::kStateBracket2Floor, slot::kStateBracketRate);
  through(L, state_scale(), b.rest, slot::kGeneralQuotaState, slot::kStateBracket2Quota, slot::kStateBracket2Floor,
          slot::kStateBracket2Rate);
  through(L, state_scale(), L[slot::kGeneralMinimumState] + b.extra_minimum, slot::kMinimumQuotaState, 0, 0, 0);
}

// The regional scale of the community, where it has one; its slots 0 elsewhere.
void regional_quotas(Slots& L, const ScaleBases& b, int community) {
  if (const std::optional<IncomeScale> regional = regional_scale(community)) {
    through(L, *regional, b.annuities, slot::kAnnuitiesQuotaRegional, slot::kRegionalBracketQuota, 0,
            slot::kRegionalBracketRate);
    through(L, *regional, b.rest, slot::kGeneralQuotaRegional, slot::kRegionalBracket2Quota,
            slot::kRegionalBracket2Floor, slot::kRegionalBracket2Rate);
    through(L, *regional, L[slot::kGeneralMinimumRegional] + b.extra_minimum, slot::kMinimumQuotaRegional, 0, 0, 0);
  } else {
    for (int cleared : {slot::kAnnuitiesQuotaRegional, slot::kRegionalBracketQuota, slot::kRegionalBracketRate,
                        slot::kGeneralQuotaRegional, slot::kRegionalBracket2Quota, slot::kRegionalBracket2Floor,
                        slot::kRegionalBracket2Rate, slot::kMinimumQuotaRegional})
      L[cleared] = 0;
  }
}

// The quota of a minimum is at most the quota of the base.
void minimums_within_quotas(Slots& L) {
  L[slot::kMinimumQuotaState] =
      std::min(L[slot::kMinimumQuotaState], L[slot::kAnnuitiesQuotaState] + L[slot::kGeneralQuotaState]);
  L[slot::kMinimumQuotaRegional] =
      std::min(L[slot::kMinimumQuotaRegional], L[slot::kAnnuitiesQuotaRegional] + L[slot::kGeneralQuotaRegional]);
}

// Non-residents and changes of residence: one quota, the state's.
void state_quotas_only(Slots& L) {
  L[slot::kAnnuitiesQuotaState] += L[slot::kAnnuitiesQuotaRegional];
  L[slot::kAnnuitiesQuotaRegional] = 0;
  L[slot::kGeneralQuotaState] += L[slot::kGeneralQuotaRegional];
  L[slot::kGeneralQuotaRegional] = 0;
  L[slot::kMinimumQuotaState] += L[slot::kMinimumQuotaRegional];
  L[slot::kMinimumQuotaRegional] = 0;
}

// Exempt income that only raises the rate: the average rate of the enlarged
// base (a fraction cut to 4 decimals) applied to the base alone.
void exempt_income_rate(Slots& L) {
  const Decimal enlarged = L[slot::kGeneralBaseOnScale] + L[slot::kExemptIncome];
  if (enlarged <= 0) {
    for (int cleared : {slot::kAnnuitiesQuotaState, slot::kAnnuitiesQuotaRegional, slot::kGeneralQuotaState,
                        slot::kGeneralQuotaRegional, slot::kMinimumQuotaState, slot::kMinimumQuotaRegional,
                        slot::kSavingsMinimumQuotaState, slot::kSavingsMinimumQuotaRegional})
      L[cleared] = 0;
    return;
  }
  L[slot::kGeneralQuotaState] =
      L[slot::kAnnuitiesQuotaState] + L[slot::kGeneralQuotaState] - L[slot::kMinimumQuotaState];
  L[slot::kGeneralQuotaRegional] =
      L[slot::kAnnuitiesQuotaRegional] + L[slot::kGeneralQuotaRegional] - L[slot::kMinimumQuotaRegional];
  for (int cleared : {slot::kAnnuitiesQuotaState, slot::kAnnuitiesQuotaRegional, slot::kMinimumQuotaState,
                      slot::kMinimumQuotaRegional})
    L[cleared] = 0;
  L[slot::kGeneralQuotaState] =
      (L[slot::kGeneralBaseOnScale] * ((L[slot::kGeneralQuotaState] * 10000 / enlarged).trunc(0) / 10000)).round(2);
  L[slot::kGeneralQuotaRegional] =
      (L[slot::kGeneralBaseOnScale] * ((L[slot::kGeneralQuotaRegional] * 10000 / enlarged).trunc(0) / 10000)).round(2);
}

// The average rates: the state's, the region's and the two together.
void average_rates(Session& s, Slots& L) {
  if (L[slot::kGeneralBaseOnScale] > 0) {
    s.MTIPMEDA = average_rate(L[slot::kAnnuitiesQuotaState] + L[slot::kGeneralQuotaState] - L[slot::kMinimumQuotaState],
                              L[slot::kGeneralBaseOnScale]);
    s.MTIPMEDB =
        average_rate(L[slot::kAnnuitiesQuotaRegional] + L[slot::kGeneralQuotaRegional] - L[slot::kMinimumQuotaRegional],
                     L[slot::kGeneralBaseOnScale]);
    s.MTIPMEDC = average_rate(L[slot::kAnnuitiesQuotaState] + L[slot::kGeneralQuotaState] +
                                  L[slot::kAnnuitiesQuotaRegional] + L[slot::kGeneralQuotaRegional] -
                                  L[slot::kMinimumQuotaState] - L[slot::kMinimumQuotaRegional],
                              L[slot::kGeneralBaseOnScale]);
  } else {
    s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = 0;
  }
}

// The savings base and its minimum through the savings scales.
void savings_quotas(Slots& L, int community) {
  const IncomeScale state_savings = state_savings_scale(community);
  L[slot::kSavingsQuotaState] = apply_income_scale(state_savings, L[slot::kSavingsLiquidableBase]).quota;
  L[slot::kSavingsMinimumQuotaState] = apply_income_scale(state_savings, L[slot::kSavingsMinimumState]).quota;
  const std::optional<IncomeScale> regional_savings = regional_savings_scale(community);
  L[slot::kSavingsQuotaRegional] =
      regional_savings ? apply_income_scale(*regional_savings, L[slot::kSavingsLiquidableBase]).quota : Decimal();
  L[slot::kSavingsMinimumQuotaRegional] =
      regional_savings ? apply_income_scale(*regional_savings, L[slot::kSavingsMinimumRegional]).quota : Decimal();
}

}  // namespace

void full_quotas(Session& s) {
  Slots L{s.A_LIQUI};
  const int community = static_cast<int>(s.MCOMUNIDAD.to_int());
  const ScaleBases bases = scale_bases(L);
  state_quotas(L, bases);
  regional_quotas(L, bases, community);
  minimums_within_quotas(L);
  if (community == 20 || community == 21) state_quotas_only(L);
  if (L[slot::kExemptIncome] > 0) exempt_income_rate(L);
  average_rates(s, L);
  savings_quotas(L, community);
}

}  // namespace app::calc
