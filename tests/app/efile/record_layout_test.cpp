// The byte rules of the import files' fields, and the record shape: a constexpr
// table of cells that must tile its record, written by one writer that collects
// the numbers too wide for their fields.
#include "app/efile/record_layout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {
namespace {

using namespace xb::literals;
using namespace xb::cp850::literals;

// Latin-1 bytes the filters produce.
const std::string kN = "\xD1";  // Ñ
const std::string kC = "\xC7";  // Ç
const std::string kAcute = "\xB4";

// Code page 850 inputs.
constexpr std::string_view kPena = "Peña"_cp850;
constexpr std::string_view kMunoz = "Muñoz-García"_cp850;
constexpr std::string_view kNandu = "ÑANDÚ"_cp850;
constexpr std::string_view kCedillas = "Çç"_cp850;
// The blanks, comma and ordinal sign at the ends show how trimming and blanking interact in each
// filter.
constexpr std::string_view kStreet = "  calle 12, 3º  "_cp850;
constexpr std::string_view kMartinez = "Martínez López Ana"_cp850;
constexpr std::string_view kNunez = "Núñez"_cp850;
constexpr std::string_view kCadiz = "Cádiz"_cp850;

struct FilterCase {
  std::string in;
  std::string alfanum;
  std::string alfabet;
};

// Both filters upper-case the text, drop the input's outer blanks and blank < > / and commas. Only
// alfanum keeps digits and : ; & . _, while both keep apostrophes and hyphens. Characters with no
// Latin-1 match become blanks, and those blanks stay even at the ends: ÑANDÚ ends in a blank, and
// "  calle 12, 3º  " keeps one after the 3. The last case shows alfabet writing kAcute where
// alfanum writes a blank.
TEST(RecordLayoutFormats, FiltersUpperCaseTrimAndMapTheCodePage) {
  const std::vector<FilterCase> cases = {
      {std::string(kPena), "PE" + kN + "A", "PE" + kN + "A"},
      {std::string(kMunoz), "MU" + kN + "OZ-GARC A", "MU" + kN + "OZ-GARC A"},
      {std::string(kNandu), kN + "AND ", kN + "AND "},
      {std::string(kCedillas), kC + kC, kC + kC},
      {std::string(kStreet), "CALLE 12  3 ", "CALLE       "},
      {"a<b>/c", "A B  C", "A B  C"},
      {"O'Neil-Ruiz", "O'NEIL-RUIZ", "O'NEIL-RUIZ"},
      {"a:b;c&d.e_f", "A:B;C&D.E_F", "A B C D E F"},
      {std::string("D") + "\xEF" + "Arc", "D ARC", "D" + kAcute + "ARC"},
      {"   ", "", ""},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(alfanum(c.in), c.alfanum) << c.in;
    EXPECT_EQ(alfabet(c.in), c.alfabet) << c.in;
  }
}

// With letters set, digits are blanked the way alfabet blanks them, as the "Calle 4" case shows.
struct TextCase {
  std::string in;
  int width;
  bool letters;
  std::string out;
};

// Blanks made by the filter at the ends are trimmed before padding: ",abc," filters to " ABC " and
// is written as "ABC  ". A longer result is cut to the width, so the Martínez name keeps only its
// first eight bytes.
TEST(RecordLayoutFormats, TextFieldsAreFilteredTrimmedAndPaddedOrCut) {
  const std::vector<TextCase> cases = {
      {std::string(kPena), 10, false, "PE" + kN + "A      "},
      {",abc,", 5, false, "ABC  "},  // blanked ends are removed before padding
      {"S/N", 3, false, "S N"},
      {std::string(kMartinez), 8, true, "MART NEZ"},
      {"Calle 4", 7, true, "CALLE  "},
      {"", 4, false, "    "},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text_field(c.in, c.width, c.letters), c.out) << c.in;
}

struct NumberCase {
  xb::Decimal value;
  int width;  // 0: an amount
  std::string out;
  bool overflow;
};

// Amounts are cents in 13 bytes, and a negative value puts N in the first byte, leaving 12 digits.
// Halves round away from zero: -0.005 becomes N...1 and 1234.565 becomes 123457. A value that
// rounds to zero, such as -0.004, gets no sign. A value too wide for its field is written as
// nines, keeps its N and sets the overflow flag. number_field rounds to whole units instead, so
// 2.5 in width 3 gives 003 and -2.5 gives N03. A negative value in width 1 leaves room only for
// the N.
TEST(RecordLayoutFormats, NumbersRoundHalvesAwayAndSignOnlyWhenNegativeAfterRounding) {
  const std::vector<NumberCase> cases = {
      {"1234.5"_dec, 0, "0000000123450", false},
      {-7, 0, "N000000000700", false},
      {"-0.01"_dec, 0, "N000000000001", false},
      {0, 0, "0000000000000", false},
      {"-0.004"_dec, 0, "0000000000000", false},
      {"-0.005"_dec, 0, "N000000000001", false},
      {"0.005"_dec, 0, "0000000000001", false},
      {"1234.565"_dec, 0, "0000000123457", false},
      {"9999999999999.99"_dec, 0, "9999999999999", true},
      {"99999999999.99"_dec, 0, "9999999999999", false},
      {"-999999999999.99"_dec, 0, "N999999999999", true},
      {25, 3, "025", false},
      {"2.5"_dec, 3, "003", false},
      {"-2.5"_dec, 3, "N03", false},
      {"-0.4"_dec, 3, "000", false},
      {123456, 5, "99999", true},
      {99999, 5, "99999", false},
      {-9999, 5, "N9999", false},
      {-10000, 5, "N9999", true},
      {-123456, 5, "N9999", true},
      {"9.5"_dec, 1, "9", true},
      {-1, 1, "N", true},
  };
  for (const NumberCase& c : cases) {
    const Field f = c.width == 0 ? amount_field(c.value) : number_field(c.value, c.width);
    EXPECT_EQ(f.bytes, c.out) << c.value.to_string() << " in " << c.width;
    EXPECT_EQ(f.overflow, c.overflow) << c.value.to_string() << " in " << c.width;
  }
}

// Dates are written day, month, year. An empty Date gives eight blanks, or eight zeros when the
// second argument is true.
TEST(RecordLayoutFormats, DatesAreDayMonthYearAndEmptyAsBlanksOrZeros) {
  EXPECT_EQ(date_field(xb::Date::from_ymd(2015, 9, 5)), "05092015");
  EXPECT_EQ(date_field(xb::Date::from_ymd(1931, 12, 31), true), "31121931");
  EXPECT_EQ(date_field(xb::Date{}), "        ");
  EXPECT_EQ(date_field(xb::Date{}, true), "00000000");
}

// ---- A small made-up record -------------------------------------------------

struct Demo {
  int sheet = 1;
  std::string name;
  std::string city;
  xb::Decimal result;
  xb::Decimal count;
  xb::Date born;
  bool foreign = false;
  std::vector<std::string> kids;
  // The repeated block at 54 sets this before each pass over kKid, so kKid's sources read that
  // row.
  std::size_t row = 0;  // the row a repeated slot is writing
};
using F = CellsOf<Demo>;

// The block at 42 writes either kDomestic or kAbroad. Both tile offsets 0 to 11, the 12 bytes of
// that block.
constexpr std::array kDomestic{
    F::literal(0, "ES"),
    F::text(2, 10, [](Demo& d) { return d.city; }),
};
constexpr std::array kAbroad{
    F::zeros(0, 2),
    F::blanks(2, 10),
};
static_assert(tiles(kDomestic, 0, 11) && tiles(kAbroad, 0, 11));

// A kid row is 7 bytes wide: its one-digit row number, then the name in letters. Rows beyond the
// list get a blank name.
constexpr std::array kKid{
    F::number(0, 1, [](Demo& d) { return xb::Decimal(static_cast<long long>(d.row + 1)); }),
    F::letters(1, 6, [](Demo& d) { return d.row < d.kids.size() ? d.kids[d.row] : std::string(); }),
};
static_assert(tiles(kKid, 0, 6));

// Positions here are 1-based, and the tests read the bytes with offsets one lower.
constexpr std::array kRecord{
    F::literal(1, "<T99901>"),
    F::text(9, 1, [](Demo& d) { return std::string(d.sheet > 1 ? "C" : " "); }),
    F::letters(10, 8, [](Demo& d) { return d.name; }),
    F::amount(18, [](Demo& d) { return d.result; }),
    F::number(31, 3, [](Demo& d) { return d.count; }),
    F::date0(34, [](Demo& d) { return d.born; }),
    F::block(42, 12,
             [](Demo& d, RecordOut& out) {
               // The branch is taken on each write, so the same table gives either 12-byte shape.
               if (d.foreign) {
                 write_cells(kAbroad, d, out);
               } else {
                 write_cells(kDomestic, d, out);
               }
             }),
    F::block(54, 14,
             [](Demo& d, RecordOut& out) {
               // Two rows of 7 bytes fill the 14-byte block, whatever the length of kids.
               for (d.row = 0; d.row < 2; ++d.row) write_cells(kKid, d, out);
             }),
    F::literal(68, "</T99901>"),
};
static_assert(tiles(kRecord, 76));

TEST(RecordLayoutWriter, WritesEveryCellAtItsPositionAndWidth) {
  Demo d;
  d.result = "-12.345"_dec;
  d.count = 7;
  d.born = xb::Date::from_ymd(1970, 1, 2);
  d.kids = {"Ana", "Luis Miguel"};
  d.name = std::string(kNunez);
  d.city = std::string(kCadiz);
  const RecordOut out = write_record(kRecord, d);
  // -12.345 rounds to -12.35, written N000000001235. The accented letters of Núñez and Cádiz that
  // have no Latin-1 match become blanks, and "Luis Miguel" is cut to its first six bytes.
  const std::string expected =
      "<T99901> N " + kN + "EZ   N000000001235007" + "02011970" + "ESC DIZ     " + "1ANA   2LUIS M" + "</T99901>";
  EXPECT_EQ(out.bytes, expected);
  EXPECT_EQ(out.bytes.size(), 76u);
  EXPECT_TRUE(out.overflows.empty());

  // The second write changes only the data: sheet 2 writes C, date0 writes zeros for an empty
  // date, foreign selects kAbroad's zeros and blanks, and the emptied kids leave only the row
  // numbers.
  d.sheet = 2;
  d.foreign = true;
  d.born = xb::Date{};
  d.kids.clear();
  const RecordOut abroad = write_record(kRecord, d);
  EXPECT_EQ(abroad.bytes.substr(8, 1), "C");
  EXPECT_EQ(abroad.bytes.substr(33, 8), "00000000");
  EXPECT_EQ(abroad.bytes.substr(41, 26), "00          1      2      ");
}

// Each overflow is listed in cell order with its 1-based position, its width and its 0-based
// offset in the bytes. A count of 1234 in width 3 is written as 999.
TEST(RecordLayoutWriter, TooWideNumbersAreNinesAndListedWithTheirCell) {
  Demo d;
  d.count = 1234;
  d.result = "-2000000000000"_dec;
  d.kids = {"A", "B"};
  const RecordOut out = write_record(kRecord, d);
  ASSERT_EQ(out.bytes.size(), 76u);
  EXPECT_EQ(out.bytes.substr(17, 13), "N999999999999");
  EXPECT_EQ(out.bytes.substr(30, 3), "999");
  ASSERT_EQ(out.overflows.size(), 2u);
  EXPECT_EQ(out.overflows[0].position, 18);
  EXPECT_EQ(out.overflows[0].width, 13);
  EXPECT_EQ(out.overflows[0].offset, 17u);
  EXPECT_EQ(out.overflows[1].position, 31);
  EXPECT_EQ(out.overflows[1].offset, 30u);
}

// A block's output is cut or blank-padded to its declared width: seven bytes become ABCD, and X
// becomes X followed by three blanks.
TEST(RecordLayoutWriter, ABlockIsHeldToItsWidth) {
  constexpr std::array kBlocks{
      F::block(1, 4, [](Demo&, RecordOut& out) { out.bytes += "ABCDEFG"; }),
      F::block(5, 4, [](Demo&, RecordOut& out) { out.bytes += "X"; }),
      F::literal(9, "|"),
  };
  static_assert(tiles(kBlocks, 9));
  Demo d;
  EXPECT_EQ(write_record(kBlocks, d).bytes, "ABCDX   |");
}

// ---- The tiling check ---------------------------------------------------------

constexpr auto num = [](Demo& d) { return d.count; };
constexpr auto txt = [](Demo& d) { return d.name; };
// A capture-less lambda converts to this function pointer, which the hand-built Cell below takes
// as its source.
constexpr xb::Decimal (*kNum)(Demo&) = num;

constexpr std::array kGap{F::literal(1, "<A>"), F::blanks(5, 2)};
constexpr std::array kOverlap{F::literal(1, "<A>"), F::zeros(3, 4)};
constexpr std::array kShort{F::literal(1, "<A>"), F::blanks(4, 2)};
constexpr std::array kLong{F::literal(1, "<A>"), F::blanks(4, 2), F::number(6, 3, num)};
constexpr std::array kLateStart{F::blanks(2, 5)};
constexpr std::array kEmptyWidth{F::blanks(1, 0), F::blanks(1, 6)};
constexpr std::array kNumberOf13{F::number(1, 13, num)};
// These cells are built directly as Cell aggregates: an amount 12 wide, a literal wider than its
// text and a date with no source.
constexpr std::array kAmountOf12{Cell<Demo>{1, 12, Kind::Amount, {}, nullptr, kNum, nullptr, nullptr}};
constexpr std::array kLiteralWidth{Cell<Demo>{1, 4, Kind::Literal, "ABC", nullptr, nullptr, nullptr, nullptr}};
constexpr std::array kNoSource{F::blanks(1, 2), F::text(3, 4, nullptr)};
constexpr std::array kDateOf6{Cell<Demo>{1, 6, Kind::Date, {}, nullptr, nullptr, nullptr, nullptr}};
constexpr std::array kSound{F::literal(1, "<A>"), F::text(4, 2, txt), F::amount(6, num)};

// Each check is constexpr, so a table that fails to tile stops the build rather than a test run.
static_assert(!tiles(kGap, 6));
static_assert(!tiles(kOverlap, 6));
static_assert(!tiles(kShort, 6));
static_assert(!tiles(kLong, 6));
static_assert(!tiles(kLateStart, 6));
static_assert(!tiles(kEmptyWidth, 6));
static_assert(!tiles(kNumberOf13, 13));
static_assert(!tiles(kAmountOf12, 12));
static_assert(!tiles(kLiteralWidth, 4));
static_assert(!tiles(kNoSource, 6));
static_assert(!tiles(kDateOf6, 6));
static_assert(tiles(kSound, 18));

// first_fault gives the index of the first cell that breaks the record, or -1 when the cells tile.
// The cases cover a zero width, a number of width 13, a text with no source and a cell that ends
// past the last position.
TEST(RecordLayoutTiling, NamesTheFirstCellThatBreaksTheRecord) {
  struct Case {
    int fault;
    int expected;
  };
  const std::vector<Case> cases = {
      {first_fault(kGap, 1, 6), 1},         {first_fault(kOverlap, 1, 6), 1},     {first_fault(kShort, 1, 6), 1},
      {first_fault(kLong, 1, 6), 2},        {first_fault(kLateStart, 1, 6), 0},   {first_fault(kEmptyWidth, 1, 6), 0},
      {first_fault(kNumberOf13, 1, 13), 0}, {first_fault(kAmountOf12, 1, 12), 0}, {first_fault(kLiteralWidth, 1, 4), 0},
      {first_fault(kNoSource, 1, 6), 1},    {first_fault(kDateOf6, 1, 6), 0},     {first_fault(kSound, 1, 18), -1},
      {first_fault(kRecord, 1, 76), -1},    {first_fault(kRecord, 1, 77), 8},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].fault, cases[i].expected) << "case " << i;
}

}  // namespace
}  // namespace app::efile
