// Record 15 of the form-100 file (page 14 of the form): the state and regional
// quotas of the general and savings bases, the average rates, the deductions
// split between the state and the regional part, the liquid quotas and the
// amounts that lead to the resulting quota. Every field is a result of the
// calculation (A_LIQUI, MTIPMEDA, MTIPMEDB); the page has no items and no
// sheets.
//
// A deduction split sums its slots first and splits the sum: the state half is
// the sum × 0.50 rounded to cents, the regional rest the sum less that half, so
// an odd cent goes to the state. The rates are percentages with two decimals,
// written as hundredths in four digits (18.50 % as 1850).
#include <array>

#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

struct Page14 : SheetCtx {
  using SheetCtx::SheetCtx;
};

using F = CellsOf<Page14>;

// The sum of the A_LIQUI slots N.
template <int... N>
Decimal slots(Page14& c) {
  return (Decimal(0) + ... + c.L(N));
}
// The state half and the regional rest of the sum of the slots N.
template <int... N>
Decimal state(Page14& c) {
  return state_half(slots<N...>(c));
}
template <int... N>
Decimal regional(Page14& c) {
  return regional_half(slots<N...>(c));
}

// A rate in percent as hundredths.
Decimal hundredths(const Decimal& rate) { return rate * 100; }

// The savings average rate: the savings quota less the quota of its minimum in
// percent of the savings liquidable base (A_LIQUI[39]), rounded to 2 decimals;
// 0 without a positive base.
Decimal savings_rate(const Page14& c, int quota, int minimum) {
  if (!(c.L(39) > 0)) return Decimal(0);
  return ((c.L(quota) - c.L(minimum)) * 100 / c.L(39)).round(2);
}

// The full quotas: integral quota less the quota of the minimums, general and
// savings.
Decimal state_full(Page14& c) { return c.L(51) + c.L(53) - c.L(26) + c.L(55) - c.L(179); }
Decimal regional_full(Page14& c) { return c.L(52) + c.L(54) - c.L(36) + c.L(56) - c.L(180); }

constexpr std::array kT10015{
    // General base: integral quotas, quotas of the minimums, what is left.
    F::amount(10, slots<51, 53>),
    F::amount(23, slots<52, 54>),
    F::amount(36, slots<26>),
    F::amount(49, slots<36>),
    F::amount(62, [](Page14& c) { return c.L(51) + c.L(53) - c.L(26); }),
    F::amount(75, [](Page14& c) { return c.L(52) + c.L(54) - c.L(36); }),
    F::number(88, 4, [](Page14& c) { return hundredths(c.d.s.MTIPMEDA); }),
    F::number(92, 4, [](Page14& c) { return hundredths(c.d.s.MTIPMEDB); }),
    // Savings base.
    F::amount(96, slots<55>),
    F::amount(109, slots<56>),
    F::amount(122, slots<179>),
    F::amount(135, slots<180>),
    F::amount(148, [](Page14& c) { return c.L(55) - c.L(179); }),
    F::amount(161, [](Page14& c) { return c.L(56) - c.L(180); }),
    F::number(174, 4, [](Page14& c) { return hundredths(savings_rate(c, 55, 179)); }),
    F::number(178, 4, [](Page14& c) { return hundredths(savings_rate(c, 56, 180)); }),
    F::amount(182, state_full),
    F::amount(195, regional_full),
    // Deductions.
    F::amount(208, state<122, 124, 59, 135>),
    F::amount(221, regional<122, 124, 59, 135>),
    F::amount(234, slots<60>),
    F::amount(247, state<62>),
    F::amount(260, regional<62>),
    F::amount(273, state<67, 68, 115, 49>),
    F::amount(286, regional<67, 68, 115, 49>),
    F::amount(299, state<63, 64, 158>),
    F::amount(312, regional<63, 64, 158>),
    F::amount(325, state<116>),
    F::amount(338, regional<116>),
    F::amount(351, state<117>),
    F::amount(364, regional<117>),
    F::amount(377, state<72>),
    F::amount(390, regional<72>),
    F::amount(403, state<48>),
    F::amount(416, regional<48>),
    F::amount(429, slots<65>),
    F::amount(442, slots<61>),
    F::amount(455, slots<89, 90>),
    // Liquid quotas and their increments.
    F::amount(468, slots<134>),
    F::amount(481, slots<133>),
    F::amount(494, slots<136>),
    F::amount(507, slots<137>),
    F::amount(520, state<76>),
    F::amount(533, state<77>),
    F::amount(546, regional<76>),
    F::amount(559, regional<77>),
    F::amount(572, slots<138>),
    F::amount(585, slots<139>),
    F::amount(598, [](Page14& c) { return slots<134, 136, 137>(c) + state<76>(c) + state<77>(c); }),
    F::amount(611, [](Page14& c) { return slots<133, 138, 139>(c) + regional<76>(c) + regional<77>(c); }),
    F::amount(624, slots<134, 133, 136, 137, 76, 77, 138, 139>),
    // Towards the resulting quota.
    F::amount(637, slots<75>),
    F::amount(650, slots<140>),
    F::amount(663, slots<112>),
    F::amount(676, slots<168>),
    F::amount(689, slots<78>),
};
static_assert(tiles(kT10015, 10, 701));

}  // namespace

void IMPRRO14(Declaration& d, RecordOut& out) {
  d.MPAGCOMP = 1;  // no sheets
  Page14 c{d};
  write_cells(kT10015, c, out);
}

}  // namespace app::efile
