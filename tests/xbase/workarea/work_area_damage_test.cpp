// Index files damaged by something other than our own updates (a disk, a copy,
// another program), found while a station uses them: a walk that comes to a leaf
// its parent names twice, or an append that would take a page from a free list
// that runs in a circle. The order is rebuilt from the table and the move (or the
// update) made again: every record once, in order. Equal keys out of record order
// are no damage and rebuild nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xbase/ntx/ntx_test_util.hpp"
#include "xbase/workarea/work_area_support.hpp"

namespace fs = std::filesystem;
using ntx_test::Bytes;
using ntx_test::le16;
using ntx_test::le32;
using ntx_test::read_file;
using ntx_test::write_file;
using xb::OpenMode;
using xb::WorkArea;

namespace {

// The item key (6 bytes): 62 keys a page, items of 14 bytes from byte 128.
constexpr std::size_t kPage = 1024;
constexpr std::size_t kItem0 = 128;
constexpr std::size_t kItemSize = 14;
constexpr unsigned kMax = 62;

std::uint32_t u32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
unsigned u16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::size_t item_at(std::size_t page, unsigned item) { return page + kItem0 + item * kItemSize; }

// `families` items, one a family, appended in the order given, then every order
// built anew (whole pages, in the layout a build gives). Returns the record
// numbers in the order of order 1.
std::vector<std::uint32_t> make_family_items(const TempDir& dir, const std::vector<int>& families) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea a;
  open_items(dir, a);
  std::vector<std::pair<int, std::uint32_t>> by_key;
  for (const int family : families) {
    const std::optional<std::uint32_t> r = a.append_blank();
    if (!r) throw std::runtime_error("no append");
    a.set_number("RENTANUM", family);
    a.set_number("DECLANUM", 1);
    a.set_text("APARTADO", "A ");
    a.set_text("TEXTO", "item " + std::to_string(*r));
    a.unlock_all();
    by_key.emplace_back(family, *r);
  }
  a.reindex();
  a.close();
  std::sort(by_key.begin(), by_key.end());
  std::vector<std::uint32_t> order;
  for (const auto& [family, recno] : by_key) order.push_back(recno);
  return order;
}

// Families 1 to n in a mixed order (37 steps round 151, a prime above n).
std::vector<int> mixed_families(int n) {
  std::vector<int> out;
  for (int i = 1; out.size() < static_cast<std::size_t>(n); ++i) {
    const int f = i * 37 % 151;
    if (f >= 1 && f <= n) out.push_back(f);
  }
  return out;
}

// After the area that found the damage closed: another station opens the table
// and rebuilds nothing, and order 1 holds what a rebuild holds.
void expect_sound_after(const TempDir& dir) {
  WorkArea b;
  open_items(dir, b);
  EXPECT_TRUE(b.rebuilt().empty()) << b.rebuilt().front();
  expect_order_matches_rebuild(dir, b, 1);
}

}  // namespace

// 150 items: order 1 has three leaves under a root of two keys. The root names
// its first leaf in place of its second: a walk would list the first leaf's
// items twice and the second's never. The last record, whose entries the open
// asks for, is of a family in the first leaf: the open does not see it. A walk through the area, from the top or
// from the bottom, in a shared open, an exclusive one, or under a read hold,
// lists every item once, in order: the walk finds the damage where it comes down
// to the leaf named twice, the order is rebuilt and the walk goes on.
TEST(WorkAreaDamage, AWalkThatMeetsALeafNamedTwiceRebuildsTheOrderAndListsEachRecordOnce) {
  TempDir fixture;
  std::vector<int> families = mixed_families(150);
  std::stable_partition(families.begin(), families.end(), [](int f) { return f > 8; });
  const std::vector<std::uint32_t> in_order = make_family_items(fixture, families);
  Bytes index = read_file(fixture / "RENTA15.NDX");
  const std::uint32_t root = u32(index, 4);
  ASSERT_EQ(u16(index, root), 2U);
  ASSERT_NE(u32(index, item_at(root, 0)), u32(index, item_at(root, 1)));
  le32(index, item_at(root, 1), u32(index, item_at(root, 0)));
  write_file(fixture / "RENTA15.NDX", index);

  enum class How { shared, exclusive, held };
  for (const How how : {How::shared, How::exclusive, How::held}) {
    for (const bool from_top : {true, false}) {
      SCOPED_TRACE(std::string(how == How::shared ? "shared" : how == How::exclusive ? "exclusive" : "held") +
                   (from_top ? ", from the top" : ", from the bottom"));
      TempDir dir;
      for (const auto& e : fs::directory_iterator(fixture.path())) fs::copy_file(e.path(), dir / e.path().filename());
      std::vector<std::uint32_t> walked;
      {
        WorkArea a;
        open_items(dir, a, how == How::exclusive ? OpenMode::exclusive : OpenMode::shared);
        ASSERT_TRUE(a.rebuilt().empty());  // the damage is not seen at open
        std::optional<WorkArea::ReadHold> hold;
        if (how == How::held) hold.emplace(a.hold_read());
        if (from_top) {
          for (a.go_top(); !a.eof(); a.skip()) walked.push_back(a.recno());
        } else {
          for (a.go_bottom(); !a.bof(); a.skip(-1)) walked.push_back(a.recno());
          std::reverse(walked.begin(), walked.end());
        }
        hold.reset();
        EXPECT_EQ(a.rebuilt(), std::vector<std::string>{a.order_path(1)});
      }
      EXPECT_EQ(walked, in_order);
      expect_sound_after(dir);
    }
  }
}

// Equal keys out of record-number order (another program's way) are walked as the
// index holds them, from either end, and rebuild nothing.
TEST(WorkAreaDamage, EqualKeysOutOfRecordOrderAreWalkedAsTheyStandAndRebuildNothing) {
  TempDir dir;
  make_family_items(dir, {7, 7, 7, 5, 9});  // order 1: 4, 1, 2, 3, 5 in one leaf
  Bytes index = read_file(dir / "RENTA15.NDX");
  const std::uint32_t root = u32(index, 4);
  ASSERT_EQ(u16(index, root), 5U);
  ASSERT_EQ(u32(index, item_at(root, 1) + 4), 1U);
  le32(index, item_at(root, 1) + 4, 3);  // the three equal keys: records 3, 2, 1
  le32(index, item_at(root, 3) + 4, 1);
  write_file(dir / "RENTA15.NDX", index);
  const std::vector<std::uint32_t> want = {4, 3, 2, 1, 5};

  WorkArea a;
  open_items(dir, a);
  std::vector<std::uint32_t> down;
  for (a.go_top(); !a.eof(); a.skip()) down.push_back(a.recno());
  std::vector<std::uint32_t> up;
  for (a.go_bottom(); !a.bof(); a.skip(-1)) up.push_back(a.recno());
  std::reverse(up.begin(), up.end());
  EXPECT_EQ(down, want);
  EXPECT_EQ(up, want);
  ASSERT_TRUE(a.seek("  71"));
  EXPECT_EQ(a.recno(), 3U);
  EXPECT_TRUE(a.rebuilt().empty()) << a.rebuilt().front();
  a.close();
  EXPECT_EQ(read_file(dir / "RENTA15.NDX"), index);
}

// 125 items: order 1 has two full leaves under a root of one key, so that the
// next item splits a leaf and takes a page from the free list, which here runs
// in a circle through two free pages. The append finds it before it takes the
// first page, the order is rebuilt from the table (which holds the new item by
// then) and the new item has its entry, once.
TEST(WorkAreaDamage, AnAppendThatWouldTakeAPageFromAFreeListInACircleRebuildsTheOrder) {
  TempDir dir;
  std::vector<int> families;
  for (int f = 1; f <= 125; ++f) families.push_back(2 * f);  // room between the keys
  make_family_items(dir, families);
  Bytes index = read_file(dir / "RENTA15.NDX");
  const std::uint32_t root = u32(index, 4);
  ASSERT_EQ(u16(index, root), 1U);
  ASSERT_EQ(u16(index, u32(index, item_at(root, 0))), kMax);
  ASSERT_EQ(u16(index, u32(index, item_at(root, 1))), kMax);
  // Two free pages past the end, each naming the other.
  const auto first = static_cast<std::uint32_t>(index.size());
  const std::uint32_t second = first + kPage;
  for (const auto& [page, next] : {std::pair{first, second}, std::pair{second, first}}) {
    index.resize(page + kPage, 0);
    for (unsigned i = 0; i <= kMax; ++i) le16(index, page + 2 + 2 * i, static_cast<unsigned>(item_at(0, i)));
    le32(index, item_at(page, 0), next);
  }
  le32(index, 8, first);
  write_file(dir / "RENTA15.NDX", index);

  WorkArea a;
  open_items(dir, a);
  ASSERT_TRUE(a.rebuilt().empty());
  const std::optional<std::uint32_t> r = a.append_blank();
  ASSERT_TRUE(r);
  a.set_number("RENTANUM", 11);
  a.set_number("DECLANUM", 1);
  a.set_text("APARTADO", "A ");
  a.unlock_all();
  EXPECT_EQ(a.rebuilt(), std::vector<std::string>{a.order_path(1)});
  ASSERT_TRUE(a.seek(" 111A "));
  EXPECT_EQ(a.recno(), *r);
  a.skip();
  EXPECT_EQ(a.key(), " 121A ");
  a.close();
  expect_sound_after(dir);
  const Bytes after = read_file(dir / "RENTA15.NDX");
  EXPECT_EQ(u32(after, 8), 0U);  // the rebuilt file has no free list
}
