// Stored screens: the file layout, the update switch, and what a difference,
// a missing file or a damaged file report.
#include "support/stored_screen.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::HasSubstr;
using test_support::ScreenParts;
using test_support::screen_matches;

// A small screen: a framed title in colour, a code page 850 letter, a bell byte.
con::Screen sample() {
  con::Screen screen;
  screen.box(0, 0, 4, 79, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");  // ╔═╗║╝═╚║
  // The title's colour differs from the rest of the screen, so it needs a second letter in the
  // attribute block.
  screen.say(2, 30, " MEN\xE9 ", 0x1E);                         // " MENÚ " yellow on blue
  screen.say(23, 4, "\a");
  return screen;
}

// Lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops each newline, and a final newline yields no empty last element.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Sets QUIRMEDA_UPDATE_SCREENS while it lives.
struct Updating {
  // The third argument 1 replaces any value the variable already has.
  Updating() { ::setenv("QUIRMEDA_UPDATE_SCREENS", "1", 1); }
  ~Updating() { ::unsetenv("QUIRMEDA_UPDATE_SCREENS"); }
};

class StoredScreenTest : public ::testing::Test {
 protected:
  // Unset before each test, so a value in the environment running the tests cannot turn a
  // comparison into a file write.
  void SetUp() override { ::unsetenv("QUIRMEDA_UPDATE_SCREENS"); }
  test_support::TempDir dir;
  // Initialised from dir, which is declared first; the screens subfolder is not there yet when a
  // test starts.
  std::string file = dir / "screens/sample.txt";
};

TEST(StoredScreenFile, RowsBetweenBarsThenTheAttributesAsLetters) {
  const std::vector<std::string> lines =
      lines_of(test_support::screen_file_text(sample(), ScreenParts::text_and_attributes));
  // Comment lines, 25 rows, the legend, 25 rows of letters.
  ASSERT_EQ(lines.size(), 2u + 25u + 1u + 25u);
  EXPECT_TRUE(lines[0].starts_with("# ")) << lines[0];
  // Each text row is its two-digit number, a bar, the 80 cells and a bar; row 0 is the frame's
  // top, a corner, 78 horizontals and a corner.
  EXPECT_EQ(lines[2], "00|╔" + [] {
    std::string h;
    for (int i = 0; i < 78; ++i) h += "═";
    return h;
  }() + "╗|");
  // The title starts at column 30, after the left bar at column 0: 1 + 29 blanks + 6 title cells +
  // 43 blanks + 1 right bar makes 80.
  EXPECT_EQ(lines[4], "02|║" + std::string(29, ' ') + " MENÚ " + std::string(43, ' ') + "║|");
  // The bell byte as its control picture, so that every row stays one line.
  EXPECT_EQ(lines[25], "23|    ␇" + std::string(75, ' ') + "|");
  // Letters in the order the colours first appear; each letter's colour pair.
  EXPECT_EQ(lines[27], "attributes a=W/N b=GR+/B");
  // Index 30 is attribute row 02, because the letter rows start at index 28, after 2 comment
  // lines, 25 text rows and the legend.
  EXPECT_EQ(lines[30], "02|" + std::string(30, 'a') + std::string(6, 'b') + std::string(44, 'a') + "|");

  // Text only: no attribute block.
  EXPECT_EQ(lines_of(test_support::screen_file_text(sample(), ScreenParts::text)).size(), 27u);
}

TEST(StoredScreenFile, ColourPairNamesReadBackAsTheSameAttribute) {
  // All 256 attributes: each name produced must parse back to the same byte, so no two attributes
  // share a name.
  for (int attr = 0; attr < 256; ++attr) {
    const std::string name = test_support::color_pair_name(static_cast<std::uint8_t>(attr));
    EXPECT_EQ(con::parse_color_pair(name), std::optional<std::uint8_t>(static_cast<std::uint8_t>(attr))) << name;
  }
  EXPECT_EQ(test_support::color_pair_name(0x07), "W/N");
  EXPECT_EQ(test_support::color_pair_name(0xF8), "N+/W+");
}

TEST_F(StoredScreenTest, UpdateWritesTheFileThenTheSameScreenMatches) {
  {
    Updating updating;
    // With the switch on, the missing file is written and the comparison passes.
    EXPECT_TRUE(screen_matches(sample(), file, ScreenParts::text_and_attributes));
  }
  EXPECT_EQ(test_support::read_bytes(file), test_support::screen_file_text(sample(), ScreenParts::text_and_attributes));
  EXPECT_TRUE(screen_matches(sample(), file, ScreenParts::text_and_attributes));
  EXPECT_TRUE(screen_matches(sample(), file, ScreenParts::text)) << "the attributes are compared only when asked for";

  // A file whose lines end in CR LF reads the same.
  std::string crlf;
  // lines_of strips the LF, and CR LF is then put back on every line.
  for (const std::string& line : lines_of(test_support::read_bytes(file))) crlf += line + "\r\n";
  test_support::write_bytes(file, crlf);
  EXPECT_TRUE(screen_matches(sample(), file, ScreenParts::text_and_attributes));
}

TEST_F(StoredScreenTest, ADifferenceShowsTheDifferingRowsSideBySide) {
  {
    Updating updating;
    ASSERT_TRUE(screen_matches(sample(), file, ScreenParts::text_and_attributes));
  }
  con::Screen changed = sample();
  changed.say(2, 31, "MENA");  // the text and, in the standard colour, the attributes
  const ::testing::AssertionResult result = screen_matches(changed, file, ScreenParts::text_and_attributes);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  const std::string pad29(29, ' '), pad43(43, ' ');
  EXPECT_THAT(message, HasSubstr("Text rows that differ:\n"));
  EXPECT_THAT(message,
              HasSubstr(" 02 |║" + pad29 + " MENÚ " + pad43 + "║|   |║" + pad29 + " MENA " + pad43 + "║|\n"));
  // The caret line: 5 columns of row prefix, then the caret under column 34, the only text cell
  // that differs ("Ú" against "A"), padded out to the row's width.
  EXPECT_THAT(message, HasSubstr("\n     " + std::string(34, ' ') + "^" + std::string(45, ' ') + "     "));
  EXPECT_THAT(message, HasSubstr("Attribute rows that differ (attributes a=W/N b=GR+/B):\n"));
  // The four cells overwritten from column 31 take the standard colour "a", while columns 30 and
  // 35 of the title keep "b".
  EXPECT_THAT(message, HasSubstr(" 02 |" + std::string(30, 'a') + "bbbbbb" + std::string(44, 'a') + "|   |" +
                                 std::string(30, 'a') + "baaaab" + std::string(44, 'a') + "|\n"));
  EXPECT_THAT(message, HasSubstr("QUIRMEDA_UPDATE_SCREENS=1"));
  // Only the differing rows are listed.
  EXPECT_THAT(message, ::testing::Not(HasSubstr(" 00 |")));
  EXPECT_THAT(message, ::testing::Not(HasSubstr(" 23 |")));

  // A colour the stored screen does not use gets a letter of its own.
  con::Screen recoloured = sample();
  // The title in a colour the file does not use: the legend in the message gives it the next
  // letter, c.
  recoloured.say(2, 30, " MEN\xE9 ", 0x4F);
  EXPECT_THAT(screen_matches(recoloured, file, ScreenParts::text_and_attributes).message(),
              HasSubstr("(attributes a=W/N b=GR+/B c=W+/R)"));
  // The text is unchanged, so a comparison of text only still passes.
  EXPECT_TRUE(screen_matches(recoloured, file, ScreenParts::text));
}

TEST_F(StoredScreenTest, MissingOrDamagedFilesFailWithTheirReason) {
  // With no file and the default parts, the message names the missing path.
  EXPECT_THAT(screen_matches(sample(), file).message(), HasSubstr("no stored screen " + file));

  {
    Updating updating;
    // Stored with text only, so asking for attributes afterwards fails.
    ASSERT_TRUE(screen_matches(sample(), file, ScreenParts::text));
  }
  EXPECT_THAT(screen_matches(sample(), file, ScreenParts::text_and_attributes).message(),
              HasSubstr("The stored screen holds no attributes."));

  const std::string good = test_support::read_bytes(file);
  struct Case {
    std::string name;
    std::string from, to;  // the replacement that damages the file
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a short row", "03|║" + std::string(78, ' ') + "║|", "03|║|",
       "sample.txt:6: expected text row 03 as \"03|<80 characters>|\""},
      {"rows out of order", "04|", "05|", "sample.txt:7: expected text row 04"},
      {"the last row missing", "24|" + std::string(80, ' ') + "|\n", "", "the file ends before text row 24"},
      {"a strange line after the rows", "24|" + std::string(80, ' ') + "|\n",
       "24|" + std::string(80, ' ') + "|\nmore\n", "sample.txt:28: expected the \"attributes\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = good;
    const std::size_t at = damaged.find(c.from);
    // Makes sure each case really changes the file, so a case cannot pass only because its text
    // was not found.
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, c.from.size(), c.to);
    test_support::write_bytes(file, damaged);
    const ::testing::AssertionResult result = screen_matches(sample(), file);
    EXPECT_FALSE(result);
    EXPECT_THAT(result.message(), HasSubstr(c.reason));
  }

  // The attribute block: letters and colours checked.
  {
    // Rewritten with attributes, so that the legend line exists to be damaged.
    Updating again;
    ASSERT_TRUE(screen_matches(sample(), file, ScreenParts::text_and_attributes));
  }
  const std::string with_attributes = test_support::read_bytes(file);
  const std::vector<std::pair<std::string, std::string>> legends = {
      {"attributes a=W/N b=PINK", "\"b=PINK\" is not a letter and a colour pair"},
      {"attributes a=W/N a=GR+/B", "the letter a is given twice"},
      {"attributes a=W/N", "the letter b is not in the attributes line"},
  };
  for (const auto& [legend, reason] : legends) {
    SCOPED_TRACE(legend);
    std::string damaged = with_attributes;
    const std::size_t at = damaged.find("attributes a=W/N b=GR+/B");
    // Only the legend line is replaced; the letter rows stay valid, so each failure comes from the
    // legend alone.
    damaged.replace(at, std::string("attributes a=W/N b=GR+/B").size(), legend);
    test_support::write_bytes(file, damaged);
    EXPECT_THAT(screen_matches(sample(), file, ScreenParts::text_and_attributes).message(), HasSubstr(reason));
  }
}

TEST_F(StoredScreenTest, ExpectScreenReportsAtTheCallersLineAndRefusesPathNames) {
  // A name with a path part is refused before any file is looked for.
  EXPECT_NONFATAL_FAILURE(test_support::expect_screen(sample(), "../sample"), "is not a stored screen's name");
  EXPECT_NONFATAL_FAILURE(test_support::expect_screen(sample(), "no_such_stored_screen"),
                          "no_such_stored_screen.txt");
  // The failure names the line of the call.
  ::testing::TestPartResultArray failures;
  int call_line = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // __LINE__ + 1 is the line of the call below; the intercepted failure must point there and not
    // into the support code.
    call_line = __LINE__ + 1;
    test_support::expect_screen(sample(), "no_such_stored_screen");
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_THAT(failures.GetTestPartResult(0).file_name(), ::testing::EndsWith("stored_screen_test.cpp"));
  EXPECT_EQ(failures.GetTestPartResult(0).line_number(), call_line);
  // Stored screens live as <name>.txt in a folder named screens.
  EXPECT_EQ(test_support::stored_screen_path("title_screen").filename(), "title_screen.txt");
  EXPECT_EQ(test_support::stored_screen_path("title_screen").parent_path().filename(), "screens");
}

}  // namespace
