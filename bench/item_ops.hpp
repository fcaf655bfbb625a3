// The work the benchmarks time on the office's item table, in one place, so that
// the Google Benchmark runs (runtime_bench.cpp) and the side-by-side mode
// (side_by_side.cpp) seek the same keys, read the same fields, append the same
// records and walk the same way.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "xbase/workarea/work_area.hpp"

namespace bench {

// The item table's name in the work areas.
inline constexpr const char* kItemAlias = "RENTA15";

// The seek keys: family (001-998) + person (0-3) + one of eight income sections,
// the leading part of order 1's key. Always the same `count` keys.
std::vector<std::string> seek_keys(int count = 100'000);

// The sections the seek keys and the appended items use.
inline constexpr const char* kSeekSections[] = {"A ", "B ", "C1", "D1", "F2", "J4", "M4", "OD"};

// Seeks every key in the area's controlling order and, for each record found,
// reads its text and its first amount. Returns the number of keys found.
std::int64_t seek_and_read(xb::WorkArea& area, const std::vector<std::string>& keys);

// The fields an appended item gets (besides TEXTO, always "PAGADOR DE PRUEBA SA").
struct NewItem {
  int family;           // RENTANUM, 1-998
  int person;           // DECLANUM, 0-3
  const char* section;  // APARTADO
  int element;          // ELEMENTO, 1-998
  long long cents;      // VALOR1, in cents
};

// Appends items as a workstation does in shared mode: each append takes the
// append lock and the new record's lock, fills the item's key fields, its text and
// an amount, and unlocks (which writes the record and its keys in every order).
// The same seed gives the same records: next() gives the values, in the order
// append() uses them.
class ItemAppender {
 public:
  void append(xb::WorkArea& area, int count);
  // The values of the next item; `i` counts the items of one append() from 0.
  NewItem next(int i);

 private:
  std::mt19937 rng_{11};
};

// A copy of the office's item table and its three index files in `dir`/append-copy,
// made anew on construction and removed on destruction, for the appends.
class TableCopy {
 public:
  explicit TableCopy(const std::string& dir);
  ~TableCopy();
  TableCopy(const TableCopy&) = delete;
  TableCopy& operator=(const TableCopy&) = delete;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// What a walk reads of each record it steps on.
enum class StepReads {
  field,     // the first amount, VALOR1, as a number: as every walk of the program
             // reads a field of each record it steps on
  keys_only  // nothing but the key (and the deleted mark where deleted records are hidden)
};

// Walks every key of the area's controlling order from the top, as the program
// walks (deleted records hidden when the area hides them), reading at each step
// what `reads` says: in a shared open each step takes the index lock, or, when
// `held`, the whole walk runs under one read hold of the orders (an exclusive
// open takes no index locks). Returns the number of keys seen.
std::uint32_t walk_order(xb::WorkArea& area, bool held, StepReads reads = StepReads::field);

}  // namespace bench
