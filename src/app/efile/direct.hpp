// Family-menu option 8: the direct preparation of the open family's import
// files, without the batch menus.
//
//   IMPRDIRE(s);   // the open family (MNUMERO, MNOMBRE, MMENUDECLA, MREGISLIS),
//                  // reserved by the family menu; area 5 current
//
// The choice (IMPRDIRE), repeated until "-": " 1.8.- IMPRESION/PREPARACION
// DIRECTA" centred on row 3, the family line on row 1, then on row 23
// "DECLARACION   [ ]  [-] Salir / [1] Renta" with the answer at column 19
// ("-" answers at once). "1" with the family's income return pending
// (ELEDECLAR " ") shows "¡ RENTA SIN ACABAR !. Pulse una tecla ..." and ends
// the choice; otherwise IMPDIRRE runs and the choice is asked again. The
// wealth return (form 714) joins the choice as "/ [2] Patrimonio" when its
// file is written.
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
// DECLARANTE n !". A return's class is "S" when TIPDECLAR is "S" and "O"
// otherwise (a return never activated has a blank class and is prepared as an
// ordinary one). A run abandoned while the list of files is held elsewhere
// prepares nothing more.
//
// The marking: "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?" (column 4)
// and "[ ] [+] Sí / [-] No" (column 53, answer at 54). Only the declarations
// whose file was written are marked, each record locked first: RENIMPRES "+ "
// ("+" and the class letter with the setting MMEMHACI "+") on "+", "  " on
// "-". Nothing written (also "-" at the preparation): the answer changes
// nothing. The family's reservation (CARACTER) is left to the family menu.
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

}  // namespace app::efile
