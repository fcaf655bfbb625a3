// Option 5.1 among other stations and against a kill: the index files are
// replaced only once every old one can be taken from the stations that read
// it (a station that keeps one locked makes the option give up after a bounded
// wait, every file as it was); each new index file is on disk before its
// rename and the folder after the renames; a station killed anywhere in the
// rebuild leaves indexes equal to a rebuild, and the next start erases the
// work files it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/locks.hpp"
#include "app/shell/startup.hpp"
#include "flush_order.hpp"
#include "maint_test_support.hpp"
#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "support/temp_dir.hpp"
#include "xbase/workarea/work_area.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::kOtherUser;
using app::test::Shot;
using app::test::Station;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;

const std::string kRepairsTitle = " FICHEROS REPARADOS Y AVISOS ";

std::string work_of(std::string_view index) { return fs::path(index).replace_extension(".NTM").string(); }

// The end of the process at call `nth` of `op` on the files whose path ends with `suffix`.
Fault crash_at(FileOp op, int nth, const std::string& suffix) {
  Fault f;
  f.op = op;
  f.nth = nth;
  f.path_suffix = suffix;
  f.crash = true;
  return f;
}

class RestoreIndexesTest : public app::test::MaintFixture {
 protected:
  // Families 12 and 13 with their items, written without a station.
  void build_office() {
    test_support::OfficeBuilder b(dir.path());
    app::test::two_families(b);
    b.build();
  }

  // Every file of the data folder with its bytes.
  std::map<std::string, std::string> files() const { return test_support::folder_files(dir.path()); }
  void put_back(const std::map<std::string, std::string>& saved) const {
    test_support::put_folder_back(dir.path(), saved);
  }
  std::vector<std::string> work_files_left() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".NTM") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The main menu driven with `keys`; `at_pause` runs at every timed wait (the
  // pause between two lock tries). The number of those pauses.
  int drive_pausing(Station& st, std::string_view keys, const std::function<void(int pause)>& at_pause = {}) {
    int pauses = 0;
    shots.clear();
    st.type(keys);
    st.backend.set_trace([&](const con::Screen* screen, int, bool timed, int) {
      if (screen != nullptr) shots.push_back({*screen, st.console.bells()});
      if (!timed) return;
      ++pauses;
      if (at_pause) at_pause(pauses);
    });
    app::main_menu(st.s);
    st.backend.set_trace({});
    EXPECT_TRUE(st.backend.finished());
    return pauses;
  }

  // A start of the program to the main menu and out again; with `repairs_told`
  // the start shows the window of the files it repaired, which a key takes away.
  void start_and_leave(bool repairs_told = false) {
    Station& st = station();
    st.s.dispatch = &app::test::maintenance_dispatch();
    using namespace test_support::keys;
    const std::string keys = std::string(repairs_told ? "{Enter}" : "") + kTitleToMainMenu + kLeaveProgram;
    EXPECT_EQ(run(st, keys, [&st] { return app::ZUL(st.s); }), 0);
    const bool shown = std::any_of(shots.begin(), shots.end(), [](const Shot& shot) {
      return shot.at(6, 25, static_cast<int>(kRepairsTitle.size())) == kRepairsTitle;
    });
    EXPECT_EQ(shown, repairs_told);
  }

  // Every index file walked whole is the index that a build from its table gives.
  void expect_indexes_equal_to_a_rebuild() const {
    for (const app::IndexFileSpec& index : app::kIndexFiles) expect_equal_to_a_rebuild(index);
  }
  void expect_equal_to_a_rebuild(const app::IndexFileSpec& index) const {
    const std::string file(index.file);
    const std::string table(index.table);
    SCOPED_TRACE(file);
    const std::string check = path("CHECK.NDX");
    fs::remove(check);
    xb::WorkArea fresh;
    fresh.use(path(table + ".DBF"), "CHECK", xb::OpenMode::shared, {{check, std::string(index.key)}});
    const xb::KeyExpr& expr = fresh.order_key(1);
    const xb::NtxKeySpec spec{expr.text(), expr.width(), expr.decimals()};
    fresh.close();
    const auto entries = [&spec](const std::string& index_path) {
      std::vector<std::pair<std::string, std::uint32_t>> out;
      xb::NtxIndex ix = xb::NtxIndex::open(index_path, xb::NtxOpenMode::shared, spec);
      ix.verify();
      for (bool on = ix.go_top(); on; on = ix.next()) out.emplace_back(ix.key(), ix.recno());
      return out;
    };
    const auto built = entries(check);
    EXPECT_EQ(entries(path(file)), built);
    EXPECT_EQ(built.size(), record_count(table));
    fs::remove(check);
  }
};

// Another station in the middle of a long walk of the items holds the read
// lock of their three index files. The option tries the locks of every index
// file, five times in two seconds as RECLOCK tries a record, then gives up with
// the message for another user on row 23: every file of the folder as it was,
// no work file left. A station that lets go during the wait lets the option
// run.
TEST_F(RestoreIndexesTest, WaitsABoundedTimeForAStationThatKeepsAnIndexLocked) {
  build_office();
  Station& st = another_station();
  Station& other = another_station();
  std::optional<xb::WorkArea::ReadHold> walk;
  walk.emplace(other.s.areas.area(app::kAreaRenta).hold_read());
  const auto before = files();

  EXPECT_EQ(drive_pausing(st, "51+{Enter}--+"), 4);
  const Shot* refusal = shot_starting(kOtherUser);
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->at(23, 4, 46), kOtherUser + " ");
  const Shot* processing = shot_starting("PROCESANDO");
  ASSERT_NE(processing, nullptr);
  EXPECT_GT(refusal->bells, processing->bells);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);

  // Let go at the second pause: the option runs.
  EXPECT_EQ(drive_pausing(st, "51+--+", [&walk](int pause) {
              if (pause == 2) walk.reset();
            }),
            2);
  EXPECT_EQ(shot_starting(kOtherUser), nullptr);
  expect_indexes_equal_to_a_rebuild();
  EXPECT_TRUE(work_files_left().empty());
  // The walking station goes on with the new files.
  other.s.areas.select(app::kAreaRenta);
  EXPECT_TRUE(other.s.areas.current().seek(" 122B "));
}

// A station killed anywhere in the rebuild: while the work files are flushed,
// at each rename (the ones before it made, the old file of the one it stops at
// marked unfinished), or while the folder is flushed. Every index file is whole
// and equal to a rebuild after the next start, which tells the repair and leaves
// no work file.
TEST_F(RestoreIndexesTest, AStationKilledDuringTheRebuildLeavesIndexesEqualToARebuild) {
  build_office();
  const auto office = files();
  const std::string folder = fs::path(dir.path()).filename().string();
  struct Case {
    Fault fault;
    std::size_t work_files_left;
  };
  std::vector<Case> cases{{crash_at(FileOp::fsync, 2, ".NTM"), 2}, {crash_at(FileOp::fsync, 1, folder), 0}};
  for (int n = 1; n <= 5; ++n) cases.push_back({crash_at(FileOp::rename, n, ".NTM"), static_cast<std::size_t>(6 - n)});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "crash at call " << c.fault.nth << " of " << static_cast<int>(c.fault.op)
                                    << " on " << c.fault.path_suffix);
    put_back(office);
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      Station& st = another_station();
      FaultInjector crash(c.fault);
      drive(st, "51+--+");
    });
    ASSERT_TRUE(end.killed());
    EXPECT_EQ(work_files_left().size(), c.work_files_left);

    // The station died holding its tables: the start rebuilds their orders and says so.
    start_and_leave(true);
    EXPECT_TRUE(work_files_left().empty());
    expect_indexes_equal_to_a_rebuild();
  }
}

// The order of the calls: each work file flushed to disk before its rename,
// the folder flushed after the last rename.
TEST_F(RestoreIndexesTest, EachNewIndexIsOnDiskBeforeItsRenameAndTheFolderAfterTheRenames) {
  build_office();
  Station& st = another_station();
  std::vector<FaultInjector::Call> calls;
  {
    FaultInjector count({FileOp::fsync, 0});
    drive(st, "51+--+");
    calls = count.log();
  }
  std::vector<std::pair<std::string, std::string>> renames;
  for (const app::IndexFileSpec& index : app::kIndexFiles) renames.emplace_back(work_of(index.file), index.file);
  app::test::expect_flushed_before_renamed(calls, renames, dir.path());
}

// Work files left by a killed rebuild go at the next start, but only those of
// a table that no station holds locked: a station whose rebuild holds the
// family table keeps LISTA15.NTM, which it may be writing.
TEST_F(RestoreIndexesTest, AStartErasesTheWorkFilesOfTablesNoStationHolds) {
  build_office();
  write("LISTA15.NTM", std::string(1024, 'x'));
  write("IMPRE15.NTM", std::string(1024, 'x'));
  Station& rebuilding = another_station();
  ASSERT_TRUE(rebuilding.s.areas.area(app::kAreaLista).lock_file());

  start_and_leave();
  EXPECT_EQ(work_files_left(), std::vector<std::string>{"LISTA15.NTM"});

  app::UNLOCK_ALL(rebuilding.s);
  start_and_leave();
  EXPECT_TRUE(work_files_left().empty());
}

}  // namespace
