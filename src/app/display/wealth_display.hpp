// The wealth-tax display: family-menu option 6 shows the computed wealth-tax
// return of one filing member of the current family, page by page, on the
// screen or printed (the printer port or the text file VISPATRI.TXT,
// output_route.hpp).
//
//   ENTVISPA(s);   // the family menu has set MOPCION "2" and stands on the family
//
// The option: the opening screen (the filing members with their obligation and
// print state), the choice of the member (F_DECLARAN over the family's filing
// members, never the couple "0"), the calculation (F_ZULCALPA then F_PATINGRE),
// the index of the pages (template "ro") with "->" on the pages that have data,
// and the page prompt:
//   "1 " .. "10"  one page; "9 " runs the summary and the liquidation (9, 10);
//   "00"          (print route only) pages 9, 10, 2 .. 8, those with data;
//   "+"           the route switched between screen and print;
//   "-"           back to the member choice.
//
// Pages: 1 and 9 over the template "l " (page 1 is the identification part of
// page 9), 10 over "l0" with the bracket of the wealth scale handed over by the
// calculation (WealthDisplayPage), 2 to 8 the item lists of the wealth classes
// (the frames "a ", "b ", "c ", "c1", "d ", "e ", "h ", "k " on the screen, the
// class title and column heading on paper). Every template line and value is
// written with F_VISPA. On the screen each page starts on a cleared page area
// (rows 5 to 21, inside the frame).
//
// Print layout: each page with data starts with its heading ("PATRIMONIO : ",
// the family, the member, "  PAGINA n") on the current line, its lines below;
// between pages a ruler of 79 "-" and an empty line (in the "00" run on the
// printer port a new sheet after page 10). On the printer port an item list
// that fills the sheet goes on on a new one headed by the page heading and
// "Continuación".
//
// Errors: table errors pass through; Alt+C passes through as con::QuitProgram.
#pragma once

#include <string>
#include <string_view>

#include "app/calc/wealth_quota.hpp"
#include "app/display/output_route.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {

// The allowed codes of the page prompt on each route (two characters each).
inline constexpr std::string_view kWealthScreenCodes = "1 2 3 4 5 6 7 8 9 10";
inline constexpr std::string_view kWealthPrintCodes = "9 102 3 4 5 6 7 8 1 00";

// The amount of an item list: "99,999,999.99", "999999,999.99" above 9,999,999.99.
std::string wealth_list_amount(const xb::Decimal& v);

// The bracket lines of the liquidation page: two template lines, the lower
// bound (13) with the quota there (32), then the rest (13), its rate as 4
// characters with 2 decimals (27) and its quota (32).
class WealthDisplayPage : public calc::WealthQuotaPage {
 public:
  WealthDisplayPage(Session& s, OutputRoute& out) : s_(s), out_(out) {}
  void bracket(const calc::WealthQuota& quota) override;

 private:
  Session& s_;
  OutputRoute& out_;
};

// Family-menu option 6.
void ENTVISPA(Session& s);

}  // namespace app::display
