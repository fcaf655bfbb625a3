// Two stations started at once on a folder that calls for an installation of
// the tables, each a process: B has looked at the folder and is about to put
// its mark in place when A, started a moment later, has put its own and is
// installing. B must be refused with the folder as it found it, A's mark
// untouched; and whatever becomes of A then (it goes on, or it is switched
// off before any of its later renames, erasures, links or writes), the next
// start leaves the folder exactly as one uninterrupted installation does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "support/paused_child.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "whole_program_test_support.hpp"
#include "xbase/dbf/table.hpp"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using test_support::Fault;
using test_support::FileOp;
using test_support::PausedChild;

// Every file of `folder` with its bytes, but the index files and journals,
// which the opening builds from the tables, and (`temporaries` false) the
// temporaries of files written whole beside their names, each its writer's.
std::map<std::string, std::string> tables_and_files(const std::string& folder, bool temporaries = true) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || ext == ".NDX" || ext == ".JNL") continue;
    if (!temporaries && e.path().filename().string().starts_with(".~")) continue;
    out[e.path().filename().string()] = test_support::read_bytes(e.path().string());
  }
  return out;
}

// The names of two folders' files where they differ.
std::string differences(const std::map<std::string, std::string>& got,
                        const std::map<std::string, std::string>& want) {
  std::string out;
  for (const auto& [name, bytes] : want) {
    const auto it = got.find(name);
    if (it == got.end()) out += " " + name + " missing;";
    else if (it->second != bytes) out += " " + name + " differs;";
  }
  for (const auto& [name, bytes] : got)
    if (!want.contains(name)) out += " " + name + " left over;";
  return out;
}

class InstallationRace : public WholeProgramFixture {
 protected:
  struct Kind {
    std::string name;
    std::function<void(const std::string& folder)> build;
    Fault installing;            // a call A makes once its mark is in place
    std::vector<Fault> b_stops;  // where B stops, having looked at the folder
  };

  static void first(const std::string&) {}

  // Last year's family table (of fewer than 256 fields) and item table beside
  // the templates, with the tables of the year before set aside.
  static void new_year(const std::string& folder) {
    xb::Table families = xb::Table::create(folder + "/LISTA15.DBF", {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}});
    for (const int family : {3, 8}) {
      families.append_blank();
      families.set_number("RENTANUM", family);
    }
    families.close();
    xb::Table items = xb::Table::create(folder + "/RENTA15.DBF", {{"RENTANUM", 'N', 3, 0}, {"TEXTO", 'C', 20, 0}});
    items.append_blank();
    items.set_number("RENTANUM", 3);
    items.set_text("TEXTO", "PISO CENTRO");
    items.close();
    test_support::write_bytes(folder + "/LISTA15.PDF", "FAMILIAS DE HACE DOS AÑOS\r\n");
    test_support::write_bytes(folder + "/RENTA15.PDF", "PARTIDAS DE HACE DOS AÑOS\r\n");
  }

  // This year's tables installed, then the family template of a new structure
  // with its marker, beside two backups of earlier upgrades.
  static void upgrade(const std::string& folder) {
    ASSERT_EQ(start_on(folder), kReachedTheTitle);
    {
      xb::Table families = xb::Table::open(folder + "/LISTA15.DBF", xb::OpenMode::exclusive);
      families.append_blank();
      families.set_number("RENTANUM", 4);
      families.close();
    }
    fs::copy_file(test_support::shipped_files_dir() / "LISTA15.RES", fs::path(folder) / "LISTA15.RES");
    test_support::write_bytes(folder + "/LISTA15.PAI", "");
    test_support::write_bytes(folder + "/LISTA15.DB1", "COPIA 1\r\n");
    test_support::write_bytes(folder + "/LISTA15.DB2", "COPIA 2\r\n");
  }

  std::vector<Kind> kinds() const {
    // B about to put its mark in place; B about to open the family table
    // exclusively, before which it holds nothing.
    const Fault linking{.op = FileOp::link, .nth = 1, .path_suffix = "INSTALA.PEN"};
    const Fault opening{.op = FileOp::open, .nth = 1, .path_suffix = "LISTA15.DBF"};
    return {
        {"first installation", first, {.op = FileOp::rename, .nth = 1, .path_suffix = "LISTA15.RES"}, {linking}},
        {"new year", new_year, {.op = FileOp::rename, .nth = 1, .path_suffix = "LISTA15.PDF"}, {opening, linking}},
        {"upgrade", upgrade, {.op = FileOp::write, .nth = 1, .path_suffix = "LISTA15.TMP"}, {opening, linking}},
    };
  }

  // The folder as it is now after one uninterrupted start (made on a copy).
  std::map<std::string, std::string> installed_whole() {
    test_support::TempDir whole;
    for (const auto& e : fs::directory_iterator(dir.path())) fs::copy(e.path(), whole.file(e.path().filename()));
    EXPECT_EQ(start_on(whole.path()), kReachedTheTitle);
    return tables_and_files(whole.path());
  }

  // The folder made anew for `kind`.
  void rebuild(const Kind& kind) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    SetUp();
    kind.build(dir.path());
  }

  // Whether a station holds the mark now.
  bool mark_held() const {
    const int fd = ::open(path("INSTALA.PEN").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }

  // The race of `kind`: B stopped at `b_stop` having looked at the folder, A
  // started then, with `a_later` in force. The station that comes second is
  // refused, having changed nothing, the first one's mark untouched; then the
  // first goes on (or dies where `a_later` says) and the next start leaves the
  // folder as `whole`. Whether A was switched off.
  bool race(const Kind& kind, const Fault& b_stop, const std::vector<Fault>& a_later, bool b_killed,
            const std::map<std::string, std::string>& whole) {
    rebuild(kind);
    const std::string folder = dir.path();
    PausedChild b(b_stop, [&] { return start_on(folder); });
    EXPECT_TRUE(b.paused()) << "B stopped having looked at the folder";
    const std::map<std::string, std::string> before_a = tables_and_files(folder, false);
    PausedChild a(kind.installing, [&] { return start_on(folder); }, a_later);
    // B let go on to the end `code` says, or switched off where it stopped.
    const auto let_b_go = [&](int code, const char* what) {
      if (b_killed) {
        b.kill_there();
        EXPECT_TRUE(b.end().killed());
        return;
      }
      b.go_on();
      EXPECT_EQ(b.end().code, code) << what;
    };
    if (a.paused()) {  // A installs, its mark in place
      const std::string mark = read("INSTALA.PEN");
      const std::map<std::string, std::string> found = tables_and_files(folder, false);
      let_b_go(kRefusedOtherUser, "B refused while A installs");
      EXPECT_EQ(differences(tables_and_files(folder, false), found), "") << "B changed the folder";
      EXPECT_EQ(read("INSTALA.PEN"), mark);
      EXPECT_TRUE(mark_held()) << "A's mark still A's";
      a.go_on();
    } else {  // A refused (B holds the table it needs), or switched off before its mark
      const test_support::ChildEnd a_end = a.end();
      if (!a_end.killed()) {
        EXPECT_EQ(a_end.code, kRefusedOtherUser) << "A refused while B holds the table";
        EXPECT_EQ(differences(tables_and_files(folder, false), before_a), "") << "A changed the folder";
      }
      let_b_go(kReachedTheTitle, "B installs");
    }
    const test_support::ChildEnd a_end = a.end();
    EXPECT_TRUE(a_end.killed() || a_end.code == kReachedTheTitle || a_end.code == kRefusedOtherUser) << a_end.code;
    EXPECT_EQ(start_on(folder), kReachedTheTitle) << "the next start";
    EXPECT_EQ(differences(tables_and_files(folder), whole), "") << "after the next start";
    return a_end.killed();
  }
};

TEST_F(InstallationRace, ARefusedStationChangesNothingAndTheNextStartEndsAsOneInstallation) {
  int races = 0;
  for (const Kind& kind : kinds()) {
    rebuild(kind);
    const std::map<std::string, std::string> whole = installed_whole();
    for (std::size_t stop = 0; stop < kind.b_stops.size(); ++stop) {
      SCOPED_TRACE(testing::Message() << kind.name << ", B stopped at its point " << stop + 1);
      const Fault& b_stop = kind.b_stops[stop];
      race(kind, b_stop, {}, false, whole);
      race(kind, b_stop, {}, true, whole);
      // A switched off at each of its renames, erasures and links, and of its
      // writes of the upgrade's work copy: the first ones before its mark, the
      // later ones under it (its other writes build the indexes once the
      // tables are installed).
      for (const auto& [op, suffix] : {std::pair{FileOp::rename, ""}, std::pair{FileOp::unlink, ""},
                                       std::pair{FileOp::link, ""}, std::pair{FileOp::write, "LISTA15.TMP"}}) {
        for (int n = 1; !HasFailure(); ++n) {
          SCOPED_TRACE(testing::Message() << "A switched off before its call " << n << " of kind "
                                          << static_cast<int>(op));
          ++races;
          if (!race(kind, b_stop, {{.op = op, .nth = n, .path_suffix = suffix, .crash = true}}, false, whole)) break;
        }
      }
      if (HasFailure()) return;
    }
  }
  RecordProperty("races", races);
}

// A start whose files another station's installation changes under it (B,
// stopped between its looks at the folder: no family table, then the family
// template; or the family table found, then opened) looks at the folder
// again: refused while A installs, its mark held; on to its title once A is
// done, or once it has finished the installation A was switched off in. A
// file is told missing only when it is missing and no installation is under
// way. The next start leaves the folder as one uninterrupted installation.
TEST_F(InstallationRace, ALateStationLooksAgainAtFilesChangedUnderIt) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> build;
    Fault b_stop;   // B between two looks
    Fault a_pause;  // A under its mark, the file B looks at next gone
  };
  const std::vector<Case> cases{
      {"first installation", first, {.op = FileOp::stat, .nth = 1, .path_suffix = "LISTA15.RES"},
       {.op = FileOp::rename, .nth = 1, .path_suffix = "RENTA15.RES"}},
      {"new year", new_year, {.op = FileOp::open, .nth = 1, .path_suffix = "LISTA15.DBF"},
       {.op = FileOp::rename, .nth = 1, .path_suffix = "LISTA15.RES"}},
  };
  enum class A { installing, done, switched_off };
  for (const Case& c : cases) {
    Kind kind{c.name, c.build, c.a_pause, {}};
    rebuild(kind);
    const std::map<std::string, std::string> whole = installed_whole();
    for (const A a_end : {A::installing, A::done, A::switched_off}) {
      SCOPED_TRACE(testing::Message() << c.name << ", A " << static_cast<int>(a_end));
      rebuild(kind);
      const std::string folder = dir.path();
      PausedChild b(c.b_stop, [&] { return start_on(folder); });
      ASSERT_TRUE(b.paused()) << "B stopped between its looks";
      if (a_end == A::done) {
        EXPECT_EQ(start_on(folder), kReachedTheTitle) << "A installs";
        b.go_on();
        EXPECT_EQ(b.end().code, kReachedTheTitle) << "B goes on once A is done";
      } else {
        PausedChild a(c.a_pause, [&] { return start_on(folder); });
        ASSERT_TRUE(a.paused()) << "A installing";
        if (a_end == A::installing) {
          const std::map<std::string, std::string> found = tables_and_files(folder, false);
          b.go_on();
          EXPECT_EQ(b.end().code, kRefusedOtherUser) << "B refused while A installs";
          EXPECT_EQ(differences(tables_and_files(folder, false), found), "") << "B changed the folder";
          EXPECT_TRUE(mark_held()) << "A's mark still A's";
          a.go_on();
          EXPECT_EQ(a.end().code, kReachedTheTitle);
        } else {
          a.kill_there();
          EXPECT_TRUE(a.end().killed());
          b.go_on();
          EXPECT_EQ(b.end().code, kReachedTheTitle) << "B finishes what A left";
        }
      }
      EXPECT_EQ(start_on(folder), kReachedTheTitle) << "the next start";
      EXPECT_EQ(differences(tables_and_files(folder), whole), "") << "after the next start";
    }
  }
}

}  // namespace
}  // namespace app::test
