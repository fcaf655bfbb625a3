// The person code of a member of a return, on the screen pages and in the file.
#include "app/display/member_code.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../calc/calc_test_support.hpp"

namespace app::display {
namespace {

TEST(MemberCode, EachMemberIsCodedByItsOwnPersonDigit) {
  const struct {
    const char* members;
    int n;
    const char* file;
    const char* shown;
  } cases[] = {
      {"1", 1, "2", "DECLAR."},    {"12", 2, "3", "CONYUG."},   {"13", 2, "4", "HIJO 1"},
      {"124", 3, "5", "HIJO 2"},   {"124", 2, "3", "CONYUG."},  {"0123", 1, "2", "DECLAR."},
      {"0123", 3, "4", "HIJO 1"},  {"1345", 3, "5", "HIJO 2"},  {"12345678", 8, "9", "HIJO 6"},
      {"3", 1, "2", "DECLAR."},  // a child's own return: the child is its declarant
      {"2", 1, "2", "DECLAR."},
      // No member at the place: callers write their own "0".
      {"1", 2, "", ""},            {"124", 4, "", ""},           {"0", 1, "", ""},
      {"12", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(person_code(c.members, c.n, true), c.file) << c.members << " " << c.n;
    EXPECT_EQ(person_code(c.members, c.n, false), c.shown) << c.members << " " << c.n;
  }
}

TEST(MemberCode, TheSessionModeChoosesBetweenFileCodeAndLabel) {
  calc::test::CalcSession cs;
  ColumnArrays cols;
  const PageContext c{cs.s, cols, "0", "0124"};
  for (const auto& [option, code] : {std::pair{"6", "5"}, {"7", "5"}, {"2", "HIJO 2"}}) {
    cs.s.MOPCION = option;
    EXPECT_EQ(F_PERCE(c, 3), code) << option;
  }
}

}  // namespace
}  // namespace app::display
