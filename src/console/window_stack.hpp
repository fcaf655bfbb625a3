// The stack of pop-up windows: each window saves the screen rectangle it covers
// when it opens, and closing the window on top puts that rectangle back, cells
// and attributes exactly. Program-wide and strictly last-in first-out; closing
// with no window open does nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "console/screen.hpp"

namespace con {

class WindowStack {
 public:
  explicit WindowStack(Screen& screen) : screen_(screen) {}

  // Saves the rectangle (inclusive corners) and pushes it; returns the depth
  // after the push, which identifies the window for close_to().
  std::size_t open(int top, int left, int bottom, int right);
  // Pushes an area saved by the caller.
  std::size_t push(SavedArea area);
  // Restores and drops the window on top; false (nothing done) when none is open.
  bool close_top();
  // Closes every window above `depth` and then the one at `depth` (a window
  // identified by what open() returned), so a caller that lost track of windows
  // opened after its own still gets its screen back. Nothing when fewer are open.
  void close_to(std::size_t depth);
  std::size_t depth() const { return areas_.size(); }
  bool empty() const { return areas_.empty(); }
  // The area on top, nullptr when none is open.
  const SavedArea* top() const { return areas_.empty() ? nullptr : &areas_.back(); }
  // Forgets every window without restoring (a cleared screen).
  void forget_all() { areas_.clear(); }

 private:
  Screen& screen_;
  std::vector<SavedArea> areas_;
};

}  // namespace con
