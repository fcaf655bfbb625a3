// Section A's screen as a section-screen definition: the amounts placed by a
// table, the fields in groups over the item's work variables, the irregular
// income's reduction and the gross, expense and net totals worked out each time
// a field is left, and the scope's totals for the summary.
#include "app/income/datos_a.hpp"

#include <algorithm>
#include <string>

#include "app/data/item_codes.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/shell/input_fields.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr Decimal kLowest = "-9999999.99"_dec;

// Where each amount stands.
struct Place {
  int amount, row, col;
};
constexpr Place kPlaces[] = {{2, 8, 51},   {4, 8, 67},   {1, 10, 27},  {3, 10, 39}, {14, 10, 51}, {5, 10, 67},
                             {6, 11, 67},  {18, 12, 67}, {17, 13, 67}, {7, 14, 30}, {8, 14, 55},  {9, 14, 67},
                             {10, 16, 55}, {11, 17, 55}, {12, 18, 55}, {13, 19, 55}};

const Place& place(int amount) {
  return *std::find_if(std::begin(kPlaces), std::end(kPlaces), [amount](const Place& p) { return p.amount == amount; });
}

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

FieldSpec<ItemWork> amount_field(int n, std::vector<Rule<ItemWork>> rules = {}) {
  const Place& p = place(n);
  return {p.row, p.col, amount(n), n == 8 ? "99" : std::string(kAmountPicture), hint(4), std::move(rules)};
}

FieldSpec<ItemWork> text_field(int n, int row, int col, int width, Hint h, std::vector<Rule<ItemWork>> rules = {}) {
  return {row, col, piece(n), std::string(static_cast<std::size_t>(width), '!'), std::move(h), std::move(rules)};
}

std::vector<Group<ItemWork>> groups(ItemWork& w) {
  return {
      {{text_field(1, 8, 3, 30, hint(1, "En blanco anula"), {deletion_check(w)}),
        text_field(5, 8, 37, 1, hint(1, "Desplazamiento laboral desempleados: [1] 2015 /[2] 2014 "), {one_of(" 12")}),
        text_field(
            2, 8, 46, 1,
            hint(1, std::string("[1] Pensión Lab./[2] P.Compensa./[3] Alimentos Padres /[4] Otros no Activos"_cp850)),
            {one_of(" 1234")}),
        amount_field(2), amount_field(4)}},
      {{text_field(3, 10, 6, 20, hint(1)), amount_field(1), amount_field(3), amount_field(14), amount_field(5)}},
      {{amount_field(6), amount_field(18), amount_field(17), amount_field(7), amount_field(8), amount_field(9)}},
      {{amount_field(10), amount_field(11), amount_field(12, {range(kLowest, tax_year::kProfessionalDuesCap)}),
        amount_field(13, {range(kLowest, tax_year::kLegalDefenceCap)})}},
  };
}

// Gross income, expenses and net income from the amounts (or their totals).
void show_totals(Session& s, std::vector<Decimal>& a, const Decimal& professional, const Decimal& legal) {
  const Decimal gross = at(a, 4).round(2) + at(a, 5).round(2) + at(a, 6).round(2) + at(a, 18) + at(a, 17) - at(a, 9);
  const Decimal expenses = at(a, 10).round(2) + at(a, 11).round(2) + professional.round(2) + legal.round(2);
  show_amount(s, 15, 67, gross);
  show_amount(s, 20, 67, expenses);
  show_amount(s, 21, 67, gross - expenses);
}

// F_TRAB: the derived amounts after a field is left, and the item's totals.
void derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  std::vector<Decimal>& a = w.A_ELEMENTO;
  if (left == "A_TEXTOELE[5]") {
    const std::string& relocation = w.A_TEXTOELE[5];
    at(a, 15) = relocation == "1" ? 1 : 0;
    at(a, 16) = relocation == "2" ? 1 : 0;
  } else if (left.starts_with("A_TEXTOELE")) {
    return;
  }
  if (left == "A_ELEMENTO[1]" || left == "A_ELEMENTO[3]" || left == "A_ELEMENTO[14]") {
    at(a, 5) = at(a, 1) + at(a, 3) - at(a, 14);
    show_amount(s, 10, 67, at(a, 5));
  }
  if (left == "A_ELEMENTO[7]" || left == "A_ELEMENTO[8]") {
    at(a, 9) = (at(a, 7) * at(a, 8) / 100).round(2);
    show_amount(s, 14, 67, at(a, 9));
  }
  show_totals(s, a, at(a, 12), at(a, 13));
}

void summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  for (int n : {2, 4, 1, 3, 14, 5, 6, 18, 17, 7, 9, 10, 11}) show_amount(s, place(n).row, place(n).col, at(sum, n));
  const Decimal professional = std::min(at(sum, 12), tax_year::kProfessionalDuesCap);
  const Decimal legal = std::min(at(sum, 13), tax_year::kLegalDefenceCap);
  show_amount(s, 18, 55, professional);
  show_amount(s, 19, 55, legal);
  show_totals(s, sum, professional, legal);
}

}  // namespace

const SectionScreenDef& datos_a() {
  static const SectionScreenDef def{
      .section = "A ", .amounts = 18, .groups = groups, .derive = derive, .summary = summary};
  return def;
}

void DATOSA(Session& s, ItemWork& w) { run_section_screen(s, w, datos_a()); }

ScreenLayout datos_a_layout() { return section_layout(datos_a(), "DATOSA"); }

}  // namespace app::income
