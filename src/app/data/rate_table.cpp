// The readers of the rate table: rows told apart by the first character of
// CLAVE, an activity found by walking the run of module rows, and the
// product-line coefficients taken from the agricultural rows in record order
// (or the item's own, under an extraordinary reduction).
#include "app/data/rate_table.hpp"

#include "xbase/num/strings.hpp"

namespace app {

namespace {

constexpr int kIaeField = 2;
constexpr int kExcessField = 3;
constexpr std::string_view kGroupedEpigraphs[] = {"314", "315", "463", "468"};

bool kind_of(const xb::WorkArea& t, char kind) {
  const std::string clave = t.text(1);
  return !clave.empty() && clave.front() == kind;
}

}  // namespace

std::string activity_key(std::string_view epigraph) {
  const std::string trimmed = xb::alltrim(std::string(epigraph));
  if (trimmed.empty()) return "";
  for (std::string_view group : kGroupedEpigraphs)
    if (trimmed.starts_with(group)) return std::string(group) + ".";
  return xb::padr(trimmed, 6);
}

std::uint32_t first_activity_row(xb::WorkArea& table) {
  for (table.go_top(); !table.eof(); table.skip(1))
    if (kind_of(table, '3')) return table.recno();
  return 0;
}

bool find_activity(xb::WorkArea& table, std::uint32_t first, std::string_view key) {
  if (first == 0 || xb::alltrim(std::string(key)).empty()) return false;
  for (table.go_to(first); !table.eof() && kind_of(table, '3'); table.skip(1)) {
    const std::string iae = table.text(kIaeField);
    if (key.size() >= 6 ? iae.substr(0, 6) == key.substr(0, 6) : iae.starts_with(key)) return true;
  }
  return false;
}

bool find_activity_of(xb::WorkArea& table, std::string_view epigraph) {
  const std::string key = activity_key(epigraph);
  if (key.empty()) return false;
  return find_activity(table, first_activity_row(table), key);
}

ActivityRates activity_rates(const xb::WorkArea& table) {
  ActivityRates r;
  r.excess = table.number(kExcessField);
  for (int n = 0; n < kModuleCount; ++n) {
    const xb::Decimal yield = table.number(kModuleYieldFirstField + n);
    if (yield == xb::Decimal()) continue;
    r.modules.push_back({xb::padr(table.text(kModuleNameFirstField + n), kModuleNameWidth).substr(0, kModuleNameWidth),
                         yield});
  }
  return r;
}

std::vector<std::string> module_name_pieces(const ActivityRates& rates) {
  std::vector<std::string> pieces;
  for (const ActivityModule& m : rates.modules) pieces.push_back(m.name);
  return pieces;
}

std::array<xb::Decimal, kProductLines> product_line_coefficients(xb::WorkArea& table, bool transforms,
                                                                 bool extraordinary_reduction,
                                                                 const xb::Decimal& modified_coefficient) {
  std::array<xb::Decimal, kProductLines> coefficients{};
  if (!transforms && extraordinary_reduction) {
    coefficients.fill(modified_coefficient);
    return coefficients;
  }
  const int field = transforms ? kModuleYieldFirstField + 1 : kModuleYieldFirstField;
  std::size_t line = 0;
  for (table.go_top(); !table.eof() && line < coefficients.size(); table.skip(1))
    if (kind_of(table, '7')) coefficients[line++] = table.number(field);
  return coefficients;
}

}  // namespace app
