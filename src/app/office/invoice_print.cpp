// Options 6.4 and 6.5: the invoice selection, the invoice list and the invoices
// or receipts on the pre-printed form; and the selection by invoices of the
// circular letters (6.6) and address labels (6.7).
//
// LIMIFACT asks a range of invoice numbers, a range of invoice dates and a range
// of client families (6.5 also invoice or receipt, 6.7 the labels per client),
// a confirmation and the printer, then walks the return-item table in family,
// member and class order. An invoice is a run of consecutive "FA" records of one
// family, one member and one number; the member's "FB" record right after it is
// its payable-at text. Totals are worked out at print time from the lines and
// the rates of the settings in force. Every run goes to the printer port,
// whatever the text-file output setting says.
//
// Failures: reversed ranges and a first client that does not exist are asked
// again; nothing selected, a printer not ready or a port that refuses the run
// end the option with their message. The invoice records are only read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/office/office.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "platform/platform_error.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {

namespace {

using namespace xb::cp850::literals;
namespace codes = plat::printer_codes;

constexpr int kItemsByPerson = 1;  // order of RENTA15: str(RENTANUM,3)+str(DECLANUM,1)+APARTADO
constexpr int kItemsByClass = 3;   // order of RENTA15: str(RENTANUM,3)+str(DECLANUM,1)+CLAVE

// ---- Texts -------------------------------------------------------------------------

constexpr std::string_view kFromNumber = "Desde la Número  : "_cp850;
constexpr std::string_view kToNumber = "Hasta \"    \"     : ";
constexpr std::string_view kFromDate = "Desde la Fecha   : ";
constexpr std::string_view kToDate = "Hasta la Fecha   : ";
constexpr std::string_view kLabelsCaption = "Cantid.por Decla.: ";
constexpr std::string_view kKindCaption = "Tipo Factura     :      [+] Si / [-] Tipo Recibo";
constexpr std::string_view kBadLimits = "¡ LIMITES NO VALIDOS !"_cp850;
constexpr std::string_view kConfirm = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"_cp850;
constexpr std::string_view kProcessing = "PROCESANDO ...";
constexpr std::string_view kPrinting = "IMPRIMIENDO ...";
constexpr std::string_view kNoInvoices = "¡ NO HAY FACTURAS PARA LISTAR !, Pulse un tecla ..."_cp850;
constexpr std::string_view kNoAddressees = "¡ NO HAY DECLARANTES PARA IMPRIMIR !, Pulse un tecla ..."_cp850;
constexpr std::string_view kNoCircular = "¡ ESTA CIRCULAR NO EXISTE !. Pulse una tecla ..."_cp850;

constexpr int kCaptionCol = 10;
constexpr int kFieldCol = 30;
constexpr int kErrorCol = 40;
constexpr int kNoteCol = 35;
constexpr int kOptionCol = 31;
constexpr int kConfirmCol = 19;

// The list.
constexpr std::string_view kListDate = "Fecha : ";
constexpr std::string_view kListPage = "Página : "_cp850;
constexpr std::string_view kListTitle = "LISTADO DE FACTURAS";
constexpr std::string_view kHeadClient = "│ NUM.│ FECHA  │ CLIENTE"_cp850;
constexpr std::string_view kHeadConcept = "│   C O N C E P T O"_cp850;
constexpr std::string_view kHeadAmount = "│BASE │ IMPORTE  │"_cp850;
constexpr std::string_view kContinued = "Continuación"_cp850;
constexpr std::string_view kTotalText = "T O T A L   F A C T U R A";
constexpr std::string_view kPayable = "PAGADERA :";
// A rule across the list, and the paper moved to a fresh line under it.
std::string rule() { return std::string(79, '-') + "\n\r"; }

// The form of an invoice or receipt.
constexpr int kFormLines = 24;
constexpr std::string_view kInvoiceMark = "Fra.";
constexpr std::string_view kAtSight = "A la vista";
constexpr std::string_view kNumberPicture = "9,999";
constexpr std::string_view kAmountPicture = "999,999.99";
// The total of the form, with check-protection asterisks and its cents, so that
// it agrees to the cent with the lines and taxes printed under it.
constexpr std::string_view kFormTotalPicture = "**,***,***.**";

// ---- The selection -------------------------------------------------------------------

struct Selection {
  xb::Decimal MNUMINI = 0;
  xb::Decimal MNUMFIN = 0;
  xb::Date MFECINI;
  xb::Date MFECFIN;
  xb::TwoDigitYears years;  // how the invoices' stored dates are read (document_years)
  xb::Decimal MCLIENINI = 0;
  xb::Decimal MCLIENFIN = 999;
  xb::Decimal MCANTIDAD = 1;   // labels per client (6.7)
  std::string MTIPOFAC = "+";  // "+" invoice, "-" receipt (6.5)
};

con::Screen& screen(Session& s) { return s.console.screen(); }

void two_bells(Session& s) {
  ring_bell(s);
  ring_bell(s);
}

std::string title_of(const std::string& option, const std::string& circular) {
  if (option == "4") return " 6.4.- LISTADO DE FACTURAS ";
  if (option == "5") return " 6.5.- IMPRIMIR FACTURAS ";
  if (option == "6") return " 6.6.- IMPRIMIR CIRCULAR " + circular + " POR FACTURAS ";
  return " 6.7.- IMPRIMIR ETIQUETAS POR FACTURAS ";
}

void ask_numbers(Session& s, Selection& sel) {
  for (;;) {
    screen(s).say(8, kCaptionCol, kFromNumber);
    s.editor.get(8, kFieldCol, con::var("MNUMINI", sel.MNUMINI), std::string(kNumberPicture));
    screen(s).say(9, kCaptionCol, kToNumber);
    s.editor.get(9, kFieldCol, con::var("MNUMFIN", sel.MNUMFIN), std::string(kNumberPicture));
    s.editor.read();
    if (sel.MNUMINI > sel.MNUMFIN) {
      two_bells(s);
      screen(s).say(8, kErrorCol, kBadLimits);
      continue;
    }
    screen(s).clear_area(8, kErrorCol, 8, 78);
    return;
  }
}

void ask_dates(Session& s, Selection& sel) {
  for (;;) {
    screen(s).say(11, kCaptionCol, kFromDate);
    get_document_date(s, 11, kFieldCol, con::var("MFECINI", sel.MFECINI));
    screen(s).say(12, kCaptionCol, kToDate);
    get_document_date(s, 12, kFieldCol, con::var("MFECFIN", sel.MFECFIN));
    s.editor.read();
    if (sel.MFECINI > sel.MFECFIN) {
      two_bells(s);
      screen(s).say(10, kErrorCol, kBadLimits);
      continue;
    }
    screen(s).clear_area(10, kErrorCol, 10, 78);
    return;
  }
}

void ask_clients(Session& s, Selection& sel) {
  read_family_range(s, sel.MCLIENINI, sel.MCLIENFIN,
                    {.first_row = 14,
                     .caption_col = kCaptionCol,
                     .field_col = kFieldCol,
                     .note_col = kNoteCol,
                     .bad_row = 16,
                     .missing_first = MissingFirst::refuse});
}

void ask_labels(Session& s, Selection& sel) {
  screen(s).say(17, kCaptionCol, kLabelsCaption);
  s.editor.get(17, kOptionCol, con::var("MCANTIDAD", sel.MCANTIDAD), "99", {}, [&s, &sel] {
    if (sel.MCANTIDAD >= xb::Decimal(1) && sel.MCANTIDAD <= xb::Decimal(99)) return true;
    ring_bell(s);
    return false;
  });
  s.editor.read();
}

void ask_kind(Session& s, Selection& sel) {
  screen(s).say(17, kCaptionCol, kKindCaption);
  s.editor.get(17, kOptionCol, con::var("MTIPOFAC", sel.MTIPOFAC), "#", {},
               [&s, &sel] { return F_MENU(s, sel.MTIPOFAC, "+-"); });
  s.editor.read();
}

// " " go on, "+" revise, "-" leave.
std::string ask_confirmation(Session& s) {
  clear_message_line(s);
  screen(s).say(23, 4, kConfirm);
  const std::string answer = read_one_key(s, 23, kConfirmCol, " ", " +-");
  clear_message_line(s);
  return answer;
}

// ---- The invoices ----------------------------------------------------------------------

struct InvoiceLine {
  std::string concept_text;
  bool iva = false;
  bool retention = false;
  xb::Decimal amount;
};

// One invoice as read from the item table, with its totals and its client.
struct Invoice {
  long family = 0;
  long member = 0;
  long number = 0;
  std::string date;  // "dd-mm-yy" as stored
  std::vector<InvoiceLine> lines;
  std::optional<std::string> payable;  // the "FB" text
  InvoiceTotals totals;
  // The client's record: the member's (the family record for member 0).
  std::string name;
  std::string nif;
};

xb::WorkArea& items(Session& s) {
  s.areas.select(kAreaRenta);
  return s.areas.current();
}

std::string clave(const xb::WorkArea& a) { return xb::rtrim(a.text("CLAVE")); }
long family_of(const xb::WorkArea& a) { return static_cast<long>(a.number("RENTANUM").to_int()); }
long member_of(const xb::WorkArea& a) { return static_cast<long>(a.number("DECLANUM").to_int()); }

// The current "FA" record opens an invoice of the selection.
bool selected(const xb::WorkArea& a, const Selection& sel) {
  if (clave(a) != kInvoiceLineCode) return false;
  const InvoiceText t = parse_invoice_text(a.text("TEXTO"));
  const xb::Decimal number(t.number);
  if (number < sel.MNUMINI || number > sel.MNUMFIN) return false;
  const xb::Date date = xb::ctod(t.date, xb::DateStyle::kDdMmYy, sel.years);
  return date >= sel.MFECINI && date <= sel.MFECFIN;
}

// From the current record on, the next record opening a selected invoice within
// the last family; false at the end.
bool find_selected(xb::WorkArea& a, const Selection& sel) {
  for (; !a.eof() && a.number("RENTANUM") <= sel.MCLIENFIN; a.skip()) {
    if (selected(a, sel)) return true;
  }
  return false;
}

// The client of (family, member): name and identification of the member's
// record, the family record for member 0. Area 5 is left where the walk ends.
void read_client(Session& s, Invoice& inv) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  if (!a.seek(xb::Decimal(inv.family))) return;
  for (; !a.eof() && family_of(a) == inv.family; a.skip()) {
    if (member_of(a) == inv.member) {
      inv.name = xb::rtrim(a.text("DECLANOM"));
      inv.nif = xb::rtrim(a.text("DECLADNI"));
      return;
    }
  }
}

// The invoice opening at the current item record; the record pointer is left
// after it (after its "FB" record when there is one).
Invoice read_invoice(Session& s) {
  xb::WorkArea& a = items(s);
  Invoice inv;
  inv.family = family_of(a);
  inv.member = member_of(a);
  const InvoiceText first = parse_invoice_text(a.text("TEXTO"));
  inv.number = first.number;
  inv.date = first.date;
  std::vector<InvoiceAmount> amounts;
  for (; !a.eof() && family_of(a) == inv.family && member_of(a) == inv.member && clave(a) == kInvoiceLineCode;
       a.skip()) {
    const InvoiceText t = parse_invoice_text(a.text("TEXTO"));
    if (t.number != inv.number) break;
    InvoiceLine line{xb::rtrim(t.concept_text), t.iva == '+', t.retention == '+', a.number("VALOR")};
    amounts.push_back({line.amount, line.iva, line.retention});
    inv.lines.push_back(std::move(line));
  }
  if (!a.eof() && family_of(a) == inv.family && member_of(a) == inv.member && clave(a) == kPayableAtCode) {
    inv.payable = xb::rtrim(a.text("TEXTO"));
    a.skip();
  }
  inv.totals = invoice_totals(amounts, s.MMEMIVA, s.MMEMRET);
  const std::uint32_t at = a.recno();
  read_client(s, inv);
  items(s).go_to(at);
  return inv;
}

std::string family_member(const Invoice& inv) {
  return xb::str(xb::Decimal(inv.family), 3) + "/" + xb::str(xb::Decimal(inv.member), 1);
}
std::string amount(const xb::Decimal& v) { return xb::transform(v, kAmountPicture); }
std::string iva_text(Session& s) { return "I.V.A.   " + xb::str(s.MMEMIVA, 2) + "% S/B.I. "; }
std::string retention_text(Session& s) { return "RET.IRPF " + xb::str(s.MMEMRET, 2) + "% S/B.R. "; }

// Printer codes, a data text and printer codes again at (row, col).
void coded(OfficePrint& out, int row, int col, std::string_view before, std::string_view data, std::string_view after) {
  out.say_code(row, col, before);
  out.say(row, out.pcol(), data);
  out.code(after);
}

// ---- The list ----------------------------------------------------------------------

class InvoiceList {
 public:
  InvoiceList(Session& s, OfficePrint& out) : s_(s), out_(out) {
    const long lines = static_cast<long>(s.MLONG.to_int()) - 15;
    MLINEAS = static_cast<int>(std::max(1L, lines));
    MCONTALIN = MLINEAS;
  }

  bool printed_a_page() const { return MPAGINA > 0; }

  // LISTFACT: one invoice.
  void LISTFACT(const Invoice& inv) {
    inv_ = &inv;
    if (MCONTALIN >= MLINEAS) CABEFACT(false);
    row_ = out_.prow();
    const InvoiceLine empty_line;
    const InvoiceLine& first = inv.lines.empty() ? empty_line : inv.lines.front();
    out_.say(row_, 1, xb::transform(xb::Decimal(inv.number), kNumberPicture));
    out_.say(row_, 7, inv.date);
    out_.say(row_, 16, family_member(inv));
    line(first);
    ++row_;
    out_.say(row_, 1, xb::left(inv.name, 30));
    ++MCONTALIN;
    for (std::size_t i = 1; i < inv.lines.size(); ++i) {
      continue_page();
      line(inv.lines[i]);
      next_line();
    }
    const InvoiceTotals& t = inv.totals;
    if (!t.iva_base.is_zero()) {
      continue_page();
      out_.say(row_, 32, iva_text(s_));
      out_.say(row_, 52, amount(t.iva_base));
      out_.say(row_, 69, amount(t.iva));
      next_line();
    }
    if (!t.retention_base.is_zero()) {
      continue_page();
      out_.say(row_, 32, retention_text(s_));
      out_.say(row_, 52, amount(t.retention_base));
      out_.say(row_, 69, amount(-t.retention));
      next_line();
    }
    continue_page();
    out_.say(row_, 32, kTotalText);
    out_.say(row_, 69, amount(t.total));
    next_line();
    if (inv.payable) {
      continue_page();
      if (MCONTALIN == 0) ++row_;
      out_.say(row_, 1, kPayable);
      out_.say(row_, 12, *inv.payable);
      ++MCONTALIN;
    }
    ++row_;
    out_.say_code(row_, 0, rule());
    ++MCONTALIN;
    inv_ = nullptr;
  }

 private:
  // The concept, marks and amount of a line on the current row.
  void line(const InvoiceLine& l) {
    out_.say(row_, 32, l.concept_text);
    if (l.iva) out_.say(row_, 63, "I.");
    if (l.retention) out_.say(row_, 66, "R.");
    out_.say(row_, 69, amount(l.amount));
  }

  void next_line() {
    ++row_;
    ++MCONTALIN;
  }

  // A new page for the rest of the invoice when this one is full.
  void continue_page() {
    if (MCONTALIN >= MLINEAS) CABEFACT(true);
  }

  // CABEFACT: the page header, with the invoice carried over when `continued`.
  void CABEFACT(bool continued) {
    if (MPAGINA > 0) out_.eject();
    ++MPAGINA;
    MCONTALIN = 0;
    int row = out_.prow() + 1;
    out_.say(row, 5, std::string(kListDate) + xb::dtoc(s_.MFECHA));
    out_.say(row, 60, std::string(kListPage) + xb::str(xb::Decimal(MPAGINA), 2));
    row += 2;
    out_.say_code(row, 13,
                  std::string(codes::kCondensedOn) + std::string(codes::kWideOn) + std::string(kListTitle) +
                      std::string(codes::kCondensedOff) + std::string(codes::kWideOff));
    row += 2;
    out_.say(row, 0, kHeadClient);
    out_.say(row, 31, kHeadConcept);
    out_.say(row, 62, kHeadAmount);
    ++row;
    out_.say_code(row, 0, rule());
    row_ = row;
    if (continued && inv_ != nullptr) {
      out_.say(row_, 1, kContinued);
      out_.say(row_, 16, family_member(*inv_));
      ++row_;
      out_.say(row_, 1, xb::left(inv_->name, 30));
    }
  }

  Session& s_;
  OfficePrint& out_;
  const Invoice* inv_ = nullptr;
  int row_ = 0;
  int MLINEAS = 1;    // lines of the body of a page
  int MCONTALIN = 0;  // lines of the body printed on this page
  int MPAGINA = 0;
};

// ---- The form --------------------------------------------------------------------

// IMPRFACT: one invoice ("+") or receipt ("-") on a form of 24 lines, from the
// top of the form; the form is ejected after it.
void IMPRFACT(Session& s, OfficePrint& out, const Invoice& inv, bool invoice) {
  const InvoiceTotals& t = inv.totals;
  out.say(0, 10, family_member(inv));
  if (invoice) out.say(2, 10, kInvoiceMark);
  out.say(2, 15, xb::transform(xb::Decimal(inv.number), kNumberPicture));
  out.say(2, 25, xb::alltrim(s.MMEMLUGAR));
  out.say(2, 56, xb::transform(t.total, kFormTotalPicture));
  out.say(4, 23, inv.date);
  out.say(4, 48, kAtSight);
  int row = 6;
  for (const InvoiceLine& l : inv.lines) {
    out.say(row, 15, l.concept_text);
    out.say(row, 56, amount(l.amount));
    ++row;
  }
  if (!t.iva_base.is_zero()) {
    out.say(row, 15, iva_text(s));
    out.say(row, 35, amount(t.iva_base));
    out.say(row, 56, amount(t.iva));
    ++row;
  }
  if (!t.retention_base.is_zero()) {
    out.say(row, 15, retention_text(s));
    out.say(row, 35, amount(t.retention_base));
    out.say(row, 56, amount(-t.retention));
    ++row;
  }
  // The fixed rows below never move the head back up (an invoice of more lines
  // than the form holds pushes them down).
  const int shift = std::max(0, row - 12);
  auto at = [shift](int form_row) { return form_row + shift; };
  if (inv.payable) {
    if (invoice) {
      out.say(at(12), 3, kPayable);
      out.say(at(12), 15, *inv.payable);
    } else {
      out.say(at(13), 15, *inv.payable);
    }
  }
  const bool letterhead = s.MMEMCABFAC == "+";
  const std::array<std::string, 6> head{s.MMEMLINEA1, s.MMEMLINEA2, s.MMEMLINEA3,
                                        s.MMEMLINEA4, s.MMEMLINEA5, s.MMEMLINEA6};
  // The letterhead cell of `form_row` (13 to 18).
  auto letterhead_cell = [&](int form_row) {
    if (!letterhead) return;
    const int n = form_row - 13 - (invoice ? 0 : 1);  // the letterhead line, from 0; -1 none
    if (n < 0) {
      out.say_code(at(form_row), 50, std::string(codes::kBoldOn) + std::string(codes::kBoldOff));
    } else if (n == 0 && invoice) {
      coded(out, at(form_row), 50, codes::kBoldOn, head[0], codes::kBoldOff);
    } else {
      coded(out, at(form_row), 50, codes::kCondensedOn, head[static_cast<std::size_t>(n)], codes::kCondensedOff);
    }
  };
  letterhead_cell(13);
  letterhead_cell(14);
  if (!letterhead) out.say(at(14), 0, "");
  if (invoice) out.say(at(15), 3, inv.nif);
  out.say(at(15), 15, inv.name);
  letterhead_cell(15);
  const Address address = family_address(s, inv.family);
  out.say(at(16), 15, street_line(address));
  letterhead_cell(16);
  out.say(at(17), 15, town_line(address));
  letterhead_cell(17);
  letterhead_cell(18);
  out.eject();
}

// ---- The run ----------------------------------------------------------------------

// The set-up of the run's pages; the print position counts from (0,0) after it.
void set_up(Session& s, OfficePrint& out, const std::string& option) {
  const int page = std::clamp(static_cast<int>(s.MLONG.to_int()), 1, 127);
  if (option == "4") {
    out.code(codes::page_length(page));
  } else if (option == "5") {
    out.code(codes::page_length(kFormLines));
  } else if (option == "6") {
    out.code(std::string(codes::kCancelLine) + "\r");
    out.code(codes::page_length(page));
  } else {
    out.code(std::string(codes::kEscCancel) + "\r");
    out.code(codes::page_length(6));
  }
  out.code("\r");
  out.setprc(0, 0);
}

// The addressee of an invoice's letter or labels: the invoice's client, with the
// family record's address.
Addressee addressee_of(Session& s, const Invoice& inv) {
  Addressee to;
  to.MRENTANUM = inv.family;
  to.MDECLANUM = inv.member;
  to.name = inv.name;
  to.address = family_address(s, inv.family);
  return to;
}

void leave(Session& s) {
  s.areas.area(kAreaRenta).set_order(kItemsByPerson);
  s.areas.select(kAreaLista);
}

}  // namespace

void LIMIFACT(Session& s, const std::string& circular) {
  const std::string option = s.MOPCION;
  if (option != "4" && option != "5" && option != "6" && option != "7") return;
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, title_of(option, circular));

  Selection sel;
  sel.years = document_years(s);
  sel.MFECINI = s.MFECHA;
  sel.MFECFIN = s.MFECHA;
  for (;;) {
    ask_numbers(s, sel);
    ask_dates(s, sel);
    ask_clients(s, sel);
    if (option == "7") ask_labels(s, sel);
    if (option == "5") ask_kind(s, sel);
    const std::string answer = ask_confirmation(s);
    if (answer == "-") {
      s.areas.select(kAreaLista);
      return;
    }
    if (answer == " ") break;
  }

  std::optional<plat::PrinterPort> port;
  try {
    port = plat::PrinterPort::from_environment();
  } catch (const plat::PlatformError&) {
    show_message(s, msg::kErrorAlImprimir);
    clear_message_line(s);
    s.areas.select(kAreaLista);
    return;
  }
  if (!printer_ready_or_given_up(s, *port)) {
    s.areas.select(kAreaLista);
    return;
  }

  clear_message_line(s);
  ring_bell(s);
  screen(s).say(23, 4, kProcessing);
  xb::WorkArea& a = items(s);
  a.set_order(kItemsByClass);
  a.seek_soft(xb::str(sel.MCLIENINI, 3));
  if (!find_selected(a, sel)) {
    show_message(s, option == "4" || option == "5" ? kNoInvoices : kNoAddressees);
    clear_message_line(s);
    leave(s);
    return;
  }

  std::optional<CircularRun> letter;
  if (option == "6") {
    letter = load_circular(s, circular);
    if (!letter) {
      show_message(s, kNoCircular);
      clear_message_line(s);
      leave(s);
      return;
    }
  }

  clear_message_line(s);
  screen(s).say(23, 4, kPrinting);
  OfficePrint out(*port);
  set_up(s, out, option);
  InvoiceList list(s, out);
  LabelRow labels;
  labels.per_client = static_cast<int>(sel.MCANTIDAD.to_int());
  for (;;) {
    const Invoice inv = read_invoice(s);
    // Where the walk goes on: the letters and labels read other tables.
    const bool at_end = items(s).eof();
    const std::uint32_t next = items(s).recno();
    if (option == "4") {
      list.LISTFACT(inv);
    } else if (option == "5") {
      IMPRFACT(s, out, inv, sel.MTIPOFAC == "+");
    } else if (option == "6") {
      IMPRCIRC(s, out, *letter, addressee_of(s, inv));
    } else {
      IMPRETIQ(out, labels, addressee_of(s, inv));
    }
    if (at_end) break;
    xb::WorkArea& walk = items(s);
    walk.go_to(next);
    if (!find_selected(walk, sel)) break;
  }
  if (option == "4" && list.printed_a_page()) out.eject();
  if (option == "7") flush_labels(out, labels);
  out.close(s);
  clear_message_line(s);
  leave(s);
}

}  // namespace app::office
