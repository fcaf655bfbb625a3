// Records T10008 (page 7: attribution entities, regime E2) and T10009 (page 8:
// regimes E3 to E5, section F2 totals, fund gains) of the form-100 file, from
// items of an office built for the test, sheet by sheet as the file's envelope
// calls their writers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "record_test_support.hpp"
#include "app/efile/pages.hpp"
#include "support/golden.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile::test {
namespace {

using xb::Decimal;

constexpr std::size_t kLength7 = 1089;
constexpr std::size_t kLength8 = 953;

// Family 7, declarant and spouse (persons "012"), in file mode.
struct PageRecordTest : ::testing::Test, PageOffice {
  PageRecordTest() { couple(); }

  // Every sheet of the page as the envelope writes it. `sheets` gets the
  // MPAGCOMP the writer left.
  std::vector<RecordOut> write(PageWriter writer, std::size_t length, int* sheets = nullptr, long family = 7,
                               const std::string& declar = "0", const std::string& persons = "012") {
    Declaration d = declaration(declar, persons, family);
    std::vector<RecordOut> records = every_sheet(d, writer, length);
    if (sheets != nullptr) *sheets = d.MPAGCOMP;
    return records;
  }
  std::vector<RecordOut> page7(int* sheets = nullptr, long family = 7) {
    return write(IMPRRO7, kLength7, sheets, family);
  }
  std::vector<RecordOut> page8(int* sheets = nullptr) { return write(IMPRRO8, kLength8, sheets); }

  // Items in every block of pages 7 and 8, values told apart by item and number.
  void every_block() {
    o.b.item(7, 1, "D6")
        .texto(text_at({{1, "SOCIEDAD CIVIL ALBA"}, {28, "J12345678"}}))
        .valor(1, "33.33")
        .valor(2, "1002.00")
        .valor(16, "1016.00")
        .valor(17, "1017.00")
        .valor(25, "1025.00")
        .valor(27, "1027.00")
        .valor(29, "-1234.56")
        .valor(30, "1030.00");
    o.b.item(7, 2, "D6")
        .texto(text_at({{1, "COMUNIDAD DE BIENES OLIVA"}}))
        .valor(1, "50.00")
        .valor(3, "2003.00")
        .valor(16, "2016.00")
        .valor(24, "2024.00");
    o.b.item(7, 0, "E2")
        .texto(text_at({{1, "ENTIDAD EXTRANJERA"}, {46, "N1234567A"}}))
        .valor(10, "2")
        .valor(1, "300.00")
        .valor(7, "700.00");
    o.b.item(7, 1, "E3").texto(text_at({{1, "AGRUPACION DE INTERES ECO"}})).valor(3, "330.00");
    // Items run by person: the declarant's "E4" item is the first one, written alone.
    o.b.item(7, 2, "E4").texto(text_at({{1, "UTE NORTE"}, {31, "B87654321"}}));
    o.b.item(7, 1, "E4").texto(text_at({{1, "UTE SUR"}, {31, "B11111111"}}));
    o.b.item(7, 2, "E5").texto(text_at({{1, "SICAV DEL ESTE S.A."}})).valor(3, "550.00");
    o.b.item(7, 1, "F2").valor(12, "12.00").valor(9, "9.00");
    o.b.item(7, 2, "F2").valor(12, "100.00").valor(24, "24.00");
    o.b.item(7, 1, "F3")
        .texto(text_at({{1, "A28000001"}, {31, "8"}}))
        .valor(1, "5000.00")
        .valor(25, "25.00")
        .valor(15, "150.00")
        .valor(5, "-50.00");
    o.b.item(7, 1, "F3").texto(text_at({{1, "A28000002"}, {31, "0"}})).valor(1, "9999.00");  // another key
    for (const auto& [n, v] : std::vector<std::pair<int, const char*>>{{16, "16.00"},
                                                                       {161, "161.00"},
                                                                       {183, "183.00"},
                                                                       {17, "17.00"},
                                                                       {18, "18.00"},
                                                                       {160, "160.00"},
                                                                       {23, "23.00"},
                                                                       {85, "85.00"},
                                                                       {120, "120.00"},
                                                                       {111, "111.00"},
                                                                       {114, "114.00"}})
      slot(n, v);
  }
};

// ---- Page 7 ---------------------------------------------------------------------

struct Page7Test : PageRecordTest {};

TEST_F(Page7Test, SheetOneOfAReturnWithEveryBlockMatchesItsGoldenRecord) {
  every_block();
  int sheets = 0;
  const std::vector<RecordOut> r = page7(&sheets);
  EXPECT_EQ(sheets, 1);
  ASSERT_EQ(r.size(), 1U);
  test_support::expect_golden("efile", "T10008.rec", r[0].bytes);
}

// The sheets of page 7 follow its longer list, two items to a sheet; each list
// fills its own columns sheet by sheet, and the totals, which cover every item,
// are on sheet 1 only.
TEST_F(Page7Test, SheetsFollowTheLongerListAndTotalsAreOnSheetOneOnly) {
  const struct {
    long family;
    int entities, e2, sheets;
  } cases[] = {{7, 7, 2, 4}, {8, 3, 5, 3}, {9, 0, 0, 0}};
  o.b.family(8).declarant("RUIZ, PEDRO", "11111111H").spouse("SANZ, EVA", "22222222J");
  o.b.family(9).declarant("DIAZ, LUIS", "33333333P").spouse("GIL, ROSA", "44444444A");
  for (const auto& c : cases) {
    for (int k = 1; k <= c.entities; ++k)
      o.b.item(c.family, 1, "D6").texto(text_at({{28, "J" + std::to_string(k)}})).valor(16, Decimal(k));
    for (int k = 1; k <= c.e2; ++k) o.b.item(c.family, 2, "E2").valor(1, Decimal(k));
  }
  slot(16, "16.00");
  slot(85, "85.00");
  for (const auto& c : cases) {
    SCOPED_TRACE("family " + std::to_string(c.family));
    int sheets = -1;
    const std::vector<RecordOut> r = page7(&sheets, c.family);
    EXPECT_EQ(sheets, c.sheets);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(std::max(c.sheets, 1)));
    for (std::size_t p = 0; p < r.size(); ++p) {
      SCOPED_TRACE("sheet " + std::to_string(p + 1));
      const bool first = p == 0;
      EXPECT_EQ(field_at(r[p], 10, 1), std::to_string(first ? std::max(c.sheets - 1, 0) : 0));
      for (int k = 1; k <= 2; ++k) {
        const int item = 2 * static_cast<int>(p) + k;
        const int entity = 11 + 377 * (k - 1), e2 = 895 + 89 * (k - 1);
        EXPECT_EQ(field_at(r[p], entity, 1), item <= c.entities ? "2" : "0") << "entity column " << k;
        EXPECT_EQ(field_at(r[p], entity + 1, 20),
                  item <= c.entities ? text_at({{1, "J" + std::to_string(item)}}).substr(0, 20) : std::string(20, ' '));
        EXPECT_EQ(field_at(r[p], entity + 208), cents(item <= c.entities ? 100LL * item : 0));  // VALOR16
        EXPECT_EQ(field_at(r[p], e2, 1), item <= c.e2 ? "3" : "0") << "E2 column " << k;
        EXPECT_EQ(field_at(r[p], e2 + 11), cents(item <= c.e2 ? 100LL * item : 0));  // VALOR1
      }
      const long long entities16 = 100LL * c.entities * (c.entities + 1) / 2;
      EXPECT_EQ(field_at(r[p], 765), cents(first ? 1600 : 0));
      EXPECT_EQ(field_at(r[p], 830), cents(first ? entities16 : 0));
      EXPECT_EQ(field_at(r[p], 1086), cents(first ? 8500 : 0));
    }
  }
}

// An entity is known by its NIF, else by its name (name flag "1"); an empty
// column has owner "0", blanks, flag "0" and zeros.
TEST_F(Page7Test, EntityIsKnownByItsNifElseByItsName) {
  o.b.item(7, 1, "D6").texto(text_at({{1, "ALBA"}, {28, "J1234"}})).valor(1, "33.33");
  o.b.item(7, 1, "D6").texto(text_at({{1, "COMUNIDAD DE BIENES OLIVA"}})).valor(1, "12.5");
  o.b.item(7, 1, "D6").valor(1, "7.5");  // neither NIF nor name
  const std::vector<RecordOut> r = page7();
  ASSERT_EQ(r.size(), 2U);
  const struct {
    std::size_t sheet;
    int column;
    const char *owner, *id, *flag, *share;
  } cases[] = {
      {0, 1, "2", "J1234", "0", "3333"},
      {0, 2, "2", "COMUNIDAD DE BIENES", "1", "1250"},
      {1, 1, "2", "", "0", "0750"},
      {1, 2, "0", "", "0", "0000"},
  };
  for (const auto& c : cases) {
    const int at = 11 + 377 * (c.column - 1);
    SCOPED_TRACE("sheet " + std::to_string(c.sheet + 1) + " column " + std::to_string(c.column));
    const RecordOut& out = r[c.sheet];
    EXPECT_EQ(field_at(out, at, 1), c.owner);
    EXPECT_EQ(field_at(out, at + 1, 20), text_at({{1, c.id}}).substr(0, 20));
    EXPECT_EQ(field_at(out, at + 21, 1), c.flag);
    EXPECT_EQ(field_at(out, at + 22, 4), c.share);
  }
}

// The E2 key digit is written when above 0, else a blank. A common item counts
// whole in the joint return and half in a spouse's own, but its key and an
// entity's participation are never halved.
TEST_F(Page7Test, KeysAndSharesAreNeverHalved) {
  o.b.item(7, 0, "E2").texto(text_at({{46, "N1234567A"}})).valor(10, "2").valor(1, "300.00");
  o.b.item(7, 2, "E2").texto(text_at({{46, "X99"}})).valor(1, "40.00");
  o.b.item(7, 0, "D6").texto(text_at({{28, "E55555555"}})).valor(1, "50.00").valor(2, "100.00");
  const struct {
    const char *declar, *persons, *owner;
    long long e2, d6;
  } cases[] = {{"0", "012", "1", 30000, 10000}, {"2", "2", "2", 15000, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.persons);
    const RecordOut out = write(IMPRRO7, kLength7, nullptr, 7, c.declar, c.persons)[0];
    EXPECT_EQ(field_at(out, 895, 11), std::string(c.owner) + "N1234567A2");
    EXPECT_EQ(field_at(out, 906), cents(c.e2));
    EXPECT_EQ(field_at(out, 11, 1), c.owner);
    EXPECT_EQ(field_at(out, 33, 4), "5000");
    EXPECT_EQ(field_at(out, 37), cents(c.d6));
  }
  // The spouse's own item in the joint return: no key.
  const RecordOut out = page7()[0];
  EXPECT_EQ(field_at(out, 984, 11), "3X99       ");
  EXPECT_EQ(field_at(out, 995), cents(4000));
}

// ---- Page 8 ---------------------------------------------------------------------

struct Page8Test : PageRecordTest {};

TEST_F(Page8Test, SheetOneOfAReturnWithEveryBlockMatchesItsGoldenRecord) {
  every_block();
  int sheets = 0;
  const std::vector<RecordOut> r = page8(&sheets);
  EXPECT_EQ(sheets, 1);
  ASSERT_EQ(r.size(), 1U);
  test_support::expect_golden("efile", "T10009.rec", r[0].bytes);
}

// Without items the record keeps its 953 characters: owners "0", blanks,
// zeros and the closing "000"; the items of another page change nothing.
TEST_F(Page8Test, WithoutItemsIsZerosBlanksAndTheClosingLiteral) {
  o.b.item(7, 1, "F3").texto(text_at({{1, "A28000002"}, {31, "0"}})).valor(15, "10.00");  // key 0: page 9
  o.b.item(7, 1, "D6").valor(2, "10.00");
  int sheets = -1;
  const std::vector<RecordOut> r = page8(&sheets);
  EXPECT_EQ(sheets, 0);
  ASSERT_EQ(r.size(), 1U);
  const auto z = [](int n) { return std::string(static_cast<std::size_t>(n), '0'); };
  const auto b = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  const std::string regime = "0" + b(24) + z(13);
  const std::string gain = "0" + b(9) + z(143);
  const std::string expected = z(2) + regime + regime + z(13) + "0" + b(50) + z(13) + regime + regime + z(13) + z(221) +
                               gain + gain + gain + z(26) + "000";
  EXPECT_EQ(r[0].bytes, expected);
}

// The fund gains set the sheets, three to a sheet; the first "E4" item shows on
// sheet 1 only and further "E4" items add no sheet; totals on sheet 1 only.
TEST_F(Page8Test, FundGainsSetTheSheetsAndOnlyTheFirstE4ItemIsWritten) {
  for (int k = 1; k <= 4; ++k)
    o.b.item(7, 1, "F3")
        .texto(text_at({{1, "FONDO" + std::to_string(k)}, {31, "8"}}))
        .valor(15, Decimal(10 * k))
        .valor(5, Decimal(k));
  o.b.item(7, 1, "F3").texto(text_at({{1, "OTRO"}, {31, "3"}})).valor(15, "1000.00");  // another key
  for (int k = 1; k <= 7; ++k) o.b.item(7, 2, "E4").texto(text_at({{1, "UTE " + std::to_string(k)}}));
  o.b.item(7, 1, "E3").texto(text_at({{1, "AIE UNO"}})).valor(3, "3.00");
  o.b.item(7, 1, "F2").valor(12, "12.00");
  slot(120, "120.00");
  int sheets = -1;
  const std::vector<RecordOut> r = page8(&sheets);
  EXPECT_EQ(sheets, 2);
  ASSERT_EQ(r.size(), 2U);
  const struct {
    std::size_t sheet;
    const char *further, *e4, *e3, *g1, *g2, *g3;
    long long l120, f2, v15, v5;
  } cases[] = {
      {0, "01", "3UTE 1", "2AIE UNO", "2FONDO1", "2FONDO2", "2FONDO3", 12000, 1200, 10000, 1000},
      {1, "00", "0", "0", "2FONDO4", "0", "0", 0, 0, 0, 0},
  };
  const auto padded = [](const char* s, int width) {
    std::string t(s);
    t.resize(static_cast<std::size_t>(width), ' ');
    return t;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("sheet " + std::to_string(c.sheet + 1));
    const RecordOut& out = r[c.sheet];
    EXPECT_EQ(field_at(out, 10, 2), c.further);
    EXPECT_EQ(field_at(out, 101, 26), padded(c.e4, 26));
    EXPECT_EQ(field_at(out, 12, 13), padded(c.e3, 13));
    EXPECT_EQ(field_at(out, 475, 10), padded(c.g1, 10));
    EXPECT_EQ(field_at(out, 628, 10), padded(c.g2, 10));
    EXPECT_EQ(field_at(out, 781, 10), padded(c.g3, 10));
    EXPECT_EQ(field_at(out, 88), cents(c.l120));
    EXPECT_EQ(field_at(out, 254), cents(c.f2));
    EXPECT_EQ(field_at(out, 934), cents(c.v15));
    EXPECT_EQ(field_at(out, 947), cents(c.v5));
  }
  EXPECT_EQ(field_at(r[1], 475 + 114), cents(4000));  // the fourth gain's VALOR15
}
}  // namespace
}  // namespace app::efile::test
