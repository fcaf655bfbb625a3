// The whole life of the program: ZUL sets the run-time conventions, restores the
// settings, shows the title screen, installs or upgrades the family and item
// tables from the shipped templates, opens the tables with their indexes, waits
// for a key (Ins edits the title screen's free text line), draws the main frame
// and runs the main menu until the user leaves; then it saves the settings,
// closes the tables and gives the exit code.
//
// Exit codes:
//   0  the user left through the main menu ("-", then "+"): the farewell line is
//      on row 23, MMEMABANDO is "-" and every setting is saved in RENMEMOR.MEM;
//   1  the start could not go on (settings file missing or damaged, tables that
//      cannot be installed or opened), the settings could not be saved at the
//      end, an error inside a screen left the tables untrusted (error_policy.hpp:
//      the family and the locks were released first), or Alt+C was pressed. The reason was shown on row 23 and a key
//      awaited (Alt+C: nothing shown); nothing more is written, the settings are
//      not saved, and marks in the tables (a family's reservation) stay.
// The process itself is the caller's: ZUL returns the code, main() exits with
// it (and makes SIGINT, SIGTERM and SIGHUP end with code 1 as Alt+C does).
//
// Errors: nothing is thrown for the outcomes above. Exceptions of the console's
// backend other than Alt+C (the key script of a test running out) and
// unexpected runtime errors pass through.
#pragma once

#include <string>

#include "app/shell/session.hpp"

namespace app {

// The program's entry: the whole run on `s`, whose data directory is the
// program's current directory. For an end with code 1, `detail` (when given)
// receives the cause for the terminal (code page 850, like every text of the
// program: file names are converted), or stays empty.
int ZUL(Session& s, std::string* detail = nullptr);

// "Salida de QUIRMEDA-15. Gracias por su utilización" (code page 850).
std::string farewell_line(const Session& s);

}  // namespace app
