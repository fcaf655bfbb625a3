// The income-tax display pages 14 to 16, over the templates of
// data/rentexto-vis-5.txt: page 14 the personal and family minimums, page 15 the
// full quotas, the deductions and the liquid quotas, page 16 from the resulting
// quota to the result of the return, with the check of the regional quota.
//
// They show only results of the calculation (A_LIQUI). Two-column lines carry
// the state amount at column 49 and the regional amount at column 66; a
// deduction split puts its half (rounded to cents) in the state column and the
// rest in the regional one, so an odd cent goes to the state.
#include <string>
#include <utility>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/display/income_pages.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

using xb::Decimal;
using Amount = std::function<Decimal(PageContext&)>;

constexpr int kState = 49;     // state column
constexpr int kRegional = 66;  // regional column (and single totals)
constexpr int kFamily = 61;    // the family deductions of page 16

// The state half of a deduction split: the half rounded to cents.
Decimal half(const Decimal& x) { return (x * Decimal::from_parts(5, 1)).round(2); }

// The sum of the A_LIQUI slots.
Amount slots(std::vector<int> ns) {
  return [ns = std::move(ns)](PageContext& c) {
    Decimal sum(0);
    for (const int n : ns) sum += c.L(n);
    return sum;
  };
}
Amount slot(int n) { return slots({n}); }

// A line with one amount at `col` and the caption of `len` characters from 1.
PageRow one(int col, Amount a, int len) { return line({{col, amount(std::move(a)), 1, len}}); }

// A line with the state and the regional amount, captioned before the first.
PageRow two(Amount state, Amount regional, int len) {
  return line({{kState, amount(std::move(state)), 1, len}, {kRegional, amount(std::move(regional)), 0, 0}});
}

// A deduction split: the half of x in the state column, the rest in the regional.
PageRow split(Amount x, int len) {
  return two([x](PageContext& c) { return half(x(c)); }, [x](PageContext& c) { return x(c) - half(x(c)); }, len);
}

// A percentage with two decimals, written even when it is 0.
PageRow rates(std::function<Decimal(PageContext&)> state, std::function<Decimal(PageContext&)> regional, int len) {
  return line({
      {kState, text([state = std::move(state)](PageContext& c) { return fixed(state(c), 5, 2); }), 1, len},
      {kRegional, text([regional = std::move(regional)](PageContext& c) { return fixed(regional(c), 5, 2); }), 0, 0},
  });
}

// ---- Page 14: personal and family minimums ---------------------------------------------

PageDef make_page14() {
  const Amount state_minimums = slots({slot::kPersonalMinimumState, slot::kDescendantsMinimumState,
                                       slot::kAscendantsMinimumState, slot::kDisabilityMinimumState});
  const Amount regional_minimums = slots({slot::kPersonalMinimumRegional, slot::kDescendantsMinimumRegional,
                                          slot::kAscendantsMinimumRegional, slot::kDisabilityMinimumRegional});
  std::vector<PageRow> rows;
  rows.push_back(empty());
  rows.push_back(two(slot(slot::kPersonalMinimumState), slot(slot::kPersonalMinimumRegional), 26));
  rows.push_back(two(slot(slot::kDescendantsMinimumState), slot(slot::kDescendantsMinimumRegional), 26));
  rows.push_back(two(slot(slot::kAscendantsMinimumState), slot(slot::kAscendantsMinimumRegional), 25));
  rows.push_back(two(slot(slot::kDisabilityMinimumState), slot(slot::kDisabilityMinimumRegional), 25));
  rows.push_back(two(state_minimums, regional_minimums, 38));
  rows.push_back(two(slot(slot::kGeneralMinimumState), slot(slot::kGeneralMinimumRegional), 45));
  rows.push_back(two(slot(slot::kSavingsMinimumState), slot(slot::kSavingsMinimumRegional), 48));
  rows.push_back(empty());
  rows.push_back(empty());
  rows.push_back(one(kRegional, slot(slot::kExemptIncome), 62));
  rows.push_back(one(kRegional, slot(slot::kChildAnnuities), 49));
  rows.push_back(pause());
  return PageDef{"14", "13", 12, std::move(rows)};
}

// ---- Page 15: quotas and deductions ----------------------------------------------------

// The savings average rate: the savings quota less the quota of its minimum
// (`quota`), in percent of the savings liquidable base; 0 without a positive base.
Decimal savings_rate(const PageContext& c, const Decimal& quota) {
  if (!(c.L(slot::kSavingsLiquidableBase) > 0)) return Decimal(0);
  return (quota * 100 / c.L(slot::kSavingsLiquidableBase)).round(2);
}

PageDef make_page15() {
  const Amount dwelling = slots({slot::kDwellingFinancedDeduction, slot::kDwellingPurchaseDeduction,
                                 slot::kDwellingBuildingDeduction, slot::kDwellingAdaptationDeduction});
  const Amount donations = slots({slot::kPriorityDonationsDeduction, slot::kDonationsDeduction,
                                  slot::kOtherDonationsDeduction, slot::kPartyDeduction});
  const Amount increased_quota =
      slots({slot::kLiquidQuotaState, slot::kLiquidQuotaRegional, slot::kLostDeductionsState1,
             slot::kLostDeductionsState2, slot::kLostDeductionsSplit1, slot::kLostDeductionsSplit2,
             slot::kLostDeductionsRegional1, slot::kLostDeductionsRegional2});
  std::vector<PageRow> rows;
  rows.push_back(empty());
  rows.push_back(empty());
  rows.push_back(two(slots({slot::kAnnuitiesQuotaState, slot::kGeneralQuotaState}),
                     slots({slot::kAnnuitiesQuotaRegional, slot::kGeneralQuotaRegional}), 37));
  rows.push_back(two(slot(slot::kMinimumQuotaState), slot(slot::kMinimumQuotaRegional), 38));
  rows.push_back(two(state_general_quota, regional_general_quota, 40));
  rows.push_back(rates([](PageContext& c) { return c.s.MTIPMEDA; }, [](PageContext& c) { return c.s.MTIPMEDB; }, 36));
  rows.push_back(empty());
  rows.push_back(two(slot(slot::kSavingsQuotaState), slot(slot::kSavingsQuotaRegional), 40));
  rows.push_back(two(slot(slot::kSavingsMinimumQuotaState), slot(slot::kSavingsMinimumQuotaRegional), 48));
  rows.push_back(two(state_savings_quota, regional_savings_quota, 43));
  rows.push_back(rates([](PageContext& c) { return savings_rate(c, state_savings_quota(c)); },
                       [](PageContext& c) { return savings_rate(c, regional_savings_quota(c)); }, 39));
  rows.push_back(empty());
  rows.push_back(two([](PageContext& c) { return state_general_quota(c) + state_savings_quota(c); },
                     [](PageContext& c) { return regional_general_quota(c) + regional_savings_quota(c); }, 15));
  rows.push_back(empty());
  rows.push_back(pause());
  rows.push_back(empty());
  rows.push_back(split(dwelling, 41));
  rows.push_back(one(kState, slot(slot::kNewCompanyDeduction), 39));
  rows.push_back(split(slot(slot::kHeritageDeduction), 40));
  rows.push_back(split(donations, 32));
  rows.push_back(empty());
  rows.push_back(split(slots({slot::kIncentivesApplied, slot::kM5Applied, slot::kM4Deduction}), 39));
  rows.push_back(split(slot(slot::kAverageRateDeduction), 37));
  rows.push_back(split(slot(slot::kHalfAverageRateDeduction), 47));
  rows.push_back(split(slot(slot::kCeutaMelillaDeduction), 37));
  rows.push_back(split(slot(slot::kRentDeduction), 48));
  rows.push_back(one(kState, slot(slot::kWorks2010Deduction), 39));
  rows.push_back(one(kState, slot(slot::kWorks2011Deduction), 39));
  rows.push_back(empty());
  rows.push_back(one(kRegional, slots({slot::kRegionalDeductionsUnfilled, slot::kRegionalDeductions}), 25));
  rows.push_back(empty());
  rows.push_back(two(slot(slot::kLiquidQuotaState), slot(slot::kLiquidQuotaRegional), 15));
  rows.push_back(pause());
  rows.push_back(empty());
  // The deductions lost go by the DC row they were typed on: row 13 to the state
  // quota, row 12 half to each, row 14 to the regional quota.
  rows.push_back(one(kState, slot(slot::kLostDeductionsState1), 36));
  rows.push_back(one(kState, slot(slot::kLostDeductionsState2), 37));
  rows.push_back(split(slot(slot::kLostDeductionsSplit1), 36));
  rows.push_back(split(slot(slot::kLostDeductionsSplit2), 37));
  rows.push_back(one(kRegional, slot(slot::kLostDeductionsRegional1), 39));
  rows.push_back(one(kRegional, slot(slot::kLostDeductionsRegional2), 40));
  rows.push_back(empty());
  rows.push_back(two(state_increased_quota, regional_increased_quota, 29));
  rows.push_back(pause());
  rows.push_back(empty());
  rows.push_back(one(kRegional, increased_quota, 32));
  rows.push_back(one(kRegional, slot(slot::kDoubleTaxation), 46));
  rows.push_back(one(kRegional, slot(slot::kTransparencyDoubleTaxation), 54));
  rows.push_back(one(kRegional, slot(slot::kImageRightsDoubleTaxation), 48));
  rows.push_back(one(kRegional, slot(slot::kCapitalCompensation), 57));
  rows.push_back(one(kRegional, slot(slot::kResultingQuota), 38));
  rows.push_back(empty());
  rows.push_back(pause());
  return PageDef{"15", "14", 48, std::move(rows)};
}

// ---- Page 16: the result ---------------------------------------------------------------

// DECLACEU of the return's own record: the displayed person's, or for the
// joint return the family record's (never whichever record the calculation
// left current).
std::string ceuta_melilla(PageContext& c) {
  return xb::alltrim(c.joint() ? c.family("DECLACEU") : c.person(c.declarant(), "DECLACEU"));
}

// The regional check is shown for residents of a community of the common
// regime (code below 18) whose return is not one of Ceuta or Melilla.
bool regional_check(PageContext& c) { return ceuta_melilla(c).empty() && c.s.MCOMUNIDAD < 18; }

// R: the regional liquid quota with its increments; H: half of the double
// taxation deductions.
Decimal regional_quota(PageContext& c) { return regional_increased_quota(c); }
Decimal double_taxation_half(PageContext& c) {
  return ((c.L(slot::kDoubleTaxationUnfilled) + c.L(slot::kDoubleTaxation) + c.L(slot::kTransparencyDoubleTaxation) +
           c.L(slot::kDoubleTaxationUnfilled2)) *
          Decimal::from_parts(5, 1))
      .round(2);
}

PageDef make_page16() {
  std::vector<PageRow> rows;
  rows.push_back(one(kRegional, slot(slot::kResultingQuota), 38));
  rows.push_back(empty());
  // The withholdings and payments on account, with the caption widths of their lines.
  const std::vector<std::pair<int, int>> withholdings = {
      {slot::kWorkWithholdings, 30}, {slot::kCapitalWithholdings, 41},
      {slot::kRealEstateWithholdings, 41}, {slot::kBusinessWithholdings, 46},
      {slot::kAttributedWithholdings, 49}, {slot::kTransparencyWithholdings, 50},
      {slot::kImageRightsWithholding, 42}, {slot::kGainsWithholdings, 29},
      {slot::kBusinessPayments, 44}, {slot::kNonResidentQuotas, 42},
      {slot::kSavingsDirectiveWithholdings, 40}, {slot::kWithholdings, 37},
  };
  for (const auto& [n, len] : withholdings) rows.push_back(one(kRegional, slot(n), len));
  rows.push_back(one(kRegional, slot(slot::kQuotaLessWithholdings), 17));
  rows.push_back(pause(true));
  rows.push_back(one(kFamily, slot(slot::kFamilyPaid1), 24));
  rows.push_back(one(kRegional, slot(slot::kFamilyOwed1), 18));
  rows.push_back(one(kFamily, slot(slot::kFamilyPaid4), 43));
  rows.push_back(one(kRegional, slot(slot::kFamilyOwed4), 18));
  rows.push_back(one(kRegional, slot(slot::kFamilyMore4), 28));
  rows.push_back(one(kFamily, slot(slot::kFamilyPaid5), 42));
  rows.push_back(one(kRegional, slot(slot::kFamilyOwed5), 18));
  rows.push_back(one(kRegional, slot(slot::kFamilyMore5), 28));
  rows.push_back(one(kFamily, slot(slot::kFamilyPaid23), 30));
  rows.push_back(one(kRegional, slot(slot::kFamilyOwed23), 18));
  rows.push_back(one(kFamily, slot(slot::kFamilyPaid6), 48));
  rows.push_back(one(kRegional, slot(slot::kFamilyOwed6), 18));
  rows.push_back(one(kRegional, slot(slot::kResult), 27));
  rows.push_back(pause(true));
  rows.push_back(empty());
  rows.push_back(one(
      kState, [](PageContext& c) { return c.L(slot::kPreviousResult) > 0 ? c.L(slot::kPreviousResult) : Decimal(0); },
      38));
  rows.push_back(one(
      kRegional,
      [](PageContext& c) { return c.L(slot::kPreviousResult) < 0 ? -c.L(slot::kPreviousResult) : Decimal(0); }, 37));
  rows.push_back(one(
      kRegional,
      [](PageContext& c) {
        return c.L(slot::kPreviousResult).is_zero() ? Decimal(0) : c.L(slot::kResult) - c.L(slot::kPreviousResult);
      },
      44));
  rows.push_back(block(regional_check, 4,
                       {
                           empty(),
                           one(kRegional, regional_quota, 39),
                           one(kState, double_taxation_half, 46),
                           one(
                               kRegional,
                               [](PageContext& c) {
                                 const Decimal rest = regional_quota(c) - double_taxation_half(c);
                                 return rest < 0 ? Decimal(0) : rest;
                               },
                               43),
                       }));
  rows.push_back(pause());
  return PageDef{"16", "15", 36, std::move(rows)};
}

}  // namespace

Decimal state_general_quota(const PageContext& c) {
  return c.L(slot::kAnnuitiesQuotaState) + c.L(slot::kGeneralQuotaState) - c.L(slot::kMinimumQuotaState);
}
Decimal regional_general_quota(const PageContext& c) {
  return c.L(slot::kAnnuitiesQuotaRegional) + c.L(slot::kGeneralQuotaRegional) - c.L(slot::kMinimumQuotaRegional);
}
Decimal state_savings_quota(const PageContext& c) {
  return c.L(slot::kSavingsQuotaState) - c.L(slot::kSavingsMinimumQuotaState);
}
Decimal regional_savings_quota(const PageContext& c) {
  return c.L(slot::kSavingsQuotaRegional) - c.L(slot::kSavingsMinimumQuotaRegional);
}
Decimal state_increased_quota(const PageContext& c) {
  return c.L(slot::kLiquidQuotaState) + c.L(slot::kLostDeductionsState1) + c.L(slot::kLostDeductionsState2) +
         half(c.L(slot::kLostDeductionsSplit1)) + half(c.L(slot::kLostDeductionsSplit2));
}
Decimal regional_increased_quota(const PageContext& c) {
  return c.L(slot::kLiquidQuotaRegional) +
         (c.L(slot::kLostDeductionsSplit1) - half(c.L(slot::kLostDeductionsSplit1))) +
         (c.L(slot::kLostDeductionsSplit2) - half(c.L(slot::kLostDeductionsSplit2))) +
         c.L(slot::kLostDeductionsRegional1) + c.L(slot::kLostDeductionsRegional2);
}

std::vector<PageDef> quota_pages() { return {make_page14(), make_page15(), make_page16()}; }

}  // namespace app::display
