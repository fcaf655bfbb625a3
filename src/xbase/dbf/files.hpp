// File helpers for the data directory: names looked up without regard to case,
// existence, erase, rename, copy.
//
// The program spells every file name in upper case, but data copied from other
// systems may differ in case. Every helper here (and Table::open/create) looks a
// name up letter-case-blind (ASCII letters), preferring the exact spelling, so that
// no second file differing only in case is ever created.
//
// Errors throw DbfError (io); a missing source is not an error: the helper does
// nothing and returns false.
#pragma once

#include <string>
#include <string_view>

namespace xb {

// The name of the entry of `dir` equal to `name` without regard to case (the exact
// spelling first); "" when there is none or `dir` cannot be read.
std::string find_name_nocase(const std::string& dir, std::string_view name);

// `path` as it exists on disk: each component that does not exist as spelled is
// replaced by an entry of its folder that differs only in case. Components with no
// such entry (a file still to be created) are kept as given.
std::string resolve_path(const std::string& path);

// True when the file exists (in any case of its name); a link counts by what
// it names.
bool file_exists(const std::string& path);

// Erases the file; false when there was none.
bool erase_file(const std::string& path);

// Renames `from` to `to`, replacing an existing `to` (in any case of its name) in
// one step: `to` names the old file or the new one at every moment. False, and
// nothing changed, when `from` does not exist.
bool rename_file(const std::string& from, const std::string& to);

// Copies the bytes of `from` onto `to` (replacing it). False when `from` does not exist.
bool copy_file(const std::string& from, const std::string& to);

// Whether the file open on `fd` is the one `path` names now (not renamed over
// or erased meanwhile by another station).
bool names_file(const std::string& path, int fd);

// ---- Temporaries ---------------------------------------------------------------
// A file replaced in one step is written whole beside its target under a name
// of its own, ".~" + the target's name + "." + the process number + "." + a
// count, then renamed (or linked) into place. Its writer holds it locked (flock)
// from its creation, so that no other writer takes it for abandoned; the next
// writer of the same target removes the temporaries that no writer holds (a
// writer killed before its rename left them).

// Whether `entry` (a name in a folder) is a temporary of the target `name`.
bool is_temporary_of(std::string_view entry, std::string_view name);

// A new temporary of the target `path`, in its folder: created exclusively,
// open for reading and writing, locked. `fd` is -1, with errno set, when the
// folder refuses it (ENOENT or ENOTDIR: the folder does not exist).
struct Temporary {
  int fd = -1;
  std::string path;
};
Temporary create_temporary(const std::string& path);

// Removes the temporaries of the target `name` in `folder` ("" the current
// one) that no writer holds: each under its lock, taken with one try, and only
// while its name still names the file locked. Nothing is thrown: a temporary
// that stays is removed next time.
void remove_abandoned_temporaries(const std::string& folder, std::string_view name) noexcept;

}  // namespace xb
