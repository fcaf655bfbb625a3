// The table of file operations: the system calls by default, a replacement in
// force for a scope; and the fault injector the other tests build on.
#include "xbase/sys/file_ops.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"

using test_support::ChildEnd;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::kKilledCode;
using test_support::read_bytes;
using test_support::run_in_child;
using test_support::TempDir;
using xb::sys::file_ops;
using xb::sys::FileOps;
using namespace std::string_literals;

namespace {

int refuse_open(const char*, int, mode_t) {
  errno = EROFS;
  return -1;
}

TEST(FileOps, TheSystemCallsAreInForceUntilAnOverrideAndAfterIt) {
  EXPECT_EQ(&file_ops(), &xb::sys::system_file_ops());
  FileOps refusing = xb::sys::system_file_ops();
  refusing.open = refuse_open;
  {
    xb::sys::FileOpsOverride outer(refusing);
    EXPECT_EQ(file_ops().open("/dev/null", O_RDONLY, 0), -1);
    EXPECT_EQ(errno, EROFS);
    {
      xb::sys::FileOpsOverride inner(xb::sys::system_file_ops());
      const int fd = file_ops().open("/dev/null", O_RDONLY, 0);
      EXPECT_GE(fd, 0);
      file_ops().close(fd);
    }
    EXPECT_EQ(file_ops().open("/dev/null", O_RDONLY, 0), -1);
  }
  EXPECT_EQ(&file_ops(), &xb::sys::system_file_ops());
}

std::atomic<int> g_closes{0};
int counting_close(int fd) {
  ++g_closes;
  return ::close(fd);
}

// Descriptors closed in the background go through the table in force when they
// were handed over: ending that table waits for them.
TEST(FileOps, ClosesInTheBackgroundEndBeforeTheirTableDoes) {
  FileOps counting = xb::sys::system_file_ops();
  counting.close = counting_close;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    xb::sys::FileOpsOverride counted(counting);
    xb::sys::close_in_background(fds[0]);
    xb::sys::close_in_background(fds[1]);
  }
  EXPECT_EQ(g_closes.load(), 2);
  xb::sys::wait_for_background_closes();  // none left: returns at once
}

// Writes "AB", "CD", "EF" at offsets 0, 2, 4 of `path` through the table, going
// on after a short write as the runtime does; returns how many of the three failed.
int write_three(const std::string& path) {
  const int fd = file_ops().open(path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) return 3;
  const std::string bytes = "ABCDEF";
  int failed = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    for (std::size_t done = 0; done < 2;) {
      const ssize_t n = file_ops().pwrite(fd, bytes.data() + at + done, 2 - done, static_cast<off_t>(at + done));
      if (n <= 0) {
        ++failed;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  file_ops().close(fd);
  return failed;
}

// GCC 12 at -O3, with more code around it in one translation unit (the unity
// build of the tests), reports the table's strings as maybe uninitialized on
// the path that would destroy a half-built table: a false report.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(FaultInjector, FailsTheChosenCallsOfTheChosenFilesAndCountsThem) {
  struct Case {
    const char* what;
    Fault fault;
    int failed;    // writes (or opens) that failed
    int failures;  // calls made to fail
    int writes;    // write calls on the fault's files
    std::string a, b;  // what ends up in A.DBF and B.DBF
  } cases[] = {
      {"counts only", {FileOp::write, 0}, 0, 0, 6, "ABCDEF", "ABCDEF"},
      {"second write", {FileOp::write, 2, ENOSPC}, 1, 1, 6, "AB\0\0EF"s, "ABCDEF"},
      {"from the second write", {.op = FileOp::write, .nth = 2, .from_nth = true}, 5, 5, 6, "AB", ""},
      {"second write of B only", {.op = FileOp::write, .nth = 2, .path_suffix = "b.dbf"}, 1, 1, 3, "ABCDEF",
       "AB\0\0EF"s},
      {"short second write", {.op = FileOp::write, .nth = 2, .short_write = true}, 1, 1, 7, "ABC\0EF"s, "ABCDEF"},
      {"open for writing of B", {.op = FileOp::open_for_write, .nth = 2, .error = EACCES}, 3, 1, 3, "ABCDEF", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    FaultInjector faults(c.fault);
    EXPECT_EQ(write_three(dir / "A.DBF") + write_three(dir / "B.DBF"), c.failed);
    EXPECT_EQ(faults.failures(), c.failures);
    EXPECT_EQ(faults.calls(FileOp::write, c.fault.path_suffix), c.writes);
    EXPECT_EQ(read_bytes(dir / "A.DBF"), c.a);
    EXPECT_EQ(read_bytes(dir / "B.DBF"), c.b);
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(FaultInjector, ACrashFaultEndsTheChildAtTheCallAndNotBefore) {
  TempDir dir;
  const ChildEnd crashed = run_in_child([&] {
    FaultInjector crash({.op = FileOp::write, .nth = 3, .crash = true});
    write_three(dir / "A.DBF");
  });
  EXPECT_TRUE(crashed.killed()) << crashed.code << " " << crashed.signal;
  EXPECT_EQ(crashed.code, kKilledCode);
  EXPECT_EQ(read_bytes(dir / "A.DBF"), "ABCD");

  EXPECT_TRUE(run_in_child([] {}).returned());
  EXPECT_TRUE(run_in_child([] { throw std::runtime_error("no"); }).threw());
}

}  // namespace
