// The program's command line and environment.
//
//   quirmeda [--unidad DIR]
//
// DIR (or, without the option, the environment variable QUIRMEDA_UNIDAD) is the
// folder that stands for the drive root in the system's drive-root paths: the
// tax agency's import files go to DIR/AEAT/100 and DIR/AEAT/714. Without either
// the data directory (the current directory) is that folder. A relative DIR is
// taken from the current directory; the folder must exist.
//
// Errors: none thrown; a wrong command line gives CommandLine::error, a message
// for standard error (the program then ends with exit code 2).
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace app {

struct CommandLine {
  std::filesystem::path unidad;  // empty: the data directory
  std::string error;             // set when the command line cannot be used
};

inline constexpr const char* kUnidadOption = "--unidad";
inline constexpr const char* kUnidadVariable = "QUIRMEDA_UNIDAD";

// `args` without the program's name; `env_unidad` the value of QUIRMEDA_UNIDAD
// (nullptr when unset); `cwd` the current directory.
CommandLine parse_command_line(std::span<const std::string> args, const char* env_unidad,
                               const std::filesystem::path& cwd);

}  // namespace app
