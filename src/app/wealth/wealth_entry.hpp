// "[3] Datos de Patrimonio" of the family menu (ENTRAPAT): the menu of the
// wealth classes, the person whose assets and debts are worked on, and one
// class of that person in the ten-row grid (or the complementary data of the
// wealth return, "DC"), first shown and then, on request, edited; an accepted
// edit is written back to the return-item table and makes the family's wealth
// return pending, and a finished income return pending too when the grid
// changes the text of an asset that is also an income item.
//
// Texts are code page 850 bytes. Errors: table errors pass through; Alt+C as
// con::QuitProgram.
#pragma once

#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"

namespace app::wealth {

void ENTRAPAT(Session& s);

// The "." key of the class menu: the wealth calculation over all the family's
// persons, "->" beside the classes that hold data. True; the menu's answer
// stays open.
bool F_MOSTRAPA(Session& s);

// The class menu for the layout check: its page, its answer, the markers.
ScreenLayout wealth_menu_layout();

}  // namespace app::wealth
