// The file operations of the runtime, in one replaceable table.
//
// Every open, read, write, flush, length change, rename, erase and lock of the
// tables, indexes and settings file goes through file_ops(): a table of function
// pointers that holds the system calls themselves, unless a test has put another
// table in their place for a while (FileOpsOverride) to make chosen calls fail
// the way a full disk, a read-only folder or a dying disk would.
//
// Each entry has the signature, return value and errno convention of the system
// call it stands for (open and the fcntl locks without their variadic tails).
// Reading the table is one atomic load; a call through it is one indirect call,
// with no lock or allocation, so the record and page reads stay as fast as the
// direct calls.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>

namespace xb::sys {

struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* data, std::size_t size, off_t offset);
  ssize_t (*pwrite)(int fd, const void* data, std::size_t size, off_t offset);
  int (*fsync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*flock)(int fd, int operation);
  // fcntl(fd, cmd, lock) for F_OFD_SETLK, F_OFD_SETLKW and F_OFD_GETLK.
  int (*lock)(int fd, int cmd, struct flock* lock);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  // Whether reads may be served from mappings of the files (FileReader) while
  // this table is in force, with no call at all: true for the system calls; a
  // table that fails or counts chosen reads wants every read to be a call.
  bool mapped_reads;
  // Whether an index lock may be kept past its operation (LingeringLock) while
  // this table is in force: true for the system calls; a table that fails chosen
  // calls wants each operation to take and let go of its own lock, so that the
  // calls an operation makes do not depend on how fast the one before it ran.
  bool keep_locks;
};

// The system calls.
const FileOps& system_file_ops() noexcept;

namespace detail {
extern std::atomic<const FileOps*> g_file_ops;
}

// The table in force now.
inline const FileOps& file_ops() noexcept { return *detail::g_file_ops.load(std::memory_order_acquire); }

// Puts `ops` in force until the object ends, then the table that was in force
// before. `ops` must outlive it. Overrides nest; end them in reverse order. Meant
// for tests: calls already running in other threads finish with the table they
// started with.
class FileOpsOverride {
 public:
  explicit FileOpsOverride(const FileOps& ops) noexcept
      : previous_(detail::g_file_ops.exchange(&ops, std::memory_order_acq_rel)) {}
  ~FileOpsOverride() { detail::g_file_ops.store(previous_, std::memory_order_release); }
  FileOpsOverride(const FileOpsOverride&) = delete;
  FileOpsOverride& operator=(const FileOpsOverride&) = delete;

 private:
  const FileOps* previous_;
};

}  // namespace xb::sys
