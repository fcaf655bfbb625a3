// The close of the first calculation: the obligation to file decided from the
// working totals against the 2015 thresholds, the ordinary class when amounts
// of earlier years are pending, and the form pages with content from a table of
// the section flags that fill each page.
#include "app/calc/obligation.hpp"

#include <initializer_list>

#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;
using namespace tax_year;  // the year's figures (data/tax_parameters.hpp)

namespace {

// The page flags set from the section flags: page, and the sections whose flags
// together above 0 give it content.
struct PageRule {
  int page;
  std::initializer_list<int> sections;
};
constexpr PageRule kPageRules[] = {
    {2, {1, 3, 13}},  {3, {2}},           {4, {4, 5}},  {5, {7}},  {6, {8}},
    {7, {9, 14}},     {8, {15, 16, 17, 19, 36}},        {9, {25, 21, 23}},
    {17, {32}},       {19, {30, 31}},     {20, {34}},
};

}  // namespace

void obligation_class_and_pages(Session& s, const WorkingTotals& t) {
  const auto L = [&s](int slot) -> const Decimal& { return s.A_LIQUI[static_cast<std::size_t>(slot)]; };
  const Decimal work = L(slot::kWorkMonetaryPay) + L(slot::kWorkPayInKind) + L(slot::kWorkEmployerPlanContributions) +
                       L(slot::kWorkDependencyInsurance) + L(slot::kWorkProtectedAssets) -
                       L(slot::kWorkIrregularReduction);
  const Decimal income = work + L(slot::kCapitalC1Gross) + L(slot::kCapitalC2Gross) + L(slot::kRealEstateRentalIncome) +
                         t.business_receipts + t.gross_gains;
  const bool small = s.MOBLDEC == "-" && income <= kFilingSmallIncome && L(slot::kGeneralLosses) < kFilingSmallLosses;
  if (!small) {
    bool files = t.business_receipts > 0;
    if (work > kFilingWorkOnePayer) {
      files = true;
    } else if (work > kFilingWorkSeveralPayers) {
      files = files || t.pension == "+" || (t.work_items > 1 && work - t.largest_work_item > kFilingOtherPayers);
    }
    files = files || L(slot::kRealEstateImputed) + L(slot::kIncomeWithoutWithholding) > kFilingWithheldCapital ||
            L(slot::kCapitalC1Gross) + L(slot::kCapitalC2Gross) + L(slot::kGeneralGainsF2) + L(slot::kGainsAssetKey8) >
                kFilingOtherCapital;
    if (files) s.MOBLDEC = "+";
  }

  for (int pending : {slot::kPendingGeneralLosses, slot::kPendingGeneralLosses2, slot::kPendingSavingsLosses,
                      slot::kPendingNegativeBases}) {
    if (L(pending) > 0) s.MCLADEC = "O";
  }

  const auto flag = [&s](int n) -> const Decimal& { return s.A_APARTADO[static_cast<std::size_t>(n)]; };
  const auto page = [&s](int n) -> Decimal& { return s.A_PAGINA[static_cast<std::size_t>(n)]; };
  for (std::size_t i = 1; i < s.A_PAGINA.size(); ++i) s.A_PAGINA[i] = 0;
  page(1) = 1;
  if (s.MCLADEC != "O" && s.MCLADEC != "S") return;
  for (const PageRule& rule : kPageRules) {
    Decimal sum;
    for (int section : rule.sections) sum += flag(section);
    if (sum > 0) page(rule.page) = 1;
  }
  for (int always = 10; always <= 16; ++always) page(always) = 1;
  if (flag(section_flag::kOtherDeductions) + flag(section_flag::kIncentivesM5) > 0 ||
      L(slot::kCeutaMelillaDeduction) > 0)
    page(18) = 1;
}

}  // namespace app::calc
