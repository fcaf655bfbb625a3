// Records T10006 and T10007 of the form-100 file: the activities in objective
// estimation, two to a sheet.
//
// Page 5 (T10006): the activities of the modules regime (section "D4"). Each
// column names the modules of its activity as the rate table RENTABLA lists them
// for the epigraph (the present modules of the activity's row, in field order),
// then the units and yield of each module line, the allowances, the indices and
// the net yields. The excess index 1.30 is marked when the yield of the modules
// after the indices is not 0 and stays below the activity's net yield [22].
//
// Page 6 (T10007): the agricultural activities (section "D5"). Each column has
// fifteen product lines: the income, the line's yield coefficient (the rate
// table's, the one for farmers who transform their products, or the item's own
// modified coefficient under an extraordinary reduction) and the yield; then the
// totals, the reduction indices typed on the item screen and the net yields.
//
// Both pages end with three totals over every item of their section, carried
// on sheet 1 only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/data/rate_table.hpp"
#include "app/data/result_slots.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

constexpr int kColumns = 2;
constexpr Decimal kHundred = 100;
constexpr ListSpec kModuleList{"D4", kColumns};
constexpr ListSpec kFarmList{"D5", kColumns};

// ---- Fields both pages share ---------------------------------------------------

template <int N, class Ctx>
Decimal value(Ctx& c) {
  return c.V(N);
}
// A value written unscaled in hundredths (an index 0.75 is 75, 12.50 euros 1250).
template <int N, class Ctx>
Decimal hundredths(Ctx& c) {
  return c.V(N) * kHundred;
}
template <class Ctx>
std::string owner(Ctx& c) {
  return c.owner();
}
// "1" for an activity that declares on the cash basis.
template <class Ctx>
std::string cash_basis(Ctx& c) {
  return c.T(60, 60) == "+" ? "1" : "0";
}

// The text of column k of the current load (60 blanks when the column is empty).
const std::string& column_text(const Declaration& d, int k) { return d.cols.A_TEXTO[static_cast<std::size_t>(k)]; }

// ---- Page 5: activities under modules ----------------------------------------------

constexpr int kModuleLines = 7;
constexpr int kNamePiece = 15;    // a module's name in the joined names
constexpr int kNameWritten = 14;  // what the form keeps of it

struct Page5 : SheetCtx {
  using SheetCtx::SheetCtx;
  Values all{};  // every "D4" item summed
  // Per column: the names of its activity's present modules, 15 characters each.
  std::array<std::string, kColumns + 1> names{};
};
using F5 = CellsOf<Page5>;

// The activity group: the epigraph's three digits, with the point and the first
// digit after it when the epigraph is longer than four characters; the epigraphs
// of 453 go by the three digits alone.
std::string activity_group(Page5& p) {
  const std::string epigraph = xb::alltrim(p.T(28, 33));
  if (epigraph.starts_with("453")) return "453";
  if (epigraph.size() > 4) return p.T(28, 30) + "." + p.T(32, 32);
  return p.T(28, 30);
}

Decimal module_sum(Page5& p) {
  Decimal sum(0);
  for (int n = 11; n <= 17; ++n) sum += p.V(n);
  return sum;
}

// The modules' yield less the employment and investment allowances.
Decimal module_net(Page5& p) { return module_sum(p) - (p.V(19) + p.V(20)); }

// The modules' yield after the special, size, season and new-activity indices;
// the excess index applies when it is not 0 and below the net yield [22].
std::string excess_index(Page5& p) {
  const Decimal indexed = (module_net(p) * p.V(18) * p.V(8) * p.V(9)).round(2);
  const Decimal yield = (indexed * p.V(10)).round(2);
  return !yield.is_zero() && yield < p.V(22) ? "0130" : "0000";
}

// The names of the modules of each filled column's activity. The first activity
// row is found once; an epigraph the table does not list names no module.
void name_modules(Page5& p) {
  xb::WorkArea& table = p.d.s.areas.area(kAreaTabla);
  const std::uint32_t first = first_activity_row(table);
  for (int k = 1; k <= kColumns; ++k) {
    std::string& names = p.names[static_cast<std::size_t>(k)];
    names.clear();
    const std::string& text = column_text(p.d, k);
    if (blank(text)) continue;
    if (!find_activity(table, first, activity_key(xb::substr(text, 28, 6)))) continue;
    for (const std::string& piece : module_name_pieces(activity_rates(table))) names += piece;
  }
}

// One module line of a column: line m of the column the page is writing.
struct ModuleLine {
  Page5& p;
  int m = 0;

  std::string name() const {
    const std::string& names = p.names[static_cast<std::size_t>(p.column)];
    return xb::left(xb::substr(names, kNamePiece * m - (kNamePiece - 1), kNamePiece), kNameWritten);
  }
};
using LM = CellsOf<ModuleLine>;

constexpr std::array kModuleLine{
    LM::text(0, 24, [](ModuleLine& l) { return l.name(); }),
    LM::number(24, 9, [](ModuleLine& l) { return l.p.V(l.m) * kHundred; }),        // units
    LM::number(33, 11, [](ModuleLine& l) { return l.p.V(10 + l.m) * kHundred; }),  // yield
};
static_assert(tiles(kModuleLine, 0, 43));

void module_lines(Page5& p, RecordOut& out) {
  for (int m = 1; m <= kModuleLines; ++m) {
    ModuleLine line{p, m};
    write_cells(kModuleLine, line, out);
  }
}

constexpr std::array kModuleColumn{
    F5::text(11, 5, activity_group),
    F5::text(16, 1, owner<Page5>),
    F5::text(17, 1, cash_basis<Page5>),
    F5::block(18, kModuleLines * 44, module_lines),
    F5::amount(326, module_sum),
    F5::amount(339, value<19, Page5>),
    F5::amount(352, value<20, Page5>),
    F5::amount(365, module_net),
    F5::number(378, 4, hundredths<18, Page5>),  // special index
    F5::number(382, 4, hundredths<8, Page5>),   // small size
    F5::number(386, 4, hundredths<9, Page5>),   // season
    F5::text(390, 4, excess_index),
    F5::number(394, 4, hundredths<10, Page5>),  // new activity
    F5::amount(398, value<22, Page5>),
    F5::amount(411, value<21, Page5>),
    F5::amount(424, value<31, Page5>),
    F5::amount(437, value<23, Page5>),
    F5::amount(450, value<27, Page5>),
    F5::amount(463, [](Page5& p) { return p.V(22) - p.V(21) - p.V(31) - p.V(23) + p.V(27); }),
    F5::amount(476, value<26, Page5>),
    F5::amount(489, [](Page5& p) { return p.V(30) + p.V(24); }),
};
static_assert(tiles(kModuleColumn, 11, 501));

// F_IMPMODUL: the two columns of the sheet.
void module_columns(Page5& p, RecordOut& out) {
  load_sheet(p.d, kModuleList);
  name_modules(p);
  write_columns(kModuleColumn, p, kColumns, out);
}

constexpr std::array kT10006{
    F5::number(10, 1, [](Page5& p) { return further_sheets(p.d); }),
    F5::block(11, 2 * 491, module_columns),
    F5::amount(993, [](Page5& p) { return p.once(p.L(slot::kModulesNet) + p.all[24]); }),
    F5::amount(1006, [](Page5& p) { return p.once(p.all[24]); }),
    F5::amount(1019, [](Page5& p) { return p.once(p.L(slot::kModulesNet)); }),
};
static_assert(tiles(kT10006, 10, 9 + 1022));

// ---- Page 6: agricultural activities -------------------------------------------------

using Coefficients = std::array<Decimal, kProductLines>;

struct Page6 : SheetCtx {
  using SheetCtx::SheetCtx;
  Values all{};                                           // every "D5" item summed
  std::array<Coefficients, kColumns + 1> coefficients{};  // per column, lines 1 to 17

  Decimal coefficient(int line) const {
    return coefficients[static_cast<std::size_t>(column)][static_cast<std::size_t>(line - 1)];
  }
};
using F6 = CellsOf<Page6>;

// Each filled column's coefficients: the item's modified coefficient on every
// line when it does not transform its products and takes the extraordinary
// reduction, else the rate table's product lines (those for farmers who
// transform their products when it does).
void take_coefficients(Page6& p) {
  xb::WorkArea& table = p.d.s.areas.area(kAreaTabla);
  for (int k = 1; k <= kColumns; ++k) {
    Coefficients& list = p.coefficients[static_cast<std::size_t>(k)];
    list.fill(Decimal(0));
    const std::string& text = column_text(p.d, k);
    if (blank(text)) continue;
    const std::string transformation = xb::substr(text, 33, 1);
    const bool transforms = transformation == "+";
    const bool extraordinary = blank(transformation) && xb::substr(text, 34, 1) == "+";
    list = product_line_coefficients(table, transforms, extraordinary, xb::val(xb::substr(text, 55)));
  }
}

// Product line m of the column the page is writing.
struct FarmLine {
  Page6& p;
  int m = 0;

  Decimal income() const { return p.V(m); }
  Decimal yield() const { return (income() * p.coefficient(m)).round(2); }
  // The coefficient with three decimals ("0.260"); none for a line without income.
  std::string coefficient() const {
    return income().is_zero() ? std::string() : xb::alltrim(xb::str(p.coefficient(m), 10, 3));
  }
};
using LF = CellsOf<FarmLine>;

constexpr std::array kFarmLine{
    LF::number(0, 11, [](FarmLine& l) { return l.income() * kHundred; }),
    LF::text(11, 6, [](FarmLine& l) { return l.coefficient(); }),
    LF::number(17, 11, [](FarmLine& l) { return l.yield() * kHundred; }),
};
static_assert(tiles(kFarmLine, 0, 27));

void farm_lines(Page6& p, RecordOut& out) {
  for (int m = 1; m <= kProductLinesShown; ++m) {
    FarmLine line{p, m};
    write_cells(kFarmLine, line, out);
  }
}

Decimal farm_income(Page6& p) {
  Decimal sum(0);
  for (int n = 1; n <= kProductLinesShown; ++n) sum += p.V(n);
  return sum;
}

// A reduction index typed as 4 characters from `from`: 0 when it reads 1 (not
// reduced), else in hundredths.
Decimal typed_index(Page6& p, int from) {
  const Decimal index = xb::val(p.T(from, from + 3));
  return index == Decimal(1) ? Decimal(0) : index * kHundred;
}
template <int From>
Decimal index(Page6& p) {
  return typed_index(p, From);
}
// The organic-farming or electric-irrigation index (20-23) feeds two fields: the
// first carries 0.95 and the second 0.80 (any value but 1 and the other one).
template <int Other>
Decimal green_index(Page6& p) {
  return xb::val(p.T(20, 23)) == Decimal::from_parts(Other, 2) ? Decimal(0) : typed_index(p, 20);
}

constexpr std::array kFarmColumn{
    F6::number(11, 1, [](Page6& p) { return xb::val(p.T(28, 28)); }),  // class of activity
    F6::text(12, 1, owner<Page6>),
    F6::text(13, 1, cash_basis<Page6>),
    F6::block(14, kProductLinesShown * 28, farm_lines),
    F6::number(434, 11, [](Page6& p) { return farm_income(p) * kHundred; }),
    F6::number(445, 11, hundredths<18, Page6>),
    F6::number(456, 11, hundredths<24, Page6>),
    F6::number(467, 11, hundredths<19, Page6>),
    F6::number(478, 11, [](Page6& p) { return (p.V(18) - p.V(24) - p.V(19)) * kHundred; }),
    F6::number(489, 4, index<35>),  // outside means of production
    F6::number(493, 4, index<39>),  // paid staff
    F6::number(497, 4, index<43>),  // leased land
    F6::number(501, 4, index<47>),  // feed bought
    F6::zeros(505, 4),
    F6::number(509, 4, green_index<80>),  // 0.95
    F6::number(513, 4, green_index<95>),  // 0.80
    F6::number(517, 4, index<51>),        // reduced yield
    F6::number(521, 4, index<24>),        // forestry
    F6::amount(525, value<20, Page6>),
    F6::amount(538, value<17, Page6>),
    F6::amount(551, [](Page6& p) { return p.V(20) - p.V(17); }),
    F6::amount(564, value<29, Page6>),
    F6::amount(577, value<22, Page6>),
    F6::amount(590, [](Page6& p) { return p.V(20) - p.V(17) - p.V(29) - p.V(22); }),
    F6::amount(603, value<26, Page6>),
    F6::amount(616, [](Page6& p) { return p.V(30) + p.V(16); }),
};
static_assert(tiles(kFarmColumn, 11, 628));

// F_IMPAGRIC: the two columns of the sheet.
void farm_columns(Page6& p, RecordOut& out) {
  load_sheet(p.d, kFarmList);
  take_coefficients(p);
  write_columns(kFarmColumn, p, kColumns, out);
}

constexpr std::array kT10007{
    F6::number(10, 1, [](Page6& p) { return further_sheets(p.d); }),
    F6::block(11, 2 * 618, farm_columns),
    F6::amount(1247, [](Page6& p) { return p.once(p.L(slot::kFarmModulesNet) + p.all[16]); }),
    F6::amount(1260, [](Page6& p) { return p.once(p.all[16]); }),
    F6::amount(1273, [](Page6& p) { return p.once(p.L(slot::kFarmModulesNet)); }),
};
static_assert(tiles(kT10007, 10, 9 + 1276));

}  // namespace

void IMPRRO5(Declaration& d, RecordOut& out) {
  d.s.areas.select(kAreaRenta);
  set_sheets(d, {kModuleList});
  Page5 p(d);
  p.all = section_sum(d, kModuleList.apart);
  write_cells(kT10006, p, out);
}

void IMPRRO6(Declaration& d, RecordOut& out) {
  d.s.areas.select(kAreaRenta);
  set_sheets(d, {kFarmList});
  Page6 p(d);
  p.all = section_sum(d, kFarmList.apart);
  write_cells(kT10007, p, out);
}

}  // namespace app::efile
