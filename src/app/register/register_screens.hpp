// What the family register adds to the program-wide lists that the checks walk:
// its screens (cover pages, the person window for every kind of person, the
// family prompts) and its record bindings.
#pragma once

#include <vector>

#include "app/shell/record_binding.hpp"
#include "app/shell/screen_table.hpp"

namespace app {

std::vector<ScreenLayout> register_screen_layouts();
// Every record binding of the register (cover_bindings.hpp).
std::vector<BindingFields> register_bindings();

}  // namespace app
