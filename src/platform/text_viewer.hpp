// The text viewer that shows a print run written to a text file.
//
// The station's viewer setting (39 characters, blank-padded; the office's default
// names the Windows editor, kDefaultViewerSetting) is a command run with the text
// file as its one further argument, without a shell, and waited for (see
// run_program.hpp; the hooks hand the terminal over and take it back).
//
// A setting that names a Windows program (a drive letter "C:" at its start, a
// backslash anywhere, or a program ending in .EXE, .COM, .BAT or .CMD) cannot run
// here: the Linux stand-in, the pager `less`, runs instead. So does a blank
// setting (on the office's system a bare file name opened the file in its
// associated editor).
//
// The text files hold Windows-1252 bytes (ñ is F1), while the terminal speaks
// UTF-8, and `less` only passes bytes through: told the file is Latin-1 it sends a
// lone F1 that a UTF-8 terminal cannot show. So `less` (standing in, or named by
// the setting) is shown a UTF-8 copy of the file, made in a private temporary
// folder and removed when the pager ends, with LESSCHARSET=utf-8 in its
// environment whatever the locale says, and LESSSECURE=1: the pager's commands
// that start a shell or an editor ("!", "|", "v") or open and write other files
// are off, so that nobody leaves the program for a shell through the viewer. Any other
// program gets the file itself, untouched, and our environment.
//
// Failures come back as values (RunResult); the caller says on its message line
// that the viewer (viewer_program) could not be started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/run_program.hpp"

namespace plat {

inline constexpr std::string_view kDefaultViewerSetting = "C:\\WINDOWS\\NOTEPAD";
inline constexpr std::string_view kViewerStandIn = "less";

// Whether the setting names a program of the office's Windows systems (above).
bool names_windows_program(std::string_view setting);

// What showing a file with a viewer setting comes to.
struct ViewerPlan {
  std::string command;                   // the command run (the file name follows it)
  bool utf8_copy = false;                // the program is shown a UTF-8 copy of the file
  std::vector<std::string> environment;  // "NAME=value" added to its environment
};
ViewerPlan plan_viewer(std::string_view setting);
// The program a setting runs, as a message names it ("less" for the stand-in).
std::string viewer_program(std::string_view setting);

// Shows `file` (a real path) with the viewer of `setting` and waits for it.
RunResult show_in_viewer(std::string_view setting, const std::string& file, const RunHooks& hooks = {});

// Windows-1252 bytes as UTF-8 (the five unassigned bytes 81 8D 8F 90 9D become
// the control characters of the same number, as web browsers read them).
std::string windows1252_to_utf8(std::string_view bytes);

}  // namespace plat
