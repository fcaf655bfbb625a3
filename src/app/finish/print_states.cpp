// The print-state screens of both taxes as one runner over a table of what the
// two differ in (title, legend, field, texts): one line per return, each state
// shown and, on request, edited and written back to its record at once.
#include "app/finish/print_states.hpp"

#include <string>
#include <string_view>

#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::finish {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kCalculating = "CALCULANDO . . .";
constexpr std::string_view kCorrect = "¿ CORRECTO ?  [ ]  [+] Revisar"_cp850;
constexpr std::string_view kJointLine = "DECLARACION CONJUNTA  . . . . . . . . . .";
constexpr std::string_view kPending = "PENDIENTE";

constexpr int kStateCol = 45;
constexpr int kStateTextCol = 48;
constexpr int kThirdCol = 60;

// The income return's class.
std::string_view class_text(const xb::WorkArea& a) {
  const std::string c = a.text("TIPDECLAR");
  if (c == "O") return "ORDINARIA   ";
  if (c == "S") return "SIMPLIFICADA";
  return {};
}

// The wealth return's obligation.
std::string_view obligation_text(const xb::WorkArea& a) {
  return a.text("PATOBLIG").starts_with('+') ? "OBLIGADO   " : "NO OBLIGADO";
}

// What sets the two screens apart.
struct StatesScreen {
  std::string_view title;
  std::string_view legend;
  std::string_view field;                          // the two-character state
  std::string_view printed;                        // the state text of "+"
  std::string_view (*third)(const xb::WorkArea&);  // column 60; empty: nothing written
  bool joint_alone;  // a joint return (ELEDECLAR "C") is listed as the family record alone
};

constexpr StatesScreen kIncome{" 1.4.- ACABAR RENTA : ESTADO DE IMPRESION ",
                               "[+] Impresa / [-] Pendiente",
                               "RENIMPRES",
                               "IMPRESA  ",
                               class_text,
                               true};
constexpr StatesScreen kWealth{" 1.4.- ACABAR PATRIMONIO : ESTADO DE IMPRESION ",
                               "(+) Impreso / (-) Pendiente",
                               "PATIMPRES",
                               "IMPRESO  ",
                               obligation_text,
                               false};

// The state field of the current record of the family table at `row`: shown,
// or read and written back at once in edit mode; then the state text and the
// third column.
void state_line(Session& s, const StatesScreen& d, int row, bool edit) {
  con::Screen& screen = s.console.screen();
  xb::WorkArea& a = s.areas.current();
  std::string state = a.text(d.field);
  // Typing stores the sign followed by a blank; an untouched field keeps the
  // state as stored, which the check then accepts only when it is a plain sign.
  const con::VarRef var([&d] { return std::string(d.field); }, [&state] { return xb::Value(state); },
                        [&state](const xb::Value& v) {
                          const std::string typed = v.text();
                          state = std::string(1, typed.empty() ? ' ' : typed.front()) + " ";
                        });
  s.editor.get(row, kStateCol, var, "#", {}, [&s, &state] {
    if (state == "+ " || state == "- ") return true;
    ring_bell(s);
    return false;
  });
  if (edit) {
    s.editor.read();
    if (a.text(d.field) != state) {
      a.set_text(d.field, state);
      a.flush();
    }
  } else {
    s.editor.clear_gets();
  }
  screen.say(row, kStateTextCol, state.starts_with('+') ? d.printed : kPending);
  const std::string_view third = d.third(a);
  if (!third.empty()) screen.say(row, kThirdCol, third);
}

// "¿ CORRECTO ?" answered with a blank (true) or "+" (false: revise).
bool correct(Session& s) {
  clear_message_line(s);
  s.console.screen().say(23, 4, kCorrect);
  return read_one_key(s, 23, 19, " ", " +") == " ";
}

void run_states(Session& s, const StatesScreen& d) {
  con::Screen& screen = s.console.screen();
  screen.restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, d.title);
  screen.say(1, 4, "Familia    : ");
  screen.say(1, 17, xb::transform(s.MNUMERO, "999"));
  screen.say(1, 21, s.MNOMBRE);
  screen.say(23, 4, kCalculating);
  const std::string members = filing_members(s.MMENUDECLA);
  const bool joint = d.joint_alone && family_record(s).text("ELEDECLAR") == "C";
  bool edit = false;
  for (;;) {
    clear_message_line(s);
    screen.say(23, 4, d.legend);
    if (joint) {
      family_record(s);
      RECLOCK(s, 0);
      screen.say(5, 4, kJointLine);
      state_line(s, d, 5, edit);
    } else {
      screen.say(5, 6, "DECLARANTE");
      int row = 6;
      for (const char digit : members) {
        ++row;
        family_record(s);
        if (!find_person(s, digit - '0')) continue;
        RECLOCK(s, 0);
        screen.say(row, 2, std::string(1, digit) + ".- " + s.areas.current().text("DECLANOM"));
        state_line(s, d, row, edit);
      }
    }
    family_record(s);
    edit = true;
    if (correct(s)) break;
  }
}

}  // namespace

void ESTADRE(Session& s) { run_states(s, kIncome); }

void ESTADPA(Session& s) { run_states(s, kWealth); }

}  // namespace app::finish
