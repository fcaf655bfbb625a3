/*
 * Key scripts built from a family number: its digits and {Enter}, with option 1 first to open the
 * family.
 */
#include "support/key_scripts.hpp"

namespace test_support::keys {

std::string family_number(long number) { return std::to_string(number) + "{Enter}"; }

std::string open_family(long number) { return "1" + family_number(number); }

}  // namespace test_support::keys
