// The ten-row wealth grid as a user types it: rows entered past the tenth,
// scrolled and paged, emptied and saved; income-linked items; the layouts of
// classes A, J and M kept through saves; the calculator and last year's value
// on the value; a record changed by another station between load and save.
#include "app/wealth/wealth_grid.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "support/office_builder.hpp"
#include "support/shipped_files.hpp"
#include "wealth_test_support.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using namespace xb::literals;

class WealthGridTest : public WealthFixture {
 protected:
  // Class F2 (stored E2) with `n` items "ITEM 01" ... of value 100 each.
  static void numbered(test_support::OfficeBuilder& b, int n) {
    for (int i = 1; i <= n; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "ITEM %02d", i);
      b.item(5, 1, "  ").clave("E2").texto(text).valor("100");
    }
  }
};

std::string item_name(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "ITEM %02d", i);
  return text;
}

TEST_F(WealthGridTest, RowsPastTheTenthScrollAndTheTableHoldsExactlyTheRowsShown) {
  Station& st = on_family();
  std::string keys = "F21";  // class F2, the declarant: no items, the grid at once
  for (int i = 1; i <= 12; ++i) keys += item_name(i) + "{Enter}" + std::to_string(i) + "{Enter}";
  // On the new 13th row: PgUp to the first item, PgDn to item 10 at the top,
  // Down, Up; item 10 emptied, then "-" on item 11.
  keys += "{PgUp}{PgDn}{Down}{Up}{Ctrl+Y}{Enter}-";
  keys += " --";
  wealth(st, keys);

  // Rows 11 and 12 scrolled the grid: item 12 stands on the last row.
  const Shot* scrolled = nullptr;
  for (const Shot* shot : all_waiting_at("En blanco borra."))
    if (shot->at(17, 2, 7) == "ITEM 12" && shot->at(8, 2, 7) == "ITEM 03") scrolled = shot;
  ASSERT_NE(scrolled, nullptr);
  const Shot* correcto = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(correcto, nullptr);
  std::vector<std::string> shown;
  for (int row = 8; row <= 17; ++row)
    if (!xb::alltrim(correcto->at(row, 2, 60)).empty()) shown.push_back(xb::alltrim(correcto->at(row, 2, 60)));
  EXPECT_EQ(shown, (std::vector<std::string>{"ITEM 11", "ITEM 12"}));  // item 10 blank at the top
  EXPECT_EQ(correcto->at(19, 65, 13), "        68.00");                // 78 - 10
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i)
    if (i != 10) expected.push_back(item_name(i));
  EXPECT_EQ(texts_of("E2"), expected);
}

TEST_F(WealthGridTest, PagingMovesByTheRowsLeftOnThePage) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { numbered(b, 25); });
  // Revised: Down three times (item 4 on row 4), PgDn: item 10 at the top,
  // marked "Y"; nine Downs and one more scroll item 20 onto row 10; PgDn puts it
  // at the top; PgUp from there goes to item 11, marked "Z".
  std::string keys = "F21+{Down}{Down}{Down}{PgDn}Y";
  for (int i = 0; i < 10; ++i) keys += "{Down}";
  keys += "{PgDn}{PgUp}Z-";
  wealth(st, keys + " --");
  std::vector<std::string> expected;
  for (int i = 1; i <= 25; ++i) expected.push_back(i == 10 ? "YTEM 10" : i == 11 ? "ZTEM 11" : item_name(i));
  EXPECT_EQ(texts_of("E2"), expected);
  const Shot* top20 = nullptr;
  for (const Shot* shot : all_waiting_at("En blanco borra."))
    if (shot->at(8, 2, 7) == "ITEM 20" && shot->at(13, 2, 7) == "ITEM 25" && shot->at(14, 2, 7) == "       ")
      top20 = shot;
  EXPECT_NE(top20, nullptr);
}

TEST_F(WealthGridTest, UpOnTheTopRowScrollsTheGridDown) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { numbered(b, 12); });
  // PgDn: item 10 at the top; Up: item 9 comes in above it, marked "Q".
  wealth(st, "F21+{PgDn}{Up}Q- --");
  ASSERT_EQ(all_waiting_at("¿ CORRECTO ?").size(), 2u);
  const Shot* correcto = all_waiting_at("¿ CORRECTO ?").back();
  EXPECT_EQ(correcto->at(8, 2, 7), "QTEM 09");
  EXPECT_EQ(correcto->at(9, 2, 7), "ITEM 10");
  EXPECT_EQ(correcto->at(11, 2, 7), "ITEM 12");
  EXPECT_EQ(correcto->at(12, 2, 7), "       ");
  EXPECT_EQ(texts_of("E2").at(8), "QTEM 09");
}

TEST_F(WealthGridTest, DownOnTheLastItemAddsAnEmptyRowThatIsNeverStored) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { numbered(b, 2); });
  wealth(st, "F21+{Down}{Down}{Down}{Down}{Up}- --");
  EXPECT_EQ(texts_of("E2"), (std::vector<std::string>{"ITEM 01", "ITEM 02"}));
  EXPECT_EQ(items().size(), 2u);
}

TEST_F(WealthGridTest, AnIncomeLinkedItemShowsItsSectionAndEmptiedKeepsItsIncomePart) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "C1").clave("D ").texto("BANCO NORTE").valor(1, "12.50").valor("8000");
    b.item(5, 1, "  ").clave("D ").texto("CAJA SUR").valor("500");
  });
  // Class E (stored D): both rows emptied, accepted.
  wealth(st, "E 1+{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}- --");
  const Shot* linked = waiting_at("En blanco borra.");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->at(19, 4, 31), "Apart.Renta : C1 Elemento :   1");
  const Shot* second = nullptr;
  for (const Shot* shot : all_waiting_at("En blanco borra."))
    if (second == nullptr && shot->screen.row() == 9) second = shot;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->at(19, 4, 31), "Sin Renta Asignada             ");
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 1u);  // the wealth-only item is deleted
  EXPECT_EQ(left[0].apartado, "C1");
  EXPECT_EQ(left[0].clave, "  ");
  EXPECT_EQ(xb::rtrim(left[0].texto), "BANCO NORTE");
}

// The income return is computed from the text of an income item: a grid
// save that changes it reopens a finished income return with the wealth
// return, in the same write; what the income return does not read (the
// value, the wealth class, a wealth-only item) leaves it as it stands, and so
// does a return not activated.
TEST_F(WealthGridTest, ChangingTheTextOfAnIncomeItemReopensAFinishedIncomeReturn) {
  struct Case {
    std::string what, state, keys, left;
  };
  const std::vector<Case> cases = {
      {"the linked item's text, individual", "I", "{Ctrl+Y}BANCO SUR{Enter}{Enter}{Enter}", " "},
      {"the linked item's text, joint", "C", "{Ctrl+Y}BANCO SUR{Enter}{Enter}{Enter}", " "},
      {"the linked item's text, not activated", "0", "{Ctrl+Y}BANCO SUR{Enter}{Enter}{Enter}", "0"},
      {"the linked item's value", "I", "{Enter}{Enter}9000{Enter}", "I"},
      {"the linked item emptied", "I", "{Ctrl+Y}{Enter}", "I"},
      {"a wealth-only item's text", "S", "{Down}{Ctrl+Y}CAJA NORTE{Enter}{Enter}{Enter}", "S"},
  };
  test_support::OfficeBuilder b(dir.path());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const long family = 5 + static_cast<long>(k);
    b.family(family).declarant("RUIZ, EVA", "12345678Z").set("ELEDECLAR", cases[k].state).set("PATIMPRES", "- ");
    b.item(family, 1, "C1").clave("D ").texto("BANCO NORTE").valor("8000").valor(1, "12.50");
    b.item(family, 1, "  ").clave("D ").texto("CAJA SUR").valor("500");
  }
  b.build();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    const long family = 5 + static_cast<long>(k);
    Station& st = choose_family(family);
    wealth(st, "E 1+" + c.keys + "- --");
    EXPECT_EQ(stored(family, 0, "ELEDECLAR"), c.left);
    EXPECT_EQ(stored(family, 0, "PATIMPRES"), "  ");
  }
}

TEST_F(WealthGridTest, ClassAKeepsItsIdentificationNumberThroughSaves) {
  const std::string stored =
      "PH" + xb::padr("1234567AB1234C0001XY", 20) + xb::padr("CALLE MAYOR 1", 37) + " " + "B12345678 ";
  Station& st = on_family(
      [&stored](test_support::OfficeBuilder& b) { b.item(5, 1, "  ").clave("A ").texto(stored).valor("150000"); });
  // Revised twice: tenure, use and the description changed.
  wealth(st, "A 1+N{Enter}V{Enter}{Enter}CALLE MENOR 2{Enter}{Enter}- --");
  wealth(st, "A 1+M{Enter}{Enter}{Enter}{Enter}{Enter}- --");
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].texto.substr(0, 2), "MV");
  EXPECT_EQ(left[0].texto.substr(22, 37), xb::padr("CALLE MENOR 2", 37));
  EXPECT_EQ(left[0].texto.substr(59, 1), " ");
  EXPECT_EQ(left[0].texto.substr(60, 10), "B12345678 ");
}

TEST_F(WealthGridTest, ClassACodesOutsideTheirListAreRefused) {
  Station& st = on_family();
  wealth(st, "A 1X{Enter}{Home}P{Enter}Z{Enter}{Home}H{Enter}REF{Enter}PISO{Enter}10{Enter}- --");
  EXPECT_EQ(texts_of("A ").size(), 1u);
  EXPECT_EQ(texts_of("A ").at(0).substr(0, 5), "PHREF");
  const Shot* refused = waiting_at("[H] Viv.Habitual");
  ASSERT_NE(refused, nullptr);
  EXPECT_GE(refused->bells, 1);
}

TEST_F(WealthGridTest, ClassJStoresAZeroAmountAsBlanksAndRefusesABlankKind) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("H ").texto(xb::padr("PAGADOR ANTIGUO", 40) + " " + "      1200").valor("7000");
  });
  // The stored item with a blank kind is shown as it is; a new row: the kind
  // left blank is refused, "V"; amount 0, value 3000.
  wealth(st, "J 1+{Down}NUEVO PAGADOR{Enter}{Enter}V{Enter}{Enter}3000{Enter}- --");
  const Shot* loaded = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->at(8, 2, 15), "PAGADOR ANTIGUO");
  EXPECT_EQ(loaded->at(8, 49, 1), " ");
  EXPECT_EQ(loaded->at(8, 51, 13), "     1,200.00");
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].texto.substr(40, 11), "       1200");  // the stored blank kind kept
  EXPECT_EQ(left[1].texto.substr(0, 41), xb::padr("NUEVO PAGADOR", 40) + "V");
  EXPECT_EQ(left[1].texto.substr(41, 10), std::string(10, ' '));
  EXPECT_EQ(left[1].valor, "3000"_dec);
  EXPECT_EQ(left[1].apartado, "  ");
  EXPECT_EQ(left[1].person, 1);
  const Shot* kind = nullptr;
  for (const Shot* shot : all_waiting_at("[T] Temporal"))
    if (shot->bells > 0) kind = shot;
  EXPECT_NE(kind, nullptr);
}

TEST_F(WealthGridTest, ClosingTheCalculatorLeavesNoOperatorKeyBehind) {
  Station& st = on_family();
  // Class J amount: "+", 100, "-", 20, Enter (the calculator gives 80), Enter:
  // the value field is next, the grid is not left.
  wealth(st, "J 1RENTA{Enter}T{Enter}+100-20{Enter}{Enter}4500{Enter}- --");
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].texto.substr(40, 11), "T        80");
  EXPECT_EQ(left[0].valor, "4500"_dec);
  EXPECT_NE(waiting_at("(+) Calculadora / (Insert) Recupera Valor Ejerc. Anterior"), nullptr);
}

TEST_F(WealthGridTest, ClassMAmountInWholeUnitsAndTheValueByTheCalculator) {
  Station& st = on_family();
  wealth(st, "M 1U{Enter}REF{Enter}USUFRUCTO{Enter}1234.56{Enter}+200*15%+{Enter}{Enter}- --");
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].clave, "K ");
  EXPECT_EQ(left[0].texto.substr(46, 10), "      1235");
  EXPECT_EQ(left[0].valor, "230"_dec);
}

TEST_F(WealthGridTest, InsertRecallsLastYearsValueAndEscInItsWindowKeepsTheValue) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("E1").texto("BONOS A").valor("100").valorant("950.25");
    b.item(5, 1, "  ").clave("E1").texto("BONOS B").valor("200").valorant("75");
  });
  wealth(st, "F11+{Enter}{Ins}{Enter}{Enter}{Enter}{Ins}{Esc}{Enter}- --");
  const Shot* window = waiting_at("");
  for (const Shot& shot : shots)
    if (shot.row(6).find("VALOR ANTERIOR") != std::string::npos) window = &shot;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->at(9, 65, 13), "        75.00");
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].valor, "950.25"_dec);
  EXPECT_EQ(left[1].valor, "200"_dec);
}

TEST_F(WealthGridTest, TheTotalTakesTheWiderPictureAboveTenMillion) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "  ").clave("O ").texto("FINCA").valor("9999999.99");
    b.item(5, 1, "  ").clave("O ").texto("NAVE").valor("2345678.91");
  });
  wealth(st, "Q 1 --");
  const Shot* correcto = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(correcto, nullptr);
  EXPECT_EQ(correcto->at(19, 65, 13), " 12345,678.90");
}

TEST_F(WealthGridTest, ARecordChangedByAnotherStationSinceTheLoadIsLeftAlone) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(6).declarant("OTRO, ANA", "11111111H");
    b.item(5, 1, "  ").clave("E1").texto("BONOS A").valor("100");
    b.item(5, 1, "  ").clave("E1").texto("BONOS B").valor("200");
  });
  Station& other = started();
  // While the grid is open, the other station gives the first item to family 6.
  bool moved = false;
  auto move_first = [&] {
    if (moved) return;
    moved = true;
    other.s.areas.select(app::kAreaRenta);
    xb::WorkArea& a = other.s.areas.current();
    a.go_to(1);
    ASSERT_TRUE(app::RECLOCK(other.s, 0));
    a.set_number("RENTANUM", 6);
    a.flush();
    app::UNLOCK(other.s);
  };
  shots.clear();
  st.type("3F11+CAMBIADO{Enter}{Enter}OTRO{Enter}{Enter}- {Enter}---");
  st.backend.set_trace([&](const con::Screen* screen, int, bool, int) {
    if (screen == nullptr) return;
    shots.push_back({*screen, st.console.bells()});
    if (shots.back().prompt().starts_with("¿ CORRECTO ?")) move_first();
  });
  app::family_menu(st.s);
  st.backend.set_trace({});
  EXPECT_TRUE(moved);
  ASSERT_NE(waiting_at("¡ REGISTRO CAMBIADO !"), nullptr);
  const std::vector<WealthItem> left = items();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(xb::rtrim(left[0].texto), "OTROS B");
  xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
  t.go_to(1);
  EXPECT_EQ(t.number("RENTANUM"), 6);
  EXPECT_EQ(xb::rtrim(t.text("TEXTO")), "BONOS A");  // not written over
}

// The class frames as the grid draws them (records 3 to 18 at rows 5 to 20):
// every grid row is blank under the fields of the class's row layout, a
// separator stands right before each field.
TEST(WealthGridFrames, EveryGridRowLeavesTheFieldsFree) {
  std::map<std::string, std::vector<std::string>> pages = test_support::screen_text_pages();
  for (auto& [key, texts] : pages)
    for (std::string& t : texts) t = xb::padr(t, 78);
  for (const app::ScreenLayout& l : app::wealth::wealth_grid_layouts()) {
    SCOPED_TRACE(l.name);
    const std::vector<std::string>& page = pages.at(l.caption_key);
    ASSERT_EQ(page.size(), 18u);
    for (int row = app::wealth::kGridFirstRow; row < app::wealth::kGridFirstRow + app::wealth::kGridRows; ++row) {
      const std::string& line = page[static_cast<std::size_t>(row - 3)];  // record row - 2
      for (const app::FieldPlace& f : l.fields) {
        const auto c = static_cast<std::size_t>(f.col - 1);
        EXPECT_EQ(line.substr(c, static_cast<std::size_t>(f.width)),
                  std::string(static_cast<std::size_t>(f.width), ' '))
            << f.name << " on row " << row;
        EXPECT_NE(line[c - 1], ' ') << "no separator before " << f.name;
      }
    }
  }
}

}  // namespace
}  // namespace app::test
