// A family whose data no entry screen would have let through, printed whole to
// VISRENTA.TXT: a family record without its period dates, a wage and a letting
// income wider than the amount fields, a property without reference or
// description, and more let properties than a sheet of page 4 has rows. The
// run ends normally, the extra sheet is there, the amounts that do not fit
// fill their fields with "*", and every caption stays on its value's line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "printed_lines.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::line_of;
using app::test::lines_of;
using app::test::Station;

// The sheets of page `page` ("4"): the lines from each of its headings to the
// next heading.
std::vector<std::vector<std::string>> sheets(const std::vector<std::string>& lines, const std::string& page) {
  std::vector<std::vector<std::string>> found;
  bool in = false;
  for (const std::string& l : lines) {
    if (l.starts_with(" RENTA :")) {
      const std::size_t at = l.rfind("  PAGINA ");
      const std::string code = at == std::string::npos ? std::string() : l.substr(at + 9);
      in = code == page || code.starts_with(page + "/") || code.starts_with(page + " /");
      if (in) found.emplace_back();
    }
    if (in) found.back().push_back(l);
  }
  return found;
}

std::string cut(const std::string& line, int col, int width = 11) {
  const auto c = static_cast<std::size_t>(col);
  return c >= line.size() ? std::string() : line.substr(c, static_cast<std::size_t>(width));
}

class BadInputTest : public app::test::IncomeFixture {
 protected:
  test_support::TempDir tools;
};

TEST_F(BadInputTest, ImpossibleItemsArePrintedOnTheirSheetsWithoutShiftingCaptions) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5)
        .set("ELEDECLAR", "I")
        .set("TIPDECLAR", "O")
        .set("PERIODO", xb::Date())
        .set("DIAS", "0")
        .set_person(1, "PERIODO", xb::Date())
        .set_person(1, "DIAS", "0");
    b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "123456789.00").valor(2, "3000.00");
    for (int n = 1; n <= 4; ++n) {
      const std::string ref = "REF" + std::to_string(n);
      b.item(5, 1, "B ")
          .texto(n == 2 ? std::string(60, ' ') : "  " + xb::padr(ref, 20) + "PISO " + ref)
          .valor(5, "1")
          .valor(4, "100.00")
          .valor(7, "1")
          .valor(21, "1")
          .valor(9, n == 1 ? "987654321.00" : std::to_string(1000 * n) + ".00");
    }
  });
  const std::string stub = tools.file("view.sh");
  test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
  ::chmod(stub.c_str(), 0755);
  st.s.MMEMDIRWIN = stub;
  st.s.MMEMIMPWIN = "+";

  run(st, "51+00---", [&st] { app::family_menu(st.s); });
  const std::vector<std::string> lines = lines_of(read("VISRENTA.TXT"));
  ASSERT_GT(lines.size(), 20U);
  EXPECT_EQ(st.s.MCCOMMAND, tools.file("view.sh") + " VISRENTA.TXT");  // the run reached the viewer

  // Without its period the first page keeps its caption line.
  EXPECT_NE(line_of(lines, "Declaraci\xF3n    ORDINARIA INDIVIDUAL Per\xEDodo: desde el"), "");
  // The wage of 123,456,789.00 fills the field of its caption with "*".
  const std::string stars(11, '*');
  EXPECT_EQ(cut(line_of(lines, "Retribuciones dinerarias"), 67), stars);

  // Page 4 on two sheets: properties 1-3, then 4; each income on its caption's line.
  const std::vector<std::vector<std::string>> sheet = sheets(lines, "4");
  ASSERT_EQ(sheet.size(), 2U);
  const std::string letting = "Arrendamiento: retenciones";
  EXPECT_EQ(cut(line_of(sheet[0], letting, 0), 67), stars);
  EXPECT_EQ(xb::alltrim(cut(line_of(sheet[0], letting, 1), 67)), "2,000.00");
  EXPECT_EQ(xb::alltrim(cut(line_of(sheet[0], letting, 2), 67)), "3,000.00");
  EXPECT_EQ(line_of(sheet[0], letting, 3), "");
  EXPECT_EQ(xb::alltrim(cut(line_of(sheet[1], letting), 67)), "4,000.00");
  EXPECT_EQ(line_of(sheet[1], letting, 1), "");
  EXPECT_NE(line_of(sheet[1], "REF4"), "");
  // The property without texts keeps its place: number 2 between 1 and 3.
  EXPECT_EQ(xb::alltrim(cut(line_of(sheet[0], "  DECLAR  ", 1), 3, 3)), "2");
  // Every amount of the file stands on a captioned line, at most the width of its field.
  for (const std::string& l : lines) {
    SCOPED_TRACE(l);
    EXPECT_LE(l.size(), 80U);
    if (l.find('*') == std::string::npos) continue;
    EXPECT_EQ(l.find("****"), l.rfind(stars));  // one field of stars, never wider
    EXPECT_NE(xb::alltrim(l.substr(0, l.find('*'))), "");
  }
}

}  // namespace
