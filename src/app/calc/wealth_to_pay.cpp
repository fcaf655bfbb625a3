// The wealth tax to pay of one person, from the full quota and the stored
// figures gathered by the caller: the tax paid abroad, the Ceuta and Melilla
// bonus, the joint limit with the income tax on the person's or the family's
// figures, then the regional bonuses.
#include "app/calc/wealth_to_pay.hpp"

#include <algorithm>

#include "app/calc/amounts.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;

namespace {

// A share `part / whole` of `amount`, rounded; 0 when there is no whole.
Decimal share(const Decimal& part, const Decimal& amount, const Decimal& whole) {
  return whole > 0 ? (part * amount / whole).round(2) : Decimal();
}

// The bonus on the assets entitled to it: their share of the quota, at `rate`,
// never above `rate` of the quota.
Decimal bonus(const Decimal& assets, const Decimal& taxable_base, const Decimal& quota, const Decimal& rate) {
  if (taxable_base <= 0) return 0;
  return std::min(((assets / taxable_base * quota).round(2) * rate).round(2), (quota * rate).round(2));
}

// Every figure of the tax to pay to 0.
void clear_to_pay(Session& s) {
  for (Decimal* v : {&s.MCUOEXT, &s.MPOREXT, &s.MDEDEXT, &s.MBASCEU, &s.MPORCEU, &s.MDEDCEU, &s.MDEDLIM, &s.MDEDEFE,
                     &s.MCUOEFE, &s.MCUOIRP, &s.MPARINT, &s.MSUMCUO, &s.MLIMIRP, &s.MDEDEXC, &s.MCUOING, &s.MTIPMED,
                     &s.MPATGENER, &s.MPATDIVIR, &s.MCUOMIN, &s.MBIENCAT, &s.MBIENVAL, &s.MBASAHORRO, &s.MCUOAHORRO,
                     &s.MCUOBONIF})
    *v = 0;
}

// Non-residents and the short cases: the full quota is the tax.
void full_quota_to_pay(Session& s) {
  s.MCUOEFE = s.MCUOINT;
  s.MCUOING = s.MCUOINT;
  if (s.MCUOING > 0) s.MOBLDEC = "+";
}

// The tax paid abroad, the Ceuta and Melilla bonus, and the stored figures the
// joint limit and the regional bonuses read.
void abroad_and_ceuta_melilla(Session& s, const WealthStored& stored) {
  s.MTIPMED = s.MBASLIQ > 0 ? (s.MCUOINT * 100 / s.MBASLIQ).round(2) : Decimal();
  // Tax paid abroad, at most the quota's share of the assets abroad.
  s.MCUOEXT = stored.tax_abroad;
  s.MPOREXT = (stored.base_abroad * s.MTIPMED / 100).round(2);
  s.MDEDEXT = std::min(s.MCUOEXT, s.MPOREXT);
  // Assets in Ceuta and Melilla.
  s.MBASCEU = stored.base_ceuta_melilla;
  s.MPORCEU = share(s.MBASCEU, s.MCUOINT, s.MBASLIQ);
  s.MDEDCEU = (s.MPORCEU * tax_year::kCeutaMelillaBonus).round(2);
  s.MPATDIVIR = stored.income_added;
  s.MBIENCAT = stored.catalan_assets;
  s.MBIENVAL = stored.valencian_assets;
  s.MBASAHORRO = stored.savings_base;
  s.MCUOAHORRO = stored.savings_quota;
}

// The income tax's quota and base, and the wealth quota's share of the base
// not excluded: the person's (`own`) or the family's.
void income_tax_figures(Session& s, const WealthStored& stored, bool own) {
  if (own) {
    s.MCUOIRP = stored.income_quota;
    s.MPATGENER = stored.income_base;
    s.MPARINT = share(s.MBASLIQ - stored.base_excluded, s.MCUOINT, s.MBASLIQ);
  } else {
    s.MCUOIRP = stored.family_income_quota;
    s.MPATGENER = stored.family_income_base;
    s.MPARINT = share(stored.family_wealth_base - stored.family_base_excluded, stored.family_wealth_quota,
                      stored.family_wealth_base);
  }
}

// The joint limit of the two taxes, on the person's or the family's figures.
void joint_limit(Session& s, const WealthStored& stored) {
  const std::string& income_return = stored.income_return;
  const bool joint = income_return == "C";
  const bool own = income_return == "0" || income_return == " " || income_return == "I" || income_return == "S";
  if (!own && !joint) return;
  income_tax_figures(s, stored, own);
  s.MSUMCUO = s.MCUOIRP - s.MCUOAHORRO + s.MPARINT;
  s.MLIMIRP = positive(((s.MPATGENER + s.MPATDIVIR - s.MBASAHORRO) * tax_year::kWealthLimitPercent / 100).round(2));
  s.MDEDLIM = ((own ? s.MCUOINT : stored.family_wealth_quota) * tax_year::kWealthMostReduction).round(2);
  if (s.MLIMIRP >= s.MSUMCUO) {
    s.MDEDEXC = s.MDEDLIM = s.MDEDEFE = 0;
    s.MCUOEFE = s.MCUOINT;
  } else {
    s.MDEDEXC = s.MSUMCUO - s.MLIMIRP;
    if (s.MDEDEXC < 0 || income_return == " ") s.MDEDEXC = 0;  // the income-tax return still pending
    s.MDEDEFE = std::min(s.MDEDEXC, s.MDEDLIM);
    // The family's reduction, shared out to the person by their quota.
    if (joint) s.MDEDEFE = share(s.MDEDEFE, s.MCUOINT, stored.family_wealth_quota);
    s.MCUOEFE = s.MCUOINT - s.MDEDEFE;
  }
}

// The regional bonus of the community the assets are in.
Decimal regional_bonus(const Session& s) {
  switch (static_cast<int>(s.MCATALAN.to_int())) {
    case 12:  // Madrid: the whole quota
      return s.MCUOING;
    case 17:
      return bonus(s.MBIENVAL, s.MBASIMP, s.MCUOMIN, tax_year::kValencianBonus);
    case 9:
    case 3:
      return bonus(s.MBIENCAT, s.MBASIMP, s.MCUOMIN, tax_year::kCatalanBonus);
    default:
      return 0;
  }
}

}  // namespace

void wealth_tax_to_pay(Session& s, const WealthStored& stored) {
  clear_to_pay(s);
  if (s.MDECLAEXT == "+" || s.MDECLAEXT == "1" || s.MDECLAEXT == "3") {
    full_quota_to_pay(s);
    return;
  }
  abroad_and_ceuta_melilla(s, stored);
  joint_limit(s, stored);
  s.MDEDCEU = std::min(s.MDEDCEU, (s.MCUOEFE * tax_year::kCeutaMelillaBonus).round(2));
  s.MCUOING = positive(s.MCUOEFE - s.MDEDEXT - s.MDEDCEU);
  s.MCUOMIN = s.MCUOING;
  s.MCUOBONIF = regional_bonus(s);
  s.MCUOING = positive(s.MCUOING - s.MCUOBONIF);
  if (s.MCUOING > 0) s.MOBLDEC = "+";
}

}  // namespace app::calc
