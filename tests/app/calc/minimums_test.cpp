// The personal and family minimums, state and regional: age and disability,
// the joint-return reduction, descendants ranked by age and shared, ascendants,
// and the stored figures of the first finishing. Figures worked by hand.
#include "app/calc/minimums.hpp"

#include <gtest/gtest.h>

#include <map>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Date;
using xb::Decimal;
using namespace xb::literals;
using Slots = std::map<int, Decimal>;

// Every birth falls on the first of June, so between cases only the year changes and no case turns
// on the day within the year.
Date born_on_june_1(int year) { return Date::from_ymd(year, 6, 1); }

// Builds a Relative marked as listed, born in the given year; whose and kind default to "0". Cases
// pass other digits where their label needs them, as "5" for the grandparent and "3" for the
// single parent's child.
Relative child(int year, const char* whose = "0", const char* kind = "0") {
  Relative r;
  r.listed = true;
  r.born = born_on_june_1(year);
  r.whose = whose;
  r.kind = kind;
  return r;
}

// The declarant's facts: a birth date and the person digit, "1" unless a case passes another, as
// "3" for the child's own return.
MinimumFacts person(int year, const char* digit = "1") {
  MinimumFacts f;
  f.born = born_on_june_1(year);
  f.person = digit;
  return f;
}

TEST(Minimums, PersonalFamilyAndDisability) {
  struct Case {
    const char* what;
    int community;
    MinimumFacts facts;
    Slots out;  // the minimum slots expected; those not named: 0
    // Expected MPART: 1 in every joint case below, 0.50 in every other.
    Decimal part;
  };
  MinimumFacts old_balear = person(1940);
  MinimumFacts disabled3 = person(1980);
  disabled3.disability = "3";
  MinimumFacts two_children = person(1980);
  two_children.children[0] = child(2010);
  two_children.children[1] = child(2013);
  MinimumFacts rich_child = person(1980);
  rich_child.children[0] = child(2000);
  // One cent past 8,000.00 is enough for the case to expect no descendant figure in slots 41 and
  // 176.
  rich_child.children[0].files_own = "+";
  rich_child.children[0].own_base = "8000.01"_dec;
  MinimumFacts grandparent = person(1980);
  grandparent.joint = true;
  grandparent.spouse = "-";
  grandparent.others[0] = child(1938, "0", "5");
  // Two others entitled besides this return is what makes the case expect a third of each figure.
  grandparent.others[0].others_entitled = 2;
  MinimumFacts child_return = person(1995, "3");
  child_return.children[0] = child(2010);
  MinimumFacts couple = person(1980);
  couple.joint = true;
  couple.spouse = "+";
  couple.spouse_born = born_on_june_1(1945);
  couple.spouse_disability = "1";
  MinimumFacts single_parent = person(1980);
  single_parent.joint = true;
  single_parent.children[0] = child(2005, "0", "3");
  MinimumFacts four = person(1970);
  four.joint = true;
  four.spouse = "+";
  four.spouse_born = born_on_june_1(1970);
  four.children = {child(2000), child(2005), child(2008), child(2011)};
  MinimumFacts twins = person(1980);
  // Both are born 2010 and the first has whose "1". The expected 5,100.00 is 2,400.00 + 2,700.00
  // with no halving although MPART is 0.50, so the second, with "0", is counted whole as well.
  twins.children[0] = child(2010, "1");
  twins.children[1] = child(2010, "0");
  // Left default, with no birth date at all; the case expects the same slot 40 figure as the
  // declarant born 1940.
  MinimumFacts no_birth_date;
  MinimumFacts late_relative = person(1980);
  late_relative.others[0] = child(2014, "1", "1");
  late_relative.others[0].died = Date::from_ymd(2015, 3, 1);
  const Case cases[] = {
      {"born 1940 in Illes Balears", 4, old_balear, {{40, "8100.00"_dec}, {43, "8910.00"_dec}}, "0.50"_dec},
      {"disability 3 in Illes Balears", 4, disabled3,
       {{40, "5550.00"_dec}, {43, "6105.00"_dec}, {45, "12000.00"_dec}, {202, "13200.00"_dec}}, "0.50"_dec},
      {"disability 3 elsewhere", 9, disabled3,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {45, "12000.00"_dec}, {202, "12000.00"_dec}}, "0.50"_dec},
      // 2,400.00 x 0.50 + 2,700.00 x 0.50 + the under-three 2,800.00 x 0.50
      {"two children of the couple, person 1 alone", 0, two_children,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {41, "3950.00"_dec}, {176, "3950.00"_dec}}, "0.50"_dec},
      {"a child with a base of 8,000.01 adds nothing", 0, rich_child,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}}, "0.50"_dec},
      // A third each: ROUND(1,150.00 / 3, 2) + ROUND(1,400.00 / 3, 2)
      {"a grandparent born 1938 shared with two others, joint", 0, grandparent,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {44, "850.00"_dec}, {201, "850.00"_dec}}, 1},
      {"a child's own return: the child alone", 0, child_return, {{40, "5550.00"_dec}, {43, "5550.00"_dec}},
       "0.50"_dec},
      {"a couple, the spouse over 65 with a disability", 0, couple,
       {{40, "6700.00"_dec}, {43, "6700.00"_dec}, {42, "3400.00"_dec}, {45, "3000.00"_dec}, {202, "3000.00"_dec}},
       1},
      {"a single parent's child of unmarried parents: no 2,150.00, half the minimum", 0, single_parent,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {41, "1200.00"_dec}, {176, "1200.00"_dec}}, 1},
      // 2,400 + 2,700 + 4,000 + 4,500 (Madrid: 4,400 and 4,950)
      {"four children in Madrid", 12, four,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {42, "3400.00"_dec}, {41, "13600.00"_dec},
        {176, "14450.00"_dec}},
       1},
      {"twins: both take the share of the first listed", 0, twins,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {41, "5100.00"_dec}, {176, "5100.00"_dec}}, "0.50"_dec},
      {"no birth date: year 0, over 75", 0, no_birth_date, {{40, "8100.00"_dec}, {43, "8100.00"_dec}},
       "0.50"_dec},
      // Deceased in the year (2,400.00) and born within three years (2,800.00).
      {"another descendant of person 1, born 2014, deceased 2015", 0, late_relative,
       {{40, "5550.00"_dec}, {43, "5550.00"_dec}, {41, "5200.00"_dec}, {176, "5200.00"_dec}}, "0.50"_dec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh session per case, so the slots and MPART of one case cannot carry into the next.
    test::CalcSession session;
    Session& s = session.s;
    s.MCOMUNIDAD = c.community;
    // Without that reset, every case that expects nothing in slot 41 would read 99 and fail.
    s.A_LIQUI[41] = 99;  // the function starts its slots afresh
    minimums(s, c.facts);
    // Only these nine slots are compared. A slot missing from out must hold a default Decimal, and
    // slots outside the list are not checked here.
    for (int slot : {40, 41, 42, 43, 44, 45, 176, 201, 202}) {
      const auto want = c.out.find(slot);
      EXPECT_EQ(s.A_LIQUI[static_cast<std::size_t>(slot)], want == c.out.end() ? Decimal() : want->second)
          << "slot " << slot;
    }
    EXPECT_EQ(s.MPART, c.part);
  }
}

// The stored figures pass through as given: the savings base to slot 37 and the withholdings to
// slot 87. The negative annuities figure of -50.00 is expected to leave slot 24 at zero.
TEST(Minimums, TheStoredFiguresOfTheFirstFinishing) {
  test::CalcSession session;
  MinimumFacts f = person(1980);
  f.stored_savings_base = "1234.56"_dec;
  f.stored_withholdings = "987.65"_dec;
  f.stored_annuities = "-50.00"_dec;
  minimums(session.s, f);
  EXPECT_EQ(session.s.A_LIQUI[37], "1234.56"_dec);
  EXPECT_EQ(session.s.A_LIQUI[87], "987.65"_dec);
  EXPECT_EQ(session.s.A_LIQUI[24], 0);
}

}  // namespace
}  // namespace app::calc
