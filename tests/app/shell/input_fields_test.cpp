/*
 * Tests the shell's field helpers against a test screen: F_WHEN and F_NADA, which show hints and
 * bind or unbind keys; F_GET, which queues fields; F_NULO; and the key handlers F_SALTO,
 * F_SETMENU, F_ESCAREN, F_ESCAPE and F_SETKEY. Each test binds keys on the shared state `s` and
 * queues fields with F_GET. It then types a key script and runs read(). Finally it checks the
 * field variables, the fields of `s`, which keys are still bound, and the text on row 23 or the
 * field's row.
 */
#include "app/shell/input_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/toolkit_test_support.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app {
namespace {

using namespace xb::cp850::literals;
using test::ShellFixture;

// Texts are turned into CP850, one byte per character, so a hint's size is its width in screen
// columns. "Línea" is 5 bytes here but 6 in UTF-8.
std::string cp850(const char* utf8) { return xb::cp850::from_utf8(utf8).text; }
// Takes the first code the script yields, so "{End}" gives the single End key code.
int key_code(const char* script) { return con::script_keys(script).at(0); }

struct InputFieldsTest : ShellFixture {};

TEST_F(InputFieldsTest, HintsAndKeysByMode) {
  struct Case {
    int mode;
    const char* text;
    const char* hint;  // at row 23, column 4
    bool dot, plus;    // "." bound to F_SALTO, "+" to the calculator
  };
  const Case cases[] = {
      {0, " Nombre", "", false, false},
      {1, " Nombre", " Nombre", false, false},
      {1, " /[.] Salto", " /[.] Salto", true, false},
      {2, " /[+] Cónyuge /[-] No residente sin IRPF",
       "En blanco no hay. [.] Salto /[+] Cónyuge /[-] No residente sin IRPF", true, false},
      {3, " (Apellidos y Nombre)", "Dato obligatorio (Apellidos y Nombre)", false, false},
      {3, " /[.] Salto", "Dato obligatorio /[.] Salto", true, false},
      {4, " / Importe", "(+) Calculadora / Importe", false, true},
      {5, "", "[ ] Borra Línea /[+] Avanza /[-] Retrocede /[.] Acaba Pantalla", false, false},
  };
  // Each case starts with '.' and '+' unbound and row 23 filled with 'x', so the bindings and
  // blanks checked below come only from this F_WHEN call.
  for (const Case& c : cases) {
    unset_key(s, '.');
    unset_key(s, '+');
    fill_prompt_row('x');
    EXPECT_TRUE(F_WHEN(s, c.mode, cp850(c.text)));
    const int n = static_cast<int>(cp850(c.hint).size());
    // Column 0 keeps its 'x' and columns 1 to 3 are blanked before the hint at column 4.
    EXPECT_EQ(at(23, 0, 4), "x   ") << c.mode << c.text;
    EXPECT_EQ(at(23, 4, n), c.hint);
    // The blank run ends at column 78: for " Nombre", n is 7, so 68 blanks fill columns 11 to 78
    // and column 79 keeps its 'x'.
    EXPECT_EQ(at(23, 4 + n, 75 - n), std::string(static_cast<std::size_t>(75 - n), ' ')) << c.hint;
    EXPECT_EQ(at(23, 79, 1), "x");
    EXPECT_EQ(screen().row(), 23);
    EXPECT_EQ(bound('.'), c.dot) << c.mode << c.text;
    EXPECT_EQ(bound('+'), c.plus) << c.mode << c.text;
  }
}

TEST_F(InputFieldsTest, DotEndsTheReadOfAnOptionalField) {
  std::string relation(10, ' ');
  std::string name(10, ' ');
  // The skip key turns M_SALTO from "-" to "+", as checked below.
  s.M_SALTO = "-";
  F_GET(s, 5, 10, con::var("MRELACION", relation), std::string(10, '!'),
        [this] { return F_WHEN(s, 2, " /[+] Cónyuge /[-] No residente sin IRPF"_cp850); },
        [this] { return F_NADA(s, "[.]"); });
  // This field's check must never run: '.' ends the whole read, not just the first field.
  F_GET(s, 6, 10, con::var("MNOMBRE", name), std::string(10, '!'), [] {
    ADD_FAILURE() << "the read went on after the skip key";
    return true;
  });
  type("ab.");
  EXPECT_TRUE(read());
  EXPECT_EQ(relation, "AB        ");  // typed before the key, stored without the check
  EXPECT_EQ(s.M_SALTO, "+");
  EXPECT_FALSE(bound('.'));
  EXPECT_EQ(at(23, 4, 27), "En blanco no hay. [.] Salto");
}

TEST_F(InputFieldsTest, ExitChecksUnbindTheirKeys) {
  struct Case {
    const char* text;
    bool dot, plus, minus;  // still bound afterwards
  };
  const Case cases[] = {
      {"[.]", false, true, true},
      {"[+] Cónyuge /[-] No", true, false, false},
      {"sin teclas", true, true, true},
  };
  for (const Case& c : cases) {
    // All three keys are rebound before each case, so a key still bound shows that F_NADA left it
    // alone. Only keys whose bracketed names appear in the text are released.
    for (int k : {'.', '+', '-'}) set_key(s, k, F_SALTO);
    EXPECT_TRUE(F_NADA(s, cp850(c.text)));
    EXPECT_EQ(bound('.'), c.dot) << c.text;
    EXPECT_EQ(bound('+'), c.plus) << c.text;
    EXPECT_EQ(bound('-'), c.minus) << c.text;
  }
}

TEST_F(InputFieldsTest, PromptKeysStoreTheirValuesPastTheCheck) {
  struct Case {
    const char* key;
    long number;
    const char* text;
  };
  const Case cases[] = {
      {"+", 999, "+"}, {"-", -1, "-"}, {"{End}", -1, "-"}, {".", 0, "."}, {"{Ins}", 9999, "I"},
  };
  for (const Case& c : cases) {
    const int k = key_code(c.key);
    set_key(s, k, F_SETMENU);
    xb::Decimal number = 5;
    F_GET(s, 23, 17, con::var("MNUMERO", number), "999", {}, [&] { return number >= 1 && number <= 998; });
    type(std::string("12") + c.key);
    EXPECT_TRUE(read()) << c.key;
    EXPECT_EQ(number, xb::Decimal(c.number)) << c.key;

    std::string answer = " ";
    // A check that always fails still lets the key's letter be stored.
    F_GET(s, 23, 19, con::var("MOPCION", answer), "#", {}, [] { return false; });
    type(c.key);
    EXPECT_TRUE(read()) << c.key;
    EXPECT_EQ(answer, c.text) << c.key;
    unset_key(s, k);
  }
}

TEST_F(InputFieldsTest, PromptKeysThatDoNotEndTheRead) {
  for (int k : {con::key::kPgDn, con::key::kPgUp, int{'*'}}) set_key(s, k, F_SETMENU);
  xb::Decimal number = 0;
  F_GET(s, 23, 17, con::var("MNUMERO", number), "999");
  type("{PgDn}{PgUp}*12{Enter}");
  // Bells are counted from here, so only those rung during this read are compared.
  const int bells = console.bells();
  EXPECT_TRUE(read());
  EXPECT_EQ(number, 12);
  EXPECT_EQ(console.bells() - bells, 2);  // PgDn and PgUp ring; "*" does nothing

  xb::Date date;  // a date cannot hold the text form: it keeps its value
  set_key(s, '+', F_SETMENU);
  F_GET(s, 5, 10, con::var("MFECHA", date));
  type("+");
  EXPECT_TRUE(read());
  EXPECT_EQ(date, xb::Date());
}

TEST_F(InputFieldsTest, EmptyFirstFieldOfAnOptionalRowSkipsTheRow) {
  for (const char* keys : {"{Enter}", "ab{Enter}cd{Enter}"}) {
    const bool empty = std::string(keys) == "{Enter}";
    screen().say(8, 0, std::string(80, '#'));
    std::string first(5, ' ');
    std::string second(5, ' ');
    set_key(s, '.', F_SALTO);
    // The empty first field makes F_NULO blank row 8 from column 5 to column 60 and end the row.
    // That is 56 blanks, with 5 '#' before them and 19 after.
    F_GET(s, 8, 5, con::var("MPRIMERO", first), "!!!!!", {},
          [&] { return F_NULO(s, xb::Value(first), 8, 5, 8, 60); });
    F_GET(s, 8, 20, con::var("MSEGUNDO", second), "!!!!!");
    type(keys);
    EXPECT_TRUE(read()) << keys;
    EXPECT_FALSE(bound('.'));
    // When the row is skipped, the second field is never read and stays blank.
    EXPECT_EQ(second, empty ? "     " : "CD   ") << keys;
    if (empty) {
      EXPECT_EQ(row(8), "#####" + std::string(56, ' ') + std::string(19, '#'));
    }
  }
}

TEST_F(InputFieldsTest, EscHandlers) {
  std::string a(3, ' ');
  std::string b(3, ' ');
  auto two_fields = [&] {
    F_GET(s, 5, 10, con::var("MA", a), "!!!");
    F_GET(s, 6, 10, con::var("MB", b), "!!!");
  };

  // The entry screens' Esc: the pass becomes "display only" and the read ends.
  s.MPASA = "-";
  set_key(s, con::key::kEsc, F_ESCAREN);
  two_fields();
  type("x{Esc}");
  EXPECT_TRUE(read());
  EXPECT_EQ(s.MPASA, "+");
  EXPECT_EQ(a, "X  ");

  // The calculator's Esc: the same, and the screen keys unbound, MOPCION "-".
  const int screen_keys[] = {'+', '-', '.', con::key::kPgDn, con::key::kPgUp, con::key::kHome, con::key::kEnd,
                             con::key::kIns, con::key::kDel, con::key::kUp, con::key::kDown, con::key::kRight,
                             con::key::kLeft};
  // The calculator's Esc must release each of these keys and its own Esc binding. '*' is bound
  // too, to show it is left alone.
  for (int k : screen_keys) set_key(s, k, F_SETMENU);
  set_key(s, '*', F_SETMENU);
  set_key(s, con::key::kEsc, F_ESCAPE);
  s.MPASA = "-";
  s.MOPCION = " ";
  two_fields();
  type("{Esc}");
  EXPECT_TRUE(read());
  EXPECT_EQ(s.MPASA, "+");
  EXPECT_EQ(s.MOPCION, "-");
  for (int k : screen_keys) EXPECT_FALSE(bound(k)) << k;
  EXPECT_FALSE(bound(con::key::kEsc));
  EXPECT_TRUE(bound('*'));  // not one of the screen keys
}

TEST_F(InputFieldsTest, GridKeyAcceptsTheFieldThroughItsCheck) {
  std::string item(5, ' ');
  int checks = 0;
  s.M_ULTIMA_T = 0;
  // Down is bound to F_SETKEY, which records the key in M_ULTIMA_T. The check below counts that it
  // passes through the field's check exactly once.
  set_key(s, con::key::kDown, F_SETKEY);
  F_GET(s, 12, 36, con::var("MCONCEPTO", item), "!!!!!", {}, [&] {
    ++checks;
    return true;
  });
  type("ab{Down}");
  EXPECT_TRUE(read());  // the Enter it pushed left the only field
  EXPECT_EQ(item, "AB   ");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(s.M_ULTIMA_T, con::key::kDown);
}

}  // namespace
}  // namespace app
