// A random run of appends, replaces, deletes and recalls on the item table with
// its three orders, checked against an in-memory model and against the orders
// rebuilt from scratch; and two processes appending and replacing in one table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xbase/num/format.hpp"
#include "xbase/workarea/work_area_support.hpp"
#include "xbase/workarea/work_areas.hpp"

using xb::Decimal;
using xb::OpenMode;
using xb::WorkArea;

namespace {

// One record as the model sees it: the four key fields and the deleted mark, kept in a vector
// where record number r sits at index r - 1.
struct Item {
  int family = 0;
  int person = 0;
  std::string section = "  ";
  std::string wealth_class = "  ";
  bool deleted = false;

  // The keys of the three orders, as the index expressions build them.
  std::string key(int order) const {
    // Family is padded to width 3 and person to width 1, so the order 1 key of family 7, person 2,
    // section "C " is "  72C ", six bytes in all.
    const std::string f = xb::str(family, 3), p = xb::str(person, 1);
    switch (order) {
      case 1: return f + p + section;
      case 2: return f + section + p;
      default: return f + p + wealth_class;
    }
  }
};

// Record numbers of the live items in the order's sequence.
std::vector<std::uint32_t> model_walk(const std::vector<Item>& items, int order) {
  // Records are gathered in ascending number, so the stable sort keeps equal keys in record-number
  // order; the area's walk must match that exactly.
  std::vector<std::uint32_t> recs;
  for (std::uint32_t r = 1; r <= items.size(); ++r)
    if (!items[r - 1].deleted) recs.push_back(r);
  std::stable_sort(recs.begin(), recs.end(), [&](std::uint32_t a, std::uint32_t b) {
    return items[a - 1].key(order) < items[b - 1].key(order);
  });
  return recs;
}

std::vector<std::uint32_t> area_walk(WorkArea& a) {
  std::vector<std::uint32_t> recs;
  for (a.go_top(); !a.eof(); a.skip()) recs.push_back(a.recno());
  return recs;
}

TEST(WorkAreaModel, RandomWritesKeepEveryOrderEqualToTheModelAndToARebuild) {
  TempDir dir;
  create_item_table(dir / "RENTA15.DBF");
  xb::WorkAreas areas;
  // Deleted records are hidden, so the area's walks leave them out just as model_walk does.
  areas.set_deleted_hidden(true);
  areas.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  WorkArea& a = areas.current();

  // The fixed seed makes every run take the same steps.
  std::mt19937 rng(20150101);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::array<std::string, 5> sections = {"A ", "B ", "C1", "D2", "  "};
  const std::array<std::string, 4> classes = {"  ", "A ", "BA", "F1"};
  std::vector<Item> items;

  auto check = [&] {
    for (int order = 1; order <= 3; ++order) {
      a.set_order(order);
      ASSERT_EQ(area_walk(a), model_walk(items, order)) << "order " << order;
      expect_order_matches_rebuild(dir, a, order);
    }
    // Seeks of leading parts of existing keys find the first live record of that part.
    for (int k = 0; k < 20 && !items.empty(); ++k) {
      const int order = 1 + pick(3);
      // The prefix is 3 to 6 characters of an existing key (3 + pick(4)); it can be the whole key.
      const std::string prefix = items[pick(static_cast<int>(items.size()))].key(order).substr(0, 3 + pick(4));
      a.set_order(order);
      const std::vector<std::uint32_t> seq = model_walk(items, order);
      // The sequence is sorted, so the first entry that starts with the prefix is where a seek
      // should land.
      auto it = std::find_if(seq.begin(), seq.end(),
                             [&](std::uint32_t r) { return items[r - 1].key(order).starts_with(prefix); });
      EXPECT_EQ(a.seek(prefix), it != seq.end()) << "seek '" << prefix << "' in order " << order;
      if (it != seq.end()) {
        EXPECT_EQ(a.recno(), *it) << "seek '" << prefix << "' in order " << order;
      } else {
        // A seek that finds nothing must leave the area at eof.
        EXPECT_TRUE(a.eof());
      }
    }
    a.set_order(1);
  };

  for (int step = 1; step <= 1500; ++step) {
    const int what = pick(100);
    // Out of 100, picks 0 to 39 append, 40 to 69 replace one field, 70 to 84 delete and 85 to 99
    // recall; an empty table always appends.
    if (what < 40 || items.empty()) {
      Item it{1 + pick(25), pick(4), sections[pick(5)], classes[pick(4)], false};
      ASSERT_TRUE(a.append_blank());
      a.set_number("RENTANUM", it.family);
      a.set_number("DECLANUM", it.person);
      a.set_text("APARTADO", it.section);
      a.set_text("CLAVE", it.wealth_class);
      items.push_back(it);
    } else {
      // Any record can be picked, a deleted one included, and the model changes it the same way.
      const auto recno = static_cast<std::uint32_t>(1 + pick(static_cast<int>(items.size())));
      Item& it = items[recno - 1];
      a.go_to(recno);
      ASSERT_TRUE(a.lock_record());
      if (what < 70) {
        switch (pick(4)) {
          case 0: it.family = 1 + pick(25); a.set_number("RENTANUM", it.family); break;
          case 1: it.person = pick(4); a.set_number("DECLANUM", it.person); break;
          case 2: it.section = sections[pick(5)]; a.set_text("APARTADO", it.section); break;
          default: it.wealth_class = classes[pick(4)]; a.set_text("CLAVE", it.wealth_class); break;
        }
        // VALOR changes the record without moving it in any order.
        a.set_number("VALOR", Decimal(step));  // not part of any key
      } else if (what < 85) {
        it.deleted = true;
        a.delete_record();
      } else {
        it.deleted = false;
        a.recall();
      }
    }
    // Locks are released on about one step in three, so several steps can run while earlier locks
    // are still held.
    if (pick(3) == 0) a.unlock_all();
    // The orders are checked at steps 300, 600, 900, 1200 and 1500, and once more after the loop.
    if (step % 300 == 0) check();
  }
  check();
}

// Runs `work` in a child process on its own work area; returns its exit status.
template <class F>
pid_t spawn(F work) {
  // The child runs work and leaves with status 0 when it returns true, 1 when it returns false and
  // 2 on any exception; _exit skips the child's static destructors and stdio flushing. The parent
  // gets the pid.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      status = work() ? 0 : 1;
    } catch (...) {
      status = 2;
    }
    ::_exit(status);
  }
  return pid;
}

TEST(WorkAreaSharing, TwoProcessesAppendingAndReplacingLoseNothing) {
  TempDir dir;
  create_item_table(dir / "RENTA15.DBF");
  {
    WorkArea a;
    a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
    // Record 1 keeps the count of increments in VALOR; the stations' own records start at 2.
    ASSERT_TRUE(a.append_blank());  // record 1: the shared counter
    a.set_number("RENTANUM", 1);
    a.close();
  }
  constexpr int kAppends = 120;
  constexpr int kIncrements = 40;
  auto station = [&](int family) {
    return [&, family] {
      WorkArea a;
      a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
      for (int i = 1; i <= kAppends; ++i) {
        while (!a.append_blank()) ::usleep(200);
        a.set_number("RENTANUM", family);
        a.set_number("ELEMENTO", i);
        a.set_text("APARTADO", i % 2 ? "A " : "B ");
        a.unlock_all();
        // Multiples of 3 up to 120 give 40 increments a station, kIncrements, so 80 in all.
        if (i % 3 == 0) {  // read-modify-write of the counter under its lock
          a.go_to(1);
          while (!a.lock_record()) ::usleep(200);
          a.set_number("VALOR", a.number("VALOR") + Decimal(1));
          a.unlock_all();
        }
      }
      a.close();
      return true;
    };
  };
  const pid_t p1 = spawn(station(100));
  const pid_t p2 = spawn(station(200));
  for (pid_t p : {p1, p2}) {
    int status = 0;
    // Both children must end normally with status 0, or the checks below are pointless.
    ASSERT_EQ(::waitpid(p, &status, 0), p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station process failed";
  }

  WorkArea a;
  a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  // One counter record plus 120 appends from each station gives 241.
  EXPECT_EQ(a.record_count(), 1U + 2 * kAppends);
  // Each pair of family and element is counted; 240 pairs, each seen once, show that no append
  // overwrote another.
  std::map<std::pair<int, int>, int> seen;
  for (std::uint32_t r = 2; r <= a.record_count(); ++r) {
    a.go_to(r);
    ++seen[{static_cast<int>(a.number("RENTANUM").to_int()), static_cast<int>(a.number("ELEMENTO").to_int())}];
  }
  EXPECT_EQ(seen.size(), 2U * kAppends);
  for (const auto& [k, n] : seen) EXPECT_EQ(n, 1) << k.first << "/" << k.second;
  a.go_to(1);
  EXPECT_EQ(a.number("VALOR"), Decimal(2 * kIncrements));
  for (int order = 1; order <= 3; ++order) expect_order_matches_rebuild(dir, a, order);
  a.set_order(1);
  // Family 100 fills all three key characters, so "100" finds its first entry in order 1, and the
  // walk must count all 120 of its records.
  ASSERT_TRUE(a.seek("100"));
  int in_scope = 0;
  for (; !a.eof() && a.key().starts_with("100"); a.skip()) ++in_scope;
  EXPECT_EQ(in_scope, kAppends);
}

}  // namespace
