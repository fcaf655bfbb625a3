// Records T10008 (page 7) and T10009 (page 8) of the form-100 file.
//
// Page 7: the entities under the income-attribution regime (section "D6") and
// the special imputation regime "E2", two of each to a sheet, with the page's
// totals. Page 8: the special imputation regimes "E3" and "E5" (two to a
// sheet), the first item of regime "E4", the totals of section "F2" and the
// capital gains of section "F3" with asset key 8 (investment companies and
// funds; selector "5"), three to a sheet.
//
// Every block is written on every sheet: a list shorter than the page's longest
// gives empty columns (owner "0", zeros, blanks) on the later sheets. The totals
// are written on sheet 1 only; those over a list cover all its items (the
// columns of sheet 1 and the loader's summary column of the items after them).
// The further items of "E4" are not written and do not add sheets.
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/display/item_loaders.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

constexpr ListSpec kEntities{"D6", 2};
constexpr ListSpec kRegimeE2{"E2", 2};
constexpr ListSpec kRegimeE3{"E3", 2};
constexpr ListSpec kRegimeE4{"E4", 2};
constexpr ListSpec kRegimeE5{"E5", 2};
constexpr ListSpec kFundGains{"F3", 3, "5"};  // asset key 8

// The fields' context: the sheet's columns and the sums read once on sheet 1.
struct Page : SheetCtx {
  using SheetCtx::SheetCtx;
  Values entities{};  // every "D6" item
  Values funds{};     // every "F3" item with asset key 8
  Values f2{};        // every "F2" item
};
using F = CellsOf<Page>;

// Every item of a list summed value by value: the columns of its first sheet
// plus the summary column (A_ELEM6) that holds the items after them.
Values list_sum(Declaration& d, const ListSpec& list) {
  display::F_IMPRLIN(d.s, d.cols, d.MMENUVIS, list.apart, list.columns, list.filter, 1);
  Values out{};
  for (std::size_t n = 1; n < out.size(); ++n) {
    for (int k = 1; k <= list.columns; ++k) out[n] += d.cols.A_ELEM(k)[n];
    out[n] += d.cols.A_ELEM6[n];
  }
  return out;
}

std::string owner(Page& p) { return p.owner(); }
Decimal further(Page& p) { return further_sheets(p.d); }
template <int N>
Decimal value(Page& p) {
  return p.V(N);
}
template <int N>
Decimal slot_once(Page& p) {
  return p.once(p.L(N));
}
template <int N>
Decimal entities_total(Page& p) {
  return p.once(p.entities[N]);
}
template <int N>
Decimal funds_total(Page& p) {
  return p.once(p.funds[N]);
}
template <int N>
Decimal f2_total(Page& p) {
  return p.once(p.f2[N]);
}

// ---- Page 7 ---------------------------------------------------------------------

// An entity (column 1; column 2 follows at 388): identified by its NIF, or by
// its name when it has none (then the name flag is "1").
constexpr std::array kEntity{
    F::text(11, 1, owner),
    F::text(12, 20, [](Page& p) { return blank(p.T(28, 36)) ? p.T(1, 20) : p.T(28, 36); }),
    F::text(32, 1, [](Page& p) { return std::string(blank(p.T(28, 36)) && !blank(p.T(1, 20)) ? "1" : "0"); }),
    F::number(33, 4, [](Page& p) { return p.V(1) * Decimal(100); }),  // participation, hundredths of a per cent
    F::amount(37, value<2>),
    F::amount(50, value<3>),
    F::amount(63, value<4>),
    F::amount(76, value<5>),
    F::amount(89, value<6>),
    F::amount(102, value<7>),
    F::amount(115, value<8>),
    F::amount(128, value<9>),
    F::amount(141, value<10>),
    F::amount(154, value<11>),
    F::amount(167, value<12>),
    F::amount(180, value<13>),
    F::amount(193, value<14>),
    F::amount(206, value<15>),
    F::amount(219, value<16>),
    F::amount(232, value<17>),
    F::amount(245, value<18>),
    F::amount(258, value<19>),
    F::amount(271, value<20>),
    F::amount(284, value<21>),
    F::amount(297, value<22>),
    F::amount(310, value<23>),
    F::amount(323, value<24>),
    F::amount(336, value<25>),
    F::amount(349, value<29>),
    F::amount(362, value<30>),
    F::amount(375, value<27>),
};
static_assert(tiles(kEntity, 11, 387));

// The key digit of an "E2" item: blank when the item has none.
constexpr std::array kE2Key{F::number(905, 1, value<10>)};
static_assert(tiles(kE2Key, 905, 905));

// An "E2" item (column 1; column 2 follows at 984).
constexpr std::array kRegimeE2Column{
    F::text(895, 1, owner),
    F::text(896, 9, [](Page& p) { return p.T(46, 54); }),
    F::block(905, 1,
             [](Page& p, RecordOut& out) {
               if (p.V(10) > Decimal(0)) {
                 write_cells(kE2Key, p, out);
               } else {
                 out.bytes.push_back(' ');
               }
             }),
    F::amount(906, value<1>),
    F::amount(919, value<2>),
    F::amount(932, value<3>),
    F::amount(945, value<4>),
    F::amount(958, value<5>),
    F::amount(971, value<7>),
};
static_assert(tiles(kRegimeE2Column, 895, 983));

constexpr std::array kT10008{
    F::number(10, 1, further),
    F::block(11, 2 * 377, list_block<kEntities, kEntity>),
    F::amount(765, slot_once<slot::kAttributedV5>),
    F::amount(778, slot_once<slot::kAttributedSavingsV6>),
    F::amount(791, slot_once<slot::kAttributedSavingsV7>),
    F::amount(804, slot_once<slot::kAttributedV11>),
    F::amount(817, slot_once<slot::kAttributedV15>),
    F::amount(830, entities_total<16>),
    F::amount(843, entities_total<17>),
    F::amount(856, entities_total<29>),
    F::amount(869, entities_total<30>),
    F::amount(882, slot_once<slot::kAttributedWithholdings>),
    F::block(895, 2 * 89, list_block<kRegimeE2, kRegimeE2Column>),
    F::amount(1073, slot_once<slot::kFiscalTransparency>),
    F::amount(1086, slot_once<slot::kTransparencyWithholdings>),
};
static_assert(tiles(kT10008, 10, 9 + 1089));

// ---- Page 8 ---------------------------------------------------------------------

// An "E3" or "E5" item whose column 1 begins at `at`: its text in two halves.
constexpr std::array<F::C, 4> regime_column(int at) {
  return {
      F::text(at, 1, owner),
      F::text(at + 1, 12, [](Page& p) { return p.T(1, 10); }),
      F::text(at + 13, 12, [](Page& p) { return p.T(11, 20); }),
      F::amount(at + 25, value<3>),
  };
}
constexpr std::array kRegimeE3Column = regime_column(12);
static_assert(tiles(kRegimeE3Column, 12, 49));
constexpr std::array kRegimeE5Column = regime_column(165);
static_assert(tiles(kRegimeE5Column, 165, 202));

// The first "E4" item (sheet 1 only; column 0 gives owner "0" and blanks).
constexpr std::array kRegimeE4Item{
    F::text(101, 1, owner),
    F::text(102, 25, [](Page& p) { return p.T(1, 15); }),
    F::text(127, 25, [](Page& p) { return p.T(31, 45); }),
};
static_assert(tiles(kRegimeE4Item, 101, 151));

// A gain of a fund or investment company (column 1; columns 2 and 3 follow at
// 628 and 781).
constexpr std::array kFundGain{
    F::text(475, 1, owner),    F::text(476, 9, [](Page& p) { return p.T(1, 9); }),
    F::amount(485, value<1>),  F::amount(498, value<25>),
    F::amount(511, value<2>),  F::amount(524, value<3>),
    F::amount(537, value<6>),  F::amount(550, value<8>),
    F::amount(563, value<11>), F::amount(576, value<12>),
    F::amount(589, value<15>), F::amount(602, value<4>),
    F::amount(615, value<5>),
};
static_assert(tiles(kFundGain, 475, 627));

constexpr std::array kT10009{
    F::number(10, 2, further),
    F::block(12, 2 * 38, list_block<kRegimeE3, kRegimeE3Column>),
    F::amount(88, slot_once<slot::kEconomicInterestGroups>),
    F::block(101, 51,
             [](Page& p, RecordOut& out) {
               if (p.first()) {
                 display::F_IMPRLIN(p.d.s, p.d.cols, p.d.MMENUVIS, kRegimeE4.apart, kRegimeE4.columns, kRegimeE4.filter,
                                    1);
                 p.column = 1;
               }
               write_cells(kRegimeE4Item, p, out);
               p.column = 0;
             }),
    F::amount(152, slot_once<slot::kImageRights>),
    F::block(165, 2 * 38, list_block<kRegimeE5, kRegimeE5Column>),
    F::amount(241, slot_once<slot::kTaxHavenFunds>),
    // Section "F2" totals.
    F::amount(254, f2_total<12>),
    F::amount(267, f2_total<13>),
    F::amount(280, f2_total<14>),
    F::amount(293, f2_total<10>),
    F::amount(306, f2_total<15>),
    F::amount(319, f2_total<16>),
    F::amount(332, f2_total<24>),
    F::amount(345, f2_total<19>),
    F::amount(358, f2_total<20>),
    F::amount(371, f2_total<21>),
    F::amount(384, f2_total<22>),
    F::amount(397, f2_total<23>),
    F::amount(410, f2_total<6>),
    F::amount(423, f2_total<7>),
    F::amount(436, f2_total<17>),
    F::amount(449, f2_total<8>),
    F::amount(462, f2_total<9>),
    F::block(475, 3 * 153, list_block<kFundGains, kFundGain>),
    F::amount(934, funds_total<15>),
    F::amount(947, funds_total<5>),
    F::literal(960, "000"),
};
static_assert(tiles(kT10009, 10, 9 + 953));

}  // namespace

void IMPRRO7(Declaration& d, RecordOut& out) {
  set_sheets(d, {kEntities, kRegimeE2});
  Page p{d};
  if (p.first()) p.entities = list_sum(d, kEntities);
  write_cells(kT10008, p, out);
}

void IMPRRO8(Declaration& d, RecordOut& out) {
  set_sheets(d, {kRegimeE3, kRegimeE5, kFundGains});
  Page p{d};
  if (p.first()) {
    p.funds = list_sum(d, kFundGains);
    p.f2 = section_sum(d, "F2");
  }
  write_cells(kT10009, p, out);
}

}  // namespace app::efile
