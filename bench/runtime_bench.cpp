// Benchmarks of the data runtime on the synthetic office (see office.hpp). Each
// benchmark runs one pass per iteration; scripts/bench.sh repeats them and runs
// each in its own process so that its peak memory is its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "office.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/num/format.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace {

constexpr std::array<const char*, 8> kSeekSections = {"A ", "B ", "C1", "D1", "F2", "J4", "M4", "OD"};

void report_memory(benchmark::State& state, std::uint32_t records) {
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

// The three item indexes built anew in one pass over the table.
void BM_BuildItemIndexes(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  xb::WorkArea area;
  area.use(bench::item_table(dir), "RENTA15", xb::OpenMode::shared, bench::item_orders(dir));
  for (auto _ : state) area.reindex();
  report_memory(state, records);
}
BENCHMARK(BM_BuildItemIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 seeks of family + person + section in order 1, reading the record found.
void BM_RandomSeeks(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.use(bench::item_table(dir), "RENTA15", xb::OpenMode::shared, bench::item_orders(dir));
  xb::WorkArea& area = areas.current();
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  for (int i = 0; i < 100'000; ++i)
    keys.push_back(xb::str(1 + static_cast<int>(rng() % 998), 3) + xb::str(static_cast<int>(rng() % 4), 1) +
                   kSeekSections[rng() % kSeekSections.size()]);
  std::int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& k : keys) {
      if (area.seek(k)) {
        ++found;
        benchmark::DoNotOptimize(area.raw("TEXTO"));
        benchmark::DoNotOptimize(area.number("VALOR1"));
      }
    }
  }
  state.counters["found"] = static_cast<double>(found);
  report_memory(state, records);
}
BENCHMARK(BM_RandomSeeks)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 appends to a copy of the office's table, opened shared with its three
// indexes; each takes the append lock and the new record's lock, fills the item's
// fields and unlocks. The copy grows by 100,000 records at each repetition.
void BM_SharedAppends(benchmark::State& state) {
  const std::string dir = bench::bench_dir();
  bench::ensure_office(dir);
  const std::string copy = dir + "/append-copy";
  std::filesystem::remove_all(copy);
  std::filesystem::create_directories(copy);
  xb::copy_file(bench::item_table(dir), bench::item_table(copy));
  for (std::size_t i = 0; i < 3; ++i) xb::copy_file(bench::item_orders(dir)[i].path, bench::item_orders(copy)[i].path);
  xb::WorkArea area;
  area.use(bench::item_table(copy), "RENTA15", xb::OpenMode::shared, bench::item_orders(copy));
  std::mt19937 rng(11);
  for (auto _ : state) {
    for (int i = 0; i < 100'000; ++i) {
      while (!area.append_blank()) {
      }
      area.set_number("RENTANUM", 1 + static_cast<int>(rng() % 998));
      area.set_number("DECLANUM", static_cast<int>(rng() % 4));
      area.set_text("APARTADO", kSeekSections[rng() % kSeekSections.size()]);
      area.set_number("ELEMENTO", 1 + i % 998);
      area.set_text("TEXTO", "PAGADOR DE PRUEBA SA");
      area.set_number("VALOR1", xb::Decimal::from_parts(static_cast<long long>(rng() % 100'000'000), 2));
      area.unlock_all();
    }
  }
  report_memory(state, area.record_count());
  area.close();
  std::filesystem::remove_all(copy);
}
BENCHMARK(BM_SharedAppends)->Unit(benchmark::kMillisecond)->Iterations(1);

// A skip through every key of order 1, deleted records hidden, as the program
// walks: each step taking the index lock, or (held) under one read hold.
void skip_whole_index(benchmark::State& state, bool held) {
  const std::string dir = bench::bench_dir();
  const std::uint32_t records = bench::ensure_office(dir);
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.use(bench::item_table(dir), "RENTA15", xb::OpenMode::shared, bench::item_orders(dir));
  xb::WorkArea& area = areas.current();
  std::uint32_t seen = 0;
  for (auto _ : state) {
    seen = 0;
    std::optional<xb::WorkArea::ReadHold> hold;
    if (held) hold.emplace(area.hold_read());
    for (area.go_top(); !area.eof(); area.skip()) ++seen;
  }
  state.counters["keys"] = static_cast<double>(seen);
  report_memory(state, records);
}
void BM_SkipWholeIndex(benchmark::State& state) { skip_whole_index(state, false); }
void BM_SkipWholeIndexHeld(benchmark::State& state) { skip_whole_index(state, true); }
BENCHMARK(BM_SkipWholeIndex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SkipWholeIndexHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
