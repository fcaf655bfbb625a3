// Running a few jobs side by side (the runs of a table read, the sorts of an
// index build) and reporting their first failure once all of them have ended.
#pragma once

#include <cstddef>
#include <functional>

namespace xb::sys {

// Runs job(0) .. job(n - 1): job 0 in the calling thread, the others each in a
// thread of its own (in the calling thread, after job 0, when no thread can be
// started). Returns when all have ended; rethrows the first failure, if any.
void run_side_by_side(std::size_t n, const std::function<void(std::size_t)>& job);

}  // namespace xb::sys
