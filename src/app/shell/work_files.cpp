// The index work files of maintenance: a work file's name beside its index, the
// erasing at start-up of those a killed build left (only under the table's file
// lock, taken with one try), and the flush of the data folder after renames.
#include "app/shell/work_files.hpp"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

std::string index_work_file(const std::string& index_path) {
  return std::filesystem::path(index_path).replace_extension(".NTM").string();
}

void erase_index_work_files(Session& s) {
  for (const WorkAreaSpec& spec : kWorkAreas) {
    std::vector<std::string> left;
    for (const xb::OrderSpec& order : order_list(s.dir, spec.table)) {
      const std::string work = index_work_file(order.path);
      if (xb::file_exists(work)) left.push_back(work);
    }
    if (left.empty()) continue;
    xb::WorkArea& area = s.areas.area(spec.area);
    try {
      if (!area.is_open() || !area.lock_file()) continue;  // a station at work on the table
      for (const std::string& work : left) xb::erase_file(work);
    } catch (const std::runtime_error&) {  // NOLINT(bugprone-empty-catch): the next build writes them anew
    }
    try {
      area.unlock_all();
    } catch (const std::runtime_error&) {  // NOLINT(bugprone-empty-catch): the start's own locks are none
    }
  }
}

void sync_data_folder(Session& s) {
  const int error = xb::sys::flush_folder(s.dir.c_str());
  if (error == 0) return;
  show_message(s, msg::error_in_file(s.dir.filename().string(), msg::fault_words(error)));
}

}  // namespace app
