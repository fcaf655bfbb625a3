// The items of the persons of an income-tax return added up section by
// section ([n] are slots of `A_LIQUI`):
//
//   - aggregate_income (the first calculation, F_ZULCALRE): every section of
//     every scope, run by run (the items of one section), into the gross
//     amounts, withholdings, balances and pending amounts of earlier years, the
//     section flags `A_APARTADO`, the complementary data `A_DC` and the
//     per-member arrays (plan contributions, the net work and business income
//     each member's plan limit is measured on); it forces the ordinary class
//     and the obligation to file for the sections that need them, and keeps
//     the working totals the obligation is decided on;
//   - aggregate_for_liquidation (the full liquidation, F_CALCUDED): the work
//     income again without limits per run, the mobility and disability
//     amounts, and the sections the liquidation needs in other forms: the
//     deduction bases `A_OD_BASE`, the business-incentive balances `A_DED_SDO`,
//     the complementary data, section J4's family payments.
//
// Each item adds ROUND(multiplier × amount, 2) of each amount it gives; tests
// on an amount look at the stored value.
#pragma once

#include <string_view>

#include "app/calc/obligation.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {

struct IncomeWalkTotals {
  WorkingTotals obligation;        // MPROFESI, MGANANCIA, MPENSION, MTRABAJOS, MTRABAUNO
  xb::Decimal disabled_expense_cap;  // M_ASISMAX: 0, 3,500.00 or 7,750.00
  xb::Decimal mobility_units;        // M_MOVI: A V16 of the last scope walked
};

// `digits`: the persons of the return; `item_area`: the work area of the
// return-item table, its first index controlling. The per-member arrays are
// sized to the digits and start from 0; `A_LIQUI`, `A_APARTADO` and `A_DC` are
// added to as they stand.
IncomeWalkTotals aggregate_income(Session& s, std::string_view digits, int item_area);

// Adds to `A_LIQUI`, `A_OD_BASE`, `A_DED_SDO` and `A_DC` as they stand.
IncomeWalkTotals aggregate_for_liquidation(Session& s, std::string_view digits, int item_area);

}  // namespace app::calc
