/*
 * Drives the field editor with a scripted keyboard and checks two things: the variables it writes
 * and what it leaves on the fixture's screen. Each test registers fields with get, queues keys
 * with type, runs read, and then compares values, screen text at a row and column, and attribute
 * bytes. The table-driven tests pass EntryCase rows through run, which builds a fresh FieldEditor
 * on the fixture's console for every case. The other tests use the shared editor ed and cover
 * field order, entry and exit checks, hot keys bound on the console, nested reads and error paths.
 * A read empties the field list, so every read needs new get calls.
 */
#include "console/field_editor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "console/scripted_backend.hpp"
#include "console_test_support.hpp"
#include "support/values.hpp"
#include "xbase/cp850/cp850.hpp"

namespace xb {
// Values in failure messages.
void PrintTo(const Value& v, std::ostream* out) {
  // Googletest finds this overload by argument lookup in namespace xb. A failed EXPECT_EQ on a
  // Value then prints text quoted, numbers through to_string and dates through dtos; any other
  // type prints only its type code.
  switch (v.valtype()) {
    case 'C': *out << '"' << v.text() << '"'; break;
    case 'N': *out << v.number().to_string(); break;
    case 'D': *out << "date " << dtos(v.date()); break;
    default: *out << "type " << v.valtype(); break;
  }
}
}  // namespace xb

namespace con {
namespace {

using namespace xb::cp850::literals;
using test::ConsoleFixture;
using xb::Date;
using xb::Decimal;
using xb::Value;

using test_support::dec;

// One field, keys in, value and screen out.
struct EntryCase {
  // Passed to SCOPED_TRACE, so a failing row is named in the output.
  const char* what;
  Value start;
  std::string picture;
  std::string keys;
  Value want;
  std::string shown;  // UTF-8, from column 10 of row 5
  // Passed to set_confirm. When true, filling the last position does not leave the field, so the
  // keys must end with a key that does; in "123{Enter}" on "##" the 3 is dropped and the value is
  // "12".
  bool confirm = false;
};

struct FieldEditorTest : ConsoleFixture {
  // Sets the standard, enhanced and unselected slots. kEnhanced and kUnselected below are the
  // attributes of the second and fifth slots, and every attribute check in this file depends on
  // this string.
  FieldEditorTest() { screen().set_color("N/W,GR+/B+,,,W/B"); }

  // Runs the read; a script that runs out before the read ends fails the test.
  bool read_all() {
    // The result of read is what the tests treat as "some field changed". A script that runs out
    // becomes a test failure and false, so the test goes on to its remaining checks.
    try {
      return ed.read();
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the keys ran out inside the read";
      return false;
    }
  }

  // The default style shows dates with a two-digit year, so the date cases are eight cells wide.
  void run(const std::vector<EntryCase>& cases, xb::DateStyle style = xb::DateStyle::kDdMmYy);

  // Shared by the tests that call get themselves. run builds its own editor so that confirm mode
  // and date style do not carry from one case to the next.
  FieldEditor ed{console};
};

constexpr std::uint8_t kEnhanced = 0x9E;    // GR+/B+
constexpr std::uint8_t kUnselected = 0x17;  // W/B

// Several rows end without Enter because typing into the last position leaves the only field and
// ends the read. The "untouched" row shows the picture applied on screen ("ABC") while the
// variable keeps "abc".
std::vector<EntryCase> text_cases() {
  return {
      {"# refuses a letter, takes a digit and leaves", " ", "#", "a1", "1", "1"},
      {"# takes blank + - .", "    ", "####", " +-.", " +-.", " +-."},
      {"9 takes digits only", "     ", "99999", "28a001", "28001", "28001"},
      {"! upper-cases a-z", "abc", "!!!", "x{Enter}", "XBC", "XBC"},
      {"! raises accented letters too", "  ", "!!", "ñé", "ÑÉ"_cp850, "ÑÉ"},
      {"@! upper-cases the whole value", "abc  ", "@!", "{End}d{Enter}", "ABCD ", "ABCD "},
      {"X takes anything", "    ", "XXXX", "a1-ñ", "a1-ñ"_cp850, "a1-ñ"},
      {"literal kept in place", "      ", "###.##", "12345", "123.45", "123.45"},
      {"literal skipped when typing", "      ", "###.##", "12{Enter}", "12 .  ", "12 .  "},
      {"text 9.99", "    ", "9.99", "275", "2.75", "2.75"},
      {"picture shorter than the value keeps the rest", "abcdefghij", "!!!!!", "xy{Enter}", "XYCDEfghij",
       "XYCDE     "},
      {"no picture: as wide as the value", "abc", "", "z{Enter}", "zbc", "zbc"},
      {"untouched keeps its value (not upper-cased)", "abc", "!!!", "{Enter}", "abc", "ABC"},
      {"Ctrl+Y clears to the end", "abcdef", "XXXXXX", "{Right}{Ctrl+Y}{Enter}", "a     ", "a     "},
      {"Ctrl+T deletes a word", "one two three", "", "{Ctrl+T}{Enter}", "two three    ", "two three    "},
      {"insert shifts right", "abc  ", "XXXXX", "{Ins}z{Ins}{Enter}", "zabc ", "zabc "},
      {"insert into a full field drops its last character", "abcde", "XXXXX", "{Ins}z{Ins}{Enter}", "zabcd",
       "zabcd"},
      {"insert into a full one-character field", "1", "#", "{Ins}-", "-", "-"},
      {"Del and Backspace", "abcde", "XXXXX", "{Right}{Del}{End}{Bs}{Enter}", "acd  ", "acd  "},
      {"Ctrl+U undoes", "abc  ", "XXXXX", "xy{Ctrl+U}{Enter}", "abc  ", "abc  "},
      {"Left and Home", "abc", "XXX", "{End}{Left}y{Home}x{Enter}", "xyc", "xyc"},
      {"Esc unbound does nothing", " ", "X", "{Esc}a", "a", "a"},
      {"confirm on: stays after the last position", "  ", "##", "123{Enter}", "12", "12", true},
  };
}

// The first digit typed clears the old value unless a cursor key came first; compare "first key
// clears" with "moving first". Numbers are shown right-aligned in the picture, so "1234.5" in
// "9999,999.99" shows as "   1,234.50". A value too wide for its picture shows asterisks but is
// kept unchanged.
std::vector<EntryCase> number_cases() {
  return {
      {"amount with separators", 0, "9999,999.99", "1234.5{Enter}", dec("1234.5"), "   1,234.50"},
      {"first key clears", dec("1234.5"), "9999,999.99", "7{Enter}", 7, "       7.00"},
      {"minus makes it negative", 150, "9999,999.99", "-150{Enter}", -150, "    -150.00"},
      {"minus before the point jump", 0, "99,999,999.99", "-5.25", dec("-5.25"), "        -5.25"},
      {"point first clears and jumps", dec("12.5"), "9999,999.99", ".75", dec("0.75"), "       0.75"},
      {"untouched keeps the exact value", dec("1.005"), "9.99", "{Enter}", dec("1.005"), "1.01"},
      {"untouched overflow keeps the value", 12, "9.99", "{Enter}", 12, "*.**"},
      {"moving first: no clearing", dec("1234.5"), "9999,999.99", "{Right*3}9{Enter}", dec("9234.5"),
       "   9,234.50"},
      {"typing into the last position leaves", 0, "999", "123", 123, "123"},
      {"digits fill from the left", 0, "999", "5{Enter}", 5, "  5"},
      {"rate 99.9", 0, "99.9", "32.5", dec("32.5"), "32.5"},
      {"invoice number 9,999", 0, "9,999", "1234", 1234, "1,234"},
      {"Backspace", 0, "9999", "12{Bs}3{Enter}", 13, "  13"},
      {"Del stays in the integer part", dec("123.45"), "999.99", "{Right}{Del}{Enter}", dec("13.45"), " 13.45"},
      {"a letter is refused", 0, "999", "a7{Enter}", 7, "  7"},
      {"calculator operand", 0, "999,999,999.99", "999999999.99", dec("999999999.99"), "999,999,999.99"},
      {"no picture: the value's decimals", dec("2.5"), "", "3.7", dec("3.7"), "         3.7"},
      {"insert in a full integer part", dec("1234.5"), "9999,999.99", "{Ins}{Right*4}9{Ins}{Enter}", dec("1923.5"),
       "   1,923.50"},
  };
}

// The pictures are empty and the date style decides the layout. In "impossible date refused",
// "310215" fills the field, the date is refused and the field stays active; the following "28"
// then gives 28-02-15. In "incomplete date refused", the first Enter after "15" is refused, and
// Ctrl+Y then clears to the empty date, which is accepted.
std::vector<EntryCase> date_cases() {
  Date d = Date::from_ymd(2015, 3, 15);
  return {
      {"typed out", Date(), "", "150315", d, "15-03-15"},
      {"empty date accepted", d, "", "{Ctrl+Y}{Enter}", Date(), "  -  -  "},
      {"impossible date refused in place", Date(), "", "31021528{Enter}", Date::from_ymd(2015, 2, 28),
       "28-02-15"},
      {"incomplete date refused", Date(), "", "15{Enter}{Ctrl+Y}{Enter}", Date(), "  -  -  "},
      {"letters refused", Date(), "", "1a5x0315", d, "15-03-15"},
      {"untouched", d, "", "{Enter}", d, "15-03-15"},
      {"insert: the dashes stay", Date::from_ymd(2015, 1, 1), "", "{Ins}{Right}2{Ins}{Enter}",
       Date::from_ymd(2011, 10, 2), "02-10-11"},
  };
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), which gives the number of
// screen cells the expected text takes. For example, "ÑÉ" is four bytes but two cells.
int chars(const std::string& utf8) {
  int n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void FieldEditorTest::run(const std::vector<EntryCase>& cases, xb::DateStyle style) {
  for (const EntryCase& c : cases) {
    // Every expectation below is reported under the case's name.
    SCOPED_TRACE(c.what);
    // Clearing first stops text left by the previous case from matching this one's check.
    screen().clear();
    FieldEditor fe(console);
    fe.set_confirm(c.confirm);
    fe.set_date_style(style);
    Value v = c.start;
    // The field is drawn at row 5, column 10 as soon as get returns; this is where the screen
    // check below looks.
    fe.get(5, 10, var("v", v), c.picture);
    type(c.keys);
    // Catching here, rather than through read_all, keeps the loop going when one case runs out of
    // keys.
    try {
      fe.read();
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the keys ran out inside the read";
    }
    EXPECT_EQ(v, c.want);
    // The comparison is by cells, not bytes, so the shown text is cut with chars().
    EXPECT_EQ(at(5, 10, chars(c.shown)), c.shown);
    // After the read, the field is redrawn in the unselected colour, not the enhanced one.
    EXPECT_EQ(attr_at(5, 10), kUnselected);
    // Fails when keys are left over, so each case's script must be consumed exactly.
    EXPECT_TRUE(backend.finished()) << "keys left over";
  }
  // Checked once after all cases, so no refused key in any case may ring the bell.
  EXPECT_EQ(backend.beeps(), 0);  // the editor's own bell is off
}

TEST_F(FieldEditorTest, TextPictures) { run(text_cases()); }
TEST_F(FieldEditorTest, NumericEntry) { run(number_cases()); }
TEST_F(FieldEditorTest, DateEntry) { run(date_cases()); }

// With four-digit years the field is ten cells wide. In the third case, 29-02-2015 is refused
// because 2015 is not a leap year; Ctrl+Y and Enter then leave the empty date.
TEST_F(FieldEditorTest, DateEntryFourDigitYears) {
  Date d = Date::from_ymd(2015, 3, 15);
  run({{"typed out", Date(), "", "15032015", d, "15-03-2015"},
       {"empty", d, "", "{Ctrl+Y}{Enter}", Date(), "  -  -    "},
       {"impossible", Date(), "", "29022015{Ctrl+Y}{Enter}", Date(), "  -  -    "}},
      xb::DateStyle::kDdMmYyyy);
}

// A date field reads a two-digit year by its own rule: the 1920 epoch, or the
// year nearest to a reference date (the dates of documents made now).
TEST_F(FieldEditorTest, EachDateFieldReadsTwoDigitYearsByItsOwnRule) {
  // Both fields start empty and receive the same six digits. Only their year rules differ, giving
  // 1926 for the default rule and 2026 for the field whose reference date is 2026-12-16.
  Value old_style = Date(), near = Date();
  ed.get(5, 10, var("old_style", old_style));
  // The three members between the variable and the year rule are left empty.
  ed.get(Field{6, 10, var("near", near), {}, {}, {}, xb::TwoDigitYears::nearest_to(Date::from_ymd(2026, 12, 16))});
  // No confirm mode, so the first six digits fill the first field and move on, and the next six
  // fill the second and end the read.
  type("161226161226");
  read_all();
  EXPECT_EQ(old_style, Value(Date::from_ymd(1926, 12, 16)));
  EXPECT_EQ(near, Value(Date::from_ymd(2026, 12, 16)));
  // The field still shows a two-digit year even though it stored 2026.
  EXPECT_EQ(at(6, 10, 8), "16-12-26");
  EXPECT_TRUE(backend.finished());
}

// get draws fields at once in the unselected colour; the numeric 7 under "999" shows
// right-aligned. During the read, the F1 handler snapshots attributes and the cursor. The active
// field is enhanced, Right puts the cursor on column 6, and Ins switches to shape 3. The two
// Enters leave both fields, and read returns false because nothing changed.
TEST_F(FieldEditorTest, GetShowsAtOnceAndTheActiveFieldIsEnhanced) {
  Value a = "abc", b = 7;
  ed.get(3, 5, var("a", a), "XXX");
  ed.get(4, 5, var("b", b), "999");
  EXPECT_EQ(ed.fields(), 2u);
  EXPECT_EQ(at(3, 5, 3), "abc");
  EXPECT_EQ(at(4, 5, 3), "  7");
  EXPECT_EQ(attr_at(3, 5), kUnselected);
  EXPECT_EQ(attr_at(4, 7), kUnselected);

  std::vector<std::uint8_t> seen;
  std::vector<int> cursor;
  console.bind(key::kF1, [&](const std::string&) {
    seen = {attr_at(3, 5), attr_at(4, 5)};
    cursor = {screen().row(), screen().col(), screen().cursor_shape()};
  });
  // A known shape is set before the read, so the check afterwards can prove the editor put it
  // back.
  screen().set_cursor_shape(1);
  type("{Right}{Ins}{F1}{Ins}{Enter}{Enter}");
  EXPECT_FALSE(read_all());
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{kEnhanced, kUnselected}));
  EXPECT_EQ(cursor, (std::vector<int>{3, 6, 3}));  // on the field's second position, insert block
  EXPECT_EQ(screen().cursor_shape(), 1);
  EXPECT_EQ(attr_at(3, 5), kUnselected);
  EXPECT_EQ(ed.fields(), 0u);  // the read empties the list
}

// Without confirm, "12" fills a, moves to b and fills it, which ends the read. With confirm, the 2
// is dropped because a stays on its full position until Enter. The same ed is reused because each
// read empties its list.
TEST_F(FieldEditorTest, ConfirmModeDecidesWhetherAFullFieldIsLeft) {
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    Value a = " ", b = " ";
    ed.set_confirm(confirm);
    ed.get(5, 10, var("a", a), "#");
    ed.get(6, 10, var("b", b), "#");
    type(confirm ? "12{Enter}3{Enter}" : "12");
    read_all();
    EXPECT_EQ(a, Value("1"));
    EXPECT_EQ(b, Value(confirm ? "3" : "2"));
    EXPECT_TRUE(backend.finished());
  }
}

// Each field's entry check counts how often it is entered. The counts {2,2,3} show two things: Up
// on the first field and Down on the last keep the same field but run its entry check again, and
// Enter moves on from b to c, which makes c's third entry. The final Enter leaves the last field
// and ends the read.
TEST_F(FieldEditorTest, UpDownEnterMoveBetweenFieldsAndStayAtTheEnds) {
  std::array<Value, 3> v{" ", " ", " "};
  std::array<int, 3> entered{};
  ed.set_confirm(true);
  for (int i = 0; i < 3; ++i)
    ed.get(5 + i, 10, var("x" + std::to_string(i), v[i]), "X", [&entered, i] {
      ++entered[i];
      return true;
    });
  type("{Up}a{Down}{Down}{Down}c{Up}b{Enter}{Enter}");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(v, (std::array<Value, 3>{"a", "b", "c"}));
  EXPECT_EQ(entered, (std::array<int, 3>{2, 2, 3}));
  EXPECT_EQ(console.last_key(), key::kEnter);
}

// The exit check of a refuses on its first call (checks becomes 1) and passes on the second. So
// the first PgDn keeps a active and the second ends the read without entering b. PgUp and Ctrl+W
// also end a read, and that read returns false because nothing was typed.
TEST_F(FieldEditorTest, PgDnEndsTheReadAfterTheActiveFieldsCheck) {
  Value a = 0, b = 0;
  int checks = 0;
  bool b_entered = false;
  ed.get(5, 10, var("a", a), "999", {}, [&] { return ++checks > 1; });
  ed.get(6, 10, var("b", b), "999", [&] { return b_entered = true; });
  type("5{PgDn}{PgDn}");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(a, Value(5));
  EXPECT_EQ(checks, 2);  // refused once, then passed
  EXPECT_FALSE(b_entered);
  EXPECT_EQ(console.last_key(), key::kPgDn);
  for (const char* end : {"{PgUp}", "{Ctrl+W}"}) {
    ed.get(5, 10, var("a", a), "999");
    ed.get(6, 10, var("b", b), "999");
    type(end);
    EXPECT_FALSE(read_all());
    EXPECT_TRUE(backend.finished());
  }
}

// When '+' is pressed, the typed "12" is already in elems[12] (k is 12) even though the exit check
// has not run. The handler sees the name upper-cased with its index. The value it writes is shown
// in the field, and the Enter then runs the exit check on it.
TEST_F(FieldEditorTest, HotKeyStoresTheTypedBufferBeforeItsHandler) {
  std::vector<Value> elems(13, Value(0));
  long k = 12;
  Value seen;
  std::string readvar;
  int key_seen = 0;
  console.bind('+', [&](const std::string& name) {
    readvar = name;
    seen = elems[12];
    key_seen = console.last_key();
    EXPECT_EQ(ed.readvar(), name);
    elems[12] = dec("99.5");  // as the calculator does
  });
  bool checked = false;
  ed.get(5, 10, element("a_elemento", elems, [&] { return k; }), "9999,999.99", {},
         [&] { return checked = true; });
  type("12+{Enter}");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(readvar, "A_ELEMENTO[12]");
  EXPECT_EQ(seen, Value(12));  // stored without the exit check
  EXPECT_EQ(key_seen, '+');
  EXPECT_EQ(elems[12], Value(dec("99.5")));  // the field then showed and kept the new value
  EXPECT_TRUE(checked);
  EXPECT_EQ(at(5, 10, 11), "      99.50");
  console.unbind('+');
}

// end_read from a hot key ends the read right away. a's exit check and b's entry check never run,
// yet the typed "x" is stored and read still returns true.
TEST_F(FieldEditorTest, AHandlerThatEndsTheReadSkipsTheRemainingChecks) {
  Value a = "  ", b = "  ";
  int a_checks = 0, b_entries = 0;
  console.bind('.', [&](const std::string&) { ed.end_read(); });
  ed.get(5, 10, var("a", a), "XX", {}, [&] {
    ++a_checks;
    return true;
  });
  ed.get(6, 10, var("b", b), "XX", [&] {
    ++b_entries;
    return true;
  });
  type("x.");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(a, Value("x "));
  EXPECT_EQ(a_checks, 0);
  EXPECT_EQ(b_entries, 0);
  EXPECT_EQ(console.last_key(), '.');
  EXPECT_EQ(ed.fields(), 0u);
  EXPECT_FALSE(ed.reading());
  console.unbind('.');
}

// On its first call the exit check writes a new value and refuses. The F1 snapshot proves the
// field is redrawn from the variable before the next key. Eight characters in a nine-wide field do
// not leave it, so the Enter is what triggers the check.
TEST_F(FieldEditorTest, AnExitCheckRewritesItsVariableAndRefusesOnce) {
  Value nif = std::string(9, ' ');
  int checks = 0;
  std::string shown_after_refusal;
  ed.get(5, 10, var("mnif", nif), std::string(9, '!'), {}, [&] {
    if (++checks == 1) {
      nif = Value("12345678Z");
      return false;
    }
    return true;
  });
  console.bind(key::kF1, [&](const std::string&) { shown_after_refusal = at(5, 10, 9); });
  type("12345678{Enter}{F1}{Enter}");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(shown_after_refusal, "12345678Z");
  EXPECT_EQ(nif, Value("12345678Z"));
  console.unbind(key::kF1);
}

// The check clears the field's cell and ends the read while refusing. b is never entered, and the
// cell keeps the standard colour of slot 1 instead of being redrawn unselected.
TEST_F(FieldEditorTest, AnExitCheckMayEndTheWholeRead) {
  Value a = " ", b = " ";
  bool b_entered = false;
  ed.get(5, 10, var("a", a), "X", {}, [&] {
    screen().clear_area(5, 10, 5, 10);  // as an optional row clears its rectangle
    ed.end_read();
    return false;
  });
  ed.get(6, 10, var("b", b), "X", [&] { return b_entered = true; });
  type("{Enter}");
  EXPECT_FALSE(read_all());
  EXPECT_FALSE(b_entered);
  EXPECT_EQ(attr_at(5, 10), screen().attr(1));  // left as the check cleared it
}

// Typing "new" fills a and runs its exit check. That check starts a second read on the same
// editor, with b and c. "zz" fills b as "ZZ" and moves to c, and the Enter on c ends only the
// inner read. readvar then names a again. The check rewrites a and refuses, so the outer read
// stays on a; the last Enter passes because a is no longer "new".
TEST_F(FieldEditorTest, NestedReadInsideACheckResumesTheOuterField) {
  Value a = "   ", b = "  ", c = " ";
  std::string inner_readvar, outer_readvar_after;
  bool inner_updated = false;
  ed.get(5, 10, var("a", a), "XXX", {}, [&] {
    if (a != Value("new")) return true;
    ed.get(10, 10, var("b", b), "!!", [&] {
      inner_readvar = ed.readvar();
      return true;
    });
    ed.get(11, 10, var("c", c), "X", {}, [&] {
      ed.end_read();  // ends the inner read only
      return true;
    });
    inner_updated = ed.read();
    outer_readvar_after = ed.readvar();
    a = Value(b.text() + "!");
    return false;
  });
  type("new" "zz" "{Enter}" "{Enter}");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(inner_readvar, "B");
  EXPECT_EQ(outer_readvar_after, "A");
  EXPECT_TRUE(inner_updated);
  EXPECT_EQ(b, Value("ZZ"));
  EXPECT_EQ(a, Value("ZZ!"));
  EXPECT_EQ(at(5, 10, 3), "ZZ!");
  EXPECT_TRUE(backend.finished());
}

TEST_F(FieldEditorTest, AHandlerQueueingEnterHasTheFieldAcceptedAndChecked) {
  // The grid's first field: Down is recorded, the pending keys are replaced by
  // one Enter, and the field then takes its value through its exit check.
  Value a = 0, b = 0;
  // Down does not move to b by itself. The queued Enter accepts a through its exit check exactly
  // once, and the script's 7 and Enter then fill b and end the read.
  int recorded = 0, a_checks = 0;
  console.bind(key::kDown, [&](const std::string&) {
    recorded = console.last_key();
    console.keyboard({key::kEnter});
  });
  ed.get(5, 10, var("a", a), "999", {}, [&] {
    ++a_checks;
    return true;
  });
  ed.get(6, 10, var("b", b), "999");
  type("5{Down}7{Enter}");
  EXPECT_TRUE(read_all());
  EXPECT_EQ(recorded, key::kDown);
  EXPECT_EQ(a, Value(5));
  EXPECT_EQ(a_checks, 1);
  EXPECT_EQ(b, Value(7));
  console.unbind(key::kDown);
}

// The first '+' runs the handler, which removes its own binding, so the '+' after Ins is typed
// into the field as a plain character.
TEST_F(FieldEditorTest, AHandlerMayUnbindItsOwnKey) {
  Value a = " ";
  console.bind('+', [&](const std::string&) { console.unbind('+'); });
  ed.get(5, 10, var("a", a), "X");
  type("+{Ins}+");
  read_all();
  EXPECT_EQ(a, Value("+"));
  EXPECT_EQ(console.hot_key('+'), nullptr);
}

// A field with no width is skipped: its entry check is never called and the first key goes to b. A
// read whose only field has no width returns false without taking a key; no keys are queued before
// it.
TEST_F(FieldEditorTest, ZeroWidthFieldIsPassedOverAtOnce) {
  Value empty = "", b = " ";
  bool checked = false;
  ed.get(5, 10, var("mmemdistri", empty), "", [&] { return checked = true; });
  ed.get(6, 10, var("b", b), "X");
  type("q");
  read_all();
  EXPECT_EQ(b, Value("q"));
  EXPECT_FALSE(checked);
  ed.get(5, 10, var("mmemdistri", empty), "");
  EXPECT_FALSE(read_all());  // reads no key
}

// read reports through updated whether the value changed. Leaving with Enter on an unchanged value
// counts as no change.
TEST_F(FieldEditorTest, UpdatedTellsWhetherAFieldChanged) {
  Value a = "x";
  ed.get(5, 10, var("a", a), "X");
  type("{Enter}");
  EXPECT_FALSE(read_all());
  EXPECT_FALSE(ed.updated());
  ed.get(5, 10, var("a", a), "X");
  type("y");
  EXPECT_TRUE(read_all());
  EXPECT_TRUE(ed.updated());
}

// clear_gets empties the list but leaves the field drawn with its picture applied. clear_screen
// empties the list and blanks the screen. A read with no fields returns false.
TEST_F(FieldEditorTest, DisplayOnlyPassAndClearScreenEmptyTheList) {
  Value a = "abc";
  ed.get(5, 10, var("a", a), "!!!");
  ed.clear_gets();
  EXPECT_EQ(ed.fields(), 0u);
  EXPECT_EQ(at(5, 10, 3), "ABC");
  ed.get(5, 10, var("a", a), "!!!");
  ed.clear_screen();
  EXPECT_EQ(ed.fields(), 0u);
  EXPECT_EQ(at(5, 10, 3), "   ");
  EXPECT_FALSE(read_all());
}

// var accepts a std::string, a Decimal and a Date directly. element calls its index function on
// each access, so after k moves to 3 the read writes arr[3] and leaves arr[1] as it was. With k at
// 4 the index is past the four elements, and both that get and the get of an empty Value throw
// FieldError without adding a field.
TEST_F(FieldEditorTest, VariablesOfFixedTypeAndArrayIndexesTakenAtEachAccess) {
  std::string text = "ab";
  Decimal number = 1;
  Date date;
  std::vector<Value> arr(4, Value("  "));
  long k = 1;
  ed.get(5, 10, var("t", text), "XX");
  ed.get(6, 10, var("n", number), "99");
  ed.get(7, 10, var("d", date));
  ed.get(8, 10, element("arr", arr, [&] { return k; }), "XX");
  k = 3;  // the read writes where the index points now
  type("cd" "42" "010115" "ef");
  read_all();
  EXPECT_EQ(text, "cd");
  EXPECT_EQ(number, 42);
  EXPECT_EQ(date, Date::from_ymd(2015, 1, 1));
  EXPECT_EQ(arr[3], Value("ef"));
  EXPECT_EQ(arr[1], Value("  "));

  k = 4;
  EXPECT_THROW(ed.get(8, 10, element("arr", arr, [&] { return k; }), "XX"), FieldError);
  Value nil;
  EXPECT_THROW(ed.get(9, 10, var("nil", nil), "X"), FieldError);
  EXPECT_EQ(ed.fields(), 0u);
}

// Alt+C leaves the read by throwing QuitProgram, and the editor is reset anyway: not reading, no
// fields, no read variable.
TEST_F(FieldEditorTest, AltCLeavesTheEditorClean) {
  Value a = " ";
  ed.get(5, 10, var("a", a), "X");
  type("{Alt+C}");
  EXPECT_THROW(ed.read(), QuitProgram);
  EXPECT_FALSE(ed.reading());
  EXPECT_EQ(ed.fields(), 0u);
  EXPECT_EQ(ed.readvar(), "");
}

}  // namespace
}  // namespace con
