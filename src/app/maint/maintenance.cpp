#include "app/maint/maintenance.hpp"

#include <string>

#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app::maint {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kContinue = "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir"_cp850;
constexpr std::string_view kProcessing = "PROCESANDO . . .";

}  // namespace

void ENTRAMAN(Session& s) {
  if (s.MOPCION == "4") {
    settings_screen(s);
    leave(s);
    return;
  }
  if (!lock_tables(s)) return;
  try {
    if (s.MOPCION == "1") restore_indexes(s);
    if (s.MOPCION == "2") recover_headers(s);
    if (s.MOPCION == "3") delete_declaration(s);
    if (s.MOPCION == "5") import_files(s);
  } catch (...) {
    leave(s);
    throw;
  }
  leave(s);
}

bool lock_tables(Session& s) { return lock_maintenance_tables(s); }

void leave(Session& s) {
  s.MMENSAJE.clear();
  UNLOCK_ALL(s);
  s.areas.select(kAreaLista);
}

bool confirm(Session& s, std::string_view after) {
  ring_bell(s);
  s.MMENSAJE.clear();
  clear_message_line(s);
  s.console.screen().say(23, 4, std::string(kContinue) + std::string(after));
  const std::string answer = read_one_key(s, 23, 19, " ", "+-");
  s.MOPCION = answer;
  if (answer != "+") return false;
  clear_message_line(s);
  s.console.screen().say(23, 4, kProcessing);
  return true;
}

void restore_indexes(Session& /*s*/) {}
void delete_declaration(Session& /*s*/) {}

}  // namespace app::maint
