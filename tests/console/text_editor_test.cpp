// The multi-line text editor as a user types: keys in, the returned text and
// the window's rows out.
#include "console/text_editor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/scripted_backend.hpp"
#include "xbase/cp850/cp850.hpp"

namespace con {
namespace {

using namespace xb::cp850::literals;

// The circulars' window: rows 7-22, columns 16-75 (60 x 16).
constexpr TextWindow kCircular{7, 16, 22, 75};
// A narrow window to make wrapping easy to read: rows 2-4, columns 5-14.
constexpr TextWindow kNarrow{2, 5, 4, 14};

struct Edited {
  TextEditResult result;
  std::string rows[3];  // the first 3 x 10 cells of the window, as shown at the end
  int cursor_row = 0, cursor_col = 0;
};

Edited edit(std::string_view text, std::string_view script, const TextWindow& w = kNarrow) {
  ScriptedBackend keys(script);
  Console console(keys);
  Edited run;
  try {
    run.result = edit_text(console, text, w);
  } catch (const ScriptEnded&) {
    // A script without Ctrl+W or Esc: the screen as the editor left it.
  }
  for (int i = 0; i < 3; ++i)
    run.rows[i] = console.screen().row_text(w.top + i).substr(static_cast<std::size_t>(w.left), 10);
  run.cursor_row = console.screen().row() - w.top;
  run.cursor_col = console.screen().col() - w.left;
  return run;
}

TEST(TextEditor, FinishKeepsAnUntouchedTextByteForByteAndEscGivesBackTheOriginal) {
  for (std::string_view text : {std::string_view(""), std::string_view("Uno\r\nDos\r\n"),
                                "Estimado cliente:\r\n\r\nAño 2015"_cp850}) {
    EXPECT_EQ(edit(text, "{Ctrl+W}", kCircular).result.text, text);
    Edited abandoned = edit(text, "xyz{Enter}{Ctrl+Y}{Esc}", kCircular);
    EXPECT_EQ(abandoned.result.text, text);
    EXPECT_FALSE(abandoned.result.saved);
  }
  // Ctrl+End has the code of Ctrl+W: it finishes and saves too.
  Edited r = edit("", "ñ{Ctrl+End}");
  EXPECT_TRUE(r.result.saved);
  EXPECT_EQ(r.result.text, "ñ"_cp850);
}

TEST(TextEditor, TypingWrapsAtTheWindowWidthAndSoftBreaksComeBackAsCrLf) {
  Edited r = edit("", "uno dos tres cuatro{Ctrl+W}");
  EXPECT_EQ(r.rows[0], "uno dos   ");
  EXPECT_EQ(r.rows[1], "tres      ");
  EXPECT_EQ(r.rows[2], "cuatro    ");
  EXPECT_EQ(r.cursor_row, 2);
  EXPECT_EQ(r.cursor_col, 6);
  // The blanks at a soft break go with it; nothing of the break is stored.
  EXPECT_EQ(r.result.text, "uno dos\r\ntres\r\ncuatro");

  // A long line that comes in is wrapped too; a word longer than the line is cut.
  Edited loaded = edit("abcdefghijklmn op", "{Ctrl+W}");
  EXPECT_EQ(loaded.rows[0], "abcdefghij");
  EXPECT_EQ(loaded.rows[1], "klmn op   ");
  EXPECT_EQ(loaded.result.text, "abcdefghij\r\nklmn op");

  // The circulars wrap at 60 columns.
  std::string line = std::string(55, 'a') + " bbbbbbbb cc";
  EXPECT_EQ(edit(line, "{Ctrl+W}", kCircular).result.text, std::string(55, 'a') + "\r\nbbbbbbbb cc");
}

TEST(TextEditor, EditingKeys) {
  struct Case {
    const char* text;
    const char* script;
    const char* result;
  } cases[] = {
      {"abc", "{Right}X", "aXbc"},
      {"abc", "{End}{Left}{Bs}", "ac"},
      {"abc", "{Right}{Del}", "ac"},
      {"abc", "{Ins}{Right}XYZ", "aXYZ"},  // overwrite, then past the end it appends
      {"abc", "{End}{Enter}d", "abc\r\nd"},
      {"ab\r\ncd", "{Down}{Bs}", "abcd"},          // Backspace at a line's start joins
      {"ab\r\ncd", "{End}{Del}", "abcd"},          // Del at a line's end joins
      {"ab\r\ncd\r\nef", "{Down}{Ctrl+Y}", "ab\r\nef"},
      {"ab", "{Ctrl+Y}x", "x"},
      {"a bb  c", "{Right*2}{Ctrl+T}", "a c"},  // the word and its blanks
      {"ab\r\ncd\r\nef", "{Down}{End}{Up}{Home}>", ">ab\r\ncd\r\nef"},
      {"ab\r\ncd\r\nef", "{Ctrl+PgDn}!{Ctrl+Home}<", "<ab\r\ncd\r\nef!"},
      {"ab\r\ncd\r\nef", "{Ctrl+PgDn}{Ctrl+PgUp}<", "<ab\r\ncd\r\nef"},
      {"ab", "{Tab}{F1}{#200}", "\xC8" "ab"},  // keys without a meaning do nothing
  };
  for (const Case& c : cases) {
    Edited r = edit(c.text, std::string(c.script) + "{Ctrl+W}");
    EXPECT_EQ(r.result.text, c.result) << c.text << " / " << c.script;
  }
}

TEST(TextEditor, InsideAParagraphTheSoftBreakIsNoCharacter) {
  // "un dos " / "tres" is one paragraph: Backspace at the start of "tres"
  // deletes the blank before it, Del at the end of "un dos " the "t".
  EXPECT_EQ(edit("un dos tres", "{Down}{Bs}{Ctrl+W}").result.text, "un dostres");
  EXPECT_EQ(edit("un dos tres", "{End}{Del}{Ctrl+W}").result.text, "un dos res");
  // Deleting the last line of a paragraph keeps the next paragraph apart (the
  // line above becomes a hard line as it stands).
  EXPECT_EQ(edit("uno dos tres\r\nfin", "{Down}{Ctrl+Y}{Ctrl+W}").result.text, "uno dos \r\nfin");
  // Typing early in a paragraph pushes the last word down into its next line.
  Edited pushed = edit("uno dos tres", "{Right*3} cinco");
  EXPECT_EQ(pushed.rows[0], "uno cinco ");
  EXPECT_EQ(pushed.rows[1], "dos tres  ");
  EXPECT_EQ(pushed.cursor_row, 0);
  EXPECT_EQ(pushed.cursor_col, 9);
}

TEST(TextEditor, CtrlBReformatsTheParagraphAndKeepsTheCursorOnItsCharacter) {
  // Deleting "dos " leaves the first line short; Ctrl+B pulls "tres" up and
  // leaves the next paragraph alone.
  Edited r = edit("uno dos tres cuatro\r\nfin", "{Right*4}{Ctrl+T}{Ctrl+B}");
  EXPECT_EQ(r.rows[0], "uno tres  ");
  EXPECT_EQ(r.rows[1], "cuatro    ");
  EXPECT_EQ(r.rows[2], "fin       ");
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 4);
}

TEST(TextEditor, PagesMoveTheWindowAndTheCursor) {
  std::string text;
  for (char c = 'a'; c <= 'h'; ++c) text += std::string(3, c) + (c < 'h' ? "\r\n" : "");
  Edited down = edit(text, "{PgDn}");  // 3 rows: from "aaa" to "ddd", shown at the top
  EXPECT_EQ(down.rows[0], "ddd       ");
  EXPECT_EQ(down.cursor_row, 0);
  Edited end = edit(text, "{PgDn*5}{PgUp}");
  EXPECT_EQ(end.rows[0], "ccc       ");
  EXPECT_EQ(end.rows[2], "eee       ");
  EXPECT_EQ(end.cursor_row, 2);
  Edited last = edit(text, "{Ctrl+PgDn}");
  EXPECT_EQ(last.rows[2], "hhh       ");
  EXPECT_EQ(last.cursor_col, 3);
}

TEST(TextEditor, HotKeysAreSuspendedWhileEditingAndComeBackAfter) {
  ScriptedBackend keys("a{Esc}");
  Console console(keys);
  int fired = 0;
  console.bind(key::kEsc, [&](const std::string&) { ++fired; });
  bool bound_inside = true;
  keys.set_trace([&](const Screen*, int, bool, int) { bound_inside = console.hot_key(key::kEsc) != nullptr; });
  EXPECT_FALSE(edit_text(console, "x", kNarrow).saved);
  EXPECT_FALSE(bound_inside);
  EXPECT_EQ(fired, 0);
  EXPECT_NE(console.hot_key(key::kEsc), nullptr);
  EXPECT_EQ(console.last_key(), key::kEsc);

  // The same when the program is ended from inside the editor.
  keys.type("{Alt+C}");
  EXPECT_THROW(edit_text(console, "x", kNarrow), QuitProgram);
  EXPECT_NE(console.hot_key(key::kEsc), nullptr);
}

TEST(TextEditor, RefusesAWindowOffTheScreen) {
  ScriptedBackend keys("{Ctrl+W}");
  Console console(keys);
  EXPECT_THROW(edit_text(console, "", TextWindow{20, 0, 25, 79}), std::invalid_argument);
  EXPECT_THROW(edit_text(console, "", TextWindow{5, 10, 5, 9}), std::invalid_argument);
}

}  // namespace
}  // namespace con
