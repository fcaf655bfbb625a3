// Main-menu option 3: the BatchForm of the wealth tax (its menu, run lock, mark
// "P" and the declarations a finished wealth return offers) handed to the batch
// run, and IMPPACON, the preparation of one declarant.
#include "app/efile/wealth_batch.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/display/item_loaders.hpp"
#include "app/efile/batch.hpp"
#include "app/efile/wealth_file.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app::efile {

namespace {

using namespace xb::cp850::literals;

constexpr std::array<MenuLine, 6> kMenuLines{{
    {8, "[1] Cuadernillos C.H.H. Mod. 714          Desactivada"},
    {10, "[2] Continua Mod. D-714                   Desactivada"},
    {12, "[3]    \"     Mod. \"Conti-snap\"            Desactivada"},
    {14, "[4] Preparar Declaraciones para Internet"},
    {16, "[5] Preparar Impresión Papel Blanco       Desactivada"_cp850},
    {18, "[6] Impresión en Papel Blanco             Desactivada"_cp850},
}};

// A family whose wealth return is finished offers each member not yet printed.
std::vector<BatchRecord> wealth_declarations(const BatchFamily& f) {
  std::vector<BatchRecord> out;
  if (!f.head.printed.starts_with('-') && !f.head.printed.starts_with('+')) return out;
  for (const BatchRecord& m : f.members)
    if (!m.printed.starts_with('+')) out.push_back(m);
  return out;
}

Written prepare_wealth(Session& s, const BatchFamily& f, const BatchRecord& r, const PrepRun& run) {
  display::ColumnArrays cols;
  const std::string digit(1, r.digit);
  Declaration d(s, cols, digit, digit);
  const std::string persons = person_list(f);
  d.MMENUVAL = persons.starts_with('0') ? persons.substr(1) : persons;
  d.MNOMBREVIS = declaration_name(f, r);
  return IMPPACON(d, run);
}

constexpr BatchForm kWealthForm{
    .menu_title = " 3.- IMPRIMIR DECLARACIONES DE PATRIMONIO ",
    .menu_lines = kMenuLines,
    .option_keys = "4-",
    .run_title = " 3.4.- PREPARAR DECLARACIONES INTERNET ",
    .lock = MenuLock::kWealthBatch,
    .from_caption = "Desde el Patrim. Número : "_cp850,
    .to_caption = "Hasta \"    \"       \"    : ",
    .nothing_in_range = "¡ NO HAY PATRIMONIOS ENTRE LOS LIMITES ! "_cp850,
    .erase_row = 17,
    .printed_field = "PATIMPRES",
    .mark_at = 1,
    .mark = 'P',
    .declarations = wealth_declarations,
    .prepare = prepare_wealth,
    .file_form = wealth_form,
    .printed_state = wealth_printed_state,
    .passed_over = nullptr,  // every wealth return stands on its member's own record
};

}  // namespace

Written IMPPACON(Declaration& d, const PrepRun& run) {
  Session& s = d.s;
  clear_message_line(s);
  s.console.screen().say(23, 4, "CALCULANDO : " + d.MNOMBREVIS);
  const Written result = prepare_wealth_file(d, run);
  s.areas.select(kAreaLista);
  return result;
}

void ENTIMPPA(Session& s) { run_print_menu(s, kWealthForm); }

}  // namespace app::efile
