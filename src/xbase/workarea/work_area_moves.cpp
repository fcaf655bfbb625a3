// The work area's moves: go top and bottom, skips, seeks and go to, in the
// controlling order (record order when there is none), past deleted records
// while they are hidden; an order found deleted or damaged on the way is opened
// again or rebuilt and the move made once more.
#include "xbase/workarea/work_area.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/ntx/ntx_numeric_key.hpp"
#include "xbase/num/format.hpp"
#include "xbase/workarea/work_area_internal.hpp"

namespace xb {

namespace {

bool begins_with(std::string_view key, std::string_view prefix) {
  return key.substr(0, prefix.size()) == prefix;
}

}  // namespace

// --- position -----------------------------------------------------------------

bool WorkArea::eof() const { return table().eof(); }
std::uint32_t WorkArea::recno() const { return table().recno(); }
bool WorkArea::deleted() const { return table().deleted(); }
std::uint32_t WorkArea::record_count() { return writable().record_count(); }

std::string WorkArea::key() const {
  if (controlling_ == 0) return {};
  const Table& t = table();
  RecordBytes view(t.fields(), t.record_bytes());
  return orders_[static_cast<std::size_t>(controlling_ - 1)]->expr.eval(view);
}

void WorkArea::load(std::uint32_t recno) { table_->go_to(recno); }

// Goes to the record of the order's current entry. An entry naming a record past
// the end of the table means a damaged index.
void WorkArea::load_entry(Order& o) {
  const std::uint32_t recno = o.index.recno();
  if (!table_->go_to(recno))
    throw NtxError(NtxError::Kind::needs_rebuild, "index " + o.path + " names record " + std::to_string(recno) +
                                                      ", past the end of the table; rebuild it");
}

// A move in the controlling order. When the order turns out damaged or deleted,
// it is rebuilt (or opened again) and the move made once more.
template <class F>
auto WorkArea::navigating(F&& f) {
  try {
    return f();
  } catch (const NtxError& e) {
    if (controlling_ == 0 || !needs_reopen(e)) throw;
    reopen_order(static_cast<std::size_t>(controlling_ - 1), e.kind() == NtxError::Kind::needs_rebuild);
    synced_ = false;
    return f();
  }
}

void WorkArea::go_phantom() {
  table_->go_to(0);
  synced_ = false;
}

bool WorkArea::visible() const {
  if (table_->eof()) return false;
  return !(deleted_hidden_ != nullptr && *deleted_hidden_ && table_->deleted());
}

// From the order's current entry forward to the first visible record.
bool WorkArea::settle_forward(Order& o) {
  for (bool on = !o.index.eof(); on; on = o.index.next()) {
    load_entry(o);
    if (visible()) {
      synced_ = true;
      return true;
    }
  }
  go_phantom();
  return false;
}

// From the order's current entry back to the first visible record; false (and the
// order's cursor at its top) when there is none.
bool WorkArea::settle_backward(Order& o) {
  if (o.index.eof()) return false;
  for (;;) {
    load_entry(o);
    if (visible()) {
      synced_ = true;
      return true;
    }
    if (!o.index.prev()) return false;
  }
}

// Puts the order's cursor on the current record's entry.
void WorkArea::sync(Order& o) {
  if (synced_) return;
  o.index.seek_entry(key(), table_->recno());
  synced_ = true;
}

void WorkArea::physical_forward(std::uint32_t from) {
  const std::uint32_t count = table_->record_count();
  for (std::uint32_t r = from; r >= 1 && r <= count; ++r) {
    load(r);
    if (visible()) return;
  }
  go_phantom();
}

bool WorkArea::physical_backward(std::uint32_t from) {
  for (std::uint32_t r = from; r >= 1; --r) {
    load(r);
    if (visible()) return true;
  }
  return false;
}

void WorkArea::go_top() {
  writable();  // a table must be open
  flush();
  found_ = false;
  bof_ = false;
  if (controlling_ == 0) {
    physical_forward(1);
  } else {
    navigating([&] {
      Order& o = controlling();
      o.index.go_top();
      settle_forward(o);
    });
  }
  bof_ = table_->eof();
}

void WorkArea::go_bottom() {
  writable();  // a table must be open
  flush();
  found_ = false;
  bof_ = false;
  bool ok = false;
  if (controlling_ == 0) {
    ok = physical_backward(table_->record_count());
  } else {
    ok = navigating([&] {
      Order& o = controlling();
      o.index.go_bottom();
      return settle_backward(o);
    });
  }
  if (!ok) {
    go_phantom();
    bof_ = true;
  }
}

bool WorkArea::go_to(std::uint32_t recno) {
  flush();
  found_ = false;
  bof_ = false;
  synced_ = false;
  return writable().go_to(recno);
}

void WorkArea::skip(long n) {
  writable();  // a table must be open
  flush();
  found_ = false;
  bof_ = false;
  for (; n > 0; --n) {
    if (table_->eof()) return;
    if (controlling_ == 0) {
      physical_forward(table_->recno() + 1);
    } else {
      const std::uint32_t here = table_->recno();
      navigating([&] {
        if (table_->recno() != here) table_->go_to(here);  // a second try starts where the first did
        Order& o = controlling();
        sync(o);
        // The cursor stands on the current record's entry, or on the entry after it
        // when another station changed the record's key meanwhile.
        if (o.index.eof() || (o.index.recno() == here && !o.index.next()) || !settle_forward(o)) go_phantom();
      });
    }
  }
  for (; n < 0; ++n) {
    if (table_->eof()) {
      // Back from the end: the last record.
      go_bottom();
      if (table_->eof()) return;
      continue;
    }
    const std::uint32_t here = table_->recno();
    bool moved = false;
    if (controlling_ == 0) {
      moved = here > 1 && physical_backward(here - 1);
    } else {
      moved = navigating([&] {
        if (table_->recno() != here) table_->go_to(here);
        Order& o = controlling();
        sync(o);
        return o.index.prev() && settle_backward(o);
      });
    }
    if (!moved) {
      // Before the first record: stay on the first one, with BOF set.
      go_top();
      bof_ = true;
      return;
    }
  }
}

bool WorkArea::seek(std::string_view key) {
  writable();  // a table must be open
  flush();
  bof_ = false;
  const bool ok = navigating([&] {
    Order& o = controlling();
    const std::string_view prefix = key.substr(0, static_cast<std::size_t>(o.expr.width()));
    bool on = o.index.seek(prefix);
    while (on) {
      load_entry(o);
      if (visible()) break;
      on = o.index.next() && begins_with(o.index.key(), prefix);
    }
    return on;
  });
  if (!ok) go_phantom();
  synced_ = ok;
  found_ = ok;
  return ok;
}

bool WorkArea::seek_soft(std::string_view key) {
  writable();  // a table must be open
  flush();
  bof_ = false;
  bool on_record = false;
  const bool ok = navigating([&] {
    Order& o = controlling();
    const std::string_view prefix = key.substr(0, static_cast<std::size_t>(o.expr.width()));
    o.index.seek_soft(prefix);
    on_record = settle_forward(o);
    return on_record && begins_with(o.index.key(), prefix);
  });
  synced_ = on_record;
  found_ = ok;
  return ok;
}

bool WorkArea::seek(const Decimal& key) {
  const KeyExpr& expr = controlling().expr;
  if (expr.type() != 'N') return seek(std::string_view(str(key, expr.width(), expr.decimals())));
  return seek(std::string_view(ntx_numeric_key(key, expr.width(), expr.decimals())));
}

}  // namespace xb
