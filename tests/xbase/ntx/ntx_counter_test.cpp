// The update counters of the header: the standard 16-bit one (bytes 2-3), which
// wraps at 65,536, and our wide one (bytes 1016-1023), which does not. A station
// drops its cached pages when either changed, so it sees exactly 65,536 updates
// as well as the updates of other programs, which bump only the 16-bit counter.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ntx_test_util.hpp"
#include "support/fault_injection.hpp"

using namespace ntx_test;
using test_support::FaultInjector;
using test_support::FileOp;
using xb::NtxBuilder;
using xb::NtxIndex;
using xb::NtxOpenMode;

namespace {

constexpr std::size_t kWideCounter = 1016;  // wide counter, u64

struct Counters {
  unsigned version;
  std::uint64_t wide;
  bool operator==(const Counters&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "{" << c.version << ", " << c.wide << "}";
}

std::uint64_t le64(const Bytes& b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

Counters counters(const std::string& path) {
  const Bytes b = read_file(path);
  return {static_cast<unsigned>(b[2] | (b[3] << 8)), le64(b, kWideCounter)};
}

Bytes with_counters(Bytes b, Counters c) {
  le16(b, 2, c.version & 0xFFFF);
  le32(b, kWideCounter, static_cast<std::uint32_t>(c.wide));
  le32(b, kWideCounter + 4, static_cast<std::uint32_t>(c.wide >> 32));
  return b;
}

// Puts counters into the header straight, as many updates (or another program) would leave them.
void set_counters(const std::string& path, Counters c) { write_file(path, with_counters(read_file(path), c)); }

Bytes header_of(const std::string& path) {
  const Bytes b = read_file(path);
  return Bytes(b.begin(), b.begin() + 1024);
}


}  // namespace

// Station A reads the index (its pages cached); station B adds one entry to the
// root leaf (root and free list stay); then the counters are set to what a run
// of updates would have left. A must drop its pages exactly when the header says
// something changed. The last case is the header after 65,536 updates as the
// 16-bit counter, root and free list alone show it: the same as A saw, so A
// keeps its stale pages; the first case differs from it only in the wide counter.
TEST(NtxCounter, AStationSeesWhatTheSixteenBitCounterHides) {
  struct Case {
    const char* what;
    bool foreign;  // a file of another program: wide counter 0
    unsigned add_version;
    std::uint64_t add_wide;
    bool seen;
  } cases[] = {
      {"65,536 updates by this program", false, 65536, 65536, true},
      {"one update by another program", false, 1, 0, true},
      {"one update by another program, in its own file", true, 1, 0, true},
      {"one update of ours and 65,535 by another program", false, 65536, 1, true},
      {"16-bit counter, root and free list as A saw them", false, 65536, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string f = dir / "RENTA15.NDX";
    build(f, kRenta, kThreeItems);
    if (c.foreign) set_counters(f, {40000, 0});
    NtxIndex a = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
    ASSERT_EQ(walk(a), kThreeItems);
    const Counters seen_by_a = counters(f);
    const Bytes head = header_of(f);

    NtxIndex b = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
    b.insert("  72A ", 4);
    const Bytes after = header_of(f);
    ASSERT_EQ(Bytes(after.begin() + 4, after.begin() + 12), Bytes(head.begin() + 4, head.begin() + 12));
    set_counters(f, {seen_by_a.version + c.add_version, seen_by_a.wide + c.add_wide});

    EXPECT_EQ(a.seek("  72A "), c.seen);
    if (c.seen) {
      EXPECT_EQ(walk(a), walk(b));
    }
  }
}

// What our writes leave in the two counters, from what the header held: the
// wide one only grows, and after any write of ours its low 16 bits are the
// 16-bit counter - 1 (a fresh file: 1 and 0). Nothing else of the header moves
// in an update, not even bytes of another program that we do not use.
TEST(NtxCounter, OurWritesMoveBothCounters) {
  TempDir dir;
  {
    const std::string f = dir / "FRESH.NDX";
    build(f, kRenta, kThreeItems);
    EXPECT_EQ(counters(f), (Counters{1, 0}));
  }
  struct Case {
    const char* what;
    bool rebuild;
    Counters before;
    Counters after;
  } cases[] = {
      {"update", false, {1, 0}, {2, 1}},
      {"update, 16-bit counter wraps", false, {65535, 65534}, {0, 65535}},
      {"update after a wrap", false, {0, 65535}, {1, 65536}},
      {"update of another program's file", false, {500, 0}, {501, 500}},
      {"update after another program's", false, {13, 11}, {14, 13}},
      {"update, wide counter above 32 bits", false, {7, 0x100000006}, {8, 0x100000007}},
      {"rebuild", true, {1, 0}, {2, 1}},
      {"rebuild of another program's file", true, {500, 0}, {501, 500}},
      {"rebuild, wide counter above 32 bits", true, {7, 0x100000006}, {8, 0x100000007}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir / "RENTA15.NDX";
    build(f, kRenta, kThreeItems);
    {
      Bytes b = read_file(f);
      text(b, 538, "RENTA15");  // a tag name, as another program may write it
      write_file(f, b);
    }
    set_counters(f, c.before);
    const Bytes head = header_of(f);
    NtxIndex ix = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
    if (c.rebuild) {
      NtxBuilder entries(6);
      entries.add(" 99Z  ", 1);
      ix.rebuild(entries);
    } else {
      ix.insert("  72A ", 4);
    }
    EXPECT_EQ(counters(f), c.after);
    if (!c.rebuild) {
      EXPECT_EQ(with_counters(header_of(f), c.before), head);  // only the counters moved
    }
    std::vector<Entry> want = c.rebuild ? std::vector<Entry>{{" 99Z  ", 1}} : kThreeItems;
    if (!c.rebuild) want.insert(want.begin() + 1, {"  72A ", 4});
    NtxIndex other = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
    EXPECT_EQ(walk(other), want);
    EXPECT_EQ(other.verify().keys, want.size());
  }
}

// Updates made under one lock (a write hold, or a lock kept from one update to
// the next) move the counters once, with the first of them: nobody reads the file
// in between, and a station that cached pages before sees the counters moved when
// it next takes the lock, and sees every update.
TEST(NtxCounter, UpdatesUnderOneLockMoveTheCountersOnceAndAreAllSeen) {
  TempDir dir;
  const std::string f = dir / "RENTA15.NDX";
  build(f, kRenta, kThreeItems);
  NtxIndex a = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
  NtxIndex b = NtxIndex::open(f, NtxOpenMode::shared, kRenta);
  ASSERT_EQ(walk(b), kThreeItems);  // b's pages cached
  const Counters before = counters(f);
  {
    FaultInjector count({FileOp::write, 0});
    NtxIndex::Hold hold = a.hold_write();
    a.insert("  80A ", 4);
    a.insert("  81A ", 5);
    a.insert("  82A ", 6);
    EXPECT_EQ(count.calls(FileOp::write, "RENTA15.NDX"), 4);  // the header once, the leaf three times
  }
  EXPECT_EQ(counters(f), (Counters{before.version + 1, before.wide + 1}));
  EXPECT_EQ(walk(b).size(), kThreeItems.size() + 3);
  // A new lock, a new first update: the counters move again.
  {
    NtxIndex::Hold hold = a.hold_write();
    EXPECT_TRUE(a.remove("  80A ", 4));
  }
  EXPECT_EQ(counters(f), (Counters{before.version + 2, before.wide + 2}));
  EXPECT_EQ(walk(b).size(), kThreeItems.size() + 2);
  // Splits under one lock (new pages at the end of the file, root and free list
  // as they were, or a new root): the counters still move once more only, unless
  // the root or the free list changes, which the header must say.
  {
    NtxIndex::Hold hold = a.hold_write();
    for (std::uint32_t i = 0; i < 400; ++i) {
      char k[8];
      std::snprintf(k, sizeof k, "%4uX ", 1000 + i);
      a.insert(std::string(k, 6), 100 + i);
    }
  }
  const Counters after = counters(f);
  EXPECT_GE(after.version, before.version + 3);
  EXPECT_LT(after.version, before.version + 10);  // the first update and the new roots, not every split
  EXPECT_EQ(after.wide, after.version - 1);
  EXPECT_EQ(walk(b).size(), kThreeItems.size() + 2 + 400);
  EXPECT_EQ(b.verify().keys, kThreeItems.size() + 2 + 400);
}
