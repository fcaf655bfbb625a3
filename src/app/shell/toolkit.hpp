// The screen toolkit every screen of the program is built on: the main frame,
// the colours of text and frames, the bell, the one-key option prompt with its
// validator, the confirmation prompt, the pop-up windows, the centred titles and
// the page pause of a display sent to the screen.
//
// Layout of every screen (rows 0-24, columns 0-79):
//   row 1       the line of the current family or person;
//   rows 2-4    the title bar, a box filled with "░", its title centred on row 3
//               between columns 1 and 78;
//   rows 5-21   the body, columns 1-78;
//   rows 22-24  the message bar; row 23 holds the prompts (from column 4, the
//               answer of a one-key prompt at column 19) and the messages;
//   an outer box over rows 2-24.
//
// Colour mode (MMEMCOLOR "+"): text in "N/W,GR+/B+,,,W/B" (black on white,
// the input field being edited yellow on bright blue, the other input fields
// white on blue), frames and titles in "B/W,GR+/B+,,,W/B". With MMEMCOLOR "-"
// the console's colours stay as they are and nothing switches them.
//
// The functions keep no state of their own: the window stack is the Session's
// A_VENTANA (each element the saved rectangle with its coordinates, which is
// what A_MARCO holds), the box strings are MMARCO and MBORRAR, the bell and the
// colour mode are settings. Texts are code page 850 bytes. Nothing here fails:
// a bad answer is refused with the bell and asked again, closing with no window
// open does nothing. The key waits let QuitProgram (Alt+C) through.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/session.hpp"

namespace app {

inline constexpr std::string_view kColorTexto = "N/W,GR+/B+,,,W/B";
inline constexpr std::string_view kColorMarco = "B/W,GR+/B+,,,W/B";
// The shade character that fills title bars ("░").
inline constexpr char kSombra = '\xB0';

// The prompt and message line: row 23, inside the frame from column 1 to 78;
// prompts, hints and messages start at column 4. Whatever writes there stops
// at column 78 (the Session puts that limit on the screen's row): column 79 is
// the frame's.
inline constexpr int kPromptRow = 23;
inline constexpr int kPromptCol = 4;
inline constexpr int kPromptLastCol = 78;

// The colour of written text, and that of frames and titles (colour mode only).
void set_text_color(Session& s);
void set_frame_color(Session& s);
// Sounds the bell: the setting MMEMAVISO written at the cursor (chr(7) or empty).
void ring_bell(Session& s);
// Blanks row 23, columns 1 to 78 (the prompt and message line).
void clear_message_line(Session& s);

// The main frame, drawn once the title screen is done: the screen cleared; in
// the frame colour the title bar (rows 2-4, filled with "░"), the message bar
// (rows 22-24) and the outer box (rows 2-24); the text colour again; the whole
// screen saved as MPANTAMENU.
void draw_main_frame(Session& s);

// The one-key option prompt: "¿ OPCION ?    [ ]  [-] Salir" and MMENSAJE at
// row 23, column 4, the answer read at column 19 (picture "#") without confirm
// mode and checked by F_MENU against `allowed` (Enter leaves a blank, accepted
// only when `allowed` holds one; a refused key rings and the field is blank
// again). The answer is left in MOPCION; false when it is "-". Confirm mode
// afterwards follows MMEMCONFIR.
bool F_OPCION(Session& s, std::string_view allowed);

// A one-character answer at (row, col): the field starts from `answer` and is
// read without confirm mode with `picture` ("#", or "!" for upper case), checked
// by F_MENU against `allowed` (a refused key rings, the field shows `answer`
// again and another key is awaited). Confirm mode afterwards follows
// MMEMCONFIR. Returns the answer; nothing is shown.
std::string read_one_key(Session& s, int row, int col, std::string answer, std::string_view allowed,
                         std::string_view picture = "#");

// The validator of one-key and short answers: `allowed` cut into consecutive
// pieces of the answer's length (the last may be shorter), the answer compared
// with each piece under the program's "=" (a shorter piece matches as many
// leading characters of the answer). No match (also an empty answer) rings
// the bell and gives false.
bool F_MENU(Session& s, std::string_view answer, std::string_view allowed);
// F_MENU as the check of a one-key answer field: a refused answer rings and
// is taken back to `start`, so that the field does not keep the key it
// refused on screen.
bool one_key_check(Session& s, std::string& answer, std::string_view allowed, std::string_view start);

// The confirmation prompt of the entry screens: as F_OPCION with the text
// "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios" (without MMENSAJE).
// Callers pass " +-": " " keeps, "+" revises, "-" discards; false for "-".
bool F_CORRECTO(Session& s, std::string_view allowed);

// Opens a framed pop-up window over the rectangle (inclusive corners), saving
// what it covers: title bar rows top to top+2 filled with "░", message bar rows
// bottom-2 to bottom, the outer box, `title` centred on row top+1 between
// columns left+1 and right-1. True.
bool F_ABRECUAD(Session& s, int top, int left, int bottom, int right, std::string_view title);
// Closes the window on top, putting back what it covered. True; nothing when
// no window is open.
bool F_CIERCUAD(Session& s);

// Writes `text` in the frame colour on `row` at column (left + right - length)
// / 2, the fraction dropped (column 0 when that falls left of the screen). True.
bool F_CENTRA(Session& s, int row, int left, int right, std::string_view text);

// The pause at the end of a page shown on the screen (MOPCION "2"; any other
// output gives "NO" at once): the rows below the cursor down to row 21 are
// blanked, then one key is awaited. End gives "SI" (stop the display); any
// other key sets MLIN to 2 (the next page starts on row 3) and gives "NO".
std::string F_CORTAR(Session& s);

}  // namespace app
