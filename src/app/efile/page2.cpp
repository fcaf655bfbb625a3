// Record 03 of the form-100 file: the income from work (section "A ") and from
// movable capital (sections "C1", savings base, and "C2", general base). The
// calculation's slots give the totals; the column sums of the sections' items
// give the detail lines. Every field is an amount, written whether or not the
// return has items in the section (an empty sum is thirteen zeros).
#include "app/efile/page2.hpp"

#include <algorithm>
#include <array>

#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/display/item_loaders.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

using Sums = std::array<Decimal, display::ColumnArrays::kValues + 1>;  // 1 .. 31

// What the fields read: the declaration and the column sums of its sections.
struct Page2 {
  Declaration& d;
  Sums work{}, savings{}, general{};  // "A ", "C1", "C2"
};

// Value n summed over every item of a section. "A " is loaded in four columns:
// items 1 to 3 in A_ELEM1 to A_ELEM3, the fourth and later ones accumulated in
// A_ELEM6; one column accumulates every item in A_ELEM3.
Sums section_sums(Declaration& d, std::string_view section) {
  const bool work = section == "A ";
  display::F_VISULIN(d.s, d.cols, d.MMENUVIS, section, work ? 4 : 1, section);
  Sums out{};
  for (std::size_t n = 1; n < out.size(); ++n) {
    const display::ColumnArrays& c = d.cols;
    out[n] = work ? c.A_ELEM1[n] + c.A_ELEM2[n] + c.A_ELEM3[n] + c.A_ELEM6[n] : c.A_ELEM3[n];
  }
  return out;
}

// A_LIQUI[N], a result of the calculation.
template <int N>
Decimal result(Page2& p) {
  return p.d.L(N);
}
template <int N>
Decimal work(Page2& p) {
  return p.work[N];
}
template <int N>
Decimal savings(Page2& p) {
  return p.savings[N];
}
template <int N>
Decimal general(Page2& p) {
  return p.general[N];
}

// Full earnings from work, less the reduction of irregular work income.
Decimal work_income(Page2& p) {
  const Declaration& d = p.d;
  return d.L(slot::kWorkMonetaryPay) + d.L(slot::kWorkPayInKind) + d.L(slot::kWorkEmployerPlanContributions) +
         d.L(slot::kWorkDependencyInsurance) + d.L(slot::kWorkProtectedAssets) - d.L(slot::kWorkIrregularReduction);
}

using F = CellsOf<Page2>;

constexpr std::array kT10003Fields{
    // Work: earnings and contributions.
    F::amount(10, result<slot::kWorkMonetaryPay>),
    F::amount(23, work<1>),
    F::amount(36, work<3>),
    F::amount(49, work<14>),
    F::amount(62, result<slot::kWorkPayInKind>),
    F::amount(75, result<slot::kWorkEmployerPlanContributions>),
    F::amount(88, result<slot::kWorkDependencyInsurance>),
    F::amount(101, result<slot::kWorkProtectedAssets>),
    F::amount(114, result<slot::kWorkIrregularReduction>),
    F::amount(127, work_income),
    F::amount(140, work<10>),
    F::amount(153, work<11>),
    F::amount(166, [](Page2& p) { return std::min(p.work[12], tax_year::kProfessionalDuesCap); }),
    F::amount(179, [](Page2& p) { return std::min(p.work[13], tax_year::kLegalDefenceCap); }),
    F::amount(192, [](Page2& p) { return work_income(p) - p.d.L(slot::kWorkExpenses); }),
    F::amount(205, result<slot::kOtherWorkExpenses>),
    F::amount(218, result<slot::kMobilityIncrement>),
    F::amount(231, result<slot::kDisabledWorkerIncrement>),
    F::amount(244,
              [](Page2& p) {
                return p.d.L(slot::kNetWorkIncome) + p.d.L(slot::kWorkIncomeReduction) +
                       p.d.L(slot::kAlternativeMobility);
              }),
    F::amount(257, result<slot::kWorkIncomeReduction>),
    F::amount(270, result<slot::kAlternativeMobility>),
    F::amount(283, result<slot::kNetWorkIncome>),
    // Movable capital of the savings base ("C1").
    F::amount(296, savings<8>),
    F::amount(309, savings<10>),
    F::amount(322, savings<9>),
    F::amount(335, savings<11>),
    F::amount(348, savings<12>),
    F::amount(361, savings<13>),
    F::amount(374, savings<16>),
    F::amount(387, savings<14>),
    F::amount(400, savings<19>),
    F::amount(413, savings<21>),
    F::amount(426, result<slot::kCapitalC1Gross>),
    F::amount(439, savings<23>),
    F::amount(452, [](Page2& p) { return p.d.L(slot::kCapitalC1Gross) - p.savings[23]; }),
    F::amount(465, savings<15>),
    F::amount(478, result<slot::kCapitalC1Net>),
    // Movable capital of the general base ("C2").
    F::amount(491, general<8>),
    F::amount(504, general<9>),
    F::amount(517, general<10>),
    F::amount(530, general<11>),
    F::amount(543, general<12>),
    F::amount(556, result<slot::kCapitalC2Gross>),
    F::amount(569, general<23>),
    F::amount(582, [](Page2& p) { return p.d.L(slot::kCapitalC2Gross) - p.general[23]; }),
    F::amount(595, general<15>),
    F::amount(608, result<slot::kCapitalC2Net>),
};
static_assert(tiles(kT10003Fields, 10, 620));

}  // namespace

void IMPR2(Declaration& d, RecordOut& out) {
  d.MPAGCOMP = 1;  // the page has one sheet, whatever the items
  Page2 p{d};
  p.work = section_sums(d, "A ");
  p.savings = section_sums(d, "C1");
  p.general = section_sums(d, "C2");
  write_cells(kT10003Fields, p, out);
}

}  // namespace app::efile
