// Stations of the income-entry tests: family 5 with what a test adds to it,
// chosen on a station whose fields wait for Enter (confirm mode), the key
// waits the tests look for and the amounts they show; and the caption pages of
// the screen-text sources the section screens are drawn on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "app/register/family_select.hpp"
#include "support/office_builder.hpp"
#include "support/shipped_files.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {

class IncomeFixture : public RegisterFixture {
 protected:
  // Family 5 (declarant RUIZ, EVA) with what `items` adds, chosen.
  Station& on_family(const std::function<void(test_support::OfficeBuilder&)>& items = {}) {
    test_support::OfficeBuilder b(dir.path());
    b.family(5).declarant("RUIZ, EVA", "12345678Z");
    if (items) items(b);
    b.build();
    return choose_family(5);
  }

  // A new station with family `number` of the folder chosen on it.
  Station& choose_family(long number) {
    Station& st = started();
    st.s.MMEMCONFIR = "+";  // every field waits for Enter
    st.s.editor.set_confirm(true);
    st.s.MOPCION = "1";
    run(st, std::to_string(number) + "{Enter}", [&st] { return app::F_RENTA(st.s); });
    return st;
  }

  // The first key wait whose prompt begins with `text`.
  const Shot* waiting_at(const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.prompt().starts_with(text)) return &shot;
    return nullptr;
  }

  // Every key wait whose prompt begins with `text`.
  std::vector<const Shot*> all_waiting_at(const std::string& text) const {
    std::vector<const Shot*> found;
    for (const Shot& shot : shots)
      if (shot.prompt().starts_with(text)) found.push_back(&shot);
    return found;
  }

  // The last item prompt under the summary of a scope with items.
  const Shot* last_summary() const {
    const Shot* found = nullptr;
    for (const Shot* shot : all_waiting_at("¿ ELEMENTO ?"))
      if (shot->at(5, 11, 17) == " RESUMEN DE TODOS") found = shot;
    return found;
  }

  // The first key wait showing `text` on row `row`.
  const Shot* showing(int row, const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.row(row).find(text) != std::string::npos) return &shot;
    return nullptr;
  }
};

// An amount field of the screens without its blanks.
inline std::string amount_at(const Shot& shot, int row, int col) { return xb::alltrim(shot.at(row, col, 11)); }

// An amount a screen shows at (row, col), as amount_at reads it.
struct AmountShown {
  int row, col;
  const char* text;
};

// Every amount of `amounts` at its place on `shot`.
inline void expect_amounts(const Shot& shot, std::initializer_list<AmountShown> amounts) {
  for (const AmountShown& a : amounts) EXPECT_EQ(amount_at(shot, a.row, a.col), a.text) << "at " << a.row << "," << a.col;
}

// Blank on the caption `page` of a screen-text source (its lines from screen
// row 4) from (row, col) for `width` columns; past a line's end is blank.
inline bool blank_at(const std::vector<std::string>& page, int row, int col, int width) {
  const std::string line = page[static_cast<std::size_t>(row - 4)] + std::string(80, ' ');
  return line.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width)) ==
         std::string(static_cast<std::size_t>(width), ' ');
}

// The caption page `key` of the screen-text source `file` of data/ (e.g.
// "rentexto-j.txt"): its lines from screen row 4, as stored (none when the
// source lacks the key); a problem in the source fails the test.
inline std::vector<std::string> caption_page(const std::string& file, const std::string& key) {
  std::map<std::string, std::vector<std::string>> pages = test_support::screen_text_pages(file);
  return pages[key];
}

// The pages of `file` by key, every line padded with blanks to the screen's 80 columns.
inline std::map<std::string, std::vector<std::string>> caption_pages_80(const std::string& file) {
  std::map<std::string, std::vector<std::string>> pages = test_support::screen_text_pages(file);
  for (auto& [key, page] : pages)
    for (std::string& line : page) line = xb::padr(line, 80);
  return pages;
}
inline std::vector<std::string> caption_page_80(const std::string& file, const std::string& key) {
  return caption_pages_80(file)[key];
}

}  // namespace app::test
