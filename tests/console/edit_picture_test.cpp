/*
 * Checks how values are shown under a picture, and how `EditBuffer` takes keys into a template.
 * Each template letter filters and transforms typed characters. Numbers keep their integer and
 * decimal parts apart, while deleting, inserting, typing and adding separators. Dates keep their
 * dashes and report whether they are valid. Each buffer starts from a `Value` and a picture, takes
 * cursor moves and keys, and is read back through `text()`, `value()`, `valid()` and `cursor()`.
 */
#include "console/edit_picture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/values.hpp"
#include "xbase/cp850/cp850.hpp"

namespace con {
namespace {

using namespace xb::cp850::literals;
using xb::Date;
using xb::DateStyle;
using xb::Decimal;
using xb::Value;

using test_support::dec;

// In "###.##" the literal overwrites the value's own character at that slot. For "12345 ", slots 0
// to 2 take "123", slot 3 shows '.' in place of '4', and slots 4 to 5 take "5 ", giving "123.5 ".
// An empty picture shows a number right-aligned in 12 characters and a blank date as dashes. A
// null or logical value under "X" throws `FieldError`.
TEST(FieldDisplay, ShowsEachKindUnderItsPicture) {
  const Date d = Date::from_ymd(2015, 3, 15);
  struct Case {
    Value v;
    std::string picture;
    DateStyle style;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {"abc", "!!!!!", DateStyle::kDdMmYy, "ABC  "},
      {"abcdefghij", "!!!!!", DateStyle::kDdMmYy, "ABCDE"},  // only the picture's positions
      {"12345 ", "###.##", DateStyle::kDdMmYy, "123.5 "},    // the literal stands in its place
      {"ñandú"_cp850, "@!", DateStyle::kDdMmYy, "ÑANDÚ"_cp850},
      {"abc", "", DateStyle::kDdMmYy, "abc"},
      {"", "", DateStyle::kDdMmYy, ""},
      {dec("1234.5"), "9999,999.99", DateStyle::kDdMmYy, "   1,234.50"},
      {-150, "9999,999.99", DateStyle::kDdMmYy, "    -150.00"},
      {dec("12.5"), "", DateStyle::kDdMmYy, "        12.5"},
      {0, "@Z 999", DateStyle::kDdMmYy, "   "},
      {d, "", DateStyle::kDdMmYy, "15-03-15"},
      {d, "", DateStyle::kDdMmYyyy, "15-03-2015"},
      {Date(), "", DateStyle::kDdMmYy, "  -  -  "},
  };
  for (const Case& c : cases) EXPECT_EQ(field_display(c.v, c.picture, c.style), c.want) << c.picture;
  EXPECT_THROW(field_display(Value(), "X", DateStyle::kDdMmYy), FieldError);
  EXPECT_THROW(field_display(Value(true), "X", DateStyle::kDdMmYy), FieldError);
}

// Each key is typed into a fresh one-slot buffer, and the buffer text is collected only when
// `type` accepts the key. '9' takes digits only, '#' also takes the blank and the sign, and 'A'
// takes letters only.
TEST(EditBuffer, TextSlotsAcceptWhatTheirLetterAllows) {
  // Each template letter against a digit, a letter, an accented letter, a blank and a sign.
  struct Case {
    const char* tmpl;
    std::string_view accepted;  // of "5aá -" (code page 850), as stored; "!" raises á (A0) to Á (B5)
  };
  const std::string_view keys = "5a\xA0 -";  // \xA0 is "á"
  const std::vector<Case> cases = {{"9", "5"},          {"#", "5 -"},       {"!", "5A\xB5 -"},
                                   {"X", "5a\xA0 -"},   {"A", "a\xA0"},    {"N", "5a\xA0"}};
  for (const Case& c : cases) {
    std::string got;
    for (char k : keys) {
      EditBuffer b(Value(" "), c.tmpl, DateStyle::kDdMmYy);
      if (b.type(static_cast<unsigned char>(k), false)) got += b.text();
    }
    EXPECT_EQ(got, c.accepted) << c.tmpl;
  }
}

// `typed_out` becomes true once the last slot is filled, which leaves the cursor one past the
// field and makes any further key refused. A template made only of literals has no slots, so the
// buffer is empty.
TEST(EditBuffer, TypedOutPutsTheCursorAfterTheField) {
  EditBuffer b(Value("  "), "##", DateStyle::kDdMmYy);
  EXPECT_EQ(b.cursor(), 0);
  EXPECT_TRUE(b.type('1', false));
  EXPECT_FALSE(b.typed_out());
  EXPECT_TRUE(b.type('2', false));
  EXPECT_TRUE(b.typed_out());
  EXPECT_EQ(b.cursor(), 2);
  EXPECT_FALSE(b.type('3', false));
  b.left();
  EXPECT_EQ(b.cursor(), 1);
  EXPECT_TRUE(EditBuffer(Value("--"), "--", DateStyle::kDdMmYy).empty());  // literals only
}

TEST(EditBuffer, NumberEditingKeepsTheIntegerAndDecimalPartsApart) {
  EditBuffer b(Value(dec("123.45")), "999.99", DateStyle::kDdMmYy);
  EXPECT_EQ(b.text(), "123.45");
  b.right();
  // With the cursor on '2', delete pulls "3" left and leaves a blank at the end of the integer
  // part, giving "13 .45". The ".45" stays in place.
  b.del();  // the decimals do not move into the integer part
  EXPECT_EQ(b.text(), "13 .45");
  EXPECT_EQ(b.value(), Value(dec("13.45")));
  b.end();
  EXPECT_EQ(b.cursor(), 5);
  b.left();
  // The cursor is on the first decimal, at position 4. Inserting '7' shifts '4' right within the
  // decimal part and drops '5', giving "13 .74". Typing '9' over '4' then gives 13.79.
  EXPECT_TRUE(b.type('7', true)) << "insert into a full decimal part: its last decimal drops";
  EXPECT_EQ(b.text(), "13 .74");
  EXPECT_TRUE(b.type('9', false));
  EXPECT_EQ(b.value(), Value(dec("13.79")));
}

// Insert mode: the character goes in at the cursor, what follows moves one
// position on within the field (of a number, within its part) and the last
// character drops off; the template's literals stay where they are.
TEST(EditBuffer, InsertIntoAFullFieldDropsItsLastCharacter) {
  struct Case {
    const char* what;
    Value start;
    std::string picture;
    int rights;  // cursor moves before the key
    char key;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"at the start", "ABC", "XXX", 0, 'X', "XAB"},
      {"in the middle", "abcde", "XXXXX", 2, 'z', "abzcd"},
      {"at the last position", "abcde", "XXXXX", 4, 'z', "abcdz"},
      {"one-character field", "1", "#", 0, '-', "-"},
      {"a 35-character name", std::string(35, 'N'), std::string(35, '!'), 0, 'a', "A" + std::string(34, 'N')},
      {"room left: nothing drops", "ab ", "XXX", 0, 'z', "zab"},
      {"the literal stays", "123.45", "###.##", 0, '9', "912.34"},
      {"integer part: its last digit drops, not the decimals", dec("1234.5"), "9999,999.99", 4, '9',
       "   1,923.50"},
      {"date: the dashes stay", Date::from_ymd(2015, 1, 1), "", 1, '2', "02-10-11"},
  };
  // `rights` cursor moves are made first, then one key in insert mode, and the whole field text is
  // compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditBuffer b(c.start, c.picture, DateStyle::kDdMmYy);
    for (int i = 0; i < c.rights; ++i) b.right();
    EXPECT_TRUE(b.type(static_cast<unsigned char>(c.key), true));
    EXPECT_EQ(b.text(), c.shown);
  }
}

// Digits fill the slots left to right, with the separators standing in their places: "1,234,5  "
// reads as 12345. A '-' typed at any point negates the value, and '.' is refused because the
// picture has no decimal part.
TEST(EditBuffer, NumberMinusAnywhereAndSeparatorsWhileTyping) {
  EditBuffer b(Value(0), "9,999,999", DateStyle::kDdMmYy);
  for (char k : std::string("12345")) b.type(static_cast<unsigned char>(k), false);
  EXPECT_EQ(b.text(), "1,234,5  ");
  EXPECT_TRUE(b.type('-', false));
  EXPECT_EQ(b.value(), Value(-12345));
  EXPECT_FALSE(b.type('.', false)) << "no decimals to go to";
}

// A half-typed date is not valid, and its `value()` is the empty date. Once all six digits are
// typed it becomes 15-03-2015. `undo` returns to the starting blank date, so `changed()` is false.
TEST(EditBuffer, DateValidity) {
  EditBuffer b(Value(Date()), "", DateStyle::kDdMmYy);
  EXPECT_TRUE(b.valid());  // blank: the empty date
  b.type('1', false);
  b.type('5', false);
  EXPECT_EQ(b.text(), "15-  -  ");
  EXPECT_FALSE(b.valid());
  EXPECT_EQ(b.value(), Value(Date()));
  for (char k : std::string("0315")) b.type(static_cast<unsigned char>(k), false);
  EXPECT_TRUE(b.valid());
  EXPECT_EQ(b.value(), Value(Date::from_ymd(2015, 3, 15)));
  b.undo();
  EXPECT_FALSE(b.changed());
  EXPECT_EQ(b.text(), "  -  -  ");
}

}  // namespace
}  // namespace con
