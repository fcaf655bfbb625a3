// Work areas: a table opened with its order list (index files and their key
// expressions), a controlling order, and the program-wide "deleted records
// hidden" switch.
//
// A WorkArea keeps every open order of its table up to date: the field setters
// change the record buffer, and the record's keys are brought up to date in every
// order (whichever controls) when the record is written, which happens before any
// move, lock, unlock, append, commit or close of the area. A record appended
// enters every order at that point too.
//
// Crash safety (docs/formats/journal.md). A record's bytes reach the table before
// any order names them, under the write locks of the orders whose keys change, so
// that a rebuild on another station never interleaves with a write. Every open
// area keeps a slot in the table's journal of stations; an area that opens the
// table and finds the slot of a station that ended without closing repairs what
// that station may have left half done: a record whose write across a page
// boundary it left torn gets its old bytes back, a record it appended and never
// wrote is taken back (or marked deleted when others appended after it), and
// every order is rebuilt from the table. An order found damaged or deleted while in use is
// opened again or rebuilt, and the operation goes on.
//
// Navigation follows the controlling order (record-number order when there is
// none). While deleted records are hidden, seeks, skips and go top/bottom pass
// over them. Past the end is the phantom record of the table: every field reads
// blank, recno() is the record count + 1, eof() is true. A failed seek leaves the
// area there. Skipping back from the first record sets bof() and stays on it.
//
// Errors: table and index errors pass through as DbfError and NtxError; misuse of
// the area (no table open, a seek without an order, an unknown order or field)
// throws WorkAreaError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/table.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/ntx/ntx_index.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/workarea/repair_log.hpp"
#include "xbase/workarea/station_journal.hpp"

namespace xb {

class WorkAreaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One index file of an order list and the key expression it must hold.
struct OrderSpec {
  std::string path;
  std::string expression;
};

class WorkArea {
 public:
  WorkArea();
  WorkArea(WorkArea&&) noexcept;
  WorkArea& operator=(WorkArea&&) noexcept;
  ~WorkArea();

  // Opens the table (closing whatever the area held) under `alias` and opens its
  // orders in the given order, order 1 controlling. An index file that is missing,
  // or that does not hold the expected key expression and key size, or that is
  // damaged, is built from the table (see rebuilt()). When the table opens cut
  // short (Table::open: fewer whole records than its header counts), each index
  // file that still names a record past its end is rebuilt from it too; the
  // index files of a table that is not cut short are not walked. `deleted_hidden`
  // is the program-wide switch the area reads at each move (nullptr: never hidden).
  void use(const std::string& path, std::string alias, OpenMode mode,
           const std::vector<OrderSpec>& orders = {}, const bool* deleted_hidden = nullptr);
  // use() with the table opened shared for reading only (Table::open_for_reading):
  // nothing is ever written to it; its index files are read, or built where
  // `orders` puts them.
  void use_for_reading(const std::string& path, std::string alias, const std::vector<OrderSpec>& orders = {},
                       const bool* deleted_hidden = nullptr);
  // Writes the pending record and closes the table and its indexes.
  void close();
  bool is_open() const;
  const std::string& alias() const { return alias_; }
  // Index files built by use() because they were missing or not usable (a table
  // cut short: naming records past its end).
  const std::vector<std::string>& rebuilt() const { return rebuilt_; }
  // What use() repaired after a station that ended without closing the table or
  // in a damaged journal of stations (the journal's path, then what was done), and
  // why the table runs without its journal (when it does), one line each.
  const std::vector<std::string>& repairs() const { return repairs_; }
  // Where the area tells what it repairs and warns of (nullptr: nowhere): the
  // table's notes of its open and of its appends, the crash repairs above, the
  // journal missing, and every index file rebuilt because it was damaged, held
  // another key or named records a cut took from the table, at the open or in
  // use. An index file built because it was missing is no news. A WorkAreas
  // gives each of its areas its own log.
  void set_repair_log(RepairLog* log) { log_ = log; }

  // The open table, for reading fields and structure; writes go through the area.
  const Table& table() const;

  // --- orders ------------------------------------------------------------------
  int order_count() const { return static_cast<int>(orders_.size()); }
  int order() const { return controlling_; }  // 0: record-number order
  // Makes order n (1-based; 0 for record order) the controlling one. The record
  // stays the current one.
  void set_order(int n);
  const KeyExpr& order_key(int n) const;
  const std::string& order_path(int n) const;
  // Builds every order anew from the table, each file rewritten in place.
  void reindex();
  // Every record of the table in record order, deleted ones included, read in
  // large blocks: for work on the whole table under its file lock (or in an
  // exclusive open). Pending changes are written first; the area's position
  // does not move.
  void scan(const std::function<void(std::uint32_t recno, std::string_view record)>& visit);
  // Every record in the controlling order (record order when there is none),
  // deleted ones left out while they are hidden, as a walk with skip() would
  // meet them: read in one scan of the table in large blocks and sorted by the
  // order's key, equal keys in record order as the index keeps them. The whole
  // table is held in memory for the call, so it is for small tables (the family
  // table). The area's position does not move.
  void scan_in_order(const std::function<void(std::uint32_t recno, std::string_view record)>& visit);

  // --- navigation ----------------------------------------------------------------
  void go_top();
  void go_bottom();
  void skip(long n = 1);
  // Goes to record `recno`, deleted or not (0 or past the end: the phantom record).
  bool go_to(std::uint32_t recno);
  // Seeks in the controlling order: a character key by its leading part (the first
  // visible record whose key begins with `key`); a numeric order's key exactly.
  bool seek(std::string_view key);
  bool seek(const Decimal& key);
  // A character key's soft seek: the first visible record whose key, cut to the
  // length of `key`, is not below it (the phantom record when there is none);
  // true, and found(), when that record's key begins with `key`.
  bool seek_soft(std::string_view key);
  bool found() const { return found_; }
  bool eof() const;
  bool bof() const { return bof_; }
  std::uint32_t recno() const;
  bool deleted() const;
  std::uint32_t record_count();
  // The controlling order's key of the current record ("" in record order).
  std::string key() const;

  // --- fields ------------------------------------------------------------------------
  int field_number(std::string_view name) const;
  std::string_view raw(int n) const { return table().raw(n); }
  std::string_view raw(std::string_view name) const { return table().raw(name); }
  std::string text(int n) const { return table().text(n); }
  std::string text(std::string_view name) const { return table().text(name); }
  Decimal number(int n) const { return table().number(n); }
  Decimal number(std::string_view name) const { return table().number(name); }
  Date date(int n) const { return table().date(n); }
  Date date(std::string_view name) const { return table().date(name); }

  // The record must be locked (or the file, or the table exclusive).
  void set_text(int n, std::string_view value);
  void set_text(std::string_view name, std::string_view value);
  void set_number(int n, const Decimal& value);
  void set_number(std::string_view name, const Decimal& value);
  void set_date(int n, const Date& value);
  void set_date(std::string_view name, const Date& value);
  void set_logical(int n, std::optional<bool> value);
  void set_blank(int n);
  void delete_record();
  void recall();

  // Appends a blank record, current and locked; nullopt while another station
  // holds the append lock (single try).
  std::optional<std::uint32_t> append_blank();
  // Whether the table would take an append now (Table::takes_appends): false for
  // a table cut short or opened for reading only.
  bool takes_appends() const { return table().takes_appends(); }
  // Writes the pending record and its keys now: under the write locks of the
  // orders whose keys change, the record first, then its entries. When a write
  // fails, the flush's writes are undone before the error passes on (the record
  // gets its old bytes back, the orders their old entries; a record appended by
  // this area is taken back from the table, see Table::retract_append), so that
  // the files never hold a record without its keys or a key without its record.
  // The change of an existing record stays pending; close() after a failed flush
  // writes nothing of it. An undo that cannot be written either leaves the
  // journal marked for a repair at the next open.
  void flush();
  // Forgets the change of the current record that has not been written (after
  // an error left a screen half way): nothing of it is written. A record this
  // area appended and never wrote is taken back as a failed flush does.
  void drop_pending() noexcept;
  // flush() and the table's bytes on disk.
  void commit();

  // Exclusive opens only: empty the table; append from another table or an SDF
  // text file. The orders are rebuilt afterwards.
  void zap();
  AppendReport append_from(Table& source, const std::function<bool(const Table&)>& condition = {});
  AppendReport append_sdf(const std::string& text_path);

  // Holds the read lock of every order of the area while the returned object
  // lives, so that a long walk takes no index lock per step. Other stations'
  // index updates wait meanwhile: hold it across a walk, never across a wait for a
  // key, and write nothing through the area while it lives. An order found
  // damaged under it is let go of, rebuilt and held again. The area is neither
  // moved nor closed while it lives.
  class ReadHold {
   public:
    ReadHold(ReadHold&& other) noexcept;
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;
    ReadHold& operator=(ReadHold&&) = delete;
    ~ReadHold();

   private:
    friend class WorkArea;
    explicit ReadHold(WorkArea* area) : area_(area) {}
    WorkArea* area_;
    std::vector<std::optional<NtxIndex::Hold>> holds_;  // order i's at i
  };
  [[nodiscard]] ReadHold hold_read();

  // --- locks (single tries) -------------------------------------------------------
  bool lock_record();  // the current record
  bool lock_record(std::uint32_t recno);
  bool lock_file();
  void unlock_record();  // the current record's lock
  void unlock_all();

 private:
  struct Order;

  Table& writable();
  Order& controlling();
  void before_write();
  void load(std::uint32_t recno);
  void go_phantom();
  bool visible() const;
  bool settle_forward(Order& o);
  bool settle_backward(Order& o);
  void sync(Order& o);
  void physical_forward(std::uint32_t from);
  bool physical_backward(std::uint32_t from);
  void undo_flush(const std::vector<std::string>& keys, const std::vector<std::size_t>& changed,
                  std::uint32_t recno, bool record_written) noexcept;
  // Opens the order's index file; false when it was missing or unusable and
  // has been begun anew (begin_rebuild), to be filled by fill_orders.
  bool open_order(const OrderSpec& spec, OpenMode mode);
  // What use() does once the area holds `table`.
  void take(Table table, std::string alias, OpenMode mode, const std::vector<OrderSpec>& orders,
            const bool* deleted_hidden);
  NtxIndex build_index(const std::string& path, const KeyExpr& expr);
  // Builds orders `which` anew from one reading of the table, under their write holds.
  void build_orders(const std::vector<std::size_t>& which);
  // The same, their write locks already held (by begin_rebuild or the caller).
  void fill_orders(const std::vector<std::size_t>& which);
  void reopen_order(std::size_t i, bool rebuild);
  void replace_order(std::size_t i, bool rebuild);
  void settle_entry(std::size_t i, const std::string& key, std::uint32_t recno);
  void put_back_torn_record(const StationJournal::RecordImage& image);
  void take_back_dead_append(std::uint32_t recno);
  void repair_after_crash();
  // The orders opened from their files that name records a cut took from the
  // table (see take()), rebuilt from it.
  void rebuild_orders_past_the_cut();
  // The orders opened from their files that miss the table's last record (see
  // take()), rebuilt from it.
  void rebuild_orders_missing_records();
  // Keeps of orders `which` those that miss the entry of the table's last record
  // that is not blank (none when there is no such record among the last few).
  void keep_orders_missing_last_record(std::vector<std::size_t>& which);
  void rebuild_still_wanting(std::vector<std::size_t> which,
                             const std::function<void(std::vector<std::size_t>&)>& keep_wanting,
                             const std::string& why);
  void tell(RepairNote note);
  // The table's notes not told yet.
  void tell_table_notes();
  // An index file found damaged (or of another key), to be built anew.
  void tell_damaged_index(const std::string& path, const NtxError& e);
  void load_entry(Order& o);
  template <class F>
  auto navigating(F&& f);

  std::unique_ptr<Table> table_;
  std::string alias_;
  std::vector<std::unique_ptr<Order>> orders_;
  int controlling_ = 0;
  const bool* deleted_hidden_ = nullptr;
  std::vector<std::string> rebuilt_;
  std::vector<std::string> repairs_;
  RepairLog* log_ = nullptr;
  std::size_t table_notes_told_ = 0;  // the table's notes given to log_
  std::vector<ReadHold*> read_holds_;  // those alive
  // Held apart so that its address, the table's write guard, survives a move of
  // the area. Set from use() until the area is moved from.
  std::unique_ptr<StationJournal> journal_;
  // Each order's key of a blank record: the entry a rebuild gives a record that
  // has been appended and not yet written.
  std::vector<std::string> blank_keys_;

  bool found_ = false;
  bool bof_ = false;
  // The current record has changes made through the area that its orders do not
  // have yet. old_keys_[i] is the record's entry in order i (nullopt: none yet, a
  // new record).
  bool pending_ = false;
  std::vector<std::optional<std::string>> old_keys_;
  std::string old_record_;  // the record's bytes on disk before the pending change
  // The journal knows the record count before this area's first append.
  bool append_noted_ = false;
  // The current record was appended by this area and has not been flushed since.
  bool appended_ = false;
  // The controlling order's cursor stands on the current record.
  bool synced_ = false;
};

}  // namespace xb
