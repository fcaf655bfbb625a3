// Family-menu option 8: the direct preparation of the open family's import
// files, without the batch menus.
//
//   IMPRDIRE(s);   // the open family (MNUMERO, MNOMBRE, MMENUDECLA, MREGISLIS),
//                  // reserved by the family menu; area 5 current
//
// The choice (IMPRDIRE), repeated until "-": " 1.8.- IMPRESION/PREPARACION
// DIRECTA" centred on row 3, the family line on row 1, then on row 23
// "DECLARACION   [ ]  [-] Salir / [1] Renta / [2] Patrimonio" with the answer
// at column 19 ("-" answers at once). "1" with the family's income return
// pending (ELEDECLAR " ") shows "¡ RENTA SIN ACABAR !. Pulse una tecla ..."
// and ends the choice; otherwise IMPDIRRE runs and the choice is asked again.
// "2" likewise with the wealth return (PATIMPRES "  ": "¡ PATRIMONIO SIN
// ACABAR !. Pulse una tecla ...") and IMPDIRPA.
//
// The income return (IMPDIRRE): the title " 1.8.1.- IMPRESION/PREPARACION
// DIRECTA DE RENTA ", "CLASE          IMPRESION" (row 5, column 47) and the
// returns: a joint return (ELEDECLAR "C") as the family record on row 7, or
// every filing member (MMENUDECLA without its "0") at position p on row p + 6
// ("n.- " + DECLANOM at column 2); class text at column 47 ("ORDINARIA   " /
// "SIMPLIFICADA"), state at column 62 ("IMPRESA  " when RENIMPRES begins with
// "+", else "PENDIENTE"). Then "¿ PREPARAR ?  [ ]  [+] Sí Fichero Internet /
// [-] Salir " (answer at column 19, "-" at once). "+" prepares through
// IMPRCONT the joint return once, or every member in order whatever its state;
// a member without a record of the family is skipped with "¡ FALTA EL
// DECLARANTE n !". A joint return of a family with a member digit whose record
// is missing would be written without that member, so it is not prepared:
// before the question, "¡ FALTA EL DECLARANTE n: NO SE PREPARA LA DECLARACION
// CONJUNTA !" (n the first such member), a key, and back to the choice, with
// nothing written nor marked. A return's class is "S" when TIPDECLAR is "S"
// and "O" otherwise (a return never activated has a blank class and is
// prepared as an ordinary one). A run abandoned while the list of files is
// held elsewhere prepares nothing more.
//
// The marking: "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?" (column 4)
// and "[ ] [+] Sí / [-] No" (column 53, answer at 54). Only the declarations
// whose file was written are marked, each record locked first: RENIMPRES "+ "
// ("+" and the class letter with the setting MMEMHACI "+") on "+", "  " on
// "-". Nothing written (also "-" at the preparation): the answer changes
// nothing. The family's reservation (CARACTER) is left to the family menu.
//
// The wealth return (IMPDIRPA): the title " 1.8.1.- PREPARACION FICHEROS
// INTERNET DE PATRIMONIO ", "DECLARANTE" (row 5, column 6) and "OBLIGACION
// IMPRESION" (column 47); every filing member at position p on row p + 6
// ("n.- " + DECLANOM at column 2), "SI"/"NO" for PATOBLIG at column 51 and the
// state of PATIMPRES at column 62. Then the same "¿ PREPARAR ?" question; "+"
// calculates and writes the form-714 file of every member in order
// (prepare_wealth_file; the list INTERPAT is never emptied here), showing
// "PREPARANDO PATRIMONIO INTERNET EN \AEAT\714\ ..." after each. The marking
// question as above; the members whose file was written take PATIMPRES "+" +
// MMEMHACI on "+", "- " on "-".
//
// Leaves area 5 selected on the family record. Texts are code page 850 bytes.
// Errors: table errors pass through; file errors are shown by the envelope.
#pragma once

#include "app/shell/session.hpp"

namespace app::efile {

// The choice of the return to prepare for the open family.
void IMPRDIRE(Session& s);

// The preparation of the open family's income-tax return(s) and their marking.
void IMPDIRRE(Session& s);

// The preparation of the open family's wealth-tax returns and their marking.
void IMPDIRPA(Session& s);

}  // namespace app::efile
