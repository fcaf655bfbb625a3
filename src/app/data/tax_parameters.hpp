// The figures of the 2015 tax year: every limit, cap, rate and amount of the
// income-tax return (form 100) and the wealth-tax return (form 714) that the
// calculation, the entry screens, the display and the form files apply, each
// concept once, under its own name, with where it comes from. Two concepts
// that happen to have the same figure keep two names (the provisions cap of
// section D is not the other work expenses, though both are 2,000.00): next
// year one of them may change alone.
//
// The scales (state, regional, savings, wealth) are tables of their own in
// calc/scales.hpp. Texts shown on screens that quote a figure (hints such as
// "Máximo 12.080,00") are texts and stay where they are.
//
// Sources: "LIRPF" is Ley 35/2006 del Impuesto sobre la Renta de las Personas
// Físicas and "LIP" Ley 19/1991 del Impuesto sobre el Patrimonio, both as they
// stood for 2015; "instructions" is the 2015 form's instructions (for the
// figures whose rule is in a regional law, a transitional rule or the forms).
//
// Each figure is written as the code has always held it (amounts with cents,
// rates either as a fraction, 0.15, or in percent, 32.5, as its users apply
// it), so that every result keeps its value and its decimals. Only this file
// lives in the low layer so that every layer above reads it; it is headers
// only.
//
// For another year: change the figures here (and the scales), then the test
// tests/app/data/tax_parameters_test.cpp that pins them.
#pragma once

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::tax_year {

using namespace xb::literals;
using xb::Decimal;

// ---- The period -------------------------------------------------------------------------------
constexpr int kYear = 2015;
// The day before the tax period (the period starts the day after).
inline xb::Date period_start_eve() { return xb::Date::from_ymd(kYear - 1, 12, 31); }
// The last day of the tax period.
inline xb::Date period_end() { return xb::Date::from_ymd(kYear, 12, 31); }

// ---- The couple's common items ----------------------------------------------------------------
// Items held in common by the spouses (person 0): the share of each spouse (LIRPF art. 11, LIP
// art. 7).
constexpr Decimal kCommonItemShare = "0.50"_dec;

// ---- Work income ------------------------------------------------------------------------------
// LIRPF art. 19.2: the deductible expenses within their limits.
constexpr Decimal kProfessionalDuesCap = "500.00"_dec;  // dues to professional bodies (RIRPF art. 10)
constexpr Decimal kLegalDefenceCap = "300.00"_dec;      // legal defence against the employer, 19.2 e)
constexpr Decimal kOtherWorkExpenses = "2000.00"_dec;   // the other expenses, 19.2 f)
constexpr Decimal kMobilityIncrease = "2000.00"_dec;    // moving for a new job, 19.2 f)
constexpr Decimal kDisabledWorkerIncrease = "3500.00"_dec;          // disabled worker, 19.2 f)
constexpr Decimal kSeverelyDisabledWorkerIncrease = "7750.00"_dec;  // 65 % or more, or needing help
// LIRPF art. 20: the reduction for work income.
constexpr Decimal kWorkReduction = "3700.00"_dec;
constexpr Decimal kWorkReductionFull = "11250.00"_dec;  // net work income up to which it is whole
constexpr Decimal kWorkReductionEnd = "14450.00"_dec;   // above it, none
constexpr Decimal kWorkReductionSlope = "1.15625"_dec;  // what it loses per euro above the first
constexpr Decimal kWorkReductionOtherIncome = "6500.00"_dec;  // other income above it: none

// ---- Irregular income and the income of the sections ------------------------------------------
// Income produced over more than two years, or irregular: 30 % off.
constexpr Decimal kCapitalIrregularReduction = "0.30"_dec;   // capital income, LIRPF art. 26.2
constexpr Decimal kBusinessIrregularReduction = "0.30"_dec;  // business income, LIRPF art. 32.1
// Simplified direct estimation: provisions and expenses hard to justify (instructions).
constexpr Decimal kProvisionPercent = 5;                // percent of the net income
constexpr Decimal kProvisionCap = "2000.00"_dec;        // for all the activities together
// Objective estimation (instructions).
constexpr Decimal kModulesGeneralReduction = "0.05"_dec;     // of the net income after the indices
constexpr Decimal kModulesExcessRate = "0.30"_dec;           // D4: the part of the yield above the excess
// The reduction indices of organic farming and of irrigation by electric power.
constexpr Decimal kOrganicFarmingIndex = "0.95"_dec;
constexpr Decimal kElectricIrrigationIndex = "0.80"_dec;
constexpr Decimal kFarmingInvestmentRate = "0.050"_dec;      // M: of the investment ...
constexpr Decimal kFarmingInvestmentReducedRate = "0.025"_dec;  // ... or this, when the item says so
// Imputed income of property (LIRPF art. 85.1): of the cadastral value.
constexpr Decimal kImputedRate = "0.02"_dec;
constexpr Decimal kImputedRevisedRate = "0.011"_dec;  // cadastral value revised
constexpr Decimal kImputedNoValueShare = "0.50"_dec;  // of the value for the transfer tax, without cadastral value
// Capital income: the withholding of 2015 (instructions).
constexpr Decimal kCapitalWithholdingRate = "0.195"_dec;
// Imputation of income of section E: of the acquisition value, unless the contrary is proved (instructions).
constexpr Decimal kPresumedYield = "0.15"_dec;

// Gains on assets held since before 1995 (LIRPF, 9th transitional provision): the
// part of the gain reduced by this percent for each year held before 1995, the
// whole part when the years are more than these.
struct Pre1995Abatement {
  Decimal rate_percent;
  int most_years;
};
constexpr Pre1995Abatement kAbatementRealEstate{"11.11"_dec, 8};
constexpr Pre1995Abatement kAbatementListedShares{"25.00"_dec, 3};
constexpr Pre1995Abatement kAbatementOther{"14.28"_dec, 6};

// ---- Bases -----------------------------------------------------------------------------------
// Losses and negative balances set against the other part of the base (instructions).
constexpr Decimal kIncomeLossShare = "0.25"_dec;   // of the income balance, for losses against it
constexpr Decimal kSavingsLossShare = "0.10"_dec;  // of a balance, for the other one's losses
// Contributions to pension plans and the like (instructions).
constexpr Decimal kPlanMemberLimit = "8000.00"_dec;
constexpr Decimal kPlanIncomeShare = "0.30"_dec;  // of the net work and business income
constexpr Decimal kEmployerDependencyLimit = "5000.00"_dec;  // the employer's dependency insurance, more
constexpr Decimal kDisabledPlanLimit = "24250.00"_dec;        // plans of a disabled person, all contributors
constexpr Decimal kDisabledFamilyPlanLimit = "10000.00"_dec;  // a relative's contributions to them
constexpr Decimal kSpousePlanLimit = "2500.00"_dec;           // contributions to the spouse's plans
constexpr Decimal kProtectedAssetsLimit = "10000.00"_dec;     // gifts to a disabled person's protected assets
constexpr Decimal kSportsmenPlanLimit = "24250.00"_dec;       // the mutual of professional sportsmen

// ---- Personal and family minimums (LIRPF arts. 57 to 61; Illes Balears: instructions) ------
// A state amount and the regional one of Illes Balears (the other communities: the state's).
struct MinimumAmount {
  Decimal state, balears;
};
constexpr MinimumAmount kPersonalMinimum{"5550.00"_dec, "6105.00"_dec};  // art. 57
constexpr MinimumAmount kOver65Minimum{"1150.00"_dec, "1265.00"_dec};
constexpr MinimumAmount kOver75Minimum{"1400.00"_dec, "1540.00"_dec};
constexpr MinimumAmount kDisabilityMinimum{"3000.00"_dec, "3300.00"_dec};         // art. 60: 33 % or more
constexpr MinimumAmount kGraveDisabilityMinimum{"9000.00"_dec, "9900.00"_dec};    // 65 % or more
constexpr MinimumAmount kAssistanceMinimum{"3000.00"_dec, "3300.00"_dec};         // help of others, or 65 % or more
// Art. 58: descendants by rank, oldest first (the fourth and further: the last).
constexpr Decimal kDescendantMinimums[] = {"2400.00"_dec, "2700.00"_dec, "4000.00"_dec, "4500.00"_dec};
// The third and the fourth descendant in Illes Balears and Madrid (instructions).
constexpr Decimal kThirdDescendantRegional = "4400.00"_dec;
constexpr Decimal kFourthDescendantRegional = "4950.00"_dec;
constexpr Decimal kUnderThreeMinimum = "2800.00"_dec;           // art. 58: a child under three
constexpr Decimal kDeceasedDescendantMinimum = "2400.00"_dec;   // art. 58: a descendant who died in the year
constexpr Decimal kDescendantIncomeLimit = "8000.00"_dec;       // art. 58: the child's income above it: none
constexpr Decimal kSharedCustodyBase = "1800.00"_dec;           // instructions
// Art. 59: an ascendant over 65 (or disabled), and over 75 besides.
constexpr Decimal kAscendantMinimum = "1150.00"_dec;
constexpr Decimal kAscendantOver75Minimum = "1400.00"_dec;
// Art. 84.2: the reduction of a joint return.
constexpr Decimal kJointReductionCouple = "3400.00"_dec;
constexpr Decimal kJointReductionSingleParent = "2150.00"_dec;
// Arts. 64 and 75: annuities for food to children through the scales apart.
constexpr Decimal kChildAnnuityMinimum = "1980.00"_dec;

// ---- The obligation to file (LIRPF art. 96) ---------------------------------------------------
constexpr Decimal kFilingWorkOnePayer = "22000.00"_dec;
constexpr Decimal kFilingWorkSeveralPayers = "12000.00"_dec;
constexpr Decimal kFilingOtherPayers = "1500.00"_dec;        // received from payers other than the main one
constexpr Decimal kFilingWithheldCapital = "1000.00"_dec;    // capital income subject to withholding, imputed income
constexpr Decimal kFilingOtherCapital = "1600.00"_dec;       // other capital income, gains and subsidies
constexpr Decimal kFilingSmallIncome = "1000.00"_dec;        // income of at most this with ...
constexpr Decimal kFilingSmallLosses = "500.00"_dec;         // ... general losses under this: never files

// ---- Deductions from the quota ----------------------------------------------------------------
// The share of the liquidable bases within which deductions go.
constexpr Decimal kDeductionBaseShare = "0.10"_dec;        // [62], the second donation group, [49], [115]
constexpr Decimal kFirstDonationBaseShare = "0.15"_dec;    // the first donation group
// Donations, rates in percent: the first tranche of a group's base, then the
// rate of the rest (raised for repeated donations). The second group: Ley
// 49/2002 art. 19; the first (priority activities): instructions.
constexpr Decimal kDonationTranche = "150.00"_dec;
constexpr Decimal kFirstDonationTrancheRate = "55.0"_dec;
constexpr Decimal kFirstDonationRate = "32.5"_dec;
constexpr Decimal kFirstDonationRepeatedRate = "37.5"_dec;
constexpr Decimal kSecondDonationTrancheRate = "50.0"_dec;
constexpr Decimal kSecondDonationRate = "27.5"_dec;
constexpr Decimal kSecondDonationRepeatedRate = "32.5"_dec;
// The first tranche's quota of each group: 150.00 at the tranche's rate.
constexpr Decimal kFirstDonationTrancheQuota = "82.50"_dec;
constexpr Decimal kSecondDonationTrancheQuota = "75.00"_dec;
// LIRPF art. 68.3: contributions to political parties, 20 % of at most 600.00.
constexpr Decimal kPartyBaseCap = "600.00"_dec;
constexpr Decimal kPartyRate = "0.20"_dec;
constexpr Decimal kPartyDeductionCap = "120.00"_dec;  // the deduction itself: 600.00 at 20 %
// The deduction rate of the other rows of section OD (instructions).
constexpr Decimal kOd9Rate = "0.15"_dec;   // OD[9], into [62]
constexpr Decimal kOd10Rate = "0.10"_dec;  // OD[10], into [115]
// Investments (instructions; OD[5], the new companies: LIRPF art. 68.1).
constexpr Decimal kOd1Cap = "12080.00"_dec;
constexpr Decimal kOd1Rate = "0.20"_dec;
constexpr Decimal kDwellingSharedCap = "9040.00"_dec;  // OD[2], OD[3], OD[4] together
constexpr Decimal kDwellingRate = "0.15"_dec;
constexpr Decimal kNewCompanyCap = "50000.00"_dec;     // OD[5]
constexpr Decimal kNewCompanyRate = "0.20"_dec;
// The deductions whose maximum base shrinks as the taxable base grows
// (instructions): the maximum base, the taxable base above which it shrinks,
// by how much per euro, the taxable base from which there is none, the rate.
// The display and the form's page 18 work the base of the works on the
// dwelling (OD[7] into [65], OD[8] into [61]) back from the deduction at the
// rate of its own kind.
struct PhaseOutFigures {
  Decimal ceiling, from, slope, to, rate;
};
constexpr PhaseOutFigures kRentPhaseOut{"9040.00"_dec, "17707.20"_dec, "1.4125"_dec, "24107.20"_dec, "0.1005"_dec};
constexpr PhaseOutFigures kOd7PhaseOut{"4000.00"_dec, "33007.20"_dec, "0.200"_dec, "53007.20"_dec, "0.1000"_dec};
constexpr PhaseOutFigures kOd8PhaseOut{"6750.00"_dec, "53007.20"_dec, "0.375"_dec, "71007.20"_dec, "0.2000"_dec};
// Complementary data: DC[15] at the average rate, this share of it the cap of [116] (instructions).
constexpr Decimal kDc15Share = "0.8"_dec;
// Business incentives: the shares of the quota left after the investments (instructions).
constexpr Decimal kIncentiveShare = "0.25"_dec;
constexpr Decimal kIncentiveRaisedShare = "0.50"_dec;   // when balance 61 is above ...
constexpr Decimal kIncentiveRaiseTrigger = "0.10"_dec;  // ... this share of that quota
constexpr Decimal kM5Share = "0.60"_dec;                // balances 46, 47, 49, 50, 51
constexpr Decimal kM5LastShare = "0.50"_dec;            // balance 52

// ---- Payment ----------------------------------------------------------------------------------
// A result to pay split in two: the share paid with the return (instructions).
constexpr Decimal kFirstInstalmentShare = "0.60"_dec;

// ---- Wealth tax -------------------------------------------------------------------------------
constexpr Decimal kWealthFilingThreshold = 2000000;        // LIP art. 37: the assets above it file
constexpr Decimal kWealthGeneralExemption = 700000;        // LIP art. 28: the state's minimum exempt
constexpr Decimal kDwellingExemption = "300000.00"_dec;    // LIP art. 4.9: the habitual dwelling
// The minimum exempt of the communities that set their own (instructions).
constexpr Decimal kMinimumCatalonia = "500000"_dec;
constexpr Decimal kMinimumExtremadura = "700000"_dec;
constexpr Decimal kMinimumExtremaduraDisabled = "800000"_dec;
constexpr Decimal kMinimumNonResident = "700000"_dec;      // the obligation by reason of the assets
// LIP art. 31: the quotas together at most this percent of the income-tax base,
// the wealth quota reduced by at most this share.
constexpr Decimal kWealthLimitPercent = 60;
constexpr Decimal kWealthMostReduction = "0.80"_dec;
constexpr Decimal kCeutaMelillaBonus = "0.75"_dec;         // LIP art. 33
// Regional bonuses of the quota (instructions).
constexpr Decimal kValencianBonus = "0.9999"_dec;
constexpr Decimal kCatalanBonus = "0.99"_dec;

}  // namespace app::tax_year
