// Page 2 of the cover data (DATOS11, declared in cover_data.hpp): the children
// (up to six, rows 7 to 12), the other relatives who count for the family
// deductions (up to four, rows 15 to 18), the children's other parent (row 20)
// and the legal representative (row 21), over the captions of RENTEXTO key "1 ",
// records 19 to 36 (title on row 3, body on rows 5 to 21).
//
// The page starts with a display pass; "+" at "¿ CORRECTO ?" edits it, " "
// after an edit saves. A child marked "+" files: it gets a person record of its
// own (DECLANUM 3 to 8, appended, or recalled when it was marked deleted), and
// its digit joins MMENUDECLA; a child no longer filing has its record marked
// deleted. A save reopens the family's finished returns not yet prepared as a
// save of page 1 does (the children change the family's minimums), and the
// separate return of a filing child not yet prepared. Role labels (HIJOnPAR,
// OTROnPAR) have no input field and are written back as loaded. The cover
// entry makes deleted records visible before it calls the page.
//
// Records are written under RECLOCK(0) and appended with ADDREC(0); the family
// record stays locked from the loading to the end of the save. A save that
// adds person records (either page) asks the family table first: when it takes
// no record now (a file cut short), the message naming the file is shown,
// nothing is written and the page is edited again as typed. Otherwise the
// states come first, then the new records, whole, then the data
// (register/person_records.hpp).
// Table errors pass through; nothing else fails. Texts are code page 850 bytes.
#pragma once

#include <string_view>

#include "app/register/cover_data.hpp"
#include "app/shell/screen_table.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// The hints of the living-together fields (MTEXTOCONV): with a filing spouse,
// and with the declarant alone.
inline constexpr std::string_view kTextoConvPareja =
    "Convivencia : [0] Matrimonio /[1] Declar. /[2] C\xA2nyuge /[-] No deduce";
inline constexpr std::string_view kTextoConvDeclarante = "Convivencia : [1] Declarante /[-] No deduce";

// The page's captions: key and the records stepped over before its title.
inline constexpr std::string_view kCoverPageKey = "1 ";

// The page's caption and fields, for the layout check.
ScreenLayout cover_page2_layout();
inline constexpr int kCoverPage2Skip = 18;

}  // namespace app
