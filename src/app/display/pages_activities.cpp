// The income-tax display pages of the economic activities, over the templates
// of data/rentexto-vis-2.txt: page 5 (activities in direct estimation, normal
// and simplified, three activities per sheet), page 6 (activities under
// modules, two a sheet, with the modules named by the rate table), page 7
// (agricultural, livestock and forestry activities under modules, two a sheet,
// with the yield coefficients of the product lines) and page 8 (entities under
// the income-attribution regime and the imputations of international fiscal
// transparency, two a sheet).
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data/rate_table.hpp"
#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/display/income_pages.hpp"
#include "app/shell/tables.hpp"
#include "console/screen.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

using ColumnValue = std::function<LineValue(PageContext&, int)>;

// The item text of column k, characters `from` to `from` + `len` - 1.
std::string piece(const PageContext& c, int k, int from, int len) {
  return xb::substr(c.cols.A_TEXTO[static_cast<std::size_t>(k)], from, len);
}

std::string section(const PageContext& c, int k) { return c.cols.A_REGIM[static_cast<std::size_t>(k)]; }

xb::Decimal value(const PageContext& c, int k, int n) { return c.cols.A_ELEM(k)[static_cast<std::size_t>(n)]; }

// A line showing `f` for each column at `at` (the first value with the caption
// slice 1..len), and optionally a further value at `total_col`.
PageRow per_column(const std::vector<int>& at, int len, const ColumnValue& f, int total_col = 0, ValueFn total = {}) {
  std::vector<PageValue> values;
  for (std::size_t i = 0; i < at.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    values.push_back({at[i], [f, k](PageContext& c) { return f(c, k); }, i == 0 ? 1 : 0, i == 0 ? len : 0});
  }
  if (total_col > 0) values.push_back({total_col, std::move(total), 0, 0});
  return line(std::move(values));
}

ColumnValue of(int n) {
  return [n](PageContext& c, int k) -> LineValue { return value(c, k, n); };
}

// ---- Page 5: activities in direct estimation --------------------------------------

const std::vector<int> kDirect{40, 52, 67};
constexpr int kDirectCaption = 38;

// The filter of the direct-estimation sections and the sheet's items.
constexpr std::string_view kDirectSections = "D1D2";

std::string activity_kind(std::string_view code) {
  if (code == "1") return "MERCANTIL";
  if (code == "2") return "AGRIC.GANA.";
  if (code == "3") return "NO MERCANT.";
  if (code == "4") return "ARTIS.DEPO.";
  if (code == "5") return "O.PROFES.";
  return {};
}

xb::Decimal direct_income(const PageContext& c, int k) {
  return value(c, k, 1) + value(c, k, 2) + value(c, k, 3) + value(c, k, 31);
}

// The expenses of lines 15 to 29: values 5 to 16 and the three of lines 27 to
// 29 (18 to 20 for a normal activity, whose 17 is its provisions; 17 to 19 for
// a simplified one).
int last_expense_first(const PageContext& c, int k) { return section(c, k) == "D1" ? 18 : 17; }

xb::Decimal direct_expenses(const PageContext& c, int k) {
  xb::Decimal e(0);
  for (int n = 5; n <= 16; ++n) e += value(c, k, n);
  const int first = last_expense_first(c, k);
  for (int n = first; n < first + 3; ++n) e += value(c, k, n);
  return e;
}

// The total of the deductible expenses: with the provisions of a normal
// activity (17) or the provision for expenses hard to justify of a simplified
// one (21).
xb::Decimal direct_total_expenses(const PageContext& c, int k) {
  const std::string sec = section(c, k);
  if (sec == "D1") return direct_expenses(c, k) + value(c, k, 17);
  if (sec == "D2") return direct_expenses(c, k) + value(c, k, 21);
  return direct_expenses(c, k);
}

ColumnValue only_in(std::string_view sec, ColumnValue f) {
  return [sec, f = std::move(f)](PageContext& c, int k) -> LineValue {
    if (section(c, k) != sec) return xb::Decimal(0);
    return f(c, k);
  };
}

PageDef make_page5() {
  const auto row = [](const ColumnValue& f) { return per_column(kDirect, kDirectCaption, f); };
  std::vector<PageRow> rest;
  rest.push_back(empty());
  rest.push_back(
      action([](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "D", 3, kDirectSections, c.s.MPAGACTU); }));
  rest.push_back(row([](PageContext& c, int k) -> LineValue { return c.cols.A_DECLA[static_cast<std::size_t>(k)]; }));
  rest.push_back(row([](PageContext& c, int k) -> LineValue { return activity_kind(piece(c, k, 60, 1)); }));
  rest.push_back(row([](PageContext& c, int k) -> LineValue {
    const std::string sec = section(c, k);
    return std::string(sec == "D1" ? "NORMAL" : sec == "D2" ? "SIMPLIFICADA" : "");
  }));
  rest.push_back(row([](PageContext& c, int k) -> LineValue { return piece(c, k, 28, 6); }));
  rest.push_back(row(
      [](PageContext& c, int k) -> LineValue { return std::string(piece(c, k, 59, 1) == "+" ? "COBROS/PAG." : ""); }));
  rest.push_back(empty());
  for (int n : {1, 2, 3, 31}) rest.push_back(row(of(n)));
  rest.push_back(row([](PageContext& c, int k) -> LineValue { return direct_income(c, k); }));
  rest.push_back(pause());
  rest.push_back(empty());
  for (int n = 5; n <= 16; ++n) rest.push_back(row(of(n)));
  for (int i = 0; i < 3; ++i)
    rest.push_back(row([i](PageContext& c, int k) -> LineValue { return value(c, k, last_expense_first(c, k) + i); }));
  rest.push_back(row([](PageContext& c, int k) -> LineValue { return direct_expenses(c, k); }));
  rest.push_back(pause());
  rest.push_back(row(only_in("D1", of(17))));
  rest.push_back(row(only_in("D1", [](PageContext& c, int k) -> LineValue { return direct_total_expenses(c, k); })));
  rest.push_back(row(
      only_in("D2", [](PageContext& c, int k) -> LineValue { return direct_income(c, k) - direct_expenses(c, k); })));
  rest.push_back(row(only_in("D2", of(21))));
  rest.push_back(row(only_in("D2", [](PageContext& c, int k) -> LineValue { return direct_total_expenses(c, k); })));
  rest.push_back(
      row([](PageContext& c, int k) -> LineValue { return direct_income(c, k) - direct_total_expenses(c, k); }));
  for (int n : {26, 24, 23, 29, 30}) rest.push_back(row(of(n)));
  rest.push_back(line({{67, amount([](PageContext& c) { return c.L(slot::kDirectEstimationNet); }), 1, 60}}));

  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { c.s.MPAGCOMP = F_CONTAELE(c.s, c.MMENUVIS, "D", 3, kDirectSections); }));
  rows.push_back(empty());
  // A sheet past the activities shows the title alone.
  rows.push_back(block([](PageContext& c) { return c.s.MPAGACTU <= c.s.MPAGCOMP; }, 41, std::move(rest)));
  rows.push_back(pause());
  return PageDef{"5 ", "4O", 42, std::move(rows)};
}

// ---- Shared by pages 6 to 8: two item columns a sheet -----------------------------

bool flag(const PageContext& c, int n) { return !c.s.A_APARTADO[static_cast<std::size_t>(n)].is_zero(); }

bool has_item(const PageContext& c, int k) { return !xb::alltrim(section(c, k)).empty(); }

std::string owner(const PageContext& c, int k) { return c.cols.A_DECLA[static_cast<std::size_t>(k)]; }

// Value n of the one-column load that sums every item of a section.
xb::Decimal summed(const PageContext& c, int n) { return c.cols.A_ELEM3[static_cast<std::size_t>(n)]; }

// A number as a text of `width` with `decimals`, nothing when 0.
std::string shown(const xb::Decimal& v, int width, int decimals) {
  return v.is_zero() ? std::string() : fixed(v, width, decimals);
}

// Where the values of a two-column line stand and which caption goes with each:
// column 1's caption from 1 up to the column before its value, column 2's from
// `right` (0: none) up to the column before its value.
struct TwoColumns {
  int first = 0, second = 0;
  int right = 0;
};

PageRow both(const TwoColumns& at, const ColumnValue& f) {
  std::vector<PageValue> values;
  values.push_back({at.first, [f](PageContext& c) { return f(c, 1); }, 1, at.first - 2});
  values.push_back({at.second, [f](PageContext& c) { return f(c, 2); }, at.right,
                    at.right > 0 ? at.second - at.right - 1 : 0});
  return line(std::move(values));
}

// A line of one amount at 67 with its caption from column 1.
PageRow total(std::function<xb::Decimal(PageContext&)> f) { return line({{67, amount(std::move(f)), 1, 65}}); }

ColumnValue cash_basis(int at) {
  return [at](PageContext& c, int k) -> LineValue {
    return std::string(piece(c, k, at, 1) == "+" ? "COBROS/PAG." : "");
  };
}

// ---- Page 6: activities under modules ----------------------------------------------

constexpr TwoColumns kModuleLabels{27, 62, 45};
constexpr TwoColumns kModuleAmounts{33, 68, 45};
constexpr TwoColumns kModuleIndices{38, 73, 45};
constexpr int kModuleLines = 7;
constexpr int kModuleName = 15;  // characters of a module's name

// The names of the modules of each column's activity replace its item text:
// the present modules of the rate row of its epigraph, 15 characters each.
void name_modules(PageContext& c) {
  xb::WorkArea& table = c.s.areas.area(kAreaTabla);
  for (int k = 1; k <= 2; ++k) {
    if (!has_item(c, k)) continue;
    std::string names;
    if (find_activity_of(table, piece(c, k, 28, 6))) {
      for (const std::string& name : module_name_pieces(activity_rates(table))) names += name;
    }
    c.cols.A_TEXTO[static_cast<std::size_t>(k)] = names;
  }
}

// Units of a module: whole units without decimals.
std::string units(const xb::Decimal& v) {
  if (v.is_zero()) return {};
  return fixed(v, 7, v == v.round(0) ? 0 : 2);
}

PageRow module_line(int n) {
  std::vector<PageValue> values;
  for (int k = 1; k <= 2; ++k) {
    const int name_col = k == 1 ? 10 : 45;
    values.push_back({name_col, text([k, n](PageContext& c) { return piece(c, k, kModuleName * n - 14, kModuleName); }),
                      k == 1 ? 1 : 0, k == 1 ? 8 : 0});
    values.push_back({name_col + 16, text([k, n](PageContext& c) { return units(value(c, k, n)); }), 0, 0});
    values.push_back({name_col + 23, amount([k, n](PageContext& c) { return value(c, k, n + 10); }), 0, 0});
  }
  return line(std::move(values));
}

xb::Decimal module_sum(const PageContext& c, int k) {
  xb::Decimal sum(0);
  for (int n = 11; n <= 17; ++n) sum += value(c, k, n);
  return sum;
}

xb::Decimal module_net(const PageContext& c, int k) { return module_sum(c, k) - value(c, k, 19) - value(c, k, 20); }

// The yield after the indices but the new activity's; the excess index 1.30
// shows when it is not 0 and below the module's net yield [22].
bool excess_applies(const PageContext& c, int k) {
  const xb::Decimal r =
      (module_net(c, k) * value(c, k, 18) * value(c, k, 8) * value(c, k, 9)).round(2) * value(c, k, 10);
  const xb::Decimal yield = r.round(2);
  return !yield.is_zero() && yield < value(c, k, 22);
}

ColumnValue index_of(int n) {
  return [n](PageContext& c, int k) -> LineValue { return shown(value(c, k, n), 6, 2); };
}

PageRow module_block() {
  const auto labels = [](const ColumnValue& f) { return both(kModuleLabels, f); };
  const auto amounts = [](const ColumnValue& f) { return both(kModuleAmounts, f); };
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "D4", 2, "D4", c.s.MPAGACTU); }));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue { return owner(c, k); }));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue { return piece(c, k, 28, 6); }));
  rows.push_back(labels(cash_basis(60)));
  rows.push_back(action(name_modules));
  rows.push_back(empty());
  for (int n = 1; n <= kModuleLines; ++n) rows.push_back(module_line(n));
  rows.push_back(amounts([](PageContext& c, int k) -> LineValue { return module_sum(c, k); }));
  rows.push_back(amounts(of(19)));
  rows.push_back(amounts(of(20)));
  rows.push_back(amounts([](PageContext& c, int k) -> LineValue { return module_net(c, k); }));
  rows.push_back(pause(true));
  rows.push_back(both(kModuleIndices, index_of(18)));
  rows.push_back(both(kModuleIndices, index_of(8)));
  rows.push_back(both(kModuleIndices, index_of(9)));
  rows.push_back(both(kModuleIndices, [](PageContext& c, int k) -> LineValue {
    return excess_applies(c, k) ? fixed(1 + tax_year::kModulesExcessRate, 6, 2) : std::string();
  }));
  rows.push_back(both(kModuleIndices, index_of(10)));
  rows.push_back(empty());
  rows.push_back(empty());
  for (int n : {22, 21, 31, 23, 27}) rows.push_back(amounts(of(n)));
  rows.push_back(amounts([](PageContext& c, int k) -> LineValue {
    return value(c, k, 22) - value(c, k, 21) - value(c, k, 31) - value(c, k, 23) + value(c, k, 27);
  }));
  rows.push_back(amounts(of(26)));
  rows.push_back(amounts([](PageContext& c, int k) -> LineValue { return value(c, k, 30) + value(c, k, 24); }));
  return block([](PageContext& c) { return flag(c, section_flag::kBusinessD4) && c.s.MPAGACTU <= c.s.MPAGCOMP; }, 30,
               std::move(rows));
}

PageDef make_page6() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { c.s.MPAGCOMP = F_CONTAELE(c.s, c.MMENUVIS, "D4", 2, "D4"); }));
  rows.push_back(empty());
  rows.push_back(module_block());
  rows.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "D4", 1, "D4"); }));
  rows.push_back(total([](PageContext& c) { return c.L(slot::kModulesNet) + summed(c, 24); }));
  rows.push_back(total([](PageContext& c) { return summed(c, 24); }));
  rows.push_back(total([](PageContext& c) { return c.L(slot::kModulesNet); }));
  rows.push_back(pause());
  return PageDef{"6 ", "5O", 34, std::move(rows)};
}

// ---- Page 7: agricultural activities under modules ---------------------------------

constexpr TwoColumns kFarmLabels{35, 68, 47};
constexpr int kProductLinesOnPage = 15;

// What the agricultural block keeps between its lines: the coefficients of each
// column's product lines, and the screen's message line, which the block's
// first screen runs over.
struct FarmSheet {
  std::array<std::array<xb::Decimal, kProductLines>, 2> coefficients{};
  con::SavedArea message;
};

// Each column's coefficients: the item's modified coefficient on every line
// when it does not transform its products and takes the extraordinary
// reduction, else the rate table's product lines (those for farmers who
// transform their products when it does).
void take_coefficients(PageContext& c, FarmSheet& sheet) {
  for (int k = 1; k <= 2; ++k) {
    auto& list = sheet.coefficients[static_cast<std::size_t>(k - 1)];
    list.fill(xb::Decimal(0));
    if (!has_item(c, k)) continue;
    const bool transforms = piece(c, k, 33, 1) == "+";
    if (piece(c, k, 33, 1) == " " && piece(c, k, 34, 1) == "+") {
      list.fill(xb::val(piece(c, k, 55, 5)));
    } else {
      list = product_line_coefficients(c.s.areas.area(kAreaTabla), transforms, false, xb::Decimal(0));
    }
  }
}

xb::Decimal coefficient(const FarmSheet& sheet, int k, int n) {
  return sheet.coefficients[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
}

PageRow product_line(const std::shared_ptr<FarmSheet>& sheet, int n) {
  std::vector<PageValue> values;
  for (int k = 1; k <= 2; ++k) {
    const int income_col = k == 1 ? 16 : 49;
    const int coefficient_col = k == 1 ? 29 : 62;
    values.push_back({income_col, amount([k, n](PageContext& c) { return value(c, k, n); }), k == 1 ? 1 : 0,
                      k == 1 ? 14 : 0});
    values.push_back({coefficient_col, text([sheet, k, n](PageContext& c) {
                        if (k == 2 && xb::alltrim(owner(c, 2)).empty()) return std::string();
                        return fixed(coefficient(*sheet, k, n), 4, 2);
                      }),
                      0, 0});
    values.push_back({income_col + 19, amount([sheet, k, n](PageContext& c) {
                        return (value(c, k, n) * coefficient(*sheet, k, n)).round(2);
                      }),
                      0, 0});
  }
  return line(std::move(values));
}

xb::Decimal farm_income(const PageContext& c, int k) {
  xb::Decimal sum(0);
  for (int n = 1; n <= kProductLinesOnPage; ++n) sum += value(c, k, n);
  return sum;
}

// The reduction index of organic farming (0.95) and of irrigation by electric
// power (0.80) are stored as one index, their product: each line shows its
// own part, "1.00" when the other one makes the whole index.
ColumnValue reduction_index(bool organic) {
  return [organic](PageContext& c, int k) -> LineValue {
    const xb::Decimal m = xb::val(piece(c, k, 20, 4));
    if (m.is_zero()) return std::string();
    const xb::Decimal other = organic ? tax_year::kElectricIrrigationIndex : tax_year::kOrganicFarmingIndex;
    if (m == xb::Decimal(1) || m == other) return std::string("1.00");
    return std::string(organic ? "0.95" : "0.80");
  };
}

PageRow farm_block() {
  auto sheet = std::make_shared<FarmSheet>();
  const auto labels = [](const ColumnValue& f) { return both(kFarmLabels, f); };
  const auto text_at = [](int from, int len) {
    return [from, len](PageContext& c, int k) -> LineValue { return piece(c, k, from, len); };
  };
  std::vector<PageRow> rows;
  rows.push_back(action([sheet](PageContext& c) {
    F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "D5", 2, "D5", c.s.MPAGACTU);
    take_coefficients(c, *sheet);
    if (c.s.MOPCION == "2") sheet->message = c.s.console.screen().save(23, 0, 23, 79);
  }));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue { return owner(c, k); }));
  rows.push_back(labels(text_at(28, 1)));
  rows.push_back(labels(cash_basis(60)));
  rows.push_back(empty());
  for (int n = 1; n <= kProductLinesOnPage; ++n) rows.push_back(product_line(sheet, n));
  rows.push_back(line({
      {16, amount([](PageContext& c) { return farm_income(c, 1); }), 1, 14},
      {35, amount([](PageContext& c) { return value(c, 1, 18); }), 0, 0},
      {49, amount([](PageContext& c) { return farm_income(c, 2); }), 0, 0},
      {68, amount([](PageContext& c) { return value(c, 2, 18); }), 0, 0},
  }));
  rows.push_back(pause());
  // The first screen of the block runs two lines past the page area, over the
  // message line: both are cleared and the message put back.
  rows.push_back(action([sheet](PageContext& c) {
    if (c.s.MOPCION != "2") return;
    c.s.console.screen().clear_area(22, 0, 22, 79);
    if (!sheet->message.cells.empty()) c.s.console.screen().restore(sheet->message);
  }));
  rows.push_back(empty());
  rows.push_back(labels(of(24)));
  rows.push_back(labels(of(19)));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue {
    return value(c, k, 18) - value(c, k, 24) - value(c, k, 19);
  }));
  for (int n = 1; n <= 4; ++n) rows.push_back(labels(text_at(35 + 4 * (n - 1), 4)));
  rows.push_back(labels(reduction_index(true)));
  rows.push_back(labels(reduction_index(false)));
  rows.push_back(labels(text_at(51, 4)));
  rows.push_back(labels(text_at(24, 4)));
  rows.push_back(pause());
  rows.push_back(labels(of(20)));
  rows.push_back(labels(of(17)));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue { return value(c, k, 20) - value(c, k, 17); }));
  rows.push_back(labels(of(29)));
  rows.push_back(labels(of(22)));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue {
    return value(c, k, 20) - value(c, k, 17) - value(c, k, 29) - value(c, k, 22);
  }));
  rows.push_back(labels(of(26)));
  rows.push_back(labels([](PageContext& c, int k) -> LineValue { return value(c, k, 30) + value(c, k, 16); }));
  return block([](PageContext& c) { return flag(c, section_flag::kBusinessD5) && c.s.MPAGACTU <= c.s.MPAGCOMP; }, 40,
               std::move(rows));
}

PageDef make_page7() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { c.s.MPAGCOMP = F_CONTAELE(c.s, c.MMENUVIS, "D5", 2, "D5"); }));
  rows.push_back(empty());
  rows.push_back(farm_block());
  rows.push_back(empty());
  rows.push_back(total([](PageContext& c) { return c.L(slot::kFarmModulesReceipts); }));
  rows.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "D5", 1, "D5"); }));
  rows.push_back(total([](PageContext& c) { return c.L(slot::kFarmModulesNet) + summed(c, 16); }));
  rows.push_back(total([](PageContext& c) { return summed(c, 16); }));
  rows.push_back(total([](PageContext& c) { return c.L(slot::kFarmModulesNet); }));
  rows.push_back(pause());
  return PageDef{"7 ", "6O", 46, std::move(rows)};
}

// ---- Page 8: entities under income attribution, international transparency --------

constexpr TwoColumns kEntities{28, 40, 0};

// A line of value n of both entities with, at 67, `sum` when given.
PageRow entity_line(int n, std::function<xb::Decimal(PageContext&)> sum = {}) {
  PageRow r = both(kEntities, of(n));
  if (sum) r.values.push_back({67, amount(std::move(sum)), 0, 0});
  return r;
}

std::function<xb::Decimal(PageContext&)> slot(int n) {
  return [n](PageContext& c) { return c.L(n); };
}

std::function<xb::Decimal(PageContext&)> both_sum(int n) {
  return [n](PageContext& c) { return value(c, 1, n) + value(c, 2, n); };
}

int sheets_of(PageContext& c, std::string_view sec) { return F_CONTAELE(c.s, c.MMENUVIS, sec, 2, sec); }

PageRow entity_block() {
  std::vector<PageRow> rows;
  rows.push_back(empty());
  rows.push_back(action([](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "D6", 2, "D6", c.s.MPAGACTU); }));
  rows.push_back(both(kEntities, [](PageContext& c, int k) -> LineValue { return owner(c, k); }));
  rows.push_back(both(kEntities, [](PageContext& c, int k) -> LineValue {
    const std::string nif = piece(c, k, 28, 9);
    return xb::alltrim(nif).empty() ? piece(c, k, 1, 12) : nif;
  }));
  rows.push_back(both(kEntities, [](PageContext& c, int k) -> LineValue {
    const xb::Decimal share = value(c, k, 1);
    return share > xb::Decimal(0) ? fixed(share, 6, 2) : std::string();
  }));
  const std::pair<int, int> with_slot[] = {{5, slot::kAttributedV5},
                                           {6, slot::kAttributedSavingsV6},
                                           {7, slot::kAttributedSavingsV7},
                                           {11, slot::kAttributedV11},
                                           {15, slot::kAttributedV15}};
  for (int n = 2; n <= 25; ++n) {
    std::function<xb::Decimal(PageContext&)> sum;
    for (const auto& [k, at] : with_slot)
      if (k == n) sum = slot(at);
    if (n == 16 || n == 17) sum = both_sum(n);
    rows.push_back(entity_line(n, std::move(sum)));
    if (n == 11) rows.push_back(pause());
  }
  rows.push_back(entity_line(29, both_sum(29)));
  rows.push_back(entity_line(30, both_sum(30)));
  rows.push_back(entity_line(27, slot(slot::kAttributedWithholdings)));
  rows.push_back(print_only_line());
  rows.push_back(pause());
  return block(
      [](PageContext& c) { return flag(c, section_flag::kBusinessD6) && c.s.MPAGACTU <= sheets_of(c, "D6"); }, 32,
      std::move(rows));
}

PageRow transparency_block() {
  std::vector<PageRow> rows;
  rows.push_back(empty());
  rows.push_back(action([](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "E2", 2, "E2", c.s.MPAGACTU); }));
  rows.push_back(empty());
  rows.push_back(both(kEntities, [](PageContext& c, int k) -> LineValue { return owner(c, k); }));
  rows.push_back(both(kEntities, [](PageContext& c, int k) -> LineValue { return piece(c, k, 46, 10); }));
  rows.push_back(both(kEntities, [](PageContext& c, int k) -> LineValue {
    if (xb::alltrim(owner(c, k)).empty()) return std::string();
    return std::string(value(c, k, 10) == xb::Decimal(1) ? "APR.CUENTAS" : "CIERRE EJE.");
  }));
  rows.push_back(empty());
  rows.push_back(entity_line(1, slot(slot::kFiscalTransparency)));
  rows.push_back(empty());
  for (int n = 2; n <= 5; ++n) rows.push_back(entity_line(n, both_sum(n)));
  rows.push_back(empty());
  rows.push_back(entity_line(7, slot(slot::kTransparencyWithholdings)));
  rows.push_back(pause());
  return block(
      [](PageContext& c) { return flag(c, section_flag::kImputationE2) && c.s.MPAGACTU <= sheets_of(c, "E2"); }, 14,
      std::move(rows));
}

PageDef make_page8() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { c.s.MPAGCOMP = std::max(sheets_of(c, "D6"), sheets_of(c, "E2")); }));
  rows.push_back(entity_block());
  rows.push_back(transparency_block());
  return PageDef{"8 ", "7O", 46, std::move(rows)};
}

}  // namespace

std::vector<PageDef> activity_pages() { return {make_page5(), make_page6(), make_page7(), make_page8()}; }

}  // namespace app::display
