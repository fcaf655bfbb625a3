// The program-wide lists the checks walk, built by asking each subsystem for
// its screen layouts and record bindings, and check_bindings, which compares
// every bound field with the table layouts by name and type.
#include "app/program/registries.hpp"

#include "app/income/activity_import.hpp"
#include "app/income/datos_a.hpp"
#include "app/income/datos_b.hpp"
#include "app/income/datos_c.hpp"
#include "app/income/datos_d.hpp"
#include "app/income/datos_d4.hpp"
#include "app/income/datos_d5.hpp"
#include "app/income/datos_d6.hpp"
#include "app/income/datos_da.hpp"
#include "app/income/datos_e.hpp"
#include "app/income/datos_h.hpp"
#include "app/income/datos_j.hpp"
#include "app/income/datos_j4.hpp"
#include "app/income/datos_m.hpp"
#include "app/income/datos_od.hpp"
#include "app/income/section_menu.hpp"
#include "app/maint/settings_screen.hpp"
#include "app/office/office.hpp"
#include "app/register/register_screens.hpp"
#include "app/wealth/wealth_dc.hpp"
#include "app/wealth/wealth_entry.hpp"
#include "app/wealth/wealth_grid.hpp"
#include "xbase/num/strings.hpp"

namespace app {

std::vector<ScreenLayout> all_screen_layouts() {
  std::vector<ScreenLayout> all = register_screen_layouts();
  all.push_back(income::section_menu_layout());
  all.push_back(wealth::wealth_menu_layout());
  for (ScreenLayout& l : income::activity_import_layouts()) all.push_back(std::move(l));
  all.push_back(income::datos_a_layout());
  all.push_back(income::datos_b_layout());
  all.push_back(income::datos_c1_layout());
  all.push_back(income::datos_c2_layout());
  for (auto layouts :
       {income::datos_d_layouts, income::datos_d4_layouts, income::datos_d5_layouts, income::datos_d6_layouts,
        income::datos_e_layouts, income::datos_h_layouts, income::datos_j_layouts, income::datos_j4_layouts,
        income::datos_m_layouts, income::datos_od_layouts, income::datos_da_layouts})
    for (ScreenLayout& l : layouts()) all.push_back(std::move(l));
  for (auto layouts : {wealth::wealth_grid_layouts, wealth::wealth_dc_layouts, office::invoice_layouts})
    for (ScreenLayout& l : layouts()) all.push_back(std::move(l));
  all.push_back(office::letterhead_layout());
  all.push_back(maint::settings_screen_layout());
  return all;
}

std::vector<BindingFields> all_record_bindings() {
  std::vector<BindingFields> all = register_bindings();
  for (BindingFields& b : wealth::wealth_dc_bindings()) all.push_back(std::move(b));
  return all;
}

std::vector<std::string> check_bindings(const std::vector<BindingFields>& bindings,
                                        const std::vector<TableLayout>& tables) {
  std::vector<std::string> problems;
  for (const BindingFields& b : bindings) {
    const TableLayout* table = nullptr;
    for (const TableLayout& t : tables)
      if (t.table == b.table) table = &t;
    if (table == nullptr) {
      problems.push_back("binding " + b.name + ": no layout of table " + b.table);
      continue;
    }
    for (std::size_t i = 0; i < b.fields.size(); ++i) {
      const xb::FieldDesc* field = nullptr;
      for (const xb::FieldDesc& f : table->fields)
        if (xb::upper(f.name) == xb::upper(b.fields[i])) field = &f;
      if (field == nullptr) {
        problems.push_back("binding " + b.name + ": " + b.fields[i] + " is not a field of " + b.table);
      } else if (i < b.kinds.size() && field->type != b.kinds[i]) {
        problems.push_back("binding " + b.name + ": " + b.fields[i] + " is of type " + std::string(1, field->type) +
                           " in " + b.table + ", its variable needs " + std::string(1, b.kinds[i]));
      }
    }
  }
  return problems;
}

}  // namespace app
