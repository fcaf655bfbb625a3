// Page 20 of the form-100 file (IMPRRO20): the regional deductions of section
// "DA" in the block of the taxpayer's community, the other blocks of its group
// empty, from items of an office built for the test. Each group's record is
// kept as a golden file; the rules of the blocks are checked at their positions.
#include <gtest/gtest.h>

#include <map>
#include <string>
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

// A "DA" item text: the description (1-20), the tax number (21-30), the second
// number (31-40) and the code or dates (41-60).
std::string da_text(const std::string& name, const std::string& nif1, const std::string& nif2 = "",
                    const std::string& nif3 = "") {
  return padded(name, 20) + padded(nif1, 10) + padded(nif2, 10) + padded(nif3, 20);
}

// Family 7, a declarant alone, in file mode; the regional deductions in all
// (A_LIQUI[90]) 800.00. Items are given before the first write.
struct RegionalOffice : PageOffice {
  RegionalOffice() {
    o.b.family(7).declarant("GARCIA PEREZ, JUAN", "12345678Z");
    o.s.A_LIQUI[90] = dec("800.00");
  }

  test_support::ItemBuilder& item(const std::string& text) { return o.b.item(7, 1, "DA").texto(text); }

  // Two items: value n of the first is 10 × n euros and of the second n cents,
  // so that value n of the return is 10.01 × n (1001 × n cents).
  void numbered_items(const std::string& first_text, const std::string& second_text) {
    auto& first = item(first_text);
    auto& second = item(second_text);
    for (int n = 1; n <= 26; ++n) {
      first.valor(n, Decimal(10 * n));
      second.valor(n, Decimal(n) / 100);
    }
  }

  // The field part of a return of `community`, checked for its length.
  std::string write(int community) {
    Declaration d = declaration("1", "1", 7, "1");
    o.s.MCOMUNIDAD = community;
    SCOPED_TRACE(community);
    return only_sheet(d, IMPRRO20, static_cast<std::size_t>(page20_length(community))).bytes;
  }
};

TEST(Page20, EachCommunityGetsTheLayoutOfItsGroup) {
  RegionalOffice f;
  f.numbered_items(da_text("ENTIDAD", "B1234567"), da_text("", ""));
  const std::map<int, std::size_t> lengths{{0, 772},  {1, 772},  {3, 772},   {4, 621},   {6, 621},   {7, 682},
                                           {8, 682},  {9, 799},  {12, 799},  {13, 617},  {14, 1214}, {15, 1214},
                                           {16, 617}, {17, 617}, {18, 1214}, {19, 1214}, {20, 1214}};
  for (const auto& [community, length] : lengths) EXPECT_EQ(f.write(community).size(), length) << community;
  // Without regional boxes: zeros and blanks whatever the items.
  for (int community : {14, 15, 18, 19, 20}) EXPECT_EQ(f.write(community), zeros(1196) + blanks(18)) << community;
}

// One record per group, from a community of the group with many kinds of
// boxes; every value of the two items is set.
TEST(Page20, EachGroupsRecordMatchesItsGoldenFile) {
  struct Case {
    int community;
    const char* file;
    std::string first, second;  // the items' texts
  };
  const std::vector<Case> cases{
      // The name (no tax number); the code cut to 11 at two places.
      {1, "T10021.rec", da_text("FUNDACION ANDALUZA", ""), da_text("", "", "", "ABCDEFGHIJKLMNOPQRST")},
      // The name, the code and its flag.
      {5, "T10022.rec", da_text("CABILDO INSULAR", ""), da_text("", "", "", "CODIGO 77")},
      // Both numbers padded, the date, the applied and unapplied parts.
      {8, "T10023.rec", da_text("ARRENDADOR", "12345678Z", "X1234567"), da_text("", "", "", "15-03-1520-06-15")},
      {11, "T10024.rec", da_text("COFRADIA DE PESCA", ""), da_text("", "", "", "REF 2015/77")},
      // The first name shown, the second hidden by the second number.
      {17, "T10025.rec", da_text("ONG VALENCIANA", ""), da_text("", "", "G4612345", "ABCDEFGHIJKL")},
      {18, "T10025_own.rec", da_text("ENTIDAD", "B1234567"), da_text("", "")},
  };
  for (const Case& c : cases) {
    RegionalOffice f;
    f.numbered_items(c.first, c.second);
    test_support::expect_golden("efile", c.file, f.write(c.community));
  }
}

TEST(Page20, TheOtherBlocksOfTheGroupAreZerosAndBlanks) {
  RegionalOffice f;
  f.numbered_items(da_text("CABILDO INSULAR", ""), da_text("", "", "1234", "CODIGO 77"));
  const std::string canarias = f.write(5);
  EXPECT_EQ(field_at(canarias, 10, 156), zeros(156));  // Illes Balears: amounts only
  EXPECT_EQ(field_at(canarias, 450, 181), blanks(9) + zeros(13) + blanks(20) + zeros(26) + blanks(9) + zeros(104));
  EXPECT_EQ(field_at(canarias, 166, 13), cents(1001));
  EXPECT_EQ(field_at(canarias, 437, 13), cents(80000));

  // La Rioja: its own layout, the blocks of Murcia and Valencia empty; the
  // second number as a number, "0000" outside the own block.
  const std::string rioja = f.write(16);
  EXPECT_EQ(field_at(rioja, 10, 117), zeros(117));
  EXPECT_EQ(field_at(rioja, 127, 26), cents(1001) + cents(2002));
  EXPECT_EQ(field_at(rioja, 153, 4), "1234");
  EXPECT_EQ(field_at(rioja, 196, 13), cents(80000));
  EXPECT_EQ(field_at(rioja, 209, 418), zeros(156) + blanks(9) + zeros(13) + blanks(20) + blanks(9) + zeros(13) +
                                           blanks(20) + zeros(117) + blanks(9) + zeros(52));
  EXPECT_EQ(field_at(f.write(13), 153, 4), "0000");
}

TEST(Page20, LaRiojasNumberLosesItsLeadingZeros) {
  RegionalOffice f;
  f.item(da_text("", "", "123")).valor(1, "10.00");
  EXPECT_EQ(field_at(f.write(16), 153, 4), "123 ");
}

// Castilla-Leon: deductions 10 to 19 take, in order, what the regional quota
// leaves after deductions 1 to 9.
TEST(Page20, CastillaLeonAppliesDeductionsTenToNineteenInOrder) {
  RegionalOffice f;
  f.item(da_text("", "")).valor(1, "300.00").valor(10, "150.00").valor(11, "100.00").valor(12, "40.00");
  struct Case {
    const char* quota;
    long long a10, a11, applied12_19, r10, r11, u;
  };
  const std::vector<Case> cases{
      {"500.00", 15000, 5000, 0, 0, 5000, 4000},   // room 200.00: 10 whole, 11 in part, 12 not at all
      {"400.00", 10000, 0, 0, 5000, 10000, 4000},  // room 100.00
      {"1000.00", 15000, 10000, 4000, 0, 0, 0},    // everything fits
      {"200.00", 0, 0, 0, 15000, 10000, 4000},     // no room
  };
  for (const Case& c : cases) {
    f.o.s.A_LIQUI[90] = dec(c.quota);
    const std::string r = f.write(8);
    EXPECT_EQ(field_at(r, 401, 13), cents(15000)) << c.quota;
    EXPECT_EQ(field_at(r, 414, 13), cents(c.a10)) << c.quota;
    EXPECT_EQ(field_at(r, 453, 13), cents(10000)) << c.quota;
    EXPECT_EQ(field_at(r, 466, 13), cents(c.a11)) << c.quota;
    EXPECT_EQ(field_at(r, 601, 13), cents(c.applied12_19)) << c.quota;
    EXPECT_EQ(field_at(r, 627, 13), cents(dec(c.quota).to_int() * 100)) << c.quota;
    EXPECT_EQ(field_at(r, 640, 13), cents(c.r10)) << c.quota;
    EXPECT_EQ(field_at(r, 666, 13), cents(c.r11)) << c.quota;
    EXPECT_EQ(field_at(r, 679, 13), cents(c.u)) << c.quota;
  }
  // Outside Castilla-Leon its block is empty, the parts included.
  EXPECT_EQ(field_at(f.write(7), 234, 458), zeros(65) + blanks(9) + zeros(13) + blanks(20) + zeros(13) + zeros(8) +
                                                zeros(13 * 13) + blanks(9) + zeros(39) + blanks(9) + zeros(13 * 8));
}

TEST(Page20, CastillaLeonsDateIsReadFromTheCode) {
  struct Case {
    const char* code;
    const char* value8;
    const char* date;
  };
  const std::vector<Case> cases{
      {"15-03-15", "50.00", "15032015"}, {"15-03-15", "0.00", "00000000"},   {"", "50.00", "00000000"},
      {"31-02-15", "50.00", "00000000"}, {"SIN FECHA", "50.00", "00000000"},
  };
  for (const Case& c : cases) {
    RegionalOffice f;
    f.item(da_text("", "", "", c.code)).valor(8, c.value8);
    EXPECT_EQ(field_at(f.write(8), 354, 8), c.date) << c.code << " " << c.value8;
  }
}

// The tax number of the first item that has one; the name (the first item's
// description) only for a deduction with an amount and no tax number.
TEST(Page20, TheFirstTaxNumberFoundHidesTheName) {
  struct Case {
    std::string second_nif;
    const char* value5;
    std::string nif, name;
  };
  const std::vector<Case> cases{
      {"7654321", "25.00", "007654321", blanks(20)},
      {"", "25.00", blanks(9), "SIN NIF" + blanks(13)},
      {"", "0.00", blanks(9), blanks(20)},
  };
  for (const Case& c : cases) {
    RegionalOffice f;
    f.item(da_text("SIN NIF", "")).valor(5, c.value5);
    f.item(da_text("CON NIF", c.second_nif)).valor(1, "1.00");
    const std::string madrid = f.write(12);
    EXPECT_EQ(field_at(madrid, 676, 9), c.nif) << c.second_nif << " " << c.value5;
    EXPECT_EQ(field_at(madrid, 698, 20), c.name) << c.second_nif << " " << c.value5;
  }
}

TEST(Page20, AndaluciaWritesTheCodesFirstElevenCharactersForItsAmount) {
  RegionalOffice f;
  f.item(da_text("", "", "", "ABCDEFGHIJKLMNOPQRST")).valor(10, "5.00");
  const std::string andalucia = f.write(1);
  EXPECT_EQ(field_at(andalucia, 156, 11), "ABCDEFGHIJK");
  EXPECT_EQ(field_at(andalucia, 167, 13), cents(500));
  EXPECT_EQ(field_at(andalucia, 180, 11), blanks(11));  // value 11 is 0
}

}  // namespace
}  // namespace app::efile::test
