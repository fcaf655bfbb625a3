// The output routes of the displays, lists and statistics: the screen, the
// printer port, or a text file in the working folder shown afterwards in the
// viewer of the settings.
//
//   OutputRoute out = OutputRoute::screen(s);          // the page prompt's default
//   std::optional<OutputRoute> run = OutputRoute::open_print(s, "VISRENTA.TXT");
//   if (!run) { s.MOPCION = "2"; ... }                 // given up, or the file refused
//   run->say(s.MLIN, 1, line);                          // positioned writes
//   run->page_break();                                  // between pages
//   run->close();                                       // one break, the viewer, the screen again
//
// Routes:
//   - screen: writes go to the console grid.
//   - port (MMEMIMPWIN "-"): when MMEMIMPRE is "+", the port is tested first; while
//     it is not ready the bell, row 23 "¡ IMPRESORA NO PREPARADA !  (-) No Imprimir"
//     and a key: "-" gives the run up, any other key tests again. The run opens at
//     (0,0) with ESC "C" MLONG (the page length; not sent when MLONG is outside
//     1-127), followed by CR in the runs of the informative lists and the
//     comparison report (RunStyle), and the position set back to (0,0). The
//     bytes go to the port whole at close().
//   - text file (MMEMIMPWIN "+"): the named file of the working folder is opened
//     without following a symbolic link and without truncating it; a symbolic
//     link, a non-regular file or a file that cannot be created gives the bell,
//     "¡ NO SE PUEDE CREAR <name> !" on row 23 and a key, and the run does not
//     start (no viewer). Then an exclusive lock on the file: while another station
//     holds it, "¡ FICHERO EN USO POR OTRO USUARIO !  (-) No Imprimir" on row 23,
//     a new try every half second, "-" gives up. Under the lock the run is written
//     whole at close() (a new file renamed over the old one, the lock following
//     it: plat::LockedOutputFile), the viewer runs (MMEMDIRWIN without its
//     blanks, the file name as its argument; MCCOMMAND keeps the command line), and
//     the lock is let go only when the viewer has ended, so two stations printing
//     the same display each see their own file. A viewer that cannot be started
//     (not found, not executable) gives the bell, "¡ NO SE PUEDE EJECUTAR
//     <program> !" on row 23 and a key; the file stays as written. The viewer's
//     own exit status is not looked at.
//
// Positioned writes on the print routes follow plat::PrintStream: a later row is
// reached with CR LF, an earlier column on the same row with CR and blanks, an
// earlier row starts a new sheet (FF CR on the port; on the text file the line is
// ended and the count starts again).
//
// Texts: say() takes DATA texts (templates, names, item texts, amounts) and makes
// them safe on the way out: on the screen and the port every byte 0-31 and 127
// becomes a blank (safe_text), so a stored ESC or FF never acts as a printer
// command; on the text file the text goes through F_ALFAMIN (form_writer.hpp),
// here and nowhere else, so every text of the file is converted exactly once.
// The route's own codes (ESC "C", FF CR) are written by the route itself; a
// caller's printer codes (condensed, double width) go with say_with_codes(), raw
// on the port around a text made safe, as the office print runs send theirs
// (OfficePrint::say_code, office_common.hpp).
//
// Breaks: page_break() ends a sheet: FF CR on the port; on the text file the line
// is ended, after a ruler of 79 "-" on the next line in the displays' runs (the
// lists, the comparison report and the statistics have none); MLIN becomes 0. A
// break with nothing written since the last one writes nothing, and close() ends
// the last sheet the same way, so a run ends with exactly one break (never a
// blank sheet).
//
// Errors: a port that refuses the run at close(), or a file that cannot be
// written, shows "¡ ERROR AL IMPRIMIR !" and a key; nothing throws from
// the route's own failures (an Alt+C during a key wait passes as con::QuitProgram).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/shell/session.hpp"
#include "platform/print_stream.hpp"
#include "platform/printer_port.hpp"
#include "platform/text_files.hpp"

namespace app::display {

enum class Route { screen, port, text_file };

// A data text made safe for the printer port and the console: every byte 0-31
// and 127 becomes a blank; the length stays.
std::string safe_text(std::string_view text);

// The readiness wait of the printer port when MMEMIMPRE is "+" (see "port"
// above); false when the user gave the run up with "-".
bool wait_for_printer(Session& s, const plat::PrinterPort& port);

// The ruler that ends a page in a text file.
inline constexpr int kRulerWidth = 79;

// What a caller's print runs add to the route's own bytes.
struct RunStyle {
  bool cr_after_page_length = false;  // the port's ESC "C" MLONG is followed by CR
  bool text_ruler = true;             // a sheet of the text file ends with the ruler
};
// The displays of the returns: ESC "C" MLONG alone; every sheet of the text file
// ends with the ruler.
inline constexpr RunStyle kDisplayRun{};
// The informative lists and the comparison report that ends finishing: ESC "C"
// MLONG CR; the text file has no ruler.
inline constexpr RunStyle kListRun{.cr_after_page_length = true, .text_ruler = false};
// The year-on-year statistics: ESC "C" MLONG alone; the text file has no ruler.
inline constexpr RunStyle kStatisticsRun{.cr_after_page_length = false, .text_ruler = false};

class OutputRoute {
 public:
  // The screen.
  static OutputRoute screen(Session& s);
  // A print run on the route of MMEMIMPWIN ("+" the text file `file_name` of the
  // working folder, "-" the printer `port`). nullopt when it did not start (the
  // user gave it up, or the file was refused; the message has been shown).
  static std::optional<OutputRoute> open_print(Session& s, std::string_view file_name,
                                               const plat::PrinterPort& port = plat::PrinterPort::from_environment());
  // The same in the given style (kDisplayRun above).
  static std::optional<OutputRoute> open_print(Session& s, std::string_view file_name, const RunStyle& style,
                                               const plat::PrinterPort& port = plat::PrinterPort::from_environment());

  OutputRoute(OutputRoute&&) noexcept = default;
  OutputRoute& operator=(OutputRoute&&) noexcept = default;
  OutputRoute(const OutputRoute&) = delete;
  OutputRoute& operator=(const OutputRoute&) = delete;
  ~OutputRoute() = default;  // an unclosed run is abandoned: nothing printed, the file left as it was

  Route route() const { return route_; }
  bool on_screen() const { return route_ == Route::screen; }
  bool on_port() const { return route_ == Route::port; }
  bool on_file() const { return route_ == Route::text_file; }
  bool is_open() const { return on_screen() || stream_.is_open(); }

  // Writes a data text at (row, col), made safe for the route (see above). On the
  // print routes an empty text (also one that the conversion empties) only moves
  // the head to the row.
  void say(int row, int col, std::string_view text);
  // A data text between printer codes at (row, col): on the port the codes go
  // raw around the text made safe; on the screen and the text file, where the
  // codes mean nothing, the text alone as say() writes it.
  void say_with_codes(int row, int col, std::string_view before, std::string_view text, std::string_view after);
  // Moves the print head to `row` writing nothing; nothing on the screen.
  void move_to_row(int row);
  // Ends a sheet (see above).
  void page_break();
  // Ends the run: the last sheet ended once, the port given the run or the file
  // written, the viewer run for the file. Nothing on the screen route.
  void close();

  // The print head (print routes).
  int prow() const { return stream_.prow(); }
  int pcol() const { return stream_.pcol(); }

 private:
  OutputRoute(Session& s, Route route, plat::PrintStream stream);
  void fail(std::string_view what);
  // The bytes at (row, col) of a print route as they are; an empty text only
  // moves the head to the row.
  void print(int row, int col, std::string_view bytes);

  Session* s_;
  Route route_;
  plat::PrintStream stream_;
  std::optional<plat::LockedOutputFile> file_;  // the text-file route, locked
  std::string file_name_;
  RunStyle style_;
  bool written_since_break_ = false;
};

}  // namespace app::display
