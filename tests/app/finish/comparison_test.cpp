// The comparison report at the end of finishing, as a user answers its
// question: the whole of COMPARA.TXT for an individual and a separate family
// (results, sum, item list with its section and class codes, the bank account
// line, no invoice line), the printer port breaking a long group onto a new
// sheet under the group's title, and "-" printing nothing.
#include "app/finish/comparison.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../income/income_test_support.hpp"
#include "support/captured_port.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date.hpp"

namespace {

using app::test::Station;

using test_support::CapturedPort;

// A line of the text file put together from (column, text) pieces, columns
// counted from 0 as the print routes place them.
std::string line(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string out;
  for (const auto& [col, text] : pieces) {
    out.resize(static_cast<std::size_t>(col), ' ');
    out += text;
  }
  return out;
}

// The lines of a text file (CR LF ends each).
std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end = file.find("\r\n"); end != std::string::npos; end = file.find("\r\n", from)) {
    lines.push_back(file.substr(from, end - from));
    from = end + 2;
  }
  if (from < file.size()) lines.push_back(file.substr(from));
  return lines;
}

// An item line: number at column 2, section at 7, class at 13, text at 18.
std::string item(const std::string& number, const std::string& section, const std::string& cls,
                 const std::string& text) {
  return line({{2, number}, {7, section}, {13, cls}, {18, text}});
}

// How often `what` occurs in `text`.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

const std::string kRule(79, '-');
const std::string kHeading = " INFORME COMPARATIVO EJERCICIO 2015";
const std::string kColumns = "  Declarante de Renta                           Cuota   Tipo   Oblig.  Impr.";
const std::string kItemColumns = line({{1, "*NUM*RENTA*PATRI*DESCRIPCION"}, {78, "*"}});

class ComparisonTest : public app::test::IncomeFixture {
 protected:
  // The family of `items`, the work date 20-05-2016, the viewer stub, the text file.
  Station& family(const std::function<void(test_support::OfficeBuilder&)>& items) {
    Station& st = on_family(items);
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    st.s.MFECHA = xb::Date::from_ymd(2016, 5, 20);
    return st;
  }

  void report(Station& st, const std::string& keys) {
    run(st, keys, [&st] { app::finish::IMPRCOMP(st.s); });
  }

  test_support::TempDir tools;
};

TEST_F(ComparisonTest, AnIndividualReturnHasOneLineAndItsItems) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.family(5)
        .set("ELEDECLAR", "I")
        .set_person(1, "CUOTA", "1234.56")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "OBLDEC", "+")
        .set_person(1, "RENIMPRES", "+ ");
    b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "21500.00");
    b.item(5, 1, "  ").clave("BA").texto("ES9121000418450200051332");
    b.item(5, 1, "  ").clave("FA").texto("FACTURA HONORARIOS");
  });
  report(st, "{Enter}");

  const std::vector<std::string> expected{
      "",
      line({{0, kHeading}, {65, "20-05-16"}}),
      "",
      " Familia :   5 RUIZ, EVA",
      "",
      kColumns,
      "",
      line({{2, "DECLARACION INDIVIDUAL  . . . . . . . ."},
            {42, "   1,234.56"},
            {56, "ORDIN."},
            {65, "SI"},
            {72, "SI"}}),
      "",
      " " + kRule,
      "",
      " ELEMENTOS DE :   5/ 1.- DECLAR. RUIZ, EVA",
      "",
      kItemColumns,
      item("  1", "  ", "BA", "ES9121000418450200051332"),  // the bank account: no section, class "BA"
      item("  1", "A ", "  ", "EMPRESA SL"),  // the last line: no ruler closes the file
  };
  EXPECT_EQ(lines_of(read("COMPARA.TXT")), expected);
  EXPECT_EQ(st.s.MCCOMMAND, tools.file("view.sh") + " COMPARA.TXT");
}

// A separate return: a line per member, their sum, the family record's line
// whose result 0 prints no amount; sections shown by their menu codes, wealth
// classes by their letters, items held in common under "MATRIM.".
TEST_F(ComparisonTest, ASeparateReturnSumsTheMembersAgainstTheFamilyRecord) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.family(5)
        .spouse("SANZ, LUIS", "87654321X")
        .set("ELEDECLAR", "S")
        .set_person(1, "CUOTA", "1500.25")
        .set_person(1, "TIPDECLAR", "S")
        .set_person(1, "RENIMPRES", "- ")
        .set_person(2, "CUOTA", "-300.00")
        .set_person(2, "TIPDECLAR", "O")
        .set_person(2, "OBLDEC", "+");
    b.item(5, 0, "DA").texto("ALQUILER VIVIENDA");
    b.item(5, 1, "C1").texto("CUENTA AHORRO");
    b.item(5, 1, "  ").clave("FB").texto("FACTURA PENDIENTE");
    b.item(5, 2, "J4").texto("PLAN PENSIONES");
    b.item(5, 2, "  ").clave("K ").texto("PRESTAMO HIPOTECARIO");
  });
  report(st, "{Enter}");

  const std::vector<std::string> expected{
      "",
      line({{0, kHeading}, {65, "20-05-16"}}),
      "",
      " Familia :   5 RUIZ, EVA",
      "",
      kColumns,
      "",
      line({{2, "1.- RUIZ, EVA"}, {42, "   1,500.25"}, {56, "SIMPL."}, {65, "NO"}, {72, "NO"}}),
      "",
      line({{2, "2.- SANZ, LUIS"}, {42, "    -300.00"}, {56, "ORDIN."}, {65, "SI"}, {72, "NO"}}),
      "",
      line({{2, "Suman las cuotas individuales . . . . ."}, {42, "   1,200.25"}}),
      "",
      line({{2, "DECLARACION CONJUNTA  . . . . . . . . ."}, {56, "PENTE."}, {65, "NO"}, {72, "NO"}}),
      "",
      " " + kRule,
      "",
      " ELEMENTOS DE :   5/ 0.- MATRIM. RUIZ, EVA",
      "",
      kItemColumns,
      item("  1", "DA", "  ", "ALQUILER VIVIENDA"),
      "",
      " " + kRule,
      "",
      " ELEMENTOS DE :   5/ 1.- DECLAR. RUIZ, EVA",
      "",
      kItemColumns,
      item("  1", "B1", "  ", "CUENTA AHORRO"),
      "",
      " " + kRule,
      "",
      " ELEMENTOS DE :   5/ 2.- CONYUG. SANZ, LUIS",
      "",
      kItemColumns,
      item("  1", "  ", "M ", "PRESTAMO HIPOTECARIO"),
      item("  1", "I4", "  ", "PLAN PENSIONES"),
  };
  EXPECT_EQ(lines_of(read("COMPARA.TXT")), expected);
}

// The declarant's long list on a 30-row sheet: items after row 20 go to a new
// sheet whose header repeats the group's title; the text file of the same
// family runs without breaks.
TEST_F(ComparisonTest, OnThePrinterALongGroupContinuesOnANewSheetUnderItsTitle) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "I");
    for (int n = 1; n <= 9; ++n) b.item(5, 1, "A ").texto("EMPRESA " + std::to_string(n));
  });
  st.s.MLONG = 30;

  report(st, "{Enter}");
  const std::string file = read("COMPARA.TXT");
  EXPECT_EQ(file.find("Fecha"), std::string::npos);
  EXPECT_EQ(count(file, kRule), 1u);  // the group's rule; no ruler closes the file
  EXPECT_NE(file.find("EMPRESA 9"), std::string::npos);

  st.s.MMEMIMPWIN = "-";
  st.s.MMEMIMPRE = "-";
  CapturedPort port(tools.file("port.prn"));
  report(st, "{Enter}");
  const std::string bytes = port.bytes();
  ASSERT_FALSE(bytes.empty());
  // The page length and a CR, then the heading's first row.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x1b" "C") + static_cast<char>(30) + "\r\r\n I");
  const std::size_t sheet = bytes.find('\x0c');
  ASSERT_NE(sheet, std::string::npos);
  EXPECT_EQ(bytes.find('\x0c', sheet + 1), bytes.size() - 2);  // the closing break only

  // Rows 14 to 20 hold items 1 to 7 on the first sheet.
  const std::string first = bytes.substr(0, sheet);
  EXPECT_NE(first.find("EMPRESA 7"), std::string::npos);
  EXPECT_EQ(first.find("EMPRESA 8"), std::string::npos);

  const std::vector<std::string> second = lines_of(bytes.substr(sheet + 2, bytes.size() - 2 - sheet - 2));
  const std::vector<std::string> expected{
      "",
      line({{5, "Fecha : 20-05-16"}, {65, "P\xA0gina :  2"}}),
      "",
      line({{5, "Familia :   5 RUIZ, EVA"}}) + std::string(26, ' '),  // the name as stored, 35 wide
      "",
      " " + kRule,
      "",
      " ELEMENTOS DE :   5/ 1.- DECLAR. RUIZ, EVA" + std::string(26, ' '),
      "",
      kItemColumns,
      item("  8", "A ", "  ", "EMPRESA 8"),
      item("  9", "A ", "  ", "EMPRESA 9"),
  };
  EXPECT_EQ(second, expected);
}

TEST_F(ComparisonTest, NoAtTheQuestionWritesNothing) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "I");
    b.item(5, 1, "A ").texto("EMPRESA SL");
  });
  st.s.MCCOMMAND = "";
  report(st, "-");

  ASSERT_FALSE(shots.empty());
  const app::test::Shot& shot = shots.front();
  EXPECT_NE(shot.row(3).find(" 1.4.- IMPRESION DE INFORME COMPARATIVO Y ELEMENTOS "), std::string::npos);
  EXPECT_EQ(shot.at(1, 4, 20), "Familia    :   5 RUI");
  EXPECT_EQ(shot.at(8, 17, 39), "¡ ATENCION ! con esta opción se listará");
  EXPECT_EQ(shot.prompt(), "¿ IMPRIMIR ?  [ ]  [-] No   ¡ PREPARE LA IMPRESORA !");
  EXPECT_EQ(shots.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path("COMPARA.TXT")));
  EXPECT_EQ(st.s.MCCOMMAND, "");
}

}  // namespace
