// Read-only shared mappings of table and index files: the policy that allows
// them (the file system's type read with fstatfs, network ones refused), the
// windows themselves, and the copy out of a window under a SIGBUS handler that
// jumps back and reports "not there" when the file was cut under the mapping.
#include "xbase/sys/mapped_window.hpp"

#include <linux/magic.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace xb::sys {

namespace {

std::atomic<MapPolicy> g_policy{MapPolicy::automatic};

// File systems whose mappings are not kept in step with other machines' writes,
// or whose mapped reads may be served from a stale cache: network and cluster
// file systems, and user-space ones (sshfs and the like).
constexpr long kNetworkTypes[] = {
    NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, static_cast<long>(CIFS_SUPER_MAGIC), static_cast<long>(SMB2_SUPER_MAGIC),
    AFS_SUPER_MAGIC, AFS_FS_MAGIC,    CEPH_SUPER_MAGIC,                     CODA_SUPER_MAGIC,
    FUSE_SUPER_MAGIC, V9FS_MAGIC,     OCFS2_SUPER_MAGIC,
    0x01161970,  // GFS2
    0x0BD00BD0,  // Lustre
};

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// A read through a mapping of a file that was cut under it raises SIGBUS. The
// copy sets a jump point for its thread; the handler goes back there. A SIGBUS
// outside a guarded copy goes to the handler that was there before (by default:
// the process ends, as it would have).
// Volatile, with signal fences around the copy: the compiler must neither drop
// the store before the copy nor move the copy out from between the stores.
thread_local sigjmp_buf* volatile t_guard = nullptr;
struct sigaction g_previous {};
std::once_flag g_installed;

void on_sigbus(int sig, siginfo_t* info, void* context) {
  if (t_guard != nullptr) siglongjmp(*t_guard, 1);
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous.sa_handler == SIG_IGN) return;
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != nullptr) {
    g_previous.sa_handler(sig);
    return;
  }
  ::signal(SIGBUS, SIG_DFL);
  ::raise(SIGBUS);
}

void install_handler() {
  std::call_once(g_installed, [] {
    struct sigaction sa {};
    sa.sa_sigaction = on_sigbus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &g_previous);
  });
}

// The copy itself, apart so that nothing of the caller lives across the jump.
// The jump point keeps no signal mask (saving it would cost a system call per
// copy): the handler runs with SIGBUS unblocked (SA_NODEFER) and an empty mask
// of its own, so the mask after the jump is the one before the fault.
bool guarded_copy(const unsigned char* from, void* out, std::size_t size) noexcept {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    t_guard = nullptr;
    return false;
  }
  t_guard = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(out, from, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guard = nullptr;
  return true;
}

}  // namespace

void set_map_policy(MapPolicy policy) noexcept { g_policy.store(policy, std::memory_order_relaxed); }
MapPolicy map_policy() noexcept { return g_policy.load(std::memory_order_relaxed); }

bool local_file_system(int fd) noexcept {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  const long type = static_cast<long>(fs.f_type);
  for (long network : kNetworkTypes) {
    if (type == network) return false;
  }
  return true;
}

bool mapping_allowed(int fd) noexcept {
  switch (map_policy()) {
    case MapPolicy::always:
      return true;
    case MapPolicy::never:
      return false;
    case MapPolicy::automatic:
      break;
  }
  return local_file_system(fd);
}

MappedWindow::MappedWindow(MappedWindow&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      begin_(std::exchange(other.begin_, 0)),
      length_(std::exchange(other.length_, 0)) {}

MappedWindow& MappedWindow::operator=(MappedWindow&& other) noexcept {
  if (this != &other) {
    unmap();
    base_ = std::exchange(other.base_, nullptr);
    begin_ = std::exchange(other.begin_, 0);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

bool MappedWindow::map(int fd, std::uint64_t offset, std::size_t length, bool populate) noexcept {
  unmap();
  if (length == 0) return false;
  install_handler();
  const std::uint64_t page = page_size();
  const std::uint64_t first = offset / page * page;
  const std::uint64_t last = (offset + length + page - 1) / page * page;
  void* at = ::mmap(nullptr, static_cast<std::size_t>(last - first), PROT_READ, MAP_SHARED | (populate ? MAP_POPULATE : 0), fd,
                    static_cast<off_t>(first));
  if (at == MAP_FAILED) return false;
  base_ = static_cast<unsigned char*>(at);
  begin_ = first;
  length_ = static_cast<std::size_t>(last - first);
  return true;
}

void MappedWindow::unmap() noexcept {
  if (base_ != nullptr) ::munmap(base_, length_);
  base_ = nullptr;
  begin_ = 0;
  length_ = 0;
}

void MappedWindow::drop_resident() const noexcept {
  if (base_ != nullptr) ::madvise(base_, length_, MADV_DONTNEED);
}

bool MappedWindow::copy(std::uint64_t offset, void* out, std::size_t size) const noexcept {
  if (!covers(offset, size)) return false;
  return guarded_copy(base_ + (offset - begin_), out, size);
}

}  // namespace xb::sys
