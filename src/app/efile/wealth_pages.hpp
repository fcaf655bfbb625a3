// The writers of the records of the form-714 import file (wealth tax). Each
// appends the field part of sheet d.MPAGACTU of its record (the record's length
// less its 18 bytes of tags and indicator) for the declarant d.MDECLAR of the
// family s.MNUMERO, whose wealth-tax calculation has run; the asset pages set
// d.MPAGCOMP to the sheets their fullest box needs.
#pragma once

#include "app/efile/income_file.hpp"

namespace app::efile {

void IMPPA1(Declaration& d, RecordOut& out);   // 01, identification, address, signature
void IMPPA2(Declaration& d, RecordOut& out);   // 02, real estate
void IMPPA3(Declaration& d, RecordOut& out);   // 03, business assets
void IMPPA4(Declaration& d, RecordOut& out);   // 04, deposits and securities
void IMPPA5(Declaration& d, RecordOut& out);   // 05, shares and funds
void IMPPA6(Declaration& d, RecordOut& out);   // 06, further securities, insurance, annuities
void IMPPA7(Declaration& d, RecordOut& out);   // 07, jewels, vehicles, rights, other assets
void IMPPA8(Declaration& d, RecordOut& out);   // 08, further assets, debts
void IMPPA9(Declaration& d, RecordOut& out);   // 09, summary by class
void IMPPA10(Declaration& d, RecordOut& out);  // 10, liquidation
void IMPPAD(Declaration& d, RecordOut& out);   // 11, document of payment

}  // namespace app::efile
