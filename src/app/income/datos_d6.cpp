// Section D6's screen as a section-screen definition: every field in one group
// placed by a table, and each net amount (a gross less what is taken off it)
// worked out again when one of its parts is left.
#include "app/income/datos_d6.hpp"

#include <algorithm>
#include <string>

#include "app/shell/input_fields.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"

namespace app::income {

using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr int kAmounts = 30;
constexpr std::string_view kPercentPicture = "999.99";
constexpr std::string_view kParticipation = "% Particip.:       %";

constexpr std::string_view kNameHint = "Nombre Entidad/NI Extranjero. En blanco anula";
constexpr std::string_view kNifHint = "N.I.F. Entidad Nacional/Blanco Extranjero";
constexpr std::string_view kGainHint = ". Ganancia patrimonial";
constexpr std::string_view kUrbanExemptHint = ". Ganancias exentas 50% inmuebles urbanos";
constexpr std::string_view kAnnuityValueHint = ". Valor trans.destinado renta vitalicia";
constexpr std::string_view kAnnuityExemptHint = ". Ganancias exentas reinver.renta vitalicia";
constexpr std::string_view kOldAssetValueHint = ". Valor trans.aplicable D.T.9";
constexpr std::string_view kOldAssetReductionHint = ". Reducción aplicada D.T.9"_cp850;
constexpr std::string_view kReducibleHint = ". Ganancia reducible D.T.9";
constexpr std::string_view kReducedHint = ". Ganancia reducida no exenta";
constexpr std::string_view kImputedHint = ". Ganancia no exenta imputable a 2015";
constexpr std::string_view kLossesHint = ". Pérdidas atribuidas por la entidad"_cp850;

// Where each amount stands, in the order the fields are read.
struct Place {
  int amount, row, col;
  std::string_view hint;
};
constexpr Place kPlaces[] = {
    {1, 5, 66, {}},
    {27, 7, 3, {}},   {28, 7, 15, {}},
    {2, 8, 27, {}},   {3, 8, 39, {}},   {4, 8, 51, {}},   {5, 8, 67, {}},
    {6, 9, 67, {}},   {7, 10, 67, {}},
    {8, 11, 27, {}},  {9, 11, 39, {}},  {10, 11, 51, {}}, {11, 11, 67, {}},
    {12, 12, 27, {}}, {13, 12, 39, {}}, {14, 12, 51, {}}, {15, 12, 67, {}},
    {16, 13, 67, {}}, {17, 14, 67, {}},
    {18, 15, 51, kGainHint},
    {21, 16, 51, kUrbanExemptHint},
    {19, 17, 27, kAnnuityValueHint},   {22, 17, 51, kAnnuityExemptHint},
    {20, 18, 27, kOldAssetValueHint},  {24, 18, 51, kOldAssetReductionHint},
    {23, 19, 27, kReducibleHint},      {25, 19, 51, kReducedHint},
    {29, 20, 67, kImputedHint},
    {30, 21, 67, kLossesHint},
};

const Place& place(int amount) {
  return *std::find_if(std::begin(kPlaces), std::end(kPlaces), [amount](const Place& p) { return p.amount == amount; });
}

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

FieldSpec<ItemWork> amount_field(const Place& p) {
  if (p.amount == 1)  // a percentage of the entity: 0 to 100
    return {p.row, p.col, amount(1), std::string(kPercentPicture), hint(4), {range(0, 100)}};
  return {p.row, p.col, amount(p.amount), std::string(kAmountPicture), hint(4, std::string(p.hint))};
}

// Every field in one list, read by the save.
std::vector<Group<ItemWork>> groups(ItemWork& w) {
  Group<ItemWork> all{{
      {5, 15, piece(1), "@!", hint(1, std::string(kNameHint)), {deletion_check(w)}},
      {5, 43, piece(2), "!!!!!!!!!", hint(1, std::string(kNifHint))},
  }};
  for (const Place& p : kPlaces) all.fields.push_back(amount_field(p));
  return {all};
}

// F_ATRIB and F_ATRIB2 as the checks of the fields; nothing is recomputed
// when no field was left (the stored amounts are shown as they are).
void derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  unset_key(s, '.');
  const int n = amount_number(left);
  if (n == 0) return;
  for (int k : attributed_amounts(w.A_ELEMENTO, n)) show_amount(s, place(k).row, place(k).col, at(w.A_ELEMENTO, k));
}

// Row 5 of an item: its number and the label of the participation.
void before_groups(Session& s, ItemWork& w) {
  show_item_row(s, w, 78);
  s.console.screen().say(5, 53, kParticipation);
}

// The totals of every amount with a field but the participation, at their fields' places.
void summary(Session& s, ItemWork& w) {
  for (const Place& p : kPlaces)
    if (p.amount != 1) show_amount(s, p.row, p.col, at(w.A_SUM, p.amount));
}

const SectionScreenDef& def() {
  static const SectionScreenDef d{.section = "D6", .amounts = kAmounts, .groups = groups, .derive = derive,
                                  .summary = summary, .number_col = 11, .before_groups = before_groups};
  return d;
}

}  // namespace

std::vector<int> attributed_amounts(std::vector<Decimal>& a, int left) {
  const auto net = [&a](int result, int gross, int less, int further) {
    at(a, result) = (at(a, gross) - at(a, less) - at(a, further)).round(2);
    return std::vector<int>{result};
  };
  switch (left) {
    case 2: case 3: case 4:
      return net(5, 2, 3, 4);
    case 8: case 9: case 10:
      return net(11, 8, 9, 10);
    case 12: case 13: case 14:
      return net(15, 12, 13, 14);
    case 18: case 21: case 22: case 24:
      at(a, 25) = (at(a, 18) - at(a, 21) - at(a, 22) - at(a, 24)).round(2);
      at(a, 29) = at(a, 25);
      return {25, 29};
    case 25:  // typed over: it stands, and is the gain imputed to the year
      at(a, 29) = at(a, 25);
      return {29};
    default:
      return {};
  }
}

const SectionScreenDef* datos_d6(std::string_view stored) { return stored == "D6" ? &def() : nullptr; }

std::vector<ScreenLayout> datos_d6_layouts() { return {section_layout(def(), "DATOSD6")}; }

}  // namespace app::income
