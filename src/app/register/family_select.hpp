// Choosing the family to work on: the family prompt F_RENTA (by number, by a
// search by name, or a request for a new family), the reservation of the
// family chosen, the search window F_LOCA, and the numbering of a new family
// that cover page 1 runs once the page of a new family is accepted.
//
// Reservation. A family is worked on by one workstation at a time. The prompt
// tries once to lock the family record of LISTA15 (area 5); when the lock is
// granted and `CARACTER` is "  " it writes "R " there and keeps the lock until
// the workstation's next lock in LISTA15. Any other `CARACTER` ("R " of another
// workstation, "I"/"P" of a batch run) refuses the family, and so does a refused
// lock. The family menu writes "  " back when the user leaves it.
//
// Numbering. The last family number given out is kept in positions 61-63 of
// `TEXTO` in record 1 of RENTEXTO (area 2). The numbering locks that record
// without a time limit from the check of the number to the append of the
// family record, so that two workstations never receive the same number. A
// number is taken when any record of LISTA15 holds it, deleted ones included.
//
// Texts are code page 850 bytes. Errors: table errors (DbfError,
// WorkAreaError) pass through; Alt+C passes through as con::QuitProgram.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/shell/locks.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// The family prompt, with LISTA15 (area 5) current. Returns:
//   "-"  the user left (MNUMERO 0, MMENSAJE empty, row 1 cleared);
//   "+"  a new family is asked for (MNUMERO 999); refused at once, with its
//        message, while LISTA15 takes no new record (cut short), and asked again;
//   otherwise the caller's MOPCION: the family MNUMERO is reserved, MREGISLIS
//   is its family record, MNOMBRE, MCOMUNIDAD, MCONYUCOM and MMENUDECLA are set
//   and row 1 shows the family.
// "." opens the search by name (F_LOCA); its window stays open until the next
// answer. A family missing or refused is reported in the prompt's tail
// (MMENSAJE) and the prompt is asked again.
std::string F_RENTA(Session& s);

// The family number at row 23, column 17 (picture "999", 1 to 998) with "+",
// "-" (and ".", when `with_search`) bound to F_SETMENU: 999, -1 and 0 stand for
// those keys. Confirm mode and the prompt's text are the caller's.
void read_family_number(Session& s, xb::Decimal& number, bool with_search);

// The family question of a prompt on row 23: the bell, `prompt` + MMENSAJE, the
// number read into MNUMERO with the search key (read_family_number, confirm mode
// off for the read and as the setting says after it), the search window closed
// when `search_open`, and row 23 cleared.
void ask_family_number(Session& s, std::string_view prompt, bool& search_open);

// The search by name: reads the first letters of a name and lists, five at a
// time, the persons (`DECLANUM` not 0) whose `DECLANOM` begins with them, in
// family-number order: the members their family records name (named_members),
// and a person whose family has no family record. Leaves its window open;
// MOPCION is not changed. True.
bool F_LOCA(Session& s);

// The numbering of a new family (MNUMERO 999): asks "Alta Número" for a number
// or "+" for the next one, saves the counter, and appends the new family
// record, reserved: `RENTANUM`, `DECLANUM` 0, `CARACTER` "R " and what `fill`
// sets (the data the save of cover page 1 gives it), all in the record's first
// write, so that a station switched off leaves it blank (taken back at the next
// open) or whole. The prompt's tail is MMENSAJE, empty on return. True
// with MNUMERO and MREGISLIS set to the new family and its record current and
// locked in area 5; false when the user gave up with "-", or when LISTA15 takes
// no new record (the refusal shown; MNUMERO stays 999, nothing written). Area 5
// is selected on return.
bool number_new_family(Session& s, const std::function<void(xb::WorkArea& family)>& fill = {});

// The family prompt and the "Alta Número" prompt, for the layout check.
std::vector<ScreenLayout> family_prompt_layouts();

}  // namespace app
