// The deductions off the income-tax quota (the phase-out bases, each
// community's count of regional amounts, the donations, the investment and
// incentive limits, with the year's figures of data/tax_parameters.hpp),
// applied in the liquidation's order; where deductions share a limit, each
// takes what those before it left.
#include "app/calc/deductions.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/calc/amounts.hpp"
#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;
using namespace tax_year;  // the year's figures (data/tax_parameters.hpp)

namespace {

// ---- The deductions that phase out with the taxable bases --------------------------------
// Columns: slot, OD index of the base, the figures (data/tax_parameters.hpp).
struct PhaseOut {
  int slot;
  int base;
  tax_year::PhaseOutFigures figures;
};
constexpr PhaseOut kPhaseOuts[] = {
    {slot::kRentDeduction, 6, kRentPhaseOut},
    {slot::kWorks2010Deduction, 7, kOd7PhaseOut},
    {slot::kWorks2011Deduction, 8, kOd8PhaseOut},
};

// ---- Regional deductions: how many DA amounts each community has ----------------------------
struct RegionalAmounts {
  int community;
  int amounts;
};
constexpr RegionalAmounts kRegionalAmounts[] = {
    {1, 15}, {2, 18}, {3, 15},  {4, 11},  {5, 16},  {6, 9},  {7, 14}, {8, 20},
    {9, 11}, {10, 12}, {11, 13}, {12, 11}, {13, 8}, {16, 5}, {17, 26},
};
constexpr int kFirstRegionalAmount = 17;  // OD index of DA V1

constexpr int kRaiseBalance = 61;

Decimal at_rate(const Decimal& amount, const Decimal& rate) { return (amount * rate).round(2); }

// A deduction of `rate` on `base` whose maximum shrinks as `b` grows.
Decimal phase_out(const tax_year::PhaseOutFigures& p, const Decimal& base, const Decimal& b) {
  if (b >= p.to) return 0;
  const Decimal lost = positive(b - p.from) * p.slope;
  const Decimal ceiling = p.ceiling - lost;
  if (base > p.ceiling - lost.round(2)) return positive(at_rate(ceiling, p.rate));
  return positive(at_rate(base, p.rate));
}

// A donation group's quota on `used` (its base within the limit): the tranche
// rate on the first 150.00, `rate` on the rest.
Decimal donation(const Decimal& used, const Decimal& tranche_rate, const Decimal& rate) {
  return at_rate(std::min(used, kDonationTranche), tranche_rate / 100) +
         at_rate(positive(used - kDonationTranche), rate / 100);
}

// The balances of `order` applied in turn while their total stays within `limit`.
void apply_within(Slots& sdo, Slots& apl, const std::vector<int>& order, const Decimal& limit) {
  Decimal used;
  for (int i : order) {
    apl[i] = std::min(sdo[i], limit - used);
    used += apl[i];
  }
}

// `head`, then `first` to `last`, then `tail`.
std::vector<int> indexes(std::vector<int> head, int first, int last, std::initializer_list<int> tail = {}) {
  for (int i = first; i <= last; ++i) head.push_back(i);
  head.insert(head.end(), tail);
  return head;
}

// The regional deductions of the community: the sum of its DA amounts.
void regional_deductions(Slots& L, Slots& OD, int community) {
  L[slot::kRegionalDeductions] = 0;
  for (const RegionalAmounts& r : kRegionalAmounts)
    if (r.community == community)
      for (int i = 0; i < r.amounts; ++i) L[slot::kRegionalDeductions] += OD[kFirstRegionalAmount + i].round(2);
}

// [62] within 10 % of the liquidable bases.
void heritage_deduction(Slots& L, Slots& OD, const Decimal& liquidable) {
  const Decimal general_limit = positive(at_rate(liquidable, kDeductionBaseShare));
  L[slot::kHeritageDeduction] = at_rate(std::min(OD[9], general_limit), kOd9Rate);
}

// Donations: the first group within 15 %, the second within what the first
// left of 10 %. Returns what is left of the 10 %.
Decimal donation_deductions(Slots& L, Slots& OD, const Decimal& liquidable) {
  Decimal room = positive(at_rate(liquidable, kFirstDonationBaseShare));
  Decimal used = std::min(OD[12], room);
  L[slot::kPriorityDonationsDeduction] =
      donation(used, kFirstDonationTrancheRate,
               OD[14] == kFirstDonationRepeatedRate ? kFirstDonationRepeatedRate : kFirstDonationRate);
  room = positive(at_rate(liquidable, kDeductionBaseShare) - used);
  used = std::min(OD[13], room);
  L[slot::kDonationsDeduction] =
      donation(used, kSecondDonationTrancheRate,
               OD[15] == kSecondDonationRepeatedRate ? kSecondDonationRepeatedRate : kSecondDonationRate);
  room -= used;
  return room;
}

// OD[11] within 600.00, then [49] and [115] within what the donations left.
void party_and_other_donations(Slots& L, Slots& OD, Decimal room) {
  OD[11] = std::min(OD[11], kPartyBaseCap);
  room = positive(room);
  Decimal used = std::min(OD[11], room);
  L[slot::kPartyDeduction] += at_rate(used, kPartyRate);
  room -= used;
  used = std::min(OD[10], room);
  L[slot::kOtherDonationsDeduction] += at_rate(used, kOd10Rate);
}

// The full quota; DC[6] at half its average rate.
void full_quota(Slots& L, Slots& DC, const Decimal& liquidable) {
  L[slot::kFullQuota] = L[slot::kAnnuitiesQuotaState] + L[slot::kGeneralQuotaState] - L[slot::kMinimumQuotaState] +
                        L[slot::kAnnuitiesQuotaRegional] + L[slot::kGeneralQuotaRegional] -
                        L[slot::kMinimumQuotaRegional] + L[slot::kSavingsQuotaState] -
                        L[slot::kSavingsMinimumQuotaState] + L[slot::kSavingsQuotaRegional] -
                        L[slot::kSavingsMinimumQuotaRegional];
  L[slot::kCeutaMelillaDeduction] =
      liquidable > 0 ? (DC[6] * L[slot::kFullQuota] / liquidable / 2).round(2) : Decimal();
}

// The investments: the dwelling's adaptation, the dwelling's three within
// their shared cap, the new company.
void investment_deductions(Slots& L, Slots& OD) {
  L[slot::kDwellingAdaptationDeduction] = at_rate(std::min(OD[1], kOd1Cap), kOd1Rate);
  Decimal shared = kDwellingSharedCap;
  for (const auto& [deduction, base] : {std::pair{slot::kDwellingFinancedDeduction, 2},
                                        {slot::kDwellingPurchaseDeduction, 3},
                                        {slot::kDwellingBuildingDeduction, 4}}) {
    const Decimal used = std::min(OD[base], shared);
    L[deduction] = at_rate(used, kDwellingRate);
    shared -= used;
  }
  L[slot::kNewCompanyDeduction] = positive(at_rate(std::min(OD[5], kNewCompanyCap), kNewCompanyRate));
  L[slot::kQuotaSubtracted] = 0;
}

// The form pages these deductions fill.
void mark_deduction_pages(Session& s) {
  Slots L{s.A_LIQUI};
  if (L[slot::kCeutaMelillaDeduction] > 0) s.A_PAGINA[18] = 1;
  if (L[slot::kRegionalDeductionsUnfilled] != 0 || L[slot::kRegionalDeductions] != 0) {
    if (s.MCLADEC == "O") s.A_PAGINA[20] = 1;
    if (s.MCLADEC == "S") s.A_PAGINA[7] = 1;
  }
}

// Complementary data at the average rates: DC[13] at `average_rate` (within a
// share of DC[15]'s quota), DC[14] at half the rate left.
void average_rate_deductions(Slots& L, Slots& DC, const Decimal& average_rate, const Decimal& liquidable) {
  L[slot::kAverageRateDeduction] = 0;
  if (average_rate > 0 && DC[13] > 0 && DC[15] > 0 && liquidable > 0)
    L[slot::kAverageRateDeduction] = std::min(at_rate(DC[13], average_rate / 100),
                                              (DC[15] * L[slot::kFullQuota] / liquidable * kDc15Share).round(2));
  L[slot::kHalfAverageRateDeduction] =
      liquidable > 0
          ? (DC[14] * (L[slot::kFullQuota] - L[slot::kAverageRateDeduction]) / liquidable / 2).round(2)
          : Decimal();
}

// The quota left after the investments (QL) and after all the deductions so far (QD).
struct QuotaLeft {
  Decimal after_investments;
  Decimal after_all;
};

// The deductions so far into [73], and the quota each stage leaves.
QuotaLeft deductions_so_far(Slots& L) {
  L[slot::kSplitDeductions] = L[slot::kDwellingFinancedDeduction] + L[slot::kDwellingPurchaseDeduction] +
                              L[slot::kDwellingBuildingDeduction] + L[slot::kDwellingAdaptationDeduction];
  const Decimal ql = positive(L[slot::kFullQuota] - L[slot::kSplitDeductions]);
  L[slot::kSplitDeductions] += L[slot::kPriorityDonationsDeduction] + L[slot::kDonationsDeduction] +
                               L[slot::kOtherDonationsDeduction] + L[slot::kPartyDeduction];
  L[slot::kSplitDeductions] += L[slot::kHeritageDeduction];
  L[slot::kSplitDeductions] += L[slot::kCeutaMelillaDeduction];
  L[slot::kSplitDeductions] +=
      L[slot::kAverageRateDeduction].round(2) + L[slot::kHalfAverageRateDeduction].round(2);
  return {ql, L[slot::kFullQuota] - L[slot::kSplitDeductions]};
}

// Business incentives, the first limit: shares of QL.
void incentives_within_shares(Slots& SDO, Slots& APL, const Decimal& ql) {
  const Decimal share = SDO[kRaiseBalance] > ql * kIncentiveRaiseTrigger ? kIncentiveRaisedShare : kIncentiveShare;
  apply_within(SDO, APL, indexes({1, 2}, 4, 45), at_rate(ql, share));
  apply_within(SDO, APL, {46, 47, 49, 50, 51}, at_rate(ql, kM5Share));
  apply_within(SDO, APL, {52}, at_rate(ql, kM5LastShare));
  APL[3] = SDO[3];
  APL[48] = SDO[48];
}

// The second limit: the quota left (QD), in the order of the form.
void incentives_within_quota(Slots& APL, Decimal qd) {
  for (int i : indexes({1, 46, 2, 47}, 4, 38, {49, 50, 51, 52, 3, 48})) {
    qd = positive(qd);
    APL[i] = std::min(APL[i], qd);
    qd -= APL[i];
  }
}

// The incentives applied, and the rest of [73].
void incentives_applied(Slots& L, Slots& APL) {
  L[slot::kIncentivesApplied] = 0;
  for (int i = 1; i <= 38; ++i) L[slot::kIncentivesApplied] += APL[i].round(2);
  L[slot::kM5Applied] = 0;
  for (int i = 46; i <= 52; ++i) L[slot::kM5Applied] += APL[i].round(2);
  L[slot::kSplitDeductions] += L[slot::kIncentivesApplied].round(2) + L[slot::kM5Applied].round(2);
  L[slot::kSplitDeductions] += L[slot::kRentDeduction] + L[slot::kM4Deduction];
}

}  // namespace

void phase_out_deductions(Session& s) {
  Slots L{s.A_LIQUI};
  Slots OD{s.A_OD_BASE};
  const Decimal b = L[slot::kGeneralTaxableBase] + L[slot::kSavingsTaxableBase];
  for (const PhaseOut& p : kPhaseOuts) L[p.slot] = phase_out(p.figures, OD[p.base], b);
}

void quota_deductions(Session& s) {
  Slots L{s.A_LIQUI};
  Slots OD{s.A_OD_BASE};
  Slots DC{s.A_DC};
  Slots SDO{s.A_DED_SDO};
  Slots APL{s.A_DED_APL};
  const Decimal liquidable = L[slot::kGeneralLiquidableBase] + L[slot::kSavingsLiquidableBase];
  regional_deductions(L, OD, static_cast<int>(s.MCOMUNIDAD.to_int()));
  heritage_deduction(L, OD, liquidable);
  party_and_other_donations(L, OD, donation_deductions(L, OD, liquidable));
  full_quota(L, DC, liquidable);
  investment_deductions(L, OD);
  mark_deduction_pages(s);
  average_rate_deductions(L, DC, s.MTIPMEDC, liquidable);
  const QuotaLeft left = deductions_so_far(L);
  incentives_within_shares(SDO, APL, left.after_investments);
  incentives_within_quota(APL, left.after_all);
  incentives_applied(L, APL);
}

}  // namespace app::calc
