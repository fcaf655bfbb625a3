// The identification pages of the income-tax display, over the templates of
// data/rentexto-vis-1.txt: page 1 (the declaration, the persons, the dwellings,
// the children and other relatives), page 3 (work income and the income from
// movable capital of both bases) and page 4 (real estate: the let and available
// properties, those of entities under income attribution and those used in an
// economic activity, three properties to a sheet).
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/display/income_pages.hpp"
#include "app/shell/family_records.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

std::string padded(const std::string& text, std::size_t width) { return xb::padr(text, static_cast<long>(width)); }

// ---- Page 1: identification ----------------------------------------------------------

// The persons of the dwellings: the couple's for the couple and its members.
std::string dwelling_persons(const PageContext& c) {
  const char d = c.declarant();
  return d == '0' || d == '1' || d == '2' ? std::string("012") : c.MDECLAR;
}

// NIF, name and birth date of a person as the identification lines show them.
std::string identity(PageContext& c, char digit, std::string_view prefix) {
  const std::string p(prefix);
  const std::string nif = padded(c.person(digit, p + "DNI"), 10);
  const std::string name = padded(c.person(digit, p + "NOM"), 35);
  return nif + " " + name + " " + xb::dtoc(c.person_date(digit, p + "NAC"));
}

// The record the children and other relatives are read from.
char relatives_record(const PageContext& c) {
  const char d = c.declarant();
  return d >= '3' && d <= '8' ? d : '0';
}

// A child ("HIJO") or other relative ("OTRO") n: its number as the caption at
// column 1, NIF and name at column 2, the rest at column 49 (blank when the slot
// holds nobody).
PageRow relative(const std::string& prefix, int n) {
  const std::string p = prefix + std::to_string(n);
  return line({
      {2, text([p](PageContext& c) {
         const char r = relatives_record(c);
         return padded(c.person(r, p + "DNI"), 10) + " " + padded(c.person(r, p + "NOM"), 35);
       }),
       1, 1},
      {49, text([p](PageContext& c) {
         const char r = relatives_record(c);
         const std::string who = c.person(r, p + "DNI") + c.person(r, p + "NOM");
         if (xb::alltrim(who).empty()) return std::string();
         return padded(c.person(r, p + "FAM"), 1) + "   " + xb::dtoc(c.person_date(r, p + "NAC")) + "   " +
                padded(c.person(r, p + "DIS"), 1) + "     " + padded(c.person(r, p + "CON"), 1);
       }),
       0, 0},
  });
}

// Dwelling line k (1 to 3) from the loaded columns.
PageRow dwelling(int k) {
  const auto col = static_cast<std::size_t>(k);
  const auto none = [](const PageContext& c) { return xb::alltrim(c.cols.A_REGIM[1]).empty(); };
  return line({
      {17, text([k, col, none](PageContext& c) {
         if (none(c)) return k == 1 ? std::string("INDEFI") : std::string();
         return c.cols.A_DECLA[col];
       }),
       1, 10},
      {30, text([k, none](PageContext& c) {
         if (none(c)) return k == 1 ? std::string("4") : std::string();
         return fixed(c.cols.A_ELEM(k)[6], 1, 0);
       }),
       24, 4},
      {38, text([k, none](PageContext& c) { return none(c) ? std::string() : fixed(c.cols.A_ELEM(k)[4], 6, 2); }), 32,
       5},
      {52, text([k, none](PageContext& c) { return none(c) ? std::string() : fixed(c.cols.A_ELEM(k)[7], 1, 0); }), 45,
       5},
      {59,
       text([col, none](PageContext& c) { return none(c) ? std::string() : xb::substr(c.cols.A_TEXTO[col], 3, 20); }),
       54, 4},
  });
}

std::string class_text(std::string_view code) {
  if (code == "I") return "INDIVIDUAL";
  if (code == "S") return "SEPARADA";
  if (code == "C") return "CONJUNTA";
  return {};
}

std::string regime_text(std::string_view code) {
  if (code == "S") return "SEPARACION";
  if (code == "G") return "GANANCIALES";
  if (code == "O") return "OTROS";
  return {};
}

PageDef make_page1() {
  std::vector<PageRow> rows;
  rows.push_back(line({
      {16, text([](PageContext&) { return std::string("ORDINARIA"); }), 1, 11},
      {26, text([](PageContext& c) { return class_text(c.family("ELEDECLAR")); }), 0, 0},
      {55, text([](PageContext& c) {
         const xb::Date end = c.family_date("PERIODO");
         const auto days = static_cast<long>(family_record(c.s).number("DIAS").to_int());
         return xb::dtoc(end - days + 1);
       }),
       37, 17},
      {67, text([](PageContext& c) { return xb::dtoc(c.family_date("PERIODO")); }), 64, 2},
  }));
  rows.push_back(line({
      {55, text([](PageContext& c) {
         const char d = c.declarant();
         return d == '0' || d == '1' || d == '2' ? regime_text(c.family("REGIMMAT")) : std::string();
       }),
       20, 32},
  }));
  rows.push_back(line({
      {13, text([](PageContext& c) { return identity(c, c.declarant(), "DECLA"); }), 1, 10},
      {77, text([](PageContext& c) { return c.person(c.declarant(), "DECLADIS"); }), 71, 5},
  }));
  rows.push_back(line({
      {13, text([](PageContext& c) {
         return padded(c.family("CODIGVIA"), 5) + " " + xb::left(padded(c.family("NOMBRVIA"), 30), 29) + " " +
                padded(c.family("NUMERVIA"), 7) + " " + padded(c.family("ESCALVIA"), 2) + " " +
                padded(c.family("PISOVIA"), 2) + " " + padded(c.family("PUERTVIA"), 2);
       }),
       1, 9},
  }));
  rows.push_back(line({
      {13, text([](PageContext& c) {
         return padded(c.family("CODIGPOS"), 5) + "  " + padded(c.family("MUNIC"), 18) + "  " +
                padded(c.family("PROVI"), 18);
       }),
       1, 9},
      {77, text([](PageContext& c) { return c.person(c.declarant(), "DECLAASI"); }), 71, 5},
  }));
  rows.push_back(action([](PageContext& c) {
    const std::string persons = dwelling_persons(c);
    F_IMPRLIN(c.s, c.cols, persons, "B ", 6, "2", 1);
  }));
  for (int k = 1; k <= 3; ++k) rows.push_back(dwelling(k));
  rows.push_back(line({
      {13, text([](PageContext& c) { return identity(c, c.declarant(), "CONYU"); }), 1, 7},
      {77, text([](PageContext& c) { return c.person(c.declarant(), "CONYUDIS"); }), 71, 5},
  }));
  rows.push_back(empty());
  for (int n = 1; n <= 4; ++n) rows.push_back(relative("HIJO", n));
  rows.push_back(empty());
  for (int n = 1; n <= 3; ++n) rows.push_back(relative("OTRO", n));
  rows.push_back(line({
      {13,
       text([](PageContext& c) { return padded(c.family("REPRESDNI"), 10) + " " + padded(c.family("REPRESNOM"), 35); }),
       1, 10},
  }));
  rows.push_back(pause());
  return PageDef{"1 ", "1O", 19, std::move(rows)};
}

// ---- Page 3: work and movable capital income -------------------------------------------

xb::Decimal work_total(const PageContext& c) {
  return c.L(slot::kWorkMonetaryPay) + c.L(slot::kWorkPayInKind) + c.L(slot::kWorkEmployerPlanContributions) +
         c.L(slot::kWorkDependencyInsurance) + c.L(slot::kWorkProtectedAssets) - c.L(slot::kWorkIrregularReduction);
}

// Value n over every work item: the three item columns and the accumulation
// array, which holds the fourth and every later item.
xb::Decimal work_sum(const PageContext& c, int n) {
  const auto i = static_cast<std::size_t>(n);
  return c.cols.A_ELEM1[i] + c.cols.A_ELEM2[i] + c.cols.A_ELEM3[i] + c.cols.A_ELEM6[i];
}

// Value n of a one-column load: the sum over every item of the section.
xb::Decimal summed(const PageContext& c, int n) { return c.cols.A_ELEM3[static_cast<std::size_t>(n)]; }

// An amount at `col` with the caption of the line before it (from column 1).
PageValue at(int col, std::function<xb::Decimal(PageContext&)> f) { return {col, amount(std::move(f)), 1, col - 2}; }
// An amount at `col` after another value of the same line: no caption of its own.
PageValue then_at(int col, std::function<xb::Decimal(PageContext&)> f) { return {col, amount(std::move(f)), 0, 0}; }
PageRow slot_line(int n) {
  return line({at(67, [n](PageContext& c) { return c.L(n); })});
}
// A line of the capital blocks: value `left` at 51 (withheld), `right` at 67 (income).
PageRow pair_line(int left, int right) {
  return line({at(51, [left](PageContext& c) { return summed(c, left); }),
               then_at(67, [right](PageContext& c) { return summed(c, right); })});
}

bool first_sheet(const PageContext& c) { return c.s.MPAGACTU <= 1; }
bool section_has_data(const PageContext& c, int n) { return !c.s.A_APARTADO[static_cast<std::size_t>(n)].is_zero(); }

PageRow work_block() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "A ", 4, "A "); }));
  rows.push_back(empty());
  rows.push_back(empty());
  rows.push_back(slot_line(slot::kWorkMonetaryPay));
  rows.push_back(empty());
  rows.push_back(line({
      at(27, [](PageContext& c) { return work_sum(c, 1); }),
      then_at(39, [](PageContext& c) { return work_sum(c, 3); }),
      then_at(51, [](PageContext& c) { return work_sum(c, 14); }),
      then_at(67, [](PageContext& c) { return c.L(slot::kWorkPayInKind); }),
  }));
  for (int n : {slot::kWorkEmployerPlanContributions, slot::kWorkDependencyInsurance, slot::kWorkProtectedAssets,
                slot::kWorkIrregularReduction})
    rows.push_back(slot_line(n));
  rows.push_back(line({at(67, [](PageContext& c) { return work_total(c); })}));
  rows.push_back(empty());
  rows.push_back(line({at(67, [](PageContext& c) { return work_sum(c, 10); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return work_sum(c, 11); })}));
  rows.push_back(
      line({at(67, [](PageContext& c) { return std::min(work_sum(c, 12), tax_year::kProfessionalDuesCap); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return std::min(work_sum(c, 13), tax_year::kLegalDefenceCap); })}));
  rows.push_back(slot_line(slot::kWorkExpenses));
  rows.push_back(line({at(67, [](PageContext& c) { return work_total(c) - c.L(slot::kWorkExpenses); })}));
  rows.push_back(pause(true));
  for (int n : {slot::kOtherWorkExpenses, slot::kMobilityIncrement, slot::kDisabledWorkerIncrement})
    rows.push_back(slot_line(n));
  rows.push_back(line({at(67, [](PageContext& c) {
    return c.L(slot::kNetWorkIncome) + c.L(slot::kWorkIncomeReduction) + c.L(slot::kAlternativeMobility);
  })}));
  rows.push_back(empty());
  for (int n : {slot::kWorkIncomeReduction, slot::kAlternativeMobility, slot::kNetWorkIncome})
    rows.push_back(slot_line(n));
  rows.push_back(empty());
  rows.push_back(pause());
  return block([](PageContext& c) { return section_has_data(c, section_flag::kWork) && first_sheet(c); }, 26,
               std::move(rows));
}

// The movable capital of the savings base, section "C1", summed over its items.
PageRow savings_capital_block() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "C1", 1, "C1"); }));
  rows.push_back(empty());
  rows.push_back(pair_line(1, 8));
  rows.push_back(pair_line(3, 10));
  rows.push_back(pair_line(2, 9));
  rows.push_back(pair_line(4, 11));
  rows.push_back(pair_line(5, 12));
  rows.push_back(pair_line(6, 13));
  rows.push_back(line({at(36, [](PageContext& c) { return summed(c, 16); })}));
  rows.push_back(pair_line(7, 14));
  rows.push_back(pair_line(18, 19));
  rows.push_back(pair_line(20, 21));
  rows.push_back(line({
      at(51,
         [](PageContext& c) {
           xb::Decimal withheld;
           for (int n : {1, 2, 3, 4, 5, 6, 7, 18, 20}) withheld += summed(c, n);
           return withheld;
         }),
      then_at(67, [](PageContext& c) { return c.L(slot::kCapitalC1Gross); }),
  }));
  rows.push_back(empty());
  rows.push_back(line({at(67, [](PageContext& c) { return summed(c, 23); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.L(slot::kCapitalC1Gross) - summed(c, 23); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return summed(c, 15); })}));
  rows.push_back(slot_line(slot::kCapitalC1Net));
  rows.push_back(print_only_line());
  rows.push_back(pause());
  return block([](PageContext& c) { return section_has_data(c, section_flag::kCapitalC1) && first_sheet(c); }, 18,
               std::move(rows));
}

// The movable capital of the general base, section "C2", after its empty line.
PageRow general_capital_block() {
  std::vector<PageRow> rows;
  rows.push_back(empty());
  rows.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "C2", 1, "C2"); }));
  for (int n = 1; n <= 5; ++n) rows.push_back(pair_line(n, n + 7));
  rows.push_back(line({
      at(51,
         [](PageContext& c) {
           xb::Decimal withheld;
           for (int n = 1; n <= 5; ++n) withheld += summed(c, n);
           return withheld;
         }),
      then_at(67, [](PageContext& c) { return c.L(slot::kCapitalC2Gross); }),
  }));
  rows.push_back(empty());
  rows.push_back(line({at(67, [](PageContext& c) { return summed(c, 23); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.L(slot::kCapitalC2Gross) - summed(c, 23); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return summed(c, 15); })}));
  rows.push_back(slot_line(slot::kCapitalC2Net));
  rows.push_back(pause());
  return block([](PageContext& c) { return section_has_data(c, section_flag::kCapitalC2) && first_sheet(c); }, 12,
               std::move(rows));
}

PageDef make_page3() {
  std::vector<PageRow> rows;
  rows.push_back(work_block());
  // The capital income: the page ends after the work income when there is none.
  rows.push_back(
      block(
          [](PageContext& c) {
            return (section_has_data(c, section_flag::kCapitalC1) || section_has_data(c, section_flag::kCapitalC2)) &&
                   first_sheet(c);
          },
          31, {empty(), savings_capital_block(), general_capital_block()}));
  return PageDef{"3 ", "2O", 57, std::move(rows)};
}

// ---- Page 4: real estate -----------------------------------------------------------------

// The three lists of properties of section "B ": their selectors.
constexpr std::string_view kLetOrAvailable = "1";  // use other than 0, 6 and 7
constexpr std::string_view kEntities = "4";        // let by an entity under income attribution
constexpr std::string_view kActivities = "3";      // used in an economic activity

int list_sheets(PageContext& c, std::string_view selector) { return F_CONTAELE(c.s, c.MMENUVIS, "B ", 3, selector); }

ActionFn load_list(std::string_view selector) {
  return [selector](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "B ", 3, selector, c.s.MPAGACTU); };
}

std::string column_text(const PageContext& c, int from, int len) {
  return xb::substr(c.cols.A_TEXTO[static_cast<std::size_t>(c.column)], from, len);
}
std::string owner(const PageContext& c) { return c.cols.A_DECLA[static_cast<std::size_t>(c.column)]; }
bool summary_column(const PageContext& c) { return c.cols.A_REGIM[static_cast<std::size_t>(c.column)] == kSummaryCode; }
// The cadastral reference (the summary's own text from its start).
std::string reference(const PageContext& c) { return column_text(c, summary_column(c) ? 1 : 3, 20); }

// The number of the property of the column on its sheet's list.
ValueFn item_number() {
  return text([](PageContext& c) { return fixed(xb::Decimal((c.s.MPAGACTU - 1) * 3 + c.column), 3, 0); });
}
// Value n of the column as a text of width.decimals, only when above 0.
ValueFn positive_fixed(int n, int width, int decimals) {
  return text([n, width, decimals](PageContext& c) {
    const xb::Decimal v = c.column_value(n);
    return v > 0 ? fixed(v, width, decimals) : std::string();
  });
}

// The use of a property as the form codes it, from its use key and its income.
std::string use_code(const PageContext& c) {
  const std::string use = fixed(c.column_value(5), 1, 0);
  const bool income = c.column_value(9) > 0;
  if (use == "1" || use == "4") return income ? "1" : "4";
  if (use == "2" || use == "5") return "2";
  if (use == "3") return income ? "3" : "5";
  if (use == "8") return "6";
  return {};
}

// The part of the interest and repair costs taken this year: within the income.
xb::Decimal interest_taken(const PageContext& c) { return std::min(c.column_value(9), c.column_value(22) + c.column_value(12)); }
xb::Decimal property_net(const PageContext& c) { return c.column_value(9) - interest_taken(c) - c.column_value(13); }

// One property of the first list (18 lines).
PageRow property_block() {
  std::vector<PageRow> rows;
  rows.push_back(line({{15, text([](PageContext& c) { return column_text(c, 23, 37); }), 1, 11}}));
  rows.push_back(empty());
  rows.push_back(line({
      {3, item_number(), 0, 0},
      {8, text([](PageContext& c) { return owner(c); }), 0, 0},
      {16, positive_fixed(4, 6, 2), 0, 0},
      {22, positive_fixed(23, 6, 2), 0, 0},
      {31, positive_fixed(21, 1, 0), 0, 0},
      {37, text([](PageContext& c) { return use_code(c); }), 0, 0},
      {42, positive_fixed(7, 1, 0), 0, 0},
      {47, text([](PageContext& c) { return reference(c); }), 0, 0},
  }));
  const auto let = [](const PageContext& c) {
    const std::string use = fixed(c.column_value(5), 1, 0);
    return use == "2" || use == "3" || use == "5";
  };
  rows.push_back(line({
      {23, text([let](PageContext& c) { return let(c) ? fixed(c.column_value(20), 6, 2) : std::string(); }), 1, 20},
      {40, text([let](PageContext& c) { return let(c) ? fixed(c.column_value(3), 3, 0) : std::string(); }), 30, 9},
      {67, amount([](PageContext& c) { return c.column_value(1); }), 47, 19},
  }));
  rows.push_back(line({
      at(50, [](PageContext& c) { return c.column_value(8); }),
      {67, amount([](PageContext& c) { return c.column_value(9); }), 62, 4},
  }));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(22); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(12); })}));
  rows.push_back(line({at(51, [](PageContext& c) { return c.column_value(11); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(13); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return interest_taken(c) + c.column_value(13); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return property_net(c); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(16); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(18); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return property_net(c) - c.column_value(16) - c.column_value(18); })}));
  rows.push_back(line({
      at(50, [](PageContext& c) { return c.column_value(14); }),
      {67, amount([](PageContext& c) { return c.column_value(15); }), 62, 4},
  }));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(19); })}));
  rows.push_back(line({at(67, [](PageContext& c) { return c.column_value(1) + c.column_value(19); })}));
  rows.push_back(empty());
  rows.push_back(pause());
  return block([](PageContext& c) { return !xb::alltrim(owner(c)).empty(); }, 18, std::move(rows));
}

PageRow let_and_available_list() {
  std::vector<PageRow> rows;
  rows.push_back(empty());
  rows.push_back(action(load_list(kLetOrAvailable)));
  rows.push_back(columns(3, {property_block()}));
  rows.push_back(slot_line(slot::kRealEstateImputed));
  rows.push_back(slot_line(slot::kRealEstateNet));
  rows.push_back(
      line({at(67, [](PageContext& c) { return c.L(slot::kRealEstateImputed) + c.L(slot::kRealEstateNet); })}));
  rows.push_back(empty());
  rows.push_back(pause());
  return block(
      [](PageContext& c) {
        return section_has_data(c, section_flag::kRealEstateV5) && c.s.MPAGACTU <= list_sheets(c, kLetOrAvailable);
      },
      59, std::move(rows));
}

// A row of the list of properties let by entities: the entity's NIF and the
// start of the description when the NIF is given, else the description.
PageRow entity_row() {
  const auto nif = [](const PageContext& c) { return xb::alltrim(column_text(c, 61, 10)); };
  return line({
      {3, item_number(), 0, 0},
      {8, text([](PageContext& c) { return owner(c); }), 0, 0},
      {16, positive_fixed(4, 6, 2), 0, 0},
      {24, positive_fixed(7, 1, 0), 0, 0},
      {30, positive_fixed(21, 1, 0), 0, 0},
      {35, text([](PageContext& c) { return reference(c); }), 0, 0},
      {56, text([nif](PageContext& c) { return nif(c).empty() ? column_text(c, 23, 20) : nif(c); }), 0, 0},
      {66, text([nif](PageContext& c) { return nif(c).empty() ? std::string() : column_text(c, 23, 12); }), 0, 0},
  });
}

// A row of the list of properties used in an economic activity.
PageRow activity_row() {
  return line({
      {3, item_number(), 0, 0},
      {8, text([](PageContext& c) { return owner(c); }), 0, 0},
      {16, positive_fixed(4, 6, 2), 0, 0},
      {22, positive_fixed(23, 6, 2), 0, 0},
      {30, positive_fixed(7, 1, 0), 0, 0},
      {36, positive_fixed(21, 1, 0), 0, 0},
      {41, text([](PageContext& c) { return reference(c); }), 0, 0},
      {62, text([](PageContext& c) { return column_text(c, 23, 17); }), 0, 0},
  });
}

std::vector<PageRow> short_list(std::string_view selector, PageRow row) {
  return {empty(), empty(), action(load_list(selector)), columns(3, {std::move(row)}), empty()};
}

PageDef make_page4() {
  std::vector<PageRow> rows;
  // The sheets the longest of the three lists needs.
  rows.push_back(action([](PageContext& c) {
    c.s.MPAGCOMP = std::max({list_sheets(c, kLetOrAvailable), list_sheets(c, kEntities), list_sheets(c, kActivities)});
  }));
  rows.push_back(let_and_available_list());
  for (PageRow& r : short_list(kEntities, entity_row())) rows.push_back(std::move(r));
  for (PageRow& r : short_list(kActivities, activity_row())) rows.push_back(std::move(r));
  rows.push_back(pause());
  return PageDef{"4 ", "3O", 71, std::move(rows)};
}

}  // namespace

std::vector<PageDef> identification_pages() { return {make_page1(), make_page3(), make_page4()}; }

}  // namespace app::display
