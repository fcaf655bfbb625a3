// The full quota of the wealth tax (F_CUOPATRI): the scale of the community on
// the liquidable base `MBASLIQ`; with assets that only raise the rate
// (`MBIENEXTR` > 0) the scale goes on the base plus those assets and the
// average rate so found (a fraction cut to 4 decimals) on the base alone. Sets
// `MCUOINT`.
//
// The wealth display shows the bracket on its quota page: mode 2 hands it to
// the page's writer (the display's own), mode 1 only computes.
#pragma once

#include "app/calc/scales.hpp"
#include "app/shell/session.hpp"

namespace app::calc {

// Where the wealth display writes the bracket of the quota page.
class WealthQuotaPage {
 public:
  virtual ~WealthQuotaPage() = default;
  // The bracket the base (plus the assets that raise the rate) fell in: its
  // lower bound and the quota there, the rest with its rate and its quota.
  virtual void bracket(const WealthQuota& quota) = 0;
};

// Mode 1: `MCUOINT` only; mode 2: also the bracket on `page` (none: not written).
void wealth_quota(Session& s, int mode, int community, WealthQuotaPage* page = nullptr);

}  // namespace app::calc
