// The item store of the income-tax entry, its records' side: the items of one
// family, person and section (a scope, `MAMBITO`) in the return-item table
// RENTA15 (work area 3, order 1), found by number, added up, loaded into the
// work variables and written back, appended or deleted, with the family's
// wealth-return state kept pending after a change.
//
// The section screens run their fields over the work variables (`ItemWork`)
// and call these when the user has accepted an edit. Locks are waited for
// without end; the item's lock stays until the next lock in the item table,
// the family record's is released at once. After each save every table is
// committed when MMEMDOS is "-".
//
// Errors: table errors pass through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/session.hpp"
#include "console/screen.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::income {

// The work variables of the item store while one person's items of one section
// are listed, viewed and edited. `MREGIS` (the scope's first item) is the
// Session's.
struct ItemWork {
  std::string MAPARTADO = "  ";  // stored section code
  std::string MDECLAR = " ";     // person digit
  std::string MAMBITO;           // scope key
  long MREGISELE = 0;            // record of the current item; 0 new
  long MELEMENTO = 0;            // item number (999 new, 0 list, -1 leave, 9999 import at the prompt)
  long MNUEVOELE = 0;            // highest item number of the scope
  long MLISTAELE = 0;            // items appended in this visit
  std::string MELIMINA = "-";    // "-" none, "+" main text blanked, "." shown once blanked
  std::string MGUARDA = "-";     // "+" once an item of the person was saved
  std::string MCLAVE = "  ";     // wealth class: menu code on screen, stored code after saving
  std::string MTEXTO = std::string(70, ' ');
  xb::Decimal MVALOR, MVALORANT;
  std::vector<xb::Decimal> A_ELEMENTO, A_ELEANTE, A_SUM;  // 1-based: element 0 unused
  std::vector<std::string> A_TEXTOELE;                    // the text's pieces, 1-based
  con::SavedArea MPANTAENTR;                              // rows 2-24 of the section's page
  // Screens of particular sections: the activity's excess threshold and yields
  // per unit of its modules (D4, `M_LARGO` modules), the coefficients of the
  // product lines (D5, 17), the acquisition and transfer dates (F3).
  std::vector<xb::Decimal> A_BASE, A_COEF;
  long M_LARGO = 0;
  xb::Date MFECHAINI, MFECHAFIN;
  int MCOMUNIDAD = 0;  // DA: the autonomous community whose deductions the item holds
};

// The scope key: the family number right-aligned in 3, the person digit, the
// stored section code without trailing blanks ("  71A").
std::string scope_key(const xb::Decimal& family, std::string_view person, std::string_view stored_section);

// Whether the current record of the item area `a` (its first index
// controlling) belongs to the scope of key `key`.
bool in_scope(const xb::WorkArea& a, std::string_view key);

// A person's visit to a section starts: `MAMBITO` from the Session's family
// and `w.MDECLAR`, `w.MAPARTADO`; the work variables reset; `s.MREGIS` the
// scope's first item (0 none), on which the item area stays.
void open_scope(Session& s, ItemWork& w);

// F_SUMAS: the totals of amounts 1..n over the scope from the current record
// (the scope's first, as open_scope leaves it), unrounded, into `A_SUM`;
// `MNUEVOELE` raised to the highest item number.
void F_SUMAS(Session& s, ItemWork& w, int n);

// The item numbered `number` in the scope: true with `MREGISELE` set and its
// record current; false when the scope has none.
bool find_item(Session& s, ItemWork& w, long number);

// The item prompt's answer for an item imported from the other programs (Insert).
inline constexpr long kImportAnswer = 9999;

// F_INICIELE: the item imported when the prompt answered Insert and the import
// took a client's line over; else loads the current item (a new one,
// `MREGISELE` 0, reads the blank record past the end and is numbered
// `MNUEVOELE` + 1) into `MCLAVE` (menu code), `MTEXTO`, `MVALOR`, `MVALORANT`,
// the fields offset+1 .. offset+n into `A_ELEMENTO` and its copy `A_ELEANTE`.
void F_INICIELE(Session& s, ItemWork& w, int offset, int n);

// Whether the write of the accepted edit appends a record: a new item with a
// main text (`MTEXTO` packed). The caller asks the item table first
// (appends_refused) and edits the item again when it takes none.
bool item_adds_record(const ItemWork& w);

// What a change of the family's items does to its wealth return.
enum class WealthChange {
  kWealthItem,   // an item of a wealth class: the wealth return becomes pending, also one not activated
  kIncomeItem,   // an income item alone: pending, but one not activated ("0") stays so
};

// Before a change of the family's items is written: the family's income return
// is reopened (ELEDECLAR " "), and its wealth return made pending (PATIMPRES
// "  ") as `change` says; the family record is written at once and its lock
// let go. A station switched off during the change then leaves no finished
// return over changed items.
void reopen_for_items(Session& s, WealthChange change);

// The write of an accepted edit (`MTEXTO` packed): a new item with a main
// text is appended and numbered; the item's fields are written; a blank main
// text deletes it (for an item of a wealth class, a text blank throughout); `MREGIS` follows the scope's first item;
// `MGUARDA` "+". Before the item, the family's income return is reopened and
// its wealth return becomes pending (one not activated only for an item of a
// wealth class). A new item with a blank main text writes nothing.
void store_item(Session& s, ItemWork& w, int offset, int n);

}  // namespace app::income
