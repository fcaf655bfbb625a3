// The wealth-tax display printed on the printer port (a capture file standing
// for it): the run opens with the page length, each page under its heading
// (the page code as typed, its blank kept), ends with one sheet break, "00"
// ejects after page 10 whatever page follows it, and a stored text holding ESC
// and FF reaches the port as blanks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../income/income_test_support.hpp"
#include "app/shell/menus.hpp"
#include "support/captured_port.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"

namespace {

using app::test::Station;

using test_support::CapturedPort;

class WealthPortTest : public app::test::IncomeFixture {
 protected:
  // The couple's wealth: the declarant's name and a holding's text carry ESC and FF.
  Station& couple() {
    Station& st = on_family([](test_support::OfficeBuilder& b) {
      b.family(5)
          .declarant(
              "RUIZ\x1b"
              "E, EVA\x0c",
              "12345678Z")
          .spouse("LOPEZ, ANTONIO", "87654321X")
          .set("ELEDECLAR", "C")
          .set("TIPDECLAR", "O")
          .set("PATIMPRES", "- ");
      b.item(5, 0, "  ").clave("A ").texto("PO9872023VH5797S0001WXAPARTAMENTO PLAYA, ALICANTE").valor("240000");
      b.item(5, 1, "  ").clave("A ").texto("PH1234567VK4713N0001ABCALLE MAYOR 1, MADRID").valor("950000");
      b.item(5, 0, "  ").clave("D ").texto("BANCO AHORRO").valor("60000");
      b.item(5, 1, "  ")
          .clave("F1")
          .texto(
              "ACCIONES\x1b"
              "E TELEFONO\x0c SA")
          .valor("395000");
    });
    return on_port(st);
  }

  // Print runs go to the printer port, sheets of 66 lines.
  static Station& on_port(Station& st) {
    st.s.MMEMIMPWIN = "-";
    st.s.MMEMIMPRE = "+";
    st.s.MLONG = 66;
    return st;
  }

  test_support::TempDir tools;
};

TEST_F(WealthPortTest, OnePageOnThePortEndsWithOneBreakAndNoDataControlBytes) {
  Station& st = couple();
  CapturedPort port(tools.file("port.prn"));
  run(st, "61+5 ---", [&st] { app::family_menu(st.s); });  // page 5: the quoted holdings
  const std::string bytes = port.bytes();
  ASSERT_FALSE(bytes.empty());

  // The page length first, the heading with the name made safe.
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x1b"
                                            "C") +
                                    static_cast<char>(66));
  EXPECT_NE(bytes.find("PATRIMONIO :   5/ 1.- DECLAR. RUIZ E, EVA"), std::string::npos);
  // The heading ends with the page code as typed, its blank included.
  EXPECT_NE(bytes.find("  PAGINA 5 \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("ACCIONES E TELEFONO  SA"), std::string::npos);
  // One break, at the end; no other ESC than the page length's.
  EXPECT_EQ(bytes.find('\x0c'), bytes.size() - 2);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x0c\r");
  EXPECT_EQ(bytes.find('\x1b', 1), std::string::npos);
}

// "00" on the port: pages 1 to 10 on one sheet each side of page 10's break (the
// one within the run), and the break of the close: two form feeds in all.
TEST_F(WealthPortTest, AllPagesOnThePortBreakAfterPageTenAndAtTheEnd) {
  Station& st = couple();
  CapturedPort port(tools.file("port.prn"));
  run(st, "61+00---", [&st] { app::family_menu(st.s); });
  const std::string bytes = port.bytes();
  ASSERT_FALSE(bytes.empty());
  const std::size_t first = bytes.find('\x0c');
  ASSERT_NE(first, std::string::npos);
  const std::size_t second = bytes.find('\x0c', first + 1);
  EXPECT_EQ(second, bytes.size() - 2);
  EXPECT_EQ(bytes.find('\x0c', second + 1), std::string::npos);
  // Page 10 (the scale) ends the first sheet; the second one holds the pages after it.
  EXPECT_NE(bytes.rfind("PAGINA 10", first), std::string::npos);
  EXPECT_EQ(bytes.find("PAGINA 10", first), std::string::npos);
  EXPECT_NE(bytes.find("PAGINA", first), std::string::npos);
}

// "00" on the port for a declarant without property (page 2 empty): page 10
// still ends its sheet, and pages 4 and 5 share the next one, a ruler between
// them.
TEST_F(WealthPortTest, AllPagesOnThePortBreakAfterPageTenWhenPageTwoHasNoData) {
  Station& st = on_port(on_family([](test_support::OfficeBuilder& b) {
    b.family(5).set("PATIMPRES", "- ");
    b.item(5, 1, "  ").clave("D ").texto("BANCO AHORRO").valor("60000");
    b.item(5, 1, "  ").clave("F1").texto("ACCIONES TELEFONO SA").valor("1395000");
  }));
  CapturedPort port(tools.file("port.prn"));
  run(st, "61+00---", [&st] { app::family_menu(st.s); });
  const std::string bytes = port.bytes();
  ASSERT_FALSE(bytes.empty());
  const std::size_t page10 = bytes.find("PAGINA 10");
  const std::size_t page4 = bytes.find("PAGINA 4");
  const std::size_t page5 = bytes.find("PAGINA 5");
  ASSERT_NE(page10, std::string::npos);
  ASSERT_NE(page4, std::string::npos);
  ASSERT_NE(page5, std::string::npos);
  EXPECT_EQ(bytes.find("PAGINA 2"), std::string::npos);
  // Two form feeds: between page 10 and page 4, and the close's.
  const std::size_t first = bytes.find('\x0c');
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(page10, first);
  EXPECT_LT(first, page4);
  EXPECT_EQ(bytes.find('\x0c', first + 1), bytes.size() - 2);
  // Page 4 opens its sheet with its heading on the first line; page 5 follows
  // under a ruler.
  const std::string sheet = " PATRIMONIO :   5/ 1.- DECLAR. RUIZ, EVA";
  EXPECT_EQ(bytes.substr(first, 2 + sheet.size()), "\x0c\r" + sheet);
  EXPECT_EQ(bytes.find("\r\n", first), page4 + std::string("PAGINA 4 ").size());
  EXPECT_NE(bytes.substr(page4, page5 - page4).find(std::string(79, '-')), std::string::npos);
}

}  // namespace
