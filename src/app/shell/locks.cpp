// RECLOCK and ADDREC as one retrying loop (a try, then a half-second pause that
// a key ends), the releases, the menus' lock records in the screen-text table,
// the whole-table locks of maintenance and the commit MMEMDOS asks for.
#include "app/shell/locks.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app {

namespace {

// The warning of a refusal: the bell of the setting and the message on row 23.
void show_refusal(Session& s, std::string_view message) {
  s.console.bell(s.MMEMAVISO);
  s.console.screen().say(23, 4, message);
}

}  // namespace

void lock_pause(Session& s) { s.console.wait_key_for(kLockPause); }

bool retry_lock(Session& s, double seconds, const std::function<bool()>& attempt) {
  if (attempt()) return true;
  const bool without_limit = seconds == 0;
  double left = seconds;
  while (without_limit || left > 0) {
    if (attempt()) return true;
    lock_pause(s);
    left -= kLockPause;
  }
  return false;
}

bool RECLOCK(Session& s, double seconds) {
  return retry_lock(s, seconds, [&s] { return s.areas.current().lock_record(); });
}

bool ADDREC(Session& s, double seconds) {
  return retry_lock(s, seconds, [&s] { return s.areas.current().append_blank().has_value(); });
}

bool appends_refused(Session& s, int area) {
  const xb::WorkArea& a = s.areas.area(area);
  if (a.takes_appends()) return false;
  // The file's name as the system spells it (UTF-8), for the screen (code page 850).
  const std::string name = std::filesystem::path(a.table().path()).filename().string();
  show_message(s, msg::no_appends(xb::cp850::from_utf8(name).text));
  return true;
}

void UNLOCK(Session& s) { s.areas.current().unlock_record(); }

void UNLOCK_ALL(Session& s) { s.areas.unlock_all(); }

void commit_tables(Session& s) {
  if (s.MMEMDOS == "-") s.areas.commit_all();
}

std::string_view menu_lock_refusal(MenuLock which) {
  switch (which) {
    case MenuLock::kIncomeBatch:
      return msg::kOtroUsuarioRentas;
    case MenuLock::kWealthBatch:
      return msg::kOtroUsuarioPatrimonios;
    case MenuLock::kOffice:
      return msg::kOtroUsuarioDespacho;
  }
  return {};
}

bool enter_locked_menu(Session& s, MenuLock which) {
  s.areas.select(kAreaTexto);
  xb::WorkArea& texto = s.areas.current();
  texto.go_to(static_cast<std::uint32_t>(which));
  if (!texto.lock_record()) {
    show_refusal(s, menu_lock_refusal(which));
    s.areas.select(kAreaLista);
    s.console.wait_key();
    return false;
  }
  s.areas.select(kAreaLista);
  return true;
}

void leave_locked_menu(Session& s, MenuLock which) {
  s.areas.select(kAreaTexto);
  xb::WorkArea& texto = s.areas.current();
  texto.go_to(static_cast<std::uint32_t>(which));
  texto.unlock_all();
  s.areas.select(kAreaLista);
}

void lock_family_counter(Session& s) {
  s.areas.select(kAreaTexto);
  s.areas.current().go_to(kFamilyCounterRecord);
  RECLOCK(s, 0);
}

long family_counter(Session& s) {
  xb::WorkArea& texto = s.areas.area(kAreaTexto);
  texto.go_to(kFamilyCounterRecord);
  const std::string counter = xb::substr(texto.text("TEXTO"), static_cast<long>(kFamilyCounterPos),
                                         static_cast<long>(kFamilyCounterLen));
  // The leading digits after the blanks, as VAL reads them (blank or damaged: 0).
  long value = 0;
  for (char c : xb::ltrim(counter)) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void set_family_counter(Session& s, long number) {
  lock_family_counter(s);
  xb::WorkArea& texto = s.areas.current();
  std::string text = texto.text("TEXTO");
  text.resize(std::max(text.size(), kFamilyCounterPos + kFamilyCounterLen - 1), ' ');
  text.replace(kFamilyCounterPos - 1, kFamilyCounterLen, xb::str(xb::Decimal(number), 3));
  texto.set_text("TEXTO", text);
  texto.flush();
}

bool lock_maintenance_tables(Session& s) {
  for (int n : {kAreaTexto, kAreaRenta, kAreaTabla, kAreaLista}) {
    xb::WorkArea& area = s.areas.area(n);
    if (!area.is_open()) continue;
    s.areas.select(n);
    if (!area.lock_file()) {
      refuse_maintenance(s);
      return false;
    }
  }
  s.areas.select(kAreaLista);
  return true;
}

void refuse_maintenance(Session& s) {
  show_refusal(s, msg::kOtroUsuarioEnRed);
  UNLOCK_ALL(s);
  s.areas.select(kAreaLista);
  s.console.wait_key();
}

}  // namespace app
