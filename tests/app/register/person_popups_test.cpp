/*
 * Tests the checks on a person's dates, sex and change-of-address codes, then drives the popup of
 * complementary data with scripted keys through the shell fixture. Each window test types keys,
 * runs F_ADICIO through the adicio helper, and reads back screen cells and the PersonArrays slots.
 * The rows the window shows depend on the relationship string: "DEC", "0" and "5" each give a
 * different layout. A run whose keys ran out leaves its gets and window behind, so second runs
 * clear them first.
 */
#include "app/register/person_popups.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/toolkit_test_support.hpp"
#include "console/keys.hpp"
#include "console/scripted_backend.hpp"
#include "support/dates.hpp"

namespace app {
namespace {

using test::ShellFixture;

using test_support::ymd;

TEST(PersonChecks, DatesAndCodes) {
  EXPECT_TRUE(nacimiento_valid(ymd(1884, 1, 1)));
  EXPECT_TRUE(nacimiento_valid(ymd(2015, 12, 31)));
  // Birth dates are accepted from 1884 through 2015, so one day past either end is refused.
  EXPECT_FALSE(nacimiento_valid(ymd(1883, 12, 31)));
  EXPECT_FALSE(nacimiento_valid(ymd(2016, 1, 1)));
  EXPECT_FALSE(nacimiento_valid(xb::Date()));  // the birth date is required
  EXPECT_TRUE(adopcion_valid(xb::Date()));
  EXPECT_TRUE(adopcion_valid(ymd(1990, 6, 1)));
  EXPECT_FALSE(adopcion_valid(ymd(2016, 1, 1)));
  EXPECT_TRUE(fallecimiento_valid(xb::Date()));
  EXPECT_TRUE(fallecimiento_valid(ymd(2015, 1, 1)));
  EXPECT_TRUE(fallecimiento_valid(ymd(2015, 12, 30)));
  // Matching the hint shown later, death dates run from 01-01-2015 to 30-12-2015 or stay empty.
  EXPECT_FALSE(fallecimiento_valid(ymd(2015, 12, 31)));  // the last day of the year is refused
  EXPECT_FALSE(fallecimiento_valid(ymd(2014, 12, 31)));
  EXPECT_TRUE(sexo_valid("1"));
  EXPECT_TRUE(sexo_valid("2"));
  EXPECT_FALSE(sexo_valid(" "));
  EXPECT_FALSE(sexo_valid("3"));
  EXPECT_TRUE(cambio_valid(" "));
  EXPECT_TRUE(cambio_valid("+"));
  EXPECT_FALSE(cambio_valid("-"));
}

struct PersonPopupTest : ShellFixture {
  PersonArrays a;
  // Runs the window; false when the keys ran out inside it (the window is then
  // still on the screen).
  bool adicio(int p, std::string_view name, std::string_view parentesco) {
    // ScriptEnded is thrown when the scripted keys are used up, so an unfinished window becomes a
    // false return rather than a failed test.
    try {
      return F_ADICIO(s, a, p, name, parentesco);
    } catch (const con::ScriptEnded&) {
      return false;
    }
  }
};

TEST_F(PersonPopupTest, DeclarantTypesEveryField) {
  type("2");  // sex; the keys run out in the birth date
  EXPECT_FALSE(adicio(1, "GARCIA PEREZ ANA", "DEC"));
  EXPECT_EQ(at(8, 45, 23), " DATOS COMPLEMENTARIOS ");
  EXPECT_EQ(at(10, 38, 16), "GARCIA PEREZ ANA");
  EXPECT_EQ(at(12, 38, 28), "Sexo . . . . . . . . . . . .");
  EXPECT_EQ(at(13, 38, 28), "Fecha de nacimiento  . . . .");
  EXPECT_EQ(at(14, 38, 28), "Código País de residencia. .");
  EXPECT_EQ(at(15, 38, 28), "Cambio de domicilio  . . . .");
  // Inside the window dates show four-digit years, yet once it closes the editor's style is
  // kDdMmYy again.
  EXPECT_EQ(at(13, 67, 10), "  -  -    ");  // four-digit years inside the window
  EXPECT_EQ(at(23, 37, 41), "  De 1884 a 2015" + std::string(25, ' '));
  EXPECT_EQ(a.A_SEXO[1], "2");

  // Clearing the gets and the window stack undoes the abandoned first run, so the second starts
  // from a clean editor.
  s.editor.clear_gets();
  s.A_VENTANA.forget_all();
  a = PersonArrays();
  const std::size_t depth = s.A_VENTANA.depth();
  // Sex 1, birth 15031970, country ESP, change +: each full field moves on without Enter.
  type("115031970ESP+");
  EXPECT_TRUE(adicio(1, "GARCIA PEREZ ANA", "DEC"));
  EXPECT_EQ(a.A_SEXO[1], "1");
  EXPECT_EQ(a.A_NACI[1], ymd(1970, 3, 15));
  EXPECT_EQ(a.A_PAIS[1], "ESP");
  EXPECT_EQ(a.A_CAMB[1], "+");
  // The depth is back where it was, so a finished window removes itself.
  EXPECT_EQ(s.A_VENTANA.depth(), depth);
  EXPECT_EQ(s.editor.date_style(), xb::DateStyle::kDdMmYy);
}

TEST_F(PersonPopupTest, ChildHasAdoptionAndDeathAboveCountry) {
  type("1");
  EXPECT_FALSE(adicio(3, "GARCIA LOPEZ LUIS", "0"));
  EXPECT_EQ(at(14, 38, 28), "Fecha de adopción  . . . . .");
  EXPECT_EQ(at(15, 38, 28), "Fecha de fallecimiento . . .");
  EXPECT_EQ(at(16, 38, 28), "Código País de residencia. .");
  EXPECT_EQ(at(17, 38, 28), "Cambio de domicilio  . . . .");

  s.editor.clear_gets();
  s.A_VENTANA.forget_all();
  // Sex, birth, adoption left empty, death on 31-12-2015 refused, then 30-12-2015.
  type("101012010{Enter}31122015{Ctrl+U}30122015{Enter} ");
  EXPECT_TRUE(adicio(3, "GARCIA LOPEZ LUIS", "0"));
  EXPECT_EQ(a.A_SEXO[3], "1");
  EXPECT_EQ(a.A_NACI[3], ymd(2010, 1, 1));
  // Person 3's adoption and death land in slot 1, and person 10's in slot 8 below: two below the
  // position.
  EXPECT_TRUE(a.A_ADOP[1].empty());
  EXPECT_EQ(a.A_FALL[1], ymd(2015, 12, 30));
  EXPECT_EQ(a.A_PAIS[3], "   ");
  EXPECT_EQ(a.A_CAMB[3], " ");
}

TEST_F(PersonPopupTest, AscendantHasOnlyBirthAndDeath) {
  type("01011940");
  EXPECT_FALSE(adicio(9, "PEREZ RUIZ JUAN", "5"));
  // For an ascendant the sex, adoption and country rows stay blank.
  EXPECT_EQ(at(12, 38, 28), std::string(28, ' '));
  EXPECT_EQ(at(13, 38, 28), "Fecha de nacimiento  . . . .");
  EXPECT_EQ(at(14, 38, 28), std::string(28, ' '));
  EXPECT_EQ(at(15, 38, 28), "Fecha de fallecimiento . . .");
  EXPECT_EQ(at(16, 38, 28), std::string(28, ' '));
  EXPECT_EQ(at(23, 37, 41), "  De 01-01-2015 a 30-12-2015 o vacio     ");
  EXPECT_EQ(a.A_NACI[9], ymd(1940, 1, 1));
}

TEST_F(PersonPopupTest, OtherRelativeHasAdoption) {
  type("01012000{Enter}{Enter}");
  EXPECT_TRUE(adicio(10, "PEREZ RUIZ EVA", "1"));
  EXPECT_EQ(a.A_NACI[10], ymd(2000, 1, 1));
  EXPECT_TRUE(a.A_ADOP[8].empty());
  EXPECT_TRUE(a.A_FALL[8].empty());
}

TEST_F(PersonPopupTest, EscBeforeDoesNothingEscInsideAbandons) {
  // With Esc as the last key before the call, no window is drawn and the screen is unchanged.
  console.set_last_key(con::key::kEsc);
  const auto before = cells();
  EXPECT_TRUE(adicio(1, "X", "DEC"));
  EXPECT_TRUE(cells() == before);

  console.set_last_key(0);
  // Esc bound to F_ESCAREN abandons mid-way: MPASA becomes "+", the stack empties and the sex
  // typed so far stays stored.
  set_key(s, con::key::kEsc, F_ESCAREN);
  s.MPASA = "-";
  type("1{Esc}");
  EXPECT_TRUE(adicio(1, "X", "DEC"));
  EXPECT_EQ(s.MPASA, "+");
  EXPECT_TRUE(s.A_VENTANA.empty());
  EXPECT_EQ(s.editor.date_style(), xb::DateStyle::kDdMmYy);
  EXPECT_EQ(a.A_SEXO[1], "1");
  const auto after = cells();
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Every other cell must match the screen before the window.
    if (i / 80 == 23) continue;  // the hint line is the page's to redraw
    EXPECT_TRUE(after[i] == before[i]) << i / 80 << "," << i % 80;
  }
}

}  // namespace
}  // namespace app
