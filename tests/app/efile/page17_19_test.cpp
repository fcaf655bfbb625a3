// Records T10018 to T10020 of the form-100 file (IMPRRO17 to IMPRRO19): the
// deductions from slots set by hand and the "OD" and "M5" items of an office
// built for the test, and the balances of the deductions carried forward.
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

// An "OD" text: name (1-12), date (13-20), NIF (21-30), reference (31-50).
std::string od_text(const std::string& name, const std::string& date, const std::string& nif,
                    const std::string& ref = "") {
  return padded(name, 12) + padded(date, 8) + padded(nif, 10) + padded(ref, 20);
}

// Family 7, declarant and spouse, the joint return (persons "012") in file mode.
struct DeductionPageTest : ::testing::Test, PageOffice {
  DeductionPageTest() { couple(); }

  test_support::ItemBuilder& od(int person = 1) { return o.b.item(7, person, "OD"); }

  // The field part of `writer`'s record, `length` bytes.
  RecordOut write(PageWriter writer, std::size_t length) {
    Declaration d = declaration();
    return only_sheet(d, writer, length);
  }
};

// The record as the file holds it, so that positions count from its first byte.
std::string framed(const std::string& record, const RecordOut& out) {
  return "<" + record + "> " + out.bytes + "</" + record + ">";
}

constexpr std::size_t kLength17 = 547, kLength18 = 520, kLength19 = 1837;

// ---- Page 17 -----------------------------------------------------------------------

using Page17Test = DeductionPageTest;

TEST_F(Page17Test, WithoutOdItemsEveryFieldIsZeroOrBlank) {
  const RecordOut out = write(IMPRRO17, kLength17);
  std::string expected(kLength17, '0');
  for (const auto& [pos, width] : std::vector<std::pair<int, int>>{
           {205, 9}, {222, 20}, {260, 9}, {269, 9}, {304, 9}, {313, 20}, {333, 9}, {342, 20}})
    expected.replace(static_cast<std::size_t>(pos - 10), static_cast<std::size_t>(width),
                     static_cast<std::size_t>(width), ' ');
  EXPECT_EQ(out.bytes, expected);
  EXPECT_EQ(field_at(out, 214, 8), "00000000");
  EXPECT_EQ(field_at(out, 242, 5), "00000");
}

TEST_F(Page17Test, BasesComeBackFromTheDeductionsAndTheSlotsAreSplitInHalves) {
  od().valor(2, "1000.00").valor(3, "1000.00").valor(1, "100.00");
  slot(122, "150.00");  // 15 % of the base: the base is kept
  slot(124, "151.00");  // not 15 % of it: 151.00 / 0.15
  slot(59, "0.03");
  slot(135, "20.01");
  const RecordOut out = write(IMPRRO17, kLength17);
  const std::vector<std::pair<int, long long>> expected{{10, 100000}, {23, 7500},  {36, 7500},   // 150.00
                                                        {49, 100667}, {62, 7550},  {75, 7550},   // 151.00
                                                        {88, 20},     {101, 2},    {114, 1},     // 0.03: base 0.20
                                                        {127, 10005}, {140, 1001}, {153, 1000},  // 20.01: base 100.05
                                                        {166, 16052}, {179, 16052}};             // 321.04
  for (const auto& [pos, c] : expected) EXPECT_EQ(field_at(out, pos), cents(c)) << "position " << pos;
}

// Five columns: a purchase without NIF, a loan with a NIF that is also a company
// and a landlord, a landlord known by name only, another company, and a
// landlord past the second one.
struct Page17EntriesTest : DeductionPageTest {
  Page17EntriesTest() {
    od().texto(od_text("PISO", "15-03-13", "", "REF-001")).valor(2, "1000.00").valor(29, "15.00").valor(30, "10.00");
    od().texto(od_text("BANCO", "", "1234567Z"))
        .valor(3, "500.00")
        .valor(5, "300.00")
        .valor(6, "100.00")
        .valor(30, "20.00");
    od().texto(od_text("PEREZ JUAN", "", "")).valor(6, "50.00").valor(30, "30.00");
    od().texto(od_text("SL", "", "B12345678")).valor(5, "200.00").valor(30, "40.00");
    od().texto(od_text("OTRO", "", "")).valor(6, "70.00").valor(30, "50.00");
    slot(122, "150.00");
    slot(124, "75.00");
    slot(60, "100.00");
    slot(48, "22.11");
    for (const auto& [n, v] :
         std::vector<std::pair<int, const char*>>{{67, "10.00"}, {68, "20.00"}, {115, "30.00"}, {49, "40.01"}})
      slot(n, v);
    od().valor(10, "300.00").valor(11, "400.00").valor(12, "100.00").valor(13, "200.00");
  }
};

TEST_F(Page17EntriesTest, TheFirstColumnsThatQualifyGiveTheEntries) {
  const RecordOut out = write(IMPRRO17, kLength17);
  EXPECT_EQ(field_at(out, 192), cents(2000));  // A: the loan's amount paid
  EXPECT_EQ(field_at(out, 205, 9), "01234567Z");
  EXPECT_EQ(field_at(out, 214, 8), "15032013");  // B: the purchase
  EXPECT_EQ(field_at(out, 222, 20), padded("REF-001", 20));
  EXPECT_EQ(field_at(out, 242, 5), "01500");
  EXPECT_EQ(field_at(out, 247), cents(50000));  // C: companies
  EXPECT_EQ(field_at(out, 260, 9), "01234567Z");
  EXPECT_EQ(field_at(out, 269, 9), "B12345678");
  EXPECT_EQ(field_at(out, 304, 29), "01234567Z" + std::string(20, ' '));  // D: landlords
  EXPECT_EQ(field_at(out, 333, 29), std::string(9, ' ') + padded("PEREZ JUAN", 20));
  EXPECT_EQ(field_at(out, 362), cents(6000));  // paid in columns 1 to 3
  EXPECT_EQ(field_at(out, 375), cents(22000));
  test_support::expect_golden("efile", "T10018.rec", framed("T10018", out));
}

TEST_F(Page17Test, WithOneLandlordThePaidAmountCoversAllSixColumns) {
  od().texto(od_text("PEREZ JUAN", "", "")).valor(30, "1.00");
  od().texto(od_text("LOPEZ", "", "")).valor(6, "50.00").valor(30, "2.00");
  for (int i = 0; i < 5; ++i) od().valor(30, "4.00");  // items 6 and 7 share the sixth column
  const RecordOut out = write(IMPRRO17, kLength17);
  EXPECT_EQ(field_at(out, 304, 29), std::string(9, ' ') + padded("LOPEZ", 20));
  EXPECT_EQ(field_at(out, 333, 29), std::string(29, ' '));
  EXPECT_EQ(field_at(out, 362), cents(2300));
}

TEST_F(Page17Test, ThePurchaseDateIsZeroWhenBlankOrNotADate) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"15-03-13", "15032013"}, {"", "00000000"}, {"31-02-15", "00000000"}, {"XX", "00000000"}};
  for (const auto& [typed, written] : cases) {
    PageOffice office;  // one office per case: the purchase is the first column with a base
    office.o.b.family(7).declarant("GARCIA PEREZ, JUAN", "12345678Z");
    office.o.b.item(7, 1, "OD").texto(od_text("PISO", typed, "")).valor(2, "10.00");
    Declaration d = office.declaration("1", "1", 7, "1");
    RecordOut out;
    IMPRRO17(d, out);
    EXPECT_EQ(field_at(out, 214, 8), written) << '"' << typed << '"';
  }
}

// ---- Page 18 -----------------------------------------------------------------------

using Page18Test = DeductionPageTest;

TEST_F(Page18Test, OnlyTheLaterOfTwoRecentWorksCounts) {
  od().texto(od_text("OBRA 1", "10-05-13", "")).valor(8, "1000.00").valor(30, "1100.00");
  od().texto(od_text("OBRA 2", "10-05-14", "")).valor(8, "2000.00").valor(30, "2100.00");
  slot(61, "400.00");
  const RecordOut out = write(IMPRRO18, kLength18);
  const std::vector<std::pair<int, long long>> expected{{101, 0},      {114, 0},     {127, 0},    {140, 210000},
                                                        {153, 200000}, {166, 40000}, {179, 40000}};
  for (const auto& [pos, c] : expected) EXPECT_EQ(field_at(out, pos), cents(c)) << "position " << pos;
}

TEST_F(Page18Test, OlderAndRecentWorksShareTheBaseTheDeductionAllows) {
  od().texto(od_text("OBRA 1", "01-01-10", "")).valor(8, "1000.00").valor(30, "1200.00");
  od().texto(od_text("OBRA 2", "01-01-13", "")).valor(8, "500.00").valor(30, "600.00");
  od().texto(od_text("OBRA 3", "01-01-11", "")).valor(7, "100.00").valor(30, "110.00");
  od().texto(od_text("OBRA 4", "01-01-11", "")).valor(7, "300.00").valor(30, "330.00");
  slot(61, "250.00");  // base 1250.00: older 1250 - 500, recent 1250 - 1000
  slot(65, "40.00");  // 10 % of 100.00 + 300.00
  const RecordOut out = write(IMPRRO18, kLength18);
  const std::vector<std::pair<int, long long>> expected{
      {101, 120000}, {114, 75000}, {127, 15000}, {140, 60000}, {153, 25000}, {166, 5000},
      {179, 25000},  {192, 33000}, {205, 30000}, {218, 3000},  {231, 4000}};  // the last works of the other period
  for (const auto& [pos, c] : expected) EXPECT_EQ(field_at(out, pos), cents(c)) << "position " << pos;
}

TEST_F(Page18Test, WorksAreIgnoredWhileTheirDeductionIsZero) {
  od().texto(od_text("OBRA 1", "01-01-13", "")).valor(8, "1000.00").valor(7, "100.00").valor(30, "1200.00");
  const RecordOut out = write(IMPRRO18, kLength18);
  for (int pos = 101; pos <= 231; pos += 13) EXPECT_EQ(field_at(out, pos), cents(0)) << "position " << pos;
}

// The whole record: donations, works of both periods (checked above) and the
// Canary Islands investments.
TEST_F(Page18Test, DonationsAndTheCanaryIslandsSums) {
  od().valor(9, "1000.00");
  od().texto(od_text("OBRA 1", "01-01-10", "")).valor(8, "1000.00").valor(30, "1200.00");
  od().texto(od_text("OBRA 2", "01-01-13", "")).valor(8, "500.00").valor(7, "300.00").valor(30, "600.00");
  slot(61, "250.00");
  slot(65, "61.00");
  slot(62, "150.00");
  slot(72, "0.03");
  slot(116, "77.00");
  for (int k = 1; k <= 2; ++k) {
    auto& item = o.b.item(7, k, "M5");
    for (int n = 19; n <= 29; ++n) item.valor(n, Decimal(n * 10 + k));  // both: 20 n + 3
  }
  const RecordOut out = write(IMPRRO18, kLength18);
  const auto m = [](int n) { return 100LL * (20 * n + 3); };
  std::vector<std::pair<int, long long>> expected{{10, 100000}, {23, 15000}, {36, 7500},   {49, 7500},   {62, 3},
                                                  {75, 2},      {88, 1},     {244, m(19)}, {257, m(24)}, {270, 0}};
  int pos = 283;  // four amounts for each of M20 .. M23
  for (int n = 20; n <= 23; ++n)
    for (long long c : {m(n), m(n + 5), 0LL, m(n) - m(n + 5)}) {
      expected.emplace_back(pos, c);
      pos += 13;
    }
  for (const auto& e : std::vector<std::pair<int, long long>>{{491, 7700}, {504, m(29)}, {517, 0}})
    expected.push_back(e);
  for (const auto& [p, c] : expected) EXPECT_EQ(field_at(out, p), cents(c)) << "position " << p;
  EXPECT_EQ(field_at(out, 322), "N000000010000");  // M20 - M25 is -100.00
  test_support::expect_golden("efile", "T10019.rec", framed("T10019", out));
}

// ---- Page 19 -----------------------------------------------------------------------

using Page19Test = DeductionPageTest;

TEST_F(Page19Test, BalancesFollowTheFormsOrder) {
  for (std::size_t k = 1; k <= 60; ++k) {
    o.s.A_DED_SDO[k] = Decimal(static_cast<long long>(k));
    o.s.A_DED_APL[k] = Decimal(static_cast<long long>(k)) * dec("0.25");
  }
  o.s.A_DED_SDO[58] = Decimal(2013);
  o.s.A_DED_APL[7] = dec("1241.56");  // more than the balance of 7.00
  slot(63, "100.00");
  slot(64, "200.00");
  slot(158, "0.03");
  const RecordOut out = write(IMPRRO19, kLength19);
  // The three amounts of deduction k in cents.
  const auto balance = [](long long k) { return cents(100 * k) + cents(25 * k) + cents(75 * k); };
  const std::vector<std::pair<int, int>> places{{1, 10},    {2, 49},    {4, 88},    {3, 127},   {5, 166},
                                                {38, 1453}, {46, 1535}, {47, 1574}, {49, 1613}, {48, 1652},
                                                {50, 1691}, {51, 1730}, {52, 1769}};
  for (const auto& [k, pos] : places) EXPECT_EQ(field_at(out, pos, 39), balance(k)) << "deduction " << k;
  EXPECT_EQ(field_at(out, 244, 39), cents(700) + cents(124156) + "N000000123456");  // deduction 7
  EXPECT_EQ(field_at(out, 1492), cents(6000));
  EXPECT_EQ(field_at(out, 1505, 4), "2013");
  EXPECT_EQ(field_at(out, 1509), cents(5900));
  EXPECT_EQ(field_at(out, 1522), cents(3));
  EXPECT_EQ(field_at(out, 1808, 39), cents(30003) + cents(15002) + cents(15001));
  test_support::expect_golden("efile", "T10020.rec", framed("T10020", out));
}

}  // namespace
}  // namespace app::efile::test
