// The comparison report that ends finishing: for the office's file, the stored
// result of each income-tax return of the open family, the members' results
// summed against the joint result, and every item of income and wealth of the
// family, person by person.
//
//   IMPRCOMP(s);   // the last step of ENTRAACA, on the open family
//
// The screen: the main screen, " 1.4.- IMPRESION DE INFORME COMPARATIVO Y
// ELEMENTOS " centred on row 3, "Familia    : " with the number and the name on
// row 1, the notice on rows 8-16 (column 17), then row 23 "¿ IMPRIMIR ?  [ ]
// [-] No   ¡ PREPARE LA IMPRESORA !" with the answer at column 19 (" " or
// "-"). "-" ends without a report.
//
// The route is the displays' (display::OutputRoute): MMEMIMPWIN "+" writes
// COMPARA.TXT in the data folder and runs the viewer on it; "-" prints on the
// printer port (readiness wait when MMEMIMPRE is "+", where "-" gives the report
// up; the page length first). Then "IMPRIMIENDO . . ." on row 23.
//
// The report (rows and columns as the print routes place them):
//   row 1 "INFORME COMPARATIVO EJERCICIO 2015" (column 1), MFECHA (column 65);
//   row 3 "Familia : " + number (3) + " " + name; row 5 the column titles;
//   then one line every two rows: the text at column 2, CUOTA at 42 (picture
//   "9999,999.99", a zero prints nothing), the class at 56 ("ORDIN." for
//   TIPDECLAR "O", "SIMPL." for "S", else "PENTE."), "SI"/"NO" of OBLDEC "+"
//   at 65 and of RENIMPRES beginning with "+" at 72:
//     - ELEDECLAR "I": the record after the family record, as
//       "DECLARACION INDIVIDUAL  . . . . . . . .";
//     - otherwise: each filing member (MMENUDECLA without "0") as
//       "n.- " + DECLANOM (n the member's digit; a member without a record is
//       left out), "Suman las cuotas individuales . . . . ." with the sum of
//       their CUOTA alone, and the family record as
//       "DECLARACION CONJUNTA  . . . . . . . . .".
//
// ENTELEME, the item list, on the route already open: the family's items of
// RENTA15 in its first order (family, person, section), invoice lines ("FA",
// "FB") left out. Each person's group opens, each line two rows below the
// last, with a rule of 79 "-", "ELEMENTOS DE : " + number (3) + "/ " + digit +
// ".- " + role label (declarant_chooser.hpp: person_label) + " " + DECLANOM
// (blank when the person has no record), and "*NUM*RENTA*PATRI*DESCRIPCION"
// with "*" at column 78. Each item one row lower at column 2: ELEMENTO in 3
// positions, two blanks, the section's menu code (find_section; codes without
// a section as stored), four blanks, the class's menu code (F_DEVUPA: "BA"
// and a blank class as stored), three blanks, TEXTO.
// On the printer port, an item line whose previous line stands at or beyond
// row MLONG - 10 starts a new sheet: row 1 "Fecha : " + MFECHA (column 5) and
// "Página : " + the page number (2) at 65, row 3 "Familia : " + number + " " +
// name (column 5), row 5 a rule, row 7 the group title, row 9 the column
// titles; items from row 10. The text file runs without breaks.
//
// The report changes no data and takes no lock; both leave area 5 selected on
// the family record. Texts are code page 850 bytes. Errors: table errors pass
// through; the route reports its own failures.
#pragma once

#include "app/display/output_route.hpp"
#include "app/shell/session.hpp"

namespace app::finish {

// The report of the open family (see above).
void IMPRCOMP(Session& s);

// The item list of the open family on `out`, from the row after s.MLIN.
void ENTELEME(Session& s, display::OutputRoute& out);

}  // namespace app::finish
