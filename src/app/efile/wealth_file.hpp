// The form-714 import file of one wealth-tax declarant: the file the tax
// agency's filing program reads, written by the same envelope as the form-100
// file (income_file.hpp) with form 714's header, auxiliary block and pages.
//
//   display::ColumnArrays cols;
//   Declaration d(s, cols, "1", "1");        // declarant 1 of the family current in s
//   PrepRun run{.MCANTIDAD = 1};
//   if (F_FICHEPAT(d, run) == Written::kYes) ...   // \AEAT\714\714007_1.PAT, listed in INTERPAT
//
// The file (CR LF only after each record and after the trailer):
//   "<T714020150A0000>"                                          header, 17
//   "<AUX>" 30 blanks MMEMLENGU 39 blanks "1.00" 4 blanks MMEMNIFSOF 213 blanks "</AUX>"   311
//   per flagged page and sheet: "<T714nn>" + indicator (" " first sheet, "C" further ones)
//     + the page writer's fields + "</T714nn>" CR LF; nn the page number, "11" for page D
//   "</T714020150A0000>" CR LF                                   trailer
// Pages 1 to 10 are written when their flag in A_PAGINAPA is set (the calculation
// always sets 1, 9 and 10), page D always.
//
// Errors: as F_FICHEREN: failures of the file or of the list INTERPAT end as a
// row-23 message and Written::kFailed; "-" while the list is held elsewhere gives
// Written::kAbandoned.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/efile/income_file.hpp"

namespace app::efile {

inline constexpr std::string_view kWealthFolder = "\\AEAT\\714\\";

// Form 714.
const FormSpec& wealth_form();
// Its pages in file order with their records, lengths and writers.
std::span<const PageSpec> wealth_pages();

// F_FICHEPAT: writes the file of declarant d.MDECLAR (whose wealth-tax
// calculation has run) and appends its row to INTERPAT.
Written F_FICHEPAT(Declaration& d, const PrepRun& run);
// The same with another page table (tests give writers of their own).
Written F_FICHEPAT(Declaration& d, const PrepRun& run, std::span<const PageSpec> pages);

// The wealth-tax calculation of declarant d.MDECLAR (its community and the
// habitual dwelling's sums start from 0 for every declarant, so that a file does
// not depend on the declarant calculated before it) followed by F_FICHEPAT;
// shared by the batch run of main menu 3 and the direct preparation.
Written prepare_wealth_file(Declaration& d, const PrepRun& run);

// PATIMPRES of a declarant whose file was written, after the marking question:
// printed "+" followed by the setting MMEMHACI (its first character, blank when
// empty), not printed "- ".
std::string wealth_printed_state(const Session& s, bool printed);

}  // namespace app::efile
