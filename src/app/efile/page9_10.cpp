// Records T10010 and T10011 of the form-100 file (pages 9 and 10): the capital
// gains and losses.
//
// Page 9: the transfers of section "F3" in two lists, the shares traded on an
// exchange (asset key 0, three columns a sheet) and the other assets (keys 1 to
// 7, two columns a sheet), then the "F4" amounts of two box groups (three
// columns each). Page 10: the last "F4" box group, three lines the form leaves
// empty, the "F5" totals, the first two complementary-data items ("DC") and the
// balances of gains and losses of the calculation.
//
// Every list is laid out column by column, each column's fields in a row; the
// totals of a list follow its columns and carry their value on sheet 1 only,
// where they add the sheet's columns and the loader's summary column (every
// item after the sheet's last).
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/display/item_loaders.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

// The lists of both pages: section, columns a sheet, box-group selector.
constexpr ListSpec kExchangeGains{"F3", 3, "3"};  // asset key 0
constexpr ListSpec kOtherGains{"F3", 2, "4"};     // asset keys 1 to 7
constexpr ListSpec kF4Value2{"F4", 3, "3"};       // VALOR2 not 0
constexpr ListSpec kF4Value3{"F4", 3, "4"};       // VALOR3 or VALOR4 not 0
constexpr ListSpec kF4Value7{"F4", 3, "5"};       // VALOR7 not 0
constexpr ListSpec kComplementary{"DC", 2, "1"};  // a data key at TEXTO 31

// Value n of the loader's summary column of a list of sections "F3", "F4".
Decimal summary(const Declaration& d, int n) { return d.cols.A_ELEM6[static_cast<std::size_t>(n)]; }

// ---- Page 9 ------------------------------------------------------------------

struct Page9 : SheetCtx {
  using SheetCtx::SheetCtx;

  // The asset key of an "F3" column (TEXTO 31): '0' .. '8', blank when empty.
  char key() const { return T(31, 31)[0]; }
  // Keys 1 and 2: assets of an economic activity, written in their own boxes.
  bool business() const { return key() == '1' || key() == '2'; }
  // Keys 1 and 3: real estate, with its cadastral situation and reference.
  bool real_estate() const { return key() == '1' || key() == '3'; }
  // The value `n` when the column's amounts go to the boxes of its kind.
  Decimal unless_business(int n) const { return business() ? Decimal(0) : V(n); }
  Decimal if_business(int n) const { return business() ? V(n) : Decimal(0); }
};

using F9 = CellsOf<Page9>;

template <int N>
Decimal v9(Page9& p) {
  return p.V(N);
}
std::string owner9(Page9& p) { return p.owner(); }

// Block 1, shares traded on an exchange: one column of 164 characters.
constexpr std::array kExchangeColumn{
    F9::text(12, 1, owner9),
    F9::text(13, 11, [](Page9& p) { return p.T(1, 11); }),
    F9::text(24, 9, [](Page9& p) { return p.T(12, 20); }),
    F9::amount(33, v9<1>),
    F9::amount(46, v9<25>),
    F9::amount(59, v9<2>),
    F9::amount(72, v9<3>),
    F9::amount(85, v9<6>),
    F9::amount(98, v9<8>),
    F9::amount(111, v9<11>),
    F9::amount(124, v9<12>),
    F9::amount(137, v9<15>),
    F9::amount(150, v9<4>),
    F9::amount(163, v9<5>),
};
static_assert(tiles(kExchangeColumn, 12, 175));

constexpr std::array kExchangeTotals{
    F9::amount(504, [](Page9& p) { return p.once(p.L(slot::kGainsAssetKey0)); }),
    F9::amount(517, [](Page9& p) { return p.once(p.L(slot::kLossesAssetKey0)); }),
    F9::literal(530, "000"),
};
static_assert(tiles(kExchangeTotals, 504, 532));

void exchange_gains(Page9& p, RecordOut& out) {
  load_sheet(p.d, kExchangeGains);
  write_columns(kExchangeColumn, p, 3, out);
  write_cells(kExchangeTotals, p, out);
}

// The asset code of the form: keys 3 to 7 are 1 to 5, keys 1 and 2 are 6 and 7.
Decimal asset_code(Page9& p) {
  const char k = p.key();
  if (k >= '3' && k <= '7') return Decimal(k - '0' - 2);
  if (k == '1' || k == '2') return Decimal(k - '0' + 5);
  return Decimal(0);
}

// A transfer date (VALOR17, VALOR18) of a column that names its asset.
template <int N>
xb::Date transfer_date(Page9& p) {
  return blank(p.T(1, 11)) ? xb::Date{} : item_date(p.V(N));
}

// Block 2, other assets: one column of 304 characters.
constexpr std::array kOtherColumn{
    F9::text(533, 1, owner9),
    F9::number(534, 1, asset_code),
    F9::number(535, 1, [](Page9& p) { return p.real_estate() ? p.V(27) : Decimal(0); }),
    F9::text(536, 20, [](Page9& p) { return p.real_estate() && p.V(27) < Decimal(3) ? p.T(1, 20) : std::string(); }),
    F9::date0(556, transfer_date<18>),
    F9::date0(564, transfer_date<17>),
    F9::amount(572, v9<1>),
    F9::amount(585, v9<25>),
    F9::amount(598, v9<26>),
    F9::amount(611, v9<2>),
    F9::amount(624, v9<3>),
    F9::amount(637, v9<4>),
    F9::amount(650, v9<5>),
    F9::amount(663, v9<6>),
    F9::amount(676, v9<7>),
    F9::amount(689, v9<8>),
    F9::amount(702, v9<9>),
    F9::amount(715, v9<10>),
    F9::amount(728, [](Page9& p) { return p.unless_business(11); }),
    F9::number(741, 4, [](Page9& p) { return p.unless_business(20); }),
    F9::amount(745, [](Page9& p) { return p.unless_business(12); }),
    F9::amount(758, [](Page9& p) { return p.unless_business(14); }),
    F9::amount(771, [](Page9& p) { return p.unless_business(15); }),
    F9::amount(784, [](Page9& p) { return p.if_business(24); }),
    F9::amount(797, [](Page9& p) { return p.if_business(13); }),
    F9::amount(810, [](Page9& p) { return p.business() ? p.V(10) - p.V(13) : Decimal(0); }),
    F9::amount(823, [](Page9& p) { return p.if_business(15); }),
    F9::text(836, 1, [](Page9& p) { return std::string(p.T(32, 32) == "+" ? "1" : "0"); }),
};
static_assert(tiles(kOtherColumn, 533, 836));

// A value of block 2's two columns added up (`fn` read with each column current).
Decimal two_columns(Page9& p, Decimal (*fn)(const Page9&)) {
  Decimal sum(0);
  for (p.column = 1; p.column <= 2; ++p.column) sum += fn(p);
  p.column = 0;
  return sum;
}

// The summary column mixes asset keys: its VALOR15 counts whole as a gain of a
// non-business asset.
constexpr std::array kOtherTotals{
    F9::amount(
        1141, [](Page9& p) { return p.once(two_columns(p, [](const Page9& c) { return c.V(5); }) + summary(p.d, 5)); }),
    F9::amount(1154,
               [](Page9& p) {
                 return p.once(two_columns(p, [](const Page9& c) { return c.unless_business(15); }) + summary(p.d, 15));
               }),
    F9::amount(1167, [](Page9& p) { return p.once(two_columns(p, [](const Page9& c) { return c.if_business(15); })); }),
    F9::literal(1180, "000"),
};
static_assert(tiles(kOtherTotals, 1141, 1182));

void other_gains(Page9& p, RecordOut& out) {
  load_sheet(p.d, kOtherGains);
  write_columns(kOtherColumn, p, 2, out);
  write_cells(kOtherTotals, p, out);
}

// Blocks 3 and 4: three columns of the owner and one amount, then the amount
// over the whole list (the three columns and the summary column).
template <int N>
Decimal list_total(Page9& p) {
  Decimal sum = summary(p.d, N);
  for (p.column = 1; p.column <= 3; ++p.column) sum += p.V(N);
  p.column = 0;
  return p.once(sum);
}

constexpr std::array kValue2Column{F9::text(1183, 1, owner9), F9::amount(1184, v9<2>)};
static_assert(tiles(kValue2Column, 1183, 1196));
constexpr std::array kValue2Total{F9::amount(1225, list_total<2>)};
static_assert(tiles(kValue2Total, 1225, 1237));

constexpr std::array kValue3Column{F9::text(1238, 1, owner9), F9::amount(1239, v9<3>)};
static_assert(tiles(kValue3Column, 1238, 1251));
constexpr std::array kValue3Total{F9::amount(1280, list_total<3>)};
static_assert(tiles(kValue3Total, 1280, 1292));

void f4_value2(Page9& p, RecordOut& out) {
  load_sheet(p.d, kF4Value2);
  write_columns(kValue2Column, p, 3, out);
  write_cells(kValue2Total, p, out);
}

void f4_value3(Page9& p, RecordOut& out) {
  load_sheet(p.d, kF4Value3);
  write_columns(kValue3Column, p, 3, out);
  write_cells(kValue3Total, p, out);
}

// The field part of T10010.
constexpr std::array kT10010{
    F9::number(10, 2, [](Page9& p) { return further_sheets(p.d); }),
    F9::block(12, 521, exchange_gains),
    F9::block(533, 650, other_gains),
    F9::block(1183, 55, f4_value2),
    F9::block(1238, 55, f4_value3),
};
static_assert(tiles(kT10010, 10, 9 + 1283));

// ---- Page 10 -----------------------------------------------------------------

struct Page10 : SheetCtx {
  explicit Page10(Declaration& decl) : SheetCtx(decl) {}

  Values f5{};  // every "F5" item summed, value by value

  // The gains of the general base (sections "F2", "F4" and the others) and its
  // losses.
  Decimal gains() const { return L(slot::kGeneralGainsF2) + L(slot::kGeneralGainsF4) + L(slot::kGeneralGainsOther); }
  Decimal losses() const { return L(slot::kGeneralLosses); }
  // The gains and losses of the savings base.
  Decimal savings_gains() const { return L(slot::kSavingsGains); }
  Decimal savings_losses() const { return L(slot::kSavingsLosses); }
};

// The gains balance of the general base when its gains cover its losses, else
// 0; the losses its gains leave uncovered, else 0.
Decimal general_balance(const Page10& p) {
  return p.gains() - p.losses() >= Decimal(0) ? p.L(slot::kGeneralGainsBalance) : Decimal(0);
}
Decimal general_uncovered(const Page10& p) {
  return p.gains() - p.losses() < Decimal(0) ? p.losses() - p.gains() : Decimal(0);
}
// The savings gains balance when above 0; the savings losses the gains leave
// uncovered, else 0.
Decimal savings_balance(const Page10& p) {
  return p.L(slot::kSavingsGainsBalance) > Decimal(0) ? p.L(slot::kSavingsGainsBalance) : Decimal(0);
}
Decimal savings_uncovered(const Page10& p) {
  return p.savings_gains() - p.savings_losses() < Decimal(0) ? p.savings_losses() - p.savings_gains() : Decimal(0);
}

using F10 = CellsOf<Page10>;

template <int N>
Decimal f5(Page10& p) {
  return p.once(p.f5[N]);
}

constexpr std::array kValue7Column{
    F10::text(11, 1, [](Page10& p) { return p.owner(); }),
    F10::amount(12, [](Page10& p) { return p.V(7); }),
};
static_assert(tiles(kValue7Column, 11, 24));

constexpr std::array kValue7Total{
    F10::amount(53,
                [](Page10& p) {
                  Decimal sum = summary(p.d, 7);
                  for (p.column = 1; p.column <= 3; ++p.column) sum += p.V(7);
                  p.column = 0;
                  return p.once(sum);
                }),
};
static_assert(tiles(kValue7Total, 53, 65));

void f4_value7(Page10& p, RecordOut& out) {
  load_sheet(p.d, kF4Value7);
  write_columns(kValue7Column, p, 3, out);
  write_cells(kValue7Total, p, out);
}

// A "DC" column: its owner and its data key (TEXTO 31) as a number.
constexpr std::array kComplementaryColumn{
    F10::text(565, 1, [](Page10& p) { return p.owner(); }),
    F10::number(566, 2, [](Page10& p) { return xb::val(p.T(31, 31)); }),
};
static_assert(tiles(kComplementaryColumn, 565, 567));

// The later sheets carry no "DC" item: owners "0", keys "00", a blank at the end.
constexpr std::array kNoComplementary{F10::zeros(565, 6), F10::blanks(571, 1)};
static_assert(tiles(kNoComplementary, 565, 571));

constexpr std::array kComplementaryEnd{F10::literal(571, "0")};
static_assert(tiles(kComplementaryEnd, 571, 571));

void complementary(Page10& p, RecordOut& out) {
  if (!p.first()) {
    write_cells(kNoComplementary, p, out);
    return;
  }
  load_sheet(p.d, kComplementary);
  write_columns(kComplementaryColumn, p, 2, out);
  write_cells(kComplementaryEnd, p, out);
}

// The field part of T10011.
constexpr std::array kT10011{
    F10::number(10, 1, [](Page10& p) { return further_sheets(p.d); }),
    F10::block(11, 55, f4_value7),
    F10::literal(66, "0"),
    // Three lines the form leaves empty.
    F10::literal(67, "0         "),
    F10::zeros(77, 104),
    F10::literal(181, "0         "),
    F10::zeros(191, 104),
    F10::literal(295, "0         "),
    F10::zeros(305, 104),
    F10::amount(409, [](Page10&) { return Decimal(0); }),
    // The "F5" totals.
    F10::amount(422, f5<1>),
    F10::amount(435, f5<2>),
    F10::amount(448, f5<3>),
    F10::amount(461, f5<4>),
    F10::amount(474, f5<5>),
    F10::amount(487, f5<7>),
    F10::amount(500, f5<8>),
    F10::amount(513, f5<9>),
    F10::amount(526, f5<10>),
    F10::amount(539, f5<11>),
    F10::amount(552, f5<12>),
    F10::block(565, 7, complementary),
    // The balances of gains and losses.
    F10::amount(572, [](Page10& p) { return p.once(p.gains()); }),
    F10::amount(585, [](Page10& p) { return p.once(p.losses()); }),
    F10::amount(598, [](Page10& p) { return p.once(general_balance(p)); }),
    F10::amount(611, [](Page10& p) { return p.once(general_uncovered(p)); }),
    F10::amount(624, [](Page10& p) { return p.once(p.savings_gains()); }),
    F10::amount(637, [](Page10& p) { return p.once(p.savings_losses()); }),
    F10::amount(650, [](Page10& p) { return p.once(savings_balance(p)); }),
    F10::amount(663, [](Page10& p) { return p.once(savings_uncovered(p)); }),
};
static_assert(tiles(kT10011, 10, 9 + 666));

}  // namespace

void IMPRRO9(Declaration& d, RecordOut& out) {
  set_sheets(d, {kExchangeGains, kOtherGains, kF4Value2, kF4Value3});
  Page9 p{d};
  write_cells(kT10010, p, out);
}

void IMPRRO10(Declaration& d, RecordOut& out) {
  set_sheets(d, {kF4Value7, kComplementary});
  Page10 p{d};
  if (p.first()) p.f5 = section_sum(d, "F5");
  write_cells(kT10011, p, out);
}

}  // namespace app::efile
