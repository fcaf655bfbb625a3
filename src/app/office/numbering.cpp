// Option 6.2, the automatic numbering of prepared invoices: for a range of
// client families, every invoice saved with number 0 gets the next number and
// one common date, in family and member order (the couple's joint invoice,
// member 0, first); the last number given and the date become the invoice
// counter of the settings file.
//
// Stations share one counter. The start number and date are checked against the
// counter the settings file holds when the option starts, and checked again
// once the file is locked; under that lock the invoices to number are counted
// and the counter moved past the last of them is saved, before the first
// invoice is numbered, so no other station gives one of those numbers and a
// run stopped half-way never leaves a number the counter has not passed. A
// station that numbered meanwhile makes the run stop before it changes
// anything, with the same messages as the fields.
//
// An owner (family and member) has one invoice. A run stopped between two
// lines of an invoice leaves it with some lines numbered and some prepared:
// the next run gives the prepared lines the number and date the others carry,
// and that invoice takes no new number. A save of an invoice at the entry
// that a station switched off left half written (shell/invoice_mark.hpp) is
// finished first, as the start finishes it, so that a line that save deleted
// never takes the number of the lines it rewrote; an invoice whose save is
// under way at another station is left alone.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/office/office.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/invoice_mark.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "console/screen.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kTitle = " 6.2.- FACTURACION AUTOMATICA ";
constexpr std::string_view kNumberCaption = "Número Inicial   : "_cp850;
constexpr std::string_view kDateCaption = "Fecha a Facturar : ";
constexpr std::string_view kFromCaption = "Desde el Cliente : ";
constexpr std::string_view kToCaption = "Hasta \"     \"    : ";
constexpr std::string_view kBadNumber = "¡ NUMERO NO VALIDO !, anterior "_cp850;
constexpr std::string_view kBadDate = "¡ FECHA NO VALIDA !, anterior "_cp850;
constexpr std::string_view kConfirm = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir"_cp850;
constexpr std::string_view kProcessing = "PROCESANDO, NO INTERRUMPIR . . .";
constexpr std::string_view kNothingToNumber = "¡ NO HAY FACTURACION AUTOMATICA !, Pulse un tecla ..."_cp850;
constexpr std::string_view kTooHigh = "¡ NUMERO DE FACTURA DEMASIADO ALTO !"_cp850;
constexpr std::string_view kDone = "PROCESO TERMINADO, Pulse una tecla ...";
constexpr std::string_view kFirstCaption = "Creada Fac.Núm. :        Cliente : "_cp850;
constexpr std::string_view kLastCaption = "Hasta   \"   \"   :           \"    : ";

constexpr int kCaptionCol = 10;
constexpr int kFieldCol = 29;
constexpr int kErrorCol = 40;
constexpr int kNoteCol = 35;
constexpr int kConfirmCol = 19;
constexpr int kShownNumberCol = 28;
constexpr int kShownFamilyCol = 45;
constexpr int kShownNameCol = 49;
constexpr int kNameWidth = 30;    // to the right edge of the body
constexpr int kItemsByClass = 3;  // RENTA15 in the order str(RENTANUM,3)+str(DECLANUM,1)+CLAVE

// The working values of the run.
struct Run {
  xb::Decimal MNUMEROFAC;  // the next number to give
  xb::Date MFECHAFAC;      // the date to give
  xb::Decimal MCLIENINI = 0;
  xb::Decimal MCLIENFIN = 999;
};

con::Screen& screen(Session& s) { return s.console.screen(); }

void warn_twice(Session& s) {
  ring_bell(s);
  ring_bell(s);
}

std::string number_text(const xb::Decimal& n) { return xb::alltrim(xb::str(n, 4)); }

// The start number: above the last invoice number.
void ask_number(Session& s, Run& run) {
  for (;;) {
    s.editor.get(8, kFieldCol, con::var("MNUMEROFAC", run.MNUMEROFAC), "9,999");
    s.editor.read();
    if (run.MNUMEROFAC > s.MMEMNUMERO && run.MNUMEROFAC <= xb::Decimal(kLastInvoiceNumber)) break;
    warn_twice(s);
    screen(s).clear_area(8, kErrorCol, 8, 78);
    screen(s).say(8, kErrorCol, std::string(kBadNumber) + number_text(s.MMEMNUMERO));
  }
  screen(s).clear_area(8, kErrorCol, 8, 78);
}

// The date: a real date, not before the last invoice date.
void ask_date(Session& s, Run& run) {
  for (;;) {
    get_document_date(s, 10, kFieldCol, con::var("MFECHAFAC", run.MFECHAFAC));
    s.editor.read();
    if (!run.MFECHAFAC.empty() && run.MFECHAFAC >= s.MMEMFECHA) break;
    warn_twice(s);
    screen(s).clear_area(10, kErrorCol, 10, 78);
    screen(s).say(10, kErrorCol, std::string(kBadDate) + xb::dtoc(s.MMEMFECHA));
  }
  screen(s).clear_area(10, kErrorCol, 10, 78);
}

void ask_range(Session& s, Run& run) {
  read_family_range(s, run.MCLIENINI, run.MCLIENFIN,
                    {.first_row = 12,
                     .caption_col = kCaptionCol,
                     .field_col = kFieldCol,
                     .note_col = kNoteCol,
                     .bad_row = 14,
                     .from_caption = {},
                     .to_caption = {},
                     .missing_first = MissingFirst::ring});
}

void draw(Session& s) {
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitle);
  screen(s).say(8, kCaptionCol, kNumberCaption);
  screen(s).say(10, kCaptionCol, kDateCaption);
  screen(s).say(12, kCaptionCol, kFromCaption);
  screen(s).say(13, kCaptionCol, kToCaption);
}

// The name on the record of `member` of family `family` (the family record for
// member 0); empty when the family table has none. Area 5 is left where the
// search ends.
std::string member_name(Session& s, const xb::Decimal& family, const xb::Decimal& member) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  if (!a.seek(family)) return {};
  while (!a.eof() && a.number("RENTANUM") == family) {
    if (a.number("DECLANUM") == member) return a.text("DECLANOM");
    a.skip();
  }
  return {};
}

// An invoice numbered, on row 18 (the first) or 19 (the last so far).
void show_invoice(Session& s, int row, const xb::Decimal& number, const xb::Decimal& family,
                  const xb::Decimal& member) {
  const std::string name = member_name(s, family, member);
  s.areas.select(kAreaRenta);
  screen(s).clear_area(row, kCaptionCol, row, 78);
  screen(s).say(row, kCaptionCol, row == 18 ? kFirstCaption : kLastCaption);
  screen(s).say(row, kShownNumberCol, xb::transform(number, "9,999"));
  screen(s).say(row, kShownFamilyCol, xb::str(family, 3));
  screen(s).say(row, kShownNameCol, xb::left(name, kNameWidth));
}

bool is_invoice_line(const xb::WorkArea& a) { return xb::padr(a.text("CLAVE"), 2) == kInvoiceLineCode; }

bool is_prepared(const xb::WorkArea& a) {
  return is_invoice_line(a) && parse_invoice_text(a.text("TEXTO")).number == 0;
}

// The owner of an invoice: a family and its member (0 the couple's joint invoice).
struct Owner {
  xb::Decimal family;
  xb::Decimal member;
};

// Whether the current record of `a` is one of the records of `owner`.
bool of_owner(const xb::WorkArea& a, const Owner& owner) {
  return !a.eof() && a.number("RENTANUM") == owner.family && a.number("DECLANUM") == owner.member;
}

// The invoice lines of `owner` found: area 3 on the first of them, in the
// order by class.
void seek_lines(xb::WorkArea& a, const Owner& owner) {
  a.seek(xb::str(owner.family, 3) + xb::str(owner.member, 1) + std::string(kInvoiceLineCode));
}

// An invoice of the run: the owner whose prepared lines it numbers. An owner
// has one invoice, all its lines under one number: an owner whose lines are
// partly numbered and partly prepared is an invoice that a run stopped
// half-way through, and `carried` holds the number and date its numbered
// lines carry (TEXTO 1-12), which its prepared lines take; empty for an
// invoice that takes the next number.
struct Invoice {
  Owner owner;
  std::string carried;

  bool takes_new_number() const { return carried.empty(); }
};

// The owners of the range whose invoices hold prepared lines, in the run's
// order (area 3 in the order by class).
std::vector<Owner> owners_with_prepared_lines(xb::WorkArea& a, const Run& run) {
  std::vector<Owner> found;
  a.seek_soft(xb::str(run.MCLIENINI, 3));
  while (!a.eof() && a.number("RENTANUM") <= run.MCLIENFIN) {
    if (!is_invoice_line(a)) {
      a.skip();
      continue;
    }
    const Owner owner{a.number("RENTANUM"), a.number("DECLANUM")};
    bool prepared = false;
    for (; of_owner(a, owner) && is_invoice_line(a); a.skip()) prepared = prepared || is_prepared(a);
    if (prepared) found.push_back(owner);
  }
  return found;
}

// The owners of `owners` whose invoices a save at the entry does not hold:
// a save that a station switched off left half written finished first (as
// the start finishes it); an invoice whose save is under way at another
// station, or cannot be finished now (the error told), left out.
std::vector<Owner> owners_without_saves_under_way(Session& s, const std::vector<Owner>& owners) {
  // The folder looked at once: most invoices have no mark.
  const std::set<std::pair<long, int>> marked = invoices_under_marks(s);
  std::vector<Owner> kept;
  for (const Owner& owner : owners) {
    const long family = static_cast<long>(owner.family.to_int());
    const int member = static_cast<int>(owner.member.to_int());
    const InvoiceMarkFound mark =
        marked.contains({family, member}) ? finish_invoice_mark(s, family, member) : InvoiceMarkFound::none;
    if (mark == InvoiceMarkFound::none || mark == InvoiceMarkFound::finished) kept.push_back(owner);
  }
  return kept;
}

// The invoices of `owners` that hold prepared lines now, in their order.
// Those taking a new number are as many as there are numbers left up to the
// last one; `too_high` tells that one was left over. An invoice stopped
// half-way is always taken: it needs no number.
std::vector<Invoice> invoices_to_number(xb::WorkArea& a, const std::vector<Owner>& owners, const Run& run,
                                        bool& too_high) {
  std::vector<Invoice> found;
  long new_numbers = 0;
  for (const Owner& owner : owners) {
    Invoice invoice{owner, {}};
    bool prepared = false;
    for (seek_lines(a, owner); of_owner(a, owner) && is_invoice_line(a); a.skip()) {
      const std::string texto = a.text("TEXTO");
      if (parse_invoice_text(texto).number == 0) {
        prepared = true;
      } else if (invoice.carried.empty()) {
        invoice.carried = xb::left(texto, 12);
      }
    }
    if (!prepared) continue;
    if (invoice.takes_new_number()) {
      if (run.MNUMEROFAC + xb::Decimal(new_numbers) > xb::Decimal(kLastInvoiceNumber)) {
        too_high = true;
        continue;
      }
      ++new_numbers;
    }
    found.push_back(invoice);
  }
  return found;
}

// Numbers the prepared lines of `invoice` (area 3 current) with `head`, the
// number and date of TEXTO 1-12: each of its lines is locked, read again and,
// when still prepared, given them. True when a line was numbered.
bool number_invoice(Session& s, xb::WorkArea& a, const Invoice& invoice, const std::string& head) {
  bool numbered = false;
  const Owner& owner = invoice.owner;
  seek_lines(a, owner);
  while (of_owner(a, owner) && is_invoice_line(a)) {
    const std::uint32_t at = a.recno();
    RECLOCK(s, 0);
    a.go_to(at);  // as it stands now that it is locked
    if (!a.deleted() && is_prepared(a) && of_owner(a, owner)) {
      a.set_text("TEXTO", head + xb::padr(xb::substr(a.text("TEXTO"), 13, 48), 48));
      a.flush();
      numbered = true;
    }
    a.skip();
  }
  a.unlock_all();
  return numbered;
}

// Steps 5 to 8 of the run: false when nothing was done (a message has been
// shown). The invoices with prepared lines are found, and the saves at the
// entry that stations switched off left half written in them finished, before
// the settings file is held. The invoices to number are then counted under
// the settings file's lock, from their lines as they stand then, and the
// counter moved past all of them and saved before the first is numbered: a
// run stopped half-way leaves numbers skipped, never a number on an invoice
// that the counter has not passed; the invoice it stopped in takes its own
// number again at the next run, and the counter is saved only when some
// invoice takes a new one. An invoice that another station has taken
// meanwhile is passed over and its number goes to the next one.
bool number_range(Session& s, Run& run) {
  ring_bell(s);
  clear_message_line(s);
  screen(s).say(23, 4, kProcessing);

  s.areas.select(kAreaRenta);
  xb::WorkArea& a = s.areas.current();
  a.set_order(kItemsByClass);
  struct FirstOrder {
    xb::WorkArea& a;
    ~FirstOrder() {
      try {
        a.set_order(1);
      } catch (...) {
      }
    }
  } restore_order{a};

  const std::vector<Owner> owners = owners_without_saves_under_way(s, owners_with_prepared_lines(a, run));

  std::optional<HeldSettings> held;
  held.emplace(s);
  // Another station may have numbered since the option started.
  const InvoiceCounter now = held->counter();
  if (now.number >= run.MNUMEROFAC || run.MFECHAFAC < now.date) {
    held.reset();
    s.MMEMNUMERO = now.number;
    s.MMEMFECHA = now.date;
    warn_twice(s);
    show_message(s, now.number >= run.MNUMEROFAC ? std::string(kBadNumber) + number_text(now.number)
                                                 : std::string(kBadDate) + xb::dtoc(now.date));
    return false;
  }
  bool too_high = false;
  const std::vector<Invoice> invoices = invoices_to_number(a, owners, run, too_high);
  if (invoices.empty()) {
    held.reset();
    ring_bell(s);
    clear_message_line(s);
    screen(s).say(23, 4, kNothingToNumber);
    s.console.wait_key();
    return false;
  }
  const auto new_numbers = std::count_if(invoices.begin(), invoices.end(), std::mem_fn(&Invoice::takes_new_number));
  if (new_numbers > 0)
    held->save_counter(run.MNUMEROFAC + xb::Decimal(static_cast<long>(new_numbers) - 1), run.MFECHAFAC);
  held.reset();

  bool first = true;
  for (const Invoice& invoice : invoices) {
    const bool new_number = invoice.takes_new_number();
    const std::string head = new_number ? invoice_number_text(static_cast<long>(run.MNUMEROFAC.to_int())) +
                                              xb::dtoc(run.MFECHAFAC)
                                        : invoice.carried;
    // A save of the invoice begun at the entry since its mark was looked at:
    // the invoice is that save's (passed over, its number to the next one).
    if (invoice_mark_stands(s, static_cast<long>(invoice.owner.family.to_int()),
                            static_cast<int>(invoice.owner.member.to_int())) ||
        !number_invoice(s, a, invoice, head))
      continue;
    const xb::Decimal number = new_number ? run.MNUMEROFAC : xb::Decimal(parse_invoice_text(head).number);
    // The names come from area 5; show_invoice selects area 3 again.
    if (first) show_invoice(s, 18, number, invoice.owner.family, invoice.owner.member);
    show_invoice(s, 19, number, invoice.owner.family, invoice.owner.member);
    first = false;
    if (new_number) run.MNUMEROFAC = run.MNUMEROFAC + xb::Decimal(1);
  }

  if (too_high) {
    ring_bell(s);
    clear_message_line(s);
    screen(s).say(23, 4, kTooHigh);
    s.console.wait_key();
  }
  commit_tables(s);
  return true;
}

}  // namespace

void FACTURAR(Session& s) {
  try {
    // The counter as the settings file holds it now: another station may have
    // issued invoices since this one started.
    const InvoiceCounter file = read_invoice_counter(s);
    s.MMEMNUMERO = file.number;
    s.MMEMFECHA = file.date;
    if (s.MMEMNUMERO >= xb::Decimal(kLastInvoiceNumber)) {
      show_message(s, kTooHigh);
      clear_message_line(s);
      return;
    }

    Run run;
    run.MNUMEROFAC = s.MMEMNUMERO + xb::Decimal(1);
    run.MFECHAFAC = s.MFECHA;
    draw(s);
    for (;;) {
      ask_number(s, run);
      ask_date(s, run);
      ask_range(s, run);
      clear_message_line(s);
      screen(s).say(23, 4, kConfirm);
      const std::string answer = read_one_key(s, 23, kConfirmCol, " ", " +-");
      clear_message_line(s);
      if (answer == "-") return;
      if (answer == " ") break;
    }
    s.areas.select(kAreaRenta);
    const bool done = number_range(s, run);
    s.areas.select(kAreaRenta);
    if (done) {
      ring_bell(s);
      clear_message_line(s);
      screen(s).say(23, 4, kDone);
      s.console.wait_key();
    }
    clear_message_line(s);
    s.areas.select(kAreaLista);
  } catch (const SettingsError& e) {
    show_message(s, e.what());
    clear_message_line(s);
    s.areas.select(kAreaLista);
  }
}

}  // namespace app::office
