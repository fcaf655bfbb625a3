// The item store's records: a scope found by seeking its key in the item table,
// the scope's sums, an item found by number and loaded into ItemWork, and the
// save that rewrites the item under its lock (or appends or deletes it) and
// makes the family's wealth return pending.
#include "app/income/item_store.hpp"

#include <cstdint>
#include <cstdio>

#include "app/data/item_codes.hpp"
#include "app/income/activity_import.hpp"
#include "app/data/table_layouts.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

namespace {

xb::WorkArea& items(Session& s) {
  s.areas.select(kAreaRenta);
  return s.areas.current();
}

// Whether the item is blank, so that saving it writes nothing or deletes it: an
// item of a wealth class keeps the class's text, which may begin with a blank
// code, and is blank only when all of it is; any other item when its main text
// (the first character) is.
bool blank_item(const ItemWork& w) {
  if (is_wealth_class(F_ADAPPA(w.MCLAVE))) return w.MTEXTO.find_first_not_of(' ') == std::string::npos;
  return w.MTEXTO.empty() || w.MTEXTO.front() == ' ';
}

// The scope's first item again: after a deletion, or when an item now sorts
// before the one remembered.
void seek_first(Session& s, ItemWork& w) {
  xb::WorkArea& a = items(s);
  s.MREGIS = a.seek(w.MAMBITO) ? static_cast<long>(a.recno()) : 0;
}

}  // namespace

bool in_scope(const xb::WorkArea& a, std::string_view key) { return !a.eof() && a.key().starts_with(key); }

std::string scope_key(const xb::Decimal& family, std::string_view person, std::string_view stored_section) {
  char number[8];
  std::snprintf(number, sizeof number, "%3lld", family.to_int());
  return std::string(number) + std::string(person) + xb::rtrim(stored_section);
}

void open_scope(Session& s, ItemWork& w) {
  w.MAMBITO = scope_key(s.MNUMERO, w.MDECLAR, w.MAPARTADO);
  w.MELEMENTO = w.MNUEVOELE = w.MREGISELE = w.MLISTAELE = 0;
  w.MGUARDA = "-";
  w.MCLAVE = "  ";
  w.MTEXTO = std::string(70, ' ');
  w.MVALOR = w.MVALORANT = 0;
  seek_first(s, w);
}

void F_SUMAS(Session& s, ItemWork& w, int n) {
  w.A_SUM.assign(static_cast<std::size_t>(n) + 1, xb::Decimal());
  xb::WorkArea& a = items(s);
  for (; in_scope(a, w.MAMBITO); a.skip(1)) {
    for (int i = 1; i <= n; ++i) w.A_SUM[static_cast<std::size_t>(i)] += a.number(kValorFieldBase + i);
    w.MNUEVOELE = std::max(w.MNUEVOELE, static_cast<long>(a.number("ELEMENTO").to_int()));
  }
}

bool find_item(Session& s, ItemWork& w, long number) {
  if (s.MREGIS == 0) return false;
  xb::WorkArea& a = items(s);
  a.go_to(static_cast<std::uint32_t>(s.MREGIS));
  for (; in_scope(a, w.MAMBITO); a.skip(1)) {
    if (a.number("ELEMENTO") == number) {
      w.MREGISELE = static_cast<long>(a.recno());
      return true;
    }
  }
  return false;
}

void F_INICIELE(Session& s, ItemWork& w, int offset, int n) {
  if (w.MELEMENTO == kImportAnswer && F_IMPORTAR(s, w)) return;
  xb::WorkArea& a = items(s);
  if (w.MREGISELE == 0) {
    w.MELEMENTO = w.MNUEVOELE + 1;
    a.go_bottom();
    a.skip(1);  // the blank record past the end
  }
  w.MCLAVE = F_DEVUPA(a.text("CLAVE"));
  w.MTEXTO = a.text("TEXTO");
  w.MVALOR = a.number("VALOR");
  w.MVALORANT = a.number("VALORANT");
  w.A_ELEMENTO.assign(static_cast<std::size_t>(n) + 1, xb::Decimal());
  for (int i = 1; i <= n; ++i) w.A_ELEMENTO[static_cast<std::size_t>(i)] = a.number(offset + i);
  w.A_ELEANTE = w.A_ELEMENTO;
}

bool item_adds_record(const ItemWork& w) { return w.MREGISELE == 0 && !blank_item(w); }

void reopen_for_items(Session& s, WealthChange change) {
  xb::WorkArea& family = family_record(s);
  const std::string patimpres = family.text("PATIMPRES");
  const bool income = family.text("ELEDECLAR") != " ";
  const bool wealth =
      patimpres != "  " && (change == WealthChange::kWealthItem || !patimpres.starts_with('0'));
  if (!income && !wealth) return;
  RECLOCK(s, 0);
  if (income) family.set_text("ELEDECLAR", " ");
  if (wealth) family.set_text("PATIMPRES", "  ");
  family.flush();
  UNLOCK(s);
}

void store_item(Session& s, ItemWork& w, int offset, int n) {
  const bool blank = blank_item(w);
  if (w.MREGISELE == 0 && blank) return;
  w.MCLAVE = F_ADAPPA(w.MCLAVE);
  // A change of the items reopens the family's returns first; a wealth return
  // not activated becomes pending only with an item of a wealth class.
  reopen_for_items(s, xb::rtrim(w.MCLAVE) != "" ? WealthChange::kWealthItem : WealthChange::kIncomeItem);

  // A new item is appended, current and locked, and filled whole before its
  // first write: a station switched off leaves it blank (taken back at the
  // next open) or complete.
  xb::WorkArea& a = items(s);
  if (item_adds_record(w)) {  // the same decision the refusal asked
    ++w.MNUEVOELE;
    ADDREC(s, 0);
    a.set_number("RENTANUM", s.MNUMERO);
    a.set_number("DECLANUM", xb::Decimal(w.MDECLAR.empty() ? 0 : w.MDECLAR.front() - '0'));
    a.set_number("ELEMENTO", xb::Decimal(w.MNUEVOELE));
    if (s.MREGIS == 0) s.MREGIS = static_cast<long>(a.recno());
    w.MREGISELE = static_cast<long>(a.recno());
    w.MELEMENTO = w.MNUEVOELE;
    ++w.MLISTAELE;
  } else {
    a.go_to(static_cast<std::uint32_t>(w.MREGISELE));
    RECLOCK(s, 0);
  }
  a.set_text("APARTADO", w.MAPARTADO);
  a.set_text("CLAVE", w.MCLAVE);
  a.set_text("TEXTO", w.MTEXTO);
  a.set_number("VALOR", w.MVALOR);
  for (int i = 1; i <= n; ++i) a.set_number(offset + i, w.A_ELEMENTO[static_cast<std::size_t>(i)]);

  if (blank) {
    a.delete_record();
    if (w.MREGISELE == s.MREGIS) seek_first(s, w);
    w.MREGISELE = 0;
  }
  if (s.MREGIS != 0) {
    // The scope's first item may have changed: an item before the one remembered.
    a.go_to(static_cast<std::uint32_t>(s.MREGIS));
    a.skip(-1);
    if (!a.bof() && in_scope(a, w.MAMBITO)) seek_first(s, w);
  }

  find_person(s, w.MDECLAR.empty() ? 0 : w.MDECLAR.front() - '0');

  items(s);
  commit_tables(s);
  w.MGUARDA = "+";
}

}  // namespace app::income
