// The import of activity items from the office's other programs. Those programs
// keep the books of the self-employed clients and hand over one line per client
// and activity; the maintenance step loads the lines into one import table per
// activity section, in the data directory:
//
//   "D1" direct estimation, normal        EMPDN15.DBF
//   "D2" direct estimation, simplified    EMPDS15.DBF
//   "D4" objective estimation by modules  EMPEM15.DBF
//   "D5" agricultural objective estimation AGREM15.DBF
//
// A record of an import table (the text-file line is the same fields at their
// widths, in this order, 467 characters ended by CR LF):
//   NUMERO C(4)    the client's number in the other program; its numeric value
//                  (leading blanks allowed) identifies the record, 1-9998
//   TEXTO  C(60)   the item's text in the section's layout
//   VALOR1 C(130)  amounts 1-10, 13 characters each
//   VALOR2 C(130)  amounts 11-20
//   VALOR3 C(143)  amounts 21-31
//
// At the item prompt of those sections Insert asks the client's number in a
// window and fills a new item with the first record carrying it: its text (the
// epigraph of the business-activity tax put in the "###.##" form the screens
// use) and its 31 amounts. Nothing is written: the user reviews the item on the
// activity screen and saves it as any new item.
//
// The text is taken as the other program wrote it; an amount that does not read
// as a plain decimal number counts as 0.
//
// Errors: a missing import table is a message in the window; one that cannot be
// opened or read (held by another station, damaged, without the fields above)
// is another. Exceptions of the key waits (Alt+C) pass through, with the import
// table closed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/income/item_store.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "xbase/field_desc.hpp"
#include "xbase/num/decimal.hpp"

namespace app::income {

// The work area of the import table while a record is taken over.
inline constexpr int kAreaImport = 7;

inline constexpr int kImportAmounts = 31;     // amounts per record
inline constexpr int kImportAmountWidth = 13;  // characters per amount
inline constexpr int kImportTextWidth = 60;    // TEXTO characters used

// The file of the import table of a section (stored code: "D1", "D2", "D4",
// "D5"); nullopt for any other section.
std::optional<std::string_view> import_table(std::string_view section);

// The fields of an import table, as the other programs' lines lay them out.
std::vector<xb::FieldDesc> import_table_fields();

// One 13-character amount: a plain decimal number (blanks around it, an optional
// sign, digits with at most one point); blanks read 0, anything else reads 0.
xb::Decimal import_amount(std::string_view slice);

// The 31 amounts of a record, 1-based (element 0 is 0): amount k is the slice
// of 13 characters of VALOR1 (k 1-10), VALOR2 (11-20) or VALOR3 (21-31) at
// position 13 x (k - 1 - first) + 1, first 0, 10 or 20. A field shorter than
// its slices gives 0 for those it lacks.
std::array<xb::Decimal, kImportAmounts + 1> import_amounts(std::string_view valor1, std::string_view valor2,
                                                           std::string_view valor3);

// The 70-character item text of a record's TEXTO (its first 60 characters, 10
// blanks added), fixed for its section:
//   - "D1", "D2", "D4": positions 1-27 (activity), the epigraph at 28-33 with its
//     leading blanks removed, positions 34-40, then blanks; an epigraph without
//     its point at position 31 gets one there: positions 1-30 + "." + 31-32 +
//     34-70 (a four-digit "1234" becomes "123.4" and a blank);
//   - "D5": position 19 blank;
//   - any other section: as it came.
std::string imported_text(std::string_view section, std::string_view texto);

// F_IMPORTAR: the item prompt of sections D1, D2, D4 and D5 answered Insert.
// Reads `w.MAPARTADO` and `w.MNUEVOELE`. In a window " IMPORTAR DATOS " (rows
// 5-16, columns 27-53) the client's number is asked (row 15, column 39, 1 to
// 9998; "-" or Esc leaves) until a record of the section's import table (work
// area 7, opened shared) carries it; "¡ NO EXISTE !" otherwise. The record
// taken over: true, with `MELEMENTO` the scope's next number (`MNUEVOELE` + 1),
// `MCLAVE` two blanks, `MTEXTO` its text (imported_text), `MVALOR` and
// `MVALORANT` 0, `A_ELEMENTO` its 31 amounts and `A_ELEANTE` 31 zeros (the item
// is new). False, the work variables but `MELEMENTO` untouched, when the user
// leaves or the table is missing or unreadable (a message, two bells and a key
// then). Either way the window is closed, area 7 closed and the item table
// (area 3) selected.
bool F_IMPORTAR(Session& s, ItemWork& w);

// The import window as the layout check sees it.
std::vector<ScreenLayout> activity_import_layouts();

}  // namespace app::income
