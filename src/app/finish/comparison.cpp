// The comparison report: the question and notice on screen, then on the
// displays' output route, in the lists' style (CR after the page length, no
// closing ruler in the text file), the stored result of each of the family's
// returns with the members' sum against the joint result, and the family's
// items listed person by person, invoice lines left out.
#include "app/finish/comparison.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "app/data/item_codes.hpp"
#include "app/display/form_writer.hpp"
#include "app/register/declarant_chooser.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::finish {

namespace {

using namespace xb::cp850::literals;
using display::OutputRoute;

constexpr std::string_view kTitle = " 1.4.- IMPRESION DE INFORME COMPARATIVO Y ELEMENTOS ";
constexpr std::string_view kNotice1 = "¡ ATENCION ! con esta opción se listará"_cp850;
constexpr std::string_view kNotice2 = "             por impresora un informe";
constexpr std::string_view kNotice3 = "             comparativo sobre las Rentas";
constexpr std::string_view kNotice4 = "             de la Unidad Familiar activa";
constexpr std::string_view kNotice5 = "             así como de los elementos de"_cp850;
constexpr std::string_view kNotice6 = "             Renta y Patrimonio.";
constexpr std::string_view kNotice7 = "IMPORTANTE : Tenga preparada la impresora";
constexpr std::string_view kNotice8 = "             antes de continuar.";
constexpr std::string_view kQuestion = "¿ IMPRIMIR ?  [ ]  [-] No   ¡ PREPARE LA IMPRESORA !"_cp850;
constexpr std::string_view kPrinting = "IMPRIMIENDO . . .";
constexpr std::string_view kFileName = "COMPARA.TXT";

constexpr std::string_view kReportTitle = "INFORME COMPARATIVO EJERCICIO 2015";
constexpr std::string_view kColumns = "Declarante de Renta                           Cuota   Tipo   Oblig.  Impr.";
constexpr std::string_view kIndividual = "DECLARACION INDIVIDUAL  . . . . . . . .";
constexpr std::string_view kSum = "Suman las cuotas individuales . . . . .";
constexpr std::string_view kJoint = "DECLARACION CONJUNTA  . . . . . . . . .";
constexpr std::string_view kItemColumns = "*NUM*RENTA*PATRI*DESCRIPCION";
constexpr std::string_view kPage = "Página : "_cp850;

constexpr int kCuotaCol = 42;
constexpr int kClassCol = 56;
constexpr int kObligedCol = 65;
constexpr int kPrintedCol = 72;
constexpr int kRuleWidth = 79;

std::string family_number(const Session& s) { return xb::str(s.MNUMERO, 3); }

// The answer to "¿ IMPRIMIR ?": true to print.
bool wants_report(Session& s) {
  clear_message_line(s);
  s.console.screen().say(23, 4, kQuestion);
  return read_one_key(s, 23, 19, " ", " -") != "-";
}

void notice(Session& s) {
  con::Screen& screen = s.console.screen();
  screen.restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitle);
  screen.say(1, 4, "Familia    : ");
  screen.say(1, 17, xb::transform(s.MNUMERO, "999"));
  screen.say(1, 21, s.MNOMBRE);
  screen.say(8, 17, kNotice1);
  screen.say(9, 17, kNotice2);
  screen.say(10, 17, kNotice3);
  screen.say(11, 17, kNotice4);
  screen.say(12, 17, kNotice5);
  screen.say(13, 17, kNotice6);
  screen.say(15, 17, kNotice7);
  screen.say(16, 17, kNotice8);
}

std::string_view class_text(const xb::WorkArea& a) {
  const std::string c = a.text("TIPDECLAR");
  if (c == "O") return "ORDIN.";
  if (c == "S") return "SIMPL.";
  return "PENTE.";
}

// One line of the comparison block for the current record of area 5, two rows
// below the last one.
void return_line(Session& s, OutputRoute& out, std::string_view text) {
  const xb::WorkArea& a = s.areas.area(kAreaLista);
  s.MLIN += 2;
  out.say(s.MLIN, 2, text);
  display::F_VISU(s, out, 0, 0, kCuotaCol, a.number("CUOTA"));
  out.say(s.MLIN, kClassCol, class_text(a));
  out.say(s.MLIN, kObligedCol, a.text("OBLDEC").starts_with('+') ? "SI" : "NO");
  out.say(s.MLIN, kPrintedCol, a.text("RENIMPRES").starts_with('+') ? "SI" : "NO");
}

void comparison_block(Session& s, OutputRoute& out) {
  xb::WorkArea& family = family_record(s);
  if (family.text("ELEDECLAR") == "I") {
    // The declarant's record is the one after the family record.
    family.skip(1);
    if (!family.eof() && family.number("RENTANUM") == s.MNUMERO) return_line(s, out, kIndividual);
    return;
  }
  xb::Decimal sum = 0;
  for (const char digit : filing_members(s.MMENUDECLA)) {
    family_record(s);
    if (!find_person(s, digit - '0')) continue;
    const xb::WorkArea& a = s.areas.area(kAreaLista);
    sum = sum + a.number("CUOTA");
    return_line(s, out, std::string(1, digit) + ".- " + a.text("DECLANOM"));
  }
  s.MLIN += 2;
  out.say(s.MLIN, 2, kSum);
  display::F_VISU(s, out, 0, 0, kCuotaCol, sum);
  family_record(s);
  return_line(s, out, kJoint);
}

// The state of the item list between lines.
struct ItemList {
  Session& s;
  OutputRoute& out;
  int limit;
  int page = 1;
  std::string title;  // the group title of the current person

  void columns(int row) {
    out.say(row, 1, kItemColumns);
    out.say(row, 78, "*");
  }

  // The group of person `digit` opens.
  void group(char digit) {
    family_record(s);
    const std::string label = person_label(s, digit);
    const std::string name = find_person(s, digit - '0') ? s.areas.area(kAreaLista).text("DECLANOM") : "";
    title = "ELEMENTOS DE : " + family_number(s) + "/ " + digit + ".- " + label + " " + name;
    s.MLIN += 2;
    out.say(s.MLIN, 1, std::string(kRuleWidth, '-'));
    s.MLIN += 2;
    out.say(s.MLIN, 1, title);
    s.MLIN += 2;
    columns(s.MLIN);
  }

  // A new sheet on the printer port when the page is full.
  void new_page_if_full() {
    if (!out.on_port() || s.MLIN < limit) return;
    out.page_break();
    ++page;
    const std::string date = xb::dtoc(s.MFECHA);
    out.say(1, 5, "Fecha : " + date);
    out.say(1, 65, std::string(kPage) + xb::str(xb::Decimal(page), 2));
    out.say(3, 5, "Familia : " + family_number(s) + " " + s.MNOMBRE);
    out.say(5, 1, std::string(kRuleWidth, '-'));
    out.say(7, 1, title);
    columns(9);
    s.MLIN = 9;
  }

  void item(const xb::WorkArea& a) {
    new_page_if_full();
    const std::string stored = a.text("APARTADO");
    const IncomeSection* section = find_section(stored);
    const std::string code = section ? std::string(section->menu) : stored;
    const std::string line = xb::str(a.number("ELEMENTO"), 3) + "  " + code + "    " + F_DEVUPA(a.text("CLAVE")) +
                             "   " + xb::rtrim(a.text("TEXTO"));
    s.MLIN += 1;
    out.say(s.MLIN, 2, line);
  }
};

}  // namespace

void ENTELEME(Session& s, OutputRoute& out) {
  ItemList list{s, out, static_cast<int>(s.MLONG.to_int()) - 10, 1, {}};
  xb::WorkArea& items = s.areas.area(kAreaRenta);
  items.set_order(1);
  const std::string key = family_number(s);
  char person = 0;
  if (items.seek(key)) {
    for (; !items.eof() && items.number("RENTANUM") == s.MNUMERO; items.skip(1)) {
      const std::string clave = items.text("CLAVE");
      if (clave == kInvoiceLine || clave == kInvoicePayableLine) continue;
      const std::string digit = xb::str(items.number("DECLANUM"), 1);
      if (digit.front() != person) {
        person = digit.front();
        list.group(person);  // moves area 5 only: the item stays current
      }
      list.item(items);
    }
  }
  family_record(s);
}

void IMPRCOMP(Session& s) {
  notice(s);
  if (!wants_report(s)) {
    family_record(s);
    return;
  }
  clear_message_line(s);
  std::optional<OutputRoute> out = OutputRoute::open_print(s, kFileName, display::kListRun);
  if (!out) {
    family_record(s);
    return;
  }
  clear_message_line(s);
  s.console.screen().say(23, 4, kPrinting);
  s.MLIN = 0;
  s.MCOL = 0;
  out->say(1, 1, kReportTitle);
  out->say(1, 65, xb::dtoc(s.MFECHA));
  out->say(3, 1, "Familia : " + family_number(s) + " " + s.MNOMBRE);
  out->say(5, 2, kColumns);
  s.MLIN = 5;
  comparison_block(s, *out);
  ENTELEME(s, *out);
  out->close();
  clear_message_line(s);
  family_record(s);
}

}  // namespace app::finish
