// Section B as a user types it: a let property with the entity's number, the
// imputation calculator and the net rent, the summary after it; an item of the
// rural class; and the arithmetic of the imputation and the net rent.
#include "app/income/datos_b.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using xb::Decimal;

TEST(DatosB, TheImputedIncomeByTheKindOfValue) {
  struct Case {
    Decimal value, percent, days;
    int key;
    Decimal expected;
  };
  const Case cases[] = {
      {100000, 100, 365, 1, "2000.00"_dec}, {100000, 100, 365, 2, "1100.00"_dec}, {100000, 100, 365, 3, "550.00"_dec},
      {100000, 100, 182, 1, "997.26"_dec},  {100000, 50, 365, 1, "1000.00"_dec},  {100000, 100, 365, 0, 0},
      {"33333.33"_dec, "33.33"_dec, 100, 2, "33.48"_dec},  // 33.49 unless rounded at each step
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::income::imputed_income(c.value, c.percent, c.days, c.key), c.expected)
        << c.value.to_string() << " key " << c.key << " days " << c.days.to_string();
}

TEST(DatosB, TheNetRent) {
  struct Case {
    std::vector<std::pair<int, Decimal>> in;
    bool left_reduced;
    std::vector<std::pair<int, Decimal>> out;
    Decimal deductible, before;
  };
  const Case cases[] = {
      // The expenses counted first leave 5,000.00 for the capped ones.
      {{{9, 6000}, {22, 1000}, {10, 6000}}, false, {{12, 5000}, {11, 1000}, {19, 0}}, 6000, 0},
      // Expenses above the income: nothing left, the income deductible.
      {{{9, 1000}, {22, 1500}, {10, 200}}, false, {{12, 0}, {11, 200}, {19, 0}}, 1000, 0},
      // The 30 % reduction set when [17] is left, kept otherwise.
      {{{9, 20000}, {17, 10000}}, true, {{18, 3000}, {19, 17000}}, 0, 20000},
      {{{9, 20000}, {17, 10000}, {18, 100}}, false, {{18, 100}, {19, 19900}}, 0, 20000},
      // The minimum income lifts the net.
      {{{9, 1000}, {13, 200}, {14, 1200}}, false, {{15, 400}, {19, 1200}}, 0, 800},
      {{{9, 1000}, {14, 500}}, false, {{15, 0}, {19, 1000}}, 0, 1000},
  };
  for (const Case& c : cases) {
    std::vector<Decimal> a(24);
    for (const auto& [n, v] : c.in) a[static_cast<std::size_t>(n)] = v;
    const app::income::NetRent r = app::income::net_rent(a, c.left_reduced);
    EXPECT_EQ(r.deductible, c.deductible);
    EXPECT_EQ(r.net_before_reductions, c.before);
    for (const auto& [n, v] : c.out) EXPECT_EQ(a[static_cast<std::size_t>(n)], v) << "amount " << n;
  }
}

class DatosBTest : public IncomeFixture {};

TEST_F(DatosBTest, ALetPropertyWithTheEntitysNumberAndTheImputationCalculator) {
  Station& st = on_family();
  std::string keys = "C 1+";                    // section B (menu C), the declarant, a new item
  keys += "   ";                                // the band: no wealth class, accepted
  keys += "1234567AB{Enter}PISO CENTRO{Enter}";  // reference, description
  keys += "{Enter}{Enter}{Enter}{Enter}";        // ownership 100, usufruct, situation 1, nature 1
  keys += "7{Enter}12345678Z{Enter}";            // use 7: the entity's number in its window
  keys += "{Enter}";                             // dwelling key 0
  keys += "{Ins}100000{Enter}{Enter}{Enter}1{Enter}{Enter}";  // [1] by the calculator, key 1
  keys += "{Enter}6000{Enter}1000{Enter}6000{Enter}{Enter}";  // [8], [9], [22], [10], [13]
  keys += "{Enter}10000{Enter}{Enter}{Enter}{Enter}";         // [16], [17], [18], [14], [15]
  keys += " ---";                                             // accepted; item, person, menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  // The new item's starting values and the tables of the keys.
  const Shot* ownership = waiting_at("(+) Calculadora /[0.00] Sin propiedad");
  ASSERT_NE(ownership, nullptr);
  EXPECT_EQ(ownership->at(7, 23, 6), "100.00");
  EXPECT_EQ(ownership->at(8, 56, 1), "1");
  EXPECT_EQ(ownership->at(8, 77, 1), "1");
  ASSERT_NE(showing(14, " CLAVES SITUACION REF.CAT. "), nullptr);
  const Shot* uses = showing(13, " CLAVES DE USO ");
  ASSERT_NE(uses, nullptr);
  EXPECT_EQ(uses->at(22, 47, 31), "[7] Arrend.Entidad atrib.rentas");
  const Shot* entity = showing(7, " NIF ENTIDAD ");
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->at(10, 63, 15), "si es residente");
  ASSERT_NE(showing(14, " CLAVES VIVIENDA HABITUAL "), nullptr);
  const Shot* calculator = showing(4, " CALCULO DE LA IMPUTACION ");
  ASSERT_NE(calculator, nullptr);
  EXPECT_EQ(calculator->at(7, 67, 6), "100.00");  // computable part
  EXPECT_EQ(calculator->at(8, 67, 3), "365");     // days

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);  // the band's, the item's
  const Shot& item = *confirms[1];
  EXPECT_EQ(item.at(9, 63, 15), "NIF:  12345678Z");  // as the number check lays it out
  expect_amounts(item, {{11, 67, "2,000.00"},  // 100,000.00 x 2 %
                        {14, 44, "1,000.00"},  // [11], above what the income leaves
                        {13, 67, "6,000.00"},  // deductible expenses
                        {16, 67, "0.00"},
                        {18, 67, "3,000.00"},  // 30 % of [17]
                        {20, 67, "-3,000.00"}, {21, 67, "-1,000.00"}});

  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51B"));
  const std::string text = a.text("TEXTO");
  EXPECT_EQ(text.substr(0, 22), "P 1234567AB           ");
  EXPECT_EQ(xb::rtrim(text.substr(22, 37)), "PISO CENTRO");
  EXPECT_EQ(text.substr(60, 10), " 12345678Z");
  EXPECT_EQ(a.number("VALOR"), "100000.00"_dec);  // the value typed in the calculator
  struct Stored {
    int n;
    Decimal v;
  };
  for (const Stored& s : {Stored{1, 2000}, Stored{2, 1}, Stored{3, 365}, Stored{4, 100}, Stored{5, 7}, Stored{7, 1},
                          Stored{12, 5000}, Stored{11, 1000}, Stored{18, 3000}, Stored{19, -3000}, Stored{20, 100},
                          Stored{21, 1}})
    EXPECT_EQ(a.number("VALOR" + std::to_string(s.n)), s.v) << "VALOR" << s.n;

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{11, 67, "2,000.00"}, {13, 67, "6,000.00"}, {16, 67, "0.00"}, {21, 67, "-1,000.00"}});
}

// An urban estate of the wealth return: its texts are the class's, not asked
// again; the entity's number the screen asks lies over the class's own number.
TEST_F(DatosBTest, AnUrbanEstateKeepsTheClassTextWithTheEntitysNumberOverIt) {
  Station& st = on_family();
  std::string keys = "C 1+";
  keys += "A P{Enter}H{Enter}REF123{Enter}PISO{Enter}50000{Enter} ";  // class A, accepted
  keys += "{Enter}{Enter}{Enter}{Enter}7{Enter}87654321X{Enter}{Enter}{Enter}";       // [4] ... [1]
  for (int i = 0; i < 10; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  EXPECT_EQ(waiting_at("Referencia catastral. En blanco anula"), nullptr);
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51B"));
  EXPECT_EQ(a.text("CLAVE"), "A ");
  const std::string text = a.text("TEXTO");
  EXPECT_EQ(text.substr(0, 8), "PHREF123");
  EXPECT_EQ(xb::rtrim(text.substr(22, 37)), "PISO");
  EXPECT_EQ(text.substr(60, 10), " 87654321X");
  EXPECT_EQ(a.number("VALOR"), "50000.00"_dec);
  EXPECT_EQ(a.number("VALOR21"), 1);
}

TEST_F(DatosBTest, ARuralEstateIsOfNatureTwoAndItsTextsAreTheBands) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "B ").clave("B ").texto("  FINCA EL ROBLE").valor("50000.00").valor(9, "800.00").valor(21, "1");
  });
  run(st, "C 11{Enter}- ---", [&st] { app::income::ENTRAREN(st.s); });
  const Shot* viewed = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(viewed, nullptr);
  EXPECT_EQ(viewed->at(8, 77, 1), "2");
  EXPECT_EQ(viewed->at(5, 15, 2), "B ");
  EXPECT_EQ(amount_at(*viewed, 20, 67), "800.00");
}

TEST_F(DatosBTest, AnItemCorrectedWithTheLandlordsWindowThenDeleted) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "B ")
        .texto("P REF0001             CASA PLAYA")
        .valor(9, "1000.00")
        .valor(22, "1500.00")
        .valor(4, "100")
        .valor(7, "1")
        .valor(21, "1")
        .valor(3, "365")
        .valor(20, "100");
  });
  std::string keys = "C 11{Enter}+";    // item 1 viewed, then revised
  keys += "{Enter} ";                   // the band as it was
  keys += "{Enter}{Enter}{Enter}{Enter}";  // reference, description, ownership, usufruct
  keys += "9{Enter}2{Enter}{Enter}";    // situation 9 refused, 2; nature
  keys += "1{Enter}3{Enter}{Esc}";      // use 1; dwelling 3: the landlord's window left by Esc
  keys += "{Ins}5{Esc}{Enter}";         // the calculator left by Esc: [1] as it was
  for (int i = 0; i < 10; ++i) keys += "{Enter}";
  keys += " ";                                   // accepted
  keys += "1{Enter}+{Enter} {Ctrl+Y}{Enter} ";  // revised again, the reference blanked, accepted
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* situation = showing(14, " CLAVES SITUACION REF.CAT. ");
  ASSERT_NE(situation, nullptr);
  const Shot* landlord = showing(7, " NIF ARRENDADOR ");
  ASSERT_NE(landlord, nullptr);
  const Shot* calculator = showing(4, " CALCULO DE LA IMPUTACION ");
  ASSERT_NE(calculator, nullptr);
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_GE(confirms.size(), 3u);
  const Shot& corrected = *confirms[2];  // viewed, the band's, the corrected item's
  EXPECT_GE(corrected.bells, 1);         // the situation key 9
  EXPECT_EQ(corrected.at(8, 56, 1), "2");
  EXPECT_EQ(corrected.at(10, 63, 5), "NIF: ");
  EXPECT_EQ(amount_at(corrected, 11, 67), "0.00");
  EXPECT_EQ(amount_at(corrected, 13, 67), "1,000.00");  // the income, less than the expenses
  EXPECT_EQ(amount_at(corrected, 20, 67), "0.00");

  // After the correction: the summary; after the deletion: none left.
  const Shot* corrected_summary = last_summary();
  ASSERT_NE(corrected_summary, nullptr);
  EXPECT_EQ(amount_at(*corrected_summary, 12, 67), "1,000.00");
  EXPECT_EQ(amount_at(*corrected_summary, 13, 67), "1,000.00");
  EXPECT_EQ(amount_at(*corrected_summary, 16, 67), "0.00");
  const Shot* emptied = all_waiting_at("¿ ELEMENTO ?").back();
  EXPECT_EQ(emptied->at(5, 11, 8), " NINGUNO");
  EXPECT_EQ(amount_at(*emptied, 12, 67), "0.00");
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  EXPECT_FALSE(a.seek("  51B"));
}

}  // namespace
}  // namespace app::test
