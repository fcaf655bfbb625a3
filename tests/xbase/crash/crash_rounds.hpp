// Writer processes for the crash harness: stations forked from the test (or
// from tools/crash_trial) that write items until told to stop, and the round in
// which victims are killed with SIGKILL at random moments while other stations
// keep working, followed by the check of what they left.
//
// The kill moment is chosen by counting the victim's committed operations, which
// it reports one byte each through a pipe, and then waiting a random number of
// microseconds: the parent never sleeps a fixed time to decide anything.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "xbase/crash/crash_harness.hpp"

namespace crash {

// Exit codes of a writer process.
inline constexpr int kWriterDone = 0;
inline constexpr int kWriterFailed = 2;

// Forks a child that runs `body` and ends with its result (kWriterFailed when it
// throws). The parent must hold no table or index open: the child would share
// its locks.
inline pid_t spawn(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int code = kWriterFailed;
    try {
      code = body();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the exit code says it
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  return pid;
}

using Exit = test_support::ChildEnd;
inline Exit wait_for(pid_t pid) { return test_support::wait_child(pid); }

// True once the parent has closed its end of the stop pipe.
inline bool stop_requested(int stop_fd) {
  pollfd p{stop_fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

inline void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The body of a writer process: steps until the stop pipe closes (stop_fd >= 0)
// or `max_ops` operations are done, reporting each one on report_fd (when >= 0).
// An error is logged ("E ...") and ends the writer with kWriterFailed.
inline int run_writer(const Fixture& f, const WriterConfig& config, int stop_fd, int report_fd, long max_ops) {
  std::optional<Writer> w;
  try {
    w.emplace(f, config);
    for (long done = 0; done < max_ops; ++done) {
      if (stop_fd >= 0 && stop_requested(stop_fd)) break;
      w->step();
      if (report_fd >= 0 && ::write(report_fd, "+", 1) != 1) break;
    }
    w->close();
    return kWriterDone;
  } catch (const std::exception& e) {
    try {
      if (w) {
        w->log_error(e.what());
      } else {
        OpLog(config.log_path).line(std::string("E ") + e.what());
      }
    } catch (...) {  // NOLINT(bugprone-empty-catch): the exit code says it
    }
    return kWriterFailed;
  }
}

struct KillRoundConfig {
  int workers = 3;                 // stations working beside the victims, slots 0..workers-1
  int victims = 1;                 // victims killed one after the other before the check
  int most_ops_before_kill = 12;   // a victim's committed operations before its kill: 0..this
  int most_delay_us = 1500;        // then a delay of 0..this microseconds
  Mix mix;
  int families = 999;
  // When not empty: the files and logs of every check that found faults are
  // copied, before the heal, to a folder of their own in here.
  std::string keep_faulty_in;
};

struct RoundOutcome {
  Findings findings;
  int writer_failures = 0;      // working stations that ended with an error
  int victims_not_killed = 0;   // victims that ended on their own before their kill
  std::vector<char> victims_in;  // each victim's last logged event ('a', 'r', 'd': killed inside that operation)
  std::vector<std::string> problems;
};

// One round: the workers start on the fixture; victims (the slot after the
// workers') start one after the other, each killed with SIGKILL at a random
// moment, the next one opening the table the dead one left; then the workers are
// told to stop and end. The files are checked against `base` and the logs; then
// they are healed (when the check found faults) and `base` becomes what they
// hold, so that every round starts clean.
inline RoundOutcome kill_round(const Fixture& f, Baseline& base, Rng& rng, const KillRoundConfig& config, int round) {
  RoundOutcome out;
  const std::uint64_t seed = rng();
  const int victim_slot = config.workers;
  auto log_of = [&](int slot, int victim) {
    return f.file("w" + std::to_string(round) + "_" + std::to_string(slot) + "_" + std::to_string(victim) + ".log");
  };
  auto writer_config = [&](int slot, int victim) {
    WriterConfig c;
    c.slot = slot;
    c.seed = seed + static_cast<std::uint64_t>(slot) * 7919 + static_cast<std::uint64_t>(victim) * 104729;
    c.log_path = log_of(slot, victim);
    c.mix = config.mix;
    c.families = config.families;
    return c;
  };
  std::vector<std::string> logs;  // the workers', then the victims' in the order they ran

  int stop[2];
  if (::pipe(stop) != 0) throw std::runtime_error("pipe failed");
  std::vector<pid_t> workers;
  for (int s = 0; s < config.workers; ++s) {
    logs.push_back(log_of(s, 0));
    workers.push_back(spawn([&, s] {
      ::close(stop[1]);
      return run_writer(f, writer_config(s, 0), stop[0], -1, 1L << 40);
    }));
  }
  close_fd(stop[0]);

  for (int v = 0; v < config.victims; ++v) {
    int report[2];
    if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
    logs.push_back(log_of(victim_slot, v));
    const pid_t victim = spawn([&] {
      ::close(stop[1]);
      ::close(report[0]);
      return run_writer(f, writer_config(victim_slot, v), -1, report[1], 1L << 40);
    });
    close_fd(report[1]);
    const int target = pick(rng, config.most_ops_before_kill + 1);
    const int delay = pick(rng, config.most_delay_us + 1);
    int seen = 0;
    char buf[64];
    while (seen < target) {
      const ssize_t n =
          ::read(report[0], buf, std::min<std::size_t>(sizeof buf, static_cast<std::size_t>(target - seen)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the victim ended
      seen += static_cast<int>(n);
    }
    if (delay > 0) ::usleep(static_cast<useconds_t>(delay));
    ::kill(victim, SIGKILL);
    const Exit e = wait_for(victim);
    close_fd(report[0]);
    const LogFacts facts = read_logs({}, {logs.back()});
    out.victims_in.push_back(facts.last_event);
    if (e.exited) {
      ++out.victims_not_killed;
      out.problems.push_back("a victim ended before its kill: " +
                             (facts.errors.empty() ? "exit " + std::to_string(e.code) : facts.errors.front()));
    }
  }

  close_fd(stop[1]);  // the workers finish their operation and close
  for (std::size_t i = 0; i < workers.size(); ++i) {
    const Exit w = wait_for(workers[i]);
    if (w.exited && w.code == kWriterDone) continue;
    ++out.writer_failures;
    const LogFacts facts = read_logs({}, {logs[i]});
    out.problems.push_back("station " + std::to_string(i) + " failed: " +
                           (facts.errors.empty() ? "exit " + std::to_string(w.code) + ", signal " +
                                                       std::to_string(w.signal)
                                                 : facts.errors.front()));
  }

  out.findings = check(f, base, logs);
  if (!out.findings.clean() && !config.keep_faulty_in.empty()) {
    const std::string to = config.keep_faulty_in + "/" + std::filesystem::path(f.dir).filename().string() + "-" +
                           std::to_string(round);
    std::filesystem::create_directories(to);
    std::filesystem::copy(f.dir, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::ofstream(to + "/baseline.txt") << [&] {
      std::string b;
      for (std::size_t i = 0; i < base.size(); ++i)
        b += std::to_string(i + 1) + " " + base[i].digest + (base[i].deleted ? " deleted\n" : "\n");
      return b;
    }();
  }
  if (!out.findings.clean()) heal(f);
  base = read_baseline(f);
  for (const std::string& l : logs) std::filesystem::remove(l);
  return out;
}

}  // namespace crash
