// Section J4's screen as a section-screen definition: the deduction key with
// its pop-up window and label, the disabled person's number for keys 4 and 5,
// the period's dates kept in amounts as day counts, and the net shown after
// each amount or date.
#include "app/income/datos_j4.hpp"

#include <string>

#include "app/data/item_codes.hpp"
#include "app/register/code_tables.hpp"
#include "app/register/nif.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app::income {

using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr int kAmounts = 18;
constexpr int kFirstDay = 17;  // the period's first date
constexpr int kLastDay = 18;   // and its last
constexpr int kAmountCol = 67;
constexpr int kNetRow = 11;

constexpr std::string_view kKeys = "123456";
constexpr std::string_view kDescriptionHint =
    "En blanco anula. Si Familia Numerosa : Nº título/ Nombre/ Descripción"_cp850;
constexpr std::string_view kKeyHint = "Válido [1]/[2]/[3]/[4]/[5]/[6]"_cp850;
constexpr std::string_view kDateHint = "Formato dd-mm-aa";
constexpr std::string_view kDisabledHint = "NIF del Discapacitado";
constexpr std::string_view kAssignor1Hint = "NIF del cedente 1º"_cp850;
constexpr std::string_view kAssignor2Hint = "NIF del cedente 2º"_cp850;
constexpr std::string_view kBeneficiaryHint = "NIF del beneficiario";
constexpr std::string_view kDisabledFrame = "NIF   [         ]";
constexpr std::string_view kKeyTitle = " CLAVE DE DEDUCCION ";
constexpr std::string_view kNoLabel = "                   ";

// The deduction keys: the line of the key window and the label of row 5.
struct FamilyKey {
  std::string_view line, label;
};
constexpr FamilyKey kFamilyKeys[] = {
    {"1 Por maternidad               ", "MATERNINAD         "},
    {"2 Familia Numerosa General", "F.NUMEROSA GENERAL "},
    {"3    \"       \"     Especial", "F.NUMEROSA ESPECIAL"},
    {"4 Descendiente discapacitado", "DESCENDIENTE       "},
    {"5 Ascendiente       \"       ", "ASCENDIENTE        "},
    {"6 Ascendiente con 2 hijos", "ASCENDIENTE 2 HIJOS"},
};

con::Screen& screen(Session& s) { return s.console.screen(); }

Decimal& at(std::vector<Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

std::string_view key_of(const ItemWork& w) {
  return w.A_TEXTOELE.size() > 2 ? std::string_view(w.A_TEXTOELE[2]) : std::string_view();
}

// Keys 4 and 5 name a disabled person.
bool names_disabled(std::string_view key) { return key == "4" || key == "5"; }

bool is_date(std::string_view field) { return field == "MFECHAINI" || field == "MFECHAFIN"; }

// F_MOSTFAMI: the key window beside the key field.
bool F_MOSTFAMI(Session& s) {
  open_code_table(s, 9, 44, 22, 78, kKeyTitle);
  int row = 12;
  for (const FamilyKey& k : kFamilyKeys) screen(s).say(row++, 46, k.line);
  return true;
}

// The key's label, and for keys 4 and 5 the disabled person's NIF on row 6
// (row 6 cleared for the other keys).
void show_key(Session& s, ItemWork& w) {
  screen(s).say(5, 58, family_key_label(key_of(w)));
  if (names_disabled(key_of(w))) {
    screen(s).say(6, 48, kDisabledFrame);
    screen(s).say(6, 55, w.A_TEXTOELE[3]);
  } else {
    screen(s).clear_area(6, 48, 6, 78);
  }
}

// F_VARIFAMI: asking, the check of the key field: a key outside 1-6 rings and
// stays; an accepted one closes the key window, and keys 4 and 5 ask the
// disabled person's NIF at once. Not asking, the key's label and the NIF
// only shown.
bool F_VARIFAMI(Session& s, ItemWork& w, bool asking) {
  const std::string_view key = key_of(w);
  if (asking) {
    if (key.size() != 1 || kKeys.find(key.front()) == std::string_view::npos) {
      ring_bell(s);
      return false;
    }
    close_code_table(s);
  }
  show_key(s, w);
  clear_message_line(s);
  if (asking && names_disabled(key)) {
    read_in_window(s, [&s, &w] {
      F_GET(s, 6, 55, piece(3).ref(w, 1), "@!", [&s] { return F_WHEN(s, 1, kDisabledHint); },
            [&s] { return F_NIF(s); });
    });
  }
  return true;
}

// F_FAMIL: after an amount or a date, the dates kept when a date was left,
// and the net shown.
void F_FAMIL(Session& s, ItemWork& w, std::string_view left) {
  std::vector<Decimal>& a = w.A_ELEMENTO;
  if (is_date(left)) {
    at(a, kFirstDay) = period_day(w.MFECHAINI);
    at(a, kLastDay) = period_day(w.MFECHAFIN);
  }
  show_amount(s, kNetRow, kAmountCol, family_net(a));
}

FieldSpec<ItemWork> amount_field(int n, int row) {
  return {row, kAmountCol, amount(n), std::string(kAmountPicture), hint(4)};
}

FieldSpec<ItemWork> nif_field(int n, int row, std::string_view text) {
  return {row, 53, piece(n), "@!", hint(1, std::string(text)), {nif()}};
}

FieldSpec<ItemWork> date_field(xb::Date ItemWork::*date, std::string name, int col) {
  return {13, col, member(std::move(name), date), "", hint(1, std::string(kDateHint))};
}

FieldSpec<ItemWork> count_field(int n, int row) { return {row, 60, amount(n), "99", hint(4)}; }

std::vector<Group<ItemWork>> groups(ItemWork& w) {
  ItemWork* work = &w;
  Group<ItemWork> head{{
      {5, 16, piece(1), "@!", hint(1, std::string(kDescriptionHint)), {deletion_check(w)}},
      {5, 55, piece(2), "#", hint(1, std::string(kKeyHint)),
       {checked_by([work](Session& s) { return F_VARIFAMI(s, *work, true); })}, Popup{F_MOSTFAMI, {}}},
  }};
  Group<ItemWork> rest{{
      amount_field(1, 8),
      amount_field(2, 9),
      amount_field(3, 10),
      date_field(&ItemWork::MFECHAINI, "MFECHAINI", 36),
      date_field(&ItemWork::MFECHAFIN, "MFECHAFIN", 54),
      count_field(5, 14),
      count_field(6, 15),
      nif_field(4, 16, kAssignor1Hint),
      nif_field(5, 17, kAssignor2Hint),
      nif_field(6, 18, kBeneficiaryHint),
  }};
  return {head, rest};
}

// The last check of every field: the calculator let go; F_FAMIL after the
// amounts and the dates; a pass that read nothing (a view, a deletion) shows
// the key's label, the disabled person's NIF and the net.
void derive(Session& s, ItemWork& w, std::string_view left) {
  unset_key(s, '+');
  const int n = amount_number(left);
  if (left.empty()) {
    F_VARIFAMI(s, w, false);
    F_FAMIL(s, w, left);
  } else if (is_date(left) || (n >= 1 && n <= 3)) {
    F_FAMIL(s, w, left);
  }
}

// Each time the item is edited: its dates from [17] and [18]; the key's label,
// the disabled person's NIF and the net as they stand.
void before_groups(Session& s, ItemWork& w) {
  w.MFECHAINI = amount_to_date(at(w.A_ELEMENTO, kFirstDay));
  w.MFECHAFIN = amount_to_date(at(w.A_ELEMENTO, kLastDay));
  show_key(s, w);
  show_amount(s, kNetRow, kAmountCol, family_net(w.A_ELEMENTO));
}

void summary(Session& s, ItemWork& w) {
  for (int n = 1; n <= 3; ++n) show_amount(s, n + 7, kAmountCol, at(w.A_SUM, n));
  show_amount(s, kNetRow, kAmountCol, family_net(w.A_SUM));
}

const SectionScreenDef& def() {
  static const SectionScreenDef d{.section = "J4", .amounts = kAmounts, .groups = groups, .derive = derive,
                                  .summary = summary, .number_col = 11, .before_groups = before_groups};
  return d;
}

}  // namespace

std::string_view family_key_label(std::string_view key) {
  if (key.size() != 1) return kNoLabel;
  const std::size_t k = kKeys.find(key.front());
  return k == std::string_view::npos ? kNoLabel : kFamilyKeys[k].label;
}

Decimal period_day(xb::Date date) { return date.empty() ? Decimal() : date_to_amount(date); }

Decimal family_net(const std::vector<Decimal>& a) { return a.at(1) - a.at(2) - a.at(3); }

const SectionScreenDef* datos_j4(std::string_view stored) { return stored == "J4" ? &def() : nullptr; }

std::vector<ScreenLayout> datos_j4_layouts() {
  ScreenLayout disabled = section_layout(def(), "DATOSJ4 key 4");
  disabled.labels = {{6, 48, std::string(kDisabledFrame)}};
  disabled.fields.push_back({6, 55, 9, "A_TEXTOELE[3]", hint_texts(hint(1, std::string(kDisabledHint)), "A_TEXTOELE[3]")});
  return {section_layout(def(), "DATOSJ4"), disabled};
}

}  // namespace app::income
