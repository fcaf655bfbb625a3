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
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;
using namespace tax_year;  // the year's figures (data/tax_parameters.hpp)

namespace {

// Professional dues and legal defence within their limits join the deductible
// expenses; the net work income before the fixed amounts into [6].
void net_work_income(Slots& L) {
  L[6] = std::min(L[6], kProfessionalDuesCap);
  L[7] = std::min(L[7], kLegalDefenceCap);
  L[5] += L[6] + L[7];
  L[6] = L[1] + L[2] + L[3] + L[167] + L[166] - L[4] - L[5];
  L[7] = 0;
}

// The amounts of `kept` within the net work income [6], in their order: the
// first that would pass it is cut to what is left, those after it go (all of
// them when there is none); then [6] loses them.
void keep_within_work_income(Slots& L, std::initializer_list<int> kept) {
  if (L[6] <= 0) {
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
    const bool passes = slot == *kept.begin() ? L[6] <= L[slot] : L[6] < used + L[slot];
    if (passes) {
      L[slot] = L[6] - used;
      full = true;
    }
    used += L[slot];
  }
  L[6] -= used;
}

// The general income balance: the net work income and the other income slots.
void income_balance(Slots& L) {
  L[25] = L[6] + L[13] + L[101] + L[103] + L[15] + L[16] + L[17] + L[18] + L[20] + L[22] + L[23] + L[120] +
          L[111] + L[114];
}

}  // namespace

void taxable_bases(Session& s, const Decimal& disabled_expense_cap) {
  Slots L{s.A_LIQUI};
  net_work_income(L);
  L[153] = kOtherWorkExpenses;
  L[156] = std::min(L[156], kMobilityIncrease);
  L[47] = std::min(L[47], disabled_expense_cap);
  keep_within_work_income(L, {153, 156, 47});
  income_balance(L);
  L[27] = L[91] + L[92] + L[182] - L[94];
  L[28] = L[25] + L[27];

  // The plan contributions of each member within their limits.
  std::vector<Decimal>* members[] = {&s.A_PLAN,  &s.A_PLAN0, &s.A_PLAN1, &s.A_PLAN2,   &s.A_PLAN3, &s.A_PLAN4,
                                     &s.A_PLAN5, &s.A_PLAN6, &s.A_PLAN7, &s.A_PLAN8,   &s.A_PLAN9, &s.A_PLAND,
                                     &s.A_DEDU,  &s.A_TRA_REG, &s.A_EMP};
  std::size_t size = 1;
  for (const auto* a : members) size = std::max(size, a->size());
  for (auto* a : members) a->resize(size);
  Decimal sum0_8, sum_dedu, sum9_2_3, sum5, sum6;
  for (std::size_t k = 1; k < size; ++k) {
    Decimal& dedu = s.A_DEDU[k];
    dedu = std::min(s.A_PLAN[k] + s.A_PLAN4[k] + s.A_PLAN1[k] + s.A_PLAN7[k], kPlanMemberLimit);
    s.A_PLAND[k] = std::min(s.A_PLAND[k], kSpousePlanLimit);
    dedu += s.A_PLAND[k];
    const Decimal w = s.A_TRA_REG[k] + s.A_EMP[k];
    dedu = w < 0 ? Decimal() : std::min(dedu, (w * kPlanIncomeShare).round(2));
    s.A_PLAN2[k] = std::min(s.A_PLAN2[k], kDisabledPlanLimit);
    s.A_PLAN3[k] = std::min(s.A_PLAN3[k], kDisabledFamilyPlanLimit);
    s.A_PLAN5[k] = std::min(s.A_PLAN5[k], kSportsPlanLimit);
    s.A_PLAN6[k] = w < 0 ? Decimal() : std::min(s.A_PLAN6[k], w);
    sum0_8 += s.A_PLAN0[k].round(2) + s.A_PLAN8[k].round(2);
    sum_dedu += dedu.round(2);
    sum9_2_3 += s.A_PLAN9[k].round(2) + s.A_PLAN2[k].round(2) + s.A_PLAN3[k].round(2);
    sum5 += s.A_PLAN5[k].round(2);
    sum6 += s.A_PLAN6[k].round(2);
  }
  L[165] = std::min(sum0_8, kDependencyLimit);
  L[30] = sum_dedu;
  L[31] = std::min(sum9_2_3, kDisabledPlanLimit);
  L[148] = sum5;
  L[149] = std::min(sum6, kDisabledPlanLimit);

  // The savings balances and their compensations: L on the gains side, M on
  // the income side, each within 10 % of the other balance.
  L[35] = positive(L[93] - L[95]);
  for (const auto& [copy, slot] : {std::pair{203, 147}, {204, 185}, {205, 174}, {206, 186}, {207, 145},
                                    {208, 146}, {209, 150}})
    L[copy] = L[slot];
  const Decimal income_side = L[11] + L[161] + L[183];
  Decimal gains = L[35];
  const auto take = [](Decimal& room, const Decimal& wanted) {
    const Decimal taken = room <= 0 ? Decimal() : std::min(wanted, room);
    room -= taken;
    return taken;
  };
  L[184] = income_side < 0 ? -income_side : Decimal();
  L[184] = gains <= 0 ? Decimal() : std::min(L[184], (gains * kSavingsLossShare).round(2));
  gains -= L[184];
  L[147] = take(gains, L[147]);
  L[187] = take(gains, L[185]);
  L[185] -= L[187];
  Decimal income = income_side;
  const Decimal gains_balance = L[93] - L[95];
  L[192] = gains_balance < 0 ? -gains_balance : Decimal();
  L[192] = income <= 0 ? Decimal() : std::min(L[192], (income * kSavingsLossShare).round(2));
  income -= L[192];
  L[174] = take(income, L[174]);
  L[188] = take(income, L[186]);
  L[186] -= L[188];
  L[189] = take(gains, L[186]);
  L[186] -= L[189];
  L[190] = take(income, L[185]);
  L[185] -= L[190];
  L[37] = L[35] - L[184] - L[147] - L[187] - L[189];
  if (income_side > 0) L[37] += income_side - L[192] - L[174] - L[188] - L[190];

  // Withholdings.
  L[87] = L[113] + L[151] + L[171] + L[160];
  for (int slot = 79; slot <= 85; ++slot) L[87] += L[slot].round(2);
}

void reduce_work_income(Session& s, const WorkIncomeFacts& facts) {
  Slots L{s.A_LIQUI};
  net_work_income(L);
  // The reduction for work income.
  const Decimal other_income = facts.stored_general_base + facts.stored_savings_base - L[6];
  if (L[6] > kWorkReductionEnd || other_income > kWorkReductionOtherIncome) {
    L[7] = 0;
  } else if (L[6] <= kWorkReductionFull) {
    L[7] = kWorkReduction;
  } else {
    L[7] = positive(kWorkReduction - ((L[6] - kWorkReductionFull) * kWorkReductionSlope).round(2));
  }
  // The alternative mobility increment, or the mobility amount, whichever is larger.
  if (facts.mobility_units > 0) L[157] = L[7];
  L[153] = kOtherWorkExpenses;
  L[156] = std::min(L[156], kMobilityIncrease);
  if (L[157] >= L[156]) {
    L[156] = 0;
  } else {
    L[157] = 0;
  }
  L[47] = std::min(L[47], facts.disabled_expense_cap);
  keep_within_work_income(L, {153, 156, 47, 7, 157});
  // The general income balance from the final net work income: taking the
  // reduction and the increment off a balance that already lost the mobility
  // amount would take a mobility amount twice when [156] was the one dropped.
  income_balance(L);
}

void compensate_losses(Session& s) {
  Slots L{s.A_LIQUI};
  // Losses of earlier years against the gains balance: [145] first, then [146].
  Decimal gains = positive(L[27]);
  L[197] = 0;
  for (int pending : {145, 146}) {
    if (gains <= 0) break;
    const Decimal taken = std::min(L[pending], gains);
    L[197] += taken;
    L[pending] -= taken;
    gains -= taken;
  }
  // A negative gains balance, then losses of earlier years, against the income
  // balance, within a quarter of it.
  Decimal income = positive(L[25]);
  const Decimal quarter = (L[25] * kIncomeLossShare).round(2);
  const Decimal gains_balance = L[91] + L[92] + L[182] - L[94];
  L[199] = gains_balance < 0 ? -gains_balance : Decimal();
  L[199] = income <= 0 ? Decimal() : positive(std::min({L[199], income, quarter}));
  income -= L[199];
  L[198] = income <= 0 ? Decimal() : positive(std::min({L[145], income, quarter - L[199]}));
  L[145] -= L[198];
  L[27] = positive(L[27]);
  L[28] = L[27] - L[197] + L[25] - L[199] - L[198];
}

void liquidable_bases(Session& s, const PlanReductions& plans) {
  Slots L{s.A_LIQUI};
  const bool calc = plans.as_calculated;
  // The reductions in their order (the eighth is always 0).
  std::array<Decimal, 8> general{L[42], calc ? L[30] : plans.stored_contributions, calc ? L[148] : Decimal(),
                                 calc ? L[31] : Decimal(), calc ? L[165] : Decimal(), L[32],
                                 calc ? L[149] : plans.stored_other, Decimal()};
  std::array<Decimal, 8> savings = general;
  Decimal room = positive(L[28]);
  for (std::size_t i = 0; i < general.size(); ++i) {
    general[i] = std::min(general[i], room);
    room -= general[i];
    savings[i] -= general[i];
  }
  room = positive(L[37]);
  for (Decimal& r : savings) {
    r = std::min(r, room);
    room -= r;
  }
  L[29] = general[0];
  L[30] = general[1];
  L[148] = general[2];
  L[31] = general[3];
  L[165] = general[4];
  L[169] = general[5];
  L[149] = general[6];
  L[38] = savings[0];
  L[170] = savings[5];
  // The liquidable bases and the negative bases of earlier years.
  L[33] = L[28] - L[29] - L[30] - L[148] - L[31] - L[165] - L[169] - L[149];
  L[39] = L[37] - L[38] - L[170];
  L[150] = L[33] <= 0 ? Decimal() : std::min(L[150], L[33]);
  // The minimums each base absorbs, the general base first.
  const Decimal state = L[40] + L[41] + L[44] + L[45];
  const Decimal regional = L[43] + L[176] + L[201] + L[202];
  const Decimal general_room = L[33] - L[150];
  L[118] = general_room <= 0 ? Decimal() : std::min(state, general_room);
  L[177] = general_room <= 0 ? Decimal() : std::min(regional, general_room);
  L[119] = L[39] <= 0 ? Decimal() : std::min(state - L[118], L[39]);
  L[178] = L[39] <= 0 ? Decimal() : std::min(regional - L[177], L[39]);
}

}  // namespace app::calc
