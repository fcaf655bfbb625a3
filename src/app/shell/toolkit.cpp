// The screen toolkit: the main frame, the colour switches, the one-key prompts
// checked by F_MENU, the pop-up windows on the Session's window stack, centred
// titles and the page pause; none of it keeps state of its own.
#include "app/shell/toolkit.hpp"

#include <algorithm>

#include "console/field_editor.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

bool colour_mode(const Session& s) { return s.MMEMCOLOR == "+"; }

// The one-key prompt shared by F_OPCION and F_CORRECTO: the text at row 23,
// column 4, the answer at column 19 checked by F_MENU.
bool one_key_prompt(Session& s, std::string_view text, std::string_view allowed) {
  // Confirm mode is off while the single key is read, and is then set from MMEMCONFIR, not put
  // back to whatever it was before.
  s.editor.set_confirm(false);
  ring_bell(s);
  // The field starts blank, and " " is also the value that one_key_check restores after a refused
  // key.
  s.MOPCION = " ";
  clear_message_line(s);
  s.console.screen().say(kPromptRow, kPromptCol, text);
  const std::string allowed_keys(allowed);
  // The validator checks MOPCION against the copied keys and resets it to " " on refusal, so the
  // read goes on until F_MENU accepts a key.
  s.editor.get(kPromptRow, 19, con::var("MOPCION", s.MOPCION), "#", {},
               [&s, allowed_keys] { return one_key_check(s, s.MOPCION, allowed_keys, " "); });
  s.editor.read();
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  // Only "-" gives false; a blank accepted through `allowed` counts as true.
  return s.MOPCION != "-";
}

}  // namespace

void set_text_color(Session& s) {
  if (colour_mode(s)) s.console.screen().set_color(kColorTexto);
}

void set_frame_color(Session& s) {
  if (colour_mode(s)) s.console.screen().set_color(kColorMarco);
}

void ring_bell(Session& s) { s.console.bell(s.MMEMAVISO); }

void clear_message_line(Session& s) { s.console.screen().clear_area(kPromptRow, 1, kPromptRow, kPromptLastCol); }

void draw_main_frame(Session& s) {
  con::Screen& screen = s.console.screen();
  screen.clear();
  set_frame_color(s);
  // The fill character appended to MMARCO shades the title bar; the message bar and the outer box
  // are drawn after it, so their edges and corners overwrite its border.
  screen.box(2, 0, 4, 79, s.MMARCO + kSombra);
  screen.box(22, 0, 24, 79, s.MMARCO);
  screen.box(2, 0, 24, 79, s.MMARCO);
  set_text_color(s);
  // The finished frame is kept in MPANTAMENU, so screens can restore it without redrawing.
  s.MPANTAMENU = screen.save(0, 0, 24, 79);
}

bool F_MENU(Session& s, std::string_view answer, std::string_view allowed) {
  const std::size_t n = answer.size();
  // An empty answer skips the loop and is refused with the bell.
  if (n > 0) {
    // `allowed` is stepped in pieces of the answer's length: answer "A" and " AB" give " ", "A",
    // "B", matching at i=1; answer "01" and "01021" give "01", "02", "1".
    for (std::size_t i = 0; i < allowed.size(); i += n) {
      if (xb::prefix_equal(answer, allowed.substr(i, n))) return true;
    }
  }
  ring_bell(s);
  return false;
}

std::string read_one_key(Session& s, int row, int col, std::string answer, std::string_view allowed,
                         std::string_view picture) {
  const std::string keys(allowed);
  // The starting value is kept for one_key_check, which puts it back when a key is refused; the
  // lambda's references are used only during read().
  const std::string start = answer;
  s.editor.set_confirm(false);
  s.editor.get(row, col, con::var("MRESPUESTA", answer), std::string(picture), {},
               [&s, &answer, &keys, &start] { return one_key_check(s, answer, keys, start); });
  s.editor.read();
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  return answer;
}

bool one_key_check(Session& s, std::string& answer, std::string_view allowed, std::string_view start) {
  if (F_MENU(s, answer, allowed)) return true;
  answer = start;
  return false;
}

bool F_OPCION(Session& s, std::string_view allowed) {
  return one_key_prompt(s, std::string("¿ OPCION ?    [ ]  [-] Salir"_cp850) + s.MMENSAJE, allowed);
}

bool F_CORRECTO(Session& s, std::string_view allowed) {
  return one_key_prompt(s, "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios"_cp850, allowed);
}

bool F_ABRECUAD(Session& s, int top, int left, int bottom, int right, std::string_view title) {
  con::Screen& screen = s.console.screen();
  // The window is pushed first, so what it saves is the screen before this drawing covers it.
  s.A_VENTANA.open(top, left, bottom, right);
  // The MBORRAR box blanks the whole rectangle before the frame boxes are drawn over it.
  screen.box(top, left, bottom, right, s.MBORRAR);
  screen.set_cursor(top, left);
  set_frame_color(s);
  screen.box(top, left, top + 2, right, s.MMARCO + kSombra);
  screen.box(bottom - 2, left, bottom, right, s.MMARCO);
  screen.box(top, left, bottom, right, s.MMARCO);
  set_text_color(s);
  F_CENTRA(s, top + 1, left + 1, right - 1, title);
  return true;
}

bool F_CIERCUAD(Session& s) {
  s.A_VENTANA.close_top();
  return true;
}

bool F_CENTRA(Session& s, int row, int left, int right, std::string_view text) {
  set_frame_color(s);
  const int length = static_cast<int>(text.size());
  // Example: left 1, right 78, a 10-character text gives column (79 - 10) / 2 = 34.
  s.console.screen().say(row, std::max(0, (left + right - length) / 2), text);
  set_text_color(s);
  return true;
}

std::string F_CORTAR(Session& s) {
  if (s.MOPCION != "2") return "NO";
  con::Screen& screen = s.console.screen();
  // Rows are blanked only when the cursor is above row 21; at or below it nothing is cleared.
  if (screen.row() < 21) screen.clear_area(screen.row() + 1, 1, 21, 78);
  if (s.console.wait_key() == con::key::kEnd) return "SI";
  // MLIN is set to 2 so that the next page starts again below the title bar.
  s.MLIN = 2;
  return "NO";
}

}  // namespace app
