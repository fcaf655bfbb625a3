// The item loaders: one walk over the family's items in family, section and
// person order keeps those of the persons and sections asked for; each kept
// item fills a column (labels, text and values at the item's share), and every
// item past the last column is added into the summary column.
#include "app/display/item_loaders.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "app/calc/item_walk.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/shell/tables.hpp"

namespace app::display {

using xb::Decimal;

namespace {

constexpr std::size_t kEmptyTextWidth = 60;
constexpr std::size_t kSummaryTextWidth = 60;
constexpr std::size_t kSummaryTextLeadA = 31;  // section "A ": the place and kind of the property

// The IMPRE15 order of area 3: family, section, person.
constexpr int kSectionOrder = 2;

bool one_of(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Values that are counts, codes, percentages or dates: a common item keeps them whole.
struct WholeRange {
  std::string_view section;
  int from, to;
};
constexpr std::array<WholeRange, 3> kWholeOnDisplay{{
    {"D4", 8, 10},  // dates and number of the activity
    {"D4", 18, 18},
    {"OD", 24, 24},
}};
constexpr std::array<WholeRange, 8> kWholeOnForm{{
    {"D4", 8, 10},
    {"D4", 18, 18},
    {"D6", 1, 1},
    {"E2", 10, 13},
    {"E3", 10, 10},
    {"F4", 9, 9},
    {"F3", 17, 20},
    {"J4", 5, 18},
}};
// Section "B " on a form page of more than one column.
constexpr std::array<int, 6> kWholeB{3, 5, 6, 7, 20, 21};

template <std::size_t N>
bool in_ranges(const std::array<WholeRange, N>& ranges, std::string_view section, int n) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const WholeRange& r) { return r.section == section && n >= r.from && n <= r.to; });
}

// Is `section` one of the two-character codes of `list`?
bool listed(std::string_view section, std::string_view list) {
  for (std::size_t i = 0; i + 2 <= list.size(); i += 2)
    if (list.substr(i, 2) == section) return true;
  return false;
}

// The box-group selector `sel` of the form pages ("1" to "5"): does it keep the
// item? A section with selectors keeps every item under a character that is not
// one of them. nullopt: the section has no selectors.
std::optional<bool> selected(const calc::ItemFields& it, std::string_view section, char sel, bool b_selectors) {
  const auto v = [&](int n) { return !it.amount(n).is_zero(); };
  const char t31 = it.text_at(31);
  if (section == "B ") {
    if (!b_selectors) return std::nullopt;
    const Decimal v5 = it.amount(5);
    switch (sel) {
      case '1':
        return v5 != 0 && v5 != 6 && v5 != 7;
      case '2':
        return v(6);
      case '3':
        return v5 >= 4 && v5 <= 6;
      case '4':
        return v5 == 7;
      default:
        return true;
    }
  }
  if (section == "F1") {
    switch (sel) {
      case '1':
        return v(2) || v(3);
      case '2':
        return v(4) || v(5);
      default:
        return true;
    }
  }
  if (section == "F3") {
    const bool one = it.amount(19) <= 1;
    switch (sel) {
      case '1':
        return t31 == '0' && one;
      case '2':
        return t31 != '0' && one;
      case '3':
        return t31 == '0';
      case '4':
        return t31 != '0' && t31 != '8';
      case '5':
        return t31 == '8';
      default:
        return true;
    }
  }
  if (section == "J4") {
    const bool amounts = v(1) || v(2);
    switch (sel) {
      case '1':
        return t31 == '4' && amounts;
      case '2':
        return t31 == '5' && amounts;
      case '3':
        return (t31 == '2' || t31 == '3') && amounts;
      case '4':
        return t31 == '4' && v(3);
      case '5':
        return t31 == '5' && v(3);
      default:
        return true;
    }
  }
  if (section == "DC") {
    switch (sel) {
      case '1':
        return t31 != ' ';
      case '2':
        return it.text_at(32) != ' ';
      default:
        return true;
    }
  }
  if (section == "F4") {
    switch (sel) {
      case '1':
        return v(5);
      case '2':
        return v(6);
      case '3':
        return v(2);
      case '4':
        return v(3) || v(4);
      case '5':
        return v(7);
      default:
        return true;
    }
  }
  return std::nullopt;
}

// The persons whose items are read: `decl`, with the common items (person 0)
// whenever a spouse of a couple that holds items together is among them (for
// both spouses, "12", as for one).
std::string person_set(const Session& s, std::string_view decl) {
  const bool common = calc::spouses_share_common_items(s);
  const bool spouse = decl.find_first_of("12") != std::string_view::npos;
  if (common && spouse && decl.find('0') == std::string_view::npos) return "0" + std::string(decl);
  return std::string(decl);
}

// The owner label of an item of person `person` (a digit).
std::string owner(bool file, bool single, char person) {
  if (single) return file ? "2" : "DECLAR";
  const int p = person - '0';
  if (file) return std::string(1, static_cast<char>('0' + std::clamp(p + 1, 0, 9)));
  switch (p) {
    case 0:
      return "COMUN ";
    case 1:
      return "DECLAR";
    case 2:
      return "CONYUG";
    default:
      return "HIJO " + std::string(1, static_cast<char>('0' + std::clamp(p - 2, 0, 9)));
  }
}

// One item the walk keeps: its section, person digit and multiplier.
struct Kept {
  std::string_view section;
  char person = '1';
  Decimal mul = 1;
};

// Walks the items of family MNUMERO whose section begins with `apart`, in the
// order family, section, person, and calls on_item(fields, kept) for each one
// of the persons of `decl` that `keep(fields, section)` accepts. Area 3 is left
// on its first order.
template <typename Keep, typename OnItem>
void walk_items(Session& s, std::string_view decl, std::string_view apart, Keep keep, OnItem on_item) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  struct FirstOrder {
    xb::WorkArea& a;
    ~FirstOrder() { a.set_order(1); }
  } restore{a};
  a.set_order(kSectionOrder);
  if (apart.empty()) return;

  char family[16];
  std::snprintf(family, sizeof family, "%3lld", s.MNUMERO.to_int());
  std::string key(family);
  key += apart;
  const std::string persons = person_set(s, decl);
  const Decimal mul = decl.size() == 1 ? tax_year::kCommonItemShare : Decimal(1);
  const int declanum = a.field_number("DECLANUM");

  calc::ItemFields items(a);
  if (!items.first_of(family, apart)) return;
  for (; !a.eof() && a.key().compare(0, key.size(), key) == 0; items.next()) {
    const std::string_view person = a.raw(declanum);
    const char p = person.empty() ? ' ' : person.back();
    if (persons.find(p) == std::string::npos) continue;
    const std::string_view section = items.section();
    if (!keep(items, section)) continue;
    on_item(items, Kept{section, p, p == '0' ? mul : Decimal(1)});
  }
}

std::string padded(std::string_view text, std::size_t width) {
  std::string t(text);
  t.resize(std::max(width, t.size()), ' ');
  return t;
}

}  // namespace

std::vector<Decimal>& ColumnArrays::A_ELEM(int column) {
  switch (column) {
    case 1:
      return A_ELEM1;
    case 2:
      return A_ELEM2;
    case 3:
      return A_ELEM3;
    case 4:
      return A_ELEM4;
    case 5:
      return A_ELEM5;
    case 6:
      return A_ELEM6;
    case 7:
      return A_ELEM7;
    case 8:
      return A_ELEM8;
    default:
      return A_ELEM9;
  }
}

const std::vector<Decimal>& ColumnArrays::A_ELEM(int column) const {
  return const_cast<ColumnArrays*>(this)->A_ELEM(column);
}

void ColumnArrays::clear(bool file) {
  A_REGIM.assign(kColumns + 1, "  ");
  A_DECLA.assign(kColumns + 1, file ? "0" : "      ");
  A_TEXTO.assign(kColumns + 1, std::string(kEmptyTextWidth, ' '));
  for (int c = 1; c <= kColumns; ++c) A_ELEM(c) = zero_slots(kValues);
  MLISTAELE = 0;
}

bool file_mode(const Session& s) { return s.MOPCION == "6" || s.MOPCION == "7"; }

namespace {

struct Loader {
  ColumnArrays& c;
  bool file;
  bool single;

  void labels(int column, const calc::ItemFields& it, const Kept& k) {
    const auto i = static_cast<std::size_t>(column);
    c.A_REGIM[i] = std::string(k.section);
    c.A_DECLA[i] = owner(file, single, k.person);
    c.A_TEXTO[i] = std::string(it.text());
  }
  void summary_labels(int column) {
    const auto i = static_cast<std::size_t>(column);
    c.A_REGIM[i] = std::string(kSummaryCode);
    c.A_DECLA[i] = file ? "0" : std::string(kSummaryOwner);
    c.A_TEXTO[i] = padded(kSummaryText, kSummaryTextWidth);
  }
  // Values 1 to 31 into (or added onto) value array `column`.
  template <typename Whole>
  void values(int column, const calc::ItemFields& it, const Kept& k, bool add, Whole whole) {
    std::vector<Decimal>& e = c.A_ELEM(column);
    for (int n = 1; n <= ColumnArrays::kValues; ++n) {
      const Decimal v = calc::share(whole(n) ? Decimal(1) : k.mul, it.amount(n));
      auto& slot = e[static_cast<std::size_t>(n)];
      slot = add ? slot + v : v;
    }
  }
};

}  // namespace

bool F_VISULIN(Session& s, ColumnArrays& c, std::string_view decl, std::string_view apart, int cols,
               std::string_view filter) {
  const bool file = file_mode(s);
  c.clear(file);
  cols = std::clamp(cols, 1, 6);
  const std::string_view codes = filter.empty() ? apart : filter;
  Loader load{c, file, decl.size() == 1};
  walk_items(
      s, decl, apart, [&](const calc::ItemFields&, std::string_view section) { return listed(section, codes); },
      [&](const calc::ItemFields& it, const Kept& k) {
        const int n = ++c.MLISTAELE;
        const bool a = k.section == "A ";
        const int acc = a || cols >= 4 ? 6 : 3;
        const auto whole = [&](int v) { return in_ranges(kWholeOnDisplay, k.section, v); };
        if (n < cols) {
          load.labels(n, it, k);
          load.values(n, it, k, false, whole);
          return;
        }
        if (n == cols) {
          load.labels(n, it, k);
        } else {
          const auto i = static_cast<std::size_t>(cols);
          if (a) {
            const std::string lead = padded(c.A_TEXTO[i], kSummaryTextLeadA).substr(0, kSummaryTextLeadA);
            load.summary_labels(cols);
            c.A_TEXTO[i] = lead + padded(kSummaryTextA, kSummaryTextA.size() + 13);
          } else if (c.A_REGIM[i] != kSummaryCode) {
            load.summary_labels(cols);
          }
        }
        load.values(acc, it, k, true, whole);
      });
  return true;
}

namespace {

bool b_selectors(std::string_view section, int cols) { return section == "B " && cols > 1; }

// Does a form page keep the item (F_IMPRLIN, F_CONTAELE)? A filter of one
// character is a selector, which only the sections with selectors answer; any
// longer filter is a list of section codes, whatever selectors the sections have.
bool form_keeps(const calc::ItemFields& it, std::string_view section, std::string_view filter, bool b_with_sel) {
  if (filter.size() != 1) return listed(section, filter);
  return selected(it, section, filter[0], b_with_sel).value_or(false);
}

}  // namespace

bool F_IMPRLIN(Session& s, ColumnArrays& c, std::string_view decl, std::string_view apart, int cols,
               std::string_view filter, int page) {
  const bool file = file_mode(s);
  c.clear(file);
  cols = std::clamp(cols, 1, 7);
  page = std::max(page, 1);
  const std::string_view codes = filter.empty() ? apart : filter;
  Loader load{c, file, decl.size() == 1};
  const int first = cols * (page - 1);
  const int last = cols * page;
  walk_items(
      s, decl, apart,
      [&](const calc::ItemFields& it, std::string_view section) {
        return form_keeps(it, section, codes, b_selectors(section, cols));
      },
      [&](const calc::ItemFields& it, const Kept& k) {
        const int n = ++c.MLISTAELE;
        if (n <= first) return;
        const bool b_many = b_selectors(k.section, cols);
        const auto whole = [&](int v) {
          if (b_many) return std::find(kWholeB.begin(), kWholeB.end(), v) != kWholeB.end();
          return in_ranges(kWholeOnForm, k.section, v);
        };
        if (n <= last) {
          load.labels(n - first, it, k);
          load.values(n - first, it, k, false, whole);
          return;
        }
        const bool beside =
            one_of(k.section, {"B ", "D1", "D2", "D4", "D5", "D6", "E2", "E3", "E5", "F1", "F3", "F4", "J4", "DC"});
        load.summary_labels(beside ? cols + 1 : cols);
        int acc = 3;
        if (one_of(k.section, {"D1", "D2", "D4", "D5", "D6", "E2", "E3", "E5", "F3", "F4", "J4", "DC"}))
          acc = 6;
        else if (k.section == "F1" || b_many)
          acc = 9;
        load.values(acc, it, k, true, whole);
      });
  return true;
}

int F_CONTAELE(Session& s, std::string_view decl, std::string_view apart, int cols, std::string_view filter) {
  cols = std::max(cols, 1);
  const std::string_view codes = filter.empty() ? apart : filter;
  int count = 0;
  // Counting, "B " takes its selectors whatever the columns.
  walk_items(
      s, decl, apart,
      [&](const calc::ItemFields& it, std::string_view section) { return form_keeps(it, section, codes, true); },
      [&](const calc::ItemFields&, const Kept&) { ++count; });
  return (count + cols - 1) / cols;
}

Decimal F_BAS_DE(const Decimal& base, const Decimal& ded, const Decimal& rate) {
  if ((base * rate).round(2) == ded || rate.is_zero()) return base;
  return (ded / rate).round(2);
}

}  // namespace app::display
