// What a station finds after another one ended without closing the table (a kill,
// a power cut): the journal of stations tells it, and it repairs on open. Also an
// index deleted or damaged while a station has it open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "xbase/workarea/work_area_support.hpp"

namespace fs = std::filesystem;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::run_in_child;
using xb::OpenMode;
using xb::WorkArea;

namespace {

void add(WorkArea& a, int family, const char* section, const char* text) {
  ASSERT_TRUE(a.append_blank());
  a.set_number("RENTANUM", family);
  a.set_number("DECLANUM", 1);
  a.set_text("APARTADO", section);
  a.set_text("CLAVE", "A ");
  a.set_text("TEXTO", text);
  a.unlock_all();
}

// Enough items that an insert splits leaves (a page of these keys holds 36).
void make_items(const TempDir& dir, int count) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea a;
  open_items(dir, a);
  for (int i = 1; i <= count; ++i) add(a, i % 97, i % 2 == 0 ? "A " : "B ", ("item " + std::to_string(i)).c_str());
  a.close();
}

// Every order equals a rebuild, and no order lists a live record that is blank.
void expect_sound(const TempDir& dir, WorkArea& a) {
  for (int n = 1; n <= a.order_count(); ++n) expect_order_matches_rebuild(dir, a, n);
  const xb::Table& t = a.table();
  const std::string blank(t.record_length(), ' ');
  for (std::uint32_t r = 1; r <= a.record_count(); ++r) {
    a.go_to(r);
    EXPECT_NE(std::string(t.record_bytes()), blank) << "record " << r << " is blank and listed";
  }
}

}  // namespace

TEST(WorkAreaCrash, ANewRecordLeftBlankByADeadStationIsTakenBackAndTheSlotCleared) {
  TempDir dir;
  make_items(dir, 40);
  const auto end = run_in_child([&] {
    WorkArea a;
    open_items(dir, a);
    if (!a.append_blank()) throw std::runtime_error("append refused");
    ::_exit(0);  // ends as a kill would: nothing closed
  });
  ASSERT_TRUE(end.returned());
  WorkArea b;
  open_items(dir, b);
  ASSERT_EQ(b.repairs().size(), 2U);
  EXPECT_NE(b.repairs()[0].find("record 41, appended by a station that ended without writing it, taken back"),
            std::string::npos)
      << b.repairs()[0];
  EXPECT_NE(b.repairs()[1].find("ended without closing it; its indexes were rebuilt"), std::string::npos);
  EXPECT_EQ(b.record_count(), 40U);
  expect_sound(dir, b);
  b.close();
  open_items(dir, b);
  EXPECT_TRUE(b.repairs().empty()) << b.repairs().front();
}

TEST(WorkAreaCrash, ADeadStationsBlankRecordFollowedByOthersIsMarkedDeleted) {
  TempDir dir;
  make_items(dir, 10);
  killed_after_an_append(dir, [&dir] {
    WorkArea other;
    open_items(dir, other);
    add(other, 50, "C ", "after the dead one");
    other.close();
  });
  WorkArea b;
  open_items(dir, b);
  EXPECT_EQ(b.record_count(), 12U);
  b.go_to(11);
  EXPECT_TRUE(b.deleted());
  b.go_to(12);
  EXPECT_EQ(b.text("TEXTO"), "after the dead one  ");
  ASSERT_FALSE(b.repairs().empty());
  EXPECT_NE(b.repairs()[0].find("record 11, appended by a station that ended without writing it, marked deleted"),
            std::string::npos)
      << b.repairs()[0];
  for (int n = 1; n <= b.order_count(); ++n) expect_order_matches_rebuild(dir, b, n);
}

// Killed after the record was written and before its keys: the record stays (it
// was written whole) and the next station's rebuild gives it its entries. For an
// append that splits pages and for a replace that changes every key.
TEST(WorkAreaCrash, KilledBetweenARecordAndItsKeysTheRecordIsKeptAndIndexed) {
  struct Case {
    const char* what;
    std::function<void(WorkArea&)> run;
    std::uint32_t recno;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"append", [](WorkArea& a) { add(a, 3, "A ", "appended"); }, 41, "appended"},
      {"replace",
       [](WorkArea& a) {
         a.go_to(7);
         if (!a.lock_record()) throw std::runtime_error("not locked");
         a.set_number("RENTANUM", 90);
         a.set_text("APARTADO", "Z ");
         a.set_text("CLAVE", "ZZ");
         a.set_text("TEXTO", "replaced");
         a.unlock_all();
       },
       7, "replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_items(dir, 40);
    const auto end = run_in_child([&] {
      WorkArea a;
      open_items(dir, a);
      FaultInjector crash({.op = FileOp::write, .nth = 1, .path_suffix = ".NDX", .crash = true});
      c.run(a);
    });
    ASSERT_TRUE(end.killed());
    WorkArea b;
    open_items(dir, b);
    EXPECT_FALSE(b.repairs().empty());
    ASSERT_TRUE(b.go_to(c.recno));
    EXPECT_EQ(b.text("TEXTO").substr(0, std::string(c.text).size()), c.text);
    expect_sound(dir, b);
  }
}

// An index file deleted while a station has it open: its next write reaches the
// file as it is now (built again by another station, or by itself).
TEST(WorkAreaCrash, AnIndexDeletedWhileOpenGetsTheEntriesOfLaterWrites) {
  for (const bool other_station_rebuilds : {true, false}) {
    SCOPED_TRACE(other_station_rebuilds ? "rebuilt by another station" : "still missing");
    TempDir dir;
    make_items(dir, 40);
    WorkArea a;
    open_items(dir, a);
    fs::remove(dir / "RENTA15.NDX");
    if (other_station_rebuilds) {
      WorkArea b;
      open_items(dir, b);
      ASSERT_EQ(b.rebuilt().size(), 1U);
    }
    add(a, 5, "D ", "after the delete");
    ASSERT_TRUE(fs::exists(dir / "RENTA15.NDX"));
    WorkArea c;
    open_items(dir, c);
    EXPECT_TRUE(c.rebuilt().empty());
    ASSERT_TRUE(c.seek("  51D "));
    EXPECT_EQ(c.recno(), 41U);
    for (int n = 1; n <= c.order_count(); ++n) expect_order_matches_rebuild(dir, c, n);
  }
}

// An index that names a record past the end of the table is found damaged at the
// move that meets the entry, rebuilt, and the move made again.
TEST(WorkAreaCrash, AnEntryPastTheEndIsFoundInUseAndTheOrderRebuilt) {
  TempDir dir;
  make_items(dir, 5);
  {
    xb::NtxBuilder entries(6);
    entries.add("  11B ", 1);
    entries.add("  11B ", 99);  // no such record
    const xb::NtxKeySpec spec{"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0};
    xb::NtxIndex::create(dir / "RENTA15.NDX", xb::NtxOpenMode::shared, spec, entries);
  }
  WorkArea a;
  open_items(dir, a);
  a.set_order(1);
  ASSERT_TRUE(a.seek("  11"));
  a.skip(1);
  EXPECT_EQ(a.recno(), 2U);  // the next item in the order, once the order is rebuilt
  expect_order_matches_rebuild(dir, a, 1);
  EXPECT_EQ(a.rebuilt().size(), 1U);
}

namespace {

// Items of 45 bytes after a 257-byte header: record 86 spans bytes 4082-4126
// of the table, across its first page boundary; record 85 ends before it.
constexpr std::uint32_t kAcross = 86;
constexpr std::uint32_t kWithin = 85;

std::string record_on_disk(const TempDir& dir, std::uint32_t recno) {
  xb::Table t = xb::Table::open(dir / "RENTA15.DBF", OpenMode::shared);
  t.go_to(recno);
  return std::string(t.record_bytes());
}

void replace(WorkArea& a, std::uint32_t recno, const char* text) {
  a.go_to(recno);
  if (!a.lock_record()) throw std::runtime_error("not locked");
  a.set_number("RENTANUM", 90);
  a.set_text("APARTADO", "Z ");
  a.set_text("TEXTO", text);
  a.unlock_all();
}

bool has_line(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

// Only a record write that spans a page boundary keeps an image in the journal:
// its bytes before and after, the header, and the header cleared.
TEST(WorkAreaCrash, OnlyARecordAcrossAPageBoundaryIsImagedInTheJournal) {
  TempDir dir;
  make_items(dir, 90);
  WorkArea a;
  open_items(dir, a);
  {
    const std::uint64_t at = a.table().header_length() + std::uint64_t{kAcross - 1} * a.table().record_length();
    ASSERT_NE(at / xb::kWritePage, (at + a.table().record_length() - 1) / xb::kWritePage);
  }
  for (const auto& [recno, image_writes] : {std::pair{kWithin, 0}, std::pair{kAcross, 3}}) {
    FaultInjector count({FileOp::write, 0});
    replace(a, recno, "replaced");
    EXPECT_EQ(count.calls(FileOp::write, ".JNL"), image_writes) << "record " << recno;
  }
  a.close();
  open_items(dir, a);
  EXPECT_TRUE(a.repairs().empty()) << a.repairs().front();
}

// A station killed during the write of a record that spans a page boundary: torn
// at the boundary (its first part new, the rest old) the record gets its old
// bytes back, a replaced record its old content and a new record its blank (and
// is then taken back); killed once the record is written whole, the new bytes
// stay. The orders equal a rebuild either way, and the journal is clear after.
TEST(WorkAreaCrash, ARecordTornAtAPageBoundaryByAKillIsPutBackAsItWas) {
  struct Case {
    const char* what;
    std::uint32_t records;  // in the table before
    test_support::Fault fault;
    bool torn;
  };
  const std::vector<Case> cases = {
      // A replace's first flush writes the header's date, then the record.
      {"replace torn", 90, {.op = FileOp::write, .nth = 2, .path_suffix = ".DBF", .crash = true, .tear = true}, true},
      // The image's bytes, its header, the record, then the header cleared.
      {"replace whole", 90, {.op = FileOp::write, .nth = 3, .path_suffix = ".JNL", .crash = true}, false},
      // The append wrote the blank record and the header already.
      {"new record torn", 85,
       {.op = FileOp::write, .nth = 1, .path_suffix = ".DBF", .crash = true, .tear = true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_items(dir, static_cast<int>(c.records));
    const std::string old_bytes = c.records >= kAcross ? record_on_disk(dir, kAcross) : std::string(45, ' ');
    const auto end = run_in_child([&] {
      WorkArea a;
      open_items(dir, a);
      if (c.records < kAcross) {
        if (a.append_blank() != kAcross) throw std::runtime_error("not appended as record 86");
      } else {
        a.go_to(kAcross);
        if (!a.lock_record()) throw std::runtime_error("not locked");
      }
      a.set_number("RENTANUM", 90);
      a.set_text("APARTADO", "Z ");
      a.set_text("CLAVE", "ZZ");
      a.set_text("TEXTO", "written by the dead");
      FaultInjector crash(c.fault);
      a.flush();
    });
    ASSERT_TRUE(end.killed());
    const std::string found = record_on_disk(dir, kAcross);
    ASSERT_EQ(found.substr(0, 4), "  90") << "the record's first bytes are new";
    ASSERT_EQ(found.substr(14) == old_bytes.substr(14), c.torn) << "the record's rest: " << found.substr(14);

    WorkArea b;
    open_items(dir, b);
    EXPECT_EQ(has_line(b.repairs(), "record 86, written halfway by a station that ended, put back as it was"), c.torn);
    if (c.records < kAcross) {
      EXPECT_TRUE(has_line(b.repairs(), "record 86, appended by a station that ended without writing it, taken back"));
      EXPECT_EQ(b.record_count(), c.records);
    } else {
      b.go_to(kAcross);
      EXPECT_EQ(std::string(b.table().record_bytes()), c.torn ? old_bytes : found);
      EXPECT_EQ(b.text("TEXTO"), c.torn ? old_bytes.substr(12, 20) : "written by the dead ");
    }
    expect_sound(dir, b);
    b.close();
    open_items(dir, b);
    EXPECT_TRUE(b.repairs().empty()) << b.repairs().front();
  }
}

// ---- A journal damaged by something else than a station ---------------------------

namespace {

// Bytes from a fixed seed, the same on every machine.
std::string random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFFU);
  return out;
}

// 256 slots, the whole first page, each breaking one rule of the layout.
std::string slots_breaking_one_rule_each() {
  std::string page;
  for (int i = 0; i < xb::StationJournal::kSlots; ++i) {
    //                  state flag  2-3   pid           count         12-15
    std::string slot = {1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    switch (i % 7) {
      case 0: slot[0] = 3; break;                  // a state beyond 2
      case 1: slot[1] = 2; break;                  // an append flag beyond 1
      case 2: slot[3] = 1; break;                  // bytes 2-3 not zero
      case 3: slot[14] = 1; break;                 // bytes 12-15 not zero
      case 4: slot[0] = 0; break;                  // free, but not all zeros
      case 5: slot[4] = 0; break;                  // open, with no process
      default: slot[9] = 1; break;                 // a count without the append flag
    }
    page += slot;
  }
  return page;
}

std::string journal_of(const TempDir& dir) { return dir / "RENTA15.JNL"; }

// The area's repairs name the damaged journal, and the area keeps it.
bool damage_reported(const WorkArea& a) {
  return has_line(a.repairs(), "RENTA15.JNL: damaged, ") && !has_line(a.repairs(), "no journal of stations");
}

struct DamagedJournal {
  const char* what;
  std::string bytes;
};

std::vector<DamagedJournal> damaged_journals() {
  // Seeds whose bytes begin no slot with a zero: every slot looks taken.
  return {{"random bytes over the slots", random_bytes(4096, 2)},
          {"random bytes over the slots and the write images", random_bytes(3 * 4096, 4)},
          {"slots that each break one rule", slots_breaking_one_rule_each()}};
}

}  // namespace

// A journal overwritten by another program is no reason to run without one: the
// first station to open rebuilds the orders (whatever station the bytes hid may
// have died half way) and clears the slots, and crash repair goes on. A station
// killed after an append then leaves no blank record behind; a second one killed
// between a new record and its keys is repaired too.
TEST(WorkAreaCrash, ADamagedJournalIsRepairedAndKillsAfterItAreRepairedToo) {
  for (const DamagedJournal& c : damaged_journals()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_items(dir, 40);
    test_support::write_bytes(journal_of(dir), c.bytes);
    auto end = run_in_child([&] {
      WorkArea a;
      open_items(dir, a);
      const bool reported = damage_reported(a);
      if (!a.append_blank()) throw std::runtime_error("append refused");
      ::_exit(reported ? 0 : 1);  // ends as a kill would: nothing closed
    });
    EXPECT_TRUE(end.returned()) << "the damage is reported and the journal kept";
    WorkArea b;
    open_items(dir, b);
    EXPECT_TRUE(has_line(b.repairs(), "record 41, appended by a station that ended without writing it, taken back"));
    EXPECT_EQ(b.record_count(), 40U);
    expect_sound(dir, b);
    b.close();

    end = run_in_child([&] {
      WorkArea a;
      open_items(dir, a);
      if (!a.repairs().empty()) throw std::runtime_error("repaired again: " + a.repairs().front());
      FaultInjector crash({.op = FileOp::write, .nth = 1, .path_suffix = ".NDX", .crash = true});
      add(a, 3, "A ", "appended");
    });
    ASSERT_TRUE(end.killed());
    open_items(dir, b);
    EXPECT_TRUE(has_line(b.repairs(), "ended without closing it; its indexes were rebuilt"));
    ASSERT_TRUE(b.go_to(41));
    EXPECT_EQ(b.text("TEXTO"), "appended            ");
    expect_sound(dir, b);
    b.close();
    open_items(dir, b);
    EXPECT_TRUE(b.repairs().empty()) << b.repairs().front();
  }
}

// The repair of a damaged journal touches only the slots whose locks it gets: a
// live station's slot and its write image stay as they are, the file is never
// cut, and the live station works on and closes its slot as usual.
TEST(WorkAreaCrash, TheRepairOfADamagedJournalLeavesALiveStationsSlotAlone) {
  TempDir dir;
  make_items(dir, 40);
  WorkArea first;
  WorkArea live;
  open_items(dir, first);  // slot 0
  open_items(dir, live);   // slot 1
  first.close();
  // Everything overwritten, the live station's slot (bytes 16-31) and its write
  // image area (from 4096 + 4096) among them.
  const std::string damage = random_bytes(3 * 4096, 9);  // no slot begins with a zero
  test_support::write_bytes(journal_of(dir), damage);

  WorkArea repairer;
  open_items(dir, repairer);
  EXPECT_TRUE(has_line(repairer.repairs(), "RENTA15.JNL: damaged, 255 slots unreadable; the table's indexes were "
                                           "rebuilt and the slots cleared"));
  const std::string after = test_support::read_bytes(journal_of(dir));
  ASSERT_EQ(after.size(), damage.size());
  EXPECT_EQ(after.substr(16, 16), damage.substr(16, 16)) << "the live station's slot";
  EXPECT_TRUE(after.substr(8192) == damage.substr(8192)) << "the live station's write image";
  EXPECT_EQ(after[0], 1) << "the repairer's own slot, open";
  EXPECT_EQ(std::count(after.begin() + 32, after.begin() + 4096, '\0'), 4096 - 32) << "the other slots, cleared";

  add(live, 5, "D ", "by the live one");
  live.close();
  EXPECT_EQ(test_support::read_bytes(journal_of(dir)).substr(16, 16), std::string(16, '\0'));
  repairer.close();
  WorkArea c;
  open_items(dir, c);
  EXPECT_TRUE(c.repairs().empty()) << c.repairs().front();
  ASSERT_TRUE(c.go_to(41));
  EXPECT_EQ(c.text("TEXTO"), "by the live one     ");
  expect_sound(dir, c);
}

// A station killed at any write of its repair of a damaged journal (the orders'
// rebuild, the clearing of the slots, its own slot) leaves the repair to the
// next one: every order equal to a rebuild, and the journal whole after.
TEST(WorkAreaCrash, AStationKilledWhileRepairingADamagedJournalLeavesTheRepairToTheNext) {
  const std::string damage = random_bytes(4096, 2);
  int writes = 0;
  {
    TempDir dir;
    make_items(dir, 40);
    test_support::write_bytes(journal_of(dir), damage);
    FaultInjector count({FileOp::write, 0});
    WorkArea a;
    open_items(dir, a);
    writes = count.calls(FileOp::write);
    ASSERT_GE(count.calls(FileOp::write, ".JNL"), 2) << "the slots cleared, then its own one opened";
  }
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    TempDir dir;
    make_items(dir, 40);
    test_support::write_bytes(journal_of(dir), damage);
    const auto end = run_in_child([&] {
      FaultInjector crash({.op = FileOp::write, .nth = n, .crash = true});
      WorkArea a;
      open_items(dir, a);
    });
    ASSERT_TRUE(end.killed());
    WorkArea b;
    open_items(dir, b);
    EXPECT_FALSE(has_line(b.repairs(), "no journal of stations")) << b.repairs().front();
    expect_sound(dir, b);
    b.close();
    open_items(dir, b);
    EXPECT_TRUE(b.repairs().empty()) << b.repairs().front();
  }
}

// Stations that open a damaged journal at the same moment each repair or find
// it repaired, and each keeps a slot: some killed after their append, the
// others closing, the table has every record once, no blank one, its orders
// equal to a rebuild and a clear journal.
TEST(WorkAreaCrash, StationsOpeningADamagedJournalTogetherEachKeepCrashRepair) {
  constexpr int kStations = 6;
  for (std::uint32_t round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    make_items(dir, 40);
    test_support::write_bytes(journal_of(dir), random_bytes(4096, 100 + round));
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> stations;
    std::fflush(nullptr);
    for (int k = 0; k < kStations; ++k) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(gate[1]);
        char c = 0;
        (void)!::read(gate[0], &c, 1);  // every station waits for the gate to open
        int code = 0;
        try {
          WorkArea a;
          open_items(dir, a);
          if (has_line(a.repairs(), "no journal of stations")) code = 4;
          while (!a.append_blank()) {  // the append lock, held a moment by another station
          }
          a.set_number("RENTANUM", 60 + k);
          a.set_text("TEXTO", "together");
          a.unlock_all();
          if (k % 3 == 2) ::_exit(code);  // ends as a kill would: nothing closed
          a.close();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "station %d: %s\n", k, e.what());
          code = 5;
        }
        ::_exit(code);
      }
      stations.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate for all at once
    for (pid_t pid : stations) {
      const test_support::ChildEnd end = test_support::wait_child(pid);
      EXPECT_TRUE(end.returned()) << "exit code " << end.code << " (4: no journal)";
    }
    WorkArea b;
    open_items(dir, b);
    EXPECT_EQ(b.record_count(), 40U + kStations);
    expect_sound(dir, b);
    b.close();
    open_items(dir, b);
    EXPECT_TRUE(b.repairs().empty()) << b.repairs().front();
  }
}
