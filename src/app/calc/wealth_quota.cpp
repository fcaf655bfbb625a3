// The full wealth quota: the community's wealth scale applied to the liquidable
// base, and in mode 2 the bracket handed to the display's quota page.
#include "app/calc/wealth_quota.hpp"

namespace app::calc {

void wealth_quota(Session& s, int mode, int community, WealthQuotaPage* page) {
  const WealthScale scale = wealth_scale(community);
  s.MCUOINT = wealth_full_quota(scale, s.MBASLIQ, s.MBIENEXTR);
  if (mode == 2 && page != nullptr) page->bracket(apply_wealth_scale(scale, s.MBASLIQ + s.MBIENEXTR));
}

}  // namespace app::calc
