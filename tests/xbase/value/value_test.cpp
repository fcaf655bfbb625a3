// Values of varying type: VALTYPE, EMPTY, typed access, equality.
#include "xbase/value/value.hpp"

#include <gtest/gtest.h>

#include "support/values.hpp"

namespace xb {
namespace {

using test_support::dec;

// Text made only of spaces, tabs, CR or LF is empty, but a NUL byte is not. A number is empty when
// it is zero at any scale. A default Date and false are empty too.
TEST(Value, TypeAndEmptiness) {
  struct Case {
    Value value;
    char type;
    bool empty;
  } cases[] = {
      {Value(), 'U', true},
      {"", 'C', true},
      {"      ", 'C', true},
      {" \t\r\n", 'C', true},
      {"0", 'C', false},  // a text "0" is not empty
      {"  A", 'C', false},
      {std::string("\0", 1), 'C', false},
      {0, 'N', true},
      {dec("0.00"), 'N', true},
      {dec("-0.01"), 'N', false},
      {7, 'N', false},
      {Date(), 'D', true},
      {Date::from_ymd(2015, 12, 31), 'D', false},
      {false, 'L', true},
      {true, 'L', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.valtype(), c.type);
    EXPECT_EQ(c.value.empty(), c.empty) << c.type;
  }
}

TEST(Value, ConstructorsPickTheIntendedType) {
  // 0 must pick the numeric constructor, and a string literal the text one rather than the
  // logical. A null text pointer gives an empty text.
  EXPECT_EQ(Value(0).valtype(), 'N');  // not a null text pointer
  EXPECT_EQ(Value(0L).valtype(), 'N');
  EXPECT_EQ(Value("S").valtype(), 'C');  // not a logical
  EXPECT_EQ(Value(std::string_view("S")).text(), "S");
  EXPECT_EQ(Value(static_cast<const char*>(nullptr)).text(), "");
  EXPECT_EQ(Value(true).valtype(), 'L');
}

TEST(Value, TypedAccessRefusesOtherTypes) {
  const Value text("15-03-15"), number(dec("12.50")), date(Date::from_ymd(2015, 3, 15)), logical(true), nil;
  EXPECT_EQ(text.text(), "15-03-15");
  EXPECT_EQ(number.number(), dec("12.5"));
  EXPECT_EQ(date.date().jdn(), Date::from_ymd(2015, 3, 15).jdn());
  EXPECT_TRUE(logical.logical());
  // Each typed accessor throws ValueError when the value holds another type. The message names the
  // held type and the use.
  EXPECT_THROW((void)text.date(), ValueError);  // a date field's variable holding text
  EXPECT_THROW((void)number.text(), ValueError);
  EXPECT_THROW((void)nil.number(), ValueError);
  try {
    (void)date.number();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "a date value used as a number");
  }
}

TEST(Value, Equality) {
  // Numbers compare by value across scales, and text compares byte for byte. Values of different
  // types, or undefined against empty text, are never equal; two undefined values are equal.
  EXPECT_EQ(Value(1), Value(dec("1.00")));
  EXPECT_NE(Value("1"), Value(1));
  EXPECT_NE(Value("A"), Value("A "));  // byte for byte
  EXPECT_EQ(Value(), Value());
  EXPECT_NE(Value(), Value(""));
  EXPECT_NE(Value(false), Value(0));
}

}  // namespace
}  // namespace xb
