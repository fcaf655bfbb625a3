// The wealth complementary data as one field group and three record bindings to
// the family table (the family record's income state and joint figures, the
// person's income base and quota, the rest of the person's data), the income
// fields standing only while the person's income return is open.
#include "app/wealth/wealth_dc.hpp"

#include <string_view>
#include <utility>

#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::wealth {

namespace {

using W = WealthDc;
using F = FieldSpec<W>;
using Row = FieldBinding<W>;

constexpr std::string_view kAmount = "99,999,999.99";
constexpr int kStateRow = 5;
constexpr int kStateCol = 65;
constexpr int kStateWidth = 10;  // "INDIVIDUAL"
constexpr int kBaseRow = 8;
constexpr int kQuotaRow = 9;
constexpr int kAmountCol = 65;

// An amount is never negative and fits its picture.
std::vector<Rule<W>> amount_rules() { return {range(xb::Decimal(0), *xb::Decimal::parse("99999999.99"))}; }

F amount(int row, int col, Target<W> target, std::function<bool(const W&, int)> present = {}) {
  return F{row, col, std::move(target), std::string(kAmount), hint(4), amount_rules(), {}, std::move(present)};
}

// The income return's base and quota: fields while that return is open.
const Group<W>& income_group() {
  static const Group<W> g{{
      amount(kBaseRow, kAmountCol, member("MBASEIMP", &W::MBASEIMP),
             [](const W& w, int) { return income_return_open(w); }),
      amount(kQuotaRow, kAmountCol, member("MCUOTAREN", &W::MCUOTAREN),
             [](const W& w, int) { return income_return_open(w); }),
  }};
  return g;
}

// The other eleven amounts, always fields.
const Group<W>& wealth_group() {
  static const Group<W> g{{
      amount(10, kAmountCol, member("MPATDIVIR", &W::MPATDIVIR)),
      amount(11, 44, member("MBASAHORRO", &W::MBASAHORRO)),
      amount(11, kAmountCol, member("MCUOAHORRO", &W::MCUOAHORRO)),
      amount(13, kAmountCol, member("MCUOTAEXT", &W::MCUOTAEXT)),
      amount(14, kAmountCol, member("MBASEEXT", &W::MBASEEXT)),
      amount(15, kAmountCol, member("MBASENO", &W::MBASENO)),
      amount(16, kAmountCol, member("MBASECEU", &W::MBASECEU)),
      amount(17, kAmountCol, member("MBIENEXTR", &W::MBIENEXTR)),
      amount(18, kAmountCol, member("MCUOTAEFE", &W::MCUOTAEFE)),
      amount(20, kAmountCol, member("MBIENCAT", &W::MBIENCAT)),
      amount(21, kAmountCol, member("MBIENVAL", &W::MBIENVAL)),
  }};
  return g;
}

// The one group the page reads: the income fields (when open) before the others.
const Group<W>& page_group() {
  static const Group<W> g = [] {
    Group<W> all = income_group();
    for (const F& f : wealth_group().fields) all.fields.push_back(f);
    return all;
  }();
  return g;
}

// The family record: the income state, and the couple's base and quota of a
// joint return (only read here; the finishing writes them).
const RecordBinding<W>& family_binding() {
  static const RecordBinding<W> b{"LISTA15",
                                  "family record, wealth complementary data",
                                  {
                                      {"ELEDECLAR", &W::MELEDECLAR, Direction::kLoad},
                                      {"PATGENER", &W::MBASEIMP, Direction::kLoad},
                                      {"PATCUOTR", &W::MCUOTAREN, Direction::kLoad},
                                  }};
  return b;
}

// The person's income base and quota: read unless the return is joint, written
// only while the income return is open.
const RecordBinding<W>& person_income_binding() {
  static const RecordBinding<W> b{"LISTA15",
                                  "person record, income base and quota of the wealth limit",
                                  {
                                      {"PATGENER", &W::MBASEIMP},
                                      {"PATCUOTR", &W::MCUOTAREN},
                                  }};
  return b;
}

// The rest of the person's complementary data.
const RecordBinding<W>& person_binding() {
  static const RecordBinding<W> b{"LISTA15",
                                  "person record, wealth complementary data",
                                  {
                                      {"REVISADO", &W::MREVISADO},
                                      {"PAIS", &W::MPAIS},
                                      {"PATDIVIR", &W::MPATDIVIR},
                                      {"BASAHORRO", &W::MBASAHORRO},
                                      {"CUOAHORRO", &W::MCUOAHORRO},
                                      {"CUOTAEXT", &W::MCUOTAEXT},
                                      {"BASEEXT", &W::MBASEEXT},
                                      {"BASENO", &W::MBASENO},
                                      {"BASECEU", &W::MBASECEU},
                                      {"BIENEXTR", &W::MBIENEXTR},
                                      {"CUOTAEFE", &W::MCUOTAEFE},
                                      {"BIENCAT", &W::MBIENCAT},
                                      {"BIENVAL", &W::MBIENVAL},
                                  }};
  return b;
}

// The person digit as a record number of the family: 1 to 8; 0 for anything
// else (the couple "0" has no record of its own).
long person_number(const W& w) {
  if (w.MDECLAR.size() != 1 || w.MDECLAR[0] < '1' || w.MDECLAR[0] > '8') return 0;
  return w.MDECLAR[0] - '0';
}

// A person not named: the one whose record of the current family is current in
// the family table, where the person chooser leaves it.
void take_current_person(Session& s, W& w) {
  if (person_number(w) != 0) return;
  const xb::WorkArea& a = s.areas.area(kAreaLista);
  if (a.eof() || a.number("RENTANUM") != s.MNUMERO) return;
  const xb::Decimal n = a.number("DECLANUM");
  for (long p = 1; p <= 8; ++p)
    if (n == p) w.MDECLAR = std::string(1, static_cast<char>('0' + p));
}

// Reads the person's data from the family table into `w`.
void load(Session& s, W& w) {
  take_current_person(s, w);
  family_binding().load(w, family_record(s));
  const long person = person_number(w);
  if (person == 0 || !find_person(s, person)) return;
  const xb::WorkArea& a = s.areas.current();
  person_binding().load(w, a);
  if (w.MELEDECLAR != "C") person_income_binding().load(w, a);
}

// The state, and the base and quota when they are only shown.
void show_fixed(Session& s, const W& w) {
  con::Screen& screen = s.console.screen();
  screen.say(kStateRow, kStateCol, xb::padr(income_state_text(w.MELEDECLAR), kStateWidth));
  if (income_return_open(w)) return;
  screen.say(kBaseRow, kAmountCol, xb::transform(w.MBASEIMP, kAmount));
  screen.say(kQuotaRow, kAmountCol, xb::transform(w.MCUOTAREN, kAmount));
}

// Selects `area` again when the scope ends.
struct KeepArea {
  Session& s;
  int area;
  explicit KeepArea(Session& session) : s(session), area(session.areas.selected()) {}
  ~KeepArea() { s.areas.select(area); }
  KeepArea(const KeepArea&) = delete;
  KeepArea& operator=(const KeepArea&) = delete;
};

}  // namespace

bool income_return_open(const WealthDc& w) { return w.MELEDECLAR == "0" || w.MELEDECLAR == " "; }

std::string income_state_text(const std::string& eledeclar) {
  if (eledeclar == "0") return "SIN DATOS";
  if (eledeclar == " ") return "PENDIENTE";
  if (eledeclar == "I") return "INDIVIDUAL";
  if (eledeclar == "C") return "CONJUNTA";
  if (eledeclar == "S") return "SEPARADA";
  return {};
}

bool F_PATRIDC(Session& s, WealthDc& w) {
  const bool edit = s.MPASA == "-";
  if (!edit) {
    const KeepArea keep(s);
    load(s, w);
  }
  show_fixed(s, w);
  run_group(s, w, page_group(), edit);
  return true;
}

void write_dc(Session& s, const WealthDc& w) {
  const long person = person_number(w);
  if (person == 0) return;
  const KeepArea keep(s);
  if (!find_person(s, person)) return;
  RECLOCK(s, 0);
  xb::WorkArea& a = s.areas.current();
  if (income_return_open(w)) person_income_binding().save(w, a);
  person_binding().save(w, a);
  a.flush();
}

std::vector<ScreenLayout> wealth_dc_layouts() {
  std::vector<ScreenLayout> all;
  for (const char* state : {"0", "C"}) {
    W w;
    w.MELEDECLAR = state;
    ScreenLayout l = caption_page(std::string("DC, income state \"") + state + "\"", "dc", 0);
    add_places(l.fields, layout(page_group(), w));
    l.fields.push_back({kStateRow, kStateCol, kStateWidth, "income state"});
    if (!income_return_open(w)) {
      l.fields.push_back({kBaseRow, kAmountCol, static_cast<int>(kAmount.size()), "income base (shown)"});
      l.fields.push_back({kQuotaRow, kAmountCol, static_cast<int>(kAmount.size()), "income quota (shown)"});
    }
    all.push_back(std::move(l));
  }
  return all;
}

std::vector<BindingFields> wealth_dc_bindings() {
  return {binding_fields(family_binding()), binding_fields(person_income_binding()), binding_fields(person_binding())};
}

}  // namespace app::wealth
