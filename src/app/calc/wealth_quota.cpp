#include "app/calc/wealth_quota.hpp"

namespace app::calc {

void wealth_quota(Session& s, int mode, int community, WealthQuotaPage* page) {
  const WealthScale scale = wealth_scale(community);
  s.MCUOINT = wealth_full_quota(scale, s.MBASLIQ, s.MBIENEXTR);
  if (mode == 2 && page != nullptr) page->bracket(apply_wealth_scale(scale, s.MBASLIQ + s.MBIENEXTR));
}

}  // namespace app::calc
