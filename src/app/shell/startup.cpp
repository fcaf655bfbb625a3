// ZUL: the start in its steps (the conventions, the settings, the title screen,
// a year transfer that a killed station left finished, the installation and
// opening of the tables, the work files left by a killed index build, the
// invoices a killed station left half numbered, the repairs told), the main
// menu, and the end that saves the settings; every failure shown on row 23 and
// turned into exit code 1.
#include "app/shell/startup.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/error_policy.hpp"
#include "app/shell/file_repairs.hpp"
#include "app/shell/invoice_mark.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/title.hpp"
#include "app/shell/toolkit.hpp"
#include "app/shell/transfer_mark.hpp"
#include "app/shell/work_files.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;

void note(std::string* detail, const std::string& text) {
  if (detail != nullptr) *detail = text;
}

// The runtime's own words hold the file names as the system spells them
// (UTF-8); the detail, like every text of the program, is code page 850.
std::string runtime_words(const std::string& text) { return xb::cp850::from_utf8(text).text; }

void close_tables_quietly(Session& s) noexcept {
  try {
    s.areas.close_all();
  } catch (...) {  // NOLINT(bugprone-empty-catch): the run ends with code 1 anyway
  }
}

// The work a start finished for an installation a killed station left.
FinishedWork finished_installation(Installation outcome) {
  switch (outcome) {
    case Installation::upgraded:
      return FinishedWork::upgrade;
    case Installation::new_year:
      return FinishedWork::new_year;
    default:
      return FinishedWork::first_installation;
  }
}

// A year transfer that a killed station left half way, finished whole: its
// tables in place, then, with the screen-text table open for the family
// counter, the transfer ended and the table closed again. False when it
// cannot be (shown on row 23, noted in `detail`): another station holds its
// mark (a transfer under way there), or a file refused.
bool finish_left_transfer(Session& s, std::vector<std::string>& finished, std::string* detail) {
  TransferMark::Found left = TransferMark::left_by_killed_station(s);
  if (left.error != 0) finished.push_back(unreadable_mark_line(kTransferMark, left.error));
  if (left.held) {
    note(detail, std::string(kTransferMark) + " is held by another station");
    show_message(s, msg::kOtroUsuarioEnRed);
    return false;
  }
  if (!left.mark) return true;
  try {
    left.mark->put_tables_in_place(s);
    const OpenResult texts = reopen_table(s.dir, s.areas, "RENTEXTO", [&s](std::string_view m) { show_message(s, m); });
    if (!texts.ok) {
      note(detail, texts.detail.empty() ? texts.message : runtime_words(texts.detail));
      return false;
    }
    left.mark->finish(s);
    s.areas.area(kAreaTexto).close();
  } catch (const std::runtime_error& e) {
    note(detail, runtime_words(e.what()));
    show_fault(s, e);
    return false;
  }
  finished.push_back(finished_line(FinishedWork::year_transfer));
  return true;
}

// Steps 1 to 17 of the start; false when the start cannot go on (the reason was
// shown on row 23 and noted in `detail`).
bool start_up(Session& s, std::string* detail) {
  con::Screen& screen = s.console.screen();

  // Identity.
  s.MVERSION = "QUIRMEDA";
  s.MTITULVER = "ZULTITUL";

  // Conventions of the whole run: dates "dd-mm-yy" (the 1920 epoch is the
  // runtime's), deleted records hidden. Esc ends no read on its own, Alt+C ends
  // the program from any key wait, the editor's own bell is off and tables
  // open shared: all of them the console's and the runtime's defaults.
  s.editor.set_date_style(xb::DateStyle::kDdMmYy);
  s.areas.set_deleted_hidden(true);

  s.editor.clear_screen();

  // Settings: defaults, the file (or its template) over them, the forced values.
  try {
    restore_settings(s);
    remove_unfinished_saves(s);
  } catch (const SettingsError& e) {
    note(detail, e.detail());
    show_message(s, e.what());
    return false;
  }
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  set_text_color(s);  // colour mode only (MMEMCOLOR is "-" without colour)

  s.MOPCION = " ";
  s.MMARCO = kMarcoDoble;
  s.MBORRAR = std::string(9, ' ');

  screen.box(22, 0, 24, 79, s.MMARCO);
  screen.box(2, 0, 24, 79, s.MMARCO);
  show_title_screen(s);

  set_text_color(s);
  clear_message_line(s);
  screen.say(23, 4, "PROCESANDO . . .");
  s.console.present();  // the installation and the index builds may take a while

  // What this start finished of the work a killed station left half way, and
  // the marks of such work it could not look at.
  std::vector<std::string> finished;
  // A year transfer that a killed station left half way is finished first,
  // whole, before any installation of the tables is decided.
  if (!finish_left_transfer(s, finished, detail)) return false;
  if (const InstallResult installed = install_tables(s); !installed.ok()) {
    note(detail, installed.detail.empty() ? installed.message : runtime_words(installed.detail));
    return false;
  } else {
    if (installed.mark_error != 0) finished.push_back(unreadable_mark_line("INSTALA.PEN", installed.mark_error));
    if (installed.finished) finished.push_back(finished_line(finished_installation(installed.outcome)));
  }
  if (const OpenResult opened = open_tables(s); !opened.ok) {
    note(detail, opened.detail.empty() ? opened.message : runtime_words(opened.detail));
    return false;
  }
  erase_index_work_files(s);  // left by a station killed in an index build
  // The invoices a killed station left half numbered, each rolled forward by
  // its mark to one number.
  std::vector<std::string> unreadable;
  if (finish_invoice_marks(s, unreadable) > 0) finished.push_back(finished_line(FinishedWork::invoice_numbering));
  finished.insert(finished.end(), unreadable.begin(), unreadable.end());
  // What the start finished, and what the installation and the opening
  // repaired, or found and left.
  tell_repairs(s, finished);

  s.areas.select(kAreaLista);
  s.MMEMIMPOR = import_files_present(s) ? "+" : "-";

  ring_bell(s);
  clear_message_line(s);
  screen.say(23, 4, "Pulse cualquier tecla para continuar . . .");
  screen.set_cursor_shape(static_cast<int>(std::clamp<long long>(s.MCURSOR.to_int(), 1, 4)));
  if (s.console.wait_key() == con::key::kIns) F_DISTRIBU(s);

  draw_main_frame(s);
  return true;
}

// The end after the exit question: farewell, MMEMABANDO "-", the settings saved.
int end_of_run(Session& s, std::string* detail) {
  ring_bell(s);
  clear_message_line(s);
  s.console.screen().say(23, 4, farewell_line(s));
  s.MMEMABANDO = "-";
  try {
    save_settings(s);
  } catch (const SettingsError& e) {
    note(detail, e.detail());
    show_message(s, e.what());
    close_tables_quietly(s);
    return kExitFailed;
  }
  s.console.present();
  s.areas.close_all();
  return kExitOk;
}

}  // namespace

std::string farewell_line(const Session& s) {
  return "Salida de " + s.MVERSION + std::string("-15. Gracias por su utilización"_cp850);
}

int ZUL(Session& s, std::string* detail) {
  try {
    if (!start_up(s, detail)) {
      close_tables_quietly(s);
      return kExitFailed;
    }
    main_menu(s);
    return end_of_run(s, detail);
  } catch (const con::QuitProgram&) {
    // Alt+C: the program ends at once; nothing is saved, marks stay.
    close_tables_quietly(s);
    return kExitFailed;
  } catch (const ProgramAbort& e) {
    // An error left the tables untrusted: the family and the locks are already
    // released; the settings are not saved, the next start checks the indexes.
    note(detail, runtime_words(e.what()));
    close_tables_quietly(s);
    return kExitFailed;
  }
}

}  // namespace app
