// The layout tables of the display pages and their runner.
#include "app/display/page_table.hpp"

#include <utility>

#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::display {

using namespace xb::cp850::literals;

// ---- Context ----------------------------------------------------------------------

xb::Decimal PageContext::column_value(int n) const {
  // Reads the column set in `column`, not a parameter. Outside an item block `column` is 0, so
  // every value reads as 0 instead of indexing A_ELEM.
  if (column < 1 || column > ColumnArrays::kColumns) return xb::Decimal(0);
  return cols.A_ELEM(column)[static_cast<std::size_t>(n)];
}

std::string PageContext::family(std::string_view field) const {
  // family_record positions area 5 on the family. At end of file the field reads blank, so a
  // family without a record shows nothing instead of failing.
  xb::WorkArea& a = family_record(s);
  return a.eof() ? std::string() : a.text(field);
}

xb::Date PageContext::family_date(std::string_view field) const {
  xb::WorkArea& a = family_record(s);
  return a.eof() ? xb::Date() : a.date(field);
}

std::string PageContext::person(char digit, std::string_view field) const {
  // Called only to position the family record before the person lookup; its result is discarded.
  family_record(s);
  // The character digit becomes the person number, for example '2' gives 2. Without a match the
  // value is blank (or a default date).
  if (!find_person(s, digit - '0')) return {};
  // Reads from whichever area is current once find_person has succeeded.
  return s.areas.current().text(field);
}

xb::Date PageContext::person_date(char digit, std::string_view field) const {
  family_record(s);
  if (!find_person(s, digit - '0')) return {};
  return s.areas.current().date(field);
}

// ---- Rows -------------------------------------------------------------------------

PageRow line(std::vector<PageValue> values) {
  PageRow r;
  r.kind = RowKind::line;
  r.values = std::move(values);
  return r;
}

// A line with no values: the runner writes the template line alone.
PageRow empty() { return line({}); }

PageRow print_only_line() {
  PageRow r = empty();
  r.print_only = true;
  return r;
}

PageRow block(ConditionFn present, int lines, std::vector<PageRow> rows) {
  PageRow r;
  r.kind = RowKind::block;
  r.present = std::move(present);
  r.lines = lines;
  r.rows = std::move(rows);
  return r;
}

PageRow pause(bool repeat) {
  PageRow r;
  r.kind = RowKind::pause;
  r.repeat = repeat;
  return r;
}

PageRow action(ActionFn f) {
  PageRow r;
  r.kind = RowKind::action;
  r.action = std::move(f);
  return r;
}

PageRow columns(int count, std::vector<PageRow> rows) {
  PageRow r;
  r.kind = RowKind::columns;
  r.lines = count;
  r.rows = std::move(rows);
  return r;
}

PageRow quiet_block(ConditionFn present, int lines, std::vector<PageRow> rows) {
  // Like block, but when the condition fails only the template cursor moves, so nothing is written
  // on any route.
  PageRow r = block(std::move(present), lines, std::move(rows));
  r.quiet = true;
  return r;
}

PageRow skip(int lines) {
  PageRow r;
  r.kind = RowKind::skip;
  r.lines = lines;
  return r;
}

PageRow free_line(std::vector<PageValue> values) {
  PageRow r;
  r.kind = RowKind::free;
  r.values = std::move(values);
  return r;
}

ValueFn amount(std::function<xb::Decimal(PageContext&)> f) {
  // Wraps a Decimal function so it can stand wherever a LineValue function is expected; text below
  // does the same for strings.
  return [f = std::move(f)](PageContext& c) -> LineValue { return f(c); };
}

ValueFn text(std::function<std::string(PageContext&)> f) {
  return [f = std::move(f)](PageContext& c) -> LineValue { return f(c); };
}

std::string fixed(const xb::Decimal& v, int width, int decimals) { return xb::str(v, width, decimals); }

// ---- Runner -----------------------------------------------------------------------

namespace {

// Walks a page's rows in order, keeping the last written line so a repeating pause can write it
// again.
class Runner {
 public:
  Runner(Session& s, OutputRoute& out, PageContext& c) : s_(s), out_(out), c_(c) {}

  // False when End stopped the page.
  bool run(const std::vector<PageRow>& rows) {
    for (const PageRow& r : rows) {
      // The first false (End at a pause) ends this list and is passed up through every enclosing
      // block and item block.
      if (!run(r)) return false;
    }
    return true;
  }

 private:
  bool run(const PageRow& r) {
    switch (r.kind) {
      case RowKind::line:
        // On the screen a print-only line still consumes its record through F_SALTAPAN, so later
        // captions stay aligned; last_ is not updated.
        if (r.print_only && out_.on_screen()) {
          F_SALTAPAN(s_, out_, 1);
          return true;
        }
        write(r, 1, 1);
        // last_ points into the page's rows, which live in the PageDef for the whole run_page
        // call.
        last_ = &r;
        return true;
      case RowKind::block:
        // A block without a condition is treated as absent and passed over.
        if (r.present && r.present(c_)) return run(r.rows);
        if (r.quiet) {
          move_cursor(r.lines);
        } else {
          F_SALTAPAN(s_, out_, r.lines);
        }
        return true;
      case RowKind::skip:
        move_cursor(r.lines);
        return true;
      case RowKind::free:
        // The free row advances MLIN here, then writes with skip 0 and advance 0. It consumes no
        // template record and clears its screen row across 78 columns first.
        s_.MLIN += 1;
        if (out_.on_screen()) out_.say(s_.MLIN, 1, std::string(78, ' '));
        write(r, 0, 0);
        return true;
      case RowKind::pause:
        return pause_here(r.repeat);
      case RowKind::action:
        if (r.action) r.action(c_);
        return true;
      case RowKind::columns: {
        // The outer column is restored afterwards, so nested item blocks leave the context as they
        // found it. With count 3 the rows run with column 1, 2, 3 and stop early on End.
        const int outer = c_.column;
        bool go_on = true;
        for (int k = 1; k <= r.lines && go_on; ++k) {
          c_.column = k;
          go_on = run(r.rows);
        }
        c_.column = outer;
        return go_on;
      }
    }
    return true;
  }

  // The line write of `r`: the first value with the line, the rest on the same line.
  void write(const PageRow& r, int skip, int advance) {
    if (r.values.empty()) {
      // With no values, the template line is written with a zero amount at column 0.
      write_line(s_, out_, LineWrite{skip, advance, 0, xb::Decimal(0), 0, 0});
      return;
    }
    bool first = true;
    for (const PageValue& v : r.values) {
      // A value without a function writes a zero amount.
      LineValue value = v.value ? v.value(c_) : LineValue(xb::Decimal(0));
      // Only the first value skips and advances. For columns 40, 52 and 67, the first consumes the
      // template line and the other two land on the same row.
      write_line(s_, out_, LineWrite{first ? skip : 0, first ? advance : 0, v.col, std::move(value), v.from, v.len});
      first = false;
    }
  }

  // The template cursor alone moves on.
  void move_cursor(int lines) {
    // Zero or negative counts do nothing. Only area kAreaTexto moves, so MLIN stays where it is.
    if (lines > 0) s_.areas.area(kAreaTexto).skip(lines);
  }

  bool pause_here(bool repeat) {
    // The answer is left in MCORTAR, which is how run_page reports a stop to its caller.
    s_.MCORTAR = F_CORTAR(s_);
    if (s_.MCORTAR == "SI") return false;
    if (repeat && out_.on_screen() && last_ != nullptr) {
      // Stepping back one record before rewriting with skip 1 keeps the net template records
      // consumed unchanged.
      s_.areas.area(kAreaTexto).skip(-1);
      write(*last_, 1, 1);
    }
    return true;
  }

  Session& s_;
  OutputRoute& out_;
  PageContext& c_;
  const PageRow* last_ = nullptr;
};

// The lines the rows really consume on the path that writes every block.
int written_lines(const std::vector<PageRow>& rows) {
  // Counts a block as its declared lines whatever its rows hold, so the condition's outcome never
  // changes the count. For example, columns(3, …) over rows of 2 lines counts 6.
  int n = 0;
  for (const PageRow& r : rows) {
    switch (r.kind) {
      case RowKind::line:
        ++n;
        break;
      case RowKind::block:
      case RowKind::skip:
        n += r.lines;
        break;
      case RowKind::columns:
        n += r.lines * page_lines(r.rows);
        break;
      case RowKind::pause:
      case RowKind::action:
      case RowKind::free:
        break;
    }
  }
  return n;
}

// at is the 1-based number of the last record consumed, advanced the same way written_lines
// counts.
void check_rows(const std::vector<PageRow>& rows, const std::vector<std::string>& records, int& at,
                std::vector<std::string>& faults, std::string_view key) {
  const auto fault = [&](int record, const std::string& what) {
    faults.push_back(std::string(key) + " line " + std::to_string(record) + ": " + what);
  };
  for (const PageRow& r : rows) {
    switch (r.kind) {
      case RowKind::line: {
        ++at;
        const std::string record =
            at >= 1 && at <= static_cast<int>(records.size()) ? records[static_cast<std::size_t>(at - 1)] : "";
        int last_col = 0;
        for (const PageValue& v : r.values) {
          // last_col starts at 0, so a value at column 0 or below is reported too.
          if (v.col <= last_col) fault(at, "value at column " + std::to_string(v.col) + " not after the one before");
          last_col = v.col;
          if (v.from > 0) {
            // The slice must end before its value: from 1, len 11 at column 16 gives 12, which
            // passes.
            if (v.len < 1 || v.from + v.len > v.col)
              fault(at, "caption slice " + std::to_string(v.from) + "+" + std::to_string(v.len) +
                            " does not end before column " + std::to_string(v.col));
            const auto from = static_cast<std::size_t>(v.from - 1);
            const bool blank_slice =
                from >= record.size() ||
                record.substr(from, static_cast<std::size_t>(v.len)).find_first_not_of(' ') == std::string::npos;
            if (blank_slice) fault(at, "caption slice at " + std::to_string(v.from) + " is blank");
          }
        }
        break;
      }
      case RowKind::block: {
        const int inner = page_lines(r.rows);
        if (inner != r.lines)
          fault(at + 1, "block of " + std::to_string(r.lines) + " lines writes " + std::to_string(inner));
        // The rows are checked on a copy of at, so the outer position advances by the declared
        // lines even when the rows count differently.
        int inside = at;
        check_rows(r.rows, records, inside, faults, key);
        at += r.lines;
        break;
      }
      case RowKind::columns:
        // Each repetition consumes its own records, so at advances count times.
        for (int k = 1; k <= r.lines; ++k) check_rows(r.rows, records, at, faults, key);
        break;
      case RowKind::skip:
        at += r.lines;
        break;
      case RowKind::free: {
        int last_col = 0;
        for (const PageValue& v : r.values) {
          if (v.col <= last_col) fault(at, "value at column " + std::to_string(v.col) + " not after the one before");
          last_col = v.col;
          if (v.from > 0) fault(at, "caption slice on a line without a template line");
        }
        break;
      }
      case RowKind::pause:
      case RowKind::action:
        break;
    }
  }
}

}  // namespace

void run_page(Session& s, OutputRoute& out, const PageDef& page, PageContext& c) {
  // Seeking the template and the values move the selected area; the caller's selection is put back
  // at the end.
  const int caller = s.areas.selected();
  // Cleared first so a stop from an earlier page does not carry over.
  s.MCORTAR = "NO";
  seek_template(s, page.key);
  // run's result is dropped; the stop is reported only through MCORTAR.
  Runner(s, out, c).run(page.rows);
  s.areas.select(caller);
}

int page_lines(const std::vector<PageRow>& rows) { return written_lines(rows); }

std::vector<std::string> check_page(const PageDef& page, const std::vector<std::string>& records) {
  std::vector<std::string> faults;
  const std::string key(page.key);
  const int consumed = page_lines(page.rows);
  // Compares the counted lines with both the page's declaration and the number of stored records.
  if (consumed != page.template_lines)
    faults.push_back(key + ": the table consumes " + std::to_string(consumed) + " lines, the page declares " +
                     std::to_string(page.template_lines));
  if (static_cast<int>(records.size()) != consumed)
    faults.push_back(key + ": " + std::to_string(records.size()) + " records, the table consumes " +
                     std::to_string(consumed));
  for (std::size_t i = 0; i < records.size(); ++i) {
    // 78 is the width the free rows and title bar use.
    if (records[i].size() > 78) faults.push_back(key + " line " + std::to_string(i + 1) + ": longer than 78");
  }
  int at = 0;
  check_rows(page.rows, records, at, faults, key);
  return faults;
}

namespace {
constexpr std::string_view kPagePrompt = "¿ PAGINA ?    [  ]  [- ] Salir "_cp850;
}  // namespace

std::string ask_display_page(Session& s, std::string_view title, std::string_view allowed, std::string_view hint) {
  con::Screen& screen = s.console.screen();
  clear_message_line(s);
  set_frame_color(s);
  screen.say(3, 1, std::string(78, kSombra));
  set_text_color(s);
  F_CENTRA(s, 3, 1, 78, title);
  ring_bell(s);
  std::string answer = "  ";
  // Confirmation is off while reading and is turned back on only when MMEMCONFIR is "+".
  s.editor.set_confirm(false);
  // '+' and '-' are bound to F_SETMENU only for this read and unbound right after.
  set_key(s, '+', F_SETMENU);
  set_key(s, '-', F_SETMENU);
  screen.say(23, 4, std::string(kPagePrompt) + std::string(hint));
  // The field is read at row 23, column 19 and checked by F_MENU against allowed.
  F_GET(s, 23, 19, con::var("MPAGINA", answer), "!!", {},
        [&s, &answer, allowed] { return F_MENU(s, answer, allowed); });
  s.editor.read();
  unset_key(s, '+');
  unset_key(s, '-');
  if (s.MMEMCONFIR == "+") s.editor.set_confirm(true);
  if (answer.starts_with('-')) return "-";
  if (answer.starts_with('+')) return "+";
  // Padded so a typed "5" becomes "5 ", the form the page codes take; an answer not in allowed
  // gives "".
  answer = xb::padr(answer, 2);
  return F_MENU(s, answer, allowed) ? answer : std::string();
}

}  // namespace app::display
