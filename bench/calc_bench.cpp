// The tax calculation of a whole office against the reading of its records, on
// the synthetic office of calc_office.hpp (998 families, 1,000,000 items),
// opened as the program opens it (app::open_tables: shared, deleted records
// hidden, order 1 of the item table controlling) in one Session.
//
// Two passes over every family, in family order:
//   read:      the family's records in LISTA15 (a seek of the family number and
//              a skip through its records, each record's bytes touched), then a
//              seek of the family number in RENTA15 and a skip through every
//              item of the family, reading every field the calculation could
//              read: VALOR1 .. VALOR45 and VALOR as numbers, TEXTO, APARTADO
//              and CLAVE;
//   calculate: the family's joint income-tax return (F_ZULCALRE, then
//              F_CALCUDED with the plan reductions as calculated) over the
//              persons of MMENUDECLA, and for each of those persons the wealth
//              tax (F_ZULCALPA, then F_PATINGRE), each call with MNUMERO,
//              MREGISLIS and MMENUDECLA naming the family, MCLADEC "O" and
//              MOBLDEC "-", as the preparation of the returns calls them.
// Before the clock starts, one read pass warms the page cache and the index
// pages, so that neither pass pays for the first reading from disk.
//
// BM_OfficeReadPass and BM_OfficeCalcPass time one pass each;
// BM_OfficePasses runs both in turn in one process and reports each one's time
// and their ratio (scripts/bench_calc.sh, docs/benchmarks.md). The counter
// item_visits is how many times the calculation pass reaches an item: the
// first income-tax calculation every income item of the return's persons, the
// liquidation those of the sections it reads again, the wealth tax every wealth
// item; the couple's common items once for the declarant and once for the
// spouse.
//
// BM_OfficePrepare times the preparation of the form-100 import files of the
// whole office against the read pass: every member's own return (a
// declaration per person who files, as the batch run prepares the separate
// returns of a finished office), each through the batch run's per-declaration
// driver (efile::IMPRCONT: the calculation, then the file written under a
// temporary name, renamed into place and listed in INTERREN). The files go to
// AEAT/100 of a drive-root folder beside the office, emptied before each pass,
// and the list INTERREN.DBF is removed before each pass (its first declaration
// creates it again), so that every pass does the same work.
//
// BM_SectionScope times what the income-tax entry does when a person's
// section is opened: the scope sought and summed, its items walked as the list
// shows them (sections A, C1 and OD of the declarant of every family).
//
// Besides Google Benchmark's flags: --maps auto|always|never, how the tables
// and indexes are read, as the program's setting MMEMMAPEO says (auto: through
// mappings where they serve on a local file system; never: read calls only,
// the path of a network folder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/efile/income_file.hpp"
#include "app/income/item_store.hpp"
#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "calc_office.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "office.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/sys/mapped_window.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// One workstation on the office: a Session on a scripted console that nothing
// is typed into (the calculation shows nothing), the tables open, the families
// listed.
struct Office {
  con::ScriptedBackend backend;
  con::Console console{backend};
  app::Session s;
  std::vector<bench::OfficeFamily> families;
  std::uint32_t items = 0;
  std::uint64_t item_visits = 0;  // of the calculation pass

  explicit Office(const std::string& dir) : s(console, dir) {
    const app::OpenResult opened = app::open_tables(s.dir, s.areas);
    if (!opened.ok)
      throw std::runtime_error("the office does not open: " + xb::cp850::to_utf8(opened.message) + " (" +
                               opened.detail + ")");
    families = bench::office_families(s.areas.area(app::kAreaLista));
    xb::WorkArea& renta = s.areas.area(app::kAreaRenta);
    items = renta.record_count();
    count_item_visits(renta);
  }
  ~Office() { s.areas.close_all(); }
  Office(const Office&) = delete;
  Office& operator=(const Office&) = delete;

 private:
  // Per return: the items of each of its persons that the walks read, and the
  // common items (person 0) again for persons 1 and 2 when the family's persons
  // begin with "0".
  void count_item_visits(xb::WorkArea& renta) {
    static constexpr std::array<std::string_view, 10> kReadAgain = {"A ", "C1", "DA", "DC", "E4",
                                                                    "J2", "J4", "M4", "M5", "OD"};
    std::vector<std::array<std::uint64_t, 9>> per_person(1000);
    const int family = renta.field_number("RENTANUM");
    const int person = renta.field_number("DECLANUM");
    const int section = renta.field_number("APARTADO");
    const int wealth_class = renta.field_number("CLAVE");
    for (renta.go_top(); !renta.eof(); renta.skip(1)) {
      const auto f = static_cast<std::size_t>(renta.number(family).to_int());
      const auto p = static_cast<std::size_t>(renta.number(person).to_int());
      if (f >= per_person.size() || p >= 9) continue;
      const std::string_view code = renta.raw(section);
      std::uint64_t visits = renta.raw(wealth_class) != "  " ? 1 : 0;
      if (code != "  ") visits += std::ranges::find(kReadAgain, code) != kReadAgain.end() ? 2 : 1;
      per_person[f][p] += visits;
    }
    for (const bench::OfficeFamily& f : families) {
      const auto& n = per_person[static_cast<std::size_t>(f.number)];
      for (const char d : f.digits()) {
        item_visits += n[static_cast<std::size_t>(d - '0')];
        if (f.persons.starts_with('0') && (d == '1' || d == '2')) item_visits += n[0];
      }
    }
  }
};

// The office of $QUIRMEDA_CALC_FAMILIES / $QUIRMEDA_CALC_ITEMS (the full one by
// default), made when missing, opened; nullptr and the benchmark skipped with
// the reason when that fails.
std::unique_ptr<Office> open_office(benchmark::State& state) {
  try {
    const std::string dir = bench::calc_office_dir();
    bench::ensure_calc_office(dir, bench::calc_office_size_from_env());
    return std::make_unique<Office>(dir);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

// ---- The read pass ------------------------------------------------------------------------

struct ReadTotals {
  std::uint64_t family_records = 0;
  std::uint64_t items = 0;
  std::uint64_t text_bytes = 0;  // non-blank bytes of TEXTO, APARTADO and CLAVE
};

ReadTotals read_pass(Office& o) {
  ReadTotals t;
  xb::WorkArea& lista = o.s.areas.area(app::kAreaLista);
  xb::WorkArea& renta = o.s.areas.area(app::kAreaRenta);
  const int lista_family = lista.field_number("RENTANUM");
  const int family = renta.field_number("RENTANUM");
  const int valor = renta.field_number("VALOR");
  const int texto = renta.field_number("TEXTO");
  const int apartado = renta.field_number("APARTADO");
  const int clave = renta.field_number("CLAVE");
  std::array<int, 46> valores{};
  for (int n = 1; n <= 45; ++n) valores[static_cast<std::size_t>(n)] = renta.field_number("VALOR" + std::to_string(n));
  auto non_blank = [](std::string_view bytes) {
    std::uint64_t n = 0;
    for (char c : bytes) n += c != ' ';
    return n;
  };
  for (const bench::OfficeFamily& f : o.families) {
    lista.seek(xb::Decimal(f.number));
    for (; !lista.eof() && lista.number(lista_family) == f.number; lista.skip(1)) {
      benchmark::DoNotOptimize(lista.table().record_bytes().data());
      ++t.family_records;
    }
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%3ld", f.number);
    renta.seek(prefix);
    for (; !renta.eof() && renta.raw(family) == prefix; renta.skip(1)) {
      // Each amount read as a number, nothing more done with it.
      for (int n = 1; n <= 45; ++n) benchmark::DoNotOptimize(renta.number(valores[static_cast<std::size_t>(n)]));
      benchmark::DoNotOptimize(renta.number(valor));
      t.text_bytes += non_blank(renta.raw(texto)) + non_blank(renta.raw(apartado)) + non_blank(renta.raw(clave));
      ++t.items;
    }
  }
  return t;
}

// ---- The calculation pass -------------------------------------------------------------------

struct CalcTotals {
  std::uint64_t income_returns = 0;
  std::uint64_t wealth_returns = 0;
  xb::Decimal income_results;  // the sum of [220] - [143]
  xb::Decimal wealth_to_pay;   // the sum of MCUOING
};

CalcTotals calc_pass(Office& o) {
  CalcTotals t;
  app::Session& s = o.s;
  for (const bench::OfficeFamily& f : o.families) {
    const std::string digits = f.digits();
    if (digits.empty()) continue;
    make_current(s, f);
    app::calc::F_ZULCALRE(s, digits);
    app::calc::F_CALCUDED(s, digits, app::kAreaRenta, app::calc::PlanSource::kCalculated, /*joint=*/true);
    t.income_results += s.A_LIQUI[220] - s.A_LIQUI[143];
    ++t.income_returns;
    for (const char p : digits) {
      const std::string person(1, p);
      make_current(s, f);
      app::calc::F_ZULCALPA(s, person);
      app::calc::F_PATINGRE(s, person);
      t.wealth_to_pay += s.MCUOING;
      ++t.wealth_returns;
    }
  }
  return t;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(benchmark::State& state, const Office& o) {
  state.counters["families"] = static_cast<double>(o.families.size());
  state.counters["items"] = static_cast<double>(o.items);
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

void report_read(benchmark::State& state, const ReadTotals& r) {
  state.counters["records_read"] = static_cast<double>(r.family_records + r.items);
  state.counters["text_bytes"] = static_cast<double>(r.text_bytes);
}

void report_calc(benchmark::State& state, const Office& o, const CalcTotals& c) {
  state.counters["item_visits"] = static_cast<double>(o.item_visits);
  state.counters["income_returns"] = static_cast<double>(c.income_returns);
  state.counters["wealth_returns"] = static_cast<double>(c.wealth_returns);
  state.counters["income_results"] = static_cast<double>(c.income_results.to_int());
  state.counters["wealth_to_pay"] = static_cast<double>(c.wealth_to_pay.to_int());
}

// ---- The benchmarks ---------------------------------------------------------------------------

void BM_OfficeReadPass(benchmark::State& state) {
  const std::unique_ptr<Office> o = open_office(state);
  if (!o) return;
  read_pass(*o);  // warm-up
  ReadTotals r;
  for (auto _ : state) r = read_pass(*o);
  report(state, *o);
  report_read(state, r);
}
BENCHMARK(BM_OfficeReadPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OfficeCalcPass(benchmark::State& state) {
  const std::unique_ptr<Office> o = open_office(state);
  if (!o) return;
  read_pass(*o);  // warm-up
  CalcTotals c;
  double calc_s = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    c = calc_pass(*o);
    calc_s += seconds_since(start);
  }
  report(state, *o);
  report_calc(state, *o, c);
  state.counters["us_per_family"] =
      calc_s * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(o->families.size());
}
BENCHMARK(BM_OfficeCalcPass)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both passes in turn; the time reported is that of both, the counters give
// each one's seconds and calc_s / read_s.
void BM_OfficePasses(benchmark::State& state) {
  const std::unique_ptr<Office> o = open_office(state);
  if (!o) return;
  read_pass(*o);  // warm-up
  double read_s = 0, calc_s = 0;
  ReadTotals r;
  CalcTotals c;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    r = read_pass(*o);
    read_s += seconds_since(start);
    const Clock::time_point middle = Clock::now();
    c = calc_pass(*o);
    calc_s += seconds_since(middle);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["read_s"] = read_s / iterations;
  state.counters["calc_s"] = calc_s / iterations;
  state.counters["ratio"] = calc_s / read_s;
  report(state, *o);
  report_read(state, r);
  report_calc(state, *o, c);
}
BENCHMARK(BM_OfficePasses)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The preparation of the import files -----------------------------------------------------

struct PrepareTotals {
  std::uint64_t declarations = 0;
  std::uint64_t written = 0;
  std::uint64_t bytes = 0;  // of the files written
};

// The drive root of the preparation: "calc-office-unidad" beside the office,
// with its AEAT/100 emptied; the office's INTERREN.DBF removed.
std::filesystem::path fresh_drive_root(const Office& o) {
  namespace fs = std::filesystem;
  const fs::path root = o.s.dir.parent_path() / "calc-office-unidad";
  fs::remove_all(root / "AEAT" / "100");
  fs::create_directories(root / "AEAT" / "100");
  fs::remove(o.s.dir / "INTERREN.DBF");
  return root;
}

PrepareTotals prepare_pass(Office& o) {
  PrepareTotals t;
  app::Session& s = o.s;
  std::uint64_t total = 0;
  for (const bench::OfficeFamily& f : o.families) total += f.digits().size();
  app::efile::PrepRun run;
  run.MCANTIDAD = static_cast<int>(total);
  app::display::ColumnArrays cols;
  const std::string keep_option = s.MOPCION;
  s.MOPCION = "6";
  for (const bench::OfficeFamily& f : o.families) {
    for (const char p : f.digits()) {
      make_current(s, f);
      const std::string digit(1, p);
      app::efile::Declaration d(s, cols, digit, digit);
      d.MMENUVAL = f.digits();
      char name[16];
      std::snprintf(name, sizeof name, "%3ld/%c.- ", f.number, p);
      d.MNOMBREVIS = name;
      if (app::efile::IMPRCONT(d, run) == app::efile::Written::kYes) {
        ++t.written;
        t.bytes += std::filesystem::file_size(app::efile::drive_path(s, d.M_DISCO));
      }
      ++t.declarations;
      ++run.MCANTIDEC;
    }
  }
  s.MOPCION = keep_option;
  return t;
}

// The read pass, then the preparation pass; the counters give each one's
// seconds and prepare_s / read_s.
void BM_OfficePrepare(benchmark::State& state) {
  const std::unique_ptr<Office> o = open_office(state);
  if (!o) return;
  o->s.unidad = fresh_drive_root(*o);
  read_pass(*o);  // warm-up
  double read_s = 0, prepare_s = 0;
  PrepareTotals p;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_drive_root(*o);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    read_pass(*o);
    read_s += seconds_since(start);
    const Clock::time_point middle = Clock::now();
    p = prepare_pass(*o);
    prepare_s += seconds_since(middle);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["read_s"] = read_s / iterations;
  state.counters["prepare_s"] = prepare_s / iterations;
  state.counters["ratio"] = prepare_s / read_s;
  state.counters["declarations"] = static_cast<double>(p.declarations);
  state.counters["files_written"] = static_cast<double>(p.written);
  state.counters["file_MB"] = static_cast<double>(p.bytes) / 1e6;
  report(state, *o);
}
BENCHMARK(BM_OfficePrepare)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The item list of a section ------------------------------------------------------------

// What the income-tax entry does when a person's section is opened: the scope
// sought and added up for its summary, then its items walked as the list
// shows them. Per scope: the time of the seek, the sums and the walk.
void BM_SectionScope(benchmark::State& state) {
  const std::unique_ptr<Office> o = open_office(state);
  if (!o) return;
  read_pass(*o);  // warm-up
  app::Session& s = o->s;
  std::uint64_t scopes = 0, items = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (const bench::OfficeFamily& f : o->families) {
      make_current(s, f);
      for (const std::string_view section : {"A ", "C1", "OD"}) {
        app::income::ItemWork w;
        w.MDECLAR = "1";
        w.MAPARTADO = std::string(section);
        app::income::open_scope(s, w);
        app::income::F_SUMAS(s, w, 30);
        if (s.MREGIS != 0) {
          xb::WorkArea& a = s.areas.current();
          a.go_to(static_cast<std::uint32_t>(s.MREGIS));
          for (; !a.eof() && a.key().starts_with(w.MAMBITO); a.skip(1)) {
            benchmark::DoNotOptimize(a.raw("TEXTO").data());
            ++items;
          }
        }
        ++scopes;
      }
    }
    seconds += seconds_since(start);
  }
  state.counters["scopes"] = static_cast<double>(scopes) / static_cast<double>(state.iterations());
  state.counters["items_listed"] = static_cast<double>(items) / static_cast<double>(state.iterations());
  state.counters["us_per_scope"] = seconds * 1e6 / static_cast<double>(scopes);
  report(state, *o);
}
BENCHMARK(BM_SectionScope)->Unit(benchmark::kMillisecond)->Iterations(1);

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
