// The wealth half of family-menu option 8 as a user answers it: every filing
// member's form-714 file is calculated and written to the wealth folder and
// listed in INTERPAT, and the marking question marks exactly the members whose
// file was written; the couple's joint items stay out of the file once the
// spouse is removed from the cover.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "direct_test_support.hpp"
#include "record_test_support.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/strings.hpp"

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

  // The texts of family 5's live items of person `person` in wealth class
  // `clave`, without trailing blanks.
  std::vector<std::string> item_texts(long person, const std::string& clave) const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<std::string> texts;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted() && t.number("RENTANUM") == 5 && t.number("DECLANUM") == person && t.text("CLAVE") == clave)
        texts.push_back(xb::rtrim(t.text("TEXTO")));
    }
    return texts;
  }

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

// The couple's joint account and the declarant's own typed on the wealth
// screens, the spouse then removed from the cover (the persons "1" in place of
// "012"): the joint account stays in the item table but counts for nobody, so
// the declarant's file lists only her own account in box D of record 04, the
// one line agreeing with the box total, on a single sheet.
TEST_F(WealthDirectTest, JointItemsOfARemovedSpouseStayOutOfTheDeclarantsFile) {
  // The income return not activated (option 4 finishes the wealth return only);
  // the declarant's window complete, so that Enter keeps each of its fields.
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "0").set("DECLASEX", "2").set("DECLANAC", xb::Date::from_ymd(1975, 6, 15));
  });
  const std::string keys =
      "3E "                                  // wealth data, class E (accounts)
      "0COMUN{Enter}{Enter}500{Enter}- "     // the couple's: entity, account number, value; accepted
      "1PROPIA{Enter}{Enter}300{Enter}- --"  // the declarant's; the person prompt and the class menu left
      "1+{Enter}." +                         // cover page 1 revised: the period, the declarant's row skipped
      app::test::enters(4 + 12) +            // her window and the address kept
      " {Enter}  "                           // the spouse's "+" blanked; page 1 saved, page 2 kept
      "4+{Enter}--"                          // the wealth return finished
      "82+--";                               // option 8: the wealth file prepared, not marked
  run(st, keys + "-", [&st] { app::family_menu(st.s); });

  EXPECT_EQ(st.s.MMENUDECLA, "1");
  ASSERT_EQ(files(), std::vector<std::string>{"714005_1.PAT"});
  const std::string file = test_support::read_bytes((folder() / "714005_1.PAT").string());
  const std::size_t at = file.find("<T71404");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(file.find("<T71404", at + 1), std::string::npos);  // one sheet only
  const std::string record = file.substr(at, 2146);
  ASSERT_TRUE(record.ends_with("</T71404>"));
  EXPECT_EQ(record.find("COMUN"), std::string::npos);
  EXPECT_EQ(record_at(record, 9, 1), " ");   // the first sheet
  EXPECT_EQ(record_at(record, 10, 1), "0");  // and no further one
  EXPECT_EQ(record_at(record, 11, 74), padded("PROPIA", 61) + cents(30000));
  for (int k = 2; k <= 12; ++k) EXPECT_EQ(record_at(record, 11 + (k - 1) * 74, 74), blanks(61) + cents(0)) << k;
  EXPECT_EQ(record_at(record, 899, 13), cents(30000));
  // The joint account is still on file, as the couple's.
  EXPECT_EQ(item_texts(0, "D "), std::vector<std::string>{"COMUN"});
  EXPECT_EQ(item_texts(1, "D "), std::vector<std::string>{"PROPIA"});
}

}  // namespace
}  // namespace app::efile::test
