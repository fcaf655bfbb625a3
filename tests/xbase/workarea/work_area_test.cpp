// Work areas: seeks, skips and scopes in the item and family orders, deleted
// records hidden, indexes kept up to date and rebuilt when unusable.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/workarea/work_areas.hpp"
#include "xbase/workarea/work_area_support.hpp"

namespace fs = std::filesystem;
using xb::Decimal;
using xb::OpenMode;
using xb::WorkArea;
using xb::WorkAreas;

namespace {

class WorkAreaTest : public ::testing::Test {
 protected:
  TempDir dir;
  WorkAreas areas;

  void SetUp() override { areas.set_deleted_hidden(true); }

  // Opens the item table with its three orders in the current area.
  WorkArea& use_items() {
    areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    return areas.current();
  }
};

// Appends one item; returns its record number.
std::uint32_t add_item(WorkArea& a, int family, int person, const std::string& section,
                       const std::string& wealth_class = "  ") {
  auto r = a.append_blank();
  EXPECT_TRUE(r.has_value());
  a.set_number("RENTANUM", family);
  a.set_number("DECLANUM", person);
  a.set_text("APARTADO", section);
  a.set_text("CLAVE", wealth_class);
  a.set_text("TEXTO", "item " + std::to_string(*r));
  return *r;
}

std::vector<std::uint32_t> walk(WorkArea& a) {
  std::vector<std::uint32_t> seen;
  for (a.go_top(); !a.eof(); a.skip()) seen.push_back(a.recno());
  return seen;
}

TEST_F(WorkAreaTest, ItemScopesSeekByLeadingPartInRecordOrder) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  EXPECT_EQ(a.rebuilt().size(), 3U);  // none existed
  add_item(a, 7, 1, "A ");  // 1
  add_item(a, 12, 1, "A "); // 2
  add_item(a, 7, 1, "B ");  // 3
  add_item(a, 7, 1, "A ");  // 4: equal key, after record 1
  add_item(a, 7, 2, "C1");  // 5
  add_item(a, 9, 1, "A ");  // 6: deleted below
  a.delete_record();
  a.unlock_all();

  ASSERT_TRUE(a.seek("  7"));
  EXPECT_EQ(a.recno(), 1U);
  EXPECT_EQ(a.key(), "  71A ");
  std::vector<std::uint32_t> scope;
  for (; !a.eof() && a.key().starts_with("  71A"); a.skip()) scope.push_back(a.recno());
  EXPECT_EQ(scope, (std::vector<std::uint32_t>{1, 4}));
  EXPECT_EQ(a.recno(), 3U);  // "  71B " follows

  // Order 2: family, section, person.
  a.set_order(2);
  ASSERT_TRUE(a.seek("  7C12"));
  EXPECT_EQ(a.recno(), 5U);
  EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 4, 3, 5, 2}));

  // A family whose only items are deleted: not found while they are hidden.
  a.set_order(1);
  EXPECT_FALSE(a.seek("  9"));
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 7U);  // the phantom record
  EXPECT_EQ(a.text("APARTADO"), "  ");
  EXPECT_EQ(a.number("RENTANUM"), Decimal(0));
  areas.set_deleted_hidden(false);
  EXPECT_TRUE(a.seek("  9"));
  EXPECT_EQ(a.recno(), 6U);
  areas.set_deleted_hidden(true);

  // Before the first record: BOF, staying on it; the next skip reaches the second.
  a.go_top();
  a.skip(-1);
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recno(), 1U);
  a.skip(1);
  EXPECT_EQ(a.recno(), 4U);
  // Back from the end: the last record in order.
  a.go_bottom();
  EXPECT_EQ(a.recno(), 2U);
  a.skip(1);
  EXPECT_TRUE(a.eof());
  a.skip(-1);
  EXPECT_EQ(a.recno(), 2U);
}

TEST_F(WorkAreaTest, ReplacingAKeyFieldMovesTheRecordInEveryOrder) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  add_item(a, 7, 1, "A ");       // 1
  add_item(a, 7, 1, "B ", "A ");  // 2
  add_item(a, 7, 1, "B ", "BA");  // 3
  a.unlock_all();

  a.set_order(3);  // family, person, wealth class
  ASSERT_TRUE(a.go_to(1));
  ASSERT_TRUE(a.lock_record());
  a.set_text("CLAVE", "BA");
  a.unlock_all();
  ASSERT_TRUE(a.seek("  71BA"));
  std::vector<std::uint32_t> scope;
  for (; !a.eof() && a.key() == "  71BA"; a.skip()) scope.push_back(a.recno());
  EXPECT_EQ(scope, (std::vector<std::uint32_t>{1, 3}));  // record order within the key

  // Blanking the class takes the record out of the class scope.
  ASSERT_TRUE(a.go_to(3));
  ASSERT_TRUE(a.lock_record());
  a.set_text("CLAVE", "");
  a.go_top();  // the move writes the keys
  ASSERT_TRUE(a.seek("  71BA"));
  a.skip();
  EXPECT_FALSE(!a.eof() && a.key() == "  71BA");

  // Order 1 saw none of it: its keys did not change.
  a.set_order(1);
  EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 2, 3}));
  for (int n = 1; n <= 3; ++n) expect_order_matches_rebuild(dir, a, n);
}

// A soft seek stops on the first key not below the one sought, passing over
// deleted records; past every key it is on the phantom record.
TEST_F(WorkAreaTest, SoftSeekStopsOnTheFirstKeyNotBelowTheOneSought) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  add_item(a, 7, 1, "  ");  // 1: a wealth-only item
  add_item(a, 7, 1, "C1");  // 2: deleted below
  a.delete_record();
  add_item(a, 7, 1, "C1");  // 3
  add_item(a, 7, 1, "A ");  // 4
  add_item(a, 8, 1, "A ");  // 5
  a.unlock_all();

  struct Case {
    std::string key;
    bool found;
    std::uint32_t recno;
  };
  for (const Case& c : {Case{"  71 !", false, 4}, Case{"  71B", false, 3}, Case{"  71C1", true, 3},
                        Case{"  71A ", true, 4}, Case{"  72", false, 5}, Case{"  9", false, 6}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(a.seek_soft(c.key), c.found);
    EXPECT_EQ(a.found(), c.found);
    EXPECT_EQ(a.recno(), c.recno);
    EXPECT_EQ(a.eof(), c.recno == 6U);
  }
  a.seek_soft("  71C1");
  a.skip();
  EXPECT_EQ(a.recno(), 5U);  // the walk goes on from where the soft seek stopped
}

TEST_F(WorkAreaTest, NumericFamilyKeyIsZeroPaddedAndSeeksExactly) {
  create_family_table(dir / "LISTA15.DBF");
  areas.use(dir / "LISTA15.DBF", "LISTA15", OpenMode::shared,
            {{dir / "LISTA15.NDX", "RENTANUM"}});
  WorkArea& a = areas.current();
  auto add = [&](int family, int person) {
    ASSERT_TRUE(a.append_blank());
    a.set_number("RENTANUM", family);
    a.set_number("DECLANUM", person);
  };
  add(12, 0);
  add(12, 1);
  add(7, 0);
  add(30, 0);
  add(7, 1);
  add(12, 2);
  a.unlock_all();

  ASSERT_TRUE(a.seek(Decimal(7)));
  EXPECT_EQ(a.recno(), 3U);  // the family record, appended before its persons
  EXPECT_EQ(a.key(), "007");
  a.skip();
  EXPECT_EQ(a.recno(), 5U);
  EXPECT_FALSE(a.seek(Decimal(8)));
  EXPECT_TRUE(a.eof());
  a.go_bottom();
  EXPECT_EQ(a.number("RENTANUM"), Decimal(30));
}

TEST_F(WorkAreaTest, MissingOrForeignIndexFilesAreRebuiltAtOpen) {
  create_item_table(dir / "RENTA15.DBF");
  {
    WorkArea& a = use_items();
    add_item(a, 7, 1, "A ");
    add_item(a, 3, 1, "B ");
    a.close();
  }
  // One index gone; another holding a different key expression.
  fs::remove(dir / "IMPRE15.NDX");
  {
    WorkArea other;
    other.use(dir / "RENTA15.DBF", "X", OpenMode::exclusive, {{dir / "PATRI15.NDX", "CLAVE"}});
    other.close();
  }
  WorkArea& a = use_items();
  std::vector<std::string> rebuilt;
  for (const std::string& p : a.rebuilt()) rebuilt.push_back(fs::path(p).filename());
  std::sort(rebuilt.begin(), rebuilt.end());
  EXPECT_EQ(rebuilt, (std::vector<std::string>{"IMPRE15.NDX", "PATRI15.NDX"}));
  EXPECT_EQ(a.order(), 1);
  EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 1}));
  for (int n = 1; n <= 3; ++n) expect_order_matches_rebuild(dir, a, n);
}

// A table opened for reading gets its orders built where they are asked for,
// refuses writes, and its own folder is left as it was (no index, no journal).
TEST_F(WorkAreaTest, ATableOpenedForReadingIsIndexedElsewhereAndNeverWritten) {
  TempDir other;
  create_item_table(other / "RENTA14.DBF");
  {
    WorkArea w;
    w.use(other / "RENTA14.DBF", "W", OpenMode::exclusive);
    for (int f : {5, 3, 9}) add_item(w, f, 1, "A ");
    w.close();
  }
  const auto files = [&other] {
    std::map<std::string, std::string> bytes;
    for (const auto& e : fs::directory_iterator(other.path()))
      bytes[e.path().filename()] = test_support::read_bytes(e.path());
    return bytes;
  };
  const auto before = files();
  WorkArea& a = areas.current();
  a.use_for_reading(other / "RENTA14.DBF", "OLD", item_orders(dir));
  EXPECT_EQ(a.rebuilt().size(), 3U);
  EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 1, 3}));
  EXPECT_THROW(a.append_blank(), xb::DbfError);
  a.close();
  EXPECT_EQ(files(), before);
  EXPECT_TRUE(fs::exists(dir / "PATRI15.NDX"));
}

TEST_F(WorkAreaTest, AWalkUnderAReadHoldSeesTheSameRecordsAndRefusesWrites) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  for (int f : {5, 3, 9, 3}) add_item(a, f, 1, "A ");
  a.unlock_all();
  const std::vector<std::uint32_t> plain = walk(a);
  {
    auto hold = a.hold_read();
    EXPECT_EQ(walk(a), plain);
    ASSERT_TRUE(a.go_to(1));
    ASSERT_TRUE(a.lock_record());
    a.set_number("RENTANUM", 4);
    EXPECT_THROW(a.go_top(), xb::NtxError);  // the key change cannot be written under the hold
  }
  a.go_top();  // once the hold is gone the pending key is written
  EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 4, 1, 3}));
  expect_order_matches_rebuild(dir, a, 1);
}

TEST_F(WorkAreaTest, AreasAreSelectedByNumberOrAlias) {
  create_item_table(dir / "RENTA15.DBF");
  create_family_table(dir / "LISTA15.DBF");
  areas.select(3);
  use_items();
  areas.select(5);
  areas.use(dir / "LISTA15.DBF", "LISTA15", OpenMode::shared, {{dir / "LISTA15.NDX", "RENTANUM"}});
  EXPECT_TRUE(areas.select("renta15"));
  EXPECT_EQ(areas.selected(), 3);
  EXPECT_FALSE(areas.select("TEXTO"));
  EXPECT_EQ(areas.selected(), 3);
  EXPECT_EQ(areas.find("LISTA15"), &areas.area(5));
  EXPECT_THROW(areas.select(0), xb::WorkAreaError);
  EXPECT_THROW(areas.area(2).go_top(), xb::WorkAreaError);  // nothing open there
  areas.close_all();
  EXPECT_FALSE(areas.area(3).is_open());
}

// A table big enough to be read in runs side by side (70,000 records of 20
// bytes: two 1 MB blocks): the order built holds every record once, in key order.
// A scan of the whole table sees every record, deleted ones and a change not yet
// written included, and leaves the area where it stood.
TEST_F(WorkAreaTest, AScanSeesEveryRecordWithPendingChangesAndKeepsThePosition) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  ASSERT_TRUE(a.lock_file());
  for (int f = 1; f <= 3; ++f) add_item(a, f, 1, "A ");
  a.go_to(2);
  a.delete_record();
  a.go_to(3);
  a.set_text("TEXTO", "changed");
  std::vector<std::string> seen;
  a.scan([&](std::uint32_t recno, std::string_view record) {
    seen.push_back(std::to_string(recno) + std::string(record.substr(0, 1)) + (record.find("changed") != record.npos ? "c" : ""));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1 ", "2*", "3 c"}));
  EXPECT_EQ(a.recno(), 3u);
}

// A scan in the controlling order meets the records a walk with skip() meets,
// in the same order: equal keys in record order, deleted ones left out while
// they are hidden and met while they are not.
TEST_F(WorkAreaTest, AScanInOrderMeetsWhatAWalkMeets) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  ASSERT_TRUE(a.lock_file());
  for (int f : {12, 7, 300, 7, 1, 12, 7}) add_item(a, f, f % 3, f % 2 == 0 ? "B " : "A ");
  a.go_to(4);
  a.delete_record();
  a.flush();
  for (int order : {1, 2, 0}) {
    for (bool hidden : {true, false}) {
      SCOPED_TRACE("order " + std::to_string(order) + (hidden ? ", deleted hidden" : ""));
      areas.set_deleted_hidden(hidden);
      a.set_order(order);
      std::vector<std::uint32_t> scanned;
      a.go_to(2);
      a.scan_in_order([&](std::uint32_t recno, std::string_view) { scanned.push_back(recno); });
      EXPECT_EQ(a.recno(), 2u);
      EXPECT_EQ(scanned, walk(a));
    }
  }
}

TEST_F(WorkAreaTest, AReindexOfATableReadInRunsHoldsEveryRecordOnceInKeyOrder) {
  constexpr std::uint32_t kRecords = 70000;
  const std::string path = dir / "BIG.DBF";
  {
    xb::Table t = xb::Table::create(path, {{"K", 'C', 6, 0}, {"PAD", 'C', 13, 0}});
    std::string text;
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
      char line[32];
      std::snprintf(line, sizeof line, "%06u%-13s\r\n", (i * 7919U) % kRecords, "PAD");
      text += line;
    }
    test_support::write_bytes(dir / "BIG.TXT", text);
    t.append_sdf(dir / "BIG.TXT");
  }
  WorkArea a;
  a.use(path, "BIG", OpenMode::exclusive, {{dir / "BIG.NDX", "K"}});
  a.reindex();
  std::vector<bool> seen(kRecords + 1, false);
  std::string previous;
  std::uint32_t keys = 0;
  bool ordered = true, once = true;
  for (a.go_top(); !a.eof(); a.skip()) {
    const std::string k = a.text("K");
    ordered = ordered && previous <= k;
    previous = k;
    once = once && !seen[a.recno()];
    seen[a.recno()] = true;
    ++keys;
  }
  EXPECT_EQ(keys, kRecords);
  EXPECT_TRUE(ordered);
  EXPECT_TRUE(once);
}

// A seek that finds nothing reads nothing of the table: the phantom's number is
// read from the header only when asked for, and then counts what other stations
// appended meanwhile.
TEST_F(WorkAreaTest, AFailedSeekReadsNothingOfTheTableAndThePhantomCountsLaterAppends) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea& a = use_items();
  add_item(a, 7, 1, "A ");
  a.unlock_all();
  {
    test_support::FaultInjector count({test_support::FileOp::read, 0});
    EXPECT_FALSE(a.seek("  8"));
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(count.calls(test_support::FileOp::read, "RENTA15.DBF"), 0);
    EXPECT_EQ(count.calls(test_support::FileOp::stat, "RENTA15.DBF"), 0);
  }
  WorkArea other;
  other.use(dir / "RENTA15.DBF", "OTHER", OpenMode::shared, item_orders(dir));
  add_item(other, 9, 1, "B ");
  add_item(other, 9, 2, "B ");
  other.close();
  EXPECT_EQ(a.recno(), 4U);
}

}  // namespace
