// The work files of the index builds of file maintenance: the index rebuild
// (option 1) and the year transfer (option 2) write each index file NAME.NDX
// whole into NAME.NTM beside it, flush it to disk, rename it over NAME.NDX and
// then flush the folder, so that the new index is what the folder names after a
// power cut as well.
//
// A station killed before the renames are done leaves .NTM files behind. The
// next start erases them (erase_index_work_files), and only where no station can
// be writing them: the builds write a table's work files while they hold the
// table's file lock (option 1) or the table open exclusively (option 2), so a
// start erases the work files of a table only under its file lock, taken with
// one try once the tables are open (a table some station holds keeps its work
// files until a later start finds it free).
#pragma once

#include <string>

#include "app/shell/session.hpp"

namespace app {

// The work file beside index file `index_path` (NAME.NDX -> NAME.NTM).
std::string index_work_file(const std::string& index_path);

// Erases the index work files of the open tables of kWorkAreas that a killed
// station left, each table's under its file lock (one try, let go at once).
// Nothing is thrown and nothing shown: a work file that stays is harmless (the
// next build writes it anew).
void erase_index_work_files(Session& s);

// Flushes the data folder to disk after renames into it (xb::sys::sync_folder).
// A file system that cannot flush a folder is taken as it is; another refusal
// (a failing disk) is shown as an error of the folder ("¡ ERROR EN <folder>:
// ... !", a key awaited) and the caller goes on: the renames are made, and
// nothing can undo them.
void sync_data_folder(Session& s);

}  // namespace app
