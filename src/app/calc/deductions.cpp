// The deductions off the income-tax quota (the phase-out bases, each
// community's count of regional amounts, the donations, the investment and
// incentive limits, with the year's figures of data/tax_parameters.hpp),
// applied in the liquidation's order; where deductions share a limit, each
// takes what those before it left.
#include "app/calc/deductions.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/calc/amounts.hpp"
#include "app/data/tax_parameters.hpp"

namespace app::calc {

using xb::Decimal;
using namespace tax_year;  // the year's figures (data/tax_parameters.hpp)

namespace {

// ---- The deductions that phase out with the taxable bases --------------------------------
// Columns: slot, OD index of the base, the figures (data/tax_parameters.hpp).
struct PhaseOut {
  int slot;
  int base;
  tax_year::PhaseOutFigures figures;
};
constexpr PhaseOut kPhaseOuts[] = {
    {48, 6, kRentPhaseOut},
    {65, 7, kOd7PhaseOut},
    {61, 8, kOd8PhaseOut},
};

// ---- Regional deductions: how many DA amounts each community has ----------------------------
struct RegionalAmounts {
  int community;
  int amounts;
};
constexpr RegionalAmounts kRegionalAmounts[] = {
    {1, 15}, {2, 18}, {3, 15},  {4, 11},  {5, 16},  {6, 9},  {7, 14}, {8, 20},
    {9, 11}, {10, 12}, {11, 13}, {12, 11}, {13, 8}, {16, 5}, {17, 26},
};
constexpr int kFirstRegionalAmount = 17;  // OD index of DA V1

constexpr int kRaiseBalance = 61;

Decimal at_rate(const Decimal& amount, const Decimal& rate) { return (amount * rate).round(2); }

// A deduction of `rate` on `base` whose maximum shrinks as `b` grows.
Decimal phase_out(const tax_year::PhaseOutFigures& p, const Decimal& base, const Decimal& b) {
  if (b >= p.to) return 0;
  const Decimal lost = positive(b - p.from) * p.slope;
  const Decimal ceiling = p.ceiling - lost;
  if (base > p.ceiling - lost.round(2)) return positive(at_rate(ceiling, p.rate));
  return positive(at_rate(base, p.rate));
}

// A donation group's quota on `used` (its base within the limit): the tranche
// rate on the first 150.00, `rate` on the rest.
Decimal donation(const Decimal& used, const Decimal& tranche_rate, const Decimal& rate) {
  return at_rate(std::min(used, kDonationTranche), tranche_rate / 100) +
         at_rate(positive(used - kDonationTranche), rate / 100);
}

// The balances of `order` applied in turn while their total stays within `limit`.
void apply_within(Slots& sdo, Slots& apl, const std::vector<int>& order, const Decimal& limit) {
  Decimal used;
  for (int i : order) {
    apl[i] = std::min(sdo[i], limit - used);
    used += apl[i];
  }
}

// `head`, then `first` to `last`, then `tail`.
std::vector<int> indexes(std::vector<int> head, int first, int last, std::initializer_list<int> tail = {}) {
  for (int i = first; i <= last; ++i) head.push_back(i);
  head.insert(head.end(), tail);
  return head;
}

}  // namespace

void phase_out_deductions(Session& s) {
  Slots L{s.A_LIQUI};
  Slots OD{s.A_OD_BASE};
  const Decimal b = L[28] + L[37];
  for (const PhaseOut& p : kPhaseOuts) L[p.slot] = phase_out(p.figures, OD[p.base], b);
}

void quota_deductions(Session& s) {
  Slots L{s.A_LIQUI};
  Slots OD{s.A_OD_BASE};
  Slots DC{s.A_DC};
  Slots SDO{s.A_DED_SDO};
  Slots APL{s.A_DED_APL};
  const Decimal liquidable = L[33] + L[39];

  // 1. The regional deductions of the community.
  const int community = static_cast<int>(s.MCOMUNIDAD.to_int());
  L[90] = 0;
  for (const RegionalAmounts& r : kRegionalAmounts)
    if (r.community == community)
      for (int i = 0; i < r.amounts; ++i) L[90] += OD[kFirstRegionalAmount + i].round(2);

  // 2. [62] within 10 % of the liquidable bases.
  const Decimal general_limit = positive(at_rate(liquidable, kDeductionBaseShare));
  L[62] = at_rate(std::min(OD[9], general_limit), kOd9Rate);

  // 3. and 4. Donations: the first group within 15 %, the second within what
  // the first left of 10 %.
  Decimal room = positive(at_rate(liquidable, kFirstDonationBaseShare));
  Decimal used = std::min(OD[12], room);
  L[67] = donation(used, kFirstDonationTrancheRate,
                   OD[14] == kFirstDonationRepeatedRate ? kFirstDonationRepeatedRate : kFirstDonationRate);
  room = positive(at_rate(liquidable, kDeductionBaseShare) - used);
  used = std::min(OD[13], room);
  L[68] = donation(used, kSecondDonationTrancheRate,
                   OD[15] == kSecondDonationRepeatedRate ? kSecondDonationRepeatedRate : kSecondDonationRate);
  room -= used;

  // 5. and 6. OD[11] within 600.00, then [49] and [115] within what is left.
  OD[11] = std::min(OD[11], kPartyBaseCap);
  room = positive(room);
  used = std::min(OD[11], room);
  L[49] += at_rate(used, kPartyRate);
  room -= used;
  used = std::min(OD[10], room);
  L[115] += at_rate(used, kOd10Rate);

  // 7. The full quota; DC[6] at half its average rate.
  L[50] = L[51] + L[53] - L[26] + L[52] + L[54] - L[36] + L[55] - L[179] + L[56] - L[180];
  L[72] = liquidable > 0 ? (DC[6] * L[50] / liquidable / 2).round(2) : Decimal();

  // 8. and 9. Investments.
  L[135] = at_rate(std::min(OD[1], kOd1Cap), kOd1Rate);
  Decimal shared = kDwellingSharedCap;
  for (const auto& [slot, base] : {std::pair{122, 2}, {124, 3}, {59, 4}}) {
    used = std::min(OD[base], shared);
    L[slot] = at_rate(used, kDwellingRate);
    shared -= used;
  }
  L[60] = positive(at_rate(std::min(OD[5], kNewCompanyCap), kNewCompanyRate));
  L[58] = 0;

  // 10. The form pages these deductions fill.
  if (L[72] > 0) s.A_PAGINA[18] = 1;
  if (L[89] != 0 || L[90] != 0) {
    if (s.MCLADEC == "O") s.A_PAGINA[20] = 1;
    if (s.MCLADEC == "S") s.A_PAGINA[7] = 1;
  }

  // 11. and 12. Complementary data at the average rates.
  L[116] = 0;
  if (s.MTIPMEDC > 0 && DC[13] > 0 && DC[15] > 0 && liquidable > 0)
    L[116] = std::min(at_rate(DC[13], s.MTIPMEDC / 100), (DC[15] * L[50] / liquidable * kDc15Share).round(2));
  L[117] = liquidable > 0 ? (DC[14] * (L[50] - L[116]) / liquidable / 2).round(2) : Decimal();

  // 13. The deductions so far; the quota left after the investments (QL) and
  // after all of them (QD).
  L[73] = L[122] + L[124] + L[59] + L[135];
  const Decimal ql = positive(L[50] - L[73]);
  L[73] += L[67] + L[68] + L[115] + L[49];
  L[73] += L[62];
  L[73] += L[72];
  L[73] += L[116].round(2) + L[117].round(2);
  Decimal qd = L[50] - L[73];

  // 14. and 15. Business incentives, the first limit: shares of QL.
  const Decimal share = SDO[kRaiseBalance] > ql * kIncentiveRaiseTrigger ? kIncentiveRaisedShare : kIncentiveShare;
  apply_within(SDO, APL, indexes({1, 2}, 4, 45), at_rate(ql, share));
  apply_within(SDO, APL, {46, 47, 49, 50, 51}, at_rate(ql, kM5Share));
  apply_within(SDO, APL, {52}, at_rate(ql, kM5LastShare));
  APL[3] = SDO[3];
  APL[48] = SDO[48];

  // 16. The second limit: the quota left, in the order of the form.
  for (int i : indexes({1, 46, 2, 47}, 4, 38, {49, 50, 51, 52, 3, 48})) {
    qd = positive(qd);
    APL[i] = std::min(APL[i], qd);
    qd -= APL[i];
  }

  // 17. The incentives applied, and the rest of [73].
  L[63] = 0;
  for (int i = 1; i <= 38; ++i) L[63] += APL[i].round(2);
  L[64] = 0;
  for (int i = 46; i <= 52; ++i) L[64] += APL[i].round(2);
  L[73] += L[63].round(2) + L[64].round(2);
  L[73] += L[48] + L[158];
}

}  // namespace app::calc
