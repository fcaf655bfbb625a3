// Family-menu option 8: the open family's income returns (the joint one, or
// each member's) and wealth returns prepared one after the other through the
// same per-declaration drivers as the batch run, then the question that marks
// the records of the declarations written as printed or pending.
#include "app/efile/direct.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "app/display/item_loaders.hpp"
#include "app/efile/income_file.hpp"
#include "app/efile/wealth_file.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::efile {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kChoiceTitle = " 1.8.- IMPRESION/PREPARACION DIRECTA";
constexpr std::string_view kIncomeTitle = " 1.8.1.- IMPRESION/PREPARACION DIRECTA DE RENTA ";
constexpr std::string_view kChoicePrompt = "DECLARACION   [ ]  [-] Salir ";
constexpr std::string_view kChoiceReturns = "/ [1] Renta / [2] Patrimonio";
constexpr std::string_view kChoiceAnswers = "12";
constexpr std::string_view kIncomePending = "¡ RENTA SIN ACABAR !. Pulse una tecla ..."_cp850;
constexpr std::string_view kWealthPending = "¡ PATRIMONIO SIN ACABAR !. Pulse una tecla ..."_cp850;
constexpr std::string_view kWealthTitle = " 1.8.1.- PREPARACION FICHEROS INTERNET DE PATRIMONIO ";
constexpr std::string_view kWealthHeading = "OBLIGACION     IMPRESION";
constexpr std::string_view kWealthPreparing = "PREPARANDO PATRIMONIO INTERNET EN \\AEAT\\714\\ ...";
constexpr std::string_view kCalculating = "CALCULANDO . . .";
constexpr std::string_view kClassHeading = "CLASE          IMPRESION";
constexpr std::string_view kPrepare = "¿ PREPARAR ?  [ ]  [+] Sí Fichero Internet / [-] Salir "_cp850;
constexpr std::string_view kMarkQuestion = "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?"_cp850;
constexpr std::string_view kMarkAnswers = "[ ] [+] Sí / [-] No"_cp850;

constexpr int kClassCol = 47;
constexpr int kDutyCol = 51;
constexpr int kStateCol = 62;

con::Screen& screen(Session& s) { return s.console.screen(); }

// A one-key answer at (row, col) checked against `allowed`; with `minus_leaves`
// the key "-" answers "-" at once.
std::string one_key(Session& s, int row, int col, std::string_view allowed, bool minus_leaves) {
  if (minus_leaves) set_key(s, '-', F_SETMENU);
  std::string answer = read_one_key(s, row, col, " ", allowed);
  if (minus_leaves) unset_key(s, '-');
  return answer;
}

// The family number in three positions.
std::string family_number(const Session& s) { return xb::transform(s.MNUMERO, "999"); }

// The class a return is prepared and marked with: "S" simplified, "O" for
// everything else (a return never activated has none).
std::string return_class(const xb::WorkArea& a) { return a.text("TIPDECLAR") == "S" ? "S" : "O"; }

// Class and state of the current record of the family table on `row`.
void class_and_state(Session& s, int row) {
  const xb::WorkArea& a = s.areas.current();
  const std::string c = a.text("TIPDECLAR");
  if (c == "O") screen(s).say(row, kClassCol, "ORDINARIA   ");
  if (c == "S") screen(s).say(row, kClassCol, "SIMPLIFICADA");
  screen(s).say(row, kStateCol, a.text("RENIMPRES").starts_with('+') ? "IMPRESA  " : "PENDIENTE");
}

// What was prepared: the digit of each declaration written and its class.
struct Prepared {
  char digit;
  std::string clase;
};

// The declarations of the family, prepared one after the other; those written.
std::vector<Prepared> prepare(Session& s, bool joint, const std::string& members) {
  std::vector<Prepared> written;
  display::ColumnArrays cols;
  PrepRun run{.MCANTIDAD = joint ? 1 : static_cast<int>(members.size()), .MCANTIDEC = 0, .M_COPIA = " "};
  const std::string declarations = joint ? std::string("0") : members;
  for (const char digit : declarations) {
    std::string clase, name;
    xb::WorkArea& family = family_record(s);
    if (joint) {
      clase = return_class(family);
      name = "RENTA : " + family_number(s) + "/ 0.- CONJUNTA : " + s.MNOMBRE;
    } else {
      if (!find_person(s, digit - '0')) {
        show_message(s, msg::missing_declarant(digit));
        ++run.MCANTIDEC;
        continue;
      }
      clase = return_class(s.areas.current());
      name = "RENTA : " + family_number(s) + "/ " + digit + ".- " + s.areas.current().text("DECLANOM");
    }
    const std::string vis = joint ? s.MMENUDECLA : std::string(1, digit);
    Declaration d(s, cols, std::string(1, digit), vis);
    d.MCLASE = clase;
    d.MMENUVAL = members;
    d.MNOMBREVIS = name;
    const Written result = IMPRCONT(d, run);
    ++run.MCANTIDEC;
    if (result == Written::kYes) written.push_back({digit, clase});
    if (result == Written::kAbandoned) break;
  }
  family_record(s);
  return written;
}

// The marking question; the written declarations' records (digit 0: the family
// record) take `value(answer, record)` in `field`.
template <class Value>
void mark(Session& s, const std::vector<Prepared>& written, std::string_view field, Value value) {
  clear_message_line(s);
  ring_bell(s);
  screen(s).say(23, 4, kMarkQuestion);
  screen(s).say(23, 53, kMarkAnswers);
  const std::string answer = one_key(s, 23, 54, "+-", false);
  for (const Prepared& p : written) {
    family_record(s);
    if (p.digit != '0' && !find_person(s, p.digit - '0')) continue;
    RECLOCK(s, 0);
    xb::WorkArea& a = s.areas.current();
    a.set_text(field, value(answer == "+", p));
    a.flush();
  }
  family_record(s);
}

// The wealth-tax returns of the members, prepared one after the other; those written.
std::vector<Prepared> prepare_wealth(Session& s, const std::string& members) {
  std::vector<Prepared> written;
  display::ColumnArrays cols;
  // The list of prepared files is opened for each declarant and never emptied here.
  const PrepRun run{.MCANTIDAD = 9999, .MCANTIDEC = 0, .M_COPIA = " "};
  for (const char digit : members) {
    family_record(s);
    if (!find_person(s, digit - '0')) {
      show_message(s, msg::missing_declarant(digit));
      continue;
    }
    Declaration d(s, cols, std::string(1, digit), std::string(1, digit));
    d.MMENUVAL = members;
    d.MNOMBREVIS = "PATRIMONIO : " + family_number(s) + "/ " + digit + ".- " + s.areas.current().text("DECLANOM");
    const Written result = prepare_wealth_file(d, run);
    clear_message_line(s);
    screen(s).say(23, 4, kWealthPreparing);
    if (result == Written::kYes) written.push_back({digit, ""});
    if (result == Written::kAbandoned) break;
  }
  family_record(s);
  return written;
}

}  // namespace

void IMPDIRRE(Session& s) {
  s.MCLADEC = "O";
  s.MOBLDEC = "-";
  const std::string members = filing_members(s.MMENUDECLA);
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kIncomeTitle);
  screen(s).say(5, kClassCol, kClassHeading);
  screen(s).say(23, 4, kCalculating);
  xb::WorkArea& family = family_record(s);
  s.MDECLAEXT = family.text("DECLAEXT");
  const bool joint = family.text("ELEDECLAR") == "C";
  if (joint) {
    // The joint return would be written without the member whose record is
    // missing: it is neither prepared nor marked, and the screen keeps the
    // family's line.
    if (const std::string missing = missing_members(s, members); !missing.empty()) {
      show_family_line(s);
      show_message(s, msg::joint_not_prepared(missing.front()));
      clear_message_line(s);
      return;
    }
    screen(s).say(1, 4, "Declarante : " + family_number(s) + "/0.- CONJUNTA : " + s.MNOMBRE);
    class_and_state(s, 7);
  } else {
    screen(s).say(5, 6, "DECLARANTE");
    int row = 6;
    for (const char digit : members) {
      ++row;
      family_record(s);
      if (!find_person(s, digit - '0')) continue;
      screen(s).say(row, 2, std::string(1, digit) + ".- " + s.areas.current().text("DECLANOM"));
      class_and_state(s, row);
    }
    family_record(s);
  }

  clear_message_line(s);
  ring_bell(s);
  screen(s).say(23, 4, kPrepare);
  const std::string answer = one_key(s, 23, 19, "+-", true);
  clear_message_line(s);
  screen(s).say(23, 4, kCalculating);
  s.MOPCION = "6";
  const std::vector<Prepared> written = answer == "+" ? prepare(s, joint, members) : std::vector<Prepared>{};
  mark(s, written, "RENIMPRES", [&s](bool printed, const Prepared& p) {
    return printed ? (s.MMEMHACI == "+" ? "+" + p.clase : std::string("+ ")) : std::string("  ");
  });
  clear_message_line(s);
}

void IMPDIRPA(Session& s) {
  s.MOBLDEC = "-";
  const std::string members = filing_members(s.MMENUDECLA);
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kWealthTitle);
  screen(s).say(5, 6, "DECLARANTE");
  screen(s).say(5, kClassCol, kWealthHeading);
  screen(s).say(23, 4, kCalculating);
  s.MDECLAEXT = family_record(s).text("DECLAEXT");
  int row = 6;
  for (const char digit : members) {
    ++row;
    family_record(s);
    if (!find_person(s, digit - '0')) continue;
    const xb::WorkArea& a = s.areas.current();
    screen(s).say(row, 2, std::string(1, digit) + ".- " + a.text("DECLANOM"));
    screen(s).say(row, kDutyCol, a.text("PATOBLIG") == "+" ? "SI" : "NO");
    screen(s).say(row, kStateCol, a.text("PATIMPRES").starts_with('+') ? "IMPRESA  " : "PENDIENTE");
  }
  family_record(s);

  clear_message_line(s);
  ring_bell(s);
  screen(s).say(23, 4, xb::rtrim(kPrepare));
  const std::string answer = one_key(s, 23, 19, "+-", true);
  clear_message_line(s);
  screen(s).say(23, 4, kCalculating);
  s.MOPCION = "4";
  const std::vector<Prepared> written = answer == "+" ? prepare_wealth(s, members) : std::vector<Prepared>{};
  mark(s, written, "PATIMPRES", [&s](bool printed, const Prepared&) { return wealth_printed_state(s, printed); });
  clear_message_line(s);
}

void IMPRDIRE(Session& s) {
  for (;;) {
    screen(s).restore(s.MPANTAMENU);
    F_CENTRA(s, 3, 1, 78, kChoiceTitle);
    show_family_line(s);
    clear_message_line(s);
    ring_bell(s);
    screen(s).say(23, 4, std::string(kChoicePrompt) + std::string(kChoiceReturns));
    const std::string answer = one_key(s, 23, 19, kChoiceAnswers, true);
    if (answer.starts_with('-')) break;
    if (answer == "1") {
      if (family_record(s).text("ELEDECLAR") == " ") {
        show_message(s, kIncomePending);
        break;
      }
      IMPDIRRE(s);
    } else {
      if (family_record(s).text("PATIMPRES") == "  ") {
        show_message(s, kWealthPending);
        break;
      }
      IMPDIRPA(s);
    }
  }
  family_record(s);
}

}  // namespace app::efile
