// Main-menu option 5: file maintenance. ENTRAMAN runs sub-option MOPCION:
// "1" rebuild every index and free every family, "2" load last year's families
// and items, "3" delete a declaration, "4" the settings screen, "5" import the
// activity files of other office programs.
//
// Options 1, 2, 3 and 5 first lock the whole of the tables of areas 2 to 5 (one
// try each; a refusal shows "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR "
// and ends the option) and release every lock on every way out. Option 1 also
// takes every old index file from the stations that read it before it replaces
// any, waiting as RECLOCK waits (two seconds); a station that keeps an index
// locked longer ends the option with the same message, no file changed.
#pragma once

#include <string_view>

#include "app/shell/session.hpp"

namespace app::maint {

// The maintenance option MOPCION ("1" to "5").
void ENTRAMAN(Session& s);

// ---- What the options share ---------------------------------------------------

// The whole-table locks of areas 2, 3, 4 and 5, one try each; false (after the
// refusal message and a key, every lock released, area 5 selected) when one is
// refused.
bool lock_tables(Session& s);
// The exit of every option: MMENSAJE cleared, every lock of the station released.
void leave(Session& s);
// "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir" (+ `after`): true on "+", with
// "PROCESANDO . . ." on row 23.
bool confirm(Session& s, std::string_view after = {});
// Every family free again (CARACTER "  "), whoever had reserved or taken it,
// as option 1 leaves them after its index rebuild: a station that died left
// its reservation or its batch marks.
void free_every_family(Session& s);

// ---- The options -----------------------------------------------------------------

void restore_indexes(Session& s);     // 5.1
void recover_headers(Session& s);     // 5.2
void delete_declaration(Session& s);  // 5.3
void settings_screen(Session& s);     // 5.4
void import_files(Session& s);        // 5.5

}  // namespace app::maint
