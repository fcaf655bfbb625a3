// The xBase number formatting functions: STR, STRZERO, VAL and TRANSFORM.
//
// Texts are code page 850 byte strings. None of these functions fails: bad
// arguments give the forgiving result described at each one.
#pragma once

#include <string>
#include <string_view>

#include "xbase/num/decimal.hpp"

namespace xb {

// STR: `v` rounded half away from zero to `decimals` decimals, right-aligned and
// blank-padded to `width`; `width` asterisks when it does not fit. A width below 1
// gives "". Negative decimals count as 0.
std::string str(const Decimal& v, int width, int decimals = 0);

// STRZERO: like str, but padded on the left with zeros ("007", "-07").
std::string strzero(const Decimal& v, int width, int decimals = 0);

// VAL: leading blanks, an optional sign, digits with at most one point; reading
// stops at the first other character ("12B" is 12, "M12" and "S/N" are 0).
Decimal val(std::string_view text);

// TRANSFORM of a number with a display picture: an optional function part ("@Z"
// blank when zero, "@E" point and comma swapped, "@B" left-aligned) ended by a
// blank, then a template:
// - "9", "#", "*", "$" are digit positions; the integer digits are right-aligned in
//   them, the value is rounded (halves away from zero) to the number of digit
//   positions after the "."; zero shows "0" in the last integer position ("0.00");
// - "," shows only with a digit to its left, else it is blank like the positions
//   before the number;
// - a negative value gets "-" just left of its first digit (in a digit or comma
//   position): -150 in "9999,999.99" is "    -150.00";
// - a template holding "*" (or "$") shows the leading blanks as that character;
// - when the digits (and the minus) do not fit, every digit and comma position
//   shows "*" and the "." and other literals stay: "********.**";
// - other characters are copied as they are.
// An empty template gives the plain text of the value (Decimal::to_string).
std::string transform(const Decimal& v, std::string_view picture);

// TRANSFORM of a text for display. "@!" upper-cases the whole result (a-z only).
// In a template "!", "X", "9", "#", "A", "N", "L", "Y" each show one character of
// the text ("!" upper-cased; past the end of the text a blank). Any other template
// character is shown in place of the text's character at that position, as the
// field editor stores literals in the value; with "@R" it is inserted instead.
// The result is as long as the template (as the text when there is none).
std::string transform(std::string_view text, std::string_view picture);

// A picture: an optional function part ("@Z", "@E", "@!", "@R" ...) ended by a
// blank, then the template.
struct Picture {
  std::string_view functions;  // the letters after "@"
  std::string_view tmpl;
  bool has(char f) const;  // the function letter, in either case
};
Picture split_picture(std::string_view picture);

}  // namespace xb
