#include "support/shipped_files.hpp"

#include <memory>
#include <string>

#include "app/data/shipped_data.hpp"
#include "support/temp_dir.hpp"

namespace test_support {

namespace fs = std::filesystem;

fs::path data_sources_dir() { return fs::path(QUIRMEDA_FIXTURES).parent_path().parent_path() / "data"; }

const fs::path& shipped_files_dir() {
  struct Built {
    TempDir dir;
    fs::path path;
    Built() : path(dir.path()) { app::build_shipped_data(data_sources_dir(), path); }
  };
  static const Built built;
  return built.path;
}

void copy_shipped_files(const fs::path& dir) {
  for (const std::string& name : app::shipped_files())
    fs::copy_file(shipped_files_dir() / name, dir / name, fs::copy_options::overwrite_existing);
}

}  // namespace test_support
