// The wealth-tax base of a return (F_ZULCALPA, before the scale): the persons'
// wealth items added up class by class into `A_LIQUIPAT` (24 slots in the order
// of the form: "A " urban property ... "O ", "DE" debts, "F6"), with `A_CLAVE`
// marking the classes that have items and `A_PAGINAPA` the form pages with
// content; the exempt part of the habitual dwelling (at most 300,000.00) taken
// off class "A "; the total of the assets that count (`MTOTBIE`, the exempt
// business assets and holdings left out), the taxable base (`MBASIMP`, less
// the debts), the exempt minimum of the community (`MDEDGEN`) and the
// liquidable base (`MBASLIQ`); the obligation to file (`MOBLDEC` "+") when the
// gross assets, exempt ones included, pass 2,000,000.00.
//
// The community (`MCATALAN`), the assets that only raise the rate
// (`MBIENEXTR`) and the disability that raises the Extremaduran minimum come
// from the person's record; for a child (persons 3 to 8), whose record holds no
// community, the community is the family's.
#pragma once

#include <string_view>

#include "app/shell/session.hpp"

namespace app::calc {

// The walk and the base; `item_area` as for the income tax (its third index is
// made controlling for the walk and its first again after it).
void wealth_base(Session& s, std::string_view digits, int item_area);

// What the walk found, turned into the base: the dwelling's exempt part, the
// totals, the obligation, the minimum and the liquidable base.
// `disabled_extremadura`: the disability that raises community 10's minimum.
void wealth_totals(Session& s, bool disabled_extremadura);

}  // namespace app::calc
