// The tax scales of the 2015 returns, held as the tables of the law read, and
// the functions that apply them.
//
// Income tax (IRPF). A general scale is a list of brackets in ascending order,
// each with the columns of the published tables: the base up to which it runs
// (inclusive; the last bracket has none), the quota at its lower bound, the
// lower bound and the rate. Rates are held as fractions with 5 decimals
// ("0.09500"_dec is 9.5 %), the form in which the result array keeps them. The
// quota of a base B comes from the first bracket whose upper bound is >= B:
//   quota = quota at the lower bound + ROUND((B - lower bound) x rate, 2),
// rounding halves away from zero; a base <= 0 has quota 0 and every detail 0.
// The quotas at the lower bounds are the published ones, never derived from the
// rates: where the two disagree by a cent the published figure stands.
//
//   - the state scale applies to everyone;
//   - the regional scale goes by the community code of the return: 1 to 13, 16
//     and 17 have their own (Cantabria, 6, has the brackets of the state
//     scale), Ceuta (18), Melilla (19) and non-residents (20) share one, a
//     change of residence (21) has its own, and any other code has none;
//   - the savings base has a state and a regional scale of the same kind; codes
//     20 and 21 take a heavier state one and no regional one.
//
// Wealth tax (Impuesto sobre el Patrimonio). A wealth scale is a list of
// brackets, each with its lower bound, the quota at that bound and the rate in
// percent on the rest. The base X falls in the bracket with the highest lower
// bound it reaches (X equal to a bound falls in the bracket that starts there):
//   quota = quota at the lower bound + ROUND((X - lower bound) x rate / 100, 2).
// A negative X reaches no bracket and has quota 0. Communities 1, 3, 4, 9 and 10
// have their own scale; every other code uses the general one.
//
// Nothing here fails or throws. check_scales() reports any table that breaks
// the rules above; the tests run it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xbase/num/decimal.hpp"

namespace app::calc {

// ---- Income tax ----------------------------------------------------------------------

struct IncomeBracket {
  std::optional<xb::Decimal> up_to;  // inclusive upper bound; none for the last bracket
  xb::Decimal floor_quota;           // quota at the lower bound
  xb::Decimal floor;                 // lower bound
  xb::Decimal rate;                  // fraction with 5 decimals (0.09500 is 9.5 %)
};
using IncomeScale = std::span<const IncomeBracket>;

// The quota of a base and the details of the bracket it fell in (all 0 for a
// base <= 0).
struct IncomeQuota {
  xb::Decimal quota;
  xb::Decimal floor_quota;
  xb::Decimal floor;
  xb::Decimal rate;  // fraction
};
IncomeQuota apply_income_scale(IncomeScale scale, const xb::Decimal& base);

// The state general scale (also the brackets of Cantabria's regional scale).
IncomeScale state_scale();
// The regional general scale of a community code; none outside 1-13 and 16-21.
std::optional<IncomeScale> regional_scale(int community);
// The state savings scale: the heavier one for codes 20 and 21.
IncomeScale state_savings_scale(int community);
// The regional savings scale; none for codes 20 and 21.
std::optional<IncomeScale> regional_savings_scale(int community);

// ---- Wealth tax ----------------------------------------------------------------------

struct WealthBracket {
  xb::Decimal from;          // lower bound
  xb::Decimal quota;         // quota at the lower bound
  xb::Decimal rate_percent;  // rate on the rest, in percent
};
using WealthScale = std::span<const WealthBracket>;

// The quota of a base and the lines the wealth display shows of it: the lower
// bound with its quota, the rest with its rate and its quota (all 0 for a
// negative base).
struct WealthQuota {
  xb::Decimal quota;  // floor_quota + rest_quota
  xb::Decimal floor;
  xb::Decimal floor_quota;
  xb::Decimal rest;
  xb::Decimal rate_percent;
  xb::Decimal rest_quota;
};
WealthQuota apply_wealth_scale(WealthScale scale, const xb::Decimal& base);

// The wealth scale of a community code (the general one for any code but 1, 3,
// 4, 9 and 10).
WealthScale wealth_scale(int community);

// The full wealth quota of a liquidable base when assets that only raise the
// rate are present: the scale is applied to base + those assets, and the
// average rate so found, as a fraction truncated to 4 decimals, to the base
// alone (rounded to 2 decimals). Without such assets (<= 0) it is the scale's
// quota of the base; a sum <= 0 gives 0.
xb::Decimal wealth_full_quota(WealthScale scale, const xb::Decimal& liquidable_base,
                              const xb::Decimal& rate_only_assets);

// ---- Checking the tables -------------------------------------------------------------

// Every scale above: brackets chained (each lower bound the previous upper bound,
// only the last open), ascending, first bracket from 0 with quota 0, rates above
// 0 (income rates below 1 with at most 5 decimals); for the income scales also
// each quota at a lower bound within a cent of the previous bracket run to its
// end. An empty list when all is well.
std::vector<std::string> check_scales();

}  // namespace app::calc
