// Records 02 to 08 of the form-714 file (IMPPA2 .. IMPPA8): the asset boxes
// from the items of an office built for the test, the totals from wealth slots
// set by hand. Sheet 1 of every record of a couple's declarant 1 with items in
// every box is kept as a golden file; the box rules, the shares of the joint
// items and the further sheets are checked at their positions.
#include "app/efile/wealth_assets.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "app/efile/wealth_pages.hpp"
#include "app/shell/tables.hpp"
#include "record_test_support.hpp"
#include "support/golden.hpp"
#include "support/values.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile::test {
namespace {

using test_support::dec;

// The field part of a record: its length less the 18 bytes of tags and indicator.
struct Record {
  PageWriter writer;
  const char* name;
  std::size_t length;
};
const std::vector<Record> kAssetRecords{{IMPPA2, "T71402.rec", 1485 - 18}, {IMPPA3, "T71403.rec", 1731 - 18},
                                        {IMPPA4, "T71404.rec", 2146 - 18}, {IMPPA5, "T71405.rec", 2083 - 18},
                                        {IMPPA6, "T71406.rec", 1263 - 18}, {IMPPA7, "T71407.rec", 1754 - 18},
                                        {IMPPA8, "T71408.rec", 1796 - 18}};

// Line `k` (from 1) of the box at record position `pos` whose lines are `width` wide.
std::string line(const RecordOut& out, int pos, int width, int k) {
  return field_at(out, pos + (k - 1) * width, width);
}

// An empty box line: its text width in blanks, then `amounts` zero amounts.
std::string empty_line(int text_width, int amounts = 1) {
  std::string l(static_cast<std::size_t>(text_width), ' ');
  for (int i = 0; i < amounts; ++i) l += cents(0);
  return l;
}

// Family 7: declarant, spouse and a child who files (member 3), in file mode.
struct AssetsOffice : PageOffice {
  int sheets = -1;  // MPAGCOMP left by the last writer

  AssetsOffice() { couple().child(1, "GARCIA LOPEZ, LUIS", true); }

  void item(int member, const char* cls, const std::string& text, const char* value) {
    o.b.item(7, member, "  ").clave(cls).texto(text).valor(value);
  }

  // Sheet `sheet` of `writer` for declarant `declar`, the family's persons
  // (MMENUDECLA) `opened`.
  RecordOut write(PageWriter writer, const std::string& declar = "1", int sheet = 1,
                  const std::string& opened = "0123") {
    Declaration d = wealth_declaration(declar, 7, opened);
    d.MPAGCOMP = 1;
    d.MPAGACTU = sheet;
    RecordOut out;
    writer(d, out);
    sheets = d.MPAGCOMP;
    EXPECT_TRUE(out.overflows.empty());
    EXPECT_EQ(o.s.areas.area(kAreaRenta).order(), 1);  // the item table's first index again
    return out;
  }
};

struct WealthAssetsTest : ::testing::Test, AssetsOffice {};

// ---- The whole records --------------------------------------------------------------

TEST_F(WealthAssetsTest, SheetOneOfEveryRecordWithAnItemInEveryBoxMatchesItsGoldenFile) {
  const std::string description = "DESCRIPCION DEL BIEN";
  // Page 2: a joint dwelling held in "N" tenure (half), an own one, urban and rustic.
  item(0, "A ", text_at({{1, "NH"}, {3, "1234567AB1234C0001XY"}, {23, "CL MAYOR 1 MADRID"}}), "200000.01");
  item(1, "A ", text_at({{1, "UH"}, {3, "7654321BA4321C0001YX"}, {23, "AV PAZ 20 TOLEDO"}}), "150000.00");
  item(1, "A ", text_at({{1, "NL"}, {3, "NO CONSTA"}, {23, "CL ANCHA 3 CUENCA"}}), "120000.00");
  item(1, "B ", "FINCA LOS OLIVOS POLIGONO 3 PARCELA 5", "15000.50");
  // Page 3: activities.
  item(1, "C1", text_at({{1, "TIENDA DE ROPA"}, {28, "6512"}, {34, "CL ANCHA 5 CUENCA"}}), "40000.00");
  item(1, "C2", text_at({{1, "NAVE INDUSTRIAL"}, {28, "6591"}, {34, "U"}, {35, "9876543CD1234E0001AB"}}), "60000.00");
  item(1, "C3", text_at({{1, "FINCA DE CULTIVO"}, {28, "0111"}, {34, "R"}, {35, "28001A00100001"}}), "25000.00");
  // Page 4: a joint deposit (half) before the declarant's own, securities.
  item(0, "D ", text_at({{1, "BANCO EJEMPLO"}, {39, "00491234561234567890"}}), "1000.01");
  item(1, "D ", text_at({{1, "CAJA RURAL"}, {39, "30580000112233445566"}}), "2500.00");
  item(1, "E1", "LETRAS DEL TESORO", "5000.00");
  item(1, "E2", "BONOS EMPRESA X", "6000.00");
  // Pages 5 to 8: one item of every other class.
  for (const char* cls : {"F1", "F2", "F3", "F4", "F5", "F6", "G ", "I ", "J ", "L ", "M ", "N ", "O ", "DE"})
    item(1, cls, description + " " + cls, "1000.00");
  item(1, "H ", text_at({{1, "ASEGURADORA VIDA"}, {41, "V"}, {42, "1200.50"}}), "30000.00");
  item(1, "K ", text_at({{1, "U"}, {2, "1111111AA1111A0001AA"}, {22, "PISO EN USUFRUCTO"}, {47, "90000"}}), "18000.00");
  // Slot k holds 1000 × k euros and k cents; the dwelling 250,000.01 of which 250,000.00 exempt.
  for (int k = 1; k <= 24; ++k) o.s.A_LIQUIPAT[static_cast<std::size_t>(k)] = dec("1000.00") * k + dec("0.01") * k;
  o.s.MSUMVIVHAB = dec("250000.01");
  o.s.MSUMVIVEXE = dec("250000.00");

  for (const Record& r : kAssetRecords) {
    const RecordOut out = write(r.writer);
    EXPECT_EQ(out.bytes.size(), r.length) << r.name;
    EXPECT_EQ(sheets, 1) << r.name;
    test_support::expect_golden("efile", r.name, out.bytes);
  }
}

TEST_F(WealthAssetsTest, RecordsWithoutItemsAreBlankLinesAndZeroAmountsOfTheirFullLength) {
  for (const Record& r : kAssetRecords) {
    const RecordOut out = write(r.writer);
    EXPECT_EQ(out.bytes.size(), r.length) << r.name;
    EXPECT_EQ(sheets, 0) << r.name;
    EXPECT_EQ(out.bytes[0], '0') << r.name;
    EXPECT_EQ(out.bytes.find_first_not_of(" 0", 1), std::string::npos) << r.name;
  }
  // The annuity and right lines carry two zero amounts.
  EXPECT_EQ(line(write(IMPPA6), 1038, 68, 3), empty_line(42, 2));
  EXPECT_EQ(line(write(IMPPA7), 1087, 68, 6), empty_line(42, 2));
}

// ---- Boxes and sheets ---------------------------------------------------------------------

TEST_F(WealthAssetsTest, TheDwellingFillsBoxA1AndEightOtherUrbanItemsFillBoxAOnOneSheet) {
  item(1, "A ", text_at({{1, "UH"}, {23, "VIVIENDA"}}), "300000.00");
  for (int i = 1; i <= 8; ++i)
    item(1, "A ", text_at({{1, "U"}, {2, "V"}, {23, "PISO " + std::to_string(i)}}), "100.00");
  const RecordOut out = write(IMPPA2);
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(field_at(out, 10, 1), "0");
  EXPECT_EQ(line(out, 11, 67, 1), "U" + std::string(20, ' ') + padded("VIVIENDA", 33) + cents(30000000));
  EXPECT_EQ(line(out, 11, 67, 2), empty_line(54));
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(line(out, 184, 68, i),
              "UV" + std::string(20, ' ') + padded("PISO " + std::to_string(i), 33) + cents(10000));
}

TEST_F(WealthAssetsTest, TenUrbanItemsGoOnToASecondSheetWithTheSameTotals) {
  for (int i = 1; i <= 10; ++i) item(1, "A ", text_at({{1, "U"}, {23, "PISO " + std::to_string(i)}}), "100.00");
  item(1, "B ", "FINCA", "50.00");
  o.s.A_LIQUIPAT[1] = dec("1000.00");
  o.s.A_LIQUIPAT[2] = dec("50.00");
  const RecordOut first = write(IMPPA2, "1", 1);
  EXPECT_EQ(sheets, 2);
  const RecordOut second = write(IMPPA2, "1", 2);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(second.bytes.size(), first.bytes.size());
  EXPECT_EQ(field_at(first, 10, 1), "1");
  EXPECT_EQ(field_at(second, 10, 1), "1");
  EXPECT_EQ(line(first, 184, 68, 8).substr(22, 33), padded("PISO 8", 33));
  EXPECT_EQ(line(second, 184, 68, 1).substr(22, 33), padded("PISO 9", 33));
  EXPECT_EQ(line(second, 184, 68, 2).substr(22, 33), padded("PISO 10", 33));
  for (int k = 3; k <= 8; ++k) EXPECT_EQ(line(second, 184, 68, k), empty_line(55)) << k;
  EXPECT_EQ(field_at(second, 11, 134), empty_line(54) + empty_line(54));
  EXPECT_EQ(line(first, 754, 71, 1), padded("FINCA", 58) + cents(5000));
  EXPECT_EQ(line(second, 754, 71, 1), empty_line(58));
  for (int pos : {145, 158, 171, 728, 741, 1464}) EXPECT_EQ(field_at(second, pos, 13), field_at(first, pos, 13)) << pos;
  EXPECT_EQ(field_at(second, 741, 13), cents(100000));
  EXPECT_EQ(field_at(second, 1464, 13), cents(5000));
}

TEST(WealthAssetsSheets, TheFurtherSheetsAreOneCharacterAndAStarFromTenOn) {
  // Box A1 holds two dwellings per sheet.
  const std::vector<std::pair<int, std::string>> cases{{2, "0"}, {3, "1"}, {20, "9"}, {21, "*"}, {24, "*"}};
  for (const auto& [dwellings, mark] : cases) {
    AssetsOffice f;
    for (int i = 0; i < dwellings; ++i) f.item(1, "A ", text_at({{1, "UH"}}), "1.00");
    const RecordOut out = f.write(IMPPA2);
    EXPECT_EQ(f.sheets, (dwellings + 1) / 2) << dwellings;
    EXPECT_EQ(field_at(out, 10, 1), mark) << dwellings;
  }
}

TEST_F(WealthAssetsTest, SpousesTakeHalfOfTheJointItemsFirstAndAChildOnlyItsOwn) {
  item(0, "D ", text_at({{1, "COMUN"}}), "1000.01");
  item(2, "D ", text_at({{1, "ESPOSA"}}), "500.00");
  item(1, "D ", text_at({{1, "ESPOSO"}}), "300.00");
  item(3, "D ", text_at({{1, "HIJO"}}), "200.00");
  const struct {
    const char* declar;
    std::vector<std::pair<std::string, long long>> lines;
  } cases[] = {{"2", {{"COMUN", 50001}, {"ESPOSA", 50000}}},  // 500.005 rounded away from zero
               {"1", {{"COMUN", 50001}, {"ESPOSO", 30000}}},
               {"3", {{"HIJO", 20000}}}};
  for (const auto& c : cases) {
    const RecordOut out = write(IMPPA4, c.declar);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string expected =
          k < c.lines.size() ? padded(c.lines[k].first, 61) + cents(c.lines[k].second) : empty_line(61);
      EXPECT_EQ(line(out, 11, 74, static_cast<int>(k) + 1), expected) << c.declar << " line " << k + 1;
    }
  }
}

// Once the spouse is removed from the cover (the persons "13" in place of
// "0123") the joint items count in no total of the calculation: they fill no
// line of the declarant's box and need no sheet of their own.
TEST_F(WealthAssetsTest, JointItemsLeftByARemovedSpouseFillNoLineAndNoSheet) {
  for (int i = 1; i <= 12; ++i) item(0, "D ", text_at({{1, "COMUN " + std::to_string(i)}}), "100.00");
  item(1, "D ", text_at({{1, "ESPOSO"}}), "300.00");
  const struct {
    const char* opened;
    int sheets;
    std::string first_line, last_line;  // lines 1 and 12 of sheet 1
  } cases[] = {{"0123", 2, padded("COMUN 1", 61) + cents(5000), padded("COMUN 12", 61) + cents(5000)},
               {"13", 1, padded("ESPOSO", 61) + cents(30000), empty_line(61)}};
  for (const auto& c : cases) {
    const RecordOut out = write(IMPPA4, "1", 1, c.opened);
    EXPECT_EQ(sheets, c.sheets) << c.opened;
    EXPECT_EQ(field_at(out, 10, 1), std::to_string(c.sheets - 1)) << c.opened;
    EXPECT_EQ(line(out, 11, 74, 1), c.first_line) << c.opened;
    EXPECT_EQ(line(out, 11, 74, 12), c.last_line) << c.opened;
  }
}

TEST_F(WealthAssetsTest, UrbanKeysAndTheCadastralReferenceFollowTheirBox) {
  item(1, "A ", text_at({{1, "NH"}, {3, "1234567AB1234C0001XY"}}), "1.00");
  item(1, "A ", text_at({{1, "N"}, {2, "X"}, {3, "NO TIENE"}}), "1.00");
  item(1, "A ", text_at({{1, " "}, {2, "L"}, {3, "1234567AB1234C0001XY"}}), "1.00");
  const RecordOut out = write(IMPPA2);
  EXPECT_EQ(line(out, 11, 67, 1).substr(0, 21), "P1234567AB1234C0001XY");       // A1: tenure "N" made "P"
  EXPECT_EQ(line(out, 184, 68, 1).substr(0, 22), "NO" + std::string(20, ' '));  // A: "N" kept, use "O"
  EXPECT_EQ(line(out, 184, 68, 2).substr(0, 22), " L1234567AB1234C0001XY");
}

TEST_F(WealthAssetsTest, AnnuityAndRightLinesCarryTheAmountTypedInTheirText) {
  item(1, "H ", text_at({{1, "ASEGURADORA"}, {41, "T"}, {42, "  1200.505"}}), "30000.00");
  item(1, "K ", text_at({{1, "D"}, {2, "NO CONSTA"}, {22, "DERECHO"}, {47, "90000"}}), "18000.00");
  EXPECT_EQ(line(write(IMPPA6), 1038, 68, 1), padded("ASEGURADORA", 41) + "T" + cents(120051) + cents(3000000));
  EXPECT_EQ(line(write(IMPPA7), 1087, 68, 1),
            "D" + padded("NO CONSTA", 20) + padded("DERECHO", 21) + cents(9000000) + cents(1800000));
}

TEST_F(WealthAssetsTest, CountingKeepsTheGreaterOfTheSheetsGivenAndTheBoxsOwn) {
  for (int i = 0; i < 9; ++i) item(1, "B ", "FINCA", "1.00");
  o.open(7, "0123");
  Declaration d(o.s, cols, "1", "1");
  EXPECT_EQ(F_CONTAVAR(d, 0, 10, "B "), 1);
  EXPECT_EQ(F_CONTAVAR(d, 0, 4, "B "), 3);
  EXPECT_EQ(F_CONTAVAR(d, 5, 4, "B "), 5);
  EXPECT_EQ(F_CONTAVAR(d, 0, 4, "C1"), 0);
}

}  // namespace
}  // namespace app::efile::test
