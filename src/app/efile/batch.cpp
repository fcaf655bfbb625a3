// The batch run shared by both print menus: the menu over a BatchForm, the run
// lock and the clearing of a dead run's marks, the count that marks each family
// at once (the marks kept in a guard that clears them on every way out), the
// preparation pass over the marked families and the marking of those written.
#include "app/efile/batch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/display/item_loaders.hpp"
#include "app/efile/income_file.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::efile {

namespace {

using namespace xb::cp850::literals;

constexpr int kOptionCol = 17;
constexpr std::array<MenuLine, 8> kMenuLines{{
    {5, "[1] Cuadernillos C.H.H. \"Castellana\"          Desactivada"},
    {7, "[2] Continua Ordinaria Mod. D-100             Desactivada"},
    {9, "[3]    \"         \"     Mod. \"Conti-snap\"      Desactivada"},
    {11, "[4]    \"     Simplificada Mod. D-101          Desactivada"},
    {13, "[5]    \"          \"       Mod. \"Conti-snap\"   Desactivada"},
    {15, "[6] Preparar Declaraciones para Internet"},
    {17, "[7] Preparar Impresión Papel Blanco           Desactivada"_cp850},
    {19, "[8] Impresión en Papel Blanco                 Desactivada"_cp850},
}};

constexpr std::string_view kLimits = "Límites de la impresión"_cp850;
constexpr std::string_view kFromAll = "DESDE EL NUMERO INICIAL";
constexpr std::string_view kFromNone = "LIMITE INFERIOR";
constexpr std::string_view kToAll = "HASTA EL NUMERO FINAL";
constexpr std::string_view kToNone = "LIMITE SUPERIOR";
constexpr std::string_view kBadLimits = "¡ LIMITES NO VALIDOS !"_cp850;
constexpr std::string_view kCounting = "Contando Cantidad entre límites . . ."_cp850;
constexpr std::string_view kCountLine = "Cantidad para imprimir entre límites : "_cp850;
constexpr std::string_view kQuantity = "Cantidad a Imprimir     : ";
constexpr std::string_view kErase = "Borrar las anteriores   :      [+] Si";
constexpr std::string_view kPrintQuestion =
    "¿ IMPRIMIR ?  [ ]  [+] Revisar / [-] Salir  PREPARE : FICHEROS INTERNET"_cp850;
constexpr std::string_view kMarkQuestion = "¿ MARCAR COMO IMPRESAS LAS DECLARACIONES PROCESADAS ?"_cp850;
constexpr std::string_view kMarkKeys = "[ ] [+] Sí / [-] No"_cp850;

constexpr int kFieldCol = 37;
constexpr int kNoteCol = 41;

con::Screen& screen(Session& s) { return s.console.screen(); }

xb::WorkArea& lista(Session& s) {
  s.areas.select(kAreaLista);
  return s.areas.current();
}

// Sets the character `at` of CARACTER, keeping the other.
void set_mark(xb::WorkArea& a, std::size_t at, char mark) {
  std::string caracter = a.text("CARACTER");
  caracter.resize(2, ' ');
  caracter[at] = mark;
  a.set_text("CARACTER", caracter);
}

bool has_mark(const std::string& caracter, const BatchForm& form) {
  return caracter.size() > form.mark_at && caracter[form.mark_at] == form.mark;
}

// ---- The family table as the run sees it ----------------------------------------

BatchRecord read_record(const xb::WorkArea& a, const BatchForm& form) {
  BatchRecord r;
  r.recno = a.recno();
  r.digit = static_cast<char>('0' + a.number("DECLANUM").to_int());
  r.printed = a.text(std::string(form.printed_field));
  r.tipdeclar = a.text("TIPDECLAR");
  r.declanom = a.text("DECLANOM");
  return r;
}

// The family record under the area and its members, the person records it
// names (the area is left past them).
BatchFamily read_family(xb::WorkArea& a, const BatchForm& form) {
  BatchFamily f;
  f.number = static_cast<long>(a.number("RENTANUM").to_int());
  f.head = read_record(a, form);
  f.eledeclar = a.text("ELEDECLAR");
  f.caracter = a.text("CARACTER");
  f.declaext = a.text("DECLAEXT");
  f.named = named_members(a);
  for (a.skip(); !a.eof() && a.number("RENTANUM").to_int() == f.number; a.skip()) {
    const long declanum = static_cast<long>(a.number("DECLANUM").to_int());
    if (names_member(f.named, declanum)) f.members.push_back(read_record(a, form));
  }
  return f;
}

// Every family of the range [lo, hi], in family order.
std::vector<BatchFamily> families_between(Session& s, const BatchForm& form, long lo, long hi) {
  xb::WorkArea& a = lista(s);
  std::vector<BatchFamily> out;
  a.go_top();
  while (!a.eof()) {
    const long number = static_cast<long>(a.number("RENTANUM").to_int());
    if (number > hi) break;
    if (number < lo || a.number("DECLANUM").to_int() != 0) {
      a.skip();
      continue;
    }
    out.push_back(read_family(a, form));
  }
  return out;
}

// The family as stored now, from its family record.
BatchFamily reread(Session& s, const BatchForm& form, std::uint32_t recno) {
  xb::WorkArea& a = lista(s);
  a.go_to(recno);
  return read_family(a, form);
}

// ---- The marks of the run ---------------------------------------------------------

// The families this run marked; cleared on every way out.
class RunMarks {
 public:
  RunMarks(Session& s, const BatchForm& form) : s_(s), form_(form) {}
  RunMarks(const RunMarks&) = delete;
  RunMarks& operator=(const RunMarks&) = delete;
  ~RunMarks() {
    try {
      clear();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a mark left is cleared by the next run
    }
  }

  // Tries the family's lock once; marks it unless the lock fails or the family
  // is reserved. True when marked.
  bool mark(std::uint32_t recno) {
    xb::WorkArea& a = lista(s_);
    a.go_to(recno);
    if (!a.lock_record()) return false;
    if (a.text("CARACTER").starts_with('R')) {
      a.unlock_record();
      return false;
    }
    set_mark(a, form_.mark_at, form_.mark);
    a.flush();
    a.unlock_record();
    recnos_.push_back(recno);
    return true;
  }

  void clear() {
    while (!recnos_.empty()) {
      xb::WorkArea& a = lista(s_);
      a.go_to(recnos_.back());
      if (!a.lock_record()) RECLOCK(s_, 0);
      if (has_mark(a.text("CARACTER"), form_)) {
        set_mark(a, form_.mark_at, ' ');
        a.flush();
      }
      a.unlock_record();
      recnos_.pop_back();
    }
  }

  const std::vector<std::uint32_t>& families() const { return recnos_; }

 private:
  Session& s_;
  const BatchForm& form_;
  std::vector<std::uint32_t> recnos_;
};

// With the run lock held no other run of the form is live: every mark of the
// form in the family table was left by a run that ended without clearing it.
void clear_stale_marks(Session& s, const BatchForm& form) {
  xb::WorkArea& a = lista(s);
  std::vector<std::uint32_t> stale;
  for (a.go_top(); !a.eof(); a.skip())
    if (a.number("DECLANUM").to_int() == 0 && has_mark(a.text("CARACTER"), form)) stale.push_back(a.recno());
  for (const std::uint32_t recno : stale) {
    a.go_to(recno);
    RECLOCK(s, 0);
    set_mark(a, form.mark_at, ' ');
    a.flush();
    a.unlock_record();
  }
}

// ---- The questions ----------------------------------------------------------------------


void ask_limits(Session& s, const BatchForm& form, xb::Decimal& lo, xb::Decimal& hi) {
  for (;;) {
    clear_message_line(s);
    screen(s).say(23, 4, kLimits);
    screen(s).say(10, 10, form.from_caption);
    screen(s).say(11, 10, form.to_caption);
    s.editor.get(10, kFieldCol, con::var("MRENTAINI", lo), "999", {}, [&s, &lo] {
      show_limit_note(s, 10, kNoteCol, lo, 0, kFromAll, kFromNone);
      return true;
    });
    s.editor.get(11, kFieldCol, con::var("MRENTAFIN", hi), "999", {}, [&s, &hi] {
      show_limit_note(s, 11, kNoteCol, hi, 999, kToAll, kToNone);
      return true;
    });
    s.editor.read();
    show_limit_note(s, 10, kNoteCol, lo, 0, kFromAll, kFromNone);
    if (lo > hi) {
      ring_bell(s);
      screen(s).say(12, 10, kBadLimits);
      continue;
    }
    screen(s).clear_area(12, 1, 12, 78);
    show_limit_note(s, 11, kNoteCol, hi, 999, kToAll, kToNone);
    return;
  }
}

// A one-key answer at row 23, column `col`, among `allowed`.
std::string one_key(Session& s, int col, std::string_view allowed) { return read_one_key(s, 23, col, " ", allowed); }

// ---- The run -----------------------------------------------------------------------------

// The program-wide family variables, put back after the preparation pass.
struct FamilyVariables {
  Session& s;
  ~FamilyVariables() {
    s.MNUMERO = 0;
    s.MREGISLIS = 0;
    s.MMENUDECLA = " ";
    s.MDECLAEXT = " ";
  }
};

// The first `quantity` declarations of the marked families in order, each
// family as stored when its turn comes, handed to `visit` (family, record)
// until it answers false.
template <class Visit>
void each_declaration(Session& s, const BatchForm& form, const RunMarks& marks, int quantity, Visit visit) {
  int taken = 0;
  for (const std::uint32_t recno : marks.families()) {
    if (taken >= quantity) return;
    const BatchFamily f = reread(s, form, recno);
    for (const BatchRecord& r : form.declarations(f)) {
      if (taken >= quantity) return;
      ++taken;
      if (!visit(f, r)) return;
    }
  }
}

// The files the first `quantity` declarations of the marked families are
// written to.
std::vector<std::string> run_files(Session& s, const BatchForm& form, const RunMarks& marks, int quantity) {
  std::vector<std::string> files;
  each_declaration(s, form, marks, quantity, [&](const BatchFamily& f, const BatchRecord& r) {
    files.push_back(prepared_file(form.file_form(), static_cast<int>(f.number), r.digit));
    return true;
  });
  return files;
}

// Prepares the first `quantity` declarations of the marked families; the
// records whose file was written.
std::vector<std::uint32_t> prepare(Session& s, const BatchForm& form, const RunMarks& marks, int quantity,
                                   const std::string& copia) {
  std::vector<std::uint32_t> written;
  PrepRun run{.MCANTIDAD = quantity, .MCANTIDEC = 0, .M_COPIA = copia};
  // The earlier files erased are those the run does not write anew.
  if (copia == "+") run.files = run_files(s, form, marks, quantity);
  FamilyVariables restore{s};
  each_declaration(s, form, marks, quantity, [&](const BatchFamily& f, const BatchRecord& r) {
    s.MNUMERO = f.number;
    s.MREGISLIS = static_cast<long>(f.head.recno);
    s.MMENUDECLA = person_list(f);
    s.MDECLAEXT = f.declaext;
    const Written result = form.prepare(s, f, r, run);
    if (result == Written::kAbandoned) return false;
    ++run.MCANTIDEC;
    if (result == Written::kYes) written.push_back(r.recno);
    return true;
  });
  return written;
}

// "¿ MARCAR COMO IMPRESAS ...": the printed state of each declaration written.
void mark_printed(Session& s, const BatchForm& form, const std::vector<std::uint32_t>& written) {
  clear_message_line(s);
  ring_bell(s);
  screen(s).say(23, 4, kMarkQuestion);
  screen(s).say(23, 58, kMarkKeys);
  const std::string answer = one_key(s, 59, "+-");
  const std::string state = form.printed_state(s, answer == "+");
  xb::WorkArea& a = lista(s);
  for (const std::uint32_t recno : written) {
    a.go_to(recno);
    RECLOCK(s, 0);
    a.set_text(std::string(form.printed_field), state);
    a.flush();
    a.unlock_record();
  }
}

void run_batch(Session& s, const BatchForm& form) {
  xb::Decimal lo = 0;
  xb::Decimal hi = 999;
  RunMarks marks(s, form);
  for (;;) {
    ask_limits(s, form, lo, hi);
    clear_message_line(s);
    screen(s).say(23, 4, kCounting);
    marks.clear();
    int count = 0;
    for (const BatchFamily& f :
         families_between(s, form, static_cast<long>(lo.to_int()), static_cast<long>(hi.to_int()))) {
      if (f.caracter.starts_with('R')) continue;
      if (form.passed_over != nullptr) {
        if (const std::string why = form.passed_over(f); !why.empty()) {
          show_message(s, why);
          clear_message_line(s);
          screen(s).say(23, 4, kCounting);
        }
      }
      const std::size_t n = form.declarations(f).size();
      if (n == 0) continue;
      if (marks.mark(f.head.recno)) count += static_cast<int>(n);
    }
    if (count == 0) {
      ring_bell(s);
      clear_message_line(s);
      screen(s).say(23, 4, form.nothing_in_range);
      s.console.wait_key();
      return;
    }

    clear_message_line(s);
    screen(s).say(23, 4, std::string(kCountLine) + xb::transform(xb::Decimal(count), "999"));
    ring_bell(s);
    xb::Decimal quantity = count;
    screen(s).say(14, 10, kQuantity);
    s.editor.get(14, kFieldCol, con::var("MCANTIDAD", quantity), "999", {}, [&s, &quantity, count] {
      if (quantity >= 0 && quantity <= count) return true;
      ring_bell(s);
      return false;
    });
    s.editor.read();

    std::string copia = " ";
    screen(s).say(form.erase_row, 10, kErase);
    s.editor.get(form.erase_row, kFieldCol, con::var("M_COPIA", copia), "#", {},
                 [&s, &copia] { return one_key_check(s, copia, " +", " "); });
    s.editor.read();

    clear_message_line(s);
    ring_bell(s);
    screen(s).say(23, 4, kPrintQuestion);
    const std::string answer = one_key(s, 19, " +-");
    if (answer == "+") {
      marks.clear();
      continue;
    }
    if (quantity.is_zero()) return;
    std::vector<std::uint32_t> written;
    if (answer == " ") written = prepare(s, form, marks, static_cast<int>(quantity.to_int()), copia);
    mark_printed(s, form, written);
    return;
  }
}

// ---- Form 100 ------------------------------------------------------------------------------

bool income_qualifies(const BatchRecord& r) {
  return !r.printed.starts_with('+') && (r.tipdeclar == "O" || r.tipdeclar == "S");
}

// The family's income declarations still to prepare: a joint return is the
// family record alone (nothing when it does not qualify, or lacks a person's
// record); otherwise each qualifying member of an individual or separate family.
std::vector<BatchRecord> income_declarations(const BatchFamily& f) {
  std::vector<BatchRecord> out;
  if (f.eledeclar == "C") {
    if (income_qualifies(f.head) && missing_person(f) == '\0') out.push_back(f.head);
  } else if (f.eledeclar == "I" || f.eledeclar == "S") {
    for (const BatchRecord& m : f.members)
      if (income_qualifies(m)) out.push_back(m);
  }
  return out;
}

// A joint return still to prepare whose family record names a person without
// a record in the family: it would be written without that person.
std::string income_passed_over(const BatchFamily& f) {
  if (f.eledeclar != "C" || !income_qualifies(f.head)) return {};
  const char missing = missing_person(f);
  return missing == '\0' ? std::string() : msg::joint_not_prepared(missing);
}

Written prepare_income(Session& s, const BatchFamily& f, const BatchRecord& r, const PrepRun& run) {
  s.MOPCION = "6";
  display::ColumnArrays cols;
  const std::string persons = person_list(f);
  const std::string digit(1, r.digit);
  Declaration d(s, cols, digit, r.digit == '0' ? persons : digit);
  d.MCLASE = r.tipdeclar;
  d.MMENUVAL = persons.starts_with('0') ? persons.substr(1) : persons;
  d.MNOMBREVIS = declaration_name(f, r);
  return IMPRCONT(d, run);
}

// The file is always written as an ordinary return: "+O" keeps that class.
std::string income_printed_state(const Session& s, bool printed) {
  if (!printed) return "- ";
  return s.MMEMHACI == "+" ? "+O" : "+ ";
}

constexpr BatchForm kIncomeForm{
    .menu_title = " 2.- IMPRIMIR DECLARACIONES DE RENTA ",
    .menu_lines = kMenuLines,
    .option_keys = "6-",
    .run_title = " 2.6.- PREPARAR DECLARACIONES PARA INTERNET ",
    .lock = MenuLock::kIncomeBatch,
    .from_caption = "Desde la Renta Número   : "_cp850,
    .to_caption = "Hasta \"    \"     \"      : ",
    .nothing_in_range = "¡ NO HAY RENTAS ENTRE LOS LIMITES ! "_cp850,
    .erase_row = 18,
    .printed_field = "RENIMPRES",
    .mark_at = 0,
    .mark = 'I',
    .declarations = income_declarations,
    .prepare = prepare_income,
    .file_form = income_form,
    .printed_state = income_printed_state,
    .passed_over = income_passed_over,
};

}  // namespace

std::string person_list(const BatchFamily& f) {
  bool spouse = false;
  std::string children;
  for (const BatchRecord& m : f.members) {
    if (m.digit == '2') spouse = true;
    if (m.digit > '2') children += m.digit;
  }
  return (spouse ? "012" : "1") + children;
}

char missing_person(const BatchFamily& f) {
  for (const char digit : f.named)
    if (std::ranges::none_of(f.members, [digit](const BatchRecord& m) { return m.digit == digit; })) return digit;
  return '\0';
}

std::string declaration_name(const BatchFamily& f, const BatchRecord& r) {
  return xb::transform(xb::Decimal(f.number), "999") + "/" + std::string(1, r.digit) + ".- " + r.declanom;
}

void run_print_menu(Session& s, const BatchForm& form) {
  for (;;) {
    UNLOCK_ALL(s);
    s.MMENSAJE.clear();
    draw_menu(s, form.menu_title, form.menu_lines, kOptionCol);
    if (!F_OPCION(s, form.option_keys)) return;
    screen(s).restore(s.MPANTAMENU);
    F_CENTRA(s, 3, 1, 78, form.run_title);
    if (!enter_locked_menu(s, form.lock)) continue;
    clear_stale_marks(s, form);
    run_batch(s, form);
    lista(s);
  }
}

void ENTRAIMP(Session& s) { run_print_menu(s, kIncomeForm); }

}  // namespace app::efile
