// The direct preparation of family-menu option 8 as a user answers it: the
// joint return or every member's return is written to the income folder, and
// the marking question marks exactly the declarations whose file was written.
#include "app/efile/direct.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../finish/finish_test_support.hpp"
#include "app/shell/menus.hpp"
#include "console/scripted_backend.hpp"
#include "direct_test_support.hpp"
#include "record_test_support.hpp"
#include "support/office_builder.hpp"
#include "support/table_cuts.hpp"

namespace app::efile::test {
namespace {

using app::test::Shot;
using app::test::Station;

// The choice of the return, as far as its income option.
constexpr const char* kIncomeChoice = "DECLARACION   [ ]  [-] Salir / [1] Renta";

// Family 5 as each test makes it, the returns written to the income folder.
class DirectTest : public DirectFixture {
 protected:
  DirectTest() : DirectFixture({"100", nullptr}) {}

  // The family menu with `keys`; the run may end waiting at its prompt.
  void menu(Station& st, const std::string& keys) {
    run(st, keys, [&st] {
      try {
        app::family_menu(st.s);
      } catch (const con::ScriptEnded&) {
      }
    });
  }
};

// Family 5: declarant RUIZ, EVA and spouse SANZ, LUIS filing.
void couple(test_support::FamilyBuilder& f) { f.spouse("SANZ, LUIS", "87654321X"); }

struct PreparationCase {
  std::string name;
  std::string eledeclar;                // family state
  std::string clases;                   // TIPDECLAR of family, declarant, spouse
  std::string printed;                  // RENIMPRES of family, declarant, spouse before
  std::string memhaci;                  // the setting MMEMHACI
  std::string keys;                     // after "1": the preparation, the marking
  std::vector<std::string> files;       // in the income folder afterwards
  std::vector<std::string> marks;       // RENIMPRES of family, declarant, spouse afterwards
  friend void PrintTo(const PreparationCase& c, std::ostream* os) { *os << c.name; }
};

class PreparationTest : public DirectTest, public ::testing::WithParamInterface<PreparationCase> {};

TEST_P(PreparationTest, WritesTheReturnsAndMarksOnlyThoseWritten) {
  const PreparationCase& c = GetParam();
  Station& st = family([&c](test_support::OfficeBuilder& b) {
    auto& f = b.family(5);
    couple(f);
    f.set("ELEDECLAR", c.eledeclar);
    for (int p = 0; p < 3; ++p) {
      const std::string clase(1, c.clases[static_cast<std::size_t>(p)]);
      const std::string printed = c.printed.substr(static_cast<std::size_t>(2 * p), 2);
      if (p == 0) {
        f.set("TIPDECLAR", clase).set("RENIMPRES", printed);
      } else {
        f.set_person(p, "TIPDECLAR", clase).set_person(p, "RENIMPRES", printed);
      }
    }
  });
  st.s.MMEMHACI = c.memhaci;
  direct(st, "1" + c.keys + "-");

  EXPECT_EQ(all_waiting_at(kIncomeChoice).size(), 2u);  // asked again after the preparation
  ASSERT_NE(waiting_at(kMark), nullptr);
  EXPECT_EQ(waiting_at(kMark)->at(23, 53, 19), "[ ] [+] Sí / [-] No");
  EXPECT_EQ(files(), c.files);
  EXPECT_EQ(std::vector<std::string>({stored(st, 0, "RENIMPRES"), stored(st, 1, "RENIMPRES"),
                                      stored(st, 2, "RENIMPRES")}),
            c.marks);
  EXPECT_EQ(stored(st, 0, "CARACTER"), "R ");  // the reservation stays with the family menu
}

INSTANTIATE_TEST_SUITE_P(
    Returns, PreparationTest,
    ::testing::Values(
        PreparationCase{
            "JointMarksTheFamilyRecord", "C", "OOO", "- - - ", " ", "++", {"100005_0.REN"}, {"+ ", "- ", "- "}},
        PreparationCase{
            "JointKeepsItsClassLetter", "C", "SOO", "- - - ", "+", "++", {"100005_0.REN"}, {"+S", "- ", "- "}},
        PreparationCase{"SeparateAlsoWhenOnePrinted",
                        "S",
                        " OS",
                        "- + - ",
                        " ",
                        "++",
                        {"100005_1.REN", "100005_2.REN"},
                        {"- ", "+ ", "+ "}},
        PreparationCase{"SeparateClassLettersBlankIsOrdinary",
                        "S",
                        " S ",
                        "- - - ",
                        "+",
                        "++",
                        {"100005_1.REN", "100005_2.REN"},
                        {"- ", "+S", "+O"}},
        PreparationCase{"NoAtTheMarkingUnmarksWhatWasWritten",
                        "S",
                        " OO",
                        "- + + ",
                        " ",
                        "+-",
                        {"100005_1.REN", "100005_2.REN"},
                        {"- ", "  ", "  "}},
        PreparationCase{
            "NoAtThePreparationWritesAndChangesNothing", "S", " OO", "+ + - ", " ", "-+", {}, {"+ ", "+ ", "- "}},
        PreparationCase{"NoAtBothChangesNothing", "C", "OOO", "+ - - ", " ", "--", {}, {"+ ", "- ", "- "}}),
    [](const ::testing::TestParamInfo<PreparationCase>& p) { return p.param.name; });

TEST_F(DirectTest, TheScreensShowTheReturnsTheirClassAndState) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    couple(b.family(5).set("ELEDECLAR", "S").set_person(1, "TIPDECLAR", "O").set_person(1, "RENIMPRES", "+ ")
               .set_person(2, "TIPDECLAR", "S").set_person(2, "RENIMPRES", "- "));
  });
  direct(st, "1--" "-");

  const Shot* choice = waiting_at(kIncomeChoice);
  ASSERT_NE(choice, nullptr);
  EXPECT_NE(choice->row(3).find(" 1.8.- IMPRESION/PREPARACION DIRECTA"), std::string::npos);
  EXPECT_EQ(choice->at(1, 4, 20), "Familia    :   5 RUI");
  const Shot* prepare = waiting_at(kPrepare);
  ASSERT_NE(prepare, nullptr);
  EXPECT_NE(prepare->row(3).find(" 1.8.1.- IMPRESION/PREPARACION DIRECTA DE RENTA "), std::string::npos);
  EXPECT_EQ(prepare->at(5, 6, 10) + "|" + prepare->at(5, 47, 24), "DECLARANTE|CLASE          IMPRESION");
  EXPECT_EQ(prepare->at(7, 2, 13) + "|" + prepare->at(7, 47, 12) + "|" + prepare->at(7, 62, 9),
            "1.- RUIZ, EVA|ORDINARIA   |IMPRESA  ");
  EXPECT_EQ(prepare->at(8, 2, 14) + "|" + prepare->at(8, 47, 12) + "|" + prepare->at(8, 62, 9),
            "2.- SANZ, LUIS|SIMPLIFICADA|PENDIENTE");
}

TEST_F(DirectTest, AJointReturnIsShownAsTheFamily) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    couple(b.family(5).set("ELEDECLAR", "C").set("TIPDECLAR", "O").set("RENIMPRES", "+ "));
  });
  direct(st, "1--" "-");

  const Shot* prepare = waiting_at(kPrepare);
  ASSERT_NE(prepare, nullptr);
  EXPECT_EQ(prepare->at(1, 4, 40), "Declarante :   5/0.- CONJUNTA : RUIZ, EV");
  EXPECT_EQ(prepare->at(7, 47, 12) + "|" + prepare->at(7, 62, 9), "ORDINARIA   |IMPRESA  ");
  EXPECT_EQ(prepare->at(8, 2, 10), "          ");
}

TEST_F(DirectTest, APendingReturnIsRefusedAndTheChoiceEnds) {
  Station& st = family([](test_support::OfficeBuilder& b) { couple(b.family(5).set("ELEDECLAR", " ")); });
  direct(st, "1x");

  const Shot* refused = waiting_at("¡ RENTA SIN ACABAR !. Pulse una tecla ...");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(all_waiting_at(kIncomeChoice).size(), 1u);
  EXPECT_EQ(waiting_at(kPrepare), nullptr);
  EXPECT_TRUE(files().empty());
}

// A return never activated has no class: it is prepared as an ordinary one
// from the data stored, through the family menu; the family stays reserved
// until the family menu is left.
TEST_F(DirectTest, AReturnNeverActivatedIsPreparedThroughTheFamilyMenu) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "0").set_person(1, "TIPDECLAR", " ").set_person(1, "RENIMPRES", "- ");
  });
  st.s.MMEMHACI = "+";
  menu(st, "81++-");

  EXPECT_NE(waiting_at(kMark), nullptr);
  EXPECT_EQ(files(), std::vector<std::string>{"100005_1.REN"});
  EXPECT_EQ(stored(st, 1, "RENIMPRES"), "+O");
  EXPECT_EQ(stored(st, 0, "CARACTER"), "R ");

  menu(st, "-");
  EXPECT_EQ(stored(st, 0, "CARACTER"), "  ");
}

TEST_F(DirectTest, WithoutTheIncomeFolderNothingIsMarked) {
  Station& st = family(
      [](test_support::OfficeBuilder& b) {
        couple(b.family(5).set("ELEDECLAR", "C").set("TIPDECLAR", "O").set("RENIMPRES", "- "));
      },
      /*with_folder=*/false);
  direct(st, "1+" "x" "+" "-");  // a key for the message, "+" at the marking

  ASSERT_NE(waiting_at("¡ NO SE PUEDE CREAR \\AEAT\\100\\100005_0.REN !"), nullptr);
  ASSERT_NE(waiting_at(kMark), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder()));
  EXPECT_EQ(stored(st, 0, "RENIMPRES"), "- ");
}

// The list of prepared files cut short (in the middle of its last line): the
// declaration is refused before its file is written, with the message naming
// the list, so no file stands in the folder without its line; nothing is
// marked.
TEST_F(DirectTest, AListOfPreparedFilesCutShortRefusesTheFileBeforeItIsWritten) {
  Station& st = family([](test_support::OfficeBuilder& b) {
    couple(b.family(5).set("ELEDECLAR", "C").set("TIPDECLAR", "O").set("RENIMPRES", "- "));
  });
  direct(st, "1++" "-");  // prepared and marked once: the list has its line
  ASSERT_EQ(files(), std::vector<std::string>{"100005_0.REN"});
  std::filesystem::remove(folder() / "100005_0.REN");
  const std::string family_table = read("LISTA15.DBF");
  const std::string cut = test_support::cut_in_last_record(path("INTERREN.DBF"));

  direct(st, "1+" "x" "+" "-");  // a key for the message, "+" at the marking
  ASSERT_NE(waiting_at("¡ INTERREN.DBF NO ADMITE ALTAS !"), nullptr);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(read("INTERREN.DBF"), cut);
  EXPECT_EQ(read("LISTA15.DBF"), family_table) << "nothing marked";
}

class LostSpouseDirectTest : public app::test::LostMemberFixture {};

// The couple finished jointly, then the spouse's record lost with the end of
// the family table: at the next start, option 8 does not prepare the joint
// return, which would be written without the spouse. The message names the
// spouse and the choice is asked again; no file, no row in the list of
// prepared files, no state changed.
TEST_F(LostSpouseDirectTest, AJointReturnWhoseSpouseRecordIsLostIsNotPrepared) {
  const std::filesystem::path income_folder = std::filesystem::path(dir.path()) / "AEAT" / "100";
  std::filesystem::create_directories(income_folder);
  finished_jointly_then_spouse_lost();
  // The list of prepared files as it stands (none yet, or the rows of earlier runs).
  const auto prepared_list = [this] { return exists("INTERREN.DBF") ? read("INTERREN.DBF") : std::string("none"); };
  const std::string list = prepared_list();
  using namespace test_support::keys;
  EXPECT_EQ(whole_program(kWindowAndTitle + open_family(5) + "81" + "{Enter}" + "-" + kLeaveAfterCut), 0);

  const std::size_t message = index_of("¡ FALTA EL DECLARANTE 2: NO SE PREPARA LA DECLARACION CONJUNTA !");
  ASSERT_LT(message + 1, shots.size()) << "the message, and a key wait after it";
  ASSERT_GT(message, 0u);
  EXPECT_GT(shots[message].bells, shots[message - 1].bells);
  // The message stands on the income preparation's screen, the family's line kept.
  EXPECT_NE(shots[message].row(3).find(" 1.8.1.- IMPRESION/PREPARACION DIRECTA DE RENTA "), std::string::npos)
      << shots[message].row(3);
  EXPECT_EQ(shots[message].row(1), shots[message - 1].row(1));
  EXPECT_TRUE(shots[message - 1].prompt().starts_with(kIncomeChoice)) << shots[message - 1].prompt();
  EXPECT_TRUE(shots[message + 1].prompt().starts_with(kIncomeChoice)) << shots[message + 1].prompt();
  EXPECT_EQ(waiting_at(kPrepare), nullptr);
  EXPECT_EQ(waiting_at(kMark), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(income_folder));
  EXPECT_EQ(prepared_list(), list);
  EXPECT_EQ(lista_at[message + 1], lista_at[message - 1]) << "no state changed";
}

}  // namespace
}  // namespace app::efile::test
