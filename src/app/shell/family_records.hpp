// The current family's records in the family table LISTA15 (work area 5): its
// family record (record MREGISLIS) and, after it in index order, the person
// records of the family (DECLANUM 1 declarant, 2 spouse, 3 to 8 children).
//
// Both lookups select area 5 and leave it positioned on what they found. They
// see deleted records while deleted records are visible (inside the cover
// screens), so that a person removed earlier is found and recalled.
//
// Errors: table errors pass through.
#pragma once

#include "app/shell/session.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// Area 5 selected and on the current family's record.
xb::WorkArea& family_record(Session& s);

// From the current family's record, the record of person `declanum` of the same
// family (0: the family record itself); the area is left on it. False when the
// family has none (the area is then past the family's records).
bool find_person(Session& s, long declanum);

}  // namespace app
