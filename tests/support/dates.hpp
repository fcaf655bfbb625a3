// Dates the tests write as numbers: a day given by its year, month and day.
#pragma once

#include "xbase/num/date.hpp"

namespace test_support {

// The day `d` of month `m` of year `y` (ymd(2015, 12, 31)).
inline xb::Date ymd(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

}  // namespace test_support
