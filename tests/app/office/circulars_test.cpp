// Circular texts and circular letters as the office works with them: option 6.3
// edits a circular (or creates it) and prints a test copy; option 6.6 prints the
// letters, whose pages are checked row by row on the captured printer port.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../maint/maint_test_support.hpp"
#include "print_sheets.hpp"
#include "support/captured_port.hpp"
#include "support/golden.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date.hpp"

namespace {

using app::test::Shot;
using app::test::Station;

const std::string kCreate = "¿ CREARLA ?   [ ]  [+] Si / [-] No  ¡ NO ESTA CREADA !";
const std::string kConfirm = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir";
const std::string kOfficeMenu = "¿ OPCION ?";

// Main menu "6", office option `option`, the option's keys; then out of the
// office menu and of the program.
std::string office_option(char option, const std::string& keys) { return std::string("6") + option + keys + "--+"; }

using app::test::sheets;

std::string at_col(int col, const std::string& text) { return std::string(static_cast<std::size_t>(col), ' ') + text; }

// A circular file of `n` lines "LINEA 01", "LINEA 02" ...
std::string numbered_lines(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += (i < 10 ? "LINEA 0" : "LINEA ") + std::to_string(i) + "\r\n";
  return bytes + "\x1A";
}

class CircularsTest : public app::test::MaintFixture {
 protected:
  // Family 7 with an address; the station with fixed date, page length and
  // letterhead, every field waiting for Enter.
  Station& prepared() {
    Station& st = office([](test_support::OfficeBuilder& b) {
      b.family(7)
          .declarant("GARCIA PEREZ, JUAN", "12345678Z")
          .set("CODIGVIA", "CL")
          .set("NOMBRVIA", "MAYOR                        +")
          .set("NUMERVIA", "12")
          .set("PUERTVIA", "2A")
          .set("CODIGPOS", "28013")
          .set("MUNIC", "MADRID")
          .set("PROVI", "MADRID");
    });
    app::test::ready_to_print(st);
    st.s.MMEMCABE = "+";
    st.s.MMEMLINEA1 = "ASESORIA EJEMPLO";
    st.s.MMEMLINEA2 = "C/ MAYOR, 1";
    st.s.MMEMLINEA3 = "28013 MADRID";
    st.s.MMEMLINEA4 = "TEL. 910 000 000";
    st.s.MMEMLINEA5 = "";
    st.s.MMEMLINEA6 = "";
    st.s.MMEMLUGAR = "MADRID   ";
    return st;
  }

  // Option 6.6 by declarations over every family, one letter per family.
  void print_letters(Station& st, const std::string& name) {
    drive(st, office_option('6', name + "{Enter}-{Enter}{Enter}+{Enter}+{Enter}+{Enter}{Enter}"));
  }

  test_support::TempDir tools;
  test_support::CapturedPort port{tools.file("port")};
};

// ---- 6.3 ----------------------------------------------------------------------------

// A name typed in lower case is the upper-case file; a new circular starts
// empty and exists only once "+" answers the save question; the file ends every
// line with CR LF, then 1A.
TEST_F(CircularsTest, ANewCircularIsSavedWithPlus) {
  Station& st = prepared();
  bool there_at_confirmation = true;
  const std::vector<Shot> seen = RegisterFixture::drive(
      st, office_option('3', "oferta{Enter}+HOLA{Enter}ADIOS{Ctrl+W}+{Enter}-{Enter}{Enter}"), [&](const Shot& shot) {
        if (shot.prompt().starts_with(kConfirm)) there_at_confirmation = exists("OFERTA.TXT");
      });
  const Shot* create = first(seen, kCreate);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->at(12, 38, 8), "OFERTA  ");
  const Shot* confirm = first(seen, kConfirm);
  ASSERT_NE(confirm, nullptr);
  EXPECT_NE(confirm->row(3).find(" 6.3.- EDITAR CIRCULAR : OFERTA.TXT "), std::string::npos);
  EXPECT_FALSE(there_at_confirmation);
  EXPECT_EQ(read("OFERTA.TXT"), "HOLA\r\nADIOS\r\n\x1A");
}

TEST_F(CircularsTest, ANewCircularIsNotSavedWithMinus) {
  Station& st = prepared();
  drive(st, office_option('3', "oferta{Enter}+HOLA{Ctrl+W}-{Enter}-{Enter}{Enter}"));
  EXPECT_NE(shot_starting(kConfirm), nullptr);
  EXPECT_FALSE(exists("OFERTA.TXT"));
}

// A blank and a "Ñ" are refused with the block of what a name may hold; a
// blank name leaves the option.
TEST_F(CircularsTest, NamesOutsideTheAllowedCharactersAreRefused) {
  Station& st = prepared();
  drive(st, office_option('3', "MI CIRC{Enter}{Ctrl+Y}AÑO{Enter}{Ctrl+Y}{Enter}"));
  // The block stands beside the refused name when it is asked again.
  for (const std::string name : {"MI CIRC ", "AÑO     "}) {
    SCOPED_TRACE(name);
    const Shot* refused = nullptr;
    for (const Shot& shot : shots)
      if (shot.at(12, 38, 8) == name && shot.at(13, 48, 27) == "¡ NOMBRE NO VALIDO ! Solo :") refused = &shot;
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->at(14, 48, 30), "Letras : A hasta Z, sin Ñ ni ñ");
    EXPECT_EQ(refused->at(15, 48, 14), "Números: Todos");
    EXPECT_EQ(refused->at(16, 48, 10), "Signos : _");
  }
  EXPECT_EQ(shot_starting(kCreate), nullptr);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".TXT") << e.path();
}

// An existing circular is edited from its text; Esc abandons the edit and the
// option without the save questions; Ctrl+W and "+" save the edited text.
TEST_F(CircularsTest, EscLeavesTheFileAsItWasAndCtrlWSavesTheEdit) {
  const std::string before = "UNO\r\nDOS\r\n\x1A";
  Station& st = prepared();
  write("OFERTA.TXT", before);
  drive(st, office_option('3', "OFERTA{Enter}XX{Esc}"));
  EXPECT_EQ(read("OFERTA.TXT"), before);
  EXPECT_EQ(shot_starting(kConfirm), nullptr);
  EXPECT_EQ(shot_starting(kCreate), nullptr);

  drive(st, office_option('3', "OFERTA{Enter}{Ctrl+PgDn}TRES{Ctrl+W}+{Enter}-{Enter}{Enter}"));
  EXPECT_EQ(read("OFERTA.TXT"), "UNO\r\nDOS\r\nTRES\r\n\x1A");
}

// The test copy prints the text with the placeholders; TEXTO.TXT is gone
// after; an empty text prints nothing.
TEST_F(CircularsTest, TheTestCopyPrintsPlaceholders) {
  Station& st = prepared();
  write("OFERTA.TXT", "ESTIMADO CLIENTE:\r\n\x1A");
  drive(st, office_option('3', "OFERTA{Enter}{Ctrl+W}-{Enter}+{Enter}{Enter}"));
  const auto printed = sheets(port.bytes());
  ASSERT_EQ(printed.size(), 1u);
  const std::vector<std::string>& rows = printed[0];
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[10], at_col(40, "NOMBRE"));
  EXPECT_EQ(rows[11], at_col(40, "DIRECCION"));
  EXPECT_EQ(rows[12], at_col(40, "C.POSTAL  POBLACION"));
  EXPECT_EQ(rows[14], at_col(10, "MADRID, 12-05-16"));
  EXPECT_EQ(rows[15], at_col(10, "N/Ref.: OFERTA.TXT DECLA."));
  EXPECT_EQ(rows[19], at_col(10, "ESTIMADO CLIENTE:"));
  EXPECT_FALSE(exists("TEXTO.TXT"));

  const std::string first_copy = port.bytes();
  drive(st, office_option('3', "VACIA{Enter}+{Ctrl+W}-{Enter}+{Enter}{Enter}{Enter}"));
  bool shown = false;
  for (const Shot& shot : shots) shown = shown || shot.at(23, 1, 29) == "¡ NO HAY TEXTO QUE IMPRIMIR !";
  EXPECT_TRUE(shown);
  EXPECT_EQ(port.bytes(), first_copy);  // nothing more was printed
  EXPECT_FALSE(exists("VACIA.TXT"));
}

// ---- Letters ------------------------------------------------------------------------------

// 40 lines fit the first page (rows 19 to 58) of a 72-line page, without a
// page number.
TEST_F(CircularsTest, FortyLinesFitOnePage) {
  Station& st = prepared();
  write("OFERTA.TXT", numbered_lines(40));
  print_letters(st, "OFERTA");
  const auto printed = sheets(port.bytes());
  ASSERT_EQ(printed.size(), 1u);
  const std::vector<std::string>& rows = printed[0];
  ASSERT_EQ(rows.size(), 59u);
  EXPECT_EQ(rows[19], at_col(10, "LINEA 01"));
  EXPECT_EQ(rows[58], at_col(10, "LINEA 40"));
  EXPECT_EQ(rows[15], at_col(10, "N/Ref.: OFERTA.TXT   7/0"));
}

// 50 lines: page 1 up to row 61 with -1- at row 63, page 2 from row 10 with
// -2- at row 63. The whole print stream is the golden one.
TEST_F(CircularsTest, FiftyLinesContinueOnPageTwo) {
  Station& st = prepared();
  write("OFERTA.TXT", numbered_lines(50));
  print_letters(st, "OFERTA");
  const std::string bytes = port.bytes();
  test_support::expect_golden("office", "letter_two_pages.prn", bytes);
  const auto printed = sheets(bytes);
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(printed[0].size(), 64u);
  EXPECT_EQ(printed[0][61], at_col(10, "LINEA 43"));
  EXPECT_EQ(printed[0][62], "");
  EXPECT_EQ(printed[0][63], at_col(40, "-1-"));
  ASSERT_EQ(printed[1].size(), 64u);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(printed[1][static_cast<std::size_t>(row)], "") << row;
  EXPECT_EQ(printed[1][10], at_col(10, "LINEA 44"));
  EXPECT_EQ(printed[1][16], at_col(10, "LINEA 50"));
  EXPECT_EQ(printed[1][63], at_col(40, "-2-"));
}

// Without the letterhead the addressee still starts at row 10; a stored ESC
// in the text reaches the port as a blank.
TEST_F(CircularsTest, NoLetterheadKeepsTheRowsAndTextBytesAreSafe) {
  Station& st = prepared();
  st.s.MMEMCABE = "-";
  write("OFERTA.TXT",
        "PRECIO \x1B"
        "E 10\r\n\x1A");
  print_letters(st, "OFERTA");
  const std::string bytes = port.bytes();
  EXPECT_EQ(bytes.find("ASESORIA"), std::string::npos);
  const auto printed = sheets(bytes);
  ASSERT_EQ(printed.size(), 1u);
  const std::vector<std::string>& rows = printed[0];
  ASSERT_EQ(rows.size(), 20u);
  for (int row = 1; row < 10; ++row) EXPECT_EQ(rows[static_cast<std::size_t>(row)], "") << row;
  EXPECT_EQ(rows[10], at_col(40, "GARCIA PEREZ, JUAN"));
  EXPECT_EQ(rows[11], at_col(40, "CL    MAYOR 12      2A"));
  EXPECT_EQ(rows[12], at_col(40, "28013 MADRID MADRID"));
  EXPECT_EQ(rows[19], at_col(10, "PRECIO  E 10"));
}

}  // namespace
