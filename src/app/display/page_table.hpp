// The shape every display page is written in: a layout table of rows read by
// one runner for the three output routes (screen, printer port, text file).
//
//   const PageDef kPage1{"1 ", "1O", 19, {
//       line({{16, text_of([](PageContext& c) { return c.family("PROVI"); }), 1, 11}}),
//       empty(),
//       block([](PageContext& c) { return !c.s.A_APARTADO[section_flag::kWork].is_zero(); }, 26, {...}),
//       pause(),
//   }};
//   PageContext c{s, cols, "1", "1"};
//   run_page(s, route, kPage1, c);          // MCORTAR "SI" when End stopped it
//
// Row kinds (each consumes a fixed number of template lines, so every path of
// a page steps over the same records and each caption stays on its value's row):
//   line     one template line (skip 1, advance 1) with its values: the first
//            value goes with the line write, every further value is written on
//            the same line (skip 0, advance 0). Each value has its column and its
//            caption slice for the text file (`from`, `len`; from 0: none). A
//            line with no value writes the template line alone. A print-only
//            line is passed over on the screen (the cursor moves, nothing shown).
//            1 line.
//   block    `lines` template lines: when its condition holds its rows are run
//            (they must consume exactly `lines`), else F_SALTAPAN passes it over
//            (on the printer port its lines stay blank on paper). A quiet block
//            is passed over like `skip`: nothing on any route.
//   skip     `lines` template lines passed over by the cursor alone: nothing is
//            written and MLIN does not move, on every route.
//   free     values on the next output row without a template line (skip 0,
//            advance 1; a total under the lines it sums): on the screen the row
//            is cleared first. No caption slices. 0 lines.
//   pause    F_CORTAR: End stops the page at once (MCORTAR "SI"); with `repeat`
//            the screen steps the cursor back one record and writes the last line
//            again, with its values, as the first line of the next screen. 0 lines.
//   action   runs a function of the context (an item load, a record choice).
//            0 lines.
//   columns  an item block: its rows run once for each column 1 to `count` of
//            the ColumnArrays, with PageContext::column set (k = 1, 2, ...), and
//            consume `count` × their lines.
//
// A page declares its code ("1 "), its template key ("1O") and the number of
// template lines (records of the key) it consumes; page_lines() counts them from
// the table and check_page() compares both and the slices with the template
// texts (the tests run it over every registered page).
//
// Values are functions of the PageContext: the Session (A_LIQUI, A_APARTADO,
// MPAGACTU ...), the ColumnArrays of the last load, the displayed persons and
// the family's records. Amounts of 0 and blank texts write nothing.
//
// Errors: none of its own; table errors of areas 2, 3 and 5 pass through.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/display/form_writer.hpp"
#include "app/display/item_loaders.hpp"
#include "app/display/output_route.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {

// What the values of a page read.
struct PageContext {
  Session& s;
  ColumnArrays& cols;
  std::string MDECLAR;   // the displayed person's digit, "0" for the joint return
  std::string MMENUVIS;  // the persons whose items the page loads
  int column = 0;        // inside an item block: the column being written

  // A_LIQUI[n].
  xb::Decimal L(int n) const { return s.A_LIQUI[static_cast<std::size_t>(n)]; }
  // Value n of the column being written (A_ELEMk[n]).
  xb::Decimal column_value(int n) const;
  // A field of the family record (area 5 left on it).
  std::string family(std::string_view field) const;
  xb::Date family_date(std::string_view field) const;
  // A field of person `digit`'s record ("0": the family record); blank when the
  // family has no such person.
  std::string person(char digit, std::string_view field) const;
  xb::Date person_date(char digit, std::string_view field) const;
  // The displayed person's digit ('0' for the joint return).
  char declarant() const { return MDECLAR.empty() ? '1' : MDECLAR[0]; }
  bool joint() const { return declarant() == '0'; }
};

using ValueFn = std::function<LineValue(PageContext&)>;
using ConditionFn = std::function<bool(PageContext&)>;
using ActionFn = std::function<void(PageContext&)>;

// One value of a line: its column, its value and its caption slice.
struct PageValue {
  int col = 0;
  ValueFn value;
  int from = 0;  // caption slice on the text file: first position (1-based), 0 none
  int len = 0;
};

enum class RowKind { line, block, pause, action, columns, skip, free };

struct PageRow {
  RowKind kind = RowKind::line;
  std::vector<PageValue> values;  // line, free
  bool print_only = false;        // line: passed over on the screen
  ConditionFn present;            // block: written when true
  bool quiet = false;             // block: passed over by the cursor alone
  int lines = 0;                  // block, skip: template lines; columns: column count
  std::vector<PageRow> rows;      // block, columns
  bool repeat = false;            // pause: the screen repeats the last line
  ActionFn action;                // action
};

// A page: its code at the page prompt, its template key and the template lines
// it consumes.
struct PageDef {
  std::string_view code;
  std::string_view key;
  int template_lines = 0;
  std::vector<PageRow> rows;
};

// ---- Building rows ----------------------------------------------------------------

PageRow line(std::vector<PageValue> values);
PageRow empty();
PageRow print_only_line();
PageRow block(ConditionFn present, int lines, std::vector<PageRow> rows);
PageRow pause(bool repeat = false);
PageRow action(ActionFn f);
PageRow columns(int count, std::vector<PageRow> rows);
PageRow quiet_block(ConditionFn present, int lines, std::vector<PageRow> rows);
PageRow skip(int lines);
PageRow free_line(std::vector<PageValue> values);

// Values.
ValueFn amount(std::function<xb::Decimal(PageContext&)> f);
ValueFn text(std::function<std::string(PageContext&)> f);
// A number as a right-aligned text of `width` with `decimals` (written even when 0).
std::string fixed(const xb::Decimal& v, int width, int decimals);

// ---- Running and checking ---------------------------------------------------------

// Writes `page` on `out`: seeks its template, runs its rows from MLIN as it is
// (the screen's pages start at MLIN 2). MCORTAR is "SI" when End stopped it at a
// pause, else "NO". The caller's selected work area is left selected.
void run_page(Session& s, OutputRoute& out, const PageDef& page, PageContext& c);

// The template lines the rows consume (a block its `lines`, whatever its rows).
int page_lines(const std::vector<PageRow>& rows);

// The faults of a page against the records of its key (texts as stored): the
// record count against the lines the table consumes and against the page's
// declaration, a block whose rows consume other than its lines, a caption slice
// that does not end before its value column (or on a free line, which has no
// template line), values of a line not in ascending columns, a record longer
// than 78. Empty when sound.
std::vector<std::string> check_page(const PageDef& page, const std::vector<std::string>& records);

// The page prompt of the displays: the title bar (row 3, shaded, `title`
// centred), "¿ PAGINA ?    [  ]  [- ] Salir " and `hint` on row 23, a
// two-character answer taken as soon as it is typed. "-" or "+" (the route
// toggled) as typed; a code of `allowed` padded to two characters; "" for any
// other answer.
std::string ask_display_page(Session& s, std::string_view title, std::string_view allowed, std::string_view hint);

}  // namespace app::display
