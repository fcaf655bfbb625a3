// Key scripts the scenario tests type again and again, in the scripted
// backend's syntax (console/scripted_backend.hpp), named after what they do in
// the program. Compose them with the keys of the scenario:
//
//   st.type(keys::kTitleToMainMenu + keys::open_family(7) + "..." + keys::kLeaveFamilyAndProgram);
#pragma once

#include <string>

namespace test_support::keys {

// Any key at the title screen's wait leads to the main menu.
inline const std::string kTitleToMainMenu = "{Enter}";

// At the family prompt: the family of that number.
std::string family_number(long number);

// From the main menu: option 1 (preparing returns), then the family of that number.
std::string open_family(long number);

// "-" in the family menu releases the family and goes back to the family prompt.
inline const std::string kLeaveFamilyMenu = "-";
// "-" at the family prompt goes back to the main menu.
inline const std::string kLeaveFamilyPrompt = "-";
// "-" in the main menu asks "¿ SEGURO ?", "+" confirms: the program ends.
inline const std::string kLeaveProgram = "-+";
// From the family menu to the end of the program.
inline const std::string kLeaveFamilyAndProgram = kLeaveFamilyMenu + kLeaveFamilyPrompt + kLeaveProgram;

}  // namespace test_support::keys
