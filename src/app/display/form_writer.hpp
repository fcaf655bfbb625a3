// The form-line writer of the return display: a page is the text of a form held
// line by line in the screen-text table (work area 2, alias TEXTO, one record per
// line, all the records of one two-character key CLAVE), with the computed values
// written over it at fixed columns, on one of the three output routes
// (output_route.hpp).
//
// The template cursor is the current record of area 2: seek_template() puts it
// one record before the page's first line; every line write then moves it on by
// its `skip` and shows the line reached. MLIN is the output row: a write adds its
// `advance` first (on the screen a page starts with MLIN 2, so its first line is
// row 3). Area 2 is read directly: the caller's selected area is never changed.
//
// One line write (LineWrite; F_VISU is its named form):
//   1. MLIN += advance.
//   2. skip > 0: the cursor moves `skip` records; the screen shows the whole line
//      at (MLIN, 1), the printer port the line without its trailing blanks.
//      The text file shows only captions: with a slice (from > 0) the `len`
//      characters of the current line from position `from`, at (MLIN, from), also
//      when skip is 0 (a second value's caption on the same line); without one
//      the whole line (when skip > 0).
//   3. The value at (MLIN, col): an amount of 0 or a blank text writes nothing; an
//      amount above 9,999,999.99 with "99999999.99", others with "9999,999.99";
//      a text as it is. An amount that does not fit its picture fills it with "*".
// The wealth variant (F_VISPA) writes the trimmed line on both print routes and
// its amounts with "99,999,999.99" ("999999,999.99" above 99,999,999.99).
// F_SALTAPAN passes a block over: the cursor moves; on the printer port MLIN
// moves too and the head follows, so the block's lines stay blank on paper.
//
// Every text goes out through OutputRoute::say, which converts it with F_ALFAMIN
// on the text file (once: the conversion blanks what it has already converted)
// and blanks control bytes on the screen and the port.
//
// Layout tables: a page may be written as a table of LineWrite rows through
// write_lines(); the named entry points are the same writes one at a time.
//
// Errors: none of its own; a table error of area 2 passes through.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/display/output_route.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {

// F_ALFAMIN: a text converted for the text file (Windows-1252 for the viewer):
// trailing blanks cut; bytes 32-93, 95 and 97-122 kept; the code page 850
// letters ñ Ñ Ç ç á é í ó ú, the accented capitals Á É Í Ó Ú and Ü ü as their
// Windows-1252 letters (so "IBÁÑEZ" and "IMPUTACIÓN" keep every letter); every
// other byte (control bytes, ^ ` { | } ~, box-drawing characters, any other
// letter above 127) a blank. The result is as long as the trimmed text.
std::string F_ALFAMIN(std::string_view text);

// A value of a line: an amount (0 writes nothing) or a text (blank writes nothing).
using LineValue = std::variant<xb::Decimal, std::string>;

struct LineWrite {
  int skip = 1;     // template lines the cursor moves on
  int advance = 1;  // rows MLIN moves down
  int col = 0;      // column of the value
  LineValue value = xb::Decimal(0);
  int from = 0;  // caption slice for the text file: first position (1-based), 0 none
  int len = 0;   // its length
};

// The pictures of the amounts.
inline constexpr std::string_view kPictureAmount = "9999,999.99";
inline constexpr std::string_view kPictureAmountWide = "99999999.99";  // above 9,999,999.99
inline constexpr std::string_view kPictureWealth = "99,999,999.99";
inline constexpr std::string_view kPictureWealthWide = "999999,999.99";  // above 99,999,999.99

// An amount in a picture: the "-" right before the first digit; a value that does
// not fit fills the whole picture with "*".
std::string format_amount(const xb::Decimal& v, std::string_view picture);
// The amount of a line (income tax) and of the wealth display, as written.
std::string amount_text(const xb::Decimal& v);
std::string wealth_amount_text(const xb::Decimal& v);

// Puts the template cursor one record before the first line of `key` (a
// one-character key is sought as that character and a blank: "a" is "a ", never
// "a1"). False when the table holds no such key (the cursor is then where the
// seek left it).
bool seek_template(Session& s, std::string_view key);
// The line at the template cursor (78 characters; blanks past the last record).
std::string template_line(Session& s);

// F_VISU: one line write (see above). True.
bool write_line(Session& s, OutputRoute& out, const LineWrite& w);
bool F_VISU(Session& s, OutputRoute& out, int skip, int advance, int col, const LineValue& value);
bool F_VISU(Session& s, OutputRoute& out, int skip, int advance, int col, const LineValue& value, int from, int len);
// The rows of a layout table, in order.
void write_lines(Session& s, OutputRoute& out, std::span<const LineWrite> lines);

// F_VISPA: the wealth-tax line write. True.
bool F_VISPA(Session& s, OutputRoute& out, int skip, int advance, int col, const LineValue& value);

// F_SALTAPAN: passes `lines` template lines over (see above). True.
bool F_SALTAPAN(Session& s, OutputRoute& out, int lines);

// A text of the program's own (a heading, a name, "Continuación") at (row, col)
// on the route, converted like every other text.
void write_text(OutputRoute& out, int row, int col, std::string_view text);

}  // namespace app::display
