// Whole screens compared with stored ones: tests/fixtures/screens/<name>.txt
// holds the 25 rows as UTF-8 text and, when asked for, the attribute of every
// cell as a letter. A test states what the user sees in one line:
//
//   test_support::expect_screen(shot.screen, "title_screen", test_support::ScreenParts::text_and_attributes);
//
// With QUIRMEDA_UPDATE_SCREENS=1 in the environment the comparison writes the
// stored file from the screen instead and passes; review the file's diff
// before keeping it.
//
// The file (one line per row, so that a diff shows the rows that changed):
//
//   # comment lines
//   00|<80 characters of row 0>|
//   ...
//   24|<80 characters of row 24>|
//   attributes a=W/N b=B/W ...      (only with the attributes: each letter's colour pair)
//   00|<80 letters>|
//   ...
//
// The bars keep trailing blanks visible. Control characters of code page 850
// (bytes 00-1F) are written as the Unicode control pictures U+2400-U+241F.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace test_support {

enum class ScreenParts {
  text,                 // the characters only
  text_and_attributes,  // the characters and every cell's colour attribute
};

// Where the stored screen `name` lives: tests/fixtures/screens/<name>.txt.
std::filesystem::path stored_screen_path(std::string_view name);

// The screen in the stored file's layout.
std::string screen_file_text(const con::Screen& screen, ScreenParts parts);

// An attribute byte as a colour pair ("GR+/B"), the inverse of con::parse_color_pair.
std::string color_pair_name(std::uint8_t attr);

// The screen compared with the stored file `file` (or written to it when
// QUIRMEDA_UPDATE_SCREENS=1). On a difference the message lists the differing
// rows side by side, expected then actual, with their row numbers and a mark
// under each differing column. A missing or malformed file fails with its reason.
::testing::AssertionResult screen_matches(const con::Screen& screen, const std::filesystem::path& file,
                                          ScreenParts parts = ScreenParts::text);

// screen_matches against the stored screen `name` (letters, digits, "_", "-"
// and "." only), reported as a non-fatal failure at the caller's line.
// True when the screen matched or was written.
// (std::source_location would say the same, but the standard library that
// clang uses here lacks it; both compilers know these builtins.)
bool expect_screen(const con::Screen& screen, std::string_view name, ScreenParts parts = ScreenParts::text,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE());

}  // namespace test_support
