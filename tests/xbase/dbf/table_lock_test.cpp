// Locks and opening modes: two Table objects in one process, and child processes
// standing for other workstations (including one using classic POSIX locks, as
// other xBase programs do).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <set>

#include "dbf_test_support.hpp"
#include "support/fault_injection.hpp"
#include "xbase/dbf/table.hpp"

namespace xb {
namespace {

using dbf_test::Station;
using dbf_test::TempDir;
using dbf_test::read_bytes;
using dbf_test::write_bytes;

// The lock type another descriptor would meet at `offset` (F_UNLCK when free),
// asked with a classic POSIX lock test from a separate process's point of view.
short lock_at(int fd, std::int64_t offset, short type = F_WRLCK) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return -1;
  return fl.l_type;
}

class TableLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "SAMPLE.DBF";
    write_bytes(path_, dbf_test::sample_table());
  }
  Table shared() { return Table::open(path_, OpenMode::shared); }
  TempDir dir_;
  std::string path_;
};

TEST_F(TableLocks, TwoTablesInOneProcessConflictLikeTwoStations) {
  Table a = shared();
  Table b = shared();
  ASSERT_TRUE(a.lock_record(2));
  EXPECT_FALSE(b.lock_record(2));
  EXPECT_TRUE(b.lock_record(3));
  EXPECT_FALSE(a.lock_record(3));  // and a lost record 2 by trying
  EXPECT_FALSE(a.has_record_lock(2));
  EXPECT_TRUE(b.lock_record(2));   // a's second lock released the first
  EXPECT_FALSE(b.has_record_lock(3));

  // Closing a third Table on the same file drops none of b's locks.
  { Table c = shared(); c.close(); }
  EXPECT_FALSE(a.lock_record(2));
  EXPECT_FALSE(a.lock_record(0));
  EXPECT_FALSE(a.lock_record(4));  // no such record

  b.unlock_record(2);
  EXPECT_TRUE(a.lock_record(2));
}

TEST_F(TableLocks, FileLockSemantics) {
  Table a = shared();
  Table b = shared();
  ASSERT_TRUE(b.lock_record(1));
  EXPECT_FALSE(a.lock_file());  // refused while another station holds a record
  b.unlock_all();
  ASSERT_TRUE(a.lock_file());
  EXPECT_TRUE(a.lock_record(1));  // own record locks granted at once
  EXPECT_TRUE(a.lock_record(3));
  EXPECT_FALSE(b.lock_record(2));
  EXPECT_FALSE(b.lock_file());
  EXPECT_EQ(b.append_blank(), std::nullopt);  // the new record would fall under a's file lock
  EXPECT_EQ(b.record_count(), 3u);
  a.unlock_all();
  EXPECT_FALSE(a.has_file_lock());
  EXPECT_TRUE(b.lock_file());
}

TEST_F(TableLocks, AGrantedLockRereadsTheRecord) {
  Table a = shared();
  Table b = shared();
  ASSERT_TRUE(a.go_to(1));
  EXPECT_EQ(a.text(1), "Mu\xA4oz   ");
  ASSERT_TRUE(b.lock_record(1));
  b.set_text(1, "CHANGED");
  b.unlock_all();
  EXPECT_EQ(a.text(1), "Mu\xA4oz   ");  // no move yet
  ASSERT_TRUE(a.lock_record(1));
  EXPECT_EQ(a.text(1), "CHANGED ");
}

TEST_F(TableLocks, LocksSitAtTheStandardOffsets) {
  Table t = shared();
  const int probe = ::open(path_.c_str(), O_RDWR);  // another open file description
  ASSERT_GE(probe, 0);
  ASSERT_TRUE(t.lock_record(3));
  EXPECT_EQ(lock_at(probe, 1'000'000'003), F_WRLCK);
  EXPECT_EQ(lock_at(probe, 1'000'000'002), F_UNLCK);
  EXPECT_EQ(lock_at(probe, 1'000'000'000), F_UNLCK);
  ASSERT_TRUE(t.lock_file());
  EXPECT_EQ(lock_at(probe, 1'000'000'000), F_UNLCK);
  EXPECT_EQ(lock_at(probe, 1'000'000'001), F_WRLCK);
  EXPECT_EQ(lock_at(probe, 2'000'000'000), F_WRLCK);
  EXPECT_EQ(lock_at(probe, 2'000'000'001), F_UNLCK);
  t.unlock_all();
  EXPECT_EQ(lock_at(probe, 1'000'000'003), F_UNLCK);
  EXPECT_EQ(lock_at(probe, 1'500'000'000), F_UNLCK);

  // The append lock: while another holds byte 1,000,000,000 nothing is appended.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1'000'000'000;
  fl.l_len = 1;
  ASSERT_EQ(::fcntl(probe, F_OFD_SETLK, &fl), 0);
  const std::string before = read_bytes(path_);
  EXPECT_EQ(t.append_blank(), std::nullopt);
  EXPECT_EQ(read_bytes(path_), before);
  ::close(probe);  // releases it
  EXPECT_EQ(t.append_blank(), 4u);
}

TEST_F(TableLocks, ExclusiveOpenNeedsEveryoneElseOut) {
  {
    Table a = shared();
    try {
      Table::open(path_, OpenMode::exclusive);
      ADD_FAILURE() << "exclusive open granted beside a shared one";
    } catch (const DbfError& e) {
      EXPECT_EQ(e.code(), DbfErrc::refused);
      EXPECT_NE(std::string(e.what()).find("open at another station"), std::string::npos) << e.what();
    }
  }
  Table x = Table::open(path_, OpenMode::exclusive);
  EXPECT_THROW(shared(), DbfError);
  EXPECT_THROW(Table::create(path_, {{"A", 'C', 1, 0}}), DbfError);  // nothing replaced under it
  EXPECT_EQ(read_bytes(path_), dbf_test::sample_table());
  x.close();
  EXPECT_NO_THROW(shared());
}

// --- other processes ---------------------------------------------------------------

TEST_F(TableLocks, RecordLockHeldByAnotherProcess) {
  Station other([&](Station& s) {
    Table t = shared();
    if (!t.lock_record(2)) return 1;
    s.send('L');
    s.receive();  // hold it until told
    return 0;
  });
  ASSERT_EQ(other.receive(), 'L');
  Table t = shared();
  EXPECT_FALSE(t.lock_record(2));
  EXPECT_FALSE(t.lock_file());  // refused while the other holds a record lock
  EXPECT_TRUE(t.lock_record(3));
  EXPECT_EQ(t.append_blank(), 4u);
  other.send('q');
  EXPECT_EQ(other.wait(), 0);
  EXPECT_TRUE(t.lock_record(2));  // the end of a process releases its locks
  EXPECT_TRUE(t.lock_file());
}

TEST_F(TableLocks, ExclusiveOpenRefusedWhileAnotherProcessHasItShared) {
  Station other([&](Station& s) {
    Table t = shared();
    s.send('O');
    s.receive();
    return 0;
  });
  ASSERT_EQ(other.receive(), 'O');
  EXPECT_THROW(Table::open(path_, OpenMode::exclusive), DbfError);
  other.send('q');
  EXPECT_EQ(other.wait(), 0);
  EXPECT_NO_THROW(Table::open(path_, OpenMode::exclusive));
}

// Other xBase programs take classic POSIX locks at the same offsets; they and our
// open-file-description locks exclude each other.
TEST_F(TableLocks, ClassicLocksOfAnotherProgramConflict) {
  Station other([&](Station& s) {
    int fd = ::open(path_.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1'000'000'002;  // record 2
    fl.l_len = 1;
    if (::fcntl(fd, F_SETLK, &fl) != 0) return 1;
    fl.l_start = 1'000'000'000;  // the append lock
    if (::fcntl(fd, F_SETLK, &fl) != 0) return 2;
    s.send('L');
    s.receive();
    fl.l_start = 1'000'000'003;  // record 3, which the test now holds
    return ::fcntl(fd, F_SETLK, &fl) != 0 ? 0 : 3;
  });
  ASSERT_EQ(other.receive(), 'L');
  Table t = shared();
  EXPECT_FALSE(t.lock_record(2));
  EXPECT_EQ(t.append_blank(), std::nullopt);
  ASSERT_TRUE(t.lock_record(3));
  other.send('c');
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(TableLocks, TwoProcessesAppendingLoseNoRecord) {
  constexpr int kEach = 200;
  auto appender = [&](char id) {
    return [&, id](Station& s) {
      Table t = shared();
      s.send('R');
      s.receive();  // start together
      for (int i = 0; i < kEach; ++i) {
        std::optional<std::uint32_t> n;
        while (!(n = t.append_blank())) sched_yield();  // the program's retry loop
        t.set_text(1, std::string(1, id) + std::to_string(i));
        t.set_number(2, i);
        t.unlock_all();
      }
      return 0;
    };
  };
  Station p(appender('P'));
  Station q(appender('Q'));
  ASSERT_EQ(p.receive(), 'R');
  ASSERT_EQ(q.receive(), 'R');
  p.send('g');
  q.send('g');
  ASSERT_EQ(p.wait(), 0);
  ASSERT_EQ(q.wait(), 0);

  Table t = shared();
  EXPECT_TRUE(t.warnings().empty());
  ASSERT_EQ(t.record_count(), 3u + 2 * kEach);
  std::set<std::string> seen;
  for (std::uint32_t n = 4; n <= t.record_count(); ++n) {
    t.go_to(n);
    std::string name = t.text(1);
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(t.number(2), Decimal(std::stoi(name.substr(1)))) << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 2u * kEach);
  EXPECT_EQ(read_bytes(path_).size(), 161u + (3 + 2 * kEach) * 27 + 1);
}

// A table opened by name and then locked is the file the name holds once it is
// locked: another station that renames a new table over the name (a list of
// prepared files restarted, tables put in place) in the moment between the
// two has the open take the new one, and one that erases it has the open
// find no table; never a file nobody will open again.
TEST_F(TableLocks, AnOpenHoldsTheFileItsNameHoldsOnceLocked) {
  struct Case {
    const char* what;
    OpenMode mode;
    bool erased;  // erased instead of renamed over
  };
  for (const Case& c : {Case{"shared, renamed over", OpenMode::shared, false},
                        Case{"exclusive, renamed over", OpenMode::exclusive, false},
                        Case{"shared, erased", OpenMode::shared, true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string fresh = dir_ / "FRESH.DBF";
    write_bytes(fresh, dbf_test::sample_table());
    {
      Table t = Table::open(fresh, OpenMode::exclusive);
      ASSERT_TRUE(t.append_blank());
      t.close();
    }
    test_support::FaultInjector other_station({.op = test_support::FileOp::lock,
                                               .nth = 1,
                                               .path_suffix = "SAMPLE.DBF",
                                               .before = [&] {
                                                 if (c.erased) {
                                                   ASSERT_EQ(::unlink(path_.c_str()), 0);
                                                 } else {
                                                   ASSERT_EQ(::rename(fresh.c_str(), path_.c_str()), 0);
                                                 }
                                               }});
    if (c.erased) {
      try {
        Table::open(path_, c.mode);
        ADD_FAILURE() << "a table erased before its lock opened";
      } catch (const DbfError& e) {
        EXPECT_EQ(e.code(), DbfErrc::not_found) << e.what();
      }
      continue;
    }
    Table t = Table::open(path_, c.mode);
    EXPECT_TRUE(t.still_named());
    EXPECT_EQ(t.record_count(), 4u) << "the table the name holds now";
  }
}

}  // namespace
}  // namespace xb
