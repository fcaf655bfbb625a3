// What the writers of the form-100 pages 3 to 20 and D share: the sheet rules,
// the item columns of the current load, the sums over a whole section, the
// state/regional halves, the full quotas, item dates and padded tax numbers.
//
//   struct Page7 : SheetCtx { using SheetCtx::SheetCtx; };
//   using F = CellsOf<Page7>;
//   constexpr std::array kEntity{ F::text(11, 1, owner), F::number(33, 4, ...), ... };
//   static_assert(tiles(kEntity, 11, 387));
//   void entities(Page7& p, RecordOut& out) {
//     load_sheet(p.d, "D6", 2);                  // F_IMPRLIN of sheet d.MPAGACTU
//     write_columns(kEntity, p, 2, out);         // column 1, then column 2
//   }
//   void IMPRRO7(Declaration& d, RecordOut& out) {
//     set_sheets(d, {{"D6", 2}, {"E2", 2}});     // MPAGCOMP: the longest list
//     Page7 p{d};
//     write_cells(kT10008, p, out);
//   }
//
// Sheets: sheet p of a list of n columns holds its items n × (p - 1) + 1 to
// n × p; the further-sheets field carries MPAGCOMP - 1 on sheet 1 when MPAGCOMP
// is above 1 and 0 otherwise. Totals "sheet 1 only" are 0 on later sheets.
//
// The loaders run in file mode (owners "0" .. "9"): the writers are called by
// the file's driver, which has set MOPCION to "6".
//
// Errors: none; table errors of the item and family tables pass through.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/efile/income_file.hpp"
#include "app/efile/record_layout.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

// Values 1 .. 31 of one item column or of a section's sum (element 0 unused).
using Values = std::array<xb::Decimal, display::ColumnArrays::kValues + 1>;

// One item list of a page: its section (or letter), its filter or selector and
// its columns per sheet.
struct ListSpec {
  std::string_view apart;
  int columns = 1;
  std::string_view filter = {};
};

// F_CONTAELE of one list with the declaration's persons.
int sheets_of(Declaration& d, const ListSpec& list);
// MPAGCOMP = the largest sheet count of `lists` (0 when they are all empty);
// returns it.
int set_sheets(Declaration& d, std::initializer_list<ListSpec> lists);
// Loads sheet d.MPAGACTU of `list` into d.cols (F_IMPRLIN).
void load_sheet(Declaration& d, const ListSpec& list);
// Every item of section `apart` (filter as the loaders take it) summed value by
// value (F_VISULIN with one column).
Values section_sum(Declaration& d, std::string_view apart, std::string_view filter = {});

// The further-sheets count: MPAGCOMP - 1 on sheet 1 when MPAGCOMP is above 1,
// else 0.
xb::Decimal further_sheets(const Declaration& d);
// `v` on sheet 1, 0 on the later sheets.
inline xb::Decimal first_sheet(const Declaration& d, const xb::Decimal& v) {
  return d.MPAGACTU <= 1 ? v : xb::Decimal(0);
}
inline bool on_first_sheet(const Declaration& d) { return d.MPAGACTU <= 1; }

// The state part of an amount split in halves: x × 0.50 rounded to cents,
// halves away from zero; the regional part is the rest, so both add up to x.
xb::Decimal state_half(const xb::Decimal& x);
xb::Decimal regional_half(const xb::Decimal& x);

// The full quotas, state and regional: the integral quotas of the general base
// less the quota of its minimum, plus the savings quota less the quota of the
// minimum the savings base absorbs.
xb::Decimal state_full_quota(const Declaration& d);
xb::Decimal regional_full_quota(const Declaration& d);

// The date of a day offset stored in an item value: offset 0 is 1 January 2015.
xb::Date item_date(const xb::Decimal& offset);
// A date typed in an item's text as day-month-year with dashes ("15-03-2015" or
// "15-03-15"); the empty date (written as eight zeros) when blank or not a date.
xb::Date text_date(std::string_view text);

// A tax number without surrounding blanks padded with "0" on the left to 9;
// a longer one keeps its first 9 characters; a blank one stays blank.
std::string nif9(std::string_view text);

// Whether a text has nothing but blanks.
bool blank(std::string_view text);

// The context of a page whose fields read item columns: the declaration and
// the column the current column table writes (1, 2 ...).
struct SheetCtx {
  Declaration& d;
  int column = 0;

  explicit SheetCtx(Declaration& decl) : d(decl) {}

  // A_LIQUI[n].
  xb::Decimal L(int n) const { return d.L(n); }
  // Value n of the current column (A_ELEMk[n]).
  xb::Decimal V(int n) const;
  // Characters `from` to `to` of the current column's text (TEXTO from-to), as
  // stored (not trimmed).
  std::string T(int from, int to) const;
  // The owner code of the current column: "0" empty or summary, "1" common,
  // "2" declarant, "3" spouse, "4" .. "9" children.
  std::string owner() const;
  // Whether the current column holds an item (its section code is set).
  bool filled() const;
  bool first() const { return on_first_sheet(d); }
  // `v` on sheet 1, else 0.
  xb::Decimal once(const xb::Decimal& v) const { return first_sheet(d, v); }
};

// The column table `cells` once for each column 1 .. `count`, ctx.column set.
template <class Ctx, std::size_t N>
void write_columns(const std::array<Cell<Ctx>, N>& cells, Ctx& ctx, int count, RecordOut& out) {
  for (int k = 1; k <= count; ++k) {
    ctx.column = k;
    write_cells(cells, ctx, out);
  }
  ctx.column = 0;
}

// The writer of a block cell holding an item list: loads sheet d.MPAGACTU of
// `List` and writes the column table `Columns` once for each of its columns.
//   F::block(12, 3 * 185, list_block<kIncomeList, kIncomeColumn>)
template <const ListSpec& List, const auto& Columns, class Ctx>
void list_block(Ctx& ctx, RecordOut& out) {
  load_sheet(ctx.d, List);
  write_columns(Columns, ctx, List.columns, out);
}

}  // namespace app::efile
