#include "app/efile/pages.hpp"

namespace app::efile {

int page20_length(int community) {
  if (community == 14 || community == 15 || (community >= 18 && community <= 20)) return 1214;
  if (community >= 13) return 617;
  if (community >= 9) return 799;
  if (community >= 7) return 682;
  if (community >= 4) return 621;
  return 772;
}

void IMPRRO20(Declaration& d, RecordOut& out) {
  out.bytes.append(static_cast<std::size_t>(page20_length(static_cast<int>(d.s.MCOMUNIDAD.to_int()))), ' ');
}

}  // namespace app::efile
