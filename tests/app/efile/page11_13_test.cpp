// Records 12 to 14 of the form-100 file (IMPRRO11 to IMPRRO13): the bases, the
// plan reductions split between the first two contributing members, the "J1"
// and "J2" payments and the minimums, from slots and per-member arrays set by
// hand and items of an office built for the test.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "record_test_support.hpp"
#include "app/efile/pages.hpp"
#include "support/golden.hpp"
#include "support/values.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile::test {
namespace {

using xb::Decimal;
using test_support::dec;

// An item text with the tax number `nif` in characters 46 to 55.
std::string text_with_nif(const std::string& name, const std::string& nif) {
  return name + std::string(45 - name.size(), ' ') + nif;
}

// Per-member amounts (element 0 unused).
std::vector<Decimal> members(std::initializer_list<const char*> v) {
  std::vector<Decimal> out{Decimal(0)};
  for (const char* a : v) out.push_back(dec(a));
  return out;
}

// Family 7: declarant, spouse and one child who files (persons "0123": member
// 1 the declarant "2", 2 the spouse "3", 3 the child "4"), in file mode.
struct PlanPagesTest : ::testing::Test, PageOffice {
  PlanPagesTest() { couple().child(1, "GARCIA LOPEZ, LUIS", true); }

  // Every slot n holds n euros and n % 100 cents (slot 30 holds 30.30).
  void numbered_slots() {
    for (std::size_t n = 1; n < o.s.A_LIQUI.size(); ++n)
      o.s.A_LIQUI[n] = Decimal(static_cast<long long>(n * 100 + n % 100)) / 100;
  }

  RecordOut write(PageWriter writer, std::size_t length, const std::string& persons = "0123") {
    Declaration d = declaration("0", persons, 7, persons);
    return only_sheet(d, writer, length);
  }
};

// The plans of the golden records: general plans of the declarant and the
// spouse (the child's, a third contributor, left out), the child's disabled
// persons' plan, protected assets of both spouses, the spouse's sportsman's
// plan; "J1" and "J2" items.
void fill_plans(PlanPagesTest& t) {
  Session& s = t.o.s;
  s.A_PLAN4 = members({"1000.00", "0", "0"});
  s.A_PLAN = members({"3000.00", "2000.00", "500.00"});
  s.A_PLAN1 = members({"500.00", "0", "0"});
  s.A_PLAND = members({"0", "800.00", "0"});
  s.A_DEDU = members({"8000.00", "8000.00", "8000.00"});
  t.slot(30, "6000.00");  // general: 1000.00 + 3181.82 to the declarant, 1818.18 to the spouse
  s.A_PLAN9 = members({"0", "0", "1200.00"});
  s.A_PLAN2 = members({"0", "0", "300.00"});
  t.slot(31, "1000.00");  // disabled: 1000.00 applied, 300.00 left
  s.A_PLAN0 = members({"500.00", "400.00"});
  s.A_PLAN8 = members({"100.00", "0"});
  t.slot(165, "700.00");                 // assets: 388.89 and 311.11 applied, the declarant's 100.00 left
  s.A_PLAN6 = members({"0", "900.00"});  // sportsman: 149.49 applied, 750.51 left
  t.o.b.item(7, 1, "J1").texto(text_with_nif("CUOTA PLAN DISCAPACIDAD", "")).valor(6, "100.00");
  t.o.b.item(7, 3, "J1").texto(text_with_nif("APORTACION HIJO", " 1234567A ")).valor(6, "250.00");
  t.o.b.item(7, 0, "J2").texto(text_with_nif("ASOCIACION BENEFICA", "G12345678")).valor(1, "300.00").valor(2, "20.00");
  t.o.b.item(7, 2, "J2").texto(text_with_nif("PENSION COMPENSATORIA EX CONYUGE", "")).valor(1, "1200.00");
  t.o.b.item(7, 2, "J2").texto(text_with_nif("TERCERA", "B11111111")).valor(1, "5.00");  // not written
}

// ---- Page 11 ----------------------------------------------------------------------

struct Page11Test : PlanPagesTest {
  RecordOut write11(const std::string& persons = "0123") { return write(IMPRRO11, 457, persons); }
};

TEST_F(Page11Test, GoldenRecord) {
  numbered_slots();
  fill_plans(*this);
  test_support::expect_golden("efile", "T10012.rec", write11().bytes);
}

TEST_F(Page11Test, OnlyTheSpouseContributesBlockOneIsTheSpouseAndBlockTwoIsEmpty) {
  o.s.A_PLAN = members({"0", "1500.00"});
  o.s.A_PLAN4 = members({"0", "200.00"});
  o.s.A_DEDU = members({"8000.00", "8000.00"});
  slot(30, "1700.00");
  const RecordOut out = write11("012");
  EXPECT_EQ(field_at(out, 309, 1), "3");
  EXPECT_EQ(field_at(out, 310), cents(20000));
  EXPECT_EQ(field_at(out, 323), cents(0));
  EXPECT_EQ(field_at(out, 336), cents(150000));
  EXPECT_EQ(field_at(out, 349), cents(0));
  EXPECT_EQ(field_at(out, 362), cents(170000));
  EXPECT_EQ(field_at(out, 375, 66), "0" + std::string(65, '0'));
  EXPECT_EQ(field_at(out, 441), cents(170000));
}

TEST_F(Page11Test, SavingsIncomeGoesToThePositiveOrTheNegativeBoxesAndTheRestToCompensate) {
  const struct {
    const char *c1, *entities, *compensated;
    long long positive, negative, carried;
  } cases[] = {
      {"-1200.00", "0", "200.00", 0, 120000, 100000},  // S -1200.00, 200.00 compensated
      {"300.00", "150.00", "0", 45000, 0, 0},          // S 450.00
      {"-100.00", "0", "150.00", 0, 10000, 0},         // more compensated than left: 0
  };
  for (const auto& c : cases) {
    slot(11, c.c1);
    slot(161, c.entities);
    slot(183, "0");
    slot(184, c.compensated);
    const RecordOut out = write11();
    EXPECT_EQ(field_at(out, 10), cents(c.positive)) << c.c1;
    EXPECT_EQ(field_at(out, 23), cents(c.negative)) << c.c1;
    EXPECT_EQ(field_at(out, 179), cents(c.positive)) << c.c1;
    EXPECT_EQ(field_at(out, 283), cents(c.carried)) << c.c1;
  }
}

TEST_F(Page11Test, BalancesLeftToCompensateAreWrittenOnlyWhenPositive) {
  slot(94, "1000.00");
  slot(91, "200.00");
  slot(92, "100.00");
  slot(182, "50.00");
  slot(199, "150.00");  // 1000 - 350 - 150 = 500.00
  slot(95, "300.00");
  slot(93, "100.00");
  slot(192, "250.00");  // 300 - 100 - 250 < 0
  slot(27, "-80.00");
  slot(35, "-90.00");
  const RecordOut out = write11();
  EXPECT_EQ(field_at(out, 257), cents(50000));
  EXPECT_EQ(field_at(out, 270), cents(0));
  EXPECT_EQ(field_at(out, 36), cents(0));
  EXPECT_EQ(field_at(out, 114), cents(0));
  EXPECT_EQ(field_at(out, 75), cents(15000));
  EXPECT_EQ(field_at(out, 192), cents(25000));
}

// ---- Page 12 ----------------------------------------------------------------------

struct Page12Test : PlanPagesTest {
  RecordOut write12(const std::string& persons = "0123") { return write(IMPRRO12, 559, persons); }
};

TEST_F(Page12Test, GoldenRecord) {
  numbered_slots();
  fill_plans(*this);
  test_support::expect_golden("efile", "T10013.rec", write12().bytes);
}

TEST_F(Page12Test, TheNifOfJ1ItemKIsPaddedToNineInBlockKWhicheverMemberItIsFor) {
  o.b.item(7, 1, "J1").texto(text_with_nif("DECLARANTE", " 1234567A "));
  o.b.item(7, 2, "J1").texto(text_with_nif("CONYUGE", ""));
  o.s.A_PLAN9 = members({"0", "0", "400.00"});  // only the child: block 1
  o.s.A_PLAN0 = members({"0", "0", "300.00"});
  slot(31, "400.00");
  slot(165, "300.00");
  const RecordOut out = write12();
  EXPECT_EQ(field_at(out, 12, 10), "401234567A");
  EXPECT_EQ(field_at(out, 22), cents(40000));
  EXPECT_EQ(field_at(out, 61, 10), "0         ");
  EXPECT_EQ(field_at(out, 71, 39), std::string(39, '0'));
  EXPECT_EQ(field_at(out, 123, 10), "401234567A");
  EXPECT_EQ(field_at(out, 133), cents(30000));
  EXPECT_EQ(field_at(out, 159, 10), "0         ");
}

TEST_F(Page12Test, J2ColumnsNameThePayeeByNifOrByNameAndJ1ColumnsTheirSixthValue) {
  o.b.item(7, 0, "J2").texto(text_with_nif("ASOCIACION", "G1234567")).valor(1, "300.00").valor(2, "20.00");
  o.b.item(7, 2, "J2").texto(text_with_nif("PENSION COMPENSATORIA EX CONYUGE", "")).valor(1, "1200.00");
  o.b.item(7, 3, "J2").valor(1, "9.00");  // the third item is not written
  o.b.item(7, 2, "J1").valor(6, "250.00");
  const RecordOut out = write12();
  EXPECT_EQ(field_at(out, 208, 30), "1" + std::string("0G1234567") + std::string(20, ' '));
  EXPECT_EQ(field_at(out, 238), cents(32000));
  EXPECT_EQ(field_at(out, 251, 30), "3" + std::string(9, ' ') + "PENSION COMPENSATORI");
  EXPECT_EQ(field_at(out, 281), cents(120000));
  EXPECT_EQ(field_at(out, 307, 27), "3" + cents(0) + cents(25000));
  EXPECT_EQ(field_at(out, 334, 27), "0" + cents(0) + cents(0));
}

TEST_F(Page12Test, BasesAfterTheReductionsComeFromTheirSlots) {
  slot(33, "5000.00");
  slot(150, "7000.00");
  const RecordOut out = write12();
  EXPECT_EQ(field_at(out, 10, 2), "00");
  EXPECT_EQ(field_at(out, 504), "N000000200000");
}

// ---- Page 13 ----------------------------------------------------------------------

struct Page13Test : PlanPagesTest {
  RecordOut write13(const std::string& persons = "0123") { return write(IMPRRO13, 415, persons); }
};

TEST_F(Page13Test, GoldenRecord) {
  numbered_slots();
  fill_plans(*this);
  test_support::expect_golden("efile", "T10014.rec", write13().bytes);
}

TEST_F(Page13Test, AMemberWhoseContributionsWereAllAppliedWritesZeroAndZeros) {
  const struct {
    const char* limit;
    std::string block;
  } cases[] = {
      {"8000.00", "0" + cents(0) + cents(0)},     // 1000.00 applied in full
      {"600.00", "2" + cents(40000) + cents(0)},  // the member's limit leaves 400.00
  };
  for (const auto& c : cases) {
    o.s.A_PLAN = members({"1000.00"});
    o.s.A_DEDU = members({c.limit});
    slot(30, "1000.00");
    const RecordOut out = write13("012");
    EXPECT_EQ(field_at(out, 10, 27), c.block) << c.limit;
    EXPECT_EQ(field_at(out, 37, 27), "0" + cents(0) + cents(0)) << c.limit;
  }
}

TEST_F(Page13Test, EachSplitWritesWhatItLeftUnappliedAtItsOwnBlocks) {
  o.s.A_PLAN2 = members({"0", "500.00"});  // disabled: the spouse, 100.00 over
  slot(31, "400.00");
  o.s.A_PLAN8 = members({"250.00"});  // assets: the declarant, 50.00 over
  slot(165, "200.00");
  o.s.A_PLAN6 = members({"0", "0", "70.00"});  // sportsman: the child, 20.00 over
  slot(149, "50.00");
  const RecordOut out = write13();
  EXPECT_EQ(field_at(out, 64, 28), "3" + cents(10000) + "0" + cents(0));
  EXPECT_EQ(field_at(out, 92, 56), "0" + cents(0) + "0" + cents(0) + "0" + cents(0) + "0" + cents(0));
  EXPECT_EQ(field_at(out, 148, 28), "2" + cents(5000) + "0" + cents(0));
  EXPECT_EQ(field_at(out, 176, 28), "4" + cents(2000) + "0" + cents(0));
}

TEST_F(Page13Test, MinimumTotalsAddTheirFourSlots) {
  for (const auto& [n, v] : std::vector<std::pair<int, const char*>>{{40, "5550.00"},
                                                                     {41, "1150.00"},
                                                                     {44, "2400.00"},
                                                                     {45, "0.01"},
                                                                     {43, "5600.00"},
                                                                     {176, "1200.00"},
                                                                     {201, "2500.00"},
                                                                     {202, "0.02"}})
    slot(n, v);
  const RecordOut out = write13();
  EXPECT_EQ(field_at(out, 308), cents(910001));
  EXPECT_EQ(field_at(out, 321), cents(930002));
  EXPECT_EQ(field_at(out, 386), cents(0));
}

}  // namespace
}  // namespace app::efile::test
