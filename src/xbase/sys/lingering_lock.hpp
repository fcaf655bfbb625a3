// The index lock of a station, kept a little past the operation that took it.
//
// A station that walks or seeks through an index takes the index's lock byte
// (an open-file-description lock) for every move, and each take and release is a
// system call. A LingeringLock keeps the lock it took for an operation after the
// operation ends, for the operations that follow right after, up to kKeep from
// when it was taken; then it lets it go and takes it per operation again for
// kGap, so that another station waiting for the lock gets its turn as it does
// between single operations. A lock kept while the station does nothing else
// (the user looks at the screen) is let go by a thread of the runtime at the end
// of its kKeep. Other stations therefore wait at most kKeep longer for a lock
// than they would wait for the operation itself.
//
// While a lock is kept nobody else can have written what it guards: take() says
// so, and the caller need not look for other stations' changes.
//
// Lock calls go through the table of file operations in force (file_ops()),
// except the letting go by the runtime's thread, which calls the system itself.
// A table that keeps no locks (FileOps::keep_locks false, the fault injection
// of the tests) has every operation let go of its lock when it ends.
#pragma once

#include <chrono>
#include <memory>

#include <sys/types.h>

namespace xb::sys {

class LingeringLock {
 public:
  static constexpr std::chrono::microseconds kKeep{1000};
  static constexpr std::chrono::microseconds kGap{100};

  LingeringLock();
  LingeringLock(LingeringLock&&) noexcept;
  LingeringLock& operator=(LingeringLock&&) noexcept;
  LingeringLock(const LingeringLock&) = delete;
  LingeringLock& operator=(const LingeringLock&) = delete;
  ~LingeringLock();

  // The lock byte `byte` of the open file `fd` (no lock taken yet).
  void bind(int fd, off_t byte);
  // Lets go of any lock and forgets the file (before the descriptor is closed).
  void unbind() noexcept;

  // For an operation: the lock of `type` (F_RDLCK or F_WRLCK; a kept write lock
  // serves a read), waiting for it. Returns 0, with *kept set when the lock was
  // held without a break since the last operation ended; or the errno of the
  // failed lock call, with no lock held.
  int take(short type, bool* kept);
  // take() with one try instead of a wait: EWOULDBLOCK, with no lock held, while
  // another open file description holds a lock that conflicts.
  int try_take(short type, bool* kept);
  // The operation ended: the lock is kept (see above) or let go.
  void done() noexcept;
  // Lets go of the lock now.
  void release() noexcept;

  // Lets go now of every lock of this process kept past its operation (none that
  // an operation or a hold is using), as the runtime's thread does at the end of
  // their time: for a station about to try a lock of a file that it also has
  // open through another description, which its own kept lock would refuse.
  static void let_go_of_kept() noexcept;

  struct State;  // lingering_lock.cpp

 private:
  int acquire(short type, bool* kept, int command);

  std::unique_ptr<State> state_;
};

}  // namespace xb::sys
