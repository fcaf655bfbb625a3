// What the program does with an unexpected error inside a screen: a damaged
// record, a failed write, a full disk. The office must never be left worse off:
//
//   1. nothing half-written stays: the runtime undoes what a failed write of
//      its own had done (a record and its keys go together or not at all), and
//      the changes a screen had assigned but not yet written are dropped;
//   2. the screen's state goes: windows closed, the screens' hot keys removed,
//      deleted records hidden again, the field list emptied;
//   3. the family's reservation ("R " in CARACTER) and every record lock of the
//      workstation are released, so that other workstations can go on;
//   4. the message on row 23 names the file and the fault ("¡ ERROR EN
//      LISTA15.DBF: DISCO LLENO !"), and a key is awaited;
//   5. the program goes back to the main menu; or, where the tables can't be
//      trusted (an index whose update failed half way, a damaged file, a
//      reservation that could not be released), it ends with exit code 1 after
//      the release (ProgramAbort, caught by ZUL). The next start checks the
//      indexes and rebuilds a damaged one. An append refused by a table cut
//      short writes nothing and leaves the table as the start found it: back
//      to the main menu ("¡ ERROR EN LISTA15.DBF: NO ADMITE ALTAS !").
//
// Alt+C (con::QuitProgram) and the end of a test's key script are not errors:
// they pass through untouched.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/shell/session.hpp"

namespace app {

// An error as the policy sees it.
struct ScreenFault {
  std::string file;     // the file's name ("LISTA15.DBF"); empty when none is known
  std::string fault;    // the fault in the office's words ("DISCO LLENO")
  bool trusted = true;  // false: the tables can't be trusted, the program ends
  std::string detail;   // the runtime's own words, for the terminal
};
ScreenFault describe_fault(const std::exception& e);

// The row-23 text of step 4: "¡ ERROR EN <file>: <fault> !".
std::string fault_message(const std::exception& e);
// Step 4 on its own, for an error a screen handles itself: fault_message on
// row 23, a key awaited.
void show_fault(Session& s, const std::exception& e);

// The file named in a runtime message ("cannot write to /x/LISTA15.DBF: ..." ->
// "LISTA15.DBF"); empty when it names none.
std::string file_in_message(const std::string& message);

// Ends the run with exit code 1 (ZUL catches it): the tables can't be trusted.
class ProgramAbort : public std::runtime_error {
 public:
  explicit ProgramAbort(const std::string& detail) : std::runtime_error(detail) {}
};

// Runs `screen` (a menu option) under the policy above. Returns normally after a
// handled error (back to the caller's menu); throws ProgramAbort when the run
// must end.
void run_guarded(Session& s, const std::function<void()>& screen);

// Steps 1 to 3 on their own: the screen's state dropped, the reservation and
// the locks released. False when the release itself failed.
bool release_after_fault(Session& s) noexcept;

}  // namespace app
