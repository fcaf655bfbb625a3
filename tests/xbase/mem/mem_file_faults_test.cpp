// The settings file's writer when the system fails it: a process that dies at
// any write, flush or rename of it leaves the old file or the new one, never a
// part; an operation that fails leaves the old file, no temporary file, and an
// error naming the file and the fault.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"
#include "xbase/mem/mem_file.hpp"

namespace xb {
namespace {

namespace fs = std::filesystem;
using test_support::ChildEnd;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::read_bytes;
using test_support::run_in_child;
using test_support::TempDir;
using test_support::write_bytes;

// Text, number and date variables; only MMEMLUGAR changes between saves, so the old and new files
// differ in length as well as in content.
MemVars settings(const char* place) {
  MemVars v;
  v.set("MMEMLUGAR", place);
  v.set("MMEMNUMERO", 41);
  v.set("MMEMFECHA", Date::from_ymd(2016, 3, 1));
  return v;
}

// Used to check that only the target file is left in the folder after a save.
std::vector<std::string> listing(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  return names;
}

// Every call of these kinds that a save makes.
constexpr FileOp kSaveOps[] = {FileOp::open_for_write, FileOp::write, FileOp::fsync, FileOp::close, FileOp::rename};

// First, a clean save under an injector that is read only for its counts records how many calls of
// each kind a save makes. Then each of those calls in turn gets a child process killed at it. The
// file left behind must equal the old or the new bytes in full, and across all deaths both
// outcomes must appear.
TEST(MemFileFaults, ADeathAtAnyStepOfASaveLeavesTheOldFileOrTheNew) {
  const std::string old_bytes = encode_mem(settings("MADRID"));
  const std::string new_bytes = encode_mem(settings("TOLEDO Y MUCHO MAS LARGO"));
  // calls[k] counts kSaveOps[k]; the death loop visits calls 1 to calls[k] of each kind, so a call
  // the clean save did not make is never tested.
  int calls[std::size(kSaveOps)] = {};
  {
    TempDir dir;
    write_bytes(dir / "RENMEMOR.MEM", old_bytes);
    FaultInjector count({FileOp::write, 0});
    write_mem_file(dir / "RENMEMOR.MEM", settings("TOLEDO Y MUCHO MAS LARGO"));
    // The expected counts below are open, write and rename once each, and fsync and close twice
    // each.
    for (std::size_t k = 0; k < std::size(kSaveOps); ++k) calls[k] = count.calls(kSaveOps[k]);
  }
  // A new file, its write, its flush, its close, the rename, the flush of the folder.
  EXPECT_EQ(std::vector<int>(std::begin(calls), std::end(calls)), (std::vector<int>{1, 1, 2, 2, 1}));

  int old_seen = 0, new_seen = 0;
  for (std::size_t k = 0; k < std::size(kSaveOps); ++k) {
    for (int n = 1; n <= calls[k]; ++n) {
      SCOPED_TRACE("death at call " + std::to_string(n) + " of kind " + std::to_string(k));
      TempDir dir;
      write_bytes(dir / "RENMEMOR.MEM", old_bytes);
      // The crash happens in a child process, so that dying at the injected call does not end the
      // test; the parent then reads whatever file the child left.
      const ChildEnd end = run_in_child([&] {
        FaultInjector crash({.op = kSaveOps[k], .nth = n, .crash = true});
        write_mem_file(dir / "RENMEMOR.MEM", settings("TOLEDO Y MUCHO MAS LARGO"));
      });
      EXPECT_TRUE(end.killed()) << end.code << " " << end.signal;
      const std::string bytes = read_bytes(dir / "RENMEMOR.MEM");
      // Only the size is printed on failure, because the content is binary.
      EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes) << bytes.size() << " bytes";
      old_seen += bytes == old_bytes;
      new_seen += bytes == new_bytes;
    }
  }
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);  // a death after the rename
}

// Each fault fails one call with an errno. The save must throw MemError whose message starts with
// the path and ': ' and contains strerror of that errno, and whose sys_error() returns the errno.
// The old bytes must stay, and the folder must hold only the target. The short_write case fails
// after part of the data went out.
TEST(MemFileFaults, AFailedSaveLeavesTheOldFileAloneAndNamesTheFault) {
  struct Case {
    const char* what;
    Fault fault;
  } cases[] = {
      {"the new file refused (read-only folder)", {FileOp::open_for_write, 1, EACCES}},
      {"disk full", {FileOp::write, 1, ENOSPC}},
      {"disk full after half of it", {.op = FileOp::write, .nth = 1, .error = ENOSPC, .short_write = true}},
      {"the flush", {FileOp::fsync, 1, EIO}},
      {"the close", {FileOp::close, 1, EIO}},
      {"the rename refused (read-only folder)", {FileOp::rename, 1, EACCES}},
      {"the rename on a read-only file system", {FileOp::rename, 1, EROFS}},
  };
  const std::string old_bytes = encode_mem(settings("MADRID"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "RENMEMOR.MEM";
    write_bytes(path, old_bytes);
    FaultInjector fail(c.fault);
    try {
      write_mem_file(path, settings("TOLEDO"));
      ADD_FAILURE() << "no error";
    } catch (const MemError& e) {
      const std::string message = e.what();
      // rfind with position 0 looks for a match only at the start, so it works as a starts-with
      // check.
      EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(std::strerror(c.fault.error)), std::string::npos) << message;
      EXPECT_EQ(e.sys_error(), c.fault.error);
    }
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_EQ(listing(dir), std::vector<std::string>{"RENMEMOR.MEM"});  // no temporary file left
  }
}

// Open and read faults must each give the exact message 'path: cannot open|read: strerror'. Each
// injector lives for one loop pass, so each pass sees only its own fault.
TEST(MemFileFaults, AFileThatCannotBeReadIsNamedWithTheFault) {
  TempDir dir;
  write_bytes(dir / "RENMEMOR.MEM", encode_mem(settings("MADRID")));
  for (FileOp op : {FileOp::open, FileOp::read}) {
    FaultInjector fail({op, 1, EACCES});
    try {
      read_mem_file(dir / "RENMEMOR.MEM", "MMEM");
      ADD_FAILURE() << "no error";
    } catch (const MemError& e) {
      EXPECT_EQ(std::string(e.what()), dir / "RENMEMOR.MEM" + ": cannot " + (op == FileOp::open ? "open" : "read") +
                                           ": " + std::strerror(EACCES));
      EXPECT_EQ(e.sys_error(), EACCES);
    }
  }
}

}  // namespace
}  // namespace xb
