// The wealth-tax base: the persons' wealth items walked scope by scope and
// added into their class slots, the form pages marked from the classes that
// hold data, then the dwelling's exempt part, the totals, the community's
// minimum and the obligation worked out from those slots.
#include "app/calc/wealth_base.hpp"

#include <algorithm>
#include <string>

#include "app/calc/amounts.hpp"
#include "app/calc/item_walk.hpp"
#include "app/data/item_codes.hpp"
#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/shell/tables.hpp"

namespace app::calc {

using xb::Decimal;

namespace {

// Community numbers compared with MCATALAN in wealth_totals to pick a minimum other than
// MPATDEDGEN. They are consulted only when MDECLAEXT does not mark the return as non-resident.
constexpr int kCatalonia = 9;
constexpr int kExtremadura = 10;
constexpr int kRegions = 17;  // the communities with a wealth-tax scale of their own: 1 to 17

// The form pages of the wealth return and the class slots on each.
struct WealthPage {
  // The form page set to 1 in A_PAGINAPA when any slot from first to last, both included, is
  // marked in A_CLAVE.
  int page;
  int first, last;
};
// A page may take several rows when its slots are not one contiguous run, as page 6 does. Each row
// is checked on its own, and any row with data marks the page.
constexpr WealthPage kPages[] = {
    {2, wealth_slot::kUrbanRealEstate, wealth_slot::kRusticRealEstate},
    {3, wealth_slot::kBusinessAssets, wealth_slot::kExemptBusinessAssets},
    {4, wealth_slot::kAccounts, wealth_slot::kUnlistedDebt},
    {5, wealth_slot::kListedFunds, wealth_slot::kUnlistedFunds},
    {6, wealth_slot::kUnlistedHoldings, wealth_slot::kAnnuities},
    {6, wealth_slot::kExemptListedHoldings, wealth_slot::kExemptListedHoldings},
    {7, wealth_slot::kJewelleryAndVehicles, wealth_slot::kConcessions},
    {8, wealth_slot::kIntellectualProperty, wealth_slot::kDebts},
};

// Only the texts "1", "2" and "3" count as a disability. A blank or any other text leaves the
// Extremaduran minimum at its plain amount.
bool disabled(const std::string& d) { return d == "1" || d == "2" || d == "3"; }

}  // namespace

void wealth_base(Session& s, std::string_view digits, int item_area) {
  // The results are zeroed first because the walk adds into them with +=. MOBLDEC goes back to "-"
  // because wealth_totals can only set it to "+".
  s.MTOTBIE = s.MBASIMP = s.MDEDGEN = s.MBASLIQ = s.MCUOINT = s.MBIENEXTR = 0;
  s.MOBLDEC = "-";
  for (auto* a : {&s.A_LIQUIPAT, &s.A_CLAVE}) std::fill(a->begin(), a->end(), Decimal());
  std::fill(s.A_PAGINAPA.begin(), s.A_PAGINAPA.end(), Decimal());
  s.MSUMVIVHAB = s.MSUMVIVEXE = 0;

  xb::WorkArea& items_area = s.areas.area(item_area);
  // The third index controls the order of the walk; the first is restored once the walk ends.
  items_area.set_order(3);
  bool disabled_extremadura = false;
  // The family's community, for the children's records.
  xb::WorkArea& lista = s.areas.area(kAreaLista);
  lista.go_to(static_cast<std::uint32_t>(s.MREGISLIS));
  // A list record that cannot be found leaves the family community at 0. A child then gets
  // MCATALAN 0 and the general minimum.
  const Decimal family_community = lista.eof() ? Decimal() : lista.number("COMUNIDAD");
  Slots P{s.A_LIQUIPAT};
  Slots C{s.A_CLAVE};
  walk_scopes(
      s, digits, item_area,
      [&](std::size_t, int person, bool found) {
        s.MBIENEXTR = person_number(s, found, "BIENEXTR");
        // Persons 3 and up take the family's community; for example, person 4 in a family of
        // community 9 gets MCATALAN 9.
        const Decimal community = person >= 3 ? family_community : person_number(s, found, "COMUNIDAD");
        // A community outside 1 to kRegions becomes 0, which matches none of the special minimums
        // in wealth_totals.
        s.MCATALAN = community >= 1 && community <= kRegions ? community : Decimal();
        // Like MCATALAN, this flag is set afresh for each person the walk visits.
        disabled_extremadura = community == kExtremadura && disabled(person_text(s, found, "DECLADIS"));
      },
      [&](const Scope& scope, ItemFields& items, std::string_view prefix) {
        for (items.first_coded(prefix); items.in_scope(prefix); items.next()) {
          // Codes that are not wealth classes give slot 0 and are skipped.
          const int slot = wealth_class_slot(items.wealth_class());
          if (slot == 0) continue;
          const Decimal value = share(scope.mul, items.value());
          // Position 2 of class A's text is the use code, where 'H' marks the habitual dwelling.
          // That part is also summed apart so that wealth_totals can take off its exempt share.
          if (slot == wealth_slot::kUrbanRealEstate && items.text_at(2) == 'H') s.MSUMVIVHAB += value;
          P[slot] += value;
          // The class is marked as holding data even when its values add to zero, so its form page
          // is still shown.
          C[slot] = 1;
        }
      });
  items_area.set_order(1);
  s.areas.select(kAreaLista);

  Slots pages{s.A_PAGINAPA};
  // Pages 1, 9 and 10 are always marked, whatever the slots hold.
  pages[1] = pages[9] = pages[10] = 1;
  for (const WealthPage& p : kPages)
    for (int slot = p.first; slot <= p.last; ++slot)
      if (C[slot] != 0) pages[p.page] = 1;
  wealth_totals(s, disabled_extremadura);
}

void wealth_totals(Session& s, bool disabled_extremadura) {
  Slots P{s.A_LIQUIPAT};
  // The exempt part is the habitual-dwelling sum capped at kDwellingExemption. For example,
  // 350,000.00 of dwelling gives 300,000.00 exempt, while 120,000.00 gives 120,000.00.
  s.MSUMVIVEXE = std::min(s.MSUMVIVHAB, tax_year::kDwellingExemption);
  P[wealth_slot::kUrbanRealEstate] -= s.MSUMVIVEXE;
  s.MTOTBIE = 0;
  // Each slot is rounded to 2 decimals before it is added, so the total is a sum of rounded
  // amounts.
  for (int asset = wealth_slot::kUrbanRealEstate; asset <= wealth_slot::kOtherAssets; ++asset)
    s.MTOTBIE += P[asset].round(2);
  // The exempt business assets and exempt unlisted holdings are subtracted so that they do not
  // count in MTOTBIE.
  s.MTOTBIE -= P[wealth_slot::kExemptBusinessAssets] + P[wealth_slot::kExemptUnlistedHoldings];
  s.MBASIMP = s.MTOTBIE - P[wealth_slot::kDebts];
  // The exempt amounts are added back for the filing test, and the comparison is strict. Gross
  // assets exactly equal to MPATOBLBIE leave MOBLDEC at "-".
  if (s.MTOTBIE + s.MSUMVIVEXE + P[wealth_slot::kExemptBusinessAssets] + P[wealth_slot::kExemptUnlistedHoldings] +
          P[wealth_slot::kExemptListedHoldings] >
      s.MPATOBLBIE)
    s.MOBLDEC = "+";
  const int community = static_cast<int>(s.MCATALAN.to_int());
  // The non-resident markers win over any community.
  if (s.MDECLAEXT == "+" || s.MDECLAEXT == "1" || s.MDECLAEXT == "3")
    s.MDEDGEN = tax_year::kMinimumNonResident;
  else if (community == kCatalonia)
    s.MDEDGEN = tax_year::kMinimumCatalonia;
  else if (community == kExtremadura)
    s.MDEDGEN = disabled_extremadura ? tax_year::kMinimumExtremaduraDisabled : tax_year::kMinimumExtremadura;
  else
    s.MDEDGEN = s.MPATDEDGEN;
  // For example, a base of 800,000.00 less a minimum of 700,000.00 gives a liquidable base of
  // 100,000.00.
  s.MBASLIQ = positive(s.MBASIMP - s.MDEDGEN);
}

}  // namespace app::calc
