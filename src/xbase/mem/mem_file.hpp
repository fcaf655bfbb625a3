// Memory-variable files (the settings file RENMEMOR.MEM and its template
// RENMEMOR.RES): a run of 32-byte record headers, each followed by its value,
// closed by one byte 1A. docs/formats/mem.md describes the layout byte by byte.
//
// Errors are thrown as xb::MemError (mem_vars.hpp). A file that cannot be read
// is refused as a whole, with the record and the byte at fault in the message;
// a failed write leaves the previous file untouched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "xbase/mem/mem_vars.hpp"

namespace xb {

// Numbers are read back with at most this many decimals, and written with at
// most this many in the decimals byte.
inline constexpr int kMemMaxDecimals = 9;
// Numbers of this magnitude or more are neither written nor read.
inline constexpr double kMemMaxNumber = 1e18;
// Larger files are refused unread.
inline constexpr std::size_t kMemMaxFileSize = 16u << 20;

// The bytes of a memory-variable file holding `vars`, in their order, closed by 1A.
// Throws MemError for a value the format cannot hold: a text longer than 65534
// bytes, a number of kMemMaxNumber or more.
std::string encode_mem(const MemVars& vars);

// The variables of a memory-variable file whose names begin with `name_prefix`
// ("" for all). Every record is checked against the size of `bytes`; records
// of other names are checked for their layout only and skipped. A missing final
// 1A is accepted and bytes after the 1A are ignored. A later record of a name
// overwrites an earlier one. Throws MemError for a file that cannot be read:
// a record cut off, a name that is not 1-10 upper-case characters, digits or
// "_", a type byte other than C3/CE/C4/CC, a text without its closing zero,
// a number not finite or of kMemMaxNumber or more, a date that is not a whole
// day number from 0 to 5373484 (31-12-9999). Day numbers before the year 1 read
// as the empty date.
MemVars decode_mem(std::string_view bytes, std::string_view name_prefix);

// decode_mem of a file's bytes. Throws MemError when the file cannot be opened
// or read, is larger than kMemMaxFileSize, or does not decode.
MemVars read_mem_file(const std::filesystem::path& path, std::string_view name_prefix);

// Replaces the file at `path` with encode_mem(vars): the bytes go to a new file
// in the same directory, are flushed to disk, and that file is renamed over
// `path`, so that a crash leaves either the old file or the new one, never a
// part. The file keeps the permissions of the one it replaces. No lock is taken.
// Throws MemError (the old file untouched) when a value cannot be encoded or the
// file cannot be written.
void write_mem_file(const std::filesystem::path& path, const MemVars& vars);

// Whether the file named `entry` is one of the new files that write_mem_file
// makes beside the file named `file` (its name, ".tmp", a process number, "-"
// and a counter): a write stopped before its rename leaves it behind.
bool unfinished_mem_write(std::string_view entry, std::string_view file);

// write_mem_file of the variables whose names match `pattern` ("MMEM*").
void save_mem_file(const std::filesystem::path& path, const MemVars& vars,
                   std::string_view pattern);

}  // namespace xb
