// Stations killed in the middle of their writes: what the next station finds once
// its open has repaired. The item table has three orders (family + person +
// section, section + text, amount); every committed operation must be there,
// every order equal to a rebuild from the table, and no order may list a record
// that was appended and never written.
//
// The long runs with their figures are tools/crash_trial; these are the short,
// fixed-seed ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"
#include "xbase/crash/crash_harness.hpp"
#include "xbase/crash/crash_rounds.hpp"

using test_support::ChildEnd;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::TempDir;

namespace {

// ---- The check itself finds each kind of fault -------------------------------------

struct Damage {
  const char* what;
  std::function<void(const crash::Fixture&)> make;
  std::function<void(const crash::Findings&)> expect;
};

TEST(CrashCheck, FindsEachKindOfFaultItIsMeantToCount) {
  const std::vector<Damage> cases = {
      {"nothing", [](const crash::Fixture&) {},
       [](const crash::Findings& r) { EXPECT_TRUE(r.clean()) << r.summary(); }},
      {"operations announced and never done",
       [](const crash::Fixture& f) {
         crash::OpLog log(f.file("w.log"));
         log.line("r 3 0123456789abcdef");
         log.line("d 5 " + crash::digest(crash::read_records(f.table)[4]));
         log.line("a 41 0123456789abcdef");
       },
       [](const crash::Findings& r) { EXPECT_TRUE(r.clean()) << r.summary(); }},
      {"a committed replace that is not on disk",
       [](const crash::Fixture& f) {
         crash::OpLog(f.file("w.log")).line("R 3 0123456789abcdef");
       },
       [](const crash::Findings& r) { EXPECT_EQ(r.lost, 1); }},
      {"a committed delete that is not on disk",
       [](const crash::Fixture& f) {
         crash::OpLog(f.file("w.log")).line("D 5 " + crash::digest(crash::read_records(f.table)[4]));
       },
       [](const crash::Findings& r) { EXPECT_EQ(r.lost, 1); }},
      {"a record nobody wrote",
       [](const crash::Fixture& f) {
         xb::Table t = xb::Table::open(f.table, xb::OpenMode::shared);
         t.go_to(2);
         ASSERT_TRUE(t.lock_record(2));
         t.set_text("TEXTO", "WRITTEN BEHIND THE LOG'S BACK");
         t.close();
       },
       [](const crash::Findings& r) {
         EXPECT_EQ(r.lost, 1);
         EXPECT_EQ(r.indexes_unequal, 1);  // section + text
       }},
      {"an entry missing from an order",
       [](const crash::Fixture& f) {
         xb::NtxIndex index = xb::NtxIndex::open(f.orders[2].path, xb::NtxOpenMode::shared, {"STR(VALOR,12,2)", 12, 0});
         ASSERT_TRUE(index.go_top());
         const std::string key(index.key());
         ASSERT_TRUE(index.remove(key, index.recno()));
       },
       [](const crash::Findings& r) {
         EXPECT_EQ(r.indexes_unequal, 1);
         EXPECT_EQ(r.missing_entries, 1);
         EXPECT_EQ(r.extra_entries, 0);
       }},
      {"a blank record appended and never indexed",
       [](const crash::Fixture& f) {
         xb::Table t = xb::Table::open(f.table, xb::OpenMode::shared);
         ASSERT_TRUE(t.append_blank());
         t.close();
       },
       [](const crash::Findings& r) {
         EXPECT_EQ(r.indexes_unequal, 3);
         EXPECT_EQ(r.missing_entries, 3);
         EXPECT_EQ(r.blank_listed, 0);
         EXPECT_EQ(r.lost, 0);
       }},
      {"a blank record listed by every order",
       [](const crash::Fixture& f) {
         xb::Table t = xb::Table::open(f.table, xb::OpenMode::shared);
         const std::uint32_t recno = t.append_blank().value();
         t.close();
         for (const xb::OrderSpec& o : f.orders) {
           const xb::KeyExpr expr = xb::KeyExpr::compile(o.expression, crash::item_fields());
           const std::string blank(61, ' ');  // the deleted mark and 60 bytes of fields
           xb::FlatRecord view = crash::item_view();
           view.set(blank.data());
           xb::NtxIndex index = xb::NtxIndex::open(o.path, xb::NtxOpenMode::shared,
                                                   {expr.text(), expr.width(), expr.decimals()});
           index.insert(expr.eval(view), recno);
         }
       },
       [](const crash::Findings& r) {
         EXPECT_EQ(r.blank_listed, 3);
         EXPECT_EQ(r.indexes_unequal, 0);
       }},
      {"a table shorter than its count",
       [](const crash::Fixture& f) {
         std::string bytes = test_support::read_bytes(f.table);
         bytes.resize(bytes.size() - 1 - 61);  // the last record and the 1A
         test_support::write_bytes(f.table, bytes + "\x1a");
       },
       [](const crash::Findings& r) {
         EXPECT_EQ(r.table_warnings, 1);
         EXPECT_EQ(r.lost, 1);
       }},
  };
  TempDir proto;
  const crash::Fixture pf(proto.path());
  crash::create_fixture(pf, 40, 4, 7);
  const crash::Baseline base = crash::read_baseline(pf);
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    crash::copy_folder(proto.path(), dir.path());
    const crash::Fixture f(dir.path());
    d.make(f);
    d.expect(crash::check(f, base, {f.file("w.log")}));
  }
}

// ---- A station killed at each write of one operation ---------------------------------

// After a bulk build of this many records every leaf of the family and the
// amount orders is full (the build fills p leaves when the entries + 1 are p
// times the keys per page + 1: 55 and 45 for their key sizes), and about two
// leaves in three of the section order (19 keys per page + 1): any new key splits
// a page in the first two, and the item below is picked so that it splits one in
// the third too.
constexpr int kFullLeaves = 55 * 9 - 1;

struct Operation {
  const char* name;
  std::function<void(crash::Writer&, const crash::Content&)> run;
  bool splits;  // the operation must split a page in every order
};

// The items tried for the append and the replace.
crash::Content new_item(int variant) {
  crash::Rng rng(static_cast<std::uint64_t>(variant) + 1);
  return crash::random_content(rng, 999);
}

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"append", [](crash::Writer& w, const crash::Content& c) { w.append(c); }, true},
      {"replace", [](crash::Writer& w, const crash::Content& c) { w.replace(4, c); }, true},
      {"delete", [](crash::Writer& w, const crash::Content&) { w.remove(8); }, false},
  };
  return ops;
}

class CrashAtEachWrite : public ::testing::TestWithParam<int> {};

TEST_P(CrashAtEachWrite, LeavesEveryCommittedOperationAndOrdersEqualToARebuild) {
  const Operation& op = operations()[static_cast<std::size_t>(GetParam())];
  TempDir proto;
  const crash::Fixture pf(proto.path());
  crash::create_fixture(pf, kFullLeaves, 4, 20150101);
  const crash::Baseline base = crash::read_baseline(pf);
  auto config = [](const crash::Fixture& f) {
    crash::WriterConfig c;
    c.slot = 0;
    c.log_path = f.file("w.log");
    return c;
  };

  // Runs without a crash: the item whose writes split a page in every order, the
  // writes it makes, and its files pass the check.
  crash::Content item;
  int writes = 0;
  for (int variant = 0;; ++variant) {
    ASSERT_LT(variant, 40) << "no item found whose " << op.name << " splits a page in every order";
    TempDir dir;
    crash::copy_folder(proto.path(), dir.path());
    const crash::Fixture f(dir.path());
    item = new_item(variant);
    bool splits_all = true;
    {
      crash::Writer w(f, config(f));
      FaultInjector count({FileOp::write, 0});
      op.run(w, item);
      w.close();
      writes = count.calls(FileOp::write);
      // One page and the header without a split; a split writes two pages more.
      for (const xb::OrderSpec& o : f.orders)
        splits_all = splits_all && count.calls(FileOp::write, std::filesystem::path(o.path).filename().string()) > 2;
    }
    const crash::Findings clean = crash::check(f, base, {f.file("w.log")});
    ASSERT_TRUE(clean.clean()) << clean.summary();
    if (splits_all || !op.splits) break;
  }
  ASSERT_GT(writes, 0);

  crash::Findings total;
  int not_killed = 0, faulty = 0;
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE(std::string(op.name) + " killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    TempDir dir;
    crash::copy_folder(proto.path(), dir.path());
    const crash::Fixture f(dir.path());
    const ChildEnd end = test_support::run_in_child([&] {
      crash::Writer w(f, config(f));
      FaultInjector crash_at({.op = FileOp::write, .nth = n, .crash = true});
      op.run(w, item);
      w.close();
    });
    if (!end.killed()) ++not_killed;
    EXPECT_TRUE(end.killed()) << "exit " << end.code << ", signal " << end.signal;
    const crash::Findings found = crash::check(f, base, {f.file("w.log")});
    EXPECT_TRUE(found.clean()) << found.summary();
    faulty += found.clean() ? 0 : 1;
    total += found;
  }
  total.notes.clear();
  std::printf("%s killed at each of %d writes, %d left faults: %s\n", op.name, writes, faulty,
              total.summary().c_str());
  EXPECT_EQ(not_killed, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashAtEachWrite, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(operations()[static_cast<std::size_t>(param.param)].name);
                         });

// ---- A station killed at random moments among three working ones ---------------------

// The 250 kills run in the plain build, on both ways of reading the files; the
// sanitizers' build, several times slower, runs the first fixture's 50 of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Victims are killed one after the other (each new one opening what the dead one
// left) while three stations work; the files are checked after every five kills.
TEST(CrashRandomKills, VictimsKilledAmongThreeWorkingStationsLoseNothingCommitted) {
  constexpr int kFixtures = kSanitized ? 1 : 5;
  constexpr int kRoundsPerFixture = 10;
  crash::KillRoundConfig config;
  config.victims = 5;
  crash::Rng rng(19870701);
  crash::Findings total;
  int failures = 0, not_killed = 0, kills = 0, rounds_with_faults = 0;
  std::vector<std::string> problems;
  for (int fx = 0; fx < kFixtures; ++fx) {
    TempDir dir;
    const crash::Fixture f(dir.path());
    crash::create_fixture(f, 400, config.workers + 1, rng());
    crash::Baseline base = crash::read_baseline(f);
    for (int k = 0; k < kRoundsPerFixture; ++k) {
      const crash::RoundOutcome r = crash::kill_round(f, base, rng, config, k);
      total += r.findings;
      failures += r.writer_failures;
      not_killed += r.victims_not_killed;
      kills += static_cast<int>(r.victims_in.size()) - r.victims_not_killed;
      rounds_with_faults += r.findings.clean() ? 0 : 1;
      for (const std::string& p : r.problems)
        if (problems.size() < 5) problems.push_back(p);
    }
  }
  std::printf("%d kills, %d of %d checks with faults: %s\n", kills, rounds_with_faults,
              kFixtures * kRoundsPerFixture, total.summary().c_str());
  EXPECT_EQ(not_killed, 0) << (problems.empty() ? "" : problems.front());
  EXPECT_EQ(failures, 0) << (problems.empty() ? "" : problems.front());
  EXPECT_EQ(total.open_failures, 0);
  EXPECT_EQ(total.table_warnings, 0);
  EXPECT_EQ(total.lost, 0);
  EXPECT_EQ(total.unexplained, 0);
  EXPECT_EQ(total.indexes_unequal, 0);
  EXPECT_EQ(total.blank_listed, 0);
  EXPECT_EQ(rounds_with_faults, 0) << total.summary();
}

}  // namespace
