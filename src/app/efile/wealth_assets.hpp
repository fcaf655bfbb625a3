// The asset boxes of the form-714 records 02 to 08: the declarant's wealth
// items of one box, one line per item, a fixed number of lines per sheet.
//
// A box is a wealth class code ("B ", "C1", "DE" ...) or one of the two halves
// of the urban real estate: "A1" the habitual dwelling (class "A " items whose
// TEXTO character 2 is "H") and "A " the other class "A " items. Its items, in
// this order: for declarants 1 and 2 of a family whose cover still names the
// spouse the couple's joint items (member 0) at half their VALOR, then the
// declarant's own items at their whole VALOR, each group in the order of the
// item index on family, member and class; each line amount is rounded to
// cents. Joint items left behind by a spouse since removed belong to no box,
// as they count in no total of the wealth calculation.
//
//   d.MPAGCOMP = F_CONTAVAR(d, 0, 8, "A ");      // sheets box A needs
//   F_IMPREVAR(d, "A ", 8, out);                 // its 8 lines of sheet d.MPAGACTU
//
// Errors: none; table errors of the item table pass through.
#pragma once

#include <string_view>

#include "app/efile/income_file.hpp"
#include "app/efile/record_layout.hpp"

namespace app::efile {

// The greater of `sheets` and the sheets box `box` needs at `lines` lines per
// sheet (0 for a box without items).
int F_CONTAVAR(Declaration& d, int sheets, int lines, std::string_view box);

// The `lines` lines of box `box` on sheet d.MPAGACTU (its items
// (sheet - 1) × lines + 1 to sheet × lines), empty lines after the last item.
void F_IMPREVAR(Declaration& d, std::string_view box, int lines, RecordOut& out);

}  // namespace app::efile
