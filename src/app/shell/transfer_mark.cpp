// The mark of a year transfer: written before its renames, erased when it is
// complete, and the start's end of a transfer that a killed station left.
#include "app/shell/transfer_mark.hpp"

#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

namespace {

// The highest family number of a mark's line: one to three digits.
std::optional<long> read_highest(std::string_view line) {
  if (line.empty() || line.size() > 3) return std::nullopt;
  long number = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

TransferMark TransferMark::write(const Session& s, long highest) {
  // A mark a transfer killed before left is replaced: this transfer writes
  // every table anew.
  return TransferMark(
      PendingMark::write(s.dir, kTransferMark, std::to_string(highest), PendingMark::Existing::replace_unheld),
      highest);
}

std::optional<TransferMark> TransferMark::left_by_killed_station(const Session& s, int* error) {
  PendingMark::Found found = PendingMark::left_by_killed_station(
      s.dir, kTransferMark,
      [](std::span<const std::string> lines) { return lines.size() == 1 && read_highest(lines[0]).has_value(); });
  if (error != nullptr) *error = found.error;
  if (!found.mark) return std::nullopt;
  const long highest = *read_highest(found.mark->line());
  return TransferMark(std::move(*found.mark), highest);
}

void TransferMark::put_tables_in_place(const Session& s) const {
  for (const auto& [work, table] : {std::pair{kFamiliesWork, std::string_view("LISTA15")},
                                    std::pair{kItemsWork, std::string_view("RENTA15")}}) {
    const std::string copy = s.file(std::string(work)).string();
    if (!xb::file_exists(copy)) continue;
    for (std::string_view index : index_files_of(table)) xb::erase_file(s.file(std::string(index)).string());
    xb::rename_file(copy, s.file(std::string(table) + ".DBF").string());
  }
  xb::sys::sync_folder(s.dir.c_str());
}

void TransferMark::finish(Session& s) {
  set_family_counter(s, highest_);
  UNLOCK_ALL(s);
  make_outside_step_marker(s);
  complete();
}

void TransferMark::complete() noexcept {
  try {
    mark_.complete();
  } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch): the next start finishes it again
  }
}

void make_outside_step_marker(const Session& s) {
  const std::string done = s.file("RENPUENT.POS").string();
  const std::string shipped = s.file("RENPUENT.NEG").string();
  if (!xb::file_exists(done) && xb::file_exists(shipped)) xb::rename_file(shipped, done);
}

}  // namespace app
