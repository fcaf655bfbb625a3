// The section menu of the income-tax entry and the item prompt, as a user
// types them on a station of an office built for the test.
#include "app/income/section_menu.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../register/family_test_support.hpp"
#include "app/income/item_store.hpp"
#include "app/data/item_codes.hpp"
#include "app/income/datos_da.hpp"
#include "app/income/section_screen.hpp"
#include "app/register/family_select.hpp"
#include "xbase/dbf/table.hpp"
#include "support/office_builder.hpp"

namespace app::test {
namespace {

class SectionMenuTest : public RegisterFixture {
 protected:
  // Family 7 (married couple, income return not activated): work items of
  // the declarant, the couple's interest, a family payment of section J4, and
  // six more work items of the declarant to list.
  static void family_seven(test_support::OfficeBuilder& b) {
    b.family(7).declarant("GARCÍA, JUAN", "12345678Z").spouse("LÓPEZ, ANA", "87654321X").set("ELEDECLAR", "0");
    for (int i = 1; i <= 6; ++i)
      b.item(7, 1, "A ").texto("EMPRESA " + std::to_string(i)).valor(4, std::to_string(i * 1000));
    b.item(7, 0, "C1").texto("BANCO").valor(8, "100.00");
    b.item(7, 1, "J4").texto(std::string(30, ' ') + "1").valor(1, "10.00");
  }

  // A station on the office `families` builds, with family `number` chosen
  // and reserved.
  Station& on_family(long number, const std::function<void(test_support::OfficeBuilder&)>& families) {
    test_support::OfficeBuilder b(dir.path());
    families(b);
    b.build();
    Station& st = started();
    st.s.MOPCION = "1";
    run(st, std::to_string(number) + "{Enter}", [&st] { return app::F_RENTA(st.s); });
    EXPECT_EQ(st.s.MNUMERO, number);
    return st;
  }
  Station& on_family_seven() { return on_family(7, family_seven); }

  // Whether a key wait showed `text` on its prompt line.
  bool prompted(const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.prompt().find(text) != std::string::npos) return true;
    return false;
  }

  // The visit of `person` to section A of family 7 starts.
  app::income::ItemWork section_a(Station& st, std::string person) {
    app::income::ItemWork w;
    w.MDECLAR = std::move(person);
    w.MAPARTADO = "A ";
    app::income::open_scope(st.s, w);
    return w;
  }

  std::string eledeclar(Station& st) {
    xb::WorkArea& lista = st.s.areas.area(app::kAreaLista);
    lista.go_to(static_cast<std::uint32_t>(st.s.MREGISLIS));
    return lista.text("ELEDECLAR");
  }
};

TEST_F(SectionMenuTest, TheDotMarksTheSectionsThatHoldData) {
  Station& st = on_family_seven();
  run(st, ".-", [&st] { app::income::ENTRAREN(st.s); });
  ASSERT_GE(shots.size(), 2u);
  const Shot& before = shots[0];
  const Shot& marked = shots[1];
  EXPECT_EQ(before.at(8, 1, 2), "  ");
  EXPECT_EQ(marked.at(8, 1, 2), "->");    // A
  EXPECT_EQ(marked.at(9, 1, 2), "->");    // C1: the couple's interest
  EXPECT_EQ(marked.at(10, 1, 2), "  ");   // C2
  EXPECT_EQ(marked.at(11, 1, 2), "  ");   // B
  EXPECT_EQ(marked.at(15, 38, 2), "->");  // J4
  EXPECT_EQ(marked.at(16, 38, 2), "  ");  // M4
  EXPECT_TRUE(marked.prompt().starts_with("¿ OPCION ?    [")) << marked.prompt();
  // Entering activated the income return.
  EXPECT_EQ(eledeclar(st), " ");
  // The flags are cleared again.
  for (std::size_t i = 1; i <= 38; ++i) EXPECT_EQ(st.s.A_APARTADO[i], 0) << i;
}

// The menu tells the four sections of gains and losses apart, and a marker
// never touches the text of the line it stands beside.
TEST_F(SectionMenuTest, TheGainSectionsAreToldApartAndTheMarkersStandClear) {
  Station& st = on_family(9, [](test_support::OfficeBuilder& b) {
    b.family(9).declarant("PEREZ, LUIS", "12345678Z");
    b.item(9, 1, "J2").texto("PENSION").valor(1, "100.00");
  });
  run(st, ".-", [&st] { app::income::ENTRAREN(st.s); });
  ASSERT_GE(shots.size(), 2u);
  const Shot& marked = shots[1];
  EXPECT_EQ(marked.at(8, 41, 37), "G1 Ganancias: premios, ayudas y otras");
  EXPECT_EQ(marked.at(9, 41, 38), "G2 Ganancias y pérdidas: transmisiones");
  EXPECT_EQ(marked.at(10, 41, 36), "G3 Ganancias imputadas y a compensar");
  EXPECT_EQ(marked.at(11, 41, 36), "G4 Ganancias exentas por reinversión");
  EXPECT_EQ(marked.at(13, 7, 36), "Estim. directa simplificada    -> I2");
  // The general deductions go half to each quota: the line says so as their screen's title does.
  EXPECT_EQ(marked.at(18, 41, 36), "OD Deducciones generales de la cuota");
}

// Plan contributions of section A light the mark of the social-welfare section
// as well; C2's summary adds its expenses up on row 14, under the row that asks
// them.
TEST_F(SectionMenuTest, PlanContributionsMarkTheirSectionAndC2TotalsItsExpensesOnRow14) {
  Station& st = on_family(8, [](test_support::OfficeBuilder& b) {
    b.family(8).declarant("PEREZ, LUIS", "12345678Z").set("ELEDECLAR", "0");
    b.item(8, 1, "A ").texto("EMPRESA").valor(6, "300.00");
    b.item(8, 1, "C2").texto("PRESTAMO").valor(8, "900.00").valor(23, "50.00");
  });
  run(st, ".B21---", [&st] { app::income::ENTRAREN(st.s); });
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[1].at(8, 1, 2), "->");    // A
  EXPECT_EQ(shots[1].at(12, 38, 2), "->");  // I1, by the plan contributions of section A
  const Shot* c2 = nullptr;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¿ ELEMENTO ?")) c2 = &shot;
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(xb::alltrim(c2->at(14, 67, 11)), "50.00");
  EXPECT_EQ(xb::alltrim(c2->at(13, 67, 11)), "");
}

TEST_F(SectionMenuTest, AnUnknownAnswerRingsAndEverySectionHasItsScreen) {
  Station& st = on_family_seven();
  run(st, "ZZ-", [&st] { app::income::ENTRAREN(st.s); });
  ASSERT_GE(shots.size(), 3u);
  EXPECT_GT(shots[2].bells, shots[1].bells);  // "ZZ" refused with the bell
  for (const app::IncomeSection& section : app::income_sections())
    EXPECT_NE(app::income::section_screen_def(section.stored), nullptr) << section.stored;
}

// The item prompt: a number the scope lacks, the list of its items five a
// page, an item found by number, a new one, leaving.
TEST_F(SectionMenuTest, TheItemPromptFindsListsAndStartsItems) {
  Station& st = on_family_seven();
  app::income::ItemWork w = section_a(st, "1");

  run(st, "9{Enter}. 2{Enter}", [&] { app::income::F_ELEMENTO(st.s, w); });
  EXPECT_EQ(w.MELEMENTO, 2);
  ASSERT_NE(w.MREGISELE, 0);
  EXPECT_EQ(st.s.areas.current().recno(), static_cast<std::uint32_t>(w.MREGISELE));
  EXPECT_TRUE(prompted("(.) Buscar /(-) Salir /(+) Alta ¡ NO EXISTE !"));
  // The list: five items on its first page, then the sixth over them.
  const Shot* first_page = nullptr;
  for (const Shot& shot : shots)
    if (shot.at(21, 17, 13) == "¿ CONTINUAR ?") first_page = &shot;
  ASSERT_NE(first_page, nullptr);
  EXPECT_NE(first_page->row(12).find(" LOCALIZACION DE ELEMENTOS "), std::string::npos);
  EXPECT_EQ(first_page->at(14, 14, 16), "Núm. Descripcion");
  EXPECT_EQ(first_page->at(15, 15, 13), "  1 EMPRESA 1");
  EXPECT_EQ(first_page->at(19, 15, 13), "  5 EMPRESA 5");
  const Shot& after_list = shots.back();
  EXPECT_EQ(after_list.at(15, 15, 13), "  6 EMPRESA 6");
  EXPECT_EQ(after_list.at(16, 15, 13), std::string(13, ' '));

  run(st, "+", [&] { app::income::F_ELEMENTO(st.s, w); });
  EXPECT_EQ(w.MELEMENTO, 999);
  EXPECT_EQ(w.MREGISELE, 0);
  EXPECT_EQ(shots.back().row(12).find("LOCALIZACION"), std::string::npos) << "the list window is closed";
  run(st, "-", [&] { app::income::F_ELEMENTO(st.s, w); });
  EXPECT_EQ(w.MELEMENTO, -1);
}

TEST_F(SectionMenuTest, AnEmptyScopeHasNothingToList) {
  Station& st = on_family_seven();
  app::income::ItemWork w = section_a(st, "2");
  EXPECT_EQ(st.s.MREGIS, 0);
  run(st, ".1{Enter}-", [&] { app::income::F_ELEMENTO(st.s, w); });
  EXPECT_TRUE(prompted("(.) Buscar /(-) Salir /(+) Alta ¡ NO TIENE !"));
  EXPECT_TRUE(prompted("(.) Buscar /(-) Salir /(+) Alta ¡ NO EXISTE !"));
  EXPECT_EQ(w.MELEMENTO, -1);
}

// The regional block of section DA: the person's community, the spouse's
// region for person 2, the rows a short block leaves cleared.
TEST_F(SectionMenuTest, TheRegionalBlockIsThePersonsCommunitys) {
  Station& st = on_family_seven();
  st.s.MCOMUNIDAD = 4;
  st.s.MCONYUCOM = 99;
  con::Screen& screen = st.console.screen();
  for (int row = 6; row <= 21; ++row) screen.say(row, 1, std::string(78, 'x'));
  app::income::ItemWork w;
  w.MDECLAR = "1";
  app::income::F_PANTACOM(st.s, w);
  EXPECT_EQ(test_support::at(screen, 6, 1, 27), "COMUNIDAD AUTONOMA : 4 ILLE");
  EXPECT_EQ(test_support::at(screen, 18, 1, 78), std::string(78, ' '));  // 12 lines: rows 6-17
  EXPECT_EQ(test_support::at(screen, 21, 1, 78), std::string(78, ' '));

  for (int row = 6; row <= 21; ++row) screen.say(row, 1, std::string(78, 'x'));
  w.MDECLAR = "2";
  app::income::F_PANTACOM(st.s, w);
  EXPECT_EQ(test_support::at(screen, 7, 1, 78), std::string(78, ' '));  // no block: rows 7-17 cleared
  EXPECT_EQ(test_support::at(screen, 17, 1, 78), std::string(78, ' '));
  EXPECT_EQ(test_support::at(screen, 18, 1, 78), std::string(78, 'x'));
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);
}

// A page of regional deductions shorter than the blocks it should hold: the
// blocks past its end come out blank.
TEST_F(SectionMenuTest, AShortRegionalPageLeavesTheMissingBlocksBlank) {
  {
    xb::Table t = xb::Table::open(path("RENTEXTO.DBF"), xb::OpenMode::exclusive);
    int kept = 0;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.text(1) == "ca" && ++kept > 50) t.delete_record();
    }
    t.close();
  }
  Station& st = on_family_seven();
  st.s.MCOMUNIDAD = 17;  // its block starts at the page's record 184
  con::Screen& screen = st.console.screen();
  for (int row = 6; row <= 21; ++row) screen.say(row, 1, std::string(78, 'x'));
  app::income::ItemWork w;
  w.MDECLAR = "1";
  app::income::F_PANTACOM(st.s, w);
  EXPECT_EQ(test_support::at(screen, 6, 1, 45), std::string(45, ' '));
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(test_support::at(screen, row, 1, 78), std::string(78, ' ')) << row;
}

}  // namespace
}  // namespace app::test
