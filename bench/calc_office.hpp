// A synthetic office for the calculation benchmark (calc_bench.cpp): the
// program's own family table LISTA15 and return-item table RENTA15, installed
// from the shipped templates (so with every field of the year's layouts) and
// filled with families of one to eight persons who file and their items, with
// the index files of app::kIndexFiles, so that app::open_tables opens the
// folder like any office's. Written once and reused while its size tag
// (CALCOFFICE.SIZE) matches.
//
// The families: numbers 1 to `families` (998, the highest the numbering
// gives), each with its family record (DECLANUM 0: the declarant, the spouse in
// CONYU*, up to six children in HIJOn*, COMUNIDAD spread over 1-17) and a
// person record for each one who files: 1 the declarant, 2 the spouse, 3 to 8
// the children who file their own return.
//
// The items: about `items` / `families` a family (from a third of that to
// five thirds of it), shared among its persons: the couple's common items
// (person 0) only where the spouse files too; income items mostly of the
// sections "A ", "B ", "C1", "D1", "F2", "J1", "OD" and "DC", with a few
// amounts each, a quarter of them with a wealth class and value as well; and
// wealth-only items (APARTADO "  ") of the classes "A ", "B ", "E1", "F2",
// "DE" ... No family has more items on a list that a form-100 page carries a
// few to a sheet (page 4's "D1" and "DC", page 7's "E2") than one return's
// sheets can carry. The items of all families lie in the table in random order
// (as in the runtime benchmarks' office, bench/office.cpp), so that no walk of
// one family's items reads neighbouring records. The generator is seeded:
// every office of one size holds the same records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/workarea/work_area.hpp"

namespace app {
class Session;
}

namespace bench {

struct CalcOfficeSize {
  int families = 998;
  std::uint32_t items = 1'000'000;
};

// The size of $QUIRMEDA_CALC_FAMILIES and $QUIRMEDA_CALC_ITEMS where set (a
// smaller office for a quick run), else the full one. std::invalid_argument
// for a value that is not a number in range (families 1-998, items 1-9,999,999).
CalcOfficeSize calc_office_size_from_env();

// The office's folder: "calc-office" in the benchmarks' data directory (bench_dir()).
std::string calc_office_dir();

// Makes sure `dir` holds the office of `size` (generating it in a folder beside
// it and putting it in place when it is missing or of another size). Returns
// the number of items. std::runtime_error when the tables cannot be installed
// or opened, with the program's message and the cause.
std::uint32_t ensure_calc_office(const std::string& dir, const CalcOfficeSize& size);

// One family as the family register leaves it current.
struct OfficeFamily {
  long number = 0;      // MNUMERO (RENTANUM)
  long record = 0;      // MREGISLIS: the family record's number in LISTA15
  std::string persons;  // MMENUDECLA: "1", "12", "134"; "0" in front when the spouse files
  // The digits of the family's joint return: `persons` without the leading "0".
  std::string digits() const { return persons.starts_with('0') ? persons.substr(1) : persons; }
};

// The families of LISTA15 in the area (order 1 controlling: RENTANUM), read
// from their family and person records.
std::vector<OfficeFamily> office_families(xb::WorkArea& lista);

// The family current in `s`, as the family register leaves it, and the class
// and obligation as the caller sets them before a calculation.
void make_current(app::Session& s, const OfficeFamily& f);

}  // namespace bench
