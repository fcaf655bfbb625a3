// What a failed write leaves behind. Every write of an append, of a replace that
// changes the keys, of a delete and of a recall is made to fail in turn (EIO), on
// the item table with one and with three orders (a few records: no page splits).
// The operation is undone before the error passes on: another station finds the
// files exactly as they were, every order equal to a rebuild; and doing the
// operation again completes it once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_injection.hpp"
#include "xbase/workarea/work_area_support.hpp"

namespace fs = std::filesystem;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;
using xb::OpenMode;
using xb::WorkArea;

namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// The files as another station finds them.
struct Files {
  std::uint32_t count = 0;
  std::vector<std::string> records;  // deleted mark first
  std::vector<Entries> orders;
  bool operator==(const Files&) const = default;
};

std::vector<xb::OrderSpec> orders_of(const TempDir& dir, int orders) {
  std::vector<xb::OrderSpec> all = item_orders(dir);
  all.resize(static_cast<std::size_t>(orders));
  return all;
}

// Reads the table and the orders as a new station: the table opens without
// warnings and its length agrees with its count; every order opens as it is
// (nothing rebuilt), passes its check, and holds what a rebuild holds.
Files read_files(const TempDir& dir, int orders) {
  Files f;
  WorkArea probe;
  probe.use(dir / "RENTA15.DBF", "PROBE", OpenMode::shared, orders_of(dir, orders));
  EXPECT_TRUE(probe.rebuilt().empty()) << probe.rebuilt().front();
  {
    xb::Table t = xb::Table::open(dir / "RENTA15.DBF", OpenMode::shared);
    EXPECT_TRUE(t.warnings().empty()) << t.warnings().front();
    f.count = t.record_count();
    EXPECT_EQ(fs::file_size(dir / "RENTA15.DBF"), t.header_length() + f.count * t.record_length() + 1);
    t.scan([&](std::uint32_t, std::string_view r) { f.records.emplace_back(r); });
  }
  for (int n = 1; n <= orders; ++n) {
    expect_order_matches_rebuild(dir, probe, n);
    const xb::KeyExpr& expr = probe.order_key(n);
    xb::NtxIndex index = xb::NtxIndex::open(probe.order_path(n), xb::NtxOpenMode::shared,
                                            {expr.text(), expr.width(), expr.decimals()});
    Entries entries;
    for (bool on = index.go_top(); on; on = index.next()) entries.emplace_back(index.key(), index.recno());
    f.orders.push_back(std::move(entries));
  }
  probe.close();
  return f;
}

void add(WorkArea& a, int family, int person, const char* section, const char* wealth_class, const char* text) {
  ASSERT_TRUE(a.append_blank());
  a.set_number("RENTANUM", family);
  a.set_number("DECLANUM", person);
  a.set_text("APARTADO", section);
  a.set_text("CLAVE", wealth_class);
  a.set_text("TEXTO", text);
  a.unlock_all();
}

// Three items, the third deleted, in `dir` with the given number of orders.
void make_three_items(const TempDir& dir, int orders) {
  create_item_table(dir / "RENTA15.DBF");
  WorkArea a;
  a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, orders_of(dir, orders));
  add(a, 7, 1, "A ", "  ", "first");
  add(a, 12, 1, "B ", "F1", "second");
  add(a, 7, 2, "C ", "A ", "third");
  a.go_to(3);
  ASSERT_TRUE(a.lock_record());
  a.delete_record();
  a.close();
}

void copy_files(const TempDir& from, const TempDir& to) {
  for (const auto& e : fs::directory_iterator(from.path())) fs::copy_file(e.path(), to / e.path().filename());
}

struct Operation {
  const char* what;
  std::function<void(WorkArea&)> run;
  int writes_one_order;  // the writes it makes: the failure points tried
  int writes_three_orders;
  // The write that notes an append in the table's journal of stations (0: none).
  // Its failure is no error: it only leaves a later repair knowing less.
  int journal_write = 0;
};

void locked(WorkArea& a, std::uint32_t recno) {
  a.go_to(recno);
  if (!a.lock_record()) throw std::runtime_error("record not locked");
}

const std::vector<Operation>& operations() {
  // Writes: an append notes the record count in the journal of stations, then
  // writes the record and 1A, then the header's count; its flush writes the record, then in
  // each order changed the header (update counter) and the page; a replace,
  // delete or recall writes the table's date (first write of the open), then the
  // record, then the orders changed.
  static const std::vector<Operation> ops = {
      {"append",
       [](WorkArea& a) {
         if (!a.append_blank()) throw std::runtime_error("append refused");
         a.set_number("RENTANUM", 9);
         a.set_text("APARTADO", "D ");
         a.set_text("CLAVE", "BA");
         a.set_text("TEXTO", "appended");
         a.unlock_all();
       },
       1 + 2 + 1 + 2, 1 + 2 + 1 + 6, 1},
      {"replace changing every key",
       [](WorkArea& a) {
         locked(a, 2);
         a.set_number("RENTANUM", 5);
         a.set_text("CLAVE", "A ");
         a.set_text("TEXTO", "changed");
         a.unlock_all();
       },
       2 + 1 + 1, 6 + 1 + 1},
      {"delete",
       [](WorkArea& a) {
         locked(a, 1);
         a.delete_record();
         a.unlock_all();
       },
       2, 2},
      {"recall",
       [](WorkArea& a) {
         locked(a, 3);
         a.recall();
         a.unlock_all();
       },
       2, 2},
  };
  return ops;
}

TEST(WorkAreaFaults, EveryFailedWriteOfAnOperationIsUndoneAndTheOperationCanBeDoneAgain) {
  for (int orders : {1, 3}) {
    TempDir proto;
    make_three_items(proto, orders);
    const Files before = read_files(proto, orders);
    for (const Operation& op : operations()) {
      SCOPED_TRACE(std::string(op.what) + ", orders: " + std::to_string(orders));
      // A clean run: the writes it makes and the files it leaves.
      TempDir clean;
      copy_files(proto, clean);
      int writes = 0;
      {
        WorkArea a;
        a.use(clean / "RENTA15.DBF", "RENTA15", OpenMode::shared, orders_of(clean, orders));
        FaultInjector count({FileOp::write, 0});
        op.run(a);
        writes = count.calls(FileOp::write);
        a.close();
      }
      const Files after = read_files(clean, orders);
      ASSERT_NE(after, before);
      EXPECT_EQ(writes, orders == 1 ? op.writes_one_order : op.writes_three_orders);

      for (int n = 1; n <= writes; ++n) {
        if (n == op.journal_write) continue;
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " fails");
        TempDir dir;
        copy_files(proto, dir);
        WorkArea a;
        a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, orders_of(dir, orders));
        {
          FaultInjector fail({FileOp::write, n, EIO});
          try {
            op.run(a);
            ADD_FAILURE() << "no error";
          } catch (const std::runtime_error& e) {
            // Which file, what fault.
            const std::string message = e.what();
            EXPECT_NE(message.find(dir.path() + "/"), std::string::npos) << message;
            EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << message;
          }
          EXPECT_EQ(fail.failures(), 1);
        }
        // Another station, while the failed area is still open: nothing happened.
        EXPECT_EQ(read_files(dir, orders), before);
        op.run(a);
        a.close();
        EXPECT_EQ(read_files(dir, orders), after);
      }
    }
  }
}

// The record appended cannot be taken back when another station has appended
// after it: it stays blank, as on disk, with the keys of a blank record in every
// order; the values set stay pending and reach the files at the next flush.
TEST(WorkAreaFaults, AnAppendFollowedByAnotherStationsStaysBlankWithItsKeys) {
  TempDir dir;
  make_three_items(dir, 3);
  WorkArea a, b;
  a.use(dir / "RENTA15.DBF", "A", OpenMode::shared, item_orders(dir));
  b.use(dir / "RENTA15.DBF", "B", OpenMode::shared, item_orders(dir));
  ASSERT_EQ(a.append_blank(), 4u);
  a.set_number("RENTANUM", 9);
  a.set_text("APARTADO", "D ");
  add(b, 3, 0, "E ", "  ", "other station");
  {
    FaultInjector fail({.op = FileOp::write, .nth = 1, .path_suffix = "IMPRE15.NDX"});
    EXPECT_THROW(a.unlock_all(), xb::NtxError);
  }
  Files files = read_files(dir, 3);
  ASSERT_EQ(files.count, 5u);
  EXPECT_EQ(files.records[3], std::string(files.records[3].size(), ' '));
  a.unlock_all();
  files = read_files(dir, 3);
  EXPECT_EQ(files.records[3].substr(0, 7), "   9 D ");
  a.close();
  b.close();
}

// A flush that failed leaves the change pending in the area; closing the area
// then writes nothing of it (its keys were taken back), and reports the failure.
TEST(WorkAreaFaults, ClosingAfterAFailedFlushWritesNothingOfTheChange) {
  TempDir dir;
  make_three_items(dir, 3);
  const Files before = read_files(dir, 3);
  WorkArea a;
  a.use(dir / "RENTA15.DBF", "RENTA15", OpenMode::shared, item_orders(dir));
  locked(a, 2);
  a.set_number("RENTANUM", 5);
  {
    FaultInjector fail({.op = FileOp::write, .nth = 1, .from_nth = true, .path_suffix = "RENTA15.DBF"});
    EXPECT_THROW(a.close(), xb::DbfError);
  }
  EXPECT_FALSE(a.is_open());
  EXPECT_EQ(read_files(dir, 3), before);
}

}  // namespace
