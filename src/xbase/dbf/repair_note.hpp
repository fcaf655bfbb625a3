// What the runtime found wrong with a file and what it did about it, one note
// per finding: the repairs made when a table and its indexes are opened (and the
// few made while they are in use), and the warnings about what it could not or
// would not repair. A table keeps the notes of its own file (Table::notes()); a
// work area adds those of its indexes and of the crash repair, and hands them
// all to the log of its work areas (workarea/repair_log.hpp), from which the
// program takes them to tell the user.
#pragma once

#include <cstdint>
#include <string>

namespace xb {

enum class RepairKind {
  // The table file (Table::open, and an append that found the same).
  count_raised,   // the header counted fewer records than the file holds: the count is now `number`
  fragment_cut,   // `number` bytes of an unfinished record after the last one: cut off, the 1A restored
  file_short,     // warning: the header counts more records than the file holds; its `number` whole
                  // records are read and appending is refused (nothing is cut or written)
  bytes_ignored,  // warning, a table read only: `number` bytes after its records, ignored and kept
  read_only,      // warning: the file could only be opened for reading
  // The work area: what a station that ended without closing the table left, and the indexes.
  record_put_back,    // record `number`, left written halfway: its earlier bytes put back
  record_left_torn,   // warning: the same, left as found (another station holds its lock)
  record_taken_back,  // record `number`, appended and never written: taken back from the table
  record_deleted,     // the same with other records after it: marked deleted
  orders_rebuilt,     // the table's index files rebuilt from it (what they held may be half done)
  index_rebuilt,      // the index file (`file`) was damaged, held another key, named records
                      // a cut took from its table (file_short) or missed some of its last
                      // records (the table put back from a copy): built anew
  no_journal,         // warning: the table runs without its journal of stations (no crash repair)
  journal_cleared,    // the journal (`file`) held `number` slots' bytes that were no slot: the
                      // table's index files rebuilt from it and those bytes cleared
};

struct RepairNote {
  std::string file;  // the file's path
  RepairKind kind = RepairKind::count_raised;
  std::uint64_t number = 0;  // records, bytes or a record number, as the kind says
  std::string detail;        // the runtime's own words, for the terminal and the tests

  // The same finding: the detail's words are not compared.
  bool same_as(const RepairNote& o) const { return file == o.file && kind == o.kind && number == o.number; }
};

}  // namespace xb
