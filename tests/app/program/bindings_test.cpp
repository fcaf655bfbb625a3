// The record bindings against the table layouts: what the build checks, and
// that the check catches a misspelt field and a wrong type.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/program/registries.hpp"
#include "support/shipped_files.hpp"

namespace {

// Builds the layouts of LISTA15 and RENTA15 from their shipped field-list sources, read as raw
// bytes. A parse problem fails the test, but the table's fields are still added.
std::vector<app::TableLayout> layouts() {
  std::vector<app::TableLayout> tables;
  for (const auto& [table, source] : {std::pair{"LISTA15", app::kLista15Source}, std::pair{"RENTA15", app::kRenta15Source}}) {
    std::ifstream in(test_support::data_sources_dir() / source, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<app::SourceProblem> problems;
    tables.push_back({table, app::parse_field_list(text.str(), source, problems).fields});
    EXPECT_TRUE(problems.empty());
  }
  return tables;
}

// check_bindings returns one message per mismatch, so an empty list means every binding agrees
// with its table.
TEST(RecordBindings, EveryBindingMatchesItsTable) {
  const std::vector<app::BindingFields> all = app::all_record_bindings();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(app::check_bindings(all, layouts()), std::vector<std::string>{});
}

TEST(RecordBindings, TheCheckNamesAMisspeltFieldAWrongTypeAndAnUnknownTable) {
  // Each entry is {table, binding name, fields, one type letter per field}. DECLANOM is a C field
  // and passes, so only the other two fields and the unknown LISTA14 produce messages.
  const std::vector<app::BindingFields> wrong = {
      {"LISTA15", "test", {"DECLANOM", "DECLANOMB", "DECLANUM"}, "CCC"},
      {"LISTA14", "old", {"DECLANOM"}, "C"},
  };
  // The messages come in the order of the bindings and, within a binding, of its fields.
  EXPECT_EQ(app::check_bindings(wrong, layouts()),
            (std::vector<std::string>{"binding test: DECLANOMB is not a field of LISTA15",
                                      "binding test: DECLANUM is of type N in LISTA15, its variable needs C",
                                      "binding old: no layout of table LISTA14"}));
}

}  // namespace
