// Main-menu option 4, the informative lists (ENTRALIS, sub-option MOPCION), and
// family-menu option 7, the year-on-year statistics of the open family
// (ENTESTAD).
#pragma once

#include "app/shell/session.hpp"

namespace app::lists {

// The informative list MOPCION ("1", "2", "4" or "6").
void ENTRALIS(Session& s);

// The statistics of the open family against last year's.
void ENTESTAD(Session& s);

}  // namespace app::lists
