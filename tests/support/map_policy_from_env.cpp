// Linked into every test program: QUIRMEDA_TEST_MAP_POLICY=never (or always)
// runs the tests with the tables and indexes read by read calls only (or through
// mappings whatever the file system), as the suite's second pass of the runtime
// tests does. Unset: the policy of the program, automatic.
#include <cstdlib>
#include <cstring>

#include "xbase/sys/mapped_window.hpp"

namespace {

const bool g_policy_set = [] {
  const char* p = std::getenv("QUIRMEDA_TEST_MAP_POLICY");
  if (p == nullptr) return false;
  if (std::strcmp(p, "never") == 0) xb::sys::set_map_policy(xb::sys::MapPolicy::never);
  if (std::strcmp(p, "always") == 0) xb::sys::set_map_policy(xb::sys::MapPolicy::always);
  return true;
}();

}  // namespace
