// The mark of work under way between two stations in one folder (two marks in
// one process lock like two stations): it comes into the folder whole and
// held, a station refused leaves another's mark as it was, a finder never
// meets one half written, and only a mark nobody holds is taken or replaced.
#include "app/shell/pending_mark.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using test_support::FileOp;

constexpr std::string_view kName = "TRABAJO.PEN";

bool any_lines(std::span<const std::string>) { return true; }

class PendingMarkTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.file(std::string(kName)); }
  std::string bytes() const { return test_support::read_bytes(path()); }
  // The names of the folder but the mark's.
  std::vector<std::string> others() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename() != kName) out.push_back(e.path().filename().string());
    return out;
  }
  PendingMark::Found find() const { return PendingMark::left_by_killed_station(dir.path(), kName, any_lines); }

  test_support::TempDir dir;
};

// A second station's write meets the first's mark held: refused, whichever
// way it may treat a mark, and the mark stays whole, named and held; the
// refused station leaves nothing behind.
TEST_F(PendingMarkTest, AStationRefusedLeavesTheMarkItMeetsAsItWas) {
  PendingMark first = PendingMark::write(dir.path(), kName, "PRIMERA");
  for (const PendingMark::Existing existing : {PendingMark::Existing::refuse, PendingMark::Existing::replace_unheld}) {
    try {
      PendingMark::write(dir.path(), kName, "SEGUNDA", existing);
      ADD_FAILURE() << "a second mark written over a held one";
    } catch (const PendingMark::Taken& taken) {
      EXPECT_TRUE(taken.held());
    }
    EXPECT_EQ(bytes(), "PRIMERA\r\n");
    EXPECT_TRUE(find().held);
    EXPECT_EQ(others(), std::vector<std::string>{});
  }
  first.erase();
  EXPECT_FALSE(fs::exists(path()));
}

// A finder that looks while a station writes its mark finds none (the mark is
// not in the folder until it is whole and held) and takes nothing of the
// writer's; the mark then arrives whole.
TEST_F(PendingMarkTest, AFinderNeverMeetsAMarkHalfWritten) {
  for (const FileOp at : {FileOp::write, FileOp::fsync, FileOp::link}) {
    std::optional<PendingMark::Found> seen;
    std::vector<std::string> left;
    std::optional<PendingMark> mark;
    {
      test_support::FaultInjector other_station({.op = at, .nth = 1, .before = [&] {
                                                   seen = find();
                                                   left = others();
                                                 }});
      mark.emplace(PendingMark::write(dir.path(), kName, std::vector<std::string>{"UNO", "DOS"}));
    }
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->mark || seen->held || seen->error != 0) << static_cast<int>(at);
    EXPECT_EQ(left.size(), 1u) << "the writer's temporary stays its own";
    EXPECT_EQ(bytes(), "UNO\r\nDOS\r\n");
    EXPECT_EQ(others(), std::vector<std::string>{});
    EXPECT_TRUE(find().held);
    mark->erase();
  }
}

// A mark nobody holds was left by a station switched off: a write that must
// leave it to its finder is refused and changes nothing; one that may replace
// it does so in one step; the finder takes it, lines and all.
TEST_F(PendingMarkTest, OnlyAMarkNobodyHoldsIsTakenOrReplaced) {
  test_support::write_bytes(path(), "ANTERIOR\r\n");
  try {
    PendingMark::write(dir.path(), kName, "NUEVA");
    ADD_FAILURE() << "a mark left to its finder replaced";
  } catch (const PendingMark::Taken& taken) {
    EXPECT_FALSE(taken.held());
  }
  EXPECT_EQ(bytes(), "ANTERIOR\r\n");
  {
    PendingMark replaced = PendingMark::write(dir.path(), kName, "NUEVA", PendingMark::Existing::replace_unheld);
    EXPECT_EQ(bytes(), "NUEVA\r\n");
    EXPECT_TRUE(find().held);
  }  // a station switched off: the mark stays, unheld
  PendingMark::Found found = find();
  ASSERT_TRUE(found.mark);
  EXPECT_EQ(found.mark->lines(), std::vector<std::string>{"NUEVA"});
  EXPECT_TRUE(find().held);
  found.mark->complete();
  EXPECT_FALSE(fs::exists(path()));
}

// A mark turned to another phase stays held throughout: a finder at any
// moment of the rewrite meets it held; it reads the new lines after.
TEST_F(PendingMarkTest, ARewrittenMarkStaysHeldThroughout) {
  PendingMark mark = PendingMark::write(dir.path(), kName, "COPIA");
  for (const FileOp at : {FileOp::write, FileOp::rename, FileOp::close}) {
    std::optional<PendingMark::Found> seen;
    {
      test_support::FaultInjector other_station({.op = at, .nth = 1, .before = [&] { seen = find(); }});
      mark.rewrite(std::vector<std::string>{"CADENA"});
    }
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->held) << static_cast<int>(at);
  }
  EXPECT_EQ(bytes(), "CADENA\r\n");
  EXPECT_EQ(others(), std::vector<std::string>{});
}

// A mark that cannot be looked at is told as an error, not taken for one
// held (nor for none); one that does not read as a mark is erased; a
// temporary whose writer was switched off before its link goes, one a writer
// holds stays.
TEST_F(PendingMarkTest, AFinderTellsWhatItCannotLookAtAndClearsWhatNobodyWrites) {
  test_support::write_bytes(path(), "SIN FIN DE LINEA");
  for (const auto& [op, error] : {std::pair{FileOp::open, EACCES}, std::pair{FileOp::lock, ENOLCK}}) {
    test_support::FaultInjector refusing({.op = op, .nth = 1, .error = error, .path_suffix = std::string(kName)});
    const PendingMark::Found found = find();
    EXPECT_FALSE(found.mark || found.held);
    EXPECT_EQ(found.error, error);
  }
  EXPECT_TRUE(fs::exists(path()));
  const std::string abandoned = dir.file(".~" + std::string(kName) + ".1.1");
  const std::string writing = dir.file(".~" + std::string(kName) + ".2.1");
  test_support::write_bytes(abandoned, "X\r\n");
  test_support::write_bytes(writing, "Y\r\n");
  const int writer = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  const PendingMark::Found found = find();
  EXPECT_FALSE(found.mark || found.held || found.error != 0);
  EXPECT_FALSE(fs::exists(path())) << "not a mark: erased";
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(writing));
  ::close(writer);
}

// A network folder takes an exclusive lock only on a descriptor open for
// writing (NFS turns flock into a byte-range lock). There too, a writer meets
// a held mark as held, a finder finds it held, and a temporary whose writer
// was switched off before its link is removed.
int lock_as_on_a_network_folder(int fd, int operation) {
  if ((operation & LOCK_EX) != 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return ::flock(fd, operation);
}

TEST_F(PendingMarkTest, OnANetworkFolderAHeldMarkIsStillHeld) {
  xb::sys::FileOps network = xb::sys::system_file_ops();
  network.flock = lock_as_on_a_network_folder;
  xb::sys::FileOpsOverride in_force(network);
  PendingMark first = PendingMark::write(dir.path(), kName, "PRIMERA");
  try {
    PendingMark::write(dir.path(), kName, "SEGUNDA");
    ADD_FAILURE() << "a second mark written over a held one";
  } catch (const PendingMark::Taken& taken) {
    EXPECT_TRUE(taken.held());
  }
  EXPECT_TRUE(find().held);
  first.erase();
  const std::string abandoned = dir.file(".~" + std::string(kName) + ".99999.1");
  test_support::write_bytes(abandoned, "MEDIA");
  EXPECT_FALSE(find().mark);
  EXPECT_FALSE(fs::exists(abandoned)) << "a temporary nobody holds is removed";
}

}  // namespace
}  // namespace app
