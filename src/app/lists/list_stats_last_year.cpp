// Last year's item table read where it is, its indexes in a folder of this process, and area 6.
#include "app/lists/list_stats_last_year.hpp"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "platform/drive.hpp"
#include "platform/platform_error.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/ntx/ntx_error.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::lists {

namespace fs = std::filesystem;

namespace {

// The orders of last year's table, in order number: file name in the working
// folder and the index file of this year's item table whose key it takes.
struct LastYearOrder {
  std::string_view file;
  std::string_view key_of;
};
constexpr std::array<LastYearOrder, 3> kLastYearOrders{{
    {"RENTA14.NDX", "RENTA15.NDX"},
    {"IMPRE14.NDX", "IMPRE15.NDX"},
    {"PATRI14.NDX", "PATRI15.NDX"},
}};

constexpr std::string_view kFaultInvalid = "FICHERO NO VALIDO";
constexpr std::string_view kFaultInUse = "EN USO";

// What says that a table changed: its size and its modification time.
struct Stamp {
  std::uintmax_t size = 0;
  fs::file_time_type modified{};
  bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> stamp_of(const fs::path& p) {
  std::error_code ec;
  Stamp st;
  st.size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  st.modified = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return st;
}

// The index folders of this process, one per last year's table met (two
// programs in one process may read two offices) and per state of it. The indexes
// of a state last year's table has left are left where they are until the end,
// since another area may still read them; the whole folder goes when the program
// ends.
class IndexFolders {
 public:
  IndexFolders() = default;
  IndexFolders(const IndexFolders&) = delete;
  IndexFolders& operator=(const IndexFolders&) = delete;
  ~IndexFolders() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  fs::path root() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return root_locked();
  }

  // The folder for the index files of `source` as it is now: the folder of its
  // last state when the table has not changed since, else a new, empty one (its
  // indexes are built there); filesystem_error when it cannot be made.
  fs::path folder_for(const fs::path& source) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string key = source.string();
    const std::optional<Stamp> now = stamp_of(source);
    if (!now) throw fs::filesystem_error("cannot examine", source, std::make_error_code(std::errc::io_error));
    if (auto it = folders_.find(key); it != folders_.end() && it->second.stamp == *now) {
      std::error_code ec;
      if (fs::is_directory(it->second.folder, ec)) return it->second.folder;
    }
    const fs::path folder = root_locked() / std::to_string(++made_);
    fs::create_directories(folder);
    folders_[key] = Folder{*now, folder};
    return folder;
  }

 private:
  struct Folder {
    Stamp stamp;
    fs::path folder;
  };

  fs::path root_locked() {
    if (root_.empty()) {
      const fs::path root = fs::temp_directory_path() / ("quirmeda-lastyear-" + std::to_string(::getpid()));
      std::error_code ec;
      fs::remove_all(root, ec);  // a folder an ended process of the same number left
      fs::create_directories(root);
      fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, ec);
      root_ = root;
    }
    return root_;
  }

  std::mutex mutex_;
  fs::path root_;
  unsigned made_ = 0;
  std::map<std::string, Folder> folders_;
};

IndexFolders& index_folders() {
  static IndexFolders folders;
  return folders;
}

LastYearItems unusable(std::string_view fault) {
  return {LastYearState::unusable, msg::error_in_file(kLastYearItems, fault)};
}

std::string fault_of(int error_number) {
  const std::string words = msg::fault_words(error_number);
  return words.empty() ? std::string(kFaultInvalid) : words;
}

}  // namespace

fs::path last_year_items_path(const Session& s) {
  const fs::path root = s.unidad.empty() ? s.dir : s.unidad;
  const std::string folder = xb::alltrim(s.MMEMDIRANT);
  if (!plat::is_folder_name(folder)) return {};
  try {
    return plat::Drive(root.string(), s.dir.string()).real_path("\\" + folder + "\\" + std::string(kLastYearItems));
  } catch (const plat::PlatformError&) {
    return {};
  }
}

LastYearItems open_last_year_items(Session& s) {
  close_last_year_items(s);
  const fs::path source = last_year_items_path(s);
  std::error_code ec;
  if (source.empty() || !fs::is_regular_file(source, ec)) return {};

  fs::path folder;
  try {
    folder = index_folders().folder_for(source);
  } catch (const fs::filesystem_error& e) {
    return unusable(fault_of(e.code().value()));
  }
  std::vector<xb::OrderSpec> orders;
  for (const LastYearOrder& o : kLastYearOrders)
    orders.push_back({(folder / o.file).string(), std::string(key_expression(o.key_of))});

  const int selected = s.areas.selected();
  try {
    s.areas.select(kAreaLastYear);
    s.areas.use_for_reading(source.string(), "RENTA14", orders);
    s.areas.current().set_order(1);
    s.areas.current().go_top();
  } catch (const xb::DbfError& e) {
    s.areas.select(selected);
    if (e.code() == xb::DbfErrc::refused) return unusable(kFaultInUse);  // open exclusively elsewhere
    return unusable(e.sys_error() != 0 ? fault_of(e.sys_error()) : std::string(kFaultInvalid));
  } catch (const xb::NtxError& e) {
    s.areas.select(selected);
    return unusable(e.sys_error() != 0 ? fault_of(e.sys_error()) : std::string(kFaultInvalid));
  } catch (const xb::WorkAreaError&) {
    s.areas.select(selected);
    return unusable(kFaultInvalid);
  }
  s.areas.select(selected);
  return {LastYearState::open, {}};
}

void close_last_year_items(Session& s) {
  xb::WorkArea& a = s.areas.area(kAreaLastYear);
  if (!a.is_open()) return;
  try {
    a.close();
  } catch (const std::runtime_error&) {
    // Nothing was written through the area: a close that fails loses nothing.
  }
}

fs::path last_year_work_root() { return index_folders().root(); }

}  // namespace app::lists
