// The item loaders of the return pages: the items of a section of the return-item
// table RENTA15, one column each, with the items that do not fit summed into one
// summary column. Every display page and every form page that shows a section
// item by item (properties, activities, entities, gains) reads its columns from
// a ColumnArrays filled here.
//
//   ColumnArrays cols;                              // the driver's, alive for its pages
//   F_VISULIN(s, cols, digits, "A ", 4);            // display: up to 4 columns
//   cols.A_TEXTO[1], cols.A_DECLA[1], cols.A_ELEM1[4] ...
//   const int sheets = F_CONTAELE(s, "12", "B ", 3, "1");
//   for (int p = 1; p <= sheets; ++p) F_IMPRLIN(s, cols, "12", "B ", 3, "1", p);
//
// The column arrays (1-based, element 0 a spare nobody reads):
//   A_REGIM[k]   section code of column k ("00": the summary column; "  " empty)
//   A_DECLA[k]   owner of column k: "DECLAR", "CONYUG", "COMUN ", "HIJO 1" ..
//                "HIJO 6", "RESUM." (summary), six blanks when empty. In the file
//                modes (MOPCION "6" or "7": the form-100 preparation) the codes
//                "2", "3", "1", "4" .. "9", "0" (summary), "0" when empty.
//   A_TEXTO[k]   the item's whole TEXTO (70 characters); the summary column
//                "RESUMEN DE RESTANTES" and 40 blanks; 60 blanks when empty.
//   A_ELEM1 .. A_ELEM7   values 1 to 31 of the item of column 1 to 7
//                (VALORn × the item's multiplier, rounded to 2 decimals)
//   A_ELEM8      never filled
//   A_ELEM9      the summary column of F_IMPRLIN for sections "F1" and "B "
//
// Which items: those of family MNUMERO whose section begins with `apart` (the
// code, or its first letter to walk every section of the letter), read in the
// order family, section, person (the second order of area 3, IMPRE15), whose
// person digit is among `decl` and which the filter keeps. When the family's
// persons (MMENUDECLA) begin with "0" and `decl` holds "1" or "2", the couple's
// common items (person 0) are taken too: at half their value for one spouse
// ("1", "2": the multiplier of a common item is 0.50 whenever a single person's
// items are asked for), whole for both ("12", "0123"). Values that are counts,
// codes, percentages or dates are never halved:
//   display pages (F_VISULIN)  "D4" 8, 9, 10, 18; "OD" 24
//   form pages (F_IMPRLIN)     "D4" 8, 9, 10, 18; "D6" 1; "E2" 10 to 13; "E3" 10;
//                              "F4" 9; "F3" 17 to 20; "J4" 5 to 18; "B " on a page
//                              of more than one column 3, 5, 6, 7, 20, 21
//
// Owner: with a one-digit `decl` every column is the declarant's ("DECLAR"); with
// more digits the label follows the item's person (0 common, 1 declarant, 2
// spouse, 3 to 8 children 1 to 6).
//
// Filters: a list of two-character section codes ("D1D2"; an item is kept when
// its section is one of them, whatever the section); empty means the section
// code `apart` itself. F_IMPRLIN and F_CONTAELE also take a selector, a filter
// of one character ("1" to "5"), which picks the items of one box group of the
// form in the sections "B " (F_IMPRLIN: more than one column only), "F1", "F3",
// "F4", "J4" and "DC" (a character that is not one of the section's selectors
// keeps every item of those sections) and keeps nothing of any other section.
//
// Placement, F_VISULIN(.., cols) with k the item's count:
//   k < cols   column k, its values in A_ELEMk;
//   k = cols   column k's labels, its values added into the accumulation array;
//   k > cols   column `cols` becomes the summary column (section "A ": the first
//              31 characters of its text, then "RESUMEN DE RESTO" and 13 blanks),
//              the values added into the accumulation array.
// The accumulation array is A_ELEM6 for section "A " and for four columns or
// more (the six-column blocks of "OD" and "DA": column 6 and the rest are in
// A_ELEM6, the six arrays sum to the total of all items); A_ELEM3 for one to
// three columns (one column: every item summed into A_ELEM3). `cols` is 1 to 6.
//
// Placement, F_IMPRLIN(.., cols, .., page): sheet `page` (1, 2 ...) holds items
// cols × (page - 1) + 1 to cols × page in columns 1 to `cols` (at most 7); the
// items after them are the summary, labelled in column cols + 1 for the sections
// "B ", "D1", "D2", "D4", "D5", "D6", "E2", "E3", "E5", "F1", "F3", "F4", "J4",
// "DC" (in column `cols` for the others) and summed into A_ELEM6 (the same
// sections but "B " and "F1"), A_ELEM9 ("F1", and "B " with more than one
// column) or A_ELEM3 (any other section). Items of earlier sheets are passed over.
//
// The loaders switch area 3 to its second order for the walk and leave it on its
// first order; the record position is not restored. Every load clears the whole
// set of arrays first, so nothing of an earlier load stays behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {

struct ColumnArrays {
  static constexpr int kColumns = 9;  // label columns and value arrays
  static constexpr int kValues = 31;  // values per column

  std::vector<std::string> A_REGIM, A_DECLA, A_TEXTO;  // 1 .. 9
  std::vector<xb::Decimal> A_ELEM1, A_ELEM2, A_ELEM3, A_ELEM4, A_ELEM5, A_ELEM6, A_ELEM7, A_ELEM8,
      A_ELEM9;  // 1 .. 31 each
  // Items the last load kept, whatever the sheet (MLISTAELE).
  int MLISTAELE = 0;

  ColumnArrays() { clear(false); }
  // Value array `column` (1 to 9): A_ELEM(3) is A_ELEM3.
  std::vector<xb::Decimal>& A_ELEM(int column);
  const std::vector<xb::Decimal>& A_ELEM(int column) const;
  // Empty labels (blank, or "0" owners in the file modes) and zero values.
  void clear(bool file_mode);
};

// The texts of the labels.
inline constexpr std::string_view kSummaryCode = "00";
inline constexpr std::string_view kSummaryOwner = "RESUM.";
inline constexpr std::string_view kSummaryText = "RESUMEN DE RESTANTES";  // then 40 blanks
inline constexpr std::string_view kSummaryTextA = "RESUMEN DE RESTO";     // after 31 characters, then 13 blanks

// True in the file modes of the form-100 preparation (MOPCION "6" or "7").
bool file_mode(const Session& s);

// The items of section `apart` of the persons `decl` for a display page, in up to
// `cols` columns (1 to 6); `filter` as above (empty: `apart`). Returns true.
bool F_VISULIN(Session& s, ColumnArrays& c, std::string_view decl, std::string_view apart, int cols,
               std::string_view filter = {});

// Sheet `page` (from 1) of a form page with `cols` columns (1 to 7); `filter` a
// list of codes or a selector "1" to "5". Returns true.
bool F_IMPRLIN(Session& s, ColumnArrays& c, std::string_view decl, std::string_view apart, int cols,
               std::string_view filter, int page);

// The sheets a form page with `cols` columns needs for the items F_IMPRLIN keeps:
// their count divided by `cols`, rounded up; 0 when there is none.
int F_CONTAELE(Session& s, std::string_view decl, std::string_view apart, int cols, std::string_view filter = {});

// The base of a deduction `ded` taken at `rate`: `base` when base × rate rounded
// to cents is the deduction, else ded / rate rounded to cents (`base` when the
// rate is 0: nothing can be recovered from it).
xb::Decimal F_BAS_DE(const xb::Decimal& base, const xb::Decimal& ded, const xb::Decimal& rate);

}  // namespace app::display
