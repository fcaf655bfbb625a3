// Running an outside program (the text viewer) on a file and waiting for it.
//
// The command is the setting without leading and trailing blanks, one blank, and
// the file name. The setting lives in a shared file, so it is never given to a
// shell: it is split at blanks into a program and its arguments (no quoting, no
// globbing, no variables), the file name is appended as one more argument, and the
// program is looked up in PATH and run directly. The program's exit status is
// ignored; only a failure to start it is reported (as a value, never thrown).
//
// While the program runs, the caller's terminal belongs to it: the hooks let the
// console suspend its screen before the start and restore it after the end (the
// after hook runs whenever the before hook has run, also when the start failed).
// Interrupt and quit signals are ignored by the waiting program, as the shell's
// system() does, and reset to their defaults in the started one; that switch is
// process-wide, for the time of the wait.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct RunHooks {
  std::function<void()> before;  // e.g. suspend the terminal
  std::function<void()> after;   // e.g. restore the terminal and redraw
};

struct RunResult {
  bool started = false;  // the program ran (whatever its exit status)
  std::string reason;    // why it could not be started ("" when it ran)
};

// The setting split at blanks (spaces and tabs) into words.
std::vector<std::string> split_command(std::string_view setting);

// Runs the program of `setting` with `file` as its last argument and waits for it.
// A blank setting starts nothing and calls neither hook.
RunResult run_and_wait(std::string_view setting, const std::string& file, const RunHooks& hooks = {});

}  // namespace plat
