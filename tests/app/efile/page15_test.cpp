// Record T10016 of the form-100 file (IMPRRO15): the withholdings and the family
// deductions of section "J4", one item of each kind per sheet.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "record_test_support.hpp"
#include "app/efile/pages.hpp"
#include "support/golden.hpp"

namespace app::efile::test {
namespace {

// Each sheet's record length without the eight-character "<T10016>" tag and the one-character
// sheet indicator that `write` puts in front, so record positions start at 10.
constexpr std::size_t kPage15Length = 586;

// A "J4" text: description 1-30, key 31, the disabled person's NIF 32-40, the
// NIFs of the persons who assign their right 41-49 and 50-58, the
// beneficiary's 59-67.
std::string j4(std::string description, char key, const std::string& disabled = "", const std::string& assigner1 = "",
               const std::string& assigner2 = "", const std::string& beneficiary = "") {
  // The description is cut or padded to 30 characters and every NIF to 9, so the text is always 67
  // characters long; an empty NIF becomes nine blanks.
  std::string t = std::move(description);
  t.resize(30, ' ');
  t += key;
  for (const std::string* nif : {&disabled, &assigner1, &assigner2, &beneficiary}) {
    std::string n = *nif;
    n.resize(9, ' ');
    t += n;
  }
  return t;
}

// Family 7, declarant and spouse, the joint return in file mode.
struct Page15Test : ::testing::Test, PageOffice {
  // Read from the declaration after every sheet is written; it stays 0 when no list holds an item,
  // as the key-six test shows.
  int sheets = 0;  // MPAGCOMP as the writer left it

  Page15Test() { couple(); }

  // Every sheet's record of family `family`, as the envelope calls the writer: tag and sheet
  // indicator first, so that positions count from 1 as in the record design.
  std::vector<std::string> write(long family = 7) {
    // The joint return ("0") with persons "012", declarant and spouse.
    Declaration d = declaration("0", "012", family);
    d.MMENUVAL = "12";
    d.MPAGINA = "15";
    std::vector<std::string> records;
    for (const RecordOut& out : every_sheet(d, IMPRRO15, kPage15Length))
      records.push_back(std::string("<T10016>") + (records.empty() ? " " : "C") + out.bytes);
    sheets = d.MPAGCOMP;
    return records;
  }
};

// Items for member 1 and member 2 of the same key share one list, so the second ascendant and the
// special large family go to sheet 2.
TEST_F(Page15Test, TwoSheetsOfEveryKindMatchTheGoldenRecords) {
  // Sheet 1: descendant (A and D), first ascendant (B), general large family
  // (C), assigned ascendant (E); sheet 2: second ascendant, special large family.
  o.b.item(7, 1, "J4")
      .texto(j4("HIJO DISCAPACITADO", '4', "11111111H", "22222222J"))
      .valor(1, "1200.00")
      .valor(3, "600.00")
      .valor(6, "2")
      .valor(17, "0")
      .valor(18, "364");
  o.b.item(7, 1, "J4")
      .texto(j4("MADRE", '5', "33333333P", "", "44444444A", "55555555K"))
      .valor(2, "1200.00")
      .valor(6, "1")
      .valor(17, "59")
      .valor(18, "364");
  o.b.item(7, 1, "J4")
      .texto(j4("FAMILIA NUMEROSA 28/1234", '2', "", "77777777B"))
      .valor(1, "1200.00")
      .valor(5, "3")
      .valor(17, "90")
      .valor(18, "364");
  o.b.item(7, 1, "J4").texto(j4("ASCENDIENTE", '6')).valor(1, "1200.00");
  o.b.item(7, 1, "J4").texto(j4("TIA", '5', "99999999R")).valor(3, "300.00");
  o.b.item(7, 2, "J4")
      .texto(j4("PADRE", '5', "66666666Q"))
      .valor(1, "1200.00")
      .valor(6, "1")
      .valor(17, "0")
      .valor(18, "180");
  o.b.item(7, 2, "J4")
      .texto(j4("TITULO ESPECIAL 28/999", '3', "", "", "", "88888888Y"))
      .valor(2, "2400.00")
      .valor(5, "5")
      .valor(17, "31")
      .valor(18, "364");
  // Distinct values, two of them negative, so each slot can be told apart in the golden records.
  const std::vector<std::pair<int, const char*>> slots{
      {79, "790.79"},   {80, "800.80"},   {81, "810.81"},   {82, "820.82"},   {160, "1600.16"}, {85, "850.85"},
      {113, "1130.13"}, {84, "840.84"},   {83, "830.83"},   {151, "1510.15"}, {171, "1710.17"}, {87, "870.87"},
      {88, "-345.67"},  {155, "1550.15"}, {159, "1590.15"}, {210, "1000.00"}, {211, "1010.00"}, {212, "1212.00"},
      {213, "1313.00"}, {214, "1414.00"}, {215, "1515.00"}, {216, "1616.00"}, {217, "1717.00"}, {218, "1818.00"},
      {219, "1919.00"}, {220, "-2020.20"}};
  for (const auto& [n, v] : slots) slot(n, v);
  const std::vector<std::string> recs = write();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(sheets, 2);
  std::string file;
  // Each record is closed the way the envelope closes it and appended in sheet order, so one
  // golden file holds both sheets.
  for (const std::string& r : recs) file += r + "</T10016>\r\n";
  test_support::expect_golden("efile", "T10016.rec", file);
}

// Valor 17 and 18 are day offsets into the year: 0 is written as 01012015 and 364 as 31122015; the
// two amounts come from slots 210 and 211.
TEST_F(Page15Test, ADisabledDescendantAloneFillsBlockAOnly) {
  o.b.item(7, 1, "J4").texto(j4("HIJO", '4', "11111111H")).valor(1, "1000.00").valor(17, "0").valor(18, "364");
  slot(210, "1000.00");
  slot(211, "500.00");
  const std::vector<std::string> recs = write();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(sheets, 1);
  const std::string& r = recs[0];
  EXPECT_EQ(record_at(r, 205, 88),
            "11111111HHIJO           0101201531122015002" + blanks(9) + "2" + blanks(9) + cents(100000) + cents(50000));
  // Block B: NIF, description, dates, count, codes and NIFs, filler, amounts.
  EXPECT_EQ(record_at(r, 293, 106), blanks(24) + zeros(16) + "00" + "0" + blanks(27) + "0" + blanks(9) + zeros(26));
  EXPECT_EQ(record_at(r, 399, 140),
            blanks(30) + "00" + zeros(16) + "00" + "0" + blanks(27) + "0" + blanks(9) + zeros(52));
  // Block D keeps zero amounts and a blank NIF because the item has no third value.
  EXPECT_EQ(record_at(r, 539, 44), zeros(13) + blanks(9) + zeros(13) + blanks(9));
}

// Both items have key 5, so the second one goes to sheet 2; every slot set here holds 100.00, so
// the test checks where the amounts go, not which slot feeds each one.
TEST_F(Page15Test, ASecondSheetRepeatsItsKindsTotalsAndLeavesSheetOneTotalsOut) {
  o.b.item(7, 1, "J4").texto(j4("MADRE", '5', "33333333P")).valor(1, "1200.00");
  o.b.item(7, 2, "J4").texto(j4("PADRE", '5', "66666666Q")).valor(2, "1200.00").valor(17, "9");
  o.b.item(7, 1, "J4").texto(j4("FAMILIA NUMEROSA", '2')).valor(1, "1200.00");
  for (int n : {79, 88, 159, 212, 213, 214, 215, 216, 217, 220}) slot(n, "100.00");
  const std::vector<std::string> recs = write();
  ASSERT_EQ(recs.size(), 2u);
  const std::string& r = recs[1];
  EXPECT_EQ(record_at(r, 9, 1), "C");
  // Positions 10 to 204 hold sheet-one totals and are written as zeros on later sheets.
  EXPECT_EQ(record_at(r, 10, 195), zeros(195));
  EXPECT_EQ(record_at(r, 293, 40), "66666666QPADRE          1001201501012015");  // 9: 10 January; 0: 1 January
  EXPECT_EQ(record_at(r, 373, 26), cents(10000) + cents(10000));
  EXPECT_EQ(record_at(r, 399, 30), blanks(30));
  EXPECT_EQ(record_at(r, 487, 52), zeros(52));
  EXPECT_EQ(record_at(r, 583, 13), zeros(13));
  // Sheet 1 carries the same kind's totals and the sheet-1 totals.
  EXPECT_EQ(record_at(recs[0], 373, 26), cents(10000) + cents(10000));
  EXPECT_EQ(record_at(recs[0], 487, 52), cents(10000) + cents(10000) + cents(10000) + cents(10000));
  EXPECT_EQ(record_at(recs[0], 583, 13), cents(10000));
}

// The second value places the descendant in block A and the third in block D; in block D the NIF
// follows the amount.
TEST_F(Page15Test, ADescendantWithBothKindsOfAmountStandsInBlocksAAndD) {
  o.b.item(7, 1, "J4").texto(j4("HIJO", '4', "11111111H")).valor(2, "500.00").valor(3, "250.00");
  slot(210, "500.00");
  slot(218, "250.00");
  const std::vector<std::string> recs = write();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(record_at(recs[0], 205, 24), "11111111HHIJO           ");
  EXPECT_EQ(record_at(recs[0], 267, 13), cents(50000));
  EXPECT_EQ(record_at(recs[0], 539, 22), cents(25000) + "11111111H");
}

// Each case uses its own family, so its single item is the only large-family item in that family's
// list.
TEST_F(Page15Test, TheLargeFamilyCodesFollowItsKeyAndTheGivenNifs) {
  const struct {
    long family;
    char key;
    const char* assigner;
    const char* beneficiary;
    std::string codes;  // 429, 430, 449 and 477
  } cases[] = {
      {8, '2', "", "", "1022"},
      {9, '2', "22222222J", "", "1012"},
      {10, '3', "", "88888888Y", "0121"},
  };
  // Every family is built before any is written.
  for (const auto& c : cases) {
    o.b.family(c.family).declarant("MARTIN SOLER, EVA", "11223344B").spouse("ROS VIDAL, PEDRO", "55667788Z");
    o.b.item(c.family, 1, "J4")
        .texto(j4("FAMILIA NUMEROSA", c.key, "", c.assigner, "", c.beneficiary))
        .valor(1, "1.00");
  }
  for (const auto& c : cases) {
    const std::vector<std::string> recs = write(c.family);
    ASSERT_EQ(recs.size(), 1u);
    const std::string& r = recs[0];
    EXPECT_EQ(record_at(r, 429, 2) + record_at(r, 449, 1) + record_at(r, 477, 1), c.codes) << c.family;
    // The expected NIF is padded with blanks and cut to nine characters, so an empty one reads as
    // nine blanks.
    EXPECT_EQ(record_at(r, 450, 9), (std::string(c.assigner) + blanks(9)).substr(0, 9)) << c.family;
    EXPECT_EQ(record_at(r, 478, 9), (std::string(c.beneficiary) + blanks(9)).substr(0, 9)) << c.family;
  }
}

// The slots hold distinct amounts: 1200.00 and 600.00 come out at 513 and 526, and 1800.00 comes
// out as the total at 583.
TEST_F(Page15Test, KeySixAmountsAreWrittenOnSheetOneWithoutALargeFamily) {
  o.b.item(7, 1, "J4").texto(j4("ASCENDIENTE", '6')).valor(1, "1200.00");
  slot(216, "1200.00");
  slot(217, "600.00");
  slot(220, "1800.00");
  const std::vector<std::string> recs = write();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(sheets, 0);  // no list holds the item
  EXPECT_EQ(record_at(recs[0], 399, 88), blanks(30) + "00" + zeros(16) + "00" + "0" + blanks(27) + "0" + blanks(9));
  EXPECT_EQ(record_at(recs[0], 487, 52), zeros(26) + cents(120000) + cents(60000));
  EXPECT_EQ(record_at(recs[0], 583, 13), cents(180000));
}

// An empty description leaves the description and both dates blank or zero even though valor 18 is
// 364, while the disabled person's and the assigner's NIFs are still written and the item still
// takes a sheet.
TEST_F(Page15Test, AnItemWithoutDescriptionCountsAsBlank) {
  o.b.item(7, 1, "J4").texto(j4("", '4', "11111111H", "22222222J")).valor(1, "1000.00").valor(18, "364");
  slot(210, "1000.00");
  const std::vector<std::string> recs = write();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(record_at(recs[0], 205, 88),
            "11111111H" + blanks(15) + zeros(16) + "00" + "0" + "22222222J" + "0" + blanks(9) + zeros(26));
}

}  // namespace
}  // namespace app::efile::test
