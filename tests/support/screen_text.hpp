// Reading the screen in the tests: rows of a con::Screen as UTF-8 text, pieces
// of them cut by screen columns (one column is one character, whatever its
// length in UTF-8), and the prompt line the program writes on row 23.
//
//   EXPECT_EQ(test_support::at(screen, 3, 29, 21), " MENU DE QUIRMEDA-15 ");
//   EXPECT_EQ(test_support::prompt_line(screen), "¿ OPCION ?    [ ]  [-] Salir");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace con {
class Screen;
}

namespace test_support {

// `n` characters of a UTF-8 row from column `col` (0-based); fewer when the row
// ends first.
std::string slice(std::string_view utf8_row, int col, int n);

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(std::string_view utf8);

// The text without its trailing blanks.
std::string trimmed(std::string text);

// Row `r` of the screen as UTF-8 (80 characters).
std::string row(const con::Screen& screen, int r);
// `n` characters of row `r` from column `col`.
std::string at(const con::Screen& screen, int r, int col, int n);

// The prompt line: row 23 from column 4 to column 78, without trailing blanks.
std::string prompt_line(const con::Screen& screen);

}  // namespace test_support
