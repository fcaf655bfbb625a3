// The end of a table after an interrupted append: the count, the length and the
// last byte read together under the append lock, so that another station's append
// in progress is never taken for damage; a count lower than the whole records (a
// station killed between its record and its count) and part of a record (a torn
// write) repaired at open and before an append numbers its record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dbf_test_support.hpp"
#include "support/fault_injection.hpp"
#include "xbase/dbf/table.hpp"

namespace xb {
namespace {

using dbf_test::read_bytes;
using dbf_test::Station;
using dbf_test::TempDir;
using dbf_test::write_bytes;
using test_support::ChildEnd;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::run_in_child;

constexpr std::size_t kHeader = 161;
constexpr std::size_t kRecord = 27;

std::string header(std::uint32_t count) { return dbf_test::sample_header(count, 115, 12, 31); }
const std::string kThree = dbf_test::kSampleRecord1 + dbf_test::kSampleRecord2 + dbf_test::kSampleRecord3;
const std::string kFourth = " CUARTO       4.0020160101T";
const std::string kFifth = " QUINTO       5.0020160102F";
const std::string kBlank(kRecord, ' ');
const std::string kEnd = "\x1A";

std::string mode_name(OpenMode mode) { return mode == OpenMode::shared ? "shared" : "exclusive"; }

// Another program's classic POSIX write lock on one byte of `path`, taken in a
// station that holds it until told.
int hold_append_lock(Station& s, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase;
  fl.l_len = 1;
  if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0) return 1;
  s.send('L');
  s.receive();
  return 0;
}

// --- repairs at open ----------------------------------------------------------------

TEST(TableRepair, ACountBehindItsRecordsOrPartOfARecordIsRepairedAtOpen) {
  const std::string part = kFourth.substr(0, 13);
  const struct Case {
    const char* what;
    std::string found;
    std::string repaired;
    std::uint32_t count;
    const char* says;
  } cases[] = {
      {"count lower by one", header(3) + kThree + kFourth + kEnd, header(4) + kThree + kFourth + kEnd, 4,
       "REP.DBF: the header counted 3 records but the file holds 4 whole records (an interrupted append?); "
       "repaired: the count is now 4"},
      {"count lower by several", header(1) + kThree + kFourth + kFifth + kEnd,
       header(5) + kThree + kFourth + kFifth + kEnd, 5,
       "the header counted 1 records but the file holds 5 whole records (an interrupted append?); "
       "repaired: the count is now 5"},
      {"part of a record", header(3) + kThree + part, header(3) + kThree + kEnd, 3,
       "REP.DBF: 13 bytes of an unfinished record after the 3 records (an interrupted append?); "
       "repaired: the unfinished record is cut off and the end mark 1A restored"},
      {"part of a record with its end mark", header(3) + kThree + part + kEnd, header(3) + kThree + kEnd, 3,
       "14 bytes of an unfinished record after the 3 records"},
      {"one stray byte", header(3) + kThree + "X", header(3) + kThree + kEnd, 3,
       "1 byte of an unfinished record after the 3 records"},
      {"count lower and part of a record", header(2) + kThree + kFourth + part, header(4) + kThree + kFourth + kEnd,
       4,
       "the header counted 2 records but the file holds 4 whole records and 13 bytes of an unfinished one "
       "(an interrupted append?); repaired: the count is now 4, the unfinished record is cut off and the end "
       "mark 1A restored"},
      {"count lower and no end mark", header(3) + kThree + kFourth, header(4) + kThree + kFourth + kEnd, 4,
       "repaired: the count is now 4, the end mark 1A is restored"},
      {"count zero, no end mark", header(0) + kThree, header(3) + kThree + kEnd, 3,
       "the header counted 0 records but the file holds 3 whole records"},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
      SCOPED_TRACE(std::string(c.what) + ", " + mode_name(mode));
      TempDir dir;
      const std::string path = dir / "REP.DBF";
      write_bytes(path, c.found);
      {
        Table t = Table::open(path, mode);
        ASSERT_EQ(t.warnings().size(), 1u);
        EXPECT_NE(t.warnings()[0].find(c.says), std::string::npos) << t.warnings()[0];
        EXPECT_EQ(t.record_count(), c.count);
        ASSERT_TRUE(t.go_to(c.count));
        EXPECT_EQ(t.record_bytes(), c.repaired.substr(kHeader + (c.count - 1) * kRecord, kRecord));
        EXPECT_FALSE(t.go_to(c.count + 1));
      }
      EXPECT_EQ(read_bytes(path), c.repaired);  // the header's date is not touched

      Table t = Table::open(path, OpenMode::shared);
      EXPECT_TRUE(t.warnings().empty()) << t.warnings().front();
      EXPECT_EQ(t.append_blank(), c.count + 1);
      t.close();
      EXPECT_EQ(read_bytes(path).substr(8), c.repaired.substr(8, kHeader - 8 + c.count * kRecord) + kBlank + kEnd);
    }
  }
}

// What an interrupted append cannot leave is left as it is: no end mark alone, a
// count higher than the records (appending stays refused), and every file opened
// for reading only (it says what it found).
TEST(TableRepair, WhatNeedsNoRepairOrCannotBeRepairedIsLeftAsItIs) {
  const struct Case {
    const char* what;
    std::string found;
    bool read_only;
    std::uint32_t count;
    const char* says;  // "" when nothing is said
  } cases[] = {
      {"no end mark", header(3) + kThree, false, 3, ""},
      {"count higher", header(4) + kThree + kEnd, false, 3,
       "the header counts 4 records but the file holds only 3; the records present are read, appending is refused"},
      {"count higher and part of a record", header(4) + kThree + kFourth.substr(0, 5), false, 3, "holds only 3"},
      {"count lower, read-only", header(3) + kThree + kFourth + kEnd, true, 3,
       "28 bytes after the 3 records the header counts"},
      {"part of a record, read-only", header(3) + kThree + "ABC", true, 3, "3 bytes after the 3 records"},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
      SCOPED_TRACE(std::string(c.what) + ", " + mode_name(mode));
      TempDir dir;
      const std::string path = dir / "SAME.DBF";
      write_bytes(path, c.found);
      std::optional<FaultInjector> refuse;
      if (c.read_only) refuse.emplace(Fault{.op = FileOp::open_for_write, .nth = 1, .error = EROFS, .from_nth = true});
      Table t = Table::open(path, mode);
      refuse.reset();
      std::vector<std::string> said = t.warnings();
      if (c.read_only) {
        ASSERT_TRUE(t.read_only());
        said.erase(said.begin());  // why it is read-only
      }
      if (*c.says == '\0') {
        EXPECT_TRUE(said.empty()) << said.front();
      } else {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
        EXPECT_EQ(said[0].find("repaired"), std::string::npos) << said[0];
      }
      EXPECT_EQ(t.record_count(), c.count);
      t.close();
      EXPECT_EQ(read_bytes(path), c.found);
    }
  }
}

// --- repairs before an append ---------------------------------------------------------

// A station killed between its record and its count while this one had the table
// open: the next append counts that record first and numbers its own after it.
TEST(TableRepair, AnAppendCountsTheRecordsAKilledStationLeftBeforeNumberingItsOwn) {
  const struct Case {
    const char* what;
    std::string left;  // what follows the three records
    std::uint32_t recno;
  } cases[] = {
      {"one record", kFourth + kEnd, 5},
      {"two records and part of one", kFourth + kFifth + kBlank.substr(0, 20), 6},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
      SCOPED_TRACE(std::string(c.what) + ", " + mode_name(mode));
      TempDir dir;
      const std::string path = dir / "APP.DBF";
      write_bytes(path, header(3) + kThree + kEnd);
      Table t = Table::open(path, mode);
      ASSERT_TRUE(t.warnings().empty());
      write_bytes(path, header(3) + kThree + c.left);  // the other station's work
      ASSERT_EQ(t.append_blank(), c.recno);
      ASSERT_EQ(t.warnings().size(), 1u);
      EXPECT_NE(t.warnings()[0].find("repaired: the count is now " + std::to_string(c.recno - 1)), std::string::npos)
          << t.warnings()[0];
      t.close();
      const std::string whole = c.left.substr(0, (c.recno - 4) * kRecord);
      EXPECT_EQ(read_bytes(path).substr(8), header(c.recno).substr(8) + kThree + whole + kBlank + kEnd);
    }
  }
}

// The order of an append's writes, and what each instant of it leaves: the parent
// finds the old table or the old table and one whole record, never a refusal or a
// lost record, and appends the next number.
TEST(TableRepair, AStationKilledInsideAnAppendLeavesTheOldTableOrOneMoreWholeRecord) {
  const std::string before = header(3) + kThree + kEnd;
  {
    TempDir dir;
    write_bytes(dir / "K.DBF", before);
    Table t = Table::open(dir / "K.DBF", OpenMode::shared);
    FaultInjector count({FileOp::write, 0});
    ASSERT_EQ(t.append_blank(), 4u);
    ASSERT_EQ(count.calls(FileOp::write), 2);  // the record with its 1A in one write, then the count
  }
  const std::string body = header(3) + kThree;
  const auto crash_at_write = [](int nth, bool short_write) {
    return Fault{.op = FileOp::write, .nth = nth, .crash = true, .short_write = short_write};
  };
  const struct Kill {
    const char* what;
    Fault fault;
    std::string left;  // bytes 4 on: the count and what follows
    std::uint32_t count;
  } kills[] = {
      {"before the record", crash_at_write(1, false), before.substr(4), 3},
      {"halfway through the record", crash_at_write(1, true), body.substr(4) + (kBlank + kEnd).substr(0, 14), 3},
      {"before the count", crash_at_write(2, false), body.substr(4) + kBlank + kEnd, 4},
      {"halfway through the date and count", crash_at_write(2, true), body.substr(4) + kBlank + kEnd, 4},
  };
  for (const Kill& k : kills) {
    for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
      SCOPED_TRACE(std::string(k.what) + ", " + mode_name(mode));
      TempDir dir;
      const std::string path = dir / "K.DBF";
      write_bytes(path, before);
      const ChildEnd end = run_in_child([&] {
        Table t = Table::open(path, mode);
        FaultInjector crash(k.fault);
        t.append_blank();
      });
      ASSERT_TRUE(end.killed());
      EXPECT_EQ(read_bytes(path).substr(4), k.left);

      Table t = Table::open(path, OpenMode::shared);
      EXPECT_EQ(t.warnings().size(), k.left == before.substr(4) ? 0u : 1u);
      ASSERT_EQ(t.record_count(), k.count);
      std::string records;
      t.scan([&](std::uint32_t, std::string_view r) { records += r; });
      EXPECT_EQ(records, kThree + (k.count == 4 ? kBlank : ""));
      EXPECT_EQ(t.append_blank(), k.count + 1);
      t.close();
      EXPECT_EQ(read_bytes(path).size(), kHeader + (k.count + 1) * kRecord + 1);
    }
  }
}

// Every instant of a repair leaves what the next open repairs: no whole record is
// ever cut, and the count never goes beyond the whole records.
TEST(TableRepair, AStationKilledInsideARepairLeavesWhatTheNextOpenRepairs) {
  const std::string found = header(2) + kThree + kFourth + kFourth.substr(0, 13);
  const std::string repaired = header(4) + kThree + kFourth + kEnd;
  int writes = 0;
  int cuts = 0;
  {
    TempDir dir;
    write_bytes(dir / "R.DBF", found);
    FaultInjector count({FileOp::write, 0});
    Table::open(dir / "R.DBF", OpenMode::shared);
    writes = count.calls(FileOp::write);
    cuts = count.calls(FileOp::truncate);
  }
  ASSERT_EQ(writes, 2);  // the 1A, the count
  ASSERT_EQ(cuts, 1);
  for (FileOp op : {FileOp::truncate, FileOp::write}) {
    for (int n = 1; n <= (op == FileOp::write ? writes : cuts); ++n) {
      SCOPED_TRACE((op == FileOp::write ? "write " : "cut ") + std::to_string(n));
      TempDir dir;
      const std::string path = dir / "R.DBF";
      write_bytes(path, found);
      const ChildEnd end = run_in_child([&] {
        FaultInjector crash({.op = op, .nth = n, .crash = true});
        Table::open(path, OpenMode::shared);
      });
      ASSERT_TRUE(end.killed());
      Table t = Table::open(path, OpenMode::shared);
      EXPECT_EQ(t.record_count(), 4u);
      t.close();
      EXPECT_EQ(read_bytes(path), repaired);
    }
  }
}

// --- opens beside other stations' appends ------------------------------------------------

// Another station appends without a pause while this one opens again and again:
// no open ever says anything, whether it got the append lock or read without it.
TEST(TableRepair, OpensBesideAStationAppendingWithoutAPauseSayNothing) {
  TempDir dir;
  const std::string path = dir / "BUSY.DBF";
  const std::string stop = dir / "STOP";
  write_bytes(path, header(3) + kThree + kEnd);
  Station appender([&](Station& s) {
    Table t = Table::open(path, OpenMode::shared);
    bool first = true;
    while (!std::filesystem::exists(stop)) {
      if (!t.append_blank()) {
        sched_yield();  // this station's open holds the append lock
        continue;
      }
      t.unlock_all();
      if (first) s.send('A');
      first = false;
    }
    return 0;
  });
  ASSERT_EQ(appender.receive(), 'A');
  std::uint32_t seen = 0;
  for (int i = 0; i < 300; ++i) {
    Table t = Table::open(path, OpenMode::shared);
    EXPECT_TRUE(t.warnings().empty()) << t.warnings().front();
    EXPECT_GE(t.record_count(), seen);
    seen = t.record_count();
  }
  write_bytes(stop, "");
  ASSERT_EQ(appender.wait(), 0);
  Table t = Table::open(path, OpenMode::shared);
  EXPECT_TRUE(t.warnings().empty());
  EXPECT_EQ(read_bytes(path).size(), kHeader + t.record_count() * kRecord + 1);
}

// While another program holds the append lock (for as long as it likes), an open
// does not wait for it: it reads without the lock, takes a count lower than the
// records for an append in progress (nothing said, nothing written), and still
// reports a count higher than the records. Once the lock is free, an open repairs.
TEST(TableRepair, WhileAnotherProgramHoldsTheAppendLockAnOpenRepairsNothing) {
  TempDir dir;
  const std::string path = dir / "HELD.DBF";
  const std::string halfway = header(3) + kThree + kFourth + kEnd;  // its record written, its count not yet
  write_bytes(path, halfway);
  Station other([&](Station& s) { return hold_append_lock(s, path); });
  ASSERT_EQ(other.receive(), 'L');
  {
    Table t = Table::open(path, OpenMode::shared);
    EXPECT_TRUE(t.warnings().empty()) << t.warnings().front();
    EXPECT_EQ(t.record_count(), 3u);
    EXPECT_EQ(t.append_blank(), std::nullopt);
  }
  EXPECT_EQ(read_bytes(path), halfway);

  write_bytes(path, header(5) + kThree + kEnd);
  {
    Table t = Table::open(path, OpenMode::shared);
    ASSERT_EQ(t.warnings().size(), 1u);
    EXPECT_NE(t.warnings()[0].find("holds only 3"), std::string::npos) << t.warnings()[0];
  }

  write_bytes(path, halfway);
  other.send('q');
  ASSERT_EQ(other.wait(), 0);
  Table t = Table::open(path, OpenMode::shared);
  ASSERT_EQ(t.warnings().size(), 1u);
  EXPECT_NE(t.warnings()[0].find("repaired: the count is now 4"), std::string::npos) << t.warnings()[0];
  EXPECT_EQ(t.record_count(), 4u);
}

}  // namespace
}  // namespace xb
