// A return typed on the section screens calculates as the same items made by
// hand: family 5's reductions and deductions typed as a user types them, family
// 6 given the same amounts by the office builder, and the two liquidations, the
// deduction balances and the bases of the other and regional deductions
// compared slot by slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"

namespace app::test {
namespace {

class TypedReturnTest : public IncomeFixture {
 protected:
  // The liquidation of family `family`'s declarant, followed by its deduction
  // balances and the bases of its other and regional deductions.
  std::vector<xb::Decimal> liquidation(Station& st, long family) {
    xb::WorkArea& lista = st.s.areas.area(app::kAreaLista);
    EXPECT_TRUE(lista.seek(xb::Decimal(family)));
    st.s.MNUMERO = family;
    st.s.MREGISLIS = static_cast<long>(lista.recno());
    st.s.MMENUDECLA = "1";
    app::calc::F_ZULCALRE(st.s, "1");
    app::calc::F_CALCUDED(st.s, "1", app::kAreaRenta, app::calc::PlanSource::kCalculated, /*joint=*/false);
    std::vector<xb::Decimal> all = st.s.A_LIQUI;
    all.insert(all.end(), st.s.A_DED_SDO.begin(), st.s.A_DED_SDO.end());
    all.insert(all.end(), st.s.A_OD_BASE.begin(), st.s.A_OD_BASE.end());
    return all;
  }
};

TEST_F(TypedReturnTest, ItemsTypedOnTheScreensCalculateAsTheSameItemsMadeByHand) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    // Both families in La Rioja, whose five regional amounts are summed.
    b.family(5).region(16);
    b.item(5, 1, "A ").texto("EMPRESA SA").valor(4, "30000.00");
    b.family(6).declarant("RUIZ, EVA", "12345678Z").region(16);
    b.item(6, 1, "A ").texto("EMPRESA SA").valor(4, "30000.00");
    b.item(6, 1, "J1")
        .texto(xb::padr("PLAN PENSIONES BANCO", 45) + " 12345678Z")
        .valor(4, "100")
        .valor(1, "200")
        .valor(10, "300")
        .valor(8, "400")
        .valor(9, "500")
        .valor(2, "600")
        .valor(3, "700")
        .valor(5, "800")
        .valor(6, "900");
    b.item(6, 1, "J2").texto("EX CONYUGE").valor(1, "9000").valor(2, "300");
    b.item(6, 1, "OD").texto("DONATIVO").valor(12, "1000").valor(25, "358.75").valor(27, "32.5").valor(28, "27.5");
    b.item(6, 1, "J4")
        .texto(xb::padr("HIJO PABLO", 30) + "1" + std::string(27, ' ') + "12345678Z")
        .valor(1, "1200")
        .valor(2, "200")
        .valor(3, "100")
        .valor(5, "10")
        .valor(6, "1")
        .valor(17, "59")
        .valor(18, "364");
    b.item(6, 1, "M4")
        .texto("MAQUINARIA  2014")
        .valor(44, "20000")
        .valor(1, "10000")
        .valor(2, "500")
        .valor(45, "8000")
        .valor(3, "100")
        .valor(4, "200")
        .valor(5, "1")
        .valor(6, "2")
        .valor(7, "3")
        .valor(8, "4")
        .valor(9, "5");
    b.item(6, 1, "DA").texto(xb::padr("VIVIENDA JOVEN", 30) + "26001").valor(1, "100").valor(2, "200").valor(5, "50");
  });
  std::string keys = "I11+PLAN PENSIONES BANCO{Enter}12345678{Enter}{Enter}";
  for (int k = 1; k <= 9; ++k) keys += std::to_string(k * 100) + "{Enter}";
  keys += " --";
  keys += "I21+EX CONYUGE{Enter}{Enter}9000{Enter}300{Enter} --";
  keys += "OD1+DONATIVO{Enter}";
  for (int i = 0; i < 18; ++i) keys += "{Enter}";
  keys += "1000{Enter}{Enter}{Enter} --";
  keys += "I41+HIJO PABLO{Enter}1{Enter}1200{Enter}200{Enter}100{Enter}";  // a child
                                                                           // born in
                                                                           // March
  keys +=
      "010315{Enter}311215{Enter}10{Enter}1{Enter}{Enter}{Enter}12345678Z{"
      "Enter} --";
  keys +=
      "M41+MAQUINARIA{Enter}2014{Enter}{Enter}20000{Enter}10000{Enter}8000{"
      "Enter}100{Enter}200{Enter}";
  keys += "1{Enter}2{Enter}3{Enter}4{Enter}5{Enter}  --";  // page 1 accepted,
                                                           // page 2 as it is
  keys +=
      "DA1+VIVIENDA "
      "JOVEN{Enter}26001{Enter}100{Enter}200{Enter}{Enter}{Enter}50{Enter} ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  for (const char* scope : {"  51J1", "  51J2", "  51OD", "  51J4", "  51M4", "  51DA"})
    EXPECT_TRUE(a.seek(scope)) << scope << " typed";
  const std::vector<xb::Decimal> typed = liquidation(st, 5);
  const std::vector<xb::Decimal> made = liquidation(st, 6);
  ASSERT_EQ(typed.size(), made.size());
  for (std::size_t n = 1; n < typed.size(); ++n) EXPECT_EQ(typed[n], made[n]) << "slot " << n;
  EXPECT_GT(typed[67], 0);  // the donation's deduction reached the liquidation
  EXPECT_GT(typed[90], 0);  // and so did the regional deductions
}

}  // namespace
}  // namespace app::test
