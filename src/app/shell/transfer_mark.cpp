// The mark of a year transfer: written before its renames, erased when it is
// complete, and the start's end of a transfer that a killed station left.
#include "app/shell/transfer_mark.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

namespace {

// A family number or counter on a mark's line: one to three digits.
std::optional<long> read_number(std::string_view line) {
  if (line.empty() || line.size() > 3) return std::nullopt;
  long number = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// A work copy and the table it becomes.
struct WorkCopy {
  std::string_view copy;
  std::string_view table;
};
constexpr std::array<WorkCopy, 2> kWorkCopies{{{kFamiliesWork, "LISTA15"}, {kItemsWork, "RENTA15"}}};
// Those of an earlier version of the program.
constexpr std::array<WorkCopy, 2> kEarlierWorkCopies{{{"LISTA15.TMP", "LISTA15"}, {"RENTA15.TMP", "RENTA15"}}};

// The highest family number that LISTA15 records, deleted families too (their
// numbers stay taken); 0 for none.
long highest_family_recorded(const Session& s) {
  xb::Table families = xb::Table::open_for_reading(s.file("LISTA15.DBF").string());
  long highest = 0;
  const std::uint32_t count = families.record_count();
  for (std::uint32_t r = 1; r <= count; ++r) {
    families.go_to(r);
    highest = std::max(highest, static_cast<long>(families.number("RENTANUM").to_int()));
  }
  return highest;
}

// The data folder's entries on disk; throws std::system_error when the disk
// refuses (a file system that cannot flush a folder by its nature passes).
void flush_data_folder(const Session& s) {
  if (const int error = xb::sys::flush_folder(s.dir.c_str()); error != 0)
    throw std::system_error(error, std::generic_category(), "cannot flush the folder " + s.dir.string());
}

}  // namespace

TransferMark TransferMark::write(const Session& s, long highest, long counter_before) {
  // A mark a transfer killed before its first rename left is replaced: this
  // transfer writes every table anew.
  const std::array<std::string, 2> lines{std::to_string(highest), std::to_string(counter_before)};
  return TransferMark(PendingMark::write(s.dir, kTransferMark, lines, PendingMark::Existing::replace_unheld), highest,
                      counter_before);
}

TransferMark::Found TransferMark::left_by_killed_station(const Session& s) {
  PendingMark::Found found =
      PendingMark::left_by_killed_station(s.dir, kTransferMark, [](std::span<const std::string> lines) {
        return (lines.size() == 1 || lines.size() == 2) &&
               std::ranges::all_of(lines, [](const std::string& l) { return read_number(l).has_value(); });
      });
  Found out{.mark = std::nullopt, .held = found.held, .error = found.error};
  if (!found.mark) return out;
  const std::vector<std::string> lines = found.mark->lines();
  const std::optional<long> before = lines.size() == 2 ? read_number(lines[1]) : std::nullopt;
  out.mark.emplace(TransferMark(std::move(*found.mark), *read_number(lines[0]), before));
  return out;
}

void TransferMark::put_tables_in_place(const Session& s) const {
  // The copies an earlier version's mark stands for, unless an upgrade of the
  // tables is under way, whose work copy takes one of their names.
  const bool earlier = !counter_before_;
  if (earlier && xb::file_exists(s.file("INSTALA.PEN").string())) return;
  for (const WorkCopy& w : earlier ? kEarlierWorkCopies : kWorkCopies) {
    const std::string copy = s.file(std::string(w.copy)).string();
    if (!xb::file_exists(copy)) continue;
    for (std::string_view index : index_files_of(w.table)) xb::erase_file(s.file(std::string(index)).string());
    xb::rename_file(copy, s.file(std::string(w.table) + ".DBF").string());
  }
  flush_data_folder(s);
}

void TransferMark::finish(Session& s) {
  lock_family_counter(s);
  const long now = family_counter(s);
  // The counter stands as before the transfer: the transfer never set it.
  if (!counter_before_ || now == *counter_before_) {
    const long counter = std::max(highest_, highest_family_recorded(s));
    if (counter != now) set_family_counter(s, counter);
  }
  UNLOCK_ALL(s);
  make_outside_step_marker(s);
  complete();
}

void TransferMark::give_up(const Session& s) {
  mark_.complete();
  flush_data_folder(s);
}

void make_outside_step_marker(const Session& s) {
  const std::string done = s.file("RENPUENT.POS").string();
  const std::string shipped = s.file("RENPUENT.NEG").string();
  if (!xb::file_exists(done) && xb::file_exists(shipped)) xb::rename_file(shipped, done);
}

}  // namespace app
