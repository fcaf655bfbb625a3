/*
 * Checks that two Decimals built from the same whole number compare equal.
 */
#include <gtest/gtest.h>

#include "xbase/num/decimal.hpp"

TEST(DecimalSmoke, WholeNumbersCompare) {
  EXPECT_EQ(xb::Decimal(3), xb::Decimal(3));
}
