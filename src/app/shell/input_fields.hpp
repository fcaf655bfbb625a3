// The input-field functions the screens chain into their fields, and the hot-key
// handlers shared by every screen.
//
// A field is declared with F_GET: a variable (con::var / con::element, whose
// name is READVAR), a picture, an entry check and an exit check. The checks are
// callbacks that chain the functions below, for example
//   F_GET(s, 6, 25, con::var("MNOMBRE", s.MNOMBRE), std::string(35, '!'),
//         [&s] { return F_WHEN(s, 3, " (Apellidos y Nombre)"); },
//         [&s] { return F_NADA(s, "[.]"); });
// and the screen then runs s.editor.read().
//
// Hot keys: the console's table, key code to handler, changed only by explicit
// bind and unbind (set_key below); a bound key runs its handler instead of its
// ordinary effect, inside reads only. Before the handler runs, what was typed
// into the active field is stored in its variable without the exit check. A
// handler that ends the read leaves every field at once: no further check runs.
//
// Program-wide variables of these functions (Session members): M_SALTO ("+"
// after the skip key), M_ULTIMA_T (the last operator key of the calculator or
// grid key), MPASA (the pass of an entry screen: "+" after Esc), MOPCION.
//
// Nothing here fails. Texts are code page 850 bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/shell/session.hpp"
#include "console/field_editor.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/value/value.hpp"

namespace app {

// GET: adds a field to the current list and shows it. True.
bool F_GET(Session& s, int row, int col, con::VarRef var, std::string picture = {}, con::Check when = {},
           con::Check valid = {});

// The dates of documents made now (the work date, the invoices' dates and the
// invoice selection's range) read a two-digit year as the year nearest to
// `s.today`: "26" is 2026 in 2026, not 1926. Every other date (those of the
// returns: births, periods, acquisitions) keeps the 1920 epoch.
xb::TwoDigitYears document_years(const Session& s);
// A stored "dd-mm-yy" text of such a date (an invoice's) as a date.
xb::Date document_date(const Session& s, std::string_view text);
// F_GET of such a date (the date picture of the editor's style).
void get_document_date(Session& s, int row, int col, con::VarRef var, con::Check when = {}, con::Check valid = {});

// Entry check that shows the field's hint: row 23 (columns 1-78) cleared, the
// cursor at row 23, column 1, then by mode, the hint at row 23, column 4:
//   0  nothing
//   1  `text`; "." bound to F_SALTO when `text` holds "[.] Salto"
//   2  "En blanco no hay. [.] Salto" + `text`; "." bound to F_SALTO (optional fields)
//   3  "Dato obligatorio" + `text`; "." bound to F_SALTO when `text` holds "[.] Salto"
//   4  "(+) Calculadora" + `text`; "+" bound to F_CALCULA (amounts)
//   5  "[ ] Borra Línea /[+] Avanza /[-] Retrocede /[.] Acaba Pantalla" + `text` (grid lines)
// True (another mode only clears the line).
bool F_WHEN(Session& s, int mode, std::string_view text);
// The line F_WHEN writes for `mode` and `text` (empty for mode 0 and the others).
std::string hint_line(int mode, std::string_view text);

// Exit check: unbinds "." when `text` holds "[.]", "+" for "[+]", "-" for "[-]". True.
bool F_NADA(Session& s, std::string_view text);

// Exit check of the first field of an optional row: unbinds "."; when `value` is
// empty (blank text, zero, empty date) blanks the rectangle and ends the read,
// so the rest of the row is skipped. True.
bool F_NULO(Session& s, const xb::Value& value, int top, int left, int bottom, int right);

// Handler of the skip key ".": unbinds ".", ends the read, M_SALTO "+". True.
bool F_SALTO(Session& s);

// Handler of the prompt keys: stores into the active field's variable (named
// `readvar`) by the last key, then ends the read:
//   "+" 999 / "+";  "-" or End -1 / "-";  "." 0 / ".";  Ins 9999 / "I"
// (a number into a numeric variable, the text otherwise; a variable that can
// hold neither keeps its value). The check of the field does not run, so a
// prompt for 1 to 998 reports "new" (999), "search" (0) and "leave" (-1).
// PgDn and PgUp ring the bell and the read goes on; other keys do nothing.
// `procedure` and `line` are those of the xBase key handlers, unused. True.
bool F_SETMENU(Session& s, std::string_view procedure, long line, std::string_view readvar);

// Esc handler left bound by the calculator: MPASA "+", ends the read, unbinds
// "+", "-", ".", PgDn, PgUp, Home, End, Ins, Del, Up, Down, Right, Left and Esc,
// MOPCION "-". True.
bool F_ESCAPE(Session& s);

// Esc handler of the entry screens: MPASA "+" and the read ends at once. True.
bool F_ESCAREN(Session& s);

// Handler of the calculator's operator keys: M_ULTIMA_T the last key, the read
// ends. True.
bool F_SETVALID(Session& s);

// Handler of the grid keys: M_ULTIMA_T the last key, and the pending keys
// replaced by one Enter, so that the field accepts its value and runs its
// check. True.
bool F_SETKEY(Session& s);

// SET KEY: binds `key` to one of the handlers above (or F_CALCULA).
using KeyHandler = bool (*)(Session&);
using VarKeyHandler = bool (*)(Session&, std::string_view procedure, long line, std::string_view readvar);
void set_key(Session& s, int key, KeyHandler handler);
void set_key(Session& s, int key, VarKeyHandler handler);
// SET KEY key TO (nothing).
void unset_key(Session& s, int key);
// A set of keys bound to one handler, and released, at once (the grids bind
// their keys to F_SETKEY while a row's first field is read).
void bind_keys(Session& s, std::span<const int> keys, KeyHandler handler);
void unset_keys(Session& s, std::span<const int> keys);
// PgDn and PgUp bound to F_SETMENU (the bell, the read goes on) while `hold` is
// true, as while the first field of a row is blank; unbound otherwise.
void hold_page_keys(Session& s, bool hold);

}  // namespace app
