// What the runtime repaired in the program's files, or found and could not
// repair, told to the user: the notes the work areas gather (xb::RepairLog,
// xbase/workarea/repair_log.hpp) shown in a window over the screen, one line
// for each file and what was done, in the office's words.
//
// The window is shown at the start, once the tables are open (when any open
// found something), and at the main menu after an option during which an open
// or a rebuild found something. Each finding is shown once in a run. An index
// file built because it was missing is no news and never reaches the window.
// The start also names there the work a killed station left half way and it
// finished (finished_line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/repair_note.hpp"

namespace app {

class Session;

// Lines of the window's body, at most kRepairLineWidth characters each (code
// page 850): the file's name, then what was found and what was done; a finding
// that needs the user's hand has more lines (a table cut short: put it back from
// a copy, with its indexes).
inline constexpr int kRepairLineWidth = 74;
std::vector<std::string> repair_lines(const std::vector<xb::RepairNote>& notes);

// The work a killed station left half way and the start finished: an
// installation of the tables (tables.hpp), a year transfer
// (transfer_mark.hpp), or an invoice whose lines were taking a new number
// (invoice_mark.hpp). Its line of the window names the table it finished.
enum class FinishedWork { upgrade, first_installation, new_year, year_transfer, invoice_numbering };
std::string finished_line(FinishedWork work);

// The line of a mark of work left half way (pending_mark.hpp) that the start
// could not look at: its file, and the system's error in the office's words.
std::string unreadable_mark_line(std::string_view mark, int error_number);

// Shows the lines of `finished` (finished_line) and the notes waiting in the
// session's repair log in the window, a page at a time with a key wait each,
// then closes it; the notes are then told. Does nothing when there is nothing
// to tell.
void tell_repairs(Session& s, const std::vector<std::string>& finished = {});

}  // namespace app
