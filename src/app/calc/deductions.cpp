// The deductions off the income-tax quota as tables of 2015 figures (the
// phase-out bases, each community's count of regional amounts, the donation
// rates, the investment and incentive limits), applied in the liquidation's
// order; where deductions share a limit, each takes what those before it left.
#include "app/calc/deductions.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/calc/amounts.hpp"

namespace app::calc {

using namespace xb::literals;
using xb::Decimal;

namespace {

// ---- The deductions that phase out with the taxable bases (2015) ----------------------------
// Columns: slot, OD index of the base, maximum base, B above which the maximum
// shrinks, what it loses per euro of B above that, B from which there is none,
// rate.
struct PhaseOut {
  int slot;
  int base;
  Decimal ceiling;
  Decimal from;
  Decimal slope;
  Decimal to;
  Decimal rate;
};
constexpr PhaseOut kPhaseOuts[] = {
    {48, 6, "9040.00"_dec, "17707.20"_dec, "1.4125"_dec, "24107.20"_dec, "0.1005"_dec},
    {65, 7, "4000.00"_dec, "33007.20"_dec, "0.200"_dec, "53007.20"_dec, "0.1000"_dec},
    {61, 8, "6750.00"_dec, "53007.20"_dec, "0.375"_dec, "71007.20"_dec, "0.2000"_dec},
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

// ---- Limits of the liquidable bases ---------------------------------------------------------
constexpr Decimal kGeneralShare = "0.10"_dec;     // [62], the second donation group, [49], [115]
constexpr Decimal kFirstGroupShare = "0.15"_dec;  // the first donation group

// ---- [62] -----------------------------------------------------------------------------------
constexpr Decimal kOd9Rate = "0.15"_dec;

// ---- Donations (rates in percent) -----------------------------------------------------------
constexpr Decimal kDonationTranche = "150.00"_dec;  // the first part of a group's base
constexpr Decimal kFirstGroupTrancheRate = "55.0"_dec;
constexpr Decimal kFirstGroupRate = "32.5"_dec;
constexpr Decimal kFirstGroupRaisedRate = "37.5"_dec;  // when OD[14] holds it
constexpr Decimal kSecondGroupTrancheRate = "50.0"_dec;
constexpr Decimal kSecondGroupRate = "27.5"_dec;
constexpr Decimal kSecondGroupRaisedRate = "32.5"_dec;  // when OD[15] holds it

// ---- [49] and [115] -------------------------------------------------------------------------
constexpr Decimal kOd11Cap = "600.00"_dec;
constexpr Decimal kOd11Rate = "0.20"_dec;
constexpr Decimal kOd10Rate = "0.10"_dec;

// ---- Investments ----------------------------------------------------------------------------
constexpr Decimal kOd1Cap = "12080.00"_dec;
constexpr Decimal kOd1Rate = "0.20"_dec;
constexpr Decimal kSharedCap = "9040.00"_dec;  // OD[2], OD[3], OD[4] together
constexpr Decimal kSharedRate = "0.15"_dec;
constexpr Decimal kOd5Cap = "50000.00"_dec;
constexpr Decimal kOd5Rate = "0.20"_dec;

// ---- Complementary data ---------------------------------------------------------------------
constexpr Decimal kDc15Share = "0.8"_dec;  // of DC[15] at the average rate, the cap of [116]

// ---- Business incentives: shares of QL ------------------------------------------------------
constexpr Decimal kIncentiveShare = "0.25"_dec;
constexpr Decimal kIncentiveRaisedShare = "0.50"_dec;  // when balance 61 is above ...
constexpr Decimal kIncentiveRaiseTrigger = "0.10"_dec;  // ... this share of QL
constexpr Decimal kM5Share = "0.60"_dec;                // 46, 47, 49, 50, 51
constexpr Decimal kM5LastShare = "0.50"_dec;            // 52

constexpr int kRaiseBalance = 61;

Decimal at_rate(const Decimal& amount, const Decimal& rate) { return (amount * rate).round(2); }

// A deduction of `rate` on `base` whose maximum shrinks as `b` grows.
Decimal phase_out(const PhaseOut& p, const Decimal& base, const Decimal& b) {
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
  for (const PhaseOut& p : kPhaseOuts) L[p.slot] = phase_out(p, OD[p.base], b);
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
  const Decimal general_limit = positive(at_rate(liquidable, kGeneralShare));
  L[62] = at_rate(std::min(OD[9], general_limit), kOd9Rate);

  // 3. and 4. Donations: the first group within 15 %, the second within what
  // the first left of 10 %.
  Decimal room = positive(at_rate(liquidable, kFirstGroupShare));
  Decimal used = std::min(OD[12], room);
  L[67] = donation(used, kFirstGroupTrancheRate,
                   OD[14] == kFirstGroupRaisedRate ? kFirstGroupRaisedRate : kFirstGroupRate);
  room = positive(at_rate(liquidable, kGeneralShare) - used);
  used = std::min(OD[13], room);
  L[68] = donation(used, kSecondGroupTrancheRate,
                   OD[15] == kSecondGroupRaisedRate ? kSecondGroupRaisedRate : kSecondGroupRate);
  room -= used;

  // 5. and 6. OD[11] within 600.00, then [49] and [115] within what is left.
  OD[11] = std::min(OD[11], kOd11Cap);
  room = positive(room);
  used = std::min(OD[11], room);
  L[49] += at_rate(used, kOd11Rate);
  room -= used;
  used = std::min(OD[10], room);
  L[115] += at_rate(used, kOd10Rate);

  // 7. The full quota; DC[6] at half its average rate.
  L[50] = L[51] + L[53] - L[26] + L[52] + L[54] - L[36] + L[55] - L[179] + L[56] - L[180];
  L[72] = liquidable > 0 ? (DC[6] * L[50] / liquidable / 2).round(2) : Decimal();

  // 8. and 9. Investments.
  L[135] = at_rate(std::min(OD[1], kOd1Cap), kOd1Rate);
  Decimal shared = kSharedCap;
  for (const auto& [slot, base] : {std::pair{122, 2}, {124, 3}, {59, 4}}) {
    used = std::min(OD[base], shared);
    L[slot] = at_rate(used, kSharedRate);
    shared -= used;
  }
  L[60] = positive(at_rate(std::min(OD[5], kOd5Cap), kOd5Rate));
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
