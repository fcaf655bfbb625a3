// LingeringLock's takes and lets go, and the one keeper per process: a mutex,
// the list of locks kept past their operation, and a detached thread that
// sleeps until the first one's time ends and lets go of those no operation is
// using. A child process gets a keeper of its own at the fork.
#include "xbase/sys/lingering_lock.hpp"

#include <fcntl.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "xbase/sys/file_ops.hpp"

namespace xb::sys {

using Clock = std::chrono::steady_clock;

// Every field of every lock's state is guarded by the keeper's one mutex, held
// for a few instructions at a time (never while waiting for a lock).
struct LingeringLock::State {
  int fd = -1;
  off_t byte = 0;
  short held = F_UNLCK;
  bool in_use = false;          // an operation runs under it
  Clock::time_point taken{};    // when the lock was taken
  Clock::time_point gap_end{};  // until then, no keeping
};

namespace {

// The locks kept past their operation, and the thread that lets them go at the
// end of their time. Created once and never destroyed (the thread may outlive
// main); a child process starts with a keeper of its own.
struct Keeper {
  std::mutex mutex;
  std::condition_variable wake;
  struct Kept {
    LingeringLock::State* state;
    Clock::time_point until;
  };
  std::vector<Kept> kept;
  bool running = false;
  // The thread has started and waits: the station that started it waits for
  // this, so that no fork can copy the thread's start half done (a sanitizer's
  // allocator, for one, is not safe to copy in the middle of it).
  bool ready = false;
  std::condition_variable started;
};

Keeper* g_keeper = nullptr;
Keeper* g_left_by_fork = nullptr;  // a parent's keeper, still reachable in the child
std::once_flag g_keeper_once;

void unlock_with(int (*lock)(int, int, struct flock*), int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  (void)lock(fd, F_OFD_SETLK, &fl);
}

Keeper& keeper() {
  std::call_once(g_keeper_once, [] {
    g_keeper = new Keeper;  // NOLINT: never destroyed, see above
    ::pthread_atfork([] { g_keeper->mutex.lock(); }, [] { g_keeper->mutex.unlock(); },
                     [] {
                       // The child has no keeper thread and its own locks to keep.
                       g_left_by_fork = g_keeper;
                       g_keeper = new Keeper;  // NOLINT
                     });
  });
  return *g_keeper;
}

void forget(Keeper& k, const LingeringLock::State* s) {
  k.kept.erase(std::remove_if(k.kept.begin(), k.kept.end(), [&](const Keeper::Kept& e) { return e.state == s; }),
               k.kept.end());
}

// The keeper thread: sleeps until the first kept lock's time ends, lets go of
// those whose time has ended and that no operation uses.
void keep_watch(Keeper* k) {
  std::unique_lock<std::mutex> hold(k->mutex);
  k->ready = true;
  k->started.notify_all();
  for (;;) {
    if (k->kept.empty()) {
      k->wake.wait(hold);
      continue;
    }
    Clock::time_point first = k->kept.front().until;
    for (const Keeper::Kept& e : k->kept) first = std::min(first, e.until);
    const Clock::time_point now = Clock::now();
    if (now < first) {
      k->wake.wait_until(hold, first);
      continue;
    }
    for (std::size_t i = 0; i < k->kept.size();) {
      Keeper::Kept& e = k->kept[i];
      if (e.until > now) {
        ++i;
        continue;
      }
      LingeringLock::State* s = e.state;
      if (!s->in_use && s->held != F_UNLCK) {
        unlock_with(system_file_ops().lock, s->fd, s->byte);
        s->held = F_UNLCK;
      }
      k->kept.erase(k->kept.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace

LingeringLock::LingeringLock() : state_(std::make_unique<State>()) {}
LingeringLock::LingeringLock(LingeringLock&& other) noexcept : state_(std::move(other.state_)) {}
LingeringLock& LingeringLock::operator=(LingeringLock&& other) noexcept {
  if (this != &other) {
    unbind();
    state_ = std::move(other.state_);
  }
  return *this;
}
LingeringLock::~LingeringLock() { unbind(); }

void LingeringLock::bind(int fd, off_t byte) {
  unbind();
  if (!state_) state_ = std::make_unique<State>();
  state_->fd = fd;
  state_->byte = byte;
}

void LingeringLock::unbind() noexcept {
  if (!state_ || state_->fd < 0) return;
  release();
  state_->fd = -1;
}

int LingeringLock::take(short type, bool* kept) { return acquire(type, kept, F_OFD_SETLKW); }

int LingeringLock::try_take(short type, bool* kept) {
  const int error = acquire(type, kept, F_OFD_SETLK);
  return error == EACCES ? EWOULDBLOCK : error;
}

int LingeringLock::acquire(short type, bool* kept, int command) {
  State& s = *state_;
  Keeper& k = keeper();
  bool drop = false;
  {
    std::lock_guard<std::mutex> hold(k.mutex);
    s.in_use = true;
    if (s.held == F_WRLCK || (s.held == type && s.held != F_UNLCK)) {
      *kept = true;
      return 0;
    }
    drop = s.held != F_UNLCK;  // a read lock kept, a write lock wanted
    s.held = F_UNLCK;
    forget(k, &s);
  }
  *kept = false;
  const FileOps& ops = file_ops();
  if (drop) unlock_with(ops.lock, s.fd, s.byte);
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = s.byte;
  fl.l_len = 1;
  int error = 0;
  while (ops.lock(s.fd, command, &fl) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    break;
  }
  std::lock_guard<std::mutex> hold(k.mutex);
  if (error != 0) {
    s.in_use = false;
    return error;
  }
  s.held = type;
  s.taken = Clock::now();
  return 0;
}

void LingeringLock::done() noexcept {
  State& s = *state_;
  Keeper& k = keeper();
  const Clock::time_point now = Clock::now();
  bool wake = false;
  bool started = false;
  {
    std::lock_guard<std::mutex> hold(k.mutex);
    s.in_use = false;
    if (s.held == F_UNLCK) return;
    const Clock::time_point until = s.taken + kKeep;
    if (now >= until || now < s.gap_end || !file_ops().keep_locks) {
      if (now >= until) s.gap_end = now + kGap;
      unlock_with(file_ops().lock, s.fd, s.byte);
      s.held = F_UNLCK;
      forget(k, &s);
      return;
    }
    const bool listed =
        std::any_of(k.kept.begin(), k.kept.end(), [&](const Keeper::Kept& e) { return e.state == &s; });
    if (!listed) {
      if (!k.running) {
        try {
          std::thread(keep_watch, &k).detach();
          k.running = true;
          started = true;
        } catch (...) {  // no thread to let go of it later: let go now
          unlock_with(file_ops().lock, s.fd, s.byte);
          s.held = F_UNLCK;
          return;
        }
      }
      k.kept.push_back({&s, until});
      wake = true;
    }
  }
  if (wake) k.wake.notify_one();
  if (started) {
    std::unique_lock<std::mutex> hold(k.mutex);
    k.started.wait(hold, [&] { return k.ready; });
  }
}

void LingeringLock::let_go_of_kept() noexcept {
  Keeper& k = keeper();
  std::lock_guard<std::mutex> hold(k.mutex);
  const auto let_go = [](const Keeper::Kept& e) {
    LingeringLock::State* s = e.state;
    if (s->in_use) return false;  // its operation's done() decides
    if (s->held != F_UNLCK) unlock_with(file_ops().lock, s->fd, s->byte);
    s->held = F_UNLCK;
    return true;
  };
  k.kept.erase(std::remove_if(k.kept.begin(), k.kept.end(), let_go), k.kept.end());
}

void LingeringLock::release() noexcept {
  if (!state_) return;
  State& s = *state_;
  Keeper& k = keeper();
  std::lock_guard<std::mutex> hold(k.mutex);
  s.in_use = false;
  forget(k, &s);
  if (s.held == F_UNLCK) return;
  unlock_with(file_ops().lock, s.fd, s.byte);
  s.held = F_UNLCK;
}

}  // namespace xb::sys
