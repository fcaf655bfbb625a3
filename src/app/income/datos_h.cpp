// The screens of sections F2 to F5 as four section-screen definitions, F3 with
// the asset key and situation windows and its dates; and the arithmetic of a
// transfer as pure functions: years held, the part before 2006, the
// transitional reduction and the gain or loss recomputed from the field left.
#include "app/income/datos_h.hpp"

#include <algorithm>
#include <string>

#include "app/data/item_codes.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/register/code_tables.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"

namespace app::income {

using namespace xb::literals;
using namespace xb::cp850::literals;
using xb::Date;
using xb::Decimal;

namespace {

constexpr std::string_view kMainTextHint =
    "En blanco anula. Si inmueble : Referencia Catastral/ NIF/ Descripción"_cp850;
constexpr std::string_view kKeyHint = "Válido [0]/[1]/[2]/[3]/[4]/[5]/[6]/[7]/[8]"_cp850;
constexpr std::string_view kDeferralHint = "[+] Imputación Operación a plazos"_cp850;
constexpr std::string_view kWithholdingHint = ". Retenciones e impuestos a cuenta soportados";
constexpr std::string_view kDateHint = "Formato dd-mm-aa";
constexpr std::string_view kWealthValueHint = ". Valor I. Patrimonio/05 Ac.Cotizadas y Fondos Inversión"_cp850;
constexpr std::string_view kTransferValueHint = ". Valor de transmisión"_cp850;
constexpr std::string_view kReducibleHint = ". Valor transmisión reducible DT 9 Máximo total 400,000"_cp850;
constexpr std::string_view kAcquisitionValueHint = ". Valor de adquisición"_cp850;
constexpr std::string_view kKindLabel = "Tipo de bien : ";
constexpr std::string_view kDeferralLabel = "Impu.Temporal: ";
constexpr std::string_view kDeferred = "OPE.APLAZADA";

constexpr std::string_view kAssetKeys = "012345678";
constexpr std::string_view kAssetTitle = " CLAVE DE BIENES ";
constexpr std::string_view kSituationTitle = " CLAVE SITUACION INMUEBLE ";
constexpr std::string_view kSituationPrompt = "[ ] Clave situación inmueble"_cp850;
constexpr std::string_view kSituationValid = "Válido [1]/[2]/[3]/[4]"_cp850;

// The asset keys: the line of the pop-up list and the short label of row 5.
struct AssetKey {
  std::string_view line, label;
};
constexpr AssetKey kAssetKeyTable[] = {
    {"0 Acc./Part.negociadas en Bolsa", "ACC.EN BOLSA"}, {"1 Inmuebles afectos A.E.", "INM.AFECTOS "},
    {"2 Otros bienes afectos", "OTROS AFECTO"},          {"3 Inmuebles no afectos", "INM.NO AFECT"},
    {"4 Inmuebles de Entidades", "INM.ENTIDADE"},        {"5 Acc. no cotizadas", "ACC.NO COTIZ"},
    {"6 Acc.cotiz.fuera Bolsa", "ACC.NO BOLSA"},         {"7 Otros elementos", "OTROS ELEMEN"},
    {"8 Socie./Fondo Inversión"_cp850, "SOC/FON.INVE"},
};

// The situation of real estate ([27], keys 1 and 3): window line and label.
constexpr AssetKey kSituationTable[] = {
    {"[1] En España excepto [2]"_cp850, "EN ESPAÑA"_cp850},
    {"[2] En País Vasco o Navarra"_cp850, "P.VAS/NAV"},
    {"[3] Sin referencia catastral", "SIN REFER"},
    {"[4] Situado en el extranjero", "EN EXTRAN"},
};

// The last day before the transitional reduction stopped accruing.
const Date kLastDayBefore2006 = Date::from_ymd(2006, 1, 19);

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

Decimal at_least_zero(const Decimal& v) { return v < Decimal(0) ? Decimal(0) : v; }

con::Screen& screen(Session& s) { return s.console.screen(); }

// The item's asset key ('?' when the piece holds none).
char asset_key(const ItemWork& w) {
  if (w.A_TEXTOELE.size() < 3 || w.A_TEXTOELE[2].size() != 1) return '?';
  const char k = w.A_TEXTOELE[2].front();
  return kAssetKeys.find(k) == std::string_view::npos ? '?' : k;
}

bool with_situation(char key) { return key == '1' || key == '3'; }

// [10]: the gain less the amounts subtracted from it.
Decimal gain_after_deductions(std::vector<Decimal>& a) {
  return at_least_zero(at(a, 6) - at(a, 7) - at(a, 8) - at(a, 9));
}

FieldSpec<ItemWork> amount_field(int n, int row, int col, std::string_view text = {}) {
  return {row, col, amount(n), std::string(kAmountPicture), hint(4, std::string(text))};
}

FieldSpec<ItemWork> main_text_field(ItemWork& w) {
  return {5, 18, piece(1), std::string(20, '!'), hint(1, std::string(kMainTextHint)), {deletion_check(w)}};
}

// ---- The labels of the asset key, the situation and the deferral ------------------

void show_key_label(Session& s, const ItemWork& w) {
  const char key = asset_key(w);
  if (key == '?') {
    screen(s).clear_area(5, 57, 5, 68);
  } else {
    screen(s).say(5, 57, kAssetKeyTable[key - '0'].label);
  }
}

void show_situation_label(Session& s, ItemWork& w) {
  const Decimal& situation = at(w.A_ELEMENTO, 27);
  if (with_situation(asset_key(w)) && situation >= 1 && situation <= 4) {
    screen(s).say(5, 70, kSituationTable[situation.to_int() - 1].label);
  } else {
    screen(s).clear_area(5, 69, 5, 78);
  }
}

void show_deferral_label(Session& s, const ItemWork& w) {
  if (w.A_TEXTOELE.size() > 3 && w.A_TEXTOELE[3] == "+") {
    screen(s).say(6, 57, kDeferred);
  } else {
    screen(s).clear_area(6, 57, 6, 68);
  }
}

// F_MOSTBIEN: the asset keys beside the key field.
bool F_MOSTBIEN(Session& s) {
  open_code_table(s, 9, 44, 22, 78, kAssetTitle);
  screen(s).clear_area(20, 45, 20, 77);
  int row = 12;
  for (const AssetKey& k : kAssetKeyTable) screen(s).say(row++, 46, k.line);
  return true;
}

// F_VARIBIEN: the asset key checked, its label shown, and for real estate
// (keys 1 and 3) its situation asked in a window; other keys have none.
bool F_VARIBIEN(Session& s, ItemWork& w) {
  const char key = asset_key(w);
  if (key == '?') {
    ring_bell(s);
    return false;
  }
  close_code_table(s);
  show_key_label(s, w);
  screen(s).clear_area(5, 69, 5, 78);
  clear_message_line(s);
  Decimal& situation = at(w.A_ELEMENTO, 27);
  if (!with_situation(key)) {
    situation = 0;
    return true;
  }
  F_ABRECUAD(s, 6, 47, 18, 79, kSituationTitle);
  screen(s).say(10, 48, kSituationPrompt);
  int row = 12;
  for (const AssetKey& k : kSituationTable) screen(s).say(row++, 48, k.line);
  screen(s).say(17, 52, kSituationValid);
  if (situation < 1 || situation > 4) situation = 1;
  read_in_window(s, [&s, &w, &situation] {
    F_GET(s, 10, 49, amount(27).ref(w, 1), "9", {}, [&situation] { return situation >= 1 && situation <= 4; });
  });
  F_CIERCUAD(s);
  show_situation_label(s, w);
  return true;
}

// F_APLABIEN: "OPE.APLAZADA" beside a deferred transfer.
bool F_APLABIEN(Session& s, const ItemWork& w) {
  show_deferral_label(s, w);
  clear_message_line(s);
  return true;
}

// ---- F2: prizes and other gains not coming from a transfer -------------------------

std::vector<Group<ItemWork>> f2_groups(ItemWork& w) {
  return {
      {{main_text_field(w), amount_field(11, 7, 39), amount_field(12, 7, 67), amount_field(13, 8, 27),
        amount_field(14, 8, 39), amount_field(10, 8, 51), amount_field(16, 9, 67)}},
      {{amount_field(18, 12, 39), amount_field(19, 12, 67), amount_field(20, 13, 27), amount_field(21, 13, 39),
        amount_field(22, 13, 51)}},
      {{amount_field(6, 17, 67), amount_field(7, 18, 67), amount_field(8, 19, 67), amount_field(9, 20, 67),
        amount_field(17, 21, 67)}},
  };
}

// The prize in kind ([15]), the net prizes ([24], not below 0) and the other
// prize in kind ([23]).
void f2_totals(std::vector<Decimal>& a) {
  at(a, 15) = at(a, 13) + at(a, 14) - at(a, 10);
  at(a, 24) = at_least_zero(at(a, 15) + at(a, 12) - at(a, 16));
  at(a, 23) = at(a, 20) + at(a, 21) - at(a, 22);
}

void f2_show_totals(Session& s, std::vector<Decimal>& a) {
  show_amount(s, 8, 67, at(a, 15));
  show_amount(s, 10, 39, at(a, 14) + at(a, 11));
  show_amount(s, 10, 67, at(a, 24));
  show_amount(s, 13, 67, at(a, 23));
  show_amount(s, 14, 39, at(a, 21) + at(a, 18));
  show_amount(s, 14, 67, at(a, 23) + at(a, 19));
}

// F_INCRE for F2: the totals after an amount of the first two groups; shown
// only when the item is viewed or deleted.
void f2_derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  std::vector<Decimal>& a = w.A_ELEMENTO;
  if (!left.empty()) {
    const int n = amount_number(left);
    if (n < 10 || n == 15 || n == 17 || n > 22) return;
    f2_totals(a);
  }
  f2_show_totals(s, a);
}

void f2_summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  struct Place {
    int amount, row, col;
  };
  for (const Place& p : {Place{11, 7, 39}, Place{12, 7, 67}, Place{13, 8, 27}, Place{14, 8, 39}, Place{10, 8, 51},
                         Place{16, 9, 67}, Place{18, 12, 39}, Place{19, 12, 67}, Place{20, 13, 27}, Place{21, 13, 39},
                         Place{22, 13, 51}, Place{6, 17, 67}, Place{7, 18, 67}, Place{8, 19, 67}, Place{9, 20, 67},
                         Place{17, 21, 67}})
    show_amount(s, p.row, p.col, at(sum, p.amount));
  f2_show_totals(s, sum);
}

// ---- F3: transfers -------------------------------------------------------------------

bool is_loss(const ItemWork& w, int) { return w.A_ELEMENTO[4] > 0; }
bool is_gain(const ItemWork& w, int) { return w.A_ELEMENTO[6] > 0; }

FieldSpec<ItemWork> gain_field(int n, int row, int col, std::vector<Rule<ItemWork>> rules = {}) {
  FieldSpec<ItemWork> f = amount_field(n, row, col);
  f.rules = std::move(rules);
  f.present = is_gain;
  return f;
}

// A date of the transfer: an empty one rings and stays.
FieldSpec<ItemWork> date_field(ItemWork& w, Date ItemWork::*date, std::string name, int col) {
  ItemWork* work = &w;
  return {8, col, member(std::move(name), date), "", hint(1, std::string(kDateHint)),
          {checked_by([work, date](Session& s) {
            if (!((*work).*date).empty()) return true;
            ring_bell(s);
            return false;
          })}};
}

// [11] and [12] typed above the gain [10] are refused.
FieldRule within_gain(ItemWork& w, int n) {
  ItemWork* work = &w;
  return checked_by([work, n](Session&) { return at(work->A_ELEMENTO, n) <= gain_after_deductions(work->A_ELEMENTO); });
}

std::vector<Group<ItemWork>> f3_groups(ItemWork& w) {
  ItemWork* work = &w;
  Group<ItemWork> first{{
      main_text_field(w),
      {5, 55, piece(2), "#", hint(1, std::string(kKeyHint)),
       {checked_by([work](Session& s) { return F_VARIBIEN(s, *work); })},
       Popup{F_MOSTBIEN, {}}},
      {6, 55, piece(3), "#", hint(1, std::string(kDeferralHint)),
       {one_of(" +"), checked_by([work](Session& s) { return F_APLABIEN(s, *work); })}},
      amount_field(29, 7, 36, kWithholdingHint),
      date_field(w, &ItemWork::MFECHAINI, "MFECHAINI", 36),
      date_field(w, &ItemWork::MFECHAFIN, "MFECHAFIN", 54),
      {8, 75, amount(19), "999", hint(1), {range(1, 999)}},
      amount_field(28, 9, 36, kWealthValueHint),
      amount_field(1, 9, 67, kTransferValueHint),
      amount_field(2, 10, 36, kReducibleHint),
      amount_field(3, 10, 67, kAcquisitionValueHint),
  }};
  FieldSpec<ItemWork> loss = amount_field(5, 12, 67);
  loss.present = is_loss;
  Group<ItemWork> second{{
      loss,
      gain_field(7, 14, 67),
      gain_field(25, 15, 36),
      gain_field(8, 15, 67),
      gain_field(26, 16, 36),
      gain_field(9, 16, 67),
      gain_field(11, 18, 36, {within_gain(w, 11)}),
      gain_field(12, 18, 67, {within_gain(w, 12)}),
      gain_field(24, 19, 36),
      gain_field(13, 19, 67),
      gain_field(15, 21, 67),
  }};
  return {first, second};
}

// The amount of the field left as F_INCRE counts it: 2 for the asset key, 0 for
// a date; -1 for a field without the recomputation.
int f3_left(std::string_view left) {
  if (left == "A_TEXTOELE[2]") return 2;
  if (left == "MFECHAINI" || left == "MFECHAFIN") return 0;
  const int n = amount_number(left);
  switch (n) {
    case 1: case 2: case 3: case 5: case 7: case 8: case 9: case 11: case 12: case 13: case 15: case 19: case 24:
    case 28:
      return n;
    default:
      return -1;
  }
}

// The loss or the gain with what goes with it; the other's places cleared.
void f3_redraw(Session& s, std::vector<Decimal>& a) {
  con::Screen& sc = screen(s);
  if (at(a, 6) > 0) {
    sc.clear_area(11, 67, 12, 78);
    show_amount(s, 13, 67, at(a, 6));
    show_amount(s, 17, 67, at(a, 10));
    show_amount(s, 20, 67, at(a, 14));
    return;
  }
  sc.clear_area(15, 36, 16, 46);
  sc.clear_area(18, 36, 19, 46);
  if (at(a, 4) > 0) {
    sc.clear_area(13, 67, 21, 78);
    show_amount(s, 11, 67, at(a, 4));
  } else {
    sc.clear_area(11, 67, 21, 78);
  }
}

// F_INCRE for F3: after a field, the recomputation it calls for and the
// values it changed shown; when the item is only viewed or deleted, the
// stored values redrawn as they are.
void f3_derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  std::vector<Decimal>& a = w.A_ELEMENTO;
  if (!left.empty()) {
    const int n = f3_left(left);
    if (n < 0) return;
    const bool part = n < 11 || n == 19 || n == 28;
    const bool reduction = n < 12 || n == 19 || n == 28;
    const bool rest = n != 15 && (n < 20 || n == 28);
    transfer_amounts(a, asset_key(w), w.MFECHAINI, w.MFECHAFIN, n);
    if (n == 0) screen(s).say(8, 75, xb::transform(at(a, 19), "999"));
    if (at(a, 4) > 0 && n != 5) show_amount(s, 12, 67, at(a, 5));
    if (at(a, 6) > 0) {
      if (part) show_amount(s, 18, 36, at(a, 11));
      if (reduction) show_amount(s, 18, 67, at(a, 12));
      if (rest) show_amount(s, 21, 67, at(a, 15));
    }
  }
  f3_redraw(s, a);
}

void f3_summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  show_amount(s, 7, 36, at(sum, 29));
  show_amount(s, 9, 67, at(sum, 1));
  for (int n = 3; n <= 10; ++n) show_amount(s, n + 7, 67, at(sum, n));
  for (int n = 12; n <= 15; ++n) show_amount(s, n + 6, 67, at(sum, n));
}

// Each time the item is edited: its dates from [17] and [18], [19] at least 1
// and [20] not negative, the labels of row 5 and 6.
void f3_before_groups(Session& s, ItemWork& w) {
  std::vector<Decimal>& a = w.A_ELEMENTO;
  w.MFECHAINI = amount_to_date(at(a, 17));
  w.MFECHAFIN = amount_to_date(at(a, 18));
  if (w.MELIMINA == "-") {
    if (at(a, 19) < 1) at(a, 19) = 1;
    if (at(a, 20) < 0) at(a, 20) = 0;
  }
  screen(s).say(5, 40, kKindLabel);
  screen(s).say(6, 40, kDeferralLabel);
  show_key_label(s, w);
  show_situation_label(s, w);
  show_deferral_label(s, w);
}

// ---- F4 and F5: plain amounts --------------------------------------------------------

std::vector<Group<ItemWork>> f4_groups(ItemWork& w) {
  Group<ItemWork> first{{main_text_field(w), amount_field(2, 8, 67), amount_field(3, 9, 67), amount_field(7, 10, 67)}};
  Group<ItemWork> second;
  for (int n = 11; n <= 17; ++n) second.fields.push_back(amount_field(n, n + 4, 67));
  return {first, second};
}

std::vector<Group<ItemWork>> f5_groups(ItemWork& w) {
  Group<ItemWork> only{{main_text_field(w)}};
  for (int n = 1; n <= 5; ++n) only.fields.push_back(amount_field(n, n + 8, 67));
  for (int n = 7; n <= 12; ++n) only.fields.push_back(amount_field(n, n + 8, 67));
  return {only};
}

// The fields of F4 and F5 only let go of the calculator.
void plain_derive(Session& s, ItemWork&, std::string_view) { unset_key(s, '+'); }

void f4_summary(Session& s, ItemWork& w) {
  show_amount(s, 8, 67, at(w.A_SUM, 2));
  show_amount(s, 9, 67, at(w.A_SUM, 3));
  show_amount(s, 10, 67, at(w.A_SUM, 7));
  for (int n = 11; n <= 17; ++n) show_amount(s, n + 4, 67, at(w.A_SUM, n));
}

void f5_summary(Session& s, ItemWork& w) {
  for (int n = 1; n <= 5; ++n) show_amount(s, n + 8, 67, at(w.A_SUM, n));
  for (int n = 7; n <= 12; ++n) show_amount(s, n + 8, 67, at(w.A_SUM, n));
}

const SectionScreenDef& f2() {
  static const SectionScreenDef def{.section = "F2", .amounts = 29, .groups = f2_groups, .derive = f2_derive,
                                    .summary = f2_summary, .number_col = 11};
  return def;
}

const SectionScreenDef& f3() {
  static const SectionScreenDef def{.section = "F3", .amounts = 29, .groups = f3_groups, .derive = f3_derive,
                                    .summary = f3_summary, .number_col = 11, .before_groups = f3_before_groups};
  return def;
}

const SectionScreenDef& f4() {
  static const SectionScreenDef def{.section = "F4", .amounts = 29, .groups = f4_groups, .derive = plain_derive,
                                    .summary = f4_summary, .number_col = 11};
  return def;
}

const SectionScreenDef& f5() {
  static const SectionScreenDef def{.section = "F5", .amounts = 29, .groups = f5_groups, .derive = plain_derive,
                                    .summary = f5_summary, .number_col = 11};
  return def;
}

// F3's layout with the fields of a loss ([4] > 0) or of a gain ([6] > 0).
ScreenLayout f3_layout(std::string name, int positive) {
  ItemWork w;
  w.MAPARTADO = "F3";
  w.A_ELEMENTO.assign(30, Decimal());
  at(w.A_ELEMENTO, positive) = 1;
  const std::vector<std::string> pieces = split_text(w.MAPARTADO, w.MTEXTO);
  w.A_TEXTOELE.assign(1, std::string());
  w.A_TEXTOELE.insert(w.A_TEXTOELE.end(), pieces.begin(), pieces.end());
  ScreenLayout l = caption_page(std::move(name), "F3", 0);
  l.labels = {{5, 40, std::string(kKindLabel)}, {6, 40, std::string(kDeferralLabel)}};
  for (const Group<ItemWork>& g : f3_groups(w)) add_places(l.fields, layout(g, w));
  return l;
}

}  // namespace

// ---- The arithmetic of a transfer --------------------------------------------------

int years_held(Date acquired, Date transferred) {
  if (acquired.empty() || transferred.empty() || acquired >= transferred) return 1;
  const int year = transferred.year();
  Date anniversary = Date::from_ymd(year, acquired.month(), acquired.day());
  if (anniversary.empty()) anniversary = Date::from_ymd(year, 2, 28);  // 29 February in a common year
  return year - acquired.year() + (anniversary < transferred ? 1 : 0);
}

int years_before_1995(Date acquired) {
  if (acquired.empty()) return 0;
  const bool new_years_eve = acquired.month() == 12 && acquired.day() == 31;
  return std::max(0, 1994 - acquired.year() + (new_years_eve ? 0 : 1));
}

Decimal F_REDUCIR(const Transfer& t, const Decimal& gain) {
  if (years_before_1995(t.acquired) < 1) return 0;
  Decimal part = gain;
  if (t.transferred > kLastDayBefore2006 && t.transferred > t.acquired) {
    if (t.key == '0' || t.key == '6' || t.key == '8') {
      if (t.wealth_value_2005 < t.transfer_value) part = at_least_zero(t.wealth_value_2005 - t.acquisition_value);
    } else {
      part = (gain * Decimal(kLastDayBefore2006 - t.acquired) / Decimal(t.transferred - t.acquired)).round(2);
    }
  }
  // Never more than the gain itself ([11] is at most [10]): the 2005 value may
  // leave more than what the amounts subtracted from the gain let through.
  part = std::min(part, gain);
  if (t.reducible_value < t.transfer_value && t.transfer_value > 0)
    part = at_least_zero((t.reducible_value * part / t.transfer_value).round(2));
  return part;
}

Decimal F_REDUCI2(char key, const Decimal& years, const Decimal& part) {
  const tax_year::Pre1995Abatement* abatement = nullptr;
  switch (key) {
    case '5': case '7':
      abatement = &tax_year::kAbatementOther;
      break;
    case '0': case '6': case '8':
      abatement = &tax_year::kAbatementListedShares;
      break;
    case '3': case '4':
      abatement = &tax_year::kAbatementRealEstate;
      break;
    case '1': case '2':
      return 0;
    default:
      return part;
  }
  if (years > abatement->most_years) return part;
  return (part * abatement->rate_percent * years / 100).round(2);
}

void F_INCRE2(std::vector<Decimal>& a) {
  const Decimal result = at(a, 1) - at(a, 3);
  at(a, 4) = result < 0 ? -result : Decimal();
  at(a, 6) = result < 0 ? Decimal() : result;
}

void transfer_amounts(std::vector<Decimal>& a, char key, Date acquired, Date transferred, int left) {
  if (left >= 0 && left < 4) F_INCRE2(a);
  if (left == 0) {
    at(a, 19) = years_held(acquired, transferred);
    at(a, 17) = date_to_amount(acquired);
    at(a, 18) = date_to_amount(transferred);
  }
  const auto clear = [&a](int from, int to) {
    for (int k = from; k <= to; ++k) at(a, k) = 0;
  };
  if (at(a, 4) > 0) {
    if (left != 5) at(a, 5) = at(a, 4);
    clear(7, 15);
  } else if (at(a, 6) > 0) {
    at(a, 10) = gain_after_deductions(a);
    if (left < 11 || left == 19 || left == 28) {
      const Transfer t{key, acquired, transferred, at(a, 1), at(a, 2), at(a, 3), at(a, 28)};
      at(a, 20) = years_before_1995(acquired);
      at(a, 11) = F_REDUCIR(t, at(a, 10));
    }
    if (left < 12 || left == 19 || left == 28) at(a, 12) = F_REDUCI2(key, at(a, 20), at(a, 11));
    if (left != 15 && (left < 20 || left == 28)) {
      at(a, 14) = at_least_zero(at(a, 10) - at(a, 12) - at(a, 13));
      at(a, 15) = at(a, 14);
    }
    at(a, 5) = 0;
  } else {
    at(a, 5) = 0;
    clear(7, 15);
  }
  at(a, 21) = at(a, 5);
  at(a, 22) = at(a, 15);
}

const SectionScreenDef* datos_h(std::string_view stored) {
  if (stored == "F2") return &f2();
  if (stored == "F3") return &f3();
  if (stored == "F4") return &f4();
  if (stored == "F5") return &f5();
  return nullptr;
}

std::vector<ScreenLayout> datos_h_layouts() {
  return {section_layout(f2(), "DATOSH F2"), f3_layout("DATOSH F3 loss", 4), f3_layout("DATOSH F3 gain", 6),
          section_layout(f4(), "DATOSH F4"), section_layout(f5(), "DATOSH F5")};
}

}  // namespace app::income
