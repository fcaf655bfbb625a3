// A synthetic office for the benchmarks: an item table of realistic records
// (about 700 bytes each: the key fields, a 70-character text and 47 amounts)
// spread over the families of the office, written once into a data directory and
// reused by later runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/workarea/work_area.hpp"

namespace bench {

struct OfficeSize {
  int families = 10'000;
  std::uint32_t items = 1'000'000;
};

// The item table's file and its three orders in `dir`.
std::string item_table(const std::string& dir);
std::vector<xb::OrderSpec> item_orders(const std::string& dir);

// Makes sure `dir` holds the office's item table (generating it when missing or
// of another size) and its three index files. Returns the number of records.
std::uint32_t ensure_office(const std::string& dir, const OfficeSize& size = {});

// The benchmarks' data directory: $QUIRMEDA_BENCH_DIR, else a folder in /tmp.
std::string bench_dir();

// Peak resident memory of this process so far, in MB.
double peak_rss_mb();

}  // namespace bench
