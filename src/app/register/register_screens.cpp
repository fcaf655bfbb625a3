// The register's part of the program-wide lists: the layouts of both cover
// pages, of the person window for every kind of person and of the family
// prompts.
#include "app/register/register_screens.hpp"

#include "app/register/cover_page1.hpp"
#include "app/register/cover_page2.hpp"
#include "app/register/family_select.hpp"
#include "app/register/person_popups.hpp"

namespace app {

std::vector<ScreenLayout> register_screen_layouts() {
  std::vector<ScreenLayout> all = {cover_page1_layout(), cover_page2_layout()};
  // The person window: the declarant, the spouse, the children, the other
  // relatives (an ascendant has no adoption date).
  all.push_back(person_window_layout(1, "DEC"));
  all.push_back(person_window_layout(2, "CON"));
  for (int p = 3; p <= 8; ++p) all.push_back(person_window_layout(p, "0"));
  for (int p = 9; p <= 12; ++p) {
    all.push_back(person_window_layout(p, "1"));
    all.push_back(person_window_layout(p, "5"));
  }
  for (ScreenLayout& l : family_prompt_layouts()) all.push_back(std::move(l));
  return all;
}

}  // namespace app
