// The item loaders on an office built for the test: columns, the summary column,
// common items halved for one spouse, owner labels and codes, sheets of the form
// pages and their box-group selectors, and the base of a deduction.
#include "app/display/item_loaders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../calc/calc_test_support.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {
namespace {

using namespace xb::literals;
using calc::test::CalcOffice;
using xb::Decimal;

std::string padded(std::string_view t, std::size_t width) {
  std::string out(t);
  out.resize(width, ' ');
  return out;
}

Decimal sum_of(const ColumnArrays& c, int from, int to, int value) {
  Decimal t;
  for (int k = from; k <= to; ++k) t += c.A_ELEM(k)[static_cast<std::size_t>(value)];
  return t;
}

// Family 7: declarant, spouse and a first child who file ("0123").
struct LoaderTest : ::testing::Test {
  CalcOffice o;
  ColumnArrays c;

  LoaderTest() {
    o.b.family(7)
        .declarant("GARCÍA PÉREZ, JUAN", "12345678Z")
        .spouse("LÓPEZ RUIZ, ANA", "87654321X")
        .child(1, "GARCÍA LÓPEZ, LUIS", true);
  }
  // Items 1..n of section `apart`, person `person`, value 2 = 100 × i, text "ITEM i".
  void items(std::string_view apart, int n, int person = 1) {
    for (int i = 1; i <= n; ++i)
      o.b.item(7, person, apart).texto("ITEM " + std::to_string(i)).valor(2, Decimal(100 * i));
  }
  Session& open() {
    o.open(7);
    return o.s;
  }
};

TEST_F(LoaderTest, ASectionWithoutItemsLeavesEveryArrayCleared) {
  items("B ", 2);
  Session& s = open();
  F_VISULIN(s, c, "12", "B ", 3);
  ASSERT_EQ(c.A_REGIM[1], "B ");
  F_VISULIN(s, c, "12", "C ", 3);  // nothing of the earlier load stays
  EXPECT_EQ(c.MLISTAELE, 0);
  for (int k = 1; k <= ColumnArrays::kColumns; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_EQ(c.A_REGIM[i], "  ");
    EXPECT_EQ(c.A_DECLA[i], "      ");
    EXPECT_EQ(c.A_TEXTO[i], std::string(60, ' '));
    for (int n = 1; n <= ColumnArrays::kValues; ++n) EXPECT_EQ(c.A_ELEM(k)[static_cast<std::size_t>(n)], 0);
  }
  EXPECT_EQ(F_CONTAELE(s, "12", "C ", 3), 0);
  F_IMPRLIN(s, c, "12", "C ", 3, "C ", 1);
  EXPECT_EQ(c.A_REGIM[1], "  ");
  EXPECT_EQ(s.areas.area(kAreaRenta).order(), 1);
}

TEST_F(LoaderTest, MoreItemsThanDisplayColumnsEndInTheSummaryColumn) {
  items("J1", 5);
  Session& s = open();
  F_VISULIN(s, c, "12", "J1", 3);
  EXPECT_EQ(c.MLISTAELE, 5);
  EXPECT_EQ(c.A_TEXTO[1], padded("ITEM 1", 70));
  EXPECT_EQ(c.A_DECLA[2], "DECLAR");
  EXPECT_EQ(c.A_ELEM1[2], 100);
  EXPECT_EQ(c.A_ELEM2[2], 200);
  EXPECT_EQ(c.A_REGIM[3], "00");
  EXPECT_EQ(c.A_DECLA[3], "RESUM.");
  EXPECT_EQ(c.A_TEXTO[3], "RESUMEN DE RESTANTES" + std::string(40, ' '));
  EXPECT_EQ(c.A_ELEM3[2], 300 + 400 + 500);
  EXPECT_EQ(c.A_REGIM[4], "  ");
  EXPECT_EQ(s.areas.area(kAreaRenta).order(), 1);
  // The form-file codes: "0" for the summary and for the empty columns.
  s.MOPCION = "7";
  F_VISULIN(s, c, "12", "J1", 3);
  EXPECT_EQ(c.A_DECLA[2], "2");
  EXPECT_EQ(c.A_DECLA[3], "0");
  EXPECT_EQ(c.A_DECLA[4], "0");
}

TEST_F(LoaderTest, ExactlyAsManyItemsAsColumnsNeedNoSummary) {
  items("J1", 3);
  Session& s = open();
  F_VISULIN(s, c, "12", "J1", 3);
  EXPECT_EQ(c.A_REGIM[3], "J1");
  EXPECT_EQ(c.A_TEXTO[3], padded("ITEM 3", 70));
  EXPECT_EQ(c.A_ELEM3[2], 300);
}

TEST_F(LoaderTest, OneColumnSumsEveryItemUnderTheFirstItemsLabels) {
  items("C1", 3);
  Session& s = open();
  F_VISULIN(s, c, "12", "C1", 1);
  EXPECT_EQ(c.A_REGIM[1], "00");
  EXPECT_EQ(c.A_ELEM3[2], 600);
  EXPECT_EQ(c.A_ELEM1[2], 0);
}

TEST_F(LoaderTest, PropertiesKeepTheirLeadTextInTheSummaryColumn) {
  for (int i = 1; i <= 6; ++i)
    o.b.item(7, 1, "A ").texto(padded("CALLE MAYOR " + std::to_string(i), 31) + "VIVIENDA").valor(4, Decimal(1000 * i));
  Session& s = open();
  F_VISULIN(s, c, "12", "A ", 4);
  EXPECT_EQ(c.A_ELEM3[4], 3000);
  EXPECT_EQ(c.A_REGIM[4], "00");
  EXPECT_EQ(c.A_TEXTO[4], padded("CALLE MAYOR 4", 31) + "RESUMEN DE RESTO" + std::string(13, ' '));
  EXPECT_EQ(c.A_ELEM6[4], 4000 + 5000 + 6000);
  EXPECT_EQ(c.A_ELEM4[4], 0);
}

// Seven donations with distinct amounts in six columns: columns 1 to 5 each
// item's own, column 6 the rest, and the six arrays the total.
TEST_F(LoaderTest, SixColumnsGatherTheSixthAndLaterItemsInTheSixthArray) {
  items("OD", 7);
  Session& s = open();
  F_VISULIN(s, c, "12", "OD", 6);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(c.A_ELEM(k)[2], 100 * k) << "column " << k;
  EXPECT_EQ(c.A_ELEM6[2], 600 + 700);
  EXPECT_EQ(c.A_REGIM[6], "00");
  EXPECT_EQ(c.A_DECLA[6], "RESUM.");
  EXPECT_EQ(sum_of(c, 1, 6, 2), 2800);
  EXPECT_EQ(c.A_ELEM7[2], 0);

  c = ColumnArrays{};
  F_VISULIN(s, c, "12", "DA", 6);
  EXPECT_EQ(c.MLISTAELE, 0);
}

TEST_F(LoaderTest, SixColumnsWithSixItemsShowTheSixthItemsLabels) {
  items("OD", 6);
  Session& s = open();
  F_VISULIN(s, c, "12", "OD", 6);
  EXPECT_EQ(c.A_REGIM[6], "OD");
  EXPECT_EQ(c.A_TEXTO[6], padded("ITEM 6", 70));
  EXPECT_EQ(c.A_ELEM6[2], 600);
  EXPECT_EQ(c.A_ELEM3[2], 300);
}

TEST_F(LoaderTest, TheSectionCodeIsTheFilterAndALetterWalksItsListedSections) {
  o.b.item(7, 1, "D1").valor(1, "10.00");
  o.b.item(7, 2, "D2").valor(1, "20.00");
  o.b.item(7, 1, "D4").valor(1, "40.00");
  o.b.item(7, 1, "D5").valor(1, "50.00");
  Session& s = open();
  F_VISULIN(s, c, "12", "D4", 1);
  EXPECT_EQ(c.MLISTAELE, 1);
  EXPECT_EQ(c.A_ELEM3[1], 40);
  F_VISULIN(s, c, "12", "D", 1, "D1D2");
  EXPECT_EQ(c.MLISTAELE, 2);
  EXPECT_EQ(c.A_ELEM3[1], 30);
  F_VISULIN(s, c, "12", "D", 3, "D1D2D5");
  EXPECT_EQ(c.MLISTAELE, 3);
  EXPECT_EQ(c.A_REGIM[1], "D1");
  EXPECT_EQ(c.A_REGIM[2], "D2");
  EXPECT_EQ(c.A_REGIM[3], "D5");
  EXPECT_EQ(c.A_DECLA[2], "CONYUG");
}

// A common item of 1000.00 in every value, loaded for one spouse, both, or one
// spouse of a family without common items.
struct Halving {
  const char* what;
  std::string menu;  // MMENUDECLA
  std::string decl;
  std::string mopcion;
  bool loaded;
  Decimal amount;  // value 1
  Decimal whole;   // value 8 (never halved on "D4")
  const char* owner;
};

TEST_F(LoaderTest, CommonItemsCountHalfForOneSpouseExceptInTheirCountsAndCodes) {
  o.b.item(7, 0, "D4").texto("COMUN").valor(1, "1000.00").valor(8, "1000.00").valor(18, "1000.00").valor(7, "0.01");
  open();
  const std::vector<Halving> cases{
      {"one spouse", "0123", "1", " ", true, "500.00"_dec, "1000.00"_dec, "DECLAR"},
      {"the other spouse", "0123", "2", " ", true, "500.00"_dec, "1000.00"_dec, "DECLAR"},
      {"both", "0123", "12", " ", true, "1000.00"_dec, "1000.00"_dec, "COMUN "},
      {"the joint return", "0123", "0123", " ", true, "1000.00"_dec, "1000.00"_dec, "COMUN "},
      {"file mode, one spouse", "0123", "1", "6", true, "500.00"_dec, "1000.00"_dec, "2"},
      {"file mode, both", "0123", "12", "7", true, "1000.00"_dec, "1000.00"_dec, "1"},
      {"no common items in the menu", "123", "1", " ", false, 0, 0, "      "},
  };
  for (const Halving& h : cases) {
    SCOPED_TRACE(h.what);
    Session& s = o.s;
    s.MMENUDECLA = h.menu;
    s.MOPCION = h.mopcion;
    F_VISULIN(s, c, h.decl, "D4", 2);
    EXPECT_EQ(c.MLISTAELE, h.loaded ? 1 : 0);
    EXPECT_EQ(c.A_ELEM1[1], h.amount);
    EXPECT_EQ(c.A_ELEM1[8], h.whole);
    EXPECT_EQ(c.A_ELEM1[18], h.whole);
    if (h.loaded) {
      EXPECT_EQ(c.A_ELEM1[7], "0.01"_dec);  // half of a cent rounds up
    }
    EXPECT_EQ(c.A_DECLA[1], h.owner);
  }
}

TEST_F(LoaderTest, FormPagesKeepTheirOwnWholeValues) {
  o.b.item(7, 0, "J4").texto(padded("", 30) + "4").valor(1, "1000.00").valor(5, "1000.00").valor(18, "1000.00");
  o.b.item(7, 0, "B ").valor(3, "1000.00").valor(4, "1000.00").valor(5, "1");
  Session& s = open();
  F_IMPRLIN(s, c, "1", "J4", 2, "J4", 1);
  EXPECT_EQ(c.A_ELEM1[1], 500);
  EXPECT_EQ(c.A_ELEM1[5], 1000);
  EXPECT_EQ(c.A_ELEM1[18], 1000);
  // "B " keeps its codes whole only on the pages of more than one column.
  F_IMPRLIN(s, c, "1", "B ", 3, "1", 1);
  EXPECT_EQ(c.A_ELEM1[3], 1000);
  EXPECT_EQ(c.A_ELEM1[4], 500);
  F_IMPRLIN(s, c, "1", "B ", 1, "B ", 1);
  EXPECT_EQ(c.A_ELEM1[3], 500);
}

TEST_F(LoaderTest, OwnerLabelsFollowThePersonOfEachItem) {
  o.b.item(7, 0, "F2").valor(1, "1.00");
  o.b.item(7, 1, "F2").valor(1, "2.00");
  o.b.item(7, 2, "F2").valor(1, "3.00");
  o.b.item(7, 3, "F2").valor(1, "4.00");
  Session& s = open();
  ColumnArrays d;
  F_IMPRLIN(s, d, "0123", "F2", 4, "F2", 1);
  EXPECT_EQ(d.A_DECLA[1], "COMUN ");
  EXPECT_EQ(d.A_DECLA[2], "DECLAR");
  EXPECT_EQ(d.A_DECLA[3], "CONYUG");
  EXPECT_EQ(d.A_DECLA[4], "HIJO 1");
  EXPECT_EQ(d.A_DECLA[5], "      ");
  s.MOPCION = "6";
  F_IMPRLIN(s, d, "0123", "F2", 4, "F2", 1);
  EXPECT_EQ(d.A_DECLA[1], "1");
  EXPECT_EQ(d.A_DECLA[2], "2");
  EXPECT_EQ(d.A_DECLA[3], "3");
  EXPECT_EQ(d.A_DECLA[4], "4");
  EXPECT_EQ(d.A_DECLA[5], "0");
  // A child's own return: its items are the declarant's.
  s.MOPCION = " ";
  F_IMPRLIN(s, d, "3", "F2", 4, "F2", 1);
  EXPECT_EQ(d.MLISTAELE, 1);
  EXPECT_EQ(d.A_DECLA[1], "DECLAR");
  EXPECT_EQ(d.A_ELEM1[1], 4);
}

// Seven items of "B " on a page of three columns.
TEST_F(LoaderTest, FormSheetsHoldTheirItemsAndTheSummaryOfTheRest) {
  items("B ", 7);
  Session& s = open();
  ASSERT_EQ(F_CONTAELE(s, "12", "B ", 3, "B "), 3);
  F_IMPRLIN(s, c, "12", "B ", 3, "B ", 1);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(c.A_TEXTO[static_cast<std::size_t>(k)], padded("ITEM " + std::to_string(k), 70));
    EXPECT_EQ(c.A_ELEM(k)[2], 100 * k);
  }
  EXPECT_EQ(c.A_REGIM[4], "00");
  EXPECT_EQ(c.A_DECLA[4], "RESUM.");
  EXPECT_EQ(c.A_TEXTO[4], "RESUMEN DE RESTANTES" + std::string(40, ' '));
  EXPECT_EQ(c.A_ELEM9[2], 400 + 500 + 600 + 700);
  EXPECT_EQ(c.A_ELEM4[2], 0);

  F_IMPRLIN(s, c, "12", "B ", 3, "B ", 2);
  EXPECT_EQ(c.A_TEXTO[1], padded("ITEM 4", 70));
  EXPECT_EQ(c.A_ELEM9[2], 700);

  F_IMPRLIN(s, c, "12", "B ", 3, "B ", 3);
  EXPECT_EQ(c.A_TEXTO[1], padded("ITEM 7", 70));
  EXPECT_EQ(c.A_ELEM1[2], 700);
  EXPECT_EQ(c.A_REGIM[2], "  ");
  EXPECT_EQ(c.A_REGIM[4], "  ");
  EXPECT_EQ(c.A_ELEM9[2], 0);
  EXPECT_EQ(c.MLISTAELE, 7);
}

TEST_F(LoaderTest, FormSummariesGoWhereTheirSectionsPageReadsThem) {
  items("D4", 3);
  items("C ", 3);
  items("F1", 3);
  Session& s = open();
  F_IMPRLIN(s, c, "12", "D4", 2, "D4", 1);
  EXPECT_EQ(c.A_REGIM[3], "00");
  EXPECT_EQ(c.A_ELEM6[2], 300);
  F_IMPRLIN(s, c, "12", "C ", 2, "C ", 1);
  EXPECT_EQ(c.A_REGIM[2], "00");
  EXPECT_EQ(c.A_ELEM2[2], 200);
  EXPECT_EQ(c.A_ELEM3[2], 300);
  F_IMPRLIN(s, c, "12", "F1", 2, "F1", 1);
  EXPECT_EQ(c.A_REGIM[3], "00");
  EXPECT_EQ(c.A_ELEM9[2], 300);
}

// The box-group selectors: which items each keeps.
struct Selection {
  std::string section;
  std::string selector;
  int sheets;  // of one column: the items kept
};

TEST_F(LoaderTest, SelectorsPickTheItemsOfOneBoxGroup) {
  const std::string t30(30, ' ');
  // "F4": values 5, 6, 2, 3 and 7 each on one item.
  o.b.item(7, 1, "F4").valor(5, "1.00");
  o.b.item(7, 1, "F4").valor(6, "1.00").valor(2, "1.00");
  o.b.item(7, 1, "F4").valor(4, "1.00");
  // "F3": the kind in text position 31, the count in value 19.
  o.b.item(7, 1, "F3").texto(t30 + "0").valor(19, "1");
  o.b.item(7, 1, "F3").texto(t30 + "0").valor(19, "2");
  o.b.item(7, 1, "F3").texto(t30 + "8");
  o.b.item(7, 1, "F3").texto(t30 + "3");
  // "J4": kind and amounts.
  o.b.item(7, 1, "J4").texto(t30 + "4").valor(1, "1.00");
  o.b.item(7, 1, "J4").texto(t30 + "4").valor(3, "1.00");
  o.b.item(7, 1, "J4").texto(t30 + "2").valor(2, "1.00");
  o.b.item(7, 1, "J4").texto(t30 + "5");
  // "DC": marks at positions 31 and 32.
  o.b.item(7, 1, "DC").texto(t30 + "X");
  o.b.item(7, 1, "DC").texto(t30 + " X");
  o.b.item(7, 1, "DC").texto(t30 + "XX");
  // "B ": the kind in value 5, value 6.
  o.b.item(7, 1, "B ").valor(5, "1");
  o.b.item(7, 1, "B ").valor(5, "6").valor(6, "1.00");
  o.b.item(7, 1, "B ").valor(5, "7");
  o.b.item(7, 1, "B ");
  // "F1": values 2 to 5.
  o.b.item(7, 1, "F1").valor(3, "1.00");
  o.b.item(7, 1, "F1").valor(4, "1.00");
  Session& s = open();
  const std::vector<Selection> cases{
      {"F4", "1", 1}, {"F4", "2", 1}, {"F4", "3", 1},  {"F4", "4", 1}, {"F4", "5", 0},  {"F4", "9", 3}, {"F3", "1", 1},
      {"F3", "2", 2}, {"F3", "3", 2}, {"F3", "4", 1},  {"F3", "5", 1}, {"F3", "F3", 4}, {"J4", "1", 1}, {"J4", "2", 0},
      {"J4", "3", 1}, {"J4", "4", 1}, {"J4", "5", 0},  {"DC", "1", 2}, {"DC", "2", 2},  {"B ", "1", 1}, {"B ", "2", 1},
      {"B ", "3", 1}, {"B ", "4", 1}, {"B ", "B ", 4}, {"F1", "1", 1}, {"F1", "2", 1},  {"F1", "3", 2},
  };
  for (const Selection& c1 : cases) {
    SCOPED_TRACE(c1.section + " selector " + c1.selector);
    EXPECT_EQ(F_CONTAELE(s, "1", c1.section, 1, c1.selector), c1.sheets);
    // The loader keeps the same items: the last sheet's item is its only column.
    if (c1.sheets > 0) {
      F_IMPRLIN(s, c, "1", c1.section, 2, c1.selector, 1);
      EXPECT_EQ(c.MLISTAELE, c1.sheets);
    }
  }
  // Two columns per sheet: rounded up.
  EXPECT_EQ(F_CONTAELE(s, "1", "F3", 2, "F3"), 2);
  EXPECT_EQ(F_CONTAELE(s, "1", "F3", 4, "F3"), 1);
}

// A list of codes keeps the items of the listed sections, those of a section
// with selectors only when it is listed; a selector keeps what it picks of the
// sections with selectors and nothing of the others, on a walk of a letter too.
TEST_F(LoaderTest, AListOfCodesKeepsItsSectionsOnlyAndASelectorItsBoxGroupOnly) {
  const std::string t30(30, ' ');
  o.b.item(7, 1, "D1").valor(1, "10.00");
  o.b.item(7, 1, "D2").valor(1, "20.00");
  o.b.item(7, 2, "D2").valor(1, "30.00");
  o.b.item(7, 1, "DC").texto(t30 + "X").valor(9, "300.00");
  o.b.item(7, 1, "DC").valor(9, "400.00");
  Session& s = open();
  struct Kept {
    std::string filter;
    int items;
  };
  for (const Kept& k : std::vector<Kept>{{"D1D2", 3}, {"DC", 2}, {"D1DC", 3}, {"1", 1}, {"2", 0}, {"9", 2}}) {
    SCOPED_TRACE("filter " + k.filter);
    EXPECT_EQ(F_CONTAELE(s, "12", "D", 1, k.filter), k.items);
    F_IMPRLIN(s, c, "12", "D", 7, k.filter, 1);
    EXPECT_EQ(c.MLISTAELE, k.items);
  }
  // The three activities of three columns: one sheet, its columns the activities.
  EXPECT_EQ(F_CONTAELE(s, "12", "D", 3, "D1D2"), 1);
  F_IMPRLIN(s, c, "12", "D", 2, "D1D2", 1);
  EXPECT_EQ(c.A_REGIM[1], "D1");
  EXPECT_EQ(c.A_REGIM[2], "D2");
  EXPECT_EQ(c.A_REGIM[3], "00");
  EXPECT_EQ(c.A_ELEM6[1], 30);  // the third activity summed
  EXPECT_EQ(c.A_ELEM6[9], 0);   // and nothing of the complementary data
}

struct BaseCase {
  Decimal base, ded, rate, expected;
};

TEST(DeductionBase, TheStoredBaseWhenItGivesTheDeductionElseTheDeductionOverTheRate) {
  const std::vector<BaseCase> cases{
      {"1000.00"_dec, "150.00"_dec, "0.15"_dec, "1000.00"_dec},
      {"1000.00"_dec, "151.00"_dec, "0.15"_dec, "1006.67"_dec},
      {"1000.03"_dec, "150.00"_dec, "0.15"_dec, "1000.03"_dec},  // 150.0045 rounds to the deduction
      {"0"_dec, "75.00"_dec, "0.25"_dec, "300.00"_dec},
      {"500.00"_dec, "10.00"_dec, "0"_dec, "500.00"_dec},  // no rate: the base stays
  };
  for (const BaseCase& b : cases) EXPECT_EQ(F_BAS_DE(b.base, b.ded, b.rate), b.expected) << b.ded.to_string();
}

}  // namespace
}  // namespace app::display
