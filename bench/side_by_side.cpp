// The side-by-side mode: seven operations on the synthetic office's item table
// (1,000,000 items of 716 bytes, three orders), each run in a process of its own
// so that its peak memory is its own, printed one row per operation with the
// median time of N repetitions, the system calls per operation and the peak resident
// memory, so that the figures can stand beside those of another xBase runtime
// timed the same way (docs/benchmarks.md).
//
// The system calls are counted through the runtime's table of file operations
// (counted_file_ops.hpp), in force for the timed part only. The work is the
// Google Benchmark runs' own (item_ops.hpp): the same keys, the same record reads,
// the same appends, the same walks (each step reading a field of its record but in
// the walk named keys only).
//
// Usage: quirmeda_side_by_side [--reps N] [--csv] [--items N] [--maps auto|always|never]
//        quirmeda_side_by_side --op NAME [--reps N] [--items N] [--maps ...]   (one
//        operation, here, printing its result as one machine-readable line)
// --maps chooses how the tables and indexes are read, as the program's setting
// MMEMMAPEO does: through mappings where the file system is local (auto, the
// default), always, or with read calls only (never: a network folder's path).
// The office lives in $QUIRMEDA_BENCH_DIR (else /tmp/quirmeda-bench); it is
// generated there when missing or of another size.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "counted_file_ops.hpp"
#include "item_ops.hpp"
#include "office.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/sys/mapped_window.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace {

constexpr int kSeeks = 100'000;
constexpr int kAppends = 100'000;
constexpr const char* kResultTag = "side-by-side-result";
constexpr const char* kOfficeTag = "side-by-side-office";

// What one operation's process measured.
struct Measured {
  std::uint64_t count = 0;       // operations per repetition
  std::vector<double> ms;        // each repetition's time
  bench::FileOpCounts calls;     // over all the repetitions
  std::string result;            // what the work found, to check it did the work
  double peak_mb = 0;
};

// Runs `work` with the counting table of file operations in force, adds its calls
// to `calls` and returns its time in milliseconds.
template <class Work>
double timed(bench::FileOpCounts& calls, Work&& work) {
  const bench::CountedFileOps counted;
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  calls += counted.counts();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

Measured build_indexes(const std::string& dir, int reps) {
  xb::WorkArea area;
  area.use(bench::item_table(dir), bench::kItemAlias, xb::OpenMode::shared, bench::item_orders(dir));
  Measured m;
  m.count = 1;
  for (int r = 0; r < reps; ++r) m.ms.push_back(timed(m.calls, [&] { area.reindex(); }));
  m.result = grouped(area.record_count()) + " records";
  return m;
}

Measured random_seeks(const std::string& dir, int reps) {
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.use(bench::item_table(dir), bench::kItemAlias, xb::OpenMode::shared, bench::item_orders(dir));
  const std::vector<std::string> keys = bench::seek_keys(kSeeks);
  Measured m;
  m.count = keys.size();
  std::int64_t found = 0;
  for (int r = 0; r < reps; ++r)
    m.ms.push_back(timed(m.calls, [&] { found = bench::seek_and_read(areas.current(), keys); }));
  m.result = grouped(static_cast<std::uint64_t>(found)) + " found";
  return m;
}

// Each repetition appends to a fresh copy of the table and its indexes.
Measured shared_appends(const std::string& dir, int reps) {
  Measured m;
  m.count = kAppends;
  std::uint32_t added = 0;
  for (int r = 0; r < reps; ++r) {
    const bench::TableCopy copy(dir);
    xb::WorkArea area;
    area.use(bench::item_table(copy.dir()), bench::kItemAlias, xb::OpenMode::shared,
             bench::item_orders(copy.dir()));
    const std::uint32_t before = area.record_count();
    bench::ItemAppender appender;
    m.ms.push_back(timed(m.calls, [&] { appender.append(area, kAppends); }));
    added = area.record_count() - before;
    area.close();
  }
  m.result = grouped(added) + " added";
  return m;
}

Measured walk(const std::string& dir, int reps, xb::OpenMode mode, bool held, bench::StepReads reads) {
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.use(bench::item_table(dir), bench::kItemAlias, mode, bench::item_orders(dir));
  Measured m;
  std::uint32_t seen = 0;
  for (int r = 0; r < reps; ++r)
    m.ms.push_back(timed(m.calls, [&] { seen = bench::walk_order(areas.current(), held, reads); }));
  m.count = seen;
  m.result = grouped(seen) + " keys";
  return m;
}

struct Operation {
  const char* name;   // for --op
  const char* title;  // the row's label
  Measured (*run)(const std::string& dir, int reps);
};

// One walk of the table: its open, one read hold or not, what each step reads.
template <xb::OpenMode Mode, bool Held, bench::StepReads Reads>
Measured walk_of(const std::string& dir, int reps) {
  return walk(dir, reps, Mode, Held, Reads);
}

// The walks read VALOR1 at each step, but walk-exclusive-keys, which reads the keys only.
const std::array<Operation, 7> kOperations = {{
    {"build", "build the three indexes (one pass)", build_indexes},
    {"seeks", "100,000 random seeks + field read, shared", random_seeks},
    {"appends", "100,000 appends, shared, three orders", shared_appends},
    {"walk-shared", "walk order 1 + field read, shared",
     walk_of<xb::OpenMode::shared, false, bench::StepReads::field>},
    {"walk-exclusive", "walk order 1 + field read, exclusive",
     walk_of<xb::OpenMode::exclusive, false, bench::StepReads::field>},
    {"walk-held", "walk order 1 + field read, one read hold",
     walk_of<xb::OpenMode::shared, true, bench::StepReads::field>},
    {"walk-exclusive-keys", "walk order 1, keys only, exclusive",
     walk_of<xb::OpenMode::exclusive, false, bench::StepReads::keys_only>},
}};

struct Options {
  int reps = 5;
  bool csv = false;
  bench::OfficeSize size;
  std::string op;        // run this operation here and print its result line
  bool prepare = false;  // make sure the office exists and print its shape
  bool help = false;
  std::string inputs;    // write the seek keys and the appended items here
  std::string maps = "auto";
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kUsage =
    "usage: quirmeda_side_by_side [--reps N] [--csv] [--items N] [--maps auto|always|never]\n"
    "       quirmeda_side_by_side --op NAME [--reps N] [--items N] [--maps ...]\n"
    "Runs each operation on the synthetic office in a process of its own and prints\n"
    "one row per operation: median time of N repetitions (default 5), system calls per\n"
    "operation, peak resident memory. The office is in $QUIRMEDA_BENCH_DIR (else\n"
    "/tmp/quirmeda-bench), generated when missing or of another size (--items, default\n"
    "1000000). Operations: build seeks appends walk-shared walk-exclusive walk-held\n"
    "walk-exclusive-keys (the walks read VALOR1 at each step, the last one the keys only)\n"
    "--maps: tables and indexes read through mappings on a local file system (auto),\n"
    "always, or with read calls only (never), as the program's setting MMEMMAPEO.\n"
    "       quirmeda_side_by_side --write-inputs FOLDER\n"
    "Writes the seek keys (SEEKS.TXT) and the appended items (APPENDS.TXT) as SDF text\n"
    "for timing another runtime on the same work (docs/benchmarks.md).\n";

long long positive(std::string_view option, std::string_view text, long long most) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
    throw UsageError(std::string(option) + " wants a whole number from 1 to " + std::to_string(most) + ", not \"" +
                     std::string(text) + "\"");
  return value;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw UsageError(std::string(arg) + " wants a value");
      return argv[++i];
    };
    if (arg == "--reps") {
      o.reps = static_cast<int>(positive(arg, value(), 1000));
    } else if (arg == "--csv") {
      o.csv = true;
    } else if (arg == "--items") {
      o.size.items = static_cast<std::uint32_t>(positive(arg, value(), 50'000'000));
    } else if (arg == "--op") {
      o.op = value();
      const bool known = std::any_of(kOperations.begin(), kOperations.end(),
                                     [&](const Operation& op) { return o.op == op.name; });
      if (!known) throw UsageError("unknown operation \"" + o.op + "\"");
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--write-inputs") {
      o.inputs = value();
    } else if (arg == "--prepare") {
      o.prepare = true;
    } else if (arg == "--maps") {
      o.maps = value();
      if (o.maps != "auto" && o.maps != "always" && o.maps != "never")
        throw UsageError("--maps wants auto, always or never, not \"" + o.maps + "\"");
    } else {
      throw UsageError("unknown argument \"" + std::string(arg) + "\"");
    }
  }
  return o;
}

// ---- in the operation's own process ------------------------------------------------

void print_office(const std::string& dir, const bench::OfficeSize& size) {
  const std::uint32_t records = bench::ensure_office(dir, size);
  xb::Table table = xb::Table::open(bench::item_table(dir), xb::OpenMode::shared);
  std::printf("%s %u %u\n", kOfficeTag, records, table.record_length());
}

void run_here(const Options& o) {
  const std::string dir = bench::bench_dir();
  bench::ensure_office(dir, o.size);
  const Operation& op = *std::find_if(kOperations.begin(), kOperations.end(),
                                      [&](const Operation& candidate) { return o.op == candidate.name; });
  Measured m = op.run(dir, o.reps);
  m.peak_mb = bench::peak_rss_mb();
  std::printf("%s %s %llu %.1f ", kResultTag, op.name, static_cast<unsigned long long>(m.count), m.peak_mb);
  for (std::size_t i = 0; i < m.ms.size(); ++i) std::printf("%s%.3f", i == 0 ? "" : ",", m.ms[i]);
  std::printf(" ");
  for (std::size_t i = 0; i < m.calls.calls.size(); ++i)
    std::printf("%s%llu", i == 0 ? "" : ",", static_cast<unsigned long long>(m.calls.calls[i]));
  std::printf(" %s\n", m.result.c_str());
}

// The seek keys, one a line, and the appended items' fields as fixed-width lines
// (RENTANUM 3, DECLANUM 1, APARTADO 2, ELEMENTO 3, VALOR1 13 with 2 decimals),
// lines ended by CR LF as SDF text is.
void write_inputs(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string seeks_path = folder + "/SEEKS.TXT";
  std::ofstream seeks(seeks_path, std::ios::binary | std::ios::trunc);
  for (const std::string& key : bench::seek_keys(kSeeks)) seeks << key << "\r\n";
  const std::string appends_path = folder + "/APPENDS.TXT";
  std::ofstream appends(appends_path, std::ios::binary | std::ios::trunc);
  bench::ItemAppender appender;
  for (int i = 0; i < kAppends; ++i) {
    const bench::NewItem item = appender.next(i);
    char line[64];
    std::snprintf(line, sizeof line, "%3d%1d%s%3d%10lld.%02lld\r\n", item.family, item.person, item.section,
                  item.element, item.cents / 100, item.cents % 100);
    appends << line;
  }
  seeks.close();
  appends.close();
  if (!seeks || !appends) throw std::runtime_error("cannot write the inputs in " + folder);
  std::printf("%s: %d seek keys\n%s: %d items to append\n", seeks_path.c_str(), kSeeks, appends_path.c_str(),
              kAppends);
}

// ---- in the driving process ------------------------------------------------------------

// Runs this program again with `args` and returns the line of its output that
// begins with `tag` (without the tag).
std::string run_child(const std::string& what, const std::vector<std::string>& args, const char* tag) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot start a process: ") + std::strerror(errno));
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "cannot run /proc/self/exe: %s\n", std::strerror(errno));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string prefix = std::string(tag) + " ";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(prefix, 0) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return line.substr(prefix.size());
  throw std::runtime_error(what + " failed (" +
                           (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status))) +
                           ")");
}

// The comma-separated numbers of a result line.
template <class Number>
std::vector<Number> numbers(const std::string& list) {
  std::vector<Number> v;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if constexpr (std::is_integral_v<Number>)
      v.push_back(static_cast<Number>(std::stoull(item)));
    else
      v.push_back(static_cast<Number>(std::stod(item)));
  }
  return v;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Measured parse_result(const std::string& line) {
  std::istringstream in(line);
  std::string name, ms, calls;
  Measured m;
  if (!(in >> name >> m.count >> m.peak_mb >> ms >> calls)) throw std::runtime_error("unreadable result: " + line);
  std::getline(in >> std::ws, m.result);
  m.ms = numbers<double>(ms);
  const std::vector<std::uint64_t> c = numbers<std::uint64_t>(calls);
  if (m.ms.empty() || c.size() != m.calls.calls.size()) throw std::runtime_error("unreadable result: " + line);
  std::copy(c.begin(), c.end(), m.calls.calls.begin());
  return m;
}

double per_op(std::uint64_t calls, const Measured& m) {
  const double operations = static_cast<double>(m.ms.size()) * static_cast<double>(std::max<std::uint64_t>(m.count, 1));
  return static_cast<double>(calls) / operations;
}

// Calls per operation for reading: two decimals, more digits below 0.01 so that
// a rare call does not read as none.
std::string readable(double per_op) {
  char buf[32];
  std::snprintf(buf, sizeof buf, per_op >= 0.01 || per_op == 0 ? "%.2f" : "%.6f", per_op);
  std::string text = buf;
  if (per_op < 0.01 && per_op != 0) text.erase(text.find_last_not_of('0') + 1);
  return text;
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void print_table(const std::vector<Measured>& rows, const Options& o, const std::string& dir,
                 const std::string& shape) {
  std::uint32_t records = 0, length = 0;
  std::istringstream(shape) >> records >> length;
  std::printf("Side by side: %s, %s records of %u bytes, orders RENTA15, IMPRE15, PATRI15 (in %s)\n",
              bench::item_table(dir).c_str(), grouped(records).c_str(), length, dir.c_str());
  std::printf("each operation in a process of its own; time: median of %d repetition%s; reads: %s\n\n", o.reps,
              o.reps == 1 ? "" : "s",
              o.maps == "never"    ? "read calls only"
              : o.maps == "always" ? "through mappings where they serve"
                                   : "through mappings where they serve, on a local file system");
  std::printf("%-46s %10s %10s %10s %8s  %s\n", "operation", "count", "median ms", "calls/op", "peak MB", "result");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Measured& m = rows[i];
    std::printf("%zu %-44s %10s %10.1f %10s %8.1f  %s\n", i + 1, kOperations[i].title, grouped(m.count).c_str(),
                median(m.ms), readable(per_op(m.calls.total(), m)).c_str(), m.peak_mb, m.result.c_str());
  }
  std::printf("\ncalls per operation by kind:\n");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::printf("%zu", i + 1);
    for (std::size_t k = 0; k < bench::kFileOpNames.size(); ++k)
      if (rows[i].calls.calls[k] != 0)
        std::printf("  %s %s", bench::kFileOpNames[k], readable(per_op(rows[i].calls.calls[k], rows[i])).c_str());
    std::printf("\n");
  }
  std::printf(
      "\nSystem calls are those that go through the runtime's table of file operations (open,\n"
      "close, pread, pwrite, fsync, sync_file_range, ftruncate, rename, unlink, flock, fcntl locks,\n"
      "fstat, stat), counted in the timed part only; calls outside that table (clock, memory,\n"
      "mappings, the runtime's thread letting go of index locks kept when nothing follows) are\n"
      "not counted.\n");
}

void print_csv(const std::vector<Measured>& rows) {
  std::printf("operation,title,count,repetitions,median_ms,min_ms,max_ms,calls_per_op,peak_rss_mb,result");
  for (const char* kind : bench::kFileOpNames) std::printf(",%s_per_op", kind);
  std::printf("\n");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Measured& m = rows[i];
    std::printf("%s,%s,%llu,%zu,%.3f,%.3f,%.3f,%.6g,%.1f,%s", kOperations[i].name,
                csv_field(kOperations[i].title).c_str(), static_cast<unsigned long long>(m.count), m.ms.size(),
                median(m.ms), *std::min_element(m.ms.begin(), m.ms.end()),
                *std::max_element(m.ms.begin(), m.ms.end()), per_op(m.calls.total(), m), m.peak_mb,
                csv_field(m.result).c_str());
    for (std::uint64_t c : m.calls.calls) std::printf(",%.6g", per_op(c, m));
    std::printf("\n");
  }
}

void drive(const Options& o, const char* self) {
  const std::string dir = bench::bench_dir();
  const std::vector<std::string> common = {"--items", std::to_string(o.size.items), "--reps", std::to_string(o.reps),
                                          "--maps", o.maps};
  auto args = [&](std::vector<std::string> first) {
    first.insert(first.begin(), self);
    first.insert(first.end(), common.begin(), common.end());
    return first;
  };
  const std::string shape = run_child("preparing the office", args({"--prepare"}), kOfficeTag);
  std::vector<Measured> rows;
  for (const Operation& op : kOperations) {
    std::fprintf(stderr, "side by side: %s ...\n", op.name);
    rows.push_back(parse_result(run_child(std::string("operation ") + op.name, args({"--op", op.name}), kResultTag)));
  }
  if (o.csv)
    print_csv(rows);
  else
    print_table(rows, o, dir, shape);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    xb::sys::set_map_policy(o.maps == "always"  ? xb::sys::MapPolicy::always
                            : o.maps == "never" ? xb::sys::MapPolicy::never
                                                : xb::sys::MapPolicy::automatic);
    if (o.help)
      std::printf("%s", kUsage);
    else if (!o.inputs.empty())
      write_inputs(o.inputs);
    else if (o.prepare)
      print_office(bench::bench_dir(), o.size);
    else if (!o.op.empty())
      run_here(o);
    else
      drive(o, argv[0]);
    return 0;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quirmeda_side_by_side: %s (--help for the usage)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quirmeda_side_by_side: %s\n", e.what());
    return 1;
  }
}
