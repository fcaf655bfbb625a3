// check_bindings: checks every record binding of the program (which working
// variable holds which field) against the layouts of the shipped tables, at
// build time, so that a misspelt field name or a wrong type fails the build
// instead of the first save.
//
//   check_bindings <data-folder>
//
// Reads lista15.fields and renta15.fields of the data folder. Prints one line
// per problem on stderr and exits with 1; 0 when every binding is right; 2 for
// wrong arguments or an unreadable layout.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/program/registries.hpp"

namespace {

bool read_layout(const std::string& path, const std::string& table, std::vector<app::TableLayout>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "check_bindings: cannot read " << path << "\n";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<app::SourceProblem> problems;
  app::FieldList list = app::parse_field_list(text.str(), path, problems);
  for (const app::SourceProblem& p : problems) std::cerr << p.file << ":" << p.line << ": " << p.message << "\n";
  if (!problems.empty()) return false;
  out.push_back({table, std::move(list.fields)});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: check_bindings <data-folder>\n";
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<app::TableLayout> tables;
  if (!read_layout(dir + "/" + app::kLista15Source, "LISTA15", tables) ||
      !read_layout(dir + "/" + app::kRenta15Source, "RENTA15", tables))
    return 2;
  const std::vector<std::string> problems = app::check_bindings(app::all_record_bindings(), tables);
  for (const std::string& p : problems) std::cerr << "check_bindings: " << p << "\n";
  return problems.empty() ? 0 : 1;
}
