#include "app/register/person_popups.hpp"

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

bool year_in_range(const xb::Date& date) { return date.year() >= 1884 && date.year() <= 2015; }

}  // namespace

bool sexo_valid(std::string_view sexo) { return sexo == "1" || sexo == "2"; }

bool nacimiento_valid(const xb::Date& date) { return year_in_range(date); }

bool adopcion_valid(const xb::Date& date) { return date.empty() || year_in_range(date); }

bool fallecimiento_valid(const xb::Date& date) {
  return date.empty() ||
         (date >= xb::Date::from_ymd(2015, 1, 1) && date <= xb::Date::from_ymd(2015, 12, 30));
}

bool cambio_valid(std::string_view cambio) { return cambio == " " || cambio == "+"; }

bool F_WEADIC(Session& s, std::string_view text) {
  con::Screen& screen = s.console.screen();
  screen.clear_area(23, 37, 23, 77);
  screen.say(23, 39, text);
  return true;
}

bool F_ADICIO(Session& s, PersonArrays& a, int p, std::string_view name, std::string_view parentesco) {
  if (s.console.last_key() == con::key::kEsc || p < 1 || p > 12) return true;
  con::Screen& screen = s.console.screen();
  F_ABRECUAD(s, 7, 36, 24, 78, " DATOS COMPLEMENTARIOS ");
  set_frame_color(s);
  screen.say(10, 38, name);
  set_text_color(s);

  const int k = p > 2 ? 2 : 0;
  const bool persona = p < 9;  // declarant, spouse or child
  const bool adopcion = p > 2 && parentesco != kParentescoAscendiente;
  const bool fallecimiento = p > 2;
  if (persona) screen.say(12, 38, "Sexo . . . . . . . . . . . .");
  screen.say(13, 38, "Fecha de nacimiento  . . . .");
  if (adopcion) screen.say(14, 38, "Fecha de adopción  . . . . ."_cp850);
  if (fallecimiento) screen.say(15, 38, "Fecha de fallecimiento . . .");
  if (persona) {
    screen.say(14 + k, 38, "Código País de residencia. ."_cp850);
    screen.say(15 + k, 38, "Cambio de domicilio  . . . .");
  }

  s.editor.set_date_style(xb::DateStyle::kDdMmYyyy);
  const long i = p;
  const long j = p - 2;
  auto hint = [&s](std::string_view text) { return [&s, text] { return F_WEADIC(s, text); }; };
  if (persona)
    F_GET(s, 12, 67, con::element("A_SEXO", a.A_SEXO, [i] { return i; }), "9", hint("[1] Hombre /[2] Mujer"),
          [&a, i] { return sexo_valid(a.A_SEXO[static_cast<std::size_t>(i)]); });
  F_GET(s, 13, 67, con::element("A_NACI", a.A_NACI, [i] { return i; }), {}, hint("De 1884 a 2015"),
        [&a, i] { return nacimiento_valid(a.A_NACI[static_cast<std::size_t>(i)]); });
  if (adopcion)
    F_GET(s, 14, 67, con::element("A_ADOP", a.A_ADOP, [j] { return j; }), {}, hint("De 1884 a 2015 o vacio"),
          [&a, j] { return adopcion_valid(a.A_ADOP[static_cast<std::size_t>(j)]); });
  if (fallecimiento)
    F_GET(s, 15, 67, con::element("A_FALL", a.A_FALL, [j] { return j; }), {},
          hint("De 01-01-2015 a 30-12-2015 o vacio"),
          [&a, j] { return fallecimiento_valid(a.A_FALL[static_cast<std::size_t>(j)]); });
  if (persona) {
    F_GET(s, 14 + k, 67, con::element("A_PAIS", a.A_PAIS, [i] { return i; }), "!!!",
          hint("Blanco o Código s/Manual IRPF"_cp850));
    F_GET(s, 15 + k, 67, con::element("A_CAMB", a.A_CAMB, [i] { return i; }), "#", hint("[+] Si"),
          [&a, i] { return cambio_valid(a.A_CAMB[static_cast<std::size_t>(i)]); });
  }
  s.editor.read();
  s.editor.set_date_style(xb::DateStyle::kDdMmYy);
  F_CIERCUAD(s);
  return true;
}

}  // namespace app
