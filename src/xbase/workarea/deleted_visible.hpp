// A scope in which deleted records are visible: the program-wide "deleted
// records hidden" switch is turned off for the scope and put back as it was on
// every way out (a return, an exception, Alt+C).
//
//   {
//     xb::DeletedVisible visible(s.areas);
//     ...  // seeks and skips see deleted records too
//   }
#pragma once

#include "xbase/workarea/work_areas.hpp"

namespace xb {

class DeletedVisible {
 public:
  explicit DeletedVisible(WorkAreas& areas) : areas_(areas), was_hidden_(areas.deleted_hidden()) {
    areas_.set_deleted_hidden(false);
  }
  ~DeletedVisible() { areas_.set_deleted_hidden(was_hidden_); }
  DeletedVisible(const DeletedVisible&) = delete;
  DeletedVisible& operator=(const DeletedVisible&) = delete;

 private:
  WorkAreas& areas_;
  bool was_hidden_;
};

}  // namespace xb
