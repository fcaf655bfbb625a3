/*
 * Checks the console's key layer against the scripted backend. Key scripts are parsed into key
 * codes, with `{Wait}` marking the keys that timed waits may take. The tests cover the order
 * pending keys and script keys are served in, Alt+C raising `QuitProgram`, hot-key binding, bell
 * counting, and the window stack that restores covered screen areas last in, first out. Each
 * `TEST_F` types a script into the fixture's backend before calling the console.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_backend.hpp"
#include "console/window_stack.hpp"
#include "console_test_support.hpp"
#include "xbase/cp850/cp850.hpp"

namespace con {
namespace {

using namespace xb::cp850::literals;
using test::ConsoleFixture;

TEST(KeyScript, NamesAndUtf8LettersBecomeKeyCodes) {
  EXPECT_EQ(script_keys("7{Enter}{PgDn}ñ{Alt+C}"), (std::vector<int>{'7', 13, 3, 0xA4, 302}));
  EXPECT_EQ(script_keys("{home}{END}{Up}{Down}{Left}{Right}{PgUp}{Ins}{Del}{Bs}{Tab}{Esc}{F1}"),
            (std::vector<int>{1, 6, 5, 24, 19, 4, 18, 22, 7, 8, 9, 27, 28}));
  EXPECT_EQ(script_keys("{Ctrl+W}{Ctrl+Y}{Ctrl+T}{Ctrl+B}{Ctrl+Home}{Ctrl+End}{Ctrl+PgUp}{Ctrl+PgDn}{Ctrl+C}"),
            (std::vector<int>{23, 25, 20, 2, 29, 23, 31, 30, 3}));
  EXPECT_EQ(script_keys("Ñ{Down*3}{{}{#255}"), (std::vector<int>{0xA5, 24, 24, 24, '{', '}', 255}));
  EXPECT_TRUE(script_keys("").empty());
  // Each of these is refused: an unknown name, an unclosed brace, a tab, a zero repeat count, a
  // `{Wait}` with no key after it, and a lone UTF-8 lead byte.
  for (const char* bad : {"{Nope}", "{Enter", "€", "a\tb", "{Down*0}", "{Wait}", "\xC3"})
    EXPECT_THROW(parse_script(bad), std::invalid_argument) << bad;
  // `{Wait}` does not become a key itself. It only sets the flag on the key that follows it, here
  // 'b'.
  EXPECT_EQ(parse_script("a{Wait}bc"),
            (std::vector<ScriptKey>{{'a', false}, {'b', true}, {'c', false}}));
  EXPECT_EQ(key_name(0xA4), "ñ");
  EXPECT_EQ(key_name(23), "{Ctrl+W}");
  // What `key_name` writes parses back to the same codes, including a literal brace.
  EXPECT_EQ(script_keys(key_name(key::kAltC) + key_name('{')), (std::vector<int>{302, '{'}));
}

struct ConsoleKeys : ConsoleFixture {};

// Keys from `keyboard()` are served before the script, and a second `keyboard()` call replaces the
// first. Once the script runs out, `wait_key` throws `ScriptEnded` and `last_key` keeps the last
// key served.
TEST_F(ConsoleKeys, PendingKeysComeFirstAndSetLastKey) {
  type("ab");
  console.keyboard({'x', 'y'});
  console.keyboard({key::kEnter});  // replaces what was pending
  EXPECT_TRUE(console.has_pending());
  EXPECT_EQ(console.wait_key(), key::kEnter);
  EXPECT_EQ(console.last_key(), key::kEnter);
  EXPECT_FALSE(console.has_pending());
  EXPECT_EQ(console.wait_key(), 'a');
  EXPECT_EQ(console.last_key(), 'a');
  EXPECT_EQ(console.wait_key(), 'b');
  EXPECT_THROW(console.wait_key(), ScriptEnded);
  EXPECT_EQ(console.last_key(), 'b');
}

// Alt+C raises `QuitProgram` however it arrives: from the script, as a pending key, or as a
// `{Wait}`-marked key reaching a timed wait.
TEST_F(ConsoleKeys, AltCThrowsFromEveryWait) {
  type("{Alt+C}");
  EXPECT_THROW(console.wait_key(), QuitProgram);
  console.keyboard({key::kAltC});
  EXPECT_THROW(console.wait_key_for(0.5), QuitProgram);
  type("{Wait}{Alt+C}");
  EXPECT_THROW(console.wait_key_for(0.5), QuitProgram);
}

// A lock retry waits half a second at a time: a key pressed then ends the wait
// and is consumed; the other keys wait for the next wait without limit.
TEST_F(ConsoleKeys, TimedWaitsTakeOnlyKeysMarkedForThem) {
  type("a{Wait}bc");
  // A timed wait only sees the next script key. Since 'a' is unmarked, it returns `kNone` without
  // consuming it, and the plain wait then takes it.
  EXPECT_EQ(console.wait_key_for(0.5), key::kNone);  // "a" is not for it
  EXPECT_EQ(console.wait_key(), 'a');
  EXPECT_EQ(console.wait_key_for(0.5), 'b');
  EXPECT_EQ(console.last_key(), 'b');
  EXPECT_EQ(console.wait_key_for(0.5), key::kNone);
  EXPECT_EQ(console.last_key(), 'b');  // a timeout leaves LASTKEY
  EXPECT_EQ(console.wait_key(), 'c');
  EXPECT_EQ(console.wait_key_for(2), key::kNone);  // script ended: no key, no throw
  EXPECT_TRUE(backend.finished());

  // A marked key reaching a plain wait is a script error rather than a key.
  type("{Wait}d");
  EXPECT_THROW(console.wait_key(), ScriptMismatch);
}

// One key wait presents the screen once. The trace logs the key name and the screen rows, with the
// CP850 text converted back to UTF-8.
TEST_F(ConsoleKeys, ScreenIsPresentedBeforeEachWaitAndTraced) {
  std::ostringstream trace;
  backend.trace_to(trace);
  screen().say(1, 2, "Año"_cp850);
  type("{Enter}");
  console.wait_key();
  EXPECT_EQ(backend.presents(), 1);
  ASSERT_EQ(backend.screen(), &screen());
  EXPECT_NE(trace.str().find("next key {Enter}"), std::string::npos);
  EXPECT_NE(trace.str().find("  Año"), std::string::npos);
  EXPECT_EQ(at(1, 2, 3), "Año");
}

// `bind` on a key that is already bound replaces the handler. Suspending makes `hot_key` return
// null without forgetting the binding, and `unbind` removes it.
TEST_F(ConsoleKeys, HotKeysAreBoundReplacedUnboundAndSuspended) {
  std::string seen;
  EXPECT_EQ(console.hot_key('+'), nullptr);
  console.bind('+', [&](const std::string& var) { seen = "first " + var; });
  console.bind('+', [&](const std::string& var) { seen = "second " + var; });
  ASSERT_NE(console.hot_key('+'), nullptr);
  (*console.hot_key('+'))("MVALOR");
  EXPECT_EQ(seen, "second MVALOR");
  console.suspend_hot_keys(true);
  EXPECT_EQ(console.hot_key('+'), nullptr);
  console.suspend_hot_keys(false);
  EXPECT_NE(console.hot_key('+'), nullptr);
  console.unbind('+');
  EXPECT_EQ(console.hot_key('+'), nullptr);

  // Plain waits do not fire them.
  console.bind('.', [&](const std::string&) { seen = "fired"; });
  type(".");
  EXPECT_EQ(console.wait_key(), '.');
  EXPECT_EQ(seen, "second MVALOR");
}

// Three beeps in all: one for the call with no argument, one for each of the two chr 7 characters,
// and none for the empty string. Neither the cursor nor any cell changes.
TEST_F(ConsoleKeys, TheBellSoundsOnlyForChr7AndLeavesNoGlyph) {
  screen().set_cursor(23, 1);
  const Screen before = screen();
  console.bell();
  console.bell(std::string(2, '\a'));
  console.bell("");
  EXPECT_EQ(backend.beeps(), 3);
  EXPECT_EQ(console.bells(), 3);
  EXPECT_EQ(screen().row(), 23);
  EXPECT_EQ(screen().col(), 1);
  EXPECT_EQ(screen().text(), before.text());
}

// Opening two windows and closing three times gives back the first screen,
// cells and attributes; each close restores what its window covered.
TEST_F(ConsoleKeys, WindowStackRestoresTheScreenLastInFirstOut) {
  Screen& s = screen();
  s.set_color("N/W");
  s.box(0, 0, 24, 79, std::string(9, '\xB0'));
  s.set_color("R/W");
  s.say(12, 30, "FONDO");
  const Screen base = s;
  WindowStack windows(s);

  // `open` returns the new depth of the stack. `close_top` on an empty stack returns false and
  // leaves the screen alone.
  EXPECT_EQ(windows.open(5, 10, 15, 50), 1u);
  s.set_color("B/W");
  s.box(5, 10, 15, 50, "╔═╗║╝═╚║ "_cp850);
  s.say(6, 12, "uno");
  const Screen one = s;

  EXPECT_EQ(windows.open(10, 20, 20, 70), 2u);
  s.set_color("W/B");
  s.box(10, 20, 20, 70, "╔═╗║╝═╚║ "_cp850);
  EXPECT_EQ(windows.depth(), 2u);

  auto same = [](const Screen& a, const Screen& b) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (!(a.cell(r, c) == b.cell(r, c))) return false;
    return true;
  };
  EXPECT_TRUE(windows.close_top());
  EXPECT_TRUE(same(s, one));
  EXPECT_TRUE(windows.close_top());
  EXPECT_TRUE(same(s, base));
  EXPECT_FALSE(windows.close_top());
  EXPECT_TRUE(same(s, base));
  EXPECT_EQ(windows.depth(), 0u);

  // A caller closing its own window also closes those opened above it.
  auto mine = windows.open(2, 2, 4, 4);
  s.say(3, 3, "x");
  windows.open(3, 3, 6, 6);
  s.say(4, 4, "y");
  // `close_to(mine)` also unwinds the window opened after `mine`, so both 'x' and 'y' disappear.
  windows.close_to(mine);
  EXPECT_TRUE(same(s, base));
  EXPECT_TRUE(windows.empty());
}

}  // namespace
}  // namespace con
