// The declarant chooser: inside a family, the entry, display, finishing and
// preparation screens ask for whom they work, one person of the family or the
// married couple jointly, and may show a table of the family's persons marked
// "->" where that person already has items of the section or class at hand.
//
// Person digits: "0" the couple jointly (offered only when the family has a
// filing spouse), "1" declarant, "2" spouse, "3" to "8" children 1 to 6.
// Role labels (MPERCE): "MATRIM.", "DECLAR.", "CONYUG.", and for a child the
// family record's `HIJOnPAR`, a blank and n; a blank label shows as "HIJO".
//
// The variables the calling screen creates for the chooser travel in a
// ChooserVars; the family is the Session's (MNUMERO, MNOMBRE, MREGISLIS) and
// the prompt's tail is the Session's MMENSAJE. The chooser takes no lock.
// Texts are code page 850 bytes. Errors: table errors pass through; Alt+C
// passes through as con::QuitProgram.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "console/screen.hpp"

namespace app {

struct ChooserVars {
  std::string MMENUVAL;         // digits offered (from MMENUDECLA, with or without "0")
  std::string MDECLAR = " ";    // the answer: a digit, or "-" when the user left
  std::string MPERCE;           // role label of the person chosen
  con::SavedArea MPANTAENTR;    // rows 2 to 24 of the caller's entry screen
};

// The chooser. `code`: the section code (income-tax entry), the class code
// (wealth-tax entry), "" (any item of the person) or "xx" (no marks). On return
// v.MDECLAR holds the answer; unless it is "-", v.MPERCE is set, area 5 stands
// on the person record (the family record for "0"), row 1 shows the person and
// MMENSAJE holds "/ [0/1/2] Declarantes" for the caller's next prompt. The
// caller's area is selected again. True.
bool F_DECLARAN(Session& s, ChooserVars& v, std::string_view code);

// The digits with "/" between them: "0123" gives "0/1/2/3".
std::string F_DECLA(std::string_view digits);

// The person prompt with its longest tail (every person of a family offered),
// for the layout check of the pages it is asked over.
PromptText declarant_prompt();

// The table of the family's persons (window rows 7-22, columns 35-79): the
// couple when offered, then the person records the family record names
// (named_members). Left open for the chooser to close; v.MDECLAR becomes one
// blank. False.
bool F_LOCADECL(Session& s, ChooserVars& v, std::string_view code);

// The role label of person `digit` (the family record must be current in area 5).
std::string person_label(Session& s, char digit);

}  // namespace app
