// Section A as a user types it: an item added with its derived amounts and
// totals, the summary after it, an item deleted by blanking its payer.
#include "app/income/datos_a.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/income/section_menu.hpp"
#include "app/income/section_screen.hpp"
#include "income_test_support.hpp"
#include "app/register/family_select.hpp"
#include "support/office_builder.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

class DatosATest : public IncomeFixture {
 protected:
  Station& on_family(bool with_item) {
    return IncomeFixture::on_family([with_item](test_support::OfficeBuilder& b) {
      if (with_item) b.item(5, 1, "A ").texto("ANTIGUA SL").valor(4, "1000.00").valor(12, "400.00");
    });
  }

  // The items of family 5, person 1, section A: the payer and amount n.
  std::vector<std::pair<std::string, xb::Decimal>> stored(Station& st, int n) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    std::vector<std::pair<std::string, xb::Decimal>> out;
    for (bool on = a.seek("  51A"); on && !a.eof() && a.key().starts_with("  51A"); a.skip(1))
      out.emplace_back(xb::rtrim(a.text("TEXTO").substr(0, 30)), a.number("VALOR" + std::to_string(n)));
    return out;
  }
};

TEST_F(DatosATest, AnItemIsAddedWithItsDerivedAmountsAndTheSummaryFollows) {
  Station& st = on_family(false);
  const std::string keys =
      "A 1"                                           // section A, the declarant
      "+"                                             // a new item
      "EMPRESA SA{Enter}1{Enter}{Enter}{Enter}{Enter}"  // payer, relocation 2015, kind, [2], [4]
      "{Enter}20000{Enter}1000{Enter}500{Enter}{Enter}"  // text, [1], [3], [14], [5]
      "{Enter}{Enter}{Enter}1000{Enter}15{Enter}{Enter}"  // [6], [18], [17], [7], [8], [9]
      "1270{Enter}{Enter}{Enter}{Enter}"              // [10], [11], [12], [13]
      " "                                             // ¿ CORRECTO ? accepted
      "---";                                          // item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  expect_amounts(*confirm, {{10, 67, "20,500.00"},  // [5] = [1] + [3] - [14]
                            {14, 67, "150.00"},  // [9] = [7] x [8] / 100
                            {15, 67, "20,350.00"},  // gross
                            {20, 67, "1,270.00"},  // expenses
                            {21, 67, "19,080.00"}});  // net
  EXPECT_EQ(confirm->at(5, 12, 3), "  1");

  // The summary after the save: the totals at the amounts' places.
  const Shot* after = nullptr;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¿ ELEMENTO ?") && shot.at(5, 11, 17) == " RESUMEN DE TODOS") after = &shot;
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 10, 27), "20,000.00");
  EXPECT_EQ(amount_at(*after, 15, 67), "20,350.00");
  EXPECT_EQ(amount_at(*after, 21, 67), "19,080.00");

  using Stored = std::vector<std::pair<std::string, xb::Decimal>>;
  using namespace xb::literals;
  EXPECT_EQ(stored(st, 5), (Stored{{"EMPRESA SA", "20500.00"_dec}}));
  EXPECT_EQ(stored(st, 9), (Stored{{"EMPRESA SA", "150.00"_dec}}));
  EXPECT_EQ(stored(st, 15), (Stored{{"EMPRESA SA", 1}}));  // relocated in 2015
  EXPECT_EQ(stored(st, 16), (Stored{{"EMPRESA SA", 0}}));
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51A"));
  EXPECT_EQ(a.text("TEXTO").substr(52, 1), "1");  // the relocation at position 53
  // Leaving the person after a save makes the income return pending.
  xb::WorkArea& lista = st.s.areas.area(app::kAreaLista);
  lista.go_to(static_cast<std::uint32_t>(st.s.MREGISLIS));
  EXPECT_EQ(lista.text("ELEDECLAR"), " ");
}

TEST_F(DatosATest, BlankingThePayerDeletesTheItemAfterShowingItEmptied) {
  Station& st = on_family(true);
  // Item 1 viewed, "+" to revise it, the payer blanked, the emptied item
  // accepted.
  run(st, "A 11{Enter}+{Home}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Enter} ---",
      [&st] { app::income::ENTRAREN(st.s); });
  const Shot* summary = waiting_at("¿ ELEMENTO ?");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->at(5, 11, 17), " RESUMEN DE TODOS");
  EXPECT_EQ(amount_at(*summary, 18, 55), "400.00");
  std::vector<const Shot*> confirms;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¿ CORRECTO ?")) confirms.push_back(&shot);
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(amount_at(*confirms[0], 8, 67), "1,000.00");  // viewed
  EXPECT_EQ(amount_at(*confirms[1], 8, 67), "0.00");      // the emptied item shown
  EXPECT_EQ(xb::alltrim(confirms[1]->at(8, 3, 30)), "");
  EXPECT_TRUE(stored(st, 4).empty());
  // The summary after the deletion has lost the item's amounts.
  const Shot* emptied = nullptr;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¿ ELEMENTO ?") && shot.at(5, 11, 8) == " NINGUNO") emptied = &shot;
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(amount_at(*emptied, 8, 67), "0.00");
  EXPECT_EQ(amount_at(*emptied, 18, 55), "0.00");
}

// Insert mode types into full fields: Insert once in the payer of a stored
// item, whose 30 characters fill the field, and "N" typed at its start goes in
// while the payer's last letter drops off. The mode lasts: at the person
// prompt, whose field holds the "1" chosen before, "-" takes the place of the
// "1" and leaves.
TEST_F(DatosATest, InsertModeTypesIntoAFullFieldAndTheLastCharacterDropsOff) {
  Station& st = IncomeFixture::on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "A ").texto("ANTIGUA COMPANIA DE SEGUROS SA").valor(4, "1000.00");
  });
  std::string keys = "A 11{Enter}+{Ins}N{Enter}";  // item 1 revised: Insert, "N" at the payer's start
  for (int i = 0; i < 19; ++i) keys += "{Enter}";     // the rest of the item as it stands
  keys += " ---";                                     // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* typed = nullptr;  // the payer with "N" inserted, before Enter
  for (const Shot& shot : shots)
    if (!typed && shot.at(8, 3, 1) == "N") typed = &shot;
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->at(8, 3, 30), "NANTIGUA COMPANIA DE SEGUROS S");
  using Stored = std::vector<std::pair<std::string, xb::Decimal>>;
  EXPECT_EQ(stored(st, 4), (Stored{{"NANTIGUA COMPANIA DE SEGUROS S", 1000}}));

  const std::vector<const Shot*> persons = all_waiting_at("¿DECLARANTE?");
  ASSERT_EQ(persons.size(), 2u);
  EXPECT_EQ(persons[1]->at(23, 19, 1), "1");  // the field full when "-" is typed
  EXPECT_TRUE(st.backend.finished());
  EXPECT_TRUE(st.s.editor.insert_mode());
}

// Section C1 as a user types it: the band answered with no class, the 19.5 %
// calculator on a withholding, the income and net shown, the summary after.
TEST_F(DatosATest, AC1ItemWithTheWithholdingCalculator) {
  Station& st = on_family(false);
  std::string keys = "B11+";                 // section C1 (menu B1), the declarant, a new item
  keys += "  ";                              // the band: no wealth class ...
  keys += " ";                               // ... accepted
  keys += "CUENTA BANCO{Enter}";             // description
  keys += "{Ins}1000{Enter}{Enter}{Enter}";  // Insert on [1]: income 1,000.00; [1], [8]
  for (int i = 0; i < 15; ++i) keys += "{Enter}";  // [25] ... [18]
  keys += "500{Enter}{Enter}{Enter}";        // [19], [20], [21]
  keys += "100{Enter}{Enter}";               // [23], [15]
  keys += " ---";                            // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  std::vector<const Shot*> confirms;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¿ CORRECTO ?")) confirms.push_back(&shot);
  ASSERT_EQ(confirms.size(), 2u);  // the band's, the item's
  const Shot& item = *confirms[1];
  expect_amounts(item, {{7, 51, "195.00"},  // 19.5 % of 1,000.00
                        {7, 67, "1,000.00"},
                        {16, 67, "1,500.00"},  // income: [8] + [19]
                        {19, 67, "1,400.00"},  // less the expenses
                        {21, 67, "1,400.00"}, {16, 51, "195.00"}});
  const Shot* window = nullptr;
  for (const Shot& shot : shots)
    if (shot.row(6).find(" INGRESOS ") != std::string::npos) window = &shot;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->at(10, 70, 8), "x19.5% =");

  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51C1"));
  using namespace xb::literals;
  EXPECT_EQ(a.number("VALOR1"), "195.00"_dec);
  EXPECT_EQ(a.number("VALOR8"), "1000.00"_dec);
  EXPECT_EQ(a.text("CLAVE"), "  ");
  EXPECT_EQ(xb::rtrim(a.text("TEXTO")), "CUENTA BANCO");
  const Shot* after = nullptr;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¿ ELEMENTO ?") && shot.at(5, 11, 17) == " RESUMEN DE TODOS") after = &shot;
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 21, 67), "1,400.00");
}

// An item given a wealth class in the band takes its description from there:
// the section's own description is not asked, the first field after the band
// is [1].
TEST_F(DatosATest, AC1ItemGivenAWealthClassIsNotAskedItsDescription) {
  Station& st = on_family(false);
  run(st, "B11+E BANCO SUR{Enter}{Enter}{Enter} {Esc}---", [&st] { app::income::ENTRAREN(st.s); });
  EXPECT_EQ(waiting_at("En blanco anula"), nullptr);
  const Shot* first = waiting_at("(+) Calculadora / (Insert) Cálculo 19.5%");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->at(5, 15, 11), "E  BANCO SU");
}

// Esc after the withholding calculator still abandons the new item.
TEST_F(DatosATest, EscAfterTheWithholdingCalculatorAbandonsTheItem) {
  Station& st = on_family(false);
  run(st, "B11+   CUENTA{Enter}{Ins}500{Enter}{Esc}---", [&st] { app::income::ENTRAREN(st.s); });
  const Shot* left = all_waiting_at("¿ ELEMENTO ?").back();
  EXPECT_EQ(left->at(5, 11, 8), " NINGUNO");
  EXPECT_FALSE(st.s.areas.area(app::kAreaRenta).seek("  51C1"));
}

// The text an item is saved with: its pieces packed, or, with a wealth class,
// the class's text whole, section B's identification number over 61-70.
TEST(ItemText, PiecesArePackedAndAClassTextIsKeptWhole) {
  app::income::ItemWork w;
  w.MAPARTADO = "C1";
  w.MCLAVE = "A ";
  w.MTEXTO = std::string(" H1234567890ABCDEFGHIJ") + std::string(38, ' ') + "X" + std::string(9, ' ');
  w.A_TEXTOELE = {"", std::string(60, ' ')};
  EXPECT_EQ(app::income::item_text(w), w.MTEXTO);  // the NIF position kept, the blank tenure too
  w.MAPARTADO = "B ";
  w.A_TEXTOELE = {"", "", "", "", "12345678Z "};
  EXPECT_EQ(app::income::item_text(w).substr(60), "12345678Z ");
  EXPECT_EQ(app::income::item_text(w).substr(0, 22), " H1234567890ABCDEFGHIJ");

  w.MCLAVE = "  ";
  w.MAPARTADO = "A ";
  w.A_TEXTOELE = {"", xb::padr("  EMPRESA", 30), "2", std::string(20, ' '), " ", "1"};
  const std::string packed = app::income::item_text(w);
  EXPECT_EQ(packed.substr(0, 8), "EMPRESA ");
  EXPECT_EQ(packed.substr(30, 1), "2");
  EXPECT_EQ(packed.substr(52, 1), "1");
}

}  // namespace
}  // namespace app::test
