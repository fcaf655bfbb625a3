// The writers of pages 3 to 20 and of the document of payment or refund (page
// D) of the form-100 import file. Each appends the field part of sheet
// d.MPAGACTU of its record (the record's length less its 18 bytes of tags and
// indicator) and, on a page with item lists, sets d.MPAGCOMP to the sheets its
// longest list needs. Page 20's record and length follow MCOMUNIDAD.
#pragma once

#include "app/efile/income_file.hpp"

namespace app::efile {

void IMPRRO3(Declaration& d, RecordOut& out);   // T10004, real estate
void IMPRRO4(Declaration& d, RecordOut& out);   // T10005, activities in direct estimation
void IMPRRO5(Declaration& d, RecordOut& out);   // T10006, module activities
void IMPRRO6(Declaration& d, RecordOut& out);   // T10007, agricultural activities
void IMPRRO7(Declaration& d, RecordOut& out);   // T10008, attribution entities, regime E2
void IMPRRO8(Declaration& d, RecordOut& out);   // T10009, regimes E3 to E5, fund gains
void IMPRRO9(Declaration& d, RecordOut& out);   // T10010, capital gains and losses
void IMPRRO10(Declaration& d, RecordOut& out);  // T10011, further gains, balances
void IMPRRO11(Declaration& d, RecordOut& out);  // T10012, bases and general plan reductions
void IMPRRO12(Declaration& d, RecordOut& out);  // T10013, further reductions, bases after them
void IMPRRO13(Declaration& d, RecordOut& out);  // T10014, unapplied contributions, minimums
void IMPRRO14(Declaration& d, RecordOut& out);  // T10015, quotas and deductions
void IMPRRO15(Declaration& d, RecordOut& out);  // T10016, withholdings and family deductions
void IMPRRO16(Declaration& d, RecordOut& out);  // T10017, result, spouse compensation
void IMPRRO17(Declaration& d, RecordOut& out);  // T10018, deductions
void IMPRRO18(Declaration& d, RecordOut& out);  // T10019, deductions
void IMPRRO19(Declaration& d, RecordOut& out);  // T10020, deduction balances
void IMPRRO20(Declaration& d, RecordOut& out);  // T10021 to T10025, regional deductions
void IMPRD(Declaration& d, RecordOut& out);     // T10026, document of payment or refund

// The field part's length of page 20's record for a declaration of `community`.
int page20_length(int community);

}  // namespace app::efile
