// Every screen table of the program, walked as the layout check sees it: each
// field inside the 80 x 25 screen (and inside its window, for a pop-up), no two
// fields of a screen on the same cells, the caption blank under every field and
// every marker, no caption text running straight into a field, a marker or a
// label the screen writes, and every hint, prompt and message of row 23 ending
// inside the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/program/registries.hpp"
#include "support/shipped_files.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::FieldPlace;
using app::PromptText;
using app::ScreenLayout;

// The caption of a screen laid on a blank 25 x 80 grid (code page 850 bytes).
std::vector<std::string> caption(const ScreenLayout& l, const std::map<std::string, std::vector<std::string>>& texts) {
  std::vector<std::string> grid(25, std::string(80, ' '));
  auto put = [&grid](int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < 80; ++i)
      grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col) + i] = text[i];
  };
  if (!l.caption_key.empty()) {
    const auto page = texts.find(l.caption_key);
    if (page != texts.end()) {
      const std::size_t first = static_cast<std::size_t>(l.caption_block) * 18;
      const std::size_t from = static_cast<std::size_t>(l.caption_from);
      for (std::size_t k = from; k < 18 && first + k < page->second.size(); ++k)
        put(5 + static_cast<int>(k - from), 1, page->second[first + k]);
    }
  }
  for (const ScreenLayout::Label& label : l.labels) put(label.row, label.col, label.text);
  return grid;
}

TEST(ScreenTables, FieldsFitDoNotOverlapAndStandOnBlankCaption) {
  const std::vector<ScreenLayout> layouts = app::all_screen_layouts();
  ASSERT_GE(layouts.size(), 5u);
  const auto texts = test_support::screen_text_pages();
  for (const ScreenLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    EXPECT_FALSE(l.fields.empty());
    const std::vector<std::string> grid = caption(l, texts);
    for (const FieldPlace& m : l.marks) {
      SCOPED_TRACE(m.name);
      EXPECT_TRUE(m.row >= 0 && m.row <= 24 && m.col >= 0 && m.col + m.width <= 80) << m.row << "," << m.col;
      if (m.row < 0 || m.row > 24 || m.col < 0 || m.col + m.width > 80) continue;
      const std::string under = grid[static_cast<std::size_t>(m.row)].substr(static_cast<std::size_t>(m.col),
                                                                             static_cast<std::size_t>(m.width));
      EXPECT_EQ(under, std::string(under.size(), ' ')) << "caption under the marker at " << m.row << "," << m.col;
    }
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
      const FieldPlace& f = l.fields[i];
      SCOPED_TRACE(f.name);
      const int last = f.col + f.width - 1;
      EXPECT_GT(f.width, 0);
      EXPECT_TRUE(f.row >= 0 && f.row <= 24 && f.col >= 0 && last <= 79) << f.row << "," << f.col;
      if (l.right > 0) {
        EXPECT_TRUE(f.row > l.top && f.row < l.bottom && f.col > l.left && last < l.right)
            << "outside the window: " << f.row << "," << f.col;
      }
      for (std::size_t j = i + 1; j < l.fields.size(); ++j) {
        const FieldPlace& g = l.fields[j];
        const bool overlap = f.row == g.row && f.col <= g.col + g.width - 1 && g.col <= last;
        EXPECT_FALSE(overlap) << f.name << " and " << g.name << " share cells on row " << f.row;
      }
      if (f.row < 0 || f.row > 24 || f.col < 0 || last > 79) continue;
      const std::string under =
          grid[static_cast<std::size_t>(f.row)].substr(static_cast<std::size_t>(f.col), static_cast<std::size_t>(f.width));
      EXPECT_EQ(under, std::string(under.size(), ' ')) << "caption under the field at " << f.row << "," << f.col;
    }
  }
}

// A letter or a digit (code page 850): a caption's word.
bool word_character(char byte) {
  const char32_t c = xb::cp850::to_unicode(static_cast<unsigned char>(byte));
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'ª' ||
         c == U'º' || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// A caption's word never runs straight into what the screen writes over it: the
// cell left of a field, of a marker and of a label the screen draws is no
// letter or digit of the caption ("DescripciónNIF", "actividades->").
TEST(ScreenTables, NoCaptionRunsIntoAFieldMarkerOrLabel) {
  const auto texts = test_support::screen_text_pages();
  for (const ScreenLayout& l : app::all_screen_layouts()) {
    SCOPED_TRACE(l.name);
    ScreenLayout bare = l;
    bare.labels.clear();
    const std::vector<std::string> page = caption(bare, texts);  // the labels' background
    const std::vector<std::string> whole = caption(l, texts);    // the fields' and markers'
    auto left_of = [](const std::vector<std::string>& grid, int row, int col) {
      return row >= 0 && row <= 24 && col >= 1 && col <= 79
                 ? grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col) - 1]
                 : ' ';
    };
    auto line = [&whole](int row) {
      return row >= 0 && row <= 24 ? xb::cp850::to_utf8(whole[static_cast<std::size_t>(row)]) : std::string();
    };
    for (const FieldPlace& f : l.fields)
      EXPECT_FALSE(word_character(left_of(whole, f.row, f.col))) << "caption runs into " << f.name << " at " << f.row << "," << f.col << ": " << line(f.row);
    for (const FieldPlace& m : l.marks)
      EXPECT_FALSE(word_character(left_of(whole, m.row, m.col))) << "caption runs into the marker at " << m.row << "," << m.col << ": " << line(m.row);
    for (const ScreenLayout::Label& label : l.labels) {
      if (label.text.empty() || label.text.front() == ' ') continue;
      EXPECT_FALSE(word_character(left_of(page, label.row, label.col)))
          << "caption runs into \"" << xb::cp850::to_utf8(label.text) << "\": " << line(label.row);
    }
  }
}

// The last column a text of row 23 may reach: 78 inside the main frame, the
// cell left of the window's right side for a text written inside a pop-up
// window that stands over row 23.
int prompt_limit(const ScreenLayout& l, const PromptText& p) {
  const bool in_window = l.right > 0 && l.top < 23 && l.bottom > 23 && p.col > l.left && p.col < l.right;
  return in_window ? l.right - 1 : 78;
}

// Every hint of a field and every prompt or message a screen writes on row 23
// ends by column 78 (the frame's right side is column 79), given the column it
// is written at.
TEST(ScreenTables, PromptLineTextsEndInsideTheFrame) {
  std::size_t checked = 0;
  for (const ScreenLayout& l : app::all_screen_layouts()) {
    SCOPED_TRACE(l.name);
    std::vector<PromptText> all = l.prompts;
    for (const FieldPlace& f : l.fields) all.insert(all.end(), f.hints.begin(), f.hints.end());
    for (const PromptText& p : all) {
      ++checked;
      const int last = p.col + static_cast<int>(p.text.size()) - 1;
      EXPECT_LE(last, prompt_limit(l, p)) << p.name << " at column " << p.col << " ends at " << last << ": \""
                                          << xb::cp850::to_utf8(p.text) << "\"";
    }
  }
  EXPECT_GT(checked, 100u);
}

// The office's screens and the settings screen stand among the screens checked.
TEST(ScreenTables, TheOfficeAndSettingsScreensAreChecked) {
  std::vector<std::string> names;
  for (const ScreenLayout& l : app::all_screen_layouts()) names.push_back(l.name);
  for (const char* name : {"invoice", "invoice concept table", "invoice concept table editor", "letterhead (6.1)",
                           "settings (5.4)"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The column headers of cover page 1 (rows 10, 15 and 19) stand right above
// their fields: a header begins at the column of each field of the row below.
TEST(ScreenTables, CoverPage1HeadersStandAboveTheirFields) {
  const auto texts = test_support::screen_text_pages();
  for (const ScreenLayout& l : app::all_screen_layouts()) {
    if (l.name != "DATOS1") continue;
    const std::vector<std::string> grid = caption(l, texts);
    for (int header_row : {10, 15, 19}) {
      const std::string& row = grid[static_cast<std::size_t>(header_row)];
      for (const FieldPlace& f : l.fields) {
        if (f.row != header_row + 1) continue;
        const auto c = static_cast<std::size_t>(f.col);
        EXPECT_TRUE(row[c] != ' ' && row[c - 1] == ' ') << "no header begins above " << f.name << ": " << row;
      }
    }
    return;
  }
  FAIL() << "no layout of cover page 1";
}

}  // namespace
