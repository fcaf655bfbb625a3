// Family-menu option 5 as a user types it: the index of the pages with its
// arrows and the names of its pages against their headings, page 1 on the
// screen, the codes the prompt refuses, a page without data, page 1 printed to
// VISRENTA.TXT through the viewer, and the joint return computed as the couple's.
#include "app/display/income_display.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/calc/calculation.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "support/screen_text.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::Shot;
using app::test::Station;

class IncomeDisplayTest : public app::test::IncomeFixture {
 protected:
  // Family 5 with a finished individual return and a wage.
  // `more` adds items to the wage earner's return.
  Station& wage_earner(const std::function<void(test_support::OfficeBuilder&)>& more = {}) {
    Station& st = on_family([&more](test_support::OfficeBuilder& b) {
      b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
      b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "21500.00").valor(2, "3000.00");
      if (more) more(b);
    });
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    return st;
  }

  // Option 5 with `keys`, then the family menu left.
  void display(Station& st, const std::string& keys) {
    run(st, "5" + keys + "-", [&st] { app::family_menu(st.s); });
  }

  // The prompts of the page prompt.
  std::size_t page_prompts() const { return all_waiting_at("¿ PAGINA ?").size(); }

  test_support::TempDir tools;
};

TEST_F(IncomeDisplayTest, TheIndexMarksThePagesWithDataAndPageOneIsShown) {
  Station& st = wage_earner();
  // Member 1, page 1, a key at its pause, then out of the prompt and the member choice.
  display(st, "11  --");
  const Shot* index = waiting_at("¿ PAGINA ?");
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index->row(3).find(" 1.5.- VISUALIZAR RENTA POR PANTALLA "), std::string::npos);
  EXPECT_NE(index->row(8).find("PÁGINAS DE LA DECLARACIÓN"), std::string::npos);
  EXPECT_EQ(index->at(11, 1, 2), "->");   // page 1
  EXPECT_EQ(index->at(12, 1, 2), "->");   // page 3: the wage
  EXPECT_EQ(index->at(13, 1, 2), "  ");   // page 4: no property
  EXPECT_EQ(index->at(20, 38, 2), "->");  // the summary
  EXPECT_NE(index->prompt().find("/ [+ ] Por Impresora"), std::string::npos);

  const Shot* page = waiting_at("VISUALIZANDO PAGINA 1 ");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->at(3, 1, 11), "Declaración");
  EXPECT_EQ(page->at(3, 16, 20), "ORDINARIA INDIVIDUAL");
  EXPECT_EQ(page->at(3, 55, 8), "01-01-15");
  EXPECT_EQ(page->at(3, 67, 8), "31-12-15");
  EXPECT_EQ(page->at(5, 13, 20), "12345678Z  RUIZ, EVA");
  EXPECT_EQ(page->at(8, 17, 6), "INDEFI");  // no dwelling given
  EXPECT_EQ(page->at(21, 1, 10), "Represent.");
  // After the page the index is back.
  EXPECT_EQ(all_waiting_at("¿ PAGINA ?").back()->at(11, 1, 2), "->");
}

// ---- The names of the index against the headings of their pages -------------------
//
// A page's headings are its title (the first line of its template) and the titles
// of its blocks (a line at the margin after an empty line). An index name names a
// page when its words, in order, are words of one of the page's headings, or when it
// joins two such names with "y" ("Trabajo y capital mobiliario": the work block and
// the capital block of page 3). Words compare without case or accents, singular
// with plural; a word ending in "." abbreviates the word it begins ("est.":
// estimación), capitals with points stand for the initials of consecutive words
// ("E.O.": estimación objetiva); articles, prepositions and conjunctions are left
// out of the comparison.

// Upper case without accents; any other character a blank.
std::string folded(const std::string& utf8) {
  static const std::map<std::string, char> accented = {
      {"á", 'A'}, {"é", 'E'}, {"í", 'I'}, {"ó", 'O'}, {"ú", 'U'}, {"ü", 'U'}, {"ñ", 'N'},
      {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ú", 'U'}, {"Ü", 'U'}, {"Ñ", 'N'}};
  std::string out;
  for (const std::string& ch : test_support::characters(utf8)) {
    const auto found = accented.find(ch);
    if (found != accented.end()) {
      out += found->second;
    } else if (ch.size() == 1 && (std::isalnum(static_cast<unsigned char>(ch[0])) || ch[0] == '.')) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch[0])));
    } else {
      out += ' ';
    }
  }
  return out;
}

bool connective(std::string word) {
  while (word.ends_with('.')) word.pop_back();
  static const std::vector<std::string> words = {"A", "AL", "DE", "DEL", "E", "EL", "EN", "LA",
                                                 "LAS", "LOS", "O", "POR", "U", "Y"};
  return word.empty() || std::find(words.begin(), words.end(), word) != words.end();
}

// The words of a text; with `points` a word keeps its points ("EST.", "E.O.").
std::vector<std::string> words_of(const std::string& utf8, bool points) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : folded(utf8) + " ") {
    if (c != ' ' && (points || c != '.')) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

bool same_word(const std::string& name_word, const std::string& heading_word) {
  if (name_word.ends_with('.')) return heading_word.starts_with(name_word.substr(0, name_word.size() - 1));
  const auto plural = [](const std::string& one, const std::string& many) {
    return many == one + "S" || many == one + "ES";
  };
  return name_word == heading_word || plural(name_word, heading_word) || plural(heading_word, name_word);
}

// The initials of "E.O.", or nothing for any other word.
std::string initials(const std::string& word) {
  std::string letters;
  for (std::size_t i = 0; i < word.size(); i += 2) {
    if (i + 1 >= word.size() || word[i + 1] != '.') return {};
    letters += word[i];
  }
  return letters.size() >= 2 ? letters : std::string();
}

// The words of `name` found in order among the words of `heading`.
bool in_heading(const std::vector<std::string>& name, const std::string& heading) {
  std::vector<std::string> words;
  for (const std::string& w : words_of(heading, false))
    if (!connective(w)) words.push_back(w);
  std::size_t at = 0;
  for (const std::string& n : name) {
    if (connective(n)) continue;
    const std::string letters = initials(n);
    const std::size_t width = letters.empty() ? 1 : letters.size();
    const auto fits = [&](std::size_t i) {
      if (letters.empty()) return same_word(n, words[i]);
      for (std::size_t k = 0; k < width; ++k)
        if (!words[i + k].starts_with(letters[k])) return false;
      return true;
    };
    while (at + width <= words.size() && !fits(at)) ++at;
    if (at + width > words.size()) return false;
    at += width;
  }
  return true;
}

// The headings of a page: its title and the titles of its blocks (UTF-8).
std::vector<std::string> headings_of(const std::vector<std::string>& records) {
  std::vector<std::string> headings;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string line = xb::cp850::to_utf8(records[i]);
    const bool after_empty = i > 0 && test_support::trimmed(records[i - 1]).empty();
    if (i == 0 || (after_empty && !line.empty() && line[0] != ' ')) headings.push_back(test_support::trimmed(line));
  }
  return headings;
}

bool names_page(const std::string& name, const std::vector<std::string>& headings) {
  const auto one = [&headings](const std::vector<std::string>& words) {
    return std::any_of(headings.begin(), headings.end(),
                       [&words](const std::string& h) { return in_heading(words, h); });
  };
  const std::vector<std::string> words = words_of(name, true);
  if (one(words)) return true;
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] != "Y") continue;
    const std::vector<std::string> before(words.begin(), words.begin() + static_cast<long>(i));
    const std::vector<std::string> after(words.begin() + static_cast<long>(i) + 1, words.end());
    if (one(before) && one(after)) return true;
  }
  return false;
}

std::vector<std::string> page_headings(const std::string& key) {
  static const std::map<std::string, std::vector<std::string>> pages = test_support::screen_text_pages();
  const auto found = pages.find(key);
  return found == pages.end() ? std::vector<std::string>{} : headings_of(found->second);
}

// The index as the clerk sees it: each code on the row of its arrow, and each
// name the heading of the page it names. Page 1, the identification page, has no
// title: its template opens with the declaration's own line.
TEST_F(IncomeDisplayTest, EveryNameOfTheIndexIsAHeadingOfThePageItNames) {
  Station& st = wage_earner();
  display(st, "1--");
  const Shot* index = waiting_at("¿ PAGINA ?");
  ASSERT_NE(index, nullptr);
  const std::vector<std::string> left = {"1", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  const std::vector<std::string> right = {"12", "13", "14", "15", "16", "18", "19", "20", "21", "L"};
  for (int row = 11; row <= 20; ++row) {
    for (const bool right_half : {false, true}) {
      const std::string entry = test_support::trimmed(right_half ? index->at(row, 40, 39) : index->at(row, 3, 35));
      const std::size_t code_end = entry.find_first_of(' ', entry.find_first_not_of(' '));
      ASSERT_NE(code_end, std::string::npos) << "row " << row;
      const std::string code = entry.substr(entry.find_first_not_of(' '), code_end - entry.find_first_not_of(' '));
      const std::string name = entry.substr(entry.find_first_not_of(' ', code_end));
      SCOPED_TRACE(code + " " + name);
      EXPECT_EQ(code, (right_half ? right : left)[static_cast<std::size_t>(row - 11)]);
      if (code == "1") continue;
      const app::display::PageDef* page = app::display::income_page(code == "L" ? "L1" : xb::padr(code, 2));
      ASSERT_NE(page, nullptr);
      const std::vector<std::string> headings = page_headings(std::string(page->key));
      ASSERT_FALSE(headings.empty());
      std::string all;
      for (const std::string& h : headings) all += "\n  " + h;
      EXPECT_TRUE(names_page(name, headings)) << "the headings of page " << code << ":" << all;
    }
  }
}

// The comparison takes the stated abbreviations and refuses a name of what
// another page holds.
TEST(IncomeIndexNames, ANameIsTakenOnlyFromItsOwnPagesHeadings) {
  struct Case {
    const char* key;
    const char* name;
    bool names;
  };
  const std::vector<Case> cases = {
      {"2O", "Trabajo y capital mobiliario", true},     // two blocks joined with "y"
      {"4O", "Actividades: est. directa", true},        // "est." estimación
      {"6O", "Actividades agrícolas (E.O.)", true},     // "E.O." estimación objetiva
      {"8O", "Imputaciones de rentas", true},           // the plural of the heading's word
      {"10", "Integración y compensación", true},       // a block's title
      {"6O", "Actividades agrarias (E.O.)", false},     // a word the heading does not have
      {"15", "Deducciones autonómicas", false},         // page 21's
      {"16", "Cuota líquida y resultado", false},       // pages 15 and 16's
      {"17", "Deducciones de ejercicios ant.", false},  // page 20's second line, not a heading
      {"18", "Rentas en Ceuta y Melilla", false},       // page 19's
      {"19", "Deducciones familiares", false},          // page 16's
      {"16", "Donativos y Ceuta", false},               // one half of two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name);
    EXPECT_EQ(names_page(c.name, page_headings(c.key)), c.names);
  }
}

TEST_F(IncomeDisplayTest, ThePromptRefusesWhatIsNotAPageOfTheRoute) {
  Station& st = wage_earner();
  for (const std::string code : {"00", "17", "2 "}) {
    SCOPED_TRACE(code);
    display(st, "1" + code + "--");
    const std::vector<const Shot*> prompts = all_waiting_at("¿ PAGINA ?");
    ASSERT_GE(prompts.size(), 2U);
    EXPECT_GT(prompts.back()->bells, prompts.front()->bells);  // refused with the bell
    EXPECT_EQ(waiting_at("VISUALIZANDO"), nullptr);
    EXPECT_EQ(waiting_at("IMPRIMIENDO"), nullptr);
    EXPECT_EQ(waiting_at("¡ PAGINA SIN DATOS !"), nullptr);
  }
}

TEST(IncomePages, EveryCodeOfThePromptsHasItsPage) {
  for (std::size_t i = 0; i + 2 <= app::display::kPrintPageCodes.size(); i += 2) {
    const std::string_view code = app::display::kPrintPageCodes.substr(i, 2);
    if (code == "L " || code == "00") continue;
    EXPECT_NE(app::display::income_page(code), nullptr) << code;
  }
  for (std::size_t i = 0; i + 2 <= app::display::kScreenPageCodes.size(); i += 2) {
    const std::string_view code = app::display::kScreenPageCodes.substr(i, 2);
    if (code == "L ") continue;
    EXPECT_NE(app::display::income_page(code), nullptr) << code;
  }
  for (const std::string_view code : {"L1", "L2", "L3"}) EXPECT_NE(app::display::income_page(code), nullptr) << code;
}

TEST_F(IncomeDisplayTest, EndAtAPauseStopsThePage) {
  Station& st = wage_earner();
  display(st, "11 {End}--");  // End at the pause of page 1: the index again
  ASSERT_NE(waiting_at("VISUALIZANDO PAGINA 1 "), nullptr);
  const Shot* after = all_waiting_at("¿ PAGINA ?").back();
  EXPECT_EQ(after->at(11, 1, 2), "->");
  EXPECT_NE(after->row(8).find("PÁGINAS"), std::string::npos);
}

TEST_F(IncomeDisplayTest, APageWithoutDataIsRefusedWithItsMessage) {
  Station& st = wage_earner();
  display(st, "14  --");
  const Shot* refused = waiting_at("¡ PAGINA SIN DATOS !");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->prompt(), "¡ PAGINA SIN DATOS !. Pulse una tecla ...");
  EXPECT_EQ(waiting_at("VISUALIZANDO"), nullptr);
  EXPECT_GE(page_prompts(), 2U);  // the prompt again after the key
}

TEST_F(IncomeDisplayTest, PageOnePrintedToTheTextFileWithItsHeading) {
  Station& st = wage_earner();
  display(st, "1+1 --");
  const Shot* print_prompt = nullptr;
  for (const Shot* shot : all_waiting_at("¿ PAGINA ?"))
    if (shot->row(3).find("POR IMPRESORA") != std::string::npos) print_prompt = shot;
  ASSERT_NE(print_prompt, nullptr);
  EXPECT_NE(print_prompt->prompt().find("[00] Todas"), std::string::npos);

  const std::string file = read("VISRENTA.TXT");
  ASSERT_FALSE(file.empty());
  const std::string heading = "\r\n RENTA :   5/ 1.- DECLAR. RUIZ, EVA";
  EXPECT_EQ(file.substr(0, heading.size()), heading);
  const std::size_t eol = file.find("\r\n", 2);
  EXPECT_NE(file.substr(0, eol).find("  PAGINA 1"), std::string::npos);
  // The captions in Windows-1252 ("ó" is byte 243), the values beside them.
  EXPECT_NE(file.find("Declaraci\xF3n    ORDINARIA INDIVIDUAL"), std::string::npos);
  EXPECT_NE(file.find("12345678Z  RUIZ, EVA"), std::string::npos);
  // One ruler at the end, none before.
  const std::string ruler(79, '-');
  EXPECT_EQ(file.find(ruler), file.size() - ruler.size() - 2);
  EXPECT_EQ(st.s.MCCOMMAND, tools.file("view.sh") + " VISRENTA.TXT");
}

TEST_F(IncomeDisplayTest, TheJointReturnIsComputedAsTheCouples) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("LOPEZ, ANA", "87654321X").set("ELEDECLAR", "C").set("TIPDECLAR", "O");
    b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "30000.00").valor(2, "4500.00");
    b.item(5, 2, "A ").texto("OTRA SL").valor(4, "14500.00").valor(2, "870.00");
  });
  display(st, "-");  // the joint return: no member choice, "-" ends the option
  const Shot* index = waiting_at("¿ PAGINA ?");
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index->row(1).find("/0.- CONJUNTA : RUIZ, EVA"), std::string::npos);
  const xb::Decimal shown = st.s.A_LIQUI[220] - st.s.A_LIQUI[143];

  app::calc::F_ZULCALRE(st.s, "12", app::kAreaRenta);
  app::calc::F_CALCUDED(st.s, "12", app::kAreaRenta, app::calc::PlanSource::kCalculated, true);
  const xb::Decimal joint = st.s.A_LIQUI[220] - st.s.A_LIQUI[143];
  EXPECT_EQ(shown, joint);
  EXPECT_FALSE(joint.is_zero());
  // Not the declarant's return over the couple's items.
  app::calc::F_ZULCALRE(st.s, "12", app::kAreaRenta);
  app::calc::F_CALCUDED(st.s, "12", app::kAreaRenta, app::calc::PlanSource::kCalculated, false);
  EXPECT_NE(shown, st.s.A_LIQUI[220] - st.s.A_LIQUI[143]);
}

}  // namespace
