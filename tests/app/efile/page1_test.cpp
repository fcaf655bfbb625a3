// Record T10001 of the form-100 import file: the pure pieces (names, numbers,
// house numbers, the address abroad, the netted result, the dwelling shares) as
// tables, and whole records written for families of a fixture office, checked
// field by field at the positions of the record design.
#include "app/efile/page1.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/efile/page1_detail.hpp"
#include "record_test_support.hpp"
#include "support/office_builder.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {
namespace {

using namespace xb::literals;
using app::efile::test::blanks;
using app::efile::test::kAccount;
using app::efile::test::record_at;
using app::efile::test::zeros;
using app::test::Station;

// ---- The pure pieces ------------------------------------------------------------------

TEST(Page1Pieces, NamesSplitIntoSurnamesAndGivenName) {
  // Each case pairs a raw name with the three parts expected back, in the order first surname,
  // second surname, given name.
  struct Case {
    std::string name;
    page1::NameParts parts;
  };
  // The first two words become the surnames and every word after them the given name, with runs of
  // blanks collapsed to one. A single word fills only the first surname, and an empty name gives
  // three empty parts.
  const std::vector<Case> cases{
      {"GARCIA PEREZ JUAN", {"GARCIA", "PEREZ", "JUAN"}},
      {"GARCIA PEREZ JUAN CARLOS", {"GARCIA", "PEREZ", "JUAN CARLOS"}},
      {"  GARCIA   PEREZ    JUAN   CARLOS  ", {"GARCIA", "PEREZ", "JUAN CARLOS"}},
      {"RUIZ, EVA", {"RUIZ,", "", "EVA"}},  // two words: the second is the given name
      {"RUIZ", {"RUIZ", "", ""}},
      {"", {"", "", ""}},
  };
  // Comparing whole `NameParts` values needs an equality operator for that type. Streaming
  // `c.name` into the failure message identifies which row failed.
  for (const Case& c : cases) EXPECT_EQ(page1::split_name(c.name), c.parts) << c.name;
}

TEST(Page1Pieces, IdentificationNumbersLoseBlanksAndGainZeros) {
  // Blanks are dropped anywhere in the number, and the rest is left-padded with zeros to nine
  // characters. For example, "X 123 4Z" becomes "X1234Z", which gets three zeros to make
  // "000X1234Z".
  EXPECT_EQ(page1::padded_nif(" 12345678Z", true), "12345678Z");
  EXPECT_EQ(page1::padded_nif("  1234567L", false), "01234567L");
  EXPECT_EQ(page1::padded_nif("X 123 4Z", false), "000X1234Z");
  // Among these calls, the second argument changes only the all-blank input: nine zeros when true,
  // an empty string when false.
  EXPECT_EQ(page1::padded_nif("          ", true), "000000000");
  EXPECT_EQ(page1::padded_nif("          ", false), "");
}

// `kind` and `qualifier` are always three characters here, padded with blanks ("KM ", "S N", "
// "). `value` is the leading number, or 0 when there is none.
TEST(Page1Pieces, HouseNumbersGiveKindValueAndQualifier) {
  struct Case {
    std::string numervia;
    std::string kind;
    long value;
    std::string qualifier;
  };
  // "12B" and "12 BIS" both give BIS, and the lower-case "12-d" still gives DUP. An unknown suffix
  // such as " X" keeps NUM 12 with a blank qualifier. "0" falls to OTR like "BAJO", so a bare zero
  // does not count as a number.
  const std::vector<Case> cases{
      {"12", "NUM", 12, "   "},      {"  12   ", "NUM", 12, "   "},  {"12B", "NUM", 12, "BIS"},
      {"12 BIS", "NUM", 12, "BIS"},  {"12-d", "NUM", 12, "DUP"},     {"7 MOD", "NUM", 7, "MOD"},
      {"3A", "NUM", 3, "ANT"},       {"12 X", "NUM", 12, "   "},     {"KM12", "KM ", 12, "   "},
      {"K12", "KM ", 12, "   "},     {"KM", "KM ", 0, "   "},        {"S/N", "S N", 0, "   "},
      {"SN", "S N", 0, "   "},       {"", "OTR", 0, "   "},          {"BAJO", "OTR", 0, "   "},
      {"0", "OTR", 0, "   "},
  };
  for (const Case& c : cases) {
    const page1::HouseNumber h = page1::house_number(c.numervia);
    EXPECT_EQ(h.kind, c.kind) << c.numervia;
    EXPECT_EQ(h.value, xb::Decimal(c.value)) << c.numervia;
    EXPECT_EQ(h.qualifier, c.qualifier) << c.numervia;
  }
}

TEST(Page1Pieces, TheAddressAbroadIsOneLineWithoutEmptyPieces) {
  // The street name carries a "+" after 24 blanks, and the expected line shows the flag is
  // dropped. Each piece is trimmed, empty pieces are skipped, and the rest are joined by single
  // spaces, so "12", "", "3" gives "12 3".
  const std::string flagged = std::string("MAYOR") + std::string(24, ' ') + "+";
  EXPECT_EQ(page1::foreign_address_line({"CL", flagged, "12", "", "3", "B"}), "CL MAYOR 12 3 B");
  EXPECT_EQ(page1::foreign_address_line({"  ", " RUE DE LA PAIX ", "  ", "  ", "  ", "  "}), "RUE DE LA PAIX");
  EXPECT_EQ(page1::foreign_address_line({"", "", "", "", "", ""}), "");
}

TEST(Page1Pieces, MonthsAreSpanishNames) {
  EXPECT_EQ(page1::month_name(1), "ENERO");
  EXPECT_EQ(page1::month_name(9), "SEPTIEMBRE");
  EXPECT_EQ(page1::month_name(12), "DICIEMBRE");
  // Month 0 is out of range and gives an empty name rather than failing.
  EXPECT_EQ(page1::month_name(0), "");
}

TEST(Page1Pieces, TelephonesGoToTheLandlineOrTheMobile) {
  using P = std::pair<xb::Decimal, xb::Decimal>;
  // Blanks inside the number are removed before it is placed. In these cases the numbers starting
  // with 9 go to the first member (landline) and the one starting with 6 to the second (mobile);
  // an all-blank input gives two zeros.
  EXPECT_EQ(page1::telephones("915551234 "), P(915551234, 0));
  EXPECT_EQ(page1::telephones("91 555 12 34"), P(915551234, 0));
  EXPECT_EQ(page1::telephones("600111222"), P(0, 600111222));
  EXPECT_EQ(page1::telephones("          "), P(0, 0));
}

TEST(Page1Pieces, CompensationNetsTheOtherSpouseWithoutCrossingZero) {
  struct Case {
    xb::Decimal own, other;
    bool compensate;
    xb::Decimal amount;
  };
  // With compensation, 800 against -500 nets to 300, but 800 against -1000 stops at 0. A -500
  // refund against 800 also stops at 0, while -500 against 300 gives -200. Without compensation
  // the own amount comes back unchanged, even -0.01.
  const std::vector<Case> cases{
      {800, -500, true, 300},   {800, -1000, true, 0},   {-500, 800, true, 0},
      {-500, 300, true, -200},  {0, 300, true, 0},       {0, -300, true, -300},
      {800, -500, false, 800},  {-"0.01"_dec, 0, false, -"0.01"_dec},
  };
  for (const Case& c : cases)
    EXPECT_EQ(page1::declaration_amount(c.own, c.other, c.compensate), c.amount)
        << c.own.to_string() << " " << c.other.to_string();
}

TEST(Page1Pieces, DwellingSharesFollowTheItemsOwner) {
  struct Case {
    std::string owner;
    char mdeclar;
    xb::Decimal share;
    xb::Decimal first, second;
  };
  // The shares are written as hundredths of a percent. A common holding of 100 splits into 5000
  // and 5000, and 33.33 halves to 16.665, which rounds to 16.67 and is written as 1667.
  const std::vector<Case> cases{
      {"1", '0', 100, 5000, 5000},          // held in common: half in each field
      {"1", '1', "33.33"_dec, 1667, 1667},    // half taken to 2 decimals
      {"2", '0', 100, 10000, 0},            // the declarant's item in the joint return
      {"3", '0', 60, 0, 6000},              // the spouse's item in the joint return
      {"2", '1', 100, 10000, 0},            // the declarant's own return
      {"2", '2', 100, 0, 10000},            // the declarant's item in the spouse's return
      {"3", '2', 100, 10000, 0},            // the spouse's own item
      {"2", '3', 100, 10000, 0},            // a child's return: always the holder's
  };
  for (const Case& c : cases) {
    const auto [first, second] = page1::dwelling_shares(c.owner, c.mdeclar, c.share);
    EXPECT_EQ(first, c.first) << c.owner << c.mdeclar;
    EXPECT_EQ(second, c.second) << c.owner << c.mdeclar;
  }
}

// ---- Whole records ------------------------------------------------------------------

// A dwelling text: cadastral reference at 3-22, other identification at 23-42,
// the landlord's NIF at 61-70.
std::string dwelling_text(const std::string& reference, const std::string& other, const std::string& nif) {
  // The two leading blanks put the reference at column 3. Each `resize` pads with blanks up to the
  // next field's start (22, then 60) and would also cut off a piece that runs too long, so every
  // later field stays at its fixed column.
  std::string t = "  " + reference;
  t.resize(22, ' ');
  t += other;
  t.resize(60, ' ');
  t += nif;
  t.resize(70, ' ');
  return t;
}

// One parameter set for `Page1RecordTest`. It holds the office set-up callback, the `mdeclar`,
// `mmenuvis` and `msuspende` strings handed to the `Declaration`, and the expected bytes at record
// positions.
struct RecordCase {
  std::string name;
  std::function<void(test_support::OfficeBuilder&)> family;
  std::string mdeclar, mmenuvis, msuspende;
  std::vector<std::pair<int, std::string>> fields;  // position as in the record design, bytes
  // Makes gtest print only the case name instead of dumping the callback and field list.
  friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

// `IncomeFixture` supplies `on_family`, which builds the office and opens the family; the
// parameter interface supplies the `RecordCase`.
class Page1RecordTest : public app::test::IncomeFixture, public ::testing::WithParamInterface<RecordCase> {
 protected:
  // Record T10001 with its opening tag and sheet indicator, so that positions
  // count from 1 as in the record design, followed by what IMPR1B wrote.
  std::string record(Station& st, const RecordCase& c) {
    // The station date comes out in the joint case at position 1644 as "05" "SEPTIEMBRE" "2015".
    st.s.MFECHA = xb::Date::from_ymd(2015, 9, 5);
    st.s.MMEMREFER = "+";
    st.s.MOPCION = "6";
    app::display::ColumnArrays cols;
    const std::string disco = std::string(kIncomeFolder) + income_file_name(5, c.mdeclar[0]);
    Declaration d(st.s, cols, c.mdeclar, c.mmenuvis);
    d.MSUSPENDE = c.msuspende;
    // `MMENUVAL` is given the same value as the `mmenuvis` passed to the constructor.
    d.MMENUVAL = c.mmenuvis;
    d.M_DISCO = disco;
    d.MPAGINA = "1 ";
    RecordOut out;
    IMPR1(d, out);
    // An overflow would mean some value did not fit its field, so every case requires none.
    EXPECT_TRUE(out.overflows.empty());
    // The nine-byte prefix makes the first field byte position 10, which is where each case's list
    // of fields begins.
    return "<T10001> " + out.bytes;
  }
};

// One 32-byte slot: the given first byte, 11 zeros and 20 blanks. Two slots in a row fill 64
// bytes, as at positions 690 and 850.
std::string empty_slot(char first) { return std::string(1, first) + zeros(11) + blanks(20); }

TEST_P(Page1RecordTest, FieldsStandAtTheirPositions) {
  const RecordCase& c = GetParam();
  Station& st = on_family(c.family);
  const std::string rec = record(st, c);
  // The last read below covers positions 1809 to 1817, so the size check must pass before any
  // `record_at` call. The output holds the closing tag, CRLF and the opening tag of the next
  // record after the fields.
  ASSERT_GE(rec.size(), 1806u + 2u + 9u);
  EXPECT_EQ(record_at(rec, 1798, 11), "</T10001>\r\n");
  EXPECT_EQ(record_at(rec, 1809, 9), "<T10002> ");
  for (const auto& [pos, bytes] : c.fields)
    EXPECT_EQ(record_at(rec, pos, bytes.size()), bytes) << "position " << pos;
}

void domestic_couple(test_support::OfficeBuilder& b) {
  // Sets up a couple with an address in Spain, a phone and a representative. The lower-case
  // "Mayor" and "12 bis" come out upper-cased and split ("MAYOR", "NUM00012BIS"). The Ñ of the
  // representative's name is written as the single byte 0xD1.
  b.family(5)
      .spouse("SANZ GIL LUIS", "87654321X")
      .set("CODIGVIA", "CL")
      .set("NOMBRVIA", "Mayor")
      .set("NUMERVIA", "12 bis")
      .set("ESCALVIA", "2")
      .set("PISOVIA", "3")
      .set("PUERTVIA", "B")
      .set("CODIGPOS", "28013")
      .set("MUNIC", "MADRID")
      .set("PROVI", "MADRID")
      .set("TELEFONO", "915551234")
      .set("REPRESDNI", " 11111111H")
      .set("REPRESNOM", "GESTORIA PEÑA")
      .set_person(1, "DECLASEX", "2")
      .set_person(1, "DECLANAC", xb::Date::from_ymd(1970, 3, 4))
      .set_person(2, "DECLASEX", "1");
}

const std::vector<RecordCase> kPage1Records{
    {"JointReturn",
     [](test_support::OfficeBuilder& b) {
       domestic_couple(b);
       // These family-level declarant fields add to the person fields from `domestic_couple`.
       // CUOTA 1234.56 reappears as "0000000123456" near position 1714.
       b.family(5)
           .set("DECLASEX", "2")
           .set("DECLANAC", xb::Date::from_ymd(1970, 3, 4))
           .set("DECLADIS", "3")
           .set("CONYUSEX", "1")
           .set("CONYUNAC", xb::Date::from_ymd(1968, 12, 1))
           .set("CUOTA", "1234.56")
           .set("FRACCIONAR", "+");
       // The "BA" item's account text is written at 1680 behind "ES".
       b.item(5, 0, "  ").clave("BA").texto(kAccount);
       // This dwelling appears at 658 as `valor(6)`, the two halves of the 100 share (05000 each),
       // `valor(7)` and the cadastral reference.
       b.item(5, 0, "B ").valor(6, "1").valor(4, "100").valor(7, "1").texto(dwelling_text("1234567AB1234C0001XY", "", ""));
     },
     "0",
     "012",
     " ",
     {{10, "12345678Z"},
      {19, "RUIZ" + blanks(11)},
      {34, blanks(15)},
      {49, "EVA" + blanks(12)},
      {64, "M2"},  // sex, marital status: married
      {66, "04031970"},
      {74, "30"},
      // The address in Spain.
      {76, "CL   00000MAYOR"},
      {136, "NUM00012BIS" + blanks(6) + "2  3  B  "},
      {232, "28013" "00000" "MADRID" + blanks(24) + "28" "MADRID" + blanks(14)},
      {294, "915551234" + zeros(9) + zeros(9)},
      // A dwelling held in common at 100 %; no other.
      {658, "1" "05000" "05000" "1" "1234567AB1234C0001XY"},
      {690, empty_slot('0') + empty_slot('0')},
      {850, empty_slot('0') + empty_slot('0')},
      {914, blanks(29)},
      // The spouse.
      {943, "87654321X" "SANZ" + blanks(11) + "GIL" + blanks(12) + "LUIS" + blanks(11)},
      {997, "H" "01121968" "0" "0" "0"},
      {1603, "11111111H" "GESTORIA PE\xD1" "A"},
      {1644, "MADRID" + blanks(14) + "05" "SEPTIEMBRE" "2015"},
      {1680, std::string("ES") + kAccount + blanks(10)},
      {1714, zeros(13) + blanks(21) + "0000000123456" "11" "0" "0"},
      {1765, "AEAT 100 100005_0.RE" + blanks(13)}}},

    {"SpouseSeparateReturnCompensating",
     [](test_support::OfficeBuilder& b) {
       domestic_couple(b);
       b.family(5).set("SUSPENDE", "+");
       // In the spouse's own return, the spouse's 800 is netted with the declarant's -500, giving
       // 300.00 at 1748.
       b.family(5).set_person(1, "CUOTA", "-500").set_person(2, "CUOTA", "800").set_person(2, "FRACCIONAR", "-");
       // The declarant's rented dwelling: the landlord's NIF is written.
       b.item(5, 1, "B ").valor(6, "3").valor(4, "100").valor(7, "4").texto(
           dwelling_text("", "OTRA ID", " 22222222J"));
     },
     "2",
     "2",
     "+",
     {{10, "87654321X"},
      {19, "SANZ" + blanks(11) + "GIL" + blanks(12) + "LUIS" + blanks(11) + "H"},
      {65, "2"},
      {658, "3" "00000" "10000" "4" + blanks(20)},
      {690, empty_slot('0')},
      {914, "22222222J" + blanks(20)},
      // The spouse block describes the declarant.
      {943, "12345678Z" "RUIZ" + blanks(11) + blanks(15) + "EVA" + blanks(12)},
      {1680, blanks(34)},
      {1748, "0000000030000" "00" "0" "1"},
      {1765, "AEAT 100 100005_2.RE"}}},

    // The family record no longer names the spouse (her record left by a cover
    // save cut short): the declarant's result is netted with nothing.
    {"DeclarantCompensatingWithARecordTheFamilyDoesNotName",
     [](test_support::OfficeBuilder& b) {
       // The family no longer names the spouse, so the declarant's 800 is written unchanged at
       // 1748 and the spouse NIF at 943 stays blank.
       b.family(5).spouse_not_named("SANZ GIL LUIS", "87654321X").set("SUSPENDE", "+");
       b.family(5).set_person(1, "CUOTA", "800").set_person(1, "FRACCIONAR", "-").set_person(2, "CUOTA", "-500");
     },
     "1",
     "1",
     "+",
     {{943, blanks(9)}, {1748, "0000000080000" "00" "0" "1"}}},

    {"ChildReturnWithHabitualDwelling",
     [](test_support::OfficeBuilder& b) {
       b.family(5).spouse("SANZ GIL LUIS", "87654321X").child(1, "RUIZ SANZ ANA", true, "33333333P");
       // The refund of -75.5 is written as "N000000007550": an N for the sign, then the amount in
       // cents.
       b.family(5).set_person(3, "CUOTA", "-75.5").set_person(3, "FRACCIONAR", "+");
       // The child's dwelling takes the whole 100 in the first share field, matching the
       // child-return row of the dwelling-share table.
       b.item(5, 3, "B ").valor(6, "2").valor(4, "100").valor(7, "4");
       b.item(5, 1, "B ").valor(6, "1").valor(4, "100").valor(7, "1");  // the parents' own: not the child's
     },
     "3",
     "3",
     " ",
     {{10, "33333333P" "RUIZ" + blanks(11) + "SANZ" + blanks(11) + "ANA" + blanks(12)},
      {65, "1"},
      {658, "2" "10000" "00000" "4" + blanks(20)},
      {690, empty_slot('0')},
      {943, blanks(9)},
      {997, " " "00000000" "0" "0" "0"},
      {1748, "N000000007550" "00" "0" "0"}}},

    {"AddressAbroad",
     [](test_support::OfficeBuilder& b) {
       // With a foreign country code, the Spanish address fields from 76 on hold only blanks and
       // zeros, and the street is written as one line at 321. No dwelling is written, so 658 holds
       // an empty slot starting with '4'.
       b.family(5)
           .set("CODIGVIA", "RUE")
           .set("NOMBRVIA", "DE LA PAIX" + blanks(19) + "+")
           .set("NUMERVIA", "12")
           .set("PISOVIA", "3")
           .set("PUERTVIA", "B")
           .set("CODIGPOS", "75001")
           .set("MUNIC", "PARIS")
           .set("PROVI", "ILE DE FRANCE")
           .set("TELEFONO", "600111222")
           .set_person(1, "DECLAPAIC", "FR");
     },
     "1",
     "1",
     " ",
     {{65, "1"},
      {76, blanks(5) + zeros(5) + blanks(53) + zeros(5) + blanks(88) + zeros(10) + blanks(30) + zeros(2) +
               blanks(20) + zeros(27)},
      {321, "RUE DE LA PAIX 12 3 B" + blanks(29) + blanks(40) + "PARIS" + blanks(25)},
      {441, blanks(100) + "75001" + blanks(5) + "ILE DE FRANCE" + blanks(17) + blanks(30) + "FR" + blanks(45)},
      {658, empty_slot('4')},
      {1765, "AEAT 100 100005_1.RE"}}},

    {"ResultZeroWithAccount",
     [](test_support::OfficeBuilder& b) {
       b.family(5).set_person(1, "CUOTA", "0").set_person(1, "FRACCIONAR", "+");
       // Even with a "BA" item, a zero result leaves the account field at 1680 blank.
       b.item(5, 1, "  ").clave("BA").texto(kAccount);
     },
     "1",
     "1",
     " ",
     {{1680, blanks(34) + zeros(13) + blanks(21) + zeros(13) + "00" "0" "0"}}},

    {"RefundRenouncedWithAccount",
     [](test_support::OfficeBuilder& b) {
       b.family(5).set_person(1, "CUOTA", "-250.75").set_person(1, "FRACCIONAR", "-");
       // The refund is written with the account; the check digits typed as blanks are kept as
       // blanks after "ES".
       b.item(5, 1, "  ").clave("BA").texto("  21000418450200051332");  // check digits left blank
     },
     "1",
     "1",
     " ",
     {{1680, "ES  21000418450200051332" + blanks(10)}, {1748, "N000000025075" "00" "1" "0"}}},
};

// The generator names each instance after `RecordCase::name`, so every name must be unique and
// made only of letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Returns, Page1RecordTest, ::testing::ValuesIn(kPage1Records),
                         [](const ::testing::TestParamInfo<RecordCase>& i) { return i.param.name; });

}  // namespace
}  // namespace app::efile
