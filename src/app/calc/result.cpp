// The end of the liquidation as a sequence of slot formulas: the state and
// regional liquid quotas, the double taxation at each base's effective rate,
// the resulting and differential quotas, and the result in [220] after the
// family payments of section J4.
#include "app/calc/result.hpp"

#include <algorithm>

#include "app/calc/amounts.hpp"
#include "app/data/result_slots.hpp"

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
  const Decimal state_half = (L(slot::kSplitDeductions) * "0.50"_dec).round(2);
  L(slot::kLiquidQuotaState) =
      positive(L(slot::kAnnuitiesQuotaState) + L(slot::kGeneralQuotaState) - L(slot::kMinimumQuotaState) +
               L(slot::kSavingsQuotaState) - L(slot::kSavingsMinimumQuotaState) - state_half -
               (L(slot::kWorks2010Deduction) + L(slot::kWorks2011Deduction) + L(slot::kNewCompanyDeduction)));
  L(slot::kLiquidQuotaRegional) = L(slot::kAnnuitiesQuotaRegional) + L(slot::kGeneralQuotaRegional) -
                                  L(slot::kMinimumQuotaRegional) + L(slot::kSavingsQuotaRegional) -
                                  L(slot::kSavingsMinimumQuotaRegional) - (L(slot::kSplitDeductions) - state_half);
  if (community == kCastillaLeon && L(slot::kRegionalDeductions) > L(slot::kLiquidQuotaRegional) &&
      L(slot::kLiquidQuotaRegional) > 0)
    L(slot::kRegionalDeductions) = L(slot::kLiquidQuotaRegional);
  L(slot::kRegionalDeductions) = positive(L(slot::kRegionalDeductions));
  L(slot::kLiquidQuotaRegional) =
      positive(L(slot::kLiquidQuotaRegional) - (L(slot::kRegionalDeductionsUnfilled) + L(slot::kRegionalDeductions)));
  L(slot::kLiquidQuota) = L(slot::kLiquidQuotaState) + L(slot::kLiquidQuotaRegional);

  // Double taxation, at the effective rate of each side of the base.
  L(slot::kDoubleTaxation) = 0;
  L(slot::kTransparencyDoubleTaxation) = 0;
  const Decimal general_base = L(slot::kGeneralLiquidableBase) - L(slot::kGeneralMinimumState);
  if (L(slot::kFullQuota) > 0 && general_base > 0) {
    Decimal t =
        positive(((L(slot::kAnnuitiesQuotaState) + L(slot::kGeneralQuotaState) - L(slot::kMinimumQuotaState) +
                   L(slot::kAnnuitiesQuotaRegional) + L(slot::kGeneralQuotaRegional) - L(slot::kMinimumQuotaRegional)) *
                  L(slot::kLiquidQuota) / L(slot::kFullQuota))
                     .round(2));
    t = (t * 100 / general_base).round(2);
    L(slot::kDoubleTaxation) = double_taxation(DC(3), t, DC(4));
    L(slot::kTransparencyDoubleTaxation) = double_taxation(DC(24), t, DC(25));
  }
  const Decimal savings_base = L(slot::kSavingsLiquidableBase) - L(slot::kSavingsMinimumState);
  if (L(slot::kFullQuota) > 0 && savings_base > 0) {
    Decimal t = positive(((L(slot::kSavingsQuotaState) - L(slot::kSavingsMinimumQuotaState) +
                           L(slot::kSavingsQuotaRegional) - L(slot::kSavingsMinimumQuotaRegional)) *
                          L(slot::kLiquidQuota) / L(slot::kFullQuota))
                             .round(2));
    t = (t * 100 / savings_base).round(2);
    L(slot::kDoubleTaxation) += double_taxation(DC(1), t, DC(2));
  }

  // The amounts that increase the quota; the resulting and the differential quota.
  L(slot::kLostDeductionsSplit1) = DC(7);
  L(slot::kLostDeductionsSplit2) = DC(8);
  L(slot::kLostDeductionsState1) = DC(20);
  L(slot::kLostDeductionsState2) = DC(21);
  L(slot::kLostDeductionsRegional1) = DC(22);
  L(slot::kLostDeductionsRegional2) = DC(23);
  L(slot::kResultingQuota) =
      positive(L(slot::kLiquidQuota) + L(slot::kLostDeductionsState1) + L(slot::kLostDeductionsState2) +
               L(slot::kLostDeductionsSplit1) + L(slot::kLostDeductionsSplit2) + L(slot::kLostDeductionsRegional1) +
               L(slot::kLostDeductionsRegional2) - L(slot::kDoubleTaxation) - L(slot::kTransparencyDoubleTaxation) -
               L(slot::kImageRightsDoubleTaxation) - L(slot::kQuotaSubtracted) - L(slot::kCapitalCompensation));
  L(slot::kPreviousResult) = DC(26);
  L(slot::kQuotaLessWithholdings) = L(slot::kResultingQuota) - L(slot::kWithholdings);

  // The family payments of section J4 (paid in advance, or not yet).
  L(slot::kResult) = L(slot::kQuotaLessWithholdings) - L(slot::kFamilyPaid1) + L(slot::kFamilyOwed1) -
                     L(slot::kFamilyPaid4) + L(slot::kFamilyOwed4) + L(slot::kFamilyMore4) - L(slot::kFamilyPaid5) +
                     L(slot::kFamilyOwed5) + L(slot::kFamilyMore5) - L(slot::kFamilyPaid23) + L(slot::kFamilyOwed23) -
                     L(slot::kFamilyPaid6) + L(slot::kFamilyOwed6);
}

}  // namespace app::calc
