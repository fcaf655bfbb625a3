// Letters and address labels for the addressees chosen by declarations
// (options 6.6 and 6.7): the range of families, one addressee per family or
// every person, the filter on finished returns, and the label rows two across,
// read back from the captured printer port.
#include <gtest/gtest.h>

#include <functional>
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

using app::test::sheets;

std::string padded(const std::string& text) { return text + std::string(35 - text.size(), ' '); }

// The keys of options 6.6 (letters of OFERTA.TXT) and 6.7 (labels) by
// declarations: the range, the three "+"/"-" answers, for labels the count,
// the confirmation; then out of the office menu and the program.
// `then`: the keys of the message that ends the option, when one is shown.
std::string letters(const std::string& range, char solo, char pending, char finished, const std::string& then = "") {
  return std::string("66OFERTA{Enter}-") + range + solo + "{Enter}" + pending + "{Enter}" + finished +
         "{Enter}{Enter}" + then + "--+";
}
std::string labels(const std::string& range, int per_client, char solo = '+', const std::string& then = "") {
  return std::string("67-") + range + solo + "{Enter}+{Enter}+{Enter}" + std::to_string(per_client) + "{Enter}{Enter}" +
         then + "--+";
}
const std::string kWhole = "{Enter}{Enter}";

class AddresseesTest : public app::test::MaintFixture {
 protected:
  // Families 1 (declarant and spouse, returns finished), 2 and 5 (declarant
  // only, unfinished); each family record carries a name of its own.
  static void three_families(test_support::OfficeBuilder& b) {
    b.family(1)
        .declarant("ALBA ROS, ANA", "12345678Z")
        .spouse("BUENO GIL, LUIS", "87654321X")
        .set("DECLANOM", "FAMILIA UNO")
        .set("ELEDECLAR", "I")
        .set("PATIMPRES", "- ")
        .set("CODIGVIA", "CL")
        .set("NOMBRVIA", "MAYOR                        +")
        .set("NUMERVIA", "12")
        .set("PUERTVIA", "2A")
        .set("CODIGPOS", "28013")
        .set("MUNIC", "MADRID")
        .set("PROVI", "MADRID");
    b.family(2).declarant("CANO DIAZ, EVA", "11111111H").set("DECLANOM", "FAMILIA DOS");
    b.family(5)
        .declarant("DURO MAS, TEO", "22222222J")
        .set("DECLANOM", "FAMILIA TRES")
        .set("CODIGPOS", "08001")
        .set("MUNIC", "BARCELONA")
        .set("PROVI", "BARCELONA");
  }

  // An office of `families`, ready to print letters of OFERTA.TXT.
  Station& prepared(const std::function<void(test_support::OfficeBuilder&)>& families = three_families) {
    Station& st = office(families);
    app::test::ready_to_print(st);
    st.s.MMEMCABE = "-";
    st.s.MMEMLUGAR = "MADRID";
    write("OFERTA.TXT", "ESTIMADO CLIENTE:\r\n\x1A");
    return st;
  }

  // The name row of every letter printed (one sheet per letter).
  std::vector<std::string> letter_names() const {
    std::vector<std::string> names;
    for (const auto& sheet : sheets(port.bytes())) names.push_back(sheet.at(10).substr(40));
    return names;
  }
  // The label rows printed, without the run's set-up codes before the first.
  std::vector<std::vector<std::string>> label_rows() const {
    std::vector<std::vector<std::string>> rows = sheets(port.bytes());
    if (!rows.empty()) rows[0][0].erase(0, rows[0][0].rfind('\r') + 1);
    return rows;
  }
  // Line 1 of every label row printed.
  std::vector<std::string> label_names() const {
    std::vector<std::string> names;
    for (const auto& row : label_rows()) names.push_back(row.at(0));
    return names;
  }
  void forget_printed() { test_support::write_bytes(tools.file("port"), ""); }

  test_support::TempDir tools;
  test_support::CapturedPort port{tools.file("port")};
};

// ---- Letters by declarations ------------------------------------------------------------

// A spouse's record the family record does not name (a cover save appended it
// and ended before the family named her) gets no letter.
TEST_F(AddresseesTest, APersonRecordTheFamilyDoesNotNameGetsNoLetter) {
  Station& st = prepared([](test_support::OfficeBuilder& b) {
    b.family(1).declarant("ALBA ROS, ANA", "12345678Z").spouse_not_named("BUENO GIL, LUIS", "87654321X");
  });
  drive(st, letters(kWhole, '-', '+', '+'));
  EXPECT_EQ(letter_names(), (std::vector<std::string>{"ALBA ROS, ANA"}));
}

// "Sólo 1er." "+": one letter per family, to the family record; "-": one per
// person record, none to the family record.
TEST_F(AddresseesTest, OneLetterPerFamilyOrOnePerPerson) {
  Station& st = prepared();
  drive(st, letters(kWhole, '+', '+', '+'));
  EXPECT_EQ(letter_names(), (std::vector<std::string>{"FAMILIA UNO", "FAMILIA DOS", "FAMILIA TRES"}));
  EXPECT_NE(port.bytes().find("N/Ref.: OFERTA.TXT   5/0\r\n"), std::string::npos);

  forget_printed();
  drive(st, letters(kWhole, '-', '+', '+'));
  EXPECT_EQ(letter_names(),
            (std::vector<std::string>{"ALBA ROS, ANA", "BUENO GIL, LUIS", "CANO DIAZ, EVA", "DURO MAS, TEO"}));
  // A person's letter carries the family record's address.
  EXPECT_EQ(sheets(port.bytes()).at(1).at(12), std::string(40, ' ') + "28013 MADRID MADRID");
  EXPECT_NE(port.bytes().find("N/Ref.: OFERTA.TXT   1/2\r\n"), std::string::npos);
}

// The status filter is the family record's: only finished returns gives the
// finished family's one letter; only unfinished ones the other two families.
TEST_F(AddresseesTest, TheFilterTakesTheFamilyRecordsState) {
  Station& st = prepared();
  drive(st, letters(kWhole, '+', '-', '+'));
  EXPECT_EQ(letter_names(), (std::vector<std::string>{"FAMILIA UNO"}));
  forget_printed();
  drive(st, letters(kWhole, '-', '+', '-'));
  EXPECT_EQ(letter_names(), (std::vector<std::string>{"CANO DIAZ, EVA", "DURO MAS, TEO"}));
}

// Both filters "-": the warning on row 19, and after the confirmation the
// option ends with its message, printing nothing.
TEST_F(AddresseesTest, NeitherStatusPrintsNothing) {
  Station& st = prepared();
  drive(st, letters(kWhole, '+', '-', '-', "{Enter}"));
  const Shot* confirm = shot_starting("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(19, 10, 40), "¡ ESTAS CONDICIONES NO IMPRIMIRAN NADA !");
  EXPECT_NE(shot_starting("¡ ESTAS CONDICIONES NO IMPRIMEN !, Pulse una tecla ..."), nullptr);
  EXPECT_EQ(port.bytes(), "");
}

// A first client no family has is accepted with "LIMITE INFERIOR" and the
// range starts there; a range without families gives its message.
TEST_F(AddresseesTest, AMissingFirstClientStartsTheRangeThere) {
  Station& st = prepared();
  drive(st, labels("3{Enter}{Enter}", 1));
  const Shot* confirm = shot_starting("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(8, 35, 15), "LIMITE INFERIOR");
  EXPECT_EQ(label_names(), (std::vector<std::string>{padded("FAMILIA TRES") + "  "}));

  forget_printed();
  drive(st, labels("6{Enter}{Enter}", 1, '+', "{Enter}"));
  EXPECT_NE(shot_starting("¡ NO HAY DECLARANTES CON ESTAS CONDICIONES !, Pulse una tecla ..."), nullptr);
  EXPECT_EQ(port.bytes(), "");
}

// ---- Labels -------------------------------------------------------------------------------

struct LabelCase {
  std::string name;
  std::string range;
  int per_client;
  std::vector<std::string> rows;  // line 1 of each label row
};

// Three addressees: a full row and a row with the third; two: one full row;
// one with three labels: a row with the same address twice and one with the third.
TEST_F(AddresseesTest, LabelsGoTwoAcrossAndTheLastRowIsPrinted) {
  const std::vector<LabelCase> cases = {
      {"three", kWhole, 1, {padded("FAMILIA UNO") + "  " + padded("FAMILIA DOS"), padded("FAMILIA TRES") + "  "}},
      {"two", "1{Enter}2{Enter}", 1, {padded("FAMILIA UNO") + "  " + padded("FAMILIA DOS")}},
      {"one thrice",
       "5{Enter}5{Enter}",
       3,
       {padded("FAMILIA TRES") + "  " + padded("FAMILIA TRES"), padded("FAMILIA TRES") + "  "}},
  };
  Station& st = prepared();
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    forget_printed();
    drive(st, labels(c.range, c.per_client));
    EXPECT_EQ(label_names(), c.rows);
    if (c.name == "three") test_support::expect_golden("office", "labels_three.prn", port.bytes());
  }
}

// A family of two persons, every person: exactly their two labels, each with
// the family's address and its own number, and the run ends.
TEST_F(AddresseesTest, EveryPersonOfAFamilyGetsOneLabel) {
  Station& st = prepared();
  drive(st, labels("1{Enter}1{Enter}", 1, '-'));
  const auto printed = label_rows();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(printed[0].size(), 4u);
  EXPECT_EQ(printed[0][0], padded("ALBA ROS, ANA") + "  " + padded("BUENO GIL, LUIS"));
  EXPECT_EQ(printed[0][1], padded("CL    MAYOR 12      2A") + "  " + padded("CL    MAYOR 12      2A"));
  EXPECT_EQ(printed[0][2], padded("28013 MADRID MADRID") + "  " + padded("28013 MADRID MADRID"));
  EXPECT_EQ(printed[0][3], padded(std::string(30, ' ') + "  1/1") + "  " + padded(std::string(30, ' ') + "  1/2"));
}

}  // namespace
