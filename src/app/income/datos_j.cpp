// The screens of sections J1 to J3 as three section-screen definitions over
// tables of amount places: every field in one group read by the save, nothing
// derived, the totals shown at the amounts' places.
#include "app/income/datos_j.hpp"

#include <string>

#include "app/register/nif.hpp"
#include "app/shell/input_fields.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app::income {

using namespace xb::cp850::literals;

namespace {

constexpr int kAmountsJ1 = 11;
constexpr int kAmountsJ2 = 5;

constexpr std::string_view kJ1NameHint = "En blanco anula.";
constexpr std::string_view kJ1NifHint = "N.I.F. del minusválido, en su caso"_cp850;
constexpr std::string_view kRecipientHint = "En blanco anula. Nombre del Perceptor/Extranjero NI";
constexpr std::string_view kRecipientNifHint = "Cálculo Automático del N.I.F., si tiene"_cp850;

// Where each amount stands.
struct Place {
  int amount, row;
};
constexpr int kAmountCol = 67;
constexpr Place kPlacesJ1[] = {{4, 9}, {1, 10}, {10, 11}, {8, 12}, {9, 13}, {2, 14}, {3, 15}, {5, 16}, {6, 17}};
constexpr Place kPlacesJ2[] = {{1, 9}, {2, 11}};
constexpr Place kPlacesJ3[] = {{1, 10}};

template <std::size_t N>
std::vector<Place> places_of(const Place (&p)[N]) {
  return {std::begin(p), std::end(p)};
}

std::vector<Place> places(std::string_view section) {
  if (section == "J1") return places_of(kPlacesJ1);
  if (section == "J2") return places_of(kPlacesJ2);
  return places_of(kPlacesJ3);
}

// Every field in one list, read by the save: the name (blanking it deletes
// the item), the NIF and the amounts.
std::vector<Group<ItemWork>> groups(ItemWork& w) {
  const bool j1 = w.MAPARTADO == "J1";
  Group<ItemWork> all{{
      {5, 15, piece(1), "@!", hint(1, std::string(j1 ? kJ1NameHint : kRecipientHint)), {deletion_check(w)}},
      {5, 61, piece(2), "@!", hint(1, std::string(j1 ? kJ1NifHint : kRecipientNifHint)), {nif()}},
  }};
  for (const Place& p : places(w.MAPARTADO))
    all.fields.push_back({p.row, kAmountCol, amount(p.amount), std::string(kAmountPicture), hint(4)});
  return {all};
}

// Nothing is derived: the fields only let go of the calculator.
void derive(Session& s, ItemWork&, std::string_view) { unset_key(s, '+'); }

// The totals at the places of the amounts.
void summary(Session& s, ItemWork& w) {
  for (const Place& p : places(w.MAPARTADO))
    show_amount(s, p.row, kAmountCol, w.A_SUM[static_cast<std::size_t>(p.amount)]);
}

const SectionScreenDef& def_j1() {
  static const SectionScreenDef d{.section = "J1", .amounts = kAmountsJ1, .groups = groups, .derive = derive,
                                  .summary = summary, .number_col = 11};
  return d;
}
const SectionScreenDef& def_j2() {
  static const SectionScreenDef d{.section = "J2", .amounts = kAmountsJ2, .groups = groups, .derive = derive,
                                  .summary = summary, .number_col = 11};
  return d;
}
const SectionScreenDef& def_j3() {
  static const SectionScreenDef d{.section = "J3", .amounts = kAmountsJ2, .groups = groups, .derive = derive,
                                  .summary = summary, .number_col = 11};
  return d;
}

}  // namespace

const SectionScreenDef* datos_j(std::string_view stored) {
  if (stored == "J1") return &def_j1();
  if (stored == "J2") return &def_j2();
  if (stored == "J3") return &def_j3();
  return nullptr;
}

std::vector<ScreenLayout> datos_j_layouts() {
  return {section_layout(def_j1(), "DATOSJ1 J1"), section_layout(def_j2(), "DATOSJ2 J2"),
          section_layout(def_j3(), "DATOSJ2 J3")};
}

}  // namespace app::income
