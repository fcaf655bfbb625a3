// The screens of sections OD and DC as two section-screen definitions: OD's
// thirteen base rows with their rates and hints in tables, each row's deduction
// worked out as its base is left (the donation rows in two tranches); DC's
// plain amounts read as typed.
#include "app/income/datos_od.hpp"

#include <array>
#include <string>
#include <utility>

#include "app/data/tax_parameters.hpp"
#include "app/register/nif.hpp"
#include "app/shell/input_fields.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr int kAmounts = 30;
constexpr int kRows = 13;
constexpr int kDeductionCol = 67;
constexpr int kBaseCol = 51;

// ---- OD ---------------------------------------------------------------------------------

constexpr std::string_view kOdMainHint = "En blanco anula/Descripción/Extranjero NI"_cp850;
constexpr std::string_view kOdKindHint = "[1] Préstamo/[3] Ref.Catastral"_cp850;
constexpr std::string_view kOdCodeHint = "Código de la Cuenta/Refer.Catastral"_cp850;
constexpr std::string_view kOdDateHint = "Viv.Habitual: Fecha Adquis./Obras/Depósito."_cp850;
constexpr std::string_view kOdNifHint = "N.I.F. del Promotor/Constructor/Arrendador/Empresa";
constexpr std::string_view kOdPaidHint = ". Importe pagado al Promotor/Constructor/Arrendador";
constexpr std::string_view kOdShareHint = ". Porcentaje: Préstamo invertido/Participación deducción"_cp850;
constexpr std::string_view kOdFirstRateHint = ". Tipo aplicable>150: 32.5/37.5->Reiteración de donaciones "_cp850;
constexpr std::string_view kOdSecondRateHint = ". Tipo aplicable>150: 27.5/32.5->Reiteración de donaciones "_cp850;

// The hint of each row's base (after the calculator's), "" for none.
constexpr std::array<std::string_view, kRows + 1> kBaseHints = {
    "",
    ". Máximo 12.080,00"_cp850,
    ". Máxim. 9.040,00"_cp850,
    ". Máximo conjunto 9.040,00"_cp850,
    ". Máximo conjunto 9.040,00"_cp850,
    ". Máximo 50.000,00"_cp850,
    ". Límites B.Imp.<24.107,20 : 9.040,00 "_cp850,
    ". Límites B.Imp.<53.007,20 : 4.000,00 "_cp850,
    ". Límites B.Imp.<71.007,20 : 6.750,00 "_cp850,
    "",
    "",
    "",
    "",
    "",
};

using tax_year::kDonationTranche;
using tax_year::kFirstDonationRate;
using tax_year::kFirstDonationRepeatedRate;
using tax_year::kSecondDonationRate;
using tax_year::kSecondDonationRepeatedRate;

Decimal percent(const Decimal& fraction) { return fraction * 100; }

// The rate of each row, percent of its base (rows 12 and 13: the first 150.00).
const std::array<Decimal, kRows + 1>& row_rates() {
  static const std::array<Decimal, kRows + 1> rates = {
      0,
      percent(tax_year::kOd1Rate),
      percent(tax_year::kDwellingRate),
      percent(tax_year::kDwellingRate),
      percent(tax_year::kDwellingRate),
      percent(tax_year::kNewCompanyRate),
      percent(tax_year::kRentPhaseOut.rate),
      percent(tax_year::kOd7PhaseOut.rate),
      percent(tax_year::kOd8PhaseOut.rate),
      percent(tax_year::kOd9Rate),
      percent(tax_year::kOd10Rate),
      percent(tax_year::kPartyRate),
      tax_year::kFirstDonationTrancheRate,
      tax_year::kSecondDonationTrancheRate,
  };
  return rates;
}

// The donation rows: the first part of the base at the row's rate, what goes
// above it at the rate the item holds in [27] (row 12) or [28] (row 13).
constexpr int kFirstRateAmount = 27;
constexpr int kSecondRateAmount = 28;

// The contributions to political parties: a deduction of at most 120.00.
constexpr int kPartyRow = 11;

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

// Where row n of the bases stands (row 16 of the screen stays empty).
int screen_row(int row) { return row <= 8 ? row + 7 : row + 8; }

FieldSpec<ItemWork> od_amount(int n, int row, int col, std::string_view text, std::string picture = {}) {
  return {row, col, amount(n), picture.empty() ? std::string(kAmountPicture) : std::move(picture),
          hint(4, std::string(text))};
}

// F_VALFECHA: the dates written back into their pieces, "dd-mm-yy" with
// blank digits for an empty date.
void F_VALFECHA(ItemWork& w) {
  w.A_TEXTOELE[2] = xb::dtoc(w.MFECHAINI);
  w.A_TEXTOELE[5] = xb::dtoc(w.MFECHAFIN);
}

std::vector<Group<ItemWork>> od_groups(ItemWork& w) {
  ItemWork* work = &w;
  Group<ItemWork> all{{
      {5, 16, piece(1), "@!", hint(1, std::string(kOdMainHint)), {deletion_check(w)}},
      {5, 50, piece(6), "#", hint(1, std::string(kOdKindHint)), {one_of(" 13")}},
      {5, 58, piece(4), "@!", hint(1, std::string(kOdCodeHint))},
      {6, 16, member("MFECHAINI", &ItemWork::MFECHAINI), "", hint(1, std::string(kOdDateHint)),
       {checked_by([work](Session&) {
         F_VALFECHA(*work);
         return true;
       })}},
      {6, 30, piece(3), "@!", hint(1, std::string(kOdNifHint)), {nif()}},
      od_amount(30, 6, 49, kOdPaidHint),
      od_amount(29, 6, 68, kOdShareHint, "999.99"),
  }};
  for (int n = 1; n <= 11; ++n) all.fields.push_back(od_amount(n, screen_row(n), kBaseCol, kBaseHints[n]));
  FieldSpec<ItemWork> first_rate = od_amount(kFirstRateAmount, 20, 41, kOdFirstRateHint, "99.9");
  first_rate.rules = {number_in({{kFirstDonationRate, kFirstDonationRate},
                                 {kFirstDonationRepeatedRate, kFirstDonationRepeatedRate}})};
  all.fields.push_back(first_rate);
  all.fields.push_back(od_amount(12, screen_row(12), kBaseCol, {}));
  FieldSpec<ItemWork> second_rate = od_amount(kSecondRateAmount, 21, 41, kOdSecondRateHint, "99.9");
  second_rate.rules = {number_in({{kSecondDonationRate, kSecondDonationRate},
                                  {kSecondDonationRepeatedRate, kSecondDonationRepeatedRate}})};
  all.fields.push_back(second_rate);
  all.fields.push_back(od_amount(13, screen_row(13), kBaseCol, {}));
  return {all};
}

// F_OD as the last check of every field: the deduction of the row left shown.
void od_derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  const int row = F_OD(w.A_ELEMENTO, amount_number(left));
  if (row > 0) show_amount(s, screen_row(row), kDeductionCol, at(w.A_ELEMENTO, row + 13));
}

// Each time the item is edited or shown: the rates of the donations, the
// dates from their pieces, the deductions of every row.
void od_before_groups(Session& s, ItemWork& w) {
  if (w.MELIMINA == "-") {
    od_default_rates(w.A_ELEMENTO);
    w.MFECHAINI = xb::ctod(w.A_TEXTOELE[2]);
    w.MFECHAFIN = xb::ctod(w.A_TEXTOELE[5]);
    F_VALFECHA(w);
  } else {
    w.MFECHAINI = {};
    w.MFECHAFIN = {};
  }
  for (int n = 1; n <= kRows; ++n) show_amount(s, screen_row(n), kDeductionCol, at(w.A_ELEMENTO, n + 13));
}

void od_summary(Session& s, ItemWork& w) {
  for (int n = 1; n <= kRows; ++n) {
    show_amount(s, screen_row(n), kBaseCol, at(w.A_SUM, n));
    show_amount(s, screen_row(n), kDeductionCol, at(w.A_SUM, n + 13));
  }
}

// ---- DC ---------------------------------------------------------------------------------

constexpr std::string_view kDcMainHint = "En blanco anula";
constexpr std::string_view kDcOperationsHint = "Nº Operaciones Rég.Especial fusión entidades no residentes"_cp850;
constexpr std::string_view kDcReasonHint =
    "[1] Atra.Tra. /[2] Sobre.s/Guía /[3] Otras /[4] Tras.UE /[5] Tras.Resi."_cp850;

// The amounts with a field, in the order they are read (the reason key is
// read before [26]).
struct Place {
  int amount, row, col;
};
constexpr Place kDcPlaces[] = {
    {1, 7, 36},   {2, 7, 67},   {3, 8, 36},   {4, 8, 67},   {24, 9, 36},  {25, 9, 67},  {30, 10, 36},
    {19, 10, 67}, {6, 11, 67},  {7, 12, 36},  {8, 12, 67},  {20, 13, 36}, {21, 13, 67}, {22, 14, 36},
    {23, 14, 67}, {9, 15, 67},  {15, 16, 67}, {13, 17, 67}, {14, 18, 67}, {26, 20, 67},
};

std::vector<Group<ItemWork>> dc_groups(ItemWork& w) {
  Group<ItemWork> all{{
      {5, 18, piece(1), "@!", hint(1, std::string(kDcMainHint)), {deletion_check(w)}},
      {5, 76, piece(2), "9", hint(1, std::string(kDcOperationsHint))},
  }};
  for (const Place& p : kDcPlaces) {
    if (p.amount == 26)
      all.fields.push_back({20, 34, piece(4), "#", hint(1, std::string(kDcReasonHint)), {one_of(" 12345")}});
    all.fields.push_back({p.row, p.col, amount(p.amount), std::string(kAmountPicture), hint(4)});
  }
  return {all};
}

// Nothing is worked out: leaving a field only lets go of the calculator.
void dc_derive(Session& s, ItemWork&, std::string_view) { unset_key(s, '+'); }

void dc_summary(Session& s, ItemWork& w) {
  for (const Place& p : kDcPlaces) show_amount(s, p.row, p.col, at(w.A_SUM, p.amount));
}

const SectionScreenDef& od() {
  static const SectionScreenDef def{.section = "OD", .amounts = kAmounts, .groups = od_groups, .derive = od_derive,
                                    .summary = od_summary, .number_col = 11, .before_groups = od_before_groups};
  return def;
}

const SectionScreenDef& dc() {
  static const SectionScreenDef def{.section = "DC", .amounts = kAmounts, .groups = dc_groups, .derive = dc_derive,
                                    .summary = dc_summary, .number_col = 11};
  return def;
}

}  // namespace

int F_OD(std::vector<Decimal>& a, int left) {
  int row = left;
  if (left == kFirstRateAmount) row = 12;
  if (left == kSecondRateAmount) row = 13;
  if (row < 1 || row > kRows) return 0;
  const Decimal& base = at(a, row);
  Decimal rate = row_rates()[static_cast<std::size_t>(row)];
  Decimal threshold, fixed;
  if (row >= 12 && base > kDonationTranche) {
    rate = at(a, row == 12 ? kFirstRateAmount : kSecondRateAmount);
    threshold = kDonationTranche;
    fixed = row == 12 ? tax_year::kFirstDonationTrancheQuota : tax_year::kSecondDonationTrancheQuota;
  }
  at(a, row + 13) = fixed + ((base - threshold) * rate / 100).round(2);
  Decimal& party = at(a, kPartyRow + 13);
  if (party > tax_year::kPartyDeductionCap) party = tax_year::kPartyDeductionCap;
  return row;
}

void od_default_rates(std::vector<Decimal>& a) {
  Decimal& first = at(a, kFirstRateAmount);
  if (first != kFirstDonationRate && first != kFirstDonationRepeatedRate) first = kFirstDonationRate;
  Decimal& second = at(a, kSecondRateAmount);
  if (second != kSecondDonationRate && second != kSecondDonationRepeatedRate) second = kSecondDonationRate;
}

const SectionScreenDef* datos_od(std::string_view stored) {
  if (stored == "OD") return &od();
  if (stored == "DC") return &dc();
  return nullptr;
}

std::vector<ScreenLayout> datos_od_layouts() {
  return {section_layout(od(), "DATOSOD OD"), section_layout(dc(), "DATOSOD DC")};
}

}  // namespace app::income
