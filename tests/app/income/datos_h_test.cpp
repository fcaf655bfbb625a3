// Sections F2 to F5, capital gains and losses: the arithmetic of a transfer
// (years held, the part of a gain generated before 2006 and its transitional
// reduction) as tables, and the screens as a user types them: a sale of real
// estate held since before 1995, a loss, what the transfer screen refuses, an
// item only viewed, the prizes of F2 with their totals; and the captions blank
// wherever the screens write.
#include "app/income/datos_h.hpp"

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

using app::income::F_INCRE2;
using app::income::F_REDUCI2;
using app::income::F_REDUCIR;
using app::income::Transfer;
using namespace xb::literals;
using test_support::ymd;
using xb::Date;
using xb::Decimal;

// ---- Years -----------------------------------------------------------------------------

TEST(DatosH, YearsHeldRoundUpToTheAnniversary) {
  struct Case {
    Date acquired, transferred;
    int years;
  };
  const Case cases[] = {
      {ymd(1990, 6, 15), ymd(2015, 6, 20), 26},  // 25 years and 5 days
      {ymd(1990, 6, 15), ymd(2015, 6, 15), 25},  // on the anniversary: whole years
      {ymd(1990, 6, 15), ymd(2015, 6, 14), 25},
      {ymd(2015, 3, 1), ymd(2015, 3, 2), 1},
      {ymd(2015, 3, 2), ymd(2015, 3, 2), 1},   // not before the transfer
      {ymd(2015, 5, 2), ymd(2015, 3, 2), 1},   // after it
      {Date(), ymd(2015, 3, 2), 1},            // no date
      // 29 February: in a year without it, the anniversary is 28 February.
      {ymd(1992, 2, 29), ymd(2015, 2, 28), 23},
      {ymd(1992, 2, 29), ymd(2015, 3, 1), 24},
      {ymd(2012, 2, 29), ymd(2015, 1, 10), 3},
      {ymd(1992, 2, 29), ymd(2016, 2, 28), 24},
      {ymd(1992, 2, 29), ymd(2016, 2, 29), 24},
      {ymd(1992, 2, 29), ymd(2016, 3, 1), 25},
      {ymd(1991, 2, 28), ymd(2016, 2, 29), 26},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::income::years_held(c.acquired, c.transferred), c.years)
        << xb::dtoc(c.acquired, xb::DateStyle::kDdMmYyyy) << " -> "
        << xb::dtoc(c.transferred, xb::DateStyle::kDdMmYyyy);
}

TEST(DatosH, YearsBefore1995CountTheYearOfAcquisitionUnlessOnItsLastDay) {
  struct Case {
    Date acquired;
    int years;
  };
  const Case cases[] = {{ymd(1990, 6, 15), 5}, {ymd(1990, 1, 1), 5},  {ymd(1990, 12, 31), 4}, {ymd(1993, 12, 31), 1},
                        {ymd(1994, 12, 30), 1}, {ymd(1994, 12, 31), 0}, {ymd(1995, 1, 1), 0},  {ymd(2010, 5, 5), 0},
                        {ymd(1988, 3, 1), 7},   {Date(), 0}};
  for (const Case& c : cases)
    EXPECT_EQ(app::income::years_before_1995(c.acquired), c.years) << xb::dtoc(c.acquired, xb::DateStyle::kDdMmYyyy);
}

// ---- The part generated before 2006 and its reduction -----------------------------------

// Real estate (key 3) bought for 150,000.00 on 01-01-1990 and sold for
// 250,000.00 on 31-12-2015: 5862 of its 9495 days fall before 20-01-2006.
Transfer estate() {
  return Transfer{'3', ymd(1990, 1, 1), ymd(2015, 12, 31), 250000, 250000, 150000, 0};
}

TEST(DatosH, ThePartOfTheGainGeneratedBefore2006) {
  struct Case {
    const char* what;
    Transfer t;
    Decimal gain, part;
  };
  Transfer scaled = estate();
  scaled.reducible_value = 200000;
  Transfer nothing_reducible = estate();
  nothing_reducible.reducible_value = 0;
  Transfer after_1994 = estate();
  after_1994.acquired = ymd(1994, 12, 31);
  Transfer on_the_19th = estate();
  on_the_19th.transferred = ymd(2006, 1, 19);
  Transfer on_the_20th = estate();
  on_the_20th.transferred = ymd(2006, 1, 20);
  Transfer listed = estate();
  listed.key = '0';
  listed.wealth_value_2005 = 180000;
  Transfer listed_scaled = listed;
  listed_scaled.reducible_value = 200000;
  Transfer listed_at_transfer_value = listed;
  listed_at_transfer_value.wealth_value_2005 = 250000;
  Transfer fund_above = listed;
  fund_above.key = '8';
  fund_above.wealth_value_2005 = 300000;
  Transfer fund_below_cost = listed;
  fund_below_cost.key = '6';
  fund_below_cost.wealth_value_2005 = 100000;
  const Case cases[] = {
      {"by days held", estate(), 100000, "61737.76"_dec},
      {"scaled by [2] / [1]", scaled, 100000, "49390.21"_dec},
      {"nothing typed in [2]", nothing_reducible, 100000, 0},
      {"acquired on 31-12-1994", after_1994, 100000, 0},
      {"sold on 19-01-2006: the whole gain", on_the_19th, 100000, 100000},
      {"sold on 20-01-2006: one day after", on_the_20th, 100000, "99982.94"_dec},
      {"listed: 2005 value less cost", listed, 100000, 30000},
      {"listed, scaled", listed_scaled, 100000, 24000},
      // The 2005 value not below the transfer value: the whole gain.
      {"listed at the transfer value", listed_at_transfer_value, 100000, 100000},
      {"fund above the transfer value", fund_above, 100000, 100000},
      {"2005 value below cost", fund_below_cost, 100000, 0},
      // 30,000.00 by the 2005 value, but only 20,000.00 of gain left after
      // the amounts subtracted from it.
      {"listed, above the gain left", listed, 20000, 20000},
  };
  for (const Case& c : cases) EXPECT_EQ(F_REDUCIR(c.t, c.gain), c.part) << c.what;
}

TEST(DatosH, TheReductionByAssetKeyAndYears) {
  struct Case {
    char key;
    int years;
    Decimal part, reduction;
  };
  const Decimal p = "61737.76"_dec;
  const Case cases[] = {
      {'3', 5, p, "34295.33"_dec}, {'4', 8, p, "54872.52"_dec}, {'3', 9, p, p},
      {'5', 6, p, "52896.91"_dec}, {'7', 6, p, "52896.91"_dec}, {'7', 7, p, p},
      {'0', 3, p, "46303.32"_dec}, {'6', 4, p, p},               {'8', 4, p, p},
      {'1', 5, p, 0},              {'2', 20, p, 0},              {'5', 0, p, 0},
      {'?', 2, p, p},
  };
  for (const Case& c : cases)
    EXPECT_EQ(F_REDUCI2(c.key, c.years, c.part), c.reduction) << "key " << c.key << ", " << c.years << " years";
}

TEST(DatosH, TheDifferenceIsALossOrAGain) {
  std::vector<Decimal> a(30);
  a[1] = 100000;
  a[3] = 150000;
  F_INCRE2(a);
  EXPECT_EQ(a[4], 50000);
  EXPECT_EQ(a[6], 0);
  a[1] = 150000;
  F_INCRE2(a);
  EXPECT_EQ(a[4], 0);
  EXPECT_EQ(a[6], 0);
  a[1] = "150000.01"_dec;
  F_INCRE2(a);
  EXPECT_EQ(a[6], "0.01"_dec);
}

// The amounts of a transfer after a date is left, and after [7], [11], [5].
TEST(DatosH, TheChainOfAmountsOfATransfer) {
  std::vector<Decimal> a(30);
  a[1] = 250000;
  a[2] = 250000;
  a[3] = 150000;
  a[13] = 999;  // kept unless the chain reaches it
  app::income::transfer_amounts(a, '3', ymd(1990, 1, 1), ymd(2015, 12, 31), 0);
  EXPECT_EQ(a[6], 100000);
  EXPECT_EQ(a[10], 100000);
  EXPECT_EQ(a[20], 5);
  EXPECT_EQ(a[11], "61737.76"_dec);
  EXPECT_EQ(a[12], "34295.33"_dec);
  EXPECT_EQ(a[14], "65704.67"_dec - 999);
  EXPECT_EQ(a[19], 26);
  EXPECT_EQ(a[17], -9131);
  EXPECT_EQ(a[18], 364);
  EXPECT_EQ(a[22], a[15]);

  // An amount subtracted from the gain: everything after it follows.
  a[13] = 0;
  a[7] = 20000;
  app::income::transfer_amounts(a, '3', ymd(1990, 1, 1), ymd(2015, 12, 31), 7);
  EXPECT_EQ(a[10], 80000);
  EXPECT_EQ(a[11], "49390.21"_dec);  // 80,000.00 x 5862 / 9495
  EXPECT_EQ(a[15], 80000 - a[12]);

  // A part typed: its reduction follows, the part stays.
  a[11] = 1000;
  app::income::transfer_amounts(a, '3', ymd(1990, 1, 1), ymd(2015, 12, 31), 11);
  EXPECT_EQ(a[11], 1000);
  EXPECT_EQ(a[12], "555.50"_dec);
  EXPECT_EQ(a[15], "79444.50"_dec);

  // Key 7 held 7 years before 1995: the whole part is reduced.
  app::income::transfer_amounts(a, '7', ymd(1988, 3, 1), ymd(2015, 12, 31), 2);
  EXPECT_EQ(a[20], 7);
  EXPECT_GT(a[11], 0);
  EXPECT_EQ(a[12], a[11]);
  EXPECT_EQ(a[15], a[10] - a[11]);

  // Keys 1 and 2: no reduction however long held.
  app::income::transfer_amounts(a, '1', ymd(1980, 3, 1), ymd(2015, 12, 31), 2);
  EXPECT_EQ(a[20], 15);
  EXPECT_EQ(a[12], 0);
  EXPECT_EQ(a[15], a[10]);

  // A loss: declared as computed unless typed; the gain's amounts cleared.
  a[1] = 100000;
  app::income::transfer_amounts(a, '1', ymd(1980, 3, 1), ymd(2015, 12, 31), 1);
  EXPECT_EQ(a[4], 50000);
  EXPECT_EQ(a[5], 50000);
  for (int k = 6; k <= 15; ++k) EXPECT_EQ(a[static_cast<std::size_t>(k)], 0) << k;
  a[5] = 40000;
  app::income::transfer_amounts(a, '1', ymd(1980, 3, 1), ymd(2015, 12, 31), 5);
  EXPECT_EQ(a[5], 40000);
  EXPECT_EQ(a[21], 40000);
}

// ---- The screens -------------------------------------------------------------------------

class DatosHTest : public IncomeFixture {
 protected:
  // The first item of family 5, person 1 in section `stored`.
  xb::WorkArea& item(Station& st, const std::string& stored) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    EXPECT_TRUE(a.seek("  51" + stored));
    return a;
  }
  static Decimal valor(xb::WorkArea& a, int n) { return a.number("VALOR" + std::to_string(n)); }

  // The last key wait before the item's "¿ CORRECTO ?".
  const Shot* confirming() const { return waiting_at("¿ CORRECTO ?"); }
};

// Real estate held since 1990 sold at the end of 2015, typed from the menu.
TEST_F(DatosHTest, ASaleOfRealEstateHeldSinceBefore1995) {
  Station& st = on_family();
  std::string keys = "G21+";                  // section F3 (menu G2), the declarant, a new item
  keys += "1234567AB{Enter}";                 // cadastral reference
  keys += "3{Enter}2{Enter}";                 // real estate not used in a business; in the Basque Country
  keys += "{Enter}250{Enter}";                // not deferred; withholdings
  keys += "010190{Enter}311215{Enter}";       // acquired, transferred
  keys += "{Enter}{Enter}";                   // years held as computed; no 2005 wealth value
  keys += "250000{Enter}250000{Enter}150000{Enter}";  // [1], [2], [3]
  for (int i = 0; i < 10; ++i) keys += "{Enter}";    // the gain's fields
  keys += " ---";                                     // accepted; item, person, menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* keys_shown = showing(10, " CLAVE DE BIENES ");
  ASSERT_NE(keys_shown, nullptr);
  EXPECT_EQ(keys_shown->at(12, 46, 31), "0 Acc./Part.negociadas en Bolsa");
  EXPECT_EQ(keys_shown->at(20, 46, 24), "8 Socie./Fondo Inversión");
  const Shot* situation = showing(7, " CLAVE SITUACION INMUEBLE ");
  ASSERT_NE(situation, nullptr);
  EXPECT_EQ(situation->at(10, 48, 28), "[1] Clave situación inmueble");  // 1 offered
  EXPECT_EQ(situation->at(15, 48, 28), "[4] Situado en el extranjero");

  const Shot* confirm = confirming();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(5, 40, 15), "Tipo de bien : ");
  EXPECT_EQ(confirm->at(5, 57, 12), "INM.NO AFECT");
  EXPECT_EQ(confirm->at(5, 70, 9), "P.VAS/NAV");
  EXPECT_EQ(confirm->at(8, 36, 8), "01-01-90");
  EXPECT_EQ(confirm->at(8, 75, 3), " 26");
  expect_amounts(*confirm, {{13, 67, "100,000.00"},  // the gain
                            {17, 67, "100,000.00"},
                            {18, 36, "61,737.76"},  // generated before 20-01-2006
                            {18, 67, "34,295.33"},  // 11.11 % for 5 years
                            {20, 67, "65,704.67"}, {21, 67, "65,704.67"}});
  EXPECT_EQ(confirm->at(11, 67, 11), std::string(11, ' '));  // no loss

  xb::WorkArea& a = item(st, "F3");
  EXPECT_EQ(a.text("TEXTO").substr(0, 32), std::string("1234567AB") + std::string(21, ' ') + "3 ");
  struct Stored {
    int n;
    Decimal v;
  };
  for (const Stored& s : {Stored{1, 250000}, Stored{2, 250000}, Stored{3, 150000}, Stored{4, 0}, Stored{5, 0},
                          Stored{6, 100000}, Stored{10, 100000}, Stored{11, "61737.76"_dec},
                          Stored{12, "34295.33"_dec}, Stored{14, "65704.67"_dec}, Stored{15, "65704.67"_dec},
                          Stored{17, -9131}, Stored{18, 364}, Stored{19, 26}, Stored{20, 5}, Stored{21, 0},
                          Stored{22, "65704.67"_dec}, Stored{27, 2}, Stored{29, 250}})
    EXPECT_EQ(valor(a, s.n), s.v) << "VALOR" << s.n;
  EXPECT_EQ(app::amount_to_date(valor(a, 17)), ymd(1990, 1, 1));

  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{7, 36, "250.00"}, {9, 67, "250,000.00"}, {10, 67, "150,000.00"}, {13, 67, "100,000.00"},
                          {18, 67, "34,295.33"}, {21, 67, "65,704.67"}});
}

// A loss: [4] and [5] filled, the gain's fields not asked; a deferred
// transfer marked, and unmarked when revised.
TEST_F(DatosHTest, ALossIsDeclaredWithoutTheGainsFields) {
  Station& st = on_family();
  std::string keys = "G21+";
  keys += "ACCIONES XYZ{Enter}0{Enter}+{Enter}{Enter}";  // listed shares, deferred
  keys += "150690{Enter}200615{Enter}{Enter}{Enter}";     // acquired, transferred
  keys += "100000{Enter}{Enter}150000{Enter}";            // [1], [2], [3]
  keys += "{Enter}";                                      // [5] as computed
  keys += "+";                                            // revised
  keys += "{Enter}{Enter} {Enter}";                       // the deferral taken back
  for (int i = 0; i < 8; ++i) keys += "{Enter}";         // to [3]
  keys += "40000{Enter}";                                 // [5] overtyped
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  const Shot& first = *confirms[0];
  EXPECT_EQ(first.at(6, 57, 12), "OPE.APLAZADA");
  EXPECT_EQ(first.at(5, 57, 12), "ACC.EN BOLSA");
  EXPECT_EQ(first.at(8, 75, 3), " 26");
  EXPECT_EQ(amount_at(first, 11, 67), "50,000.00");
  EXPECT_EQ(amount_at(first, 12, 67), "50,000.00");
  for (int row = 13; row <= 21; ++row) EXPECT_EQ(first.at(row, 67, 11), std::string(11, ' ')) << row;
  const Shot& second = *confirms[1];
  EXPECT_EQ(second.at(6, 57, 12), std::string(12, ' '));
  EXPECT_EQ(amount_at(second, 12, 67), "40,000.00");

  xb::WorkArea& a = item(st, "F3");
  EXPECT_EQ(a.text("TEXTO").substr(30, 2), "0 ");
  EXPECT_EQ(valor(a, 4), 50000);
  EXPECT_EQ(valor(a, 5), 40000);
  EXPECT_EQ(valor(a, 21), 40000);
  for (int n : {6, 10, 11, 12, 14, 15, 22}) EXPECT_EQ(valor(a, n), 0) << "VALOR" << n;
  EXPECT_EQ(valor(a, 17), -8966);
  EXPECT_EQ(valor(a, 18), 170);
  EXPECT_EQ(valor(a, 19), 26);
  EXPECT_EQ(valor(a, 27), 0);
}

// The dates of a return keep the 1920 epoch whatever today is: with today in
// 2070, the acquisition typed "15-06-90" is 1990 and the transfer "20-06-15"
// 2015 (as the dates of documents made now they would be 2090 and 2115).
TEST_F(DatosHTest, TheDatesOfAReturnKeepThe1920EpochWhateverToday) {
  Station& st = on_family();
  st.s.today = ymd(2070, 6, 30);
  run(st,
      "G21+ACCIONES XYZ{Enter}0{Enter}{Enter}{Enter}"  // listed shares
      "150690{Enter}200615{Enter}{Enter}{Enter}"       // acquired, transferred
      "100000{Enter}{Enter}150000{Enter}{Enter}"       // [1], [2], [3], [5] as computed
      " ---",
      [&st] { app::income::ENTRAREN(st.s); });
  const Shot* confirm = confirming();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(8, 75, 3), " 26");  // years held
  xb::WorkArea& a = item(st, "F3");
  EXPECT_EQ(app::amount_to_date(valor(a, 17)), ymd(1990, 6, 15));
  EXPECT_EQ(app::amount_to_date(valor(a, 18)), ymd(2015, 6, 20));
}

// What the transfer screen refuses: an asset key outside 0-8 (with the
// bell), an empty date (with the bell), a part above the gain; and what it
// takes: a reducible value above the 400,000 of the hint.
TEST_F(DatosHTest, TheRefusalsOfTheTransferScreen) {
  Station& st = on_family();
  std::string keys = "G21+";
  keys += "PARCELA 7{Enter}";
  keys += "9{Enter}";                   // refused
  keys += "7{Enter}{Enter}{Enter}";     // other assets; not deferred; withholdings
  keys += "{Ctrl+Y}{Enter}";            // an empty acquisition date: refused
  keys += "010388{Enter}311215{Enter}{Enter}{Enter}";
  keys += "600000{Enter}500000{Enter}100000{Enter}";  // [2] of 500,000.00 taken
  keys += "{Enter}{Enter}{Enter}{Enter}{Enter}";        // [7], [25], [8], [26], [9]
  keys += "999999{Enter}";              // [11] above the gain [10]: refused
  keys += "1000{Enter}";                // taken
  keys += "{Enter}{Enter}{Enter}{Enter}";  // [12], [24], [13], [15]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* key_hint = waiting_at("Válido [0]/[1]/[2]/[3]/[4]/[5]/[6]/[7]/[8]");
  ASSERT_NE(key_hint, nullptr);
  const std::vector<const Shot*> at_key = all_waiting_at("Válido [0]/[1]/[2]/[3]/[4]/[5]/[6]/[7]/[8]");
  ASSERT_GE(at_key.size(), 2u);
  EXPECT_GT(at_key.back()->bells, at_key.front()->bells);  // "9" rang

  const std::vector<const Shot*> at_date = all_waiting_at("Formato dd-mm-aa");
  ASSERT_FALSE(at_date.empty());
  const Shot* refused_date = nullptr;  // still in the acquisition date, blank
  for (const Shot* shot : at_date)
    if (shot->at(8, 36, 8) == "  -  -  ") refused_date = shot;
  ASSERT_NE(refused_date, nullptr);
  EXPECT_GT(refused_date->bells, at_date.front()->bells);

  const Shot* confirm = confirming();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(amount_at(*confirm, 10, 36), "500,000.00");
  EXPECT_EQ(confirm->at(5, 57, 12), "OTROS ELEMEN");
  xb::WorkArea& a = item(st, "F3");
  EXPECT_EQ(valor(a, 2), 500000);
  EXPECT_EQ(valor(a, 10), 500000);
  EXPECT_EQ(valor(a, 11), 1000);
  EXPECT_EQ(valor(a, 20), 7);
  EXPECT_EQ(valor(a, 12), 1000);  // key 7 for 7 years: the whole part
  EXPECT_EQ(valor(a, 15), 499000);
  EXPECT_EQ(valor(a, 17), -9802);
}

// Viewing an item redraws it as stored: its years held are not recomputed
// from its dates.
TEST_F(DatosHTest, ViewingATransferKeepsItsStoredValues) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "F3")
        .texto(std::string("CASA RIO") + std::string(22, ' ') + "3+")
        .valor(1, "250000")
        .valor(2, "250000")
        .valor(3, "150000")
        .valor(6, "100000")
        .valor(10, "100000")
        .valor(11, "50000")
        .valor(12, "20000")
        .valor(14, "80000")
        .valor(15, "80000")
        .valor(17, "-9131")
        .valor(18, "364")
        .valor(19, "5")
        .valor(20, "5")
        .valor(27, "4");
  });
  run(st, "G211{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const Shot* viewed = confirming();
  ASSERT_NE(viewed, nullptr);
  EXPECT_EQ(viewed->at(8, 75, 3), "  5");
  EXPECT_EQ(viewed->at(8, 36, 8), "01-01-90");
  EXPECT_EQ(viewed->at(8, 54, 8), "31-12-15");
  EXPECT_EQ(amount_at(*viewed, 13, 67), "100,000.00");
  EXPECT_EQ(amount_at(*viewed, 18, 36), "50,000.00");  // as stored, not 61,737.76
  EXPECT_EQ(amount_at(*viewed, 20, 67), "80,000.00");
  EXPECT_EQ(viewed->at(5, 57, 12), "INM.NO AFECT");
  EXPECT_EQ(viewed->at(5, 70, 9), "EN EXTRAN");
  EXPECT_EQ(viewed->at(6, 57, 12), "OPE.APLAZADA");
  xb::WorkArea& a = item(st, "F3");
  EXPECT_EQ(valor(a, 19), 5);
  EXPECT_EQ(valor(a, 11), 50000);
}

// A transfer deleted by blanking its reference: shown emptied, then gone.
TEST_F(DatosHTest, ATransferIsDeletedByBlankingItsReference) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "F3")
        .texto(std::string("PISO") + std::string(26, ' ') + "0+")
        .valor(1, "1000")
        .valor(3, "800")
        .valor(6, "200")
        .valor(17, "-100")
        .valor(18, "100")
        .valor(19, "1");
  });
  run(st, "G211{Enter}+{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);  // the view's, the deletion's
  const Shot* emptied = confirms.back();
  EXPECT_EQ(emptied->at(5, 18, 20), std::string(20, ' '));
  EXPECT_EQ(emptied->at(5, 57, 12), std::string(12, ' '));
  EXPECT_EQ(emptied->at(6, 57, 12), std::string(12, ' '));
  EXPECT_EQ(emptied->at(13, 67, 11), std::string(11, ' '));
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  EXPECT_FALSE(a.seek("  51F3"));
}

// Prizes in money and in kind with their three totals.
TEST_F(DatosHTest, PrizesWithTheirTotals) {
  Station& st = on_family();
  std::string keys = "G11+";                                    // section F2 (menu G1)
  keys += "SORTEO NAVIDAD{Enter}";
  keys += "100{Enter}1000{Enter}500{Enter}95{Enter}20{Enter}300{Enter}";  // [11] [12] [13] [14] [10] [16]
  keys += "10{Enter}200{Enter}300{Enter}57{Enter}7{Enter}";               // [18] [19] [20] [21] [22]
  keys += "1{Enter}2{Enter}3{Enter}4{Enter}5{Enter}";                     // [6] [7] [8] [9] [17]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const Shot* confirm = confirming();
  ASSERT_NE(confirm, nullptr);
  expect_amounts(*confirm, {{8, 67, "575.00"},  // 500 + 95 - 20
                            {10, 39, "195.00"},  // withholdings 95 + 100
                            {10, 67, "1,275.00"},  // 575 + 1,000 - 300
                            {13, 67, "350.00"},  // 300 + 57 - 7
                            {14, 39, "67.00"}, {14, 67, "550.00"}});
  xb::WorkArea& a = item(st, "F2");
  EXPECT_EQ(valor(a, 15), 575);
  EXPECT_EQ(valor(a, 24), 1275);
  EXPECT_EQ(valor(a, 23), 350);
  EXPECT_EQ(valor(a, 17), 5);
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{8, 67, "575.00"}, {10, 67, "1,275.00"}, {14, 67, "550.00"}, {21, 67, "5.00"}});
}

// The net prizes never fall below 0.
TEST_F(DatosHTest, NetPrizesAreNotNegative) {
  Station& st = on_family();
  std::string keys = "G11+PREMIO{Enter}{Enter}100{Enter}{Enter}{Enter}{Enter}500{Enter}";
  for (int i = 0; i < 10; ++i) keys += "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  xb::WorkArea& a = item(st, "F2");
  EXPECT_EQ(valor(a, 24), 0);
}

// Sections F4 and F5: amounts as typed, their totals in the summary.
TEST_F(DatosHTest, PlainAmountsOfF4AndF5) {
  Station& st = on_family();
  std::string keys = "G31+SALDOS 2014{Enter}10{Enter}20{Enter}30{Enter}";
  for (int n = 11; n <= 17; ++n) keys += std::to_string(n) + "{Enter}";
  keys += " --";
  keys += "G41+DATOS{Enter}";
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}) keys += std::to_string(n) + "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  xb::WorkArea& f4 = item(st, "F4");
  EXPECT_EQ(valor(f4, 2), 10);
  EXPECT_EQ(valor(f4, 7), 30);
  EXPECT_EQ(valor(f4, 17), 17);
  xb::WorkArea& f5 = item(st, "F5");
  EXPECT_EQ(valor(f5, 5), 5);
  EXPECT_EQ(valor(f5, 6), 0);
  EXPECT_EQ(valor(f5, 12), 12);
  const std::vector<const Shot*> summaries = all_waiting_at("¿ ELEMENTO ?");
  const Shot* f4_summary = nullptr;
  const Shot* f5_summary = nullptr;
  for (const Shot* shot : summaries) {
    if (shot->at(5, 11, 17) != " RESUMEN DE TODOS") continue;
    (f4_summary == nullptr ? f4_summary : f5_summary) = shot;
  }
  ASSERT_NE(f5_summary, nullptr);
  EXPECT_EQ(amount_at(*f4_summary, 10, 67), "30.00");
  EXPECT_EQ(amount_at(*f4_summary, 21, 67), "17.00");
  EXPECT_EQ(amount_at(*f5_summary, 13, 67), "5.00");
  EXPECT_EQ(amount_at(*f5_summary, 20, 67), "12.00");
}

// ---- The captions ------------------------------------------------------------------------

TEST(DatosH, TheCaptionsAreBlankWhereverTheScreensWrite) {
  // The pages of the gains' screen-text source, by key.
  const auto pages = test_support::screen_text_pages("rentexto-f.txt");
  for (const char* key : {"F2", "F3", "F4", "F5"}) {
    ASSERT_EQ(pages.count(key), 1u) << key;
    EXPECT_EQ(pages.at(key).size(), 18u) << key;
  }
  for (const app::ScreenLayout& l : app::income::datos_h_layouts()) {
    const std::vector<std::string>& page = pages.at(l.caption_key);
    for (const app::FieldPlace& f : l.fields)
      EXPECT_TRUE(blank_at(page, f.row, f.col, f.width)) << l.name << " " << f.name;
    for (const app::ScreenLayout::Label& label : l.labels)
      EXPECT_TRUE(blank_at(page, label.row, label.col, static_cast<int>(label.text.size()))) << l.name;
  }
  struct Place {
    const char* key;
    int row, col, width;
  };
  // The item's number, the summary's title, the values derived and the labels.
  for (const Place& p : {Place{"F2", 5, 11, 17}, Place{"F3", 5, 11, 17}, Place{"F4", 5, 11, 17},
                         Place{"F5", 5, 11, 17}, Place{"F2", 8, 67, 11}, Place{"F2", 10, 39, 11},
                         Place{"F2", 10, 67, 11}, Place{"F2", 13, 67, 11}, Place{"F2", 14, 39, 11},
                         Place{"F2", 14, 67, 11}, Place{"F3", 5, 57, 22}, Place{"F3", 6, 57, 12},
                         Place{"F3", 11, 67, 11}, Place{"F3", 13, 67, 11}, Place{"F3", 17, 67, 11},
                         Place{"F3", 20, 67, 11}})
    EXPECT_TRUE(blank_at(pages.at(p.key), p.row, p.col, p.width)) << p.key << " " << p.row << "," << p.col;
}

}  // namespace
}  // namespace app::test
