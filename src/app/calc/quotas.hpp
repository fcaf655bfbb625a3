// The full quotas of the income tax (F_CUOTAGEN): the general liquidable base
// and its minimum through the state scale and the regional scale of the
// community, the savings base and its minimum through the savings scales.
//
// Reads, of `A_LIQUI`: [24] child annuities paid by court decision, [34] the
// general base subject to the scale, [105] exempt income that only raises the
// rate, [118] and [177] the state and regional minimum applied to the general
// base, [39] the savings liquidable base, [119] and [178] the state and
// regional minimum applied to it; and `MCOMUNIDAD`. Writes the quotas [26],
// [36], [51] to [56], [179], [180], the scale details [96] to [100] and [106]
// to [110], and the average rates `MTIPMEDA`, `MTIPMEDB`, `MTIPMEDC`.
//
//   1. Child annuities smaller than the base ([24] > 0, [34] > [24]) go through
//      the scales apart from the rest, and the minimum then counts 1,980.00
//      more; exempt income [105] joins the rest.
//   2. The state scale: the annuities into [51] (bracket quota [97], bracket
//      [96], rate [99]), the rest into [53] ([107], [96], [109]), the minimum
//      into [26].
//   3. The regional scale of the community (none outside 1-13 and 16-21): the
//      annuities into [52] ([98], rate [100]), the rest into [54] ([108], [106],
//      [110]), the minimum into [36].
//   4. The quota of a minimum is at most that of the base. Codes 20 and 21 add
//      the regional quotas to the state ones.
//   5. With exempt income, the quota of the enlarged base becomes an average
//      rate (a fraction cut to 4 decimals) applied to [34] alone.
//   6. The average rates, in percent cut to 2 decimals (0 without a base).
//   7. The savings scales: the state one on [39] into [55] and on [119] into
//      [179]; the regional one on [39] into [56] and on [178] into [180].
#pragma once

#include "app/shell/session.hpp"

namespace app::calc {

void full_quotas(Session& s);

}  // namespace app::calc
