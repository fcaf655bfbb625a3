// The folders of the "current drive".
//
// The program names files with DOS-style logical paths: "\AEAT\100\100007_0.REN",
// "\" + folder + "\LISTA14.DBF", or a bare "LISTA15.DBF" in the data directory.
// Those texts are data: they are stored in tables and printed exactly as built.
// A Drive maps them to real paths only at the moment a file is touched:
//   - a leading "\" stands for the configured base directory (the drive root);
//   - a path without it is relative to the data directory;
//   - "\" (and "/") separate components, which become "/";
//   - each component is looked up without regard to case (see xb::resolve_path),
//     so a folder copied from another system as "aeat/100" is found, and a new
//     file never gets a second spelling beside an existing one.
// One trailing separator is allowed ("\AEAT\100\" names the folder itself).
//
// Refused (PlatformError): an empty path, a drive letter ("C:..."), "." or ".."
// components, empty components ("\AEAT\\100"), blanks, control characters,
// characters beyond ASCII and the characters DOS never allows in a name
// (" * : < > ? |). The program neither creates nor tests the folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

class Drive {
 public:
  // `base`: the real directory standing for the drive root. `data_dir`: the real
  // directory bare names are relative to ("." is the current directory).
  // An empty base throws PlatformError; trailing "/" are dropped.
  explicit Drive(std::string base, std::string data_dir = ".");

  const std::string& base() const { return base_; }
  const std::string& data_dir() const { return data_dir_; }

  // The real path of a logical path (PlatformError when the path is refused).
  std::string real_path(std::string_view logical) const;

 private:
  std::string base_;
  std::string data_dir_;
};

// Why a logical path is refused, or nullopt when a Drive accepts it.
std::optional<std::string> logical_path_problem(std::string_view logical);

// A folder name typed by the user (last year's data folder, without the "\"s):
// 1 to 8 characters, each a letter, a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
// No separators, no dots (so no "." or ".."), no blanks (trim before checking).
// Why the name is refused, or nullopt when it is a valid folder name.
std::optional<std::string> folder_name_problem(std::string_view name);
inline bool is_folder_name(std::string_view name) { return !folder_name_problem(name); }

}  // namespace plat
