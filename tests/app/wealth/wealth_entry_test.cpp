// The wealth class menu of the family menu's option 3 as a user types it: the
// classes and persons offered, the class page, viewing without writing, the
// wealth return made pending, Esc and "-" throwing an edit away, and the
// markers of the classes that hold data.
#include "app/wealth/wealth_entry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "wealth_test_support.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

class WealthEntryTest : public WealthFixture {
 protected:
  std::string family_field(const std::string& field) const { return field_of_all(field).at(0); }

  // A finished wealth return holding two items of class F1 (stored E1).
  static void two_bonds(test_support::OfficeBuilder& b) {
    b.family(5).set("PATIMPRES", "- ");
    b.item(5, 1, "  ").clave("E1").texto("LETRAS DEL TESORO").valor("3000");
    b.item(5, 1, "  ").clave("E1").texto("OBLIGACIONES").valor("250.50");
  }

  // The class menu's prompt.
  const Shot* at_menu() const { return waiting_at("¿ OPCION ?    [  ]"); }
};

TEST_F(WealthEntryTest, AnEmptyClassOpensTheGridAtOnceAndItsRowsAreStoredOnAcceptance) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.family(5).set("PATIMPRES", "0 "); });
  // Class F1: a bond and its value; "-" on the next row; accepted.
  wealth(st, "F11BONOS DEL ESTADO{Enter}1500{Enter}- --");
  const Shot* grid = waiting_at("En blanco borra. [-] Salir");
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(grid->row(3).find(" F1.- DEUDA PUBLICA,OBLIGA.,BONOS Y TITULOS NEGOCIABLES "), std::string::npos);
  EXPECT_EQ(grid->at(6, 8, 11), "DESCRIPCION");
  EXPECT_EQ(grid->at(19, 62, 2), "06");
  EXPECT_EQ(grid->at(19, 4, 18), "Sin Renta Asignada");
  const Shot* correcto = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(correcto, nullptr);
  EXPECT_EQ(correcto->at(8, 2, 16), "BONOS DEL ESTADO");
  EXPECT_EQ(correcto->at(8, 65, 13), "     1,500.00");
  EXPECT_EQ(correcto->at(19, 65, 13), "     1,500.00");
  EXPECT_EQ(texts_of("E1"), std::vector<std::string>{"BONOS DEL ESTADO"});
  // Entering activated the wealth return: pending.
  EXPECT_EQ(family_field("PATIMPRES"), "  ");
}

TEST_F(WealthEntryTest, ViewingAClassListsItsItemsAndAcceptingWritesNothing) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    two_bonds(b);
  });
  const std::string before = read("RENTA15.DBF");
  wealth(st, "F11 --");
  const Shot* correcto = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(correcto, nullptr);
  EXPECT_EQ(correcto->at(8, 2, 17), "LETRAS DEL TESORO");
  EXPECT_EQ(correcto->at(9, 2, 12), "OBLIGACIONES");
  EXPECT_EQ(correcto->at(19, 65, 13), "     3,250.50");
  EXPECT_EQ(waiting_at("En blanco borra."), nullptr);  // no field was read
  EXPECT_EQ(read("RENTA15.DBF"), before);
  EXPECT_EQ(family_field("PATIMPRES"), "- ");  // a finished wealth return stays finished
}

TEST_F(WealthEntryTest, EscAndDiscardThrowAwayEveryChangeOfTheClass) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    two_bonds(b);
  });
  const std::string before = read("RENTA15.DBF");
  // Revised: the first row emptied, the second changed, a third added, then Esc.
  std::string keys = "F11+{Ctrl+Y}{Enter}X{Enter}{Enter}PAGARES{Enter}9{Enter}{Esc}";
  // Again: a change, "-" and "-" at "¿ CORRECTO ?".
  keys += "1+Z{Enter}{Enter}--";
  wealth(st, keys + "--");
  EXPECT_EQ(all_waiting_at("¿ CORRECTO ?").size(), 3u);
  EXPECT_EQ(read("RENTA15.DBF"), before);
  EXPECT_EQ(family_field("PATIMPRES"), "- ");
}

TEST_F(WealthEntryTest, AnAcceptedEditMakesAFinishedWealthReturnPending) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).set("PATIMPRES", "+ ");
    b.item(5, 1, "  ").clave("O ").texto("PLAZA DE GARAJE").valor("9000");
  });
  wealth(st, "Q 1+{Enter}12000{Enter}- --");
  EXPECT_EQ(family_field("PATIMPRES"), "  ");
  EXPECT_EQ(texts_of("O "), std::vector<std::string>{"PLAZA DE GARAJE"});
}

TEST_F(WealthEntryTest, TheComplementaryDataOfferOnlyTheSpousesAndEveryClassTheCouple) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.family(5).spouse("SANZ, LUIS", "87654321X"); });
  wealth(st, "DC-E --");
  const Shot* dc = waiting_at("¿DECLARANTE?");
  ASSERT_NE(dc, nullptr);
  EXPECT_NE(dc->prompt().find("/ [1/2] Declarantes"), std::string::npos) << dc->prompt();
  EXPECT_NE(dc->row(3).find(" 1.3.- PATRIMONIO : DC.- DATOS COMPLEMENTARIOS "), std::string::npos);
  const std::vector<const Shot*> persons = all_waiting_at("¿DECLARANTE?");
  ASSERT_EQ(persons.size(), 2u);
  EXPECT_NE(persons[1]->prompt().find("/ [0/1/2] Declarantes"), std::string::npos) << persons[1]->prompt();
  EXPECT_NE(persons[1]->row(3).find(" E.- CUENTAS CORRIENTES, AHORRO Y PLAZO "), std::string::npos);
}

// The complementary data through the menu: shown, revised with "+", the base
// and quota typed while the income return is not activated, and stored in the
// declarant's own record on acceptance.
TEST_F(WealthEntryTest, TheComplementaryDataTypedAreStoredInThePersonsRecord) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.family(5).set("ELEDECLAR", "0"); });
  std::string keys = "DC1+20000{Enter}3000{Enter}";                        // the base and the quota
  for (int i = 0; i < 11; ++i) keys += i == 3 ? "150{Enter}" : "{Enter}";  // tax paid abroad
  wealth(st, keys + " --");
  const Shot* shown = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->at(5, 65, 9), "SIN DATOS");
  xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
  bool found = false;
  for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
    t.go_to(r);
    if (t.number("RENTANUM") != 5 || t.number("DECLANUM") != 1) continue;
    found = true;
    EXPECT_EQ(t.number("PATGENER"), 20000);
    EXPECT_EQ(t.number("PATCUOTR"), 3000);
    EXPECT_EQ(t.number("CUOTAEXT"), 150);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(family_field("PATIMPRES"), "  ");
}

TEST_F(WealthEntryTest, TheColumnTitleAndOfficialCodeComeFromTheClassTable) {
  Station& st = on_family();
  wealth(st, "M -I -J --");
  const std::vector<const Shot*> persons = all_waiting_at("¿DECLARANTE?");
  ASSERT_EQ(persons.size(), 3u);
  EXPECT_EQ(persons[0]->at(19, 62, 2), "18");                   // stored "K "
  EXPECT_EQ(persons[0]->at(6, 4, 20), "REFERENCIA CATASTRAL");  // class M has no column title
  EXPECT_EQ(persons[1]->at(19, 62, 2), "14");
  EXPECT_EQ(persons[1]->at(6, 8, 19), "ENTIDAD ASEGURADORA");
  EXPECT_EQ(persons[2]->at(6, 8, 16), "ENTIDAD PAGADORA");
  EXPECT_EQ(persons[2]->at(19, 62, 2), "15");
}

TEST_F(WealthEntryTest, TheDotMarksTheClassesHoldingDataAndTheComplementaryDataLine) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("A ").texto("PH1234567890123456789PISO").valor("100000");
    b.item(5, 1, "  ").clave("O ").texto("PLAZA DE GARAJE").valor("9000");
    b.item(5, 1, "  ").clave("F6").texto("PARTICIPACIONES").valor("500");
  });
  wealth(st, ".-");
  const Shot* menu = all_waiting_at("¿ OPCION ?    [  ]").back();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->at(8, 1, 2), "->");    // A
  EXPECT_EQ(menu->at(9, 1, 2), "  ");    // B
  EXPECT_EQ(menu->at(8, 38, 2), "->");   // H1 (stored F6)
  EXPECT_EQ(menu->at(18, 38, 2), "->");  // Q (stored O)
  EXPECT_EQ(menu->at(19, 38, 2), "  ");  // DE
  EXPECT_EQ(menu->at(20, 38, 2), "->");  // the complementary data
}

// A marker never touches the text of the line it stands beside: the class
// names of the left column end two columns before it.
TEST_F(WealthEntryTest, TheMarkersStandClearOfTheClassNames) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("F5").texto("PARTICIPACIONES").valor("500");
    b.item(5, 1, "  ").clave("H ").texto("RENTA VITALICIA").valor("1000");
  });
  wealth(st, ".-");
  const Shot* menu = all_waiting_at("¿ OPCION ?    [  ]").back();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->at(9, 7, 35), "Inmuebles de natur. rústica    ->H2");
  EXPECT_EQ(menu->at(11, 7, 34), "Inmuebles afectos a actividad  ->J");
}

TEST_F(WealthEntryTest, OnlyClassQItemsMarkNoComplementaryData) {
  Station& st = on_family(
      [](test_support::OfficeBuilder& b) { b.item(5, 1, "  ").clave("O ").texto("PLAZA DE GARAJE").valor("9000"); });
  wealth(st, ".-");
  const Shot* menu = all_waiting_at("¿ OPCION ?    [  ]").back();
  EXPECT_EQ(menu->at(18, 38, 2), "->");
  EXPECT_EQ(menu->at(20, 38, 2), "  ");
}

TEST_F(WealthEntryTest, TheMenuRefusesWhatIsNoClass) {
  Station& st = on_family();
  wealth(st, "ZZ-");
  const std::vector<const Shot*> menus = all_waiting_at("¿ OPCION ?    [  ]");
  EXPECT_EQ(menus.size(), 1u);  // asked again in the same prompt, never left
  EXPECT_EQ(waiting_at("¿DECLARANTE?"), nullptr);
  EXPECT_GE(menus.back()->bells, 1);
}

}  // namespace
}  // namespace app::test
