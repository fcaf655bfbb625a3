// Reads of a table or index file with as few system calls as it safely can.
//
// Where mappings are allowed (mapping_allowed(): a local file system, or the
// program's setting), a FileReader keeps two read-only shared mappings of its
// file: the first page, which holds the header's counters read on every access
// (record count, update counters), and one window that follows a reader moving
// through the file in order (a walk whose records lie near one another). Both
// show what the system's page cache holds, so other stations' writes on this
// machine are seen at once, as with a read call. Reads that jump about (random
// seeks) keep using read calls: a page fault on a fresh window costs more than
// the read call it saves.
//
// The window is one at a time, of kWindowBytes, so the pages of the file the
// process holds resident stay few however long the walk.
//
// read() returns false whenever it cannot serve the read from a mapping (not
// allowed, not mapped, the file cut under the mapping, or a table of file
// operations in force that wants every read to be a call, as the fault tests'
// tables do): the caller then reads with a read call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "xbase/sys/mapped_window.hpp"

namespace xb::sys {

class FileReader {
 public:
  static constexpr std::size_t kHeadBytes = 4096;
  static constexpr std::size_t kWindowBytes = std::size_t{1} << 21;  // 2 MB

  FileReader() = default;
  FileReader(FileReader&& other) noexcept { *this = std::move(other); }
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Decides for the open file `fd` (by the policy in force now) and maps its
  // first page when allowed. Never fails: without mappings every read is a call.
  void attach(int fd) noexcept;
  void detach() noexcept;
  bool mapping() const { return fd_ >= 0; }

  // Bytes of the first page (the header's counters).
  bool read_head(std::uint64_t offset, void* out, std::size_t size) const noexcept;
  // Bytes anywhere (records): from the window when it covers them; a window is
  // mapped where reads keep landing near one another.
  bool read(std::uint64_t offset, void* out, std::size_t size) noexcept;

 private:
  int fd_ = -1;
  MappedWindow head_;
  MappedWindow window_;
  std::uint64_t last_ = 0;  // offset of the last read() that missed the window
  int near_ = 0;            // how many missed reads in a row landed near the one before
};

}  // namespace xb::sys
