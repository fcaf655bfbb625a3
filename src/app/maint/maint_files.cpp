// The file helpers of the year transfer and the import: paths in the data
// folder, the file message, and the close and erase that never throw.
#include "app/maint/maint_files.hpp"

#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"

namespace app::maint {

using namespace xb::cp850::literals;

std::string file_message(std::string_view file, std::string_view what) {
  return std::string("¡ FICHERO "_cp850) + std::string(file) + " " + std::string(what) + " !";
}

std::string data_file(const Session& s, std::string_view name) { return (s.dir / std::string(name)).string(); }

void erase_quietly(const std::string& path) noexcept {
  try {
    xb::erase_file(path);
  } catch (...) {  // NOLINT(bugprone-empty-catch): a stray work file is replaced next time
  }
}

void close_quietly(xb::Table& t) noexcept {
  try {
    t.close();
  } catch (...) {  // NOLINT(bugprone-empty-catch): the failure that led here is the one reported
  }
}

}  // namespace app::maint
