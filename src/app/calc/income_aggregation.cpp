// The items of a return added up into A_LIQUI, the section flags and the
// per-member arrays, scope by scope and, within a scope, run by run of one
// section. Each section is one row of a table: which shares of an item's
// amounts go to which slots, which consecutive slots of another result array
// its fields fill, the flags its items set, and the small named steps of the
// sections whose rule is more than a sum of fields; one short function walks
// the row for each item and at the run's end.
#include "app/calc/income_aggregation.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/calc/amounts.hpp"
#include "app/calc/item_walk.hpp"
#include "app/data/result_slots.hpp"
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

// Sets flag `n` of `A_APARTADO`.
void set_flag(Session& s, int n) { s.A_APARTADO[static_cast<std::size_t>(n)] = 1; }

void ordinary(Session& s) { s.MCLADEC = "O"; }

// The running totals of one run of items of one section (in the full
// liquidation: of one scope).
struct Run {
  Decimal gross;               // A: V4 + V5 + V6 + V18 + V17 - V9; C1, C2: the gross income
  Decimal expenses;            // C1, C2: V23 + V15
  Decimal work_expenses;       // A: V10 + V11
  Decimal professional_dues;   // A: V12
  Decimal legal_defence;       // A: V13
  Decimal plan_contributions;  // A: V6 + V18
  Decimal pension;             // A: V4 of the items of kind 2, 3 or 4
  Decimal mobility;            // A: the net of the last item with mobility (V15)
  Decimal disabled_worker;     // A: the net of the last item of a disabled worker
  Decimal mobility_units;      // A: V16 (the full liquidation)
  Decimal net;                 // D1, D2, D4, D5: V30
  Decimal added_back;          // D1, D2, D4, D5: what the member's net business income adds to V30
  Decimal farm_receipts;       // D5: V1 to V15
  Decimal total;               // J1, M4, OD: what the section's flag looks at
  Decimal second_total;        // M4: V3 to V40
  int imputed_items = 0;       // B: the items with V2 > 0
};

// The item amount fields (VALORn) one share sums: those listed (at most nine,
// in their order), or a range of them.
class Fields {
 public:
  constexpr Fields(std::initializer_list<int> listed) : count_(listed.size()) {
    if (listed.size() > kMost) too_many_fields();
    std::ranges::copy(listed, list_.begin());
  }
  static constexpr Fields range(int first, int last) {
    Fields f{};
    f.first_ = first;
    f.last_ = last;
    return f;
  }
  template <typename Visit>
  constexpr void each(Visit visit) const {
    for (std::size_t i = 0; i < count_; ++i) visit(list_[i]);
    for (int n = first_; n <= last_; ++n) visit(n);
  }

 private:
  static constexpr std::size_t kMost = 9;
  [[noreturn]] static void too_many_fields() { std::abort(); }
  std::array<int, kMost> list_{};
  std::size_t count_ = 0;
  int first_ = 1, last_ = 0;
};

// Where a share goes: a slot of a result array (`A_LIQUI` when only the slot
// is given), the member's element of a per-member array, a run total or a
// working total of the obligation.
struct Into {
  enum class Kind { slot, member, run, total };
  Kind kind = Kind::slot;
  std::vector<Decimal> Session::*array = &Session::A_LIQUI;
  int index = 0;
  Decimal Run::*run_total = nullptr;
  Decimal WorkingTotals::*working_total = nullptr;

  constexpr Into(int liqui_slot) : index(liqui_slot) {}
  constexpr Into(std::vector<Decimal> Session::*result_array, int slot) : array(result_array), index(slot) {}
  constexpr Into(Decimal Run::*total) : kind(Kind::run), run_total(total) {}
  constexpr Into(Decimal WorkingTotals::*total) : kind(Kind::total), working_total(total) {}
  static constexpr Into member_of(std::vector<Decimal> Session::*per_member) {
    Into to(per_member, 0);
    to.kind = Kind::member;
    return to;
  }
};

// One share of an item: ROUND(multiplier × the sum of the fields, 2) added to
// its target.
struct Share {
  Into into;
  Fields fields;
};

// Each field's share into consecutive slots of a result array: field
// `first_field` into slot `first_slot`, the next into the next, to
// `last_field`.
struct FieldBlock {
  std::vector<Decimal> Session::*array = nullptr;
  int first_slot = 0;
  int first_field = 1, last_field = 0;
};

// What every section needs while its items are added: the item, the scope,
// the person's disability and the arrays.
struct Adder {
  Session& s;
  IncomeWalkTotals& totals;
  Slots liqui{s.A_LIQUI};
  ItemFields* item = nullptr;
  Decimal mul = 1;
  std::size_t k = 1;  // the member position of the scope
  std::string disability = " ";

  // ROUND(mul × (the sum of the fields `plus` less the fields `minus`), 2):
  // what the item adds for its scope.
  Decimal share_of(const Fields& plus, const Fields& minus = {}) const {
    Decimal sum;
    plus.each([&](int n) { sum += item->amount(n); });
    minus.each([&](int n) { sum -= item->amount(n); });
    return share(mul, sum);
  }
  // The target of a share.
  Decimal& at(const Into& to, Run& run) const {
    if (to.kind == Into::Kind::run) return run.*to.run_total;
    if (to.kind == Into::Kind::total) return totals.obligation.*to.working_total;
    std::vector<Decimal>& array = s.*to.array;
    return array[to.kind == Into::Kind::member ? k : static_cast<std::size_t>(to.index)];
  }
  // The item's shares into their targets, in order.
  void add(std::span<const Share> shares, Run& run) const {
    for (const Share& sh : shares) at(sh.into, run) += share_of(sh.fields);
  }
  void add(const FieldBlock& block) const {
    if (block.array == nullptr) return;
    Slots slots{s.*block.array};
    for (int n = block.first_field; n <= block.last_field; ++n)
      slots[block.first_slot + n - block.first_field] += share_of({n});
  }
  // The item's kind (work) or asset key (gains).
  char kind() const { return item->text_at(31); }
  Decimal& member(std::vector<Decimal>& a) const { return a[k]; }
};

// What a section does for each item, or at its run's end, beyond its shares.
using Step = void (*)(Adder&, Run&);

// One section's rule: what each of its items adds, in the order of the
// members, and what the end of a run of them settles.
struct SectionRule {
  std::string_view code;
  std::span<const Share> shares = {};  // each item's shares, in this order
  FieldBlock block = {};               // then each item's fields into consecutive slots
  Step on_item = nullptr;              // then this
  Step on_end = nullptr;               // at the run's end, after the flags
  std::array<int, 2> flags = {};       // set when the section has items (0: none)
  bool ordinary = false;               // its items make the return an ordinary one
  bool obliges_filing = false;         // its items alone oblige the persons to file
};

// One item of a run of `rule`'s section.
void add_item(Adder& a, const SectionRule& rule, Run& run) {
  if (rule.ordinary) ordinary(a.s);
  if (rule.obliges_filing) a.s.MOBLDEC = "+";
  a.add(rule.shares, run);
  a.add(rule.block);
  if (rule.on_item != nullptr) rule.on_item(a, run);
}

// The end of a run of `rule`'s section.
void end_run(Adder& a, const SectionRule& rule, Run& run) {
  for (int n : rule.flags)
    if (n != 0) set_flag(a.s, n);
  if (rule.on_end != nullptr) rule.on_end(a, run);
}

// The rule of section `code`; a section without one adds nothing.
const SectionRule& rule_of(std::span<const SectionRule> rules, std::string_view code) {
  static constexpr SectionRule kNone{};
  const auto it = std::ranges::find(rules, code, &SectionRule::code);
  return it == rules.end() ? kNone : *it;
}

// ---- The sections' own steps, used by both calculations ----

// The work income of an item into its slots: gross, in kind, contributions
// paid by the employer, the two amounts of other work income, what the
// employer recovers.
constexpr Share kWorkShares[] = {
    {slot::kWorkMonetaryPay, {4}},
    {slot::kWorkPayInKind, {5}},
    {slot::kWorkEmployerPlanContributions, {6}},
    {slot::kWorkProtectedAssets, {17}},
    {slot::kWorkDependencyInsurance, {18}},
    {slot::kWorkIrregularReduction, {9}},
};

// The net amount of a work item: its income less what it deducts.
Decimal work_item_net(const Adder& a) { return a.share_of({4, 5, 6, 18, 17}, {9, 10, 11, 12, 13}); }

// A work item's net as the amount of the mobility and of the disabled
// worker's increments, when it has them (the last such item wins).
void note_work_item_net(const Adder& a, Run& run) {
  const Decimal net = work_item_net(a);
  if (a.share_of({15}) > 0) run.mobility = net;
  if (a.kind() == ' ' && disabled(a.disability)) run.disabled_worker = net;
}

// The mobility and disabled worker's increments of a run (a scope in the full
// liquidation) into their slots, each not below 0. Returns the ceiling of the
// disabled worker's increment when there is one (0 otherwise), also kept as the
// largest of the return.
Decimal add_work_increments(Adder& a, Run& run) {
  run.mobility = positive(run.mobility);
  a.liqui[slot::kMobilityIncrement] += run.mobility;
  run.disabled_worker = positive(run.disabled_worker);
  a.liqui[slot::kDisabledWorkerIncrement] += run.disabled_worker;
  if (run.disabled_worker <= 0 || !disabled(a.disability)) return Decimal();
  const Decimal ceiling = disabled_ceiling(a.disability);
  a.totals.disabled_expense_cap = std::max(a.totals.disabled_expense_cap, ceiling);
  return ceiling;
}

// J2: each field's share on its own.
void add_j2_contributions(Adder& a, Run&) { a.liqui[slot::kJ2Contributions] += a.share_of({1}) + a.share_of({2}); }

// ---- The first calculation's steps ----

void add_work_item(Adder& a, Run& run) {
  a.liqui[slot::kWorkWithholdings] += a.share_of({2, 3});
  a.member(a.s.A_PLAN1) += a.share_of({6});
  a.member(a.s.A_PLAND) += a.share_of({18});
  note_work_item_net(a, run);
  WorkingTotals& t = a.totals.obligation;
  const Decimal gross = a.share_of({4, 5, 6, 18, 17}, {9});
  run.gross += gross;
  run.work_expenses += a.share_of({10, 11});
  run.professional_dues += a.share_of({12});
  run.legal_defence += a.share_of({13});
  run.plan_contributions += a.share_of({6, 18});
  if (a.kind() == '2' || a.kind() == '3' || a.kind() == '4') run.pension += a.share_of({4});
  t.work_items += 1;
  if (gross > t.largest_work_item) t.largest_work_item = gross;
}

void end_work_run(Adder& a, Run& run) {
  run.professional_dues = std::min(run.professional_dues, tax_year::kProfessionalDuesCap);
  run.legal_defence = std::min(run.legal_defence, tax_year::kLegalDefenceCap);
  a.liqui[slot::kWorkExpenses] += run.work_expenses;
  a.liqui[slot::kWorkProfessionalDues] += run.professional_dues;
  a.liqui[slot::kWorkLegalDefence] += run.legal_defence;
  const Decimal ceiling = add_work_increments(a, run);
  // The fixed expenses of the run, within its net income: what the member's
  // plan limit is measured on (the member's other work amounts are inside it).
  Decimal other = tax_year::kOtherWorkExpenses + std::min(run.mobility, tax_year::kMobilityIncrease);
  if (ceiling > 0) other += std::min(run.disabled_worker, ceiling);
  const Decimal net = run.gross - run.work_expenses - run.professional_dues - run.legal_defence;
  other = net < 0 ? Decimal() : std::min(other, net);
  a.member(a.s.A_TRA_REG) += net - other;
  if (run.plan_contributions > 0) set_flag(a.s, section_flag::kPlanContributions);
  if (run.pension != 0) a.totals.obligation.pension = "+";
}

// B: the items with an imputed income (V2), and the flag of V5.
void count_real_estate_item(Adder& a, Run& run) {
  if (a.item->amount(2) > 0) ++run.imputed_items;
  if (a.item->amount(5) > 0) set_flag(a.s, section_flag::kRealEstateV5);
}
// One item of a couple's common items counts as half.
void end_real_estate_run(Adder& a, Run& run) {
  a.liqui[slot::kRealEstateImputedCount] +=
      run.imputed_items == 1 && a.mul != 1 ? a.mul : Decimal(run.imputed_items);
}

// C1: V11 of the items without V4.
void add_c1_without_retention(Adder& a, Run&) {
  if (a.item->amount(4) == 0) a.liqui[slot::kIncomeWithoutWithholding] += a.share_of({11});
}

template <int kGrossSlot, int kNetSlot>
void end_capital_run(Adder& a, Run& run) {
  a.liqui[kGrossSlot] += run.gross;
  a.liqui[kNetSlot] += run.gross - run.expenses;
}

// The run's net business income into its slot, and with what it adds back
// into the member's.
template <int kNetSlot>
void end_business_run(Adder& a, Run& run) {
  a.liqui[kNetSlot] += run.net;
  a.member(a.s.A_EMP) += run.net + run.added_back;
}
void end_farm_modules_run(Adder& a, Run& run) {
  a.totals.obligation.business_receipts += run.farm_receipts;
  a.liqui[slot::kFarmModulesReceipts] += run.farm_receipts;
  end_business_run<slot::kFarmModulesNet>(a, run);
}

void mark_regional_deductions(Adder& a, Run&) {
  if (a.item->text_at(23) == '+') a.liqui[slot::kExemptPensionsMark] = 1;
}

// F3, by the item's asset key.
void add_gains_by_asset_key(Adder& a, Run&) {
  switch (a.kind()) {
    case '8':
      a.liqui[slot::kGainsAssetKey8] += a.share_of({6});
      set_flag(a.s, section_flag::kGainsF3Key8);
      break;
    case '0':
      a.liqui[slot::kGainsAssetKey0] += a.share_of({15});
      a.liqui[slot::kLossesAssetKey0] += a.share_of({5});
      set_flag(a.s, section_flag::kGainsF3Key0);
      break;
    default:
      set_flag(a.s, section_flag::kGainsF3Other);
  }
}

// F4's flags, on the stored amounts.
void flag_gains_f4(Adder& a, Run&) {
  const ItemFields& it = *a.item;
  if (it.amount(2) + it.amount(3) > 0) set_flag(a.s, section_flag::kGainsF4V2V3);
  if (it.amount(7) > 0) set_flag(a.s, section_flag::kGainsF4V7);
  Decimal pending;
  for (int n = 11; n <= 17; ++n) pending += it.amount(n);
  if (pending > 0) set_flag(a.s, section_flag::kGainsF4Pending);
}

// J1: V1 to V10 into the member's plan arrays, each share on its own.
void add_plan_contributions(Adder& a, Run& run) {
  std::vector<Decimal>* plans[] = {&a.s.A_PLAN,  &a.s.A_PLAN2, &a.s.A_PLAN3, &a.s.A_PLAN4, &a.s.A_PLAN5,
                                   &a.s.A_PLAN6, &a.s.A_PLAN7, &a.s.A_PLAN8, &a.s.A_PLAN9, &a.s.A_PLAN0};
  for (int n = 1; n <= 10; ++n) {
    const Decimal amount = a.share_of({n});
    a.member(*plans[n - 1]) += amount;
    run.total += amount;
  }
}
void end_plan_run(Adder& a, Run& run) {
  if (run.total > 0) set_flag(a.s, section_flag::kPlanContributions);
}

void end_incentives_run(Adder& a, Run& run) {
  if (run.total != 0 || run.second_total != 0) set_flag(a.s, section_flag::kIncentivesM4);
}
void end_deductions_run(Adder& a, Run& run) {
  if (run.total != 0) set_flag(a.s, section_flag::kOtherDeductions);
}

// DC: the item's kind makes the return an ordinary one.
void note_complementary_kind(Adder& a, Run&) {
  const char kind = a.item->text_at(33);
  if (kind == '1' || kind == '2') ordinary(a.s);
}
void end_complementary_run(Adder& a, Run&) {
  Session& s = a.s;
  a.liqui[slot::kExemptIncome] = s.A_DC[9];
  a.liqui[slot::kNonResidentQuotas] = s.A_DC[30];
  a.liqui[slot::kSavingsDirectiveWithholdings] = s.A_DC[19];
  for (std::size_t n : {2, 4, 7, 9, 13, 14, 15, 20, 22, 25})
    if (s.A_DC[n] > 0) ordinary(s);
  if (s.A_DC[26] != 0) ordinary(s);
}

// ---- The first calculation's table ----

constexpr Share kRealEstateShares[] = {
    {slot::kRealEstateWithholdings, {8}},
    {slot::kRealEstateImputed, {1}},
    {slot::kRealEstateRentalIncome, {9}},
    {slot::kRealEstateNet, {19}},
};
constexpr Share kCapitalC1Shares[] = {
    {slot::kCapitalWithholdings, {1, 2, 3, 4, 5, 6, 7, 18, 20}},
    {&Run::gross, {8, 9, 10, 11, 12, 13, 14, 19, 21}},
    {&Run::expenses, {23, 15}},
};
constexpr Share kCapitalC2Shares[] = {
    {slot::kCapitalWithholdings, Fields::range(1, 5)},
    {&Run::gross, Fields::range(8, 12)},
    {&Run::expenses, {23, 15}},
};
constexpr Share kDirectEstimationShares[] = {
    {slot::kBusinessPayments, {28}},
    {slot::kBusinessWithholdings, {27}},
    {slot::kDirectEstimationReceipts, {1, 2, 3, 31}},
    {&WorkingTotals::business_receipts, {1, 2, 3}},
    {&Run::added_back, {26, 24, 29, 23}},
    {&Run::net, {30}},
};
constexpr Share kModulesShares[] = {
    {slot::kBusinessPayments, {28}},
    {slot::kBusinessWithholdings, {29}},
    {&WorkingTotals::business_receipts, {22}},
    {&Run::added_back, {26, 24}},
    {&Run::net, {30}},
};
constexpr Share kFarmModulesShares[] = {
    {slot::kBusinessWithholdings, {27}},
    {slot::kBusinessPayments, {28}},
    {&Run::farm_receipts, Fields::range(1, 15)},
    {&Run::net, {30}},
    {&Run::added_back, {26, 16}},
};
constexpr Share kAttributedShares[] = {
    {slot::kAttributedWithholdings, {27}},
    {slot::kBusinessPayments, {28}},
    {slot::kAttributedV5, {5}},
    {slot::kAttributedSavingsV6, {6}},
    {slot::kAttributedSavingsV7, {7}},
    {slot::kAttributedV11, {11}},
    {slot::kAttributedV15, {15}},
    {slot::kGeneralGainsOther, {16}},
    {slot::kGeneralLosses, {17}},
    {slot::kSavingsGains, {29}},
    {slot::kSavingsLosses, {30}},
    {Into::member_of(&Session::A_EMP), {12}},
};
constexpr Share kTransparencyShares[] = {{slot::kTransparencyWithholdings, {7}}, {slot::kFiscalTransparency, {1}}};
constexpr Share kInterestGroupShares[] = {{slot::kEconomicInterestGroups, {3}}};
constexpr Share kImageRightsShares[] = {
    {slot::kImageRights, {1}},
    {slot::kImageRightsDoubleTaxation, {2}},
    {slot::kImageRightsWithholding, {3}},
};
constexpr Share kTaxHavenShares[] = {{slot::kTaxHavenFunds, {3}}};
constexpr Share kGainsF2Shares[] = {
    {slot::kGainsWithholdings, {11, 14}},
    {slot::kIncomeWithoutWithholding, {6, 17}},
    {&WorkingTotals::gross_gains, {24, 19, 23, 6, 7, 8, 17}},
    {slot::kGeneralGainsF2, {24, 19, 23}},
    {slot::kGeneralGainsOther, {6, 7, 8, 17}},
    {slot::kGeneralLosses, {9}},
};
constexpr Share kGainsF3Shares[] = {
    {&WorkingTotals::gross_gains, {6}},
    {slot::kGainsWithholdings, {29}},
    {slot::kSavingsGains, {15}},
    {slot::kSavingsLosses, {5}},
};
constexpr Share kGainsF4Shares[] = {
    {slot::kPendingSavingsLosses, {11}},
    {slot::kPendingSavingsLosses2, {12}},
    {slot::kPendingSavingsIncome, {13}},
    {slot::kPendingSavingsIncome2, {14}},
    {slot::kPendingGeneralLosses, {15}},
    {slot::kPendingGeneralLosses2, {16}},
    {slot::kPendingNegativeBases, {17}},
    {slot::kGeneralGainsF4, {7}},
    {slot::kGeneralLosses, {6}},
    {slot::kSavingsGains, {2}},
    {slot::kSavingsLosses, {3}},
};
constexpr Share kAnnuityShares[] = {{slot::kChildAnnuities, {1}}};
constexpr Share kIncentiveShares[] = {{&Run::total, {2}}, {&Run::second_total, Fields::range(3, 40)}};
constexpr Share kDeductionShares[] = {{&Run::total, Fields::range(1, 13)}};

// The complementary data: V1 to V30 into `A_DC` 1 to 30.
constexpr FieldBlock kComplementaryBlock{&Session::A_DC, 1, 1, 30};

namespace flag = section_flag;

// A section missing here adds nothing.
constexpr SectionRule kIncomeRules[] = {
    {.code = "A ", .shares = kWorkShares, .on_item = add_work_item, .on_end = end_work_run, .flags = {flag::kWork}},
    {.code = "B ",
     .shares = kRealEstateShares,
     .on_item = count_real_estate_item,
     .on_end = end_real_estate_run,
     .flags = {flag::kRealEstate}},
    {.code = "C1",
     .shares = kCapitalC1Shares,
     .on_item = add_c1_without_retention,
     .on_end = end_capital_run<slot::kCapitalC1Gross, slot::kCapitalC1Net>,
     .flags = {flag::kCapitalC1}},
    {.code = "C2",
     .shares = kCapitalC2Shares,
     .on_end = end_capital_run<slot::kCapitalC2Gross, slot::kCapitalC2Net>,
     .flags = {flag::kCapitalC2}},
    {.code = "D1",
     .shares = kDirectEstimationShares,
     .on_end = end_business_run<slot::kDirectEstimationNet>,
     .flags = {flag::kBusinessD1},
     .ordinary = true},
    {.code = "D2",
     .shares = kDirectEstimationShares,
     .on_end = end_business_run<slot::kDirectEstimationNet>,
     .flags = {flag::kBusinessD2},
     .ordinary = true},
    {.code = "D4",
     .shares = kModulesShares,
     .on_end = end_business_run<slot::kModulesNet>,
     .flags = {flag::kBusinessD4},
     .ordinary = true,
     .obliges_filing = true},
    {.code = "D5",
     .shares = kFarmModulesShares,
     .on_end = end_farm_modules_run,
     .flags = {flag::kBusinessD5},
     .ordinary = true,
     .obliges_filing = true},
    {.code = "D6", .shares = kAttributedShares, .flags = {flag::kBusinessD6}, .ordinary = true, .obliges_filing = true},
    {.code = "DA", .on_item = mark_regional_deductions, .flags = {flag::kRegionalDeductions}},
    {.code = "E2",
     .shares = kTransparencyShares,
     .flags = {flag::kImputationE2},
     .ordinary = true,
     .obliges_filing = true},
    {.code = "E3",
     .shares = kInterestGroupShares,
     .flags = {flag::kImputationE3},
     .ordinary = true,
     .obliges_filing = true},
    {.code = "E4",
     .shares = kImageRightsShares,
     .flags = {flag::kImputationE4},
     .ordinary = true,
     .obliges_filing = true},
    {.code = "E5", .shares = kTaxHavenShares, .flags = {flag::kImputationE5}, .ordinary = true, .obliges_filing = true},
    {.code = "F2", .shares = kGainsF2Shares, .flags = {flag::kGainsF2}},
    {.code = "F3", .shares = kGainsF3Shares, .on_item = add_gains_by_asset_key, .ordinary = true},
    {.code = "F4", .shares = kGainsF4Shares, .on_item = flag_gains_f4, .ordinary = true, .obliges_filing = true},
    {.code = "F5", .flags = {flag::kGainsF5, flag::kGainsF5Page}},
    {.code = "J1", .on_item = add_plan_contributions, .on_end = end_plan_run, .obliges_filing = true},
    {.code = "J2", .on_item = add_j2_contributions, .flags = {flag::kReductionJ2}},
    {.code = "J3", .shares = kAnnuityShares, .flags = {flag::kAnnuitiesJ3}},
    {.code = "J4", .flags = {flag::kFamilyPayments}},  // for the section menu's mark
    {.code = "M4", .shares = kIncentiveShares, .on_end = end_incentives_run, .ordinary = true},
    {.code = "M5", .flags = {flag::kIncentivesM5}, .ordinary = true},
    {.code = "OD", .shares = kDeductionShares, .on_end = end_deductions_run},
    {.code = "DC",
     .block = kComplementaryBlock,
     .on_item = note_complementary_kind,
     .on_end = end_complementary_run,
     .flags = {flag::kComplementaryData}},
};

// ---- The full liquidation's table ----

// The work amounts again, without the limits of a run.
void add_work_item_again(Adder& a, Run& scope) {
  a.liqui[slot::kWorkExpenses] += a.share_of({10, 11});
  a.liqui[slot::kWorkProfessionalDues] += a.share_of({12});
  a.liqui[slot::kWorkLegalDefence] += a.share_of({13});
  note_work_item_net(a, scope);
  scope.mobility_units += a.share_of({16});
}

// Section J4, by the item's kind: the slots of its amounts V1, V2 and V3 (0:
// none).
struct FamilyPayment {
  std::string_view kinds;
  int paid, owed, more;
};
constexpr FamilyPayment kFamilyPayments[] = {
    {"1", slot::kFamilyPaid1, slot::kFamilyOwed1, 0},
    {"23", slot::kFamilyPaid23, slot::kFamilyOwed23, 0},
    {"4", slot::kFamilyPaid4, slot::kFamilyOwed4, slot::kFamilyMore4},
    {"5", slot::kFamilyPaid5, slot::kFamilyOwed5, slot::kFamilyMore5},
    {"6", slot::kFamilyPaid6, slot::kFamilyOwed6, 0},
};

void add_family_payments(Adder& a, Run&) {
  for (const FamilyPayment& p : kFamilyPayments)
    if (p.kinds.find(a.kind()) != std::string_view::npos) {
      a.liqui[p.paid] += a.share_of({1});
      a.liqui[p.owed] += a.share_of({2});
      if (p.more != 0) a.liqui[p.more] += a.share_of({3});
    }
}

// M4: the year of the incentives (text positions 13 to 16), from the first
// item that gives one.
void note_incentives_year(Adder& a, Run&) {
  Slots balances{a.s.A_DED_SDO};
  if (balances[58] != 0) return;
  const std::string_view text = a.item->text();
  if (text.size() < 16) return;
  const std::optional<Decimal> year = Decimal::parse(text.substr(12, 4));
  if (year && *year > 0) balances[58] = *year;
}

// OD: the donation rates of the repeated donations.
void note_repeated_donation_rates(Adder& a, Run&) {
  Slots bases{a.s.A_OD_BASE};
  if (a.item->amount(27) == tax_year::kFirstDonationRepeatedRate) bases[14] = tax_year::kFirstDonationRepeatedRate;
  if (a.item->amount(28) == tax_year::kSecondDonationRepeatedRate) bases[15] = tax_year::kSecondDonationRepeatedRate;
}

constexpr Share kC1SubtractedShares[] = {{slot::kCapitalCompensation, {25}}};
constexpr Share kImageRightsAgainShares[] = {{slot::kImageRightsDoubleTaxation, {2}}};
constexpr Share kIncentiveBalanceShares[] = {
    {slot::kM4Deduction, {2}},
    {{&Session::A_DED_SDO, 59}, {1}},
    {{&Session::A_DED_SDO, 60}, {44}},
    {{&Session::A_DED_SDO, 61}, {45}},
};

// The sections the full liquidation reads again, in this order.
constexpr SectionRule kLiquidationRules[] = {
    {.code = "A ", .shares = kWorkShares, .on_item = add_work_item_again},
    {.code = "C1", .shares = kC1SubtractedShares},
    {.code = "DA", .block = {&Session::A_OD_BASE, 17, 1, 26}},
    {.code = "DC", .block = kComplementaryBlock},
    {.code = "E4", .shares = kImageRightsAgainShares},
    {.code = "J2", .on_item = add_j2_contributions},
    {.code = "J4", .on_item = add_family_payments},
    {.code = "M4",
     .shares = kIncentiveBalanceShares,
     .block = {&Session::A_DED_SDO, 1, 3, 40},
     .on_item = note_incentives_year},
    {.code = "M5", .block = {&Session::A_DED_SDO, 46, 1, 7}},
    {.code = "OD", .block = {&Session::A_OD_BASE, 1, 1, 13}, .on_item = note_repeated_donation_rates},
};

// The scope's increments, and its mobility units.
void end_liquidation_scope(Adder& a, Run& scope) {
  add_work_increments(a, scope);
  a.totals.mobility_units = scope.mobility_units;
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
        a.item = &items;
        a.mul = scope.mul;
        a.k = scope.k;
        on_scope(items, prefix);
      });
}

}  // namespace

IncomeWalkTotals aggregate_income(Session& s, std::string_view digits, int item_area) {
  IncomeWalkTotals totals;
  resize_members(s, digits.size());
  Adder a{s, totals};
  walk_income(s, digits, item_area, a, [&](ItemFields& items, std::string_view prefix) {
    items.first_coded(prefix);
    while (items.in_scope(prefix)) {
      const std::string section(items.section());
      const SectionRule& rule = rule_of(kIncomeRules, section);
      Run run;
      do {
        add_item(a, rule, run);
        items.next();
      } while (items.in_scope(prefix) && items.section() == section);
      end_run(a, rule, run);
    }
  });
  return totals;
}

IncomeWalkTotals aggregate_for_liquidation(Session& s, std::string_view digits, int item_area) {
  IncomeWalkTotals totals;
  Adder a{s, totals};
  walk_income(s, digits, item_area, a, [&](ItemFields& items, std::string_view prefix) {
    Run scope;
    for (const SectionRule& rule : kLiquidationRules) {
      for (bool on = items.first_of(prefix, rule.code); on && items.in_scope(prefix) && items.section() == rule.code;
           items.next())
        add_item(a, rule, scope);
    }
    end_liquidation_scope(a, scope);
  });
  return totals;
}

}  // namespace app::calc
