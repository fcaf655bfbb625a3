// Records 02 to 08 of the form-714 file: the wealth return's asset and debt
// pages. Each page lists its classes in boxes of a fixed number of lines, one
// line per item (its text part, then its amount in cents), every box followed
// by the class total; the totals come from the wealth calculation (A_LIQUIPAT,
// MSUMVIVHAB, MSUMVIVEXE) and stand on every sheet. When a box has more items
// than lines, the page goes on over further sheets that hold the next items of
// every box; position 10 carries the number of further sheets ("0" for none,
// "*" for ten or more).
#include "app/efile/wealth_assets.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/calc/item_walk.hpp"
#include "app/data/result_slots.hpp"
#include "app/efile/wealth_pages.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

constexpr int kItemOrder = 1;                // the item table's first index: family, member, section
constexpr int kClassOrder = 3;               // its index on family, member and wealth class

// ---- The items of a box ----------------------------------------------------------

struct Item {
  std::string text;  // TEXTO as stored
  Decimal amount;    // VALOR at the declarant's share, rounded to cents
};

// The urban real estate is split into the habitual dwelling ("A1") and the rest ("A ").
constexpr std::string_view kDwellingBox = "A1";
constexpr std::string_view kUrbanClass = "A ";
constexpr char kDwellingMark = 'H';  // TEXTO character 2 of a habitual dwelling

std::vector<Item> box_items(Declaration& d, std::string_view box) {
  Session& s = d.s;
  const bool dwelling_box = box == kDwellingBox;
  const std::string_view cls = dwelling_box ? kUrbanClass : box;
  const bool urban = cls == kUrbanClass;

  const std::vector<std::pair<char, Decimal>> groups = calc::person_item_groups(s, d.declarant());

  xb::WorkArea& area = s.areas.area(kAreaRenta);
  area.set_order(kClassOrder);
  calc::ItemFields items(area);
  const std::string family = xb::str(s.MNUMERO, 3);
  std::vector<Item> found_items;
  for (const auto& [member, mul] : groups) {
    const std::string prefix = family + member;
    if (!items.first_of(prefix, cls)) continue;
    for (; items.in_scope(prefix) && items.wealth_class() == cls; items.next()) {
      if (urban && (items.text_at(2) == kDwellingMark) != dwelling_box) continue;
      found_items.push_back({std::string(items.text()), calc::share(mul, items.value())});
    }
  }
  area.set_order(kItemOrder);
  return found_items;
}

// ---- Line layouts ------------------------------------------------------------------

// One line of a box: the item it shows, none on an empty line (blanks and zero
// amounts).
struct Line {
  const Item* item = nullptr;
};
using L = CellsOf<Line>;

// TEXTO positions from..to as stored; "" on an empty line.
template <int From, int To>
std::string piece(Line& l) {
  return l.item == nullptr ? std::string() : xb::substr(l.item->text, From, To - From + 1);
}
// The number typed in TEXTO positions from..to; 0 on an empty line.
template <int From, int To>
Decimal number_in(Line& l) {
  return l.item == nullptr ? Decimal(0) : xb::val(piece<From, To>(l));
}
Decimal line_amount(Line& l) { return l.item == nullptr ? Decimal(0) : l.item->amount; }

// The cadastral reference in TEXTO 3-22; one typed as "NO ..." (none) is left blank.
std::string cadastral(Line& l) { return piece<3, 5>(l) == "NO " ? std::string() : piece<3, 22>(l); }

// The habitual dwelling's tenure key: "U" and blank as typed, any other "P".
std::string dwelling_tenure(Line& l) {
  const std::string c = piece<1, 1>(l);
  return c.empty() || c == "U" || c == " " ? c : std::string("P");
}
// The use of other urban real estate: "V" or "L" as typed, any other "O".
std::string urban_use(Line& l) {
  if (l.item == nullptr) return {};
  const std::string c = piece<2, 2>(l);
  return c == "V" || c == "L" ? c : std::string("O");
}

// A1: tenure, cadastral reference, situation.
constexpr std::array kDwellingLine{
    L::text(1, 1, dwelling_tenure),
    L::text(2, 20, cadastral),
    L::text(22, 33, piece<23, 59>),
    L::amount(55, line_amount),
};
static_assert(tiles(kDwellingLine, 1, 67));

// A: tenure, use, cadastral reference, situation.
constexpr std::array kUrbanLine{
    L::text(1, 1, piece<1, 1>),     L::text(2, 1, urban_use),   L::text(3, 20, cadastral),
    L::text(23, 33, piece<23, 59>), L::amount(56, line_amount),
};
static_assert(tiles(kUrbanLine, 1, 68));

// B: the whole text.
constexpr std::array kRusticLine{
    L::text(1, 58, piece<1, 70>),
    L::amount(59, line_amount),
};
static_assert(tiles(kRusticLine, 1, 71));

// C1: activity epigraph, its address, description.
constexpr std::array kActivityLine{
    L::text(1, 5, piece<28, 33>),
    L::text(6, 28, piece<34, 53>),
    L::text(34, 26, piece<1, 27>),
    L::amount(60, line_amount),
};
static_assert(tiles(kActivityLine, 1, 72));

// C2 and C3: activity epigraph, urban or rural key, cadastral reference, situation.
constexpr std::array kActivityPropertyLine{
    L::text(1, 5, piece<28, 33>),  L::text(6, 1, piece<34, 34>), L::text(7, 20, piece<35, 54>),
    L::text(27, 29, piece<1, 27>), L::amount(56, line_amount),
};
static_assert(tiles(kActivityPropertyLine, 1, 68));

// D: deposit entity, account number.
constexpr std::array kDepositLine{
    L::text(1, 41, piece<1, 38>),
    L::text(42, 20, piece<39, 58>),
    L::amount(62, line_amount),
};
static_assert(tiles(kDepositLine, 1, 74));

// H: paying entity, kind ("T" temporary, "V" for life), the annuity typed in TEXTO 42-51.
constexpr std::array kAnnuityLine{
    L::text(1, 41, piece<1, 40>),
    L::text(42, 1, piece<41, 41>),
    L::amount(43, number_in<42, 51>),
    L::amount(56, line_amount),
};
static_assert(tiles(kAnnuityLine, 1, 68));

// K: kind of right, cadastral reference, description, the asset's value typed in TEXTO 47-56.
constexpr std::array kRightLine{
    L::text(1, 1, piece<1, 1>),       L::text(2, 20, piece<2, 21>), L::text(22, 21, piece<22, 46>),
    L::amount(43, number_in<47, 56>), L::amount(56, line_amount),
};
static_assert(tiles(kRightLine, 1, 68));

// Every other class: the whole text.
constexpr std::array kDescriptionLine{
    L::text(1, 62, piece<1, 70>),
    L::amount(63, line_amount),
};
static_assert(tiles(kDescriptionLine, 1, 75));

using Layout = std::span<const Cell<Line>>;

constexpr Layout layout_of(std::string_view box) {
  if (box == kDwellingBox) return kDwellingLine;
  if (box == kUrbanClass) return kUrbanLine;
  if (box == "B ") return kRusticLine;
  if (box == "C1") return kActivityLine;
  if (box == "C2" || box == "C3") return kActivityPropertyLine;
  if (box == "D ") return kDepositLine;
  if (box == "H ") return kAnnuityLine;
  if (box == "K ") return kRightLine;
  return kDescriptionLine;
}

constexpr int line_width(Layout layout) { return layout.back().pos + layout.back().width - layout.front().pos; }

// ---- The pages ------------------------------------------------------------------------

struct BoxLines {
  std::string_view code;  // "A1", "A " or a class code
  int lines = 0;          // lines per sheet
};

constexpr int box_width(const BoxLines& b) { return b.lines * line_width(layout_of(b.code)); }

struct Page {
  Declaration& d;
  Decimal P(int k) const { return d.s.A_LIQUIPAT[static_cast<std::size_t>(k)]; }
  Decimal exempt_dwelling() const { return d.s.MSUMVIVEXE; }
  Decimal dwelling() const { return d.s.MSUMVIVHAB; }
};
using F = CellsOf<Page>;

template <const BoxLines& B>
void box_lines(Page& p, RecordOut& out) {
  F_IMPREVAR(p.d, B.code, B.lines, out);
}
template <const BoxLines& B>
constexpr Cell<Page> box(int pos) {
  return F::block(pos, box_width(B), box_lines<B>);
}

template <int K>
Decimal slot(Page& p) {
  return p.P(K);
}

// The further sheets of the page: one character, "*" when they are ten or more.
void further_sheets(Page& p, RecordOut& out) {
  const int further = p.d.MPAGCOMP - 1;
  if (further < 1)
    out.bytes += '0';
  else if (further > 9)
    out.bytes += '*';
  else
    out.bytes += static_cast<char>('0' + further);
}

// Sheets of the page (the fullest box's) into MPAGCOMP, then the sheet d.MPAGACTU.
template <std::size_t N, std::size_t M>
void write_page(Declaration& d, const std::array<const BoxLines*, N>& boxes, const std::array<Cell<Page>, M>& table,
                RecordOut& out) {
  int sheets = 0;
  for (const BoxLines* b : boxes) sheets = F_CONTAVAR(d, sheets, b->lines, b->code);
  d.MPAGCOMP = sheets;
  Page p{d};
  write_cells(table, p, out);
}

// Record 02: urban and rustic real estate.
constexpr BoxLines kA1{kDwellingBox, 2}, kA{kUrbanClass, 8}, kB{"B ", 10};
constexpr std::array kPage2Boxes{&kA1, &kA, &kB};
constexpr std::array kT71402{
    F::block(10, 1, further_sheets),
    box<kA1>(11),
    F::amount(145, [](Page& p) { return p.dwelling(); }),
    F::amount(158, [](Page& p) { return p.exempt_dwelling(); }),
    F::amount(171, [](Page& p) { return p.dwelling() - p.exempt_dwelling(); }),
    box<kA>(184),
    F::amount(728, [](Page& p) { return p.P(wealth_slot::kUrbanRealEstate) - (p.dwelling() - p.exempt_dwelling()); }),
    F::amount(741, slot<wealth_slot::kUrbanRealEstate>),
    box<kB>(754),
    F::amount(1464, slot<wealth_slot::kRusticRealEstate>),
};
static_assert(tiles(kT71402, 10, 1485 - 9));

// Record 03: business assets and activities.
constexpr BoxLines kC1{"C1", 7}, kC2{"C2", 5}, kC3{"C3", 12};
constexpr std::array kPage3Boxes{&kC1, &kC2, &kC3};
constexpr std::array kT71403{
    F::block(10, 1, further_sheets),
    box<kC1>(11),
    F::amount(515, slot<wealth_slot::kBusinessAssets>),
    box<kC2>(528),
    F::amount(868, slot<wealth_slot::kBusinessRealEstate>),
    F::amount(881, [](Page& p) { return p.P(wealth_slot::kBusinessAssets) + p.P(wealth_slot::kBusinessRealEstate); }),
    box<kC3>(894),
    F::amount(1710, slot<wealth_slot::kExemptBusinessAssets>),
};
static_assert(tiles(kT71403, 10, 1731 - 9));

// Record 04: deposits and securities.
constexpr BoxLines kD{"D ", 12}, kE1{"E1", 10}, kE2{"E2", 6};
constexpr std::array kPage4Boxes{&kD, &kE1, &kE2};
constexpr std::array kT71404{
    F::block(10, 1, further_sheets),
    box<kD>(11),
    F::amount(899, slot<wealth_slot::kAccounts>),
    box<kE1>(912),
    F::amount(1662, slot<wealth_slot::kListedDebt>),
    box<kE2>(1675),
    F::amount(2125, slot<wealth_slot::kUnlistedDebt>),
};
static_assert(tiles(kT71404, 10, 2146 - 9));

// Record 05: shares and funds.
constexpr BoxLines kF1{"F1", 10}, kF2{"F2", 13}, kF3{"F3", 4};
constexpr std::array kPage5Boxes{&kF1, &kF2, &kF3};
constexpr std::array kT71405{
    F::block(10, 1, further_sheets),
    box<kF1>(11),
    F::amount(761, slot<wealth_slot::kListedFunds>),
    box<kF2>(774),
    F::amount(1749, slot<wealth_slot::kListedHoldings>),
    box<kF3>(1762),
    F::amount(2062, slot<wealth_slot::kUnlistedFunds>),
};
static_assert(tiles(kT71405, 10, 2083 - 9));

// Record 06: further holdings, insurance and annuities.
constexpr BoxLines kF4{"F4", 4}, kF6{"F6", 3}, kF5{"F5", 3}, kG{"G ", 3}, kH{"H ", 3};
constexpr std::array kPage6Boxes{&kF4, &kF6, &kF5, &kG, &kH};
constexpr std::array kT71406{
    F::block(10, 1, further_sheets),
    box<kF4>(11),
    F::amount(311, slot<wealth_slot::kUnlistedHoldings>),
    box<kF6>(324),
    F::amount(549, slot<wealth_slot::kExemptListedHoldings>),
    box<kF5>(562),
    F::amount(787, slot<wealth_slot::kExemptUnlistedHoldings>),
    box<kG>(800),
    F::amount(1025, slot<wealth_slot::kLifeInsurance>),
    box<kH>(1038),
    F::amount(1242, slot<wealth_slot::kAnnuities>),
};
static_assert(tiles(kT71406, 10, 1263 - 9));

// Record 07: jewels and vehicles, objects of art, rights, other assets.
constexpr BoxLines kI{"I ", 8}, kJ{"J ", 6}, kK{"K ", 6}, kL{"L ", 3};
constexpr std::array kPage7Boxes{&kI, &kJ, &kK, &kL};
constexpr std::array kT71407{
    F::block(10, 1, further_sheets),
    box<kI>(11),
    F::amount(611, slot<wealth_slot::kJewelleryAndVehicles>),
    box<kJ>(624),
    F::amount(1074, slot<wealth_slot::kArt>),
    box<kK>(1087),
    F::amount(1495, slot<wealth_slot::kRightsOfUse>),
    box<kL>(1508),
    F::amount(1733, slot<wealth_slot::kConcessions>),
};
static_assert(tiles(kT71407, 10, 1754 - 9));

// Record 08: further assets and the debts.
constexpr BoxLines kM{"M ", 3}, kN{"N ", 3}, kO{"O ", 6}, kDE{"DE", 11};
constexpr std::array kPage8Boxes{&kM, &kN, &kO, &kDE};
constexpr std::array kT71408{
    F::block(10, 1, further_sheets),
    box<kM>(11),
    F::amount(236, slot<wealth_slot::kIntellectualProperty>),
    box<kN>(249),
    F::amount(474, slot<wealth_slot::kOptions>),
    box<kO>(487),
    F::amount(937, slot<wealth_slot::kOtherAssets>),
    box<kDE>(950),
    F::amount(1775, slot<wealth_slot::kDebts>),
};
static_assert(tiles(kT71408, 10, 1796 - 9));

}  // namespace

int F_CONTAVAR(Declaration& d, int sheets, int lines, std::string_view box) {
  const auto count = static_cast<int>(box_items(d, box).size());
  const int needed = lines > 0 ? (count + lines - 1) / lines : 0;
  return std::max(sheets, needed);
}

void F_IMPREVAR(Declaration& d, std::string_view box, int lines, RecordOut& out) {
  const std::vector<Item> items = box_items(d, box);
  const Layout layout = layout_of(box);
  const auto first = static_cast<std::size_t>(std::max(d.MPAGACTU - 1, 0)) * static_cast<std::size_t>(lines);
  for (std::size_t k = first; k < first + static_cast<std::size_t>(lines); ++k) {
    Line line{k < items.size() ? &items[k] : nullptr};
    write_cells(layout, line, out);
  }
}

void IMPPA2(Declaration& d, RecordOut& out) { write_page(d, kPage2Boxes, kT71402, out); }
void IMPPA3(Declaration& d, RecordOut& out) { write_page(d, kPage3Boxes, kT71403, out); }
void IMPPA4(Declaration& d, RecordOut& out) { write_page(d, kPage4Boxes, kT71404, out); }
void IMPPA5(Declaration& d, RecordOut& out) { write_page(d, kPage5Boxes, kT71405, out); }
void IMPPA6(Declaration& d, RecordOut& out) { write_page(d, kPage6Boxes, kT71406, out); }
void IMPPA7(Declaration& d, RecordOut& out) { write_page(d, kPage7Boxes, kT71407, out); }
void IMPPA8(Declaration& d, RecordOut& out) { write_page(d, kPage8Boxes, kT71408, out); }

}  // namespace app::efile
