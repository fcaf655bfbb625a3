// The menus: the main menu and its dispatch, the family prompt and the family
// menu of option 1, the sub-menus of options 4 (lists), 5 (maintenance) and 6
// (office), and the exit question. The print menus of options 2 and 3 are the
// import files' own, reached through the dispatch table.
//
// Every menu is drawn on the saved main frame MPANTAMENU, its title centred on
// row 3, its options at column 18 (the print menus: 17), and asks with the
// one-key option prompt F_OPCION on row 23. A key outside the menu's allowed
// string is refused there with the bell.
//
// Dispatch. The entry functions of the other subsystems are called by name
// through the Session's dispatch table (assembled by the program library), with
// the chosen key in MOPCION (the family menu's display options pass "2", output
// to the screen). A name the table does not hold (a table with only some of the
// entries, as the screen tests assemble) shows the not-available message on
// row 23 and waits for a key; the menu then goes on. The family prompt F_RENTA
// is reached the same way; missing from the table, it shows the message and
// answers "-".
//
// State: only the program-wide variables of the Session (MOPCION, MMENSAJE,
// MNUMERO, MNOMBRE, MMENUDECLA, MREGISLIS, MREGIS, MPANTAMENU). A family stays
// reserved ("R " in CARACTER) from a successful family prompt until "-" in the
// family menu.
//
// Errors: the key waits let con::QuitProgram (Alt+C) through; table errors of
// the family record pass through as the runtime's exceptions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/shell/session.hpp"

namespace app {

// ---- Dispatch by name ----------------------------------------------------------

// An entry function of a menu option: no arguments but the Session, no result;
// it finds its sub-option in MOPCION.
using EntryFunction = void (*)(Session&);
struct EntryPoint {
  std::string_view name;
  EntryFunction function;  // nullptr: the option answers with the not-available message
};

// The family prompt (F_RENTA): its answer, "-" to go back to the main menu.
using PromptFunction = std::string (*)(Session&);
struct PromptPoint {
  std::string_view name;
  PromptFunction function;  // nullptr: the prompt shows the not-available message
};

// What the menus call, by name: the entry functions of the subsystems and the
// family prompt. The shell knows no subsystem: the table is assembled above all
// of them (the program library) and handed to the Session (s.dispatch).
struct Dispatch {
  std::span<const EntryPoint> entries;
  PromptPoint family_prompt;
};

// The entry `name` of `table`; nullptr when the table does not hold it.
const EntryPoint* find_entry(const Dispatch& table, std::string_view name);
// Calls the entry function `name` of the Session's table; a name without a
// function (or not in the table, or no table at all) shows the not-available
// message instead.
void call_entry(Session& s, std::string_view name);

// The bell, "¡ OPCION TODAVIA NO DISPONIBLE !" on row 23 at column 4, a wait
// for one key.
void show_not_available(Session& s);

// ---- The menus -------------------------------------------------------------------

// The main menu, until the user leaves: returns after "-" and "+" at the exit
// question (the caller then ends the run).
void main_menu(Session& s);

// Option 1: the family prompt, then the family menu of the family chosen or
// created, until the prompt answers "-".
void prepare_returns(Session& s);

// The family menu of the current family (MNUMERO, MREGISLIS, MNOMBRE; area 5
// current, the family reserved), until "-", which clears the reservation
// (CARACTER "  ") and releases every lock. Options 4 to 6 are refused with a
// message in the prompt line while their return is unfinished or not activated.
void family_menu(Session& s);

// Menus 4, 5 and 6, until "-". Menu 5 offers option 5 only when MMEMIMPOR is "+".
void lists_menu(Session& s);
void maintenance_menu(Session& s);
void office_menu(Session& s);

// One option line of a menu: its row and its text.
struct MenuLine {
  int row;
  std::string_view text;
};
inline constexpr int kMenuOptionCol = 18;  // the options' column in the main and family menus

// The saved main frame with `title` centred on row 3 and the option lines at
// column `col`.
void draw_menu(Session& s, std::string_view title, std::span<const MenuLine> lines, int col = kMenuOptionCol);

// The exit question behind the title screen; true for "+" (leave), false for "-".
bool exit_question(Session& s);

// The family line of row 1: "Familia    : ", the number (picture "999") at
// column 17 and the name at column 21.
void show_family_line(Session& s);

}  // namespace app
