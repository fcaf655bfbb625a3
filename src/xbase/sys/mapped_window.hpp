// Reading files through read-only shared mappings, where that is safe.
//
// On a local file system every process of the machine sees the same page cache,
// so a shared read-only mapping shows other stations' writes (made with pwrite)
// as soon as they are made: records and index pages can be read from it with no
// system call. On a network file system (NFS, SMB/CIFS, ...) mapped pages and
// other machines' writes are not kept in step: there the files are read with
// read calls. mapping_allowed() decides per file from the file system type, and
// the program's setting can force either way (set_map_policy).
//
// A mapping shows a file as long as the file; when another program cuts the file
// while a station reads through its window, the read would end the process with
// SIGBUS. MappedWindow::copy() catches that fault and reports it as "not there",
// so that the caller falls back to a read call and sees what the file holds now.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xb::sys {

enum class MapPolicy {
  automatic,  // mappings on local file systems, read calls on network ones
  always,
  never,
};

// The policy in force for files opened from now on (automatic by default).
void set_map_policy(MapPolicy policy) noexcept;
MapPolicy map_policy() noexcept;

// Whether the file system that holds `fd` is one whose mappings other processes'
// writes keep in step (a local one), by its type.
bool local_file_system(int fd) noexcept;
// Whether files like `fd` are to be read through mappings now: the policy, and
// for `automatic` the file system's type.
bool mapping_allowed(int fd) noexcept;

// One read-only shared mapping of a part of a file (a window), page-aligned.
class MappedWindow {
 public:
  MappedWindow() = default;
  MappedWindow(MappedWindow&& other) noexcept;
  MappedWindow& operator=(MappedWindow&& other) noexcept;
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;
  ~MappedWindow() { unmap(); }

  // Maps bytes [offset, offset + length) of `fd` (rounded out to whole pages);
  // false (and no window) when the system refuses. `populate`: the pages the
  // file holds are mapped at once, in one call, rather than at their first read.
  bool map(int fd, std::uint64_t offset, std::size_t length, bool populate = false) noexcept;
  void unmap() noexcept;
  bool mapped() const { return base_ != nullptr; }
  std::uint64_t begin() const { return begin_; }
  std::uint64_t end() const { return begin_ + length_; }
  bool covers(std::uint64_t offset, std::size_t size) const {
    return base_ != nullptr && offset >= begin_ && offset + size <= begin_ + length_;
  }

  // Copies file bytes [offset, offset + size), which the window must cover, into
  // `out`. False when the file no longer holds them (cut since it was mapped):
  // the fault is caught, nothing is reported by the system.
  bool copy(std::uint64_t offset, void* out, std::size_t size) const noexcept;
  // Lets the window's pages go from this process's resident memory (the file's
  // pages stay in the system's cache): a long walk through a big file then keeps
  // few pages resident.
  void drop_resident() const noexcept;

 private:
  unsigned char* base_ = nullptr;
  std::uint64_t begin_ = 0;
  std::size_t length_ = 0;
};

}  // namespace xb::sys
