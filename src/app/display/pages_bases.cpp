// The income-tax display pages 12 and 13 (the bases and their reductions), over
// the templates of data/rentexto-vis-4.txt:
//   page 12  the balances and compensations of the general and savings bases,
//            then the general pension plans of the first two contributors;
//   page 13  the plans of disabled persons, their protected assets, the
//            sportsmen's plans and the payments of section "J2", then the
//            taxable bases after the reductions.
// Each reduction of the plan family is divided between the first two members
// who contributed (plan_split.hpp); a member's column is labelled by the
// member's person code (member_code.hpp: "DECLAR.", "CONYUG.", "HIJO n").
//
// The blocks of the reductions end with their own pause; End there ends the
// page (MCORTAR "SI"), any other key lets the run go on to the next page. The
// pauses are the only source of MCORTAR: a block shown or passed over never
// stops a run of every page by itself.
#include <string>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/display/income_pages.hpp"
#include "app/display/member_code.hpp"
#include "app/display/plan_split.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

using xb::Decimal;

bool flag(const PageContext& c, int n) { return !c.s.A_APARTADO[static_cast<std::size_t>(n)].is_zero(); }

Decimal positive(const Decimal& v) { return v > 0 ? v : Decimal(0); }

// Member `k` (1-based place in the return) of a per-member array; 0 when the
// array does not reach it (no member).
Decimal member(const std::vector<Decimal>& v, int k) {
  return k > 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : Decimal(0);
}

// A value of the current PageContext: A_LIQUI slots and their combinations.
PageValue at(int col, std::function<Decimal(PageContext&)> f, int from, int len) {
  return PageValue{col, amount(std::move(f)), from, len};
}
PageValue slot(int col, int n, int from, int len) {
  return at(
      col, [n](PageContext& c) { return c.L(n); }, from, len);
}
PageValue label(int col, std::function<std::string(PageContext&)> f, int from, int len) {
  return PageValue{col, text(std::move(f)), from, len};
}

// The capital income of the savings base: C1, and the D6 entities' shares.
Decimal savings_income(const PageContext& c) {
  return c.L(slot::kCapitalC1Net) + c.L(slot::kAttributedSavingsV6) + c.L(slot::kAttributedSavingsV7);
}

// ---- Page 12: the bases --------------------------------------------------------------

// The general plans of the first two contributors (F_PLANGEN): what each put in
// by kind, what was applied, and what is left for the years to come.
std::vector<PageRow> general_plans() {
  using Array = std::vector<Decimal> Session::*;
  const auto kind = [](Array a, bool second) {
    return [a, second](PageContext& c) {
      const PlanSplit p = F_PLANGEN(c.s);
      return member(c.s.*a, second ? p.M_NN2 : p.M_NN1);
    };
  };
  // The contributions that name a member in the block.
  const auto contributed = [](const PageContext& c, int k) {
    return member(c.s.A_PLAN, k) + member(c.s.A_PLAN4, k) + member(c.s.A_PLAN1, k) + member(c.s.A_PLAND, k) > 0;
  };
  const auto who = [contributed](bool second) {
    return [contributed, second](PageContext& c) {
      const PlanSplit p = F_PLANGEN(c.s);
      const int k = second ? p.M_NN2 : p.M_NN1;
      return contributed(c, k) ? F_PERCE(c, k) : std::string();
    };
  };
  const auto prov = [](std::initializer_list<int> slots) {
    const std::vector<int> list(slots);
    return [list](PageContext& c) {
      const PlanSplit p = F_PLANGEN(c.s);
      Decimal sum;
      for (const int n : list) sum += p.A_PROV[static_cast<std::size_t>(n)];
      return sum;
    };
  };
  // A kind's amount of the member minus its applied slot, when positive.
  const auto left = [](std::vector<Array> arrays, bool second, int applied) {
    return [arrays, second, applied](PageContext& c) {
      const PlanSplit p = F_PLANGEN(c.s);
      const int k = second ? p.M_NN2 : p.M_NN1;
      if (k == 0) return Decimal(0);
      Decimal sum;
      for (const Array a : arrays) sum += member(c.s.*a, k);
      return positive(sum - p.A_PROV[static_cast<std::size_t>(applied)]);
    };
  };
  return {
      empty(),
      line({label(16, who(false), 1, 10), label(44, who(true), 30, 9)}),
      empty(),
      line({at(10, kind(&Session::A_PLAN4, false), 1, 8), at(38, kind(&Session::A_PLAN4, true), 30, 7)}),
      line({at(10, kind(&Session::A_PLAN, false), 1, 7), at(24, kind(&Session::A_PLAN1, false), 0, 0),
            at(38, kind(&Session::A_PLAN, true), 30, 6), at(52, kind(&Session::A_PLAN1, true), 0, 0)}),
      line({at(24, kind(&Session::A_PLAND, false), 1, 20), at(52, kind(&Session::A_PLAND, true), 35, 15)}),
      line({at(24, prov({1, 2, 5}), 1, 10), at(52, prov({3, 4, 6}), 38, 9), slot(67, slot::kPlanReduction, 0, 0)}),
      empty(),
      line({at(24, left({&Session::A_PLAN4}, false, 1), 1, 8), at(52, left({&Session::A_PLAN4}, true, 3), 38, 7)}),
      line({at(24, left({&Session::A_PLAN, &Session::A_PLAN1}, false, 2), 1, 13),
            at(52, left({&Session::A_PLAN, &Session::A_PLAN1}, true, 4), 38, 12)}),
      line({at(24, left({&Session::A_PLAND}, false, 5), 1, 20), at(52, left({&Session::A_PLAND}, true, 6), 36, 15)}),
      line({slot(67, slot::kSpousePlanReduction, 1, 50)}),
  };
}

PageDef make_page12() {
  const auto v = [](int col, std::function<Decimal(PageContext&)> f, int len) { return line({at(col, f, 1, len)}); };
  const auto s = [](int col, int n, int len) { return line({slot(col, n, 1, len)}); };
  std::vector<PageRow> rows{
      empty(),
      v(
          67, [](PageContext& c) { return positive(savings_income(c)); }, 63),
      v(
          52, [](PageContext& c) { return positive(-savings_income(c)); }, 41),
      empty(),
      empty(),
      v(
          67, [](PageContext& c) { return positive(c.L(slot::kGeneralGainsBalance)); }, 63),
      s(50, slot::kPendingLossesOffGains, 47),
      s(67, slot::kGeneralIncomeBalance, 51),
      s(50, slot::kNegativeGainsOffIncome, 43),
      s(50, slot::kPendingLossesOffIncome, 43),
      s(67, slot::kGeneralTaxableBase, 23),
      empty(),
      pause(),
      empty(),
      v(
          67, [](PageContext& c) { return positive(c.L(slot::kSavingsGainsBalance)); }, 55),
      s(50, slot::kSavingsIncomeLossesOffGains, 44),
      s(50, slot::kPendingSavingsLosses, 45),
      s(50, slot::kPendingSavingsLosses2OffGains, 45),
      s(50, slot::kPendingSavingsIncome2OffGains, 37),
      v(
          67, [](PageContext& c) { return positive(savings_income(c)); }, 59),
      s(50, slot::kSavingsGainsLossesOffIncome, 41),
      s(50, slot::kPendingSavingsIncome, 43),
      s(50, slot::kPendingSavingsIncome2OffIncome, 37),
      s(50, slot::kPendingSavingsLosses2OffIncome, 45),
      s(67, slot::kSavingsTaxableBase, 26),
      empty(),
      empty(),
      // What is left to compensate in the coming years.
      v(
          50,
          [](PageContext& c) {
            return positive(c.L(slot::kGeneralLosses) - c.L(slot::kGeneralGainsF2) - c.L(slot::kGeneralGainsF4) -
                            c.L(slot::kGeneralGainsOther) - c.L(slot::kNegativeGainsOffIncome));
          },
          44),
      v(
          50,
          [](PageContext& c) {
            return positive(c.L(slot::kSavingsLosses) - c.L(slot::kSavingsGains) -
                            c.L(slot::kSavingsGainsLossesOffIncome));
          },
          47),
      v(
          50, [](PageContext& c) { return positive(-savings_income(c) - c.L(slot::kSavingsIncomeLossesOffGains)); },
          40),
      empty(),
      pause(),
      empty(),
      s(67, slot::kJointReduction, 51),
      empty(),
      block([](PageContext& c) { return flag(c, section_flag::kPlanContributions); }, 12, general_plans()),
      // The plans' own pause, or the page's when there are none.
      pause(),
  };
  return PageDef{"12", "11", 45, std::move(rows)};
}

// ---- Page 13: the reductions and the taxable bases ------------------------------------

// A pair of columns of one split function: m1's at `col1`, m2's at `col2`.
struct Pair {
  PlanSplit (*split)(const Session&);

  int pick(const PageContext& c, bool second) const {
    const PlanSplit p = split(c.s);
    return second ? p.M_NN2 : p.M_NN1;
  }
  // The label of a member whose contributions of `arrays` are above 0.
  std::function<std::string(PageContext&)> who(std::vector<std::vector<Decimal> Session::*> arrays, bool second) const {
    const Pair self = *this;
    return [self, arrays, second](PageContext& c) {
      const int k = self.pick(c, second);
      Decimal sum;
      for (const auto a : arrays) sum += member(c.s.*a, k);
      return sum > 0 ? F_PERCE(c, k) : std::string();
    };
  }
  // Characters 46 to 55 (the NIF of the disabled person) of the text of item
  // column 1 or 2, under the same condition as the label.
  std::function<std::string(PageContext&)> nif(std::vector<std::vector<Decimal> Session::*> arrays, bool second) const {
    const auto shown = who(std::move(arrays), second);
    return [shown, second](PageContext& c) {
      return shown(c).empty() ? std::string() : xb::substr(c.cols.A_TEXTO[second ? 2 : 1], 46, 10);
    };
  }
  std::function<Decimal(PageContext&)> amount_of(std::vector<Decimal> Session::*a, bool second) const {
    const Pair self = *this;
    return [self, a, second](PageContext& c) { return member(c.s.*a, self.pick(c, second)); };
  }
  std::function<Decimal(PageContext&)> prov(int n) const {
    const Pair self = *this;
    return [self, n](PageContext& c) { return positive(self.split(c.s).A_PROV[static_cast<std::size_t>(n)]); };
  }
};

// The sum over every member of the arrays (each rounded to cents) above the
// reduction given: the excess left for the years to come.
std::function<Decimal(PageContext&)> excess(std::vector<std::vector<Decimal> Session::*> arrays, int reduction) {
  return [arrays, reduction](PageContext& c) {
    Decimal sum;
    for (const auto a : arrays)
      for (std::size_t k = 1; k < (c.s.*a).size(); ++k) sum += (c.s.*a)[k].round(2);
    return positive(sum - c.L(reduction));
  };
}

std::vector<PageRow> reductions() {
  using S = Session;
  const Pair disabled{F_PLANMIN};
  const Pair assets{F_PATRMIN};
  const Pair sports{F_PLANDEP};
  const std::vector<std::vector<Decimal> S::*> disabled_kinds{&S::A_PLAN9, &S::A_PLAN2, &S::A_PLAN3};
  const std::vector<std::vector<Decimal> S::*> asset_kinds{&S::A_PLAN0, &S::A_PLAN8};
  const std::vector<std::vector<Decimal> S::*> sports_kinds{&S::A_PLAN6};
  const auto load_j1 = action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "J1", 3); });
  const auto pair_line = [](const Pair& p, std::vector<Decimal> S::*a, int len) {
    return line({at(40, p.amount_of(a, false), 1, len), at(52, p.amount_of(a, true), 0, 0)});
  };
  return {
      // Plans of disabled persons.
      empty(),
      empty(),
      line(
          {label(42, disabled.who(disabled_kinds, false), 1, 10), label(55, disabled.who(disabled_kinds, true), 0, 0)}),
      load_j1,
      line(
          {label(42, disabled.nif(disabled_kinds, false), 1, 38), label(55, disabled.nif(disabled_kinds, true), 0, 0)}),
      pair_line(disabled, &S::A_PLAN9, 34),
      pair_line(disabled, &S::A_PLAN2, 38),
      pair_line(disabled, &S::A_PLAN3, 30),
      line({at(40, disabled.prov(1), 1, 19), at(52, disabled.prov(3), 0, 0),
            slot(67, slot::kDisabledPlanReduction, 0, 0)}),
      line({at(40, disabled.prov(2), 1, 26), at(52, disabled.prov(4), 0, 0)}),
      line({at(52, excess(disabled_kinds, slot::kDisabledPlanReduction), 1, 42)}),
      empty(),
      // Protected assets.
      empty(),
      line({label(42, assets.who(asset_kinds, false), 1, 10), label(55, assets.who(asset_kinds, true), 0, 0)}),
      load_j1,
      line({label(42, assets.nif(asset_kinds, false), 1, 34), label(55, assets.nif(asset_kinds, true), 0, 0)}),
      pair_line(assets, &S::A_PLAN0, 34),
      pair_line(assets, &S::A_PLAN8, 27),
      line({at(40, assets.prov(1), 1, 19), at(52, assets.prov(3), 0, 0),
            slot(67, slot::kProtectedAssetsReduction, 0, 0)}),
      line({at(40, assets.prov(2), 1, 26), at(52, assets.prov(4), 0, 0)}),
      line({at(52, excess(asset_kinds, slot::kProtectedAssetsReduction), 1, 42)}),
      pause(),
      // Sportsmen's plans.
      empty(),
      line({label(42, sports.who(sports_kinds, false), 1, 10), label(55, sports.who(sports_kinds, true), 0, 0)}),
      line({at(40, sports.amount_of(&S::A_PLAN6, false), 1, 25), at(52, sports.amount_of(&S::A_PLAN6, true), 0, 0),
            slot(67, slot::kSportsmenReduction, 0, 0)}),
      line({at(40, sports.prov(2), 1, 26), at(52, sports.prov(4), 0, 0)}),
      empty(),
  };
}

// The payments of section J2: one line for each of three item columns (the
// third sums the items after the second).
std::vector<PageRow> payments() {
  return {
      empty(),
      empty(),
      action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "J2", 3); }),
      columns(
          3,
          {line({
              label(
                  2, [](PageContext& c) { return c.cols.A_DECLA[static_cast<std::size_t>(c.column)]; }, 0, 0),
              label(
                  14,
                  [](PageContext& c) { return xb::substr(c.cols.A_TEXTO[static_cast<std::size_t>(c.column)], 1, 34); },
                  0, 0),
              label(
                  52,
                  [](PageContext& c) { return xb::substr(c.cols.A_TEXTO[static_cast<std::size_t>(c.column)], 46, 10); },
                  0, 0),
              at(
                  67, [](PageContext& c) { return c.column_value(1) + c.column_value(2); }, 0, 0),
          })}),
      line({slot(67, slot::kJ2Contributions, 1, 24)}),
      empty(),
      pause(),
  };
}

PageDef make_page13() {
  const auto s = [](int col, int n, int len) { return line({slot(col, n, 1, len)}); };
  const auto plans = [](PageContext& c) { return flag(c, section_flag::kPlanContributions); };
  const auto payments_made = [](PageContext& c) { return flag(c, section_flag::kReductionJ2); };
  std::vector<PageRow> rows{
      block(plans, 24, reductions()),
      block(payments_made, 7, payments()),
      // Plans without payments: the page pauses before the bases.
      block([plans, payments_made](PageContext& c) { return plans(c) && !payments_made(c); }, 0, {pause()}),
      empty(),
      empty(),
      s(67, slot::kGeneralTaxableBase, 23),
      s(66, slot::kJointReductionApplied, 36),
      s(66, slot::kPlanReduction, 59),
      s(66, slot::kSpousePlanReduction, 51),
      s(66, slot::kDisabledPlanReduction, 57),
      s(66, slot::kProtectedAssetsReduction, 53),
      s(66, slot::kJ2ReductionApplied, 40),
      s(66, slot::kSportsmenReduction, 58),
      s(67, slot::kGeneralLiquidableBase, 24),
      s(50, slot::kPendingNegativeBases, 44),
      line({at(
          67, [](PageContext& c) { return c.L(slot::kGeneralLiquidableBase) - c.L(slot::kPendingNegativeBases); }, 1,
          44)}),
      empty(),
      empty(),
      s(67, slot::kSavingsTaxableBase, 26),
      s(66, slot::kJointReductionSavings, 52),
      s(66, slot::kJ2ReductionSavings, 41),
      s(67, slot::kSavingsLiquidableBase, 27),
      pause(),
  };
  return PageDef{"13", "12", 50, std::move(rows)};
}

}  // namespace

std::vector<PageDef> base_pages() { return {make_page12(), make_page13()}; }

}  // namespace app::display
