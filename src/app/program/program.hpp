// The whole program: the menus' dispatch table assembled from every subsystem
// (the shell knows none of them), and the run from start to end with it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/shell/menus.hpp"
#include "app/shell/session.hpp"

namespace app {

// Every entry function the menus call, by name, in the order of the menus, and
// the family prompt.
const Dispatch& program_dispatch();
std::span<const EntryPoint> entry_points();
// nullptr for a name the table does not hold.
const EntryPoint* find_entry_point(std::string_view name);
const PromptPoint& family_prompt();

// The program's run on `s` (ZUL) with the program's dispatch table.
int run_program(Session& s, std::string* detail = nullptr);

}  // namespace app
