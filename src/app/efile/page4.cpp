// Record T10005 of the form-100 file: page 4, economic activities under direct
// estimation, normal ("D1") and simplified ("D2") method, three to a sheet,
// each with its income, expenses and net result, then the page totals (sheet 1
// only) over every activity of both methods.
//
// The two methods share the expense lines but differ from the seventeenth on:
// the normal method puts VALOR18 to VALOR20 in the subtotal and adds VALOR17
// after it; the simplified method puts VALOR17 to VALOR19 in the subtotal,
// shows income less that subtotal, then adds its allowance for provisions and
// hard-to-justify expenses (VALOR21). An empty column takes the simplified
// method's lines, all zero, and neither addition.
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

constexpr ListSpec kActivities{"D", 3, "D1D2"};

struct Page4 : SheetCtx {
  explicit Page4(Declaration& decl) : SheetCtx(decl) {}
  Values sums{};  // every activity of both methods, summed

  std::string section() const { return column < 1 ? std::string() : d.cols.A_REGIM[static_cast<std::size_t>(column)]; }
  bool normal() const { return section() == "D1"; }
  bool simplified() const { return section() == "D2"; }
  // The activity key: 1 business, 2 farming, 3 non-business, 4 artistic or
  // sporting, 5 professional.
  char key() const { return T(60, 60)[0]; }

  Decimal income() const { return V(1) + V(2) + V(3) + V(31); }
  Decimal expense_subtotal() const {
    Decimal e = 0;
    for (int n = 5; n <= 16; ++n) e += V(n);
    const int from = normal() ? 18 : 17;
    for (int n = from; n < from + 3; ++n) e += V(n);
    return e;
  }
  Decimal expense_total() const {
    if (normal()) return expense_subtotal() + V(17);
    if (simplified()) return expense_subtotal() + V(21);
    return expense_subtotal();
  }
};
using F = CellsOf<Page4>;

template <int N>
Decimal value(Page4& c) {
  return c.V(N);
}

// The expense line at `n` of the normal method, n - 1 of the other columns.
template <int N>
Decimal late_expense(Page4& c) {
  return c.normal() ? c.V(N) : c.V(N - 1);
}

template <int N>
Decimal total(Page4& c) {
  return c.sums[N];
}

std::string method_code(Page4& c) {
  if (c.normal()) return "1";
  if (c.simplified()) return "2";
  return "0";
}

// The epigraph typed as "###.##" is written as its three digits, the point and
// its first decimal, for business, artistic or sporting and professional
// activities.
std::string epigraph(Page4& c) {
  const char k = c.key();
  return k == '1' || k == '4' || k == '5' ? c.T(28, 30) + "." + c.T(32, 32) : std::string();
}

// Cash basis ("+" in TEXTO 59), for every key but business.
std::string cash_basis(Page4& c) {
  const char k = c.key();
  return std::string(k >= '2' && k <= '5' && c.T(59, 59) == "+" ? "1" : "0");
}

// One activity column of 386 characters.
constexpr std::array kActivityColumn{
    F::text(11, 1, [](Page4& c) { return c.owner(); }),
    F::text(12, 1, [](Page4& c) { return c.T(60, 60); }),
    F::text(13, 1, method_code),
    F::text(14, 5, epigraph),
    F::text(19, 1, cash_basis),
    F::amount(20, value<1>),
    F::amount(33, value<2>),
    F::amount(46, value<3>),
    F::amount(59, value<31>),
    F::amount(72, [](Page4& c) { return c.income(); }),
    F::amount(85, value<5>),
    F::amount(98, value<6>),
    F::amount(111, value<7>),
    F::amount(124, value<8>),
    F::amount(137, value<9>),
    F::amount(150, value<10>),
    F::amount(163, value<11>),
    F::amount(176, value<12>),
    F::amount(189, value<13>),
    F::amount(202, value<14>),
    F::amount(215, value<15>),
    F::amount(228, value<16>),
    F::amount(241, late_expense<18>),
    F::amount(254, late_expense<19>),
    F::amount(267, late_expense<20>),
    F::amount(280, [](Page4& c) { return c.expense_subtotal(); }),
    F::amount(293, [](Page4& c) { return c.normal() ? c.V(17) : Decimal(0); }),
    F::amount(306, [](Page4& c) { return c.normal() ? c.expense_total() : Decimal(0); }),
    F::amount(319, [](Page4& c) { return c.simplified() ? c.income() - c.expense_subtotal() : Decimal(0); }),
    F::amount(332, [](Page4& c) { return c.simplified() ? c.V(21) : Decimal(0); }),
    F::amount(345, [](Page4& c) { return c.simplified() ? c.expense_total() : Decimal(0); }),
    F::amount(358, [](Page4& c) { return c.income() - c.expense_total(); }),
    F::amount(371, value<26>),
    F::amount(384, [](Page4& c) { return c.V(30) + c.V(24) + c.V(23); }),
};
static_assert(tiles(kActivityColumn, 11, 396));

constexpr std::array kT10005{
    F::number(10, 1, [](Page4& c) { return further_sheets(c.d); }),
    F::block(11, 3 * 386, list_block<kActivities, kActivityColumn>),
    F::amount(1169,
              [](Page4& c) { return c.once(c.L(slot::kDirectEstimationNet) + c.sums[24] + c.sums[29] + c.sums[23]); }),
    F::amount(1182, [](Page4& c) { return c.once(total<24>(c)); }),
    F::amount(1195, [](Page4& c) { return c.once(total<23>(c)); }),
    F::amount(1208, [](Page4& c) { return c.once(total<29>(c)); }),
    F::amount(1221, [](Page4& c) { return c.once(c.L(slot::kDirectEstimationNet)); }),
};
static_assert(tiles(kT10005, 10, 1233));

}  // namespace

void IMPRRO4(Declaration& d, RecordOut& out) {
  set_sheets(d, {kActivities});
  Page4 p{d};
  p.sums = section_sum(d, kActivities.apart, kActivities.filter);
  write_cells(kT10005, p, out);
}

}  // namespace app::efile
