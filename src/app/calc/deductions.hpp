// The deductions from the income-tax quota ([n] are slots of `A_LIQUI`, OD[i]
// of `A_OD_BASE`, DC[i] of `A_DC`; "the liquidable bases" are [33] + [39]).
//
//   - phase_out_deductions, between the liquidable bases and the quotas: three
//     deductions whose maximum base shrinks as B := [28] + [37] (the general
//     plus the savings taxable base) grows, and which end at a threshold of B:
//       [48] 10.05 % of OD[6] within 9,040.00, less 1.4125 per euro of B above
//            17,707.20 (none from 24,107.20);
//       [65] 10 % of OD[7] within 4,000.00, less 0.20 per euro of B above
//            33,007.20 (none from 53,007.20);
//       [61] 20 % of OD[8] within 6,750.00, less 0.375 per euro of B above
//            53,007.20 (none from 71,007.20).
//     The base is compared with the shrunken maximum rounded to cents; a base
//     above it gets the rate on the maximum unrounded. Never below 0.
//
//   - quota_deductions, after the full quotas, in this order:
//      1. The regional deductions [90]: the first n DA amounts (OD[17] onward),
//         each rounded to cents, n by the community `MCOMUNIDAD` (0 outside the
//         communities of the common regime).
//      2. [62] 15 % of OD[9], within 10 % of the liquidable bases.
//      3. Donations. [67] on OD[12], within 15 % of the liquidable bases: 55 %
//         of the first 150.00, 32.5 % of the rest (37.5 % when OD[14] says
//         37.5). [68] on OD[13], within 10 % of the liquidable bases less what
//         [67] took: 50 % of the first 150.00, 27.5 % of the rest (32.5 % when
//         OD[15] says 32.5).
//      4. OD[11] capped at 600.00; within what is still left of that 10 %, 20 %
//         of it added to [49], then 10 % of OD[10] added to [115].
//      5. The full quota [50]; [72] DC[6] at half the average rate of [50] on
//         the liquidable bases.
//      6. Investments: [135] 20 % of OD[1] up to 12,080.00; [122], [124], [59]
//         15 % of OD[2], OD[3], OD[4], sharing one maximum base of 9,040.00 in
//         that order; [60] 20 % of OD[5] up to 50,000.00 (never below 0).
//         [58] := 0.
//      7. Form pages `A_PAGINA`: 18 when [72] > 0; when [89] or [90] is not 0,
//         20 for an ordinary return ("O") and 7 for a simplified one ("S").
//      8. [116] DC[13] at the average rate `MTIPMEDC`, at most 80 % of DC[15] at
//         the average rate of [50]; [117] DC[14] at half the average rate of
//         [50] - [116]. Both need a liquidable base above 0.
//      9. [73], the deductions taken half off each quota: the investments (the
//         quota left after them, QL, is the base of the incentive limits), the
//         donations, [115], [49], [62], [72], [116], [117]; what is left of [50]
//         after them, QD, is the room of the business incentives.
//     10. Business incentives, from the balances `A_DED_SDO` into the amounts
//         applied `A_DED_APL`. First limit, each group in its order, balances
//         taken while their total stays within a share of QL: indexes 1, 2, 4 to
//         45 within 25 % (50 % when the balance of index 61 is above 10 % of QL),
//         46, 47, 49, 50, 51 within 60 %, 52 within 50 %; 3 and 48 whole. Second
//         limit, the room QD, in the order 1, 46, 2, 47, 4 to 38, 49 to 52, 3,
//         48. [63] := the amounts 1 to 38, [64] := 46 to 52, each rounded.
//     11. [73] += [63] + [64] + [48] + [158].
//     [65], [61] and [60] stay out of [73]: they go off the state quota alone.
#pragma once

#include "app/shell/session.hpp"

namespace app::calc {

void phase_out_deductions(Session& s);

void quota_deductions(Session& s);

}  // namespace app::calc
