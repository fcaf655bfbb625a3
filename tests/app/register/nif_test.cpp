#include "app/register/nif.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit_test_support.hpp"

namespace app {
namespace {

using test::ShellFixture;

TEST(NifLetter, FollowsTheRemainderModulo23) {
  EXPECT_EQ(nif_letter(12345678), 'Z');  // remainder 14
  EXPECT_EQ(nif_letter(23), 'T');        // remainder 0
  EXPECT_EQ(nif_letter(1), 'R');
  EXPECT_EQ(nif_letter(22), 'E');
  EXPECT_EQ(nif_letter(0), 'T');
}

TEST(CheckNif, TableOfValues) {
  struct Case {
    const char* value;
    std::size_t width;
    bool accepted;
    bool bell;
    const char* after;
  };
  const Case cases[] = {
      // Digits only: completed with the letter, right-aligned, refused once.
      {"12345678  ", 10, false, false, " 12345678Z"},
      {" 12345678Z", 10, true, false, " 12345678Z"},
      {"12345678Z ", 10, true, false, " 12345678Z"},
      {"12345678-Z", 10, true, false, " 12345678Z"},
      {"12345678 Z", 10, true, false, " 12345678Z"},
      {"12345678A ", 10, false, false, " 12345678Z"},  // wrong letter corrected
      {"12345678- ", 10, false, false, " 12345678Z"},
      {"23        ", 10, false, false, "       23T"},
      {"  0012345678", 12, false, false, "   12345678Z"},
      // Nothing that reads as a number: accepted as typed.
      {"X1234567L ", 10, true, false, "X1234567L "},
      {"          ", 10, true, false, "          "},
      {"NO TIENE  ", 10, true, false, "NO TIENE  "},
      {"000000000 ", 10, true, false, "000000000 "},
      // Unusable: refused with the bell, untouched.
      {"12.345.678", 10, false, true, "12.345.678"},
      {"12345678ZZ", 10, false, true, "12345678ZZ"},
      {"1234 5678 ", 10, false, true, "1234 5678 "},
      {"1234567890", 10, false, true, "1234567890"},  // ten digits do not fit in nine
      // The 9-wide pieces of the electronic file.
      {"12345678 ", 9, false, false, "12345678Z"},
      {"123456789", 9, false, true, "123456789"},
      // A 20-character variable behind a 10-column field keeps its length.
      {"12345678Z           ", 10, true, false, " 12345678Z          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const NifResult r = check_nif(c.value, c.width);
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(r.bell, c.bell);
    EXPECT_EQ(r.value, c.after);
  }
}

struct NifFieldTest : ShellFixture {
  std::string dni = std::string(10, ' ');
  std::string after;  // the next field, to see the read move on

  // One read of the identification-number field and a second field after it.
  bool run(const std::string& picture) {
    after = " ";
    F_GET(s, 5, 10, con::var("MDECLADNI", dni), picture, {}, [this] { return F_NIF(s); });
    F_GET(s, 6, 10, con::var("MOTRO", after), "!");
    return read();
  }
};

TEST_F(NifFieldTest, DigitsAreCompletedAndTheSecondEnterLeaves) {
  type("12345678{Enter}");
  EXPECT_FALSE(run("!!!!!!!!!!"));  // keys ran out: still in the field
  EXPECT_EQ(dni, " 12345678Z");
  EXPECT_EQ(at(5, 10, 10), " 12345678Z");
  EXPECT_EQ(console.bells(), 0);

  dni = std::string(10, ' ');
  type("12345678{Enter}{Enter}A");
  EXPECT_TRUE(run("!!!!!!!!!!"));
  EXPECT_EQ(dni, " 12345678Z");
  EXPECT_EQ(after, "A");
}

TEST_F(NifFieldTest, UnusableNumberStaysRefusedWithTheBell) {
  type("12.345.678{Enter}");  // the tenth position leaves as Enter does: two tries
  EXPECT_FALSE(run("!!!!!!!!!!"));
  EXPECT_EQ(dni, "12.345.678");
  EXPECT_EQ(console.bells(), 2);
}

TEST_F(NifFieldTest, WidthComesFromThePicture) {
  dni = std::string(9, ' ');
  type("12345678Z");  // the ninth position leaves the field as Enter does
  type("B");
  EXPECT_TRUE(run("@! XXXXXXXXX"));
  EXPECT_EQ(dni, "12345678Z");
  EXPECT_EQ(after, "B");
}

}  // namespace
}  // namespace app
