// Options 6.6 (circular letters) and 6.7 (address labels): the addressees chosen
// by invoices (LIMIFACT) or by declarations, and the labels.
//
// By declarations the addressees come from a range of families: with "Sólo 1er.
// Declar." "+" the family record itself (one letter or label set per family),
// otherwise the record of every member the family record names. A family takes
// part when its family record's returns pass the status filter (unfinished,
// finished or both).
//
// Labels go two across on continuous stock, each label 35 characters wide with 2
// blanks between them; every label row is printed as a page of 6 lines: its four
// lines, then a form feed.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/office/office.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "platform/print_stream.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::office {

namespace {

using namespace xb::cp850::literals;

constexpr int kCaptionCol = 10;
constexpr int kFlagCol = 30;
constexpr int kNoteCol = 35;
constexpr int kLabelWidth = 35;
constexpr int kLabelsPerRow = 2;

constexpr std::string_view kByInvoices = "¿ SELECCIONAR POR FACTURAS ?  [ ]  [+] Si / [-] Por Declaraciones"_cp850;
constexpr std::string_view kConfirm = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"_cp850;
constexpr std::string_view kPrintsNothing = "¡ ESTAS CONDICIONES NO IMPRIMIRAN NADA !"_cp850;
constexpr std::string_view kPrintNothing = "¡ ESTAS CONDICIONES NO IMPRIMEN !, Pulse una tecla ..."_cp850;
constexpr std::string_view kNobody = "¡ NO HAY DECLARANTES CON ESTAS CONDICIONES !, Pulse una tecla ..."_cp850;
constexpr std::string_view kNoCircular = "¡ ESTA CIRCULAR NO EXISTE !. Pulse una tecla ..."_cp850;

con::Screen& screen(Session& s) { return s.console.screen(); }

void show_title(Session& s, std::string_view title) {
  set_frame_color(s);
  screen(s).say(3, 1, std::string(78, kSombra));
  set_text_color(s);
  F_CENTRA(s, 3, 1, 78, title);
}

// The answers of the selection by declarations.
struct Selection {
  xb::Decimal MCLIENINI = 0;
  xb::Decimal MCLIENFIN = 999;
  std::string MSOLODEC = " ";
  std::string MDECPEND = " ";
  std::string MDECACAB = " ";
  xb::Decimal per_client = 1;
};

// The note beside the first client: "LIMITE INFERIOR" (with the bell) when no
// family has the number; the range still starts there.
void ask_range(Session& s, Selection& sel) {
  read_family_range(s, sel.MCLIENINI, sel.MCLIENFIN,
                    {.first_row = 8,
                     .caption_col = kCaptionCol,
                     .field_col = 29,
                     .note_col = kNoteCol,
                     .bad_row = 10,
                     .missing_first = MissingFirst::ring});
}

void ask_conditions(Session& s, Selection& sel, bool labels) {
  screen(s).say(11, kCaptionCol, "Sólo 1er. Declar.:     +/-"_cp850);
  screen(s).say(13, kCaptionCol, "Declar.Inacabadas:     +/-");
  screen(s).say(15, kCaptionCol, "Declar. Acabadas :     +/-");
  s.editor.get(11, kFlagCol, con::var("MSOLODEC", sel.MSOLODEC), "#", {},
               [&s, &sel] { return F_MENU(s, sel.MSOLODEC, "+-"); });
  s.editor.get(13, kFlagCol, con::var("MDECPEND", sel.MDECPEND), "#", {},
               [&s, &sel] { return F_MENU(s, sel.MDECPEND, "+-"); });
  s.editor.get(15, kFlagCol, con::var("MDECACAB", sel.MDECACAB), "#", {},
               [&s, &sel] { return F_MENU(s, sel.MDECACAB, "+-"); });
  if (labels) {
    screen(s).say(17, kCaptionCol, "Cantid.por Decla.: ");
    s.editor.get(17, kFlagCol, con::var("MCANTIDAD", sel.per_client), "99", {}, [&s, &sel] {
      if (sel.per_client >= xb::Decimal(1) && sel.per_client <= xb::Decimal(99)) return true;
      ring_bell(s);
      return false;
    });
  }
  s.editor.read();
  screen(s).clear_area(19, 1, 19, 78);
  if (sel.MDECPEND == "-" && sel.MDECACAB == "-") {
    ring_bell(s);
    screen(s).say(19, kCaptionCol, kPrintsNothing);
  }
}

// " " go on, "+" revise, "-" leave.
std::string ask_confirmation(Session& s) {
  clear_message_line(s);
  screen(s).say(23, 4, kConfirm);
  const std::string answer = read_one_key(s, 23, 19, " ", " +-");
  clear_message_line(s);
  return answer;
}

// The returns of a family record still being prepared.
bool unfinished(const xb::WorkArea& a) {
  const std::string eledeclar = a.text("ELEDECLAR");
  const std::string patimpres = a.text("PATIMPRES");
  return eledeclar == " " || (eledeclar == "0" && patimpres == "0 ") || patimpres == "  ";
}

bool meets_status(const Selection& sel, const xb::WorkArea& a) {
  const bool pending = sel.MDECPEND == "+";
  const bool finished = sel.MDECACAB == "+";
  if (pending && finished) return true;
  if (pending) return unfinished(a);
  if (finished) return !unfinished(a);
  return false;
}

Addressee addressee_at(Session& s, const xb::WorkArea& a) {
  Addressee to;
  to.MRENTANUM = static_cast<long>(a.number("RENTANUM").to_int());
  to.MDECLANUM = static_cast<long>(a.number("DECLANUM").to_int());
  to.name = a.text("DECLANOM");
  to.address = family_address(s, to.MRENTANUM);
  return to;
}

// The addressees of the range in family order; nullopt when no family of the
// range passes the filter.
std::optional<std::vector<Addressee>> addressees(Session& s, const Selection& sel) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  a.go_top();
  while (!a.eof() && a.number("RENTANUM") < sel.MCLIENINI) a.skip();
  bool any = false;
  std::vector<Addressee> out;
  while (!a.eof() && a.number("RENTANUM") <= sel.MCLIENFIN) {
    // Families start at their family record; person records on their own (a
    // family without its family record) are not addressed.
    if (!a.number("DECLANUM").is_zero() || !meets_status(sel, a)) {
      a.skip();
      continue;
    }
    any = true;
    const xb::Decimal family = a.number("RENTANUM");
    const std::string named = named_members(a);
    if (sel.MSOLODEC == "+") out.push_back(addressee_at(s, a));
    for (a.skip(); !a.eof() && a.number("RENTANUM") == family; a.skip())
      if (sel.MSOLODEC != "+" && names_member(named, static_cast<long>(a.number("DECLANUM").to_int())))
        out.push_back(addressee_at(s, a));
  }
  if (!any) return std::nullopt;
  return out;
}

// One label's four lines.
std::array<std::string, 4> label_of(const Addressee& to) {
  return {xb::padr(xb::left(to.name, kLabelWidth), kLabelWidth), xb::padr(street_line(to.address), kLabelWidth),
          xb::padr(town_line(to.address), kLabelWidth),
          std::string(30, ' ') + xb::str(xb::Decimal(to.MRENTANUM), 3) + "/" + xb::str(xb::Decimal(to.MDECLANUM), 1)};
}

void print_row(OfficePrint& out, LabelRow& row) {
  const int top = out.prow();
  for (int i = 0; i < 4; ++i) out.say(top + i, 0, row.lines[static_cast<std::size_t>(i)]);
  out.eject();
  for (std::string& line : row.lines) line.clear();
  row.count = 0;
}

}  // namespace

void LIMICIRC(Session& s) {
  const bool labels = s.MOPCION == "7";
  std::string MCIRCULAR;
  if (!labels) {
    show_title(s, " 6.6.- IMPRIMIR CIRCULARES ");
    ring_bell(s);
    const std::optional<std::string> name =
        ask_circular_name(s, "Nombre de la Circular     :           [        ] Salir");
    if (!name) return;
    MCIRCULAR = *name + ".TXT";
    if (!load_circular(s, MCIRCULAR)) {
      show_message(s, kNoCircular);
      return;
    }
  }

  show_title(s, labels ? std::string(" 6.7.- IMPRIMIR ETIQUETAS ") : " 6.6.- IMPRIMIR CIRCULAR : " + MCIRCULAR + " ");
  ring_bell(s);
  clear_message_line(s);
  screen(s).say(23, 4, kByInvoices);
  const std::string by_invoices = read_one_key(s, 23, 35, " ", "+-");
  clear_message_line(s);
  if (by_invoices == "+") {
    LIMIFACT(s, MCIRCULAR);
    return;
  }

  show_title(s, labels ? std::string(" 6.7.- IMPRIMIR ETIQUETAS POR DECLARACIONES ")
                       : " 6.6.- IMPRIMIR CIRCULAR : " + MCIRCULAR + " POR DECLARACIONES ");
  screen(s).clear_area(5, 1, 21, 78);
  Selection sel;
  for (;;) {
    ask_range(s, sel);
    ask_conditions(s, sel, labels);
    const std::string answer = ask_confirmation(s);
    if (answer == "-") return;
    if (answer == " ") break;
  }

  const plat::PrinterPort port = plat::PrinterPort::from_environment();
  if (!printer_ready_or_given_up(s, port)) return;
  if (sel.MDECPEND == "-" && sel.MDECACAB == "-") {
    show_message(s, kPrintNothing);
    return;
  }
  clear_message_line(s);
  screen(s).say(23, 4, "PROCESANDO ...");
  const std::optional<std::vector<Addressee>> to = addressees(s, sel);
  if (!to) {
    show_message(s, kNobody);
    return;
  }
  std::optional<CircularRun> run;
  if (!labels) {
    run = load_circular(s, MCIRCULAR);
    if (!run) {
      show_message(s, kNoCircular);
      return;
    }
  }

  clear_message_line(s);
  screen(s).say(23, 4, "IMPRIMIENDO ...");
  OfficePrint out(port);
  LabelRow row;
  if (labels) {
    out.code(std::string(plat::printer_codes::kEscCancel) + "\r");
    out.code(plat::printer_codes::page_length(6));
    row.per_client = static_cast<int>(sel.per_client.to_int());
  } else {
    out.code(std::string(plat::printer_codes::kCancelLine) + "\r");
    const long long length = s.MLONG.to_int();
    if (length >= 1 && length <= 127) out.code(plat::printer_codes::page_length(static_cast<int>(length)));
  }
  out.code("\r");
  out.setprc(0, 0);
  for (const Addressee& one : *to) {
    if (labels) {
      IMPRETIQ(out, row, one);
    } else {
      IMPRCIRC(s, out, *run, one);
    }
  }
  if (labels) flush_labels(out, row);
  out.close(s);
  s.areas.select(kAreaLista);
  clear_message_line(s);
}

void IMPRETIQ(OfficePrint& out, LabelRow& row, const Addressee& to) {
  const std::array<std::string, 4> label = label_of(to);
  for (int n = 0; n < row.per_client; ++n) {
    for (std::size_t i = 0; i < label.size(); ++i) row.lines[i] += label[i];
    ++row.count;
    if (row.count >= kLabelsPerRow) {
      print_row(out, row);
    } else {
      for (std::string& line : row.lines) line += "  ";
    }
  }
}

void flush_labels(OfficePrint& out, LabelRow& row) {
  if (row.count > 0) print_row(out, row);
}

}  // namespace app::office
