// The screens of sections C1 and C2, income from movable capital (DATOSC1,
// DATOSC2): one item per source (an account, a holding, a policy), which may
// be an asset of the wealth return too (the wealth band), with pairs of
// amounts: a withholding in column 51 and the income it belongs to in column
// 67, 25 amounts in all.
//
//   C1   rows 7-15: [1]/[8], [3]/[10] (with [25] unapplied withholdings at
//        column 39), [2]/[9], [4]/[11], [5]/[12], [6]/[13] (with [16] capital
//        with reduction at column 39), [7]/[14], [18]/[19], [20]/[21];
//        withholdings and income at row 16; expenses [23] at row 18, income
//        less expenses at row 19, further deduction [15] at row 20, net at 21;
//   C2   rows 7-11: [1]/[8] to [5]/[12]; withholdings and income at row 12;
//        expenses [23] at row 13 (their total at row 14 in the summary), income
//        less expenses at row 15, further deduction [15] at row 16, net at 17.
//
// Insert on a withholding field of [1] to [7] asks its income in a window and
// sets the withholding to 19.5 % of it.
#pragma once

#include "app/income/item_store.hpp"
#include "app/income/section_screen.hpp"
#include "app/shell/session.hpp"

namespace app::income {

const SectionScreenDef& datos_c1();
const SectionScreenDef& datos_c2();
void DATOSC1(Session& s, ItemWork& w);
void DATOSC2(Session& s, ItemWork& w);

ScreenLayout datos_c1_layout();
ScreenLayout datos_c2_layout();

}  // namespace app::income
