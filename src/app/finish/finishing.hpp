// Family-menu option 4: finishing of the open family's returns. Runs the tax
// calculations once per filing member (and for the couple jointly when the
// family may file jointly), stores the results in the family table, lets the
// user choose how the income tax is filed and answer the instalment / refund
// questions, offers the compensation between spouses, finishes the wealth tax,
// and hands over to the print states, the bank account, the invoice and the
// comparison report.
//
//   ENTRAACA(s);   // the whole option, in this order:
//     0. every member digit of the family has its person record, or nothing
//        at all is done (below);
//     1. income tax (ELEDECLAR not "0"): ACABARE, then ESTADRE when a return
//        was chosen (ELEDECLAR no longer blank);
//     2. wealth tax (PATIMPRES not "0"): ACABAPA, then ESTADPA when confirmed
//        (PATIMPRES no longer blank);
//     3. PREPABAN; 4. the invoice entry (office::PREPAFAC) when MMEMFACTUR is "+"; 5. IMPRCOMP.
//   ACABARE(s);    // income tax: both passes, the joint return, the choice
//                  // ("I" / "S" / "C" / "-"), the FRACCIONAR questions and the
//                  // compensation flag, SUSPENDE when it ends "+"
//   SUSPENDE(s);   // the compensation question: SUSPENDE "+" / "-" stored
//   ACABAPA(s);    // wealth tax: both passes, the family sums, "¿ ACABAR ?"
//
// Stored on each member's record (and on the family record for the joint
// return), from the calculation's result slots [n]:
//   after F_ZULCALRE alone: TIPDECLAR, RENIMPRES "- ", OBLDEC, BASEREN [25],
//     GANAGEN [91]+[92]-[94], BASEGEN [28], ANUHIJOS [24],
//     REDULIM [165]+[30]+[148]+[31], REDULIQ [149], GANAESP [93]-[95],
//     BASEESP [37], RETENCION [87], PENSIEXE [126];
//   after F_ZULCALRE + F_CALCUDED (plans as stored): TIPOMED MTIPMEDA,
//     CUOTAREN [50], CUOTALIQ [74], CUOTA [220]-[143], PATGENER [28]+[37],
//     PATCUOTR [51]+[52]+[53]+[54]-[26]-[36]+[55]-[179]+[56]-[180];
//     CUOTAEFE 0 on the family record of the joint return.
//   wealth: BASEPAT MBASLIQ, CUOTAPAT MCUOINT, IMPOPAT MBASIMP (family record:
//     their sums), PATOBLIG, PATIMPRES "- " (family: "  " or "- " confirmed).
//   The community used for each member's wealth tax to pay (MCATALAN) is
//   taken from that member's record (children: the family record).
//
// A family with a member digit (MMENUDECLA without its "0") whose person
// record is missing is not finished at all, since its joint return would be
// calculated without that member and stored over the family's: ENTRAACA shows
// "¡ FALTA EL DECLARANTE n: NO SE HA ACABADO NINGUNA DECLARACION !" (n the
// first such member) on row 23, awaits a key and returns before anything is
// calculated or written (no result, state, FRACCIONAR, SUSPENDE, wealth
// figure, bank account, invoice or comparison report). ACABARE and ACABAPA,
// called on such a family all the same, write only on the records they find
// in the family, never on another family's.
//
// A station stopped at any write leaves no return finished over results part
// old, part new: ACABARE first makes the family's finished returns pending, in
// one write on the family record (ELEDECLAR " ", and PATIMPRES "  " for an
// activated wealth return, whose limit reads the income results; the choice
// offered is still the one stored), stores the results, and writes the choice
// back last, once the instalment answers and the compensation are stored;
// ACABAPA makes the wealth return pending before its first figure.
//
// Locks: every write is preceded by RECLOCK(0) on the record written; the last
// lock stays until the next one in the family table. Leaves area 5 selected.
// Texts are code page 850 bytes. Errors: table errors pass through.
#pragma once

#include "app/shell/session.hpp"

namespace app::finish {

// Family-menu option 4 on the open family.
void ENTRAACA(Session& s);
// Income-tax finishing of the open family.
void ACABARE(Session& s);
// The compensation question between the spouses.
void SUSPENDE(Session& s);
// Wealth-tax finishing of the open family.
void ACABAPA(Session& s);

}  // namespace app::finish
