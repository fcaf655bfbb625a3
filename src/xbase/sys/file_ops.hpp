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
  // Starts writing the file's changed pages in [offset, offset + length) out to
  // the disk without waiting for them (length 0: to the end of the file), as
  // sync_file_range(SYNC_FILE_RANGE_WRITE) does: a later fsync then has less left
  // to wait for. It promises nothing about what is on disk.
  int (*write_back)(int fd, off_t offset, off_t length);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  // A second name `to` for the file `from`, refused (EEXIST) when `to` exists:
  // a file brought into the folder whole under a name nobody else may hold.
  int (*link)(const char* from, const char* to);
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

// Flushes the folder `folder` to disk (its entries: what a rename or an erase in
// it changed), through the table in force: an open of the folder, fsync, close.
// Returns 0, or the errno of the call that failed.
int sync_folder(const char* folder) noexcept;
// The same, but a folder that cannot be flushed by its nature (a read-only or
// special file system: EINVAL, EROFS) counts as flushed: 0 then too.
int flush_folder(const char* folder) noexcept;

// Closes `fd` on a thread of its own, through the table in force then, and
// returns at once; the close's failure is not reported. For a descriptor whose
// last close is slow and whose outcome nobody needs: the close of a file renamed
// over or erased frees its disk space and its cached pages, tenths of a second
// for a table of a season's items. Closed in the calling thread when no thread
// can be started.
void close_in_background(int fd) noexcept;

// Returns once every descriptor handed to close_in_background() is closed.
void wait_for_background_closes() noexcept;

// Puts `ops` in force until the object ends, then the table that was in force
// before. `ops` must outlive it. Overrides nest; end them in reverse order. Meant
// for tests: calls already running in other threads finish with the table they
// started with. The closes in the background end before the table changes, both
// ways, so that each of them meets the table in force when it was handed over.
class FileOpsOverride {
 public:
  explicit FileOpsOverride(const FileOps& ops) noexcept : previous_(put_in_force(ops)) {}
  ~FileOpsOverride() {
    wait_for_background_closes();
    detail::g_file_ops.store(previous_, std::memory_order_release);
  }
  FileOpsOverride(const FileOpsOverride&) = delete;
  FileOpsOverride& operator=(const FileOpsOverride&) = delete;

 private:
  static const FileOps* put_in_force(const FileOps& ops) noexcept {
    wait_for_background_closes();
    return detail::g_file_ops.exchange(&ops, std::memory_order_acq_rel);
  }
  const FileOps* previous_;
};

}  // namespace xb::sys
