// The wealth tax to pay of one person (F_PATINGRE): from the full quota
// `MCUOINT` on the liquidable base `MBASLIQ`, the tax paid abroad and the bonus
// for assets in Ceuta and Melilla come off; the joint limit of income tax and
// wealth tax (the two quotas together at most 60 % of the income-tax base, the
// wealth quota cut by at most 80 %) applies, on the person's own figures or, for
// an income-tax return finished as joint, on the family's; then the regional
// bonuses of communities 3, 9, 12 and 17 (`MCATALAN`). Sets the wealth result
// variables of the Session, `MCUOING` the tax to pay, and `MOBLDEC` "+" when
// there is tax to pay (never back to "-").
#pragma once

#include <string>

#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {

// What the family table holds for the calculation: the person's record and,
// for a joint income-tax return, the family's stored sums.
struct WealthStored {
  // The person's record.
  xb::Decimal tax_abroad;          // CUOTAEXT
  xb::Decimal base_abroad;         // BASEEXT
  xb::Decimal base_ceuta_melilla;  // BASECEU
  xb::Decimal income_added;        // PATDIVIR: added to the income-tax base for the limit
  xb::Decimal catalan_assets;      // BIENCAT: entitled to the bonus of communities 9 and 3
  xb::Decimal valencian_assets;    // BIENVAL: entitled to the bonus of community 17
  xb::Decimal savings_base;        // BASAHORRO: left out of the limit
  xb::Decimal savings_quota;       // CUOAHORRO
  xb::Decimal base_excluded;       // BASENO: part of the wealth base left out of the limit
  xb::Decimal income_quota;        // PATCUOTR: income-tax quota stored by finishing
  xb::Decimal income_base;         // PATGENER: income-tax base stored by finishing
  // The family record.
  std::string income_return = " ";        // ELEDECLAR: " " pending, "C" finished as joint, ...
  xb::Decimal family_income_quota;        // PATCUOTR
  xb::Decimal family_income_base;         // PATGENER
  xb::Decimal family_wealth_base;         // BASEPAT
  xb::Decimal family_wealth_quota;        // CUOTAPAT
  xb::Decimal family_base_excluded;       // BASENO summed over the family record and its members' records
};

void wealth_tax_to_pay(Session& s, const WealthStored& stored);

}  // namespace app::calc
