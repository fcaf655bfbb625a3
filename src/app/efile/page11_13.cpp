// Records 12 to 14 of the form-100 file (pages 11 to 13 of the form): the middle
// of the liquidation. Page 11 holds the balances and compensations of the
// general and savings bases and the general pension plans; page 12 the plans of
// disabled persons, their protected assets, the payments of sections "J2" and
// "J1" and the bases after the reductions; page 13 what the plans left
// unapplied, the personal and family minimums and two further amounts.
//
// Every plan reduction is divided between the first two members who contributed
// to it (display/plan_split.hpp); each writes two member blocks, the first for
// M_NN1 and the second for M_NN2, and a block without a member writes the person
// code "0" and zeros. The member blocks are column tables written twice, the
// block's number standing in the context's column. None of these pages has
// sheets.
#include <array>
#include <string>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/display/member_code.hpp"
#include "app/display/plan_split.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using display::PlanSplit;
using xb::Decimal;

Decimal positive(const Decimal& v) { return v > 0 ? v : Decimal(0); }

// What the fields read: the declaration, the item columns of the last load and
// the last plan split. Inside a member block `column` is the block's number.
struct PlanCtx : SheetCtx {
  using SheetCtx::SheetCtx;
  PlanSplit split;

  // The block's member: its place in the return, 0 when there is none.
  int member() const {
    if (column == 1) return split.M_NN1;
    if (column == 2) return split.M_NN2;
    return 0;
  }
  bool has_member() const { return member() > 0; }
  // The block member's amount of a per-member array (0 without member).
  Decimal of(const std::vector<Decimal>& v) const {
    const int k = member();
    return k > 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : Decimal(0);
  }
  // The block member's person code, "0" when there is none.
  std::string code() const {
    const std::string c = has_member() ? display::F_PERCE(d, member()) : std::string();
    return c.empty() ? std::string("0") : c;
  }
  // A_PROV[first] in block 1, A_PROV[second] in block 2.
  Decimal prov(int first, int second) const {
    return split.A_PROV[static_cast<std::size_t>(column == 1 ? first : second)];
  }
  const Session& s() const { return d.s; }
};

using F = CellsOf<PlanCtx>;

// The S of the savings base: capital income of section "C1" and the entities'
// shares of it.
Decimal savings_income(const PlanCtx& c) {
  return c.L(slot::kCapitalC1Net) + c.L(slot::kAttributedSavingsV6) + c.L(slot::kAttributedSavingsV7);
}

template <int... N>
Decimal slots(PlanCtx& c) {
  return (Decimal(0) + ... + c.L(N));
}

// The gains less the losses of the general base and of the savings base, before
// a negative balance is compensated.
Decimal general_gains_less_losses(const PlanCtx& c) {
  return c.L(slot::kGeneralGainsF2) + c.L(slot::kGeneralGainsF4) + c.L(slot::kGeneralGainsOther) -
         c.L(slot::kGeneralLosses);
}
Decimal savings_gains_less_losses(const PlanCtx& c) { return c.L(slot::kSavingsGains) - c.L(slot::kSavingsLosses); }

// The negative balances of the general gains, the savings gains and the savings
// income less what was compensated against the other balance of their base:
// what is left to compensate in the coming years.
Decimal general_losses_left(PlanCtx& c) {
  return positive(-general_gains_less_losses(c) - c.L(slot::kNegativeGainsOffIncome));
}
Decimal savings_losses_left(PlanCtx& c) {
  return positive(-savings_gains_less_losses(c) - c.L(slot::kSavingsGainsLossesOffIncome));
}
Decimal savings_income_left(PlanCtx& c) {
  return positive(-savings_income(c) - c.L(slot::kSavingsIncomeLossesOffGains));
}

// The personal and family minimums in all, state and regional.
Decimal state_minimums(PlanCtx& c) {
  return slots<slot::kPersonalMinimumState, slot::kDescendantsMinimumState, slot::kAscendantsMinimumState,
               slot::kDisabilityMinimumState>(c);
}
Decimal regional_minimums(PlanCtx& c) {
  return slots<slot::kPersonalMinimumRegional, slot::kDescendantsMinimumRegional, slot::kAscendantsMinimumRegional,
               slot::kDisabilityMinimumRegional>(c);
}

std::string member_code(PlanCtx& c) { return c.code(); }

// ---- Page 11 --------------------------------------------------------------------

// General plans (F_PLANGEN): the member, its contributions by kind and what was
// applied to it.
constexpr std::array kGeneralPlan{
    F::text(309, 1, member_code),
    F::amount(310, [](PlanCtx& c) { return c.of(c.s().A_PLAN4); }),
    F::zeros(323, 13),
    F::amount(336, [](PlanCtx& c) { return c.of(c.s().A_PLAN) + c.of(c.s().A_PLAN1); }),
    F::amount(349, [](PlanCtx& c) { return c.of(c.s().A_PLAND); }),
    F::amount(362, [](PlanCtx& c) { return positive(c.prov(1, 3) + c.prov(2, 4) + c.prov(5, 6)); }),
};
static_assert(tiles(kGeneralPlan, 309, 374));

void general_plans(PlanCtx& c, RecordOut& out) {
  c.split = display::F_PLANGEN(c.s());
  write_columns(kGeneralPlan, c, 2, out);
}

constexpr std::array kT10012{
    F::amount(10, [](PlanCtx& c) { return positive(savings_income(c)); }),
    F::amount(23, [](PlanCtx& c) { return positive(-savings_income(c)); }),
    F::amount(36, [](PlanCtx& c) { return positive(c.L(slot::kGeneralGainsBalance)); }),
    F::amount(49, slots<slot::kPendingLossesOffGains>),
    F::amount(62, slots<slot::kGeneralIncomeBalance>),
    F::amount(75, slots<slot::kNegativeGainsOffIncome>),
    F::amount(88, slots<slot::kPendingLossesOffIncome>),
    F::amount(101, slots<slot::kGeneralTaxableBase>),
    F::amount(114, [](PlanCtx& c) { return positive(c.L(slot::kSavingsGainsBalance)); }),
    F::amount(127, slots<slot::kSavingsIncomeLossesOffGains>),
    F::amount(140, slots<slot::kPendingSavingsLosses>),
    F::amount(153, slots<slot::kPendingSavingsLosses2OffGains>),
    F::amount(166, slots<slot::kPendingSavingsIncome2OffGains>),
    F::amount(179, [](PlanCtx& c) { return positive(savings_income(c)); }),
    F::amount(192, slots<slot::kSavingsGainsLossesOffIncome>),
    F::amount(205, slots<slot::kPendingSavingsIncome>),
    F::amount(218, slots<slot::kPendingSavingsIncome2OffIncome>),
    F::amount(231, slots<slot::kPendingSavingsLosses2OffIncome>),
    F::amount(244, slots<slot::kSavingsTaxableBase>),
    // What is left to compensate in the coming years.
    F::amount(257, general_losses_left),
    F::amount(270, savings_losses_left),
    F::amount(283, savings_income_left),
    F::amount(296, slots<slot::kJointReduction>),
    F::block(309, 132, general_plans),
    F::amount(441, slots<slot::kPlanReduction>),
    F::amount(454, slots<slot::kSpousePlanReduction>),
};
static_assert(tiles(kT10012, 10, 466));

// ---- Page 12 --------------------------------------------------------------------

// The NIF of "J1" item k (k the block's number, whichever member the block is
// for), the "J1" items loaded.
std::string disabled_nif(PlanCtx& c) { return nif9(c.T(46, 55)); }

void load_j1(PlanCtx& c) { display::F_VISULIN(c.d.s, c.d.cols, c.d.MMENUVIS, "J1", 3); }

// Plans of disabled persons (F_PLANMIN).
constexpr std::array kDisabledPlan{
    F::text(12, 1, member_code),
    F::text(13, 9, disabled_nif),
    F::amount(22, [](PlanCtx& c) { return c.of(c.s().A_PLAN9); }),
    F::amount(35, [](PlanCtx& c) { return c.of(c.s().A_PLAN2); }),
    F::amount(48, [](PlanCtx& c) { return c.of(c.s().A_PLAN3); }),
};
static_assert(tiles(kDisabledPlan, 12, 60));

void disabled_plans(PlanCtx& c, RecordOut& out) {
  c.split = display::F_PLANMIN(c.s());
  load_j1(c);
  write_columns(kDisabledPlan, c, 2, out);
}

// Protected assets of disabled persons (F_PATRMIN).
constexpr std::array kProtectedAssets{
    F::text(123, 1, member_code),
    F::text(124, 9, disabled_nif),
    F::amount(133, [](PlanCtx& c) { return c.of(c.s().A_PLAN0); }),
    F::amount(146, [](PlanCtx& c) { return c.of(c.s().A_PLAN8); }),
};
static_assert(tiles(kProtectedAssets, 123, 158));

void protected_assets(PlanCtx& c, RecordOut& out) {
  c.split = display::F_PATRMIN(c.s());
  load_j1(c);
  write_columns(kProtectedAssets, c, 2, out);
}

// The first two items of section "J2": the payee by NIF, or by name without one.
constexpr std::array kJ2Column{
    F::text(208, 1, [](PlanCtx& c) { return c.owner(); }),
    F::text(209, 9, [](PlanCtx& c) { return nif9(c.T(46, 55)); }),
    F::text(218, 20, [](PlanCtx& c) { return blank(c.T(46, 55)) ? c.T(1, 20) : std::string(); }),
    F::amount(238, [](PlanCtx& c) { return c.V(1) + c.V(2); }),
};
static_assert(tiles(kJ2Column, 208, 250));

void j2_items(PlanCtx& c, RecordOut& out) {
  display::F_VISULIN(c.d.s, c.d.cols, c.d.MMENUVIS, "J2", 3);
  write_columns(kJ2Column, c, 2, out);
}

// The first two items of section "J1".
constexpr std::array kJ1Column{
    F::text(307, 1, [](PlanCtx& c) { return c.owner(); }),
    F::zeros(308, 13),
    F::amount(321, [](PlanCtx& c) { return c.V(6); }),
};
static_assert(tiles(kJ1Column, 307, 333));

void j1_items(PlanCtx& c, RecordOut& out) {
  load_j1(c);
  write_columns(kJ1Column, c, 2, out);
}

constexpr std::array kT10013{
    F::literal(10, "00"),
    F::block(12, 98, disabled_plans),
    F::amount(110, slots<slot::kDisabledPlanReduction>),
    F::block(123, 72, protected_assets),
    F::amount(195, slots<slot::kProtectedAssetsReduction>),
    F::block(208, 86, j2_items),
    F::amount(294, slots<slot::kJ2Contributions>),
    F::block(307, 54, j1_items),
    F::amount(361, slots<slot::kSportsmenReduction>),
    F::amount(374, slots<slot::kGeneralTaxableBase>),
    F::amount(387, slots<slot::kJointReductionApplied>),
    F::amount(400, slots<slot::kPlanReduction>),
    F::amount(413, slots<slot::kSpousePlanReduction>),
    F::amount(426, slots<slot::kDisabledPlanReduction>),
    F::amount(439, slots<slot::kProtectedAssetsReduction>),
    F::amount(452, slots<slot::kJ2ReductionApplied>),
    F::amount(465, slots<slot::kSportsmenReduction>),
    F::amount(478, slots<slot::kGeneralLiquidableBase>),
    F::amount(491, slots<slot::kPendingNegativeBases>),
    F::amount(504, [](PlanCtx& c) { return c.L(slot::kGeneralLiquidableBase) - c.L(slot::kPendingNegativeBases); }),
    F::amount(517, slots<slot::kSavingsTaxableBase>),
    F::amount(530, slots<slot::kJointReductionSavings>),
    F::amount(543, slots<slot::kJ2ReductionSavings>),
    F::amount(556, slots<slot::kSavingsLiquidableBase>),
};
static_assert(tiles(kT10013, 10, 568));

// ---- Page 13 --------------------------------------------------------------------

// What F_PLANGEN did not apply to the member: of the general plans (A_PLAN and
// A_PLAN1, applied in A_PROV[2] / [4]) and of the plans of A_PLAND (A_PROV[5] /
// [6]).
Decimal general_left(PlanCtx& c) {
  if (!c.has_member()) return Decimal(0);
  return positive(c.of(c.s().A_PLAN) + c.of(c.s().A_PLAN1) - c.prov(2, 4));
}
Decimal dependants_left(PlanCtx& c) {
  if (!c.has_member()) return Decimal(0);
  return positive(c.of(c.s().A_PLAND) - c.prov(5, 6));
}

constexpr std::array kGeneralLeft{
    F::text(10, 1,
            [](PlanCtx& c) { return general_left(c) > 0 || dependants_left(c) > 0 ? c.code() : std::string("0"); }),
    F::amount(11, general_left),
    F::amount(24, dependants_left),
};
static_assert(tiles(kGeneralLeft, 10, 36));

void general_left_blocks(PlanCtx& c, RecordOut& out) {
  c.split = display::F_PLANGEN(c.s());
  write_columns(kGeneralLeft, c, 2, out);
}

// What F_PLANMIN, F_PATRMIN or F_PLANDEP left unapplied to the member
// (A_PROV[2] / [4]); the member's code only with an amount above 0.
Decimal unapplied(PlanCtx& c) { return c.has_member() ? positive(c.prov(2, 4)) : Decimal(0); }

constexpr std::array<Cell<PlanCtx>, 2> unapplied_block(int pos) {
  return {
      F::text(pos, 1, [](PlanCtx& c) { return unapplied(c) > 0 ? c.code() : std::string("0"); }),
      F::amount(pos + 1, unapplied),
  };
}

template <int Pos>
constexpr std::array kUnapplied = unapplied_block(Pos);
static_assert(tiles(kUnapplied<64>, 64, 77));
static_assert(tiles(kUnapplied<148>, 148, 161));
static_assert(tiles(kUnapplied<176>, 176, 189));

template <PlanSplit (*Split)(const Session&), int Pos>
void unapplied_blocks(PlanCtx& c, RecordOut& out) {
  c.split = Split(c.s());
  write_columns(kUnapplied<Pos>, c, 2, out);
}

constexpr std::array kT10014{
    F::block(10, 54, general_left_blocks),
    F::block(64, 28, unapplied_blocks<display::F_PLANMIN, 64>),
    F::literal(92, "0"),
    F::zeros(93, 13),
    F::literal(106, "0"),
    F::zeros(107, 13),
    F::literal(120, "0"),
    F::zeros(121, 13),
    F::literal(134, "0"),
    F::zeros(135, 13),
    F::block(148, 28, unapplied_blocks<display::F_PATRMIN, 148>),
    F::block(176, 28, unapplied_blocks<display::F_PLANDEP, 176>),
    // Personal and family minimums, state and regional.
    F::amount(204, slots<slot::kPersonalMinimumState>),
    F::amount(217, slots<slot::kPersonalMinimumRegional>),
    F::amount(230, slots<slot::kDescendantsMinimumState>),
    F::amount(243, slots<slot::kDescendantsMinimumRegional>),
    F::amount(256, slots<slot::kAscendantsMinimumState>),
    F::amount(269, slots<slot::kAscendantsMinimumRegional>),
    F::amount(282, slots<slot::kDisabilityMinimumState>),
    F::amount(295, slots<slot::kDisabilityMinimumRegional>),
    F::amount(308, state_minimums),
    F::amount(321, regional_minimums),
    F::amount(334, slots<slot::kGeneralMinimumState>),
    F::amount(347, slots<slot::kSavingsMinimumState>),
    F::amount(360, slots<slot::kGeneralMinimumRegional>),
    F::amount(373, slots<slot::kSavingsMinimumRegional>),
    F::zeros(386, 13),
    F::amount(399, slots<slot::kExemptIncome>),
    F::amount(412, slots<slot::kChildAnnuities>),
};
static_assert(tiles(kT10014, 10, 424));

template <std::size_t N>
void write_page(const std::array<Cell<PlanCtx>, N>& cells, Declaration& d, RecordOut& out) {
  d.MPAGCOMP = 1;  // no sheets
  PlanCtx c{d};
  write_cells(cells, c, out);
}

}  // namespace

void IMPRRO11(Declaration& d, RecordOut& out) { write_page(kT10012, d, out); }
void IMPRRO12(Declaration& d, RecordOut& out) { write_page(kT10013, d, out); }
void IMPRRO13(Declaration& d, RecordOut& out) { write_page(kT10014, d, out); }

}  // namespace app::efile
