// Section D5's screen: the activity's flags read first, then each product
// line's coefficient taken from the rate table (or the item's modified one),
// and the line yields, correcting indices and reductions worked out by pure
// functions after every field.
#include "app/income/datos_d5.hpp"

#include <charconv>
#include <string>

#include "app/data/item_codes.hpp"
#include "app/data/product_lines.hpp"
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

constexpr std::string_view kIncomePicture = "999,999.99";  // income and yield of a product line
constexpr std::string_view kIndexPicture = "9.99";         // coefficients and indices
constexpr std::string_view kPercentPicture = "99";

constexpr Decimal kYoungFarmerPercent = 25;

// The product lines on the screen: line n on row 6 + n.
constexpr int kFirstLineRow = 7;
constexpr int kLabelCol = 1;
constexpr int kIncomeCol = 15;
constexpr int kIncomeTotalCol = 14;  // the summary's totals stand one column left of the fields
constexpr int kCoefficientCol = 26;
constexpr int kYieldCol = 30;

// The groups as the screen declares them: the text fields of row 5 in three
// (the extraordinary reduction and its coefficient depend on the fields
// before them), then the amounts and indices.
constexpr std::size_t kLastTextGroup = 2;

constexpr std::string_view kActivityHint = "Actividad. En blanco anula";
constexpr std::string_view kCashBasisHint = "[+] Criterio de imputación cobros y pagos"_cp850;
constexpr std::string_view kClassHint = "Clase Actividad : 1/2/3/4/5/6/7/8/9";
constexpr std::string_view kTransformHint = "[+] Transformación productos"_cp850;
constexpr std::string_view kExtraordinaryHint = "[+] Reducción de coeficientes por causas extraordinarias"_cp850;
constexpr std::string_view kModifiedHint = "Coeficiente modificado";
constexpr std::string_view kWithholdingHint = ". Retenciones";
constexpr std::string_view kInstalmentHint = ". Pagos Fracc";
constexpr std::string_view kIncomeHint = ". Ingresos";
constexpr std::string_view kPercentHint = ". Reducción Ley 19/95. Válido : 0 ó 25"_cp850;

constexpr std::string_view kHiredMeansHint = "Medios Ajenos. Válido : 1/0.75"_cp850;
constexpr std::string_view kStaffHint = "Personal Asalariado. Válido : 1/0.90/0.85/0.80/0.75"_cp850;
constexpr std::string_view kLeasedHint = "Tierras arrendadas. Válido : 1/0.90"_cp850;
constexpr std::string_view kFeedHint = "Piensos Adquiridos más 50%. Válido : 1/0.95/0.75"_cp850;
constexpr std::string_view kOrganicHint = "Agri.Ecológica/Regadio Eléctric. Válido : 1/0.95/0.80"_cp850;
constexpr std::string_view kReducedHint = "Rend.Minorado<=9.447,91. Válido : 1/0.90"_cp850;
constexpr std::string_view kForestryHint = "Determ.Activ.Forestales. Válido : 1/0.80"_cp850;

// A correcting index on row 12: its text piece, column, accepted texts (four
// characters each) and hint.
struct IndexField {
  int piece, col;
  std::string_view accepted, hint;
};
constexpr IndexField kIndexFields[] = {
    {5, 45, "1.000.75", kHiredMeansHint},   {6, 50, "1.000.900.850.800.75", kStaffHint},
    {7, 55, "1.000.90", kLeasedHint},       {8, 60, "1.000.950.75", kFeedHint},
    {12, 65, "1.000.950.80", kOrganicHint}, {9, 70, "1.000.90", kReducedHint},
    {13, 75, "1.000.80", kForestryHint},
};

// Where an amount with a field stands.
struct Place {
  int amount, row, col;
};

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }
Decimal at(const std::vector<Decimal>& a, int n) {
  return n >= 0 && static_cast<std::size_t>(n) < a.size() ? a[static_cast<std::size_t>(n)] : Decimal();
}

std::string piece_of(const ItemWork& w, int n) {
  return static_cast<std::size_t>(n) < w.A_TEXTOELE.size() ? w.A_TEXTOELE[static_cast<std::size_t>(n)] : std::string();
}
bool blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }
bool transforms(const ItemWork& w) { return piece_of(w, 3) == "+"; }
bool extraordinary(const ItemWork& w) { return blank(piece_of(w, 3)) && piece_of(w, 4) == "+"; }

con::Screen& screen(Session& s) { return s.console.screen(); }

Decimal income_total(const std::vector<Decimal>& a) {
  Decimal sum;
  for (int line = 1; line <= kProductLinesShown; ++line) sum += at(a, line);
  return sum;
}

// ---- Fields ------------------------------------------------------------------------------

FieldSpec<ItemWork> amount_field(int n, int row, int col, std::string_view text = {},
                                 std::string_view picture = kAmountPicture, std::vector<Rule<ItemWork>> rules = {}) {
  return {row, col, amount(n), std::string(picture), hint(4, std::string(text)), std::move(rules)};
}

// The class of activity: its first character 1 to 9 (the bell otherwise).
FieldRule class_check(ItemWork& w) {
  return checked_by([&w](Session& s) { return F_MENU(s, piece_of(w, 2).substr(0, 1), "123456789"); });
}

std::vector<Group<ItemWork>> groups(ItemWork& w) {
  using F = FieldSpec<ItemWork>;
  Group<ItemWork> texts{{
      F{5, 15, piece(1), "@!", hint(1, std::string(kActivityHint)), {deletion_check(w)}},
      F{5, 34, piece(11), "#", hint(1, std::string(kCashBasisHint)), {one_of(" +")}},
      F{5, 36, piece(2), "9", hint(1, std::string(kClassHint)), {class_check(w)}},
      F{5, 38, piece(3), "#", hint(1, std::string(kTransformHint)), {one_of(" +")}},
  }};
  Group<ItemWork> reduction{{
      F{5, 40, piece(4), "#", hint(1, std::string(kExtraordinaryHint)), {one_of(" +")}, {},
        [](const ItemWork& item, int) { return blank(piece_of(item, 3)); }},
  }};
  Group<ItemWork> modified{{
      F{5, 42, piece(10), std::string(kIndexPicture), hint(1, std::string(kModifiedHint)), {}, {},
        [](const ItemWork& item, int) { return extraordinary(item); }},
  }};
  Group<ItemWork> payments{{amount_field(27, 5, 52, kWithholdingHint), amount_field(28, 5, 68, kInstalmentHint)}};
  Group<ItemWork> incomes;
  for (int line = 1; line <= kProductLinesShown; ++line)
    incomes.fields.push_back(amount_field(line, kFirstLineRow + line - 1, kIncomeCol, kIncomeHint, kIncomePicture));
  Group<ItemWork> yield{{amount_field(18, 7, 68), amount_field(24, 8, 68), amount_field(19, 9, 68)}};
  Group<ItemWork> indices;
  for (const IndexField& f : kIndexFields)
    indices.fields.push_back(F{12, f.col, piece(f.piece), std::string(kIndexPicture), hint(1, std::string(f.hint)),
                               {one_of(std::string(f.accepted))}});
  Group<ItemWork> reductions{{
      amount_field(20, 13, 68),
      amount_field(23, 15, 63, kPercentHint, kPercentPicture, {number_in({{0, 0}, {kYoungFarmerPercent, kYoungFarmerPercent}})}),
      amount_field(29, 15, 68),
      amount_field(22, 16, 68),
      amount_field(25, 19, 48),
      amount_field(26, 19, 68),
      amount_field(16, 20, 68),
  }};
  return {texts, reduction, modified, payments, incomes, yield, indices, reductions};
}

// ---- Screen steps ----------------------------------------------------------------------

// The labels of the product lines.
void show_labels(Session& s) {
  for (int line = 1; line <= kProductLinesShown; ++line)
    screen(s).say(kFirstLineRow + line - 1, kLabelCol, product_line_label(line));
}

// F_EMPRD51: the figures that follow from the field named `left`.
void derive(Session& s, ItemWork& w, std::string_view left_name) {
  const LeftField left = left_field(left_name);
  if (left.kind == LeftField::Kind::kOtherText) return;
  unset_key(s, '+');
  for (const YieldShown& f : recompute_yield(w.A_ELEMENTO, w.A_COEF, index_product(w.A_TEXTOELE), left))
    screen(s).say(f.row, f.col, xb::transform(f.value, f.picture));
}

// Each time the item is (re)edited: no coefficients yet, the young-farmer
// percent as it may stand, row 5 cleared up to the amounts with the item's
// number.
void before_groups(Session& s, ItemWork& w) {
  w.A_COEF.assign(static_cast<std::size_t>(kProductLines) + 1, Decimal());
  at(w.A_ELEMENTO, 23) = stored_reduction_percent(at(w.A_ELEMENTO, 23));
  show_item_row(s, w, 46);
}

// F_EMPRD5 once the flags are known: the lines' coefficients from the rate
// table (or the modified coefficient), shown with the labels; the indices
// stored blank taken as 1; the general percent; in an edit pass the figures
// computed once before the amounts are asked.
AfterGroup after_group(Session& s, ItemWork& w, std::size_t g) {
  if (g != kLastTextGroup) return AfterGroup::kGoOn;
  const int caller = s.areas.selected();
  s.areas.select(kAreaTabla);
  const auto coefficients = product_line_coefficients(s.areas.current(), transforms(w), extraordinary(w),
                                                      xb::val(piece_of(w, 10)));
  s.areas.select(caller);
  w.A_COEF.assign(1, Decimal());
  w.A_COEF.insert(w.A_COEF.end(), coefficients.begin(), coefficients.end());
  show_labels(s);
  for (int line = 1; line <= kProductLinesShown; ++line)
    screen(s).say(kFirstLineRow + line - 1, kCoefficientCol, xb::transform(at(w.A_COEF, line), kIndexPicture));
  default_indices(w.A_TEXTOELE);
  screen(s).say(14, 64, "5");
  if (s.MPASA != "+" && w.MELIMINA == "-") derive(s, w, "");
  return AfterGroup::kGoOn;
}

void summary(Session& s, ItemWork& w) {
  w.A_COEF.assign(static_cast<std::size_t>(kProductLines) + 1, Decimal());
  const std::vector<Decimal>& sum = w.A_SUM;
  show_labels(s);
  for (int line = 1; line <= kProductLinesShown; ++line)
    screen(s).say(kFirstLineRow + line - 1, kIncomeTotalCol, xb::transform(at(sum, line), kIncomePicture));
  show_amount(s, 7, 52, income_total(sum));
  constexpr Place kTotals[] = {{27, 5, 52}, {28, 5, 68}, {18, 7, 68},  {24, 8, 68},  {19, 9, 68},  {20, 13, 68},
                               {17, 14, 68}, {29, 15, 68}, {22, 16, 68}, {25, 19, 47}, {26, 19, 68}, {16, 20, 68},
                               {30, 21, 68}};
  for (const Place& p : kTotals) show_amount(s, p.row, p.col, at(sum, p.amount));
  show_amount(s, 10, 68, at(sum, 18) - at(sum, 21) - at(sum, 24) - at(sum, 19));
  show_amount(s, 17, 68, at(sum, 30) + at(sum, 26) + at(sum, 16));
}

const SectionScreenDef& definition() {
  static const SectionScreenDef def{.section = "D5",
                                    .amounts = 31,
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

// ---- The arithmetic ------------------------------------------------------------------------

LeftField left_field(std::string_view readvar) {
  const std::size_t open = readvar.find('[');
  if (open == std::string_view::npos) return {};
  int n = 0;
  const std::string_view digits = readvar.substr(open + 1);
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  const std::string_view name = readvar.substr(0, open);
  if (name == "A_ELEMENTO") return {LeftField::Kind::kValue, n};
  if (name == "A_TEXTOELE") {
    for (int index : kIndexPieces)
      if (index == n) return {LeftField::Kind::kIndex, n};
    return {LeftField::Kind::kOtherText, n};
  }
  return {};
}

void default_indices(std::vector<std::string>& pieces) {
  for (int n : kIndexPieces) {
    const auto k = static_cast<std::size_t>(n);
    if (k < pieces.size() && xb::val(pieces[k]).is_zero()) pieces[k] = "1.00";
  }
}

Decimal index_product(const std::vector<std::string>& pieces) {
  Decimal product = 1;
  for (int n : kIndexPieces) {
    const auto k = static_cast<std::size_t>(n);
    if (k < pieces.size()) product *= xb::val(pieces[k]);
  }
  return product;
}

Decimal line_yield(const Decimal& income, const Decimal& coefficient) { return (income * coefficient).round(2); }

Decimal general_reduction(const Decimal& after_indices) {
  return after_indices > 0 ? (after_indices * tax_year::kModulesGeneralReduction).round(2) : Decimal();
}

Decimal stored_reduction_percent(const Decimal& percent) {
  return percent == 0 || percent == kYoungFarmerPercent ? percent : Decimal();
}

std::vector<YieldShown> recompute_yield(std::vector<Decimal>& a, const std::vector<Decimal>& coefficients,
                                        const Decimal& indices, LeftField left) {
  if (a.size() < 32) a.resize(32);
  const int n = left.kind == LeftField::Kind::kNone ? 0 : left.number;
  const bool value = left.kind == LeftField::Kind::kValue;
  std::vector<YieldShown> shown;
  const auto yield_of = [&a, &coefficients](int line) { return line_yield(at(a, line), at(coefficients, line)); };
  const auto show = [&shown](int row, int col, std::string_view picture, const Decimal& v) {
    shown.push_back({row, col, picture, v});
  };

  if (n == 0) {
    for (int line = 1; line <= kProductLinesShown; ++line)
      show(kFirstLineRow + line - 1, kYieldCol, kIncomePicture, yield_of(line));
    show(7, 52, kAmountPicture, income_total(a));
    at(a, 17) = general_reduction(at(a, 20));
    show(14, 68, kAmountPicture, at(a, 17));
  }
  if (value && n >= 1 && n <= 16) {
    if (n <= kProductLinesShown) show(kFirstLineRow + n - 1, kYieldCol, kIncomePicture, yield_of(n));
    show(7, 52, kAmountPicture, income_total(a));
    Decimal before_indices;
    for (int line = 1; line <= kProductLinesShown; ++line) before_indices += yield_of(line);
    at(a, 18) = before_indices;
    show(7, 68, kAmountPicture, at(a, 18));
  }
  if (n < 20 || n == 21 || n == 24) {
    const Decimal reduced = at(a, 18) - at(a, 21) - at(a, 24) - at(a, 19);
    show(10, 68, kAmountPicture, reduced);
    if (n > 0) {
      at(a, 20) = (reduced * indices).round(2);
      show(13, 68, kAmountPicture, at(a, 20));
      at(a, 17) = general_reduction(at(a, 20));
      show(14, 68, kAmountPicture, at(a, 17));
    }
  }
  Decimal net = at(a, 20) - at(a, 17);
  if (n > 0 && n < 25 && n != 22) {
    at(a, 29) = (net * at(a, 23) / 100).round(2);
    show(15, 68, kAmountPicture, at(a, 29));
  }
  net = net - at(a, 29) - at(a, 22);
  show(17, 68, kAmountPicture, net);
  if (n == 25) {
    at(a, 26) = (at(a, 25) * tax_year::kBusinessIrregularReduction).round(2);
    show(19, 68, kAmountPicture, at(a, 26));
  }
  Decimal result = net - at(a, 26);
  if (result > 0) result = result > at(a, 16) ? result - at(a, 16) : Decimal();
  at(a, 30) = result;
  show(21, 68, kAmountPicture, at(a, 30));
  return shown;
}

// ---- The screen ------------------------------------------------------------------------------

const SectionScreenDef* datos_d5(std::string_view stored) { return stored == "D5" ? &definition() : nullptr; }

std::vector<ScreenLayout> datos_d5_layouts() {
  // A copy on which every field stands: no transformation, the extraordinary
  // reduction marked.
  ItemWork w;
  w.MAPARTADO = "D5";
  w.A_ELEMENTO.assign(32, Decimal());
  w.A_TEXTOELE.assign(1, std::string());
  for (std::string& p : split_text("D5", std::string(kItemTextWidth, ' '))) w.A_TEXTOELE.push_back(std::move(p));
  w.A_TEXTOELE[4] = "+";
  ScreenLayout l = caption_page("DATOSD5", "D5", 0);
  for (const Group<ItemWork>& g : groups(w)) add_places(l.fields, layout(g, w));
  return {l};
}

}  // namespace app::income
