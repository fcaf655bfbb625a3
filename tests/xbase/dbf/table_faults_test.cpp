// Tables when the system refuses a file operation: the error names the file and
// the fault in the system's words; a failed append leaves the table as it was;
// a record taken back by the station that appended it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "dbf_test_support.hpp"
#include "support/fault_injection.hpp"
#include "xbase/dbf/table.hpp"

namespace xb {
namespace {

using dbf_test::read_bytes;
using dbf_test::TempDir;
using dbf_test::write_bytes;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;

// The sample table (three records), written from its bytes.
std::string sample(const TempDir& dir) {
  write_bytes(dir / "SAMPLE.DBF", dbf_test::sample_table());
  return dir / "SAMPLE.DBF";
}

// Runs `f` expecting a DbfError io caused by `err`, naming `path`.
void expect_io_error(const std::function<void()>& f, const std::string& path, int err) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const DbfError& e) {
    EXPECT_EQ(e.code(), DbfErrc::io) << e.what();
    EXPECT_EQ(e.sys_error(), err) << e.what();
    const std::string message = e.what();
    EXPECT_NE(message.find(path + ": " + std::strerror(err)), std::string::npos) << message;
  }
}

TEST(TableFaults, AFailedFileOperationNamesTheFileAndTheFault) {
  struct Case {
    const char* what;
    Fault fault;
    std::function<void(const std::string& path)> run;
  };
  const std::vector<Case> cases = {
      {"open", {FileOp::open, 1, EIO}, [](const std::string& p) { Table::open(p, OpenMode::shared); }},
      {"open's lock", {FileOp::lock, 1, ENOLCK}, [](const std::string& p) { Table::open(p, OpenMode::shared); }},
      {"read", {FileOp::read, 1, EIO}, [](const std::string& p) { Table::open(p, OpenMode::shared); }},
      {"open's append lock", {FileOp::lock, 2, ENOLCK}, [](const std::string& p) { Table::open(p, OpenMode::shared); }},
      // Locks 1-3 are the open's: the flock, the append lock and its release.
      {"record lock", {FileOp::lock, 4, ENOLCK},
       [](const std::string& p) { Table::open(p, OpenMode::shared).lock_record(1); }},
      {"replace", {FileOp::write, 2, EIO},
       [](const std::string& p) {
         Table t = Table::open(p, OpenMode::exclusive);
         t.set_text(1, "OTRO");
         t.flush();
       }},
      {"commit", {FileOp::fsync, 1, EIO},
       [](const std::string& p) { Table::open(p, OpenMode::exclusive).commit(); }},
      {"zap", {FileOp::truncate, 1, EROFS}, [](const std::string& p) { Table::open(p, OpenMode::exclusive).zap(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = sample(dir);
    FaultInjector fail(c.fault);
    expect_io_error([&] { c.run(path); }, path, c.fault.error);
    EXPECT_EQ(fail.failures(), 1);
  }
}

TEST(TableFaults, ATableThatCannotBeOpenedForWritingOpensReadOnly) {
  TempDir dir;
  const std::string path = sample(dir);
  FaultInjector refuse({.op = FileOp::open_for_write, .nth = 1, .error = EACCES, .from_nth = true});
  Table t = Table::open(path, OpenMode::shared);
  EXPECT_TRUE(t.read_only());
  EXPECT_EQ(t.record_count(), 3u);
}

// An append whose write fails (a full disk, at once or after part of the record;
// a failed write of the header's count) leaves every byte of the table as it was,
// and the next append takes the same record number.
TEST(TableFaults, AFailedAppendLeavesTheTableAsItWas) {
  const struct {
    const char* what;
    Fault fault;
  } cases[] = {
      {"disk full at the record", {FileOp::write, 1, ENOSPC}},
      {"disk full after half the record", {.op = FileOp::write, .nth = 1, .error = ENOSPC, .short_write = true}},
      {"the header's count", {FileOp::write, 2, EIO}},
  };
  for (const auto& c : cases) {
    for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
      SCOPED_TRACE(std::string(c.what) + (mode == OpenMode::shared ? ", shared" : ", exclusive"));
      TempDir dir;
      const std::string path = sample(dir);
      const std::string before = read_bytes(path);
      Table t = Table::open(path, mode);
      {
        FaultInjector fail(c.fault);
        expect_io_error([&] { t.append_blank(); }, path, c.fault.error);
      }
      EXPECT_EQ(read_bytes(path), before);
      if (mode == OpenMode::exclusive) {
        FaultInjector fail(c.fault);
        expect_io_error([&] { t.append_records(std::string(2 * t.record_length(), ' ')); }, path, c.fault.error);
      }
      EXPECT_EQ(read_bytes(path), before);
      EXPECT_EQ(t.append_blank(), 4u);  // the append lock and the record's lock were released
      t.close();
      Table again = Table::open(path, OpenMode::shared);
      EXPECT_TRUE(again.warnings().empty());
      EXPECT_EQ(again.record_count(), 4u);
    }
  }
}

TEST(TableFaults, ARecordTakenBackIsGoneForTheStationsThatCountedIt) {
  TempDir dir;
  const std::string path = sample(dir);
  const std::string before = read_bytes(path).substr(4);  // all but the date
  Table a = Table::open(path, OpenMode::shared);
  Table b = Table::open(path, OpenMode::shared);
  ASSERT_EQ(a.append_blank(), 4u);
  ASSERT_TRUE(b.go_to(4));  // b has counted it
  ASSERT_TRUE(b.go_to(1));
  EXPECT_FALSE(b.lock_record(4));  // a holds it

  EXPECT_TRUE(a.retract_append(4));
  EXPECT_EQ(read_bytes(path).substr(4), before);
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(b.go_to(4));
  EXPECT_TRUE(b.eof());
  EXPECT_EQ(b.recno(), 4u);

  // Another station appended after it: it stays.
  ASSERT_EQ(a.append_blank(), 4u);
  ASSERT_EQ(b.append_blank(), 5u);
  EXPECT_FALSE(a.retract_append(4));
  EXPECT_EQ(b.record_count(), 5u);
  EXPECT_THROW(b.retract_append(4), DbfError);  // not b's lock
}

// A station standing on the record when it is taken back, and locking it only
// afterwards, finds it gone instead of a file that ends early.
TEST(TableFaults, ARecordTakenBackUnderAStationStandingOnItCannotBeLocked) {
  TempDir dir;
  const std::string path = sample(dir);
  Table a = Table::open(path, OpenMode::shared);
  Table b = Table::open(path, OpenMode::shared);
  ASSERT_EQ(a.append_blank(), 4u);
  ASSERT_TRUE(b.go_to(4));
  EXPECT_TRUE(a.retract_append(4));
  EXPECT_FALSE(b.lock_record(4));
  EXPECT_TRUE(b.eof());
  EXPECT_EQ(b.recno(), 4u);
  EXPECT_TRUE(b.lock_record(3));  // nothing held back by the attempt
  EXPECT_EQ(a.append_blank(), 4u);
}

// A table of wide records, more than the first of the scan's 1 MB blocks, built
// whole; its path.
std::string wide_table(const TempDir& dir, std::uint32_t records) {
  const std::string path = dir / "WIDE.DBF";
  Table t = Table::create(path, {{"A", 'C', 250, 0}, {"B", 'C', 250, 0}, {"C", 'C', 250, 0}, {"D", 'C', 249, 0}});
  const std::string record = " " + std::string(999, 'X');
  std::string all;
  for (std::uint32_t r = 0; r < records; ++r) all += record;
  t.append_records(all);
  t.close();
  return path;
}

// A scan reads the count once, then the records block by block. A record taken
// back while it reads (another station's append whose keys could not be
// written) is gone for it, as for go_to(): the scan visits the records left
// instead of ending with an error.
TEST(TableFaults, ARecordTakenBackWhileAScanReadsIsNotVisited) {
  TempDir dir;
  const std::string path = wide_table(dir, 1100);
  Table a = Table::open(path, OpenMode::shared);
  Table b = Table::open(path, OpenMode::shared);
  ASSERT_EQ(b.append_blank(), 1101u);
  std::uint32_t visited = 0, last = 0;
  a.scan([&](std::uint32_t recno, std::string_view) {
    if (visited++ == 0) {
      EXPECT_TRUE(b.retract_append(1101));  // after the count, before the last block
    }
    last = recno;
  });
  EXPECT_EQ(visited, 1100u);
  EXPECT_EQ(last, 1100u);
}

// A record the table still counts and the disk does not give back is a damaged
// file, for the scan as for every read.
TEST(TableFaults, ARecordTheDiskDoesNotGiveBackIsADamagedFileForTheScan) {
  TempDir dir;
  const std::string path = wide_table(dir, 1100);
  Table a = Table::open(path, OpenMode::shared);
  FaultInjector lost({.op = FileOp::read, .nth = 1, .path_suffix = "WIDE.DBF", .end_of_file = true});
  try {
    a.scan([](std::uint32_t, std::string_view) {});
    ADD_FAILURE() << "no error";
  } catch (const DbfError& e) {
    EXPECT_EQ(e.code(), DbfErrc::corrupt) << e.what();
  }
}

}  // namespace
}  // namespace xb
