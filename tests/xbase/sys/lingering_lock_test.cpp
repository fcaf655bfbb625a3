// The index lock kept past its operation: kept for the operations that follow,
// let go by the runtime's thread when nothing follows, taken per operation for a
// while after a long keep, let go at once when asked; a write lock kept serves a
// read; a child process keeps and lets go of its own.
#include "xbase/sys/lingering_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_for.hpp"

using test_support::TempDir;
using test_support::wait_for;
using xb::sys::LingeringLock;

namespace {

constexpr off_t kByte = 1000000000;

// The lock another description would meet on the byte (F_UNLCK: none).
short held_on(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kByte;
  fl.l_len = 1;
  const int r = ::fcntl(fd, F_OFD_GETLK, &fl);
  ::close(fd);
  return r == 0 ? fl.l_type : -1;
}

using Clock = std::chrono::steady_clock;

// The lock byte of a fresh file. The runtime's thread is started first (by a
// keep that it ends), so that the times below are the lock's, not the thread's start.
struct Locked {
  TempDir dir;
  std::string path = dir / "A.NDX";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  LingeringLock lock;
  Locked() {
    lock.bind(fd, kByte);
    bool kept = false;
    EXPECT_EQ(lock.take(F_RDLCK, &kept), 0);
    lock.done();
    EXPECT_TRUE(wait_for([&] { return held_on(path) == F_UNLCK; }));
  }
  ~Locked() {
    lock.unbind();
    ::close(fd);
  }
};

// Whether less than the keep's time has passed since `t` (else, on a busy
// machine, the keep may have run out and the check says nothing).
bool within_keep(Clock::time_point t) { return Clock::now() - t < LingeringLock::kKeep; }

}  // namespace

TEST(LingeringLock, KeptForTheNextOperationsAndLetGoWhenNothingFollows) {
  Locked l;
  bool kept = true;
  const auto before = Clock::now();
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  EXPECT_FALSE(kept);
  l.lock.done();
  const short seen = held_on(l.path);
  if (within_keep(before)) {
    EXPECT_EQ(seen, F_RDLCK);  // kept past the operation ...
  }
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  if (within_keep(before)) {
    EXPECT_TRUE(kept);  // ... and found kept by the next one
  }
  l.lock.done();
  // Nothing follows: the runtime's thread lets it go.
  EXPECT_TRUE(wait_for([&] { return held_on(l.path) == F_UNLCK; }));
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  EXPECT_FALSE(kept);
  l.lock.release();
  EXPECT_EQ(held_on(l.path), F_UNLCK);
}

TEST(LingeringLock, AWriteLockKeptServesAReadAndAReadLockKeptGivesWayToAWrite) {
  Locked l;
  bool kept = false;
  const auto before = Clock::now();
  ASSERT_EQ(l.lock.take(F_WRLCK, &kept), 0);
  l.lock.done();
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  const short seen = held_on(l.path);
  if (within_keep(before)) {
    EXPECT_TRUE(kept);
    EXPECT_EQ(seen, F_WRLCK);  // the write lock serves the read
  }
  l.lock.release();
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  l.lock.done();
  ASSERT_EQ(l.lock.take(F_WRLCK, &kept), 0);
  EXPECT_FALSE(kept);  // a new lock: another station may have written in between
  EXPECT_EQ(held_on(l.path), F_WRLCK);
  l.lock.done();
}

// After a keep has run its time, the operations of the next kGap take and let go
// of the lock each, so that a station waiting for it gets its turn.
TEST(LingeringLock, AfterALongKeepTheLockIsTakenPerOperationForAWhile) {
  Locked l;
  bool kept = false;
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  std::this_thread::sleep_for(LingeringLock::kKeep + std::chrono::microseconds(200));
  const auto ended = std::chrono::steady_clock::now();
  l.lock.done();  // its time is over: let go
  EXPECT_EQ(held_on(l.path), F_UNLCK);
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  EXPECT_FALSE(kept);
  l.lock.done();
  if (std::chrono::steady_clock::now() - ended < LingeringLock::kGap) {
    EXPECT_EQ(held_on(l.path), F_UNLCK);  // within the gap: not kept
  }
}

TEST(LingeringLock, AnotherStationWaitingForTheLockGetsItWhileTheFirstKeepsWorking) {
  Locked l;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    const int fd = ::open(l.path.c_str(), O_RDWR | O_CLOEXEC);
    LingeringLock other;
    other.bind(fd, kByte);
    for (int i = 0; i < 50; ++i) {
      bool kept = false;
      ASSERT_EQ(other.take(F_WRLCK, &kept), 0);
      other.release();
    }
    other.unbind();
    ::close(fd);
    done = true;
  });
  // This station keeps reading, one short operation after another, until the writer is through.
  const bool through = wait_for([&] {
    for (int i = 0; i < 100; ++i) {
      bool kept = false;
      EXPECT_EQ(l.lock.take(F_RDLCK, &kept), 0);
      l.lock.done();
    }
    return done.load();
  });
  EXPECT_TRUE(through);
  writer.join();
}

TEST(LingeringLock, AChildProcessLetsGoOfItsOwn) {
  Locked l;
  bool kept = false;
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  l.lock.done();  // kept in the parent when the child starts
  const test_support::ChildEnd end = test_support::run_in_child([&] {
    TempDir dir;
    const std::string path = dir / "B.NDX";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    LingeringLock mine;
    mine.bind(fd, kByte);
    bool k = false;
    if (mine.take(F_WRLCK, &k) != 0) throw std::runtime_error("no lock");
    mine.done();
    if (!wait_for([&] { return held_on(path) == F_UNLCK; })) throw std::runtime_error("kept for ever");
  });
  EXPECT_TRUE(end.returned());
  EXPECT_TRUE(wait_for([&] { return held_on(l.path) == F_UNLCK; }));
}

// One try instead of a wait: refused while another description holds the lock
// (also one kept past its operation), with nothing held afterwards; granted
// once the holder lets go, or once the process lets go of the locks it keeps.
TEST(LingeringLock, ATryIsRefusedWhileAnotherDescriptionHoldsTheLock) {
  Locked l;
  const int other_fd = ::open(l.path.c_str(), O_RDWR | O_CLOEXEC);
  LingeringLock other;
  other.bind(other_fd, kByte);
  bool kept = false;

  // The keep runs from the take: the time is read before it.
  const auto before = Clock::now();
  ASSERT_EQ(l.lock.take(F_RDLCK, &kept), 0);
  EXPECT_EQ(other.try_take(F_WRLCK, &kept), EWOULDBLOCK);
  EXPECT_EQ(other.try_take(F_RDLCK, &kept), 0);  // readers share
  other.done();
  other.release();

  // Kept past the operation: still refused, until the keeps are let go of.
  l.lock.done();
  const int refused = other.try_take(F_WRLCK, &kept);
  if (within_keep(before)) {
    EXPECT_EQ(refused, EWOULDBLOCK);
  }
  if (refused == 0) other.release();  // the keep had run out already
  LingeringLock::let_go_of_kept();
  EXPECT_EQ(held_on(l.path), F_UNLCK);
  ASSERT_EQ(other.try_take(F_WRLCK, &kept), 0);
  EXPECT_FALSE(kept);
  EXPECT_EQ(l.lock.try_take(F_RDLCK, &kept), EWOULDBLOCK);
  other.release();
  EXPECT_EQ(l.lock.try_take(F_RDLCK, &kept), 0);
  l.lock.release();
  other.unbind();
  ::close(other_fd);
}
