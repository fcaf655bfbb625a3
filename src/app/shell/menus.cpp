// The menus: each drawn on the saved main frame and answered with F_OPCION, the
// main menu running every option under the error policy, the family menu's
// options checked against the family record before they run, and every
// subsystem's entry reached by name through the Session's dispatch table.
#include "app/shell/menus.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "app/shell/error_policy.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/file_repairs.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/title.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

// The maintenance menu's conditional fifth line uses this column so that it lines up with the four
// lines that draw_menu places at its default column.
constexpr int kOptionCol = kMenuOptionCol;

con::Screen& screen(Session& s) { return s.console.screen(); }

// Resets the current-family variables and selects the list area before a print run of option 2 or
// 3. Only option 2 also zeroes MREGIS; option 3 keeps it.
void clear_family(Session& s, bool with_regis) {
  s.areas.select(kAreaLista);
  s.MNUMERO = 0;
  s.MNOMBRE = std::string(35, ' ');
  s.MMENUDECLA = " ";
  if (with_regis) s.MREGIS = 0;
  s.MREGISLIS = 0;
}

// Why a family-menu option cannot run yet, from the family record; "" when it can.
std::string family_refusal(Session& s, char key) {
  const xb::WorkArea& a = family_record(s);
  const std::string eledeclar = a.text("ELEDECLAR");
  const std::string patimpres = a.text("PATIMPRES");
  // Blank ELEDECLAR (" ") means unfinished and is tested before "0" (not activated), so a blank
  // value gives the unfinished message. The empty check keeps patimpres[0] in range.
  const bool renta_sin_activar = eledeclar == "0";
  const bool patrimonio_sin_activar = !patimpres.empty() && patimpres[0] == '0';
  // Worked cases: key '6' with PATIMPRES "  " gives the unfinished message; with "01" it gives the
  // not-activated one. Key '4' is refused only when ELEDECLAR is "0" and PATIMPRES starts with
  // '0'. Keys 1 to 3, 7 and 8 are never refused here.
  if (key == '5' && eledeclar == " ") return std::string(msg::kRentaInacabada);
  if (key == '6' && patimpres == "  ") return std::string(msg::kPatrimonioInacabado);
  if (key == '5' && renta_sin_activar) return std::string(msg::kRentaSinActivar);
  if (key == '6' && patrimonio_sin_activar) return std::string(msg::kPatrimonioSinActivar);
  if (key == '4' && renta_sin_activar && patrimonio_sin_activar) return std::string(msg::kSinActivarDatos);
  return {};
}

// "-" in the family menu: the reservation cleared, every lock released.
void release_family(Session& s) {
  family_record(s);
  // The record is locked before CARACTER is blanked, and UNLOCK_ALL comes last, so the write
  // happens under the lock.
  RECLOCK(s, 0);
  s.areas.current().set_text("CARACTER", "  ");
  UNLOCK_ALL(s);
}

}  // namespace

// ---- Dispatch by name ----------------------------------------------------------------

const EntryPoint* find_entry(const Dispatch& table, std::string_view name) {
  // A linear search: the first entry with an equal name wins, and a later duplicate is never
  // reached.
  for (const EntryPoint& entry : table.entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void call_entry(Session& s, std::string_view name) {
  // No table at all is treated the same as a name the table lacks.
  const EntryPoint* entry = s.dispatch != nullptr ? find_entry(*s.dispatch, name) : nullptr;
  if (entry == nullptr || entry->function == nullptr) {
    show_not_available(s);
    return;
  }
  entry->function(s);
}

void draw_menu(Session& s, std::string_view title, std::span<const MenuLine> lines, int col) {
  // Restoring MPANTAMENU wipes whatever the previous menu or option left before the title and
  // lines are written.
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, title);
  for (const MenuLine& line : lines) screen(s).say(line.row, col, line.text);
}

void show_not_available(Session& s) { show_message(s, msg::kNotAvailable); }

// ---- Main menu ----------------------------------------------------------------------------

void main_menu(Session& s) {
  static constexpr std::array<MenuLine, 6> kLines{{
      {8, "[1] Preparar Declaraciones"},
      {10, "[2] Imprimir Rentas"},
      {12, "[3] Imprimir Patrimonios"},
      {14, "[4] Listados Informativos"},
      {16, "[5] Mantenimiento de Ficheros"},
      {18, "[6] Utilidades Despacho"},
  }};
  for (;;) {
    // The title is built on every pass, so a changed MVERSION shows at the next redraw.
    draw_menu(s, " MENU DE " + s.MVERSION + "-15 ", kLines);
    // What the last option's opens and index rebuilds repaired.
    tell_repairs(s);
    // A false answer from F_OPCION leads to the exit question; declining there redraws the menu
    // instead of leaving.
    if (!F_OPCION(s, "123456-")) {
      if (exit_question(s)) return;
      continue;
    }
    // An unexpected error inside an option comes back here (error_policy.hpp).
    run_guarded(s, [&s] {
      // An empty MOPCION maps to ' ', which falls to the default and runs nothing.
      switch (s.MOPCION.empty() ? ' ' : s.MOPCION[0]) {
        case '1':
          prepare_returns(s);
          break;
        case '2':
          clear_family(s, true);
          call_entry(s, "ENTRAIMP");
          // The print entries may leave another area current, so the list area is selected again
          // at once.
          s.areas.select(kAreaLista);
          break;
        case '3':
          clear_family(s, false);
          call_entry(s, "ENTIMPPA");
          s.areas.select(kAreaLista);
          break;
        case '4':
          lists_menu(s);
          break;
        case '5':
          maintenance_menu(s);
          break;
        case '6':
          office_menu(s);
          break;
        default:
          break;
      }
    });
    // This runs after every option, including one ended by an error that run_guarded caught, so
    // the next pass starts in the list area.
    s.areas.select(kAreaLista);
  }
}

// ---- Option 1: family prompt and family menu -------------------------------------------------

void prepare_returns(Session& s) {
  // This is zeroed only on entry and not again inside the loop, so later passes reach the prompt
  // with the number the last family left.
  s.MNUMERO = 0;
  for (;;) {
    s.MOPCION = "1";
    s.MNOMBRE = std::string(35, ' ');
    s.MMENUDECLA = " ";
    s.MREGISLIS = 0;
    s.MREGIS = 0;
    // The prompt shows this as its tail, offering "+" for a new family.
    s.MMENSAJE = "(+) Alta ";
    screen(s).restore(s.MPANTAMENU);
    F_CENTRA(s, 3, 1, 78, " 1.- PREPARAR DECLARACIONES ");
    // The default "-" makes a missing prompt end option 1 right after the not-available message.
    std::string answer = "-";
    if (const PromptFunction prompt = s.dispatch != nullptr ? s.dispatch->family_prompt.function : nullptr;
        prompt != nullptr) {
      answer = prompt(s);
    } else {
      show_not_available(s);
    }
    if (answer == "-") {
      s.MMENSAJE.clear();
      return;
    }
    if (s.MNUMERO == 999) {
      // The prompt's answer is handed to ENTRACAR as its sub-option.
      s.MOPCION = answer;
      call_entry(s, "ENTRACAR");
      // No family was created: the cover page was left (it sets 0), or the table
      // has no cover page (999 stays).
      if (s.MNUMERO.is_zero() || s.MNUMERO == 999) {
        s.MMENSAJE.clear();
        continue;
      }
    } else {
      s.MMENSAJE.clear();
    }
    // The menu returns on "-", and the loop then asks for the next family.
    family_menu(s);
  }
}

void show_family_line(Session& s) {
  screen(s).say(1, 4, "Familia    : ");
  screen(s).say(1, 17, xb::transform(s.MNUMERO, "999"));
  screen(s).say(1, 21, s.MNOMBRE);
}

void family_menu(Session& s) {
  static constexpr std::array<MenuLine, 8> kLines{{
      {5, "[1] Datos de Carátula"_cp850},
      {7, "[2] Datos de Renta"},
      {9, "[3] Datos de Patrimonio"},
      {11, "[4] Acabar Declaraciones"},
      {13, "[5] Visualizar Renta"},
      {15, "[6] Visualizar Patrimonio"},
      {17, "[7] Visualizar Estadística"_cp850},
      {19, "[8] Impresión/Preparación Directa"_cp850},
  }};
  static constexpr std::array<std::pair<char, std::string_view>, 8> kEntries{{
      {'1', "ENTRACAR"},
      {'2', "ENTRAREN"},
      {'3', "ENTRAPAT"},
      {'4', "ENTRAACA"},
      {'5', "ENTRAVIS"},
      {'6', "ENTVISPA"},
      {'7', "ENTESTAD"},
      {'8', "IMPRDIRE"},
  }};
  for (;;) {
    draw_menu(s, " 1.- PREPARAR DECLARACIONES ", kLines);
    show_family_line(s);
    // The message is cleared right after the prompt has shown it, so a refusal appears once, as
    // the tail of the next prompt.
    const bool go_on = F_OPCION(s, "12345678-");
    s.MMENSAJE.clear();
    if (!go_on) {
      release_family(s);
      return;
    }
    const char key = s.MOPCION.empty() ? ' ' : s.MOPCION[0];
    // A refused option runs nothing; the menu is redrawn and the refusal shows in the next prompt.
    if (std::string refusal = family_refusal(s, key); !refusal.empty()) {
      s.MMENSAJE = std::move(refusal);
      continue;
    }
    screen(s).restore(s.MPANTAMENU);
    show_family_line(s);
    // The display options send their output to the screen.
    s.MOPCION = key >= '5' ? "2" : std::string(1, key);
    // Every option starts from the family's region: the calculation of a
    // spouse's return leaves the spouse's behind.
    if (const xb::WorkArea& family = family_record(s); !family.eof()) s.MCOMUNIDAD = family.number("COMUNIDAD");
    // The keys in kEntries are distinct, so at most one entry runs per choice.
    for (const auto& [k, name] : kEntries) {
      if (k == key) call_entry(s, name);
    }
  }
}

// ---- Menus 4, 5 and 6 ---------------------------------------------------------------------------

void lists_menu(Session& s) {
  static constexpr std::array<MenuLine, 8> kLines{{
      {6, "[1] De Declaraciones Inacabadas"},
      {8, "[2] De Rentas Pendientes de Imprimir"},
      {10, "[3] Sin uso"},
      {12, "[4] De Rentas Impresas"},
      {14, "[5] Sin uso"},
      {16, "[6] Total de Declarantes"},
      {18, "[7] De Partidas Pendientes de Aplicar  Desactivado"},
      {20, "[8] Para Solicitud de Datos 2016       Desactivado"},
  }};
  for (;;) {
    s.MMENSAJE.clear();
    draw_menu(s, " 4.- LISTADOS INFORMATIVOS ", kLines);
    // Options 3, 5, 7 and 8 are drawn but left out of the allowed string, so F_OPCION refuses
    // them.
    if (!F_OPCION(s, "1246-")) return;
    s.MMENSAJE.clear();
    screen(s).restore(s.MPANTAMENU);
    clear_message_line(s);
    // ENTRALIS gets the chosen key in MOPCION; every option of this menu goes to this one entry.
    call_entry(s, "ENTRALIS");
  }
}

void maintenance_menu(Session& s) {
  static constexpr std::array<MenuLine, 4> kLines{{
      {8, "[1] Restaurar Indices"},
      {10, "[2] Recuperar Cabeceras de 2014"},
      {12, "[3] Eliminar una Declaración"_cp850},
      {14, "[4] Configuraciones"},
  }};
  for (;;) {
    s.MMENSAJE.clear();
    draw_menu(s, " 5.- MANTENIMIENTO DE FICHEROS ", kLines);
    // Worked cases: the allowed string is "1234-", or "12345-" when MMEMIMPOR is "+".
    std::string allowed = "1234";
    if (s.MMEMIMPOR == "+") {
      // Drawn after draw_menu because the line is conditional; row 16 follows option 4's row 14.
      screen(s).say(16, kOptionCol, "[5] Importar Ficheros");
      allowed += "5";
    }
    allowed += "-";
    if (!F_OPCION(s, allowed)) return;
    s.MMENSAJE.clear();
    screen(s).restore(s.MPANTAMENU);
    call_entry(s, "ENTRAMAN");
  }
}

void office_menu(Session& s) {
  static constexpr std::array<MenuLine, 7> kLines{{
      {8, "[1] Modificar Cabecera Impresos"},
      {10, "[2] Facturación Automática"_cp850},
      {12, "[3] Editar Circulares"},
      {14, "[4] Listado de Facturas"},
      {16, "[5] Imprimir Facturas"},
      {18, "[6] Imprimir Circulares"},
      {20, "[7] Imprimir Etiquetas"},
  }};
  for (;;) {
    s.MMENSAJE.clear();
    draw_menu(s, " 6.- UTILIDADES DESPACHO ", kLines);
    if (!F_OPCION(s, "1234567-")) return;
    s.MMENSAJE.clear();
    screen(s).restore(s.MPANTAMENU);
    // All seven options go to ENTRADES, which finds the key in MOPCION.
    call_entry(s, "ENTRADES");
  }
}

// ---- Exit question ----------------------------------------------------------------------------------

bool exit_question(Session& s) {
  // Confirmation is off while the one-key answer is read, and is set again from MMEMCONFIR
  // afterwards.
  s.editor.set_confirm(false);
  show_title_screen(s);
  set_frame_color(s);
  // The title band on rows 2 to 4, the message band on rows 22 to 24 and the outer frame on rows 2
  // to 24.
  screen(s).box(2, 0, 4, 79, s.MMARCO + kSombra);
  screen(s).box(22, 0, 24, 79, s.MMARCO);
  screen(s).box(2, 0, 24, 79, s.MMARCO);
  set_text_color(s);
  F_CENTRA(s, 3, 1, 78, " SALIR DEL PROGRAMA ");

  ring_bell(s);
  // The field starts blank, so leaving it unchanged does not count as "+".
  s.MOPCION = " ";
  clear_message_line(s);
  screen(s).say(23, 4, "¿ SEGURO ?    [ ]  [+] Sí / [-] Volver al Menú"_cp850);
  // A one-character field at column 19, inside the brackets of the question, checked by F_MENU
  // against "+-".
  s.editor.get(23, 19, con::var("MOPCION", s.MOPCION), "#", {}, [&s] { return F_MENU(s, s.MOPCION, "+-"); });
  s.editor.read();
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  // Only "+" leaves; any other answer returns false and the main menu is redrawn.
  return s.MOPCION == "+";
}

}  // namespace app
