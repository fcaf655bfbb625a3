// The page cache of an index: it holds 8,192 pages and, once full, puts out one
// page at a time, never one in use. An index larger than the cache is walked,
// sought and updated through pages put out and read again; the cursor finds its
// entry again when its pages went; pages used again and again stay while others
// come and go; and once warm, navigation and updates allocate no memory.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ntx_test_util.hpp"
#include "support/fault_injection.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define NTX_TEST_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NTX_TEST_OWN_ALLOCATOR 0
#endif
#endif
#ifndef NTX_TEST_OWN_ALLOCATOR
#define NTX_TEST_OWN_ALLOCATOR 1
#endif

using namespace ntx_test;
using test_support::FaultInjector;
using test_support::FileOp;
using xb::NtxIndex;
using xb::NtxKeySpec;
using xb::NtxOpenMode;

#if NTX_TEST_OWN_ALLOCATOR
// The allocations made while counting is on, by this program's operator new.
// Under AddressSanitizer its own allocator stays, and the test that counts is
// skipped.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Not inlined: the compiler would see new's memory go to free().
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

// Keys of 250 bytes: 2 keys a page, so that 30,000 entries take more pages than
// the cache holds.
const NtxKeySpec kHuge{"K", 250, 0};
constexpr std::uint32_t kEntries = 30'000;
constexpr std::uint64_t kCachePages = 8192;

std::string huge_key(std::uint32_t v, char tail = ' ') {
  std::string k(250, ' ');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08u", v);
  k.replace(0, 8, digits);
  k[249] = tail;
  return k;
}

// Entries 1, 2, ... kEntries (key v, record v).
std::vector<Entry> huge_entries() {
  std::vector<Entry> entries;
  entries.reserve(kEntries);
  for (std::uint32_t v = 1; v <= kEntries; ++v) entries.emplace_back(huge_key(v), v);
  return entries;
}

TEST(NtxCache, AnIndexLargerThanTheCacheIsWalkedSoughtAndUpdated) {
  TempDir dir;
  const std::string path = dir / "BIG.NDX";
  std::set<Entry> model;
  {
    const std::vector<Entry> entries = huge_entries();
    build(path, kHuge, entries);
    model.insert(entries.begin(), entries.end());
  }
  NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kHuge);
  NtxIndex other = NtxIndex::open(path, NtxOpenMode::shared, kHuge);
  ASSERT_GT(ix.verify().pages, kCachePages);
  const std::vector<Entry> all(model.begin(), model.end());
  EXPECT_EQ(walk(ix), all);
  EXPECT_EQ(walk_back(ix), all);

  // The cursor's pages go while verify() reads every page; the cursor finds its entry again.
  ASSERT_TRUE(ix.seek_entry(huge_key(15'000), 15'000));
  EXPECT_EQ(ix.verify().keys, kEntries);
  ASSERT_TRUE(ix.next());
  EXPECT_EQ(ix.recno(), 15'001u);
  ASSERT_TRUE(ix.prev());
  ASSERT_TRUE(ix.prev());
  EXPECT_EQ(ix.recno(), 14'999u);

  // Updates spread over the whole tree, seeks in between, another station reading.
  std::mt19937 rng(2015);
  std::uint32_t recno = kEntries;
  for (int op = 0; op < 3000; ++op) {
    const std::uint32_t v = 1 + static_cast<std::uint32_t>(rng() % kEntries);
    if (rng() % 2 == 0) {
      const Entry e{huge_key(v, 'x'), ++recno};  // just after entry v
      ix.insert(e.first, e.second);
      model.insert(e);
    } else if (model.erase(Entry{huge_key(v), v}) == 1) {
      ASSERT_TRUE(ix.remove(huge_key(v), v));
    }
    const auto at = model.lower_bound(Entry{huge_key(1 + static_cast<std::uint32_t>(rng() % kEntries)), 0});
    if (at == model.end()) continue;
    ASSERT_TRUE(ix.seek(at->first.substr(0, 8)));
    ASSERT_EQ(ix.recno(), at->second);
    if (op % 500 == 0) {
      ASSERT_TRUE(other.seek_entry(at->first, at->second));
      const auto after = std::next(at);
      if (after != model.end()) {
        ASSERT_TRUE(other.next());
        ASSERT_EQ(other.recno(), after->second);
      }
    }
  }
  const std::vector<Entry> want(model.begin(), model.end());
  EXPECT_EQ(walk(ix), want);
  EXPECT_EQ(walk(other), want);
  EXPECT_EQ(ix.verify().keys, model.size());
}

// Once the cache is full, a seek repeated among seeks elsewhere finds its pages
// still cached: each repetition reads only the header (the cache is not dropped
// whole when it fills, and what is used again stays).
TEST(NtxCache, PagesUsedAgainStayWhileOthersComeAndGo) {
  TempDir dir;
  const std::string path = dir / "BIG.NDX";
  build(path, kHuge, huge_entries());
  NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kHuge);
  EXPECT_EQ(walk(ix).size(), kEntries);  // every page read: the cache is full
  std::mt19937 rng(7);
  const std::string again = huge_key(12'345).substr(0, 8);
  for (int round = 0; round < 200; ++round) {
    int reads = 0;
    {
      FaultInjector count({FileOp::read, 0});
      ASSERT_TRUE(ix.seek(again));
      reads = count.calls(FileOp::read, "BIG.NDX");
    }
    if (round >= 10) {
      ASSERT_LE(reads, 1) << "round " << round;  // the header only (not even that while the lock is kept)
    }
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(ix.seek(huge_key(1 + static_cast<std::uint32_t>(rng() % kEntries)).substr(0, 8)));
    }
  }
}

// Seeks, skips, inserts (splits and keys shared with siblings among them),
// removals (merges among them) and key changes allocate nothing once the same
// work has been done before.
TEST(NtxCache, WarmOperationsAllocateNothing) {
#if !NTX_TEST_OWN_ALLOCATOR
  GTEST_SKIP() << "the allocator is the sanitizer's";
#else
  TempDir dir;
  const std::string path = dir / "A.NDX";
  const NtxKeySpec spec{"K", 10, 0};  // 50 keys a page
  const auto key = [](std::uint32_t v, char tail) {
    char k[16];
    std::snprintf(k, sizeof k, "%09u%c", v, tail);
    return std::string(k, 10);
  };
  std::vector<Entry> entries;
  for (std::uint32_t v = 1; v <= 3000; ++v) entries.emplace_back(key(v, '0'), v);
  build(path, spec, entries);  // full pages: the first inserts split
  std::vector<std::string> keys;  // made before counting
  for (std::uint32_t v = 1; v <= 3000; v += 37) {
    keys.push_back(key(v, '0'));
    keys.push_back(key(v, '5'));
    keys.push_back(key(v, '7'));
  }
  NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, spec);
  const auto round = [&] {
    long failures = 0;
    for (std::size_t i = 0; i < keys.size(); i += 3) {
      const std::uint32_t v = static_cast<std::uint32_t>(1 + (i / 3) * 37);
      failures += !ix.seek(std::string_view(keys[i]).substr(0, 6));
      failures += !ix.next();
      failures += !ix.prev();
      failures += !ix.seek_entry(keys[i], v);
      ix.insert(keys[i + 1], 100'000 + v);
      failures += !ix.replace(keys[i + 1], keys[i + 2], 100'000 + v);
      ix.insert(keys[i + 1], 200'000 + v);
      failures += !ix.remove(keys[i + 2], 100'000 + v);
      failures += !ix.remove(keys[i + 1], 200'000 + v);
    }
    failures += !ix.go_top();
    failures += !ix.go_bottom();
    return failures;
  };
  ASSERT_EQ(round(), 0);
  ASSERT_EQ(round(), 0);
  g_allocations = 0;
  g_counting = true;
  const long failures = round();
  g_counting = false;
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(walk(ix), entries);
  EXPECT_EQ(ix.verify().keys, entries.size());
#endif
}

}  // namespace
