// Records appended to a table in large blocks by a thread of their own, while
// the caller makes the next block: a whole-table copy (the year transfer's work
// copies) writes one block while it reads and converts the next.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "xbase/dbf/table.hpp"

namespace xb {

// The blocks of new records appended to a work copy by a thread of their own,
// while the next block is made: at most two wait. A failed append is thrown by
// the next add() or by finish(); destroyed unfinished, the blocks still waiting
// are dropped (the work copy is thrown away then).
class BlockWriter {
 public:
  // `before`, when given, sees each block (its records' numbers from `first`)
  // on the writing thread before it is written.
  using BlockHook = std::function<void(std::uint32_t first, std::string_view block)>;
  explicit BlockWriter(Table& work, BlockHook before = {})
      : work_(work), before_(std::move(before)), thread_([this] { run(); }) {}
  ~BlockWriter() { stop(true); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void add(std::string block);
  // An empty block to fill: one already written when there is one (its memory
  // kept), else a new one.
  std::string spare();
  // Every block written.
  void finish();

 private:
  void run();
  void stop(bool drop);

  Table& work_;
  BlockHook before_;
  std::uint32_t next_ = 1;  // the number of the next record written (the work copy starts empty)
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::string> waiting_;
  std::vector<std::string> spares_;
  bool done_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace xb
