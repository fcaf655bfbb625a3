// WorkArea: a table opened with its orders (the missing or unusable ones built
// from one reading of the table) and closed, the pending record written before
// its keys and undone when a write fails, the fields, appends, read holds and
// locks. Its moves, its whole-table reads and order builds, and its repairs
// have files of their own beside this one.
#include "xbase/workarea/work_area.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "xbase/dbf/files.hpp"
#include "xbase/workarea/work_area_internal.hpp"

namespace xb {

WorkArea::WorkArea() = default;
WorkArea::WorkArea(WorkArea&&) noexcept = default;
WorkArea& WorkArea::operator=(WorkArea&&) noexcept = default;
WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor cannot report; close() does
  }
}

bool WorkArea::is_open() const { return table_ && table_->is_open(); }

const Table& WorkArea::table() const {
  if (!is_open()) throw WorkAreaError("no table is open in this work area");
  return *table_;
}

Table& WorkArea::writable() {
  if (!is_open()) throw WorkAreaError("no table is open in this work area");
  return *table_;
}

// --- opening and closing ------------------------------------------------------

void WorkArea::use(const std::string& path, std::string alias, OpenMode mode,
                   const std::vector<OrderSpec>& orders, const bool* deleted_hidden) {
  close();
  take(Table::open(path, mode), std::move(alias), mode, orders, deleted_hidden);
}

void WorkArea::use_for_reading(const std::string& path, std::string alias, const std::vector<OrderSpec>& orders,
                               const bool* deleted_hidden) {
  close();
  take(Table::open_for_reading(path), std::move(alias), OpenMode::shared, orders, deleted_hidden);
}

void WorkArea::take(Table table, std::string alias, OpenMode mode, const std::vector<OrderSpec>& orders,
                    const bool* deleted_hidden) {
  table_ = std::make_unique<Table>(std::move(table));
  alias_ = std::move(alias);
  deleted_hidden_ = deleted_hidden;
  table_notes_told_ = 0;
  tell_table_notes();
  try {
    journal_ = std::make_unique<StationJournal>(
        table_->read_only() ? StationJournal() : StationJournal::open(table_->path(), table_->record_length()));
    // A record write a dead station left torn across a page boundary gets its
    // old bytes back first: a new record's first write put back leaves it blank,
    // for the take-back below.
    for (const StationJournal::DeadSlot& d : journal_->dead()) {
      if (d.image) put_back_torn_record(*d.image);
    }
    // Records that dead stations appended and never wrote go first: the orders
    // built below must not list them. They lie beyond the count each noted before
    // its last append, blank and locked by nobody; from the last one down, so
    // that a run of them at the end is taken back whole.
    for (const StationJournal::DeadSlot& d : journal_->dead()) {
      if (!d.appending_after) continue;
      for (std::uint32_t r = table_->record_count(); r > *d.appending_after; --r) take_back_dead_append(r);
    }
    // The orders whose files are missing or unusable are built together, from
    // one reading of the table.
    std::vector<std::size_t> missing;
    for (const OrderSpec& spec : orders) {
      if (!open_order(spec, mode)) missing.push_back(orders_.size() - 1);
    }
    if (!missing.empty()) fill_orders(missing);
    const std::string blank(table_->record_length(), ' ');
    RecordBytes view(table_->fields(), blank);
    for (const auto& o : orders_) blank_keys_.push_back(o->expr.eval(view));
    // After a crash every order is rebuilt from the table, which leaves none
    // naming a record past its end; otherwise only a table its open found cut
    // short can have lost records that its index files still name. A whole
    // table may have been put back from a copy under index files built from it
    // when it was short: its last record is looked for in every order.
    if (!journal_->dead().empty()) {
      repair_after_crash();
    } else if (std::any_of(table_->notes().begin(), table_->notes().end(),
                           [](const RepairNote& n) { return n.kind == RepairKind::file_short; })) {
      rebuild_orders_past_the_cut();
    } else {
      rebuild_orders_missing_records();
    }
    if (!table_->read_only() && !journal_->active()) {
      repairs_.push_back("no journal of stations: " + journal_->why());
      tell({table_->path(), RepairKind::no_journal, 0, repairs_.back()});
    }
    journal_->mark_open();
    if (journal_->active()) table_->set_write_guard(journal_.get());
  } catch (...) {
    close();
    throw;
  }
  controlling_ = orders_.empty() ? 0 : 1;
  go_top();
}

bool WorkArea::open_order(const OrderSpec& spec, OpenMode mode) {
  KeyExpr expr = KeyExpr::compile(spec.expression, table_->fields());
  const std::string path = resolve_path(spec.path);
  try {
    NtxIndex index = NtxIndex::open(path, index_mode(mode), key_spec(expr));
    orders_.push_back(std::make_unique<Order>(Order{path, std::move(expr), std::move(index)}));
    return true;
  } catch (const NtxError& e) {
    if (e.kind() != NtxError::Kind::not_found && e.kind() != NtxError::Kind::needs_rebuild) throw;
    tell_damaged_index(path, e);
  }
  // Missing, of another key, or damaged: to be built from the table, its write
  // lock taken now and kept until it is whole.
  NtxIndex index = NtxIndex::begin_rebuild(
      path, index_mode(table_->exclusive() ? OpenMode::exclusive : OpenMode::shared), key_spec(expr));
  rebuilt_.push_back(path);
  orders_.push_back(std::make_unique<Order>(Order{path, std::move(expr), std::move(index)}));
  return false;
}

void WorkArea::close() {
  if (!table_) return;
  std::exception_ptr failure;
  try {
    flush();
  } catch (...) {
    // The record's change was undone in its orders: it must not reach the table alone.
    failure = std::current_exception();
    table_->drop_pending();
  }
  std::unique_ptr<Table> table = std::move(table_);
  orders_.clear();
  controlling_ = 0;
  alias_.clear();
  rebuilt_.clear();
  repairs_.clear();
  table_notes_told_ = 0;
  blank_keys_.clear();
  old_record_.clear();
  found_ = bof_ = pending_ = appended_ = synced_ = append_noted_ = false;
  old_keys_.clear();
  try {
    table->close();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  table->set_write_guard(nullptr);
  if (journal_) journal_->close();
  if (failure) std::rethrow_exception(failure);
}

// --- orders ---------------------------------------------------------------------

void WorkArea::set_order(int n) {
  if (n < 0 || n > order_count())
    throw WorkAreaError("order " + std::to_string(n) + " is not open in work area " + alias_);
  flush();
  controlling_ = n;
  synced_ = false;
}

const KeyExpr& WorkArea::order_key(int n) const {
  if (n < 1 || n > order_count())
    throw WorkAreaError("order " + std::to_string(n) + " is not open in work area " + alias_);
  return orders_[static_cast<std::size_t>(n - 1)]->expr;
}

const std::string& WorkArea::order_path(int n) const {
  order_key(n);  // checks n
  return orders_[static_cast<std::size_t>(n - 1)]->path;
}

WorkArea::Order& WorkArea::controlling() {
  if (controlling_ == 0) throw WorkAreaError("work area " + alias_ + " has no controlling order");
  return *orders_[static_cast<std::size_t>(controlling_ - 1)];
}

// --- the pending record -----------------------------------------------------

void WorkArea::before_write() {
  Table& t = writable();
  if (t.eof()) throw WorkAreaError("work area " + alias_ + " is past its last record: nothing to change");
  if (pending_) return;
  RecordBytes view(t.fields(), t.record_bytes());
  old_keys_.resize(orders_.size());
  for (std::size_t i = 0; i < orders_.size(); ++i) old_keys_[i] = orders_[i]->expr.eval(view);
  old_record_.assign(t.record_bytes());
  pending_ = true;
}

// Under the write locks of the orders whose keys change, the record goes to the
// table first, then its entries to the orders: no order ever names bytes that
// are not on disk, and a rebuild on another station (which takes the same locks
// before reading the table) sees either none of the change or all of it. A new
// record's entry replaces the blank-key entry a rebuild may have given it. When a
// write fails, what the flush did is undone before the error passes on (see
// undo_flush).
void WorkArea::flush() {
  if (!is_open()) return;
  Table& t = *table_;
  if (!pending_) {
    t.flush();
    return;
  }
  RecordBytes view(t.fields(), t.record_bytes());
  const std::uint32_t recno = t.recno();
  std::vector<std::string> keys(orders_.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    keys[i] = orders_[i]->expr.eval(view);
    if (!old_keys_[i] || keys[i] != *old_keys_[i]) changed.push_back(i);
  }
  bool record_written = false;
  std::vector<std::pair<std::size_t, bool>> broken;  // order, and whether it must be rebuilt
  try {
    {
      std::vector<NtxIndex::Hold> holds;
      holds.reserve(changed.size());
      for (std::size_t i : changed) {
        try {
          holds.push_back(orders_[i]->index.hold_write());
        } catch (const NtxError& e) {
          if (!needs_reopen(e)) throw;
          broken.emplace_back(i, e.kind() == NtxError::Kind::needs_rebuild);
        }
      }
      t.flush();
      record_written = true;
      for (std::size_t i : changed) {
        if (std::any_of(broken.begin(), broken.end(), [&](const auto& b) { return b.first == i; })) continue;
        const std::string& old = old_keys_[i] ? *old_keys_[i] : blank_keys_[i];
        try {
          orders_[i]->index.replace(old, keys[i], recno);
        } catch (const NtxError& e) {
          if (!needs_reopen(e)) throw;
          broken.emplace_back(i, e.kind() == NtxError::Kind::needs_rebuild);
        }
      }
    }
    // Orders deleted or damaged under us: opened again (or rebuilt from the table,
    // which holds the record by now), then given the record's entry.
    for (const auto& [i, rebuild] : broken) {
      reopen_order(i, rebuild);
      settle_entry(i, keys[i], recno);
    }
  } catch (...) {
    synced_ = false;
    undo_flush(keys, changed, recno, record_written);
    throw;
  }
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (old_keys_[i] != keys[i] && static_cast<int>(i) + 1 == controlling_) synced_ = false;
    old_keys_[i] = std::move(keys[i]);
  }
  if (!broken.empty()) synced_ = false;
  pending_ = false;
  appended_ = false;
}

// Makes order i hold (key, recno) once and no other entry of the record that the
// pending change replaces, whatever it holds now.
void WorkArea::settle_entry(std::size_t i, const std::string& key, std::uint32_t recno) {
  NtxIndex& index = orders_[i]->index;
  const NtxIndex::Hold hold = index.hold_write();
  const std::string& old = old_keys_[i] ? *old_keys_[i] : blank_keys_[i];
  if (!index.seek_entry(key, recno)) {
    index.replace(old, key, recno);
  } else if (old != key && index.seek_entry(old, recno)) {
    index.remove(old, recno);
  }
}

// After a failed flush. When the record was written, each changed order gets its
// old entry back (none for a new record), whichever of the two it holds now, and
// the record its old bytes. A record appended by this area and never written
// since is then taken back from the table; when another station has appended
// after it, it is written blank again and its orders get the entries of that,
// with the area's change still pending. An existing record keeps its change
// pending, for a later flush to write. Every error of the undo is swallowed (the
// failure being undone is the one reported) and leaves the journal marked, so
// that the next station to open the table rebuilds its orders.
void WorkArea::undo_flush(const std::vector<std::string>& keys, const std::vector<std::size_t>& changed,
                          std::uint32_t recno, bool record_written) noexcept {
  try {
    const std::string wanted(table_->record_bytes());
    if (record_written) {
      for (std::size_t i : changed) {
        const std::optional<std::string>& old = old_keys_[i];
        NtxIndex& index = orders_[i]->index;
        const bool has_new = index.seek_entry(keys[i], recno);
        if (old) {
          if (has_new) {
            index.replace(keys[i], *old, recno);
          } else if (!index.seek_entry(*old, recno)) {
            index.insert(*old, recno);
          }
        } else if (has_new) {
          index.remove(keys[i], recno);
        }
      }
    }
    if (appended_) {
      appended_ = false;
      if (table_->retract_append(recno)) {
        pending_ = false;
        old_keys_.clear();
        return;
      }
      const std::string blank(table_->record_length(), ' ');
      if (record_written) {
        table_->put_record(blank);
        table_->flush();
        table_->put_record(wanted);
      }
      RecordBytes view(table_->fields(), blank);
      for (std::size_t i = 0; i < orders_.size(); ++i) {
        std::string key = orders_[i]->expr.eval(view);
        if (!orders_[i]->index.seek_entry(key, recno)) orders_[i]->index.insert(key, recno);
        old_keys_[i] = std::move(key);
      }
      old_record_ = blank;
    } else if (record_written) {
      table_->put_record(old_record_);
      table_->flush();
      table_->put_record(wanted);
    }
  } catch (...) {
    journal_->note_damage();
  }
}

void WorkArea::commit() {
  flush();
  if (is_open()) table_->commit();
}

void WorkArea::drop_pending() noexcept {
  if (!table_ || !pending_) return;
  if (appended_) undo_flush({}, {}, table_->recno(), false);
  table_->drop_pending();
  pending_ = false;
  appended_ = false;
  synced_ = false;
}

// --- fields -------------------------------------------------------------------

int WorkArea::field_number(std::string_view name) const { return table().field_number(name); }

void WorkArea::set_text(int n, std::string_view value) {
  before_write();
  table_->set_text(n, value);
}
void WorkArea::set_text(std::string_view name, std::string_view value) {
  before_write();
  table_->set_text(name, value);
}
void WorkArea::set_number(int n, const Decimal& value) {
  before_write();
  table_->set_number(n, value);
}
void WorkArea::set_number(std::string_view name, const Decimal& value) {
  before_write();
  table_->set_number(name, value);
}
void WorkArea::set_date(int n, const Date& value) {
  before_write();
  table_->set_date(n, value);
}
void WorkArea::set_date(std::string_view name, const Date& value) {
  before_write();
  table_->set_date(name, value);
}
void WorkArea::set_logical(int n, std::optional<bool> value) {
  before_write();
  table_->set_logical(n, value);
}
void WorkArea::set_blank(int n) {
  before_write();
  table_->set_blank(n);
}
void WorkArea::delete_record() {
  before_write();
  table_->delete_record();
}
void WorkArea::recall() {
  before_write();
  table_->recall();
}

// --- appending and emptying --------------------------------------------------

std::optional<std::uint32_t> WorkArea::append_blank() {
  flush();
  found_ = bof_ = false;
  // Before the area's first append the journal learns how many records there
  // are: every record this area appends lies beyond them, so that a kill at any
  // point of an append leaves a record the next station can find and take back.
  if (!append_noted_) {
    const std::uint32_t count = writable().record_count();
    journal_->note_append(count);
    append_noted_ = true;
  }
  std::optional<std::uint32_t> r = writable().append_blank();
  tell_table_notes();  // a count the append had to repair first
  if (r) {
    // A new record: in no order yet (or under its blank key, when another station
    // rebuilt an order since); flush() gives it its entry in every one.
    old_keys_.assign(orders_.size(), std::nullopt);
    old_record_.assign(table_->record_bytes());

    pending_ = true;
    appended_ = true;
    synced_ = false;
  }
  return r;
}

void WorkArea::zap() {
  flush();
  writable().zap();
  reindex();
  go_top();
}

AppendReport WorkArea::append_from(Table& source, const std::function<bool(const Table&)>& condition) {
  flush();
  AppendReport report = writable().append_from(source, condition);
  tell_table_notes();
  reindex();
  go_top();
  return report;
}

AppendReport WorkArea::append_sdf(const std::string& text_path) {
  flush();
  AppendReport report = writable().append_sdf(text_path);
  tell_table_notes();
  reindex();
  go_top();
  return report;
}

WorkArea::ReadHold WorkArea::hold_read() {
  flush();
  ReadHold hold(this);
  hold.holds_.reserve(orders_.size());
  for (auto& o : orders_) hold.holds_.emplace_back(o->index.hold_read());
  read_holds_.push_back(&hold);
  return hold;
}

WorkArea::ReadHold::ReadHold(ReadHold&& other) noexcept
    : area_(std::exchange(other.area_, nullptr)), holds_(std::move(other.holds_)) {
  if (area_ != nullptr) std::replace(area_->read_holds_.begin(), area_->read_holds_.end(), &other, this);
}

WorkArea::ReadHold::~ReadHold() {
  if (area_ != nullptr) std::erase(area_->read_holds_, this);
}

// --- locks ----------------------------------------------------------------------

bool WorkArea::lock_record() { return lock_record(table().recno()); }

bool WorkArea::lock_record(std::uint32_t recno) {
  flush();
  // A granted lock re-reads the record: what another station wrote is seen.
  return writable().lock_record(recno);
}

bool WorkArea::lock_file() {
  flush();
  return writable().lock_file();
}

void WorkArea::unlock_record() {
  flush();
  writable().unlock_record(table_->recno());
}

void WorkArea::unlock_all() {
  flush();
  writable().unlock_all();
}

}  // namespace xb
