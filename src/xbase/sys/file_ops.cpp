// The system calls behind file_ops().
#include "xbase/sys/file_ops.hpp"

#include <sys/file.h>
#include <unistd.h>

namespace xb::sys {

namespace {

// open and fcntl are variadic: fixed-argument forms for the table.
int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int system_lock(int fd, int cmd, struct flock* lock) { return ::fcntl(fd, cmd, lock); }
int system_fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int system_stat(const char* path, struct stat* st) { return ::stat(path, st); }

constexpr FileOps kSystem = {
    system_open, ::close,  ::pread,  ::pwrite,    ::fsync,      ::ftruncate,
    ::rename,    ::unlink, ::flock,  system_lock, system_fstat, system_stat,
    true,        true,
};

}  // namespace

const FileOps& system_file_ops() noexcept { return kSystem; }

namespace detail {
std::atomic<const FileOps*> g_file_ops{&kSystem};
}

}  // namespace xb::sys
