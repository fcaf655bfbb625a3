// The notes of repairs and warnings (dbf/repair_note.hpp) of one station's
// work areas, gathered until the program takes them to show them. Every work
// area of a WorkAreas adds to the one log of its WorkAreas: what each open
// found, the indexes rebuilt in use, the crash repairs; the program may add the
// notes of tables it opens outside the work areas. A finding is told once per
// run: a note equal (file, kind, number) to one waiting or already taken is
// not added again, so that reopening a table that is still short says nothing
// new.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "xbase/dbf/repair_note.hpp"

namespace xb {

class RepairLog {
 public:
  void add(RepairNote note) {
    const auto same = [&](const RepairNote& n) { return n.same_as(note); };
    if (std::any_of(waiting_.begin(), waiting_.end(), same) || std::any_of(told_.begin(), told_.end(), same))
      return;
    waiting_.push_back(std::move(note));
  }
  bool empty() const { return waiting_.empty(); }
  // The notes not taken yet, in the order they were added.
  const std::vector<RepairNote>& waiting() const { return waiting_; }
  // The notes waiting, now counted as told; the log keeps none waiting.
  std::vector<RepairNote> take() {
    told_.insert(told_.end(), waiting_.begin(), waiting_.end());
    return std::exchange(waiting_, {});
  }

 private:
  std::vector<RepairNote> waiting_;
  std::vector<RepairNote> told_;
};

}  // namespace xb
