// The program's shipped files (screen texts, rate table, table templates,
// settings template) for the tests: built once per test process from the
// sources in data/, as the build's own tool does, into a temporary folder
// removed when the process ends.
//
//   test_support::TempDir dir;
//   test_support::copy_shipped_files(dir.path());   // a fresh office's data folder
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// The sources of the shipped files: the project's data/ folder.
std::filesystem::path data_sources_dir();

// The folder holding the built shipped files (app::shipped_files() names them).
const std::filesystem::path& shipped_files_dir();

// Copies every shipped file into `dir`, replacing files of the same name.
void copy_shipped_files(const std::filesystem::path& dir);

// The records of the screen-text sources (data/rentexto*.txt) by key, in record
// order (code page 850 texts as stored); a problem in a source fails the test.
std::map<std::string, std::vector<std::string>> screen_text_pages();
// The same of one source of data/, `file` (e.g. "rentexto-j.txt").
std::map<std::string, std::vector<std::string>> screen_text_pages(const std::string& file);

}  // namespace test_support
