// What a work area repairs: after a station that died with the table open (a
// record it left torn put back, a record it appended and never wrote taken
// back, every order rebuilt), the orders of a table cut short that name records
// past its end and those that miss its last record (rebuilt at the open), an order deleted or damaged in use (opened
// again or rebuilt), and the notes of it all for the log of the work areas.
#include "xbase/workarea/work_area.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "xbase/sys/file_ops.hpp"
#include "xbase/workarea/work_area_internal.hpp"

namespace xb {

// A station killed while writing a record that spans a page boundary of the
// table can leave it torn: its bytes before the boundary new, the rest old. Such
// a record is put back as it was (the write never ended, so it was never
// reported done); anything else found there (the old bytes, the new ones, what
// a live station wrote since) is left alone.
void WorkArea::put_back_torn_record(const StationJournal::RecordImage& image) {
  Table& t = *table_;
  const std::uint32_t length = t.record_length();
  if (image.recno == 0 || image.old_bytes.size() != length || image.new_bytes.size() != length) return;
  const std::uint64_t at = t.header_length() + static_cast<std::uint64_t>(image.recno - 1) * length;
  const auto k = static_cast<std::size_t>(kWritePage - at % kWritePage);  // bytes before the boundary
  if (k >= length) return;
  const std::string_view old_bytes = image.old_bytes;
  const std::string_view new_bytes = image.new_bytes;
  const auto torn = [&](std::string_view disk) {
    return disk != old_bytes && disk != new_bytes && disk.substr(0, k) == new_bytes.substr(0, k) &&
           disk.substr(k) == old_bytes.substr(k);
  };
  if (!t.go_to(image.recno) || !torn(t.record_bytes())) return;
  const std::string what =
      t.path() + ": record " + std::to_string(image.recno) + ", written halfway by a station that ended, ";
  if (!t.lock_record(image.recno)) {
    repairs_.push_back(what + "left as found: another station holds its lock");
    tell({t.path(), RepairKind::record_left_torn, image.recno, repairs_.back()});
    return;
  }
  if (torn(t.record_bytes())) {  // read again under the lock
    t.put_record(image.old_bytes);
    t.flush();
    repairs_.push_back(what + "put back as it was");
    tell({t.path(), RepairKind::record_put_back, image.recno, repairs_.back()});
  }
  t.unlock_all();
}

// A station that ended without closing the table may have appended `recno`.
// When the record is blank and nobody holds its lock (a live station's new
// record, still being filled in, is locked), it never got its content: it is
// taken back while it is the last record, and marked deleted when others have
// appended after it (its number stays; a pack removes it).
void WorkArea::take_back_dead_append(std::uint32_t recno) {
  Table& t = *table_;
  if (recno == 0 || !t.go_to(recno) || t.record_bytes().find_first_not_of(' ') != std::string_view::npos ||
      !t.lock_record(recno)) {
    return;
  }
  // The lock read the record again.
  if (t.record_bytes().find_first_not_of(' ') == std::string_view::npos) {
    const std::string what = t.path() + ": record " + std::to_string(recno) +
                             ", appended by a station that ended without writing it, ";
    if (t.retract_append(recno)) {
      repairs_.push_back(what + "taken back");
      tell({t.path(), RepairKind::record_taken_back, recno, repairs_.back()});
    } else {
      t.delete_record();
      t.flush();
      repairs_.push_back(what + "marked deleted");
      tell({t.path(), RepairKind::record_deleted, recno, repairs_.back()});
    }
  }
  t.unlock_all();
}

// One or more stations ended with the table open, or the journal holds bytes
// that are no slot (damaged by something else: whoever wrote them may have died
// half way too): whatever they were writing may be half done in the orders, so
// every order not just built is rebuilt from the table, under the write locks of
// all of them. Then their slots are cleared.
void WorkArea::repair_after_crash() {
  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (std::find(rebuilt_.begin(), rebuilt_.end(), orders_[i]->path) == rebuilt_.end()) which.push_back(i);
  }
  build_orders(which);
  std::size_t not_slots = 0;
  for (const StationJournal::DeadSlot& d : journal_->dead()) {
    if (d.not_a_slot) {
      ++not_slots;
      continue;
    }
    repairs_.push_back(table_->path() + ": process " + std::to_string(d.pid) +
                       " ended without closing it; its indexes were rebuilt");
    if (!orders_.empty()) tell({table_->path(), RepairKind::orders_rebuilt, 0, repairs_.back()});
  }
  if (not_slots > 0) {
    repairs_.push_back(journal_->path() + ": damaged, " + std::to_string(not_slots) +
                       " slots unreadable; the table's indexes were rebuilt and the slots cleared");
    tell({journal_->path(), RepairKind::journal_cleared, not_slots, repairs_.back()});
  }
  journal_->release_dead();
}

namespace {

// Whether the index names a record past `count`: every entry walked, under a
// hold the caller keeps. An index found damaged on the way is to be rebuilt too.
bool names_record_past(NtxIndex& index, std::uint32_t count) {
  try {
    for (bool on = index.go_top(); on; on = index.next()) {
      if (index.recno() > count) return true;
    }
    return false;
  } catch (const NtxError& e) {
    if (e.kind() != NtxError::Kind::needs_rebuild) throw;
    return true;
  }
}

}  // namespace

// A table cut short by something other than the runtime (a copy, a disk) has
// lost its last records, and its index files still name them: a move that met
// such an entry would rebuild the order in use. Each order opened from its file
// that names a record past the end is rebuilt from the table here, at the open,
// and told with the cut. The orders are walked under their read locks; those
// that name such a record are walked again under their write locks, all taken
// before the table is read (another station opening the table meanwhile may
// have rebuilt them), and those still naming one rebuilt under the same locks.
// An order built at this open is whole already.
void WorkArea::rebuild_orders_past_the_cut() {
  std::vector<std::size_t> stale;
  std::uint32_t count = table_->record_count();
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (std::find(rebuilt_.begin(), rebuilt_.end(), orders_[i]->path) != rebuilt_.end()) continue;
    NtxIndex& index = orders_[i]->index;
    const NtxIndex::Hold hold = index.hold_read();
    if (names_record_past(index, count)) stale.push_back(i);
  }
  rebuild_still_wanting(
      std::move(stale),
      [&](std::vector<std::size_t>& which) {
        count = table_->record_count();
        std::erase_if(which, [&](std::size_t i) { return !names_record_past(orders_[i]->index, count); });
      },
      " named records past the end of " + table_->path() + ", cut short; rebuilt");
}

// Orders `which`, found wanting under their read locks, are asked again under
// their write locks (another station opening the table meanwhile may have
// rebuilt them: `keep_wanting` keeps those still wanting), and those rebuilt
// under the same locks and told, `why` after the index's name.
void WorkArea::rebuild_still_wanting(std::vector<std::size_t> which,
                                     const std::function<void(std::vector<std::size_t>&)>& keep_wanting,
                                     const std::string& why) {
  if (which.empty()) return;
  std::vector<NtxIndex::Hold> holds;
  holds.reserve(which.size());
  for (std::size_t i : which) holds.push_back(orders_[i]->index.hold_write());
  keep_wanting(which);
  if (which.empty()) return;
  fill_orders(which);
  for (std::size_t i : which) {
    const std::string& path = orders_[i]->path;
    rebuilt_.push_back(path);
    tell({path, RepairKind::index_rebuilt, 0, "index " + path + why});
  }
}

// How far back from the table's end the open looks for a record that is not
// blank, to ask the orders for its entries.
constexpr std::uint32_t kBlankRecordsPassed = 8;

// A table put back from a copy (the table file alone) under index files that
// were built while it was short: its orders miss the records the copy brought
// back, and a seek would never find them. A cut takes the last records first,
// and a table cut short takes no appends, so its last record is one of those
// put back: each order is asked for the entry of the last record that is not
// blank (a blank record is one a live station has appended and not written
// yet, which has no entry until it is written, or one a rebuild gave its blank
// key). An order that misses it is rebuilt from the table here, at the open,
// and told. The record is read under the read locks of all the orders, so that
// no station is between its write and its entries (a write holds the write
// locks of the orders whose keys change from before the record until after its
// entries). The orders found short are asked again under their write locks
// before they are rebuilt (see rebuild_still_wanting). An order built at this
// open is whole already.
void WorkArea::rebuild_orders_missing_records() {
  std::vector<std::size_t> short_orders;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (std::find(rebuilt_.begin(), rebuilt_.end(), orders_[i]->path) == rebuilt_.end()) short_orders.push_back(i);
  }
  if (short_orders.empty()) return;
  {
    std::vector<NtxIndex::Hold> holds;
    holds.reserve(short_orders.size());
    for (std::size_t i : short_orders) holds.push_back(orders_[i]->index.hold_read());
    keep_orders_missing_last_record(short_orders);
  }
  rebuild_still_wanting(
      std::move(short_orders), [&](std::vector<std::size_t>& which) { keep_orders_missing_last_record(which); },
      " missed records of " + table_->path() + " (put back from a copy?); rebuilt");
}

void WorkArea::keep_orders_missing_last_record(std::vector<std::size_t>& which) {
  Table& t = *table_;
  const std::uint32_t count = t.record_count();
  const std::uint32_t stop = count > kBlankRecordsPassed ? count - kBlankRecordsPassed : 0;
  for (std::uint32_t r = count; r > stop; --r) {
    if (!t.go_to(r)) continue;  // taken back since it was counted
    const std::string_view record = t.record_bytes();
    if (record.find_first_not_of(' ') == std::string_view::npos) continue;
    RecordBytes view(t.fields(), record);
    std::erase_if(which, [&](std::size_t i) {
      try {
        return orders_[i]->index.holds_entry(orders_[i]->expr.eval(view), r);
      } catch (const NtxError& e) {
        if (e.kind() != NtxError::Kind::needs_rebuild) throw;
        return false;  // damaged: rebuilt with the others
      }
    });
    return;
  }
  which.clear();  // no record to ask for
}

void WorkArea::tell(RepairNote note) {
  if (log_ != nullptr) log_->add(std::move(note));
}

void WorkArea::tell_table_notes() {
  const std::vector<RepairNote>& notes = table_->notes();
  for (; table_notes_told_ < notes.size(); ++table_notes_told_) tell(notes[table_notes_told_]);
}

// A file of no bytes is one whose building had not begun (another station
// creates it before it takes its lock): as good as missing, and as silent.
void WorkArea::tell_damaged_index(const std::string& path, const NtxError& e) {
  if (e.kind() != NtxError::Kind::needs_rebuild) return;
  struct stat st {};
  if (sys::file_ops().stat(path.c_str(), &st) == 0 && st.st_size == 0) return;
  tell({path, RepairKind::index_rebuilt, 0, e.what()});
}

// Order i is opened again from its file; built anew from the table when
// `rebuild` is set or the file is missing or unusable. The area's read holds let
// go of the order first (the object they hold is replaced, and a rebuild's write
// lock would wait for their read lock for good) and hold it again afterwards.
void WorkArea::reopen_order(std::size_t i, bool rebuild) {
  for (ReadHold* h : read_holds_) h->holds_[i].reset();
  replace_order(i, rebuild);
  for (ReadHold* h : read_holds_) h->holds_[i].emplace(orders_[i]->index.hold_read());
}

void WorkArea::replace_order(std::size_t i, bool rebuild) {
  Order& o = *orders_[i];
  const NtxOpenMode mode = index_mode(table_->exclusive() ? OpenMode::exclusive : OpenMode::shared);
  if (rebuild) {
    tell({o.path, RepairKind::index_rebuilt, 0, "index " + o.path + " found damaged in use; rebuilt"});
    if (mode == NtxOpenMode::exclusive) {
      // The file this area holds exclusive (its flock refuses a second open, ours
      // too) is rebuilt in place through the object that holds it.
      build_orders({i});
      rebuilt_.push_back(o.path);
      return;
    }
  } else {
    try {
      o.index = NtxIndex::open(o.path, mode, key_spec(o.expr));
      return;
    } catch (const NtxError& e) {
      if (e.kind() != NtxError::Kind::not_found && e.kind() != NtxError::Kind::needs_rebuild) throw;
      tell_damaged_index(o.path, e);
    }
  }
  o.index = build_index(o.path, o.expr);
  rebuilt_.push_back(o.path);
}

}  // namespace xb
