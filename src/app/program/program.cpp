// The dispatch table of the whole program: every menu option's entry function
// by name and the family prompt, put in force on the Session before ZUL runs.
#include "app/program/program.hpp"

#include <array>

#include "app/display/income_display.hpp"
#include "app/display/wealth_display.hpp"
#include "app/efile/batch.hpp"
#include "app/efile/direct.hpp"
#include "app/efile/wealth_batch.hpp"
#include "app/lists/lists.hpp"
#include "app/maint/maintenance.hpp"
#include "app/office/office.hpp"
#include "app/finish/finishing.hpp"
#include "app/income/section_menu.hpp"
#include "app/register/cover_page1.hpp"
#include "app/register/family_select.hpp"
#include "app/shell/startup.hpp"
#include "app/wealth/wealth_entry.hpp"

namespace app {

namespace {

// The entry functions of the menu options, by name. A subsystem whose screens
// are built puts its function here in place of nullptr.
constexpr std::array<EntryPoint, 13> kEntryPoints{{
    // main menu
    {"ENTRAIMP", efile::ENTRAIMP},
    {"ENTIMPPA", efile::ENTIMPPA},
    {"ENTRALIS", lists::ENTRALIS},
    {"ENTRAMAN", maint::ENTRAMAN},
    {"ENTRADES", office::ENTRADES},
    // family prompt and family menu
    {"ENTRACAR", ENTRACAR},
    {"ENTRAREN", income::ENTRAREN},
    {"ENTRAPAT", wealth::ENTRAPAT},
    {"ENTRAACA", finish::ENTRAACA},
    {"ENTRAVIS", display::ENTRAVIS},
    {"ENTVISPA", display::ENTVISPA},
    {"ENTESTAD", lists::ENTESTAD},
    {"IMPRDIRE", efile::IMPRDIRE},
}};

const Dispatch kDispatch{kEntryPoints, {"F_RENTA", F_RENTA}};

}  // namespace

const Dispatch& program_dispatch() { return kDispatch; }

std::span<const EntryPoint> entry_points() { return kDispatch.entries; }

const EntryPoint* find_entry_point(std::string_view name) { return find_entry(kDispatch, name); }

const PromptPoint& family_prompt() { return kDispatch.family_prompt; }

int run_program(Session& s, std::string* detail) {
  s.dispatch = &kDispatch;
  return ZUL(s, detail);
}

}  // namespace app
