// Waiting for something another thread or process makes happen: a test waits
// for what it can see, never for a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Polls `seen` until it holds; false after a minute (beyond that the test has failed).
inline bool wait_for(const std::function<bool()>& seen) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!seen()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace test_support
