// "[2] Datos de Renta" of the family menu (ENTRAREN): the menu of the
// income-tax sections, the person of the family whose items are worked on,
// and the loop over one section's items: the section screen's summary, the
// item prompt, the view or edit of the item chosen, over and over.
//
//   - the section menu asks a two-character menu code (the section table of
//     the return items); "." marks beside each section line whether the
//     family's return holds data there (F_MOSTRARE, through the first
//     calculation), "-" leaves;
//   - the person prompt offers the family's persons, the couple's common items
//     ("0") in every section but A;
//   - the item prompt (F_ELEMENTO) takes an item number, "+" a new item, "."
//     the list of the scope's items (LOCAELEM), "-" back to the person prompt.
//
// Entering makes an income return not yet activated pending; leaving a person
// after a saved item makes a finished return pending again.
//
// The section screens are registered by name (`DATOSA` ...); a section of the
// menu without a registered screen shows the not-available message.
//
// Texts are code page 850 bytes. Errors: table errors pass through; Alt+C as
// con::QuitProgram.
#pragma once

#include <string_view>

#include "app/income/item_store.hpp"
#include "app/income/section_screen.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/session.hpp"

namespace app::income {

// The screen of the stored section `stored`, or nullptr when none is registered.
const SectionScreenDef* section_screen_def(std::string_view stored);

void ENTRAREN(Session& s);

// The "." key of the section menu: the first calculation over all the
// family's persons, "->" at the lines of the sections that hold data. True;
// the menu's answer stays open.
bool F_MOSTRARE(Session& s);

// The item prompt; `import` offers Insert (the activity sections with the
// import setting on). Leaves `w.MELEMENTO` -1 (leave), 999 or 9999 (new, with
// `MREGISELE` 0) or the number of an item found (its record current). While
// RENTA15 takes no new record (cut short), "+" and Insert are refused with the
// message naming the file, and the prompt is asked again.
void F_ELEMENTO(Session& s, ItemWork& w, bool import = false);

// The list of the scope's items in a window that stays open for the prompt's
// next answer to close; "¡ NO TIENE ! " in `message` when the scope is empty
// (and no window). False when no window was opened.
bool LOCAELEM(Session& s, ItemWork& w, std::string& message);

// The section menu for the layout check: its page, its answer, the markers.
ScreenLayout section_menu_layout();

}  // namespace app::income
