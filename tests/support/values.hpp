// Values the tests write as text: an amount typed as the program reads it.
#pragma once

#include "xbase/num/decimal.hpp"

namespace test_support {

// The amount `text` ("1234.56", "-0.5"); a text that is no amount throws, so a
// slip in a test's own data fails that test by name.
inline xb::Decimal dec(const char* text) { return xb::Decimal::parse(text).value(); }

}  // namespace test_support
