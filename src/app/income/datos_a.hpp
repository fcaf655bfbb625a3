// The screen of section A, work income (DATOSA): one item per payer of a
// person's salaries, pensions and other work income, with 18 amounts.
//
//   row 8    payer (the main text), relocation of an unemployed worker
//            (" 12": 2015, 2014), kind of income (" 1234"), withholdings [2],
//            money income [4];
//   row 10   a second text, income in kind: value [1], payment on account [3],
//            passed on [14], total [5] := [1] + [3] - [14];
//   rows 11-14  employer's plan contributions [6], dependency insurance [18],
//            protected estate [17]; irregular income [7] with its reduction
//            percent [8] and reduction [9] := [7] x [8] / 100;
//   rows 16-19  expenses: social security [10], union dues [11], professional
//            associations [12] (at most 500.00), legal defence [13] (at most
//            300.00);
//   totals   gross = [4] + [5] + [6] + [18] + [17] - [9] (row 15), expenses
//            (row 20), net (row 21); [15] and [16] say the relocation year.
//
// The summary shows the scope's totals in the same places; the two capped
// expenses shown cut to their caps.
#pragma once

#include "app/income/item_store.hpp"
#include "app/income/section_screen.hpp"
#include "app/shell/session.hpp"

namespace app::income {

const SectionScreenDef& datos_a();
void DATOSA(Session& s, ItemWork& w);

// Where the screen's fields stand over its caption page, for the layout check.
ScreenLayout datos_a_layout();

}  // namespace app::income
