// The item walk of both calculations: the persons of the digits visited in turn
// (for persons 1 and 2 of a couple holding items together, the common items
// first, at half), each scope's items found by seeking family and person in the
// item table's controlling order, a person without a record read blank.
#include "app/calc/item_walk.hpp"

#include <cstdio>

#include "app/data/table_layouts.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/tables.hpp"

namespace app::calc {

ItemFields::ItemFields(xb::WorkArea& area) : a_(area) {
  valor_[0] = a_.field_number("VALOR");
  for (int n = 1; n <= kValorCount; ++n) valor_[static_cast<std::size_t>(n)] = valor_field(n);
  apartado_ = a_.field_number("APARTADO");
  clave_ = a_.field_number("CLAVE");
  texto_ = a_.field_number("TEXTO");
  rentanum_ = a_.field_number("RENTANUM");
  declanum_ = a_.field_number("DECLANUM");
}

char ItemFields::text_at(std::size_t pos) const {
  const std::string_view t = a_.raw(texto_);
  return pos >= 1 && pos <= t.size() ? t[pos - 1] : ' ';
}

bool ItemFields::in_scope(std::string_view family_and_person) const {
  if (a_.eof()) return false;
  const std::string_view family = a_.raw(rentanum_);
  const std::string_view person = a_.raw(declanum_);
  return family.size() + person.size() == family_and_person.size() &&
         family_and_person.substr(0, family.size()) == family && family_and_person.substr(family.size()) == person;
}

bool ItemFields::first_coded(std::string_view scope_prefix) {
  // Blank is the lowest code: the first key past it is the prefix, a blank and
  // the character after the blank.
  std::string key(scope_prefix);
  key += " !";
  a_.seek_soft(key);
  read_.reset();
  return in_scope(scope_prefix);
}

bool ItemFields::first_of(std::string_view scope_prefix, std::string_view code) {
  std::string key(scope_prefix);
  key += code;
  read_.reset();
  return a_.seek(key);
}

void ItemFields::next() {
  a_.skip(1);
  read_.reset();
}

bool spouses_share_common_items(const Session& s) { return s.MMENUDECLA.starts_with('0'); }

std::vector<std::pair<char, xb::Decimal>> person_item_groups(const Session& s, char digit) {
  std::vector<std::pair<char, xb::Decimal>> groups;
  if ((digit == '1' || digit == '2') && spouses_share_common_items(s)) groups.emplace_back('0', tax_year::kCommonItemShare);
  groups.emplace_back(digit, xb::Decimal(1));
  return groups;
}

void walk_scopes(Session& s, std::string_view digits, int item_area, const PersonVisit& on_person,
                 const ScopeVisit& on_scope) {
  ItemFields items(s.areas.area(item_area));
  const long family = static_cast<long>(s.MNUMERO.to_int());
  const bool common = spouses_share_common_items(s);
  const auto visit = [&](std::size_t k, int person, const xb::Decimal& mul) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%3ld%1d", family, person);
    on_scope(Scope{k, person, mul}, items, prefix);
  };
  int previous = -1;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    if (d < 1 || d > 8) continue;
    const std::size_t k = i + 1;
    if (d != previous) {
      on_person(k, d, find_person(s, d));
      if (common && (d == 1 || d == 2)) visit(k, 0, tax_year::kCommonItemShare);
    }
    visit(k, d, 1);
    previous = d;
  }
}

std::string person_text(Session& s, bool found, std::string_view field) {
  xb::WorkArea& a = s.areas.area(kAreaLista);
  if (!found) return std::string(static_cast<std::size_t>(a.table().field(a.field_number(field)).width), ' ');
  return a.text(field);
}

xb::Decimal person_number(Session& s, bool found, std::string_view field) {
  return found ? s.areas.area(kAreaLista).number(field) : xb::Decimal();
}

xb::Date person_date(Session& s, bool found, std::string_view field) {
  return found ? s.areas.area(kAreaLista).date(field) : xb::Date();
}

}  // namespace app::calc
