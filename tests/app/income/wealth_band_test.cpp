// The wealth band of the section screens as a user types it: a class given
// and removed, the amount of class J kept in whole units, free wealth items
// adopted for a new and for an existing income item, and what the adoption
// list refuses.
#include "app/income/wealth_band.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/data/table_layouts.hpp"
#include "app/income/item_store.hpp"
#include "income_test_support.hpp"
#include "app/register/family_select.hpp"
#include "support/office_builder.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using namespace xb::literals;

class WealthBandTest : public IncomeFixture {
 protected:
  // The declarant's visit to section C1 with item `number` loaded (0: a new one)
  // in an edit pass.
  app::income::ItemWork item(Station& st, long number) {
    app::income::ItemWork w;
    w.MDECLAR = "1";
    w.MAPARTADO = "C1";
    st.s.areas.select(app::kAreaRenta);
    app::income::open_scope(st.s, w);
    app::income::F_SUMAS(st.s, w, 30);
    if (number != 0) {
      EXPECT_TRUE(app::income::find_item(st.s, w, number));
    }
    app::income::F_INICIELE(st.s, w, app::kValorFieldBase, 30);
    st.s.MPASA = "-";
    return w;
  }

  void band(Station& st, app::income::ItemWork& w, std::string_view keys) {
    run(st, keys, [&st, &w] { return app::income::F_PATRI(st.s, w); });
  }

  // The first key wait at the adoption list's number (row 21).
  const Shot* at_list() const {
    for (const Shot& shot : shots)
      if (shot.row(21).find("¿ REGISTRO ?") != std::string::npos) return &shot;
    return nullptr;
  }

  xb::WorkArea& renta(Station& st, long recno) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    a.go_to(static_cast<std::uint32_t>(recno));
    return a;
  }
};

TEST_F(WealthBandTest, ClassJKeepsItsAmountInWholeUnitsAndTwoBlanksRemoveTheClass) {
  Station& st = on_family([](test_support::OfficeBuilder&) {});
  app::income::ItemWork w = item(st, 0);
  // Class J, payer, temporary, amount 1,500.75, value 2,000; accepted.
  band(st, w, "J PAGADORA SA{Enter}T{Enter}1500.75{Enter}2000{Enter} ");
  const Shot* fields = waiting_at("[T] Temporal");
  ASSERT_NE(fields, nullptr);
  EXPECT_NE(fields->row(5).find(" ELEMENTO :   1/ J.- RENTAS TEMPORALES O VITALICIAS "), std::string::npos);
  EXPECT_EQ(w.MCLAVE, "J ");
  EXPECT_EQ(w.MTEXTO.substr(0, 40), xb::padr("PAGADORA SA", 40));
  EXPECT_EQ(w.MTEXTO.substr(40, 1), "T");
  EXPECT_EQ(w.MTEXTO.substr(41, 10), "      1501");
  EXPECT_EQ(w.MVALOR, "2000.00"_dec);
  EXPECT_EQ((Shot{st.s.console.screen(), 0}.at(5, 15, 2)), "J ");

  // Two blanks and the confirmation: no class any more, stored so.
  band(st, w, "   ");
  EXPECT_EQ(w.MCLAVE, "  ");
  w.MTEXTO = xb::padr("BANCO", 70);
  app::income::store_item(st.s, w, app::kValorFieldBase, 30);
  EXPECT_EQ(renta(st, w.MREGISELE).text("CLAVE"), "  ");
}

TEST_F(WealthBandTest, TheClassTableIsShownAndInsertOffersALastYearsValueOfZero) {
  Station& st = on_family([](test_support::OfficeBuilder&) {});
  app::income::ItemWork w = item(st, 0);
  w.MVALOR = "75.00"_dec;
  band(st, w, ".J PAGADORA SA{Enter}T{Enter}100{Enter}{Ins}{Enter}{Enter} ");  // "." alone answers
  const Shot* table = nullptr;
  for (const Shot& shot : shots)
    if (shot.row(9).find("A  Inmuebles de naturaleza urbana") != std::string::npos) table = &shot;
  ASSERT_NE(table, nullptr);
  const Shot* prior = nullptr;
  for (const Shot& shot : shots)
    if (shot.row(6).find("VALOR ANTERIOR") != std::string::npos) prior = &shot;
  ASSERT_NE(prior, nullptr);
  EXPECT_EQ(xb::alltrim(prior->at(9, 65, 13)), "0.00");
  EXPECT_EQ(w.MCLAVE, "J ");
  EXPECT_EQ(w.MVALOR, 0);
}

TEST_F(WealthBandTest, ABlankFirstFieldEmptiesTheItemAndDashKeepsItAsItWas) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "C1").clave("D ").texto("BANCO NORTE").valor("300.00");
  });
  // The class was E (stored D); "-" at the confirmation keeps it.
  app::income::ItemWork w = item(st, 1);
  ASSERT_EQ(w.MCLAVE, "E ");
  band(st, w, "{Enter}OTRO BANCO{Enter}{Enter}{Enter}-");
  EXPECT_EQ(w.MCLAVE, "E ");
  EXPECT_EQ(xb::rtrim(w.MTEXTO), "BANCO NORTE");
  // The entity blanked: no class, blank text, value 0.
  band(st, w, "{Enter}{Ctrl+Y}{Enter} ");
  EXPECT_EQ(w.MCLAVE, "  ");
  EXPECT_EQ(w.MTEXTO, std::string(70, ' '));
  EXPECT_EQ(w.MVALOR, 0);
}

TEST_F(WealthBandTest, AFreeItemAdoptedForANewItemBecomesItWithoutAnAppend) {
  long count = 0;
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "C1").texto("CAJA SUR");
    b.item(5, 1, "  ").clave("D ").texto("BANCO NORTE").valor("5000.00").valorant("4000.00");
  });
  count = static_cast<long>(st.s.areas.area(app::kAreaRenta).record_count());
  app::income::ItemWork w = item(st, 0);
  ASSERT_EQ(w.MNUEVOELE, 1);
  // "+", the first free item, then its class accepted as it came.
  band(st, w, "+1{Enter}{Enter}{Enter}{Enter}{Enter} ");
  const Shot* list = at_list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->at(9, 1, 5), "    1");
  EXPECT_EQ(app::test::trimmed(list->at(9, 7, 60)), "BANCO NORTE");
  EXPECT_EQ(list->at(9, 67, 12), "    5,000.00");

  EXPECT_EQ(static_cast<long>(st.s.areas.area(app::kAreaRenta).record_count()), count);
  ASSERT_NE(w.MREGISELE, 0);
  EXPECT_EQ(w.MELEMENTO, 2);
  EXPECT_EQ(w.MCLAVE, "E ");
  EXPECT_EQ(w.MVALOR, "5000.00"_dec);
  EXPECT_EQ(w.MVALORANT, "4000.00"_dec);
  xb::WorkArea& a = renta(st, w.MREGISELE);
  EXPECT_EQ(a.text("APARTADO"), "C1");
  EXPECT_EQ(a.number("ELEMENTO"), 2);
  EXPECT_TRUE(app::income::free_wealth_items(st.s, 5, "1").empty());
}

TEST_F(WealthBandTest, AFreeItemAdoptedIntoAnExistingItemIsDeletedAndItsValuesCopied) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "C1").texto("CAJA SUR").valor("10.00").valorant("20.00");
    b.item(5, 1, "  ").clave("D ").texto("BANCO NORTE").valor("5000.00").valorant("1000.00");
  });
  const long free = app::income::free_wealth_items(st.s, 5, "1").at(0);
  app::income::ItemWork w = item(st, 1);
  // Adopted, then "-" at the class's confirmation: the adoption stays.
  band(st, w, "+1{Enter}{Enter}{Enter}{Enter}{Enter}-");
  EXPECT_TRUE(renta(st, free).deleted());
  xb::WorkArea& a = renta(st, w.MREGISELE);
  EXPECT_EQ(a.text("CLAVE"), "D ");
  EXPECT_EQ(xb::rtrim(a.text("TEXTO")), "BANCO NORTE");
  EXPECT_EQ(a.number("VALOR"), "5000.00"_dec);
  EXPECT_EQ(a.number("VALORANT"), "1000.00"_dec);
  EXPECT_EQ(w.MCLAVE, "E ");

  // Insert at the value offers last year's value, Enter takes it.
  band(st, w, "{Enter}{Enter}{Enter}{Ins}{Enter}{Enter} ");
  const Shot* prior = nullptr;
  for (const Shot& shot : shots)
    if (shot.row(6).find("VALOR ANTERIOR") != std::string::npos) prior = &shot;
  ASSERT_NE(prior, nullptr);
  EXPECT_EQ(prior->at(9, 65, 13), "     1,000.00");
  EXPECT_EQ(w.MVALOR, "1000.00"_dec);
}

TEST_F(WealthBandTest, OnlyAssetsAreFreeItemsAndTheyAreChosenByTheirListNumber) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(6).declarant("SOTO, LUIS", "87654321X");
    for (int i = 0; i < 30; ++i) b.item(6, 1, "  ").clave("D ").texto("OTRA FAMILIA");
    b.item(5, 1, "  ").clave("BA").texto("CUENTA DE DEVOLUCION");
    b.item(5, 1, "  ").clave("FA").texto("FACTURA");
    b.item(5, 1, "  ").clave("FB").texto("FACTURA A PAGAR");
    b.item(5, 1, "  ").clave("D ").texto("BANCO NORTE").valor("5000.00");
  });
  const std::vector<long> free = app::income::free_wealth_items(st.s, 5, "1");
  ASSERT_EQ(free.size(), 1u);
  ASSERT_GT(free[0], 30);
  app::income::ItemWork w = item(st, 0);
  // 2 is past the list: refused; then 1 is the class-D item.
  band(st, w, "+2{Enter}1{Enter}{Esc}");
  const Shot* list = at_list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->at(9, 1, 5), "    1");
  EXPECT_EQ(app::test::trimmed(list->at(9, 7, 60)), "BANCO NORTE");
  EXPECT_EQ(app::test::trimmed(list->at(10, 1, 78)), "");
  bool refused = false;
  for (const Shot& shot : shots)
    if (shot.row(21).find("(-) Salir ¡ NO VALIDO !") != std::string::npos) refused = true;
  EXPECT_TRUE(refused);
  EXPECT_EQ(w.MREGISELE, free[0]);
  EXPECT_EQ(w.MCLAVE, "E ");
  EXPECT_TRUE(app::income::free_wealth_items(st.s, 5, "1").empty());
}

TEST_F(WealthBandTest, APersonWithoutFreeItemsIsToldSo) {
  Station& st = on_family([](test_support::OfficeBuilder&) {});
  app::income::ItemWork w = item(st, 0);
  band(st, w, "+-{Esc}");
  bool told = false;
  for (const Shot& shot : shots)
    if (shot.row(21).find("(-) Salir ¡ NO HAY LIBRES !") != std::string::npos) told = true;
  EXPECT_TRUE(told);
  EXPECT_EQ(w.MCLAVE, "  ");
  EXPECT_EQ(st.s.MPASA, "+");
}

}  // namespace
}  // namespace app::test
