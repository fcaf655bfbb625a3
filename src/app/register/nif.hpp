// The check of every field that holds a Spanish tax identification number
// (NIF): the number of the national identity document followed by its check
// letter. The check completes or corrects the letter.
//
// The letter: r = number modulo 23; "T" when r is 0, else the r-th character
// (counting from 1) of "RWAGMYFPDXBNJZSQVHLCKET". The corrected form is the
// number right-aligned in w - 1 characters followed by the letter, w being the
// width of the field's picture (10 on the cover pages, 9 in the pieces of the
// electronic file). A variable longer than the field keeps its length: the
// corrected form is padded with blanks on the right.
//
// Outcomes of a value v:
//   - no number at the start (blank, a leading letter as in a foreign
//     resident's "X1234567L", the words "NO TIENE", or only zeros): accepted as
//     typed;
//   - the digits followed, after the blanks are trimmed, by anything but an
//     optional blank or hyphen and at most one letter ("12.345.678"): refused
//     with the bell, the value untouched (so Enter again is refused again);
//   - a number with more digits than w - 1 (leading zeros not counted): refused
//     with the bell, the value untouched;
//   - otherwise the variable is rewritten in the corrected form; the field is
//     left only when the last non-blank character typed was already the right
//     letter. When it was not, the field stays and shows the corrected value, so
//     that a second Enter leaves it.
//
// Nothing here fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"
#include "console/field_editor.hpp"

namespace app {

// The letters of the check, the r-th for the remainder r (1 to 22).
inline constexpr std::string_view kNifLetras = "RWAGMYFPDXBNJZSQVHLCKET";

// The check letter of a document number.
char nif_letter(unsigned long long number);

// What the check makes of a value in a field `width` wide.
struct NifResult {
  bool accepted = true;  // the field may be left
  bool bell = false;     // refused as unusable (value untouched)
  std::string value;     // the value the variable holds afterwards
};
NifResult check_nif(std::string_view value, std::size_t width);

// F_NIF: the exit check of an identification-number field. The variable is
// `var`, the field `width` wide (the width of its picture); the variable is
// rewritten as above and the bell rung on the refusals that leave it untouched.
// True when the field may be left.
bool F_NIF(Session& s, const con::VarRef& var, std::size_t width);
// The same for the active field of the read running (its variable and the width
// of its picture); true outside a read.
bool F_NIF(Session& s);

// The rule of an identification-number field in a screen table: F_NIF.
FieldRule nif();

}  // namespace app
