// The steps from the gross sums to the liquidable bases, each a function over
// the slots of A_LIQUI: the first calculation's taxable bases and each member's
// plan limits, then, in the full liquidation, the work-income reduction, the
// compensation of losses and the reductions taken off the general base first.
#include "app/calc/bases.hpp"

#include <algorithm>
#include <array>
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

// Professional dues and legal defence within their limits join the deductible
// expenses; the net work income before the fixed amounts into [6].
void net_work_income(Slots& L) {
  L[slot::kWorkProfessionalDues] = std::min(L[slot::kWorkProfessionalDues], kProfessionalDuesCap);
  L[slot::kWorkLegalDefence] = std::min(L[slot::kWorkLegalDefence], kLegalDefenceCap);
  L[slot::kWorkExpenses] += L[slot::kWorkProfessionalDues] + L[slot::kWorkLegalDefence];
  L[slot::kNetWorkIncome] = L[slot::kWorkMonetaryPay] + L[slot::kWorkPayInKind] +
                            L[slot::kWorkEmployerPlanContributions] + L[slot::kWorkDependencyInsurance] +
                            L[slot::kWorkProtectedAssets] - L[slot::kWorkIrregularReduction] - L[slot::kWorkExpenses];
  L[slot::kWorkLegalDefence] = 0;
}

// The amounts of `kept` within the net work income [6], in their order: the
// first that would pass it is cut to what is left, those after it go (all of
// them when there is none); then [6] loses them.
void keep_within_work_income(Slots& L, std::initializer_list<int> kept) {
  Decimal& net = L[slot::kNetWorkIncome];
  if (net <= 0) {
    for (int slot : kept) L[slot] = 0;
    return;
  }
  Decimal used;
  bool full = false;
  for (int slot : kept) {
    if (full) {
      L[slot] = 0;
      continue;
    }
    const bool passes = slot == *kept.begin() ? net <= L[slot] : net < used + L[slot];
    if (passes) {
      L[slot] = net - used;
      full = true;
    }
    used += L[slot];
  }
  net -= used;
}

// The general income balance: the net work income and the other income slots.
void income_balance(Slots& L) {
  L[slot::kGeneralIncomeBalance] = L[slot::kNetWorkIncome] + L[slot::kCapitalC2Net] + L[slot::kRealEstateImputed] +
                                   L[slot::kRealEstateNet] + L[slot::kDirectEstimationNet] + L[slot::kAttributedV5] +
                                   L[slot::kAttributedV11] + L[slot::kAttributedV15] + L[slot::kModulesNet] +
                                   L[slot::kFarmModulesNet] + L[slot::kFiscalTransparency] +
                                   L[slot::kEconomicInterestGroups] + L[slot::kImageRights] + L[slot::kTaxHavenFunds];
}

// The fixed amounts of work income within their caps, then within the net
// work income.
void work_income_amounts(Slots& L, const Decimal& disabled_expense_cap) {
  L[slot::kOtherWorkExpenses] = kOtherWorkExpenses;
  L[slot::kMobilityIncrement] = std::min(L[slot::kMobilityIncrement], kMobilityIncrease);
  L[slot::kDisabledWorkerIncrement] = std::min(L[slot::kDisabledWorkerIncrement], disabled_expense_cap);
  keep_within_work_income(L, {slot::kOtherWorkExpenses, slot::kMobilityIncrement, slot::kDisabledWorkerIncrement});
}

// The general gains balance, and with the income balance the general taxable base.
void general_taxable_base(Slots& L) {
  L[slot::kGeneralGainsBalance] =
      L[slot::kGeneralGainsF2] + L[slot::kGeneralGainsF4] + L[slot::kGeneralGainsOther] - L[slot::kGeneralLosses];
  L[slot::kGeneralTaxableBase] = L[slot::kGeneralIncomeBalance] + L[slot::kGeneralGainsBalance];
}

// The sums over the members of their plan contributions within their limits,
// each member's amount rounded.
struct PlanSums {
  Decimal protected_assets;  // A_PLAN0 and A_PLAN8
  Decimal deductible;        // A_DEDU
  Decimal disabled;          // A_PLAN9, A_PLAN2 and A_PLAN3
  Decimal spouse;            // A_PLAN5
  Decimal sportsmen;         // A_PLAN6
};

// Member k's plan contributions within their limits, added to the sums.
void member_plans(Session& s, std::size_t k, PlanSums& sums) {
  Decimal& dedu = s.A_DEDU[k];
  dedu = std::min(s.A_PLAN[k] + s.A_PLAN4[k] + s.A_PLAN1[k] + s.A_PLAN7[k], kPlanMemberLimit);
  s.A_PLAND[k] = std::min(s.A_PLAND[k], kEmployerDependencyLimit);
  dedu += s.A_PLAND[k];
  const Decimal w = s.A_TRA_REG[k] + s.A_EMP[k];
  dedu = w < 0 ? Decimal() : std::min(dedu, (w * kPlanIncomeShare).round(2));
  s.A_PLAN2[k] = std::min(s.A_PLAN2[k], kDisabledPlanLimit);
  s.A_PLAN3[k] = std::min(s.A_PLAN3[k], kDisabledFamilyPlanLimit);
  s.A_PLAN5[k] = std::min(s.A_PLAN5[k], kSpousePlanLimit);
  s.A_PLAN6[k] = w < 0 ? Decimal() : std::min(s.A_PLAN6[k], w);
  sums.protected_assets += s.A_PLAN0[k].round(2) + s.A_PLAN8[k].round(2);
  sums.deductible += dedu.round(2);
  sums.disabled += s.A_PLAN9[k].round(2) + s.A_PLAN2[k].round(2) + s.A_PLAN3[k].round(2);
  sums.spouse += s.A_PLAN5[k].round(2);
  sums.sportsmen += s.A_PLAN6[k].round(2);
}

// The plan contributions of each member within their limits, and the
// reductions they make within the limits of the return.
void plan_reductions(Session& s, Slots& L) {
  std::vector<Decimal>* members[] = {&s.A_PLAN,  &s.A_PLAN0, &s.A_PLAN1, &s.A_PLAN2,   &s.A_PLAN3, &s.A_PLAN4,
                                     &s.A_PLAN5, &s.A_PLAN6, &s.A_PLAN7, &s.A_PLAN8,   &s.A_PLAN9, &s.A_PLAND,
                                     &s.A_DEDU,  &s.A_TRA_REG, &s.A_EMP};
  std::size_t size = 1;
  for (const auto* a : members) size = std::max(size, a->size());
  for (auto* a : members) a->resize(size);
  PlanSums sums;
  for (std::size_t k = 1; k < size; ++k) member_plans(s, k, sums);
  L[slot::kProtectedAssetsReduction] = std::min(sums.protected_assets, kProtectedAssetsLimit);
  L[slot::kPlanReduction] = sums.deductible;
  L[slot::kDisabledPlanReduction] = std::min(sums.disabled, kDisabledPlanLimit);
  L[slot::kSpousePlanReduction] = sums.spouse;
  L[slot::kSportsmenReduction] = std::min(sums.sportsmen, kSportsmenPlanLimit);
}

// The savings gains balance, and the pendings of earlier years as they come in
// (before this year's compensations take from them).
void savings_gains_balance(Slots& L) {
  L[slot::kSavingsGainsBalance] = positive(L[slot::kSavingsGains] - L[slot::kSavingsLosses]);
  for (const auto& [copy, pending] : {std::pair{slot::kPendingSavingsLossesBefore, slot::kPendingSavingsLosses},
                                      {slot::kPendingSavingsLosses2Before, slot::kPendingSavingsLosses2},
                                      {slot::kPendingSavingsIncomeBefore, slot::kPendingSavingsIncome},
                                      {slot::kPendingSavingsIncome2Before, slot::kPendingSavingsIncome2},
                                      {slot::kPendingGeneralLossesBefore, slot::kPendingGeneralLosses},
                                      {slot::kPendingGeneralLosses2Before, slot::kPendingGeneralLosses2},
                                      {slot::kPendingNegativeBasesBefore, slot::kPendingNegativeBases}})
    L[copy] = L[pending];
}

// What `room` has of `wanted` (nothing when it is used up), taken off it.
Decimal take(Decimal& room, const Decimal& wanted) {
  const Decimal taken = room <= 0 ? Decimal() : std::min(wanted, room);
  room -= taken;
  return taken;
}

// One side of the savings base: the other side's negative balance within 10 %
// of this side's balance, then this side's pending amounts of earlier years.
struct SavingsSide {
  int other_negative_off;  // the slot of the other side's negative balance taken
  int pending;             // the first pending amount, left as what is taken
  int pending2;            // the second pending amount, reduced by what is taken
  int pending2_off;        // the slot of what is taken of the second
};
// The L side compensates off the gains balance, the M side off the income side.
constexpr SavingsSide kGainsSide{slot::kSavingsIncomeLossesOffGains, slot::kPendingSavingsLosses,
                                 slot::kPendingSavingsLosses2, slot::kPendingSavingsLosses2OffGains};
constexpr SavingsSide kIncomeSide{slot::kSavingsGainsLossesOffIncome, slot::kPendingSavingsIncome,
                                  slot::kPendingSavingsIncome2, slot::kPendingSavingsIncome2OffIncome};

// Compensates off `room`, this side's balance, what the other side's balance
// `other` lacks and then the side's pending amounts. Returns the room left.
Decimal compensate_side(Slots& L, Decimal room, const Decimal& other, const SavingsSide& side) {
  Decimal& off = L[side.other_negative_off];
  off = other < 0 ? -other : Decimal();
  off = room <= 0 ? Decimal() : std::min(off, (room * kSavingsLossShare).round(2));
  room -= off;
  L[side.pending] = take(room, L[side.pending]);
  L[side.pending2_off] = take(room, L[side.pending2]);
  L[side.pending2] -= L[side.pending2_off];
  return room;
}

// What is still pending of the second year's income off the gains left, and of
// its losses off the income left.
void compensate_crosswise(Slots& L, Decimal& gains, Decimal& income) {
  L[slot::kPendingSavingsIncome2OffGains] = take(gains, L[slot::kPendingSavingsIncome2]);
  L[slot::kPendingSavingsIncome2] -= L[slot::kPendingSavingsIncome2OffGains];
  L[slot::kPendingSavingsLosses2OffIncome] = take(income, L[slot::kPendingSavingsLosses2]);
  L[slot::kPendingSavingsLosses2] -= L[slot::kPendingSavingsLosses2OffIncome];
}

// The savings balances and their compensations: L on the gains side, M on
// the income side, each within 10 % of the other balance.
void savings_taxable_base(Slots& L) {
  savings_gains_balance(L);
  const Decimal income_side = L[slot::kCapitalC1Net] + L[slot::kAttributedSavingsV6] + L[slot::kAttributedSavingsV7];
  Decimal gains = compensate_side(L, L[slot::kSavingsGainsBalance], income_side, kGainsSide);
  Decimal income = compensate_side(L, income_side, L[slot::kSavingsGains] - L[slot::kSavingsLosses], kIncomeSide);
  compensate_crosswise(L, gains, income);
  L[slot::kSavingsTaxableBase] = L[slot::kSavingsGainsBalance] - L[slot::kSavingsIncomeLossesOffGains] -
                                 L[slot::kPendingSavingsLosses] - L[slot::kPendingSavingsLosses2OffGains] -
                                 L[slot::kPendingSavingsIncome2OffGains];
  if (income_side > 0)
    L[slot::kSavingsTaxableBase] += income_side - L[slot::kSavingsGainsLossesOffIncome] -
                                    L[slot::kPendingSavingsIncome] - L[slot::kPendingSavingsIncome2OffIncome] -
                                    L[slot::kPendingSavingsLosses2OffIncome];
}

// The withholdings: the paid amounts as they are, the withheld ones rounded.
void withholdings(Slots& L) {
  L[slot::kWithholdings] = L[slot::kImageRightsWithholding] + L[slot::kNonResidentQuotas] +
                           L[slot::kSavingsDirectiveWithholdings] + L[slot::kAttributedWithholdings];
  for (int withheld :
       {slot::kWorkWithholdings, slot::kCapitalWithholdings, slot::kRealEstateWithholdings, slot::kBusinessWithholdings,
        slot::kBusinessPayments, slot::kGainsWithholdings, slot::kTransparencyWithholdings})
    L[slot::kWithholdings] += L[withheld].round(2);
}

}  // namespace

void taxable_bases(Session& s, const Decimal& disabled_expense_cap) {
  Slots L{s.A_LIQUI};
  net_work_income(L);
  work_income_amounts(L, disabled_expense_cap);
  income_balance(L);
  general_taxable_base(L);
  plan_reductions(s, L);
  savings_taxable_base(L);
  withholdings(L);
}

void reduce_work_income(Session& s, const WorkIncomeFacts& facts) {
  Slots L{s.A_LIQUI};
  net_work_income(L);
  // The reduction for work income.
  const Decimal other_income = facts.stored_general_base + facts.stored_savings_base - L[slot::kNetWorkIncome];
  if (L[slot::kNetWorkIncome] > kWorkReductionEnd || other_income > kWorkReductionOtherIncome) {
    L[slot::kWorkIncomeReduction] = 0;
  } else if (L[slot::kNetWorkIncome] <= kWorkReductionFull) {
    L[slot::kWorkIncomeReduction] = kWorkReduction;
  } else {
    L[slot::kWorkIncomeReduction] =
        positive(kWorkReduction - ((L[slot::kNetWorkIncome] - kWorkReductionFull) * kWorkReductionSlope).round(2));
  }
  // The alternative mobility increment, or the mobility amount, whichever is larger.
  if (facts.mobility_units > 0) L[slot::kAlternativeMobility] = L[slot::kWorkIncomeReduction];
  L[slot::kOtherWorkExpenses] = kOtherWorkExpenses;
  L[slot::kMobilityIncrement] = std::min(L[slot::kMobilityIncrement], kMobilityIncrease);
  if (L[slot::kAlternativeMobility] >= L[slot::kMobilityIncrement]) {
    L[slot::kMobilityIncrement] = 0;
  } else {
    L[slot::kAlternativeMobility] = 0;
  }
  L[slot::kDisabledWorkerIncrement] = std::min(L[slot::kDisabledWorkerIncrement], facts.disabled_expense_cap);
  keep_within_work_income(L, {slot::kOtherWorkExpenses, slot::kMobilityIncrement, slot::kDisabledWorkerIncrement,
                              slot::kWorkIncomeReduction, slot::kAlternativeMobility});
  // The general income balance from the final net work income: taking the
  // reduction and the increment off a balance that already lost the mobility
  // amount would take a mobility amount twice when [156] was the one dropped.
  income_balance(L);
}

void compensate_losses(Session& s) {
  Slots L{s.A_LIQUI};
  // Losses of earlier years against the gains balance: [145] first, then [146].
  Decimal gains = positive(L[slot::kGeneralGainsBalance]);
  L[slot::kPendingLossesOffGains] = 0;
  for (int pending : {slot::kPendingGeneralLosses, slot::kPendingGeneralLosses2}) {
    if (gains <= 0) break;
    const Decimal taken = std::min(L[pending], gains);
    L[slot::kPendingLossesOffGains] += taken;
    L[pending] -= taken;
    gains -= taken;
  }
  // A negative gains balance, then losses of earlier years, against the income
  // balance, within a quarter of it.
  Decimal income = positive(L[slot::kGeneralIncomeBalance]);
  const Decimal quarter = (L[slot::kGeneralIncomeBalance] * kIncomeLossShare).round(2);
  const Decimal gains_balance =
      L[slot::kGeneralGainsF2] + L[slot::kGeneralGainsF4] + L[slot::kGeneralGainsOther] - L[slot::kGeneralLosses];
  L[slot::kNegativeGainsOffIncome] = gains_balance < 0 ? -gains_balance : Decimal();
  L[slot::kNegativeGainsOffIncome] =
      income <= 0 ? Decimal() : positive(std::min({L[slot::kNegativeGainsOffIncome], income, quarter}));
  income -= L[slot::kNegativeGainsOffIncome];
  L[slot::kPendingLossesOffIncome] =
      income <= 0
          ? Decimal()
          : positive(std::min({L[slot::kPendingGeneralLosses], income, quarter - L[slot::kNegativeGainsOffIncome]}));
  L[slot::kPendingGeneralLosses] -= L[slot::kPendingLossesOffIncome];
  L[slot::kGeneralGainsBalance] = positive(L[slot::kGeneralGainsBalance]);
  L[slot::kGeneralTaxableBase] = L[slot::kGeneralGainsBalance] - L[slot::kPendingLossesOffGains] +
                                 L[slot::kGeneralIncomeBalance] - L[slot::kNegativeGainsOffIncome] -
                                 L[slot::kPendingLossesOffIncome];
}

void liquidable_bases(Session& s, const PlanReductions& plans) {
  Slots L{s.A_LIQUI};
  const bool calc = plans.as_calculated;
  // The reductions in their order (the eighth is always 0).
  std::array<Decimal, 8> general{L[slot::kJointReduction],
                                 calc ? L[slot::kPlanReduction] : plans.stored_contributions,
                                 calc ? L[slot::kSpousePlanReduction] : Decimal(),
                                 calc ? L[slot::kDisabledPlanReduction] : Decimal(),
                                 calc ? L[slot::kProtectedAssetsReduction] : Decimal(),
                                 L[slot::kJ2Contributions],
                                 calc ? L[slot::kSportsmenReduction] : plans.stored_other,
                                 Decimal()};
  std::array<Decimal, 8> savings = general;
  Decimal room = positive(L[slot::kGeneralTaxableBase]);
  for (std::size_t i = 0; i < general.size(); ++i) {
    general[i] = std::min(general[i], room);
    room -= general[i];
    savings[i] -= general[i];
  }
  room = positive(L[slot::kSavingsTaxableBase]);
  for (Decimal& r : savings) {
    r = std::min(r, room);
    room -= r;
  }
  L[slot::kJointReductionApplied] = general[0];
  L[slot::kPlanReduction] = general[1];
  L[slot::kSpousePlanReduction] = general[2];
  L[slot::kDisabledPlanReduction] = general[3];
  L[slot::kProtectedAssetsReduction] = general[4];
  L[slot::kJ2ReductionApplied] = general[5];
  L[slot::kSportsmenReduction] = general[6];
  L[slot::kJointReductionSavings] = savings[0];
  L[slot::kJ2ReductionSavings] = savings[5];
  // The liquidable bases and the negative bases of earlier years.
  L[slot::kGeneralLiquidableBase] = L[slot::kGeneralTaxableBase] - L[slot::kJointReductionApplied] -
                                    L[slot::kPlanReduction] - L[slot::kSpousePlanReduction] -
                                    L[slot::kDisabledPlanReduction] - L[slot::kProtectedAssetsReduction] -
                                    L[slot::kJ2ReductionApplied] - L[slot::kSportsmenReduction];
  L[slot::kSavingsLiquidableBase] =
      L[slot::kSavingsTaxableBase] - L[slot::kJointReductionSavings] - L[slot::kJ2ReductionSavings];
  L[slot::kPendingNegativeBases] = L[slot::kGeneralLiquidableBase] <= 0
                                       ? Decimal()
                                       : std::min(L[slot::kPendingNegativeBases], L[slot::kGeneralLiquidableBase]);
  // The minimums each base absorbs, the general base first.
  const Decimal state = L[slot::kPersonalMinimumState] + L[slot::kDescendantsMinimumState] +
                        L[slot::kAscendantsMinimumState] + L[slot::kDisabilityMinimumState];
  const Decimal regional = L[slot::kPersonalMinimumRegional] + L[slot::kDescendantsMinimumRegional] +
                           L[slot::kAscendantsMinimumRegional] + L[slot::kDisabilityMinimumRegional];
  const Decimal general_room = L[slot::kGeneralLiquidableBase] - L[slot::kPendingNegativeBases];
  L[slot::kGeneralMinimumState] = general_room <= 0 ? Decimal() : std::min(state, general_room);
  L[slot::kGeneralMinimumRegional] = general_room <= 0 ? Decimal() : std::min(regional, general_room);
  L[slot::kSavingsMinimumState] =
      L[slot::kSavingsLiquidableBase] <= 0
          ? Decimal()
          : std::min(state - L[slot::kGeneralMinimumState], L[slot::kSavingsLiquidableBase]);
  L[slot::kSavingsMinimumRegional] =
      L[slot::kSavingsLiquidableBase] <= 0
          ? Decimal()
          : std::min(regional - L[slot::kGeneralMinimumRegional], L[slot::kSavingsLiquidableBase]);
}

}  // namespace app::calc
