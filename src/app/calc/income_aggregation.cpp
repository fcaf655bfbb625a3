// The items of a return added up into A_LIQUI, the section flags and the
// per-member arrays, scope by scope and, within a scope, run by run of one
// section: an adder turns an item's VALOR fields into slots at the scope's
// multiplier, and each run's end settles its section's totals.
#include "app/calc/income_aggregation.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/calc/amounts.hpp"
#include "app/calc/item_walk.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;

namespace {

bool disabled(const std::string& d) { return d == "1" || d == "2" || d == "3"; }
bool severely_disabled(const std::string& d) { return d == "2" || d == "3"; }

// The ceiling of the disabled worker's expenses for a person's disability.
Decimal disabled_ceiling(const std::string& d) {
  return severely_disabled(d) ? tax_year::kSeverelyDisabledWorkerIncrease : tax_year::kDisabledWorkerIncrease;
}

// The sections' flags in `A_APARTADO`.
void flag(Session& s, int n) { s.A_APARTADO[static_cast<std::size_t>(n)] = 1; }

// The flags a section sets whenever it has items.
constexpr std::pair<std::string_view, int> kSectionFlags[] = {
    {"A ", 1},  {"C1", 3},  {"D1", 4},  {"D2", 5},  {"D4", 7},  {"D5", 8},  {"D6", 9},
    {"C2", 13}, {"E2", 14}, {"E3", 15}, {"E4", 16}, {"E5", 17}, {"F2", 19}, {"F5", 22},
    {"F5", 26}, {"J2", 28}, {"J3", 29}, {"M5", 31}, {"DC", 33}, {"DA", 34}, {"B ", 35},
    {"J4", 20},  // the family payments, for the section menu's mark
};
// The sections whose items make the return an ordinary one, and those whose
// items alone oblige the persons to file.
constexpr std::string_view kOrdinarySections[] = {"D1", "D2", "D4", "D5", "D6", "E2", "E3",
                                                  "E4", "E5", "F3", "F4", "M4", "M5"};
constexpr std::string_view kFilingSections[] = {"D4", "D5", "D6", "E2", "E3", "E4", "E5", "F4", "J1"};

// The work income of an item into its slots: gross, in kind, contributions
// paid by the employer, the two amounts of other work income, what the
// employer recovers.
constexpr std::pair<int, int> kWorkSlots[] = {{1, 4}, {2, 5}, {3, 6}, {166, 17}, {167, 18}, {4, 9}};

// Section J4, by the item's kind: the slots of its amounts V1, V2 and V3 (0:
// none).
struct FamilyPayment {
  std::string_view kinds;
  int paid, owed, more;
};
constexpr FamilyPayment kFamilyPayments[] = {
    {"1", 155, 159, 0}, {"23", 214, 215, 0}, {"4", 210, 211, 218}, {"5", 212, 213, 219}, {"6", 216, 217, 0}};

// The sections the full liquidation reads again.
constexpr std::string_view kLiquidationSections[] = {"A ", "C1", "DA", "DC", "E4", "J2", "J4", "M4", "M5", "OD"};

bool among(std::string_view section, std::span<const std::string_view> sections) {
  return std::ranges::find(sections, section) != sections.end();
}

// What every section needs while its items are added: the item, the scope,
// the person's disability and the arrays.
struct Adder {
  Session& s;
  Slots L{s.A_LIQUI};
  ItemFields* it = nullptr;
  Decimal mul = 1;
  std::size_t k = 1;
  std::string disability = " ";

  // ROUND(mul × the sum of the fields `plus` less the fields `minus`, 2).
  Decimal c(std::initializer_list<int> plus, std::initializer_list<int> minus = {}) const {
    Decimal sum;
    for (int n : plus) sum += it->v(n);
    for (int n : minus) sum -= it->v(n);
    return share(mul, sum);
  }
  Decimal c_range(int first, int last) const {
    Decimal sum;
    for (int n = first; n <= last; ++n) sum += it->v(n);
    return share(mul, sum);
  }
  // Each field's amount into its slot of `A_LIQUI`.
  void into_slots(std::span<const std::pair<int, int>> slot_field) {
    for (const auto& [slot, field] : slot_field) L[slot] += c({field});
  }
  void into_slots(std::initializer_list<std::pair<int, int>> slot_field) {
    into_slots(std::span<const std::pair<int, int>>(slot_field.begin(), slot_field.size()));
  }
  char kind() const { return it->text_at(31); }
  Decimal& member(std::vector<Decimal>& a) const { return a[k]; }
};

// The running totals of one run of items of one section.
struct Run {
  Decimal g, e, e1, e2, e3, p, n, x, r, acti, asis, pension, sum, sum2;
  int count = 0;
};

// ---- The first calculation: one run of one section ----

// The net amount of a work item: its income less what it deducts.
Decimal work_item_net(const Adder& a) { return a.c({4, 5, 6, 18, 17}, {9, 10, 11, 12, 13}); }

void add_work_item(Adder& a, Run& run, WorkingTotals& t) {
  Slots& L = a.L;
  L[79] += a.c({2, 3});
  a.into_slots(kWorkSlots);
  a.member(a.s.A_PLAN1) += a.c({6});
  a.member(a.s.A_PLAND) += a.c({18});
  const Decimal net = work_item_net(a);
  if (a.c({15}) > 0) run.acti = net;
  if (a.kind() == ' ' && disabled(a.disability)) run.asis = net;
  const Decimal gross = a.c({4, 5, 6, 18, 17}, {9});
  run.g += gross;
  run.e1 += a.c({10, 11});
  run.e2 += a.c({12});
  run.e3 += a.c({13});
  run.p += a.c({6, 18});
  if (a.kind() == '2' || a.kind() == '3' || a.kind() == '4') run.pension += a.c({4});
  t.work_items += 1;
  if (gross > t.largest_work_item) t.largest_work_item = gross;
}

void end_work_run(Adder& a, Run& run, WorkingTotals& t, Decimal& disabled_cap) {
  Slots& L = a.L;
  run.e2 = std::min(run.e2, tax_year::kProfessionalDuesCap);
  run.e3 = std::min(run.e3, tax_year::kLegalDefenceCap);
  L[5] += run.e1;
  L[6] += run.e2;
  L[7] += run.e3;
  run.acti = positive(run.acti);
  L[156] += run.acti;
  run.asis = positive(run.asis);
  L[47] += run.asis;
  // The fixed expenses of the run, within its net income: what the member's
  // plan limit is measured on (the member's other work amounts are inside it).
  Decimal other = tax_year::kOtherWorkExpenses + std::min(run.acti, tax_year::kMobilityIncrease);
  if (run.asis > 0 && disabled(a.disability)) {
    const Decimal ceiling = disabled_ceiling(a.disability);
    other += std::min(run.asis, ceiling);
    disabled_cap = std::max(disabled_cap, ceiling);
  }
  const Decimal net = run.g - run.e1 - run.e2 - run.e3;
  other = net < 0 ? Decimal() : std::min(other, net);
  a.member(a.s.A_TRA_REG) += net - other;
  if (run.p > 0) flag(a.s, 27);
  if (run.pension != 0) t.pension = "+";
}

void ordinary(Session& s) { s.MCLADEC = "O"; }

// Adds one item of `section` (a run's totals in `run`).
void add_item(Adder& a, std::string_view section, Run& run, WorkingTotals& t) {
  Session& s = a.s;
  Slots& L = a.L;
  if (among(section, kOrdinarySections)) ordinary(s);
  if (among(section, kFilingSections)) s.MOBLDEC = "+";
  if (section == "A ") {
    add_work_item(a, run, t);
  } else if (section == "B ") {
    L[81] += a.c({8});
    L[101] += a.c({1});
    L[102] += a.c({9});
    L[103] += a.c({19});
    if (a.it->v(2) > 0) ++run.count;
    if (a.it->v(5) > 0) flag(s, 2);
  } else if (section == "C1") {
    L[80] += a.c({1, 2, 3, 4, 5, 6, 7, 18, 20});
    if (a.it->v(4) == 0) L[123] += a.c({11});
    run.g += a.c({8, 9, 10, 11, 12, 13, 14, 19, 21});
    run.e += a.c({23, 15});
  } else if (section == "C2") {
    L[80] += a.c_range(1, 5);
    run.g += a.c_range(8, 12);
    run.e += a.c({23, 15});
  } else if (section == "D1" || section == "D2") {
    L[83] += a.c({28});
    L[82] += a.c({27});
    L[14] += a.c({1, 2, 3, 31});
    t.business_receipts += a.c({1, 2, 3});
    run.x += a.c({26, 24, 29, 23});
    run.n += a.c({30});
  } else if (section == "D4") {
    L[83] += a.c({28});
    L[82] += a.c({29});
    t.business_receipts += a.c({22});
    run.x += a.c({26, 24});
    run.n += a.c({30});
  } else if (section == "D5") {
    L[82] += a.c({27});
    L[83] += a.c({28});
    run.r += a.c_range(1, 15);
    run.n += a.c({30});
    run.x += a.c({26, 16});
  } else if (section == "D6") {
    a.into_slots({{160, 27},
                  {83, 28},
                  {16, 5},
                  {161, 6},
                  {183, 7},
                  {17, 11},
                  {18, 15},
                  {182, 16},
                  {94, 17},
                  {93, 29},
                  {95, 30}});
    a.member(s.A_EMP) += a.c({12});
  } else if (section == "DA") {
    if (a.it->text_at(23) == '+') L[126] = 1;
  } else if (section == "E2") {
    L[85] += a.c({7});
    L[23] += a.c({1});
  } else if (section == "E3") {
    L[120] += a.c({3});
  } else if (section == "E4") {
    L[111] += a.c({1});
    L[112] += a.c({2});
    L[113] += a.c({3});
  } else if (section == "E5") {
    L[114] += a.c({3});
  } else if (section == "F2") {
    L[84] += a.c({11, 14});
    L[123] += a.c({6, 17});
    t.gross_gains += a.c({24, 19, 23, 6, 7, 8, 17});
    L[91] += a.c({24, 19, 23});
    L[182] += a.c({6, 7, 8, 17});
    L[94] += a.c({9});
  } else if (section == "F3") {
    t.gross_gains += a.c({6});
    L[84] += a.c({29});
    L[93] += a.c({15});
    L[95] += a.c({5});
    switch (a.kind()) {
      case '8':
        L[125] += a.c({6});
        flag(s, 36);
        break;
      case '0':
        L[163] += a.c({15});
        L[164] += a.c({5});
        flag(s, 25);
        break;
      default:
        flag(s, 21);
    }
  } else if (section == "F4") {
    a.into_slots({{147, 11},
                  {185, 12},
                  {174, 13},
                  {186, 14},
                  {145, 15},
                  {146, 16},
                  {150, 17},
                  {92, 7},
                  {94, 6},
                  {93, 2},
                  {95, 3}});
    if (a.it->v(2) + a.it->v(3) > 0) flag(s, 23);
    if (a.it->v(7) > 0) flag(s, 24);
    Decimal pending;
    for (int n = 11; n <= 17; ++n) pending += a.it->v(n);
    if (pending > 0) flag(s, 38);
  } else if (section == "J1") {
    std::vector<Decimal>* plans[] = {&s.A_PLAN,  &s.A_PLAN2, &s.A_PLAN3, &s.A_PLAN4, &s.A_PLAN5,
                                     &s.A_PLAN6, &s.A_PLAN7, &s.A_PLAN8, &s.A_PLAN9, &s.A_PLAN0};
    for (int n = 1; n <= 10; ++n) {
      const Decimal amount = a.c({n});
      a.member(*plans[n - 1]) += amount;
      run.sum += amount;
    }
  } else if (section == "J2") {
    L[32] += a.c({1}) + a.c({2});
  } else if (section == "J3") {
    L[24] += a.c({1});
  } else if (section == "M4") {
    run.sum += a.c({2});
    run.sum2 += a.c_range(3, 40);
  } else if (section == "OD") {
    run.sum += a.c_range(1, 13);
  } else if (section == "DC") {
    const char kind = a.it->text_at(33);
    if (kind == '1' || kind == '2') ordinary(s);
    for (int n = 1; n <= 30; ++n) s.A_DC[static_cast<std::size_t>(n)] += a.c({n});
  }
}

void end_run(Adder& a, std::string_view section, Run& run, WorkingTotals& t, Decimal& disabled_cap) {
  Session& s = a.s;
  Slots& L = a.L;
  for (const auto& [code, n] : kSectionFlags)
    if (code == section) flag(s, n);
  if (section == "A ") {
    end_work_run(a, run, t, disabled_cap);
  } else if (section == "B ") {
    L[104] += run.count == 1 && a.mul != 1 ? a.mul : Decimal(run.count);
  } else if (section == "C1") {
    L[10] += run.g;
    L[11] += run.g - run.e;
  } else if (section == "C2") {
    L[12] += run.g;
    L[13] += run.g - run.e;
  } else if (section == "D1" || section == "D2" || section == "D4" || section == "D5") {
    if (section == "D5") {
      t.business_receipts += run.r;
      L[21] += run.r;
    }
    L[section == "D4" ? 20 : section == "D5" ? 22 : 15] += run.n;
    a.member(s.A_EMP) += run.n + run.x;
  } else if (section == "J1") {
    if (run.sum > 0) flag(s, 27);
  } else if (section == "M4") {
    if (run.sum != 0 || run.sum2 != 0) flag(s, 30);
  } else if (section == "OD") {
    if (run.sum != 0) flag(s, 32);
  } else if (section == "DC") {
    L[105] = s.A_DC[9];
    L[151] = s.A_DC[30];
    L[171] = s.A_DC[19];
    for (std::size_t n : {2, 4, 7, 9, 13, 14, 15, 20, 22, 25})
      if (s.A_DC[n] > 0) ordinary(s);
    if (s.A_DC[26] != 0) ordinary(s);
  }
}

// ---- The full liquidation's pass ----

struct ScopeAmounts {
  Decimal mobility, asis, movi;
};

void add_for_liquidation(Adder& a, std::string_view section, ScopeAmounts& sc) {
  Session& s = a.s;
  Slots& L = a.L;
  if (section == "A ") {
    a.into_slots(kWorkSlots);
    L[5] += a.c({10, 11});
    L[6] += a.c({12});
    L[7] += a.c({13});
    const Decimal net = work_item_net(a);
    if (a.c({15}) > 0) sc.mobility = net;
    if (a.kind() == ' ' && disabled(a.disability)) sc.asis = net;
    sc.movi += a.c({16});
  } else if (section == "C1") {
    L[168] += a.c({25});
  } else if (section == "E4") {
    L[112] += a.c({2});
  } else if (section == "J2") {
    L[32] += a.c({1}) + a.c({2});
  } else if (section == "J4") {
    for (const FamilyPayment& p : kFamilyPayments)
      if (p.kinds.find(a.kind()) != std::string_view::npos) {
        L[p.paid] += a.c({1});
        L[p.owed] += a.c({2});
        if (p.more != 0) L[p.more] += a.c({3});
      }
  } else if (section == "M4") {
    Slots balances{s.A_DED_SDO};
    if (balances[58] == 0) {
      const std::string_view text = a.it->text();
      if (text.size() >= 16) {
        const std::optional<Decimal> year = Decimal::parse(text.substr(12, 4));
        if (year && *year > 0) balances[58] = *year;
      }
    }
    L[158] += a.c({2});
    for (int i = 1; i <= 38; ++i) balances[i] += a.c({i + 2});
    balances[59] += a.c({1});
    balances[60] += a.c({44});
    balances[61] += a.c({45});
  } else if (section == "M5") {
    Slots balances{s.A_DED_SDO};
    for (int i = 46; i <= 52; ++i) balances[i] += a.c({i - 45});
  } else if (section == "DA") {
    Slots bases{s.A_OD_BASE};
    for (int i = 17; i <= 42; ++i) bases[i] += a.c({i - 16});
  } else if (section == "OD") {
    Slots bases{s.A_OD_BASE};
    for (int i = 1; i <= 13; ++i) bases[i] += a.c({i});
    if (a.it->v(27) == tax_year::kFirstDonationRepeatedRate) bases[14] = tax_year::kFirstDonationRepeatedRate;
    if (a.it->v(28) == tax_year::kSecondDonationRepeatedRate) bases[15] = tax_year::kSecondDonationRepeatedRate;
  } else if (section == "DC") {
    for (int n = 1; n <= 30; ++n) s.A_DC[static_cast<std::size_t>(n)] += a.c({n});
  }
}

void resize_members(Session& s, std::size_t members) {
  for (std::vector<Decimal>* a :
       {&s.A_TRA_REG, &s.A_PRO, &s.A_EMP, &s.A_PLAN, &s.A_DEDU, &s.A_PLAN0, &s.A_PLAN1, &s.A_PLAN2, &s.A_PLAN3,
        &s.A_PLAN4, &s.A_PLAN5, &s.A_PLAN6, &s.A_PLAN7, &s.A_PLAN8, &s.A_PLAN9, &s.A_PLAND})
    a->assign(members + 1, Decimal());
}

// The walk of the income tax: `on_scope(items, prefix)` for each scope, the
// adder set to the scope and to the disability of its person.
template <typename OnScope>
void walk_income(Session& s, std::string_view digits, int item_area, Adder& a, OnScope on_scope) {
  walk_scopes(
      s, digits, item_area, [&](std::size_t, int, bool found) { a.disability = person_text(s, found, "DECLADIS"); },
      [&](const Scope& scope, ItemFields& items, std::string_view prefix) {
        a.it = &items;
        a.mul = scope.mul;
        a.k = scope.k;
        on_scope(items, prefix);
      });
}

}  // namespace

IncomeWalkTotals aggregate_income(Session& s, std::string_view digits, int item_area) {
  IncomeWalkTotals totals;
  resize_members(s, digits.size());
  Adder a{s};
  walk_income(s, digits, item_area, a, [&](ItemFields& items, std::string_view prefix) {
    items.first_coded(prefix);
    while (items.in_scope(prefix)) {
      const std::string section(items.section());
      Run run;
      do {
        add_item(a, section, run, totals.obligation);
        items.next();
      } while (items.in_scope(prefix) && items.section() == section);
      end_run(a, section, run, totals.obligation, totals.disabled_expense_cap);
    }
  });
  return totals;
}

IncomeWalkTotals aggregate_for_liquidation(Session& s, std::string_view digits, int item_area) {
  IncomeWalkTotals totals;
  Adder a{s};
  walk_income(s, digits, item_area, a, [&](ItemFields& items, std::string_view prefix) {
    ScopeAmounts sc;
    for (const std::string_view section : kLiquidationSections) {
      for (bool on = items.first_of(prefix, section); on && items.in_scope(prefix) && items.section() == section;
           items.next())
        add_for_liquidation(a, section, sc);
    }
    Slots& L = a.L;
    L[156] += positive(sc.mobility);
    sc.asis = positive(sc.asis);
    L[47] += sc.asis;
    if (sc.asis > 0 && disabled(a.disability))
      totals.disabled_expense_cap = std::max(totals.disabled_expense_cap, disabled_ceiling(a.disability));
    totals.mobility_units = sc.movi;
  });
  return totals;
}

}  // namespace app::calc
