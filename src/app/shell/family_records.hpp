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

#include <string>
#include <string_view>

#include "app/shell/session.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// Area 5 selected and on the current family's record.
xb::WorkArea& family_record(Session& s);

// From the current family's record, the record of person `declanum` of the same
// family (0: the family record itself); the area is left on it. False when the
// family has none (the area is then past the family's records).
bool find_person(Session& s, long declanum);

// The name of family `number` (its family record's DECLANOM); empty when the
// family table has no such family. Area 5 is left where the seek ends.
std::string family_name(Session& s, const xb::Decimal& number);

// The note beside a limit of a range of family numbers, at (row, col), the rest
// of the row cleared: `all_text` for the number `all` (0 or 999), else the
// family's name, or `none_text` when there is no such family.
void show_limit_note(Session& s, int row, int col, const xb::Decimal& number, long all, std::string_view all_text,
                     std::string_view none_text);

}  // namespace app
