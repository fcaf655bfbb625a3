// The program-wide lists the checks walk, gathered from every subsystem: the
// screen layouts (tests: inside 80 x 25, no two fields overlapping, the caption
// blank under every field) and the record bindings (the build: every bound field
// exists in its table's layout with the type its variable needs).
#pragma once

#include <string>
#include <vector>

#include "app/shell/record_binding.hpp"
#include "app/shell/screen_table.hpp"
#include "xbase/field_desc.hpp"

namespace app {

std::vector<ScreenLayout> all_screen_layouts();
std::vector<BindingFields> all_record_bindings();

// The problems of `bindings` against the layouts of the tables they name
// (table name -> its fields), one line each: "binding <name>: <field> ...".
struct TableLayout {
  std::string table;
  std::vector<xb::FieldDesc> fields;
};
std::vector<std::string> check_bindings(const std::vector<BindingFields>& bindings,
                                        const std::vector<TableLayout>& tables);

}  // namespace app
