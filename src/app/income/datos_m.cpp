// The screens of sections M4 and M5: each section's summary page, and for each
// item two page definitions run one after the other (the second as the first's
// next page), with the deduction of the year and the sums worked out on them.
#include "app/income/datos_m.hpp"

#include <cstdint>
#include <string>

#include "app/data/tax_parameters.hpp"
#include "app/shell/captions.hpp"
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

// The year's figures (data/tax_parameters.hpp).
using tax_year::kFarmingInvestmentRate;
using tax_year::kFarmingInvestmentReducedRate;

constexpr int kAmountsM4 = 45;
constexpr int kAmountsM5 = 30;

// The screen-text pages of the item pages.
constexpr std::string_view kPageM4First = "M1";
constexpr std::string_view kPageM4Second = "M2";
constexpr std::string_view kPageM5First = "M6";
constexpr std::string_view kPageM5Second = "M9";


constexpr std::string_view kDeleteHint = "En blanco anula";
constexpr std::string_view kYearHint = "Ejercicio de obtención de rendimiemntos netos"_cp850;
constexpr std::string_view kRateHint = "[ ] 5.0% / [+] 2.5%->Inversión con dedución anterior"_cp850;
constexpr std::string_view kIncomeHint = ". Rendimientos netos invertidos";
constexpr std::string_view kInvestedHint = ". importe invertido con derecho a deducción"_cp850;
constexpr std::string_view kLimitedHint = ". Importe invertido 2015 límit. 25/50 o 60/90"_cp850;
constexpr std::string_view kCategoryHint =
    "[1] A.F.Inmob./[2] Resto A.F./[3] Deuda Púb. /[4] Acc.Part. /[5] Varios"_cp850;
constexpr std::string_view kElemento = "ELEMENTO:";

con::Screen& screen(Session& s) { return s.console.screen(); }

const Decimal& at(const std::vector<Decimal>& a, int n) {
  static const Decimal zero;
  const auto k = static_cast<std::size_t>(n);
  return k < a.size() ? a[k] : zero;
}

FieldSpec<ItemWork> amount_field(int n, int row, int col, std::string_view text = {}) {
  return {row, col, amount(n), std::string(kAmountPicture), hint(4, std::string(text))};
}

// A column of amounts `first`.. on consecutive rows.
void amount_column(std::vector<FieldSpec<ItemWork>>& into, int first, int last, int row, int col) {
  for (int n = first; n <= last; ++n) into.push_back(amount_field(n, row + (n - first), col));
}

std::string piece_text(const ItemWork& w, std::size_t n) {
  return n < w.A_TEXTOELE.size() ? w.A_TEXTOELE[n] : std::string();
}

// Row 5 of an item page: its caption afresh, the item's number and, on the
// pages without the description field, the description.
void item_header(Session& s, const ItemWork& w, std::string_view page, bool with_description) {
  paint_caption(s, page);
  screen(s).say(5, 1, kElemento);
  screen(s).say(5, 11, xb::transform(Decimal(w.MELEMENTO), "999"));
  if (with_description) screen(s).say(5, 18, piece_text(w, 1));
}

// ---- Section M4 -------------------------------------------------------------------------

// The deduction of the year, shown beside the invested amount.
void m4_deduction(Session& s, ItemWork& w) {
  const std::string flag = piece_text(w, 3);
  w.A_ELEMENTO[2] = investment_deduction(at(w.A_ELEMENTO, 1), flag);
  show_amount(s, 7, 67, at(w.A_ELEMENTO, 2));
}

void m4_first_sums(Session& s, const ItemWork& w) {
  show_amount(s, 13, 67, sum_to_cent(w.A_ELEMENTO, 3, 4));
  show_amount(s, 19, 67, sum_to_cent(w.A_ELEMENTO, 5, 9));
}

std::vector<Group<ItemWork>> m4_first_groups(ItemWork& w) {
  Group<ItemWork> texts{{
      {5, 16, piece(1), "@!", hint(1, std::string(kDeleteHint)), {deletion_check(w)}},
      {6, 31, piece(2), "9999", hint(1, std::string(kYearHint))},
      {6, 45, piece(3), "!", hint(1, std::string(kRateHint)), {one_of(" +")}},
      amount_field(44, 7, 24, kIncomeHint),
      amount_field(1, 7, 51, kInvestedHint),
  }};
  Group<ItemWork> limited{{amount_field(45, 9, 51, kLimitedHint), amount_field(3, 11, 67), amount_field(4, 12, 67)}};
  Group<ItemWork> last;
  amount_column(last.fields, 5, 9, 14, 67);
  return {texts, limited, last};
}

// The deduction follows the invested amount and the rate flag; the sums follow
// every amount. Shown only (no field left): the stored deduction and the sums.
void m4_first_derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  if (left.empty()) {
    show_amount(s, 7, 67, at(w.A_ELEMENTO, 2));
    m4_first_sums(s, w);
    return;
  }
  if (left == "A_TEXTOELE[3]" || left == "A_ELEMENTO[1]") m4_deduction(s, w);
  const int n = amount_number(left);
  if (n >= 3 && n <= 9) m4_first_sums(s, w);
}

std::vector<Group<ItemWork>> m4_second_groups(ItemWork&) {
  Group<ItemWork> first, second, third;
  amount_column(first.fields, 10, 20, 8, 14);
  amount_column(second.fields, 21, 31, 8, 40);
  amount_column(third.fields, 32, 40, 8, 67);
  return {first, second, third};
}

void m4_second_derive(Session& s, ItemWork& w, std::string_view) {
  unset_key(s, '+');
  const Decimal page = sum_to_cent(w.A_ELEMENTO, 10, 40);
  show_amount(s, 19, 67, page);
  show_amount(s, 20, 67, page + sum_to_cent(w.A_ELEMENTO, 5, 9));
}

void m4_summary(Session& s, ItemWork& w) {
  const M4Totals t = m4_totals(w.A_SUM);
  show_amount(s, 7, 67, t.deduction);
  show_amount(s, 9, 67, t.balances_3_4);
  show_amount(s, 10, 67, t.balances_5_44);
  show_amount(s, 11, 67, t.balances_3_44);
}

const SectionScreenDef& def_m4_second() {
  static const SectionScreenDef def{.section = "M4",
                                    .amounts = kAmountsM4,
                                    .groups = m4_second_groups,
                                    .derive = m4_second_derive,
                                    .summary = m4_summary,
                                    .number_col = 11,
                                    .before_groups = [](Session& s, ItemWork& w) {
                                      item_header(s, w, kPageM4Second, true);
                                    }};
  return def;
}

const SectionScreenDef& def_m4() {
  static const SectionScreenDef def{.section = "M4",
                                    .amounts = kAmountsM4,
                                    .groups = m4_first_groups,
                                    .derive = m4_first_derive,
                                    .summary = m4_summary,
                                    .number_col = 11,
                                    .before_groups = [](Session& s, ItemWork& w) {
                                      item_header(s, w, kPageM4First, false);
                                    },
                                    .next_page = def_m4_second};
  return def;
}

// ---- Section M5 -------------------------------------------------------------------------

void m5_first_derive(Session& s, ItemWork& w, std::string_view) {
  unset_key(s, '+');
  show_amount(s, 10, 67, sum_to_cent(w.A_ELEMENTO, 1, 2));
  show_amount(s, 17, 67, sum_to_cent(w.A_ELEMENTO, 3, 7));
  show_amount(s, 18, 67, sum_to_cent(w.A_ELEMENTO, 1, 7));
}

std::vector<Group<ItemWork>> m5_first_groups(ItemWork& w) {
  Group<ItemWork> texts{{{5, 18, piece(1), "@!", hint(1, std::string(kDeleteHint)), {deletion_check(w)}}}};
  Group<ItemWork> pair{{amount_field(1, 8, 67), amount_field(2, 9, 67)}};
  Group<ItemWork> last;
  amount_column(last.fields, 3, 7, 12, 67);
  return {texts, pair, last};
}

// The four pairs and what remains of each (the first less the second).
void m5_second_derive(Session& s, ItemWork& w, std::string_view) {
  unset_key(s, '+');
  for (int k = 0; k < 4; ++k)
    show_amount(s, 9 + k, 67, at(w.A_ELEMENTO, 20 + k).round(2) - at(w.A_ELEMENTO, 25 + k).round(2));
}

std::vector<Group<ItemWork>> m5_second_groups(ItemWork&) {
  Group<ItemWork> last{{
      amount_field(19, 8, 37),
      amount_field(24, 8, 49),
      {8, 63, piece(2), "#", hint(1, std::string(kCategoryHint)), {one_of(" 12345")}},
  }};
  for (int k = 0; k < 4; ++k) {
    last.fields.push_back(amount_field(20 + k, 9 + k, 37));
    last.fields.push_back(amount_field(25 + k, 9 + k, 49));
  }
  last.fields.push_back(amount_field(29, 13, 49));
  return {last};
}

void m5_summary(Session& s, ItemWork& w) {
  show_amount(s, 7, 67, sum_to_cent(w.A_SUM, 1, 2));
  show_amount(s, 8, 67, sum_to_cent(w.A_SUM, 3, 7));
  show_amount(s, 9, 67, sum_to_cent(w.A_SUM, 1, 7));
}

const SectionScreenDef& def_m5_second() {
  static const SectionScreenDef def{.section = "M5",
                                    .amounts = kAmountsM5,
                                    .groups = m5_second_groups,
                                    .derive = m5_second_derive,
                                    .summary = m5_summary,
                                    .number_col = 11,
                                    .before_groups = [](Session& s, ItemWork& w) {
                                      item_header(s, w, kPageM5Second, true);
                                    }};
  return def;
}

const SectionScreenDef& def_m5() {
  static const SectionScreenDef def{.section = "M5",
                                    .amounts = kAmountsM5,
                                    .groups = m5_first_groups,
                                    .derive = m5_first_derive,
                                    .summary = m5_summary,
                                    .number_col = 11,
                                    .before_groups = [](Session& s, ItemWork& w) {
                                      item_header(s, w, kPageM5First, false);
                                    },
                                    .next_page = def_m5_second};
  return def;
}

// ---- Layouts ----------------------------------------------------------------------------

// Where the screen writes amounts of its own (totals, the deduction) and the
// description on the pages that only show it.
void add_shown(ScreenLayout& l, std::initializer_list<std::pair<int, int>> amounts) {
  for (const auto& [row, col] : amounts)
    l.fields.push_back({row, col, static_cast<int>(kAmountPicture.size()),
                        "shown " + std::to_string(row) + "," + std::to_string(col)});
}

ScreenLayout item_page(const SectionScreenDef& def, std::string name, std::string_view page) {
  ScreenLayout l = section_layout(def, std::move(name));
  l.caption_key = std::string(page);
  l.fields.push_back({5, 11, 3, "item number"});
  return l;
}

}  // namespace

Decimal investment_deduction(const Decimal& invested, std::string_view rate_flag) {
  return (invested * (rate_flag == "+" ? kFarmingInvestmentReducedRate : kFarmingInvestmentRate)).round(2);
}

Decimal sum_to_cent(const std::vector<Decimal>& a, int from, int to) {
  Decimal sum;
  for (int n = from; n <= to; ++n) sum += at(a, n).round(2);
  return sum;
}

M4Totals m4_totals(const std::vector<Decimal>& sums) {
  return {at(sums, 2).round(2), sum_to_cent(sums, 3, 4), sum_to_cent(sums, 5, 44), sum_to_cent(sums, 3, 44)};
}

const SectionScreenDef* datos_m(std::string_view stored) {
  if (stored == "M4") return &def_m4();
  if (stored == "M5") return &def_m5();
  return nullptr;
}

std::vector<ScreenLayout> datos_m_layouts() {
  ScreenLayout m4_first = item_page(def_m4(), "DATOSM4 1", kPageM4First);
  add_shown(m4_first, {{7, 67}, {13, 67}, {19, 67}});
  ScreenLayout m4_second = item_page(def_m4_second(), "DATOSM4 2", kPageM4Second);
  m4_second.fields.push_back({5, 18, 12, "description"});
  add_shown(m4_second, {{19, 67}, {20, 67}});
  ScreenLayout m4_section = caption_page("DATOSM4", "M4", 0);
  m4_section.fields.push_back({5, 11, 17, "title"});
  add_shown(m4_section, {{7, 67}, {9, 67}, {10, 67}, {11, 67}});

  ScreenLayout m5_first = item_page(def_m5(), "DATOSM5 1", kPageM5First);
  add_shown(m5_first, {{10, 67}, {17, 67}, {18, 67}});
  ScreenLayout m5_second = item_page(def_m5_second(), "DATOSM5 2", kPageM5Second);
  m5_second.fields.push_back({5, 18, 54, "description"});
  add_shown(m5_second, {{9, 67}, {10, 67}, {11, 67}, {12, 67}});
  ScreenLayout m5_section = caption_page("DATOSM5", "M5", 0);
  m5_section.fields.push_back({5, 11, 17, "title"});
  add_shown(m5_section, {{7, 67}, {8, 67}, {9, 67}});
  return {m4_first, m4_second, m4_section, m5_first, m5_second, m5_section};
}

}  // namespace app::income
