// The numbered work areas of a station: looking an area up by number or alias,
// selecting it, and the unlocks, commits and closes done on every open area,
// each going on past a failure and the first one reported at the end.
#include "xbase/workarea/work_areas.hpp"

#include <exception>

#include "xbase/num/strings.hpp"

namespace xb {

WorkAreas::WorkAreas() {
  for (WorkArea& a : areas_) a.set_repair_log(&repair_log_);
}

WorkArea& WorkAreas::area(int n) {
  if (n < 1 || n > kAreas)
    throw WorkAreaError("work area " + std::to_string(n) + " is outside 1.." + std::to_string(kAreas));
  return areas_[static_cast<std::size_t>(n - 1)];
}

int WorkAreas::number_of(std::string_view alias) const {
  const std::string wanted = upper(alias);
  for (int n = 1; n <= kAreas; ++n) {
    const WorkArea& a = areas_[static_cast<std::size_t>(n - 1)];
    if (a.is_open() && upper(a.alias()) == wanted) return n;
  }
  return 0;
}

WorkArea* WorkAreas::find(std::string_view alias) {
  const int n = number_of(alias);
  return n == 0 ? nullptr : &area(n);
}

void WorkAreas::select(int n) {
  area(n);  // checks the number
  selected_ = n;
}

bool WorkAreas::select(std::string_view alias) {
  const int n = number_of(alias);
  if (n == 0) return false;
  selected_ = n;
  return true;
}

void WorkAreas::use(const std::string& path, std::string alias, OpenMode mode,
                    const std::vector<OrderSpec>& orders) {
  current().use(path, std::move(alias), mode, orders, &deleted_hidden_);
}

void WorkAreas::use_for_reading(const std::string& path, std::string alias, const std::vector<OrderSpec>& orders) {
  current().use_for_reading(path, std::move(alias), orders, &deleted_hidden_);
}

namespace {
// Runs `f` on every open area, going on after a failure; the first one is rethrown.
template <class F>
void for_each_open(std::array<WorkArea, WorkAreas::kAreas>& areas, F f) {
  std::exception_ptr failure;
  for (WorkArea& a : areas) {
    if (!a.is_open()) continue;
    try {
      f(a);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}
}  // namespace

void WorkAreas::unlock_all() {
  for_each_open(areas_, [](WorkArea& a) { a.unlock_all(); });
}

void WorkAreas::discard_pending() noexcept {
  for (WorkArea& a : areas_)
    if (a.is_open()) a.drop_pending();
}

void WorkAreas::commit_all() {
  for_each_open(areas_, [](WorkArea& a) { a.commit(); });
}

void WorkAreas::close_all() {
  for_each_open(areas_, [](WorkArea& a) { a.close(); });
  selected_ = 1;
}

}  // namespace xb
