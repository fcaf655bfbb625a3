// The title screen: a framed picture with the product name in block letters, the
// version line, three credit lines and the office's free text line (the setting
// MMEMDISTRI), shown at start-up while the tables are installed and opened, and
// again behind the exit question.
//
// The screen is reached by name: MTITULVER holds the name of the function that
// draws it ("ZULTITUL"), looked up in the fixed table title_screens().
//
// Layout (rows 0 and 1 stay blank):
//   row 2        "╔" and 78 "═"
//   rows 3-21    "║" and 78 "░", with the banner "QUIRMEDA 15" on rows 7-13
//                (columns 7-72), the version line on row 15 (from column 27),
//                the credits panel on rows 18-20 (columns 21-58) and MMEMDISTRI
//                on row 21 from column 21
//   row 22       "║" and 78 "═"
//   row 23       "║" and 78 blanks
//   row 24       "╚" and 78 "═"
// and over it the message-bar box (rows 22-24) and the outer box (rows 2-24)
// drawn with MMARCO, which close the right edge and the corners.
//
// Colours: in colour mode the picture is drawn in the frame colour and the
// credits panel in "R/W,GR+/B+,,,W/R"; the colour is not switched back, callers
// select theirs afterwards. Texts are code page 850 bytes.
//
// Errors: nothing here throws but the key waits (con::QuitProgram for Alt+C)
// and F_DISTRIBU's save, whose SettingsError it shows on row 23 itself.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/shell/session.hpp"

namespace app {

inline constexpr std::string_view kColorCreditos = "R/W,GR+/B+,,,W/R";
// The version line of row 15, from column 27.
inline constexpr std::string_view kVersionLine = " Vs. 1.2w64 Ficheros PDF ";
// Width of the free text line's field when the setting is empty (columns 21-58).
inline constexpr int kDistriWidth = 38;

// ZULTITUL(): draws the title screen. Uses only MMEMCOLOR, MMARCO, MBORRAR and
// MMEMDISTRI, which exist before the tables are opened. The list of input
// fields is left empty. True.
bool ZULTITUL(Session& s);

// F_DISTRIBU(): edits the free text line at row 21, column 21, without picture
// (its own length as width; an empty line is edited 38 characters wide), saves
// the settings and writes the line again. A save that fails shows its message
// on row 23 and waits for a key; the run goes on. True.
bool F_DISTRIBU(Session& s);

// F_MIA(row, column): writes the authors' credit line at that position. True.
bool F_MIA(Session& s, int row, int column);

// The functions that draw a title screen, by name.
using TitleScreen = bool (*)(Session&);
struct TitleScreenEntry {
  std::string_view name;
  TitleScreen draw;
};
std::span<const TitleScreenEntry> title_screens();

// Draws the title screen named by MTITULVER; a name the table does not hold
// draws ZULTITUL.
void show_title_screen(Session& s);

}  // namespace app
