// Main-menu option 6, the office utilities: the office menu's options run under
// the office lock (ENTRADES), the letterhead and rates (MODICABE), invoices
// (PREPAFAC, run by the finishing of a family's returns), their automatic
// numbering (FACTURAR), the invoice list and the printing of invoices or
// receipts (LIMIFACT), circular texts (EDITCIRC) and the printing of circular
// letters and address labels (LIMICIRC).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/office/office_common.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"

namespace app::office {

// ---- The office menu (office.cpp) ----

// Runs office option MOPCION ("1" to "7") under the office lock: record 16 of
// RENTEXTO locked once without waiting; refused, the bell and "¡ HAY OTRO
// USUARIO EN UTILIDADES DE DESPACHO ! " and a key.
void ENTRADES(Session& s);
// Option 6.1: the letterhead lines, the place of issue, the letterhead switches
// and the two rates.
void MODICABE(Session& s);
// Its screen as the layout check sees it.
ScreenLayout letterhead_layout();

// ---- Invoices (invoices.cpp) ----

// The invoice entry of the open family (MNUMERO), one invoice per member or the
// couple's joint record; run by the finishing when MMEMFACTUR is "+".
void PREPAFAC(Session& s);
// The invoice screen, the concept table beside it and the concept table's
// editor, as the layout check sees them.
std::vector<ScreenLayout> invoice_layouts();

// ---- Automatic numbering (numbering.cpp) ----

// Option 6.2: numbers the prepared invoices of a range of families.
void FACTURAR(Session& s);

// ---- Circulars and labels: what a print run of letters or labels carries ----

// The circular of a print run of letters: its file name with ".TXT" (MCIRCULAR)
// and its lines (the line table).
struct CircularRun {
  std::string MCIRCULAR;
  std::vector<std::string> lines;
};

// The label row being filled in a print run of labels: four lines built side by
// side, two labels across.
struct LabelRow {
  std::array<std::string, 4> lines;
  int count = 0;       // labels in the row
  int per_client = 1;  // labels printed for each addressee
};

// An addressee: the member's record (or the family record, member 0) of the
// family table; the address is the family record's.
struct Addressee {
  long MRENTANUM = 0;
  long MDECLANUM = 0;
  std::string name;  // DECLANOM of the addressee's record
  Address address;   // the family record's
};

// ---- Circulars (circulars.cpp) ----

// Option 6.3: edits (or creates) a circular text and prints a test copy.
void EDITCIRC(Session& s);
// The name of a circular asked at row 12 after `caption` (options 6.3 and 6.6):
// 1 to 8 characters of A-Z, 0-9 and "_", taken in upper case; a wrong one shows
// what is allowed and is asked again. nullopt when left blank.
std::optional<std::string> ask_circular_name(Session& s, std::string_view caption);
// The circular `name` ("OFERTA.TXT") of the working folder, loaded for a print
// run; nullopt when there is no such file.
std::optional<CircularRun> load_circular(Session& s, const std::string& name);
// One letter of `run` to `to`, from the print position (0,0) of a new sheet; it
// ends with a form feed.
void IMPRCIRC(Session& s, OfficePrint& out, const CircularRun& run, const Addressee& to);

// ---- Labels and the selection by declarations (labels.cpp) ----

// Options 6.6 (MOPCION "6", letters) and 6.7 ("7", labels): the circular, the
// choice between the selection by invoices (LIMIFACT) and by declarations, and
// the print run.
void LIMICIRC(Session& s);
// Adds `to` to the label row `row.per_client` times, printing every row filled.
void IMPRETIQ(OfficePrint& out, LabelRow& row, const Addressee& to);
// The end of a label run: the row holding at least one label printed.
void flush_labels(OfficePrint& out, LabelRow& row);

// ---- Invoice selection, list and printing (invoice_print.cpp) ----

// Options 6.4 (MOPCION "4", the list) and 6.5 ("5", invoices or receipts), and
// 6.6 / 6.7 by invoices: `circular` holds the name of the circular of 6.6 (its
// lines are loaded once the selection is confirmed).
void LIMIFACT(Session& s, const std::string& circular = {});

}  // namespace app::office
