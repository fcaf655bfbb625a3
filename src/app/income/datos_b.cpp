// Section B's screen as a section-screen definition: its fields with the pop-up
// tables of the use, habitual-dwelling and cadastral-situation keys, the window
// of the entity's or landlord's number, the imputation calculator on Insert,
// and the imputed income and net rent as pure functions.
#include "app/income/datos_b.hpp"

#include <span>
#include <string>

#include "app/data/item_codes.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/register/code_tables.hpp"
#include "app/register/nif.hpp"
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

// The year's figures (data/tax_parameters.hpp).
using tax_year::kCapitalIrregularReduction;
using tax_year::kImputedNoValueShare;
using tax_year::kImputedRate;
using tax_year::kImputedRevisedRate;

constexpr std::string_view kPercentPicture = "999.99";

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

con::Screen& screen(Session& s) { return s.console.screen(); }

bool has_class(const ItemWork& w) { return !xb::rtrim(w.MCLAVE).empty(); }

// Where each amount entered stands.
struct Place {
  int amount, row, col;
};
constexpr Place kPlaces[] = {{4, 7, 23},   {23, 7, 41},  {7, 8, 56},   {21, 8, 77},  {5, 9, 56},   {6, 10, 56},
                             {1, 11, 67},  {8, 12, 51},  {9, 12, 67},  {22, 13, 27}, {10, 13, 44}, {13, 15, 67},
                             {16, 17, 67}, {17, 18, 44}, {18, 18, 67}, {14, 19, 44}, {15, 19, 67}};

const Place& place(int amount) {
  for (const Place& p : kPlaces)
    if (p.amount == amount) return p;
  return kPlaces[0];
}

// ---- The key tables ------------------------------------------------------------------

struct KeyLine {
  int row;
  std::string_view text;
};
constexpr KeyLine kSituationLines[] = {{17, "[1] En España excepto [2]"_cp850},
                                       {18, "[2] En País Vasco o Navarra"_cp850},
                                       {19, "[3] Sin referencia catastral"},
                                       {20, "[4] Situado en el extranjero"}};
constexpr KeyLine kUseLines[] = {{15, "[0] Vivienda habitual"},
                                 {16, "[1] Arrendado"},
                                 {17, "[2] A disposición"_cp850},
                                 {18, "[3] Arrendado+A disposición"_cp850},
                                 {19, "[4] Arrendado+Afec.activ.econ."},
                                 {20, "[5] A disposición+Afec.act.eco."_cp850},
                                 {21, "[6] Afec.actividades económicas"_cp850},
                                 {22, "[7] Arrend.Entidad atrib.rentas"},
                                 {23, "[8] Viv.hijos/cónyuge separado"_cp850}};
constexpr KeyLine kDwellingLines[] = {{16, "[0] No es vivienda habitual"},
                                      {17, "[1] Vivienda o garaje propiedad"},
                                      {18, "[2]    \"     \"   \"    usufructo"},
                                      {19, "[3] Vivienda en arrendamiento"},
                                      {20, "[4] Otras situaciones"}};

struct KeyTable {
  int top;
  std::string_view title;
  std::span<const KeyLine> lines;
};
constexpr KeyTable kSituationTable{13, " CLAVES SITUACION REF.CAT. ", kSituationLines};
constexpr KeyTable kUseTable{12, " CLAVES DE USO ", kUseLines};
constexpr KeyTable kDwellingTable{13, " CLAVES VIVIENDA HABITUAL ", kDwellingLines};

Popup key_popup(const KeyTable& table) {
  return {[&table](Session& s) {
            open_code_table(s, table.top, 46, 24, 79, table.title);
            for (const KeyLine& l : table.lines) screen(s).say(l.row, 47, l.text);
            return true;
          },
          close_code_table};
}

// ---- The identification of the entity or the landlord --------------------------------

// Row 9 holds the entity's number (use 7), row 10 the landlord's (dwelling 3).
void show_nif(Session& s, ItemWork& w, int row) {
  screen(s).say(row, 63, "NIF: " + xb::padr(w.A_TEXTOELE[4], 10).substr(0, 10));
}

// F_VALINM4: after the use key (`entity`) or the dwelling key, the number of
// the entity or the landlord asked in its window when the key calls for it;
// otherwise its line is cleared.
bool F_VALINM4(Session& s, ItemWork& w, bool entity) {
  const int row = entity ? 9 : 10;
  const bool wanted = entity ? at(w.A_ELEMENTO, 5) == 7 : at(w.A_ELEMENTO, 6) == 3;
  if (!wanted) {
    screen(s).clear_area(row, 63, row, 78);
    return true;
  }
  F_ABRECUAD(s, 6, 61, 14, 79, entity ? " NIF ENTIDAD " : " NIF ARRENDADOR ");
  screen(s).say(9, 63, "NIF:");
  screen(s).say(10, 63, "si es residente");
  const std::string before = w.A_TEXTOELE[4];
  const bool read =
      read_in_window(s, [&s, &w] { F_GET(s, 9, 68, piece(4).ref(w, 1), "!!!!!!!!!!", {}, [&s] { return F_NIF(s); }); });
  if (!read) w.A_TEXTOELE[4] = before;
  F_CIERCUAD(s);
  show_nif(s, w, row);
  return true;
}

// ---- The imputation calculator ---------------------------------------------------------

void imputation_calculator(Session& s, ItemWork& w, std::string_view readvar);

void bind_imputation(Session& s, ItemWork& w) {
  set_key(s, '+', F_CALCULA);
  s.console.bind(con::key::kIns, [&s, &w](const std::string& var) { imputation_calculator(s, w, var); });
}

// F_CALCUINM, Insert on [1] or [14]: the property's value, its computable
// part, its days and the kind of value asked in a window; the imputed income
// into the field. Esc leaves everything as it was.
void imputation_calculator(Session& s, ItemWork& w, std::string_view readvar) {
  const int field = amount_number(readvar) == 14 ? 14 : 1;
  std::vector<Decimal>& a = w.A_ELEMENTO;
  set_key(s, '+', F_CALCULA);
  Decimal key = at(a, 2);
  const Decimal value = w.MVALOR, part = at(a, 20), days = at(a, 3);
  F_ABRECUAD(s, 3, 43, 17, 79, " CALCULO DE LA IMPUTACION ");
  con::Screen& sc = screen(s);
  sc.say(6, 48, "Valor IPPF");
  sc.say(7, 48, "Parte Computable          %");
  sc.say(8, 48, "Días Computables"_cp850);
  sc.say(9, 48, "Clave del Valor");
  sc.say(10, 48, "Tabla de Claves");
  sc.say(11, 45, "[0] Viv.habitual : Sin Imputación"_cp850);
  sc.say(12, 45, "[1] Valor Catastral 1-1-94 x 2%");
  sc.say(13, 45, "[2]   \"   Catast.revisado  x 1,1%");
  sc.say(14, 45, "[3]   \"   Compra    x 0.50 x 1,1%");
  const auto within = [](const Decimal& v, int high) { return v >= Decimal(0) && v <= Decimal(high); };
  const bool read = read_in_window(s, [&] {
    F_GET(s, 6, 67, con::var("MVALOR", w.MVALOR), std::string(kAmountPicture));
    F_GET(s, 7, 67, amount(20).ref(w, 1), std::string(kPercentPicture), {}, [&] { return within(at(a, 20), 100); });
    F_GET(s, 8, 67, amount(3).ref(w, 1), "999", {}, [&] { return within(at(a, 3), 365); });
    F_GET(s, 9, 67, con::var("MCLAVEIMP", key), "9", {}, [&] { return within(key, 3); });
  });
  if (read) {
    at(a, 2) = key;
    at(a, field) = imputed_income(w.MVALOR, at(a, 20), at(a, 3), static_cast<int>(key.to_int()));
  } else {
    w.MVALOR = value;
    at(a, 20) = part;
    at(a, 3) = days;
  }
  F_CIERCUAD(s);
  bind_imputation(s, w);
}

// ---- The fields ----------------------------------------------------------------------

FieldSpec<ItemWork> amount_field(int n, Hint h = hint(4)) {
  const Place& p = place(n);
  return {p.row, p.col, amount(n), std::string(kAmountPicture), std::move(h)};
}

FieldSpec<ItemWork> imputation_field(ItemWork& w, int n) {
  FieldSpec<ItemWork> f = amount_field(n, hint(4, std::string(" / (Insert) Cálculo Imputación"_cp850)));
  ItemWork* work = &w;
  f.on_enter = [work](Session& s, const ItemWork&) {
    if (s.MPASA == "-") bind_imputation(s, *work);
  };
  return f;
}

FieldSpec<ItemWork> percent_field(int n, std::string_view text) {
  const Place& p = place(n);
  return {p.row, p.col, amount(n), std::string(kPercentPicture), hint(4, std::string(text)), {range(0, 100)}};
}

FieldSpec<ItemWork> key_field(int n, std::string_view text, int high, std::vector<Rule<ItemWork>> more = {},
                              Popup popup = {}) {
  const Place& p = place(n);
  std::vector<Rule<ItemWork>> rules{number_in({{n == 7 || n == 21 ? 1 : 0, high}})};
  rules.insert(rules.end(), more.begin(), more.end());
  return {p.row, p.col, amount(n), "9", hint(1, std::string(text)), std::move(rules), std::move(popup)};
}

bool without_class(const ItemWork& w, int) { return !has_class(w); }

std::vector<Group<ItemWork>> groups(ItemWork& w) {
  ItemWork* work = &w;
  Group<ItemWork> first{{
      {5,
       18,
       piece(1),
       std::string(20, '!'),
       hint(1, "Referencia catastral. En blanco anula"),
       {deletion_check(w)},
       {},
       without_class},
      {5,
       40,
       piece(2),
       std::string(37, '!'),
       hint(1, std::string("Descripción/NI extranjero: Entidad/Arrendador"_cp850)),
       {},
       {},
       without_class},
      percent_field(4, " /[0.00] Sin propiedad"),
      percent_field(23, " /[0.00] Sin usufructo"),
      key_field(7, "Claves de Situación Catastral"_cp850, 4, {}, key_popup(kSituationTable)),
      key_field(21, "Naturaleza del Inmueble: [1] Urbana / [2] Rústica"_cp850, 2),
      key_field(5, "Claves de Uso", 8, {checked_by([work](Session& s) { return F_VALINM4(s, *work, true); })},
                key_popup(kUseTable)),
      key_field(6, "Claves de Vivienda Habitual", 4,
                {checked_by([work](Session& s) { return F_VALINM4(s, *work, false); })}, key_popup(kDwellingTable)),
      imputation_field(w, 1),
  }};
  Group<ItemWork> second{{amount_field(8), amount_field(9), amount_field(22), amount_field(10), amount_field(13)}};
  Group<ItemWork> last{
      {amount_field(16), amount_field(17), amount_field(18), imputation_field(w, 14), amount_field(15)}};
  return {first, second, last};
}

// F_INMO2 as the check of the amount fields from [1] on (`left` "" when the
// item is only shown or is being deleted: the NIF line first).
void derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, con::key::kIns);
  unset_key(s, '+');
  unset_key(s, '.');
  const int n = amount_number(left);
  if (left.empty()) {
    if (at(w.A_ELEMENTO, 5) == 7) {
      show_nif(s, w, 9);
    } else if (at(w.A_ELEMENTO, 6) == 3) {
      show_nif(s, w, 10);
    }
  } else if (n == 0 || n == 4 || n == 23 || n == 7 || n == 21 || n == 5 || n == 6) {
    return;
  }
  std::vector<Decimal>& a = w.A_ELEMENTO;
  const NetRent r = net_rent(a, n == 17);
  show_amount(s, 14, 44, at(a, 11));
  show_amount(s, 13, 67, r.deductible);
  show_amount(s, 16, 67, r.net_before_reductions);
  if (n == 17) show_amount(s, 18, 67, at(a, 18));
  show_amount(s, 19, 67, at(a, 15));
  show_amount(s, 20, 67, at(a, 19));
  show_amount(s, 21, 67, at(a, 1) + at(a, 19));
}

void summary(Session& s, ItemWork& w) {
  std::vector<Decimal>& sum = w.A_SUM;
  for (int n : {1, 8, 9, 22, 10, 13, 16, 17, 18, 14, 15}) show_amount(s, place(n).row, place(n).col, at(sum, n));
  const Decimal deductible = at(sum, 22) + at(sum, 12) > at(sum, 9) ? at(sum, 9) : at(sum, 22) + at(sum, 12);
  show_amount(s, 13, 67, deductible);
  show_amount(s, 14, 44, at(sum, 11));
  show_amount(s, 16, 67, at(sum, 9).round(2) - (deductible + at(sum, 13)));
  show_amount(s, 20, 67, at(sum, 19));
  show_amount(s, 21, 67, at(sum, 1) + at(sum, 19));
}

void new_item(ItemWork& w) {
  std::vector<Decimal>& a = w.A_ELEMENTO;
  at(a, 3) = 365;
  at(a, 4) = 100;
  at(a, 7) = 1;
  at(a, 20) = 100;
  at(a, 21) = 1;
}

// Without a wealth class the property's tenure is "P " and its texts are
// asked; with one they are the band's, and the class gives the nature.
void before_groups(Session& s, ItemWork& w) {
  if (!has_class(w)) {
    w.A_TEXTOELE[3] = "P ";
    screen(s).clear_area(5, 18, 5, 78);
  } else {
    at(w.A_ELEMENTO, 21) = xb::rtrim(w.MCLAVE) == "B" ? 2 : 1;
  }
}

}  // namespace

Decimal imputed_income(const Decimal& value, const Decimal& percent, const Decimal& days, int key) {
  Decimal yearly;
  switch (key) {
    case 1:
      yearly = (value * percent * kImputedRate / 100).round(2);
      break;
    case 2:
      yearly = (value * percent * kImputedRevisedRate / 100).round(2);
      break;
    case 3:
      yearly = ((value * percent * kImputedNoValueShare).round(2) * kImputedRevisedRate / 100).round(2);
      break;
    default:
      return Decimal();
  }
  return (yearly * days / 365).round(2);
}

NetRent net_rent(std::vector<Decimal>& a, bool left_reduced) {
  NetRent r;
  if (at(a, 22) > at(a, 9)) {
    at(a, 19) = 0;
    at(a, 12) = 0;
  } else {
    at(a, 19) = at(a, 9) - at(a, 22);
    at(a, 12) = at(a, 10) > at(a, 19) ? at(a, 19) : at(a, 10);
  }
  at(a, 11) = at(a, 10) - at(a, 12);
  r.deductible = at(a, 22) + at(a, 12) > at(a, 9) ? at(a, 9) : at(a, 22) + at(a, 12);
  at(a, 19) -= at(a, 12) + at(a, 13);
  r.net_before_reductions = at(a, 19);
  if (left_reduced) at(a, 18) = (at(a, 17) * kCapitalIrregularReduction).round(2);
  at(a, 19) -= at(a, 16) + at(a, 18);
  at(a, 15) = at(a, 14) > Decimal(0) && at(a, 14) > at(a, 19) ? at(a, 14) - at(a, 19) : Decimal();
  at(a, 19) += at(a, 15);
  return r;
}

const SectionScreenDef& datos_b() {
  static const SectionScreenDef def{.section = "B ",
                                    .amounts = 23,
                                    .groups = groups,
                                    .derive = derive,
                                    .summary = summary,
                                    .wealth_band = true,
                                    .number_col = 11,
                                    .new_item = new_item,
                                    .before_groups = before_groups};
  return def;
}

void DATOSB(Session& s, ItemWork& w) { run_section_screen(s, w, datos_b()); }

ScreenLayout datos_b_layout() { return section_layout(datos_b(), "DATOSB"); }

}  // namespace app::income
