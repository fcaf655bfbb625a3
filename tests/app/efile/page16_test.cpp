// Record T10017 of the form-100 file (IMPRRO16): the regional check, the regional
// complement of the result and the spouses' compensation with its bank account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_test_support.hpp"
#include "record_test_support.hpp"
#include "app/efile/pages.hpp"
#include "support/golden.hpp"

namespace app::efile::test {
namespace {

constexpr std::size_t kPage16Length = 164;
constexpr const char* kAccount1 = "9121000418450200051332";
constexpr const char* kAccount2 = "7700490001512345678901";

// Families of a declarant and a spouse who file, each written as a return of
// the couple or of one member, in file mode.
struct Page16Test : ::testing::Test, PageOffice {
  // The record of return `declar` ("0" the joint one) of `family`, its tag and
  // indicator first so that positions count from 1 as in the record design.
  std::string write(long family, const std::string& declar) {
    Declaration d = declaration(declar, declar == "0" ? "012" : declar, family);
    d.MMENUVAL = "12";
    d.MPAGINA = "16";
    return "<T10017> " + only_sheet(d, IMPRRO16, kPage16Length).bytes;
  }
};

TEST_F(Page16Test, ARefundCompensatedByTheOtherSpouseMatchesTheGoldenRecord) {
  // Declarant 2 is refunded 300.00, declarant 1 pays 200.00.
  couple(5).set("SUSPENDE", "+").set_person(1, "CUOTA", "200").set_person(2, "CUOTA", "-300");
  o.b.item(5, 1, "  ").clave("BA").texto(kAccount1);
  o.b.item(5, 2, "  ").clave("BA").texto(kAccount2);
  slot(133, "2000.00");
  slot(76, "100.01");  // regional rest 50.00
  slot(77, "-0.03");   // regional rest -0.01
  slot(138, "10.00");
  slot(139, "5.00");  // R = 2064.99
  slot(75, "30.00");
  slot(140, "20.01");
  slot(142, "0.00");  // H = 25.01 (25.005 rounded away from zero)
  slot(143, "-250.00");
  slot(220, "-300.00");
  o.s.MCOMUNIDAD = 12;
  const std::string rec = write(5, "2");
  EXPECT_EQ(record_at(rec, 10, 39), cents(206499) + cents(2501) + cents(203998));
  EXPECT_EQ(record_at(rec, 88, 86), cents(0) + cents(0) + cents(20000) + cents(-10000) + payment(kAccount2));
  test_support::expect_golden("efile", "T10017.rec", rec + "</T10017>\r\n");
}

TEST_F(Page16Test, TheSpousesCompensateOnlyFromAMembersReturnMarkedForIt) {
  const struct {
    long family;
    const char* suspende;
    const char* p1;  // CUOTA of declarant 1
    const char* p2;  // CUOTA of declarant 2
    bool accounts;   // both members have a bank-account record
    const char* declar;
    long long a1, a2, a3, a4;
    const char* account;  // payment field's account, nullptr blank
  } cases[] = {
      {11, "+", "800", "-300", true, "0", 0, 0, 0, 0, nullptr},  // a joint return never compensates
      {12, "+", "800", "-300", true, "1", 30000, 50000, 0, 0, nullptr},
      {13, "+", "200", "-300", true, "1", 20000, 0, 0, 0, nullptr},
      {14, "+", "800", "-300", true, "2", 0, 0, 30000, 0, kAccount2},
      {15, "+", "200", "-300", false, "2", 0, 0, 20000, -10000, nullptr},  // no account recorded
      {16, "-", "800", "-300", true, "1", 0, 0, 0, 0, nullptr},            // not marked
      {17, "+", "0", "-300", true, "1", 0, 0, 0, 0, nullptr},              // nothing to compensate
      {18, "+", "-50", "40", true, "1", 0, 0, 4000, -1000, kAccount1},
  };
  for (const auto& c : cases) {
    couple(c.family).set("SUSPENDE", c.suspende).set_person(1, "CUOTA", c.p1).set_person(2, "CUOTA", c.p2);
    if (c.accounts) {
      o.b.item(c.family, 0, "  ").clave("BA").texto("0000000000000000000000");
      o.b.item(c.family, 1, "  ").clave("BA").texto(kAccount1);
      o.b.item(c.family, 2, "  ").clave("BA").texto(kAccount2);
    }
  }
  for (const auto& c : cases) {
    const std::string rec = write(c.family, c.declar);
    EXPECT_EQ(record_at(rec, 88, 52), cents(c.a1) + cents(c.a2) + cents(c.a3) + cents(c.a4)) << c.family;
    EXPECT_EQ(record_at(rec, 140, 34), c.account == nullptr ? blanks(34) : payment(c.account)) << c.family;
  }
}

TEST_F(Page16Test, TheRegionalCheckIsLeftOutForCeutaMelillaAndTheSpecialRegimes) {
  couple(21).set_person(1, "DECLACEU", "+");  // the declarant lives in Ceuta
  couple(22).set("DECLACEU", "+");            // the joint return is one of Ceuta
  couple(23);
  const struct {
    long family;
    const char* declar;
    int community;
    bool applies;
  } cases[] = {
      {21, "1", 12, false}, {21, "2", 12, true}, {21, "0", 12, true},  {22, "0", 12, false},
      {22, "1", 12, true},  {23, "0", 17, true}, {23, "0", 18, false},
  };
  slot(133, "1000.00");
  slot(75, "3000.00");  // H above R: R - H is held at 0
  for (const auto& c : cases) {
    o.s.MCOMUNIDAD = c.community;
    const std::string rec = write(c.family, c.declar);
    const std::string expected = c.applies ? cents(100000) + cents(150000) + cents(0) : cents(0) + cents(0) + cents(0);
    EXPECT_EQ(record_at(rec, 10, 39), expected) << c.family << c.declar << " " << c.community;
  }
}

TEST_F(Page16Test, TheRegionalComplementIsSplitBySign) {
  couple(31);
  const struct {
    const char* complement;  // A_LIQUI[143]
    long long positive, negative, net;
  } cases[] = {
      {"-250.00", 0, 25000, 55000},  // result 300.00 + 250.00
      {"120.00", 12000, 0, 18000},
      {"0", 0, 0, 0},
  };
  slot(220, "300.00");
  for (const auto& c : cases) {
    slot(143, c.complement);
    const std::string rec = write(31, "0");
    EXPECT_EQ(record_at(rec, 49, 39), cents(c.positive) + cents(c.negative) + cents(c.net)) << c.complement;
  }
}

}  // namespace
}  // namespace app::efile::test
