// The command line read: --unidad DIR, else QUIRMEDA_UNIDAD, a relative folder
// taken from the current directory, and the folder checked to exist; anything
// else gives a message for standard error instead of a drive root.
#include "app/program/command_line.hpp"

#include <system_error>

namespace app {

CommandLine parse_command_line(std::span<const std::string> args, const char* env_unidad,
                               const std::filesystem::path& cwd) {
  CommandLine out;
  std::string unidad = env_unidad != nullptr ? env_unidad : "";
  std::string from = kUnidadVariable;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kUnidadOption && i + 1 < args.size()) {
      unidad = args[++i];
      from = kUnidadOption;
    } else if (args[i] == kUnidadOption) {
      out.error = std::string(kUnidadOption) + " needs a folder";
      return out;
    } else {
      out.error = "unknown argument: " + args[i] + " (usage: quirmeda [" + kUnidadOption + " DIR])";
      return out;
    }
  }
  if (unidad.empty()) return out;
  std::filesystem::path dir = unidad;
  if (dir.is_relative()) dir = cwd / dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    out.error = from + ": no such folder: " + dir.string();
    return out;
  }
  out.unidad = dir.lexically_normal();
  return out;
}

}  // namespace app
