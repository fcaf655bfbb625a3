// The screens of sections D1 and D2 as two section-screen definitions sharing
// their fields: the activity's texts, then the amounts in four groups, and the
// direct yield (income, expenses, the simplified method's allowance and the
// reductions) worked out by one pure function after every field.
#include "app/income/datos_d.hpp"

#include <algorithm>
#include <string>

#include "app/data/tax_parameters.hpp"
#include "app/shell/input_fields.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

// The year's figures (data/tax_parameters.hpp).
using tax_year::kBusinessIrregularReduction;
using tax_year::kProvisionCap;
using tax_year::kProvisionPercent;

constexpr int kAmounts = 31;

constexpr std::string_view kActivityHint = "Actividad. En blanco anula";
constexpr std::string_view kKeyHint = "Clave: [1]Mercantil /[2]Agr.Gan./[3]No merc./[4]Art.Dep./[5]O.Profes.";
constexpr std::string_view kEpigraphHint = "Epígrafe I.A.E. para Mercantil y Profesional"_cp850;
constexpr std::string_view kCashHint = "[+] Criterio de imputación cobros y pagos"_cp850;
constexpr std::string_view kProvisionHint = ". Máximo del conjunto de actividades: 2,000.00"_cp850;
constexpr std::string_view kReducedField = "A_ELEMENTO[25]";

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

bool simplified(const ItemWork& w) { return w.MAPARTADO == "D2"; }

FieldSpec<ItemWork> amount_field(int n, int row, int col, Hint h = hint(4)) {
  return {row, col, amount(n), std::string(kAmountPicture), std::move(h)};
}

// F_EMPRD: the text fields of the activity, then its amounts in four groups,
// the last one read by the save.
std::vector<Group<ItemWork>> groups(ItemWork& w) {
  Group<ItemWork> texts{{
      {5, 15, piece(1), std::string(27, '!'), hint(1, std::string(kActivityHint)), {deletion_check(w)}},
      {5, 43, piece(4), "9", hint(1, std::string(kKeyHint)), {one_of("12345")}},
      {5, 45, piece(2), "###.##", hint(1, std::string(kEpigraphHint))},
      {5, 52, piece(5), "#", hint(1, std::string(kCashHint)), {one_of(" +")}},
  }};
  Group<ItemWork> income{{amount_field(27, 7, 3), amount_field(28, 7, 15), amount_field(1, 8, 27),
                          amount_field(2, 9, 27), amount_field(3, 10, 27), amount_field(31, 11, 27)}};
  Group<ItemWork> expenses;
  for (int n = 5; n <= 12; ++n) expenses.fields.push_back(amount_field(n, n + 9, 27));
  Group<ItemWork> more_expenses;
  for (int n = 13; n <= 19; ++n) more_expenses.fields.push_back(amount_field(n, n - 6, 68));
  if (simplified(w)) {
    more_expenses.fields.push_back(amount_field(21, 15, 68, hint(4, std::string(kProvisionHint))));
  } else {
    more_expenses.fields.push_back(amount_field(20, 14, 68));
  }
  Group<ItemWork> reductions{{amount_field(25, 17, 51), amount_field(26, 17, 68), amount_field(24, 18, 68),
                              amount_field(23, 19, 68), amount_field(29, 20, 68)}};
  return {texts, income, expenses, more_expenses, reductions};
}

// Row 5 of an item: "ELEMENTO: " and its number before the activity's fields.
void before_groups(Session& s, ItemWork& w) {
  show_item_row(s, w, 78);
}

// F_EMPRD1, the check of every amount field (and the showing of an item that
// is only viewed or is being deleted, `left` ""): the calculator key let go,
// the derived values worked out and drawn.
void derive(Session& s, ItemWork& w, std::string_view left) {
  if (left.starts_with("A_TEXTOELE")) return;
  unset_key(s, '+');
  std::vector<Decimal>& a = w.A_ELEMENTO;
  const bool reduced = left == kReducedField;
  const DirectYield y = direct_yield(a, simplified(w), reduced);
  show_amount(s, 12, 27, y.income);
  if (simplified(w)) {
    show_amount(s, 14, 68, y.expenses);
    show_amount(s, 15, 56, y.difference);
    s.console.screen().say(15, 40, " 5");
    show_amount(s, 15, 68, at(a, 21));
  } else {
    show_amount(s, 15, 68, y.expenses);
  }
  show_amount(s, 16, 68, y.net);
  if (reduced) show_amount(s, 17, 68, at(a, 26));
  show_amount(s, 21, 68, at(a, 30));
}

// The scope's totals. A normal activity has no provision of its own: its net
// yield is income less expenses, as on the item.
void summary(Session& s, ItemWork& w) {
  std::vector<Decimal> sum = w.A_SUM;
  sum.resize(std::max<std::size_t>(sum.size(), kAmounts + 1));
  show_amount(s, 7, 3, at(sum, 27));
  show_amount(s, 7, 15, at(sum, 28));
  Decimal income, expenses;
  for (int n : {1, 2, 3, 31}) income += at(sum, n);
  for (int n = 5; n <= 20; ++n) expenses += at(sum, n);
  for (int n = 1; n <= 3; ++n) show_amount(s, n + 7, 27, at(sum, n));
  show_amount(s, 11, 27, at(sum, 31));
  show_amount(s, 12, 27, income);
  for (int n = 5; n <= 12; ++n) show_amount(s, n + 9, 27, at(sum, n));
  for (int n = 13; n <= 19; ++n) show_amount(s, n - 6, 68, at(sum, n));
  Decimal net = income - expenses;
  if (simplified(w)) {
    show_amount(s, 14, 68, expenses);
    show_amount(s, 15, 56, net);
    show_amount(s, 15, 68, at(sum, 21));
    net -= at(sum, 21);
  } else {
    show_amount(s, 14, 68, at(sum, 20));
    show_amount(s, 15, 68, expenses);
  }
  show_amount(s, 16, 68, net);
  show_amount(s, 17, 51, at(sum, 25));
  show_amount(s, 17, 68, at(sum, 26));
  show_amount(s, 18, 68, at(sum, 24));
  show_amount(s, 19, 68, at(sum, 23));
  show_amount(s, 20, 68, at(sum, 29));
  show_amount(s, 21, 68, at(sum, 30));
}

const SectionScreenDef& def_d1() {
  static const SectionScreenDef def{.section = "D1", .amounts = kAmounts, .groups = groups, .derive = derive,
                                    .summary = summary, .number_col = 11, .summary_clears_row5 = false,
                                    .before_groups = before_groups};
  return def;
}

const SectionScreenDef& def_d2() {
  static const SectionScreenDef def{.section = "D2", .amounts = kAmounts, .groups = groups, .derive = derive,
                                    .summary = summary, .number_col = 11, .summary_clears_row5 = false,
                                    .before_groups = before_groups};
  return def;
}

}  // namespace

DirectYield direct_yield(std::vector<Decimal>& a, bool simplified, bool left_reduced) {
  if (a.size() < kAmounts + 1) a.resize(kAmounts + 1);
  DirectYield y;
  for (int n : {1, 2, 3, 31}) y.income += at(a, n).round(2);
  for (int n = 5; n <= 20; ++n) y.expenses += at(a, n).round(2);
  y.difference = y.income - y.expenses;
  Decimal net = y.difference;
  if (simplified) {
    Decimal provision;
    if (net > Decimal(0)) provision = std::min((net * kProvisionPercent / 100).round(2), kProvisionCap);
    if (at(a, 24) > Decimal(0)) provision = 0;
    at(a, 21) = provision;
    net -= provision;
  }
  y.net = net;
  if (left_reduced) at(a, 26) = (at(a, 25) * kBusinessIrregularReduction).round(2);
  net -= at(a, 26);
  const Decimal zero;
  if (net > zero && (at(a, 24) > zero || at(a, 29) > zero || at(a, 23) > zero)) {
    const Decimal reductions = at(a, 24) + at(a, 29) + at(a, 23);
    net = net > reductions ? net - reductions : zero;
  }
  at(a, 30) = net;
  return y;
}

const SectionScreenDef* datos_d(std::string_view stored) {
  if (stored == "D1") return &def_d1();
  if (stored == "D2") return &def_d2();
  return nullptr;
}

std::vector<ScreenLayout> datos_d_layouts() {
  return {section_layout(def_d1(), "DATOSD D1"), section_layout(def_d2(), "DATOSD D2")};
}

}  // namespace app::income
