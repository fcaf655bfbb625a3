// The end of the first calculation (F_ZULCALRE): whether the persons of the
// return must file (`MOBLDEC` "+"), the ordinary class forced when amounts of
// earlier years are pending (`MCLADEC` "O"), and the form pages with content
// (`A_PAGINA`, from the section flags `A_APARTADO`).
//
// Filing, unless the aggregation already said so: income of at most 1,000.00
// with general losses under 500.00 never files; business receipts always do;
// work income above 22,000.00, or above 12,000.00 with a pension or with more
// than 1,500.00 from payers other than the main one; capital income subject to
// withholding or imputed income above 1,000.00; other capital income, gains
// and subsidies above 1,600.00. Nothing sets it back to "-".
#pragma once

#include <string>

#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {

// The working totals of the aggregation that the obligation reads.
struct WorkingTotals {
  xb::Decimal business_receipts;  // MPROFESI
  xb::Decimal gross_gains;        // MGANANCIA: sections F2 and F3
  std::string pension = "-";      // MPENSION: "+" when a work item of kind 2, 3 or 4 has an amount
  int work_items = 0;             // MTRABAJOS
  xb::Decimal largest_work_item;  // MTRABAUNO
};

void obligation_class_and_pages(Session& s, const WorkingTotals& totals);

}  // namespace app::calc
