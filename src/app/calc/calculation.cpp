// The calculation's entry points put together from its steps: the slots
// computed afresh cleared first, what the steps need read from the family table
// (the return's record, the family record's children and relatives), then the
// aggregation, bases, minimums, quotas, deductions and result in order.
#include "app/calc/calculation.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/calc/amounts.hpp"
#include "app/calc/bases.hpp"
#include "app/calc/deductions.hpp"
#include "app/calc/income_aggregation.hpp"
#include "app/calc/item_walk.hpp"
#include "app/calc/minimums.hpp"
#include "app/calc/obligation.hpp"
#include "app/calc/quotas.hpp"
#include "app/calc/result.hpp"
#include "app/calc/wealth_base.hpp"
#include "app/calc/wealth_to_pay.hpp"
#include "app/data/result_slots.hpp"
#include "app/shell/family_records.hpp"

namespace app::calc {

using namespace xb::literals;
using xb::Decimal;

namespace {

void clear(std::vector<Decimal>& a) { std::fill(a.begin(), a.end(), Decimal()); }

// The slots the full liquidation computes afresh; the others keep what the
// first calculation left.
void clear_liquidation_slots(Session& s) {
  Slots L{s.A_LIQUI};
  const auto range = [&L](int first, int last) {
    for (int slot = first; slot <= last; ++slot) L[slot] = 0;
  };
  range(slot::kWorkMonetaryPay, slot::kWorkIncomeReduction);     // [1] to [7]
  range(slot::kPersonalMinimumState, slot::kResultingQuota);     // [40] to [78]
  range(slot::kOtherDonationsDeduction, slot::kHalfAverageRateDeduction);             // [115] to [117]
  range(slot::kDwellingAdaptationDeduction, slot::kUnfilled144);                // [135] to [144]
  range(slot::kFamilyPaid1, slot::kFamilyOwed1);                 // [155] to [159]
  range(slot::kWorkProtectedAssets, slot::kJ2ReductionSavings);  // [166] to [170]
  range(slot::kSavingsMinimumQuotaState, slot::kUnfilled181);    // [179] to [181]
  range(slot::kUnfilled193, slot::kFamilyMore5);                 // [193] to [219]
  for (int cleared : {slot::kJ2Contributions, slot::kQuotaLessWithholdings, slot::kExemptIncome,
                      slot::kImageRightsDoubleTaxation, slot::kUnfilled121, slot::kDwellingFinancedDeduction,
                      slot::kDwellingPurchaseDeduction, slot::kExemptPensionsMark, slot::kOtherWorkExpenses,
                      slot::kUnfilled172, slot::kUnfilled173, slot::kDescendantsMinimumRegional})
    L[cleared] = 0;
  for (auto* a : {&s.A_DED_SDO, &s.A_DED_APL, &s.A_OD_BASE, &s.A_DC}) clear(*a);
}

// The family table's record of the current family, or of one of its persons
// (0: the family record); false when the family has none. Area 5 selected.
bool go_to_person(Session& s, int person) {
  if (person == 0) {
    family_record(s);
    return !s.areas.current().eof();
  }
  return find_person(s, person);
}

std::string field(std::string_view stem, int n, std::string_view suffix) {
  return std::string(stem) + std::to_string(n) + std::string(suffix);
}

bool blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

// The fields of child or relative n ("HIJO" or "OTRO") of the family record.
void read_relative(Session& s, bool found, std::string_view stem, int n, Relative& r) {
  r.kind = person_text(s, found, field(stem, n, "FAM"));
  r.born = person_date(s, found, field(stem, n, "NAC"));
  r.died = person_date(s, found, field(stem, n, "FAL"));
  r.disability = person_text(s, found, field(stem, n, "DIS"));
  r.whose = person_text(s, found, field(stem, n, "CON"));
  r.adopted = person_date(s, found, field(stem, n, "ADO"));
}

// What the minimums read on the return's record and the family record.
MinimumFacts minimum_facts(Session& s, bool joint, int person, Decimal& stored_general_base,
                           PlanReductions& plans) {
  MinimumFacts f;
  f.joint = joint;
  f.person = joint ? "0" : std::to_string(person);
  // The return's own record: the person's, or the family's for a joint return.
  const bool found = go_to_person(s, joint ? 0 : person);
  f.born = person_date(s, found, "DECLANAC");
  f.disability = person_text(s, found, "DECLADIS");
  f.spouse = person_text(s, found, "CONYUCLA");
  f.spouse_born = person_date(s, found, "CONYUNAC");
  f.spouse_disability = person_text(s, found, "CONYUDIS");
  f.stored_savings_base = person_number(s, found, "BASEESP");
  f.stored_withholdings = person_number(s, found, "RETENCION");
  f.stored_annuities = person_number(s, found, "ANUHIJOS");
  stored_general_base = person_number(s, found, "BASEGEN");
  plans.stored_contributions = person_number(s, found, "REDULIM");
  plans.stored_other = person_number(s, found, "REDULIQ");
  if (!joint && person != 1 && person != 2) return f;

  // Descendants and other relatives, on the family record.
  const bool family = go_to_person(s, 0);
  for (int n = 1; n <= 6; ++n) {
    Relative& r = f.children[static_cast<std::size_t>(n - 1)];
    r.files_own = person_text(s, family, field("HIJO", n, "CLA"));
    r.listed = !blank(r.files_own);
    if (r.listed) read_relative(s, family, "HIJO", n, r);
  }
  for (int n = 1; n <= 4; ++n) {
    Relative& r = f.others[static_cast<std::size_t>(n - 1)];
    r.listed = !blank(person_text(s, family, field("OTRO", n, "DNI")));
    if (!r.listed) continue;
    read_relative(s, family, "OTRO", n, r);
    r.others_entitled = person_number(s, family, field("OTRO", n, "RED"));
  }
  // The children who file their own return: their bases and obligation.
  for (int n = 1; n <= 6; ++n) {
    Relative& r = f.children[static_cast<std::size_t>(n - 1)];
    if (!r.listed || r.files_own != "+") continue;
    const bool own = find_person(s, n + 2);
    r.own_base = person_number(s, own, "BASEGEN") + person_number(s, own, "BASEESP");
    r.own_obligation = person_text(s, own, "OBLDEC");
  }
  return f;
}

// The region of the income-tax return: the family's, or the spouse's record's
// for a return whose persons begin with the spouse.
Decimal income_region(Session& s, std::string_view digits) {
  const bool spouse = !digits.empty() && digits.front() == '2';
  const bool found = go_to_person(s, spouse ? 2 : 0);
  return person_number(s, found, "COMUNIDAD");
}

// The wealth-tax obligation type of the family.
void read_wealth_obligation_type(Session& s) {
  const bool found = go_to_person(s, 0);
  s.MDECLAEXT = person_text(s, found, "DECLAEXT");
}

}  // namespace

bool F_ZULCALRE(Session& s, std::string_view digits, int area) {
  for (auto* a : {&s.A_LIQUI, &s.A_APARTADO, &s.A_PAGINA, &s.A_DC}) clear(*a);
  s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = 0;
  const IncomeWalkTotals totals = aggregate_income(s, digits, area);
  taxable_bases(s, totals.disabled_expense_cap);
  obligation_class_and_pages(s, totals.obligation);
  s.areas.select(kAreaLista);
  return true;
}

void F_CALCUDED(Session& s, std::string_view digits, int area, PlanSource plans, bool joint) {
  clear_liquidation_slots(s);
  s.MCOMUNIDAD = income_region(s, digits);
  const IncomeWalkTotals totals = aggregate_for_liquidation(s, digits, area);

  const int person = digits.empty() ? 1 : digits.front() - '0';
  Decimal stored_general_base;
  PlanReductions reductions;
  reductions.as_calculated = plans == PlanSource::kCalculated;
  const MinimumFacts facts = minimum_facts(s, joint, person, stored_general_base, reductions);
  minimums(s, facts);
  reduce_work_income(s, WorkIncomeFacts{stored_general_base, facts.stored_savings_base, totals.mobility_units,
                                        totals.disabled_expense_cap});
  compensate_losses(s);
  liquidable_bases(s, reductions);
  phase_out_deductions(s);
  Slots L{s.A_LIQUI};
  L[slot::kGeneralBaseOnScale] = positive(L[slot::kGeneralLiquidableBase] - L[slot::kPendingNegativeBases]);
  L[slot::kExemptIncome] = s.A_DC[9];
  full_quotas(s);
  s.MPART = joint ? Decimal(1) : "0.50"_dec;
  quota_deductions(s);
  liquid_quotas_and_result(s);
  go_to_person(s, joint ? 0 : person);
}

bool F_ZULCALPA(Session& s, std::string_view digits, int area) {
  read_wealth_obligation_type(s);
  wealth_base(s, digits, area);
  F_CUOPATRI(s, 1, s.MCATALAN);
  return true;
}

bool F_PATINGRE(Session& s, std::string_view person) {
  read_wealth_obligation_type(s);
  WealthStored st;
  // The family's stored sums and the part of the wealth base left out of the
  // limit over its family record and its members' records.
  xb::WorkArea& a = family_record(s);
  if (!a.eof()) {
    st.income_return = a.text("ELEDECLAR");
    st.family_income_quota = a.number("PATCUOTR");
    st.family_income_base = a.number("PATGENER");
    st.family_wealth_base = a.number("BASEPAT");
    st.family_wealth_quota = a.number("CUOTAPAT");
    st.family_base_excluded += a.number("BASENO");
    const Decimal family = a.number("RENTANUM");
    const std::string named = named_members(a);
    for (a.skip(1); !a.eof() && a.number("RENTANUM") == family; a.skip(1))
      if (names_member(named, static_cast<long>(a.number("DECLANUM").to_int())))
        st.family_base_excluded += a.number("BASENO");
  }
  const int digit = person.empty() ? 1 : person.front() - '0';
  const bool found = go_to_person(s, digit);
  st.tax_abroad = person_number(s, found, "CUOTAEXT");
  st.base_abroad = person_number(s, found, "BASEEXT");
  st.base_ceuta_melilla = person_number(s, found, "BASECEU");
  st.income_added = person_number(s, found, "PATDIVIR");
  st.catalan_assets = person_number(s, found, "BIENCAT");
  st.valencian_assets = person_number(s, found, "BIENVAL");
  st.savings_base = person_number(s, found, "BASAHORRO");
  st.savings_quota = person_number(s, found, "CUOAHORRO");
  st.base_excluded = person_number(s, found, "BASENO");
  st.income_quota = person_number(s, found, "PATCUOTR");
  st.income_base = person_number(s, found, "PATGENER");
  wealth_tax_to_pay(s, st);
  return true;
}

bool F_CUOPATRI(Session& s, int mode, const Decimal& community, WealthQuotaPage* page) {
  wealth_quota(s, mode, static_cast<int>(community.to_int()), page);
  return true;
}

}  // namespace app::calc
