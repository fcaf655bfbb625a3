// Record 15 of the form-100 file (page 14 of the form): the state and regional
// quotas of the general and savings bases, the average rates, the deductions
// split between the state and the regional part, the liquid quotas and the
// amounts that lead to the resulting quota. Every field is a result of the
// calculation (A_LIQUI, MTIPMEDA, MTIPMEDB); the page has no items and no
// sheets.
//
// A deduction split sums its slots first and splits the sum: the state half is
// the sum × 0.50 rounded to cents, the regional rest the sum less that half, so
// an odd cent goes to the state. The rates are percentages with two decimals,
// written as hundredths in four digits (18.50 % as 1850).
#include <array>

#include "app/data/result_slots.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

struct Page14 : SheetCtx {
  using SheetCtx::SheetCtx;
};

using F = CellsOf<Page14>;

// The sum of the A_LIQUI slots N.
template <int... N>
Decimal slots(Page14& c) {
  return (Decimal(0) + ... + c.L(N));
}
// The state half and the regional rest of the sum of the slots N.
template <int... N>
Decimal state(Page14& c) {
  return state_half(slots<N...>(c));
}
template <int... N>
Decimal regional(Page14& c) {
  return regional_half(slots<N...>(c));
}

// A rate in percent as hundredths.
Decimal hundredths(const Decimal& rate) { return rate * 100; }

// The savings average rate: the savings quota less the quota of its minimum in
// percent of the savings liquidable base (A_LIQUI[39]), rounded to 2 decimals;
// 0 without a positive base.
Decimal savings_rate(const Page14& c, int quota, int minimum) {
  if (!(c.L(slot::kSavingsLiquidableBase) > 0)) return Decimal(0);
  return ((c.L(quota) - c.L(minimum)) * 100 / c.L(slot::kSavingsLiquidableBase)).round(2);
}

// The integral quotas of the general base less the quotas of the minimum, and
// the savings quotas less the quotas of the minimum the savings base absorbs.
Decimal general_left_state(Page14& c) {
  return c.L(slot::kAnnuitiesQuotaState) + c.L(slot::kGeneralQuotaState) - c.L(slot::kMinimumQuotaState);
}
Decimal general_left_regional(Page14& c) {
  return c.L(slot::kAnnuitiesQuotaRegional) + c.L(slot::kGeneralQuotaRegional) - c.L(slot::kMinimumQuotaRegional);
}
Decimal savings_left_state(Page14& c) { return c.L(slot::kSavingsQuotaState) - c.L(slot::kSavingsMinimumQuotaState); }
Decimal savings_left_regional(Page14& c) {
  return c.L(slot::kSavingsQuotaRegional) - c.L(slot::kSavingsMinimumQuotaRegional);
}
Decimal savings_rate_state(Page14& c) {
  return hundredths(savings_rate(c, slot::kSavingsQuotaState, slot::kSavingsMinimumQuotaState));
}
Decimal savings_rate_regional(Page14& c) {
  return hundredths(savings_rate(c, slot::kSavingsQuotaRegional, slot::kSavingsMinimumQuotaRegional));
}

// The deduction groups split in halves: the habitual dwelling (on "OD" values 1
// to 4), the donations (on "OD" values 10 to 13) and the business incentives.
Decimal dwelling_deductions(Page14& c) {
  return slots<slot::kDwellingFinancedDeduction, slot::kDwellingPurchaseDeduction, slot::kDwellingBuildingDeduction,
               slot::kDwellingAdaptationDeduction>(c);
}
Decimal donation_deductions(Page14& c) {
  return slots<slot::kPriorityDonationsDeduction, slot::kDonationsDeduction, slot::kOtherDonationsDeduction,
               slot::kPartyDeduction>(c);
}
Decimal incentive_deductions(Page14& c) {
  return slots<slot::kIncentivesApplied, slot::kM5Applied, slot::kM4Deduction>(c);
}

// The liquid quotas with the amounts that increase them (DC values 20 and 21 to
// the state, 22 and 23 to the region, 7 and 8 split in halves): the state part,
// the regional part and both.
Decimal state_increased(Page14& c) {
  return slots<slot::kLiquidQuotaState, slot::kLostDeductionsState1, slot::kLostDeductionsState2>(c) +
         state<slot::kLostDeductionsSplit1>(c) + state<slot::kLostDeductionsSplit2>(c);
}
Decimal regional_increased(Page14& c) {
  return slots<slot::kLiquidQuotaRegional, slot::kLostDeductionsRegional1, slot::kLostDeductionsRegional2>(c) +
         regional<slot::kLostDeductionsSplit1>(c) + regional<slot::kLostDeductionsSplit2>(c);
}
Decimal both_increased(Page14& c) {
  return slots<slot::kLiquidQuotaState, slot::kLiquidQuotaRegional, slot::kLostDeductionsState1,
               slot::kLostDeductionsState2, slot::kLostDeductionsSplit1, slot::kLostDeductionsSplit2,
               slot::kLostDeductionsRegional1, slot::kLostDeductionsRegional2>(c);
}

constexpr std::array kT10015{
    // General base: integral quotas, quotas of the minimums, what is left.
    F::amount(10, slots<slot::kAnnuitiesQuotaState, slot::kGeneralQuotaState>),
    F::amount(23, slots<slot::kAnnuitiesQuotaRegional, slot::kGeneralQuotaRegional>),
    F::amount(36, slots<slot::kMinimumQuotaState>),
    F::amount(49, slots<slot::kMinimumQuotaRegional>),
    F::amount(62, general_left_state),
    F::amount(75, general_left_regional),
    F::number(88, 4, [](Page14& c) { return hundredths(c.d.s.MTIPMEDA); }),
    F::number(92, 4, [](Page14& c) { return hundredths(c.d.s.MTIPMEDB); }),
    // Savings base.
    F::amount(96, slots<slot::kSavingsQuotaState>),
    F::amount(109, slots<slot::kSavingsQuotaRegional>),
    F::amount(122, slots<slot::kSavingsMinimumQuotaState>),
    F::amount(135, slots<slot::kSavingsMinimumQuotaRegional>),
    F::amount(148, savings_left_state),
    F::amount(161, savings_left_regional),
    F::number(174, 4, savings_rate_state),
    F::number(178, 4, savings_rate_regional),
    F::amount(182, [](Page14& c) { return state_full_quota(c.d); }),
    F::amount(195, [](Page14& c) { return regional_full_quota(c.d); }),
    // Deductions.
    F::amount(208, [](Page14& c) { return state_half(dwelling_deductions(c)); }),
    F::amount(221, [](Page14& c) { return regional_half(dwelling_deductions(c)); }),
    F::amount(234, slots<slot::kNewCompanyDeduction>),
    F::amount(247, state<slot::kHeritageDeduction>),
    F::amount(260, regional<slot::kHeritageDeduction>),
    F::amount(273, [](Page14& c) { return state_half(donation_deductions(c)); }),
    F::amount(286, [](Page14& c) { return regional_half(donation_deductions(c)); }),
    F::amount(299, [](Page14& c) { return state_half(incentive_deductions(c)); }),
    F::amount(312, [](Page14& c) { return regional_half(incentive_deductions(c)); }),
    F::amount(325, state<slot::kAverageRateDeduction>),
    F::amount(338, regional<slot::kAverageRateDeduction>),
    F::amount(351, state<slot::kHalfAverageRateDeduction>),
    F::amount(364, regional<slot::kHalfAverageRateDeduction>),
    F::amount(377, state<slot::kCeutaMelillaDeduction>),
    F::amount(390, regional<slot::kCeutaMelillaDeduction>),
    F::amount(403, state<slot::kRentDeduction>),
    F::amount(416, regional<slot::kRentDeduction>),
    F::amount(429, slots<slot::kWorks2010Deduction>),
    F::amount(442, slots<slot::kWorks2011Deduction>),
    F::amount(455, slots<slot::kRegionalDeductionsUnfilled, slot::kRegionalDeductions>),
    // Liquid quotas and their increments.
    F::amount(468, slots<slot::kLiquidQuotaState>),
    F::amount(481, slots<slot::kLiquidQuotaRegional>),
    F::amount(494, slots<slot::kLostDeductionsState1>),
    F::amount(507, slots<slot::kLostDeductionsState2>),
    F::amount(520, state<slot::kLostDeductionsSplit1>),
    F::amount(533, state<slot::kLostDeductionsSplit2>),
    F::amount(546, regional<slot::kLostDeductionsSplit1>),
    F::amount(559, regional<slot::kLostDeductionsSplit2>),
    F::amount(572, slots<slot::kLostDeductionsRegional1>),
    F::amount(585, slots<slot::kLostDeductionsRegional2>),
    F::amount(598, state_increased),
    F::amount(611, regional_increased),
    F::amount(624, both_increased),
    // Towards the resulting quota.
    F::amount(637, slots<slot::kDoubleTaxation>),
    F::amount(650, slots<slot::kTransparencyDoubleTaxation>),
    F::amount(663, slots<slot::kImageRightsDoubleTaxation>),
    F::amount(676, slots<slot::kCapitalCompensation>),
    F::amount(689, slots<slot::kResultingQuota>),
};
static_assert(tiles(kT10015, 10, 701));

}  // namespace

void IMPRRO14(Declaration& d, RecordOut& out) {
  d.MPAGCOMP = 1;  // no sheets
  Page14 c{d};
  write_cells(kT10015, c, out);
}

}  // namespace app::efile
