// A station killed in the middle of an update that changes several pages (a
// split, keys a full page gives to a sibling, a borrow, a merge, a new root, a
// root that goes) loses no entry: for
// every write of the update, a child process runs it and dies at that write,
// and the parent finds in the index every entry that was there before (but the
// one removed), the one added at most twice, and a free list that names no page
// of the tree. The entries are read straight from the file's bytes; a walk of
// the index lists them as they stand when they are in order, and otherwise stops
// with a needs-rebuild error (the repair after a crash rebuilds such an index).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ntx_test_util.hpp"
#include "support/fault_injection.hpp"

using namespace ntx_test;
using test_support::ChildEnd;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::run_in_child;
using xb::NtxCheck;
using xb::NtxIndex;
using xb::NtxKeySpec;
using xb::NtxOpenMode;

namespace {

constexpr std::size_t kMax = 8;                    // keys a page of kWide holds
constexpr std::size_t kBase = 2 + 2 * (kMax + 1);  // first item of a page

// Entry i of the fixtures (keys 10, 20, 30, ...); the entries added fall between them.
Entry E(unsigned i) { return {key(10 * i), i}; }

struct Update {
  std::optional<Entry> add;   // alone: an insert
  std::optional<Entry> drop;  // alone: a remove; with add: a replace (same record)
};

void apply(NtxIndex& ix, const Update& u) {
  if (u.add && u.drop) {
    ix.replace(u.drop->first, u.add->first, u.add->second);
  } else if (u.add) {
    ix.insert(u.add->first, u.add->second);
  } else {
    ix.remove(u.drop->first, u.drop->second);
  }
}

std::uint32_t u32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
unsigned u16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// The pages the tree reaches from the header's root, read straight from the
// bytes, following each page's offset table.
void tree_pages(const Bytes& f, std::uint32_t page, std::set<std::uint32_t>& seen) {
  if (page == 0 || page + kPage > f.size() || !seen.insert(page).second) return;
  const unsigned n = u16(f, page);
  for (unsigned i = 0; i <= n && i <= kMax; ++i) tree_pages(f, u32(f, page + u16(f, page + 2 + 2 * i)), seen);
}

// Every entry of the tree from the header's root, read straight from the bytes
// in the order a walk meets them (the keys in whatever order they stand).
void tree_entries(const Bytes& f, std::uint32_t page, int depth, std::vector<Entry>& out) {
  if (page == 0 || page + kPage > f.size() || depth > 8) return;
  const unsigned n = u16(f, page);
  for (unsigned i = 0; i <= n && i <= kMax; ++i) {
    const std::size_t item = page + u16(f, page + 2 + 2 * i);
    tree_entries(f, u32(f, item), depth + 1, out);
    if (i < n) out.emplace_back(std::string(&f[item + 8], &f[item + 8] + 100), u32(f, item + 4));
  }
}

// The entries of the index at `path`, from its bytes. A walk from either end
// lists the same when their keys are in order (equal keys in any order of
// records), and stops with a needs-rebuild error when they are not.
std::vector<Entry> entries_of(const std::string& path) {
  const Bytes f = read_file(path);
  std::vector<Entry> out;
  tree_entries(f, u32(f, 4), 0, out);
  const bool in_order = std::is_sorted(out.begin(), out.end(),
                                       [](const Entry& a, const Entry& b) { return a.first < b.first; });
  NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kWide);
  for (const bool from_top : {true, false}) {
    try {
      EXPECT_EQ(from_top ? walk(ix) : walk_back(ix), out) << (from_top ? "from the top" : "from the bottom");
      EXPECT_TRUE(in_order) << "a walk listed keys out of order";
    } catch (const xb::NtxError& e) {
      EXPECT_EQ(e.kind(), xb::NtxError::Kind::needs_rebuild) << e.what();
      EXPECT_FALSE(in_order) << "a walk refused keys in order: " << e.what();
    }
  }
  return out;
}

// The free list names no page of the tree and ends.
void expect_free_list_apart(const std::string& path) {
  const Bytes f = read_file(path);
  std::set<std::uint32_t> tree;
  tree_pages(f, u32(f, 4), tree);
  std::set<std::uint32_t> free;
  for (std::uint32_t page = u32(f, 8); page != 0; page = u32(f, page + kBase)) {
    ASSERT_EQ(u16(f, page), 0u) << "free page " << page << " holds keys";
    EXPECT_EQ(tree.count(page), 0u) << "free page " << page << " is in the tree";
    ASSERT_TRUE(free.insert(page).second) << "the free list runs in a circle at " << page;
  }
}

struct KillCase {
  const char* what;
  unsigned built;                       // entries 1..built of the build
  std::function<void(NtxIndex&)> shape;  // then these updates
  Update update;                         // the update killed at each of its writes
  int writes;                            // how many it makes
  int height, pages, free_pages;         // what it changes in the tree
};

void remove_each(NtxIndex& ix, std::initializer_list<unsigned> which) {
  for (unsigned i : which) ASSERT_TRUE(ix.remove(E(i).first, E(i).second)) << i;
}

const std::vector<KillCase>& cases() {
  static const std::vector<KillCase> all = {
      // 17 entries: leaves 1-8 and 10-17 under a root holding 9.
      {"a leaf splits", 17, nullptr, {Entry{key(35), 100}, {}}, 4, 0, 1, 0},
      {"the root, a leaf, splits", 8, nullptr, {Entry{key(35), 100}, {}}, 4, 1, 2, 0},
      // 80 entries: nine full leaves under a full root.
      {"a leaf splits, then the root", 80, nullptr, {Entry{key(35), 100}, {}}, 6, 1, 3, 0},
      // 26 entries: leaves 1-8, 10-17, 19-26; emptying the last one frees a page.
      {"a leaf splits into a page of the free list", 26,
       [](NtxIndex& ix) {
         for (unsigned i = 26; ix.verify().free_pages == 0; --i) ASSERT_TRUE(ix.remove(E(i).first, E(i).second));
       },
       {Entry{key(35), 100}, {}}, 4, 0, 1, -1},
      {"a leaf borrows from its left sibling", 17, [](NtxIndex& ix) { remove_each(ix, {17, 16, 15, 14}); },
       {{}, E(13)}, 4, 0, 0, 0},
      {"a leaf borrows from its right sibling", 17, [](NtxIndex& ix) { remove_each(ix, {1, 2, 3, 4}); },
       {{}, E(5)}, 4, 0, 0, 0},
      {"two leaves merge", 26, [](NtxIndex& ix) { remove_each(ix, {1, 2, 3, 4, 10, 11, 12, 13}); },
       {{}, E(5)}, 5, 0, -1, 1},
      {"two leaves merge and the root goes", 17, [](NtxIndex& ix) { remove_each(ix, {1, 2, 3, 4, 10, 11, 12, 13}); },
       {{}, E(5)}, 5, -1, -2, 2},
      // The root's 18 gives way to 13, the last of its leaf, which then borrows
      // 9 through the root: written as two updates, the header with the first only.
      {"a root entry goes and its leaf borrows through the root", 26,
       [](NtxIndex& ix) { remove_each(ix, {17, 16, 15, 14}); }, {{}, E(18)}, 5, 0, 0, 0},
      // 107 entries: twelve full leaves (1-8, 10-17, ... 100-107), six under each
      // of two branch pages of 5 keys; the first two leaves merged (the first
      // branch page keeps 4 keys), the next two brought down to 4.
      {"two leaves merge, then their parent borrows", 107,
       [](NtxIndex& ix) { remove_each(ix, {5, 6, 7, 8, 14, 15, 16, 17, 13, 23, 24, 25, 26, 32, 33, 34, 35}); },
       {{}, E(19)}, 7, 0, -1, 1},
      // 98 entries: eleven full leaves (1-8, 10-17, ... 91-98), six under a branch
      // page of 5 keys, five under one of 4; the last two leaves brought down to 4.
      {"two leaves merge, then their parent borrows from its left sibling", 98,
       [](NtxIndex& ix) { remove_each(ix, {89, 88, 87, 86, 98, 97, 96, 95}); }, {{}, E(94)}, 7, 0, -1, 1},
      // 89 entries: ten full leaves, five under each of two branch pages of 4
      // keys; the first two leaves brought down to 4.
      {"merges up to the root, which goes", 89, [](NtxIndex& ix) { remove_each(ix, {1, 2, 3, 4, 10, 11, 12, 13}); },
       {{}, E(5)}, 7, -1, -3, 3},
      {"a key moves to another leaf", 17, [](NtxIndex& ix) { remove_each(ix, {1}); },
       {Entry{key(35), 12}, E(12)}, 3, 0, 0, 0},
      // The insert's split moves the header's counters; the removal after it,
      // under the same lock, writes its one page only.
      {"a key moves into a full leaf", 17, nullptr, {Entry{key(35), 12}, E(12)}, 5, 0, 1, 0},
      // A full page first gives keys, through the parent, to a sibling with room.
      {"a full leaf gives keys to its right sibling", 17, [](NtxIndex& ix) { remove_each(ix, {17, 16, 15, 14}); },
       {Entry{key(35), 100}, {}}, 4, 0, 0, 0},
      {"a full leaf gives keys to its left sibling", 17, [](NtxIndex& ix) { remove_each(ix, {1, 2, 3, 4}); },
       {Entry{key(125), 100}, {}}, 4, 0, 0, 0},
      // Room for one: the full leaf keeps its count, its last key goes up.
      {"a full leaf gives a key to a sibling with room for one", 17, [](NtxIndex& ix) { remove_each(ix, {17}); },
       {Entry{key(35), 100}, {}}, 4, 0, 0, 0},
      {"a key moves into a full leaf whose sibling has room", 17, [](NtxIndex& ix) { remove_each(ix, {17, 16}); },
       {Entry{key(35), 12}, E(12)}, 5, 0, 0, 0},
      // 161 entries: eighteen full leaves, nine under each of two full branch
      // pages; two leaves of one branch page merged, which frees a page.
      {"a leaf splits and its full parent gives keys to its right sibling", 161,
       [](NtxIndex& ix) { remove_each(ix, {152, 151, 150, 149, 161, 160, 159, 158, 157}); },
       {Entry{key(35), 100}, {}}, 6, 0, 1, -1},
      {"a leaf splits and its full parent gives keys to its left sibling", 161,
       [](NtxIndex& ix) { remove_each(ix, {8, 7, 6, 5, 17, 16, 15, 14, 13}); },
       {Entry{key(1555), 100}, {}}, 6, 0, 1, -1},
  };
  return all;
}

void make_fixture(const KillCase& c, const std::string& path, std::vector<Entry>* before, NtxCheck* check) {
  std::vector<Entry> fixture;
  for (unsigned i = 1; i <= c.built; ++i) fixture.push_back(E(i));
  NtxIndex ix = build(path, kWide, fixture);
  if (c.shape) c.shape(ix);
  *before = walk(ix);
  *check = ix.verify();
}

TEST(NtxCrashOrder, AStationKilledAtAnyWriteOfAnUpdateLosesNoEntry) {
  for (const KillCase& c : cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "ITEMS.NDX";
    std::vector<Entry> before;
    NtxCheck check_before;
    ASSERT_NO_FATAL_FAILURE(make_fixture(c, path, &before, &check_before));
    const Bytes original = read_file(path);

    // The whole update, its writes counted.
    int writes = 0;
    {
      NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kWide);
      FaultInjector count({FileOp::write, 0});
      apply(ix, c.update);
      writes = count.calls(FileOp::write, "ITEMS.NDX");
    }
    EXPECT_EQ(writes, c.writes);
    std::multiset<Entry> want(before.begin(), before.end());
    if (c.update.drop) want.erase(want.find(*c.update.drop));
    if (c.update.add) want.insert(*c.update.add);
    {
      NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kWide);
      EXPECT_EQ(walk(ix), std::vector<Entry>(want.begin(), want.end()));
      const NtxCheck after = ix.verify();
      EXPECT_EQ(after.height - check_before.height, c.height);
      EXPECT_EQ(static_cast<int>(after.pages) - static_cast<int>(check_before.pages), c.pages);
      EXPECT_EQ(static_cast<int>(after.free_pages) - static_cast<int>(check_before.free_pages), c.free_pages);
    }
    expect_free_list_apart(path);

    // Killed at each write in turn.
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
      write_file(path, original);
      const ChildEnd end = run_in_child([&] {
        NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kWide);
        FaultInjector crash({.op = FileOp::write, .nth = n, .path_suffix = "ITEMS.NDX", .crash = true});
        apply(ix, c.update);
      });
      ASSERT_TRUE(end.killed());
      std::map<Entry, int> found;
      for (const Entry& e : entries_of(path)) ++found[e];
      for (const Entry& e : before) {
        if (c.update.drop && e == *c.update.drop) continue;
        EXPECT_GE(found[e], 1) << "lost: " << e.first.substr(0, 8) << " #" << e.second;
      }
      if (c.update.add) {
        EXPECT_LE(found[*c.update.add], 2);
      }
      for (const auto& [e, times] : found) {
        const bool known =
            std::find(before.begin(), before.end(), e) != before.end() || (c.update.add && e == *c.update.add);
        EXPECT_TRUE(known) << "made up: " << e.first.substr(0, 8) << " #" << e.second;
      }
      expect_free_list_apart(path);
    }
  }
}

}  // namespace
