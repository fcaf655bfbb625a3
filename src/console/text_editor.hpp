// The multi-line text editor: edits a code page 850 text in a window of the
// screen, with word wrap at the window's width (the circular letters use a
// window 60 columns wide).
//
// The text comes in and goes out as lines ended by CR LF (a lone LF also ends
// a line on the way in); a text that ends with CR LF ends with an empty line,
// so an untouched text comes back byte for byte. A line wider than the window
// is wrapped. The line breaks made by wrapping ("soft" breaks) are the editor's
// own state: they are never written into the text as bytes, and they become
// ordinary CR LF line ends when the edited text is returned (the blanks at a
// soft break are dropped with it).
//
// Typing that makes a line too long carries its last word to the next line of
// the paragraph (a paragraph is the run of lines up to a hard break); deleting
// does not pull words back up: Ctrl+B reformats the paragraph.
//
// Keys: arrows; Home / End (line); Ctrl+Home / Ctrl+PgUp (start of the text),
// Ctrl+PgDn (end of the text); PgUp / PgDn (a window's height up / down);
// Enter (hard break); Backspace; Del; Ins (insert / overwrite, starts in
// insert mode); Ctrl+Y (delete the line); Ctrl+T (delete the word right of the
// cursor and the blanks after it); Ctrl+B (reformat the paragraph); printable
// code page 850 characters. Ctrl+W finishes and keeps the text; Ctrl+End is
// the same key code (23) and so finishes too. Esc abandons: the original text
// comes back. Other keys are ignored.
//
// The window is drawn in the screen's standard colour; the cursor is shown.
// The hot-key table is suspended while the editor runs, so that Esc always
// abandons. Alt+C ends the program as anywhere (QuitProgram propagates), and
// so does a script that runs out in tests. LASTKEY is the key that ended the
// edit (23 or 27).
#pragma once

#include <string>
#include <string_view>

#include "console/console.hpp"

namespace con {

// The editing window, inclusive corners, in screen coordinates.
struct TextWindow {
  int top = 0, left = 0, bottom = 0, right = 0;
};

struct TextEditResult {
  std::string text;    // the edited text, or the original one after Esc
  bool saved = false;  // finished with Ctrl+W (not abandoned with Esc)
};

// Edits `text` in `window`. A window that does not lie on the screen throws
// std::invalid_argument (a program fault, nothing is drawn).
TextEditResult edit_text(Console& console, std::string_view text, const TextWindow& window);

}  // namespace con
