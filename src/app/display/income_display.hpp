// The income-tax display: family-menu option 5 shows the computed return of the
// current family page by page, on the screen or printed (the printer port or the
// text file VISRENTA.TXT, output_route.hpp).
//
//   ENTRAVIS(s);   // the family menu has set MOPCION "2" and stands on the family
//
// The option: the opening screen (the family, its members with the class and
// print state of their returns, or the joint return), the choice of the member
// (F_DECLARAN; not for a joint return), the calculation (F_ZULCALRE then
// F_CALCUDED with the display's plan reductions; the joint return is computed as
// the couple's), the index of the pages (template "RO") with "->" on the pages
// that have data, and the page prompt:
//   "1 ", "3 " .. "16", "18" .. "21"  one page ("17" and "2 " are not pages);
//   "L "                              the three pages of the liquidation summary;
//   "00"                              (print route only) every page with data;
//   "+"                               the route switched between screen and print;
//   "-"                               back to the member choice (the joint return:
//                                     the option ends).
// A page without data gives "¡ PAGINA SIN DATOS !. Pulse una tecla ..."; a code
// without a registered page the program's not-available message.
//
// Pages: layout tables (page_table.hpp) registered by their code; income_pages()
// lists every registered page (with the index) for the template checker.
//
// Errors: table errors pass through; Alt+C passes through as con::QuitProgram.
#pragma once

#include <string_view>
#include <vector>

#include "app/display/page_table.hpp"
#include "app/shell/session.hpp"

namespace app::display {

// The allowed codes of the page prompt on each route (two characters each).
inline constexpr std::string_view kScreenPageCodes = "1 3 4 5 6 7 8 9 1011121314151618192021L ";
inline constexpr std::string_view kPrintPageCodes = "1 3 4 5 6 7 8 9 1011121314151618192021L 00";

// The index of the pages (template "RO", written from row 8; no page code).
const PageDef& income_index_page();
// The page of `code` ("1 ", "12", "L1" ...); nullptr for a code without a page.
const PageDef* income_page(std::string_view code);
// Every registered page, the index first.
std::vector<const PageDef*> income_pages();

// Family-menu option 5.
void ENTRAVIS(Session& s);

}  // namespace app::display
