// The entry points of the tax calculation. They read the family table (area 5)
// and the return-item table and write only the Session's result arrays and
// variables: no screen, no lock, no table write. Results hold until the next
// call of any of them.
//
// Income tax, always as a pair with the same persons and item area:
//   F_ZULCALRE (digits, area): clears `A_LIQUI` and adds up the items into the
//     gross amounts, bases, limited plan reductions, withholdings, section and
//     page flags, `A_DC` and the per-member arrays; decides `MOBLDEC` and
//     `MCLADEC` (only ever to "+" and "O": the caller sets "-" and "O" or "S"
//     before). `MTIPMEDA`, `MTIPMEDB`, `MTIPMEDC` become 0. Leaves area 5
//     selected on the record of the last person of the digits.
//   F_CALCUDED (digits, area, plans, joint): completes the liquidation up to the
//     result [220] from what F_ZULCALRE left and from the fields the first
//     finishing stored on the return's record (the family record of a joint
//     return, else the person's): the minimums, the work-income reduction, the
//     compensations, the liquidable bases, the quotas, the deductions, the
//     result. Sets `MCOMUNIDAD` (the family's region, the spouse's record's when
//     the digits begin with "2") and `MPART`. Leaves area 5 selected on the
//     return's record.
//   The result that callers store and show is [220] - [143].
//
// Wealth tax:
//   F_ZULCALPA (digits, area): the classes, the base and the full quota
//     `MCUOINT`; `MOBLDEC` "+" when the return must be filed. Leaves area 5
//     selected on the record of the last person of the digits.
//   F_PATINGRE (person): the tax to pay `MCUOING` of one person from `MBASLIQ`,
//     `MCUOINT`, `MBASIMP` (as F_ZULCALPA left them, or as the caller set them
//     from the stored fields) and `MCATALAN`. Leaves area 5 on the person's
//     record.
//   F_CUOPATRI (mode, community): the scale on `MBASLIQ` + `MBIENEXTR` into
//     `MCUOINT`; mode 2 also hands the bracket to the wealth display's page.
//
// Both read the wealth-tax obligation type `MDECLAEXT` from the family record.
//
// `digits`: "1" to "8" for one person's return, or the persons of a joint one
// ("12", "1345"), never "0": the couple's common items (person 0) come in at
// half for persons 1 and 2 when the family's persons (`MMENUDECLA`) begin with
// "0". `area`: the work area of the return-item table (3 this year's, 6 last
// year's). Before a call `MNUMERO`, `MREGISLIS` and `MMENUDECLA` name the family.
#pragma once

#include <string_view>

#include "app/calc/wealth_quota.hpp"
#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {

// Where F_CALCUDED takes the plan reductions from: as F_ZULCALRE limited them
// ("SI": the display, the filing preparation), or as finishing stored them on
// the return's record (`REDULIM` as one amount and `REDULIQ`; "NO": finishing).
enum class PlanSource { kCalculated, kStored };

bool F_ZULCALRE(Session& s, std::string_view digits, int area = kAreaRenta);
void F_CALCUDED(Session& s, std::string_view digits, int area, PlanSource plans, bool joint);
bool F_ZULCALPA(Session& s, std::string_view digits, int area = kAreaRenta);
bool F_PATINGRE(Session& s, std::string_view person);
bool F_CUOPATRI(Session& s, int mode, const xb::Decimal& community, WealthQuotaPage* page = nullptr);

}  // namespace app::calc
