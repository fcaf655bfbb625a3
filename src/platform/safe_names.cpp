// Form file names and circular names checked before any file is touched.
#include "platform/safe_names.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_error.hpp"
#include "xbase/sys/file_ops.hpp"

namespace plat {

namespace {

// ASCII digits only, whatever the locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view form_folder(FormKind kind) { return kind == FormKind::income ? "\\AEAT\\100\\" : "\\AEAT\\714\\"; }

bool is_form_file_name(std::string_view name, FormKind kind) {
  const std::string_view prefix = kind == FormKind::income ? "100" : "714";
  const std::string_view ext = kind == FormKind::income ? ".REN" : ".PAT";
  // 100nnn_d.REN: prefix (3), number (3), "_" (1), declarant (1), extension (4).
  return name.size() == 12 && name.substr(0, 3) == prefix && is_digit(name[3]) && is_digit(name[4]) &&
         is_digit(name[5]) && name[6] == '_' && name[7] >= '0' && name[7] <= '8' && name.substr(8) == ext;
}

bool is_form_file(std::string_view stored, FormKind kind) {
  while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  const std::string_view folder = form_folder(kind);
  return stored.starts_with(folder) && is_form_file_name(stored.substr(folder.size()), kind);
}

FormErase erase_form_file(const Drive& drive, std::string_view stored, FormKind kind) {
  using Outcome = FormErase::Outcome;
  std::string_view text = stored;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::string_view folder = form_folder(kind);
  // The comparison of a prefix also refuses a text shorter than the folder.
  if (text.substr(0, folder.size()) != folder) {
    return {Outcome::refused, "\"" + std::string(text) + "\" is not in the folder " + std::string(folder)};
  }
  const std::string_view name = text.substr(folder.size());
  if (!is_form_file_name(name, kind)) {
    return {Outcome::refused, "\"" + std::string(name) + "\" is not the name of a form file"};
  }
  std::string real;
  try {
    // A path the drive cannot map comes back as refused instead of an exception.
    real = drive.real_path(text);
  } catch (const PlatformError& e) {
    return {Outcome::refused, e.what()};
  }
  struct stat st {};
  // lstat looks at a symbolic link itself, not its target, so the unlink below removes only the
  // link.
  if (::lstat(real.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {Outcome::absent, ""};
    return {Outcome::refused, "cannot erase " + real + ": " + std::strerror(errno)};
  }
  // Folders, FIFOs, devices and sockets are refused.
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return {Outcome::refused, real + " is not a plain file"};
  // Through the runtime's file operations, as every other erase of the data.
  if (xb::sys::file_ops().unlink(real.c_str()) != 0) {
    // A file that vanished between the lstat and the unlink counts as absent.
    if (errno == ENOENT) return {Outcome::absent, ""};
    return {Outcome::refused, "cannot erase " + real + ": " + std::strerror(errno)};
  }
  return {Outcome::erased, ""};
}

bool is_circular_name(std::string_view name) {
  // Upper case only: "CIRC1" passes, "circ1" and a nine-character name fail.
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!(is_digit(c) || (c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}

}  // namespace plat
