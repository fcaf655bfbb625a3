// The system calls behind file_ops().
#include "xbase/sys/file_ops.hpp"

#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace xb::sys {

namespace {

// open and fcntl are variadic: fixed-argument forms for the table.
int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int system_lock(int fd, int cmd, struct flock* lock) { return ::fcntl(fd, cmd, lock); }
int system_fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int system_stat(const char* path, struct stat* st) { return ::stat(path, st); }
int system_write_back(int fd, off_t offset, off_t length) {
  return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

constexpr FileOps kSystem = {
    system_open, ::close,  ::pread, ::pwrite,    ::fsync,      system_write_back, ::ftruncate,
    ::rename,    ::unlink, ::link,  ::flock,     system_lock,  system_fstat,
    system_stat, true,     true,
};

}  // namespace

const FileOps& system_file_ops() noexcept { return kSystem; }

namespace detail {
std::atomic<const FileOps*> g_file_ops{&kSystem};
}

int sync_folder(const char* folder) noexcept {
  const FileOps& ops = file_ops();
  const int fd = ops.open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int error = ops.fsync(fd) == 0 ? 0 : errno;
  ops.close(fd);
  return error;
}

int flush_folder(const char* folder) noexcept {
  const int error = sync_folder(folder);
  return error == EINVAL || error == EROFS ? 0 : error;
}

namespace {

// The descriptors handed over and not closed yet. A counter without a mutex, so
// that a child process forked while closes were under way can start again from
// none (the threads that would close them are not in the child; its copies of
// the descriptors go with it).
std::atomic<int> g_closing{0};

void forget_closes_in_child() noexcept { g_closing.store(0); }

}  // namespace

void close_in_background(int fd) noexcept {
  static const bool fork_handled = ::pthread_atfork(nullptr, nullptr, forget_closes_in_child) == 0;
  (void)fork_handled;
  g_closing.fetch_add(1);
  const auto close_one = [fd] {
    file_ops().close(fd);
    if (g_closing.fetch_sub(1) == 1) g_closing.notify_all();
  };
  try {
    std::thread(close_one).detach();
  } catch (...) {  // no thread to be had: closed here, before going on
    close_one();
  }
}

void wait_for_background_closes() noexcept {
  for (int n = g_closing.load(); n > 0; n = g_closing.load()) g_closing.wait(n);
}

}  // namespace xb::sys
