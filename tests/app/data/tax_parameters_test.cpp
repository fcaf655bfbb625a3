// The figures of the 2015 tax year, each pinned as it is written (value and
// decimals: a result keeps the decimals of the figure it was worked from), and
// the figures that follow from others kept in step with them.
#include "app/data/tax_parameters.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace {

using xb::Decimal;

// PinnedFigure ties a figure's name, used only in failure messages, to the constant itself and to
// its written text. Each row of the list below is checked against both the constant's value and
// its decimals.
struct PinnedFigure {
  std::string_view name;
  // A reference rather than a copy, so the test reads the constant from app::tax_year itself, or
  // the member or array element named in the row. The referenced objects must outlive the static
  // vector that holds these rows.
  const Decimal& value;
  // The text is parsed with Decimal::parse, and its number of decimals counts as much as its
  // value: "2000.00" pins scale 2, "5" pins scale 0 and "1.15625" pins scale 5.
  std::string_view written;  // as the table writes it
};

// The list is a function-local static, so it is built on the first call and every later call
// returns the same vector. Adding a figure to the tax year means adding one row here.
const std::vector<PinnedFigure>& pinned_figures() {
  using namespace app::tax_year;
  // Struct members such as kPersonalMinimum.state and array elements such as
  // kDescendantMinimums[0] to [3] get a row each, because each has its own value and its own
  // decimals. The name string repeats the expression so a failure points straight at it.
  static const std::vector<PinnedFigure> figures = {
      {"kCommonItemShare", kCommonItemShare, "0.50"},
      {"kProfessionalDuesCap", kProfessionalDuesCap, "500.00"},
      {"kLegalDefenceCap", kLegalDefenceCap, "300.00"},
      {"kOtherWorkExpenses", kOtherWorkExpenses, "2000.00"},
      {"kMobilityIncrease", kMobilityIncrease, "2000.00"},
      {"kDisabledWorkerIncrease", kDisabledWorkerIncrease, "3500.00"},
      {"kSeverelyDisabledWorkerIncrease", kSeverelyDisabledWorkerIncrease, "7750.00"},
      {"kWorkReduction", kWorkReduction, "3700.00"},
      {"kWorkReductionFull", kWorkReductionFull, "11250.00"},
      {"kWorkReductionEnd", kWorkReductionEnd, "14450.00"},
      {"kWorkReductionSlope", kWorkReductionSlope, "1.15625"},
      {"kWorkReductionOtherIncome", kWorkReductionOtherIncome, "6500.00"},
      {"kCapitalIrregularReduction", kCapitalIrregularReduction, "0.30"},
      {"kBusinessIrregularReduction", kBusinessIrregularReduction, "0.30"},
      {"kProvisionPercent", kProvisionPercent, "5"},
      {"kProvisionCap", kProvisionCap, "2000.00"},
      {"kModulesGeneralReduction", kModulesGeneralReduction, "0.05"},
      {"kModulesExcessRate", kModulesExcessRate, "0.30"},
      {"kOrganicFarmingIndex", kOrganicFarmingIndex, "0.95"},
      {"kElectricIrrigationIndex", kElectricIrrigationIndex, "0.80"},
      {"kFarmingInvestmentRate", kFarmingInvestmentRate, "0.050"},
      {"kFarmingInvestmentReducedRate", kFarmingInvestmentReducedRate, "0.025"},
      {"kImputedRate", kImputedRate, "0.02"},
      {"kImputedRevisedRate", kImputedRevisedRate, "0.011"},
      {"kImputedNoValueShare", kImputedNoValueShare, "0.50"},
      {"kCapitalWithholdingRate", kCapitalWithholdingRate, "0.195"},
      {"kPresumedYield", kPresumedYield, "0.15"},
      {"kAbatementRealEstate.rate_percent", kAbatementRealEstate.rate_percent, "11.11"},
      {"kAbatementListedShares.rate_percent", kAbatementListedShares.rate_percent, "25.00"},
      {"kAbatementOther.rate_percent", kAbatementOther.rate_percent, "14.28"},
      {"kIncomeLossShare", kIncomeLossShare, "0.25"},
      {"kSavingsLossShare", kSavingsLossShare, "0.10"},
      {"kPlanMemberLimit", kPlanMemberLimit, "8000.00"},
      {"kPlanIncomeShare", kPlanIncomeShare, "0.30"},
      {"kEmployerDependencyLimit", kEmployerDependencyLimit, "5000.00"},
      {"kDisabledPlanLimit", kDisabledPlanLimit, "24250.00"},
      {"kDisabledFamilyPlanLimit", kDisabledFamilyPlanLimit, "10000.00"},
      {"kSpousePlanLimit", kSpousePlanLimit, "2500.00"},
      {"kProtectedAssetsLimit", kProtectedAssetsLimit, "10000.00"},
      {"kSportsmenPlanLimit", kSportsmenPlanLimit, "24250.00"},
      {"kPersonalMinimum.state", kPersonalMinimum.state, "5550.00"},
      {"kPersonalMinimum.balears", kPersonalMinimum.balears, "6105.00"},
      {"kOver65Minimum.state", kOver65Minimum.state, "1150.00"},
      {"kOver65Minimum.balears", kOver65Minimum.balears, "1265.00"},
      {"kOver75Minimum.state", kOver75Minimum.state, "1400.00"},
      {"kOver75Minimum.balears", kOver75Minimum.balears, "1540.00"},
      {"kDisabilityMinimum.state", kDisabilityMinimum.state, "3000.00"},
      {"kDisabilityMinimum.balears", kDisabilityMinimum.balears, "3300.00"},
      {"kGraveDisabilityMinimum.state", kGraveDisabilityMinimum.state, "9000.00"},
      {"kGraveDisabilityMinimum.balears", kGraveDisabilityMinimum.balears, "9900.00"},
      {"kAssistanceMinimum.state", kAssistanceMinimum.state, "3000.00"},
      {"kAssistanceMinimum.balears", kAssistanceMinimum.balears, "3300.00"},
      {"kDescendantMinimums[0]", kDescendantMinimums[0], "2400.00"},
      {"kDescendantMinimums[1]", kDescendantMinimums[1], "2700.00"},
      {"kDescendantMinimums[2]", kDescendantMinimums[2], "4000.00"},
      {"kDescendantMinimums[3]", kDescendantMinimums[3], "4500.00"},
      {"kThirdDescendantRegional", kThirdDescendantRegional, "4400.00"},
      {"kFourthDescendantRegional", kFourthDescendantRegional, "4950.00"},
      {"kUnderThreeMinimum", kUnderThreeMinimum, "2800.00"},
      {"kDeceasedDescendantMinimum", kDeceasedDescendantMinimum, "2400.00"},
      {"kDescendantIncomeLimit", kDescendantIncomeLimit, "8000.00"},
      {"kSharedCustodyBase", kSharedCustodyBase, "1800.00"},
      {"kAscendantMinimum", kAscendantMinimum, "1150.00"},
      {"kAscendantOver75Minimum", kAscendantOver75Minimum, "1400.00"},
      {"kJointReductionCouple", kJointReductionCouple, "3400.00"},
      {"kJointReductionSingleParent", kJointReductionSingleParent, "2150.00"},
      {"kChildAnnuityMinimum", kChildAnnuityMinimum, "1980.00"},
      {"kFilingWorkOnePayer", kFilingWorkOnePayer, "22000.00"},
      {"kFilingWorkSeveralPayers", kFilingWorkSeveralPayers, "12000.00"},
      {"kFilingOtherPayers", kFilingOtherPayers, "1500.00"},
      {"kFilingWithheldCapital", kFilingWithheldCapital, "1000.00"},
      {"kFilingOtherCapital", kFilingOtherCapital, "1600.00"},
      {"kFilingSmallIncome", kFilingSmallIncome, "1000.00"},
      {"kFilingSmallLosses", kFilingSmallLosses, "500.00"},
      {"kDeductionBaseShare", kDeductionBaseShare, "0.10"},
      {"kFirstDonationBaseShare", kFirstDonationBaseShare, "0.15"},
      {"kDonationTranche", kDonationTranche, "150.00"},
      {"kFirstDonationTrancheRate", kFirstDonationTrancheRate, "55.0"},
      {"kFirstDonationRate", kFirstDonationRate, "32.5"},
      {"kFirstDonationRepeatedRate", kFirstDonationRepeatedRate, "37.5"},
      {"kSecondDonationTrancheRate", kSecondDonationTrancheRate, "50.0"},
      {"kSecondDonationRate", kSecondDonationRate, "27.5"},
      {"kSecondDonationRepeatedRate", kSecondDonationRepeatedRate, "32.5"},
      {"kFirstDonationTrancheQuota", kFirstDonationTrancheQuota, "82.50"},
      {"kSecondDonationTrancheQuota", kSecondDonationTrancheQuota, "75.00"},
      {"kPartyBaseCap", kPartyBaseCap, "600.00"},
      {"kPartyRate", kPartyRate, "0.20"},
      {"kPartyDeductionCap", kPartyDeductionCap, "120.00"},
      {"kOd9Rate", kOd9Rate, "0.15"},
      {"kOd10Rate", kOd10Rate, "0.10"},
      {"kOd1Cap", kOd1Cap, "12080.00"},
      {"kOd1Rate", kOd1Rate, "0.20"},
      {"kDwellingSharedCap", kDwellingSharedCap, "9040.00"},
      {"kDwellingRate", kDwellingRate, "0.15"},
      {"kNewCompanyCap", kNewCompanyCap, "50000.00"},
      {"kNewCompanyRate", kNewCompanyRate, "0.20"},
      {"kRentPhaseOut.ceiling", kRentPhaseOut.ceiling, "9040.00"},
      {"kRentPhaseOut.from", kRentPhaseOut.from, "17707.20"},
      {"kRentPhaseOut.slope", kRentPhaseOut.slope, "1.4125"},
      {"kRentPhaseOut.to", kRentPhaseOut.to, "24107.20"},
      {"kRentPhaseOut.rate", kRentPhaseOut.rate, "0.1005"},
      {"kOd7PhaseOut.ceiling", kOd7PhaseOut.ceiling, "4000.00"},
      {"kOd7PhaseOut.from", kOd7PhaseOut.from, "33007.20"},
      {"kOd7PhaseOut.slope", kOd7PhaseOut.slope, "0.200"},
      {"kOd7PhaseOut.to", kOd7PhaseOut.to, "53007.20"},
      {"kOd7PhaseOut.rate", kOd7PhaseOut.rate, "0.1000"},
      {"kOd8PhaseOut.ceiling", kOd8PhaseOut.ceiling, "6750.00"},
      {"kOd8PhaseOut.from", kOd8PhaseOut.from, "53007.20"},
      {"kOd8PhaseOut.slope", kOd8PhaseOut.slope, "0.375"},
      {"kOd8PhaseOut.to", kOd8PhaseOut.to, "71007.20"},
      {"kOd8PhaseOut.rate", kOd8PhaseOut.rate, "0.2000"},
      {"kDc15Share", kDc15Share, "0.8"},
      {"kIncentiveShare", kIncentiveShare, "0.25"},
      {"kIncentiveRaisedShare", kIncentiveRaisedShare, "0.50"},
      {"kIncentiveRaiseTrigger", kIncentiveRaiseTrigger, "0.10"},
      {"kM5Share", kM5Share, "0.60"},
      {"kM5LastShare", kM5LastShare, "0.50"},
      {"kFirstInstalmentShare", kFirstInstalmentShare, "0.60"},
      {"kWealthFilingThreshold", kWealthFilingThreshold, "2000000"},
      {"kWealthGeneralExemption", kWealthGeneralExemption, "700000"},
      {"kDwellingExemption", kDwellingExemption, "300000.00"},
      {"kMinimumCatalonia", kMinimumCatalonia, "500000"},
      {"kMinimumExtremadura", kMinimumExtremadura, "700000"},
      {"kMinimumExtremaduraDisabled", kMinimumExtremaduraDisabled, "800000"},
      {"kMinimumNonResident", kMinimumNonResident, "700000"},
      {"kWealthLimitPercent", kWealthLimitPercent, "60"},
      {"kWealthMostReduction", kWealthMostReduction, "0.80"},
      {"kCeutaMelillaBonus", kCeutaMelillaBonus, "0.75"},
      {"kValencianBonus", kValencianBonus, "0.9999"},
      {"kCatalanBonus", kCatalanBonus, "0.99"},
  };
  // The rows are read in order by EachFigureIsPinnedWithItsDecimals. The order has no other
  // meaning.
  return figures;
}

// Equal value alone would let 0.5 pass for "0.50". The separate scale check catches a figure
// written with the wrong decimals, which would carry into every result worked from it.
TEST(TaxParameters, EachFigureIsPinnedWithItsDecimals) {
  for (const PinnedFigure& p : pinned_figures()) {
    const std::optional<Decimal> written = Decimal::parse(p.written);
    // ASSERT ends this test at the first row whose text fails to parse. The dereference of written
    // below would otherwise read an empty optional.
    ASSERT_TRUE(written.has_value()) << p.name;
    // Value first, with the row's name attached, so a wrong amount and a wrong scale are reported
    // as separate failures.
    EXPECT_EQ(p.value, *written) << p.name;
    // Decimal::scale() is compared on its own. This is the line that holds a figure to the
    // decimals it is written with.
    EXPECT_EQ(p.value.scale(), written->scale()) << p.name;
  }
}

// Some figures are stored as written but can also be worked out from other figures. This test
// recomputes them so that changing one figure without its partner fails here.
TEST(TaxParameters, FiguresThatFollowFromOthersAgreeWithThem) {
  using namespace app::tax_year;
  // Worked: 150.00 × 55.0 / 100 = 82.5, rounded to two decimals gives 82.50, the pinned
  // first-tranche quota. Rounding to 2 keeps the result on the quota's own scale.
  EXPECT_EQ(kFirstDonationTrancheQuota, (kDonationTranche * kFirstDonationTrancheRate / 100).round(2));
  // Worked: 150.00 × 50.0 / 100 = 75.0, rounded to 75.00, the pinned second-tranche quota.
  EXPECT_EQ(kSecondDonationTrancheQuota, (kDonationTranche * kSecondDonationTrancheRate / 100).round(2));
  // Worked: 600.00 × 0.20 = 120.00, rounded to two decimals, matching the pinned
  // kPartyDeductionCap.
  EXPECT_EQ(kPartyDeductionCap, (kPartyBaseCap * kPartyRate).round(2));
  // The reduction for work income reaches 0 where it ends.
  EXPECT_EQ(kWorkReduction - (kWorkReductionEnd - kWorkReductionFull) * kWorkReductionSlope, Decimal(0));
}

// The year counts of the abatements are integers with no decimals to pin. They are checked here
// rather than in pinned_figures, whose rows hold Decimal references.
TEST(TaxParameters, GainsHeldBefore1995AreWhollyReducedAfterTheirYears) {
  using namespace app::tax_year;
  // 8 years for real estate, matched with its 11.11 rate pinned above.
  EXPECT_EQ(kAbatementRealEstate.most_years, 8);
  // 3 years for listed shares, matched with their 25.00 rate.
  EXPECT_EQ(kAbatementListedShares.most_years, 3);
  // 6 years for the remaining gains, matched with their 14.28 rate.
  EXPECT_EQ(kAbatementOther.most_years, 6);
}

// The period runs over kYear. period_start_eve is the day before the period begins, and period_end
// is its last day.
TEST(TaxParameters, ThePeriodIsTheYear) {
  using namespace app::tax_year;
  // kYear is pinned to the same year as every figure above. Moving it alone would leave the
  // figures belonging to another year.
  EXPECT_EQ(kYear, 2015);
  // The eve of the period is 31 December of the previous year, one day before 1 January 2015.
  EXPECT_EQ(period_start_eve(), xb::Date::from_ymd(2014, 12, 31));
  // The period closes on 31 December of kYear itself, so both ends are checked against whole
  // calendar dates.
  EXPECT_EQ(period_end(), xb::Date::from_ymd(2015, 12, 31));
}

}  // namespace
