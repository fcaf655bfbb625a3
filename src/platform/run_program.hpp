// Running an outside program (the text viewer, the print spooler) and waiting for it.
//
// The command is the setting without leading and trailing blanks, one blank, and
// the file name. The setting lives in a shared file, so it is never given to a
// shell: it is split at blanks into a program and its arguments (no quoting, no
// globbing, no variables), the file name is appended as one more argument, and the
// program is looked up in PATH and run directly. Only a failure to start it counts
// as a failure (reported as a value, never thrown); its exit status comes back for
// the callers that care (the spooler), the viewer's is ignored.
//
// While the program runs, the caller's terminal belongs to it: the hooks let the
// console suspend its screen before the start and restore it after the end (the
// after hook runs whenever the before hook has run, also when the start failed).
// Interrupt and quit signals are ignored by the waiting program, as the shell's
// system() does, and reset to their defaults in the started one; that switch is
// process-wide, for the time of the wait.
//
// RunOptions add to the started program's environment and give it other standard
// descriptors (the spooler reads the print run from its standard input and writes
// its messages where the console cannot see them). Our own environment and
// descriptors stay as they are.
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
  int exit_status = -1;  // its exit status when it ended by itself; -1 when a signal
                         // ended it or it did not start
};

struct RunOptions {
  // "NAME=value" entries for the program's environment, each replacing an entry of
  // the same name in ours (an entry without "=" or with an empty name refuses the
  // start).
  std::vector<std::string> environment;
  // An open descriptor that becomes the program's standard input (-1: ours).
  int input_fd = -1;
  // An open descriptor that becomes its standard output and error (-1: ours).
  int output_fd = -1;
};

// The setting split at blanks (spaces and tabs) into words.
std::vector<std::string> split_command(std::string_view setting);

// Runs the program of `setting` with `file` as its last argument and waits for it.
// A blank setting starts nothing and calls neither hook.
RunResult run_and_wait(std::string_view setting, const std::string& file, const RunHooks& hooks = {},
                       const RunOptions& options = {});

// Runs words[0] (looked up in PATH) with the other words as its arguments and
// waits for it. No words start nothing and call neither hook.
RunResult run_words(const std::vector<std::string>& words, const RunOptions& options = {},
                    const RunHooks& hooks = {});

}  // namespace plat
