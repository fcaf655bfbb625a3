// The block writer's thread: it takes the blocks waiting in turn, appends each
// to the table and starts its write-back, and keeps the first failure for the
// caller's next add() or finish().
#include "xbase/dbf/block_writer.hpp"

#include <utility>

namespace xb {

void BlockWriter::add(std::string block) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [this] { return waiting_.size() < 2 || error_; });
  if (error_) std::rethrow_exception(error_);
  waiting_.push_back(std::move(block));
  ready_.notify_one();
}

std::string BlockWriter::spare() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spares_.empty()) return {};
  std::string block = std::move(spares_.back());
  spares_.pop_back();
  return block;
}

void BlockWriter::finish() {
  stop(false);
  if (error_) std::rethrow_exception(error_);
}

void BlockWriter::run() {
  for (;;) {
    std::string block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !waiting_.empty() || done_; });
      if (waiting_.empty() || error_) return;
      block = std::move(waiting_.front());
      waiting_.pop_front();
      room_.notify_one();
    }
    try {
      if (before_) before_(next_, block);
      next_ += static_cast<std::uint32_t>(block.size() / work_.record_length());
      work_.append_records(block);
      work_.start_write_back();  // the commit before the rename then waits for the last blocks only
      block.clear();
      std::lock_guard<std::mutex> lock(mutex_);
      spares_.push_back(std::move(block));
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::current_exception();
      waiting_.clear();
      room_.notify_all();
      return;
    }
  }
}

void BlockWriter::stop(bool drop) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (drop) waiting_.clear();
    done_ = true;
  }
  ready_.notify_all();
  thread_.join();
}

}  // namespace xb
