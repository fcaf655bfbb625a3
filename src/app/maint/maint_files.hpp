// What the year transfer (option 2) and the import of the activity files
// (option 5) share: a file of the data folder, the message about a file, the
// quiet close and erase of the way out of a failure, and the work files erased
// however an option ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/session.hpp"
#include "xbase/dbf/table.hpp"

namespace app::maint {

// The column of the options' warnings and hints.
inline constexpr int kTextCol = 17;

// "¡ FICHERO <file> <what> !"
std::string file_message(std::string_view file, std::string_view what);

// A file of the office's data folder.
std::string data_file(const Session& s, std::string_view name);

void erase_quietly(const std::string& path) noexcept;
void close_quietly(xb::Table& t) noexcept;

// Work files erased however the option ends.
struct WorkFiles {
  std::vector<std::string> paths;
  ~WorkFiles() {
    for (const std::string& p : paths) erase_quietly(p);
  }
};

}  // namespace app::maint
