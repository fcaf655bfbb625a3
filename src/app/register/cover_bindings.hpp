// The bindings of the cover data: which working copy of the cover pages holds
// which field of the family table LISTA15.
//
//   family_page1()     the family record's fields of page 1 (the period, the
//                      declarant, the address and tax codes, the spouse); the
//                      states ELEDECLAR and PATIMPRES are only read
//   family_persons_1_2()  person blocks 1 (declarant) and 2 (spouse) of the
//                      family record with their countries
//   family_page2()     the family record's fields of page 2 (children, other
//                      relatives, other parent, representative)
//   family_persons_3_12()  the children's person blocks and the relatives' blocks
//   declarant_record(), spouse_record(), child_record(n)  what a save writes
//                      into the person records (only written, never read)
//
// Stored codes: a stored code outside its set loads as a blank (REGIMMAT " GS34",
// DECLADIS and CONYUDIS " 123", the flag of NOMBRVIA " +", DECLAEXT "+1-23",
// children's and relatives' disability " 123", children's Ceuta code " 12"); a
// stored DECLAASI "+" loads as "1"; the deletion flag is stored "+" / blank and
// held "1" / "0".
#pragma once

#include <vector>

#include "app/register/cover_data.hpp"
#include "app/shell/record_binding.hpp"

namespace app {

const RecordBinding<CoverData>& family_page1();
const RecordBinding<CoverData>& family_persons_1_2();
const RecordBinding<CoverData>& family_page2();
const RecordBinding<CoverData>& family_persons_3_12();
const RecordBinding<CoverData>& declarant_record();
const RecordBinding<CoverData>& spouse_record();
const RecordBinding<CoverData>& child_record(int n);  // n 1 to 6

// Every binding of the family register, for the build check.
std::vector<BindingFields> register_bindings();

}  // namespace app
