// The wealth-tax walk and base through F_ZULCALPA and F_PATINGRE, on an office
// built for the test.
#include <gtest/gtest.h>

#include "app/calc/calculation.hpp"
#include "calc_test_support.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {
namespace {

using namespace xb::literals;
using test::CalcOffice;
using xb::Decimal;

TEST(WealthBase, TheHabitualDwellingIsExemptUpTo300000) {
  CalcOffice o;
  o.b.family(20).declarant("GARCÍA, JUAN", "12345678Z").spouse("LÓPEZ, ANA", "87654321X");
  o.b.item(20, 0, "  ").clave("A ").texto(" H").valor("600000.00");  // the couple's
  o.b.item(20, 2, "  ").clave("A ").texto(" H").valor("400000.00");  // the spouse's own
  o.b.item(20, 2, "  ").clave("B ").valor("50000.00");
  o.b.item(20, 1, "A ").valor(4, "1000.00");  // income only
  o.open(20);

  F_ZULCALPA(o.s, "1");
  EXPECT_EQ(o.s.MSUMVIVHAB, "300000.00"_dec);
  EXPECT_EQ(o.s.MSUMVIVEXE, "300000.00"_dec);
  EXPECT_EQ(o.s.A_LIQUIPAT[1], 0);
  EXPECT_EQ(o.s.A_CLAVE[1], 1);
  EXPECT_EQ(o.s.A_PAGINAPA[2], 1);
  EXPECT_EQ(o.s.A_PAGINAPA[3], 0);

  F_ZULCALPA(o.s, "2");
  EXPECT_EQ(o.s.MSUMVIVHAB, "700000.00"_dec);
  EXPECT_EQ(o.s.A_LIQUIPAT[1], "400000.00"_dec);
  EXPECT_EQ(o.s.MTOTBIE, "450000.00"_dec);
  EXPECT_EQ(o.s.MOBLDEC, "-");
  // Area 5 on the last person's record, the item area's first index back.
  EXPECT_EQ(o.s.areas.selected(), kAreaLista);
  EXPECT_EQ(o.s.areas.current().number("DECLANUM"), 2);
  EXPECT_EQ(o.s.areas.area(kAreaRenta).order(), 1);
}

TEST(WealthBase, GrossAssetsAbove2000000MustFile) {
  struct Case {
    const char* assets;
    const char* obligation;
  };
  for (const Case& c : {Case{"1700000.00", "-"}, Case{"1700000.01", "+"}}) {
    CalcOffice o;
    o.b.family(21).declarant("ROS, ANA", "12345678Z");
    o.b.item(21, 1, "  ").clave("A ").texto(" H").valor("200000.00");  // exempt, but counts
    o.b.item(21, 1, "  ").clave("C3").valor("100000.00");              // exempt business assets
    o.b.item(21, 1, "  ").clave("B ").valor(c.assets);
    o.b.item(21, 1, "  ").clave("DE").valor("5000000.00");
    o.open(21);
    F_ZULCALPA(o.s, "1");
    EXPECT_EQ(o.s.MOBLDEC, c.obligation) << c.assets;
    EXPECT_EQ(o.s.MTOTBIE, Decimal::parse(c.assets).value()) << c.assets;
    EXPECT_LT(o.s.MBASIMP, 0);  // debts above the assets
    EXPECT_EQ(o.s.MBASLIQ, 0);
    EXPECT_EQ(o.s.MCUOINT, 0);
  }
}

TEST(WealthBase, TheExemptMinimumOfTheCommunity) {
  struct Case {
    int community;
    const char* declaext;
    const char* disability;
    const char* minimum;
  };
  for (const Case& c : {Case{9, " ", " ", "500000"}, Case{9, "+", " ", "700000"}, Case{10, " ", " ", "700000"},
                        Case{10, " ", "2", "800000"}, Case{12, " ", "3", "700000"}, Case{1, "3", " ", "700000"}}) {
    CalcOffice o;
    o.b.family(22).declarant("PONS, ANA", "12345678Z").region(c.community).set("DECLAEXT", c.declaext)
        .set_person(1, "DECLADIS", c.disability);
    o.b.item(22, 1, "  ").clave("B ").valor("600000.00");
    o.open(22);
    F_ZULCALPA(o.s, "1");
    SCOPED_TRACE(c.community);
    EXPECT_EQ(o.s.MDEDGEN, Decimal::parse(c.minimum).value());
    EXPECT_EQ(o.s.MBASLIQ, "600000.00"_dec - o.s.MDEDGEN > 0 ? "600000.00"_dec - o.s.MDEDGEN : Decimal());
    EXPECT_EQ(o.s.MCATALAN, c.community);
  }
}

// A child's record holds no community of its own: the family's counts, so a
// Madrid family's child pays nothing and a Catalan child has the Catalan minimum.
TEST(WealthBase, AChildTakesTheFamilysCommunity) {
  for (int community : {12, 9}) {
    CalcOffice o;
    o.b.family(23).declarant("MAS, PIA", "12345678Z").child(1, "MAS, LUIS", /*files=*/true, "11111111H")
        .region(community).set_person(3, "COMUNIDAD", Decimal());
    o.b.item(23, 3, "  ").clave("B ").valor("3000000.00");
    o.open(23);
    F_ZULCALPA(o.s, "3");
    SCOPED_TRACE(community);
    EXPECT_EQ(o.s.MCATALAN, community);
    EXPECT_EQ(o.s.MOBLDEC, "+");
    EXPECT_EQ(o.s.MDEDGEN, community == 9 ? "500000"_dec : "700000"_dec);
    F_PATINGRE(o.s, "3");
    if (community == 12) {
      EXPECT_EQ(o.s.MCUOING, 0);
    } else {
      EXPECT_GT(o.s.MCUOING, 0);
    }
    EXPECT_EQ(o.s.areas.current().number("DECLANUM"), 3);
  }
}

// The wealth-tax obligation type is the family's, whichever person is taxed.
TEST(WealthBase, TheObligationTypeIsReadOnTheFamilyRecord) {
  CalcOffice o;
  o.b.family(24).declarant("GIL, ANA", "12345678Z").spouse("PAZ, JOSE", "87654321X").region(9)
      .set("DECLAEXT", "+").set_person(2, "DECLAEXT", " ");
  o.b.item(24, 2, "  ").clave("B ").valor("900000.00");
  o.open(24);
  o.s.MDECLAEXT = " ";
  F_ZULCALPA(o.s, "2");
  EXPECT_EQ(o.s.MDECLAEXT, "+");
  EXPECT_EQ(o.s.MDEDGEN, "700000"_dec);
}

// The part of a joint return's wealth base left out of the limit is summed
// over the family record and the records of the members it names: a child's
// record the family record no longer names (a cover save that ended before it
// marked the record deleted) adds nothing.
// MPARINT = 10,000.00 x (1,000,000.00 - 100,000.00) / 1,000,000.00 = 9,000.00
TEST(WealthBase, TheFamilysExcludedBaseCountsOnlyTheMembersItNames) {
  CalcOffice o;
  o.b.family(25).declarant("GIL, ANA", "12345678Z").spouse("PAZ, JOSE", "87654321X")
      .child(1, "PAZ GIL, EVA", /*files=*/true, "11111111H").set("HIJO1CLA", "-")
      .set("ELEDECLAR", "C").set("BASEPAT", "1000000.00").set("CUOTAPAT", "10000.00")
      .set_person(2, "BASENO", "100000.00").set_person(3, "BASENO", "500000.00");
  o.open(25, "012");
  F_PATINGRE(o.s, "1");
  EXPECT_EQ(o.s.MPARINT, "9000.00"_dec);
}

}  // namespace
}  // namespace app::calc
