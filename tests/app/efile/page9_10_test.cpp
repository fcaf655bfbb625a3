// Records T10010 and T10011 of the form-100 file (pages 9 and 10, capital gains
// and losses): the item lists of sections "F3", "F4" and "DC" in their columns
// and sheets, the "F5" totals and the balances of the calculation's slots.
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

constexpr std::size_t kPage9Length = 1283;
constexpr std::size_t kPage10Length = 666;

// An item text: `name` in characters 1 to 30, `key` at 31 and `mark` at 32.
std::string text(const std::string& name, char key, char mark = ' ') {
  std::string t = name;
  t.resize(30, ' ');
  return t + key + mark;
}

// Family 7, declarant and spouse (persons "012"), in file mode; the joint return.
struct GainsPageTest : ::testing::Test, PageOffice {
  GainsPageTest() { couple(); }

  // Sheet `sheet` of the page; `sheets` gets the MPAGCOMP the writer leaves.
  RecordOut write(PageWriter writer, std::size_t length, int sheet = 1, int* sheets = nullptr) {
    Declaration d = declaration();
    d.MPAGCOMP = 1;
    d.MPAGACTU = sheet;
    RecordOut out = sheet_of(d, writer, length);
    if (sheets != nullptr) *sheets = d.MPAGCOMP;
    return out;
  }
  RecordOut page9(int sheet = 1, int* sheets = nullptr) { return write(IMPRRO9, kPage9Length, sheet, sheets); }
  RecordOut page10(int sheet = 1, int* sheets = nullptr) { return write(IMPRRO10, kPage10Length, sheet, sheets); }

  // An "F3" transfer of another asset (block 2 of page 9) of the declarant.
  test_support::ItemBuilder& other_asset(char key, const std::string& name = "") {
    return o.b.item(7, 1, "F3").texto(text(name, key));
  }
};

// ---- Page 9 -------------------------------------------------------------------

using Page9Test = GainsPageTest;

// Items in every block of page 9, one sheet: the golden record, checked by hand.
TEST_F(Page9Test, EveryBlockFilledMatchesTheGoldenRecord) {
  // Block 1: a declarant's share sale with values 1000 + n, a common one with a loss.
  auto& shares = o.b.item(7, 1, "F3").texto(text("TELEFONICA ES0178430", '0'));
  for (int n : {1, 25, 2, 3, 6, 8, 11, 12, 15, 4}) shares.valor(n, Decimal(1000 + n));
  shares.valor(5, "-1234.56");
  o.b.item(7, 0, "F3").texto(text("BBVA", '0')).valor(1, "2000.00").valor(5, "150.25");
  // Block 2: a deferred dwelling sale (key 3) and the spouse's business asset (key 2).
  auto& flat = o.b.item(7, 1, "F3").texto(text("CALLE MAYOR 1 MADRID", '3', '+'));
  for (int n = 1; n <= 15; ++n) flat.valor(n, Decimal(100 * n));
  flat.valor(17, "10").valor(18, "59").valor(20, "25").valor(24, "2400.00").valor(25, "2500.00").valor(26, "2600.00");
  flat.valor(27, "1");
  auto& van = o.b.item(7, 2, "F3").texto(text("FURGONETA", '2'));
  van.valor(1, "8000.00").valor(10, "700.00").valor(11, "11.00").valor(13, "300.00").valor(15, "50.00");
  van.valor(17, "0").valor(18, "364").valor(24, "24.00");
  // Blocks 3 and 4.
  o.b.item(7, 1, "F4").valor(2, "300.00").valor(3, "40.00");
  o.b.item(7, 2, "F4").valor(4, "5.00");
  slot(163, "777.77");
  slot(164, "-88.88");
  int sheets = 0;
  const RecordOut out = page9(1, &sheets);
  EXPECT_EQ(sheets, 1);
  test_support::expect_golden("efile", "T10010.rec", out.bytes);
}

// Six items of block 2, two to a sheet: case i is column i % 2 + 1 of sheet i / 2 + 1.
TEST_F(Page9Test, TheAssetKeyGivesTheCodeTheSituationTextAndTheBoxesOfTheAmounts) {
  const struct {
    char key;
    const char* situation;  // VALOR27
    const char* code;       // 534
    const char* at535;
    bool text;  // TEXTO 1-20 at 536-555
    bool business;
  } cases[] = {
      {'3', "1", "1", "1", true, false},  {'3', "3", "1", "3", false, false}, {'5', "1", "3", "0", false, false},
      {'7', "0", "5", "0", false, false}, {'1', "2", "6", "2", true, true},   {'2', "1", "7", "0", false, true},
  };
  for (const auto& c : cases) {
    auto& item = other_asset(c.key, "PISO CENTRO 12345678");
    for (int n : {10, 11, 12, 13, 14, 15, 24}) item.valor(n, Decimal(n));
    item.valor(20, "44").valor(27, c.situation);
  }
  for (int i = 0; i < 6; ++i) {
    const auto& c = cases[i];
    int sheets = 0;
    const RecordOut out = page9(i / 2 + 1, &sheets);
    EXPECT_EQ(sheets, 3);
    const int shift = 304 * (i % 2);
    const auto field = [&](int pos, int width = 13) { return field_at(out, pos + shift, width); };
    const std::string k = "case " + std::to_string(i);
    EXPECT_EQ(field(533, 1), "2") << k;
    EXPECT_EQ(field(534, 1), c.code) << k;
    EXPECT_EQ(field(535, 1), c.at535) << k;
    EXPECT_EQ(field(536, 20), c.text ? "PISO CENTRO 12345678" : std::string(20, ' ')) << k;
    const long long in = c.business ? 0 : 1;  // non-business boxes 728-783
    EXPECT_EQ(field(728), cents(in * 1100)) << k;
    EXPECT_EQ(field(741, 4), in ? "0044" : "0000") << k;
    EXPECT_EQ(field(745), cents(in * 1200)) << k;
    EXPECT_EQ(field(758), cents(in * 1400)) << k;
    EXPECT_EQ(field(771), cents(in * 1500)) << k;
    const long long on = 1 - in;  // business boxes 784-835
    EXPECT_EQ(field(784), cents(on * 2400)) << k;
    EXPECT_EQ(field(797), cents(on * 1300)) << k;
    EXPECT_EQ(field(810), cents(on * -300)) << k;  // VALOR10 - VALOR13
    EXPECT_EQ(field(823), cents(on * 1500)) << k;
    EXPECT_EQ(field(836, 1), "0") << k;
  }
}

TEST_F(Page9Test, TransferDatesNeedTheAssetsNameAndCountDaysFromTheFirstOfJanuary) {
  other_asset('5', "").valor(18, "59").valor(17, "59");              // column 1: no name
  other_asset('5', "ACCIONES SL").valor(18, "59").valor(17, "364");  // column 2
  const RecordOut out = page9();
  EXPECT_EQ(field_at(out, 556, 8), "00000000");
  EXPECT_EQ(field_at(out, 564, 8), "00000000");
  EXPECT_EQ(field_at(out, 556 + 304, 8), "01032015");
  EXPECT_EQ(field_at(out, 564 + 304, 8), "31122015");
}

// Keys 3, 1, 5 and 2: two sheets; item 4's VALOR15 is in the summary column on
// sheet 1 and counts with the non-business total there.
TEST_F(Page9Test, TheOtherAssetsTotalsAddTheSummaryColumnOnSheetOneOnly) {
  const char keys[] = {'3', '1', '5', '2'};
  for (int i = 0; i < 4; ++i)
    other_asset(keys[i], "BIEN " + std::to_string(i + 1))
        .valor(5, Decimal(10 * (i + 1)))
        .valor(15, Decimal(100 * (i + 1)));
  int sheets = 0;
  const RecordOut first = page9(1, &sheets);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(field_at(first, 10, 2), "01");
  EXPECT_EQ(field_at(first, 1141), cents(10000));  // VALOR5 of all four
  EXPECT_EQ(field_at(first, 1154), cents(80000));  // VALOR15 of items 1, 3 and 4
  EXPECT_EQ(field_at(first, 1167), cents(20000));  // VALOR15 of item 2
  const RecordOut second = page9(2, &sheets);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(field_at(second, 10, 2), "00");
  EXPECT_EQ(field_at(second, 534, 1), "3");        // item 3, key 5
  EXPECT_EQ(field_at(second, 534 + 304, 1), "7");  // item 4, key 2
  EXPECT_EQ(field_at(second, 823 + 304), cents(40000));
  for (int pos : {1141, 1154, 1167}) EXPECT_EQ(field_at(second, pos), cents(0)) << pos;
  EXPECT_EQ(field_at(second, 1180, 3), "000");
  // The shorter lists have empty columns on sheet 2.
  EXPECT_EQ(field_at(second, 12, 164), "0" + std::string(20, ' ') + std::string(143, '0'));
}

TEST_F(Page9Test, F4ListsWriteThreeColumnsAndTheirWholeListsTotalsOnSheetOne) {
  // Four items with VALOR2 (two sheets); the last also has VALOR4 only.
  for (int i = 1; i <= 4; ++i) o.b.item(7, 1, "F4").valor(2, Decimal(i)).valor(4, i == 4 ? "9.00" : "0");
  o.b.item(7, 2, "F4").valor(3, "50.00");
  slot(163, "1.00");
  int sheets = 0;
  const RecordOut first = page9(1, &sheets);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(field_at(first, 1183, 42), "2" + cents(100) + "2" + cents(200) + "2" + cents(300));
  EXPECT_EQ(field_at(first, 1225), cents(1000));
  EXPECT_EQ(field_at(first, 1238, 42), "2" + cents(0) + "3" + cents(5000) + "0" + cents(0));
  EXPECT_EQ(field_at(first, 1280), cents(5000));
  EXPECT_EQ(field_at(first, 504), cents(100));
  const RecordOut second = page9(2);
  EXPECT_EQ(field_at(second, 1183, 42), "2" + cents(400) + "0" + cents(0) + "0" + cents(0));
  EXPECT_EQ(field_at(second, 1225), cents(0));
  EXPECT_EQ(field_at(second, 1238, 55), std::string(55, '0'));
  EXPECT_EQ(field_at(second, 504), cents(0));
}

TEST_F(Page9Test, AReturnWithoutGainsWritesEmptyColumnsAndZeros) {
  o.b.item(7, 1, "F3").texto(text("FONDO", '8')).valor(5, "10.00");  // page 8's
  int sheets = -1;
  const RecordOut out = page9(1, &sheets);
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(field_at(out, 10, 2), "00");
  const std::string exchange = "0" + std::string(20, ' ') + std::string(143, '0');
  EXPECT_EQ(field_at(out, 12, 3 * 164), exchange + exchange + exchange);
  const std::string other = "000" + std::string(20, ' ') + std::string(281, '0');
  EXPECT_EQ(field_at(out, 533, 2 * 304), other + other);
  EXPECT_EQ(field_at(out, 1141, 39), std::string(39, '0'));
}

// ---- Page 10 ------------------------------------------------------------------

using Page10Test = GainsPageTest;

TEST_F(Page10Test, EveryBlockFilledMatchesTheGoldenRecord) {
  o.b.item(7, 1, "F4").valor(7, "70.00");
  o.b.item(7, 0, "F4").valor(7, "-12.34");
  auto& f5 = o.b.item(7, 1, "F5");
  for (int n = 1; n <= 12; ++n) f5.valor(n, Decimal(n));
  o.b.item(7, 2, "F5").valor(1, "0.50").valor(12, "100.00");
  o.b.item(7, 1, "DC").texto(text("DATO", '5'));
  o.b.item(7, 2, "DC").texto(text("OTRO", '7'));
  for (const auto& [n, v] : std::vector<std::pair<int, const char*>>{{91, "1000.00"},
                                                                     {92, "200.00"},
                                                                     {182, "30.00"},
                                                                     {94, "230.00"},
                                                                     {27, "1000.00"},
                                                                     {93, "40.00"},
                                                                     {95, "60.00"},
                                                                     {35, "5.55"}})
    slot(n, v);
  int sheets = 0;
  const RecordOut out = page10(1, &sheets);
  EXPECT_EQ(sheets, 1);
  test_support::expect_golden("efile", "T10011.rec", out.bytes);
}

TEST_F(Page10Test, AReturnWithoutItemsWritesOwnersZeroAndTheThreeEmptyLines) {
  int sheets = -1;
  const RecordOut out = page10(1, &sheets);
  EXPECT_EQ(sheets, 0);
  const std::string empty_line = "0         " + std::string(104, '0');
  const std::string expected = "0" + std::string(55, '0') + "0" + empty_line + empty_line + empty_line +
                               std::string(13 * 12, '0') + "0000000" + std::string(13 * 8, '0');
  EXPECT_EQ(out.bytes, expected);
}

TEST_F(Page10Test, AGainsBalanceBelowZeroGoesToTheLossBoxes) {
  const struct {
    const char *g91, *l94, *l35;
    long long at598, at611, at650;
  } cases[] = {
      {"100.00", "600.00", "-3.00", 0, 50000, 0},   // G - [94] = -500.00
      {"600.00", "600.00", "3.00", 99900, 0, 300},  // 0: the gains box
      {"700.00", "600.00", "0.00", 99900, 0, 0},
  };
  for (const auto& c : cases) {
    slot(91, c.g91);
    slot(94, c.l94);
    slot(35, c.l35);
    slot(27, "999.00");
    slot(93, "10.00");
    slot(95, "25.00");
    const RecordOut out = page10();
    EXPECT_EQ(field_at(out, 572), cents(dec(c.g91).to_int() * 100)) << c.g91;
    EXPECT_EQ(field_at(out, 598), cents(c.at598)) << c.g91;
    EXPECT_EQ(field_at(out, 611), cents(c.at611)) << c.g91;
    EXPECT_EQ(field_at(out, 650), cents(c.at650)) << c.g91;
    EXPECT_EQ(field_at(out, 663), cents(1500)) << c.g91;  // [93] - [95] below 0
  }
  slot(93, "30.00");
  EXPECT_EQ(field_at(page10(), 663), cents(0));
}

// Four "F4" items with VALOR7 and three "DC" items: two sheets; the "DC" items
// beyond the second are not written, and sheet 2 has none.
TEST_F(Page10Test, SheetTwoCarriesTheLaterItemsAndNoTotals) {
  for (int i = 1; i <= 4; ++i) o.b.item(7, 1, "F4").valor(7, Decimal(i));
  for (char key : {'1', '2', '3'}) o.b.item(7, 2, "DC").texto(text("DATO", key));
  o.b.item(7, 1, "F5").valor(1, "9.00");
  slot(93, "7.00");
  int sheets = 0;
  const RecordOut first = page10(1, &sheets);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(field_at(first, 10, 1), "1");
  EXPECT_EQ(field_at(first, 53), cents(1000));
  EXPECT_EQ(field_at(first, 422), cents(900));
  EXPECT_EQ(field_at(first, 565, 7), "3013020");
  EXPECT_EQ(field_at(first, 624), cents(700));
  const RecordOut second = page10(2, &sheets);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(field_at(second, 10, 1), "0");
  EXPECT_EQ(field_at(second, 11, 42), "2" + cents(400) + "0" + cents(0) + "0" + cents(0));
  EXPECT_EQ(field_at(second, 53), cents(0));
  EXPECT_EQ(field_at(second, 422), cents(0));
  EXPECT_EQ(field_at(second, 565, 7), "000000 ");
  EXPECT_EQ(field_at(second, 624), cents(0));
}

}  // namespace
}  // namespace app::efile::test
