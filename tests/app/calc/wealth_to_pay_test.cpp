// The wealth tax to pay: tax paid abroad, Ceuta and Melilla, the joint limit of
// the two taxes on the person's or the family's figures, the regional bonuses.
// Every case has a full quota of 1,000.00 on a liquidable base of 100,000.00;
// figures worked by hand.
#include "app/calc/wealth_to_pay.hpp"

#include <gtest/gtest.h>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Decimal;
using namespace xb::literals;

// A person whose income-tax return (finished alone) leaves ample room: 60 % of
// 1,000,000.00 against an income-tax quota of 1,000.00.
WealthStored ample() {
  WealthStored w;
  w.income_return = "I";
  w.income_base = "1000000.00"_dec;
  w.income_quota = "1000.00"_dec;
  return w;
}

TEST(WealthToPay, DeductionsLimitAndBonuses) {
  struct Case {
    const char* what;
    int community;
    std::string obligation;  // MDECLAEXT
    WealthStored stored;
    Decimal effective, to_pay;
    const char* filed;  // MOBLDEC after
  };
  WealthStored abroad = ample();
  abroad.tax_abroad = "500.00"_dec;
  abroad.base_abroad = "20000.00"_dec;  // 1 % of it: 200.00
  WealthStored ceuta = ample();
  ceuta.base_ceuta_melilla = "50000.00"_dec;  // half the quota, 75 % of it off: 375.00
  WealthStored over = ample();
  over.income_base = "10000.00"_dec;  // limit 6,000.00
  over.income_quota = "50000.00"_dec;
  WealthStored pending = over;
  pending.income_return = " ";
  WealthStored wealth_only;
  wealth_only.income_return = "0";
  WealthStored joint;
  joint.income_return = "C";
  joint.family_income_quota = "20000.00"_dec;
  joint.family_income_base = "10000.00"_dec;  // limit 6,000.00; 20,000.00 + 3,000.00 over it
  joint.family_wealth_base = "300000.00"_dec;
  joint.family_wealth_quota = "3000.00"_dec;  // 80 %: 2,400.00, this person's third: 800.00
  WealthStored valencian = ample();
  valencian.valencian_assets = "500000.00"_dec;
  WealthStored catalan = ample();
  catalan.catalan_assets = "250000.00"_dec;  // half the base: ROUND(500.00 x 0.99, 2)
  const Case cases[] = {
      {"within the limit: the whole quota", 0, " ", ample(), "1000.00"_dec, "1000.00"_dec, "+"},
      {"tax paid abroad above the quota's share: the share only", 0, " ", abroad, "1000.00"_dec, "800.00"_dec, "+"},
      {"Ceuta and Melilla: 75 % of their share", 0, " ", ceuta, "1000.00"_dec, "625.00"_dec, "+"},
      {"over the limit by more than 80 %: 20 % left", 0, " ", over, "200.00"_dec, "200.00"_dec, "+"},
      {"income-tax return pending: no reduction", 0, " ", pending, "1000.00"_dec, "1000.00"_dec, "+"},
      {"wealth-only family: the most reduction", 0, " ", wealth_only, "200.00"_dec, "200.00"_dec, "+"},
      {"joint income-tax return: the family's reduction shared out", 0, " ", joint, "200.00"_dec, "200.00"_dec, "+"},
      {"Madrid: nothing to pay", 12, " ", ample(), "1000.00"_dec, 0, "-"},
      {"Valencia with every asset entitled: 99.99 % off", 17, " ", valencian, "1000.00"_dec, "0.10"_dec, "+"},
      {"Cataluña: 99 % of the entitled assets' share", 9, " ", catalan, "1000.00"_dec, "505.00"_dec, "+"},
      {"Asturias, as Cataluña", 3, " ", catalan, "1000.00"_dec, "505.00"_dec, "+"},
      {"a non-resident: the full quota, no limit", 12, "1", over, "1000.00"_dec, "1000.00"_dec, "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    s.MCATALAN = c.community;
    s.MDECLAEXT = c.obligation;
    s.MCUOINT = "1000.00"_dec;
    s.MBASLIQ = "100000.00"_dec;
    s.MBASIMP = "500000.00"_dec;
    s.MOBLDEC = "-";
    wealth_tax_to_pay(s, c.stored);
    EXPECT_EQ(s.MCUOEFE, c.effective);
    EXPECT_EQ(s.MCUOING, c.to_pay);
    EXPECT_EQ(s.MOBLDEC, c.filed);
  }
}

TEST(WealthToPay, TheFiguresOfTheLimitAreKeptForTheDisplay) {
  test::CalcSession session;
  Session& s = session.s;
  s.MCUOINT = "1000.00"_dec;
  s.MBASLIQ = "100000.00"_dec;
  WealthStored w;
  w.income_return = "S";
  w.income_quota = "5000.00"_dec;
  w.income_base = "10000.00"_dec;
  w.income_added = "1000.00"_dec;
  w.savings_base = "2000.00"_dec;
  w.savings_quota = "400.00"_dec;
  w.base_excluded = "20000.00"_dec;
  wealth_tax_to_pay(s, w);
  EXPECT_EQ(s.MTIPMED, "1.00"_dec);
  EXPECT_EQ(s.MPARINT, "800.00"_dec);    // (100,000.00 - 20,000.00) x 1,000.00 / 100,000.00
  EXPECT_EQ(s.MSUMCUO, "5400.00"_dec);   // 5,000.00 - 400.00 + 800.00
  EXPECT_EQ(s.MLIMIRP, "5400.00"_dec);   // (10,000.00 + 1,000.00 - 2,000.00) x 60 %
  EXPECT_EQ(s.MDEDEXC, 0);               // exactly at the limit: no reduction
  EXPECT_EQ(s.MCUOEFE, "1000.00"_dec);
}

}  // namespace
}  // namespace app::calc
