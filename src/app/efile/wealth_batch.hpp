// Main-menu option 3: the wealth-tax print menu and its batch preparation of
// form-714 import files, on the run shared with the income-tax menu (batch.hpp).
//
//   app::efile::ENTIMPPA(s);   // main menu "3"; returns after "-" in the menu
//
// The menu " 3.- IMPRIMIR DECLARACIONES DE PATRIMONIO " accepts only "[4]
// Preparar Declaraciones para Internet". Its run differs from the income
// run in:
//   - the run lock: RENTEXTO record 13 ("¡ HAY OTRO USUARIO IMPRIMIENDO
//     PATRIMONIOS CONTINUOS ! " when another station holds it);
//   - the declarations: a family is taken when its family record's PATIMPRES
//     begins with "-" or "+" (its wealth return finished); each member record
//     whose PATIMPRES does not begin with "+" is one declaration;
//   - the family's mark: "P" as the second character of CARACTER;
//   - each declaration is prepared by IMPPACON;
//   - the marking writes PATIMPRES "+" followed by the setting MMEMHACI on "+",
//     "- " on "-".
// Nothing to prepare in the range: "¡ NO HAY PATRIMONIOS ENTRE LOS LIMITES ! ".
//
// Errors: as the income run (batch.hpp).
#pragma once

#include "app/efile/income_file.hpp"
#include "app/shell/session.hpp"

namespace app::efile {

// The wealth-tax print menu, until "-".
void ENTIMPPA(Session& s);

// IMPPACON: "CALCULANDO : " + d.MNOMBREVIS on row 23, the wealth-tax
// calculation of declarant d.MDECLAR (community and habitual-dwelling sums from
// 0), then F_FICHEPAT. Leaves area 5 selected.
Written IMPPACON(Declaration& d, const PrepRun& run);

}  // namespace app::efile
