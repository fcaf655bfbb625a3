// The stack of pop-up windows.
#include "console/window_stack.hpp"

#include <utility>

namespace con {

std::size_t WindowStack::open(int top, int left, int bottom, int right) {
  return push(screen_.save(top, left, bottom, right));
}

std::size_t WindowStack::push(SavedArea area) {
  areas_.push_back(std::move(area));
  return areas_.size();
}

bool WindowStack::close_top() {
  if (areas_.empty()) return false;
  screen_.restore(areas_.back());
  areas_.pop_back();
  return true;
}

void WindowStack::close_to(std::size_t depth) {
  if (depth == 0) return;
  while (areas_.size() >= depth) close_top();
}

}  // namespace con
