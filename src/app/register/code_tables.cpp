// The code tables of the cover pages: each a window of fixed rows opened by its
// field's entry check and closed by its exit check, with Esc bound meanwhile to
// a handler that closes the window and hands Esc back (the earlier handler kept
// under a private key code); and the field rules that accept the codes.
#include "app/register/code_tables.hpp"

#include <cstddef>
#include <string>

#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

// Marks a parked handler that stands for "Esc was not bound".
const con::Console::HotKey kEscWasFree = [](const std::string&) {};

// Gives Esc back the handler parked when the first table opened and returns it
// (empty when Esc was not bound); nothing when none is parked.
con::Console::HotKey restore_escape(con::Console& console) {
  const con::Console::HotKey* parked = console.hot_key(kParkedEscKey);
  if (parked == nullptr) return {};
  const bool free = console.hot_key(kParkedEscFreeKey) != nullptr;
  const con::Console::HotKey previous = free ? con::Console::HotKey{} : *parked;
  console.unbind(kParkedEscKey);
  console.unbind(kParkedEscFreeKey);
  if (previous) {
    console.bind(con::key::kEsc, previous);
  } else {
    console.unbind(con::key::kEsc);
  }
  return previous;
}

// The table's window at `depth` (what the window stack gave it) closes when Esc
// ends the read: Esc goes back to the handler it had, which then runs.
void guard_escape(Session& s, std::size_t depth) {
  con::Console& console = s.console;
  const con::Console::HotKey* current = console.hot_key(con::key::kEsc);
  if (console.hot_key(kParkedEscKey) == nullptr) {
    // First table open: park the screen's handler (a mark when there is none).
    console.bind(kParkedEscKey, current != nullptr ? *current : kEscWasFree);
    if (current == nullptr) console.bind(kParkedEscFreeKey, kEscWasFree);
    console.bind(con::key::kEsc, [&s, depth](const std::string& readvar) {
      s.A_VENTANA.close_to(depth);
      if (const con::Console::HotKey previous = restore_escape(s.console)) previous(readvar);
    });
  } else if (current != nullptr) {
    // A table above another: close this one, then let the one below do the rest.
    const con::Console::HotKey below = *current;
    console.bind(con::key::kEsc, [&s, depth, below](const std::string& readvar) {
      s.A_VENTANA.close_to(depth);
      below(readvar);
    });
  }
}

struct Row {
  int row;
  std::string_view text;
};

}  // namespace

bool F_FAMILIAR(Session& s, int kind) {
  con::Screen& screen = s.console.screen();
  open_code_table(s, 7, 54, 22, 78, "RELACION FAMILIAR");
  const bool hijos = kind == kFamiliarHijos;
  screen.say(11, 55, std::string("0 Hijo ") + (hijos ? "Menor" : " "));
  screen.say(12, 55, hijos ? " " : "1 Otros Descendientes");
  screen.say(13, 55, "2 Hijo Incapacitado");
  screen.say(14, 55, "  Judicialmente");
  screen.say(15, 55, "3 Hijo Conviviviendo");
  screen.say(16, 55, "  con padres no casados");
  screen.say(17, 55, "4 Hijo situación 2 y 3"_cp850);
  screen.say(18, 55, hijos ? " " : "5 Ascendiente");
  screen.say(19, 55, "6 Hijo Custo.comparti.");
  screen.clear_area(20, 55, 20, 77);
  screen.say(20, 55, "7 Hijo situación 2 y 6"_cp850);
  return true;
}

bool F_COMUNI(Session& s, int column) {
  static constexpr Row kTabla[] = {
      {5, "1 ANDALUCIA"},
      {6, "2 ARAGON"},
      {7, "3 ASTURIAS"},
      {8, "4 ILLES BALEARS"},
      {9, "5 CANARIAS"},
      {10, "6 CANTABRIA"},
      {11, "7 CASTILLA-LA MANCHA"},
      {12, "8 CASTILLA-LEON"},
      {13, "9 CATALUÑA"_cp850},
      {14, "10 EXTREMADURA"},
      {15, "11 GALICIA"},
      {16, "12 MADRID"},
      {17, "13 REGION DE MURCIA"},
      {18, "16 LA RIOJA"},
      {19, "17 COMUNIDAD VALENCIANA"},
      {20, "18 CIUDAD DE CEUTA"},
      {21, "19 CIUDAD DE MELILLA"},
      {22, "20 NO RESIDENTE(OBL.PERS)"},
      {23, "21 TRASLADO REDIDENCIA"},
  };
  con::Screen& screen = s.console.screen();
  const int c = column;
  open_code_table(s, 2, c, 24, c + 28, "TABLA DE COMUNIDADES");
  screen.clear_area(22, c + 1, 22, c + 27);
  for (const Row& r : kTabla) screen.say(r.row, r.row < 14 ? c + 3 : c + 2, r.text);
  if (c == 0) screen.say(23, 29, " Código Comunidad Autónoma : 1 a 13 y 16 a 20"_cp850);
  return true;
}

bool open_code_table(Session& s, int top, int left, int bottom, int right, std::string_view title) {
  F_ABRECUAD(s, top, left, bottom, right, title);
  guard_escape(s, s.A_VENTANA.depth());
  return true;
}

bool close_code_table(Session& s) {
  F_CIERCUAD(s);
  restore_escape(s.console);
  return true;
}

bool region_code_valid(const xb::Decimal& code) {
  return (code >= xb::Decimal(1) && code <= xb::Decimal(13)) ||
         (code >= xb::Decimal(16) && code <= xb::Decimal(21));
}

bool relationship_code_valid(std::string_view code, int kind) {
  const std::string_view allowed = kind == kFamiliarHijos ? kCodigosHijo : kCodigosOtro;
  return code.size() == 1 && allowed.find(code.front()) != std::string_view::npos;
}

bool check_region_code(Session& s, const xb::Decimal& code) {
  if (!region_code_valid(code)) return false;
  return close_code_table(s);
}

bool check_relationship_code(Session& s, std::string_view code, int kind) {
  if (!relationship_code_valid(code, kind)) return false;
  return close_code_table(s);
}

Popup region_table() {
  return {[](Session& s) { return F_COMUNI(s, 0); }, close_code_table};
}

FieldRule region_code() { return number_in({{1, 13}, {16, 21}}); }

Popup relationship_table(int kind) {
  return {[kind](Session& s) { return F_FAMILIAR(s, kind); }, close_code_table};
}

FieldRule relationship_code(int kind) {
  return one_of(std::string(kind == kFamiliarHijos ? kCodigosHijo : kCodigosOtro));
}

}  // namespace app
