// Whole returns worked by hand, from the items and the family records to the
// result, checked to the cent: a single wage earner; a married couple with two
// children, jointly and each spouse alone; a wealth-tax return over the joint
// limit of the two taxes; a family whose filing child's record was deleted.
//
// F_CALCUDED takes the savings base [37], the withholdings [87], the child
// annuities [24] and the stored general base (for the work-income reduction)
// from the return's record, where the first finishing pass stores them. Each
// test stores there what that pass would have stored: BASEESP = [37],
// RETENCION = [87] and BASEGEN = [28] as F_ZULCALRE computes them (the tests
// check that F_ZULCALRE gives those figures before F_CALCUDED runs).
//
// Notation: [n] is slot n of A_LIQUI; "A V4" is VALOR4 of the work items;
// ROUND is to the cent, halves away from zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/shell/family_records.hpp"
#include "calc_test_support.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {
namespace {

using namespace xb::literals;
using test::CalcOffice;
using xb::Date;
using xb::Decimal;

struct Slot {
  int n;
  Decimal want;
};

Decimal slot(const Session& s, int n) { return s.A_LIQUI[static_cast<std::size_t>(n)]; }

void expect_slots(const Session& s, const std::vector<Slot>& slots) {
  for (const Slot& e : slots) EXPECT_EQ(slot(s, e.n), e.want) << "slot [" << e.n << "]";
}

Date born_on_june_15(int year) { return Date::from_ymd(year, 6, 15); }

// ---------------------------------------------------------------------------
// 1. A single wage earner in Andalucía (community 1), born 1975, no children,
//    the individual return of person 1, who saves in a pension plan and gives
//    to a charity.
//
// Items: A  V4 28,000.00 salary, V18 600.00 the employer's plan contributions,
//           V10 1,777.90 social security, V2 4,200.00 withheld
//        C1 V8 351.00 bank interest, V1 66.50 withheld
//        J1 V1 7,000.00 own pension plan
//        OD V12 250.00 donation (first group), V9 101.00 (the 15 % deduction)
//
// F_ZULCALRE
//   [1] = 28,000.00   [167] = 600.00   [5] = A (V10 + V11) = 1,777.90   [79] = 4,200.00
//   [10] = [11] = 351.00                                                [80] = 66.50
//   net work income  [6] = 28,000.00 + 600.00 - 1,777.90 = 26,822.10
//   fixed expenses   [153] = 2,000.00 (no mobility, no disability)
//                    [6] = 26,822.10 - 2,000.00 = 24,822.10
//   [25] = [6] = 24,822.10; no gains: [28] = 24,822.10
//   plan limit       the member's net work income less its fixed expenses, once:
//                    A_TRA_REG = 26,822.10 - 2,000.00 = 24,822.10
//                    contributions min(7,000.00, 8,000.00) + min(600.00, 5,000.00) = 7,600.00
//                    30 %: ROUND(24,822.10 x 0.30) = 7,446.63 -> [30] = 7,446.63
//   savings base     [37] = [11] = 351.00
//   withholdings     [87] = 4,200.00 + 66.50 = 4,266.50
//   obligation       work income 28,600.00 > 22,000.00 (and J1): "+"
//
// F_CALCUDED (stored: BASEGEN 24,822.10, BASEESP 351.00, RETENCION 4,266.50,
//             REDULIM 7,446.63, REDULIQ 0; both sources of the plan reductions
//             give the same return)
//   minimums         born 1975 (under 65): [40] = 5,550.00; [43] = 5,550.00
//                    (the regional amounts differ only in community 4)
//   work reduction   [6] = 26,822.10 > 14,450: [7] = 0
//                    [6] = 26,822.10 - 2,000.00 = 24,822.10; [25] = [28] = 24,822.10
//   liquidable       [30] = 7,446.63: [33] = 24,822.10 - 7,446.63 = 17,375.47; [39] = 351.00
//   minimum applied  [118] = min(5,550.00, 17,375.47) = 5,550.00; [177] = 5,550.00
//                    [119] = [178] = 0 (nothing left of the minimum)
//   [34] = 17,375.47, no child annuities: [51] = [52] = 0
//   state scale      bracket 12,450.00 - 20,200.00 at 12 %:
//                    [53] = 1,182.75 + ROUND(4,925.47 x 0.12 = 591.0564) = 1,773.81
//                    [26] = ROUND(5,550.00 x 0.095) = 527.25
//   Andalucía scale  first bracket (up to 17,707.20) at 12 %:
//                    [54] = ROUND(17,375.47 x 0.12 = 2,085.0564) = 2,085.06
//                    [36] = ROUND(5,550.00 x 0.12) = 666.00
//   savings scales   [55] = ROUND(351.00 x 0.095) = ROUND(33.345) = 33.35  (a half cent, up)
//                    [56] = ROUND(351.00 x 0.10) = 35.10
//   full quota       [50] = (1,773.81 - 527.25) + (2,085.06 - 666.00) + 33.35 + 35.10
//                         = 1,246.56 + 1,419.06 + 68.45 = 2,734.07
//   average rates    INT(1,246.56 x 10000 / 17,375.47) / 100 = INT(717.42) / 100 = 7.17
//                    INT(1,419.06 x 10000 / 17,375.47) / 100 = INT(816.70) / 100 = 8.16
//                    INT(2,665.62 x 10000 / 17,375.47) / 100 = INT(1,534.12) / 100 = 15.34
//   deductions       L = [33] + [39] = 17,726.47
//                    [62] = ROUND(min(101.00, ROUND(L x 0.10) = 1,772.65) x 0.15) = 15.15
//                    [67]: base min(250.00, ROUND(L x 0.15) = 2,658.97) = 250.00, above 150:
//                          ROUND(150.00 x 0.55) + ROUND(100.00 x 0.325) = 82.50 + 32.50 = 115.00
//                    [73] = 115.00 + 15.15 = 130.15, half state:
//                    ROUND(130.15 x 0.50) = ROUND(65.075) = 65.08    (a half cent, up)
//                    and the rest regional: 130.15 - 65.08 = 65.07
//   liquid quotas    [134] = 1,246.56 + 33.35 - 65.08 = 1,214.83
//                    [133] = 1,419.06 + 35.10 - 65.07 = 1,389.09
//                    [74] = [78] = 2,603.92 (= 2,734.07 - 130.15)
//   result           [88] = [220] = 2,603.92 - 4,266.50 = -1,662.58
// ---------------------------------------------------------------------------
TEST(WholeReturn, SingleWageEarnerInAndalucia) {
  CalcOffice o;
  o.b.family(31).declarant("MORENO RUIZ, ELENA", "12345678Z").region(1)
      .set("DECLANAC", born_on_june_15(1975))
      .set_person(1, "DECLANAC", born_on_june_15(1975))
      .set_person(1, "BASEGEN", "24822.10")  // as the first finishing pass stores them
      .set_person(1, "BASEESP", "351.00")
      .set_person(1, "RETENCION", "4266.50")
      .set_person(1, "REDULIM", "7446.63")
      .set_person(1, "REDULIQ", "0");
  o.b.item(31, 1, "A ").valor(4, "28000.00").valor(18, "600.00").valor(10, "1777.90").valor(2, "4200.00");
  o.b.item(31, 1, "C1").valor(8, "351.00").valor(1, "66.50");
  o.b.item(31, 1, "J1").valor(1, "7000.00");
  o.b.item(31, 1, "OD").valor(12, "250.00").valor(9, "101.00");

  for (const PlanSource plans : {PlanSource::kCalculated, PlanSource::kStored}) {
    SCOPED_TRACE(plans == PlanSource::kCalculated ? "plan reductions as calculated" : "as stored");
    o.open(31, "1");

    F_ZULCALRE(o.s, "1");
    expect_slots(o.s, {{6, "24822.10"_dec}, {153, "2000.00"_dec}, {25, "24822.10"_dec}, {28, "24822.10"_dec},
                       {30, "7446.63"_dec}, {37, "351.00"_dec}, {87, "4266.50"_dec}});
    EXPECT_EQ(o.s.MOBLDEC, "+");

    F_CALCUDED(o.s, "1", kAreaRenta, plans, /*joint=*/false);
    EXPECT_EQ(o.s.MCOMUNIDAD, 1);
    EXPECT_EQ(o.s.MPART, "0.50"_dec);
    expect_slots(o.s, {
                          {6, "24822.10"_dec},   {7, 0},
                          {25, "24822.10"_dec},  {28, "24822.10"_dec},
                          {30, "7446.63"_dec},   {37, "351.00"_dec},
                          {33, "17375.47"_dec},  {39, "351.00"_dec},
                          {34, "17375.47"_dec},  {40, "5550.00"_dec},
                          {43, "5550.00"_dec},   {41, 0},
                          {42, 0},               {118, "5550.00"_dec},
                          {177, "5550.00"_dec},  {119, 0},
                          {178, 0},              {51, 0},
                          {52, 0},               {53, "1773.81"_dec},
                          {54, "2085.06"_dec},   {55, "33.35"_dec},
                          {56, "35.10"_dec},     {26, "527.25"_dec},
                          {36, "666.00"_dec},    {96, "12450.00"_dec},
                          {107, "1182.75"_dec},  {109, "0.12"_dec},
                          {106, 0},              {108, 0},
                          {110, "0.12"_dec},     {50, "2734.07"_dec},
                          {62, "15.15"_dec},     {67, "115.00"_dec},
                          {73, "130.15"_dec},    {134, "1214.83"_dec},
                          {133, "1389.09"_dec},  {74, "2603.92"_dec},
                          {78, "2603.92"_dec},   {87, "4266.50"_dec},
                          {88, "-1662.58"_dec},  {220, "-1662.58"_dec},
                      });
    EXPECT_EQ(o.s.MTIPMEDA, "7.17"_dec);
    EXPECT_EQ(o.s.MTIPMEDB, "8.16"_dec);
    EXPECT_EQ(o.s.MTIPMEDC, "15.34"_dec);
  }
}

// ---------------------------------------------------------------------------
// 2. A married couple in Madrid (community 12), family "012": the declarant
//    (person 1) born 1978, the spouse (person 2) born 1980, two children of
//    both (HIJOnCON "0", kind "0") born 2010 and 2013 who do not file.
//
// Items: person 1  A  V4 30,000.00, V10 1,905.00, V2 4,500.00
//        person 2  A  V4 14,500.00, V10   920.88, V2   870.00
//        person 0  C1 V8 701.01 interest, V1 133.19 withheld (the couple's)
// The common item counts half for each spouse, each half rounded:
//   ROUND(701.01 x 0.50) = ROUND(350.505) = 350.51; ROUND(133.19 x 0.50) =
//   ROUND(66.595) = 66.60; so the joint return holds 701.02 and 133.20.
//
// Minimums (family record for the joint return, the person's for each alone;
// the children always from the family record):
//   joint: [40] = 5,550.00, [42] = 3,400.00 (spouse "+"), children share 1:
//          2010 first 2,400.00, 2013 second 2,700.00, 2013 under three 2,800.00
//          [41] = [176] = 7,900.00 (Madrid differs from the third child on)
//   alone: share 0.50: 1,200.00 + 1,350.00 + 1,400.00 = [41] = [176] = 3,950.00
//   [43] = [40] = 5,550.00 everywhere.
//
// Joint "12": F_ZULCALRE
//   [1] = 44,500.00, [5] = 1,905.00 + 920.88 = 2,825.88, [6] = 41,674.12;
//   one 2,000.00 per return: [6] = [25] = [28] = 39,674.12; [37] = 701.02;
//   [87] = 4,500.00 + 870.00 + 133.20 = 5,503.20
// F_CALCUDED: [7] = 0 ([6] 41,674.12 > 14,450); [28] = 39,674.12
//   [29] = 3,400.00 (the joint reduction, first); [33] = 36,274.12; [39] = 701.02
//   minimum 5,550.00 + 7,900.00 = 13,450.00 = [118] = [177]
//   state  [53] = 4,182.75 + ROUND(2,274.12 x 0.185 = 420.7122) = 4,603.46
//          [26] = 1,182.75 + 1,000.00 x 0.12 = 1,302.75
//   Madrid [54] = 3,806.46 + ROUND(3,266.92 x 0.179 = 584.77868) = 4,391.24
//          [36] = 1,182.75 + 1,000.00 x 0.112 = 1,294.75
//   [55] = ROUND(701.02 x 0.095 = 66.5969) = 66.60; [56] = ROUND(70.102) = 70.10
//   [50] = 3,300.71 + 3,096.49 + 66.60 + 70.10 = 6,533.90 = [74] = [78]
//   [134] = 3,300.71 + 66.60 = 3,367.31; [133] = 3,096.49 + 70.10 = 3,166.59
//   [220] = 6,533.90 - 5,503.20 = 1,030.70
//
// Person 1 alone "1": F_ZULCALRE
//   [6] = 30,000.00 - 1,905.00 - 2,000.00 = 26,095.00 = [25] = [28]; [37] = 350.51;
//   [87] = 4,500.00 + 66.60 = 4,566.60; obligation "+" (28,095 > 22,000)
// F_CALCUDED: [7] = 0; [33] = 26,095.00; [39] = 350.51
//   minimum 5,550.00 + 3,950.00 = 9,500.00 = [118] = [177]
//   state  [53] = 2,112.75 + 5,895.00 x 0.15 = 2,997.00; [26] = 9,500.00 x 0.095 = 902.50
//   Madrid [54] = 1,771.56 + ROUND(8,387.80 x 0.133 = 1,115.5774) = 2,887.14; [36] = 902.50
//   [55] = ROUND(350.51 x 0.095 = 33.29845) = 33.30; [56] = ROUND(35.051) = 35.05
//   [50] = 2,094.50 + 1,984.64 + 33.30 + 35.05 = 4,147.49 = [74] = [78]
//   [220] = 4,147.49 - 4,566.60 = -419.11
//
// Person 2 alone "2": F_ZULCALRE
//   [6] = 14,500.00 - 920.88 = 13,579.12, less 2,000.00: 11,579.12 = [25] = [28];
//   [37] = 350.51; [87] = 870.00 + 66.60 = 936.60; obligation "-" (one payer of
//   14,500.00, interest 350.51 under 1,600.00)
// F_CALCUDED: [6] = 13,579.12 within 11,250 - 14,450, other income
//   11,579.12 + 350.51 - 13,579.12 < 6,500:
//   [7] = 3,700 - ROUND(2,329.12 x 1.15625) = 3,700 - ROUND(2,693.045)
//       = 3,700 - 2,693.05 = 1,006.95                         (a half cent, up)
//   [6] = 13,579.12 - 2,000.00 - 1,006.95 = 10,572.17 = [25] = [28] = [33]
//   minimum 9,500.00 = [118] = [177]
//   state = Madrid (first bracket 9.5 %): ROUND(10,572.17 x 0.095 = 1,004.35615) = 1,004.36
//   [26] = [36] = 902.50; [55] = 33.30; [56] = 35.05
//   [50] = 101.86 + 101.86 + 33.30 + 35.05 = 272.07 = [74] = [78]
//   [134] = 135.16; [133] = 136.91; [220] = 272.07 - 936.60 = -664.53
// ---------------------------------------------------------------------------
TEST(WholeReturn, MarriedCoupleWithTwoChildrenJointlyAndSeparately) {
  CalcOffice o;
  o.b.family(32)
      .declarant("SERRANO GIL, PABLO", "12345678Z")
      .spouse("CANO DIAZ, MARTA", "87654321X")
      .child(1, "SERRANO CANO, LUCIA", /*files=*/false)
      .child(2, "SERRANO CANO, HUGO", /*files=*/false)
      .region(12)
      .set("DECLANAC", born_on_june_15(1978))
      .set("CONYUNAC", born_on_june_15(1980))
      .set("HIJO1NAC", born_on_june_15(2010)).set("HIJO1CON", "0").set("HIJO1FAM", "0")
      .set("HIJO2NAC", born_on_june_15(2013)).set("HIJO2CON", "0").set("HIJO2FAM", "0")
      // The first finishing pass's figures of each return, on its record.
      .set("BASEGEN", "39674.12").set("BASEESP", "701.02").set("RETENCION", "5503.20")
      .set_person(1, "DECLANAC", born_on_june_15(1978)).set_person(1, "CONYUNAC", born_on_june_15(1980))
      .set_person(1, "BASEGEN", "26095.00").set_person(1, "BASEESP", "350.51")
      .set_person(1, "RETENCION", "4566.60")
      .set_person(2, "DECLANAC", born_on_june_15(1980)).set_person(2, "CONYUNAC", born_on_june_15(1978))
      .set_person(2, "BASEGEN", "11579.12").set_person(2, "BASEESP", "350.51")
      .set_person(2, "RETENCION", "936.60");
  o.b.item(32, 1, "A ").valor(4, "30000.00").valor(10, "1905.00").valor(2, "4500.00");
  o.b.item(32, 2, "A ").valor(4, "14500.00").valor(10, "920.88").valor(2, "870.00");
  o.b.item(32, 0, "C1").valor(8, "701.01").valor(1, "133.19");

  struct Return {
    const char* digits;
    bool joint;
    const char* obligation;
    std::vector<Slot> first;   // after F_ZULCALRE
    std::vector<Slot> result;  // after F_CALCUDED
    Decimal part;
  };
  const Return returns[] = {
      {"12", true, "+",
       {{10, "701.02"_dec}, {80, "133.20"_dec}, {6, "39674.12"_dec}, {28, "39674.12"_dec}, {37, "701.02"_dec},
        {87, "5503.20"_dec}},
       {{40, "5550.00"_dec},  {41, "7900.00"_dec},  {42, "3400.00"_dec},  {43, "5550.00"_dec},
        {176, "7900.00"_dec}, {7, 0},               {153, "2000.00"_dec}, {6, "39674.12"_dec},
        {25, "39674.12"_dec}, {28, "39674.12"_dec}, {29, "3400.00"_dec},  {33, "36274.12"_dec},
        {37, "701.02"_dec},   {38, 0},              {39, "701.02"_dec},   {118, "13450.00"_dec},
        {177, "13450.00"_dec}, {119, 0},            {53, "4603.46"_dec},  {26, "1302.75"_dec},
        {54, "4391.24"_dec},  {36, "1294.75"_dec},  {55, "66.60"_dec},    {56, "70.10"_dec},
        {50, "6533.90"_dec},  {134, "3367.31"_dec}, {133, "3166.59"_dec}, {74, "6533.90"_dec},
        {78, "6533.90"_dec},  {87, "5503.20"_dec},  {88, "1030.70"_dec},  {220, "1030.70"_dec}},
       1},
      {"1", false, "+",
       {{10, "350.51"_dec}, {80, "66.60"_dec}, {6, "26095.00"_dec}, {28, "26095.00"_dec}, {37, "350.51"_dec},
        {87, "4566.60"_dec}},
       {{40, "5550.00"_dec},  {41, "3950.00"_dec},  {42, 0},              {43, "5550.00"_dec},
        {176, "3950.00"_dec}, {7, 0},               {6, "26095.00"_dec},  {25, "26095.00"_dec},
        {28, "26095.00"_dec}, {29, 0},              {33, "26095.00"_dec}, {39, "350.51"_dec},
        {118, "9500.00"_dec}, {177, "9500.00"_dec}, {119, 0},             {53, "2997.00"_dec},
        {26, "902.50"_dec},   {54, "2887.14"_dec},  {36, "902.50"_dec},   {55, "33.30"_dec},
        {56, "35.05"_dec},    {50, "4147.49"_dec},  {134, "2127.80"_dec}, {133, "2019.69"_dec},
        {74, "4147.49"_dec},  {78, "4147.49"_dec},  {87, "4566.60"_dec},  {88, "-419.11"_dec},
        {220, "-419.11"_dec}},
       "0.50"_dec},
      {"2", false, "-",
       {{10, "350.51"_dec}, {80, "66.60"_dec}, {6, "11579.12"_dec}, {28, "11579.12"_dec}, {37, "350.51"_dec},
        {87, "936.60"_dec}},
       {{40, "5550.00"_dec},  {41, "3950.00"_dec},  {42, 0},              {43, "5550.00"_dec},
        {176, "3950.00"_dec}, {7, "1006.95"_dec},   {153, "2000.00"_dec}, {6, "10572.17"_dec},
        {25, "10572.17"_dec}, {28, "10572.17"_dec}, {33, "10572.17"_dec}, {39, "350.51"_dec},
        {118, "9500.00"_dec}, {177, "9500.00"_dec}, {53, "1004.36"_dec},  {26, "902.50"_dec},
        {54, "1004.36"_dec},  {36, "902.50"_dec},   {55, "33.30"_dec},    {56, "35.05"_dec},
        {50, "272.07"_dec},   {134, "135.16"_dec},  {133, "136.91"_dec},  {74, "272.07"_dec},
        {78, "272.07"_dec},   {87, "936.60"_dec},   {88, "-664.53"_dec},  {220, "-664.53"_dec}},
       "0.50"_dec},
  };
  for (const Return& r : returns) {
    SCOPED_TRACE(std::string("return ") + r.digits);
    o.open(32, "012");  // the builder knows the family only until the first open
    F_ZULCALRE(o.s, r.digits);
    expect_slots(o.s, r.first);
    EXPECT_EQ(o.s.MOBLDEC, r.obligation);
    F_CALCUDED(o.s, r.digits, kAreaRenta, PlanSource::kCalculated, r.joint);
    expect_slots(o.s, r.result);
    EXPECT_EQ(o.s.MCOMUNIDAD, 12);
    EXPECT_EQ(o.s.MPART, r.part);
  }
}

// ---------------------------------------------------------------------------
// 3. A wealth-tax return over the joint limit: one person in Andalucía
//    (community 1, its own wealth scale, no regional bonus), whose income-tax
//    return was finished on its own (ELEDECLAR "I").
//
// Items (wealth classes): A habitual dwelling (TEXTO " H") 450,000.00
//                         A another property              350,000.00
//                         C1 deposits                   1,200,000.00
//                         F1 holdings                   1,000,049.51
//                         C3 exempt business assets       200,000.00
//                         DE debts                        120,000.00
// F_ZULCALPA
//   dwelling exempt: min(450,000.00, 300,000.00) = 300,000.00
//   slot 1 = 800,000.00 - 300,000.00 = 500,000.00
//   MTOTBIE = 500,000.00 + 1,200,000.00 + 1,000,049.51 = 2,700,049.51 (C3 left out)
//   MBASIMP = 2,700,049.51 - 120,000.00 = 2,580,049.51
//   obligation: 2,700,049.51 + 300,000.00 + 200,000.00 > 2,000,000: "+"
//   MDEDGEN = 700,000 (neither Cataluña nor Extremadura); MBASLIQ = 1,880,049.51
//   Andalucía scale, from 1,336,999.51 (quota 10,328.31) at 1.57 %:
//     rest 543,050.00 x 0.0157 = 8,525.885 -> 8,525.89           (a half cent, up)
//     MCUOINT = 10,328.31 + 8,525.89 = 18,854.20
// F_PATINGRE (person's record: PATCUOTR 9,000.00, PATGENER 30,000.00,
//   BASAHORRO 2,000.00, CUOAHORRO 190.00, BASENO 100,000.00)
//   MTIPMED = ROUND(18,854.20 x 100 / 1,880,049.51 = 1.0029) = 1.00
//   MPARINT = ROUND(1,780,049.51 x 18,854.20 / 1,880,049.51 = 17,851.3434) = 17,851.34
//   MSUMCUO = 9,000.00 - 190.00 + 17,851.34 = 26,661.34
//   MLIMIRP = ROUND((30,000.00 + 0 - 2,000.00) x 0.60) = 16,800.00
//   MDEDLIM = ROUND(18,854.20 x 0.80) = 15,083.36
//   over the limit: MDEDEXC = 26,661.34 - 16,800.00 = 9,861.34
//   MDEDEFE = min(9,861.34, 15,083.36) = 9,861.34
//   MCUOEFE = 18,854.20 - 9,861.34 = 8,992.86; nothing abroad, no Ceuta:
//   MCUOING = 8,992.86
// ---------------------------------------------------------------------------
TEST(WholeReturn, WealthTaxOverTheJointLimit) {
  CalcOffice o;
  o.b.family(33).declarant("VEGA SOTO, RAMON", "12345678Z").region(1)
      .set("ELEDECLAR", "I")
      .set("PATCUOTR", "9000.00").set("PATGENER", "30000.00")
      .set_person(1, "PATCUOTR", "9000.00").set_person(1, "PATGENER", "30000.00")
      .set_person(1, "BASAHORRO", "2000.00").set_person(1, "CUOAHORRO", "190.00")
      .set_person(1, "BASENO", "100000.00");
  o.b.item(33, 1, "  ").clave("A ").texto(" H").valor("450000.00");
  o.b.item(33, 1, "  ").clave("A ").valor("350000.00");
  o.b.item(33, 1, "  ").clave("C1").valor("1200000.00");
  o.b.item(33, 1, "  ").clave("F1").valor("1000049.51");
  o.b.item(33, 1, "  ").clave("C3").valor("200000.00");
  o.b.item(33, 1, "  ").clave("DE").valor("120000.00");
  o.open(33);

  F_ZULCALPA(o.s, "1");
  EXPECT_EQ(o.s.MCATALAN, 1);
  EXPECT_EQ(o.s.MSUMVIVHAB, "450000.00"_dec);
  EXPECT_EQ(o.s.MSUMVIVEXE, "300000.00"_dec);
  EXPECT_EQ(o.s.A_LIQUIPAT[1], "500000.00"_dec);
  EXPECT_EQ(o.s.MTOTBIE, "2700049.51"_dec);
  EXPECT_EQ(o.s.MBASIMP, "2580049.51"_dec);
  EXPECT_EQ(o.s.MDEDGEN, "700000.00"_dec);
  EXPECT_EQ(o.s.MBASLIQ, "1880049.51"_dec);
  EXPECT_EQ(o.s.MCUOINT, "18854.20"_dec);
  EXPECT_EQ(o.s.MOBLDEC, "+");

  F_PATINGRE(o.s, "1");
  EXPECT_EQ(o.s.MTIPMED, "1.00"_dec);
  EXPECT_EQ(o.s.MPARINT, "17851.34"_dec);
  EXPECT_EQ(o.s.MSUMCUO, "26661.34"_dec);
  EXPECT_EQ(o.s.MLIMIRP, "16800.00"_dec);
  EXPECT_EQ(o.s.MDEDLIM, "15083.36"_dec);
  EXPECT_EQ(o.s.MDEDEXC, "9861.34"_dec);
  EXPECT_EQ(o.s.MDEDEFE, "9861.34"_dec);
  EXPECT_EQ(o.s.MCUOEFE, "8992.86"_dec);
  EXPECT_EQ(o.s.MCUOBONIF, 0);
  EXPECT_EQ(o.s.MCUOING, "8992.86"_dec);
  EXPECT_EQ(o.s.MOBLDEC, "+");
}

// ---------------------------------------------------------------------------
// 4. Family 41: a couple in Madrid and child 1 (born 2005, of both, kind "0")
//    who files its own return (HIJO1CLA "+") with a base of 9,000.00 stored on
//    its record (person 3). Family 42, the next one, also has a person 3 with a
//    stored base of 9,000.00. No items.
//
//   Joint return "12" with the child's record in place: B = 9,000.00 > 8,000.00,
//   the child adds nothing: [41] = [176] = 0.
//   The child's record deleted: B = 0 (and no obligation), so the child counts
//   with share 1 as the first descendant: [41] = [176] = 2,400.00. Reading on
//   into family 42's person 3 would find 9,000.00 and give 0 again.
//   Either way [40] = [43] = 5,550.00 and [42] = 3,400.00.
// ---------------------------------------------------------------------------
TEST(WholeReturn, ADeletedChildRecordCountsTheChildWithNoBaseOfItsOwn) {
  CalcOffice o;
  o.b.family(41)
      .declarant("ROMERO LUNA, ANDRES", "12345678Z")
      .spouse("PARDO REY, SARA", "87654321X")
      .child(1, "ROMERO PARDO, IRENE", /*files=*/true, "11111111H")
      .set("DECLANAC", born_on_june_15(1975)).set("CONYUNAC", born_on_june_15(1976))
      .set("HIJO1NAC", born_on_june_15(2005)).set("HIJO1CON", "0").set("HIJO1FAM", "0")
      .set_person(3, "BASEGEN", "9000.00");
  o.b.family(42)
      .declarant("NIETO MAS, LAURA", "22222222J")
      .child(1, "NIETO MAS, PEDRO", /*files=*/true, "33333333P")
      .set_person(3, "BASEGEN", "9000.00");

  const auto joint_minimums = [&o](const Decimal& descendants) {
    o.open(41, "012");
    F_ZULCALRE(o.s, "12");
    F_CALCUDED(o.s, "12", kAreaRenta, PlanSource::kCalculated, /*joint=*/true);
    expect_slots(o.s, {{40, "5550.00"_dec},
                       {43, "5550.00"_dec},
                       {42, "3400.00"_dec},
                       {41, descendants},
                       {176, descendants}});
    EXPECT_EQ(o.s.areas.selected(), kAreaLista);
    EXPECT_EQ(o.s.areas.current().number("RENTANUM"), 41);
    EXPECT_EQ(o.s.areas.current().number("DECLANUM"), 0);
  };
  {
    SCOPED_TRACE("the child's record in place");
    joint_minimums(0);
  }

  o.open(41, "0123");
  ASSERT_TRUE(find_person(o.s, 3));
  xb::WorkArea& lista = o.s.areas.area(kAreaLista);
  ASSERT_TRUE(lista.lock_record());
  lista.delete_record();
  lista.flush();
  lista.unlock_all();
  o.open(41, "012");
  ASSERT_FALSE(find_person(o.s, 3));

  SCOPED_TRACE("the child's record deleted");
  joint_minimums("2400.00"_dec);
}

}  // namespace
}  // namespace app::calc
