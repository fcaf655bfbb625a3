// The person code of a member of a return (F_PERCE): how the form pages and the
// import file name the member at place `n` of the return's list of members.
//
//   F_PERCE(c, 1)                        // "DECLAR." on a page, "2" in the file
//   person_code("124", 3, true)          // "5": the member of digit 4
//   person_code("124", 3, false)         // "HIJO 2"
//
// The members are the return's person digits (PageContext::MMENUVIS) without
// "0", the couple's common items. The member at place n (from 1) is coded by its
// own person digit, as the item loaders code their columns, so a code always
// names the same person whichever members file:
//   file mode (display::file_mode)   one digit, the member's digit + 1: "2" the
//                                    declarant, "3" the spouse, "4" .. "9" the
//                                    children 1 to 6
//   elsewhere                        "DECLAR." (digit 1), "CONYUG." (2),
//                                    "HIJO " + (digit - 2) for a child
// A return of one member (a member's own return) belongs to its declarant
// whatever the member's digit: "2" / "DECLAR.", as the loaders label every
// column of a one-person load.
//
// Errors: none. No member at place n (n below 1 or past the list) gives "";
// callers that write a box for a missing member write "0" themselves.
#pragma once

#include <string>
#include <string_view>

#include "app/display/page_table.hpp"

namespace app::display {

// The code of the member at place `n` of `members` (person digits; "0" ignored).
std::string person_code(std::string_view members, int n, bool file);

// The same for the return of `c` (its MMENUVIS), in the session's mode.
std::string F_PERCE(const PageContext& c, int n);

}  // namespace app::display
