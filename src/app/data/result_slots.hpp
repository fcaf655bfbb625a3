// The slots of the calculation's result arrays by name: `A_LIQUI` (the income
// tax, 220 amounts), `A_LIQUIPAT` (the wealth tax, one total per asset class)
// and the section flags `A_APARTADO`. Each name keeps the slot's number, which
// is what the stored results, the display pages and the form files are laid
// out on, so a name never moves a value.
//
// "X Vn" below is the amount field VALORn of the items of section X, summed
// over the items of the persons calculated (each share rounded to cents).
// A slot that changes meaning along the calculation has one name per meaning,
// both given here side by side (work dues [6] become the net work income).
//
// Slots the calculation never fills read as 0: 8, 9, 19, 46, 57, 66, 70, 71,
// 86, 89, 121, 127 to 132, 141, 142, 144, 152, 154, 162, 172, 173, 181, 191,
// 193 to 196 and 200; nothing reads 69 and 175. The ones the code reads or
// clears have names below.
//
// For another year: a slot that the new form adds gets a name here with the
// next free number; the numbers of existing names never change, since saved
// comparisons and the statistics store these arrays as they are.
#pragma once

namespace app::slot {

// ---- Work income (section A) ----
constexpr int kWorkMonetaryPay = 1;              // A V4: monetary pay
constexpr int kWorkPayInKind = 2;                // A V5: pay in kind
constexpr int kWorkEmployerPlanContributions = 3;  // A V6: employer's contributions to pension plans
constexpr int kWorkIrregularReduction = 4;       // A V9: reduction of irregular work income (subtracted)
constexpr int kWorkProtectedAssets = 166;        // A V17: contributions to a disabled person's protected assets
constexpr int kWorkDependencyInsurance = 167;    // A V18: employer's dependency insurance contributions
constexpr int kWorkExpenses = 5;                 // A (V10 + V11), then with the capped [6] and [7]
constexpr int kWorkProfessionalDues = 6;         // A V12 within its cap, while the items are added...
constexpr int kNetWorkIncome = 6;                // ...then the net work income, after the expense increments
constexpr int kWorkLegalDefence = 7;             // A V13 within its cap, while the items are added...
constexpr int kWorkIncomeReduction = 7;          // ...then the work-income reduction of the full liquidation
constexpr int kOtherWorkExpenses = 153;          // the other expenses, within the net work income
constexpr int kMobilityIncrement = 156;          // the mobility increment of the work expenses
constexpr int kAlternativeMobility = 157;        // the alternative mobility increment (the reduction's amount)
constexpr int kDisabledWorkerIncrement = 47;     // the disabled worker's increment of the work expenses

// ---- Capital income: movable (C1, C2) and real estate (B) ----
constexpr int kCapitalC1Gross = 10;              // C1: gross income of deposits and holdings
constexpr int kCapitalC1Net = 11;                // C1: net income (savings base)
constexpr int kCapitalC2Gross = 12;              // C2: gross income of other capital
constexpr int kCapitalC2Net = 13;                // C2: net income (general base)
constexpr int kRealEstateImputed = 101;          // B V1: imputed income of properties not let
constexpr int kRealEstateRentalIncome = 102;     // B V9: rental income
constexpr int kRealEstateNet = 103;              // B V19: net rental income, reduced
constexpr int kRealEstateImputedCount = 104;     // B: the items with V2 > 0 (0.50 for a common one)
constexpr int kIncomeWithoutWithholding = 123;   // C1 V11 of items without V4, with F2 (V6 + V17)

// ---- Business income (sections D1 to D6) ----
constexpr int kDirectEstimationReceipts = 14;    // D1 and D2: V1 + V2 + V3 + V31
constexpr int kDirectEstimationNet = 15;         // D1 and D2: V30, the net income
constexpr int kModulesNet = 20;                  // D4 V30: the net income by modules
constexpr int kFarmModulesReceipts = 21;         // D5 V1 to V15: farming income by modules
constexpr int kFarmModulesNet = 22;              // D5 V30
constexpr int kAttributedV5 = 16;                // D6 V5 (entities under attribution of income)
constexpr int kAttributedV11 = 17;               // D6 V11
constexpr int kAttributedV15 = 18;               // D6 V15
constexpr int kAttributedSavingsV6 = 161;        // D6 V6, savings base
constexpr int kAttributedSavingsV7 = 183;        // D6 V7, savings base

// ---- Imputations (sections E2 to E5) ----
constexpr int kFiscalTransparency = 23;          // E2 V1: international fiscal transparency
constexpr int kEconomicInterestGroups = 120;     // E3 V3: groupings of economic interest
constexpr int kImageRights = 111;                // E4 V1: assignment of image rights
constexpr int kImageRightsWithholding = 113;     // E4 V3, a withholding
constexpr int kTaxHavenFunds = 114;              // E5 V3: collective investment in tax havens

// ---- Family annuities and reductions (sections J2, J3) ----
constexpr int kChildAnnuities = 24;              // J3 V1; in the full liquidation the stored annuities
constexpr int kJ2Contributions = 32;             // J2 (V1 + V2)

// ---- Gains and losses (sections D6, F2 to F4) ----
constexpr int kGeneralGainsF2 = 91;              // F2 (V24 + V19 + V23)
constexpr int kGeneralGainsF4 = 92;              // F4 V7
constexpr int kGeneralGainsOther = 182;          // D6 V16 and F2 (V6 + V7 + V8 + V17)
constexpr int kGeneralLosses = 94;               // D6 V17, F2 V9, F4 V6
constexpr int kSavingsGains = 93;                // D6 V29, F3 V15, F4 V2
constexpr int kSavingsLosses = 95;               // D6 V30, F3 V5, F4 V3
constexpr int kGainsAssetKey8 = 125;             // F3 V6 of items of asset key "8"
constexpr int kGainsAssetKey0 = 163;             // F3 V15 of items of asset key "0"
constexpr int kLossesAssetKey0 = 164;            // F3 V5 of items of asset key "0"

// ---- Pending amounts of earlier years (F4 V11 to V17), reduced as compensated ----
constexpr int kPendingGeneralLosses = 145;       // F4 V15
constexpr int kPendingGeneralLosses2 = 146;      // F4 V16
constexpr int kPendingSavingsLosses = 147;       // F4 V11
constexpr int kPendingSavingsLosses2 = 185;      // F4 V12
constexpr int kPendingSavingsIncome = 174;       // F4 V13
constexpr int kPendingSavingsIncome2 = 186;      // F4 V14
constexpr int kPendingNegativeBases = 150;       // F4 V17, negative general bases of earlier years
// Copies of the pending amounts before any compensation (the first
// calculation only; the full liquidation clears them).
constexpr int kPendingSavingsLossesBefore = 203;   // of [147]
constexpr int kPendingSavingsLosses2Before = 204;  // of [185]
constexpr int kPendingSavingsIncomeBefore = 205;   // of [174]
constexpr int kPendingSavingsIncome2Before = 206;  // of [186]
constexpr int kPendingGeneralLossesBefore = 207;   // of [145]
constexpr int kPendingGeneralLosses2Before = 208;  // of [146]
constexpr int kPendingNegativeBasesBefore = 209;   // of [150]

// ---- Balances and bases ----
constexpr int kGeneralIncomeBalance = 25;        // the general income balance
constexpr int kGeneralGainsBalance = 27;         // [91] + [92] + [182] - [94], not below 0 at the end
constexpr int kGeneralTaxableBase = 28;
constexpr int kSavingsGainsBalance = 35;         // [93] - [95], not below 0
constexpr int kSavingsTaxableBase = 37;          // in the full liquidation the stored savings base
// The compensations inside the savings base.
constexpr int kSavingsIncomeLossesOffGains = 184;      // a negative income balance against the gains
constexpr int kPendingSavingsLosses2OffGains = 187;    // [185] against the gains balance
constexpr int kPendingSavingsIncome2OffIncome = 188;   // [186] against the income balance
constexpr int kPendingSavingsIncome2OffGains = 189;    // [186] against the gains balance
constexpr int kPendingSavingsLosses2OffIncome = 190;   // [185] against the income balance
constexpr int kSavingsGainsLossesOffIncome = 192;      // a negative gains balance against the income
// The compensations inside the general base.
constexpr int kPendingLossesOffGains = 197;            // earlier years' losses against the gains
constexpr int kPendingLossesOffIncome = 198;           // earlier years' losses against the income
constexpr int kNegativeGainsOffIncome = 199;           // a negative gains balance against the income

// ---- Reductions of the base ----
// Plan contributions: the limited totals after the first calculation, the
// amounts applied to the general base after the full liquidation.
constexpr int kPlanReduction = 30;                 // pension plans and the like
constexpr int kSpousePlanReduction = 148;          // the spouse's plans (A_PLAN5)
constexpr int kDisabledPlanReduction = 31;         // plans for disabled persons
constexpr int kProtectedAssetsReduction = 165;     // protected assets of disabled persons (A_PLAN0, A_PLAN8)
constexpr int kSportsmenReduction = 149;           // the mutual of professional sportsmen (A_PLAN6)
constexpr int kJointReduction = 42;              // the joint-return reduction to apply
constexpr int kJointReductionApplied = 29;       // ... applied to the general base
constexpr int kJ2ReductionApplied = 169;         // the J2 reduction applied to the general base
constexpr int kJointReductionSavings = 38;       // the joint-return reduction applied to the savings base
constexpr int kJ2ReductionSavings = 170;         // the J2 reduction applied to the savings base
constexpr int kGeneralLiquidableBase = 33;
constexpr int kSavingsLiquidableBase = 39;
constexpr int kGeneralBaseOnScale = 34;          // [33] - [150], not below 0
constexpr int kExemptIncome = 105;               // DC V9: exempt income taken into the scale

// ---- Personal and family minimums, state and regional ----
constexpr int kPersonalMinimumState = 40;
constexpr int kPersonalMinimumRegional = 43;
constexpr int kDescendantsMinimumState = 41;
constexpr int kDescendantsMinimumRegional = 176;
constexpr int kAscendantsMinimumState = 44;
constexpr int kAscendantsMinimumRegional = 201;
constexpr int kDisabilityMinimumState = 45;
constexpr int kDisabilityMinimumRegional = 202;
constexpr int kGeneralMinimumState = 118;        // the minimum the general base absorbs
constexpr int kGeneralMinimumRegional = 177;
constexpr int kSavingsMinimumState = 119;        // the minimum the savings base absorbs
constexpr int kSavingsMinimumRegional = 178;

// ---- Quotas of the scales ----
constexpr int kAnnuitiesQuotaState = 51;         // the part of the base equal to the child annuities
constexpr int kAnnuitiesQuotaRegional = 52;
constexpr int kGeneralQuotaState = 53;           // the rest of the general base
constexpr int kGeneralQuotaRegional = 54;
constexpr int kMinimumQuotaState = 26;           // the quota of the minimum
constexpr int kMinimumQuotaRegional = 36;
constexpr int kSavingsQuotaState = 55;
constexpr int kSavingsQuotaRegional = 56;
constexpr int kSavingsMinimumQuotaState = 179;   // the quota of the minimum the savings base absorbs
constexpr int kSavingsMinimumQuotaRegional = 180;
// The brackets of the scales, for the display: quota at the bracket's lower
// bound, the bound, the bracket's rate (a fraction).
constexpr int kStateBracketQuota = 97;           // first part of the state scale
constexpr int kStateBracketRate = 99;
constexpr int kStateBracket2Floor = 96;          // second part of the state scale
constexpr int kStateBracket2Quota = 107;
constexpr int kStateBracket2Rate = 109;
constexpr int kRegionalBracketQuota = 98;        // first part of the regional scale
constexpr int kRegionalBracketRate = 100;
constexpr int kRegionalBracket2Floor = 106;      // second part of the regional scale
constexpr int kRegionalBracket2Quota = 108;
constexpr int kRegionalBracket2Rate = 110;
constexpr int kFullQuota = 50;                   // the full quota, state and regional together

// ---- Deductions (the bases: OD Vn, DC Vn) ----
constexpr int kDwellingAdaptationDeduction = 135;  // 20 % of OD V1: dwelling adapted for a disabled person
constexpr int kDwellingFinancedDeduction = 122;    // 15 % of OD V2: dwelling bought or restored on a loan
constexpr int kDwellingPurchaseDeduction = 124;    // 15 % of OD V3: the rest of a dwelling bought or restored
constexpr int kDwellingBuildingDeduction = 59;     // 15 % of OD V4: dwelling built or extended
constexpr int kNewCompanyDeduction = 60;           // 20 % of OD V5: shares of new companies
constexpr int kRentDeduction = 48;                 // OD V6: rent of the dwelling, phasing out with the base
constexpr int kWorks2010Deduction = 65;            // OD V7: works of 14-4-2010 to 6-5-2011, phasing out
constexpr int kWorks2011Deduction = 61;            // OD V8: works of 7-5-2011 to 31-12-2012, phasing out
constexpr int kHeritageDeduction = 62;             // 15 % of OD V9: historical heritage, within 10 % of the bases
constexpr int kOtherDonationsDeduction = 115;      // 10 % of OD V10: gifts to other entities
constexpr int kPartyDeduction = 49;                // 20 % of OD V11: dues and gifts to political parties
constexpr int kPriorityDonationsDeduction = 67;    // OD V12: gifts to priority activities
constexpr int kDonationsDeduction = 68;            // OD V13: the other gifts to non-profit entities
constexpr int kCeutaMelillaDeduction = 72;         // DC V6: income earned in Ceuta and Melilla
constexpr int kAverageRateDeduction = 116;         // DC V13 at the average rate, within 80 % of DC V15
constexpr int kHalfAverageRateDeduction = 117;     // DC V14 at half the average rate
constexpr int kIncentivesApplied = 63;             // business incentives applied (balances 1 to 38)
constexpr int kM5Applied = 64;                     // business incentives applied (balances 46 to 52)
constexpr int kM4Deduction = 158;                  // M4 V2
constexpr int kRegionalDeductionsUnfilled = 89;    // never filled; read with [90]
constexpr int kRegionalDeductions = 90;            // the regional deductions (section DA)
constexpr int kSplitDeductions = 73;               // the deductions split half state, half regional

// ---- Liquid and resulting quota ----
constexpr int kLiquidQuotaState = 134;
constexpr int kLiquidQuotaRegional = 133;
constexpr int kLiquidQuota = 74;
// Deductions for double taxation; the last two are never filled.
constexpr int kDoubleTaxation = 75;                // international double taxation (DC V1 to V4)
constexpr int kTransparencyDoubleTaxation = 140;   // on international fiscal transparency (DC V24, V25)
constexpr int kImageRightsDoubleTaxation = 112;    // E4 V2: on the imputed image rights
constexpr int kDoubleTaxationUnfilled = 70;
constexpr int kDoubleTaxationUnfilled2 = 142;
// The amounts that increase the quota: deductions of earlier years lost, two
// amounts for each DC row, which goes by row: row 12 half to each quota (the
// state's half rounded to cents), row 13 wholly to the state quota, row 14
// wholly to the regional one.
constexpr int kLostDeductionsSplit1 = 76;          // DC V7: row 12, half to each quota
constexpr int kLostDeductionsSplit2 = 77;          // DC V8: row 12, half to each quota
constexpr int kLostDeductionsState1 = 136;         // DC V20: row 13, to the state quota
constexpr int kLostDeductionsState2 = 137;         // DC V21: row 13, to the state quota
constexpr int kLostDeductionsRegional1 = 138;      // DC V22: row 14, to the regional quota
constexpr int kLostDeductionsRegional2 = 139;      // DC V23: row 14, to the regional quota
constexpr int kQuotaSubtracted = 58;               // always 0 after the full liquidation
constexpr int kCapitalCompensation = 168;          // C1 V25, subtracted from [78]
constexpr int kResultingQuota = 78;                // never below 0

// ---- Withholdings and payments on account ----
constexpr int kWorkWithholdings = 79;              // A (V2 + V3)
constexpr int kCapitalWithholdings = 80;           // C1 (V1 to V7 + V18 + V20) and C2 (V1 to V5)
constexpr int kRealEstateWithholdings = 81;        // B V8
constexpr int kBusinessWithholdings = 82;          // D1, D2, D5 V27 and D4 V29
constexpr int kBusinessPayments = 83;              // D1, D2, D4, D5, D6 V28
constexpr int kGainsWithholdings = 84;             // F2 (V11 + V14) and F3 V29
constexpr int kTransparencyWithholdings = 85;      // E2 V7
constexpr int kAttributedWithholdings = 160;       // D6 V27
constexpr int kNonResidentQuotas = 151;            // DC V30: non-resident tax paid on a change of residence
constexpr int kSavingsDirectiveWithholdings = 171;  // DC V19: withheld under the EU savings directive
constexpr int kWithholdings = 87;                  // all of them; in the full liquidation the stored ones
constexpr int kQuotaLessWithholdings = 88;         // [78] - [87]

// ---- Family payments (section J4), by the item's kind: paid, owed, more ----
constexpr int kFamilyPaid1 = 155;                // kind "1": V1
constexpr int kFamilyOwed1 = 159;                // kind "1": V2
constexpr int kFamilyPaid23 = 214;               // kinds "2" and "3": V1
constexpr int kFamilyOwed23 = 215;               // kinds "2" and "3": V2
constexpr int kFamilyPaid4 = 210;                // kind "4": V1
constexpr int kFamilyOwed4 = 211;                // kind "4": V2
constexpr int kFamilyMore4 = 218;                // kind "4": V3
constexpr int kFamilyPaid5 = 212;                // kind "5": V1
constexpr int kFamilyOwed5 = 213;                // kind "5": V2
constexpr int kFamilyMore5 = 219;                // kind "5": V3
constexpr int kFamilyPaid6 = 216;                // kind "6": V1
constexpr int kFamilyOwed6 = 217;                // kind "6": V2

// ---- The result ----
constexpr int kResult = 220;                       // the result of the return, before [143]
constexpr int kPreviousResult = 143;               // DC V26: what the return a complementary one completes gave
constexpr int kExemptPensionsMark = 126;           // 1 when a DA item has "+" at text position 23

// ---- Slots no step fills ----
// Cleared by the full liquidation, some as ends of the ranges it clears.
constexpr int kUnfilled121 = 121;
constexpr int kUnfilled144 = 144;
constexpr int kUnfilled172 = 172;
constexpr int kUnfilled173 = 173;
constexpr int kUnfilled181 = 181;
constexpr int kUnfilled193 = 193;
// Shown as 0 by the year-on-year statistics on lines of their own (the
// real-estate income is in [103] and [101]).
constexpr int kStatisticsRealEstateIncome = 8;     // the line "real-estate capital income"
constexpr int kStatisticsRealEstateImputed = 9;    // the line "imputed real-estate income"

constexpr int kCount = 220;                        // the slots of `A_LIQUI`, 1 to 220

}  // namespace app::slot

namespace app::wealth_slot {

// `A_LIQUIPAT` and `A_CLAVE`: one slot per wealth class, in the order of the
// stored class codes (the official code of the form-714 in brackets).
constexpr int kUrbanRealEstate = 1;              // "A " (01)
constexpr int kRusticRealEstate = 2;             // "B " (02)
constexpr int kBusinessAssets = 3;               // "C1" (A)
constexpr int kBusinessRealEstate = 4;           // "C2" (B)
constexpr int kExemptBusinessAssets = 5;         // "C3" (04)
constexpr int kAccounts = 6;                     // "D " (05)
constexpr int kListedDebt = 7;                   // "E1" (06)
constexpr int kUnlistedDebt = 8;                 // "E2" (07)
constexpr int kListedFunds = 9;                  // "F1" (08)
constexpr int kListedHoldings = 10;              // "F2" (09)
constexpr int kUnlistedFunds = 11;               // "F3" (10)
constexpr int kUnlistedHoldings = 12;            // "F4" (11)
constexpr int kExemptUnlistedHoldings = 13;      // "F5" (13)
constexpr int kLifeInsurance = 14;               // "G " (14)
constexpr int kAnnuities = 15;                   // "H " (15)
constexpr int kJewelleryAndVehicles = 16;        // "I " (16)
constexpr int kArt = 17;                         // "J " (17)
constexpr int kRightsOfUse = 18;                 // "K " (18)
constexpr int kConcessions = 19;                 // "L " (19)
constexpr int kIntellectualProperty = 20;        // "M " (20)
constexpr int kOptions = 21;                     // "N " (21)
constexpr int kOtherAssets = 22;                 // "O " (22)
constexpr int kDebts = 23;                       // "DE" (24)
constexpr int kExemptListedHoldings = 24;        // "F6" (12)

constexpr int kCount = 24;

}  // namespace app::wealth_slot

namespace app::section_flag {

// `A_APARTADO`: 1 when the condition holds for one of the persons calculated.
constexpr int kWork = 1;                         // section A has items
constexpr int kRealEstateV5 = 2;                 // a B item has V5 > 0
constexpr int kCapitalC1 = 3;
constexpr int kBusinessD1 = 4;
constexpr int kBusinessD2 = 5;
constexpr int kBusinessD4 = 7;
constexpr int kBusinessD5 = 8;
constexpr int kBusinessD6 = 9;
constexpr int kCapitalC2 = 13;
constexpr int kImputationE2 = 14;
constexpr int kImputationE3 = 15;
constexpr int kImputationE4 = 16;
constexpr int kImputationE5 = 17;
constexpr int kGainsF2 = 19;
constexpr int kFamilyPayments = 20;              // section J4, for the section menu's mark
constexpr int kGainsF3Other = 21;                // an F3 item of an asset key neither "0" nor "8"
constexpr int kGainsF5 = 22;
constexpr int kGainsF4V2V3 = 23;                 // an F4 item has V2 + V3 > 0
constexpr int kGainsF4V7 = 24;                   // an F4 item has V7 > 0
constexpr int kGainsF3Key0 = 25;                 // an F3 item of asset key "0"
constexpr int kGainsF5Page = 26;                 // F5 has items
constexpr int kPlanContributions = 27;           // A (V6 + V18) or the J1 sums > 0
constexpr int kReductionJ2 = 28;
constexpr int kAnnuitiesJ3 = 29;
constexpr int kIncentivesM4 = 30;                // M4 V2 or V3 to V40 not 0
constexpr int kIncentivesM5 = 31;
constexpr int kOtherDeductions = 32;             // OD V1 to V13 not 0
constexpr int kComplementaryData = 33;           // DC has items
constexpr int kRegionalDeductions = 34;          // DA has items
constexpr int kRealEstate = 35;                  // B has items
constexpr int kGainsF3Key8 = 36;                 // an F3 item of asset key "8"
constexpr int kGainsF4Pending = 38;              // an F4 item has V11 to V17 > 0

constexpr int kUnset37 = 37;                     // never set; the section menu's mark of F4 sums it

}  // namespace app::section_flag
