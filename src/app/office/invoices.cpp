// The invoice entry: after a family's returns are finished, one invoice per
// member (or the couple's joint record) of up to three lines, each a concept
// with two marks (IVA, IRPF retention) and an amount, and the payable-at text.
// A new invoice is numbered on saving (the next number after the office's last
// one) or only prepared (number 0) for the automatic numbering. A table of nine
// standard concepts, records 1 to 9 of RENTEXTO, fills a line by its digit and
// is edited from here.
//
// The invoice counter (the number and date of the last invoice issued) is read
// from the settings file when the entry starts; a new numbered invoice gets its
// number while the settings file is held locked, after the number has been
// checked against the file's counter once more, and the counter is saved under
// the same lock before the invoice's lines are written, so that two stations
// invoicing at the same time never give the same number, nor does a station
// stopped half-way through a save. Stored lines that take another number or
// date are written under the invoice's mark (shell/invoice_mark.hpp), which
// carries the save's writes to the lines, so that a station stopped between two
// of them leaves the next start to make the rest: an invoice never stays under
// two numbers, nor gets back a line the save deleted.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/office/office.hpp"
#include "app/register/declarant_chooser.hpp"
#include "app/shell/calculator.hpp"
#include "app/shell/captions.hpp"
#include "app/shell/error_policy.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/invoice_mark.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {

using namespace xb::cp850::literals;

namespace {

constexpr int kItemsByPerson = 1;
constexpr int kItemsByClass = 3;  // str(RENTANUM,3)+str(DECLANUM,1)+CLAVE
constexpr int kLines = 3;
constexpr int kConcepts = 9;
constexpr int kConceptWidth = 30;

constexpr std::string_view kPage = "fa";
constexpr std::string_view kAmountPicture = "99,999,999.99";
constexpr std::string_view kWideAmountPicture = "999999,999.99";
constexpr std::string_view kNumberPicture = "9,999";

constexpr std::string_view kAlta = "ALTA";
constexpr std::string_view kModificacion = "MODIFICACION";
constexpr std::string_view kSoloPreparar = "SOLO PREPARAR";
constexpr std::string_view kHintNumber = "(0) Sólo Preparar / (-) Salir "_cp850;
constexpr std::string_view kAltaAnterior = "¡ ALTA ANTERIOR : "_cp850;
constexpr std::string_view kMovement = "Movimiento Pantalla : [Flechas Arr./Aba.]";
constexpr std::string_view kHintConcept = "Blanco borra. Tabla: [1-9] Asignar /[.] Mostrar /[+] Modificar /[-] Salir";
constexpr std::string_view kHintIva = "I.V.A. ";
constexpr std::string_view kHintRetention = "Ret.IRPF ";
constexpr std::string_view kHintMark = " : [+] Sujeto / [-] No sujeto";
constexpr std::string_view kHintAmount = "Importe a Facturar  / [+] Calculadora";
constexpr std::string_view kGuardando = "GUARDANDO . . . ";

constexpr std::string_view kTableTitle = " TABLA DE CONCEPTOS ";
constexpr std::string_view kEditTitle = " MODIFICACION DE CONCEPTOS ";
constexpr std::string_view kHintEditConcept = "[Flechas Arr./Aba.] / [-] Salir";
constexpr std::string_view kHintEditMark = ": [+] Sujeto /[-] No sujeto";
constexpr std::string_view kHintEditAmount = "Importe a Facturar";
constexpr std::string_view kEditConfirm = "¿CORRECTO?  [ ]  [+] Revisar / [-] Desechar"_cp850;

// Where the fields stand.
constexpr int kNumberRow = 6, kNumberCol = 19, kDateCol = 34, kStateCol = 49;
constexpr int kPayableRow = 8, kPayableCol = 19;
constexpr int kConceptCol = 2, kIvaCol = 53, kRetentionCol = 60, kAmountCol = 65;
constexpr int kIvaRow = 17, kRetentionRow = 18, kTotalRow = 19, kRateCol = 39, kBaseCol = 50;

// The keys of the concept field, and the wide amounts.
constexpr int kLineKeys[] = {'+', '-', '.', con::key::kUp, con::key::kDown};
constexpr int kEditKeys[] = {'-', con::key::kUp, con::key::kDown};
const xb::Decimal kWideFrom = xb::val("9999999.99");

// One entry of the concept table.
struct Concept {
  std::string text = std::string(kConceptWidth, ' ');
  std::string iva = " ";
  std::string retention = " ";
  xb::Decimal amount;
};

// The working state of the entry.
struct InvoiceWork {
  xb::Decimal MNUMEROFAC;  // the counter: the last number issued
  xb::Date MFECHAFAC;      // and its date
  xb::Decimal family;
  char member = '1';
  std::string MAMBITO;
  xb::Decimal MNUMFAC;
  xb::Date MFECFAC;
  std::string MALTA = "+";
  std::string MESTADO;
  std::string MBANCO;
  std::uint32_t MREGBAN = 0;
  std::array<std::uint32_t, kLines> A_REGI{};
  std::vector<std::string> A_VAR1 = std::vector<std::string>(kLines);
  std::vector<std::string> A_VAR2 = std::vector<std::string>(kLines);
  std::vector<std::string> A_VAR3 = std::vector<std::string>(kLines);
  std::vector<xb::Decimal> A_VALO = std::vector<xb::Decimal>(kLines);
  con::SavedArea row_image;  // the template's line row
  bool table_shown = false;  // the concept table's window is open
  bool leave = false;        // "-" in the number field
  int line = 1;              // the line being read
  int line_key = 0;          // the key that ended the concept field
  bool copied = false;       // the concept field copied a table entry
};

con::Screen& screen(Session& s) { return s.console.screen(); }

std::size_t at(int n) { return static_cast<std::size_t>(n - 1); }

std::string three_digits(const xb::Decimal& n) { return xb::str(n, 3); }

bool blank(std::string_view text) { return xb::rtrim(text).empty(); }

// The row that a key leaving a row of `last` rows leads to from row n: Up and
// Down move within the rows, "-" ends, any other key goes on to the next row
// and past the last one ends. 0 ends.
int next_row(int key, int n, int last) {
  if (key == '-') return 0;
  if (key == con::key::kDown) return n < last ? n + 1 : n;
  if (key == con::key::kUp) return n > 1 ? n - 1 : n;
  return n < last ? n + 1 : 0;
}

const std::string kSigns = "+-";

std::string amount_text(const xb::Decimal& v, bool wide_allowed) {
  return xb::transform(v, wide_allowed && v > kWideFrom ? kWideAmountPicture : kAmountPicture);
}

void restore_row(Session& s, const con::SavedArea& image, int row) {
  con::SavedArea copy = image;
  copy.top = row;
  copy.bottom = row;
  screen(s).restore(copy);
}

// ---- The concept table (records 1 to 9 of RENTEXTO) ----

Concept concept_of(std::string_view texto) {
  const std::string t = xb::padr(texto, 42);
  Concept c;
  c.text = t.substr(0, kConceptWidth);
  c.iva = t.substr(30, 1);
  c.retention = t.substr(31, 1);
  c.amount = xb::val(xb::alltrim(t.substr(32, 10)));
  return c;
}

// The nine entries, from record 1 in the table's key order.
std::vector<Concept> read_concepts(Session& s) {
  xb::WorkArea& a = s.areas.area(kAreaTexto);
  std::vector<Concept> entries;
  a.go_top();
  for (int k = 1; k <= kConcepts; ++k) {
    entries.push_back(a.eof() ? Concept{} : concept_of(a.text("TEXTO")));
    a.skip(1);
  }
  return entries;
}

// Entry `k` by its record number.
Concept concept_entry(Session& s, int k) {
  xb::WorkArea& a = s.areas.area(kAreaTexto);
  a.go_to(static_cast<std::uint32_t>(k));
  return a.eof() ? Concept{} : concept_of(a.text("TEXTO"));
}

std::string entry_line(int k, const Concept& c) {
  return std::to_string(k) + ":" + xb::padr(c.text, kConceptWidth) + " " + c.iva + " " + c.retention;
}

// "." in the concept field: the table beside the lines, left open until the
// field is left next.
void show_concept_table(Session& s, InvoiceWork& w) {
  const std::vector<Concept> entries = read_concepts(s);
  F_ABRECUAD(s, 7, 33, 22, 79, kTableTitle);
  for (int k = 1; k <= kConcepts; ++k) {
    const Concept& c = entries[at(k)];
    screen(s).say(9 + k, 34, entry_line(k, c));
    screen(s).say(9 + k, 70, xb::transform(c.amount, "99,999.99"));
  }
  w.table_shown = true;
}

void close_concept_table(Session& s, InvoiceWork& w) {
  if (!w.table_shown) return;
  F_CIERCUAD(s);
  w.table_shown = false;
}

void show_edit_hint(Session& s, std::string_view text) {
  screen(s).clear_area(23, 34, 23, 78);
  screen(s).say(23, 36, text);
}

// The table as its editor edits it.
struct ConceptTableWork {
  std::vector<Concept> entries;
};

// The concept field's entry: the moving keys bound.
void concept_entry_entered(Session& s, const ConceptTableWork&) {
  s.M_ULTIMA_T = 0;
  bind_keys(s, kEditKeys, F_SETKEY);
}

bool F_VALVAR1C(Session& s) {
  unset_keys(s, kEditKeys);
  if (s.M_ULTIMA_T != 0) s.editor.end_read();
  return true;
}

// A hint of the editor, on row 23 inside its window.
Hint edit_hint(std::string text) {
  Hint h = hint(0, std::move(text));
  h.show = show_edit_hint;
  h.col = 36;
  return h;
}

// A part of entry k of the editor.
template <class T>
Target<ConceptTableWork> entry_part(std::string name, T Concept::*m) {
  return {name, [name, m](ConceptTableWork& w, int k) { return con::var(name, w.entries[at(k)].*m); }};
}

// The fields of entry k, on row k + 11.
const Group<ConceptTableWork>& entry_fields() {
  using F = FieldSpec<ConceptTableWork>;
  static const Group<ConceptTableWork> g{
      {
          F{12, 36, entry_part("A_CONC", &Concept::text), std::string(kConceptWidth, '!'),
            edit_hint(std::string(kHintEditConcept)), {checked_by(F_VALVAR1C)}, {}, {}, concept_entry_entered},
          F{12, 67, entry_part("A_IVA", &Concept::iva), "#",
            edit_hint(std::string(kHintIva) + std::string(kHintEditMark)), {one_of(kSigns)}},
          F{12, 69, entry_part("A_RET", &Concept::retention), "#",
            edit_hint(std::string(kHintRetention) + std::string(kHintEditMark)), {one_of(kSigns)}},
          F{12, 71, entry_part("A_IMPO", &Concept::amount), "99999.99", edit_hint(std::string(kHintEditAmount))},
      },
      -1,
      1,
      false};
  return g;
}

// Saves the nine entries: each record is locked and its TEXTO read again under
// the lock, so that whatever another station keeps after position 42 (the
// family counter of record 1) stays as it is now.
void save_concepts(Session& s, const std::vector<Concept>& entries) {
  const int caller = s.areas.selected();
  s.areas.select(kAreaTexto);
  xb::WorkArea& a = s.areas.current();
  a.go_top();
  for (int k = 1; k <= kConcepts && !a.eof(); ++k) {
    const std::uint32_t recno = a.recno();
    RECLOCK(s, 0);
    a.go_to(recno);
    const std::string old = a.text("TEXTO");
    const Concept& c = entries[at(k)];
    a.set_text("TEXTO", xb::padr(c.text, kConceptWidth) + xb::padr(c.iva, 1) + xb::padr(c.retention, 1) +
                            xb::str(c.amount, 10, 2) + xb::substr(old, 43));
    a.flush();
    UNLOCK(s);
    a.go_to(recno);
    a.skip(1);
  }
  commit_tables(s);
  s.areas.select(caller);
}

void bind_line_keys(Session& s) {
  s.M_ULTIMA_T = 0;
  bind_keys(s, kLineKeys, F_SETKEY);
}

// The concept-table editor, from the concept field of a line.
void F_MODICONC(Session& s) {
  unset_key(s, '+');
  unset_key(s, '.');
  const std::string pass = s.MPASA;
  const int caller = s.areas.selected();
  F_ABRECUAD(s, 9, 33, 24, 79, kEditTitle);
  ConceptTableWork w{read_concepts(s)};
  std::vector<Concept>& entries = w.entries;
  auto show = [&s, &entries](int k) {
    const Concept& c = entries[at(k)];
    screen(s).say(k + 11, 34, entry_line(k, c));
    screen(s).say(k + 11, 71, xb::transform(c.amount, "99999.99"));
  };
  for (int k = 1; k <= kConcepts; ++k) show(k);

  bool save = false;
  int k = 1;
  for (;;) {
    s.MPASA = "-";
    run_group(s, w, entry_fields(), true, k);
    unset_keys(s, kEditKeys);
    if (s.MPASA == "+") break;  // Esc: nothing saved
    show(k);
    const int key = s.M_ULTIMA_T;
    s.M_ULTIMA_T = 0;
    k = next_row(key, k, kConcepts);
    if (k != 0) continue;
    ring_bell(s);
    screen(s).clear_area(23, 34, 23, 78);
    screen(s).say(23, 35, kEditConfirm);
    const std::string answer = read_one_key(s, 23, 48, " ", " +-");
    if (answer == "+") {
      k = 1;
      continue;
    }
    save = answer == " ";
    break;
  }
  if (save) save_concepts(s, entries);
  s.MPASA = pass;
  F_CIERCUAD(s);
  s.areas.select(caller == kAreaTexto ? kAreaRenta : caller);
  bind_line_keys(s);
}

// ---- Loading and saving an invoice ----

// The invoice of the member in w.MAMBITO, or a new one.
void F_LOCAFACT(Session& s, InvoiceWork& w) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  w.A_REGI.fill(0);
  for (int n = 1; n <= kLines; ++n) {
    w.A_VAR1[at(n)] = std::string(kConceptWidth, ' ');
    w.A_VAR2[at(n)] = " ";
    w.A_VAR3[at(n)] = " ";
    w.A_VALO[at(n)] = 0;
  }
  w.MNUMFAC = w.MNUMEROFAC + xb::Decimal(1);
  w.MFECFAC = w.MFECHAFAC;
  w.MALTA = "+";
  w.MESTADO = std::string(kAlta);
  if (a.seek(w.MAMBITO)) {
    const InvoiceText first = parse_invoice_text(a.text("TEXTO"));
    if (first.number > 0) {
      w.MNUMFAC = xb::Decimal(first.number);
      w.MFECFAC = document_date(s, first.date);
      w.MALTA = "-";
      w.MESTADO = std::string(kModificacion);
    }
    for (int n = 1; n <= kLines && !a.eof() && a.key().starts_with(w.MAMBITO); ++n, a.skip(1)) {
      const InvoiceText t = parse_invoice_text(a.text("TEXTO"));
      w.A_REGI[at(n)] = a.recno();
      w.A_VAR1[at(n)] = t.concept_text;
      w.A_VAR2[at(n)] = std::string(1, t.iva);
      w.A_VAR3[at(n)] = std::string(1, t.retention);
      w.A_VALO[at(n)] = a.number("VALOR");
    }
  }
  w.MREGBAN = 0;
  w.MBANCO = std::string(60, ' ');
  if (a.seek(three_digits(w.family) + w.member + std::string(kPayableAtCode))) {
    w.MREGBAN = a.recno();
    w.MBANCO = xb::padr(a.text("TEXTO"), 60);
  }
}

// The current record of area 3 is one of the member's records of class `code`.
bool owned(const xb::WorkArea& a, const InvoiceWork& w, std::string_view code) {
  return !a.eof() && !a.deleted() && a.number("RENTANUM") == w.family &&
         a.number("DECLANUM") == xb::Decimal(w.member - '0') && xb::padr(a.text("CLAVE"), 2) == code;
}

// The record at `recno` locked and read again; false when it is no longer one
// of the member's records of class `code`.
bool lock_own(Session& s, const InvoiceWork& w, std::uint32_t recno, std::string_view code) {
  xb::WorkArea& a = s.areas.current();
  a.go_to(recno);
  RECLOCK(s, 0);
  a.go_to(recno);
  return owned(a, w, code);
}

void set_owner(Session& s, const InvoiceWork& w, std::string_view code) {
  xb::WorkArea& a = s.areas.current();
  a.set_number("RENTANUM", w.family);
  a.set_text("CLAVE", code);
  a.set_number("DECLANUM", xb::Decimal(w.member - '0'));
}

// What a save does to one record of the invoice.
enum class Write { kNothing, kAppend, kRewrite, kDelete };

struct PlannedWrite {
  Write write = Write::kNothing;
  std::uint32_t recno = 0;     // the record rewritten or deleted
  std::uint32_t replaced = 0;  // appended: the invoice's record it replaces, deleted after the appends
};

// Every write of one save, decided before the first: the three lines in line
// order and the payable-at record.
struct InvoicePlan {
  std::array<PlannedWrite, kLines> lines{};
  PlannedWrite payable;
  // A stored line takes another number or date: the lines are written under
  // the invoice's mark (shell/invoice_mark.hpp), which carries their writes,
  // so that a station stopped between two of them leaves the next start to
  // make the rest.
  bool new_heading = false;

  bool appends() const {
    for (const PlannedWrite& p : lines)
      if (p.write == Write::kAppend) return true;
    return payable.write == Write::kAppend;
  }
};

// The date an invoice's lines carry: "dd-mm-yy", blanks for none (a prepared
// invoice keeps the date it was given).
std::string date_text(const InvoiceWork& w) { return w.MFECFAC.empty() ? std::string(8, ' ') : xb::dtoc(w.MFECFAC); }

// The owner of the invoice, as its mark names it.
long owner_family(const InvoiceWork& w) { return static_cast<long>(w.family.to_int()); }
int owner_member(const InvoiceWork& w) { return w.member - '0'; }

std::string heading_of(const InvoiceWork& w) {
  return invoice_heading(static_cast<long>(w.MNUMFAC.to_int()), date_text(w));
}

// The TEXTO of line i as the save writes it.
std::string line_text(const InvoiceWork& w, std::size_t i) {
  return invoice_text(static_cast<long>(w.MNUMFAC.to_int()), date_text(w), w.A_VAR1[i], w.A_VAR2[i][0], w.A_VAR3[i][0]);
}

// The writes that save the invoice of the screen. A loaded record is the
// invoice's while it still holds the member's record of its class (the family
// is reserved by this station, so that holds during the save); a line or the
// payable-at text typed without one is appended. The lines of an invoice share
// one key and read back in record order, so a line after an appended one is
// appended too, its own record deleted: the lines keep their order.
InvoicePlan plan_invoice(Session& s, const InvoiceWork& w) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  const auto own = [&a, &w](std::uint32_t recno, std::string_view code) -> std::uint32_t {
    if (recno == 0) return 0;
    a.go_to(recno);
    return owned(a, w, code) ? recno : 0;
  };
  const auto plan_record = [](bool typed, std::uint32_t recno, bool after_append) -> PlannedWrite {
    if (!typed) return recno != 0 ? PlannedWrite{Write::kDelete, recno} : PlannedWrite{};
    if (recno != 0 && !after_append) return {Write::kRewrite, recno};
    return {Write::kAppend, 0, recno};
  };
  InvoicePlan plan;
  const std::string heading = heading_of(w);
  bool appended = false;
  for (int n = 1; n <= kLines; ++n) {
    const std::size_t i = at(n);
    const std::uint32_t stored = own(w.A_REGI[i], kInvoiceLineCode);
    if (stored != 0 && !a.text("TEXTO").starts_with(heading)) plan.new_heading = true;
    plan.lines[i] = plan_record(!blank(w.A_VAR1[i]), stored, appended);
    appended = appended || plan.lines[i].write == Write::kAppend;
  }
  plan.payable = plan_record(!blank(w.MBANCO), own(w.MREGBAN, kPayableAtCode), false);
  return plan;
}

// Carries out the plan: the appends first, in line order and then the
// payable-at record, so that an append the table refuses after all leaves the
// invoice's stored records as they were; then the rewrites, then the
// deletions (the lines blanked and the originals of the lines moved), each
// record locked and read again; the payable-at record last. A record to
// rewrite that is found no longer the invoice's (only another station breaking
// the family's reservation can do that) is left alone and its line appended,
// so that nothing typed is lost. In that order the lines of an invoice taking
// a new heading stand under two headings from the first line written under it
// to the last write of its lines: the start that finishes the invoice under
// its mark (shell/invoice_mark.hpp) finds them under one heading only before
// that first line or once they are whole.
void F_TRASPFAC(Session& s, InvoiceWork& w, const InvoicePlan& plan) {
  clear_message_line(s);
  screen(s).say(23, 4, kGuardando);
  const int caller = s.areas.selected();
  s.areas.select(kAreaRenta);
  xb::WorkArea& a = s.areas.current();
  const auto append_owned = [&](std::string_view code) {
    ADDREC(s, 0);
    a.set_text("APARTADO", "  ");
    set_owner(s, w, code);
  };
  const auto write_line = [&](std::size_t i) {
    a.set_text("TEXTO", line_text(w, i));
    a.set_number("VALOR", w.A_VALO[i]);
    a.flush();
    w.A_REGI[i] = a.recno();
  };
  const auto write_payable = [&] {
    a.set_text("TEXTO", w.MBANCO);
    a.flush();
    w.MREGBAN = a.recno();
  };
  const auto delete_own = [&](std::uint32_t recno, std::string_view code) {
    if (!lock_own(s, w, recno, code)) return;
    a.delete_record();
    a.flush();
  };

  for (int n = 1; n <= kLines; ++n) {
    if (plan.lines[at(n)].write != Write::kAppend) continue;
    append_owned(kInvoiceLineCode);
    write_line(at(n));
  }
  if (plan.payable.write == Write::kAppend) {
    append_owned(kPayableAtCode);
    write_payable();
  }

  for (int n = 1; n <= kLines; ++n) {
    const std::size_t i = at(n);
    const PlannedWrite& p = plan.lines[i];
    switch (p.write) {
      case Write::kAppend:
        break;
      case Write::kRewrite:
        if (!lock_own(s, w, p.recno, kInvoiceLineCode)) append_owned(kInvoiceLineCode);
        write_line(i);
        break;
      case Write::kDelete:
      case Write::kNothing:
        w.A_REGI[i] = 0;
        break;
    }
  }
  for (int n = 1; n <= kLines; ++n) {
    const PlannedWrite& p = plan.lines[at(n)];
    if (p.write == Write::kAppend && p.replaced != 0) delete_own(p.replaced, kInvoiceLineCode);
    if (p.write == Write::kDelete) delete_own(p.recno, kInvoiceLineCode);
  }
  switch (plan.payable.write) {
    case Write::kRewrite:
      if (!lock_own(s, w, plan.payable.recno, kPayableAtCode)) append_owned(kPayableAtCode);
      set_owner(s, w, kPayableAtCode);
      write_payable();
      break;
    case Write::kDelete:
      delete_own(plan.payable.recno, kPayableAtCode);
      w.MREGBAN = 0;
      break;
    case Write::kAppend:
    case Write::kNothing:
      break;
  }
  commit_tables(s);
  s.areas.select(caller);
  clear_message_line(s);
}

// ---- The screen ----

void F_SAYFACTU(Session& s, const InvoiceWork& w, int first, int last) {
  for (int n = first; n <= last; ++n) {
    const int row = 12 + n;
    restore_row(s, w.row_image, row);
    const std::size_t i = at(n);
    if (blank(w.A_VAR1[i])) continue;
    screen(s).say(row, kConceptCol, xb::padr(w.A_VAR1[i], kConceptWidth));
    screen(s).say(row, kIvaCol, w.A_VAR2[i]);
    screen(s).say(row, kRetentionCol, w.A_VAR3[i]);
    screen(s).say(row, kAmountCol, amount_text(w.A_VALO[i], false));
  }
}

void F_SUMAFAC(Session& s, const InvoiceWork& w) {
  std::vector<InvoiceAmount> lines;
  for (int n = 1; n <= kLines; ++n) lines.push_back({w.A_VALO[at(n)], w.A_VAR2[at(n)] == "+", w.A_VAR3[at(n)] == "+"});
  const InvoiceTotals t = invoice_totals(lines, s.MMEMIVA, s.MMEMRET);
  screen(s).say(kIvaRow, kBaseCol, amount_text(t.iva_base, true));
  screen(s).say(kIvaRow, kAmountCol, amount_text(t.iva, false));
  screen(s).say(kRetentionRow, kBaseCol, amount_text(t.retention_base, true));
  screen(s).say(kRetentionRow, kAmountCol, amount_text(xb::Decimal(0) - t.retention, false));
  screen(s).say(kTotalRow, kAmountCol, amount_text(t.total, true));
}

void show_rates(Session& s) {
  screen(s).say(kIvaRow, kRateCol, xb::transform(s.MMEMIVA, "99"));
  screen(s).say(kRetentionRow, kRateCol, xb::transform(s.MMEMRET, "99"));
}

void show_number_message(Session& s, std::string_view text, int col) {
  screen(s).say(23, col, text);
  ring_bell(s);
}

// ---- Field routines ----

// The number field's entry, after its hint: the state shown, "-" bound to leave.
void number_entered(Session& s, const InvoiceWork& w) {
  if (w.MNUMFAC == xb::Decimal(0)) screen(s).clear_area(kNumberRow, kDateCol, kNumberRow, 48);
  screen(s).say(kNumberRow, kStateCol, xb::padr(w.MESTADO, 12));
  s.M_ULTIMA_T = 0;
  set_key(s, '-', F_SETKEY);
}

bool F_VALNUMFA(Session& s, InvoiceWork& w) {
  if (s.M_ULTIMA_T == '-') {
    w.leave = true;
    s.editor.end_read();
  } else if (w.MNUMFAC < xb::Decimal(0) || w.MNUMFAC > xb::Decimal(kLastInvoiceNumber)) {
    ring_bell(s);
    return false;
  } else if (w.MNUMFAC == xb::Decimal(0)) {
    screen(s).say(kNumberRow, kDateCol, kSoloPreparar);
    s.editor.end_read();
  } else if (w.MALTA == "+" && w.MNUMFAC <= w.MNUMEROFAC) {
    show_number_message(
        s, std::string(kAltaAnterior) + invoice_number_text(static_cast<long>(w.MNUMEROFAC.to_int())) + " !", 35);
    return false;
  }
  unset_key(s, '-');
  clear_message_line(s);
  return true;
}

bool F_VALFECFA(Session& s, InvoiceWork& w) {
  if (w.MFECFAC.empty()) {
    ring_bell(s);
    return false;
  }
  if (w.MALTA == "+" && !w.MFECHAFAC.empty() && w.MFECFAC < w.MFECHAFAC) {
    clear_message_line(s);
    show_number_message(s, std::string(kAltaAnterior) + xb::dtoc(w.MFECHAFAC) + " !", 4);
    return false;
  }
  clear_message_line(s);
  return true;
}

// The concept field's entry, after its hint: the moving keys shown and bound.
void concept_entered(Session& s, const InvoiceWork&) {
  screen(s).say(21, 4, kMovement);
  bind_line_keys(s);
}

bool F_WHEVAR1F(Session& s, const InvoiceWork& w) {
  F_WHEN(s, 1, kHintConcept);
  concept_entered(s, w);
  return true;
}

bool F_VALVAR1F(Session& s, InvoiceWork& w) {
  const int n = w.line;
  close_concept_table(s, w);
  const int key = s.M_ULTIMA_T;
  s.M_ULTIMA_T = 0;
  std::string& text = w.A_VAR1[at(n)];
  if (key == '.') {
    show_concept_table(s, w);
    return false;
  }
  if (key == '+') {
    F_MODICONC(s);
    F_WHEVAR1F(s, w);
    return false;
  }
  const char first = text.empty() ? ' ' : text[0];
  if (key == '-' || key == con::key::kUp || key == con::key::kDown || blank(text)) {
    w.line_key = key;
    s.editor.end_read();
  } else if (first >= '1' && first <= '9') {
    const Concept c = concept_entry(s, first - '0');
    text = c.text;
    w.A_VAR2[at(n)] = c.iva;
    w.A_VAR3[at(n)] = c.retention;
    w.A_VALO[at(n)] = c.amount;
    w.copied = true;
    s.editor.end_read();
  }
  unset_keys(s, kLineKeys);
  screen(s).clear_area(21, 1, 21, 78);
  clear_message_line(s);
  return true;
}

bool F_VALVARIF(Session& s) {
  unset_key(s, '+');
  return true;
}

// "+" on the amount: the calculator, then Esc abandons the entry again.
void bind_calculator(Session& s) {
  s.console.bind('+', [&s](const std::string&) {
    const std::string pass = s.MPASA;
    F_CALCULA(s);
    s.MPASA = pass;
    bind_calculator(s);
    set_key(s, con::key::kEsc, F_ESCAREN);
  });
}

// The calculator bound to "+" on entering the amount.
void amount_entered(Session& s, const InvoiceWork&) { bind_calculator(s); }

using F = FieldSpec<InvoiceWork>;

// Element n (the line) of one of the line arrays.
template <class T>
Target<InvoiceWork> line_part(std::string name, std::vector<T> InvoiceWork::*m) {
  return {name, [name, m](InvoiceWork& w, int n) { return con::var(name, (w.*m)[at(n)]); }};
}

// The number and the date of the invoice.
const Group<InvoiceWork>& heading_fields() {
  static const Group<InvoiceWork> g{
      {
          F{kNumberRow, kNumberCol, member("MNUMFAC", &InvoiceWork::MNUMFAC), std::string(kNumberPicture),
            hint(1, std::string(kHintNumber)), {checked_with<InvoiceWork>(F_VALNUMFA)}, {}, {}, number_entered},
          made_now(F{kNumberRow, kDateCol, member("MFECFAC", &InvoiceWork::MFECFAC), "", no_hint(),
                     {checked_with<InvoiceWork>(F_VALFECFA)}}),
      },
      -1,
      0,
      false};
  return g;
}

// Where the invoice is payable.
const Group<InvoiceWork>& payable_field() {
  static const Group<InvoiceWork> g{
      {F{kPayableRow, kPayableCol, member("MBANCO", &InvoiceWork::MBANCO), std::string(60, '!'), no_hint()}},
      -1,
      0,
      false};
  return g;
}

// Line n of the invoice, on row 12 + n: the concept, the two marks, the amount.
const Group<InvoiceWork>& line_fields() {
  static const Group<InvoiceWork> g{
      {
          F{13, kConceptCol, line_part("A_VAR1", &InvoiceWork::A_VAR1), std::string(kConceptWidth, '!'),
            hint(1, std::string(kHintConcept)), {checked_with<InvoiceWork>(F_VALVAR1F)}, {}, {}, concept_entered},
          F{13, kIvaCol, line_part("A_VAR2", &InvoiceWork::A_VAR2), "#",
            hint(1, std::string(kHintIva) + std::string(kHintMark)), {one_of(kSigns)}},
          F{13, kRetentionCol, line_part("A_VAR3", &InvoiceWork::A_VAR3), "#",
            hint(1, std::string(kHintRetention) + std::string(kHintMark)), {one_of(kSigns)}},
          F{13, kAmountCol, line_part("A_VALO", &InvoiceWork::A_VALO), std::string(kAmountPicture),
            hint(1, std::string(kHintAmount)), {checked_by(F_VALVARIF)}, {}, {}, amount_entered},
      },
      -1,
      1,
      false};
  return g;
}

// Reads line n; false when Esc ended the read.
bool read_line(Session& s, InvoiceWork& w, int n) {
  w.line = n;
  w.line_key = 0;
  w.copied = false;
  run_group(s, w, line_fields(), true, n);
  close_concept_table(s, w);
  return s.MPASA != "+";
}

// Display pass: the fields shown only; edit pass: read. False when Esc ended it.
bool F_DATOSFAC(Session& s, InvoiceWork& w, bool edit) {
  if (!edit) {
    screen(s).say(kNumberRow, kStateCol, xb::padr(w.MESTADO, 12));
    run_group(s, w, heading_fields(), false);
    run_group(s, w, payable_field(), false);
    F_SAYFACTU(s, w, 1, kLines);
    return true;
  }
  set_key(s, con::key::kEsc, F_ESCAREN);
  w.leave = false;
  run_group(s, w, heading_fields(), true);
  unset_key(s, '-');
  if (s.MPASA == "+") return false;
  clear_message_line(s);
  if (w.leave) return true;

  run_group(s, w, payable_field(), true);
  if (s.MPASA == "+") return false;
  if (blank(w.MBANCO)) screen(s).clear_area(kPayableRow, kPayableCol, kPayableRow, 78);

  int n = 1;
  for (;;) {
    restore_row(s, w.row_image, 12 + n);
    if (!read_line(s, w, n)) {
      unset_keys(s, kLineKeys);
      unset_key(s, '+');
      screen(s).clear_area(21, 1, 21, 78);
      return false;
    }
    if (blank(w.A_VAR1[at(n)])) {
      w.A_VAR1[at(n)] = std::string(kConceptWidth, ' ');
      w.A_VAR2[at(n)] = " ";
      w.A_VAR3[at(n)] = " ";
      w.A_VALO[at(n)] = 0;
    }
    F_SAYFACTU(s, w, n, n);
    F_SUMAFAC(s, w);
    if (w.copied) continue;
    n = next_row(w.line_key, n, kLines);
    if (n == 0) break;
  }
  return true;
}

// Gives a new numbered invoice its number: under the settings file's lock,
// while the number is still above the file's counter, the counter is saved at
// once, before any line of the invoice is written, so that a station stopped
// between the two leaves a number skipped, never one that is given again.
// False, with the message, when another station has given that number
// meanwhile (the file's counter is taken and the next number offered), or when
// the settings file cannot be held or saved (the counter stays as it was).
bool give_number(Session& s, InvoiceWork& w) {
  InvoiceCounter file;
  try {
    HeldSettings held(s);
    file = held.counter();
    if (file.number < w.MNUMFAC) {
      held.save_counter(w.MNUMFAC, w.MFECFAC);
      w.MNUMEROFAC = w.MNUMFAC;
      w.MFECHAFAC = w.MFECFAC;
      return true;
    }
  } catch (const SettingsError& e) {
    show_message(s, e.what());
    return false;
  }
  w.MNUMEROFAC = file.number;
  w.MFECHAFAC = file.date;
  s.MMEMNUMERO = file.number;
  s.MMEMFECHA = file.date;
  show_message(s, std::string(kAltaAnterior) + invoice_number_text(static_cast<long>(file.number.to_int())) + " !");
  w.MNUMFAC = file.number + xb::Decimal(1);
  if (w.MFECFAC < w.MFECHAFAC) w.MFECFAC = w.MFECHAFAC;
  return false;
}

// The plan's writes to the invoice's lines as the invoice's mark carries them,
// in line order, with the TEXTO and VALOR each append and rewrite writes.
std::vector<InvoiceLineWrite> line_writes(const InvoiceWork& w, const InvoicePlan& plan) {
  std::vector<InvoiceLineWrite> writes;
  for (int n = 1; n <= kLines; ++n) {
    const std::size_t i = at(n);
    const PlannedWrite& p = plan.lines[i];
    switch (p.write) {
      case Write::kAppend:
        writes.push_back({InvoiceLineWrite::Kind::append, p.replaced, line_text(w, i), w.A_VALO[i]});
        break;
      case Write::kRewrite:
        writes.push_back({InvoiceLineWrite::Kind::rewrite, p.recno, line_text(w, i), w.A_VALO[i]});
        break;
      case Write::kDelete:
        writes.push_back({InvoiceLineWrite::Kind::deletion, p.recno});
        break;
      case Write::kNothing:
        break;
    }
  }
  return writes;
}

// Saves the invoice of the screen by one plan of its writes. False, with the
// message, when the plan appends to an item table that takes no record now
// (the message naming the file), or when a new numbered invoice gets no
// number (give_number): nothing is written, no number given, and the invoice
// is edited again as typed. A save that gives stored lines another number or
// date writes them under the invoice's mark, which carries the plan's writes
// to the lines, once the number is given: a mark the folder refuses, or
// another save's mark standing (the other-user message), stops the save there
// (the number given is skipped, never given again), and the mark goes once the
// lines are on disk.
bool save_invoice(Session& s, InvoiceWork& w) {
  const InvoicePlan plan = plan_invoice(s, w);
  if (plan.appends() && appends_refused(s, kAreaRenta)) return false;
  if (w.MALTA == "+" && w.MNUMFAC > xb::Decimal(0) && !give_number(s, w)) return false;
  std::optional<PendingMark> mark;
  if (plan.new_heading) {
    try {
      mark.emplace(write_invoice_mark(s, owner_family(w), owner_member(w), heading_of(w), line_writes(w, plan)));
    } catch (const PendingMark::Taken&) {  // another save's plan, never replaced
      show_message(s, msg::kOtroUsuarioEnRed);
      return false;
    } catch (const std::runtime_error& e) {
      show_fault(s, e);
      return false;
    }
  }
  F_TRASPFAC(s, w, plan);
  if (mark) {
    s.areas.area(kAreaRenta).commit();
    // The lines are written: the save is done. A mark that stays is told; the
    // next station to find it sees the invoice whole and erases it.
    try {
      mark->complete();
    } catch (const std::system_error& e) {
      show_fault(s, e);
    }
  }
  return true;
}

// The counter as the settings file holds it now, when it is not behind this
// station's copy.
void take_file_counter(Session& s) {
  try {
    const InvoiceCounter c = read_invoice_counter(s);
    if (c.number >= s.MMEMNUMERO) {
      s.MMEMNUMERO = c.number;
      s.MMEMFECHA = c.date;
    }
  } catch (const SettingsError& e) {
    show_message(s, e.what());
  }
}

// The invoice of one member: shown when it has lines (until "+"), edited
// otherwise, saved after an edit confirmed with a blank. A save of it that a
// station switched off left half written is finished first, as the start
// finishes it; an invoice whose save is under way at another station (the
// other-user message), or whose unfinished save cannot be finished now (the
// error told), is neither shown nor saved.
void member_invoice(Session& s, InvoiceWork& w) {
  const InvoiceMarkFound mark = finish_invoice_mark(s, owner_family(w), owner_member(w));
  if (mark == InvoiceMarkFound::held) show_message(s, msg::kOtroUsuarioEnRed);
  if (mark == InvoiceMarkFound::held || mark == InvoiceMarkFound::failed) {
    clear_message_line(s);
    return;
  }
  F_LOCAFACT(s, w);
  s.MPASA = w.A_REGI[0] != 0 ? "+" : "-";
  F_SAYFACTU(s, w, 1, kLines);
  F_SUMAFAC(s, w);
  for (;;) {
    const PageOutcome outcome = run_page(s, [&s, &w](bool edit) { return F_DATOSFAC(s, w, edit); });
    if (outcome != PageOutcome::kAcceptedEdit) break;
    if (save_invoice(s, w)) break;
    s.MPASA = "-";
  }
  clear_message_line(s);
}

}  // namespace

std::vector<ScreenLayout> invoice_layouts() {
  InvoiceWork w;
  ScreenLayout invoice = caption_page("invoice", kPage, 0);
  add_places(invoice.fields, layout(heading_fields(), w));
  add_places(invoice.fields, layout(payable_field(), w));
  for (int n = 1; n <= kLines; ++n) add_places(invoice.fields, layout(line_fields(), w, n));
  const int amount_width = static_cast<int>(kAmountPicture.size());
  invoice.fields.push_back({kNumberRow, kStateCol, 12, "state (shown)"});
  for (int row : {kIvaRow, kRetentionRow}) {
    invoice.fields.push_back({row, kRateCol, 2, "rate (shown)"});
    invoice.fields.push_back({row, kBaseCol, amount_width, "base (shown)"});
  }
  for (int row : {kIvaRow, kRetentionRow, kTotalRow})
    invoice.fields.push_back({row, kAmountCol, amount_width, "amount (shown)"});
  invoice.labels.push_back({21, 4, std::string(kMovement)});
  invoice.prompts.push_back(
      {35, std::string(kAltaAnterior) + invoice_number_text(kLastInvoiceNumber) + " !", "number refused"});
  invoice.prompts.push_back({4, std::string(kAltaAnterior) + "31-12-15 !", "date refused"});
  invoice.prompts.push_back({4, std::string(kGuardando), "saving"});

  ScreenLayout table;
  table.name = "invoice concept table";
  for (int k = 1; k <= kConcepts; ++k) {
    table.fields.push_back({9 + k, 34, static_cast<int>(entry_line(k, Concept{}).size()), "entry (shown)"});
    table.fields.push_back({9 + k, 70, 9, "default amount (shown)"});
  }
  table.top = 7;
  table.left = 33;
  table.bottom = 22;
  table.right = 79;

  ConceptTableWork entries{std::vector<Concept>(kConcepts)};
  ScreenLayout editor;
  editor.name = "invoice concept table editor";
  for (int k = 1; k <= kConcepts; ++k) add_places(editor.fields, layout(entry_fields(), entries, k));
  editor.prompts.push_back({35, std::string(kEditConfirm), "question"});
  editor.top = 9;
  editor.left = 33;
  editor.bottom = 24;
  editor.right = 79;
  return {invoice, table, editor};
}

void PREPAFAC(Session& s) {
  const std::string pass = s.MPASA;
  s.areas.select(kAreaRenta);
  s.areas.current().set_order(kItemsByClass);
  take_file_counter(s);
  InvoiceWork w;
  w.MNUMEROFAC = s.MMEMNUMERO;
  w.MFECHAFAC = s.MMEMFECHA;
  w.family = s.MNUMERO;

  screen(s).restore(s.MPANTAMENU);
  paint_caption(s, kPage);
  show_rates(s);
  w.row_image = screen(s).save(14, 1, 14, 78);
  ChooserVars v;
  v.MMENUVAL = xb::alltrim(s.MMENUDECLA);
  s.MMENSAJE = "/ [" + F_DECLA(v.MMENUVAL) + "] Declarantes";
  clear_message_line(s);
  v.MPANTAENTR = screen(s).save(2, 0, 24, 79);

  for (;;) {
    F_DECLARAN(s, v, kInvoiceLineCode);
    if (v.MDECLAR == "-") break;
    w.member = v.MDECLAR.empty() ? '1' : v.MDECLAR[0];
    w.MAMBITO = three_digits(w.family) + w.member + std::string(kInvoiceLineCode);
    member_invoice(s, w);
  }

  if (w.MNUMEROFAC != s.MMEMNUMERO || w.MFECHAFAC != s.MMEMFECHA) {
    s.MMEMNUMERO = w.MNUMEROFAC;
    s.MMEMFECHA = w.MFECHAFAC;
    try {
      save_settings(s);
    } catch (const SettingsError& e) {
      show_message(s, e.what());
    }
  }
  s.MMENSAJE.clear();
  s.MPASA = pass;
  clear_message_line(s);
  s.areas.area(kAreaRenta).set_order(kItemsByPerson);
  s.areas.select(kAreaLista);
}

}  // namespace app::office
