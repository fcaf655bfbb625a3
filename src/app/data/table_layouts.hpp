// Record layouts of the program's own tables, as far as the program relies on
// them: the fields it reads and writes by field number, and the named fields it
// reads with their types. The complete layouts (every field, its width) are the
// shipped templates, built from data/*.fields; check_*_layout tells whether a
// field list is one the program can work with.
//
//   LISTA15   family table (LISTA15.RES is its empty template): at least 256
//             fields; the cover screens reach the children, the other relatives,
//             the person blocks and the countries by field number.
//   RENTA15   return-item table (RENTA15.RES): VALOR1 to VALOR45 are fields 11 to
//             55, amount n of an item being field 10 + n.
//   RENTABLA  rate table: module names in fields 4 to 10, yields in 11 to 17.
//
// Errors: nothing here throws; the checks return the problems found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/field_desc.hpp"

namespace app {

struct LayoutProblem {
  int field = 0;  // 1-based field the problem is about; 0 for the table as a whole
  std::string message;
};

// ---- LISTA15 --------------------------------------------------------------------------

// A family table with fewer fields is last year's.
inline constexpr int kLista15MinFields = 256;

// Children 1 to 6: eight fields each from field 33 (suffixes CLA, DNI, NOM, PAR,
// FAM, DIS, CON, CEU after "HIJO" and the child's number).
inline constexpr int kChildFirstField = 33;
inline constexpr int kChildFieldCount = 8;
// Other relatives 1 to 4: seven fields each from field 81 (DNI, NOM, PAR, FAM, DIS,
// CON, RED after "OTRO" and the number).
inline constexpr int kRelativeFirstField = 81;
inline constexpr int kRelativeFieldCount = 7;
// Person blocks (1 declarant, 2 spouse, 3 to 8 children 1 to 6): sex, birth date,
// a third field, change-of-address flag and four flags carried unchanged; persons
// 3 to 8 add the adoption date and the date of death.
inline constexpr int kPersonBlock1Field = 109;
inline constexpr int kPersonBlock2Field = 117;
inline constexpr int kChildBlockFirstField = 125;
inline constexpr int kChildBlockFieldCount = 10;
// Relative blocks 1 to 4: birth, adoption and death dates and a one-character code.
inline constexpr int kRelativeBlockFirstField = 185;
inline constexpr int kRelativeBlockFieldCount = 4;
// Country of residence (character, 3) of persons 1 to 8: field 240 + person.
inline constexpr int kCountryFieldBase = 240;

// Field number of field k (0-based within its group) of child n (1-6).
constexpr int child_field(int n, int k) { return kChildFirstField + kChildFieldCount * (n - 1) + k; }
// Field number of field k of other relative n (1-4).
constexpr int relative_field(int n, int k) { return kRelativeFirstField + kRelativeFieldCount * (n - 1) + k; }
// First field of person p's block (1-8).
constexpr int person_block_field(int p) {
  return p == 1 ? kPersonBlock1Field : p == 2 ? kPersonBlock2Field
                                              : kChildBlockFirstField + kChildBlockFieldCount * (p - 3);
}
// First field of relative n's block (1-4).
constexpr int relative_block_field(int n) { return kRelativeBlockFirstField + kRelativeBlockFieldCount * (n - 1); }
// Country field of person p (1-8).
constexpr int country_field(int p) { return kCountryFieldBase + p; }

// The results stored by finishing and by the wealth complementary data: amounts
// (numeric, 2 decimals, signed) and one-character flags.
const std::vector<std::string_view>& lista15_result_amounts();
const std::vector<std::string_view>& lista15_result_flags();

std::vector<LayoutProblem> check_lista15_layout(const std::vector<xb::FieldDesc>& fields);

// ---- RENTA15 ----------------------------------------------------------------------

inline constexpr int kValorFieldBase = 10;  // amount n is field 10 + n
inline constexpr int kValorCount = 45;
inline constexpr int kRenta15MinFields = kValorFieldBase + kValorCount;

constexpr int valor_field(int n) { return kValorFieldBase + n; }

std::vector<LayoutProblem> check_renta15_layout(const std::vector<xb::FieldDesc>& fields);

// ---- RENTABLA -----------------------------------------------------------------------

inline constexpr int kModuleCount = 7;
inline constexpr int kModuleNameFirstField = 4;   // fields 4 to 10, character 15
inline constexpr int kModuleYieldFirstField = 11;  // fields 11 to 17, numeric, 2 decimals
inline constexpr int kModuleNameWidth = 15;

std::vector<LayoutProblem> check_rentabla_layout(const std::vector<xb::FieldDesc>& fields);

// ---- The lists of prepared import files ----------------------------------------------

// INTERREN.DBF (form 100) and INTERPAT.DBF (form 714): one row per file prepared,
// its name as the system spells it ("\AEAT\100\100007_0.REN") in TEXTO. Shipped
// empty; a preparation creates a missing one with the same layout.
inline constexpr const char* kInterrenFile = "INTERREN.DBF";
inline constexpr const char* kInterpatFile = "INTERPAT.DBF";
const std::vector<xb::FieldDesc>& prepared_list_fields();  // TEXTO C(40)

}  // namespace app
