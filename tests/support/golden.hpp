// Golden files: an output kept byte for byte under tests/app/<area>/golden/ and
// compared with what a test produces. With QUIRMEDA_UPDATE_GOLDEN=1 the test
// writes the golden file instead (to be read before it is committed); on a
// difference, this run's output is left beside the test binary and the first
// differing byte is named.
//
//   test_support::expect_golden("efile", "joint.REN", bytes);
//
// Needs the test target's QUIRMEDA_FIXTURES and QUIRMEDA_TEST_BINARY_DIR definitions.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace test_support {

inline std::filesystem::path golden_dir(const std::string& area) {
  return std::filesystem::path(QUIRMEDA_FIXTURES).parent_path() / "app" / area / "golden";
}

inline bool updating_golden() {
  const char* v = std::getenv("QUIRMEDA_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

// `produced` against the golden file `name` of `area`; rewrites it when updating.
inline void expect_golden(const std::string& area, const std::string& name, const std::string& produced) {
  namespace fs = std::filesystem;
  const fs::path dir = golden_dir(area);
  const fs::path golden = dir / name;
  if (updating_golden()) {
    fs::create_directories(dir);
    write_bytes(golden.string(), produced);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " missing; run with QUIRMEDA_UPDATE_GOLDEN=1";
  const std::string expected = read_bytes(golden.string());
  if (produced == expected) return;
  const fs::path out = fs::path(QUIRMEDA_TEST_BINARY_DIR) / ("golden_" + name);
  write_bytes(out.string(), produced);
  std::size_t at = 0;
  while (at < produced.size() && at < expected.size() && produced[at] == expected[at]) ++at;
  ADD_FAILURE() << name << " differs from " << golden << " from byte " << at << "; this run's output is in " << out;
}

}  // namespace test_support
