// What the tests of the page writers of the form-100 and form-714 files share:
// an office built for the test, one of its returns made ready in file mode, and
// the page's sheets written the way the file's envelope asks for them, each
// checked for its length and for fields too long for their positions.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "../calc/calc_test_support.hpp"
#include "app/display/item_loaders.hpp"
#include "app/efile/income_file.hpp"
#include "support/office_builder.hpp"
#include "support/values.hpp"

namespace app::efile::test {

// Family 7 unless a test says otherwise.
struct PageOffice {
  calc::test::CalcOffice o;
  display::ColumnArrays cols;

  // Family `family`: the declarant GARCIA PEREZ, JUAN and the spouse LOPEZ RUIZ, ANA.
  test_support::FamilyBuilder& couple(long family = 7) {
    return o.b.family(family).declarant("GARCIA PEREZ, JUAN", "12345678Z").spouse("LOPEZ RUIZ, ANA", "87654321X");
  }

  // A_LIQUI[n] set by hand.
  void slot(int n, const char* v) { o.s.A_LIQUI[static_cast<std::size_t>(n)] = test_support::dec(v); }

  // Return `declar` ("0" the joint one) over the persons `persons`, in file
  // mode (income option 6), its family `family` made current with the persons
  // `opened` (MMENUDECLA); the filing members (MMENUVAL) are `persons`.
  Declaration declaration(const std::string& declar = "0", const std::string& persons = "012", long family = 7,
                          const std::string& opened = "012") {
    o.open(family, opened);
    o.s.MOPCION = "6";
    Declaration d(o.s, cols, declar, persons);
    d.MMENUVAL = persons;
    return d;
  }

  // Member `declar`'s wealth return in file mode (wealth option 4), its family
  // `family` made current with the persons `opened`.
  Declaration wealth_declaration(const std::string& declar = "1", long family = 7, const std::string& opened = "") {
    o.open(family, opened);
    o.s.MOPCION = "4";
    return Declaration(o.s, cols, declar, declar);
  }

  // Sheet d.MPAGACTU of `writer`'s page: `length` bytes, no field overflowing.
  static RecordOut sheet_of(Declaration& d, PageWriter writer, std::size_t length) {
    RecordOut out;
    writer(d, out);
    EXPECT_EQ(out.bytes.size(), length) << "sheet " << d.MPAGACTU;
    EXPECT_TRUE(out.overflows.empty()) << "sheet " << d.MPAGACTU;
    return out;
  }

  // The record of a page of one sheet: the writer leaves MPAGCOMP at 1.
  static RecordOut only_sheet(Declaration& d, PageWriter writer, std::size_t length) {
    RecordOut out = sheet_of(d, writer, length);
    EXPECT_EQ(d.MPAGCOMP, 1);
    return out;
  }

  // Every sheet of the page as the envelope asks for them: sheet 1, then the
  // further sheets while MPAGACTU is not above the MPAGCOMP the writer leaves.
  static std::vector<RecordOut> every_sheet(Declaration& d, PageWriter writer, std::size_t length) {
    d.MPAGCOMP = 1;
    std::vector<RecordOut> records;
    for (d.MPAGACTU = 1; records.empty() || d.MPAGACTU <= d.MPAGCOMP; ++d.MPAGACTU)
      records.push_back(sheet_of(d, writer, length));
    return records;
  }

  // The bytes of every sheet.
  static std::vector<std::string> bytes_of(const std::vector<RecordOut>& records) {
    std::vector<std::string> bytes;
    for (const RecordOut& r : records) bytes.push_back(r.bytes);
    return bytes;
  }
};

}  // namespace app::efile::test
