// Seeks, walks, updates, sharing between stations and damaged files.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "ntx_test_util.hpp"
#include "xbase/ntx/ntx_numeric_key.hpp"

using namespace ntx_test;
using xb::NtxBuilder;
using xb::NtxError;
using xb::NtxIndex;
using xb::NtxKeySpec;
using xb::NtxOpenMode;

namespace {

const NtxKeySpec kTexto{"CLAVE", 2, 0};

// Items of families 7 and 12, equal keys appended out of order.
const std::vector<Entry> kItems = {
    {"  71A ", 1}, {" 121A ", 2}, {"  72B ", 3}, {"  71A ", 4}, {"  71BA", 5}, {"  7D  ", 6}, {"  71A ", 7},
};

}  // namespace

TEST(NtxSeek, ByLeadingPartTable) {
  TempDir dir;
  NtxIndex ix = build(dir.file("RENTA15.NDX"), kRenta, kItems);
  struct Case {
    const char* search;
    bool found;
    std::uint32_t recno;
  };
  const Case cases[] = {
      {"  7", true, 1},     // first key beginning with it
      {"  71", true, 1},    //
      {"  71A", true, 1},   // the scope key with trailing blanks cut
      {"  71A ", true, 1},  // full width: exact
      {"  71B", true, 5},   //
      {"  72", true, 3},    //
      {"  7D", true, 6},    //
      {" 12", true, 2},     //
      {"  8", false, 0},    // between keys: EOF
      {"  71C", false, 0},  //
      {"999", false, 0},    // after the last key: EOF
      {"", true, 1},        // empty search: the first entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ix.seek(c.search), c.found) << '"' << c.search << '"';
    EXPECT_EQ(ix.eof(), !c.found) << c.search;
    if (c.found) {
      EXPECT_EQ(ix.recno(), c.recno) << c.search;
    }
  }
  // Equal keys follow in record-number order after the seek.
  ASSERT_TRUE(ix.seek("  71A"));
  std::vector<std::uint32_t> scope;
  do scope.push_back(ix.recno());
  while (ix.next() && ix.key().substr(0, 5) == "  71A");
  EXPECT_EQ(scope, (std::vector<std::uint32_t>{1, 4, 7}));

  // Soft seek: the first entry at or after the search, for walks from a point.
  EXPECT_FALSE(ix.seek_soft("  8"));
  ASSERT_FALSE(ix.eof());
  EXPECT_EQ(ix.recno(), 2u);
  EXPECT_FALSE(ix.seek_soft("999"));
  EXPECT_TRUE(ix.eof());
}

TEST(NtxSeek, BlankSortsBeforeDigitsAndLetters) {
  TempDir dir;
  NtxIndex ix = build(dir.file("RENTEXTO.NDX"), kTexto,
                      {{"c1", 1}, {"ca", 2}, {"c ", 3}, {"e ", 4}, {"p0", 5}, {"CA", 6}, {"l1", 7}});
  EXPECT_TRUE(ix.seek("c"));
  EXPECT_EQ(ix.key(), "c ");
  EXPECT_TRUE(ix.next());
  EXPECT_EQ(ix.key(), "c1");
  EXPECT_TRUE(ix.seek("e"));
  EXPECT_EQ(ix.key(), "e ");
  EXPECT_TRUE(ix.seek("ca"));
  EXPECT_EQ(ix.recno(), 2u);
  EXPECT_FALSE(ix.seek("d"));
  EXPECT_TRUE(ix.eof());
  EXPECT_TRUE(ix.go_top());
  EXPECT_EQ(ix.key(), "CA");  // upper case before lower case: byte order
}

TEST(NtxCursor, BofEofAndEmptyIndex) {
  TempDir dir;
  NtxIndex ix = build(dir.file("A.NDX"), kTexto, {{"aa", 1}, {"bb", 2}, {"cc", 3}});
  ASSERT_TRUE(ix.go_top());
  EXPECT_FALSE(ix.prev());  // before the first: BOF, still on the first entry
  EXPECT_TRUE(ix.bof());
  EXPECT_EQ(ix.recno(), 1u);
  EXPECT_TRUE(ix.next());  // the next skip reaches the second
  EXPECT_EQ(ix.recno(), 2u);
  EXPECT_FALSE(ix.bof());
  ASSERT_TRUE(ix.go_bottom());
  EXPECT_EQ(ix.recno(), 3u);
  EXPECT_FALSE(ix.next());
  EXPECT_TRUE(ix.eof());
  EXPECT_FALSE(ix.next());  // stays at EOF
  EXPECT_TRUE(ix.prev());   // back from EOF: the last entry
  EXPECT_EQ(ix.recno(), 3u);

  NtxIndex empty = build(dir.file("E.NDX"), kTexto, {});
  EXPECT_FALSE(empty.go_top());
  EXPECT_TRUE(empty.eof());
  EXPECT_TRUE(empty.bof());
  EXPECT_FALSE(empty.go_bottom());
  EXPECT_FALSE(empty.seek(""));
  EXPECT_EQ(empty.verify().keys, 0u);
  empty.insert("zz", 1);
  EXPECT_EQ(walk(empty), (std::vector<Entry>{{"zz", 1}}));
}

TEST(NtxUpdate, EqualKeysInRecordOrderAfterInsertsAndReplace) {
  TempDir dir;
  NtxIndex ix = build(dir.file("A.NDX"), kRenta, {});
  for (std::uint32_t r : {5u, 2u, 9u, 1u, 7u}) ix.insert("  71A ", r);
  ix.insert("  71B ", 3);
  std::vector<Entry> want = {{"  71A ", 1}, {"  71A ", 2}, {"  71A ", 5}, {"  71A ", 7},
                             {"  71A ", 9}, {"  71B ", 3}};
  EXPECT_EQ(walk(ix), want);
  // A replace of the key moves record 3 into the "  71A " scope at its place in record order.
  EXPECT_TRUE(ix.replace("  71B ", "  71A ", 3));
  want = {{"  71A ", 1}, {"  71A ", 2}, {"  71A ", 3}, {"  71A ", 5}, {"  71A ", 7}, {"  71A ", 9}};
  EXPECT_EQ(walk(ix), want);
  EXPECT_FALSE(ix.remove("  71A ", 4));  // not there
  EXPECT_THROW(ix.insert("short", 1), NtxError);
}

TEST(NtxUpdate, NumericKeys) {
  TempDir dir;
  const NtxKeySpec spec{"RENTANUM", 3, 0};
  std::vector<Entry> entries;
  std::uint32_t recno = 0;
  for (const char* family : {"  7", " 12", "123", "  5", " 40"}) {
    entries.emplace_back(xb::ntx_numeric_key(family, 3, 0), ++recno);
  }
  NtxIndex ix = build(dir.file("LISTA15.NDX"), spec, entries);
  EXPECT_TRUE(ix.seek(xb::ntx_numeric_key(xb::Decimal(7), 3, 0)));
  EXPECT_EQ(ix.key(), "007");
  EXPECT_EQ(ix.recno(), 1u);
  EXPECT_TRUE(ix.go_bottom());  // the highest family
  EXPECT_EQ(ix.key(), "123");
  EXPECT_TRUE(ix.go_top());
  EXPECT_EQ(ix.key(), "005");
}

// Random inserts and removes, checked against a multiset and against an index
// built from scratch; several key sizes give very different page capacities
// (max 76, 8, 2) and so many splits, merges and borrows.
TEST(NtxUpdate, MatchesModelAndRebuild) {
  TempDir dir;
  for (int key_size : {3, 100, 250}) {
    SCOPED_TRACE("key size " + std::to_string(key_size));
    const NtxKeySpec spec{"K", key_size, 0};
    const std::string f = dir.file("M" + std::to_string(key_size) + ".NDX");
    NtxIndex ix = build(f, spec, {});
    std::mt19937 rng(1234u + static_cast<unsigned>(key_size));
    std::set<Entry> model;
    const auto key_of = [&](unsigned v) {
      std::string k(static_cast<std::size_t>(key_size), ' ');
      k[0] = static_cast<char>('A' + v % 7);
      k[1] = static_cast<char>('0' + v / 7 % 10);
      k[static_cast<std::size_t>(key_size) - 1] = static_cast<char>('a' + v % 3);
      return k;
    };
    const int ops = key_size == 3 ? 6000 : 2500;
    std::uint32_t next_recno = 1;
    for (int op = 0; op < ops; ++op) {
      const bool grow = op < ops / 2 ? rng() % 4 != 0 : rng() % 4 == 0;
      if (grow || model.empty()) {
        Entry e{key_of(static_cast<unsigned>(rng() % 70)), next_recno++};
        ix.insert(e.first, e.second);
        model.insert(e);
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        ASSERT_TRUE(ix.remove(it->first, it->second));
        model.erase(it);
      }
      if (op % 500 == 499) {
        const xb::NtxCheck c = ix.verify();
        ASSERT_EQ(c.keys, model.size());
        ASSERT_TRUE(c.recno_order);
        ASSERT_EQ(walk(ix), std::vector<Entry>(model.begin(), model.end()));
      }
    }
    const std::vector<Entry> want(model.begin(), model.end());
    EXPECT_EQ(walk(ix), want);
    EXPECT_EQ(walk_back(ix), want);
    NtxIndex fresh = build(dir.file("R.NDX"), spec, want);
    EXPECT_EQ(walk(fresh), walk(ix));
  }
}

// A full page shares its keys with a sibling that has room before it splits.
// Random inserts, clustered so that some parts of the tree fill up while
// removals thin out others, on indexes built with full pages: after every update
// the whole tree is checked (verify) and, now and then, its entries compared
// with a std::set and read by another station. At the end of the growing half
// the pages are fuller than splits alone leave them (64 to 70 % in these cases;
// 76 to 83 % when full pages share).
TEST(NtxUpdate, KeysSharedWithSiblingsMatchTheModel) {
  TempDir dir;
  struct Case {
    int key_size;  // max keys a page: 8, 2, 76
    std::uint32_t built;
    int ops;
  };
  for (const Case& c : {Case{100, 400, 1500}, Case{250, 200, 1000}, Case{3, 1500, 2500}}) {
    SCOPED_TRACE("key size " + std::to_string(c.key_size));
    const NtxKeySpec spec{"K", c.key_size, 0};
    const std::string f = dir.file("S" + std::to_string(c.key_size) + ".NDX");
    const auto key_of = [&](std::uint32_t v) {
      std::string k(static_cast<std::size_t>(c.key_size), ' ');
      if (c.key_size == 3) {
        for (int i = 2; i >= 0; --i, v /= 26) k[static_cast<std::size_t>(i)] = static_cast<char>('A' + v % 26);
      } else {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08u", v);
        k.replace(0, 8, digits);
      }
      return k;
    };
    const std::uint32_t space = 2 * c.built;  // built: the even values
    std::set<Entry> model;
    std::uint32_t recno = 0;
    {
      std::vector<Entry> entries;
      for (std::uint32_t v = 0; v < space; v += 2) entries.emplace_back(key_of(v), ++recno);
      build(f, spec, entries);
      model.insert(entries.begin(), entries.end());
    }
    NtxIndex ix = NtxIndex::open(f, NtxOpenMode::shared, spec);
    NtxIndex other = NtxIndex::open(f, NtxOpenMode::shared, spec);
    std::mt19937 rng(99u + static_cast<unsigned>(c.key_size));
    const int max = ix.max_items();
    double fill = 0;
    for (int op = 0; op < c.ops; ++op) {
      const bool growing = op < c.ops / 2;
      if (model.empty() || rng() % 10 < (growing ? 7u : 3u)) {
        // Near one of a few hot spots that move now and then.
        const std::uint32_t hot = static_cast<std::uint32_t>((op / 200 * 7919 + rng() % 4 * 104729) % space);
        const Entry e{key_of((hot + static_cast<std::uint32_t>(rng() % 64)) % space), ++recno};
        ix.insert(e.first, e.second);
        model.insert(e);
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        ASSERT_TRUE(ix.remove(it->first, it->second));
        model.erase(it);
      }
      const xb::NtxCheck check = ix.verify();
      ASSERT_EQ(check.keys, model.size()) << "update " << op;
      ASSERT_TRUE(check.recno_order);
      if (op == c.ops / 2 - 1) {
        fill = static_cast<double>(check.keys) / static_cast<double>(check.pages * static_cast<std::uint64_t>(max));
      }
      if (op % 250 == 249) {
        const std::vector<Entry> want(model.begin(), model.end());
        ASSERT_EQ(walk(ix), want) << "update " << op;
        ASSERT_EQ(walk_back(other), want) << "update " << op;
      }
    }
    EXPECT_GT(fill, 0.73);
    EXPECT_EQ(walk(ix), std::vector<Entry>(model.begin(), model.end()));
  }
}

TEST(NtxUpdate, FreedPagesAreReused) {
  TempDir dir;
  const NtxKeySpec spec{"K", 100, 0};  // 8 keys a page: many pages
  const std::string f = dir.file("F.NDX");
  NtxIndex ix = build(f, spec, {});
  const auto key = [](std::uint32_t i) {
    char k[101];
    std::snprintf(k, sizeof k, "%-100u", i);
    return std::string(k);
  };
  for (std::uint32_t i = 0; i < 600; ++i) ix.insert(key(i), i + 1);
  for (std::uint32_t i = 0; i < 550; ++i) ASSERT_TRUE(ix.remove(key(i), i + 1));
  const xb::NtxCheck c = ix.verify();
  EXPECT_EQ(c.keys, 50u);
  EXPECT_GT(c.free_pages, 50u);
  const auto size = read_file(f).size();
  for (std::uint32_t i = 0; i < 300; ++i) ix.insert(key(i), i + 1);
  EXPECT_EQ(read_file(f).size(), size);  // all new pages came from the free list
  EXPECT_EQ(ix.verify().keys, 350u);
}

TEST(NtxShared, TwoObjectsSeeEachOthersUpdates) {
  TempDir dir;
  const std::string f = dir.file("RENTA15.NDX");
  build(f, kRenta, kItems);
  NtxIndex a = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
  NtxIndex b = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
  ASSERT_TRUE(b.seek("  71A"));  // b on ("  71A ", 1), with its pages cached
  ASSERT_TRUE(b.next());
  ASSERT_EQ(b.recno(), 4u);

  a.insert("  71A ", 2);   // lands between b's entry 1 and b's current entry 4
  a.insert("  71A ", 5);   // right after b's current entry
  EXPECT_TRUE(b.next());
  EXPECT_EQ(b.recno(), 5u);  // b found its place again and sees the new entry
  EXPECT_TRUE(b.seek("  71A"));
  EXPECT_TRUE(b.next());
  EXPECT_EQ(b.recno(), 2u);

  // b's current entry disappears: the next skip goes to the entry after it.
  ASSERT_EQ(b.recno(), 2u);
  EXPECT_TRUE(a.remove("  71A ", 2));
  EXPECT_TRUE(b.next());
  EXPECT_EQ(b.recno(), 4u);
  EXPECT_TRUE(a.remove("  71A ", 4));
  EXPECT_TRUE(b.prev());
  EXPECT_EQ(b.recno(), 1u);

  // A rebuild in place by one is seen by the other; the file keeps its inode.
  const auto inode = inode_of(f);
  NtxBuilder entries(6);
  entries.add(" 99Z  ", 1);
  a.rebuild(entries);
  EXPECT_EQ(inode_of(f), inode);
  EXPECT_EQ(walk(b), (std::vector<Entry>{{" 99Z  ", 1}}));
}

TEST(NtxShared, TwoProcessesInsertingTogether) {
  TempDir dir;
  const std::string f = dir.file("P.NDX");
  const NtxKeySpec spec{"K", 10, 0};
  build(f, spec, {});
  const auto key = [](std::uint32_t i) {
    char k[11];
    std::snprintf(k, sizeof k, "%10u", (i * 37u) % 101u);
    return std::string(k);
  };
  constexpr std::uint32_t kEach = 400;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      NtxIndex ix = NtxIndex::open(f, NtxOpenMode::shared, spec);
      for (std::uint32_t i = 0; i < kEach; ++i) ix.insert(key(2 * i + 1), 2 * i + 1);
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  NtxIndex ix = NtxIndex::open(f, NtxOpenMode::shared, spec);
  for (std::uint32_t i = 0; i < kEach; ++i) ix.insert(key(2 * i), 2 * i);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::vector<Entry> want;
  for (std::uint32_t i = 0; i < 2 * kEach; ++i) want.emplace_back(key(i), i);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(walk(ix), want);
  EXPECT_EQ(ix.verify().keys, 2 * kEach);
}

TEST(NtxOpen, RefusalsAndMismatches) {
  TempDir dir;
  const std::string f = dir.file("RENTA15.NDX");
  build(f, kRenta, kItems);
  const auto kind_of = [&](auto&& fn) {
    try {
      fn();
    } catch (const NtxError& e) {
      return e.kind();
    }
    return NtxError::Kind::usage;  // "no error" shows up as a mismatch below
  };
  using K = NtxError::Kind;
  EXPECT_EQ(kind_of([&] { NtxIndex::open(dir.file("NONE.NDX"), NtxOpenMode::shared, kRenta); }), K::not_found);
  {
    NtxIndex held = NtxIndex::open(f, NtxOpenMode::exclusive, kRenta);
    EXPECT_EQ(kind_of([&] { NtxIndex::open(f, NtxOpenMode::shared, kRenta); }), K::locked);
  }
  {
    NtxIndex held = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
    EXPECT_EQ(kind_of([&] { NtxIndex::open(f, NtxOpenMode::exclusive, kRenta); }), K::locked);
    NtxIndex second = NtxIndex::open(f, NtxOpenMode::shared, kRenta);  // shared with shared is fine
  }
  const NtxKeySpec other_expr{"str(RENTANUM,3)+APARTADO+str(DECLANUM,1)", 6, 0};
  EXPECT_EQ(kind_of([&] { NtxIndex::open(f, NtxOpenMode::shared, other_expr); }), K::needs_rebuild);
  EXPECT_EQ(kind_of([&] { NtxIndex::open(f, NtxOpenMode::shared, NtxKeySpec{kRenta.expression, 7, 0}); }),
            K::needs_rebuild);
  // The same expression written another way is the same key.
  EXPECT_NO_THROW(NtxIndex::open(f, NtxOpenMode::shared,
                                 NtxKeySpec{"STR(RentaNum, 3) + STR(DeclaNum, 1) + Apartado", 6, 0}));
}

// Damaged files: every fault is a needs-rebuild error at open or at the first
// walk over the damage, never a crash or an endless walk, and the file is left
// as it was.
TEST(NtxOpen, DamagedFilesAreRefused) {
  TempDir dir;
  const std::string good = dir.file("GOOD.NDX");
  const NtxKeySpec spec{"K", 10, 0};  // 50 keys a page
  std::vector<Entry> entries;
  for (std::uint32_t r = 1; r <= 120; ++r) {
    char k[11];
    std::snprintf(k, sizeof k, "%10u", r);
    entries.emplace_back(k, r);
  }
  { build(good, spec, entries); }
  const Bytes base = read_file(good);
  ASSERT_EQ(base.size(), 5u * 1024);  // header, 3 leaves, root last
  const std::uint32_t root = 4096;
  ASSERT_EQ(base[4] | (base[5] << 8), static_cast<int>(root));
  const std::size_t item0 = 2 + 2 * 51;  // max 50: items from byte 104

  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  };
  const std::vector<Damage> damages = {
      {"empty file", [](Bytes& b) { b.clear(); }},
      {"cut in the header", [](Bytes& b) { b.resize(600); }},
      {"header only", [](Bytes& b) { b.resize(1024); }},
      {"cut in the root page", [&](Bytes& b) { b.resize(root + 500); }},
      {"signature", [](Bytes& b) { le16(b, 0, 3); }},
      {"item size", [](Bytes& b) { le16(b, 12, 17); }},
      {"key size", [](Bytes& b) { le16(b, 14, 11); }},
      {"max items too big", [](Bytes& b) { le16(b, 18, 500); }},
      {"max items 0", [](Bytes& b) { le16(b, 18, 0); }},
      {"half page 0", [](Bytes& b) { le16(b, 20, 0); }},
      {"expression not terminated", [](Bytes& b) { std::fill(b.begin() + 22, b.begin() + 278, 'K'); }},
      {"unique flag", [](Bytes& b) { b[278] = 1; }},
      {"root 0", [](Bytes& b) { le32(b, 4, 0); }},
      {"root not on a page", [](Bytes& b) { le32(b, 4, 1000); }},
      {"root past the end", [](Bytes& b) { le32(b, 4, 9216); }},
      {"free page past the end", [](Bytes& b) { le32(b, 8, 1u << 20); }},
      {"root count above max", [&](Bytes& b) { le16(b, root, 51); }},
      {"root item outside the page", [&](Bytes& b) { le16(b, root + 2, 1020); }},
      {"root item over the offset table", [&](Bytes& b) { le16(b, root + 2, 10); }},
      {"child past the end", [&](Bytes& b) { le32(b, root + item0, 1u << 24); }},
      {"child is the root (cycle)", [&](Bytes& b) { le32(b, root + item0, root); }},
      {"branch child of 0", [&](Bytes& b) { le32(b, root + item0 + 18, 0); }},
      {"two children share a leaf", [&](Bytes& b) { le32(b, root + item0 + 18, 1024); }},
      {"leaf with a child", [](Bytes& b) { le32(b, 1024 + 104 + 18, 2048); }},
      {"leaf keys out of order", [](Bytes& b) { b[1024 + 104 + 8] = 'z'; }},
      {"empty leaf", [](Bytes& b) { le16(b, 2048, 0); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string f = dir.file("BAD.NDX");
    Bytes bad = base;
    d.apply(bad);
    write_file(f, bad);
    try {
      NtxIndex ix = NtxIndex::open(f, NtxOpenMode::shared, spec);
      std::size_t steps = 0;
      for (bool ok = ix.go_top(); ok && steps < 1000; ok = ix.next()) ++steps;
      for (bool ok = ix.go_bottom(); ok && steps < 2000; ok = ix.prev()) ++steps;
      ix.seek("       100");
      ix.verify();
      ADD_FAILURE() << "damage not noticed";
    } catch (const NtxError& e) {
      EXPECT_EQ(e.kind(), NtxError::Kind::needs_rebuild) << e.what();
      EXPECT_NE(std::string(e.what()).find("rebuild"), std::string::npos);
    }
    EXPECT_EQ(read_file(f), bad);  // nothing written
  }
  // Building over a damaged file rewrites it in place.
  const std::string f = dir.file("BAD.NDX");
  const auto inode = inode_of(f);
  NtxIndex rebuilt = build(f, spec, entries);
  EXPECT_EQ(inode_of(f), inode);
  Bytes now = read_file(f);
  EXPECT_EQ(now[2], 2);  // the update counter moved on from the damaged file's 1
  now[2] = base[2];
  EXPECT_EQ(now[1016], 1);  // and so did the wide counter (bytes 1016-1023), from 0
  now[1016] = base[1016];
  EXPECT_EQ(now, base);
}

TEST(NtxShared, HoldsKeepOneLockAcrossCalls) {
  TempDir dir;
  const std::string f = dir.file("H.NDX");
  build(f, kRenta, kItems);
  NtxIndex a = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
  {
    NtxIndex::Hold hold = a.hold_read();
    EXPECT_EQ(walk(a).size(), kItems.size());
    EXPECT_THROW(a.insert("  99  ", 8), NtxError);  // updates need a write hold
  }
  {
    NtxIndex::Hold hold = a.hold_write();
    a.insert("  99  ", 8);
    EXPECT_TRUE(a.remove("  71A ", 4));
    EXPECT_TRUE(a.seek("  99"));
  }
  NtxIndex b = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
  EXPECT_TRUE(b.seek("  99"));
  EXPECT_EQ(b.verify().keys, kItems.size());
}
