// What the work areas tell the program: every repair made at an open (and the
// index rebuilds in use), each noted once with the file it concerns, in the log
// of the work areas; an index built because it was missing is no news.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "xbase/workarea/work_area_support.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::write_bytes;
using xb::OpenMode;
using xb::RepairKind;
using xb::WorkArea;
using xb::WorkAreas;

namespace {

// Three items of families 1, 2 and 3, with their three index files: the item
// table's records are 45 bytes after a header of 257, its file 257 + 135 + 1.
void make_three_families(const TempDir& dir) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea a;
  a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  for (int family = 1; family <= 3; ++family) {
    ASSERT_TRUE(a.append_blank());
    a.set_number("RENTANUM", family);
    a.set_number("DECLANUM", 1);
    a.set_text("APARTADO", "A ");
    a.set_text("TEXTO", "item " + std::to_string(family));
  }
  a.close();
}

constexpr std::size_t kHeader = 257;
constexpr std::size_t kRecord = 45;

TEST(WorkAreaRepairLog, EveryRepairAtAnOpenIsToldWithItsFile) {
  const struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
    std::vector<Told> expected;
  } cases[] = {
      {"a count behind the records: the count set from the size",
       [](const TempDir& dir) {
         std::string bytes = read_bytes(dir / "RENTA15.DBF");
         bytes[4] = 2;
         write_bytes(dir / "RENTA15.DBF", bytes);
       },
       {{"RENTA15.DBF", RepairKind::count_raised, 3}}},
      {"part of a record after the last one: cut off",
       [](const TempDir& dir) {
         std::string bytes = read_bytes(dir / "RENTA15.DBF");
         bytes.pop_back();  // the 1A
         write_bytes(dir / "RENTA15.DBF", bytes + std::string(10, 'x'));
       },
       {{"RENTA15.DBF", RepairKind::fragment_cut, 10}}},
      {"a file cut in the middle of its last record: its whole records read, nothing cut, the indexes "
       "that named the record cut rebuilt",
       [](const TempDir& dir) {
         const std::string bytes = read_bytes(dir / "RENTA15.DBF");
         write_bytes(dir / "RENTA15.DBF", bytes.substr(0, kHeader + 2 * kRecord + 20));
       },
       {{"RENTA15.DBF", RepairKind::file_short, 2},
        {"RENTA15.NDX", RepairKind::index_rebuilt, 0},
        {"IMPRE15.NDX", RepairKind::index_rebuilt, 0},
        {"PATRI15.NDX", RepairKind::index_rebuilt, 0}}},
      {"a damaged index file: rebuilt",
       [](const TempDir& dir) { write_bytes(dir / "IMPRE15.NDX", std::string(2048, 'x')); },
       {{"IMPRE15.NDX", RepairKind::index_rebuilt, 0}}},
      {"a record a killed station appended and never wrote: taken back, the orders rebuilt",
       [](const TempDir& dir) { killed_after_an_append(dir, [] {}); },
       {{"RENTA15.DBF", RepairKind::record_taken_back, 4}, {"RENTA15.DBF", RepairKind::orders_rebuilt, 0}}},
      {"the same with a record appended after it: marked deleted",
       [](const TempDir& dir) {
         killed_after_an_append(dir, [&dir] {
           WorkArea other;
           open_items(dir, other);
           ASSERT_TRUE(other.append_blank());
           other.set_number("RENTANUM", 9);
           other.close();
         });
       },
       {{"RENTA15.DBF", RepairKind::record_deleted, 4}, {"RENTA15.DBF", RepairKind::orders_rebuilt, 0}}},
      {"a journal of stations whose first two slots are bytes of another program: cleared, the orders rebuilt",
       [](const TempDir& dir) { write_bytes(dir / "RENTA15.JNL", std::string(32, 'x')); },
       {{"RENTA15.JNL", RepairKind::journal_cleared, 2}}},
      {"a missing index file: built, no news", [](const TempDir& dir) { fs::remove(dir / "PATRI15.NDX"); }, {}},
      {"an index file of no bytes (its building not begun): built, no news",
       [](const TempDir& dir) { write_bytes(dir / "PATRI15.NDX", ""); }, {}},
      {"nothing wrong", [](const TempDir&) {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_three_families(dir);
    c.damage(dir);
    WorkAreas areas;
    areas.select(3);
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    EXPECT_EQ(told(areas), c.expected);
    for (int n = 1; n <= areas.current().order_count(); ++n) expect_order_matches_rebuild(dir, areas.current(), n);
  }
}

// Found again by a later open in the same run (another area, the table opened
// again), a finding is not told twice; the log of one station is not another's.
TEST(WorkAreaRepairLog, AFindingIsToldOnceInARun) {
  TempDir dir;
  make_three_families(dir);
  const std::string bytes = read_bytes(dir / "RENTA15.DBF");
  write_bytes(dir / "RENTA15.DBF", bytes.substr(0, kHeader + 2 * kRecord + 20));
  WorkAreas areas;
  areas.select(3);
  areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  areas.select(4);
  areas.use(dir / "RENTA15.DBF", "AGAIN", OpenMode::shared);
  EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.DBF", RepairKind::file_short, 2},
                                            {"RENTA15.NDX", RepairKind::index_rebuilt, 0},
                                            {"IMPRE15.NDX", RepairKind::index_rebuilt, 0},
                                            {"PATRI15.NDX", RepairKind::index_rebuilt, 0}}));
  areas.area(3).close();
  areas.select(3);
  areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  EXPECT_TRUE(areas.repair_log().empty());
  WorkAreas other_station;
  other_station.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared);
  EXPECT_EQ(told(other_station), (std::vector<Told>{{"RENTA15.DBF", RepairKind::file_short, 2}}));
}

// An index found damaged by a move (an entry past the end of the table) is
// rebuilt and the move made again: told as at an open.
TEST(WorkAreaRepairLog, AnIndexRebuiltInUseIsTold) {
  TempDir dir;
  make_three_families(dir);
  {
    xb::NtxBuilder entries(6);
    entries.add("  11A ", 1);
    entries.add("  11A ", 99);  // no such record
    entries.add("  21A ", 2);
    entries.add("  31A ", 3);
    const xb::NtxKeySpec spec{"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0};
    xb::NtxIndex::create(dir / "RENTA15.NDX", xb::NtxOpenMode::shared, spec, entries);
  }
  WorkAreas areas;
  WorkArea& a = areas.current();
  open_items(dir, a);
  EXPECT_TRUE(areas.repair_log().empty());
  ASSERT_TRUE(a.seek("  1"));
  a.skip(1);
  EXPECT_EQ(a.recno(), 2U);
  EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.NDX", RepairKind::index_rebuilt, 0}}));
}

}  // namespace
