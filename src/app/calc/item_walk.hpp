// The walk of both calculations over the items of a return: for each person of
// the return (the digits given, "1" or "12" or "1345"), the items held by the
// couple together (person 0) at half their value, for the declarant and the
// spouse of a family whose persons begin with "0", then the person's own items.
// One person and one multiplier is a scope.
//
// Items are read from the return-item table in the work area given (3 the
// year's, 6 last year's in the statistics), in the order of the index that is
// controlling there: family, person, section for the income tax; family,
// person, wealth class for the wealth tax. A person's record in the family
// table (area 5) is looked up among the family's own records only; a person
// without one reads as blank texts and zero amounts.
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/session.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::calc {

// Whether the couple's common items (person 0) count, at half each, for the
// declarant and the spouse (persons 1 and 2): while the family's persons
// (MMENUDECLA) begin with "0", that is while its cover names a spouse. Common
// items left behind by a spouse since removed count for nobody.
bool spouses_share_common_items(const Session& s);

// The groups of items that make up person `digit`'s own list, in order, each
// with its multiplier: the couple's common items (person 0) at their share for
// the declarant and the spouse while they share them, then the person's own at 1.
std::vector<std::pair<char, xb::Decimal>> person_item_groups(const Session& s, char digit);

// One scope: member position k (1-based, the person's place in the digits),
// the person whose items are read (0 for the couple's common items) and the
// multiplier of their amounts (1, or 0.50 for the common items).
struct Scope {
  std::size_t k = 1;
  int person = 1;
  xb::Decimal mul = 1;
};

// The current record of the item area, read field by field; each amount is
// read from the record once.
class ItemFields {
 public:
  explicit ItemFields(xb::WorkArea& area);

  xb::WorkArea& area() { return a_; }
  // The item's amount field VALORn (1 to 45).
  const xb::Decimal& amount(int n) const {
    const auto i = static_cast<std::size_t>(n);
    if (!read_.test(i)) {
      values_[i] = a_.number(valor_[i]);
      read_.set(i);
    }
    return values_[i];
  }
  xb::Decimal value() const { return a_.number(valor_[0]); }  // VALOR (wealth)
  std::string_view section() const { return a_.raw(apartado_); }
  std::string_view wealth_class() const { return a_.raw(clave_); }
  // TEXTO at 1-based `pos` (blank past its end).
  char text_at(std::size_t pos) const;
  std::string_view text() const { return a_.raw(texto_); }
  // The family and person of the record as the keys spell them: "  7" + "1".
  bool in_scope(std::string_view family_and_person) const;
  // To the scope's first item with a section (or class) code, past those whose
  // code is blank (they belong to the other tax); false when there is none.
  bool first_coded(std::string_view scope_prefix);
  // To the scope's first item of section (or class) `code`; false when none.
  bool first_of(std::string_view scope_prefix, std::string_view code);
  // To the next item.
  void next();

 private:
  xb::WorkArea& a_;
  std::array<int, 46> valor_{};
  mutable std::array<xb::Decimal, 46> values_{};
  mutable std::bitset<46> read_;
  int apartado_ = 0, clave_ = 0, texto_ = 0, rentanum_ = 0, declanum_ = 0;
};

// Called for each person of the digits when the walk reaches them, area 5 on the
// person's record (found: true) or past the family's records (false).
using PersonVisit = std::function<void(std::size_t k, int person, bool found)>;
// Called for each scope with the key of its items' family and person
// (`prefix`, "  71"), from which it positions the item area itself.
using ScopeVisit = std::function<void(const Scope& scope, ItemFields& items, std::string_view prefix)>;

void walk_scopes(Session& s, std::string_view digits, int item_area, const PersonVisit& on_person,
                 const ScopeVisit& on_scope);

// ROUND(mul × amount, 2): what one item adds for its scope.
inline xb::Decimal share(const xb::Decimal& mul, const xb::Decimal& amount) { return (mul * amount).round(2); }

// A field of the current record of area 5 by name, blank or zero on a missing
// person (area past the family's records).
std::string person_text(Session& s, bool found, std::string_view field);
xb::Decimal person_number(Session& s, bool found, std::string_view field);
xb::Date person_date(Session& s, bool found, std::string_view field);

}  // namespace app::calc
