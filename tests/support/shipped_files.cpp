// The shipped files built once per test process from the sources in data/,
// and the screen-text pages read from one source, for the tests.
#include "support/shipped_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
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

namespace {

// Adds the records of the screen-text source `file` to `pages`, by key.
void add_screen_text_pages(const fs::path& file, std::map<std::string, std::vector<std::string>>& pages) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<app::SourceProblem> problems;
  const app::ScreenTextSource source = app::parse_screen_texts(text.str(), file.filename().string(), problems);
  EXPECT_TRUE(problems.empty()) << file;
  for (const app::ScreenText& t : source.records) pages[t.clave].push_back(t.texto);
}

}  // namespace

std::map<std::string, std::vector<std::string>> screen_text_pages() {
  std::map<std::string, std::vector<std::string>> pages;
  for (const fs::path& file : app::screen_text_sources(data_sources_dir())) add_screen_text_pages(file, pages);
  return pages;
}

std::map<std::string, std::vector<std::string>> screen_text_pages(const std::string& file) {
  std::map<std::string, std::vector<std::string>> pages;
  add_screen_text_pages(data_sources_dir() / file, pages);
  return pages;
}

}  // namespace test_support
