// The work area's reads of a whole table in large blocks: the scans for the
// program (in record order, or sorted in the controlling order), and the builds
// of its orders from one reading of the table, in up to four runs side by side.
#include "xbase/workarea/work_area.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "xbase/sys/side_by_side.hpp"
#include "xbase/workarea/work_area_internal.hpp"

namespace xb {

void WorkArea::scan(const std::function<void(std::uint32_t, std::string_view)>& visit) {
  flush();
  writable().scan(visit);
}

void WorkArea::scan_in_order(const std::function<void(std::uint32_t, std::string_view)>& visit) {
  flush();
  const bool hide = deleted_hidden_ != nullptr && *deleted_hidden_;
  const std::size_t len = table().record_length();
  std::string records;
  std::vector<std::uint32_t> recnos;
  const std::uint32_t expected = writable().record_count();
  records.reserve(static_cast<std::size_t>(expected) * len);
  recnos.reserve(expected);
  writable().scan([&](std::uint32_t recno, std::string_view record) {
    if (hide && !record.empty() && record[0] == '*') return;
    records.append(record);
    recnos.push_back(recno);
  });
  std::vector<std::size_t> at(recnos.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  if (controlling_ != 0) {
    const KeyExpr& key = order_key(controlling_);
    const auto width = static_cast<std::size_t>(key.width());
    std::vector<std::size_t> offsets, widths;
    std::size_t pos = 1;
    for (const FieldDesc& f : table().fields()) {
      offsets.push_back(pos);
      widths.push_back(static_cast<std::size_t>(f.width));
      pos += static_cast<std::size_t>(f.width);
    }
    FlatRecord view(std::move(offsets), std::move(widths));
    std::string keys(at.size() * width, ' ');
    for (std::size_t i = 0; i < at.size(); ++i) {
      view.set(records.data() + i * len);
      key.eval(view, keys.data() + i * width);
    }
    std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
      return std::memcmp(keys.data() + a * width, keys.data() + b * width, width) < 0;
    });
  }
  for (std::size_t i : at) visit(recnos[i], std::string_view(records).substr(i * len, len));
}

void WorkArea::reindex() {
  flush();
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < orders_.size(); ++i) all.push_back(i);
  build_orders(all);
}

// Tables of fewer records are read by one thread: starting more costs more than it saves.
constexpr std::uint32_t kParallelScanRecords = 65536;

// Builds the given orders in one pass over the table, under their write locks
// taken before the table is read (see build_index).
void WorkArea::build_orders(const std::vector<std::size_t>& which) {
  std::vector<NtxIndex::Hold> holds;
  holds.reserve(which.size());
  for (std::size_t i : which) holds.push_back(orders_[i]->index.hold_write());
  fill_orders(which);
}

void WorkArea::fill_orders(const std::vector<std::size_t>& which) {
  Table& t = writable();
  const std::uint32_t count = t.record_count();
  std::vector<NtxBuilder> builders;
  builders.reserve(which.size());
  for (std::size_t i : which) {
    builders.emplace_back(orders_[i]->expr.width());
    builders.back().resize(count);
  }
  // The table is read in runs side by side (a big table: one run a core, up to
  // four), each record's keys going to its own slot; records appended since the
  // count was taken are not in it, as they would not be in a single pass begun
  // before them: their flush gives them their entries under the lock held here.
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  const int parts = count < kParallelScanRecords ? 1 : static_cast<int>(std::min(4U, cores));
  std::vector<RecordBytes> views(static_cast<std::size_t>(parts), RecordBytes(t.fields(), {}));
  std::atomic<std::uint32_t> seen{0};
  t.scan_parallel(
      [&](int run, std::uint32_t recno, std::string_view record) {
        if (recno > count) return;
        RecordBytes& view = views[static_cast<std::size_t>(run)];
        view.set(record);
        for (std::size_t k = 0; k < which.size(); ++k)
          orders_[which[k]]->expr.eval(view, builders[k].slot(recno - 1, recno));
        seen.fetch_add(1, std::memory_order_relaxed);
      },
      parts);
  // Fewer records than counted (the file ends early): the slots not filled go.
  if (seen.load() < count) {
    for (NtxBuilder& b : builders) b.resize(seen.load());
  }
  // Each index sorts and writes its own entries into its own file: they are built
  // side by side, and every failure is reported once all have finished.
  sys::run_side_by_side(which.size(), [&](std::size_t k) { orders_[which[k]]->index.rebuild(builders[k]); });
  synced_ = false;
}

// Builds the index file at `path` from the table, creating it when missing. The
// index's write lock is taken before the table is read and kept until the file is
// complete: another station's write of a record with keys waits for it, and a
// station that opens the index meanwhile waits too.
NtxIndex WorkArea::build_index(const std::string& path, const KeyExpr& expr) {
  NtxIndex index = NtxIndex::begin_rebuild(path, index_mode(table_->exclusive() ? OpenMode::exclusive : OpenMode::shared),
                                           key_spec(expr));
  NtxBuilder entries(expr.width());
  entries.reserve(table_->record_count());
  RecordBytes view(table_->fields(), {});
  table_->scan([&](std::uint32_t recno, std::string_view record) {
    view.set(record);
    expr.eval(view, entries.add_slot(recno));
  });
  index.rebuild(entries);
  return index;
}

}  // namespace xb
