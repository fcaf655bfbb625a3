// Record 03 of the form-100 file (IMPR2): the work and movable-capital fields,
// from slots set by hand and from items of an office built for the test.
#include "app/efile/page2.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "record_test_support.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile::test {
namespace {

using xb::Decimal;

constexpr std::size_t kPage2Length = 611;

// Family 7, declarant and spouse (persons "012"), in file mode.
struct Page2Test : ::testing::Test, PageOffice {
  Page2Test() { couple(); }

  // The field part for the return of `declar` ("0" the joint one) over `persons`.
  RecordOut write(const std::string& declar = "0", const std::string& persons = "012") {
    Declaration d = declaration(declar, persons);  // the family's persons, whichever return is written
    d.MPAGINA = "2 ";
    d.MPAGCOMP = 3;
    return only_sheet(d, IMPR2, kPage2Length);
  }
};

TEST_F(Page2Test, AReturnWithoutWorkOrCapitalIncomeWritesFortySevenZeroAmounts) {
  o.b.item(7, 1, "B ").valor(2, "900.00");  // income of another page
  slot(20, "1234.00");
  const RecordOut out = write();
  std::string zeros;
  for (int i = 0; i < 47; ++i) zeros += "0000000000000";
  EXPECT_EQ(out.bytes, zeros);
}

TEST_F(Page2Test, WorkFieldsComeFromTheSlotsAndTheSumsOfEveryItem) {
  // Five items: the fourth and fifth go to the loader's accumulation column.
  for (int i = 1; i <= 5; ++i)
    o.b.item(7, i % 2 == 0 ? 2 : 1, "A ")
        .valor(1, Decimal(1000 * i))
        .valor(3, Decimal(10 * i))
        .valor(14, Decimal(i))
        .valor(10, "100.00")
        .valor(11, "50.00")
        .valor(12, "124.00")   // 620.00 in all
        .valor(13, "90.00");   // 450.00 in all
  for (const auto& [n, v] : std::vector<std::pair<int, const char*>>{{1, "30000.00"},
                                                                      {2, "100.00"},
                                                                      {3, "200.00"},
                                                                      {167, "300.00"},
                                                                      {166, "400.00"},
                                                                      {4, "1500.00"},
                                                                      {5, "2000.00"},
                                                                      {153, "11.00"},
                                                                      {156, "12.00"},
                                                                      {47, "13.00"},
                                                                      {6, "60.00"},
                                                                      {7, "70.00"},
                                                                      {157, "80.00"}})
    slot(n, v);
  const RecordOut out = write();
  const std::vector<std::pair<int, long long>> expected{
      {10, 3000000}, {23, 1500000}, {36, 15000}, {49, 1500},  {62, 10000},   {75, 20000},
      {88, 30000},   {101, 40000},  {114, 150000}, {127, 2950000}, {140, 50000}, {153, 25000},
      {166, 50000},  // dues capped at 500.00
      {179, 30000},  // legal defence capped at 300.00
      {192, 2750000}, {205, 1100}, {218, 1200}, {231, 1300}, {244, 21000}, {257, 7000},
      {270, 8000},   {283, 6000}};
  for (const auto& [pos, c] : expected) EXPECT_EQ(field_at(out, pos), cents(c)) << "position " << pos;
  for (int pos = 296; pos <= 608; pos += 13) EXPECT_EQ(field_at(out, pos), cents(0)) << "position " << pos;
}

TEST_F(Page2Test, WorkDeductionsUnderTheirCapsAreWrittenWhole) {
  o.b.item(7, 1, "A ").valor(12, "499.99").valor(13, "299.99");
  const RecordOut out = write();
  EXPECT_EQ(field_at(out, 166), cents(49999));
  EXPECT_EQ(field_at(out, 179), cents(29999));
}

TEST_F(Page2Test, CapitalFieldsSumTheirSectionsAndANegativeNetIncomeIsSigned) {
  // Savings capital: two items; value v of item k is v + 100 × k (in euros).
  for (int k = 1; k <= 2; ++k) {
    auto& item = o.b.item(7, k, "C1");
    for (int v : {8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 21}) item.valor(v, Decimal(v + 100 * k));
    item.valor(23, "125.00");  // expenses 250.00 in all
  }
  auto& general = o.b.item(7, 1, "C2");
  for (int v : {8, 9, 10, 11, 12, 15}) general.valor(v, Decimal(v));
  general.valor(23, "40.00");
  slot(10, "100.00");
  slot(11, "-150.00");
  slot(12, "700.00");
  slot(13, "660.00");
  const RecordOut out = write();
  const auto c1 = [](int v) { return 100LL * (2 * v + 300); };  // both items' value v
  const std::vector<std::pair<int, long long>> expected{
      {296, c1(8)},  {309, c1(10)}, {322, c1(9)},  {335, c1(11)}, {348, c1(12)}, {361, c1(13)},
      {374, c1(16)}, {387, c1(14)}, {400, c1(19)}, {413, c1(21)}, {426, 10000},  {439, 25000},
      {452, -15000},  // 100.00 - 250.00
      {465, c1(15)}, {478, -15000}, {491, 800},    {504, 900},    {517, 1000},   {530, 1100},
      {543, 1200},   {556, 70000},  {569, 4000},   {582, 66000},  {595, 1500},   {608, 66000}};
  for (const auto& [pos, c] : expected) EXPECT_EQ(field_at(out, pos), cents(c)) << "position " << pos;
  EXPECT_EQ(field_at(out, 452), "N000000015000");
}

// A common item counts whole in the joint return, half in each spouse's own.
TEST_F(Page2Test, ACommonItemCountsWholeInTheJointReturnAndHalfInASpouses) {
  o.b.item(7, 0, "C1").valor(8, "200.00");
  o.b.item(7, 0, "A ").valor(1, "3000.00");
  const struct {
    const char* declar;
    const char* persons;
    long long c1, work;
  } cases[] = {{"0", "012", 20000, 300000}, {"1", "1", 10000, 150000}, {"2", "2", 10000, 150000}};
  for (const auto& c : cases) {
    const RecordOut out = write(c.declar, c.persons);
    EXPECT_EQ(field_at(out, 296), cents(c.c1)) << c.persons;
    EXPECT_EQ(field_at(out, 23), cents(c.work)) << c.persons;
  }
}

}  // namespace
}  // namespace app::efile::test
