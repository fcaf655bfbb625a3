// Last year's return-item table as the statistics read it: RENTA14.DBF in last
// year's folder on the drive root ("\" + MMEMDIRANT + "\RENTA14.DBF", mapped to
// a real path with plat::Drive), opened in work area 6 with the three orders of
// the item table (family, person, section; family, section, person; family,
// person, class) active in that order.
//
// Last year's folder is only ever read: nothing is created or changed in it. The
// table is read where it is, opened for reading only (shared, as any reader of
// it); its three index files are built in a folder of this station's own
// outside the office's folders (under the system's temporary folder, one per
// process), once per run of the program and again only when last year's table
// changes (its size or its modification time). The folder is removed when the
// program ends.
//
// Errors: a table that cannot be opened or indexed comes back as `unusable` with
// the row-23 message; nothing throws for the files' sake.
#pragma once

#include <filesystem>
#include <string>

#include "app/shell/session.hpp"

namespace app::lists {

// The work area of last year's items while the statistics run.
inline constexpr int kAreaLastYear = 6;

// The table's name in last year's folder.
inline constexpr std::string_view kLastYearItems = "RENTA14.DBF";

enum class LastYearState {
  open,      // open in area 6
  missing,   // no such table: every figure of last year is 0
  unusable,  // it exists but cannot be read: see message
};

struct LastYearItems {
  LastYearState state = LastYearState::missing;
  std::string message;  // unusable: the row-23 text (code page 850)
};

// The real path of last year's item table (empty when the folder name is not a
// valid one).
std::filesystem::path last_year_items_path(const Session& s);

// Opens last year's items in area 6 (see above); the selected area stays
// selected.
LastYearItems open_last_year_items(Session& s);

// Closes area 6 (nothing when it holds nothing).
void close_last_year_items(Session& s);

// The folder of this process's index folders (created on the first use).
std::filesystem::path last_year_work_root();

}  // namespace app::lists
