// Read-only shared windows onto files: what other writers put in the file shows
// at once, a file cut under the window gives "not there" rather than ending the
// process, and the policy chooses mappings or read calls. The file reader on top:
// the header page at once, records once reads keep landing near one another, and
// read calls again whenever a mapping cannot serve.
#include "xbase/sys/mapped_window.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"
#include "xbase/sys/file_reader.hpp"

using test_support::TempDir;
using xb::sys::FileReader;
using xb::sys::MappedWindow;
using xb::sys::MapPolicy;

namespace {

// A file of `size` bytes, byte i = 'a' + i % 26, open for reading and writing.
int make_file(const TempDir& dir, std::size_t size) {
  const int fd = ::open(dir.file("DATA.DBF").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  return fd;
}

constexpr std::size_t kRecord = 716;

std::string expected(std::uint64_t offset, std::size_t size) {
  std::string s(size, ' ');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (offset + i) % 26);
  return s;
}

// Sets a policy for the test and puts back the one in force before.
struct PolicyFor {
  explicit PolicyFor(MapPolicy p) : before(xb::sys::map_policy()) { xb::sys::set_map_policy(p); }
  ~PolicyFor() { xb::sys::set_map_policy(before); }
  MapPolicy before;
};

}  // namespace

TEST(MappedWindow, ShowsTheFileAndLaterWritesAndSaysWhenTheFileWasCutUnderIt) {
  TempDir dir;
  const int fd = make_file(dir, 3 * 4096 + 100);
  MappedWindow w;
  ASSERT_TRUE(w.map(fd, 5000, 9000));  // rounded out to pages 4096 .. 16384
  EXPECT_EQ(w.begin(), 4096U);
  EXPECT_TRUE(w.covers(4096, 100));
  EXPECT_FALSE(w.covers(4000, 100));
  char got[4] = {};
  ASSERT_TRUE(w.copy(5000, got, 3));
  EXPECT_EQ(std::string(got, 3), "ijk");  // bytes 5000-5002 ("a" + 5000 % 26 = "i")
  // Another writer's bytes show through the window at once.
  ASSERT_EQ(::pwrite(fd, "XYZ", 3, 5000), 3);
  ASSERT_TRUE(w.copy(5000, got, 3));
  EXPECT_EQ(std::string(got, 3), "XYZ");
  // Cut to one page: the window's pages past it are gone, the copy says so.
  ASSERT_EQ(::ftruncate(fd, 4096 + 10), 0);
  EXPECT_FALSE(w.copy(3 * 4096, got, 3));
  EXPECT_FALSE(w.copy(2 * 4096 + 5, got, 3));
  EXPECT_TRUE(w.copy(4096, got, 3));  // still in the file
  EXPECT_FALSE(w.copy(100, got, 3));  // outside the window
  ::close(fd);
}

// A SIGBUS that no guarded copy caused still ends the process, through the
// handler that was in force before.
TEST(MappedWindow, AnotherSigbusStillEndsTheProcess) {
  TempDir dir;
  const int fd = make_file(dir, 100);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    MappedWindow w;
    if (!w.map(fd, 0, 100)) ::_exit(1);
    ::raise(SIGBUS);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // By SIGBUS itself, or by the abort of a handler that was there before (a
  // sanitizer's report).
  EXPECT_TRUE(WIFSIGNALED(status));
  ::close(fd);
}

TEST(MappedWindow, ThePolicyChoosesMappingsOrReadCalls) {
  TempDir dir;
  const int fd = make_file(dir, 10);
  const MapPolicy before = xb::sys::map_policy();
  xb::sys::set_map_policy(MapPolicy::automatic);
  EXPECT_TRUE(xb::sys::local_file_system(fd));  // the temporary folder is local
  EXPECT_TRUE(xb::sys::mapping_allowed(fd));
  xb::sys::set_map_policy(MapPolicy::never);
  EXPECT_FALSE(xb::sys::mapping_allowed(fd));
  xb::sys::set_map_policy(MapPolicy::always);
  EXPECT_TRUE(xb::sys::mapping_allowed(fd));
  xb::sys::set_map_policy(before);
  EXPECT_FALSE(xb::sys::local_file_system(-1));
  ::close(fd);
}

TEST(FileReader, AWalkInFileOrderIsServedFromAWindowThatShowsOtherWritersAndSurvivesACut) {
  TempDir dir;
  PolicyFor policy(MapPolicy::always);
  const int fd = make_file(dir, 3000 * kRecord);
  const int other = ::open(dir.file("DATA.DBF").c_str(), O_RDWR | O_CLOEXEC);
  FileReader r;
  r.attach(fd);
  ASSERT_TRUE(r.mapping());

  char head[8] = {};
  ASSERT_TRUE(r.read_head(4, head, 4));
  EXPECT_EQ(std::string(head, 4), "efgh");
  ASSERT_EQ(::pwrite(other, "1234", 4, 4), 4);
  ASSERT_TRUE(r.read_head(4, head, 4));
  EXPECT_EQ(std::string(head, 4), "1234");
  EXPECT_FALSE(r.read_head(4094, head, 4));  // past the header page: a read call

  // Records one after another: the first few are read calls, then the window serves.
  std::string rec(kRecord, ' ');
  int served = 0;
  for (std::uint64_t n = 0; n < 2000; ++n) {
    const std::uint64_t at = 4096 + n * kRecord;
    if (r.read(at, rec.data(), rec.size())) {
      ++served;
      ASSERT_EQ(rec, expected(at, kRecord)) << "record " << n;
    }
  }
  EXPECT_GE(served, 1990);

  // Another writer's record shows through the window.
  const std::uint64_t at = 4096 + 1990 * kRecord;
  ASSERT_EQ(::pwrite(other, "*CHANGED", 8, static_cast<off_t>(at)), 8);
  ASSERT_TRUE(r.read(at, rec.data(), rec.size()));
  EXPECT_EQ(rec.substr(0, 8), "*CHANGED");

  // Cut the file under the window: the pages gone give "not there", no signal.
  ASSERT_EQ(::ftruncate(other, static_cast<off_t>(at - 8192)), 0);
  EXPECT_FALSE(r.read(at, rec.data(), rec.size()));
  ::close(other);
  ::close(fd);
}

TEST(FileReader, ReadsThatJumpAboutAreLeftToReadCalls) {
  TempDir dir;
  PolicyFor policy(MapPolicy::always);
  const int fd = make_file(dir, 3000 * kRecord);
  FileReader r;
  r.attach(fd);
  std::string rec(kRecord, ' ');
  for (std::uint64_t n = 0; n < 40; ++n) {
    // Alternately near the start and near the end of the file: never near the last read.
    const std::uint64_t record = n % 2 == 0 ? n : 2990 - n;
    EXPECT_FALSE(r.read(record * kRecord, rec.data(), rec.size())) << n;
  }
  ::close(fd);
}

TEST(FileReader, ThePolicyAndTheTableOfFileOperationsCanAskForReadCalls) {
  TempDir dir;
  const int fd = make_file(dir, 8192);
  char b[4];
  {
    PolicyFor policy(MapPolicy::never);
    FileReader r;
    r.attach(fd);
    EXPECT_FALSE(r.mapping());
    EXPECT_FALSE(r.read_head(0, b, 4));
  }
  PolicyFor policy(MapPolicy::automatic);  // the temporary folder is local
  FileReader r;
  r.attach(fd);
  ASSERT_TRUE(r.mapping());
  EXPECT_TRUE(r.read_head(0, b, 4));
  {
    test_support::FaultInjector count({test_support::FileOp::read, 0});  // counts every read
    EXPECT_FALSE(r.read_head(0, b, 4));
  }
  {
    test_support::FaultInjector writes({test_support::FileOp::write, 0});
    EXPECT_TRUE(r.read_head(0, b, 4));
  }
  FileReader moved = std::move(r);
  EXPECT_FALSE(r.mapping());  // NOLINT(bugprone-use-after-move): moved-from is defined here
  EXPECT_TRUE(moved.read_head(0, b, 4));
  ::close(fd);
}
