#include "app/shell/toolkit.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/toolkit_test_support.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app {
namespace {

using namespace xb::cp850::literals;
using test::ShellFixture;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct ToolkitTest : ShellFixture {};

TEST_F(ToolkitTest, MenuAcceptsOnlyPiecesOfItsOwnWidth) {
  struct Case {
    const char* answer;
    const char* allowed;
    bool ok;
  };
  const Case cases[] = {
      {"2", "12345678-", true},  {"9", "12345678-", false}, {" ", " +-", true},
      {" ", "123", false},       {"OS", "OS", true},        {"SO", "OS", false},
      {"OS", "XOS", false},      // "OS" stands across the pieces "XO" and "S"
      {"AS", "OSAS", true},      {"SA", "OSAS", false},
      {"CD", "ABC", true},       // the short last piece "C" matches the leading "C"
      {"", "12", false},
  };
  for (const Case& c : cases) {
    const int bells = console.bells();
    EXPECT_EQ(F_MENU(s, c.answer, c.allowed), c.ok) << '"' << c.answer << "\" in \"" << c.allowed << '"';
    EXPECT_EQ(console.bells() - bells, c.ok ? 0 : 1) << c.answer;
  }
}

TEST_F(ToolkitTest, OptionPromptTakesOnlyAllowedKeys) {
  struct Case {
    const char* keys;
    const char* allowed;
    const char* answer;
    bool result;
    int refused;  // answers refused with the bell
  };
  const Case cases[] = {
      {"2", "123456-", "2", true, 0},
      {"9x2", "123456-", "2", true, 1},  // "x" is not even typed under "#"
      {"-", "123456-", "-", false, 0},
      {"{Enter}1", "123", "1", true, 1},  // the blank of Enter is not allowed
      {"{Enter}", " +-", " ", true, 0},
      {"{Esc}3", "123", "3", true, 0},  // Esc does nothing by itself
  };
  for (const Case& c : cases) {
    type(c.keys);
    const int bells = console.bells();
    EXPECT_EQ(F_OPCION(s, c.allowed), c.result) << c.keys;
    EXPECT_EQ(s.MOPCION, c.answer) << c.keys;
    EXPECT_EQ(console.bells() - bells, 1 + c.refused) << c.keys;  // the prompt rings first
    EXPECT_TRUE(backend.finished()) << c.keys;
  }
}

// A key a one-key prompt refuses rings and is taken back: the field shows
// what it held before the key while the prompt waits for another.
TEST_F(ToolkitTest, ARefusedKeyIsTakenBackFromTheAnswerField) {
  type("9");
  const int bells = console.bells();
  EXPECT_THROW(F_OPCION(s, "123-"), con::ScriptEnded);
  EXPECT_EQ(at(23, 18, 3), "[ ]");
  EXPECT_EQ(s.MOPCION, " ");
  EXPECT_EQ(console.bells() - bells, 2);  // the prompt's bell and the refusal's

  screen().say(23, 59, "[ ]");
  type("7");
  EXPECT_THROW(read_one_key(s, 23, 60, "+", "+-"), con::ScriptEnded);
  EXPECT_EQ(at(23, 59, 3), "[+]");

  type("2");
  EXPECT_EQ(read_one_key(s, 23, 60, "+", "12"), "2");
  EXPECT_EQ(at(23, 59, 3), "[2]");
}

// Nothing written on row 23 passes column 78, whoever writes it: a hint, a
// message, a text written straight on the screen. The frame's side stays.
TEST_F(ToolkitTest, TheMessageLineEndsAtColumn78) {
  draw_main_frame(s);
  EXPECT_EQ(at(23, 79, 1), "║");
  const std::string text(90, 'y');
  F_WHEN(s, 1, text);
  EXPECT_EQ(at(23, 4, 76), std::string(75, 'y') + "║");
  clear_message_line(s);
  type("a");
  show_message(s, text);
  EXPECT_EQ(at(23, 0, 80), "║   " + std::string(75, 'y') + "║");
  screen().say(23, 70, text);
  EXPECT_EQ(at(23, 70, 10), std::string(9, 'y') + "║");
  EXPECT_EQ(screen().col(), 79);
}

TEST_F(ToolkitTest, OptionPromptLayoutAndConfirmMode) {
  s.MMEMCONFIR = "+";
  s.editor.set_confirm(true);
  s.MMENSAJE = " ¡ NO EXISTE !"_cp850;
  fill_prompt_row('x');
  type("4");  // no Enter: the prompt ends when the key fills the field
  EXPECT_TRUE(F_OPCION(s, "1234-"));
  EXPECT_EQ(at(23, 0, 4), "x   ");
  EXPECT_EQ(at(23, 4, 42), "¿ OPCION ?    [4]  [-] Salir ¡ NO EXISTE !");
  EXPECT_EQ(at(23, 46, 34), std::string(33, ' ') + "x");
  EXPECT_TRUE(s.editor.confirm());

  type("+");
  EXPECT_TRUE(F_CORRECTO(s, " +-"));
  EXPECT_EQ(s.MOPCION, "+");
  EXPECT_EQ(at(23, 4, 53), "¿ CORRECTO ?  [+]  [+] Revisar / [-] Desechar Cambios");
}

TEST_F(ToolkitTest, CentresBetweenTwoColumns) {
  struct Case {
    int left, right;
    const char* text;
    int col;
  };
  const Case cases[] = {
      {1, 78, " SALIR DEL PROGRAMA ", 29},
      {1, 78, "AB", 38},  // (1 + 78 - 2) / 2 = 38.5
      {11, 59, " UNO ", 32},
  };
  for (const Case& c : cases) {
    screen().clear();
    EXPECT_TRUE(F_CENTRA(s, 3, c.left, c.right, c.text));
    const std::string text = c.text;
    EXPECT_EQ(at(3, c.col, static_cast<int>(text.size())), text) << c.text;
    EXPECT_EQ(at(3, 0, c.col), std::string(static_cast<std::size_t>(c.col), ' ')) << c.text;
  }
}

TEST_F(ToolkitTest, ColourModeWritesFramesInTheFrameColour) {
  s.MMEMCOLOR = "+";
  set_text_color(s);
  F_CENTRA(s, 3, 1, 78, " SALIR DEL PROGRAMA ");
  EXPECT_EQ(attr_at(3, 29), 0x71);  // blue on white
  EXPECT_EQ(screen().attr(1), 0x70);  // back to black on white
  EXPECT_EQ(screen().attr(5), 0x17);  // input fields not being edited: white on blue

  s.MMEMCOLOR = "-";
  screen().set_color("W/N");
  F_CENTRA(s, 5, 1, 78, "X");
  EXPECT_EQ(attr_at(5, 39), 0x07);  // no switching without colour
}

TEST_F(ToolkitTest, WindowsCloseBackToTheScreenBeneath) {
  s.MMEMCOLOR = "+";
  draw_main_frame(s);
  EXPECT_EQ(row(3), "║" + repeat("░", 78) + "║");
  EXPECT_EQ(s.MPANTAMENU.cells, cells());
  screen().say(10, 5, "lo que habia debajo");
  const auto before = cells();

  EXPECT_TRUE(F_ABRECUAD(s, 7, 10, 22, 60, " UNO "));
  EXPECT_EQ(at(7, 10, 51), "╔" + repeat("═", 49) + "╗");
  EXPECT_EQ(at(8, 10, 51), "║" + repeat("░", 21) + " UNO " + repeat("░", 23) + "║");  // title on row 8
  EXPECT_EQ(at(10, 10, 51), "║" + std::string(49, ' ') + "║");
  EXPECT_EQ(at(19, 11, 49), std::string(49, ' '));
  EXPECT_EQ(at(20, 11, 49), repeat("═", 49));  // message bar rows 20 to 22
  EXPECT_EQ(at(22, 10, 51), "╚" + repeat("═", 49) + "╝");
  EXPECT_EQ(attr_at(7, 10), 0x71);
  const auto one = cells();

  F_ABRECUAD(s, 12, 30, 20, 70, " DOS ");
  EXPECT_EQ(s.A_VENTANA.depth(), 2u);
  EXPECT_TRUE(F_CIERCUAD(s));
  EXPECT_EQ(cells(), one);
  EXPECT_TRUE(F_CIERCUAD(s));
  EXPECT_EQ(cells(), before);
  EXPECT_TRUE(F_CIERCUAD(s));  // nothing open: nothing changes
  EXPECT_EQ(cells(), before);
  EXPECT_EQ(s.A_VENTANA.depth(), 0u);
}

TEST_F(ToolkitTest, PagePauseOnTheScreenOnly) {
  s.MOPCION = "3";
  EXPECT_EQ(F_CORTAR(s), "NO");
  EXPECT_EQ(backend.waits(), 0);

  s.MOPCION = "2";
  for (int r = 5; r <= 22; ++r) screen().say(r, 0, std::string(80, '#'));
  screen().set_cursor(10, 40);
  type("{End}");
  EXPECT_EQ(F_CORTAR(s), "SI");
  EXPECT_EQ(at(10, 0, 80), std::string(80, '#'));
  for (int r = 11; r <= 21; ++r) EXPECT_EQ(row(r), "#" + std::string(78, ' ') + "#") << r;
  EXPECT_EQ(row(22), std::string(80, '#'));

  s.MLIN = 17;
  type("x");
  EXPECT_EQ(F_CORTAR(s), "NO");
  EXPECT_EQ(s.MLIN, 2);
}

}  // namespace
}  // namespace app
