// crash_trial: the long run of the crash harness (tests/xbase/crash/), run by
// hand, with its figures printed. Built with the project, never run by the tests.
//
//   (i)   kill -9 of a station at random moments of its appends, replaces and
//         deletes while three others work; after each kill the next open
//         repairs and the files are checked;
//   (ii)  several stations appending, replacing, deleting and seeking at once,
//         no kills; after each run the files are checked, and every seek of a
//         committed record's key must land on a record that is not blank;
//   (iii) an index deleted (or overwritten with garbage) while three stations
//         append, a new station opening the table (which builds it again), the
//         appends going on to their end: the entries that index lacks.
//
// Every figure is one line; --help lists the options.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"
#include "xbase/crash/crash_harness.hpp"
#include "xbase/crash/crash_rounds.hpp"

namespace {

// Defaults of every part, each replaced by its option when given; `parts` and `damage` hold comma
// lists that `parse` checks word by word and `has` reads back.
struct Options {
  std::string parts = "kills,mixed,rebuild";
  std::uint64_t seed = 20150101;
  int records = 400;  // items of a fresh table
  // (i)
  int kills = 1000;
  int kills_per_table = 25;
  int kills_per_check = 1;
  int workers = 3;
  int most_ops_before_kill = 12;
  int most_delay_us = 1500;
  // (ii)
  int processes = 8;
  int ops = 500;
  int runs = 20;
  int families = 40;  // few families: seeks of a family meet the items being added to it
  // (iii)
  int appenders = 3;
  int appends = 300;
  int rebuild_runs = 10;
  int damaged_order = 1;
  std::string damage = "delete,garbage";
  bool verbose = false;
  std::string keep;  // (i): folder for the files of faulty checks
};

const char* const kUsage =
    "usage: crash_trial [options]\n"
    "  --parts=kills,mixed,rebuild  which parts to run (default: all three)\n"
    "  --seed=N                     seed of every random choice (default 20150101)\n"
    "  --records=N                  items of each fresh table (default 400)\n"
    " (i) kills\n"
    "  --kills=N                    stations killed (default 1000)\n"
    "  --kills-per-table=N          kills before a fresh table is made (default 25)\n"
    "  --kills-per-check=N          victims killed one after the other before a check (default 1)\n"
    "  --workers=N                  stations working beside the victim (default 3)\n"
    "  --most-ops=N                 the victim's operations before the kill: 0..N (default 12)\n"
    "  --most-delay-us=N            then a delay of 0..N microseconds (default 1500)\n"
    " (ii) mixed\n"
    "  --processes=N                stations at once, at most 10: an item's owner is one digit (default 8)\n"
    "  --ops=N                      operations of each station (default 500)\n"
    "  --runs=N                     runs, each on a fresh table (default 20)\n"
    "  --families=N                 families the items belong to (default 40)\n"
    " (iii) rebuild\n"
    "  --appenders=N                stations appending (default 3)\n"
    "  --appends=N                  appends of each (default 300)\n"
    "  --rebuild-runs=N             runs of each kind of damage (default 10)\n"
    "  --order=N                    the order whose index is damaged, 1..3 (default 1)\n"
    "  --damage=delete,garbage      what is done to it (default both, one after the other)\n"
    "  --keep=DIR                   (i): the files and logs of every faulty check copied into DIR\n"
    "  --verbose                    the first faults of every faulty run\n";

// True only for a whole decimal number from lo to hi. For example "12x" stops `end` on 'x', an
// empty text fails, and a value too big for a long sets errno, so none of them changes `out`.
bool parse_int(std::string_view text, long lo, long hi, long& out) {
  char* end = nullptr;
  const std::string s(text);
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Reads the options; false (with a message) on anything it does not understand.
bool parse(int argc, char** argv, Options& o) {
  // An integer option: the name before '=', the field of `o` it writes and the bounds `parse_int`
  // holds its value to.
  struct IntOption {
    const char* name;
    int* target;
    long lo, hi;
  };
  const std::vector<IntOption> ints = {
      {"--records", &o.records, 1, 1'000'000},      {"--kills", &o.kills, 0, 10'000'000},
      {"--kills-per-table", &o.kills_per_table, 1, 1'000'000}, {"--workers", &o.workers, 0, 9},
      {"--kills-per-check", &o.kills_per_check, 1, 1'000'000},
      {"--most-ops", &o.most_ops_before_kill, 0, 1'000'000},   {"--most-delay-us", &o.most_delay_us, 0, 10'000'000},
      {"--processes", &o.processes, 1, 10},         {"--ops", &o.ops, 0, 100'000'000},
      {"--runs", &o.runs, 0, 1'000'000},            {"--families", &o.families, 1, 99'999},
      {"--appenders", &o.appenders, 1, 10},         {"--appends", &o.appends, 1, 100'000'000},
      {"--rebuild-runs", &o.rebuild_runs, 0, 1'000'000}, {"--order", &o.damaged_order, 1, 3},
  };
  // Each argument is "--name=value", apart from --help, -h and --verbose. Without '=' the value is
  // empty, so an integer option is refused and --keep keeps an empty folder; "--verbose=1" matches
  // no name and is refused as unknown.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--verbose") {
      o.verbose = true;
      continue;
    }
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : arg.substr(eq + 1);
    bool known = false;
    // The names differ, so at most one entry matches; `known` is what tells the last check that an
    // option was recognised.
    for (const IntOption& io : ints) {
      if (name != io.name) continue;
      known = true;
      long v = 0;
      if (!parse_int(value, io.lo, io.hi, v)) {
        std::fprintf(stderr, "crash_trial: %s needs a whole number from %ld to %ld, not \"%s\"\n", io.name, io.lo,
                     io.hi, std::string(value).c_str());
        return false;
      }
      *io.target = static_cast<int>(v);
    }
    if (name == "--keep") {
      known = true;
      o.keep = std::string(value);
    }
    if (name == "--seed") {
      known = true;
      char* end = nullptr;
      const std::string s(value);
      // strtoull stops at the first non-digit; `end` then shows whether the whole value was read.
      o.seed = std::strtoull(s.c_str(), &end, 10);
      if (s.empty() || *end != '\0') {
        std::fprintf(stderr, "crash_trial: --seed needs a whole number, not \"%s\"\n", s.c_str());
        return false;
      }
    }
    if (name == "--parts" || name == "--damage") {
      known = true;
      const std::vector<std::string_view> allowed =
          name == "--parts" ? std::vector<std::string_view>{"kills", "mixed", "rebuild"}
                            : std::vector<std::string_view>{"delete", "garbage"};
      // Splits the value at commas and checks each word. "kills," ends after "kills" and passes,
      // "kills,,mixed" meets an empty word and is refused. An empty value passes and selects
      // nothing, so `main` then runs no part.
      std::string_view rest = value;
      while (!rest.empty()) {
        const std::string_view word = rest.substr(0, rest.find(','));
        rest = word.size() < rest.size() ? rest.substr(word.size() + 1) : std::string_view();
        if (std::find(allowed.begin(), allowed.end(), word) == allowed.end()) {
          std::fprintf(stderr, "crash_trial: %s does not know \"%s\"\n", std::string(name).c_str(),
                       std::string(word).c_str());
          return false;
        }
      }
      (name == "--parts" ? o.parts : o.damage) = std::string(value);
    }
    if (!known) {
      std::fprintf(stderr, "crash_trial: unknown option \"%s\"\n%s", argv[i], kUsage);
      return false;
    }
  }
  return true;
}

// Whole-word match in a comma list: "kill" does not match "kills,mixed", and an empty list matches
// nothing.
bool has(const std::string& list, const char* word) {
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::string_view w = rest.substr(0, rest.find(','));
    if (w == word) return true;
    rest = w.size() < rest.size() ? rest.substr(w.size() + 1) : std::string_view();
  }
  return false;
}

// One stderr line naming the check and its number, with the findings' summary, then each problem
// indented beneath it.
void print_notes(const char* what, int n, const crash::Findings& f, const std::vector<std::string>& problems) {
  std::fprintf(stderr, "%s %d: %s\n", what, n, f.summary().c_str());
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
}

// ---- (i) ----------------------------------------------------------------------------

// Waits for the writers; each that did not end its work well gives a line of
// `problems` (the first error its log names). Returns how many failed.
int wait_for_writers(const std::vector<pid_t>& pids, const std::vector<std::string>& logs,
                     std::vector<std::string>& problems) {
  // Only a station that exited with `kWriterDone` counts as a success. For any other, its own log
  // supplies the first error it names, or, failing that, its exit code.
  int failed = 0;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    const crash::Exit e = crash::wait_for(pids[i]);
    if (e.exited && e.code == crash::kWriterDone) continue;
    ++failed;
    const crash::LogFacts facts = crash::read_logs({}, {logs[i]});
    problems.push_back("station " + std::to_string(i) + " failed: " +
                       (facts.errors.empty() ? "exit " + std::to_string(e.code) : facts.errors.front()));
  }
  return failed;
}

// Each fresh table gets up to `kills_per_table` kills, and its baseline is read once before them,
// so every round on the same table is checked against that one baseline while inheriting the files
// the earlier rounds left.
int run_kills(const Options& o) {
  crash::Rng rng(o.seed);
  crash::KillRoundConfig config;
  config.workers = o.workers;
  config.most_ops_before_kill = o.most_ops_before_kill;
  config.most_delay_us = o.most_delay_us;
  config.keep_faulty_in = o.keep;
  crash::Findings total;
  int with_lost = 0, with_unequal = 0, with_blank = 0, with_warnings = 0, with_unexplained = 0;
  int failures = 0, not_killed = 0, checks = 0;
  std::map<char, int> during;
  std::vector<std::string> first_problems;
  int done = 0;
  while (done < o.kills) {
    test_support::TempDir dir;
    const crash::Fixture f(dir.path());
    crash::create_fixture(f, o.records, o.workers + 1, rng());
    crash::Baseline base = crash::read_baseline(f);
    // `k` moves on by the `victims` set inside the body. With 25 kills per table and 10 per check
    // the rounds kill 10, 10 and then 5, and the last kills are capped by `kills - done`.
    for (int k = 0; k < o.kills_per_table && done < o.kills; k += config.victims) {
      config.victims = std::min({o.kills_per_check, o.kills - done, o.kills_per_table - k});
      const crash::RoundOutcome r = crash::kill_round(f, base, rng, config, k);
      const crash::Findings& x = r.findings;
      done += config.victims;
      ++checks;
      total += x;
      // Each `with_` counter counts checks that had at least one finding of its kind, while
      // `total` adds up the findings themselves.
      with_lost += x.lost > 0;
      with_unequal += x.indexes_unequal > 0;
      with_blank += x.blank_listed > 0;
      with_warnings += x.table_warnings > 0;
      with_unexplained += x.unexplained > 0;
      failures += r.writer_failures;
      not_killed += r.victims_not_killed;
      for (char c : r.victims_in) ++during[c];
      for (const std::string& p : r.problems)
        if (first_problems.size() < 5) first_problems.push_back(p);
      if (o.verbose && (!x.clean() || !r.problems.empty())) print_notes("check after kill", done, x, r.problems);
      // Progress whenever `done` crosses a multiple of 100. With 7 victims per check, 98 becomes
      // 105, and 105 % 100 = 5 < 7 prints it.
      if (done % 100 < config.victims) std::fprintf(stderr, "  ... %d kills\n", done);
    }
  }
  // `victims_in` names the operation each victim was inside when killed; every kill not marked
  // 'a', 'r' or 'd' is reported as between operations or while opening.
  const int inside = during['a'] + during['r'] + during['d'];
  std::printf("(i) %d stations killed with kill -9 beside %d working ones, %d checks: %d inside an operation "
              "(append %d, replace %d, delete %d), %d between operations or while opening\n",
              o.kills, o.workers, checks, inside, during['a'], during['r'], during['d'], o.kills - inside);
  std::printf("  committed records lost: %d (in %d checks)\n", total.lost, with_lost);
  // The second figure takes three orders per check as the number of orders compared.
  std::printf("  orders unequal to a rebuild after the repair on open: %d of %d (in %d checks; %d damaged, %ld "
              "entries missing, %ld extra)\n",
              total.indexes_unequal, checks * 3, with_unequal, total.damaged, total.missing_entries,
              total.extra_entries);
  std::printf("  blank records listed by an order: %d (in %d checks)\n", total.blank_listed, with_blank);
  std::printf("  tables opening with warnings after the repair on open: %d checks\n", with_warnings);
  std::printf("  records holding bytes nobody wrote: %d (in %d checks)\n", total.unexplained, with_unexplained);
  std::printf("  tables or orders that would not open: %d\n", total.open_failures);
  std::printf("  working stations that failed: %d; victims that ended before their kill: %d\n", failures,
              not_killed);
  for (const std::string& p : first_problems) std::printf("    %s\n", p.c_str());
  // Success needs clean findings, no failed working station and every victim actually killed.
  return total.clean() && failures == 0 && not_killed == 0 ? 0 : 1;
}

// ---- (ii) ---------------------------------------------------------------------------

int run_mixed(const Options& o) {
  // A different constant per part, so the same --seed gives each part its own stream of choices.
  crash::Rng rng(o.seed ^ 0x5eed);
  crash::Findings total;
  int runs_lost = 0, runs_unequal = 0, runs_blank_seen = 0, runs_blank_listed = 0, failures = 0;
  std::vector<std::string> first_problems;
  for (int run = 0; run < o.runs; ++run) {
    test_support::TempDir dir;
    const crash::Fixture f(dir.path());
    crash::create_fixture(f, o.records, o.processes, rng(), o.families);
    const crash::Baseline base = crash::read_baseline(f);
    const std::uint64_t seed = rng();
    std::vector<std::string> logs;
    std::vector<pid_t> pids;
    for (int s = 0; s < o.processes; ++s) {
      crash::WriterConfig c = crash::writer_of(f, s, seed, {30, 25, 10, 35});
      c.families = o.families;
      logs.push_back(c.log_path);
      // `c` is captured by copy because it changes each turn of the loop; `f` and `o` are captured
      // by reference and live until every station has been waited for.
      pids.push_back(crash::spawn([&f, c, &o] { return crash::run_writer(f, c, -1, -1, o.ops); }));
    }
    std::vector<std::string> problems;
    failures += wait_for_writers(pids, logs, problems);
    // The check runs only after every station has ended, and takes all their logs.
    const crash::Findings x = crash::check(f, base, logs);
    total += x;
    runs_lost += x.lost > 0;
    runs_unequal += x.indexes_unequal > 0;
    runs_blank_seen += x.blank_seen > 0;
    runs_blank_listed += x.blank_listed > 0;
    for (const std::string& p : problems)
      if (first_problems.size() < 5) first_problems.push_back(p);
    if (o.verbose && (!x.clean() || x.blank_seen > 0 || !problems.empty())) print_notes("run", run + 1, x, problems);
  }
  std::printf("(ii) %d stations x %d operations x %d runs, no kills (appends, replaces, deletes and seeks)\n",
              o.processes, o.ops, o.runs);
  std::printf("  committed records lost: %d (in %d runs)\n", total.lost, runs_lost);
  std::printf("  orders unequal to a rebuild: %d of %d (in %d runs; %d damaged, %ld entries missing, %ld extra)\n",
              total.indexes_unequal, total.checks * 3, runs_unequal, total.damaged, total.missing_entries,
              total.extra_entries);
  std::printf("  seeks that landed on a blank record: %ld of %ld (in %d runs)\n", total.blank_seen, total.seeks,
              runs_blank_seen);
  std::printf("  blank records listed by an order after the run: %d (in %d runs)\n", total.blank_listed,
              runs_blank_listed);
  std::printf("  records holding bytes nobody wrote: %d; tables with warnings: %d; stations that failed: %d\n",
              total.unexplained, total.table_warnings, failures);
  for (const std::string& p : first_problems) std::printf("    %s\n", p.c_str());
  // Unlike the kill part, a seek landing on a blank record is a failure here too.
  return total.clean() && total.blank_seen == 0 && failures == 0 ? 0 : 1;
}

// ---- (iii) --------------------------------------------------------------------------

void damage_index(const std::string& path, const std::string& how, crash::Rng& rng) {
  // Deleting removes the file itself; the other kind keeps the same file and its size and
  // overwrites every byte with random ones.
  if (how == "delete") {
    std::filesystem::remove(path);
    return;
  }
  // Garbage over the whole file, in place (the same file for every station).
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
  std::string junk(size, '\0');
  for (char& c : junk) c = static_cast<char>(rng() & 0xFF);
  // O_WRONLY without O_TRUNC writes in place, so any station already holding the file open reads
  // the garbage through its own descriptor.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::pwrite(fd, junk.data(), junk.size(), 0) == static_cast<ssize_t>(junk.size());
  if (fd >= 0) ::close(fd);
  // This runs inside the `try` of `run_rebuild`, so a write that fails here is counted among the
  // new station's open errors.
  if (!ok) throw std::runtime_error("cannot write garbage into " + path);
}

int run_rebuild(const Options& o) {
  crash::Rng rng(o.seed ^ 0xdead);
  int status = 0;
  std::printf("(iii) order %d's index damaged while %d stations append %d items each, a new station opening "
              "the table, %d runs of each damage\n",
              o.damaged_order, o.appenders, o.appends, o.rebuild_runs);
  for (const char* how : {"delete", "garbage"}) {
    if (!has(o.damage, how)) continue;
    long missing = 0, extra = 0, appended = 0;
    int runs_missing = 0, failures = 0, not_rebuilt = 0, open_errors = 0, lost = 0, unequal_after = 0;
    std::vector<std::string> first_problems;
    for (int run = 0; run < o.rebuild_runs; ++run) {
      test_support::TempDir dir;
      const crash::Fixture f(dir.path());
      crash::create_fixture(f, o.records, o.appenders, rng());
      const crash::Baseline base = crash::read_baseline(f);
      const xb::OrderSpec& damaged = f.orders[static_cast<std::size_t>(o.damaged_order - 1)];
      const std::uint64_t seed = rng();
      int report[2];
      // Every appender writes to this pipe, and the parent counts each byte it reads as one
      // report.
      if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
      std::vector<std::string> logs;
      std::vector<pid_t> pids;
      for (int s = 0; s < o.appenders; ++s) {
        const crash::WriterConfig c = crash::writer_of(f, s, seed, {100, 0, 0, 0});
        logs.push_back(c.log_path);
        pids.push_back(crash::spawn([&, c] {
          ::close(report[0]);
          return crash::run_writer(f, c, -1, report[1], o.appends);
        }));
      }
      ::close(report[1]);
      const int total_appends = o.appenders * o.appends;
      // The damage comes after a tenth of all the appends plus a random share. With the defaults,
      // 3 × 300 = 900 appends, so the wait is 90 reports plus `pick(rng, 361)`.
      const int when = total_appends / 10 + crash::pick(rng, total_appends * 4 / 10 + 1);
      char buf[64];
      int seen = 0;
      while (seen < when) {
        const ssize_t n =
            ::read(report[0], buf, std::min<std::size_t>(sizeof buf, static_cast<std::size_t>(when - seen)));
        if (n < 0 && errno == EINTR) continue;
        // End of file, meaning every appender has ended before the point was reached; the damage
        // is still made.
        if (n <= 0) break;
        seen += static_cast<int>(n);
      }
      std::vector<std::string> problems;
      try {
        damage_index(damaged.path, how, rng);
        xb::WorkArea station;
        station.use(f.table, "PARTIDAS", xb::OpenMode::shared, f.orders);
        const auto& rebuilt = station.rebuilt();
        // The new station did not rebuild the damaged index itself, which the report counts as
        // already rebuilt by an appending station.
        if (std::find(rebuilt.begin(), rebuilt.end(), damaged.path) == rebuilt.end()) ++not_rebuilt;
        station.close();
      } catch (const std::exception& e) {
        ++open_errors;
        problems.push_back(std::string("the new station: ") + e.what());
      }
      // Keeps reading so that no appender blocks on a full pipe, and stops at end of file once
      // they have all finished.
      while (true) {  // the appends go on to their end
        const ssize_t n = ::read(report[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
      }
      ::close(report[0]);
      failures += wait_for_writers(pids, logs, problems);
      // The damaged order as the appenders left it, before anything opens it again.
      crash::Findings x;
      std::vector<std::string> records;
      std::vector<xb::FieldDesc> fields;
      {
        // A bare table scan reads the records without opening any order, so the damaged index is
        // compared as the appenders left it, not as a repairing open would leave it.
        xb::Table t = xb::Table::open(f.table, xb::OpenMode::shared);
        fields = t.fields();
        t.scan([&](std::uint32_t, std::string_view r) { records.emplace_back(r); });
        t.close();
      }
      crash::compare_order(damaged, fields, records, x);
      missing += x.missing_entries;
      extra += x.extra_entries;
      runs_missing += x.missing_entries > 0;
      // Counts the records added since the fixture was made, taken as the scanned count minus the
      // baseline's.
      appended += static_cast<long>(records.size() - base.size());
      // Then the whole check: the other orders and the committed appends.
      const crash::Findings all = crash::check(f, base, logs);
      lost += all.lost;
      unequal_after += all.indexes_unequal;
      for (const std::string& p : problems)
        if (first_problems.size() < 5) first_problems.push_back(p);
      if (o.verbose && (x.missing_entries > 0 || !problems.empty())) print_notes("run", run + 1, x, problems);
    }
    std::printf("  index %s, %d runs, %ld records appended:\n",
                how == std::string("delete") ? "deleted" : "overwritten with garbage", o.rebuild_runs, appended);
    std::printf("    entries missing from the rebuilt index: %ld (in %d runs); entries extra: %ld\n", missing,
                runs_missing, extra);
    std::printf("    appending stations that failed: %d; new stations whose open failed: %d\n", failures,
                open_errors);
    std::printf("    index already rebuilt (by an appending station) when the new station opened: %d runs\n",
                not_rebuilt);
    std::printf("    committed records lost: %d; orders unequal to a rebuild after a repairing open: %d\n", lost,
                unequal_after);
    for (const std::string& p : first_problems) std::printf("    %s\n", p.c_str());
    // The count of indexes already rebuilt and the count of orders unequal after the repairing
    // open are reported but do not fail the part.
    if (missing > 0 || extra > 0 || failures > 0 || open_errors > 0 || lost > 0) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Exit 2 for options it cannot read, 1 when any chosen part found a fault (the parts' 0 or 1
  // ORed together), and 2 when an exception ends the run.
  if (!parse(argc, argv, o)) return 2;
  int status = 0;
  try {
    if (has(o.parts, "kills")) status |= run_kills(o);
    if (has(o.parts, "mixed")) status |= run_mixed(o);
    if (has(o.parts, "rebuild")) status |= run_rebuild(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crash_trial: %s\n", e.what());
    return 2;
  }
  return status;
}
