// run_side_by_side: every job but the first on a thread of its own, the first
// (and any that no thread could be started for) on the calling thread, then the
// first failure rethrown once every job has ended.
#include "xbase/sys/side_by_side.hpp"

#include <exception>
#include <future>
#include <system_error>
#include <vector>

namespace xb::sys {

void run_side_by_side(std::size_t n, const std::function<void(std::size_t)>& job) {
  std::vector<std::future<void>> others;
  std::vector<std::size_t> here{0};
  for (std::size_t i = 1; i < n; ++i) {
    try {
      others.push_back(std::async(std::launch::async, job, i));
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  std::exception_ptr failure;
  try {
    if (n > 0) {
      for (std::size_t i : here) job(i);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  for (auto& f : others) {
    try {
      f.get();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace xb::sys
