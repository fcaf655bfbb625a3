// Damage found where it costs nothing extra: a free list that names a page in
// use or runs in a circle (the whole list when a page is first taken from it; at
// open only its head is checked), keys out of order inside a page (when the page
// is read), a page whose keys lie outside its parent's (on the way down of a
// search or of a walk: a leaf its parent names twice), and a header left by a
// rebuild that died. Each is a needs-rebuild error that says what is wrong, and
// the file is left as it was. Equal keys out of record order are no damage. A
// sibling whose keys stray is given no keys by a full page (which splits
// instead).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ntx_test_util.hpp"

using namespace ntx_test;
using xb::NtxError;
using xb::NtxIndex;
using xb::NtxKeySpec;
using xb::NtxOpenMode;

namespace {

constexpr std::size_t kItem0 = 2 + 2 * 9;  // first item of a page
constexpr std::size_t kItemSize = 108;

// Keys 10, 20, ... of records 1, 2, ... 26 entries: leaves at 1024 (10-80), 2048
// (100-170) and 3072 (190-260), all full, under the root at 4096 (90, 180). 8
// entries: one full leaf at 1024, the root.
Bytes fixture(const TempDir& dir, unsigned count) {
  std::vector<Entry> entries;
  for (unsigned i = 1; i <= count; ++i) entries.emplace_back(key(10 * i), i);
  const std::string path = dir / "FIXTURE.NDX";
  build(path, kWide, entries);
  Bytes b = read_file(path);
  const unsigned root = count == 26 ? 4096 : 1024;
  EXPECT_EQ(b.size(), root + kPage);
  EXPECT_EQ(b[4] | (b[5] << 8), static_cast<int>(root));
  return b;
}

// Our free page: no keys, the offset table in order, the next page as the child of item 0.
void add_free_page(Bytes& b, std::uint32_t next) {
  const std::size_t at = b.size();
  b.resize(at + kPage, 0);
  for (unsigned i = 0; i <= 8; ++i) le16(b, at + 2 + 2 * i, static_cast<unsigned>(kItem0 + i * kItemSize));
  le32(b, at + kItem0, next);
}

void set_free_head(Bytes& b, std::uint32_t page) { le32(b, 8, page); }

void key_at(Bytes& b, std::size_t page, int item, const std::string& k) {
  text(b, page + kItem0 + static_cast<std::size_t>(item) * kItemSize + 8, k);
}

NtxIndex open_it(const std::string& path) { return NtxIndex::open(path, NtxOpenMode::shared, kWide); }

void child_at(Bytes& b, std::size_t page, int item, std::uint32_t child) {
  le32(b, page + kItem0 + static_cast<std::size_t>(item) * kItemSize, child);
}

void recno_at(Bytes& b, std::size_t page, int item, std::uint32_t recno) {
  le32(b, page + kItem0 + static_cast<std::size_t>(item) * kItemSize + 4, recno);
}

}  // namespace

TEST(NtxDamage, FoundWhereItCostsNothingAndTheFileIsLeftAsItWas) {
  TempDir dir;
  const Bytes three_leaves = fixture(dir, 26);
  const Bytes one_leaf = fixture(dir, 8);
  struct Case {
    const char* what;
    const Bytes& base;
    std::function<void(Bytes&)> damage;
    std::function<void(const std::string&)> use;  // must end in the error
    const char* reason;
  };
  const auto split_first_leaf = [](const std::string& path) { open_it(path).insert(key(35), 99); };
  const std::vector<Case> cases = {
      {"the free list begins at the root", three_leaves, [](Bytes& b) { set_free_head(b, 4096); },
       [](const std::string& path) { open_it(path); }, "free page offset 4096 is the root page"},
      {"the free list names a leaf in use", three_leaves, [](Bytes& b) { set_free_head(b, 2048); }, split_first_leaf,
       "the free list names the page at 2048, which holds keys"},
      // The root splits: a page for its upper half (2048), then one for the new
      // root, which the list says is the root itself.
      {"the free list names the root further on", one_leaf,
       [](Bytes& b) {
         add_free_page(b, 1024);
         set_free_head(b, 2048);
       },
       split_first_leaf, "the free list names the root page at 1024"},
      {"the free list runs in a circle", three_leaves,
       [](Bytes& b) {
         add_free_page(b, 5120);
         set_free_head(b, 5120);
       },
       split_first_leaf, "the free list runs in a circle"},
      // The first page taken (5120) is free; the whole list is checked before it is.
      {"the free list runs in a circle through two pages", three_leaves,
       [](Bytes& b) {
         add_free_page(b, 6144);
         add_free_page(b, 5120);
         set_free_head(b, 5120);
       },
       split_first_leaf, "the free list runs in a circle (back to the page at 5120)"},
      {"the free list leads on to a leaf in use", three_leaves,
       [](Bytes& b) {
         add_free_page(b, 2048);
         set_free_head(b, 5120);
       },
       split_first_leaf, "the free list names the page at 2048, which holds keys"},
      {"keys out of order in a page", three_leaves,
       [](Bytes& b) {
         key_at(b, 2048, 0, key(110));
         key_at(b, 2048, 1, key(100));
       },
       [](const std::string& path) { open_it(path).seek(key(150)); }, "page at 2048 has keys out of order"},
      // 85 is in order inside the leaf, but below the root's 90 on its left.
      {"keys outside the parent's", three_leaves, [](Bytes& b) { key_at(b, 2048, 0, key(85)); },
       [](const std::string& path) { open_it(path).seek(key(150)); },
       "page at 2048 has keys outside those of its parent page"},
      {"a rebuild that died", three_leaves, [](Bytes& b) { le32(b, 4, 0); },
       [](const std::string& path) { open_it(path); }, "being rebuilt and left unfinished"},
      {"a rebuild of a new file that died", three_leaves,
       [](Bytes& b) {
         b.resize(kPage);
         le32(b, 4, 0);
       },
       [](const std::string& path) { open_it(path); }, "being rebuilt and left unfinished"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "ITEMS.NDX";
    Bytes bad = c.base;
    c.damage(bad);
    write_file(path, bad);
    try {
      c.use(path);
      ADD_FAILURE() << "damage not noticed";
    } catch (const NtxError& e) {
      EXPECT_EQ(e.kind(), NtxError::Kind::needs_rebuild) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("rebuild it"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(path), bad);
  }
}

// A walk from the top or from the bottom checks each page it comes down to
// against the keys of its parents around the way down: a leaf that the root names
// twice (its entries would be listed twice and those of the leaf it stands for
// never) or whose keys stray stops the walk with a needs-rebuild error, before it
// lists an entry out of order. The entries met before are those of the whole
// tree, in order. The file is left as it was.
TEST(NtxDamage, AWalkStopsAtALeafOutsideItsParentsKeys) {
  TempDir dir;
  const Bytes three_leaves = fixture(dir, 26);  // 1024: 10-80, root 4096: 90 180, 2048: 100-170, 3072: 190-260
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::size_t before_top, before_bottom;  // entries met before the error from the top / from the bottom
  };
  const std::vector<Case> cases = {
      {"the root names its first leaf twice", [](Bytes& b) { child_at(b, 4096, 1, 1024); }, 9, 9},
      {"the root names its last leaf twice", [](Bytes& b) { child_at(b, 4096, 1, 3072); }, 9, 9},
      {"the root names its middle leaf first", [](Bytes& b) { child_at(b, 4096, 0, 2048); }, 0, 18},
      {"the root names its middle leaf last", [](Bytes& b) { child_at(b, 4096, 2, 2048); }, 18, 0},
      {"a leaf's first key below the root's key before it", [](Bytes& b) { key_at(b, 2048, 0, key(85)); }, 9, 9},
      {"a leaf's last key above the root's key after it", [](Bytes& b) { key_at(b, 2048, 7, key(185)); }, 9, 9},
  };
  std::vector<Entry> all;
  {
    NtxIndex ix = open_it(dir / "FIXTURE.NDX");
    all = walk(ix);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "ITEMS.NDX";
    Bytes bad = three_leaves;
    c.damage(bad);
    write_file(path, bad);
    for (const bool from_top : {true, false}) {
      SCOPED_TRACE(from_top ? "from the top" : "from the bottom");
      NtxIndex ix = open_it(path);
      std::vector<Entry> met;
      try {
        if (from_top) {
          for (bool ok = ix.go_top(); ok; ok = ix.next()) met.emplace_back(std::string(ix.key()), ix.recno());
        } else {
          for (bool ok = ix.go_bottom(); ok; ok = ix.prev()) met.emplace_back(std::string(ix.key()), ix.recno());
        }
        ADD_FAILURE() << "a walk of " << met.size() << " entries";
      } catch (const NtxError& e) {
        EXPECT_EQ(e.kind(), NtxError::Kind::needs_rebuild) << e.what();
        EXPECT_NE(std::string(e.what()).find("has keys outside those of its parent page; rebuild it"),
                  std::string::npos)
            << e.what();
      }
      const std::size_t before = from_top ? c.before_top : c.before_bottom;
      ASSERT_EQ(met.size(), before);
      const auto n = static_cast<long>(before);
      const std::vector<Entry> want = from_top ? std::vector<Entry>(all.begin(), all.begin() + n)
                                               : std::vector<Entry>(all.rbegin(), all.rbegin() + n);
      EXPECT_EQ(met, want);
    }
    EXPECT_EQ(read_file(path), bad);
  }
}

// Equal keys out of record-number order are another program's way, not damage:
// inside a leaf and across a leaf and its parent, walks from either end list them
// as they stand, every entry is found by its key and record, and nothing is refused.
TEST(NtxDamage, EqualKeysOutOfRecordOrderAreNoDamage) {
  TempDir dir;
  // Keys 10, 10, 20, 20, ... of records 1, 2, 3, ...: the leaves and the root as
  // in fixture(), the root's first key (50, record 9) equal to the middle leaf's first.
  std::vector<Entry> entries;
  for (unsigned i = 1; i <= 26; ++i) entries.emplace_back(key(10 * ((i + 1) / 2)), i);
  const std::string path = dir / "ITEMS.NDX";
  build(path, kWide, entries);
  Bytes b = read_file(path);
  ASSERT_EQ(b.size(), 5 * kPage);
  recno_at(b, 1024, 0, 2);  // 10: records 2, 1
  recno_at(b, 1024, 1, 1);
  recno_at(b, 4096, 0, 10);  // 50: record 10 in the root, 9 in the leaf after it
  recno_at(b, 2048, 0, 9);
  write_file(path, b);
  std::vector<Entry> want = entries;
  std::swap(want[0].second, want[1].second);
  std::swap(want[8].second, want[9].second);
  NtxIndex ix = open_it(path);
  EXPECT_EQ(walk(ix), want);
  EXPECT_EQ(walk_back(ix), want);
  for (const Entry& e : entries) EXPECT_TRUE(ix.replace(e.first, e.first, e.second)) << e.second;  // found
  const xb::NtxCheck check = ix.verify();
  EXPECT_EQ(check.keys, 26u);
  EXPECT_FALSE(check.recno_order);
  EXPECT_EQ(read_file(path), b);
}

// Another program keeps the next free page in a free page's first four bytes and
// leaves the rest as it was: such pages read as free and are taken in turn.
TEST(NtxDamage, AnotherProgramsFreePagesAreTakenInTurn) {
  TempDir dir;
  Bytes b = fixture(dir, 26);
  const Bytes leaf(b.begin() + 1024, b.begin() + 2048);  // stale bytes of a tree page
  b.insert(b.end(), leaf.begin(), leaf.end());            // 5120: next 6144
  le32(b, 5120, 6144);
  b.insert(b.end(), leaf.begin(), leaf.end());  // 6144: the last
  le32(b, 6144, 0);
  set_free_head(b, 5120);
  const std::string path = dir / "ITEMS.NDX";
  write_file(path, b);
  NtxIndex ix = open_it(path);
  EXPECT_EQ(ix.verify().free_pages, 2u);
  ix.insert(key(35), 99);   // the first leaf splits
  ix.insert(key(195), 98);  // and the last
  const xb::NtxCheck c = ix.verify();
  EXPECT_EQ(c.keys, 28u);
  EXPECT_EQ(c.free_pages, 0u);
  EXPECT_EQ(read_file(path).size(), 7 * kPage);  // no page added at the end
}

// A full page shares its keys only with a sibling whose keys lie between the
// parent's keys around it. One that strays (as a station killed in an update may
// leave it) is left as it is and the full page splits instead.
TEST(NtxDamage, AFullPageSharesNoKeysWithASiblingOutsideItsParentsKeys) {
  TempDir dir;
  const Bytes three_leaves = fixture(dir, 26);
  struct Case {
    const char* what;
    int item;       // of the middle leaf (2048), which is given room for one more key
    unsigned stray;  // its key there, outside the root's 90 and 180
    unsigned add;    // into the full leaf next to it
  };
  const Case cases[] = {
      {"the right sibling begins below the parent's key", 0, 85, 35},
      {"the left sibling ends above the parent's key", 6, 185, 195},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "ITEMS.NDX";
    Bytes b = three_leaves;
    le16(b, 2048, 7);  // 170 left out: room for one
    key_at(b, 2048, c.item, key(c.stray));
    write_file(path, b);
    {
      NtxIndex ix = open_it(path);
      ix.insert(key(c.add), 99);
      EXPECT_TRUE(ix.seek(key(c.add)));
    }
    const Bytes after = read_file(path);
    EXPECT_EQ(after.size(), b.size() + kPage);  // a split
    EXPECT_EQ(Bytes(after.begin() + 2048, after.begin() + 3072), Bytes(b.begin() + 2048, b.begin() + 3072));
  }
}
