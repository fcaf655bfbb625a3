// The journal of stations read slot by slot: which bytes are a slot (free, or
// open with what its station noted) and which are no slot; and two stations
// clearing a damaged journal at the same time, and one that finds every slot
// it cleared taken by others.
#include "xbase/workarea/station_journal.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

using test_support::TempDir;
using xb::StationJournal;

namespace {

using SlotBytes = std::array<unsigned char, StationJournal::kSlotSize>;

// A slot as a station writes it: state, append flag, process 0x01020304, count 40.
SlotBytes slot(unsigned char state, unsigned char appending) {
  SlotBytes s{};
  s[0] = state;
  s[1] = appending;
  s[4] = 4;
  s[5] = 3;
  s[6] = 2;
  s[7] = 1;
  if (appending != 0) s[8] = 40;
  return s;
}

SlotBytes with(SlotBytes s, std::size_t at, unsigned char value) {
  s[at] = value;
  return s;
}

}  // namespace

TEST(StationJournal, ReadsASlotOnlyFromBytesThatKeepTheLayout) {
  struct Case {
    const char* what;
    SlotBytes bytes;
    bool is_slot;
    bool open;
    std::optional<std::uint32_t> appending_after;
  };
  const std::vector<Case> cases = {
      {"free: all zeros", SlotBytes{}, true, false, std::nullopt},
      {"open", slot(1, 0), true, true, std::nullopt},
      {"open, files may disagree", slot(2, 0), true, true, std::nullopt},
      {"open, an append noted", slot(1, 1), true, true, 40U},
      {"an append noted after no record", with(slot(1, 1), 8, 0), true, true, 0U},
      {"state 3", slot(3, 0), false, false, std::nullopt},
      {"state 255", slot(255, 1), false, false, std::nullopt},
      {"append flag 2", slot(1, 2), false, false, std::nullopt},
      {"byte 2 set", with(slot(1, 0), 2, 1), false, false, std::nullopt},
      {"byte 3 set", with(slot(1, 1), 3, 0x80), false, false, std::nullopt},
      {"byte 12 set", with(slot(1, 0), 12, 1), false, false, std::nullopt},
      {"byte 15 set", with(slot(2, 1), 15, 1), false, false, std::nullopt},
      {"free with a process", with(SlotBytes{}, 4, 9), false, false, std::nullopt},
      {"free with an append flag", with(SlotBytes{}, 1, 1), false, false, std::nullopt},
      {"open with no process", with(with(with(with(slot(1, 0), 4, 0), 5, 0), 6, 0), 7, 0), false, false,
       std::nullopt},
      {"a count without the append flag", with(slot(1, 0), 9, 1), false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<StationJournal::Slot> s = StationJournal::read_slot(c.bytes);
    ASSERT_EQ(s.has_value(), c.is_slot);
    if (!s) continue;
    EXPECT_EQ(s->open, c.open);
    EXPECT_EQ(s->pid, c.open ? 0x01020304U : 0U);
    EXPECT_EQ(s->appending_after, c.appending_after);
  }
}

// Two stations find the same damaged journal: the one that gets to clear it
// first takes a slot; the other, clearing after it, leaves that slot alone
// (its lock is held) and takes a slot the first one cleared.
TEST(StationJournal, TwoStationsClearingADamagedJournalEachKeepASlotAndTouchNoOthers) {
  TempDir dir;
  const std::string table = dir / "RENTA15.DBF";
  test_support::write_bytes(dir / "RENTA15.JNL", std::string(4096, '\x5A'));  // no slot anywhere

  StationJournal late = StationJournal::open(table, 45);
  ASSERT_TRUE(late.active());
  ASSERT_EQ(late.dead().size(), 256U);
  EXPECT_TRUE(late.dead().front().not_a_slot);

  StationJournal early = StationJournal::open(table, 45);
  ASSERT_EQ(early.dead().size(), 256U);
  early.release_dead();
  early.mark_open();
  ASSERT_TRUE(early.active());
  std::string bytes = test_support::read_bytes(dir / "RENTA15.JNL");
  ASSERT_EQ(bytes.size(), 4096U);
  EXPECT_EQ(bytes[0], 1) << "the first station's slot";
  EXPECT_EQ(bytes.substr(16), std::string(4096 - 16, '\0'));

  late.release_dead();
  late.mark_open();
  ASSERT_TRUE(late.active()) << late.why();
  bytes = test_support::read_bytes(dir / "RENTA15.JNL");
  EXPECT_EQ(bytes[0], 1) << "the first station's slot, untouched";
  EXPECT_EQ(bytes[16], 1) << "the second station's slot";
  EXPECT_EQ(bytes.substr(32), std::string(4096 - 32, '\0'));

  early.close();
  late.close();
  EXPECT_EQ(test_support::read_bytes(dir / "RENTA15.JNL"), std::string(4096, '\0'));
}

// A station whose bytes that were no slot have all been cleared and taken by
// others while it repaired takes any free slot left (one whose live station
// has closed since), and runs without a journal only when there is none.
TEST(StationJournal, AStationWhoseClearedSlotsWereAllTakenTakesAnyFreeSlotLeft) {
  for (const bool one_closes : {true, false}) {
    SCOPED_TRACE(one_closes ? "a live station closes meanwhile" : "every slot stays taken");
    TempDir dir;
    const std::string table = dir / "RENTA15.DBF";
    StationJournal live = StationJournal::open(table, 45);  // slot 0
    live.mark_open();
    std::string damage(4096, '\x5A');
    damage.replace(0, 16, test_support::read_bytes(dir / "RENTA15.JNL").substr(0, 16));
    test_support::write_bytes(dir / "RENTA15.JNL", damage);

    StationJournal late = StationJournal::open(table, 45);
    ASSERT_EQ(late.dead().size(), 255U);
    StationJournal early = StationJournal::open(table, 45);
    early.release_dead();  // clears slots 1-255, keeps slot 1
    std::vector<StationJournal> others;
    for (int i = 2; i < StationJournal::kSlots; ++i) others.push_back(StationJournal::open(table, 45));
    if (one_closes) live.close();

    late.release_dead();
    late.mark_open();
    const std::string slot0 = test_support::read_bytes(dir / "RENTA15.JNL").substr(0, 16);
    if (one_closes) {
      ASSERT_TRUE(late.active()) << late.why();
      EXPECT_EQ(slot0[0], 1) << "the late station's slot, the one the live station left";
      late.close();
      EXPECT_EQ(test_support::read_bytes(dir / "RENTA15.JNL").substr(0, 16), std::string(16, '\0'));
    } else {
      EXPECT_FALSE(late.active());
      EXPECT_NE(late.why().find("every slot is in use"), std::string::npos) << late.why();
      EXPECT_EQ(slot0, damage.substr(0, 16)) << "the live station's slot, untouched";
    }
  }
}
