/*
 * Compares a con::Screen with a stored text file, or rewrites the file when
 * QUIRMEDA_UPDATE_SCREENS is "1". screen_file_text renders the screen: file_row turns cells into
 * UTF-8, and letters_for, legend_line and attribute_row name attribute bytes by letters.
 * read_stored parses a stored file back into rows and a legend. screen_matches renders the live
 * rows the same way, maps both attribute sides onto the stored legend's letters through
 * letters_extending, and reports differences with side_by_side. expect_screen checks the name and
 * reports a failure at the caller's line.
 */
#include "support/stored_screen.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "support/screen_text.hpp"
#include "xbase/cp850/cp850.hpp"

namespace test_support {

namespace {

namespace fs = std::filesystem;

// The 62 letters attributes may take, in this order: the first attribute met gets 'a', the next
// 'b', and so on.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kAttributesTag = "attributes";

bool updating() {
  // Only the exact value "1" turns updating on; any other value, or none, compares as usual.
  const char* update = std::getenv("QUIRMEDA_UPDATE_SCREENS");
  return update != nullptr && std::string_view(update) == "1";
}

std::string two_digits(int n) {
  char buf[8];
  // Row numbers 0 to 24 as "00" to "24", the prefix of each stored row.
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Row `r` as the file writes it: control bytes as control pictures.
std::string file_row(const con::Screen& screen, int r) {
  std::string out;
  for (int c = 0; c < con::kCols; ++c) {
    // A cell holds a code page 850 byte, so it is converted to Unicode before being written as
    // UTF-8.
    char32_t cp = xb::cp850::to_unicode(screen.cell(r, c).ch);
    // Bytes 00-1F become control pictures, e.g. 0x07 becomes U+2407, so they show in the file and
    // never break a line.
    if (cp < 0x20) cp += 0x2400;
    xb::cp850::append_utf8(out, cp);
  }
  return out;
}

// Letters for the attributes of a screen, in the order they first appear.
// nullopt when the screen has more attributes than letters.
std::optional<std::map<std::uint8_t, char>> letters_for(const con::Screen& screen) {
  std::map<std::uint8_t, char> letters;
  for (int r = 0; r < con::kRows; ++r) {
    for (int c = 0; c < con::kCols; ++c) {
      const std::uint8_t attr = screen.cell(r, c).attr;
      if (letters.contains(attr)) continue;
      // Reached only when an unseen attribute arrives after all 62 letters are taken.
      if (letters.size() == kLetters.size()) return std::nullopt;
      letters.emplace(attr, kLetters[letters.size()]);
    }
  }
  return letters;
}

std::string legend_line(const std::map<std::uint8_t, char>& letters) {
  // `letters` is ordered by attribute byte, so the pairs are re-sorted by each letter's place in
  // kLetters. This gives "a=.. b=.. A=.." order, which plain char order would not give, since 'A'
  // sorts before 'a'.
  std::vector<std::pair<char, std::uint8_t>> by_letter;
  for (const auto& [attr, letter] : letters) by_letter.emplace_back(letter, attr);
  std::sort(by_letter.begin(), by_letter.end(), [](const auto& a, const auto& b) {
    return kLetters.find(a.first) < kLetters.find(b.first);
  });
  std::string line(kAttributesTag);
  for (const auto& [letter, attr] : by_letter) line += std::string(" ") + letter + "=" + color_pair_name(attr);
  return line;
}

std::string attribute_row(const con::Screen& screen, int r, const std::map<std::uint8_t, char>& letters) {
  std::string out;
  // at() throws for an attribute without a letter; both callers pass maps built to cover every
  // attribute of this screen.
  for (int c = 0; c < con::kCols; ++c) out += letters.at(screen.cell(r, c).attr);
  return out;
}

// The letters of a stored legend, with letters it does not use for the
// colours of `screen` it lacks.
std::map<std::uint8_t, char> letters_extending(const std::map<char, std::uint8_t>& legend, const con::Screen& screen) {
  std::map<std::uint8_t, char> letters;
  std::string used;
  for (const auto& [letter, attr] : legend) {
    // When several legend letters name one attribute, only the first in char order stands for it;
    // `used` holds the letters kept.
    if (letters.emplace(attr, letter).second) used += letter;
  }
  for (int r = 0; r < con::kRows; ++r) {
    for (int c = 0; c < con::kCols; ++c) {
      const std::uint8_t attr = screen.cell(r, c).attr;
      if (letters.contains(attr)) continue;
      // A colour the legend lacks takes the first kLetters letter not yet used; with a legend of a
      // and b, a new colour gets 'c'.
      const std::size_t free = kLetters.find_first_not_of(used);
      // Once all 62 letters are taken, every further colour gets '?'.
      const char letter = free == std::string_view::npos ? '?' : kLetters[free];
      letters.emplace(attr, letter);
      used += letter;
    }
  }
  return letters;
}

// ---- The stored file, read ------------------------------------------------------------

struct StoredScreen {
  // The text as the file writes it: UTF-8 with control pictures, without the row number or the
  // bars.
  std::array<std::string, con::kRows> rows;             // as the file writes them
  bool has_attributes = false;
  // Letter to attribute byte, as given on the attributes line.
  std::map<char, std::uint8_t> legend;                  // letter -> attribute
  std::array<std::string, con::kRows> attribute_rows;  // letters
};

struct ReadResult {
  std::optional<StoredScreen> screen;
  std::string problem;  // when no screen: why
};

// "NN|<80 characters>|" with NN the row number; the 80 characters, or nullopt.
std::optional<std::string> row_body(std::string_view line, int r) {
  // For row 7 the line must start with "07|" and end with '|'. The size check keeps that final bar
  // from being the prefix's own. The body must be exactly 80 characters, counted as UTF-8
  // characters and not bytes.
  const std::string prefix = two_digits(r) + "|";
  if (!line.starts_with(prefix) || line.size() < prefix.size() + 1 || line.back() != '|') return std::nullopt;
  std::string_view body = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  if (characters(body).size() != static_cast<std::size_t>(con::kCols)) return std::nullopt;
  return std::string(body);
}

ReadResult read_stored(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read " + file.string()};
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Lines ending in CRLF read the same as lines ending in LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }

  StoredScreen stored;
  std::size_t i = 0;
  // Messages give 1-based line numbers: index 0 becomes ":1: ".
  auto where = [&file](std::size_t index) { return file.string() + ":" + std::to_string(index + 1) + ": "; };
  // Comment and blank lines are allowed before the text rows, before the attributes line and after
  // the attribute rows.
  auto skip_comments = [&] {
    while (i < lines.size() && (lines[i].empty() || lines[i].starts_with('#'))) ++i;
  };
  // Reads kRows consecutive lines, with no comments between them, advancing the shared index `i`.
  // It returns an empty string on success, or the first problem.
  auto read_rows = [&](std::array<std::string, con::kRows>& rows, const char* what) -> std::string {
    for (int r = 0; r < con::kRows; ++r, ++i) {
      if (i >= lines.size()) return file.string() + ": the file ends before " + what + " row " + two_digits(r);
      std::optional<std::string> body = row_body(lines[i], r);
      if (!body)
        return where(i) + "expected " + what + " row " + two_digits(r) + " as \"" + two_digits(r) +
               "|<80 characters>|\"";
      rows[static_cast<std::size_t>(r)] = *body;
    }
    return {};
  };

  skip_comments();
  if (std::string problem = read_rows(stored.rows, "text"); !problem.empty()) return {std::nullopt, problem};
  skip_comments();
  // A file that ends after the text rows is complete; the attributes section is optional.
  if (i < lines.size()) {
    const std::string& tag = lines[i];
    if (!tag.starts_with(kAttributesTag)) return {std::nullopt, where(i) + "expected the \"attributes\" line"};
    // The rest of the tag line is split into whitespace-separated tokens.
    std::istringstream tokens(tag.substr(kAttributesTag.size()));
    for (std::string token; tokens >> token;) {
      // A token must be one character, '=', then a colour pair that con::parse_color_pair accepts,
      // as in "a=W/N"; any other shape is rejected.
      std::optional<std::uint8_t> attr =
          token.size() >= 3 && token[1] == '=' ? con::parse_color_pair(std::string_view(token).substr(2))
                                               : std::nullopt;
      if (!attr || kLetters.find(token[0]) == std::string_view::npos)
        return {std::nullopt, where(i) + "\"" + token + "\" is not a letter and a colour pair (a=W/N)"};
      // A letter may be given only once, though two letters may name the same colour pair.
      if (!stored.legend.emplace(token[0], *attr).second)
        return {std::nullopt, where(i) + "the letter " + token.substr(0, 1) + " is given twice"};
    }
    ++i;
    // Kept so that an unknown letter's message points at its own attribute row.
    const std::size_t first_attribute_line = i;
    if (std::string problem = read_rows(stored.attribute_rows, "attribute"); !problem.empty())
      return {std::nullopt, problem};
    for (int r = 0; r < con::kRows; ++r) {
      for (char letter : stored.attribute_rows[static_cast<std::size_t>(r)]) {
        if (!stored.legend.contains(letter))
          return {std::nullopt, where(first_attribute_line + static_cast<std::size_t>(r)) + "the letter " +
                                    std::string(1, letter) + " is not in the attributes line"};
      }
    }
    stored.has_attributes = true;
    skip_comments();
    // Only comment and blank lines may follow the attribute rows.
    if (i < lines.size()) return {std::nullopt, where(i) + "nothing may follow the attribute rows"};
  }
  return {stored, {}};
}

// ---- Differences, side by side ------------------------------------------------------------

// The rows that differ, each as "NN |expected| |actual|" with a line of marks
// under the differing columns.
std::string side_by_side(const std::array<std::string, con::kRows>& expected,
                         const std::array<std::string, con::kRows>& actual) {
  // "expected" is padded to 80 columns, so "|   |actual" sits above the actual rows, which start
  // after " NN |", 80 characters and "|   |".
  std::string out = "row |expected" + std::string(con::kCols - 8, ' ') + "|   |actual\n";
  for (int r = 0; r < con::kRows; ++r) {
    const auto& e = expected[static_cast<std::size_t>(r)];
    const auto& a = actual[static_cast<std::size_t>(r)];
    if (e == a) continue;
    const std::vector<std::string> ec = characters(e), ac = characters(a);
    std::string marks;
    // Marks are counted per expected character: '^' where the actual character differs or is
    // missing. Actual characters past the expected row's length get no mark.
    for (std::size_t c = 0; c < ec.size(); ++c) marks += c < ac.size() && ec[c] == ac[c] ? ' ' : '^';
    out += " " + two_digits(r) + " |" + e + "|   |" + a + "|\n";
    // The five blanks stand under " NN |" and under "|   |", so one marks line falls under both
    // rows; trailing blanks are dropped.
    out += trimmed("     " + marks + "     " + marks) + "\n";
  }
  return out;
}

}  // namespace

// ---- Public ------------------------------------------------------------------------------------

std::filesystem::path stored_screen_path(std::string_view name) {
  // `name` becomes the file's stem, with ".txt" added.
  return fs::path(QUIRMEDA_FIXTURES) / "screens" / (std::string(name) + ".txt");
}

std::string color_pair_name(std::uint8_t attr) {
  // The eight base colours, chosen by bits 0-2 of a colour; bit 3 adds "+".
  static constexpr std::array<std::string_view, 8> kNames{"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  auto name = [](int colour) {
    return std::string(kNames[static_cast<std::size_t>(colour & 7)]) + (colour & 8 ? "+" : "");
  };
  // The low nibble is the foreground and the high nibble the background: 0x1E gives 14, which is
  // GR with bit 3, then 1, giving "GR+/B".
  return name(attr & 0x0F) + "/" + name(attr >> 4);
}

std::string screen_file_text(const con::Screen& screen, ScreenParts parts) {
  // The header lines start with '#', so read_stored skips them.
  std::string out =
      "# A stored screen: 25 rows of 80 characters between bars" +
      std::string(parts == ScreenParts::text_and_attributes ? ", then each cell's colour as a letter" : "") +
      ".\n# QUIRMEDA_UPDATE_SCREENS=1 rewrites it from the test's screen (tests/support/stored_screen.hpp).\n";
  for (int r = 0; r < con::kRows; ++r) out += two_digits(r) + "|" + file_row(screen, r) + "|\n";
  if (parts == ScreenParts::text_and_attributes) {
    const auto letters = letters_for(screen);
    // screen_matches checks this condition before it calls here, so the throw is reached only from
    // other callers.
    if (!letters) throw std::runtime_error("the screen has more colour attributes than letters");
    out += legend_line(*letters) + "\n";
    for (int r = 0; r < con::kRows; ++r) out += two_digits(r) + "|" + attribute_row(screen, r, *letters) + "|\n";
  }
  return out;
}

::testing::AssertionResult screen_matches(const con::Screen& screen, const std::filesystem::path& file,
                                          ScreenParts parts) {
  if (parts == ScreenParts::text_and_attributes && !letters_for(screen))
    return ::testing::AssertionFailure() << "the screen has more than " << kLetters.size()
                                         << " colour attributes: compare its text only";
  const std::string actual_file = screen_file_text(screen, parts);

  // In update mode the file is written and the check passes without any comparison, whatever the
  // stored file held.
  if (updating()) {
    std::error_code ec;
    // An error here is ignored; it shows up as the write below failing.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << actual_file;
    out.close();
    // The stream is closed before checking, so a failed flush shows in its state.
    if (!out) return ::testing::AssertionFailure() << "cannot write the stored screen " << file.string();
    std::cerr << "stored screen written: " << file.string() << "\n";
    return ::testing::AssertionSuccess() << "written to " << file.string();
  }

  const std::string hint = "QUIRMEDA_UPDATE_SCREENS=1 rewrites the stored screen from this one.\n";
  // A missing file prints the whole rendered screen along with the hint.
  if (!fs::exists(file))
    return ::testing::AssertionFailure() << "no stored screen " << file.string() << "\n"
                                         << hint << "The screen:\n" << actual_file;
  ReadResult read = read_stored(file);
  if (!read.screen)
    return ::testing::AssertionFailure() << "the stored screen cannot be read: " << read.problem << "\n" << hint;
  const StoredScreen& expected = *read.screen;

  std::array<std::string, con::kRows> actual_rows;
  // The live rows are rendered as the file writes them, so both sides compare in the same form.
  for (int r = 0; r < con::kRows; ++r) actual_rows[static_cast<std::size_t>(r)] = file_row(screen, r);
  std::string report;
  // Text and attribute differences go into one report rather than stopping at the first.
  if (expected.rows != actual_rows) report += "Text rows that differ:\n" + side_by_side(expected.rows, actual_rows);

  if (parts == ScreenParts::text_and_attributes) {
    // Attributes were asked for but the file holds text only; this fails rather than passing on
    // the text alone.
    if (!expected.has_attributes) {
      report += "The stored screen holds no attributes.\n";
    } else {
      // Both sides in the stored file's letters, compared colour by colour.
      const std::map<std::uint8_t, char> letters = letters_extending(expected.legend, screen);
      std::array<std::string, con::kRows> expected_attrs, actual_attrs;
      for (int r = 0; r < con::kRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // Each stored letter goes through its attribute and back, so two legend letters naming one
        // colour become one letter. Live colours missing from the legend get fresh letters that no
        // stored cell has.
        for (char letter : expected.attribute_rows[i]) expected_attrs[i] += letters.at(expected.legend.at(letter));
        actual_attrs[i] = attribute_row(screen, r, letters);
      }
      // The legend shown includes any fresh letters, so every letter in the report is explained.
      if (expected_attrs != actual_attrs)
        report += "Attribute rows that differ (" + legend_line(letters) + "):\n" +
                  side_by_side(expected_attrs, actual_attrs);
    }
  }
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from " << file.string() << "\n" << report << hint;
}

bool expect_screen(const con::Screen& screen, std::string_view name, ScreenParts parts, const char* file, int line) {
  // A name must be non-empty, must not start with '.', and may use only these characters; with no
  // '/', the file stays directly in the screens folder.
  const bool simple_name =
      !name.empty() && name.front() != '.' &&
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") ==
          std::string_view::npos;
  if (!simple_name) {
    ADD_FAILURE_AT(file, line)
        << "\"" << name << "\" is not a stored screen's name: letters, digits, \"_\", \"-\" and \".\" only";
    return false;
  }
  const ::testing::AssertionResult result = screen_matches(screen, stored_screen_path(name), parts);
  // Reported at the caller's file and line, taken from the default arguments.
  if (!result) ADD_FAILURE_AT(file, line) << result.message();
  // Also true when the file was written in update mode.
  return static_cast<bool>(result);
}

}  // namespace test_support
