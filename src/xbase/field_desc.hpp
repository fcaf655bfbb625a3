// The description of one field of a table, shared by the table, the key
// expressions and the work areas.
#pragma once

#include <string>

namespace xb {

struct FieldDesc {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C' character, 'N' numeric, 'D' date, 'L' logical
  int width = 1;     // bytes in the record
  int decimals = 0;  // numeric fields only
};

}  // namespace xb
