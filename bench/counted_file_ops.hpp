// Counting the runtime's system calls without tracing the process: a table of
// file operations (xb::sys::FileOps) whose entries count each call and pass it on
// to the system calls, put in force for a while. Only what goes through the
// runtime's table is counted: every open, read, write, flush, length change,
// rename, erase, lock and stat of the tables, indexes and journal; calls made
// elsewhere (the clock, memory allocation) are not.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "xbase/sys/file_ops.hpp"

namespace bench {

// The entries of xb::sys::FileOps, in their order. `lock` is fcntl with the
// open-file-description lock commands.
inline constexpr std::array<const char*, 13> kFileOpNames = {
    "open",   "close", "pread", "pwrite", "fsync", "sync_file_range", "ftruncate",
    "rename", "unlink", "flock", "fcntl", "fstat", "stat"};

struct FileOpCounts {
  std::array<std::uint64_t, kFileOpNames.size()> calls{};

  std::uint64_t total() const;
  FileOpCounts& operator+=(const FileOpCounts& other);
};

// Puts the counting table in force, counting from zero, until the object ends.
// One at a time (the counts are the process's).
class CountedFileOps {
 public:
  CountedFileOps();
  ~CountedFileOps();
  CountedFileOps(const CountedFileOps&) = delete;
  CountedFileOps& operator=(const CountedFileOps&) = delete;
  // The calls counted so far.
  FileOpCounts counts() const;

 private:
  std::optional<xb::sys::FileOpsOverride> override_;
};

}  // namespace bench
