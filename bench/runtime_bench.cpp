// Benchmarks of the data runtime on the synthetic office (see office.hpp). Each
// benchmark runs one pass per iteration; scripts/bench.sh repeats them and runs
// each in its own process so that its peak memory is its own. The work itself
// lives in item_ops.hpp, shared with the side-by-side mode (side_by_side.cpp).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "item_ops.hpp"
#include "office.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace {

void report_memory(benchmark::State& state, std::uint32_t records) {
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

// The three item indexes built anew in one pass over the table.
void BM_BuildItemIndexes(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  xb::WorkArea area;
  area.use(bench::item_table(dir), bench::kItemAlias, xb::OpenMode::shared, bench::item_orders(dir));
  for (auto _ : state) area.reindex();
  report_memory(state, records);
}
BENCHMARK(BM_BuildItemIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000 opens of the office's item table, shared, with its three indexes, each
// closed again: what a station does with its tables at every start. The indexes
// are whole, so each open only asks them for the entries of the last record.
void BM_OpenItemTable(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  const std::vector<xb::OrderSpec> orders = bench::item_orders(dir);
  std::size_t rebuilt = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      xb::WorkArea area;
      area.use(bench::item_table(dir), bench::kItemAlias, xb::OpenMode::shared, orders);
      rebuilt += area.rebuilt().size();
    }
  }
  state.counters["rebuilt"] = static_cast<double>(rebuilt);
  report_memory(state, records);
}
BENCHMARK(BM_OpenItemTable)->Unit(benchmark::kMillisecond);

// 100,000 seeks of family + person + section in order 1, reading the record found.
void BM_RandomSeeks(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.use(bench::item_table(dir), bench::kItemAlias, xb::OpenMode::shared, bench::item_orders(dir));
  const std::vector<std::string> keys = bench::seek_keys();
  std::int64_t found = 0;
  for (auto _ : state) found = bench::seek_and_read(areas.current(), keys);
  state.counters["found"] = static_cast<double>(found);
  report_memory(state, records);
}
BENCHMARK(BM_RandomSeeks)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 appends to a copy of the office's table (a fresh copy at each
// repetition), opened shared with its three indexes; each takes the append lock
// and the new record's lock, fills the item's fields and unlocks.
void BM_SharedAppends(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  bench::ensure_office(dir);
  const bench::TableCopy copy(dir);
  xb::WorkArea area;
  area.use(bench::item_table(copy.dir()), bench::kItemAlias, xb::OpenMode::shared, bench::item_orders(copy.dir()));
  bench::ItemAppender appender;
  for (auto _ : state) appender.append(area, 100'000);
  report_memory(state, area.record_count());
  area.close();
}
BENCHMARK(BM_SharedAppends)->Unit(benchmark::kMillisecond)->Iterations(1);

// A skip through every key of order 1, deleted records hidden, as the program
// walks: each step reading VALOR1 of its record and taking the index lock, or
// (held) under one read hold.
void skip_whole_index(benchmark::State& state, bool held) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.use(bench::item_table(dir), bench::kItemAlias, xb::OpenMode::shared, bench::item_orders(dir));
  std::uint32_t seen = 0;
  for (auto _ : state) seen = bench::walk_order(areas.current(), held);
  state.counters["keys"] = static_cast<double>(seen);
  report_memory(state, records);
}
void BM_SkipWholeIndex(benchmark::State& state) { skip_whole_index(state, false); }
void BM_SkipWholeIndexHeld(benchmark::State& state) { skip_whole_index(state, true); }
BENCHMARK(BM_SkipWholeIndex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SkipWholeIndexHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
