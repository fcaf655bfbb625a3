// From the income balances to the liquidable bases: the reduction for work
// income and the fixed amounts within the net work income, the compensation of
// losses, the reductions of the bases and the minimums each base absorbs. The
// figures are worked by hand.
#include "app/calc/bases.hpp"

#include <gtest/gtest.h>

#include <map>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Decimal;
using namespace xb::literals;
using Slots = std::map<int, Decimal>;

void put(Session& s, const Slots& slots) {
  for (const auto& [slot, value] : slots) s.A_LIQUI[static_cast<std::size_t>(slot)] = value;
}
void expect(const Session& s, const Slots& slots) {
  for (const auto& [slot, value] : slots) EXPECT_EQ(s.A_LIQUI[static_cast<std::size_t>(slot)], value) << "slot " << slot;
}

// A case of a step with an input of its own.
template <class Input>
struct StepCase {
  const char* what;
  Slots in;
  Input input;
  Slots out;
};

// Each case: its slots put in, `step` run on a fresh Session, its slots expected.
template <class Cases, class Step>
void check(const Cases& cases, Step step) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    put(session.s, c.in);
    step(session.s, c);
    expect(session.s, c.out);
  }
}

TEST(WorkIncome, TheReductionAndTheFixedAmountsWithinTheNetWorkIncome) {
  using Case = StepCase<WorkIncomeFacts>;
  const Case cases[] = {
      {"net work income 11,250.00, no other income: the whole reduction",
       {{1, "11250.00"_dec}},
       {"11250.00"_dec, 0, 0, 0},
       {{7, "3700.00"_dec}, {153, "2000.00"_dec}, {6, "5550.00"_dec}, {25, "5550.00"_dec}}},
      {"14,450.00: 3,700.00 - 3,200.00 x 1.15625 = 0",
       {{1, "14450.00"_dec}},
       {"14450.00"_dec, 0, 0, 0},
       {{7, 0}, {6, "12450.00"_dec}, {25, "12450.00"_dec}}},
      {"12,000.00: 3,700.00 - ROUND(750.00 x 1.15625, 2) = 2,832.81",
       {{1, "12000.00"_dec}},
       {"12000.00"_dec, 0, 0, 0},
       {{7, "2832.81"_dec}, {6, "7167.19"_dec}}},
      {"14,450.01: none",
       {{1, "14450.01"_dec}},
       {"14450.01"_dec, 0, 0, 0},
       {{7, 0}, {6, "12450.01"_dec}}},
      {"other income 6,500.01: none",
       {{1, "10000.00"_dec}},
       {"16500.01"_dec, 0, 0, 0},
       {{7, 0}, {6, "8000.00"_dec}}},
      {"union dues and legal defence within 500.00 and 300.00 join the expenses",
       {{1, "20000.00"_dec}, {4, "1000.00"_dec}, {6, "800.00"_dec}, {7, "400.00"_dec}},
       {"20000.00"_dec, 0, 0, 0},
       {{5, "800.00"_dec}, {7, 0}, {6, "16200.00"_dec}}},  // 20,000 - 1,000 - 800 - 2,000
      {"mobility 1,800.00 against the increment of 3,700.00: the increment stays",
       {{1, "11250.00"_dec}, {156, "1800.00"_dec}},
       {"11250.00"_dec, 0, 1, 0},
       {{156, 0}, {157, "3700.00"_dec}, {7, "3700.00"_dec}, {6, "1850.00"_dec}, {25, "1850.00"_dec}}},
      {"mobility 2,500.00 (capped at 2,000.00) without the increment",
       {{1, "11250.00"_dec}, {156, "2500.00"_dec}},
       {"11250.00"_dec, 0, 0, 0},
       {{156, "2000.00"_dec}, {157, 0}, {6, "3550.00"_dec}}},
      {"the disabled worker's amount within its cap",
       {{1, "30000.00"_dec}, {47, "9000.00"_dec}},
       {"30000.00"_dec, 0, 0, "7750.00"_dec},
       {{47, "7750.00"_dec}, {6, "20250.00"_dec}}},
      {"net work income 3,000.00: the reduction cut to what is left after 2,000.00",
       {{1, "3000.00"_dec}},
       {"3000.00"_dec, 0, 0, 0},
       {{153, "2000.00"_dec}, {7, "1000.00"_dec}, {6, 0}, {25, 0}}},
      {"net work income 1,500.00: the 2,000.00 cut, the rest gone",
       {{1, "1500.00"_dec}, {47, "500.00"_dec}},
       {"1500.00"_dec, 0, 0, "3500.00"_dec},
       {{153, "1500.00"_dec}, {47, 0}, {7, 0}, {6, 0}}},
      {"a net work loss: all five amounts 0",
       {{1, "1000.00"_dec}, {4, "1500.00"_dec}, {156, "800.00"_dec}},
       {"0.00"_dec, 0, 0, 0},
       {{6, "-500.00"_dec}, {153, 0}, {156, 0}, {7, 0}, {157, 0}, {25, "-500.00"_dec}}},
      {"the income balance: final net work income and the other income slots",
       {{1, "11250.00"_dec}, {13, "100.00"_dec}, {101, "1.00"_dec}, {103, "2.00"_dec}, {15, "3.00"_dec},
        {16, "4.00"_dec}, {17, "5.00"_dec}, {18, "6.00"_dec}, {20, "7.00"_dec}, {22, "8.00"_dec},
        {23, "9.00"_dec}, {120, "10.00"_dec}, {111, "11.00"_dec}, {114, "12.00"_dec}, {25, "99999.00"_dec}},
       {"11250.00"_dec, 0, 0, 0},
       {{6, "5550.00"_dec}, {25, "5728.00"_dec}}},
  };
  check(cases, [](Session& s, const Case& c) { reduce_work_income(s, c.input); });
}

TEST(Losses, EarlierLossesAndANegativeGainsBalanceWithinAQuarterOfTheIncome) {
  struct Case {
    const char* what;
    Slots in;
    Slots out;
  };
  const Case cases[] = {
      {"pending 300.00 and 200.00 against gains of 1,000.00",
       {{27, "1000.00"_dec}, {145, "300.00"_dec}, {146, "200.00"_dec}},
       {{197, "500.00"_dec}, {145, 0}, {146, 0}, {28, "500.00"_dec}}},
      {"gains smaller than [145]: [146] untouched",
       {{27, "100.00"_dec}, {145, "300.00"_dec}, {146, "200.00"_dec}},
       {{197, "100.00"_dec}, {145, "200.00"_dec}, {146, "200.00"_dec}, {28, 0}}},
      {"income 10,000.00, a gains balance of -2,000.00, pending 4,000.00",
       {{25, "10000.00"_dec}, {94, "2000.00"_dec}, {145, "4000.00"_dec}},
       {{199, "2000.00"_dec}, {198, "500.00"_dec}, {145, "3500.00"_dec}, {28, "7500.00"_dec}}},
      {"a negative gains balance above the quarter",
       {{25, "10000.00"_dec}, {94, "5000.00"_dec}, {145, "4000.00"_dec}},
       {{199, "2500.00"_dec}, {198, 0}, {145, "4000.00"_dec}, {28, "7500.00"_dec}}},
      {"no income balance: nothing against it; a negative gains balance counts as 0",
       {{25, "-300.00"_dec}, {27, "-800.00"_dec}, {94, "100.00"_dec}, {145, "50.00"_dec}},
       {{199, 0}, {198, 0}, {197, 0}, {27, 0}, {145, "50.00"_dec}, {28, "-300.00"_dec}}},
  };
  check(cases, [](Session& s, const Case&) { compensate_losses(s); });
}

TEST(LiquidableBases, ReductionsInOrderAndTheMinimumsEachBaseAbsorbs) {
  using Case = StepCase<PlanReductions>;
  const Case cases[] = {
      {"joint-return reduction 3,400.00 on a general base of 1,000.00, savings 5,000.00",
       {{28, "1000.00"_dec}, {42, "3400.00"_dec}, {37, "5000.00"_dec}},
       {},
       {{29, "1000.00"_dec}, {38, "2400.00"_dec}, {33, 0}, {39, "2600.00"_dec}}},
      {"stored plan reductions: one amount in the second place, the others 0",
       {{28, "1500.00"_dec}, {30, "900.00"_dec}, {148, "100.00"_dec}, {31, "200.00"_dec}, {165, "300.00"_dec}},
       {false, "2000.00"_dec, 0},
       {{30, "1500.00"_dec}, {148, 0}, {31, 0}, {165, 0}, {33, 0}}},
      {"the plan reductions as calculated, in their order",
       {{28, "1000.00"_dec}, {30, "400.00"_dec}, {148, "300.00"_dec}, {31, "200.00"_dec}, {165, "200.00"_dec},
        {149, "50.00"_dec}},
       {},
       {{30, "400.00"_dec}, {148, "300.00"_dec}, {31, "200.00"_dec}, {165, "100.00"_dec}, {149, 0}, {33, 0}}},
      {"the J2 reduction: what the general base leaves goes on the savings base",
       {{28, "300.00"_dec}, {32, "1000.00"_dec}, {37, "5000.00"_dec}},
       {},
       {{169, "300.00"_dec}, {170, "700.00"_dec}, {33, 0}, {39, "4300.00"_dec}}},
      {"no general base, savings 10,000.00: the savings base takes the minimums",
       {{37, "10000.00"_dec}, {40, "5550.00"_dec}, {43, "5550.00"_dec}},
       {},
       {{118, 0}, {177, 0}, {119, "5550.00"_dec}, {178, "5550.00"_dec}, {39, "10000.00"_dec}}},
      {"the general base first, the savings base the rest of the minimum",
       {{28, "4000.00"_dec}, {37, "10000.00"_dec}, {40, "5550.00"_dec}, {41, "1150.00"_dec}},
       {},
       {{33, "4000.00"_dec}, {118, "4000.00"_dec}, {119, "2700.00"_dec}}},
      {"pending negative bases above the base: cut to it",
       {{28, "1000.00"_dec}, {150, "3000.00"_dec}, {40, "5550.00"_dec}},
       {},
       {{33, "1000.00"_dec}, {150, "1000.00"_dec}, {118, 0}}},
  };
  check(cases, [](Session& s, const Case& c) { liquidable_bases(s, c.input); });
}

}  // namespace
}  // namespace app::calc

namespace app::calc {
namespace {

// Per-member arrays of `members` members (1-based: element 0 spare).
void size_members(Session& s, std::size_t members) {
  for (auto* a : {&s.A_PLAN, &s.A_PLAN0, &s.A_PLAN1, &s.A_PLAN2, &s.A_PLAN3, &s.A_PLAN4, &s.A_PLAN5, &s.A_PLAN6,
                  &s.A_PLAN7, &s.A_PLAN8, &s.A_PLAN9, &s.A_PLAND, &s.A_DEDU, &s.A_TRA_REG, &s.A_EMP})
    a->assign(members + 1, Decimal());
}

TEST(TaxableBases, WorkIncomeBalancesAndWithholdings) {
  test::CalcSession session;
  Session& s = session.s;
  size_members(s, 1);
  // Net work income of 1,500.00 with a mobility amount of 800.00.
  s.A_LIQUI[1] = "1500.00"_dec;
  s.A_LIQUI[156] = "800.00"_dec;
  s.A_LIQUI[47] = "300.00"_dec;
  s.A_LIQUI[13] = "200.00"_dec;  // other general income
  s.A_LIQUI[91] = "700.00"_dec;  // gains
  s.A_LIQUI[94] = "100.00"_dec;  // losses
  s.A_LIQUI[79] = "10.005"_dec;  // withholdings, each rounded
  s.A_LIQUI[80] = "0.004"_dec;
  s.A_LIQUI[113] = "1.00"_dec;
  taxable_bases(s, "3500.00"_dec);
  EXPECT_EQ(s.A_LIQUI[153], "1500.00"_dec);
  EXPECT_EQ(s.A_LIQUI[156], 0);
  EXPECT_EQ(s.A_LIQUI[47], 0);
  EXPECT_EQ(s.A_LIQUI[6], 0);
  EXPECT_EQ(s.A_LIQUI[25], "200.00"_dec);
  EXPECT_EQ(s.A_LIQUI[27], "600.00"_dec);
  EXPECT_EQ(s.A_LIQUI[28], "800.00"_dec);
  EXPECT_EQ(s.A_LIQUI[87], "11.01"_dec);
}

TEST(TaxableBases, PlanLimitsPerMemberAndForTheReturn) {
  test::CalcSession session;
  Session& s = session.s;
  size_members(s, 3);
  // Member 1: 9,000.00 contributed on work income of 20,000.00: 30 % of it.
  s.A_PLAN[1] = "9000.00"_dec;
  s.A_TRA_REG[1] = "20000.00"_dec;
  // Member 2: negative work and business income: nothing, whatever was contributed.
  s.A_PLAN[2] = "5000.00"_dec;
  s.A_PLAN6[2] = "300.00"_dec;
  s.A_TRA_REG[2] = "1000.00"_dec;
  s.A_EMP[2] = "-1500.00"_dec;
  // Members 1 and 3: the disabled persons' plans, capped for the return together.
  s.A_PLAN6[1] = "20000.00"_dec;
  s.A_PLAN2[1] = "20000.00"_dec;
  s.A_PLAN2[3] = "30000.00"_dec;  // capped at 24,250.00 for the member first
  s.A_PLAN6[3] = "20000.00"_dec;
  s.A_TRA_REG[3] = "40000.00"_dec;
  s.A_PLAND[3] = "6000.00"_dec;  // the spouse's plan: at most 5,000.00, within 30 % of 40,000.00
  taxable_bases(s, 0);
  EXPECT_EQ(s.A_DEDU[1], "6000.00"_dec);
  EXPECT_EQ(s.A_DEDU[2], 0);
  EXPECT_EQ(s.A_PLAN6[2], 0);
  EXPECT_EQ(s.A_DEDU[3], "5000.00"_dec);
  EXPECT_EQ(s.A_PLAN2[3], "24250.00"_dec);
  EXPECT_EQ(s.A_LIQUI[30], "11000.00"_dec);
  EXPECT_EQ(s.A_LIQUI[31], "24250.00"_dec);   // 44,250.00 for the return, capped
  EXPECT_EQ(s.A_LIQUI[149], "24250.00"_dec);  // 40,000.00, capped
}

TEST(TaxableBases, SavingsCompensations) {
  struct Case {
    const char* what;
    std::map<int, Decimal> in;
    std::map<int, Decimal> out;
  };
  const Case cases[] = {
      {"a negative income balance of 1,000.00 against gains of 5,000.00: 10 % of them",
       {{11, "-1000.00"_dec}, {93, "5000.00"_dec}},
       {{35, "5000.00"_dec}, {184, "500.00"_dec}, {37, "4500.00"_dec}}},
      {"a negative gains balance of 3,000.00 against income of 10,000.00",
       {{11, "10000.00"_dec}, {95, "3000.00"_dec}},
       {{35, 0}, {192, "1000.00"_dec}, {37, "9000.00"_dec}}},
      {"pending gains losses of earlier years, then income losses, on the gains side",
       {{93, "1000.00"_dec}, {147, "300.00"_dec}, {185, "400.00"_dec}, {186, "500.00"_dec}},
       {{203, "300.00"_dec}, {204, "400.00"_dec}, {206, "500.00"_dec}, {147, "300.00"_dec}, {187, "400.00"_dec},
        {185, 0}, {189, "300.00"_dec}, {186, "200.00"_dec}, {37, 0}}},
      {"pending losses on the income side",
       {{11, "1000.00"_dec}, {174, "300.00"_dec}, {186, "500.00"_dec}, {185, "400.00"_dec}},
       {{174, "300.00"_dec}, {188, "500.00"_dec}, {186, 0}, {190, "200.00"_dec}, {185, "200.00"_dec}, {37, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    for (const auto& [slot, value] : c.in) s.A_LIQUI[static_cast<std::size_t>(slot)] = value;
    taxable_bases(s, 0);
    for (const auto& [slot, value] : c.out) EXPECT_EQ(s.A_LIQUI[static_cast<std::size_t>(slot)], value) << "slot " << slot;
  }
}

}  // namespace
}  // namespace app::calc
