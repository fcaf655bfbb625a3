// Section J4, family deductions: the days the period's dates are kept as, the
// net and the key labels as tables; and the screen as a user types it: two
// children's maternity deductions with their periods, what the key field
// refuses, the disabled person's NIF of keys 4 and 5, a new item whose dates
// were not touched, an emptied date, one item corrected and another deleted;
// and the caption page blank wherever the screen writes.
#include "app/income/datos_j4.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/item_codes.hpp"
#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/dates.hpp"
#include "support/shipped_files.hpp"
#include "xbase/num/date_format.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using test_support::ymd;
using xb::Date;
using xb::Decimal;

TEST(DatosJ4, ThePeriodsDatesAreKeptAsDaysFromNewYear2015) {
  struct Case {
    Date date;
    Decimal day;
  };
  const Case cases[] = {
      {ymd(2015, 1, 1), 0},     {ymd(2015, 3, 1), 59},   {ymd(2015, 12, 31), 364},
      {ymd(2014, 12, 31), -1},  {ymd(2016, 1, 1), 365},  {ymd(2016, 3, 1), 425},  // 2016 is a leap year
      {ymd(2010, 6, 15), -1661},
      {Date(), 0},  // an emptied date
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::income::period_day(c.date), c.day) << xb::dtoc(c.date, xb::DateStyle::kDdMmYyyy);
    if (!c.date.empty()) {
      EXPECT_EQ(app::amount_to_date(app::income::period_day(c.date)), c.date);
    }
  }
}

TEST(DatosJ4, TheNetAndTheKeyLabels) {
  struct Net {
    Decimal a1, a2, a3, net;
  };
  for (const Net& n : {Net{"1200.00"_dec, 200, 100, 900}, Net{0, 0, 0, 0}, Net{100, 300, 0, -200},
                       Net{"0.10"_dec, "0.05"_dec, "0.05"_dec, 0}}) {
    std::vector<Decimal> a(19);
    a[1] = n.a1;
    a[2] = n.a2;
    a[3] = n.a3;
    a[4] = 999;  // no part of the net
    EXPECT_EQ(app::income::family_net(a), n.net) << n.a1.to_string();
  }
  struct Label {
    const char* key;
    const char* label;
  };
  for (const Label& l : {Label{"1", "MATERNINAD         "}, Label{"3", "F.NUMEROSA ESPECIAL"},
                         Label{"6", "ASCENDIENTE 2 HIJOS"}, Label{" ", "                   "},
                         Label{"7", "                   "}, Label{"", "                   "}})
    EXPECT_EQ(app::income::family_key_label(l.key), l.label) << "'" << l.key << "'";
}

TEST(DatosJ4, TheCaptionPageIsBlankUnderTheFields) {
  const std::vector<std::string> page = caption_page_80("rentexto-j.txt", "J4");
  ASSERT_EQ(page.size(), 18u);
  const auto blank_at = [&page](int row, int col, int width) {
    return xb::alltrim(page[static_cast<std::size_t>(row - 4)].substr(static_cast<std::size_t>(col - 1),
                                                                      static_cast<std::size_t>(width)))
        .empty();
  };
  const std::vector<app::ScreenLayout> layouts = app::income::datos_j4_layouts();
  ASSERT_EQ(layouts.size(), 2u);
  for (const app::ScreenLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    for (const app::FieldPlace& f : l.fields) EXPECT_TRUE(blank_at(f.row, f.col, f.width)) << f.name;
    for (const app::ScreenLayout::Label& label : l.labels)
      EXPECT_TRUE(blank_at(label.row, label.col, static_cast<int>(label.text.size())));
  }
  EXPECT_TRUE(blank_at(5, 11, 3));    // the item's number
  EXPECT_TRUE(blank_at(5, 58, 19));   // the key's label
  EXPECT_TRUE(blank_at(6, 48, 31));   // the disabled person's NIF
  EXPECT_TRUE(blank_at(11, 67, 11));  // the net
}

class DatosJ4Test : public IncomeFixture {
 protected:
  // The items of family 5, person `person` in J4, in item order.
  struct Stored {
    std::string texto;
    std::vector<Decimal> valor;  // 1-based
  };
  std::vector<Stored> items(Station& st, const std::string& person = "1") {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    std::vector<Stored> found;
    const std::string scope = "  5" + person + "J4";
    if (!a.seek(scope)) return found;
    while (!a.eof() && app::income::in_scope(a, scope)) {
      Stored s{a.text("TEXTO"), std::vector<Decimal>(19)};
      for (int n = 1; n <= 18; ++n) s.valor[static_cast<std::size_t>(n)] = a.number("VALOR" + std::to_string(n));
      found.push_back(s);
      a.skip(1);
    }
    return found;
  }
  // The first key wait showing `text` anywhere.
  const Shot* showing_anywhere(const std::string& text) const {
    for (const Shot& shot : shots)
      for (int row = 1; row <= 25; ++row)
        if (shot.row(row).find(text) != std::string::npos) return &shot;
    return nullptr;
  }
};

// Two children born in 2015: a maternity deduction each, with the period that
// gives the months of the right; a key outside 1-6 and a blank key refused.
TEST_F(DatosJ4Test, TwoChildrensMaternityDeductions) {
  Station& st = on_family();
  std::string keys = "I41+";                               // section J4 (menu I4), the declarant, a new item
  keys += "HIJO PABLO{Enter}";
  keys += "7{Enter} {Enter}1{Enter}";                     // 7 and a blank key refused; maternity
  keys += "1200{Enter}200{Enter}100{Enter}";              // [1], [2], [3]
  keys += "010315{Enter}311215{Enter}";                   // the period
  keys += "10{Enter}1{Enter}";                            // months, children
  keys += "{Enter}{Enter}12345678Z{Enter}";               // no assignors; the beneficiary
  keys += " ";                                            // accepted
  keys += "+HIJA LUCIA{Enter}1{Enter}";
  keys += "400{Enter}{Enter}{Enter}011015{Enter}311215{Enter}3{Enter}1{Enter}{Enter}{Enter}{Enter} ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* window = showing_anywhere(" CLAVE DE DEDUCCION ");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->at(12, 46, 16), "1 Por maternidad");
  EXPECT_EQ(window->at(14, 46, 27), "3    \"       \"     Especial");
  EXPECT_EQ(window->at(17, 46, 25), "6 Ascendiente con 2 hijos");
  const std::vector<const Shot*> at_key = all_waiting_at("Válido [1]/[2]/[3]/[4]/[5]/[6]");
  ASSERT_GE(at_key.size(), 3u);
  const Shot* typed_1 = nullptr;  // the key 1 typed, waiting for Enter
  for (const Shot* shot : at_key)
    if (typed_1 == nullptr && shot->at(5, 55, 1) == "1") typed_1 = shot;
  ASSERT_NE(typed_1, nullptr);
  EXPECT_EQ(typed_1->bells - at_key.front()->bells, 2);  // the 7 and the blank rang

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  const Shot& first = *confirms[0];
  EXPECT_EQ(first.at(5, 11, 3), "  1");
  EXPECT_EQ(first.at(5, 58, 19), "MATERNINAD         ");
  EXPECT_EQ(amount_at(first, 11, 67), "900.00");
  EXPECT_EQ(first.at(13, 36, 8), "01-03-15");
  EXPECT_EQ(first.at(13, 54, 8), "31-12-15");
  EXPECT_EQ(first.at(6, 48, 31), std::string(31, ' '));

  const std::vector<Stored> saved = items(st);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].texto.substr(0, 67), xb::padr("HIJO PABLO", 30) + "1" + std::string(27, ' ') + "12345678Z");
  EXPECT_EQ(saved[0].valor[1], 1200);
  EXPECT_EQ(saved[0].valor[2], 200);
  EXPECT_EQ(saved[0].valor[3], 100);
  EXPECT_EQ(saved[0].valor[4], 0);  // the net is not stored
  EXPECT_EQ(saved[0].valor[5], 10);
  EXPECT_EQ(saved[0].valor[6], 1);
  EXPECT_EQ(saved[0].valor[17], 59);
  EXPECT_EQ(saved[0].valor[18], 364);
  EXPECT_EQ(saved[1].valor[17], 273);
  EXPECT_EQ(saved[1].valor[18], 364);
  EXPECT_EQ(saved[1].valor[5], 3);

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{8, 67, "1,600.00"}, {9, 67, "200.00"}, {10, 67, "100.00"}, {11, 67, "1,300.00"}});
  EXPECT_EQ(after->at(5, 58, 19), std::string(19, ' '));  // row 5 cleared for the summary
}

// Key 4 asks the disabled person's NIF on row 6 at once; changed to key 2 the
// row is cleared and the NIF stays stored as it was.
TEST_F(DatosJ4Test, TheDisabledPersonsNifOfKeys4And5) {
  Station& st = on_family();
  std::string keys = "I41+HIJO MARIO{Enter}4{Enter}";
  keys += "87654321{Enter}{Enter}";                         // completed with its letter, Enter again
  keys += "1200{Enter}";
  for (int i = 0; i < 9; ++i) keys += "{Enter}";
  keys += "+";                                              // revised
  keys += "{Enter}2{Enter}";                                // key 2: general large family
  for (int i = 0; i < 10; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* asked = waiting_at("NIF del Discapacitado");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->at(6, 48, 7), "NIF   [");
  EXPECT_EQ(asked->at(6, 64, 1), "]");
  EXPECT_EQ(asked->at(5, 58, 19), "DESCENDIENTE       ");
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(confirms[0]->at(6, 48, 17), "NIF   [87654321X]");
  EXPECT_EQ(confirms[1]->at(6, 48, 31), std::string(31, ' '));
  EXPECT_EQ(confirms[1]->at(5, 58, 19), "F.NUMEROSA GENERAL ");

  const std::vector<Stored> saved = items(st);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].texto.substr(30, 10), "287654321X");
}

// The description's hint is written whole inside the frame and no field's
// hint leaves anything on the frame's side; the caption of row 6 keeps a blank
// before the disabled person's "NIF   [".
TEST_F(DatosJ4Test, TheHintsStayInsideTheFrameAndTheCaptionClearOfTheNif) {
  Station& st = on_family();
  std::string keys = "I41+HIJO MARIO{Enter}4{Enter}87654321{Enter}{Enter}1200{Enter}";
  for (int i = 0; i < 9; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* description = waiting_at("En blanco anula.");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->prompt(), "En blanco anula. Si Familia Numerosa : Nº título/ Nombre/ Descripción");
  for (const char* hint : {"En blanco anula.", "Válido [1]", "NIF del Discapacitado", "(+) Calculadora",
                           "Formato dd-mm-aa", "NIF del cedente 1º"}) {
    const std::vector<const Shot*> at_hint = all_waiting_at(hint);
    ASSERT_FALSE(at_hint.empty()) << hint;
    for (const Shot* shot : at_hint) EXPECT_EQ(shot->at(23, 79, 1), "║") << hint;
  }
  const Shot* asked = waiting_at("NIF del Discapacitado");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->at(6, 16, 39), "Nº título/ Nombre/ Descripción  NIF   [");
}

// The dates are kept only when a date field is left: untouched, [17] and [18]
// stay 0; an emptied first date is kept as 0 too.
TEST_F(DatosJ4Test, DatesAreKeptOnlyWhenLeft) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "J4").texto(xb::padr("FAMILIA 123", 30) + "2").valor(1, "1200").valor(17, "59").valor(18, "364");
  });
  std::string keys = "I41+ABUELA{Enter}5{Enter}{Enter}";  // key 5, no NIF of the disabled person
  keys += "300{Enter}";
  for (int i = 0; i < 9; ++i) keys += "{Enter}";  // the dates shown (01-01-15) left as they are
  keys += " ";
  keys += "+MADRE{Enter}6{Enter}500{PgDn} ";       // a new item saved before its dates
  keys += "1{Enter}+";                              // the stored item viewed, revised
  keys += "{Enter}{Enter}{Enter}{Enter}{Enter}";    // description, key, [1], [2], [3]
  keys += "{Ctrl+Y}{Enter}";                        // the first date emptied
  for (int i = 0; i < 6; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<Stored> saved = items(st);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].valor[17], 0);    // emptied
  EXPECT_EQ(saved[0].valor[18], 364);
  EXPECT_EQ(saved[1].texto.substr(30, 1), "5");
  EXPECT_EQ(saved[1].valor[17], 0);    // shown as 01-01-15 and left: 1 January 2015
  EXPECT_EQ(saved[1].valor[18], 0);
  EXPECT_EQ(saved[2].valor[1], 500);
  EXPECT_EQ(saved[2].valor[17], 0);
  EXPECT_EQ(saved[2].valor[18], 0);
  const Shot* revised = nullptr;
  for (const Shot* shot : all_waiting_at("Formato dd-mm-aa"))
    if (shot->at(13, 36, 8) == "01-03-15") revised = shot;
  EXPECT_NE(revised, nullptr);  // the stored period shown
}

// One item corrected, another deleted: the running totals follow both.
TEST_F(DatosJ4Test, OneItemCorrectedAndOneDeleted) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "J4").texto(xb::padr("HIJO 1", 30) + "1").valor(1, "1200").valor(2, "1200");
    b.item(5, 1, "J4").texto(xb::padr("HIJO 2", 30) + "4" + "11111111H").valor(1, "600").valor(3, "100");
  });
  std::string keys = "I411{Enter}+";               // item 1 viewed, revised
  keys += "{Enter}{Enter}{Enter}";                  // description, key, [1]
  keys += "800{Enter}";                             // [2]
  for (int i = 0; i < 8; ++i) keys += "{Enter}";
  keys += " ";
  keys += "2{Enter}+{Ctrl+Y}{Enter} ---";          // item 2 viewed, deleted
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 4u);  // item 1 viewed, edited; item 2 viewed, shown emptied
  EXPECT_EQ(amount_at(*confirms[0], 11, 67), "0.00");
  EXPECT_EQ(amount_at(*confirms[1], 11, 67), "400.00");
  EXPECT_EQ(confirms[2]->at(6, 48, 17), "NIF   [11111111H]");  // a view shows the disabled person's NIF
  EXPECT_EQ(amount_at(*confirms[2], 11, 67), "500.00");
  EXPECT_EQ(confirms.back()->at(5, 58, 19), std::string(19, ' '));
  EXPECT_EQ(confirms.back()->at(6, 48, 17), std::string(17, ' '));

  const std::vector<Stored> saved = items(st);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].valor[2], 800);
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{8, 67, "1,200.00"}, {9, 67, "800.00"}, {10, 67, "0.00"}, {11, 67, "400.00"}});
}

// With a spouse the section takes items held in common (person 0).
TEST_F(DatosJ4Test, ACommonItemOfTheSpouses) {
  Station& st = on_family([](test_support::OfficeBuilder& b) { b.family(5).spouse("GOMEZ, LUIS", "87654321X"); });
  std::string keys = "I40+FAMILIA 4567{Enter}2{Enter}1200{Enter}";
  for (int i = 0; i < 9; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<Stored> common = items(st, "0");
  ASSERT_EQ(common.size(), 1u);
  EXPECT_EQ(common[0].texto.substr(0, 31), xb::padr("FAMILIA 4567", 30) + "2");
  EXPECT_EQ(common[0].valor[1], 1200);
  EXPECT_TRUE(items(st, "1").empty());
}

}  // namespace
}  // namespace app::test
