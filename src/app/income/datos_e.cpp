// The screens of sections E2 to E5 as four section-screen definitions: the
// company's fields (asked only without a wealth class), the amounts of each
// regime, and the derived amounts (E2's sum, E3's net, E5's income of funds in
// tax havens) worked out when a field is left.
#include "app/income/datos_e.hpp"

#include <string>

#include "app/data/tax_parameters.hpp"
#include "app/shell/input_fields.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr int kAmounts = 13;
constexpr Decimal kTransparencyMark = 4;        // [11] of every E2 item

constexpr std::string_view kCompanyHint = "En blanco anula. Razón social"_cp850;
constexpr std::string_view kTransfereeHint = "En blanco anula. Identidad Cesionario";
constexpr std::string_view kEmployerHint = "Identidad Empleador";
constexpr std::string_view kDateRuleHint = "[1] Aprobación cuentas /[2] Cierre ejercicio"_cp850;
constexpr std::string_view kNoteHint = ". Ver nota (*) a pie de pantalla";
constexpr std::string_view kBeforeLimitsHint = ". Importe antes de aplicar los límites"_cp850;

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

bool has_class(const ItemWork& w) { return !xb::rtrim(w.MCLAVE).empty(); }
bool without_class(const ItemWork& w, int) { return !has_class(w); }

FieldSpec<ItemWork> amount_field(int n, int row, Hint h = hint(4)) {
  return {row, 67, amount(n), std::string(kAmountPicture), std::move(h)};
}

// The company's name, and in E2 its NIF: asked only for an item without
// wealth class (the band's text is the item's text otherwise).
Group<ItemWork> company(ItemWork& w, bool with_nif) {
  Group<ItemWork> g{
      {{5, 15, piece(1), "@!", hint(1, std::string(kCompanyHint)), {deletion_check(w)}, {}, without_class}}};
  if (with_nif) g.fields.push_back({5, 61, piece(2), "@!", hint(1, "N.I.F."), {}, {}, without_class});
  return g;
}

std::vector<Group<ItemWork>> groups_e2(ItemWork& w) {
  Group<ItemWork> date_and_income{{
      {7, 60, amount(10), "9", hint(1, std::string(kDateRuleHint)), {number_in({{1, 2}})}},
      amount_field(1, 8),
  }};
  Group<ItemWork> deduction_data;
  for (int n = 2; n <= 5; ++n) deduction_data.fields.push_back(amount_field(n, n + 8, hint(4, std::string(kNoteHint))));
  Group<ItemWork> before_limits{{amount_field(7, 15, hint(4, std::string(kBeforeLimitsHint)))}};
  return {company(w, true), date_and_income, deduction_data, before_limits};
}

std::vector<Group<ItemWork>> groups_e3(ItemWork& w) {
  return {company(w, false), {{amount_field(1, 9), amount_field(2, 10)}}};
}

std::vector<Group<ItemWork>> groups_e4(ItemWork& w) {
  Group<ItemWork> transferee{{{5, 15, piece(1), "@!", hint(1, std::string(kTransfereeHint)), {deletion_check(w)}}}};
  Group<ItemWork> rest{{{7, 15, piece(2), "@!", hint(1, std::string(kEmployerHint))}}};
  for (int n = 1; n <= 3; ++n) rest.fields.push_back(amount_field(n, n + 9));
  return {transferee, rest};
}

std::vector<Group<ItemWork>> groups_e5(ItemWork& w) {
  return {company(w, false), {{amount_field(1, 9), amount_field(2, 10), amount_field(3, 11)}}};
}

// F_E3 as the checks of the fields, and the derived amount of a pass that
// read nothing (`left` ""): E2's [9] and E3's net; E5's [3] is recomputed only
// when [1] or [2] is left, so that a typed value stands.
void derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  std::vector<Decimal>& a = w.A_ELEMENTO;
  const int n = amount_number(left);
  if (w.MAPARTADO == "E2") {
    if (n == 7 || left.empty()) at(a, 9) = at(a, 7) + at(a, 8);
  } else if (w.MAPARTADO == "E3") {
    if (n == 1 || n == 2 || left.empty()) {
      at(a, 3) = at(a, 1) - at(a, 2);
      show_amount(s, 11, 67, at(a, 3));
    }
  } else if (w.MAPARTADO == "E5") {
    if (n == 1 || n == 2) {
      at(a, 3) = tax_haven_fund_income(at(a, 1), at(a, 2));
      show_amount(s, 11, 67, at(a, 3));
    }
  }
}

// Row 5 of an item: its number, the band's class or the place of its texts.
// E2 marks the item for the imputation of international transparency (not
// while it is being deleted: its amounts are emptied then).
void before_groups(Session& s, ItemWork& w) {
  con::Screen& screen = s.console.screen();
  if (w.MAPARTADO == "E4") {
    screen.clear_area(5, 1, 5, 78);
    screen.say(5, 11, xb::transform(Decimal(w.MELEMENTO), "999"));
  } else if (!has_class(w)) {
    screen.clear_area(5, 14, 5, 78);
  }
  screen.say(5, 1, "ELEMENTO: ");
  if (w.MAPARTADO == "E2" && w.MELIMINA == "-") at(w.A_ELEMENTO, 11) = kTransparencyMark;
}

void summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  if (w.MAPARTADO == "E2") {
    show_amount(s, 8, 67, at(sum, 1));
    for (int n = 2; n <= 5; ++n) show_amount(s, n + 8, 67, at(sum, n));
    show_amount(s, 15, 67, at(sum, 7));
  } else {
    const int first_row = w.MAPARTADO == "E4" ? 10 : 9;
    for (int n = 1; n <= 3; ++n) show_amount(s, first_row + n - 1, 67, at(sum, n));
  }
}

const SectionScreenDef& def_e2() {
  static const SectionScreenDef d{.section = "E2", .amounts = kAmounts, .groups = groups_e2, .derive = derive,
                                  .summary = summary, .wealth_band = true, .number_col = 11,
                                  .before_groups = before_groups};
  return d;
}
const SectionScreenDef& def_e3() {
  static const SectionScreenDef d{.section = "E3", .amounts = kAmounts, .groups = groups_e3, .derive = derive,
                                  .summary = summary, .wealth_band = true, .number_col = 11,
                                  .before_groups = before_groups};
  return d;
}
const SectionScreenDef& def_e4() {
  static const SectionScreenDef d{.section = "E4", .amounts = kAmounts, .groups = groups_e4, .derive = derive,
                                  .summary = summary, .number_col = 11, .before_groups = before_groups};
  return d;
}
const SectionScreenDef& def_e5() {
  static const SectionScreenDef d{.section = "E5", .amounts = kAmounts, .groups = groups_e5, .derive = derive,
                                  .summary = summary, .wealth_band = true, .number_col = 11,
                                  .before_groups = before_groups};
  return d;
}

}  // namespace

Decimal tax_haven_fund_income(const Decimal& liquidation_value, const Decimal& acquisition_value) {
  const Decimal difference = liquidation_value - acquisition_value;
  const Decimal presumed = (acquisition_value * tax_year::kPresumedYield).round(2);
  return difference < presumed ? presumed : difference;
}

const SectionScreenDef* datos_e(std::string_view stored) {
  if (stored == "E2") return &def_e2();
  if (stored == "E3") return &def_e3();
  if (stored == "E4") return &def_e4();
  if (stored == "E5") return &def_e5();
  return nullptr;
}

std::vector<ScreenLayout> datos_e_layouts() {
  return {section_layout(def_e2(), "DATOSE E2"), section_layout(def_e3(), "DATOSE E3"),
          section_layout(def_e4(), "DATOSE E4"), section_layout(def_e5(), "DATOSE E5")};
}

}  // namespace app::income
