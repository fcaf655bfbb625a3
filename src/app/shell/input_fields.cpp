// The input-field functions and the shared hot keys: the hint on row 23 with
// the keys it offers bound as the field is entered and unbound as it is left,
// the skip and menu answers that end a read, and the date fields of documents
// read with the years nearest today.
#include "app/shell/input_fields.hpp"

#include <initializer_list>
#include <utility>

#include "app/shell/calculator.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

// The Session is captured by reference, so a binding must not outlive it. The variable name the
// console passes is dropped.
void set_key(Session& s, int key, KeyHandler handler) {
  s.console.bind(key, [&s, handler](const std::string&) { handler(s); });
}

void set_key(Session& s, int key, VarKeyHandler handler) {
  s.console.bind(key, [&s, handler](const std::string& readvar) { handler(s, "", 0, readvar); });
}

void unset_key(Session& s, int key) { s.console.unbind(key); }

void bind_keys(Session& s, std::span<const int> keys, KeyHandler handler) {
  for (int key : keys) set_key(s, key, handler);
}

void unset_keys(Session& s, std::span<const int> keys) {
  for (int key : keys) unset_key(s, key);
}

// F_SETMENU rings the bell for PgDn and PgUp and returns without ending the read. While held,
// these keys neither page nor leave the row.
void hold_page_keys(Session& s, bool hold) {
  for (int key : {con::key::kPgDn, con::key::kPgUp}) {
    if (hold) {
      set_key(s, key, F_SETMENU);
    } else {
      unset_key(s, key);
    }
  }
}

bool F_GET(Session& s, int row, int col, con::VarRef var, std::string picture, con::Check when,
           con::Check valid) {
  s.editor.get(row, col, std::move(var), std::move(picture), std::move(when), std::move(valid));
  return true;
}

// The prefix is joined to `text` with no blank between, so the caller's text brings its own
// leading space, as in " (Apellidos y Nombre)".
std::string hint_line(int mode, std::string_view text) {
  switch (mode) {
    case 1:
      return std::string(text);
    case 2:
      return "En blanco no hay. [.] Salto" + std::string(text);
    case 3:
      return "Dato obligatorio" + std::string(text);
    case 4:
      return "(+) Calculadora" + std::string(text);
    case 5:
      return std::string("[ ] Borra Línea /[+] Avanza /[-] Retrocede /[.] Acaba Pantalla"_cp850) + std::string(text);
    default:
      return {};
  }
}

xb::TwoDigitYears document_years(const Session& s) { return xb::TwoDigitYears::nearest_to(s.today); }

xb::Date document_date(const Session& s, std::string_view text) {
  return xb::ctod(text, xb::DateStyle::kDdMmYy, document_years(s));
}

// The empty picture leaves the editor its own date picture, and the years-nearest-today rule
// travels with the field.
void get_document_date(Session& s, int row, int col, con::VarRef var, con::Check when, con::Check valid) {
  s.editor.get(con::Field{row, col, std::move(var), {}, std::move(when), std::move(valid), document_years(s)});
}

bool F_WHEN(Session& s, int mode, std::string_view text) {
  con::Screen& screen = s.console.screen();
  clear_message_line(s);
  screen.set_cursor(kPromptRow, 1);
  // Only modes 1 and 3 consult this. Mode 2 binds "." whatever the text says.
  const bool salto = xb::contains("[.] Salto", text);
  switch (mode) {
    case 1:
    case 3:
      if (salto) set_key(s, '.', F_SALTO);
      break;
    case 2:
      set_key(s, '.', F_SALTO);
      break;
    case 4:
      set_key(s, '+', F_CALCULA);
      break;
    case 5:
      break;
    // Any other mode, 0 included, stops after clearing row 23, so no hint is written.
    default:
      return true;
  }
  screen.say(kPromptRow, kPromptCol, hint_line(mode, text));
  return true;
}

// Each marker is checked on its own, so "[.] [+]" releases both keys. A key the text does not
// mention stays bound.
bool F_NADA(Session& s, std::string_view text) {
  if (xb::contains("[.]", text)) unset_key(s, '.');
  if (xb::contains("[+]", text)) unset_key(s, '+');
  if (xb::contains("[-]", text)) unset_key(s, '-');
  return true;
}

bool F_NULO(Session& s, const xb::Value& value, int top, int left, int bottom, int right) {
  // "." is released whatever the value. Only an empty value blanks the rectangle and ends the
  // read.
  unset_key(s, '.');
  if (value.empty()) {
    s.console.screen().clear_area(top, left, bottom, right);
    s.editor.end_read();
  }
  return true;
}

bool F_SALTO(Session& s) {
  unset_key(s, '.');
  s.editor.end_read();
  s.M_SALTO = "+";
  return true;
}

bool F_SETMENU(Session& s, std::string_view /*procedure*/, long /*line*/, std::string_view readvar) {
  const int k = s.console.last_key();
  // The page keys are answered before the table is consulted: the bell rings and the read
  // continues.
  if (k == con::key::kPgDn || k == con::key::kPgUp) {
    ring_bell(s);
    return true;
  }
  struct Answer {
    int key;
    long number;
    const char* text;
  };
  static constexpr Answer kAnswers[] = {
      {'+', 999, "+"}, {'-', -1, "-"}, {con::key::kEnd, -1, "-"}, {'.', 0, "."}, {con::key::kIns, 9999, "I"},
  };
  const Answer* answer = nullptr;
  for (const Answer& a : kAnswers)
    if (a.key == k) answer = &a;
  // A key outside the table stores nothing and leaves the read going.
  if (answer == nullptr) return true;
  const con::Field* field = s.editor.active_field();
  // A value is stored only when the active field is the one named by readvar; either way the read
  // ends below. Example: "-" stores -1 in a numeric field and "-" in a text field.
  if (field != nullptr && field->var.name() == readvar) {
    try {
      if (field->var.get().is_number()) {
        field->var.set(xb::Value(answer->number));
      } else {
        field->var.set(xb::Value(answer->text));
      }
    } catch (const xb::ValueError&) {
      // A date variable of fixed type cannot hold the text form: it keeps its value.
    }
  }
  s.editor.end_read();
  return true;
}

bool F_ESCAPE(Session& s) {
  s.MPASA = "+";
  s.editor.end_read();
  // Releases every key the calculator and the prompts may have bound, Esc included.
  for (int k : {int{'+'}, int{'-'}, int{'.'}, con::key::kPgDn, con::key::kPgUp, con::key::kHome, con::key::kEnd,
                con::key::kIns, con::key::kDel, con::key::kUp, con::key::kDown, con::key::kRight, con::key::kLeft,
                con::key::kEsc})
    unset_key(s, k);
  s.MOPCION = "-";
  return true;
}

bool F_ESCAREN(Session& s) {
  s.MPASA = "+";
  s.editor.end_read();
  return true;
}

bool F_SETVALID(Session& s) {
  // The operator key is kept in M_ULTIMA_T, then the read ends without the field's exit check.
  s.M_ULTIMA_T = s.console.last_key();
  s.editor.end_read();
  return true;
}

bool F_SETKEY(Session& s) {
  s.M_ULTIMA_T = s.console.last_key();
  // Unlike F_SETVALID, this does not end the read. The queued Enter makes the field accept its
  // value and run its exit check.
  s.console.keyboard({con::key::kEnter});
  return true;
}

}  // namespace app
