// Read-only shared windows onto files: what other writers put in the file shows
// at once, a file cut under the window gives "not there" rather than ending the
// process, and the policy chooses mappings or read calls.
#include "xbase/sys/mapped_window.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.hpp"

using test_support::TempDir;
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
  ASSERT_EQ(xb::sys::map_policy(), MapPolicy::automatic);
  EXPECT_TRUE(xb::sys::local_file_system(fd));  // the temporary folder is local
  EXPECT_TRUE(xb::sys::mapping_allowed(fd));
  xb::sys::set_map_policy(MapPolicy::never);
  EXPECT_FALSE(xb::sys::mapping_allowed(fd));
  xb::sys::set_map_policy(MapPolicy::always);
  EXPECT_TRUE(xb::sys::mapping_allowed(fd));
  xb::sys::set_map_policy(MapPolicy::automatic);
  EXPECT_FALSE(xb::sys::local_file_system(-1));
  ::close(fd);
}
