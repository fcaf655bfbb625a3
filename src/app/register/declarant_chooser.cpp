// The declarant chooser: the person prompt over the family's digits, the
// persons' role labels, and the table of the family's members in a window, each
// marked "->" when the item table holds items of that person for the section or
// class at hand.
#include "app/register/declarant_chooser.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

con::Screen& screen(Session& s) { return s.console.screen(); }

// The prompt is said at column 4 of row 23, so the digit typed at column 19 falls inside its
// brackets.
constexpr std::string_view kDeclarantePrompt = "¿DECLARANTE?  [ ]  [.] Buscar /[-] Salir "_cp850;

// "->" at `row` when RENTA15 holds an item of the family, person `digit` and
// `code` under its current order.
void mark_items(Session& s, int row, char digit, std::string_view code) {
  // A code of "xx" asks for no marks, and RENTA15 is not searched.
  if (code == "xx") return;
  xb::WorkArea& renta = s.areas.area(kAreaRenta);
  // The key is the family number in three places, then the person digit, then the code.
  const std::string key = xb::str(s.MNUMERO, 3) + digit + std::string(code);
  if (renta.seek(key)) screen(s).say(row, 39, "->");
}

}  // namespace

PromptText declarant_prompt() {
  return {kPromptCol, std::string(kDeclarantePrompt) + "/ [" + F_DECLA("012345678") + "] Declarantes", "person prompt"};
}

// Joins the digits with slashes, for example "012" gives "0/1/2"; an empty input gives an empty
// string.
std::string F_DECLA(std::string_view digits) {
  std::string joined;
  for (char c : digits) {
    if (!joined.empty()) joined += '/';
    joined += c;
  }
  return joined;
}

std::string person_label(Session& s, char digit) {
  switch (digit) {
    case '0':
      return "MATRIM.";
    case '1':
      return "DECLAR.";
    case '2':
      return "CONYUG.";
    default:
      break;
  }
  // Digits from '3' on are children: '3' gives n = 1, and so reads HIJO1PAR, shown as "HIJO 1"
  // when that label is blank.
  const int n = digit - '2';
  std::string label = s.areas.area(kAreaLista).text("HIJO" + std::to_string(n) + "PAR");
  // The label has no input field: a new family's children have none yet.
  if (xb::rtrim(label).empty()) label = "HIJO";
  return label + " " + std::to_string(n);
}

// Draws the table window over the caller's screen and always returns false; MDECLAR is left blank
// so that the prompt asks again.
bool F_LOCADECL(Session& s, ChooserVars& v, std::string_view code) {
  const int caller_area = s.areas.selected();
  xb::WorkArea& a = family_record(s);
  F_ABRECUAD(s, 7, 35, 22, 79, " TABLA DE DECLARANTES ");
  ring_bell(s);
  screen(s).say(10, 36, "Declar.Nombre ");
  int row = 10;
  if (v.MMENUVAL.find('0') != std::string::npos) {
    ++row;
    screen(s).say(row, 41, "0 MATRIMONIO EN CONJUNTO");
    mark_items(s, row, '0', code);
  }
  const xb::Decimal family = a.number("RENTANUM");
  const std::string named = named_members(a);
  // Walks the records after the family record while they carry its RENTANUM, skipping persons the
  // family does not name, and stops once row 19 is filled.
  for (a.skip(1); !a.eof() && a.number("RENTANUM") == family && row < 19; a.skip(1)) {
    if (!names_member(named, static_cast<long>(a.number("DECLANUM").to_int()))) continue;
    ++row;
    const std::string digit = xb::transform(a.number("DECLANUM"), "#");
    screen(s).say(row, 41, digit);
    screen(s).say(row, 43, a.text("DECLANOM"));
    mark_items(s, row, digit.empty() ? ' ' : digit.back(), code);
  }
  // Blanks the rows below the last one listed, so that a shorter table leaves no old lines.
  if (row < 19) screen(s).clear_area(row + 1, 36, 19, 78);
  s.areas.select(caller_area);
  v.MDECLAR = " ";
  return false;
}

bool F_DECLARAN(Session& s, ChooserVars& v, std::string_view code) {
  const int caller_area = s.areas.selected();
  s.areas.select(kAreaLista);
  screen(s).clear_area(1, 1, 1, 78);
  show_family_line(s);
  screen(s).restore(v.MPANTAENTR);
  ring_bell(s);
  // Confirmation is off while the digit is read, and is set back from MMEMCONFIR afterwards.
  s.editor.set_confirm(false);

  const std::string allowed = ".-" + v.MMENUVAL;
  bool table_open = false;
  // "." shows the table and asks again; the table stays open until the next answer is read, then
  // is closed.
  for (;;) {
    screen(s).say(23, 4, std::string(kDeclarantePrompt) + s.MMENSAJE);
    F_GET(s, 23, 19, con::var("MDECLAR", v.MDECLAR), "#", {},
          [&s, &v, &allowed] { return F_MENU(s, v.MDECLAR, allowed); });
    s.editor.read();
    if (table_open) {
      F_CIERCUAD(s);
      table_open = false;
    }
    if (v.MDECLAR != ".") break;
    F_LOCADECL(s, v, code);
    table_open = true;
  }
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  // "-" leaves with no person chosen, but still returns true.
  if (v.MDECLAR == "-") {
    s.areas.select(caller_area);
    return true;
  }

  // An empty answer is taken as person 1.
  const char digit = v.MDECLAR.empty() ? '1' : v.MDECLAR[0];
  family_record(s);
  v.MPERCE = person_label(s, digit);
  find_person(s, digit - '0');  // "0", the couple: the family record itself
  xb::WorkArea& a = s.areas.current();
  // The next prompt's message lists only this family's digits.
  s.MMENSAJE = "/ [" + F_DECLA(v.MMENUVAL) + "] Declarantes";

  screen(s).clear_area(1, 1, 1, 78);
  screen(s).say(1, 4, "Declarante : ");
  screen(s).say(1, 17, xb::transform(s.MNUMERO, "999"));
  // The couple has no person record and is shown under the family's name.
  const std::string name = digit == '0' ? s.MNOMBRE : a.text("DECLANOM");
  screen(s).say(1, 20, std::string("/") + digit + ".- " + v.MPERCE + ": " + name);
  s.areas.select(caller_area);
  return true;
}

}  // namespace app
