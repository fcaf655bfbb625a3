// The screens of sections C1 and C2 as two section-screen definitions over one
// table of amount places each: withholding fields with the 19.5 % calculator on
// Insert, and the totals, expenses and net income redrawn after each field.
#include "app/income/datos_c.hpp"

#include <algorithm>
#include <string>

#include "app/data/item_codes.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/shell/calculator.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr std::string_view kWithholdingHint = " / (Insert) Cálculo 19.5% s/Ingreso"_cp850;
constexpr std::string_view kUnappliedHint = " / Retenciones no practicadas deducibles";
constexpr std::string_view kBorneHint = " / Retenciones efectivamente soportadas";
constexpr std::string_view kReducedHint = " / Capitales con reducción Disp.Trans.4"_cp850;
constexpr std::string_view kIngresos = " INGRESOS ";

// Where an amount of one of the two screens stands.
struct Place {
  int amount, row, col;
};
constexpr Place kC1Places[] = {{1, 7, 51},   {8, 7, 67},   {25, 8, 39},  {3, 8, 51},   {10, 8, 67},  {2, 9, 51},
                               {9, 9, 67},   {4, 10, 51},  {11, 10, 67}, {5, 11, 51},  {12, 11, 67}, {16, 12, 39},
                               {6, 12, 51},  {13, 12, 67}, {7, 13, 51},  {14, 13, 67}, {18, 14, 51}, {19, 14, 67},
                               {20, 15, 51}, {21, 15, 67}, {23, 18, 67}, {15, 20, 67}};
constexpr Place kC2Places[] = {{1, 7, 51},  {8, 7, 67},   {2, 8, 51},  {9, 8, 67},   {3, 9, 51},   {10, 9, 67},
                               {4, 10, 51}, {11, 10, 67}, {5, 11, 51}, {12, 11, 67}, {23, 13, 67}, {15, 16, 67}};

bool is_c1(const ItemWork& w) { return w.MAPARTADO == "C1"; }

template <std::size_t N>
const Place* find_place(const Place (&places)[N], int amount) {
  for (const Place& p : places)
    if (p.amount == amount) return &p;
  return nullptr;
}
const Place& place(const ItemWork& w, int amount) {
  return is_c1(w) ? *find_place(kC1Places, amount) : *find_place(kC2Places, amount);
}

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

// The derived values of an item, or of the totals (`expenses` = r([23])).
void show_derived(Session& s, const ItemWork& w, std::vector<Decimal>& a) {
  Decimal withheld, income;
  for (int k = 1; k <= 7; ++k) {
    withheld += at(a, k).round(2);
    income += at(a, k + 7).round(2);
  }
  const Decimal expenses = at(a, 23).round(2);
  if (is_c1(w)) {
    withheld += at(a, 18) + at(a, 20);
    income += at(a, 19) + at(a, 21);
    show_amount(s, 16, 51, withheld);
    show_amount(s, 16, 67, income);
    show_amount(s, 19, 67, income - expenses);
    show_amount(s, 21, 67, income - expenses - at(a, 15));
  } else {
    show_amount(s, 12, 51, withheld);
    show_amount(s, 12, 67, income);
    show_amount(s, 15, 67, income - expenses);
    show_amount(s, 17, 67, income - expenses - at(a, 15));
  }
}

// F_CALCUMOB, Insert on a withholding field: its income asked in a window,
// the withholding 19.5 % of it.
void withholding_calculator(Session& s, ItemWork& w, std::string_view readvar) {
  unset_key(s, con::key::kIns);
  const int k = amount_number(readvar);
  if (k >= 1 && k <= 7) {
    const Decimal before = at(w.A_ELEMENTO, k + 7);
    F_ABRECUAD(s, 5, 63, 11, 79, kIngresos);
    s.console.screen().say(10, 70, "x19.5% =");
    const bool escaped = !read_in_window(s, [&s, &w, k] {
      F_GET(s, 8, 67, con::element("A_ELEMENTO", w.A_ELEMENTO, [k] { return long{k + 7}; }),
            std::string(kAmountPicture));
    });
    F_CIERCUAD(s);
    if (escaped) {
      at(w.A_ELEMENTO, k + 7) = before;
    } else {
      show_amount(s, place(w, k).row, 67, at(w.A_ELEMENTO, k + 7));
      at(w.A_ELEMENTO, k) = (at(w.A_ELEMENTO, k + 7) * tax_year::kCapitalWithholdingRate).round(2);
    }
  }
  show_derived(s, w, w.A_ELEMENTO);
  s.console.bind(con::key::kIns, [&s, &w](const std::string& var) { withholding_calculator(s, w, var); });
}

FieldSpec<ItemWork> amount_field(ItemWork& w, int n, Hint h = hint(4)) {
  const Place& p = place(w, n);
  FieldSpec<ItemWork> f{p.row, p.col, amount(n), std::string(kAmountPicture), std::move(h)};
  return f;
}

// A withholding field with the 19.5 % calculator (`computes`: Insert computes
// it; otherwise Insert only redraws the derived values).
FieldSpec<ItemWork> withholding_field(ItemWork& w, int n, bool computes = true) {
  FieldSpec<ItemWork> f = amount_field(w, n, computes ? hint(4, std::string(kWithholdingHint)) : hint(-1));
  ItemWork* work = &w;
  f.on_enter = [work](Session& s, const ItemWork&) {
    if (s.MPASA != "-") return;
    set_key(s, '+', F_CALCULA);
    s.console.bind(con::key::kIns, [&s, work](const std::string& var) { withholding_calculator(s, *work, var); });
  };
  return f;
}

std::vector<Group<ItemWork>> groups(ItemWork& w) {
  Group<ItemWork> first;
  // With a wealth class the description is the band's.
  first.fields.push_back({5,
                          18,
                          piece(1),
                          std::string(60, '!'),
                          hint(1, "En blanco anula"),
                          {deletion_check(w)},
                          {},
                          [](const ItemWork& item, int) { return xb::rtrim(item.MCLAVE).empty(); }});
  if (is_c1(w)) {
    for (FieldSpec<ItemWork> f : {withholding_field(w, 1),
                                  amount_field(w, 8),
                                  amount_field(w, 25, hint(4, std::string(kUnappliedHint))),
                                  amount_field(w, 3, hint(4, std::string(kBorneHint))),
                                  amount_field(w, 10),
                                  withholding_field(w, 2),
                                  withholding_field(w, 9, false),
                                  withholding_field(w, 4),
                                  amount_field(w, 11),
                                  withholding_field(w, 5),
                                  amount_field(w, 12),
                                  amount_field(w, 16, hint(4, std::string(kReducedHint))),
                                  withholding_field(w, 6),
                                  amount_field(w, 13),
                                  withholding_field(w, 7),
                                  amount_field(w, 14),
                                  withholding_field(w, 18, false),
                                  amount_field(w, 19),
                                  amount_field(w, 20),
                                  amount_field(w, 21)})
      first.fields.push_back(std::move(f));
  } else {
    for (int k = 1; k <= 5; ++k) {
      first.fields.push_back(withholding_field(w, k));
      first.fields.push_back(amount_field(w, k + 7));
    }
  }
  Group<ItemWork> last{{amount_field(w, 23), amount_field(w, 15)}};
  return {first, last};
}

// The checks of the fields: the derived values again ([25] and [3] only let
// go of the calculator).
void derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  unset_key(s, con::key::kIns);
  if (left == "A_ELEMENTO[25]" || left == "A_ELEMENTO[3]") return;
  if (left.starts_with("A_TEXTOELE")) return;
  show_derived(s, w, w.A_ELEMENTO);
}

void summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  if (is_c1(w)) {
    for (const Place& p : kC1Places) show_amount(s, p.row, p.col, at(sum, p.amount));
  } else {
    for (const Place& p : kC2Places) show_amount(s, p.amount == 23 ? 14 : p.row, p.col, at(sum, p.amount));
  }
  show_derived(s, w, sum);
}

}  // namespace

const SectionScreenDef& datos_c1() {
  static const SectionScreenDef def{.section = "C1",
                                    .amounts = 25,
                                    .groups = groups,
                                    .derive = derive,
                                    .summary = summary,
                                    .wealth_band = true,
                                    .number_col = 11};
  return def;
}

const SectionScreenDef& datos_c2() {
  static const SectionScreenDef def{.section = "C2",
                                    .amounts = 25,
                                    .groups = groups,
                                    .derive = derive,
                                    .summary = summary,
                                    .wealth_band = true,
                                    .number_col = 11};
  return def;
}

void DATOSC1(Session& s, ItemWork& w) { run_section_screen(s, w, datos_c1()); }
void DATOSC2(Session& s, ItemWork& w) { run_section_screen(s, w, datos_c2()); }

ScreenLayout datos_c1_layout() { return section_layout(datos_c1(), "DATOSC1"); }
ScreenLayout datos_c2_layout() { return section_layout(datos_c2(), "DATOSC2"); }

}  // namespace app::income
