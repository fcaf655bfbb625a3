// The income-tax display pages L1 to L3 (the summary of the liquidation), over
// the templates of data/rentexto-vis-7.txt. They write only results of the
// calculation (A_LIQUI and the average rates); no item is loaded:
//   L1  work, capital and activity income, imputations, the reductions of the
//       base, the general and the savings bases;
//   L2  the minimums, the scales, the quotas, the average rates and the
//       deductions;
//   L3  from the liquid quota to the result of the return ([220] - [143]).
// Code "L " at the page prompt runs the three in turn; they are never part of
// the "00" run. Slots are written [n] below (A_LIQUI[n]).
#include <initializer_list>
#include <string>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/display/income_pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::display {

namespace {

// [n] as an amount.
ValueFn slot(int n) {
  return amount([n](PageContext& c) { return c.L(n); });
}

// [a] + [b] + ... as an amount.
ValueFn sum(std::initializer_list<int> slots) {
  return amount([ns = std::vector<int>(slots)](PageContext& c) {
    xb::Decimal total(0);
    for (const int n : ns) total += c.L(n);
    return total;
  });
}

xb::Decimal nonnegative(const xb::Decimal& v) { return v < xb::Decimal(0) ? xb::Decimal(0) : v; }

// [a] - [b] as an amount.
ValueFn difference(int a, int b) {
  return amount([a, b](PageContext& c) { return c.L(a) - c.L(b); });
}

// [n] when it is above 0, else 0; -[n] when [n] is below 0, else 0.
ValueFn above_zero(int n) {
  return amount([n](PageContext& c) { return c.L(n) > xb::Decimal(0) ? c.L(n) : xb::Decimal(0); });
}
ValueFn below_zero(int n) {
  return amount([n](PageContext& c) { return c.L(n) < xb::Decimal(0) ? -c.L(n) : xb::Decimal(0); });
}

// Page L1: lines 1 and 2 headings; work income 3-11; capital income (savings,
// general) 12-17 as gross, expenses and net on three lines; real estate 18-21;
// activities 22-24; entities and imputations 25-32; the reductions of the base
// 34-41; the general base 43-51 and the savings base 53-59.
PageDef make_l1() {
  const ValueFn work_increments_and_reduction =
      sum({slot::kOtherWorkExpenses, slot::kWorkIncomeReduction, slot::kMobilityIncrement, slot::kAlternativeMobility,
           slot::kDisabledWorkerIncrement});
  const ValueFn reductions =
      sum({slot::kJointReduction, slot::kPlanReduction, slot::kSpousePlanReduction, slot::kDisabledPlanReduction,
           slot::kProtectedAssetsReduction, slot::kJ2Contributions, slot::kSportsmenReduction});
  const ValueFn reductions_applied =
      sum({slot::kJointReductionApplied, slot::kPlanReduction, slot::kSpousePlanReduction,
           slot::kDisabledPlanReduction, slot::kProtectedAssetsReduction, slot::kJ2ReductionApplied,
           slot::kSportsmenReduction});
  // The compensations of the savings base: against its gains, against its income.
  const ValueFn gains_compensations =
      sum({slot::kSavingsIncomeLossesOffGains, slot::kPendingSavingsLosses, slot::kPendingSavingsLosses2OffGains,
           slot::kPendingSavingsIncome2OffGains});
  const ValueFn income_compensations =
      sum({slot::kSavingsGainsLossesOffIncome, slot::kPendingSavingsIncome, slot::kPendingSavingsIncome2OffIncome,
           slot::kPendingSavingsLosses2OffIncome});
  const ValueFn savings_capital_income = amount([](PageContext& c) {
    return nonnegative(c.L(slot::kCapitalC1Net) + c.L(slot::kAttributedSavingsV6) + c.L(slot::kAttributedSavingsV7));
  });
  return PageDef{
      "L1",
      "l1",
      59,
      {
          empty(),
          empty(),
          line({{34, slot(slot::kWorkMonetaryPay), 1, 24}}),
          line({{34, slot(slot::kWorkPayInKind), 1, 24}}),
          line({{34, slot(slot::kWorkEmployerPlanContributions), 1, 30}}),
          line({{34, slot(slot::kWorkDependencyInsurance), 1, 30}}),
          line({{34, slot(slot::kWorkProtectedAssets), 1, 27}}),
          line({{50, slot(slot::kWorkIrregularReduction), 1, 38}}),
          line({{50, slot(slot::kWorkExpenses), 1, 17}}),
          line({{50, work_increments_and_reduction, 1, 37}}),
          line({{66, slot(slot::kNetWorkIncome), 1, 37}}),
          line({{34, slot(slot::kCapitalC1Gross), 1, 27}}),
          line({{50, difference(slot::kCapitalC1Gross, slot::kCapitalC1Net), 1, 20}}),
          line({{66, slot(slot::kCapitalC1Net), 1, 48}}),
          line({{34, slot(slot::kCapitalC2Gross), 1, 28}}),
          line({{50, difference(slot::kCapitalC2Gross, slot::kCapitalC2Net), 1, 20}}),
          line({{66, slot(slot::kCapitalC2Net), 1, 48}}),
          pause(),
          line({{66, slot(slot::kRealEstateImputed), 1, 34}}),
          line({{34, slot(slot::kRealEstateRentalIncome), 1, 30}}),
          line({{50, difference(slot::kRealEstateRentalIncome, slot::kRealEstateNet), 1, 20}}),
          line({{66, slot(slot::kRealEstateNet), 1, 50}}),
          line({{66, slot(slot::kDirectEstimationNet), 1, 42}}),
          line({{66, slot(slot::kModulesNet), 1, 43}}),
          line({{34, slot(slot::kFarmModulesReceipts), 1, 28}, {66, slot(slot::kFarmModulesNet), 46, 10}}),
          line({{66, slot(slot::kAttributedV5), 1, 53}}),
          line({{66, slot(slot::kAttributedSavingsV6), 1, 52}}),
          line({{66, slot(slot::kAttributedV11), 1, 45}}),
          line({{66, slot(slot::kAttributedV15), 1, 47}}),
          line({{66, slot(slot::kFiscalTransparency), 1, 34}}),
          line({{66, slot(slot::kEconomicInterestGroups), 1, 39}}),
          line({{66, slot(slot::kImageRights), 1, 43}}),
          line({{66, slot(slot::kTaxHavenFunds), 1, 57}}),
          pause(),
          empty(),
          line({{34, slot(slot::kJointReduction), 1, 24}}),
          line({{34, slot(slot::kPlanReduction), 1, 28}}),
          line({{34, slot(slot::kSpousePlanReduction), 1, 28}}),
          line({{34, slot(slot::kDisabledPlanReduction), 1, 27}}),
          line({{34, slot(slot::kProtectedAssetsReduction), 1, 22}}),
          line({{34, slot(slot::kJ2Contributions), 1, 24}}),
          line({{34, slot(slot::kSportsmenReduction), 1, 25}}),
          line({{50, reductions, 1, 20}}),
          pause(),
          empty(),
          line({{66, above_zero(slot::kGeneralGainsBalance), 1, 57}}),
          line({{50, slot(slot::kPendingLossesOffGains), 1, 43}}),
          line({{66, slot(slot::kGeneralIncomeBalance), 1, 50}}),
          line({{50, sum({slot::kNegativeGainsOffIncome, slot::kPendingLossesOffIncome}), 1, 31}}),
          line({{66, slot(slot::kGeneralTaxableBase), 1, 22}}),
          line({{50, reductions_applied, 1, 40}}),
          line({{66, slot(slot::kGeneralLiquidableBase), 1, 23}}),
          line({{50, slot(slot::kPendingNegativeBases), 1, 42}}),
          line({{66, difference(slot::kGeneralLiquidableBase, slot::kPendingNegativeBases), 1, 43}}),
          empty(),
          line({{66, slot(slot::kSavingsGainsBalance), 1, 57}}),
          line({{50, gains_compensations, 1, 32}}),
          line({{66, savings_capital_income, 1, 44}}),
          line({{50, income_compensations, 1, 38}}),
          line({{66, slot(slot::kSavingsTaxableBase), 1, 25}}),
          line({{50, sum({slot::kJointReductionSavings, slot::kJ2ReductionSavings}), 1, 43}}),
          line({{66, slot(slot::kSavingsLiquidableBase), 1, 26}}),
          pause(),
      }};
}

// Written over the state savings line before its amounts, as the form has it.
constexpr std::string_view kSavingsMark = "  ,  ";

// The scale groups show when no exempt income goes into the scale.
bool scale_shown(PageContext& c) { return c.L(slot::kExemptIncome) <= xb::Decimal(0); }

// A rate of the scale (a fraction) as a percentage "99.99".
std::string percent(const xb::Decimal& rate) { return fixed(rate * xb::Decimal(100), 5, 2); }

// Page L2: the minimums 2-3, the general base 5-8, the four scale groups of
// three lines (state and regional, for the child annuities and for the rest
// of the base), each passed over when exempt income [105] goes into the scale
// so that the quota lines 13, 18, 23 and 28 still stand on their captions;
// the quotas and average rates 29-35, the savings quotas 38-39, the full
// quotas 41-43, the deductions 46-58 and the liquid quotas 60-62.
PageDef make_l2() {
  const ValueFn dwelling_and_new_companies =
      sum({slot::kDwellingFinancedDeduction, slot::kDwellingPurchaseDeduction, slot::kDwellingBuildingDeduction,
           slot::kNewCompanyDeduction, slot::kDwellingAdaptationDeduction});
  const ValueFn donations = sum({slot::kPriorityDonationsDeduction, slot::kDonationsDeduction,
                                 slot::kOtherDonationsDeduction, slot::kPartyDeduction});
  return PageDef{
      "L2",
      "l2",
      62,
      {
          empty(),
          line({{50, slot(slot::kGeneralMinimumState), 1, 40}, {67, slot(slot::kGeneralMinimumRegional), 0, 0}}),
          line({{50, slot(slot::kSavingsMinimumState), 1, 43}, {67, slot(slot::kSavingsMinimumRegional), 0, 0}}),
          empty(),
          line({{50, slot(slot::kExemptIncome), 1, 32}}),
          empty(),
          line({{50, slot(slot::kChildAnnuities), 1, 46}}),
          line({{50, sum({slot::kGeneralBaseOnScale, slot::kExemptIncome}), 1, 43}}),
          empty(),
          block(scale_shown, 3,
                {
                    line({{30, slot(slot::kChildAnnuities), 1, 25}}),
                    line({{50, slot(slot::kStateBracketQuota), 1, 34}}),
                    line({{44, text([](PageContext& c) { return percent(c.L(slot::kStateBracketRate)); }), 1, 29},
                          {50, difference(slot::kAnnuitiesQuotaState, slot::kStateBracketQuota), 49, 1}}),
                }),
          line({{66, slot(slot::kAnnuitiesQuotaState), 1, 33}}),
          empty(),
          block(scale_shown, 3,
                {
                    line({{30, slot(slot::kChildAnnuities), 1, 25}}),
                    line({{50, slot(slot::kRegionalBracketQuota), 1, 34}}),
                    line({{44, text([](PageContext& c) { return percent(c.L(slot::kRegionalBracketRate)); }), 1, 29},
                          {50, difference(slot::kAnnuitiesQuotaRegional, slot::kRegionalBracketQuota), 49, 1}}),
                }),
          line({{66, slot(slot::kAnnuitiesQuotaRegional), 1, 36}}),
          pause(),
          empty(),
          block(scale_shown, 3,
                {
                    line({{30, slot(slot::kGeneralBaseOnScale), 1, 25}}),
                    line({{30, slot(slot::kStateBracket2Floor), 1, 7}, {50, slot(slot::kStateBracket2Quota), 42, 5}}),
                    line({{30, difference(slot::kGeneralBaseOnScale, slot::kStateBracket2Floor), 1, 18},
                          {44, text([](PageContext& c) { return percent(c.L(slot::kStateBracket2Rate)); }), 0, 0},
                          {50, difference(slot::kGeneralQuotaState, slot::kStateBracket2Quota), 49, 1}}),
                }),
          line({{66, slot(slot::kGeneralQuotaState), 1, 37}}),
          empty(),
          block(scale_shown, 3,
                {
                    line({{30, slot(slot::kGeneralBaseOnScale), 1, 25}}),
                    line({{30, slot(slot::kRegionalBracket2Floor), 1, 7},
                          {50, slot(slot::kRegionalBracket2Quota), 42, 5}}),
                    line({{30, difference(slot::kGeneralBaseOnScale, slot::kRegionalBracket2Floor), 1, 18},
                          {44, text([](PageContext& c) { return percent(c.L(slot::kRegionalBracket2Rate)); }), 0, 0},
                          {50, difference(slot::kGeneralQuotaRegional, slot::kRegionalBracket2Quota), 49, 1}}),
                }),
          line({{66, slot(slot::kGeneralQuotaRegional), 1, 40}}),
          line({{66, slot(slot::kMinimumQuotaState), 1, 59}}),
          line({{66, slot(slot::kMinimumQuotaRegional), 1, 62}}),
          line({{66, amount(state_general_quota), 1, 43}}),
          line({{66, amount(regional_general_quota), 1, 46}}),
          line({{66, amount([](PageContext& c) { return state_general_quota(c) + regional_general_quota(c); }), 1,
                 41}}),
          line({{44, text([](PageContext& c) { return fixed(c.s.MTIPMEDA, 6, 2); }), 1, 30}}),
          line({{44, text([](PageContext& c) { return fixed(c.s.MTIPMEDB, 6, 2); }), 1, 33}}),
          pause(),
          empty(),
          empty(),
          line({{18, text([](PageContext&) { return std::string(kSavingsMark); }), 1, 13},
                {32, difference(slot::kSavingsLiquidableBase, slot::kSavingsMinimumState), 24, 4},
                {66, amount(state_savings_quota), 46, 16}}),
          line({{32, difference(slot::kSavingsLiquidableBase, slot::kSavingsMinimumRegional), 1, 27},
                {66, amount(regional_savings_quota), 46, 16}}),
          empty(),
          line({{66, amount([](PageContext& c) { return state_general_quota(c) + state_savings_quota(c); }), 1, 21}}),
          line({{66, amount([](PageContext& c) { return regional_general_quota(c) + regional_savings_quota(c); }), 1,
                 24}}),
          line({{66, slot(slot::kFullQuota), 1, 23}}),
          empty(),
          pause(),
          empty(),
          line({{66, dwelling_and_new_companies, 1, 57}}),
          line({{66, slot(slot::kHeritageDeduction), 1, 56}}),
          line({{66, donations, 1, 30}}),
          line({{66, sum({slot::kIncentivesApplied, slot::kM5Applied, slot::kM4Deduction}), 1, 49}}),
          line({{66, slot(slot::kAverageRateDeduction), 1, 35}}),
          line({{66, slot(slot::kHalfAverageRateDeduction), 1, 45}}),
          line({{66, slot(slot::kCeutaMelillaDeduction), 1, 35}}),
          line({{66, slot(slot::kRentDeduction), 1, 32}}),
          line({{47, slot(slot::kWorks2010Deduction), 1, 37}}),
          line({{47, slot(slot::kWorks2011Deduction), 1, 37}}),
          line({{66, slot(slot::kSplitDeductions), 1, 27}}),
          empty(),
          line({{66, slot(slot::kRegionalDeductions), 1, 23}}),
          empty(),
          line({{66, slot(slot::kLiquidQuotaState), 1, 21}}),
          line({{66, slot(slot::kLiquidQuotaRegional), 1, 24}}),
          line({{66, slot(slot::kLiquidQuota), 1, 19}}),
          pause(),
      }};
}

// Page L3: the liquid quotas and their increments 2-13, the double-taxation
// deductions and the resulting quota 14-18, withholdings and payments on
// account 20-31, the differential quota and the family deductions 32-44, the
// result of an earlier return 45-46 and the result 47.
PageDef make_l3() {
  const ValueFn increased_quota =
      sum({slot::kLiquidQuota, slot::kLostDeductionsState1, slot::kLostDeductionsState2, slot::kLostDeductionsSplit1,
           slot::kLostDeductionsSplit2, slot::kLostDeductionsRegional1, slot::kLostDeductionsRegional2});
  return PageDef{
      "L3",
      "l3",
      47,
      {
          empty(),
          line({{66, slot(slot::kLiquidQuotaState), 1, 21}}),
          line({{66, slot(slot::kLiquidQuotaRegional), 1, 24}}),
          line({{66, slot(slot::kLiquidQuota), 1, 19}}),
          line({{66, slot(slot::kLostDeductionsState1), 1, 58}}),
          line({{66, slot(slot::kLostDeductionsState2), 1, 59}}),
          line({{66, slot(slot::kLostDeductionsSplit1), 1, 58}}),
          line({{66, slot(slot::kLostDeductionsSplit2), 1, 59}}),
          line({{66, slot(slot::kLostDeductionsRegional1), 1, 61}}),
          line({{66, slot(slot::kLostDeductionsRegional2), 1, 62}}),
          line({{66, amount(state_increased_quota), 1, 34}}),
          line({{66, amount(regional_increased_quota), 1, 37}}),
          line({{66, increased_quota, 1, 32}}),
          pause(),
          line({{50, slot(slot::kDoubleTaxation), 1, 44}}),
          line({{50, slot(slot::kTransparencyDoubleTaxation), 1, 45}}),
          line({{50, slot(slot::kImageRightsDoubleTaxation), 1, 32}}),
          line({{50, slot(slot::kCapitalCompensation), 1, 40}}),
          line({{66, slot(slot::kResultingQuota), 1, 38}}),
          pause(),
          empty(),
          line({{66, slot(slot::kWorkWithholdings), 1, 24}}),
          line({{66, slot(slot::kCapitalWithholdings), 1, 35}}),
          line({{66, slot(slot::kRealEstateWithholdings), 1, 35}}),
          line({{66, slot(slot::kBusinessWithholdings), 1, 35}}),
          line({{66, slot(slot::kBusinessPayments), 1, 42}}),
          line({{66, slot(slot::kAttributedWithholdings), 1, 44}}),
          line({{66, slot(slot::kTransparencyWithholdings), 1, 23}}),
          line({{66, slot(slot::kImageRightsWithholding), 1, 40}}),
          line({{66, slot(slot::kGainsWithholdings), 1, 34}}),
          line({{66, slot(slot::kNonResidentQuotas), 1, 40}}),
          line({{66, slot(slot::kSavingsDirectiveWithholdings), 1, 38}}),
          line({{66, slot(slot::kWithholdings), 1, 34}}),
          pause(),
          line({{66, slot(slot::kQuotaLessWithholdings), 1, 17}}),
          line({{61, slot(slot::kFamilyPaid1), 1, 24}}),
          line({{66, slot(slot::kFamilyOwed1), 1, 49}}),
          line({{61, slot(slot::kFamilyPaid4), 1, 43}}),
          line({{66, slot(slot::kFamilyOwed4), 1, 34}}),
          line({{66, slot(slot::kFamilyMore4), 1, 44}}),
          line({{61, slot(slot::kFamilyPaid5), 1, 42}}),
          line({{66, slot(slot::kFamilyOwed5), 1, 34}}),
          line({{66, slot(slot::kFamilyMore5), 1, 44}}),
          line({{61, slot(slot::kFamilyPaid23), 1, 30}}),
          line({{66, slot(slot::kFamilyOwed23), 1, 34}}),
          line({{61, slot(slot::kFamilyPaid6), 1, 48}}),
          line({{66, slot(slot::kFamilyOwed6), 1, 34}}),
          line({{50, above_zero(slot::kPreviousResult), 1, 47}}),
          line({{66, below_zero(slot::kPreviousResult), 1, 46}}),
          line({{66, difference(slot::kResult, slot::kPreviousResult), 1, 27}}),
          pause(),
      }};
}

}  // namespace

std::vector<PageDef> liquidation_summary_pages() { return {make_l1(), make_l2(), make_l3()}; }

}  // namespace app::display
