// ENTRAREN: the section menu with its marks of the sections holding data (set
// from the section flags of the first calculation), the person prompt, and the
// item prompt's loop over the section's screen, which is found by asking each
// group of screens for the section's stored code.
#include "app/income/section_menu.hpp"

#include "app/income/datos_a.hpp"
#include "app/income/datos_b.hpp"
#include "app/income/datos_c.hpp"
#include "app/income/datos_d.hpp"
#include "app/income/datos_d4.hpp"
#include "app/income/datos_d5.hpp"
#include "app/income/datos_d6.hpp"
#include "app/income/datos_e.hpp"
#include "app/income/datos_h.hpp"
#include "app/income/datos_j.hpp"
#include "app/income/datos_j4.hpp"
#include "app/income/datos_m.hpp"
#include "app/income/datos_od.hpp"
#include "app/income/datos_da.hpp"
#include "app/income/section_screen.hpp"

#include <cstdint>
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
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

using namespace xb::cp850::literals;

namespace {

con::Screen& screen(Session& s) { return s.console.screen(); }

constexpr std::string_view kOpcionPrompt = "¿ OPCION ?    [  ]  [. ] Marcar Datos /[- ] Salir"_cp850;
constexpr std::string_view kElementoPrompt = "¿ ELEMENTO ?      (.) Buscar /(-) Salir /(+) Alta "_cp850;
constexpr std::string_view kElementoImportPrompt = "¿ ELEMENTO ?      (.) Buscar /(-) Salir /(+) Alta/(Insert) "_cp850;
constexpr std::string_view kNoExiste = "¡ NO EXISTE !"_cp850;
constexpr std::string_view kNoTiene = "¡ NO TIENE ! "_cp850;
constexpr std::string_view kContinuar = "¿ CONTINUAR ? [ ]  [-] Salir"_cp850;
constexpr std::string_view kListTitle = " LOCALIZACION DE ELEMENTOS ";
constexpr std::string_view kListHeader = "Núm. Descripcion"_cp850;

// The item prompt's answers besides an item number.
constexpr long kLeave = -1;
constexpr long kList = 0;
constexpr long kNew = 999;
constexpr long kImport = kImportAnswer;

// Where "." marks the sections that hold data: row, column and the section
// flags summed.
struct Marker {
  int row, col;
  std::initializer_list<int> flags;
};
const Marker kMarkers[] = {
    {8, 1, {section_flag::kWork}},
    {9, 1, {section_flag::kCapitalC1}},
    {10, 1, {section_flag::kCapitalC2}},
    {11, 1, {section_flag::kRealEstateV5, section_flag::kRealEstate}},
    {12, 1, {section_flag::kBusinessD1}},
    {13, 1, {section_flag::kBusinessD2}},
    {14, 1, {section_flag::kBusinessD4}},
    {15, 1, {section_flag::kBusinessD5}},
    {16, 1, {section_flag::kBusinessD6}},
    {17, 1, {section_flag::kImputationE2}},
    {18, 1, {section_flag::kImputationE3}},
    {19, 1, {section_flag::kImputationE4}},
    {20, 1, {section_flag::kImputationE5}},
    {8, 38, {section_flag::kGainsF2}},
    {9, 38, {section_flag::kGainsF3Key8, section_flag::kGainsF3Key0, section_flag::kGainsF3Other}},
    {10, 38, {section_flag::kGainsF4V2V3, section_flag::kGainsF4V7, section_flag::kUnset37,
              section_flag::kGainsF4Pending}},
    {11, 38, {section_flag::kGainsF5Page, section_flag::kGainsF5}},
    {12, 38, {section_flag::kPlanContributions}},
    {13, 38, {section_flag::kReductionJ2}},
    {14, 38, {section_flag::kAnnuitiesJ3}},
    {15, 38, {section_flag::kFamilyPayments}},
    {16, 38, {section_flag::kIncentivesM4}},
    {17, 38, {section_flag::kIncentivesM5}},
    {18, 38, {section_flag::kOtherDeductions}},
    {19, 38, {section_flag::kComplementaryData}},
    {20, 38, {section_flag::kRegionalDeductions}},
};

// The section screens built so far: each lookup serves its own sections.
const SectionScreenDef* first_screens(std::string_view stored) {
  if (stored == "A ") return &datos_a();
  if (stored == "B ") return &datos_b();
  if (stored == "C1") return &datos_c1();
  if (stored == "C2") return &datos_c2();
  return nullptr;
}
using ScreenLookup = const SectionScreenDef* (*)(std::string_view stored);
constexpr ScreenLookup kScreenLookups[] = {first_screens, datos_d,  datos_d4, datos_d5, datos_d6, datos_e,
                                           datos_h,       datos_j,  datos_j4, datos_m,  datos_od, datos_da};

void family_line(Session& s) {
  screen(s).restore(s.MPANTAMENU);
  show_family_line(s);
}

// The family's income return becomes pending (`ELEDECLAR` " "): on entering
// when it was not activated, after an item was saved whatever its state.
void income_return_pending(Session& s, bool only_when_not_activated) {
  xb::WorkArea& family = family_record(s);
  if (only_when_not_activated && family.text("ELEDECLAR") != "0") return;
  RECLOCK(s, 0);
  family.set_text("ELEDECLAR", " ");
  family.flush();
}

// The menu code typed at the section menu; "-" to leave.
std::string ask_section(Session& s) {
  for (;;) {
    paint_caption(s, "0 ");
    clear_message_line(s);
    ring_bell(s);
    std::string answer = "  ";
    screen(s).say(23, 4, std::string(kOpcionPrompt) + s.MMENSAJE);
    s.editor.set_confirm(false);
    set_key(s, '.', F_MOSTRARE);
    set_key(s, '-', F_SETMENU);
    F_GET(s, 23, 19, con::var("MOPCION", answer), "!!", {},
          [&s, &answer] { return F_MENU(s, answer, kSectionMenuAnswers); });
    s.editor.read();
    unset_key(s, '.');
    unset_key(s, '-');
    if (s.MMEMCONFIR == "+") s.editor.set_confirm(true);
    if (answer.starts_with('-')) return "-";
    if (find_section_by_menu(answer) != nullptr) return answer;
  }
}

// One person's items of one section, until the item prompt answers "-".
void item_loop(Session& s, ItemWork& w, const SectionScreenDef& def) {
  const bool import = s.MMEMIMPOR == "+" && (w.MAPARTADO == "D1" || w.MAPARTADO == "D2" ||
                                              w.MAPARTADO == "D4" || w.MAPARTADO == "D5");
  s.MPASA = " ";
  for (;;) {
    run_section_screen(s, w, def);
    F_ELEMENTO(s, w, import);
    if (w.MELEMENTO == kLeave) {
      if (w.MGUARDA == "+") {
        income_return_pending(s, false);
        find_person(s, w.MDECLAR.empty() ? 1 : w.MDECLAR.front() - '0');
      }
      return;
    }
    screen(s).restore(w.MPANTAENTR);
    s.MPASA = w.MREGISELE == 0 ? "-" : "+";
  }
}

}  // namespace

const SectionScreenDef* section_screen_def(std::string_view stored) {
  for (ScreenLookup lookup : kScreenLookups)
    if (const SectionScreenDef* def = lookup(stored)) return def;
  return nullptr;
}

bool F_MOSTRARE(Session& s) {
  s.MCLADEC = "O";
  s.MOBLDEC = "-";
  const std::string digits = s.MMENUDECLA.starts_with('0') ? s.MMENUDECLA.substr(1) : s.MMENUDECLA;
  const int area = s.areas.selected();
  calc::F_ZULCALRE(s, digits, kAreaRenta);
  for (const Marker& m : kMarkers) {
    xb::Decimal sum;
    for (int flag : m.flags) sum += s.A_APARTADO[static_cast<std::size_t>(flag)];
    screen(s).say(m.row, m.col, sum > 0 ? "->" : "  ");
  }
  std::fill(s.A_APARTADO.begin(), s.A_APARTADO.end(), xb::Decimal());
  s.areas.select(area);
  return true;
}

ScreenLayout section_menu_layout() {
  ScreenLayout l = caption_page("ENTRAREN section menu", "0 ", 0);
  l.fields.push_back({23, 19, 2, "MOPCION"});
  for (const Marker& m : kMarkers) l.marks.push_back({m.row, m.col, 2, "-> " + std::to_string(m.row) + "," + std::to_string(m.col)});
  l.prompts.push_back({kPromptCol, std::string(kOpcionPrompt), "option prompt"});
  l.prompts.push_back(declarant_prompt());
  // The item prompt over every section page, with its longer message.
  for (std::string_view prompt : {kElementoPrompt, kElementoImportPrompt})
    for (std::string_view message : {kNoExiste, kNoTiene})
      l.prompts.push_back({kPromptCol, std::string(prompt) + std::string(message), "item prompt"});
  return l;
}

void ENTRAREN(Session& s) {
  income_return_pending(s, true);
  UNLOCK(s);
  s.MMENSAJE.clear();
  for (;;) {
    family_line(s);
    const std::string menu = ask_section(s);
    if (menu == "-") return;
    s.MMENSAJE.clear();
    const IncomeSection& section = *find_section_by_menu(menu);
    const SectionScreenDef* run = section_screen_def(section.stored);
    if (run == nullptr) {
      show_not_available(s);
      continue;
    }
    ItemWork w;
    w.MAPARTADO = std::string(section.stored);
    s.MOPCION = w.MAPARTADO;

    ChooserVars v;
    v.MMENUVAL = w.MAPARTADO == "A " ? filing_members(s.MMENUDECLA) : s.MMENUDECLA;
    v.MDECLAR = " ";
    s.MMENSAJE = "/ [" + F_DECLA(v.MMENUVAL) + "] Declarantes";
    family_line(s);
    paint_caption(s, w.MAPARTADO);
    clear_message_line(s);
    v.MPANTAENTR = screen(s).save(2, 0, 24, 79);

    for (;;) {
      F_DECLARAN(s, v, w.MAPARTADO);
      if (v.MDECLAR == "-") {
        s.MMENSAJE.clear();
        break;
      }
      w.MDECLAR = v.MDECLAR;
      w.MPANTAENTR = v.MPANTAENTR;
      if (w.MAPARTADO == "DA") {
        F_PANTACOM(s, w);
        v.MPANTAENTR = w.MPANTAENTR;
      }
      s.areas.select(kAreaRenta);
      open_scope(s, w);
      item_loop(s, w, *run);
    }
  }
}

void F_ELEMENTO(Session& s, ItemWork& w, bool import) {
  std::string message;
  for (;;) {
    set_key(s, '+', F_SETMENU);
    set_key(s, '-', F_SETMENU);
    set_key(s, '.', F_SETMENU);
    if (import) set_key(s, con::key::kIns, F_SETMENU);
    ring_bell(s);
    clear_message_line(s);
    screen(s).say(23, 4, std::string(import ? kElementoImportPrompt : kElementoPrompt) + message);
    const xb::Decimal asked_before(w.MELEMENTO);
    xb::Decimal answer(w.MELEMENTO);
    s.editor.set_confirm(false);
    F_GET(s, 23, 17, con::var("MELEMENTO", answer), "999", {}, [&answer] { return answer >= 1 && answer <= 998; });
    s.editor.read();
    if (s.MMEMCONFIR == "+") s.editor.set_confirm(true);
    unset_key(s, '+');
    unset_key(s, '-');
    unset_key(s, '.');
    if (import) unset_key(s, con::key::kIns);
    F_CIERCUAD(s);
    w.MELEMENTO = static_cast<long>(answer.to_int());
    if (w.MELEMENTO == kLeave) return;
    if (w.MELEMENTO == kList) {
      LOCAELEM(s, w, message);
      continue;
    }
    if (w.MELEMENTO == kNew || w.MELEMENTO == kImport) {
      // An item table that takes no new record refuses the new item before it
      // is typed or imported.
      if (appends_refused(s, kAreaRenta)) {
        w.MELEMENTO = static_cast<long>(asked_before.to_int());
        message.clear();
        continue;
      }
      w.MREGISELE = 0;
      return;
    }
    if (find_item(s, w, w.MELEMENTO)) return;
    message = std::string(kNoExiste);
  }
}

bool LOCAELEM(Session& s, ItemWork& w, std::string& message) {
  if (s.MREGIS == 0) {
    message = std::string(kNoTiene);
    return false;
  }
  message.clear();
  unset_key(s, '+');
  unset_key(s, '-');
  unset_key(s, '.');
  s.areas.select(kAreaRenta);
  xb::WorkArea& a = s.areas.current();
  a.go_to(static_cast<std::uint32_t>(s.MREGIS));
  F_ABRECUAD(s, 11, 13, 22, 79, kListTitle);
  screen(s).say(14, 14, kListHeader);
  int row = 14;
  int lines = 0;
  for (; in_scope(a, w.MAMBITO); a.skip(1)) {
    if (lines == 5) {
      std::string answer = " ";
      screen(s).say(21, 17, kContinuar);
      F_GET(s, 21, 32, con::var("MOPCION", answer), "!", {},
            [&s, &answer] { return F_MENU(s, answer, " -"); });
      s.editor.read();
      if (answer == "-") break;
      row = 14;
      lines = 0;
    }
    ++row;
    ++lines;
    screen(s).say(row, 15, xb::transform(a.number("ELEMENTO"), "999"));
    screen(s).say(row, 19, xb::padr(a.text("TEXTO"), 60).substr(0, 60));
  }
  if (lines >= 1 && lines <= 4) screen(s).clear_area(row + 1, 15, 19, 78);
  screen(s).clear_area(21, 14, 21, 78);
  return true;
}

}  // namespace app::income
