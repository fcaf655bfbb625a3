// The output routes: the screen, the printer port and the text file for the viewer.
#include "app/display/output_route.hpp"

#include <utility>

#include "app/display/form_writer.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/toolkit.hpp"
#include "platform/platform_error.hpp"
#include "platform/text_viewer.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

// Row 23: the bell, the line cleared, the text at column 4 (no key awaited).
void show_on_message_line(Session& s, std::string_view text) {
  s.console.bell(s.MMEMAVISO);
  // The row is cleared before the text is written, so no tail of an earlier, longer message stays
  // visible.
  clear_message_line(s);
  s.console.screen().say(23, 4, text);
}


// The lock of a shared text file, tried every half second; false when the user
// gave the run up.
bool wait_for_lock(Session& s, plat::LockedOutputFile& file) {
  // The first try shows nothing; the "in use" message appears only when another holder already has
  // the lock.
  if (file.try_lock()) return true;
  show_on_message_line(s, msg::kFicheroEnUso);
  for (;;) {
    // A key other than '-', or no key within the half second, leads to another try of the lock.
    const int key = s.console.wait_key_for(0.5);
    if (key == '-') {
      clear_message_line(s);
      return false;
    }
    if (file.try_lock()) {
      clear_message_line(s);
      return true;
    }
  }
}

}  // namespace

bool wait_for_printer(Session& s, const plat::PrinterPort& port) {
  // Only with MMEMIMPRE "+" is the port tested; otherwise the run starts without a readiness
  // check.
  if (s.MMEMIMPRE != "+") return true;
  while (!plat::printer_ready(port)) {
    show_on_message_line(s, msg::kImpresoraNoPreparada);
    const int key = s.console.wait_key();
    // The message line is cleared after every key, so each new test starts on a clean row.
    clear_message_line(s);
    if (key == '-') return false;
  }
  return true;
}

std::string safe_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    // The length never changes, and bytes 128 and up pass untouched, so only control bytes are
    // blanked.
    if (byte < 32 || byte == 127) c = ' ';
  }
  return out;
}

OutputRoute::OutputRoute(Session& s, Route route, plat::PrintStream stream)
    : s_(&s), route_(route), stream_(std::move(stream)) {}

// The memory stream is never written on this route: say() goes to the console, and page_break()
// and close() return at once.
OutputRoute OutputRoute::screen(Session& s) { return OutputRoute(s, Route::screen, plat::PrintStream::to_memory()); }

std::optional<OutputRoute> OutputRoute::open_print(Session& s, std::string_view file_name,
                                                   const plat::PrinterPort& port) {
  return open_print(s, file_name, kDisplayRun, port);
}

std::optional<OutputRoute> OutputRoute::open_print(Session& s, std::string_view file_name, const RunStyle& style,
                                                   const plat::PrinterPort& port) {
  if (s.MMEMIMPWIN == "+") {
    std::optional<plat::LockedOutputFile> file;
    try {
      // Opening may throw PlatformError for a refused file; giving up the lock returns nullopt,
      // and the file object is dropped with it.
      file.emplace(s.file(std::string(file_name)).string());
      if (!wait_for_lock(s, *file)) return std::nullopt;
    } catch (const plat::PlatformError&) {
      show_message(s, msg::cannot_create(file_name));
      return std::nullopt;
    }
    // With line_break, a write to an earlier row ends the line in the file instead of sending FF.
    OutputRoute run(s, Route::text_file, plat::PrintStream::to_memory(plat::SheetBreak::line_break));
    run.file_ = std::move(file);
    run.file_name_ = std::string(file_name);
    run.style_ = style;
    return run;
  }
  if (!wait_for_printer(s, port)) return std::nullopt;
  OutputRoute run(s, Route::port, plat::PrintStream::to_port(port));
  run.style_ = style;
  // An MLONG outside 1 to 127 sends no page-length code; with 66, ESC "C" 66 is written, and
  // setprc(0, 0) keeps those bytes from counting as a head position.
  const long long lines = s.MLONG.to_int();
  if (lines >= 1 && lines <= 127) {
    run.stream_.write(plat::printer_codes::page_length(static_cast<int>(lines)));
    if (style.cr_after_page_length) run.stream_.write("\r");
    run.stream_.setprc(0, 0);
  }
  return run;
}

void OutputRoute::say(int row, int col, std::string_view text) {
  if (on_screen()) {
    s_->console.screen().say(row, col, safe_text(text));
    return;
  }
  // The text file gets F_ALFAMIN instead of safe_text, so each text there is converted exactly
  // once.
  print(row, col, on_file() ? F_ALFAMIN(text) : safe_text(text));
}

void OutputRoute::say_with_codes(int row, int col, std::string_view before, std::string_view text,
                                 std::string_view after) {
  if (!on_port()) {
    say(row, col, text);
    return;
  }
  std::string bytes(before);
  bytes += safe_text(text);
  bytes += after;
  print(row, col, bytes);
}

void OutputRoute::print(int row, int col, std::string_view bytes) {
  // A move alone leaves written_since_break_ as it was, so it never makes a break necessary.
  if (bytes.empty()) {
    move_to_row(row);
    return;
  }
  // An earlier row makes the stream start a new sheet by itself, so the flag is reset and then set
  // for that new sheet.
  if (row < stream_.prow()) written_since_break_ = false;  // the write starts a new sheet
  stream_.say(row, col, bytes);
  written_since_break_ = true;
}

void OutputRoute::move_to_row(int row) {
  if (on_screen() || row == stream_.prow()) return;
  if (row < stream_.prow()) written_since_break_ = false;
  stream_.say(row, 0, "");
}

void OutputRoute::page_break() {
  if (on_screen() || !written_since_break_) return;
  // The ruler goes on the line after the head, only on the text file and only in styles with
  // text_ruler.
  if (on_file() && style_.text_ruler) stream_.say(stream_.prow() + 1, 0, std::string(kRulerWidth, '-'));
  stream_.eject();  // FF CR on the port; the line ended in the file
  written_since_break_ = false;
  // MLIN returns to 0 so callers count the lines of the next sheet from its top.
  s_->MLIN = 0;
}

void OutputRoute::fail(std::string_view what) {
  // The lock is let go on failure so other stations are not kept waiting on a run that ended.
  stream_.abandon();
  if (file_) file_->release();
  show_message(*s_, what);
}

void OutputRoute::close() {
  if (on_screen() || !stream_.is_open()) return;
  // The final break writes only if something followed the last one, so a run ends with a single
  // break.
  page_break();
  try {
    stream_.close();
  } catch (const plat::PlatformError&) {
    fail(msg::kErrorAlImprimir);
    return;
  }
  if (!on_file()) return;
  try {
    file_->replace(stream_.bytes());
  } catch (const plat::PlatformError&) {
    fail(msg::kErrorAlImprimir);
    return;
  }
  s_->MCCOMMAND = xb::alltrim(s_->MMEMDIRWIN) + " " + file_name_;
  con::Console& console = s_->console;
  // The console is suspended while the viewer runs and resumed and redrawn after it returns.
  const plat::RunHooks hooks{[&console] { console.backend().suspend(); },
                             [&console] {
                               console.backend().resume();
                               console.present();
                             }};
  const plat::RunResult viewer = plat::show_in_viewer(s_->MMEMDIRWIN, file_->path(), hooks);
  // The lock is released only after the viewer has returned, so no other station replaces the file
  // while it is shown.
  file_->release();
  // A viewer that ran is not judged by its exit status; one that could not be
  // started is named, and the file stays for another program to show.
  if (!viewer.started) show_message(*s_, msg::cannot_run(plat::viewer_program(s_->MMEMDIRWIN)));
}

}  // namespace app::display
