// The order of the file operations of a replacement made durable: read from the
// log of a FaultInjector that counted the calls of an option.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_injection.hpp"

namespace app::test {

// Each work file of `renames` (work file, the file it replaces; names) flushed
// to disk before its rename over its file, and the folder `dir` flushed after
// the last of those renames, before anything more is written.
inline void expect_flushed_before_renamed(const std::vector<test_support::FaultInjector::Call>& calls,
                                          const std::vector<std::pair<std::string, std::string>>& renames,
                                          const std::string& dir) {
  using test_support::FileOp;
  const auto names = [](const std::string& path, const std::string& name) { return path.ends_with("/" + name); };
  std::size_t last_rename = 0;
  for (const auto& [work, target] : renames) {
    SCOPED_TRACE(work);
    std::optional<std::size_t> flushed, renamed;
    for (std::size_t i = 0; i < calls.size() && !renamed; ++i) {
      const test_support::FaultInjector::Call& c = calls[i];
      if (c.op == FileOp::fsync && names(c.path, work)) flushed = i;
      if (c.op == FileOp::rename && names(c.path, work) && names(c.other, target)) renamed = i;
    }
    ASSERT_TRUE(flushed.has_value());
    ASSERT_TRUE(renamed.has_value());
    EXPECT_LT(*flushed, *renamed);
    last_rename = std::max(last_rename, *renamed);
  }
  const std::string folder = std::filesystem::canonical(dir).string();
  const auto after = calls.begin() + static_cast<std::ptrdiff_t>(last_rename);
  const auto flushed = std::find_if(after, calls.end(), [&](const test_support::FaultInjector::Call& c) {
    return c.op == FileOp::fsync && c.path == folder;
  });
  const auto written = std::find_if(after, calls.end(), [](const test_support::FaultInjector::Call& c) {
    return c.op == FileOp::write;
  });
  EXPECT_TRUE(flushed != calls.end() && flushed < written)
      << "no flush of " << folder << " between the renames and the next write";
}

}  // namespace app::test
