// The pop-up calculator: its window with the key panel at the lower left, the
// operands read one by one through the field editor, each operation worked on
// exact decimals taken to the cent, and the total written back into the active
// amount field when the calculation ends.
#include "app/shell/calculator.hpp"

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kPicture = "999,999,999.99";
constexpr int kOperatorKeys[] = {'+', '-', '*', '/', '%'};

bool operator_key(int k) {
  for (int op : kOperatorKeys)
    if (k == op) return true;
  return false;
}

// total (op) operand, both taken to the cent first.
xb::Decimal apply(const xb::Decimal& total, int op, const xb::Decimal& operand) {
  const xb::Decimal t = total.round(2);
  const xb::Decimal o = operand.round(2);
  switch (op) {
    case '+': return t + o;
    case '-': return t - o;
    case '*': return t * o;
    case '/': return t / o;
    default: return t;
  }
}

void draw_window(Session& s) {
  con::Screen& screen = s.console.screen();
  F_ABRECUAD(s, 13, 0, 24, 18, "");
  set_frame_color(s);
  screen.say(14, 3, " CALCULADORA ");
  set_text_color(s);
  screen.say(18, 1, "═════════════════"_cp850);
  screen.say(19, 2, "[%] [/] [*] [-]");
  screen.say(20, 2, "[7] [8] [9]");
  screen.say(21, 2, "[4] [5] [6] [+]");
  screen.clear_area(22, 1, 22, 17);  // the top side of the message bar gives way to the keys
  screen.say(22, 2, "[1] [2] [3]");
  screen.say(23, 2, "[  0  ] [.] [=]");
}

}  // namespace

bool F_CALCULA(Session& s) {
  const con::Field* field = s.editor.active_field();
  if (field == nullptr || !field->var.get().is_number()) return true;
  const con::VarRef target = field->var;
  con::Screen& screen = s.console.screen();

  unset_key(s, '+');
  xb::Decimal operand = target.get().number();
  xb::Decimal total = 0;
  int pending = '+';

  draw_window(s);
  s.editor.set_confirm(true);
  set_key(s, con::key::kEsc, F_SETVALID);
  for (int op : kOperatorKeys) set_key(s, op, F_SETVALID);

  auto error = [&] {
    ring_bell(s);
    screen.say(16, 17, "E");
    total = 0;
    operand = 0;
    pending = '+';
  };
  const xb::Decimal limit = 999999999;

  for (;;) {
    screen.say(16, 2, xb::transform(total, kPicture));
    screen.say(16, 16, std::string(1, static_cast<char>(pending)));
    F_GET(s, 17, 2, con::var("M_OPERANDO", operand), std::string(kPicture));
    s.editor.read();
    const int k = s.console.last_key();
    screen.say(16, 17, " ");

    if (k == con::key::kEsc) break;
    if (pending == '/' && operand.is_zero()) {
      error();
      continue;
    }
    if (k == '%') {
      if (pending == '%') {
        total = 0;
        pending = '+';
      }
      operand = apply(total, pending, operand) / 100;
      if (pending != '*') total = 0;
      pending = '%';
      continue;
    }
    if (pending == '%') {
      if (k == '+' || k == '-') {
        operand = apply(total, k, operand);
        total = 0;
        pending = '+';
        continue;
      }
      total = 0;
      pending = '+';
    }
    total = apply(total, pending, operand);
    operand = 0;
    pending = k;
    if (total > limit || total < -limit) {
      error();
      continue;
    }
    // Enter, PgDn and PgUp (and whatever else ended the read) give the result.
    if (!operator_key(k)) {
      target.set(xb::Value(total.round(2)));
      break;
    }
  }

  F_CIERCUAD(s);
  // The operator keys recorded while the window was open are no grid key of
  // the field underneath: whatever closed the window, none is left pending.
  s.M_ULTIMA_T = 0;
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  set_key(s, con::key::kEsc, F_ESCAPE);
  set_key(s, '+', F_CALCULA);
  for (int op : {'-', '*', '/', '%'}) unset_key(s, op);
  return true;
}

}  // namespace app
