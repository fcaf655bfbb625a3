// QUIRMEDA: the program on a real terminal. Builds the curses console and a
// Session whose data directory is the current directory, runs ZUL and exits with
// its code. Its one option, --unidad DIR, or the environment variable
// QUIRMEDA_UNIDAD, names the folder standing for the drive root
// (app/program/command_line.hpp); a wrong command line ends with exit code 2
// before the terminal is touched. The terminal's TERM and locale are the
// console's.
//
// Every way out gives the terminal back: the normal end and the ends of ZUL by
// the console's destructor; an unexpected error by restore_terminal() before its
// message; SIGINT, SIGTERM and SIGHUP, like Alt+C, restore it and end with exit
// code 1 without saving the settings.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program/command_line.hpp"
#include "app/program/program.hpp"
#include "app/shell/session.hpp"
#include "console/console.hpp"
#include "console/curses/curses_backend.hpp"
#include "console/terminal_text.hpp"
#include "xbase/cp850/cp850.hpp"

namespace {

constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kEndingSignals.size()> g_console_actions{};

// The console's own handler of these signals puts the terminal back and then
// sends the signal again to take its default course. Called from here, that
// second signal stays blocked while this handler runs, and the process ends with
// exit code 1 before it can be delivered.
extern "C" void end_on_signal(int sig) {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] != sig) continue;
    const struct sigaction& console_action = g_console_actions[i];
    if ((console_action.sa_flags & SA_SIGINFO) == 0 && console_action.sa_handler != SIG_DFL &&
        console_action.sa_handler != SIG_IGN)
      console_action.sa_handler(sig);
  }
  ::_exit(1);
}

// While it lives, SIGINT, SIGTERM and SIGHUP end the program with exit code 1
// (after the console's handler has restored the terminal). Built after the
// console, destroyed before it, so that the console puts back what it found.
class SignalExit {
 public:
  SignalExit() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      struct sigaction act {};
      act.sa_handler = end_on_signal;
      sigemptyset(&act.sa_mask);
      for (int other : kEndingSignals) sigaddset(&act.sa_mask, other);
      installed_[i] = ::sigaction(kEndingSignals[i], &act, &g_console_actions[i]) == 0;
    }
  }
  ~SignalExit() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      if (installed_[i]) ::sigaction(kEndingSignals[i], &g_console_actions[i], nullptr);
    }
  }
  SignalExit(const SignalExit&) = delete;
  SignalExit& operator=(const SignalExit&) = delete;

 private:
  std::array<bool, kEndingSignals.size()> installed_{};
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const app::CommandLine line =
      app::parse_command_line(args, std::getenv(app::kUnidadVariable), std::filesystem::current_path());
  if (!line.error.empty()) {
    std::fprintf(stderr, "quirmeda: %s\n", line.error.c_str());
    return 2;
  }
  int code = 1;
  std::string detail;
  try {
    con::CursesBackend backend;
    SignalExit signals;
    con::Console console(backend);
    app::Session session(console, std::filesystem::current_path());
    session.unidad = line.unidad;
    code = app::run_program(session, &detail);
  } catch (const std::exception& e) {
    con::restore_terminal();
    // The runtime's words name files as the system spells them (UTF-8).
    std::fprintf(stderr, "quirmeda: %s\n", con::terminal_text(xb::cp850::from_utf8(e.what()).text).c_str());
    return 1;
  }
  if (code != 0 && !detail.empty()) std::fprintf(stderr, "quirmeda: %s\n", con::terminal_text(detail).c_str());
  return code;
}
