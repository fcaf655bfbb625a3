// The last steps of the income-tax liquidation ([n] are slots of `A_LIQUI`,
// DC[i] of `A_DC`): the deductions off the state and regional full quotas (half
// of [73] each, the state half rounded), the regional deductions, the liquid
// quota [74], the deductions for double taxation at the return's effective
// rate, the amounts that increase the quota, the resulting quota [78] (never
// below 0), the withholdings [87] off it ([88]) and the family payments of
// section J4, which leave the result of the return in [220].
#pragma once

#include "app/shell/session.hpp"

namespace app::calc {

void liquid_quotas_and_result(Session& s);

}  // namespace app::calc
