// A station run in a child process that stops at a chosen call of the file
// operations, before the call is made, and waits there for the test: to go
// on with it, or to die there as a station switched off does. With two of
// them (or one and the test's own station) the test fixes where two stations
// meet, whatever the machine's speed: no sleep, no timing.
//
//   PausedChild b({.op = FileOp::link, .nth = 1, .path_suffix = "INSTALA.PEN"}, [&] { return start(); });
//   ASSERT_TRUE(b.paused());   // b has looked at the folder and is about to link its mark
//   ... another station acts ...
//   b.go_on();                 // or b.kill_there()
//   EXPECT_EQ(b.end().code, 1);
#pragma once

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/fault_injection.hpp"

namespace test_support {

class PausedChild {
 public:
  // Starts `body` in a child (its result the child's exit code), stopping at
  // the call `at` (its `before` is set here) with the faults `more` in force
  // too (a crash further on, say).
  PausedChild(Fault at, const std::function<int()>& body, std::vector<Fault> more = {}) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      const int from_test = down[0], to_test = up[1];
      at.before = [from_test, to_test] {
        const char stopped = 'p';
        if (::write(to_test, &stopped, 1) != 1) ::_exit(kThrewCode);
        char order = 'k';
        if (::read(from_test, &order, 1) != 1 || order == 'k') ::_exit(kKilledCode);
      };
      more.insert(more.begin(), std::move(at));
      live_as_child([&] {
        FaultInjector faults(more);
        return body();
      });
    }
    ::close(down[0]);
    ::close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
  }
  PausedChild(const PausedChild&) = delete;
  PausedChild& operator=(const PausedChild&) = delete;
  ~PausedChild() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      wait_child(pid_);
    }
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
  }

  // Waits until the child stops at its call (true), or ends without reaching
  // it (false).
  bool paused() {
    char stopped = 0;
    return from_child_ >= 0 && ::read(from_child_, &stopped, 1) == 1;
  }
  // The call made, and the child goes on.
  void go_on() { order('g'); }
  // The child ends there, before the call, as a station switched off.
  void kill_there() { order('k'); }
  // Waits for the child's end.
  ChildEnd end() {
    if (pid_ <= 0) return {};
    if (!ended_) {
      end_ = wait_child(pid_);
      ended_ = true;
    }
    return end_;
  }

 private:
  void order(char what) {
    if (to_child_ >= 0 && ::write(to_child_, &what, 1) != 1) return;
  }

  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  bool ended_ = false;
  ChildEnd end_;
};

}  // namespace test_support
