// Main-menu option 2: the income-tax print menu and its batch preparation of
// form-100 import files.
//
//   app::efile::ENTRAIMP(s);   // main menu "2"; returns after "-" in the menu
//
// The menu lists eight options; only "[6] Preparar Declaraciones para
// Internet" is accepted. A run of option 6:
//   1. takes the run lock (RENTEXTO record 12, one try; refused: "¡ HAY OTRO
//      USUARIO IMPRIMIENDO RENTAS CONTINUAS ! " and back to the menu), which
//      also proves that no other run is live: every "I" mark left in the family
//      table by a run that died is cleared first;
//   2. asks the range of family numbers (0-999, each with its note);
//   3. counts the declarations of the range: a joint return (ELEDECLAR "C") is
//      the family record alone, otherwise every member record of a family with
//      ELEDECLAR "I" or "S"; a declaration qualifies when its RENIMPRES does
//      not begin with "+" and its TIPDECLAR is "O" or "S". Each family with a
//      qualifying declaration is tried once for its record lock; a family
//      whose lock fails or that is reserved ("R") is skipped, the others get
//      "I" as the first character of CARACTER (written at once, so that every
//      station's family prompt refuses them);
//   4. asks the quantity (0 to the count) and the erase answer, then
//      "¿ IMPRIMIR ?": "+" revises (marks cleared, range asked again), a
//      quantity of 0 goes back to the menu, "-" prepares nothing, " " runs
//      IMPRCONT for the first `quantity` declarations in family order;
//   5. asks whether to mark the declarations written as printed: "+" writes
//      RENIMPRES "+ " ("+O" when MMEMHACI is "+"), "-" writes "- ", on exactly
//      the declarations whose file was written.
// The marks the run set are cleared on every way out (quantity 0, Revisar,
// the end of the run, and exceptions such as con::QuitProgram, which pass
// through). Showing the menu again releases the run lock.
//
// State: the program-wide MOPCION, MNUMERO, MREGISLIS, MMENUDECLA, MDECLAEXT
// are set per declaration while the pass runs and reset afterwards.
//
// Errors: table errors pass through (after the marks are cleared); a file that
// cannot be written is reported by the envelope and left unmarked.
#pragma once

#include "app/shell/session.hpp"

namespace app::efile {

// The income-tax print menu, until "-".
void ENTRAIMP(Session& s);

}  // namespace app::efile
