// A table file cut short by something other than the runtime (a copy, a disk):
// its header counts records the file no longer holds, and its index files still
// name them. The open of the table in a work area rebuilds every index that
// does and tells it with the cut, so that no move meets such an entry later; an
// index that names none is left byte for byte, and the indexes of a table that
// is not cut short are not walked. An append to the cut table is refused before
// anything is written, to the table or to an index. The whole table put back
// from a copy, under indexes rebuilt from what the cut left: the open finds them
// missing its last record and rebuilds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_injection.hpp"
#include "xbase/dbf/dbf_error.hpp"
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

const std::vector<std::string> kCutTestIndexes = {"RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX"};

// `n` items whose keys come in a mixed order (the last records' entries lie
// all over each order), every order then built whole.
void make_cut_test_items(const TempDir& dir, int n) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea a;
  open_items(dir, a, OpenMode::exclusive);
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(a.append_blank());
    a.set_number("RENTANUM", i * 37 % 997 + 1);
    a.set_number("DECLANUM", i % 9 + 1);
    a.set_text("APARTADO", i % 2 == 0 ? "A " : "C1");
    a.set_text("CLAVE", i % 3 == 0 ? "01" : "02");
    a.set_text("TEXTO", "item " + std::to_string(i));
  }
  a.reindex();
  a.close();
}

// The item table's file cut to `bytes`; the bytes left.
std::string cut_test_cut(const TempDir& dir, std::size_t bytes) {
  const std::string cut = read_bytes(dir / "RENTA15.DBF").substr(0, bytes);
  write_bytes(dir / "RENTA15.DBF", cut);
  return cut;
}

std::map<std::string, std::string> cut_test_index_bytes(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& name : kCutTestIndexes) out[name] = read_bytes(dir / name);
  return out;
}

// The records of order n met by a walk from its top with skip().
std::vector<std::uint32_t> cut_test_walk(WorkArea& a, int n) {
  a.set_order(n);
  std::vector<std::uint32_t> out;
  for (a.go_top(); !a.eof(); a.skip()) out.push_back(a.recno());
  return out;
}

constexpr int kCutTestItems = 300;
constexpr std::size_t kCutTestHeader = 257;  // the item table's header and record, in bytes
constexpr std::size_t kCutTestRecord = 45;

// Cut in the middle of a record or at its start, by one record or more: every
// index names records past the end, and each is rebuilt at the open and told
// after the table's own note. Then every order names each record left once, a
// walk over each tells nothing more, and nothing was written to the table.
TEST(WorkAreaCutTable, EveryIndexNamingRecordsTheCutTookIsRebuiltAtTheOpenAndTold) {
  const struct Case {
    const char* what;
    std::uint32_t whole;  // the whole records left
    std::size_t more;     // bytes of the next record left after them
  } cases[] = {
      {"in the middle of its last record", kCutTestItems - 1, kCutTestRecord / 2},
      {"at the start of its last record, the end mark gone with it", kCutTestItems - 1, 0},
      {"in the middle of the third record from the end", kCutTestItems - 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_cut_test_items(dir, kCutTestItems);
    const std::string cut = cut_test_cut(dir, kCutTestHeader + c.whole * kCutTestRecord + c.more);
    WorkAreas areas;
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    WorkArea& a = areas.current();
    EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.DBF", RepairKind::file_short, c.whole},
                                                               {"RENTA15.NDX", RepairKind::index_rebuilt, 0},
                                                               {"IMPRE15.NDX", RepairKind::index_rebuilt, 0},
                                                               {"PATRI15.NDX", RepairKind::index_rebuilt, 0}}));
    EXPECT_EQ(a.rebuilt().size(), 3u);
    for (int n = 1; n <= a.order_count(); ++n) {
      SCOPED_TRACE(n);
      expect_order_matches_rebuild(dir, a, n);
      std::vector<std::uint32_t> met = cut_test_walk(a, n);
      EXPECT_EQ(met.size(), c.whole);
      std::sort(met.begin(), met.end());
      EXPECT_EQ(met.back(), c.whole);
      EXPECT_EQ(std::adjacent_find(met.begin(), met.end()), met.end()) << "each record once";
    }
    EXPECT_TRUE(areas.repair_log().empty()) << "nothing met in use";
    a.close();
    EXPECT_EQ(read_bytes(dir / "RENTA15.DBF"), cut) << "nothing cut or written";
  }
}

// An index that names no record the cut took (built after the cut) is left as
// it is, byte for byte, beside one rebuilt and one built because it was
// missing (no news, and built once); an open after that rebuilds nothing.
TEST(WorkAreaCutTable, AnIndexNamingNoRecordTheCutTookIsLeftByteForByte) {
  TempDir dir;
  make_cut_test_items(dir, 40);
  cut_test_cut(dir, kCutTestHeader + 39 * kCutTestRecord + 5);
  fs::remove(dir / "PATRI15.NDX");
  {
    WorkAreas areas;
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, {item_orders(dir)[2]});
    EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.DBF", RepairKind::file_short, 39}}));
  }
  fs::remove(dir / "IMPRE15.NDX");
  const std::string patri = read_bytes(dir / "PATRI15.NDX");

  WorkAreas areas;
  areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  WorkArea& a = areas.current();
  EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.DBF", RepairKind::file_short, 39},
                                                             {"RENTA15.NDX", RepairKind::index_rebuilt, 0}}));
  EXPECT_EQ(a.rebuilt(), (std::vector<std::string>{dir / "IMPRE15.NDX", dir / "RENTA15.NDX"}));
  EXPECT_EQ(read_bytes(dir / "PATRI15.NDX"), patri);
  for (int n = 1; n <= a.order_count(); ++n) expect_order_matches_rebuild(dir, a, n);
  a.close();

  const std::map<std::string, std::string> before = cut_test_index_bytes(dir);
  WorkAreas again;
  again.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  EXPECT_EQ(told(again), (std::vector<Told>{{"RENTA15.DBF", RepairKind::file_short, 39}}));
  EXPECT_TRUE(again.current().rebuilt().empty());
  again.close_all();
  EXPECT_EQ(cut_test_index_bytes(dir), before);
}

// The open of a table that is not cut short reads no more of its indexes than
// the way to its first entry and to the entries of its last record: far fewer
// pages than a walk, which the open of the same table cut short makes. It tells
// nothing and writes nothing.
TEST(WorkAreaCutTable, TheIndexesOfATableNotCutShortAreNotWalked) {
  TempDir dir;
  make_cut_test_items(dir, 6000);
  const std::map<std::string, std::string> before = cut_test_index_bytes(dir);
  const auto reads_at_open = [&](const std::string& index) {
    test_support::FaultInjector count({test_support::FileOp::read, 0});
    WorkAreas areas;
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    const int reads = count.calls(test_support::FileOp::read, index);
    const bool told = !areas.repair_log().empty();
    areas.close_all();
    return std::pair{reads, told};
  };
  const auto tree_pages = [&](const std::string& name) {
    WorkArea a;
    open_items(dir, a);
    for (int n = 1; n <= a.order_count(); ++n) {
      if (fs::path(a.order_path(n)).filename() != name) continue;
      const xb::KeyExpr& expr = a.order_key(n);
      xb::NtxIndex index =
          xb::NtxIndex::open(a.order_path(n), xb::NtxOpenMode::shared, {expr.text(), expr.width(), expr.decimals()});
      return static_cast<int>(index.verify().pages);
    }
    return 0;
  };
  for (const std::string& name : kCutTestIndexes) {
    SCOPED_TRACE(name);
    const int pages = tree_pages(name);
    const auto [reads, told] = reads_at_open(name);
    EXPECT_FALSE(told);
    EXPECT_LT(reads, pages / 4) << "of " << pages << " pages";
  }
  EXPECT_EQ(cut_test_index_bytes(dir), before);

  // Cut short, the open walks every index whole (after a first open that
  // rebuilt them, so that no walk stops at an entry past the end).
  cut_test_cut(dir, kCutTestHeader + 5999 * kCutTestRecord);
  reads_at_open("");
  for (const std::string& name : kCutTestIndexes) {
    SCOPED_TRACE(name);
    EXPECT_GE(reads_at_open(name).first, tree_pages(name)) << "the walk reads every page of the tree";
  }
}

// The append refused because the table is cut short writes nothing: the
// table and every index file are byte for byte as before it. Cut before the
// open, the indexes were whole after it and stay so: a walk tells nothing.
// Cut while the area has it open, the indexes still name the records cut and
// still do after the refused append: the first move that meets one of their
// entries rebuilds the order in use. The cut left those entries, not the append.
TEST(WorkAreaCutTable, AnAppendRefusedBecauseTheTableIsCutShortWritesNothing) {
  for (const bool cut_while_open : {false, true}) {
    SCOPED_TRACE(cut_while_open ? "cut while the area has it open" : "cut before the open");
    TempDir dir;
    make_cut_test_items(dir, 40);
    const std::size_t cut_at = kCutTestHeader + 38 * kCutTestRecord + 30;
    if (!cut_while_open) cut_test_cut(dir, cut_at);
    WorkAreas areas;
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    WorkArea& a = areas.current();
    if (cut_while_open) cut_test_cut(dir, cut_at);
    areas.repair_log().take();
    EXPECT_FALSE(a.takes_appends());

    const std::string table = read_bytes(dir / "RENTA15.DBF");
    const std::map<std::string, std::string> indexes = cut_test_index_bytes(dir);
    try {
      a.append_blank();
      ADD_FAILURE() << "the append was taken";
    } catch (const xb::DbfError& e) {
      EXPECT_EQ(e.code(), xb::DbfErrc::cut_short) << e.what();
    }
    EXPECT_EQ(read_bytes(dir / "RENTA15.DBF"), table);
    EXPECT_EQ(cut_test_index_bytes(dir), indexes);
    EXPECT_TRUE(areas.repair_log().empty());

    EXPECT_EQ(cut_test_walk(a, 1).size(), 38u);
    if (cut_while_open) {
      EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.NDX", RepairKind::index_rebuilt, 0}}));
    } else {
      EXPECT_TRUE(areas.repair_log().empty());
    }
  }
}

// Another station holding the table and its indexes open when the cut table
// is opened: the indexes are rebuilt in place under their write locks, and that
// station's next walk finds the new entries (no record past the end, nothing to
// rebuild in use).
TEST(WorkAreaCutTable, AnotherStationWithTheIndexesOpenFindsThemRebuilt) {
  TempDir dir;
  make_cut_test_items(dir, 120);
  WorkAreas other;
  other.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  EXPECT_EQ(cut_test_walk(other.current(), 2).size(), 120u);
  cut_test_cut(dir, kCutTestHeader + 117 * kCutTestRecord + 1);

  WorkAreas areas;
  areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  EXPECT_EQ(told(areas).size(), 4u);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(cut_test_walk(other.current(), n).size(), 117u);
    expect_order_matches_rebuild(dir, other.current(), n);
  }
  EXPECT_TRUE(other.repair_log().empty());
}

// The table put back from a copy (the table file alone) after an open rebuilt
// its indexes from the records the cut left: the next open finds every order
// missing the records put back, rebuilds each and tells it (no cut now); then
// every order names every record once, and an open after that finds nothing
// and writes nothing.
TEST(WorkAreaPutBackTable, IndexesBuiltFromTheCutTableAreRebuiltWhenTheWholeTableIsPutBack) {
  for (const std::uint32_t cut_records : {1U, 3U, 40U}) {
    SCOPED_TRACE(cut_records);
    TempDir dir;
    make_cut_test_items(dir, kCutTestItems);
    const std::string whole = read_bytes(dir / "RENTA15.DBF");
    cut_test_cut(dir, kCutTestHeader + (kCutTestItems - cut_records) * kCutTestRecord);
    {
      WorkAreas areas;
      areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
      ASSERT_EQ(told(areas).size(), 4u) << "the cut, and the indexes rebuilt from what it left";
    }
    write_bytes(dir / "RENTA15.DBF", whole);

    WorkAreas areas;
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    WorkArea& a = areas.current();
    EXPECT_EQ(told(areas), (std::vector<Told>{{"RENTA15.NDX", RepairKind::index_rebuilt, 0},
                                              {"IMPRE15.NDX", RepairKind::index_rebuilt, 0},
                                              {"PATRI15.NDX", RepairKind::index_rebuilt, 0}}));
    for (int n = 1; n <= a.order_count(); ++n) {
      SCOPED_TRACE(n);
      expect_order_matches_rebuild(dir, a, n);
      EXPECT_EQ(cut_test_walk(a, n).size(), static_cast<std::size_t>(kCutTestItems));
    }
    areas.close_all();
    EXPECT_EQ(read_bytes(dir / "RENTA15.DBF"), whole) << "the table untouched";

    const std::map<std::string, std::string> indexes = cut_test_index_bytes(dir);
    WorkAreas again;
    again.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    EXPECT_TRUE(again.repair_log().empty());
    again.close_all();
    EXPECT_EQ(cut_test_index_bytes(dir), indexes);
  }
}

// Another station between the append of a record and its first write (the
// record blank, in no order yet) when the table is opened: that is no index
// missing a record, and nothing is rebuilt; once written, the record is in
// every order, for the station that opened the table too.
TEST(WorkAreaPutBackTable, ARecordAnotherStationIsAppendingIsNoMissingEntry) {
  TempDir dir;
  make_cut_test_items(dir, 50);
  WorkAreas other;
  other.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  WorkArea& o = other.current();
  ASSERT_TRUE(o.append_blank());
  const std::map<std::string, std::string> indexes = cut_test_index_bytes(dir);

  WorkAreas areas;
  areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  EXPECT_TRUE(areas.repair_log().empty());
  EXPECT_TRUE(areas.current().rebuilt().empty());
  EXPECT_EQ(cut_test_index_bytes(dir), indexes);

  o.set_number("RENTANUM", 5);
  o.set_number("DECLANUM", 1);
  o.set_text("APARTADO", "A ");
  o.flush();
  o.unlock_all();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(cut_test_walk(areas.current(), n).size(), 51u);
  }
  EXPECT_TRUE(areas.repair_log().empty());
}

}  // namespace
