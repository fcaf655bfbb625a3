// The wealth half of family-menu option 8 as a user answers it: every filing
// member's form-714 file is calculated and written to the wealth folder and
// listed in INTERPAT, and the marking question marks exactly the members whose
// file was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "direct_test_support.hpp"
#include "record_test_support.hpp"
#include "support/office_builder.hpp"

namespace app::efile::test {
namespace {

using app::test::Shot;
using app::test::Station;

// The choice of the return with its wealth option.
constexpr const char* kWealthChoice = "DECLARACION   [ ]  [-] Salir / [1] Renta / [2] Patrimonio";

// Family 5 of a declarant and a spouse in community 12, the returns written
// to the wealth folder and listed in INTERPAT.
class WealthDirectTest : public DirectFixture {
 protected:
  WealthDirectTest()
      : DirectFixture({"714", [](test_support::OfficeBuilder& b) {
                         b.family(5).spouse("SANZ, LUIS", "87654321X").region(12);
                       }}) {}

  // TEXTO of every row of INTERPAT, without trailing blanks.
  std::vector<std::string> listed() const {
    if (!std::filesystem::exists(path("INTERPAT.DBF"))) return {};
    return listed_rows(path("INTERPAT.DBF"));
  }
};

// The family's wealth return finished ("- "), the members' states as given.
std::function<void(test_support::OfficeBuilder&)> finished(const std::string& declarant, const std::string& spouse) {
  return [=](test_support::OfficeBuilder& b) {
    b.family(5)
        .set("PATIMPRES", "- ")
        .set_person(1, "PATIMPRES", declarant)
        .set_person(2, "PATIMPRES", spouse)
        .set_person(1, "PATOBLIG", "+")
        .set_person(2, "PATOBLIG", "-");
  };
}

struct WealthPreparationCase {
  std::string name;
  std::string declarant, spouse;  // PATIMPRES before
  std::string memhaci;
  std::string keys;  // after "2": the preparation, the marking
  std::vector<std::string> files;
  std::string declarant_after, spouse_after;
  friend void PrintTo(const WealthPreparationCase& c, std::ostream* os) { *os << c.name; }
};

class WealthPreparationTest : public WealthDirectTest, public ::testing::WithParamInterface<WealthPreparationCase> {};

TEST_P(WealthPreparationTest, WritesEveryMembersFileAndMarksOnlyThoseWritten) {
  const WealthPreparationCase& c = GetParam();
  Station& st = family(finished(c.declarant, c.spouse));
  st.s.MMEMHACI = c.memhaci;
  direct(st, "2" + c.keys + "-");

  EXPECT_EQ(all_waiting_at(kWealthChoice).size(), 2u);
  ASSERT_NE(waiting_at(kMark), nullptr);
  EXPECT_EQ(files(), c.files);
  std::vector<std::string> rows;
  for (const std::string& f : c.files) rows.push_back("\\AEAT\\714\\" + f);
  EXPECT_EQ(listed(), rows);
  EXPECT_EQ(stored(st, 1, "PATIMPRES"), c.declarant_after);
  EXPECT_EQ(stored(st, 2, "PATIMPRES"), c.spouse_after);
  EXPECT_EQ(stored(st, 0, "CARACTER"), "R ");
}

INSTANTIATE_TEST_SUITE_P(
    Members, WealthPreparationTest,
    ::testing::Values(
        WealthPreparationCase{
            "BothWrittenAndMarked", "- ", "- ", "+", "++", {"714005_1.PAT", "714005_2.PAT"}, "++", "++"},
        WealthPreparationCase{
            "AlsoWhenOneWasPrinted", "+ ", "- ", " ", "++", {"714005_1.PAT", "714005_2.PAT"}, "+ ", "+ "},
        WealthPreparationCase{"NoAtTheMarking", "+ ", "- ", " ", "+-", {"714005_1.PAT", "714005_2.PAT"}, "- ", "- "},
        WealthPreparationCase{"NoAtThePreparationChangesNothing", "+ ", "- ", " ", "-+", {}, "+ ", "- "}),
    [](const ::testing::TestParamInfo<WealthPreparationCase>& p) { return p.param.name; });

TEST_F(WealthDirectTest, TheScreenShowsTheMembersTheirDutyAndState) {
  Station& st = family(finished("+ ", "- "));
  direct(st,
         "2--"
         "-");

  const Shot* prepare = waiting_at(kPrepare);
  ASSERT_NE(prepare, nullptr);
  EXPECT_NE(prepare->row(3).find(" 1.8.1.- PREPARACION FICHEROS INTERNET DE PATRIMONIO "), std::string::npos);
  EXPECT_EQ(prepare->at(5, 6, 10) + "|" + prepare->at(5, 47, 24), "DECLARANTE|OBLIGACION     IMPRESION");
  EXPECT_EQ(prepare->at(7, 2, 13) + "|" + prepare->at(7, 51, 2) + "|" + prepare->at(7, 62, 9),
            "1.- RUIZ, EVA|SI|IMPRESA  ");
  EXPECT_EQ(prepare->at(8, 2, 14) + "|" + prepare->at(8, 51, 2) + "|" + prepare->at(8, 62, 9),
            "2.- SANZ, LUIS|NO|PENDIENTE");
}

TEST_F(WealthDirectTest, APendingWealthReturnIsRefusedAndTheChoiceEnds) {
  Station& st = family([](test_support::OfficeBuilder& b) { b.family(5).set("PATIMPRES", "  "); });
  direct(st, "2x");

  EXPECT_NE(waiting_at("¡ PATRIMONIO SIN ACABAR !. Pulse una tecla ..."), nullptr);
  EXPECT_EQ(all_waiting_at(kWealthChoice).size(), 1u);
  EXPECT_EQ(waiting_at(kPrepare), nullptr);
  EXPECT_TRUE(files().empty());
}

TEST_F(WealthDirectTest, WithoutTheWealthFolderNothingIsListedOrMarked) {
  Station& st = family(finished("- ", "- "), /*with_folder=*/false);
  direct(st,
         "2+"
         "xx"
         "+"
         "-");  // a key for each message, "+" at the marking

  EXPECT_NE(waiting_at("¡ NO SE PUEDE CREAR \\AEAT\\714\\714005_1.PAT !"), nullptr);
  EXPECT_NE(waiting_at("¡ NO SE PUEDE CREAR \\AEAT\\714\\714005_2.PAT !"), nullptr);
  ASSERT_NE(waiting_at(kMark), nullptr);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(stored(st, 1, "PATIMPRES"), "- ");
  EXPECT_EQ(stored(st, 2, "PATIMPRES"), "- ");
}

}  // namespace
}  // namespace app::efile::test
