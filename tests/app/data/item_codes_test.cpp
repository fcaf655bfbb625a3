// The codes of the return-item table and the layouts of its texts: sections and
// classes found by either code, the class codes converted both ways, the texts
// split and packed back, dates and whole-unit amounts as the items keep them.
#include "app/data/item_codes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace {

using namespace xb::cp850::literals;
using namespace xb::literals;

// A random-ish text of printable characters, different for each seed.
std::string scrambled(std::uint32_t seed, std::size_t size = app::kItemTextWidth) {
  std::string s(size, ' ');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>('!' + (seed >> 24) % 94);
  }
  return s;
}

// `text` with every position outside the 1-based ranges blank.
std::string keep_only(const std::string& text, const std::vector<std::pair<int, int>>& ranges) {
  std::string out(text.size(), ' ');
  for (auto [from, to] : ranges)
    for (int at = from; at <= to; ++at) out[static_cast<std::size_t>(at - 1)] = text[static_cast<std::size_t>(at - 1)];
  return out;
}

// ---- Income sections ------------------------------------------------------------------

TEST(IncomeSections, FoundByMenuCodeAndByStoredCode) {
  struct Case {
    std::string_view menu, stored, screen;
    int amounts;
  };
  for (const Case& c : std::vector<Case>{{"A ", "A ", "DATOSA", 18},
                                         {"B1", "C1", "DATOSC1", 25},
                                         {"C ", "B ", "DATOSB", 23},
                                         {"E5", "D5", "DATOSD", 31},
                                         {"F4", "E5", "DATOSE", 13},
                                         {"G1", "F2", "DATOSH", 29},
                                         {"I3", "J3", "DATOSJ2", 5},
                                         {"M4", "M4", "DATOSM4", 45},
                                         {"DA", "DA", "DATOSOD", 30}}) {
    const app::IncomeSection* by_menu = app::find_section_by_menu(c.menu);
    const app::IncomeSection* by_stored = app::find_section(c.stored);
    ASSERT_NE(by_menu, nullptr) << c.menu;
    EXPECT_EQ(by_menu, by_stored) << c.menu;
    EXPECT_EQ(by_menu->screen, c.screen) << c.menu;
    EXPECT_EQ(by_menu->amounts, c.amounts) << c.menu;
  }
  EXPECT_EQ(app::find_section_by_menu("A"), app::find_section("A "));  // a one-letter code gets its blank
  for (std::string_view none : {"  ", "- ", "ZZ", "BA", "A  ", ""}) {
    EXPECT_EQ(app::find_section_by_menu(none), nullptr) << '"' << none << '"';
    EXPECT_EQ(app::find_section(none), nullptr) << '"' << none << '"';
  }
}

TEST(IncomeSections, TheMenuAnswersAreTheMenuCodesAndLeave) {
  EXPECT_EQ(app::income_sections().size(), 26u);
  std::vector<std::string_view> answers;
  for (std::size_t i = 0; i < app::kSectionMenuAnswers.size(); i += 2)
    answers.push_back(app::kSectionMenuAnswers.substr(i, 2));
  EXPECT_EQ(answers.front(), "- ");
  for (std::size_t i = 1; i < answers.size(); ++i)
    EXPECT_NE(app::find_section_by_menu(answers[i]), nullptr) << answers[i];
  for (const app::IncomeSection& s : app::income_sections())
    EXPECT_NE(xb::at_aligned(s.menu, app::kSectionMenuAnswers, 2), 0) << s.menu;
}

// The scope key ends in the stored code without trailing blanks; a seek of that
// shortened key must not run into another section's items.
TEST(IncomeSections, NoScopeKeyIsThePrefixOfAnotherSection) {
  for (const app::IncomeSection& a : app::income_sections()) {
    const std::string key = xb::rtrim(a.stored);
    for (const app::IncomeSection& b : app::income_sections()) {
      if (&a != &b) {
        EXPECT_FALSE(b.stored.starts_with(key)) << key << " takes in " << b.stored;
      }
    }
  }
  EXPECT_EQ(xb::rtrim(app::find_section("A ")->stored), "A");
}

// ---- Splitting and packing texts -----------------------------------------------------------

// The positions each section keeps; everything else is blank once packed.
const std::vector<std::pair<std::string_view, std::vector<std::pair<int, int>>>>& section_coverage() {
  static const std::vector<std::pair<std::string_view, std::vector<std::pair<int, int>>>> kCoverage{
      {"A ", {{1, 53}}},  {"B ", {{1, 59}, {61, 70}}},
      {"C1", {{1, 60}}},  {"C2", {{1, 60}}},
      {"D1", {{1, 61}}},  {"D2", {{1, 61}}},
      {"D4", {{1, 61}}},  {"D5", {{1, 60}}},
      {"D6", {{1, 37}}},  {"E2", {{1, 55}}},
      {"E3", {{1, 55}}},  {"E4", {{1, 60}}},
      {"E5", {{1, 55}}},  {"F2", {{1, 32}}},
      {"F3", {{1, 32}}},  {"F4", {{1, 32}}},
      {"F5", {{1, 32}}},  {"J1", {{1, 55}}},
      {"J2", {{1, 55}}},  {"J3", {{1, 55}}},
      {"J4", {{1, 67}}},  {"M4", {{1, 17}}},
      {"M5", {{1, 60}}},  {"OD", {{1, 59}}},
      {"DC", {{1, 33}}},  {"DA", {{1, 60}}},
  };
  return kCoverage;
}

TEST(ItemTexts, SplitThenPackGivesTheTextBackInEverySection) {
  ASSERT_EQ(section_coverage().size(), app::income_sections().size());
  std::uint32_t seed = 1;
  for (const auto& [section, ranges] : section_coverage()) {
    const std::string text = scrambled(seed++);
    const std::string kept = keep_only(text, ranges);
    EXPECT_EQ(app::pack_text(section, app::split_text(section, text)), kept) << section;
    EXPECT_EQ(app::pack_text(section, app::split_text(section, kept)), kept) << section;
  }
}

TEST(ItemTexts, SplitThenPackGivesTheTextBackInEveryClass) {
  for (const app::WealthClass& c : app::wealth_classes()) {
    std::string text = scrambled(static_cast<std::uint32_t>(100 + c.slot));
    text = app::pack_by_layout(c.text, app::split_by_layout(c.text, text));  // only the covered positions
    EXPECT_EQ(app::pack_by_layout(c.text, app::split_by_layout(c.text, text)), text) << c.stored;
  }
  // Class A: position 60 blank, the identification number kept at 61-70.
  const app::WealthClass& a = *app::find_wealth_class("A ");
  const std::string text = scrambled(7);
  EXPECT_EQ(app::pack_by_layout(a.text, app::split_by_layout(a.text, text)), keep_only(text, {{1, 59}, {61, 70}}));
}

TEST(ItemTexts, PiecesComeInTheScreensOrder) {
  const std::string text = scrambled(42);
  auto slice = [&](int from, int width) {
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(width));
  };
  EXPECT_EQ(app::split_text("A ", text),
            (std::vector<std::string>{slice(1, 30), slice(31, 1), slice(32, 20), slice(52, 1), slice(53, 1)}));
  EXPECT_EQ(app::split_text("B ", text),
            (std::vector<std::string>{slice(3, 20), slice(23, 37), slice(1, 2), slice(61, 10)}));
  EXPECT_EQ(app::split_text("D1", text), (std::vector<std::string>{slice(1, 27), slice(28, 6), slice(34, 24),
                                                                   slice(60, 1), slice(59, 1), slice(58, 1),
                                                                   slice(61, 1)}));
  const std::vector<std::string> d5 = app::split_text("D5", text);
  ASSERT_EQ(d5.size(), 14u);
  EXPECT_EQ(d5[1], slice(28, 5));
  EXPECT_EQ(d5[9], slice(55, 5));
  EXPECT_EQ(d5[11], slice(20, 4));
  EXPECT_EQ(d5[12], slice(24, 4));
  EXPECT_EQ(d5[13], slice(19, 1));
  // A short text is blank beyond its end; an unknown section is one piece of 70.
  EXPECT_EQ(app::split_text("M4", "CASA"), (std::vector<std::string>{"CASA        ", "    ", " "}));
  EXPECT_EQ(app::split_text("ZZ", "X"), (std::vector<std::string>{"X" + std::string(69, ' ')}));
}

TEST(ItemTexts, SectionBPacksTenureFirstAndBlanksItWithoutCadastralReference) {
  const std::string ref = "1234567AB1234C0001XY";  // 20
  const std::string desc = "PISO CALLE MAYOR 3";
  const std::string nif = "B12345678";
  std::string expected = "PH" + ref + xb::padr(desc, 37) + " " + xb::padr(nif, 10);
  EXPECT_EQ(app::pack_text("B ", {ref, desc, "PH", nif}), expected);

  // No cadastral reference: the text begins with a blank (the item is deleted).
  const std::string without = app::pack_text("B ", {std::string(20, ' '), desc, "PH", nif});
  EXPECT_EQ(without.substr(0, 22), std::string(22, ' '));
  EXPECT_EQ(without.substr(22), xb::padr(desc, 37) + " " + xb::padr(nif, 10));

  // Short pieces are padded, long ones cut to their width; missing pieces are blank.
  EXPECT_EQ(app::pack_text("B ", {"REF", desc + std::string(40, 'X'), "P "}),
            "P " + xb::padr("REF", 20) + xb::padr(desc + std::string(40, 'X'), 37) + std::string(11, ' '));
}

TEST(ItemTexts, ActivitySectionsPackTheirPiecesByPosition) {
  // D1: pieces 1, 2, 3, 6, 5, 4, 7 side by side.
  const std::string d1 = app::pack_text("D1", {"TIENDA", "721.2 ", std::string(24, '.'), "1", "+", "F", "G"});
  EXPECT_EQ(d1, xb::padr("TIENDA", 27) + "721.2 " + std::string(24, '.') + "F+1G" + std::string(9, ' '));
  // D5: pieces 1, 14, 12, 13, 2 to 11.
  const std::string d5 = app::pack_text(
      "D5", {"VINA", "3    ", " ", "+", "1.00", "0.90", "1.00", "0.95", "0.90", "0.85 ", "+", "0.80", "1.00", "K"});
  EXPECT_EQ(d5, xb::padr("VINA", 18) + "K" + "0.80" + "1.00" + "3    " + " +" + "1.000.901.000.950.900.85 " + "+" +
                    std::string(10, ' '));
}

// ---- Wealth classes ------------------------------------------------------------------------

TEST(WealthClasses, CodesConvertBothWays) {
  ASSERT_EQ(app::wealth_classes().size(), 24u);
  for (const app::WealthClass& c : app::wealth_classes()) {
    EXPECT_EQ(app::F_ADAPPA(c.menu), c.stored) << c.menu;
    EXPECT_EQ(app::F_DEVUPA(c.stored), c.menu) << c.stored;
    EXPECT_EQ(app::F_ADAPPA(app::F_DEVUPA(c.stored)), c.stored) << c.stored;
  }
  const std::vector<std::pair<std::string_view, std::string_view>> menu_to_stored{
      {"D ", "C3"}, {"E ", "D "}, {"F2", "E2"}, {"G1", "F1"}, {"G4", "F4"}, {"H2", "F5"},
      {"H1", "F6"}, {"I ", "G "}, {"J ", "H "}, {"M ", "K "}, {"Q ", "O "}, {"D", "C3"}};
  for (auto [menu, stored] : menu_to_stored) EXPECT_EQ(app::F_ADAPPA(menu), stored) << menu;
  EXPECT_EQ(app::F_DEVUPA("K "), "M ");
  EXPECT_EQ(app::F_ADAPPA(app::F_DEVUPA("K ")), "K ");
  for (std::string_view same : {"A ", "B ", "C1", "C2", "DE", "DC", "  ", "**", "BA", "D  "}) {
    EXPECT_EQ(app::F_ADAPPA(same), same) << '"' << same << '"';
    EXPECT_EQ(app::F_DEVUPA(same), same) << '"' << same << '"';
  }
}

// (A literal of its own: clang 14 crashes on this one inside the table below.)
constexpr std::string_view kArtTitle = "L.- OBJETOS DE ARTE Y ANTIGÜEDADES"_cp850;

TEST(WealthClasses, TitlesColumnTitlesAndOfficialCodes) {
  struct Case {
    std::string_view stored, what, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"A ", "1", "A.- BIENES INMUEBLES DE NATURALEZA URBANA"},
           {"A ", "2", ""},
           {"A ", "3", "01"},
           {"C1", "3", "A "},
           {"C3", "1", "D.- BIENES AFECTOS ACTIV. EMPRES. PROFES. EXENTOS"},
           {"F6", "3", "12"},
           {"H ", "2", "ENTIDAD PAGADORA"},
           {"J ", "1", kArtTitle},
           {"J ", "2", "DESCRIPCION"},
           {"DE", "3", "24"},
           {"DE", "4", ""},
           {"DC", "1", ""},
           {"BA", "1", ""},
           {"  ", "3", ""},
       })
    EXPECT_EQ(app::F_TITULPAT(c.stored, c.what), c.expected) << c.stored << " " << c.what;
}

TEST(WealthClasses, SlotsFollowTheCalculationsOrder) {
  const std::string_view order = "A B C1C2C3D E1E2F1F2F3F4F5G H I J K L M N O DEF6";
  for (int slot = 1; slot <= app::kWealthSlots; ++slot) {
    const std::string_view code = order.substr(static_cast<std::size_t>(2 * (slot - 1)), 2);
    EXPECT_EQ(app::wealth_class_slot(code), slot) << code;
    EXPECT_TRUE(app::is_wealth_class(code)) << code;
  }
  for (std::string_view none : {"BA", "FA", "FB", "  ", "DC", "**", "P ", ""}) {
    EXPECT_EQ(app::wealth_class_slot(none), 0) << '"' << none << '"';
    EXPECT_FALSE(app::is_wealth_class(none)) << '"' << none << '"';
  }
}

// ---- Values kept in a form of their own ----------------------------------------------------

TEST(ItemValues, WholeUnitAmountsOfClassesJAndM) {
  struct Case {
    xb::Decimal amount;
    bool blank_when_zero;
    std::string_view text;
  };
  for (const Case& c : std::vector<Case>{{"1234.56"_dec, false, "      1235"},
                                         {"1500.75"_dec, false, "      1501"},
                                         {"0.50"_dec, false, "         1"},
                                         {"-0.50"_dec, false, "        -1"},
                                         {"1234.49"_dec, false, "      1234"},
                                         {"99999999.99"_dec, false, " 100000000"},
                                         {0, false, "         0"},
                                         {0, true, "          "},
                                         {"0.40"_dec, true, "         0"}})
    EXPECT_EQ(app::units_text(c.amount, c.blank_when_zero), c.text) << c.amount.to_string();
  EXPECT_EQ(app::units_value("      1235"), 1235);
  EXPECT_EQ(app::units_value("          "), 0);

  // Class J ("H ") keeps it at 42-51 and reads it back whole.
  const app::WealthClass& j = *app::find_wealth_class(app::F_ADAPPA("J "));
  const std::string text = app::pack_by_layout(j.text, {"PENSIONES SA", "V", app::units_text("1234.56"_dec)});
  EXPECT_EQ(text.substr(41, 10), "      1235");
  EXPECT_EQ(app::units_value(app::split_by_layout(j.text, text)[2]), 1235);
  // Class M ("K ") at 47-56.
  const app::WealthClass& m = *app::find_wealth_class(app::F_ADAPPA("M "));
  EXPECT_EQ(app::pack_by_layout(m.text, {"U", "", "", app::units_text(12)}).substr(46, 10), "        12");
}

TEST(ItemValues, DatesAsDayCountsFromTheFirstOfJanuary2015) {
  struct Case {
    xb::Date date;
    long days;
  };
  for (const Case& c : std::vector<Case>{{xb::Date::from_ymd(2015, 1, 1), 0},
                                         {xb::Date::from_ymd(2015, 12, 31), 364},
                                         {xb::Date::from_ymd(2014, 12, 31), -1},
                                         {xb::Date::from_ymd(2016, 2, 29), 424}}) {
    EXPECT_EQ(app::date_to_amount(c.date), c.days);
    EXPECT_EQ(app::amount_to_date(c.days), c.date) << c.days;
  }
}

}  // namespace
