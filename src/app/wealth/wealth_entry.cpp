// ENTRAPAT: the class menu with its marks of the classes holding data (from the
// wealth calculation's class slots), the person prompt, and one person's class
// painted from its frame in the screen-text table and run in the grid (or the
// complementary data), shown first and edited on request.
#include "app/wealth/wealth_entry.hpp"

#include <algorithm>
#include <string>

#include "app/calc/calculation.hpp"
#include "app/data/item_codes.hpp"
#include "app/data/result_slots.hpp"
#include "app/register/declarant_chooser.hpp"
#include "app/shell/captions.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "app/wealth/wealth_dc.hpp"
#include "app/wealth/wealth_grid.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app::wealth {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kOpcionPrompt = "¿ OPCION ?    [  ]  [. ] Marcar Datos / [- ] Salir"_cp850;
// The answers of the class menu, two characters each.
constexpr std::string_view kClassMenuAnswers = "- A B C1C2D E F1F2G1G2G3G4H1H2I J K L M N O P Q DEDC";
constexpr std::string_view kComplementary = "DC";
constexpr std::string_view kMenuPage = "p0";
constexpr std::string_view kComplementaryPage = "dc";

// Where "." marks the classes that hold data: slots of A_CLAVE on rows 8 to 19.
constexpr int kLeftSlots[] = {
    wealth_slot::kUrbanRealEstate,    wealth_slot::kRusticRealEstate,     wealth_slot::kBusinessAssets,
    wealth_slot::kBusinessRealEstate, wealth_slot::kExemptBusinessAssets, wealth_slot::kAccounts,
    wealth_slot::kListedDebt,         wealth_slot::kUnlistedDebt,         wealth_slot::kListedFunds,
    wealth_slot::kListedHoldings,     wealth_slot::kUnlistedFunds,        wealth_slot::kUnlistedHoldings};
constexpr int kRightSlots[] = {wealth_slot::kExemptListedHoldings, wealth_slot::kExemptUnlistedHoldings,
                               wealth_slot::kLifeInsurance,        wealth_slot::kAnnuities,
                               wealth_slot::kJewelleryAndVehicles, wealth_slot::kArt,
                               wealth_slot::kRightsOfUse,          wealth_slot::kConcessions,
                               wealth_slot::kIntellectualProperty, wealth_slot::kOptions,
                               wealth_slot::kOtherAssets,          wealth_slot::kDebts};

con::Screen& screen(Session& s) { return s.console.screen(); }

void family_line(Session& s) {
  screen(s).restore(s.MPANTAMENU);
  show_family_line(s);
}

// The family's wealth return becomes pending (`PATIMPRES` "  "): on entering
// when it was not activated, after an accepted edit whatever its state. With
// `income_too` a finished income return ("I", "S", "C") is reopened (`ELEDECLAR`
// " ") in the same write: the edit changes an income item's text.
void wealth_return_pending(Session& s, bool only_when_not_activated, bool income_too = false) {
  xb::WorkArea& family = family_record(s);
  if (only_when_not_activated && !family.text("PATIMPRES").starts_with('0')) return;
  RECLOCK(s, 0);
  family.set_text("PATIMPRES", "  ");
  if (income_too) {
    const std::string state = family.text("ELEDECLAR");
    if (state == "I" || state == "S" || state == "C") family.set_text("ELEDECLAR", " ");
  }
  family.flush();
}

// The menu code typed at the class menu; "-" to leave.
std::string ask_class(Session& s) {
  for (;;) {
    family_line(s);
    paint_caption(s, kMenuPage);
    ring_bell(s);
    std::string answer = "  ";
    clear_message_line(s);
    screen(s).say(23, 4, std::string(kOpcionPrompt) + s.MMENSAJE);
    s.editor.set_confirm(false);
    set_key(s, '.', F_MOSTRAPA);
    set_key(s, '-', F_SETMENU);
    F_GET(s, 23, 19, con::var("MOPCION", answer), "!!", {},
          [&s, &answer] { return F_MENU(s, answer, kClassMenuAnswers); });
    s.editor.read();
    unset_key(s, '.');
    unset_key(s, '-');
    if (s.MMEMCONFIR == "+") s.editor.set_confirm(true);
    if (answer.starts_with('-')) return "-";
    if (F_MENU(s, answer, kClassMenuAnswers)) return answer;
  }
}

// The class page: the title centred on row 3, records 3 to 18 of the class's
// frame at rows 5 to 20, the column title and the official code.
void paint_class_page(Session& s, const WealthClass& c) {
  F_CENTRA(s, 3, 1, 78, " " + std::string(F_TITULPAT(c.stored, "1")) + " ");
  const int caller = s.areas.selected();
  s.areas.select(kAreaTexto);
  xb::WorkArea& t = s.areas.current();
  const bool found = t.seek(c.page);
  if (found) t.skip(2);
  for (int row = 5; row <= 20; ++row) {
    const bool on_page = found && !t.eof() && xb::prefix_equal(t.text("CLAVE"), c.page);
    screen(s).say(row, 1, on_page ? xb::padr(t.text("TEXTO"), 78).substr(0, 78) : std::string(78, ' '));
    if (found) t.skip(1);
  }
  s.areas.select(caller);
  screen(s).say(6, 8, F_TITULPAT(c.stored, "2"));
  screen(s).say(19, 62, F_TITULPAT(c.stored, "3"));
}

void redraw_first_page(Session& s, WealthGrid& g) {
  g.M_LIN = kGridFirstRow - 1;
  g.M_POS = 1;
  g.M_NUM = 1;
  F_SAYPATRI(s, g, kGridFirstRow, kGridFirstRow + kGridRows - 1, 1);
  show_grid_total(s, g);
}

// One person's class (or complementary data) until "¿ CORRECTO ?" is answered
// or Esc leaves the edit.
void person_visit(Session& s, const std::string& clave, const std::string& person) {
  const bool dc = clave == kComplementary;
  const long digit = person.empty() ? 1 : person.front() - '0';
  s.MPASA = "+";
  WealthGrid g;
  WealthDc w;
  w.MDECLAR = person;
  if (!dc) {
    g = make_grid(clave, s.MNUMERO, digit);
    save_grid_frame(s, g);
    s.areas.select(kAreaRenta);
    F_BUSCAPAT(s, g);
    redraw_first_page(s, g);
  }
  for (;;) {
    const bool edit = s.MPASA == "-";
    set_key(s, con::key::kEsc, F_ESCAREN);
    if (dc) {
      F_PATRIDC(s, w);
    } else if (edit) {
      F_DATOSPAT(s, g);
    }
    unset_key(s, con::key::kEsc);
    if (edit && s.MPASA == "+") return;  // Esc: nothing is written

    F_CORRECTO(s, " +-");
    if (s.MOPCION == "+") {
      if (!dc) redraw_first_page(s, g);
      s.MPASA = "-";
      continue;
    }
    if (s.MOPCION == "-" || !edit) return;

    // New rows on an item table that takes no record: nothing is written, and
    // the grid comes back as typed.
    if (!dc && adds_records(g) && appends_refused(s, kAreaRenta)) {
      redraw_first_page(s, g);
      continue;
    }
    // The return is pending before its items change, so that a save cut short
    // never leaves a finished return over changed items; so is the income
    // return before the text of one of its items changes.
    wealth_return_pending(s, false, !dc && rewrites_income_text(s, g));
    if (!dc) F_TRASPASA(s, g);
    find_person(s, digit);
    if (dc) {
      write_dc(s, w);
      return;
    }
    commit_tables(s);
    s.areas.select(kAreaLista);
    return;
  }
}

}  // namespace

bool F_MOSTRAPA(Session& s) {
  const int area = s.areas.selected();
  const std::string digits = s.MMENUDECLA.starts_with('0') ? s.MMENUDECLA.substr(1) : s.MMENUDECLA;
  calc::F_ZULCALPA(s, digits, kAreaRenta);
  for (int i = 0; i < 12; ++i) {
    if (s.A_CLAVE[static_cast<std::size_t>(kLeftSlots[i])] == 1) screen(s).say(8 + i, 1, "->");
    if (s.A_CLAVE[static_cast<std::size_t>(kRightSlots[i])] == 1) screen(s).say(8 + i, 38, "->");
  }
  xb::Decimal held;
  for (int slot = wealth_slot::kUrbanRealEstate; slot <= wealth_slot::kOptions; ++slot)
    held += s.A_CLAVE[static_cast<std::size_t>(slot)];
  if (held > 0) screen(s).say(20, 38, "->");
  std::fill(s.A_CLAVE.begin(), s.A_CLAVE.end(), xb::Decimal());
  s.areas.area(kAreaRenta).set_order(3);
  s.areas.select(area);
  return true;
}

ScreenLayout wealth_menu_layout() {
  ScreenLayout l = caption_page("ENTRAPAT class menu", kMenuPage, 0);
  l.fields.push_back({23, 19, 2, "MOPCION"});
  for (int row = 8; row <= 20; ++row) {
    if (row < 20) l.marks.push_back({row, 1, 2, "-> " + std::to_string(row) + ",1"});
    l.marks.push_back({row, 38, 2, "-> " + std::to_string(row) + ",38"});
  }
  l.prompts.push_back({kPromptCol, std::string(kOpcionPrompt), "option prompt"});
  l.prompts.push_back(declarant_prompt());
  return l;
}

void ENTRAPAT(Session& s) {
  s.areas.select(kAreaRenta);
  s.areas.current().set_order(3);
  wealth_return_pending(s, true);
  UNLOCK(s);
  s.MMENSAJE.clear();
  for (;;) {
    const std::string menu = ask_class(s);
    if (menu == "-") {
      s.areas.area(kAreaRenta).set_order(1);
      s.areas.select(kAreaLista);
      return;
    }
    s.MMENSAJE.clear();
    const std::string clave = F_ADAPPA(menu);
    const bool dc = clave == kComplementary;

    ChooserVars v;
    v.MMENUVAL = dc ? filing_members(s.MMENUDECLA) : s.MMENUDECLA;
    v.MDECLAR = " ";
    s.MMENSAJE = "/ [" + F_DECLA(v.MMENUVAL) + "] Declarantes";
    family_line(s);
    if (dc) {
      paint_caption(s, kComplementaryPage);
    } else {
      paint_class_page(s, *find_wealth_class(clave));
    }
    clear_message_line(s);
    v.MPANTAENTR = screen(s).save(2, 0, 24, 79);

    for (;;) {
      screen(s).restore(v.MPANTAENTR);
      F_DECLARAN(s, v, dc ? std::string_view() : std::string_view(clave));
      if (v.MDECLAR == "-") {
        s.MMENSAJE.clear();
        break;
      }
      person_visit(s, clave, v.MDECLAR);
    }
  }
}

}  // namespace app::wealth
