// From the gross sums to the liquidable bases of the income tax ([n] are slots
// of `A_LIQUI`):
//
//   - taxable_bases (the first calculation, F_ZULCALRE, after its walk): the net
//     work income with the fixed amounts kept within it, the general income
//     and gains balances and the general taxable base [28], the limits of the
//     plan contributions of each member (per-member arrays) and their totals,
//     the savings taxable base [37] with its compensations, the withholdings
//     [87];
//
// and, as the full liquidation (F_CALCUDED) takes them after the minimums:
//
//   - reduce_work_income: the net work income [6] again from its parts, the
//     reduction for work income [7] and the alternative mobility increment
//     [157], the fixed amounts ([153] 2,000.00, the mobility amount [156], the
//     disabled worker's amount [47]) kept within the net work income, and the
//     general income balance [25] from the final net work income and the other
//     income slots;
//   - compensate_losses: pending losses of earlier years ([145], [146]) against
//     the gains balance [27] and the income balance [25], a negative gains
//     balance against the income balance, within 25 % of it; the general
//     taxable base [28];
//   - liquidable_bases: seven reductions in a fixed order against the general
//     taxable base, what is left of them against the savings taxable base [37];
//     the liquidable bases [33] and [39], the pending negative bases [150] and
//     the parts of the state and regional minimums each base absorbs ([118],
//     [177] the general one, [119], [178] the savings one).
#pragma once

#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {

// `disabled_expense_cap`: the aggregation's ceiling of the disabled workers'
// expenses (0, 3,500.00 or 7,750.00).
void taxable_bases(Session& s, const xb::Decimal& disabled_expense_cap);

// What the aggregation and the return's stored record give the work-income step.
struct WorkIncomeFacts {
  xb::Decimal stored_general_base;   // BASEGEN of the return's record
  xb::Decimal stored_savings_base;   // BASEESP of the return's record
  xb::Decimal mobility_units;        // A V16 of the last scope walked (> 0: the alternative increment applies)
  xb::Decimal disabled_expense_cap;  // 0, 3,500.00 or 7,750.00, by the workers' disability
};
void reduce_work_income(Session& s, const WorkIncomeFacts& facts);

void compensate_losses(Session& s);

// Where the plan reductions come from: as the first calculation limited them
// (in `A_LIQUI`), or as finishing stored them on the return's record, the four
// contribution reductions as one amount.
struct PlanReductions {
  bool as_calculated = true;
  xb::Decimal stored_contributions;  // REDULIM
  xb::Decimal stored_other;          // REDULIQ
};
void liquidable_bases(Session& s, const PlanReductions& plans);

}  // namespace app::calc
