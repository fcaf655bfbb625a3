// The person window F_ADICIO: one field group over the person arrays at the
// person's index, its rows standing by the kind of person (a child's adoption
// and death, a relative's fewer fields), date windows for birth, adoption and
// death, the hints on the window's own message bar.
#include "app/register/person_popups.hpp"

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

// The codes of the sex and change-of-address fields.
constexpr std::string_view kSexos = "12";
constexpr std::string_view kCambios = " +";
// The window's left edge; its hints stand on its own message bar, row 23 from
// column 39.
constexpr int kWindowLeft = 36;
constexpr int kWindowHintCol = 39;

// One code of `codes`, as the window's rule (F_MENU) accepts it.
bool code_in(std::string_view value, std::string_view codes) {
  return value.size() == 1 && codes.find(value[0]) != std::string_view::npos;
}

constexpr std::string_view kAdopcion = "Fecha de adopción  . . . . ."_cp850;
constexpr std::string_view kPais = "Código País de residencia. ."_cp850;
constexpr std::string_view kPaisHint = "Blanco o Código s/Manual IRPF"_cp850;

xb::Date ymd(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

const FieldRule& birth_window() {
  static const FieldRule r = date_window(ymd(1884, 1, 1), ymd(2015, 12, 31), false);
  return r;
}
const FieldRule& adoption_window() {
  static const FieldRule r = date_window(ymd(1884, 1, 1), ymd(2015, 12, 31), true);
  return r;
}
// A death in the tax year, before its last day.
const FieldRule& death_window() {
  static const FieldRule r = date_window(ymd(2015, 1, 1), ymd(2015, 12, 30), true);
  return r;
}

// The window's working copy: the person arrays, the person and its
// relationship code.
struct PersonWindow {
  PersonArrays* a;
  int p;
  std::string relation;
};
using W = PersonWindow;
using F = FieldSpec<W>;

// Element p (or p + offset) of one of the person arrays.
template <class T>
Target<W> person(std::string name, std::vector<T> PersonArrays::*array, int offset = 0) {
  return {name, [name, array, offset](W& w, int) {
            return con::element(name, w.a->*array, [i = long{w.p + offset}] { return i; });
          }};
}

bool own_person(const W& w, int) { return w.p < 9; }              // declarant, spouse or child
bool couple(const W& w, int) { return w.p <= 2; }                 // no adoption or death rows
bool child(const W& w, int) { return w.p > 2 && w.p < 9; }         // country and change two rows lower
bool not_couple(const W& w, int) { return w.p > 2; }
bool adoptable(const W& w, int) { return w.p > 2 && w.relation != kParentescoAscendiente; }

Hint window_hint(std::string text) {
  Hint h = hint(0, std::move(text));
  h.show = [](Session& s, std::string_view t) { F_WEADIC(s, t); };
  h.col = kWindowHintCol;
  return h;
}

// The fields of the window, at column 67; the rows of the country and the
// change of address are two lower for a child, whose adoption and death come
// first.
const Group<W>& window_fields() {
  static const Group<W> g{{
      F{12, 67, person("A_SEXO", &PersonArrays::A_SEXO), "9", window_hint("[1] Hombre /[2] Mujer"), {one_of(std::string(kSexos))},
        {}, own_person},
      F{13, 67, person("A_NACI", &PersonArrays::A_NACI), "", window_hint("De 1884 a 2015"), {birth_window()}},
      F{14, 67, person("A_ADOP", &PersonArrays::A_ADOP, -2), "", window_hint("De 1884 a 2015 o vacio"),
        {adoption_window()}, {}, adoptable},
      F{15, 67, person("A_FALL", &PersonArrays::A_FALL, -2), "", window_hint("De 01-01-2015 a 30-12-2015 o vacio"),
        {death_window()}, {}, not_couple},
      F{14, 67, person("A_PAIS", &PersonArrays::A_PAIS), "!!!",
        window_hint(std::string(kPaisHint)), {}, {}, couple},
      F{15, 67, person("A_CAMB", &PersonArrays::A_CAMB), "#", window_hint("[+] Si"), {one_of(std::string(kCambios))}, {}, couple},
      F{16, 67, person("A_PAIS", &PersonArrays::A_PAIS), "!!!",
        window_hint(std::string(kPaisHint)), {}, {}, child},
      F{17, 67, person("A_CAMB", &PersonArrays::A_CAMB), "#", window_hint("[+] Si"), {one_of(std::string(kCambios))}, {}, child},
  }, -1, 0, false};
  return g;
}

struct Label {
  int row;
  std::string_view text;  // code page 850
  bool (*present)(const W&, int);
};

bool always(const W&, int) { return true; }

// The labels at column 38.
const std::vector<Label>& window_labels() {
  static const std::vector<Label> labels = {
      {12, "Sexo . . . . . . . . . . . .", own_person},
      {13, "Fecha de nacimiento  . . . .", always},
      {14, kAdopcion, adoptable},
      {15, "Fecha de fallecimiento . . .", not_couple},
      {14, kPais, couple},
      {15, "Cambio de domicilio  . . . .", couple},
      {16, kPais, child},
      {17, "Cambio de domicilio  . . . .", child},
  };
  return labels;
}

}  // namespace

void clear_person(PersonArrays& a, int p) {
  const auto i = static_cast<std::size_t>(p);
  a.A_SEXO[i] = " ";
  a.A_NACI[i] = xb::Date();
  a.A_PAIS[i] = "   ";
  a.A_CAMB[i] = " ";
  a.A_PRIM[i] = " ";
  a.A_RECT[i] = " ";
  a.A_CERT[i] = " ";
  a.A_BORR[i] = "0";
}

bool sexo_valid(std::string_view sexo) { return code_in(sexo, kSexos); }
bool nacimiento_valid(const xb::Date& date) { return date_in_window(date, birth_window()); }
bool adopcion_valid(const xb::Date& date) { return date_in_window(date, adoption_window()); }
bool fallecimiento_valid(const xb::Date& date) { return date_in_window(date, death_window()); }
bool cambio_valid(std::string_view cambio) { return code_in(cambio, kCambios); }

bool F_WEADIC(Session& s, std::string_view text) {
  con::Screen& screen = s.console.screen();
  // The page's last hint, cut by the window, goes from the prompt line too.
  screen.clear_area(kPromptRow, 1, kPromptRow, kWindowLeft - 1);
  screen.clear_area(kPromptRow, kWindowLeft + 1, kPromptRow, 77);
  screen.say(kPromptRow, kWindowHintCol, text);
  return true;
}

bool F_ADICIO(Session& s, PersonArrays& a, int p, std::string_view name, std::string_view parentesco) {
  if (s.console.last_key() == con::key::kEsc || p < 1 || p > 12) return true;
  con::Screen& screen = s.console.screen();
  F_ABRECUAD(s, 7, kWindowLeft, 24, 78, " DATOS COMPLEMENTARIOS ");
  set_frame_color(s);
  screen.say(10, 38, name);
  set_text_color(s);

  W w{&a, p, std::string(parentesco)};
  for (const Label& l : window_labels())
    if (l.present(w, 1)) screen.say(l.row, 38, l.text);

  s.editor.set_date_style(xb::DateStyle::kDdMmYyyy);
  struct ShortDates {
    Session& s;
    ~ShortDates() { s.editor.set_date_style(xb::DateStyle::kDdMmYy); }
  } short_dates{s};
  // One read over the window's fields; the page's keys stay as they are.
  run_group(s, w, window_fields(), true);
  F_CIERCUAD(s);
  return true;
}

// The window's layout for the layout check: labels and fields of person p
// (relationship code `parentesco`).
ScreenLayout person_window_layout(int p, std::string_view parentesco) {
  PersonArrays a;
  W w{&a, p, std::string(parentesco)};
  ScreenLayout l;
  l.name = "F_ADICIO " + std::to_string(p) + " " + std::string(parentesco);
  for (const Label& label : window_labels())
    if (label.present(w, 1)) l.labels.push_back({label.row, 38, std::string(label.text)});
  l.fields = layout(window_fields(), w, 1, xb::DateStyle::kDdMmYyyy);
  l.top = 7;
  l.left = kWindowLeft;
  l.bottom = 24;
  l.right = 78;
  return l;
}

}  // namespace app
