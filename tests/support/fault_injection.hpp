// Faults of the file system on demand, for the tests of what the runtime leaves
// on disk when an operation fails: a FaultInjector puts its own table of file
// operations in force (xb::sys::FileOpsOverride) for as long as it lives. It
// counts the calls of each kind and makes the N-th call of one kind fail with a
// chosen error (or every call from the N-th on), optionally only for files whose
// path ends with a given name; or it ends the process at that call, as a power cut
// or a kill would, inside a child started by run_in_child().
//
//   FaultInjector count({FileOp::write, 0});          // counts only
//   ... the operation ...;  int writes = count.calls(FileOp::write);
//   for (int n = 1; n <= writes; ++n) {
//     FaultInjector fail({FileOp::write, n, EIO});    // the n-th write fails
//     ...
//   }
//   ChildEnd end = run_in_child([&] {
//     FaultInjector crash({.op = FileOp::write, .nth = n, .crash = true});
//     ... open the files, the operation ...
//   });
//   EXPECT_TRUE(end.killed());                       // then check the files
//
// An injector armed for reads (even only to count them) makes every read a call;
// otherwise reads that a mapping of the file would serve stay uncounted, as they
// are in the program. One injector at a time, with one fault or several. Calls are counted from
// other threads too; the table must not be replaced while another thread of the
// test is in the runtime.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/sys/file_ops.hpp"

namespace test_support {

enum class FileOp {
  open,            // every open
  open_for_write,  // an open for writing (read-write, write-only, create or truncate)
  close,
  read,
  write,
  fsync,
  truncate,
  rename,  // either name
  unlink,
  link,  // either name
  lock,  // flock and the byte-range locks
  stat,  // fstat and stat
};

// The exit code of a child ended by a crash fault.
inline constexpr int kKilledCode = 86;
// The exit code of a child whose function threw.
inline constexpr int kThrewCode = 3;

struct Fault {
  FileOp op = FileOp::write;
  // The call (1-based, counting only calls of `op` on matching files) that fails;
  // 0: none fails, the calls are only counted.
  int nth = 0;
  int error = EIO;            // errno of the failed call
  bool from_nth = false;      // every matching call from the nth on fails, not only the nth
  std::string path_suffix = "";  // only files whose path ends with this (any letter case); "" all
  bool crash = false;         // _exit(kKilledCode) at the nth call, before it is made (children only)
  // Writes only: the nth write writes the first half of its bytes and returns that
  // short count (as a disk that fills up does); the call after it fails.
  bool short_write = false;
  // Writes only, with `crash`: the nth write writes its bytes up to the next
  // 4096-byte boundary of the file (all of them when they end before it), then
  // the process ends: a kill during a write the kernel copies page by page.
  bool tear = false;
  // Reads only: the nth read finds the end of the file (no byte), though the
  // file holds the bytes asked for: a disk or a network folder that has lost
  // them.
  bool end_of_file = false;
  // Instead of a failure: at the nth call, before it is made, `before` runs
  // (another station acting at that moment, the interleaving fixed by the
  // test); the calls it makes are neither counted nor failed. Then the call is
  // made.
  std::function<void()> before = {};
};

class FaultInjector {
 public:
  explicit FaultInjector(Fault fault) : FaultInjector(std::vector<Fault>{std::move(fault)}) {}
  // Several faults at once; a call takes the first that fails it.
  explicit FaultInjector(const std::vector<Fault>& faults)
      : armed_(std::make_unique<Armed[]>(faults.size())), armed_count_(faults.size()), activation_(this),
        override_(table(reads_armed(faults))) {
    for (std::size_t i = 0; i < faults.size(); ++i) armed_[i].fault = faults[i];
  }
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  // Calls of `op` so far on files whose path ends with `suffix` (any letter case;
  // "" any file; a rename matches by either name). An open for writing counts as
  // an open too.
  int calls(FileOp op, std::string_view suffix = "") const {
    std::lock_guard<std::mutex> hold(mutex_);
    int n = 0;
    for (const Call& c : log_) {
      const bool kind = c.op == op || (op == FileOp::open && c.op == FileOp::open_for_write);
      if (kind && (ends_with_nocase(c.path, suffix) || ends_with_nocase(c.other, suffix))) ++n;
    }
    return n;
  }
  // Calls made to fail so far.
  int failures() const { return failures_.load(); }

  // One call made while the injector was in force: its kind, its file (the
  // descriptor's path for the calls on a descriptor; a rename's old name) and a
  // rename's new name.
  struct Call {
    FileOp op;
    std::string path;
    std::string other;
  };
  // Every call so far, in the order made (for the order of a flush and a rename).
  std::vector<Call> log() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return log_;
  }

  static bool& in_child() {
    static bool child = false;
    return child;
  }

 private:
  using Ops = xb::sys::FileOps;

  struct Armed {
    Fault fault;
    std::atomic<int> seen{0};  // calls of its kind on its files
  };
  enum class Verdict { go_on, fail, write_short, tear, end_of_file };
  struct Decision {
    Verdict verdict = Verdict::go_on;
    int error = 0;
  };

  // Makes the injector the one the table's functions consult, before the table is
  // put in force and until after it is taken away.
  struct Activation {
    explicit Activation(FaultInjector* injector) {
      if (active().exchange(injector) != nullptr) {
        std::fprintf(stderr, "FaultInjector: one injector at a time\n");
        std::abort();
      }
    }
    ~Activation() { active().store(nullptr); }
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
  };

  static std::atomic<FaultInjector*>& active() {
    static std::atomic<FaultInjector*> a{nullptr};
    return a;
  }
  static FaultInjector& self() { return *active().load(); }
  static const Ops& real() { return xb::sys::system_file_ops(); }

  static bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    if (suffix.size() > s.size()) return false;
    s = s.substr(s.size() - suffix.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      char a = s[i], b = suffix[i];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      if (a != b) return false;
    }
    return true;
  }
  static std::string fd_path(int fd) {
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
  }

  [[noreturn]] static void crash() {
    if (!in_child()) {
      std::fprintf(stderr, "FaultInjector: a crash fault outside run_in_child()\n");
      std::abort();
    }
    ::_exit(kKilledCode);
  }

  // Records the call and says what becomes of it.
  Decision decide(FileOp op, std::string path, std::string other = "") {
    if (pausing_.load()) return {};
    for (std::size_t i = 0; i < armed_count_; ++i) {
      Armed* a = &armed_[i];
      const Fault& f = a->fault;
      const bool kind = f.op == op || (f.op == FileOp::open && op == FileOp::open_for_write);
      if (!kind || !(ends_with_nocase(path, f.path_suffix) || ends_with_nocase(other, f.path_suffix))) continue;
      const int count = ++a->seen;
      if (f.nth <= 0) continue;
      if (f.before && count == f.nth) {
        record(op, path, other);
        pausing_.store(true);
        struct Resume {
          std::atomic<bool>& p;
          ~Resume() { p.store(false); }
        } resume{pausing_};
        f.before();
        return {};
      }
      const int first = f.nth + (f.short_write ? 1 : 0);
      if (f.short_write && count == f.nth) {
        record(op, std::move(path), std::move(other));
        return {Verdict::write_short, f.error};
      }
      if (count == first || (f.from_nth && count > first)) {
        record(op, std::move(path), std::move(other));
        if (f.end_of_file && op == FileOp::read) return {Verdict::end_of_file, 0};
        if (f.crash && f.tear && op == FileOp::write) return {Verdict::tear, 0};
        if (f.crash) crash();
        ++failures_;
        errno = f.error;
        return {Verdict::fail, f.error};
      }
    }
    record(op, std::move(path), std::move(other));
    return {};
  }
  void record(FileOp op, std::string path, std::string other) {
    std::lock_guard<std::mutex> hold(mutex_);
    log_.push_back({op, std::move(path), std::move(other)});
  }
  static bool go_on(const Decision& d) { return d.verdict == Verdict::go_on; }

  static int open_(const char* path, int flags, mode_t mode) {
    const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
    return go_on(self().decide(writing ? FileOp::open_for_write : FileOp::open, path)) ? real().open(path, flags, mode)
                                                                                       : -1;
  }
  static int close_(int fd) {
    if (go_on(self().decide(FileOp::close, fd_path(fd)))) return real().close(fd);
    const int err = errno;
    real().close(fd);  // a failed close still frees the descriptor
    errno = err;
    return -1;
  }
  static ssize_t pread_(int fd, void* data, std::size_t size, off_t offset) {
    const Decision d = self().decide(FileOp::read, fd_path(fd));
    if (d.verdict == Verdict::end_of_file) return 0;
    return go_on(d) ? real().pread(fd, data, size, offset) : -1;
  }
  static ssize_t pwrite_(int fd, const void* data, std::size_t size, off_t offset) {
    const Decision d = self().decide(FileOp::write, fd_path(fd));
    if (d.verdict == Verdict::tear) {
      constexpr off_t kPage = 4096;
      const auto upto = static_cast<std::size_t>(kPage - offset % kPage);
      (void)real().pwrite(fd, data, upto < size ? upto : size, offset);
      crash();
    }
    if (d.verdict == Verdict::write_short && size > 1) return real().pwrite(fd, data, size / 2, offset);
    if (d.verdict == Verdict::write_short) errno = d.error;
    return go_on(d) ? real().pwrite(fd, data, size, offset) : -1;
  }
  static int fsync_(int fd) { return go_on(self().decide(FileOp::fsync, fd_path(fd))) ? real().fsync(fd) : -1; }
  static int ftruncate_(int fd, off_t length) {
    return go_on(self().decide(FileOp::truncate, fd_path(fd))) ? real().ftruncate(fd, length) : -1;
  }
  static int rename_(const char* from, const char* to) {
    return go_on(self().decide(FileOp::rename, from, to)) ? real().rename(from, to) : -1;
  }
  static int unlink_(const char* path) {
    return go_on(self().decide(FileOp::unlink, path)) ? real().unlink(path) : -1;
  }
  static int link_(const char* from, const char* to) {
    return go_on(self().decide(FileOp::link, from, to)) ? real().link(from, to) : -1;
  }
  static int flock_(int fd, int operation) {
    return go_on(self().decide(FileOp::lock, fd_path(fd))) ? real().flock(fd, operation) : -1;
  }
  static int lock_(int fd, int cmd, struct flock* lock) {
    return go_on(self().decide(FileOp::lock, fd_path(fd))) ? real().lock(fd, cmd, lock) : -1;
  }
  static int fstat_(int fd, struct stat* st) {
    return go_on(self().decide(FileOp::stat, fd_path(fd))) ? real().fstat(fd, st) : -1;
  }
  static int stat_(const char* path, struct stat* st) {
    return go_on(self().decide(FileOp::stat, path)) ? real().stat(path, st) : -1;
  }

  static bool reads_armed(const std::vector<Fault>& faults) {
    for (const Fault& f : faults) {
      if (f.op == FileOp::read) return true;
    }
    return false;
  }
  static const Ops& table(bool every_read_a_call) {
    static const Ops calls = {open_,   close_, pread_, pwrite_, fsync_, real().write_back, ftruncate_, rename_,
                              unlink_, link_,  flock_, lock_,   fstat_, stat_,             false,      false};
    static const Ops mapped = {open_,   close_, pread_, pwrite_, fsync_, real().write_back, ftruncate_, rename_,
                               unlink_, link_,  flock_, lock_,   fstat_, stat_,             true,       false};
    return every_read_a_call ? calls : mapped;
  }

  std::unique_ptr<Armed[]> armed_;
  std::size_t armed_count_;
  mutable std::mutex mutex_;
  std::vector<Call> log_;
  std::atomic<int> failures_{0};
  std::atomic<bool> pausing_{false};  // a `before` runs: its calls go through untouched
  Activation activation_;
  xb::sys::FileOpsOverride override_;
};

// How a child started by run_in_child() ended.
struct ChildEnd {
  bool exited = false;  // by _exit (code), not by a signal
  int code = -1;
  int signal = 0;

  bool returned() const { return exited && code == 0; }
  bool threw() const { return exited && code == kThrewCode; }
  bool killed() const { return exited && code == kKilledCode; }  // by a crash fault
};

// Runs `body` in a forked child and waits for it. The child ends with 0 when
// `body` returns, kThrewCode when it throws (the message goes to stderr), and
// kKilledCode when a crash fault ends it. Test assertions inside `body` are not
// seen by the parent: the parent checks the files. Open the files inside `body`:
// a table open in the parent shares its locks with the child.
// Waits for child `pid` and says how it ended (a default ChildEnd when it can't
// be waited for).
inline ChildEnd wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  ChildEnd end;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

// The life of a forked child: `body` run, its result the exit code,
// kThrewCode when it throws (the message to stderr).
[[noreturn]] inline void live_as_child(const std::function<int()>& body) {
  FaultInjector::in_child() = true;
  int code = 0;
  try {
    code = body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child: %s\n", e.what());
    code = kThrewCode;
  } catch (...) {
    code = kThrewCode;
  }
  std::fflush(nullptr);
  ::_exit(code);
}

inline ChildEnd run_in_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) live_as_child([&] {
      body();
      return 0;
    });
  return wait_child(pid);
}

}  // namespace test_support
