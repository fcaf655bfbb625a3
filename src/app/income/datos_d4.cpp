// Section D4's screen: the activity's row found in the rate table by its
// epigraph before the amounts are asked (an unknown epigraph ends the edit),
// one field row per module the row lists, and the module yield through the
// indices and allowances worked out by a pure function after every field.
#include "app/income/datos_d4.hpp"

#include <string>

#include "app/data/rate_table.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr int kAmounts = 31;
constexpr int kModuleRows = 7;  // rows 7 to 13
constexpr int kFirstModuleRow = 7;


constexpr std::string_view kUnitsPicture = "99999.99";
constexpr std::string_view kModulePicture = "99,999.99";
constexpr std::string_view kTotalPicture = "999,999.99";
constexpr std::string_view kIndexPicture = "9.99";

constexpr std::string_view kActivityHint = "Actividad. En blanco anula";
constexpr std::string_view kEpigraphHint = "Epígrafe I.A.E. (---. Mejillón en batea)"_cp850;
constexpr std::string_view kCashHint = "[+] Criterio de imputación cobros y pagos"_cp850;
constexpr std::string_view kInstalmentsHint = ". Pagos Fraccionados";
constexpr std::string_view kSpecialHint = ". Indice Especial";
constexpr std::string_view kSmallSizeHint = ". Indice Pequeña Dimensión"_cp850;
constexpr std::string_view kSeasonHint = ". Indice Temporada";
constexpr std::string_view kNewActivityHint = ". Indice Nueva Actividad, Válido : 1/0.80/0.90/0.60/0.70"_cp850;
constexpr std::string_view kWrongEpigraph =
    "¡ Epigrafe del I.A.E. Incorrecto ! Pulse una tecla para continuar."_cp850;

con::Screen& screen(Session& s) { return s.console.screen(); }

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

bool is_new_activity_index(const Decimal& v) {
  return v == 1 || v == "0.80"_dec || v == "0.90"_dec || v == "0.60"_dec || v == "0.70"_dec;
}

void say_number(Session& s, int row, int col, const Decimal& v, std::string_view picture) {
  screen(s).say(row, col, xb::transform(v, picture));
}

// ---- The fields ----------------------------------------------------------------------

FieldSpec<ItemWork> amount_field(int n, int row, int col, std::string_view picture, std::string_view text = {},
                                 std::vector<Rule<ItemWork>> rules = {}) {
  return {row, col, amount(n), std::string(picture), hint(4, std::string(text)), std::move(rules)};
}

// Units and yield of module j stand only while the activity has that module.
std::vector<FieldSpec<ItemWork>> module_fields() {
  std::vector<FieldSpec<ItemWork>> fields;
  for (int j = 1; j <= kModuleRows; ++j) {
    const auto present = [j](const ItemWork& w, int) { return j <= w.M_LARGO; };
    const int row = kFirstModuleRow - 1 + j;
    fields.push_back({row, 27, amount(j), std::string(kUnitsPicture), hint(4), {}, {}, present});
    fields.push_back({row, 36, amount(10 + j), std::string(kModulePicture), hint(4), {}, {}, present});
  }
  return fields;
}

std::vector<Group<ItemWork>> groups(ItemWork& w) {
  Group<ItemWork> texts{{
      {5, 15, piece(1), "@!", hint(1, std::string(kActivityHint)), {deletion_check(w)}},
      {5, 43, piece(2), "###.##", hint(1, std::string(kEpigraphHint))},
      {5, 50, piece(6), "#", hint(1, std::string(kCashHint)), {one_of(" +")}},
  }};
  Group<ItemWork> instalments{{amount_field(28, 6, 6, kTotalPicture, kInstalmentsHint)}};
  Group<ItemWork> modules{module_fields()};
  Group<ItemWork> allowances{{amount_field(19, 15, 35, kTotalPicture), amount_field(20, 16, 35, kTotalPicture)}};
  Group<ItemWork> indices{{
      amount_field(18, 18, 6, kIndexPicture, kSpecialHint),
      amount_field(8, 18, 17, kIndexPicture, kSmallSizeHint),
      amount_field(9, 18, 28, kIndexPicture, kSeasonHint),
      amount_field(10, 19, 28, kIndexPicture, kNewActivityHint,
                   {number_in({{1, 1}, {"0.80"_dec, "0.80"_dec}, {"0.90"_dec, "0.90"_dec},
                               {"0.60"_dec, "0.60"_dec}, {"0.70"_dec, "0.70"_dec}})}),
      amount_field(22, 20, 35, kTotalPicture),
  }};
  Group<ItemWork> last{{
      amount_field(31, 10, 68, kAmountPicture),
      amount_field(23, 11, 68, kAmountPicture),
      amount_field(27, 12, 68, kAmountPicture),
      amount_field(25, 16, 51, kAmountPicture),
      amount_field(26, 16, 68, kAmountPicture),
      amount_field(24, 17, 68, kAmountPicture),
      amount_field(29, 21, 68, kAmountPicture),
  }};
  return {texts, instalments, modules, allowances, indices, last};
}

// ---- The recomputation ------------------------------------------------------------------

// F_EMPRS1: the check of every amount field (and the totals shown once the
// modules are drawn, `left` ""). The row-5 texts have checks of their own.
void derive(Session& s, ItemWork& w, std::string_view left) {
  if (left.starts_with("A_TEXTOELE")) return;
  unset_key(s, '+');
  unset_key(s, '.');
  const int n = amount_number(left);
  std::vector<Decimal>& a = w.A_ELEMENTO;
  const ModuleYield y = module_yield(a, w.A_BASE, n);
  if (n < 21) {
    if (n >= 1 && n <= kModuleRows) say_number(s, kFirstModuleRow - 1 + n, 36, at(a, 10 + n), kModulePicture);
    say_number(s, 14, 35, y.module_total, kTotalPicture);
    say_number(s, 17, 35, y.reduced, kTotalPicture);
  }
  if (y.recomputed) {
    screen(s).say(19, 17, y.excess ? "1.30" : "    ");
    if (y.new_activity_reset) say_number(s, 19, 28, at(a, 10), kIndexPicture);
    say_number(s, 20, 35, at(a, 22), kTotalPicture);
  }
  if (n < 23) {
    show_amount(s, 8, 68, at(a, 22));
    show_amount(s, 9, 68, at(a, 21));
  }
  show_amount(s, 13, 68, y.activity_net);
  if (n == 25) show_amount(s, 16, 68, at(a, 26));
  show_amount(s, 18, 68, at(a, 30));
}

// ---- The activity's modules -------------------------------------------------------------

// The refusal of an epigraph the rate table does not list: the warning twice,
// the message, a key.
void wrong_epigraph(Session& s) {
  ring_bell(s);
  ring_bell(s);
  clear_message_line(s);
  screen(s).say(23, 4, kWrongEpigraph);
  s.console.wait_key();
}

// F_EMPRS up to its reads: the activity's row found by the epigraph, its
// modules drawn and kept in A_BASE, the amounts of modules it lacks cleared,
// the indices taken, the totals shown.
AfterGroup find_modules(Session& s, ItemWork& w) {
  const std::string epigraph = w.A_TEXTOELE.size() > 2 ? w.A_TEXTOELE[2] : std::string();
  if (activity_key(epigraph).empty()) return AfterGroup::kToSave;
  xb::WorkArea& table = s.areas.area(kAreaTabla);
  if (!find_activity_of(table, epigraph)) {
    wrong_epigraph(s);
    // A stored item on an epigraph the table lacks still reaches its
    // confirmation when shown, so that it can be revised or deleted; an edit
    // is not saved.
    return s.MPASA == "+" ? AfterGroup::kToSave : AfterGroup::kAbandon;
  }
  const ActivityRates rates = activity_rates(table);
  w.A_BASE.assign(1, rates.excess);
  int row = kFirstModuleRow;
  for (const ActivityModule& m : rates.modules) {
    if (row >= kFirstModuleRow + kModuleRows) break;
    screen(s).say(row, 1, xb::padr(m.name, 15).substr(0, 15));
    say_number(s, row, 17, m.yield_per_unit, kModulePicture);
    screen(s).say(row, 26, "x");
    w.A_BASE.push_back(m.yield_per_unit);
    ++row;
  }
  if (row < kFirstModuleRow + kModuleRows) screen(s).clear_area(row, 1, kFirstModuleRow + kModuleRows - 1, 44);
  say_number(s, 19, 6, rates.excess, kModulePicture);
  w.M_LARGO = static_cast<long>(w.A_BASE.size()) - 1;
  std::vector<Decimal>& a = w.A_ELEMENTO;
  for (long j = w.M_LARGO + 1; j <= kModuleRows; ++j) {
    at(a, static_cast<int>(j)) = 0;
    at(a, static_cast<int>(j) + 10) = 0;
  }
  module_indices(a);
  derive(s, w, "");
  return AfterGroup::kGoOn;
}

// ---- The item's frame -------------------------------------------------------------------

void special_index(std::vector<Decimal>& a) {
  if (at(a, 18) <= 0 || at(a, 18) > 1) at(a, 18) = 1;
}

// Each time the item is shown: its modules not known yet, the header row
// afresh, the special index of the loaded (or new) item taken.
void before_groups(Session& s, ItemWork& w) {
  w.A_BASE.clear();
  w.M_LARGO = 0;
  if (w.MELIMINA == "-") special_index(w.A_ELEMENTO);
  show_item_row(s, w, 78);
}

AfterGroup after_group(Session& s, ItemWork& w, std::size_t g) {
  return g == 0 ? find_modules(s, w) : AfterGroup::kGoOn;
}

void summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  say_number(s, 6, 6, at(sum, 28), kTotalPicture);
  Decimal modules;
  for (int j = 1; j <= kModuleRows; ++j) {
    show_amount(s, kFirstModuleRow - 1 + j, 34, at(sum, 10 + j));
    modules += at(sum, 10 + j);
  }
  say_number(s, 14, 35, modules, kTotalPicture);
  say_number(s, 15, 35, at(sum, 19), kTotalPicture);
  say_number(s, 16, 35, at(sum, 20), kTotalPicture);
  say_number(s, 17, 35, modules - at(sum, 19) - at(sum, 20), kTotalPicture);
  say_number(s, 20, 35, at(sum, 22), kTotalPicture);
  show_amount(s, 8, 68, at(sum, 22));
  show_amount(s, 9, 68, at(sum, 21));
  show_amount(s, 10, 68, at(sum, 31));
  show_amount(s, 11, 68, at(sum, 23));
  show_amount(s, 12, 68, at(sum, 27));
  show_amount(s, 13, 68, at(sum, 22) - (at(sum, 21) + at(sum, 31) + at(sum, 23)) + at(sum, 27));
  show_amount(s, 16, 51, at(sum, 25));
  show_amount(s, 16, 68, at(sum, 26));
  show_amount(s, 17, 68, at(sum, 24));
  show_amount(s, 18, 68, at(sum, 30));
  show_amount(s, 21, 68, at(sum, 29));
}

const SectionScreenDef& def_d4() {
  static const SectionScreenDef def{.section = "D4",
                                    .amounts = kAmounts,
                                    .groups = groups,
                                    .derive = derive,
                                    .summary = summary,
                                    .number_col = 11,
                                    .summary_clears_row5 = false,
                                    .before_groups = before_groups,
                                    .after_group = after_group};
  return def;
}

}  // namespace

void module_indices(std::vector<Decimal>& a) {
  special_index(a);
  if (at(a, 8).is_zero()) at(a, 8) = 1;
  if (at(a, 9).is_zero()) at(a, 9) = 1;
  if (!is_new_activity_index(at(a, 10))) at(a, 10) = 1;
}

ModuleYield module_yield(std::vector<Decimal>& a, const std::vector<Decimal>& base, int left) {
  ModuleYield y;
  const Decimal excess = base.empty() ? Decimal() : base.front();
  if (left < 21) {
    if (left >= 1 && left <= kModuleRows) {
      const auto k = static_cast<std::size_t>(left);
      const Decimal per_unit = k < base.size() ? base[k] : Decimal();
      at(a, 10 + left) = (per_unit * at(a, left)).round(2);
    }
    for (int j = 11; j <= 17; ++j) y.module_total += at(a, j).round(2);
    y.reduced = y.module_total - at(a, 19) - at(a, 20);
    if (left > 0) {
      y.recomputed = true;
      Decimal net = (y.reduced * at(a, 18) * at(a, 8) * at(a, 9)).round(2);
      // An activity without an excess corrector (autotaxis) carries 0 as its amount.
      if (!excess.is_zero() && net > excess && at(a, 8) == 1) {
        y.excess = true;
        net += ((net - excess) * tax_year::kModulesExcessRate).round(2);
      }
      if (at(a, 9) != 1 && at(a, 10) != 1) {
        at(a, 10) = 1;
        y.new_activity_reset = true;
      }
      at(a, 22) = (net * at(a, 10)).round(2);
    }
  }
  if (left < 23) at(a, 21) = at(a, 22) > 0 ? (at(a, 22) * tax_year::kModulesGeneralReduction).round(2) : Decimal();
  y.activity_net = at(a, 22) - at(a, 21) - at(a, 31) - at(a, 23) + at(a, 27);
  if (left == 25) at(a, 26) = (at(a, 25) * tax_year::kBusinessIrregularReduction).round(2);
  Decimal net = y.activity_net - at(a, 26);
  if (net > 0) net = net > at(a, 24) ? net - at(a, 24) : Decimal();
  at(a, 30) = net;
  return y;
}

const SectionScreenDef* datos_d4(std::string_view stored) { return stored == "D4" ? &def_d4() : nullptr; }

std::vector<ScreenLayout> datos_d4_layouts() {
  ScreenLayout l = section_layout(def_d4(), "DATOSD4");
  // The module rows as an activity with every module gives them.
  ItemWork w;
  w.A_ELEMENTO.assign(kAmounts + 1, Decimal());
  w.M_LARGO = kModuleRows;
  add_places(l.fields, layout(Group<ItemWork>{module_fields()}, w));
  l.prompts.push_back({kPromptCol, std::string(kWrongEpigraph), "wrong epigraph"});
  return {l};
}

}  // namespace app::income
