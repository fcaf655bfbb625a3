// The pages of the income-tax display, as page tables (page_table.hpp), one
// group of form pages per source file, its templates in data/rentexto-vis-N.txt
// (N the group's place below; the page index "RO" is in data/rentexto-vis.txt).
// The display finds a page by its code among all the groups (income_display.hpp:
// income_page); every code of the page prompts has its page.
//
//   identification_pages()       "1 " identification, "3 " work and capital income, "4 " real estate
//   activity_pages()             "5 " to "8 ": activities and entities under income attribution
//   imputation_and_gain_pages()  "9 " to "11": imputations, gains and losses, their integration
//   base_pages()                 "12", "13": the bases and their reductions
//   quota_pages()                "14" to "16": minimums, quotas, the result
//   deduction_pages()            "18" to "21": the deductions
//   liquidation_summary_pages()  "L1" to "L3": the summary of the liquidation
#pragma once

#include <vector>

#include "app/display/page_table.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {

std::vector<PageDef> identification_pages();
std::vector<PageDef> activity_pages();
std::vector<PageDef> imputation_and_gain_pages();
std::vector<PageDef> base_pages();
std::vector<PageDef> quota_pages();
std::vector<PageDef> deduction_pages();
std::vector<PageDef> liquidation_summary_pages();

// Figures of the quota pages that the summary of the liquidation shows too,
// state and regional: the quotas of the general base less the quota of the
// minimum; those of the savings base less the quota of the minimum it absorbs;
// the liquid quotas with the increments for deductions lost (DC V20 and V21 to
// the state, V22 and V23 to the region, V7 and V8 split in halves, the state's
// half rounded to cents).
xb::Decimal state_general_quota(const PageContext& c);
xb::Decimal regional_general_quota(const PageContext& c);
xb::Decimal state_savings_quota(const PageContext& c);
xb::Decimal regional_savings_quota(const PageContext& c);
xb::Decimal state_increased_quota(const PageContext& c);
xb::Decimal regional_increased_quota(const PageContext& c);

}  // namespace app::display
