// Stations around one index file: a rebuild that keeps the write lock from
// before the table is read until the index is written (an open meanwhile waits
// for it and sees the whole index), a rebuild that died (the next opener is
// told to rebuild), and an index deleted while open (the update that wrote to
// it says so, after letting go of the lock).

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ntx_test_util.hpp"
#include "support/fault_injection.hpp"
#include "support/wait_for.hpp"

using namespace ntx_test;
using test_support::ChildEnd;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::run_in_child;
using test_support::wait_for;
using xb::NtxBuilder;
using xb::NtxError;
using xb::NtxIndex;
using xb::NtxOpenMode;

namespace {

const std::vector<Entry> kRebuilt = {{"  51A ", 4}, {"  71A ", 1}, {" 121A ", 2}};

NtxBuilder entries_of(const std::vector<Entry>& entries) {
  NtxBuilder b(6);
  for (const auto& [k, r] : entries) b.add(k, r);
  return b;
}

// Whether the kernel lists a lock request waiting on the file (/proc/locks: "->").
bool lock_waiter_on(const std::string& path) {
  const std::string inode = ":" + std::to_string(inode_of(path)) + " ";
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);) {
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// Station A rebuilds, taking the write lock before it reads the table; station B
// opens the index meanwhile (in a thread: its own description, its own locks).
// B's open waits for the lock (the kernel lists it waiting) and then reads the
// complete new index. Both ways of holding the lock across the rebuild.
TEST(NtxRebuild, AnOpenDuringARebuildWaitsAndSeesTheWholeIndex) {
  struct Way {
    const char* what;
    bool begin_rebuild;  // else a write hold on an open index
  } ways[] = {{"begin_rebuild, then rebuild", true}, {"a write hold, then rebuild", false}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    TempDir dir;
    const std::string path = dir / "RENTA15.NDX";
    build(path, kRenta, kThreeItems);
    std::optional<NtxIndex> a;
    std::optional<NtxIndex::Hold> hold;
    if (way.begin_rebuild) {
      a.emplace(NtxIndex::begin_rebuild(path, NtxOpenMode::shared, kRenta));
    } else {
      a.emplace(NtxIndex::open(path, NtxOpenMode::shared, kRenta));
      hold.emplace(a->hold_write());
    }
    std::atomic<bool> opened{false};
    std::vector<Entry> seen_by_b;
    std::string b_error;
    std::thread b([&] {
      try {
        NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
        opened = true;
        seen_by_b = walk(ix);
      } catch (const std::exception& e) {
        b_error = e.what();
        opened = true;
      }
    });
    const bool waiting = wait_for([&] { return lock_waiter_on(path); });
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(opened);
    NtxBuilder entries = entries_of(kRebuilt);
    a->rebuild(entries);
    if (hold) {
      // The caller's hold keeps the lock past the rebuild: B still waits.
      EXPECT_EQ(lock_held(path, F_RDLCK), F_WRLCK);
      EXPECT_FALSE(opened);
      hold.reset();
    }
    b.join();
    EXPECT_EQ(b_error, "");
    EXPECT_EQ(seen_by_b, kRebuilt);
    EXPECT_EQ(walk(*a), kRebuilt);
  }
}

// begin_rebuild over a file never cuts it first and keeps its inode; until
// rebuild() the object does nothing else. A rebuild that ends early (the object
// dropped, or the process killed at any write) leaves the lock free and a file
// that the next opener is told to rebuild, or the old index untouched.
TEST(NtxRebuild, ARebuildThatDiesLeavesAFileToRebuild) {
  TempDir dir;
  const std::string path = dir / "RENTA15.NDX";
  build(path, kRenta, kThreeItems);
  const Bytes old = read_file(path);
  const auto inode = inode_of(path);
  const auto expect_unfinished = [&] {
    NtxError::Kind kind = NtxError::Kind::usage;
    const std::string message = error_of([&] { NtxIndex::open(path, NtxOpenMode::shared, kRenta); }, &kind);
    EXPECT_EQ(kind, NtxError::Kind::needs_rebuild) << message;
    EXPECT_NE(message.find("being rebuilt and left unfinished; rebuild it"), std::string::npos) << message;
  };
  {
    NtxIndex a = NtxIndex::begin_rebuild(path, NtxOpenMode::shared, kRenta);
    EXPECT_EQ(inode_of(path), inode);
    const Bytes now = read_file(path);
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(Bytes(now.begin() + 1024, now.end()), Bytes(old.begin() + 1024, old.end()));
    EXPECT_EQ(now[4] | now[5] | now[6] | now[7], 0);  // root offset 0
    NtxError::Kind kind = NtxError::Kind::io;
    error_of([&] { a.seek("  71"); }, &kind);
    EXPECT_EQ(kind, NtxError::Kind::usage);
    error_of([&] { (void)a.hold_write(); }, &kind);
    EXPECT_EQ(kind, NtxError::Kind::usage);
    EXPECT_EQ(lock_held(path, F_RDLCK), F_WRLCK);
  }
  EXPECT_EQ(lock_held(path, F_WRLCK), F_UNLCK);
  expect_unfinished();
  {
    const std::string fresh = dir / "NEW.NDX";
    NtxIndex a = NtxIndex::begin_rebuild(fresh, NtxOpenMode::shared, kRenta);
  }
  {
    NtxError::Kind kind = NtxError::Kind::usage;
    const std::string message =
        error_of([&] { NtxIndex::open(dir / "NEW.NDX", NtxOpenMode::shared, kRenta); }, &kind);
    EXPECT_EQ(kind, NtxError::Kind::needs_rebuild);
    EXPECT_NE(message.find("being rebuilt and left unfinished"), std::string::npos) << message;
  }

  // Killed at each write of a whole rebuild.
  write_file(path, old);
  int writes = 0;
  {
    FaultInjector count({FileOp::write, 0});
    NtxIndex a = NtxIndex::begin_rebuild(path, NtxOpenMode::shared, kRenta);
    NtxBuilder entries = entries_of(kRebuilt);
    a.rebuild(entries);
    writes = count.calls(FileOp::write, "RENTA15.NDX");
  }
  {
    NtxIndex done = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
    EXPECT_EQ(walk(done), kRebuilt);
  }
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    write_file(path, old);
    const ChildEnd end = run_in_child([&] {
      FaultInjector crash({.op = FileOp::write, .nth = n, .path_suffix = "RENTA15.NDX", .crash = true});
      NtxIndex a = NtxIndex::begin_rebuild(path, NtxOpenMode::shared, kRenta);
      NtxBuilder entries = entries_of(kRebuilt);
      a.rebuild(entries);
    });
    ASSERT_TRUE(end.killed());
    if (n == 1) {
      EXPECT_EQ(read_file(path), old);
    } else {
      expect_unfinished();
    }
  }
}

// A station whose index file was deleted while it had it open: reads go on
// (no system call is added to them), and the first update that writes is told,
// after the lock is let go, also inside the caller's write hold. An update is
// one fstat; a read none.
TEST(NtxGone, AnUpdateOfADeletedIndexSaysSoAndLetsGoOfTheLock) {
  struct Case {
    const char* what;
    std::function<void(NtxIndex&)> update;
  };
  const std::vector<Case> cases = {
      {"insert", [](NtxIndex& ix) { ix.insert("  73C ", 4); }},
      {"remove", [](NtxIndex& ix) { ix.remove(" 121A ", 2); }},
      {"replace", [](NtxIndex& ix) { ix.replace("  71A ", "  51A ", 1); }},
      {"rebuild",
       [](NtxIndex& ix) {
         NtxBuilder entries = entries_of(kRebuilt);
         ix.rebuild(entries);
       }},
  };
  for (const Case& c : cases) {
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (held ? ", inside a write hold" : ""));
      TempDir dir;
      const std::string path = dir / "RENTA15.NDX";
      build(path, kRenta, kThreeItems);
      NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
      {
        FaultInjector count({FileOp::stat, 0});
        EXPECT_TRUE(ix.seek("  72B"));
        EXPECT_EQ(walk(ix), kThreeItems);
        EXPECT_EQ(count.calls(FileOp::stat), 0);
        ix.insert("  99  ", 9);
        EXPECT_EQ(count.calls(FileOp::stat), 1);
        EXPECT_TRUE(ix.remove("  99  ", 9));
      }
      const int watcher = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // the lock byte, after the name is gone
      ASSERT_EQ(::unlink(path.c_str()), 0);
      EXPECT_EQ(walk(ix), kThreeItems);
      std::optional<NtxIndex::Hold> hold;
      if (held) hold.emplace(ix.hold_write());
      NtxError::Kind kind = NtxError::Kind::usage;
      const std::string message = error_of([&] { c.update(ix); }, &kind);
      EXPECT_EQ(kind, NtxError::Kind::gone) << message;
      EXPECT_EQ(message, "index " + path + " was deleted while open; it must be opened again");
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 1000000000;
      fl.l_len = 1;
      ASSERT_EQ(::fcntl(watcher, F_OFD_GETLK, &fl), 0);
      EXPECT_EQ(fl.l_type, F_UNLCK);
      hold.reset();
      ::close(watcher);
    }
  }
}
