// Sections J1 to J3, reductions of the tax base, as a user types them: a
// pension contribution with the disabled person's NIF completed, the two
// amounts without field of J1 kept through a correction, a J2 item deleted by
// blanking its recipient, J3 with its single amount; and the caption pages
// blank wherever the screens write.
#include "app/income/datos_j.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"

namespace app::test {
namespace {

using xb::Decimal;

TEST(DatosJ, TheCaptionPagesAreBlankUnderTheFields) {
  auto pages = caption_pages_80("rentexto-j.txt");
  const std::vector<app::ScreenLayout> layouts = app::income::datos_j_layouts();
  ASSERT_EQ(layouts.size(), 3u);
  for (const app::ScreenLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(pages[l.caption_key].size(), 18u);
    EXPECT_TRUE(blank_at(pages[l.caption_key], 5, 11, 68));  // the number, the summary's title, the texts
    for (const app::FieldPlace& f : l.fields)
      EXPECT_TRUE(blank_at(pages[l.caption_key], f.row, f.col, f.width)) << f.name;
  }
  // J1 names nine amounts on rows 9 to 17.
  for (int row = 9; row <= 17; ++row) EXPECT_FALSE(blank_at(pages["J1"], row, 2, 40)) << row;
}

class DatosJTest : public IncomeFixture {
 protected:
  xb::WorkArea& first_item(Station& st, const std::string& section) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    EXPECT_TRUE(a.seek("  51" + section));
    return a;
  }
  static Decimal valor(xb::WorkArea& a, int n) { return a.number("VALOR" + std::to_string(n)); }
};

// A contribution typed from the menu: the NIF completed with its letter (the
// field refused once), the nine amounts where they stand, the totals after.
TEST_F(DatosJTest, AContributionToAPensionScheme) {
  Station& st = on_family();
  std::string keys = "I11+";                                  // section J1 (menu I1), the declarant, a new item
  keys += "  plan pensiones banco{Enter}";                    // the name, leading blanks dropped on saving
  keys += "12345678{Enter}{Enter}";                           // the NIF: completed, Enter again
  for (int k = 1; k <= 9; ++k) keys += std::to_string(k * 100) + "{Enter}";  // rows 9 to 17
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  ASSERT_NE(waiting_at("N.I.F. del minusválido, en su caso"), nullptr);
  ASSERT_NE(waiting_at("(+) Calculadora"), nullptr);
  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(5, 11, 3), "  1");
  EXPECT_EQ(confirm->at(5, 61, 10), " 12345678Z");

  xb::WorkArea& a = first_item(st, "J1");
  EXPECT_EQ(a.text("TEXTO").substr(0, 55), xb::padr("PLAN PENSIONES BANCO", 45) + " 12345678Z");
  const int order[] = {4, 1, 10, 8, 9, 2, 3, 5, 6};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(valor(a, order[k]), (k + 1) * 100) << "VALOR" << order[k];
  EXPECT_EQ(valor(a, 7), 0);
  EXPECT_EQ(valor(a, 11), 0);

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  for (int row = 9; row <= 17; ++row)
    EXPECT_EQ(amount_at(*after, row, 67), std::to_string((row - 8) * 100) + ".00") << row;
}

// [7] and [11] have no field: a correction keeps them, and the running
// totals follow the change.
TEST_F(DatosJTest, ACorrectionKeepsTheAmountsWithoutField) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "J1").texto("MUTUALIDAD").valor(1, "1000").valor(7, "77").valor(11, "11");
    b.item(5, 1, "J1").texto("PLAN EMPRESA").valor(1, "500");
  });
  std::string keys = "I111{Enter}+";  // item 1 viewed, revised
  keys += "{Enter}{Enter}{Enter}";     // name, NIF, [4]
  keys += "1500{Enter}";               // [1]
  for (int i = 0; i < 7; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  xb::WorkArea& a = first_item(st, "J1");
  EXPECT_EQ(valor(a, 1), 1500);
  EXPECT_EQ(valor(a, 7), 77);
  EXPECT_EQ(valor(a, 11), 11);
  const std::vector<const Shot*> summaries = all_waiting_at("¿ ELEMENTO ?");
  ASSERT_GE(summaries.size(), 2u);
  EXPECT_EQ(amount_at(*summaries.front(), 10, 67), "1,500.00");
  EXPECT_EQ(amount_at(*last_summary(), 10, 67), "2,000.00");
}

// A recipient's name blanked: the item is shown emptied, then deleted; the
// other item stays and the totals are its own.
TEST_F(DatosJTest, BlankingTheRecipientDeletesAJ2Item) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "J2").texto(xb::padr("GARCIA, ANA", 45) + "12345678Z").valor(1, "6000");
    b.item(5, 1, "J2").texto("LOPEZ, JUAN").valor(2, "1200");
  });
  run(st, "I211{Enter}+{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });

  ASSERT_NE(waiting_at("En blanco anula. Nombre del Perceptor/Extranjero NI"), nullptr);
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);  // the view's, the deletion's
  EXPECT_EQ(amount_at(*confirms.front(), 9, 67), "6,000.00");
  EXPECT_EQ(confirms.back()->at(5, 61, 10), std::string(10, ' '));
  EXPECT_EQ(amount_at(*confirms.back(), 9, 67), "0.00");

  xb::WorkArea& a = first_item(st, "J2");
  EXPECT_EQ(xb::rtrim(a.text("TEXTO")), "LOPEZ, JUAN");
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 9, 67), "0.00");
  EXPECT_EQ(amount_at(*after, 11, 67), "1,200.00");
}

// J2's two amounts on rows 9 and 11; J3's single amount on row 10, and only
// that total in its summary.
TEST_F(DatosJTest, J2AndJ3PlaceTheirAmounts) {
  Station& st = on_family();
  std::string keys = "I21+EX CONYUGE{Enter}{Enter}9000{Enter}300{Enter} --";
  keys += "I31+HIJO MAYOR{Enter}X1234567L{Enter}2400{Enter} ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  ASSERT_NE(waiting_at("Cálculo Automático del N.I.F., si tiene"), nullptr);
  xb::WorkArea& j2 = first_item(st, "J2");
  EXPECT_EQ(valor(j2, 1), 9000);
  EXPECT_EQ(valor(j2, 2), 300);
  xb::WorkArea& j3 = first_item(st, "J3");
  EXPECT_EQ(j3.text("TEXTO").substr(45, 10), "X1234567L ");  // a foreigner's number as typed
  EXPECT_EQ(valor(j3, 1), 2400);
  EXPECT_EQ(valor(j3, 2), 0);

  std::vector<const Shot*> totals;
  for (const Shot* shot : all_waiting_at("¿ ELEMENTO ?"))
    if (shot->at(5, 11, 17) == " RESUMEN DE TODOS") totals.push_back(shot);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(amount_at(*totals[0], 9, 67), "9,000.00");
  EXPECT_EQ(amount_at(*totals[0], 11, 67), "300.00");
  EXPECT_EQ(totals[0]->at(10, 67, 11), std::string(11, ' '));
  EXPECT_EQ(amount_at(*totals[1], 10, 67), "2,400.00");
  EXPECT_EQ(totals[1]->at(9, 67, 11), std::string(11, ' '));
  EXPECT_EQ(totals[1]->at(11, 67, 11), std::string(11, ' '));
}

}  // namespace
}  // namespace app::test
