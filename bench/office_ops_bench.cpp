// The office's whole-table operations against the reading of the tables each
// one walks, on the synthetic office of calc_office.hpp (998 families,
// 1,000,000 items) with a last year of the same size: its LISTA15 and RENTA15
// copied as LISTA14.DBF and RENTA14.DBF into the folder ANT14 of a drive root.
//
// The operations run as the program runs them, on one station (a Session on a
// scripted console) that is typed the keys each prompt asks for:
//   5.1 the index rebuild (ENTRAMAN, MOPCION "1": "+" at the question), under
//       the whole-table locks of the maintenance options;
//   5.2 the year transfer (ENTRAMAN, MOPCION "2": the folder ANT14 proposed,
//       Enter, "+" at the question): last year's families and the items carried
//       over written as the office's new tables, their indexes built anew;
//   4.6 the total list (ENTRALIS, MOPCION "6": both limits kept, order by
//       number, Enter at the question) written to LISTOTAL.TXT, the viewer
//       (/bin/true) run for it;
//   the statistics of one member (ENTESTAD: member "1", the four pages, "-"):
//       the first call of the program's run, which builds the three indexes of
//       last year's items in a folder of its own, and a second call, which
//       finds them built.
//
// The read pass of each, the tables the operation walks, read once:
//   5.1: every record of each indexed table (RENTEXTO, RENTA15, LISTA15) in
//        record order, its bytes touched, under the same whole-table locks;
//   5.2: every record of LISTA14 and RENTA14 in record order, with the fields
//        that decide which items are carried over (CLAVE, APARTADO, VALOR);
//   4.6: the family table walked in order 1 from the top, the fields of a list
//        line read (RENTANUM, DECLANUM, DECLANOM and the states and class);
//   statistics, first call: every record of RENTA14 in record order, then the
//        member's items in RENTA15 (a seek of family and person in order 1 and
//        a skip through them, every amount read as a number and the texts);
//   statistics, second call: last year's items opened in area 6 as the
//        statistics open them (their indexes found), the member's items of
//        both years walked as above, area 6 closed.
// The member's items are those of person 1 and, where the spouse files, the
// couple's common items (person 0).
//
// The operations write: everything runs on a working copy of the office
// ("office-ops/DATOS" in the benchmarks' data directory, the drive root being
// "office-ops"), made again when it is missing or was changed by a year
// transfer; the transfer gets a fresh copy before each repetition, made
// before the clock starts.
//
// BM_<operation>Read times the read pass alone; BM_<operation> runs the read
// pass and then the operation in each iteration and gives read_s, op_s (per
// iteration) and their ratio op_s / read_s (scripts/bench_office_ops.sh,
// docs/benchmarks.md). BM_TotalListViewer times the part of the list that is
// the viewer: /bin/true started for the list's file and waited for.
//
// Besides Google Benchmark's flags: --maps auto|always|never, as in
// calc_bench.cpp.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/lists/list_stats_last_year.hpp"
#include "app/lists/lists.hpp"
#include "app/maint/maintenance.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "calc_office.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "office.hpp"
#include "platform/text_viewer.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/sys/mapped_window.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kLastYearFolder = "ANT14";
constexpr std::string_view kSizeTag = "CALCOFFICE.SIZE";
constexpr long kDefaultFamily = 500;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string file_text(const fs::path& p) {
  std::stringstream text;
  text << std::ifstream(p, std::ios::binary).rdbuf();
  return text.str();
}

// ---- The working office and last year's folder ---------------------------------------

struct OfficePaths {
  fs::path source;     // the calculation office, never written here
  fs::path root;       // the drive root
  fs::path data;       // the office worked on
  fs::path last_year;  // ANT14 on the drive root
};

OfficePaths office_paths() {
  OfficePaths p;
  p.source = bench::calc_office_dir();
  p.root = fs::path(bench::bench_dir()) / "office-ops";
  p.data = p.root / "DATOS";
  p.last_year = p.root / std::string(kLastYearFolder);
  return p;
}

// The working copy made anew from the calculation office: every file of it,
// its size tag last (a copy without the tag is made again).
void copy_office(const OfficePaths& p) {
  fs::remove_all(p.data);
  fs::create_directories(p.data);
  for (const fs::directory_entry& e : fs::directory_iterator(p.source)) {
    if (!e.is_regular_file() || e.path().filename() == kSizeTag) continue;
    fs::copy_file(e.path(), p.data / e.path().filename());
  }
  fs::copy_file(p.source / std::string(kSizeTag), p.data / std::string(kSizeTag));
  ::sync();  // written out before any clock starts
}

// Makes sure of the calculation office, of a working copy of it (made again
// when `fresh` or when it is not the copy of the office as it is) and of last
// year's tables in ANT14.
OfficePaths ensure_offices(bool fresh) {
  const OfficePaths p = office_paths();
  bench::ensure_calc_office(p.source.string(), bench::calc_office_size_from_env());
  const std::string tag = file_text(p.source / std::string(kSizeTag));
  if (fresh || file_text(p.data / std::string(kSizeTag)) != tag) copy_office(p);
  const fs::path last_tag = p.last_year / std::string(kSizeTag);
  if (file_text(last_tag) != tag) {
    fs::remove_all(p.last_year);
    fs::create_directories(p.last_year);
    fs::copy_file(p.source / "LISTA15.DBF", p.last_year / "LISTA14.DBF");
    fs::copy_file(p.source / "RENTA15.DBF", p.last_year / "RENTA14.DBF");
    fs::copy_file(p.source / std::string(kSizeTag), last_tag);
    ::sync();
  }
  return p;
}

// ---- A station on the working office ----------------------------------------------

// The family of the statistics: $QUIRMEDA_STATS_FAMILY, else 500.
long stats_family_number() {
  const char* v = std::getenv("QUIRMEDA_STATS_FAMILY");
  if (v == nullptr || *v == '\0') return kDefaultFamily;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < 1 || n > 998)
    throw std::invalid_argument(std::string("QUIRMEDA_STATS_FAMILY=\"") + v + "\": give a number from 1 to 998");
  return n;
}

// A program started on the working office as far as the main frame: the
// tables open, the family table current, last year's folder ANT14, every field
// waiting for Enter, print runs to a text file shown by /bin/true.
struct Station {
  con::ScriptedBackend backend;
  con::Console console{backend};
  app::Session s;

  explicit Station(const OfficePaths& p) : s(console, p.data) {
    s.unidad = p.root;
    s.MMEMDIRANT = std::string(kLastYearFolder);
    s.MMEMCONFIR = "+";
    s.editor.set_confirm(true);
    s.MMEMIMPWIN = "+";
    s.MMEMIMPRE = "+";
    s.MMEMDIRWIN = "/bin/true";
    s.MLONG = 72;
    const app::OpenResult opened = app::open_tables(s);
    if (!opened.ok)
      throw std::runtime_error("the office does not open: " + xb::cp850::to_utf8(opened.message) + " (" +
                               opened.detail + ")");
    app::draw_main_frame(s);
    s.areas.select(app::kAreaLista);
  }
  ~Station() { s.areas.close_all(); }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Runs `body` with `keys` typed; every key must be used and no other key
  // waited for (a message the operation stops at ends the benchmark).
  void run(std::string_view keys, const std::function<void()>& body) {
    backend.type(keys);
    try {
      body();
    } catch (const con::ScriptEnded&) {
      throw std::runtime_error("the operation waited for a key not typed, at \"" +
                               xb::cp850::to_utf8(console.screen().row_text(23)) + "\"");
    }
    if (!backend.finished())
      throw std::runtime_error(std::to_string(backend.keys_left()) + " keys left, at \"" +
                               xb::cp850::to_utf8(console.screen().row_text(23)) + "\"");
  }
};

// Sets up what a benchmark needs; on a failure skips it with the reason.
template <typename Make>
auto attempt(benchmark::State& state, Make make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

std::unique_ptr<Station> station_on_copy(benchmark::State& state) {
  return attempt(state, [] { return std::make_unique<Station>(ensure_offices(false)); });
}

// ---- Reading ----------------------------------------------------------------------------

// Every record of the area's table in record order, its bytes touched.
std::uint64_t read_in_record_order(xb::WorkArea& a) {
  const std::uint32_t count = a.record_count();
  for (std::uint32_t r = 1; r <= count; ++r) {
    a.go_to(r);
    benchmark::DoNotOptimize(a.table().record_bytes().data());
  }
  return count;
}

// 5.1: the indexed tables, each once, under the maintenance locks.
std::uint64_t read_indexed_tables(app::Session& s) {
  if (!app::maint::lock_tables(s)) throw std::runtime_error("the tables could not be locked");
  std::uint64_t records = 0;
  for (const app::WorkAreaSpec& w : app::kWorkAreas) {
    xb::WorkArea& a = s.areas.area(w.area);
    if (!w.indexes[0].empty() && a.is_open()) records += read_in_record_order(a);
  }
  app::UNLOCK_ALL(s);
  s.areas.select(app::kAreaLista);
  return records;
}

// 5.2: last year's tables in record order, with what decides the carry-over.
struct LastYearRead {
  std::uint64_t records = 0;
  std::uint64_t carried = 0;  // items the transfer carries over
};
LastYearRead read_last_year(const OfficePaths& p) {
  LastYearRead r;
  {
    xb::Table t = xb::Table::open((p.last_year / "LISTA14.DBF").string(), xb::OpenMode::exclusive);
    const int family = t.field_number("RENTANUM");
    const std::uint32_t count = t.record_count();
    for (std::uint32_t n = 1; n <= count; ++n) {
      t.go_to(n);
      benchmark::DoNotOptimize(t.number(family));
    }
    r.records += count;
    t.close();
  }
  xb::Table t = xb::Table::open((p.last_year / "RENTA14.DBF").string(), xb::OpenMode::exclusive);
  const int clave = t.field_number("CLAVE");
  const int apartado = t.field_number("APARTADO");
  const int valor = t.field_number("VALOR");
  const std::uint32_t count = t.record_count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    t.go_to(n);
    const std::string_view code = t.raw(clave);
    const bool wealth = std::string_view("  FAFB").find(code) == std::string_view::npos && !t.number(valor).is_zero();
    if (wealth || code == "BA" || t.raw(apartado) == "B ") ++r.carried;
  }
  r.records += count;
  t.close();
  return r;
}

// 4.6: the family table from the top in order 1, the fields of a list line.
std::uint64_t read_families(app::Session& s) {
  s.areas.select(app::kAreaLista);
  xb::WorkArea& a = s.areas.current();
  std::uint64_t n = 0;
  for (a.go_top(); !a.eof(); a.skip(1)) {
    benchmark::DoNotOptimize(a.number("RENTANUM"));
    benchmark::DoNotOptimize(a.number("DECLANUM"));
    for (const char* field : {"DECLANOM", "ELEDECLAR", "PATIMPRES", "RENIMPRES", "TIPDECLAR", "PATOBLIG"})
      benchmark::DoNotOptimize(a.text(field));
    ++n;
  }
  return n;
}

// The member of the statistics: the family current as the family menu leaves
// it, and the prefixes of order 1 of its items (person 1, and person 0 where
// the spouse files).
struct Member {
  bench::OfficeFamily family;
  std::string name;
  std::vector<std::string> prefixes;
};

Member stats_member(app::Session& s) {
  const long number = stats_family_number();
  xb::WorkArea& lista = s.areas.area(app::kAreaLista);
  for (const bench::OfficeFamily& f : bench::office_families(lista)) {
    if (f.number != number) continue;
    Member m{f, {}, {}};
    lista.go_to(static_cast<std::uint32_t>(f.record));
    m.name = lista.text("DECLANOM");
    char prefix[8];
    if (f.persons.starts_with('0')) {
      std::snprintf(prefix, sizeof prefix, "%3ld0", number);
      m.prefixes.emplace_back(prefix);
    }
    std::snprintf(prefix, sizeof prefix, "%3ld1", number);
    m.prefixes.emplace_back(prefix);
    return m;
  }
  throw std::runtime_error("the office has no family " + std::to_string(number));
}

void make_current(app::Session& s, const Member& m) {
  s.MNUMERO = m.family.number;
  s.MREGISLIS = m.family.record;
  s.MMENUDECLA = m.family.persons;
  s.MNOMBRE = m.name;
  s.areas.select(app::kAreaLista);
}

// The member's items in `area` (order 1): every amount as a number, the texts.
std::uint64_t read_member_items(xb::WorkArea& a, const Member& m) {
  std::array<int, 46> valores{};
  for (int n = 1; n <= 45; ++n) valores[static_cast<std::size_t>(n)] = a.field_number("VALOR" + std::to_string(n));
  const int valor = a.field_number("VALOR");
  const int texto = a.field_number("TEXTO");
  const int apartado = a.field_number("APARTADO");
  const int clave = a.field_number("CLAVE");
  std::uint64_t items = 0;
  for (const std::string& prefix : m.prefixes) {
    a.seek(prefix);
    for (; !a.eof() && a.key().starts_with(prefix); a.skip(1)) {
      for (int n = 1; n <= 45; ++n) benchmark::DoNotOptimize(a.number(valores[static_cast<std::size_t>(n)]));
      benchmark::DoNotOptimize(a.number(valor));
      benchmark::DoNotOptimize(a.raw(texto).data());
      benchmark::DoNotOptimize(a.raw(apartado).data());
      benchmark::DoNotOptimize(a.raw(clave).data());
      ++items;
    }
  }
  return items;
}

// Statistics, first call: the whole of last year's table in record order, then
// the member's items of this year.
std::uint64_t read_stats_first(app::Session& s, const OfficePaths& p, const Member& m) {
  xb::Table t = xb::Table::open((p.last_year / "RENTA14.DBF").string(), xb::OpenMode::shared);
  const std::uint32_t count = t.record_count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    t.go_to(n);
    benchmark::DoNotOptimize(t.record_bytes().data());
  }
  t.close();
  return count + read_member_items(s.areas.area(app::kAreaRenta), m);
}

// Statistics, second call: last year's items opened as the statistics open
// them, the member's items of both years, area 6 closed.
std::uint64_t read_stats_again(app::Session& s, const Member& m) {
  const app::lists::LastYearItems last = app::lists::open_last_year_items(s);
  if (last.state != app::lists::LastYearState::open)
    throw std::runtime_error("last year's items do not open: " + xb::cp850::to_utf8(last.message));
  const std::uint64_t items = read_member_items(s.areas.area(app::lists::kAreaLastYear), m) +
                              read_member_items(s.areas.area(app::kAreaRenta), m);
  app::lists::close_last_year_items(s);
  s.areas.select(app::kAreaLista);
  return items;
}

// ---- The operations -----------------------------------------------------------------------

void index_rebuild(Station& st) {
  st.s.MOPCION = "1";
  st.run("+", [&st] { app::maint::ENTRAMAN(st.s); });
}

void year_transfer(Station& st) {
  st.s.MOPCION = "2";
  st.run("{Enter}+", [&st] { app::maint::ENTRAMAN(st.s); });
}

void total_list(Station& st) {
  st.s.MOPCION = "6";
  st.run("{Enter}{Enter}-{Enter}{Enter}", [&st] { app::lists::ENTRALIS(st.s); });
}

void statistics(Station& st, const Member& m) {
  make_current(st.s, m);
  st.run("1{Enter}{Enter}{Enter}{Enter}-", [&st] { app::lists::ENTESTAD(st.s); });
}

// The next call of the statistics is a first call of the program's run: last
// year's table looks changed (its modification time), so its indexes are built
// again.
void forget_last_year_indexes(const OfficePaths& p) {
  fs::last_write_time(p.last_year / "RENTA14.DBF", fs::file_time_type::clock::now());
}

// ---- Reporting -------------------------------------------------------------------------------

// read_s, op_s and their ratio, per iteration.
void report_pair(benchmark::State& state, double read_s, double op_s) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["read_s"] = read_s / iterations;
  state.counters["op_s"] = op_s / iterations;
  state.counters["ratio"] = op_s / read_s;
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

// Times `read` and then `op` in each iteration.
template <typename Read, typename Op>
void run_pair(benchmark::State& state, Read read, Op op) {
  double read_s = 0, op_s = 0;
  try {
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      read();
      read_s += seconds_since(start);
      const Clock::time_point middle = Clock::now();
      op();
      op_s += seconds_since(middle);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  report_pair(state, read_s, op_s);
}

template <typename Read>
void run_read(benchmark::State& state, Read read) {
  std::uint64_t records = 0;
  try {
    for (auto _ : state) records = read();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["records_read"] = static_cast<double>(records);
}

// ---- 5.1 the index rebuild ---------------------------------------------------------------

void BM_IndexRebuildRead(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  read_indexed_tables(st->s);  // warm-up
  run_read(state, [&st] { return read_indexed_tables(st->s); });
}
BENCHMARK(BM_IndexRebuildRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IndexRebuild(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  std::uint64_t records = 0;
  run_pair(
      state, [&] { records = read_indexed_tables(st->s); }, [&] { index_rebuild(*st); });
  state.counters["records_read"] = static_cast<double>(records);
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- 5.2 the year transfer ------------------------------------------------------------------

void BM_YearTransferRead(benchmark::State& state) {
  const auto paths = attempt(state, [] { return std::make_unique<OfficePaths>(ensure_offices(false)); });
  if (!paths) return;
  read_last_year(*paths);  // warm-up
  LastYearRead r;
  run_read(state, [&] {
    r = read_last_year(*paths);
    return r.records;
  });
  state.counters["items_carried"] = static_cast<double>(r.carried);
}
BENCHMARK(BM_YearTransferRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// A fresh working copy and a station on it before each iteration (the clock
// stopped), then the read pass and the transfer. The copy is marked changed
// before the transfer, so that the next benchmark copies the office again.
void BM_YearTransfer(benchmark::State& state) {
  const auto paths = attempt(state, [] { return std::make_unique<OfficePaths>(ensure_offices(false)); });
  if (!paths) return;
  double read_s = 0, op_s = 0;
  std::uint32_t families = 0, items = 0;
  try {
    read_last_year(*paths);  // warm-up
    for (auto _ : state) {
      state.PauseTiming();
      ensure_offices(true);
      auto st = std::make_unique<Station>(*paths);
      fs::remove(paths->data / std::string(kSizeTag));
      state.ResumeTiming();
      const Clock::time_point start = Clock::now();
      read_last_year(*paths);
      read_s += seconds_since(start);
      const Clock::time_point middle = Clock::now();
      year_transfer(*st);
      op_s += seconds_since(middle);
      state.PauseTiming();
      families = st->s.areas.area(app::kAreaLista).record_count();
      items = st->s.areas.area(app::kAreaRenta).record_count();
      st.reset();
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  report_pair(state, read_s, op_s);
  state.counters["families_now"] = families;
  state.counters["items_now"] = items;
}
BENCHMARK(BM_YearTransfer)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- 4.6 the total list -----------------------------------------------------------------------

void BM_TotalListRead(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  read_families(st->s);  // warm-up
  run_read(state, [&st] { return read_families(st->s); });
}
BENCHMARK(BM_TotalListRead)->Unit(benchmark::kMillisecond);

void BM_TotalList(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  std::uint64_t records = 0;
  run_pair(
      state, [&] { records = read_families(st->s); }, [&] { total_list(*st); });
  const std::string text = file_text(st->s.file("LISTOTAL.TXT"));
  state.counters["records_read"] = static_cast<double>(records);
  state.counters["list_lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_TotalList)->Unit(benchmark::kMillisecond);

// What of the list is the viewer: /bin/true started for the list's file and
// waited for, as the end of a print run to the text file does it.
void BM_TotalListViewer(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  try {
    total_list(*st);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const std::string file = st->s.file("LISTOTAL.TXT").string();
  for (auto _ : state) plat::show_in_viewer(st->s.MMEMDIRWIN, file);
}
BENCHMARK(BM_TotalListViewer)->Unit(benchmark::kMillisecond);

// ---- The statistics of one member ---------------------------------------------------------

void BM_StatisticsFirstRead(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  const OfficePaths p = office_paths();
  const Member m = stats_member(st->s);
  read_stats_first(st->s, p, m);  // warm-up
  run_read(state, [&] { return read_stats_first(st->s, p, m); });
}
BENCHMARK(BM_StatisticsFirstRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StatisticsFirst(benchmark::State& state) {
  const std::unique_ptr<Station> st = station_on_copy(state);
  if (!st) return;
  const OfficePaths p = office_paths();
  std::unique_ptr<Member> m;
  try {
    m = std::make_unique<Member>(stats_member(st->s));
    read_stats_first(st->s, p, *m);  // warm-up
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  double read_s = 0, op_s = 0;
  try {
    for (auto _ : state) {
      state.PauseTiming();
      forget_last_year_indexes(p);
      state.ResumeTiming();
      const Clock::time_point start = Clock::now();
      read_stats_first(st->s, p, *m);
      read_s += seconds_since(start);
      const Clock::time_point middle = Clock::now();
      statistics(*st, *m);
      op_s += seconds_since(middle);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  report_pair(state, read_s, op_s);
  state.counters["family"] = static_cast<double>(m->family.number);
}
BENCHMARK(BM_StatisticsFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

// The statistics called once before the clock starts, so that every timed
// call is a second one.
struct StatsAgain {
  std::unique_ptr<Station> st;
  std::unique_ptr<Member> m;
};
StatsAgain stats_again(benchmark::State& state) {
  StatsAgain a;
  a.st = station_on_copy(state);
  if (!a.st) return {};
  try {
    a.m = std::make_unique<Member>(stats_member(a.st->s));
    statistics(*a.st, *a.m);
    read_stats_again(a.st->s, *a.m);  // warm-up
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return {};
  }
  return a;
}

void BM_StatisticsAgainRead(benchmark::State& state) {
  const StatsAgain a = stats_again(state);
  if (!a.st) return;
  run_read(state, [&] { return read_stats_again(a.st->s, *a.m); });
  state.counters["family"] = static_cast<double>(a.m->family.number);
}
BENCHMARK(BM_StatisticsAgainRead)->Unit(benchmark::kMillisecond);

void BM_StatisticsAgain(benchmark::State& state) {
  const StatsAgain a = stats_again(state);
  if (!a.st) return;
  std::uint64_t items = 0;
  run_pair(
      state, [&] { items = read_stats_again(a.st->s, *a.m); }, [&] { statistics(*a.st, *a.m); });
  state.counters["items_read"] = static_cast<double>(items);
  state.counters["family"] = static_cast<double>(a.m->family.number);
}
BENCHMARK(BM_StatisticsAgain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string maps = arg == "--maps" && i + 1 < argc ? argv[++i] : "";
    if (arg != "--maps") {
      std::fprintf(stderr, "%s: unknown argument \"%s\" (besides Google Benchmark's flags: --maps auto|always|never)\n",
                   argv[0], arg.c_str());
      return 2;
    }
    if (maps != "auto" && maps != "always" && maps != "never") {
      std::fprintf(stderr, "%s: --maps takes auto, always or never, not \"%s\"\n", argv[0], maps.c_str());
      return 2;
    }
    xb::sys::set_map_policy(maps == "auto"     ? xb::sys::MapPolicy::automatic
                            : maps == "always" ? xb::sys::MapPolicy::always
                                               : xb::sys::MapPolicy::never);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
