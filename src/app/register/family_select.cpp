// The family prompt F_RENTA over the family table's number order: a number
// typed, the search window that walks the person records by the first letters
// of a name five hits a page, or a new family numbered from the counter record
// under its lock; the family chosen reserved in CARACTER.
#include "app/register/family_select.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/data/screen_texts.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/deleted_visible.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

con::Screen& screen(Session& s) { return s.console.screen(); }

xb::WorkArea& lista(Session& s) {
  s.areas.select(kAreaLista);
  return s.areas.current();
}

constexpr std::string_view kFamiliaPrompt = "¿ FAMILIA ?       (.) Buscar / (-) Salir / "_cp850;
constexpr std::string_view kAltaPrompt = "Alta Número      (-) Salir / (+) Correlativo"_cp850;

// The number field of the family prompt and of "Alta Número": a family
// number from 1 to 998 at row 23, column 17 (READVAR "MNUMERO").
struct FamilyNumber {
  xb::Decimal* value;
};

const Group<FamilyNumber>& family_number_field() {
  static const Group<FamilyNumber> g{
      {FieldSpec<FamilyNumber>{23, 17,
                               {"MNUMERO", [](FamilyNumber& w, int) { return con::var("MNUMERO", *w.value); }},
                               "999", no_hint(), {range(1, 998)}}},
      -1,
      0,
      false};
  return g;
}

// The search window's fields: the first letters of a name, and the answer to
// "¿ CONTINUAR ?" after a page of five hits.
struct SearchWindow {
  std::string* name;
  std::string* answer;
};

constexpr std::string_view kBuscar = "PRIMEROS DIGITOS A BUSCAR";
constexpr std::string_view kDeclarNombre = "Declar.Nombre ";
constexpr std::string_view kContinuar = "¿ CONTINUAR ? [ ]  [-] Salir"_cp850;

const Group<SearchWindow>& search_name_field() {
  static const Group<SearchWindow> g{
      {FieldSpec<SearchWindow>{13, 43,
                               {"MNOMBRE", [](SearchWindow& w, int) { return con::var("MNOMBRE", *w.name); }},
                               std::string(35, '!'), no_hint()}},
      -1,
      0,
      false};
  return g;
}

const Group<SearchWindow>& search_more_field() {
  static const Group<SearchWindow> g{
      {FieldSpec<SearchWindow>{21, 55,
                               {"MOPCION", [](SearchWindow& w, int) { return con::var("MOPCION", *w.answer); }},
                               "#", no_hint(), {one_of(" -")}}},
      -1,
      0,
      false};
  return g;
}


// The family record `number` is found (in the current visibility of deleted
// records); the area is left on it, or at the end.
bool seek_family(Session& s, long number) { return lista(s).seek(xb::Decimal(number)); }

// The family line that F_RENTA leaves on row 1 for the chosen family.
void take_family(Session& s, xb::WorkArea& a) {
  s.MREGISLIS = static_cast<long>(a.recno());
  s.MNOMBRE = xb::padr(a.text("DECLANOM"), 35);
  s.MCOMUNIDAD = a.number("COMUNIDAD");
  // The couple's joint return ("0") comes first when the spouse files.
  const std::string named = named_members(a);
  s.MMENUDECLA = (named.find('2') != std::string::npos ? "0" : "") + named;
  s.MCONYUCOM = s.MCOMUNIDAD;
  if (a.text("CONYUCLA") == "+") {
    if (find_person(s, 2) && !a.number("COMUNIDAD").is_zero()) s.MCONYUCOM = a.number("COMUNIDAD");
    family_record(s);
  }
}

// One line of the search window: "nnn/d NAME".
void show_hit(Session& s, int row, xb::WorkArea& a) {
  screen(s).say(row, 37, xb::transform(a.number("RENTANUM"), "###"));
  screen(s).say(row, 40, "/");
  screen(s).say(row, 41, xb::transform(a.number("DECLANUM"), "#"));
  screen(s).say(row, 43, a.text("DECLANOM"));
}

// The family record the search passed last, and the members it names.
struct SearchedFamily {
  xb::Decimal number = -1;
  std::string named;
};

// From the current record on (family order, each family record before its
// persons), the next person record whose name begins with `prefix` and whose
// family record, when passed, names it; the area is left on it, or at the end.
bool next_hit(xb::WorkArea& a, std::string_view prefix, SearchedFamily& family) {
  for (; !a.eof(); a.skip(1)) {
    const long declanum = static_cast<long>(a.number("DECLANUM").to_int());
    if (declanum == 0) {
      family = {a.number("RENTANUM"), named_members(a)};
      continue;
    }
    if (a.number("RENTANUM") == family.number && !names_member(family.named, declanum)) continue;
    const std::string name = a.text("DECLANOM");
    if (name.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace

void read_family_number(Session& s, xb::Decimal& number, bool with_search) {
  set_key(s, '+', F_SETMENU);
  set_key(s, '-', F_SETMENU);
  if (with_search) set_key(s, '.', F_SETMENU);
  FamilyNumber field{&number};
  run_group(s, field, family_number_field(), true);
  unset_key(s, '+');
  unset_key(s, '-');
  if (with_search) unset_key(s, '.');
}

std::vector<ScreenLayout> family_prompt_layouts() {
  std::vector<ScreenLayout> all;
  xb::Decimal number = 0;
  FamilyNumber field{&number};
  struct Prompt {
    const char* name;
    std::string_view text;
    std::initializer_list<std::string_view> tails;  // MMENSAJE as the prompt may show it
  };
  for (const Prompt& p : {Prompt{"F_RENTA", kFamiliaPrompt, {msg::kAlta, msg::kNoExiste, msg::kReservada}},
                          Prompt{"Alta Numero", kAltaPrompt, {msg::kYaExiste, msg::kDemasiadoAlto}}}) {
    ScreenLayout l;
    l.name = p.name;
    l.labels.push_back({23, 4, std::string(p.text)});
    l.fields = layout(family_number_field(), field);
    for (std::string_view tail : p.tails) l.prompts.push_back({kPromptCol, std::string(p.text) + std::string(tail), "prompt"});
    all.push_back(std::move(l));
  }
  std::string name(35, ' ');
  std::string answer = " ";
  SearchWindow w{&name, &answer};
  ScreenLayout search;
  search.name = "F_LOCA";
  search.labels = {{11, 43, std::string(kBuscar)}, {12, 36, std::string(kDeclarNombre)},
                   {21, 40, std::string(kContinuar)}};
  search.fields = layout(search_name_field(), w);
  add_places(search.fields, layout(search_more_field(), w));
  search.top = 8;
  search.left = 35;
  search.bottom = 22;
  search.right = 79;
  all.push_back(std::move(search));
  return all;
}

void ask_family_number(Session& s, std::string_view prompt, bool& search_open) {
  s.editor.set_confirm(false);
  ring_bell(s);
  screen(s).say(23, 4, std::string(prompt) + s.MMENSAJE);
  read_family_number(s, s.MNUMERO, true);
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  if (search_open) {
    F_CIERCUAD(s);
    search_open = false;
  }
  clear_message_line(s);
}

std::string F_RENTA(Session& s) {
  s.MNOMBRE = std::string(35, ' ');
  bool search_open = false;
  for (;;) {
    const xb::Decimal asked_before = s.MNUMERO;
    ask_family_number(s, kFamiliaPrompt, search_open);

    if (s.MNUMERO == -1) {
      screen(s).clear_area(1, 1, 1, 78);
      s.MNUMERO = 0;
      s.MMENSAJE.clear();
      return "-";
    }
    if (s.MNUMERO.is_zero()) {
      F_LOCA(s);
      search_open = true;
      s.MMENSAJE = std::string(msg::kAlta);
      continue;
    }
    if (s.MNUMERO == 999) {
      // A family table that takes no new record refuses the new family before
      // its cover page is typed.
      if (!appends_refused(s, kAreaLista)) return "+";
      s.MNUMERO = asked_before;
      s.MMENSAJE = std::string(msg::kAlta);
      continue;
    }

    xb::WorkArea& a = lista(s);
    if (!a.seek(s.MNUMERO)) {
      s.MMENSAJE = std::string(msg::kNoExiste);
      continue;
    }
    if (!a.lock_record() || a.text("CARACTER") != "  ") {
      a.unlock_record();
      s.MMENSAJE = std::string(msg::kReservada);
      continue;
    }
    a.set_text("CARACTER", "R ");
    a.flush();
    take_family(s, a);
    screen(s).clear_area(1, 1, 1, 78);
    show_family_line(s);
    s.MMENSAJE.clear();
    return s.MOPCION;
  }
}

bool F_LOCA(Session& s) {
  SearchWindow w{&s.MNOMBRE, nullptr};
  std::string MOPCION = " ";  // this function's own answer
  w.answer = &MOPCION;
  s.MNOMBRE = std::string(35, ' ');
  F_ABRECUAD(s, 8, 35, 22, 79, " LOCALIZACION DE DECLARANTES ");
  ring_bell(s);
  screen(s).say(11, 43, kBuscar);
  screen(s).say(12, 36, kDeclarNombre);
  run_group(s, w, search_name_field(), true);

  const std::string prefix = xb::rtrim(s.MNOMBRE);
  xb::WorkArea& a = lista(s);
  a.go_top();
  SearchedFamily family;
  bool found = next_hit(a, prefix, family);
  if (!found) {
    screen(s).say(15, 43, msg::kNoHayDeclarantes);
    screen(s).clear_area(16, 36, 19, 78);
  }
  while (found) {
    int row = 15;
    for (; found && row <= 19; ++row) {
      show_hit(s, row, a);
      a.skip(1);
      found = next_hit(a, prefix, family);
    }
    if (row <= 19) {
      screen(s).clear_area(row, 36, 19, 78);
      break;
    }
    ring_bell(s);
    screen(s).say(21, 40, kContinuar);
    MOPCION = " ";
    run_group(s, w, search_more_field(), true);
    if (MOPCION != " ") break;
  }
  screen(s).clear_area(21, 36, 21, 78);
  return true;
}

bool number_new_family(Session& s, const std::function<void(xb::WorkArea& family)>& fill) {
  // The prompt's tail is MMENSAJE, emptied first: the family menu that follows
  // must not show the family prompt's "(+) Alta".
  s.MMENSAJE.clear();
  xb::Decimal number = 0;
  // Every number ever given out stays taken, also when its family was deleted.
  xb::DeletedVisible visible(s.areas);

  for (;;) {
    ring_bell(s);
    clear_message_line(s);
    screen(s).say(23, 4, std::string(kAltaPrompt) + s.MMENSAJE);
    read_family_number(s, number, false);
    if (number == -1) {
      screen(s).clear_area(1, 1, 1, 78);
      s.areas.select(kAreaLista);
      return false;
    }
    screen(s).clear_area(1, 21, 1, 78);
    // A table cut short while the page was typed: nothing is numbered or
    // written, as when the user gives up.
    if (appends_refused(s, kAreaLista)) {
      screen(s).clear_area(1, 1, 1, 78);
      s.areas.select(kAreaLista);
      return false;
    }

    lock_family_counter(s);
    xb::WorkArea& texto = s.areas.current();
    auto release_counter = [&s, &texto] {
      texto.go_to(kFamilyCounterRecord);
      texto.unlock_record();
      s.areas.select(kAreaLista);
    };
    const long counter = family_counter(s);
    long chosen = 0;
    if (number != 999) {
      chosen = std::stol(xb::str(number, 3));
      if (seek_family(s, chosen)) {
        ring_bell(s);
        s.MMENSAJE = std::string(msg::kYaExiste);
        release_counter();
        continue;
      }
    } else {
      chosen = counter + 1;
      if (seek_family(s, chosen)) {
        xb::WorkArea& a = lista(s);
        a.go_bottom();
        chosen = std::stol(xb::str(a.number("RENTANUM"), 3)) + 1;
      }
      if (chosen >= 999) {
        ring_bell(s);
        s.MMENSAJE = std::string(msg::kDemasiadoAlto);
        release_counter();
        continue;
      }
    }
    if (chosen > counter) {
      texto.go_to(kFamilyCounterRecord);
      std::string text = xb::padr(texto.text("TEXTO"), 78);
      text.replace(kFamilyCounterPos - 1, kFamilyCounterLen, xb::str(xb::Decimal(chosen), 3));
      texto.set_text("TEXTO", text);
      texto.flush();
    }

    s.MNUMERO = chosen;
    s.areas.select(kAreaLista);
    ADDREC(s, 0);
    xb::WorkArea& a = s.areas.current();
    a.set_number("RENTANUM", s.MNUMERO);
    a.set_number("DECLANUM", 0);
    a.set_text("CARACTER", "R ");
    if (fill) fill(a);
    a.flush();
    s.MREGISLIS = static_cast<long>(a.recno());
    release_counter();
    s.MMENSAJE.clear();  // no refusal of the numbering reaches the family menu
    return true;
  }
}

}  // namespace app
