// The numbered work areas of one running program (one workstation): areas 1 to
// kAreas, each holding at most one open table, the selected (current) area, and
// the program-wide "deleted records hidden" switch that every area reads.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/workarea/work_area.hpp"

namespace xb {

class WorkAreas {
 public:
  static constexpr int kAreas = 32;

  WorkAreas();  // every area tells its repairs to repair_log()
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Area n, 1..kAreas (WorkAreaError otherwise).
  WorkArea& area(int n);
  // The area whose table is open under `alias` (any case); nullptr when none.
  WorkArea* find(std::string_view alias);
  int number_of(std::string_view alias) const;  // 0 when no area has it

  int selected() const { return selected_; }
  WorkArea& current() { return area(selected_); }
  void select(int n);
  // Selects the area of `alias`; false (selection unchanged) when none has it.
  bool select(std::string_view alias);

  // Opens a table in the current area (closing what it held), reading the switch below.
  void use(const std::string& path, std::string alias, OpenMode mode,
           const std::vector<OrderSpec>& orders = {});
  void use_for_reading(const std::string& path, std::string alias, const std::vector<OrderSpec>& orders = {});

  bool deleted_hidden() const { return deleted_hidden_; }
  void set_deleted_hidden(bool hidden) { deleted_hidden_ = hidden; }

  // What the areas repaired or warned of, for the program to tell the user
  // (repair_log.hpp); the program adds the notes of the tables it opens by itself.
  RepairLog& repair_log() { return repair_log_; }

  void unlock_all();  // every lock of this station in every area
  void discard_pending() noexcept;  // every area's unwritten change forgotten (WorkArea::drop_pending)
  void commit_all();
  void close_all();

 private:
  RepairLog repair_log_;  // before the areas, which point to it
  std::array<WorkArea, kAreas> areas_;
  int selected_ = 1;
  bool deleted_hidden_ = false;
};

}  // namespace xb
