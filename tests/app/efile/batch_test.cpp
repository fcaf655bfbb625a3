// The income print menu of main option 2 as an office runs it: main menu "2",
// "6", the range, the count with its marks on the family table, the quantity,
// "¿ IMPRIMIR ?", the files written under AEAT/100 and the printed marks; and
// what a second workstation sees while a run lasts.
#include "app/efile/batch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/efile/income_file.hpp"
#include "app/register/family_select.hpp"
#include "app/shell/menus.hpp"
#include "batch_test_support.hpp"
#include "console/console.hpp"
#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app::efile::test {
namespace {

using app::test::Shot;
using app::test::Station;
using test_support::FileOp;

// Main menu "2", option "6": the files of form 100 under AEAT/100, the count's
// "I" first in CARACTER.
std::string income_name(long family, char digit) { return income_file_name(static_cast<int>(family), digit); }
constexpr BatchForm kIncomeRun{"26", "100", 0, 'I', "RENIMPRES", income_name};

class BatchTest : public BatchFixture {
 protected:
  BatchTest() : BatchFixture(kIncomeRun) {}

  // A finished individual return: the declarant files class "O", not printed.
  static void individual(test_support::OfficeBuilder& b, long n, const std::string& printed = "  ") {
    b.family(n)
        .declarant("RUIZ " + std::to_string(n) + ", EVA", "12345678Z")
        .set("ELEDECLAR", "I")
        .set_person(1, "TIPDECLAR", "O")
        .set_person(1, "RENIMPRES", printed);
  }

  int files() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder())) ++n;
    return n;
  }

  // The file of family `n`'s declarant as the list names it.
  static std::string logical(long n) { return "\\AEAT\\100\\" + income_name(n, '1'); }
  static std::vector<std::string> logical(const std::vector<long>& families) {
    std::vector<std::string> out;
    for (const long n : families) out.push_back(logical(n));
    return out;
  }

  // The live rows of INTERREN, in order, as another program reads them.
  std::vector<std::string> listed() const { return listed_rows(path("INTERREN.DBF")); }
};

// The keys of an erasing run over the whole range with every declaration,
// prepared (" "), then `answers`.
std::string erasing_run(const std::string& answers) { return "{Enter}{Enter}{Enter}+{Enter} " + answers; }

// Limits 0-999 take every finished family that is not reserved: a joint
// return is its family record alone (a printed one yields nothing), a separate
// return counts each unprinted member.
TEST_F(BatchTest, TheRangeSelectsEveryFinishedUnreservedDeclaration) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    individual(b, 1);
    b.family(2).declarant("JOINT, ANA", "12345678Z").spouse("JOINT, LUIS", "87654321X")
        .set("ELEDECLAR", "C").set("TIPDECLAR", "O").set("RENIMPRES", "- ");
    individual(b, 3);
    b.family(3).set("CARACTER", "R ");                           // reserved at a station
    b.family(4).declarant("OPEN, ANA", "12345678Z");             // not finished
    b.family(6).declarant("SEP, ANA", "12345678Z").spouse("SEP, LUIS", "87654321X")
        .set("ELEDECLAR", "S").set_person(1, "TIPDECLAR", "O").set_person(2, "TIPDECLAR", "S");
    b.family(7).declarant("SEP7, ANA", "12345678Z").spouse("SEP7, LUIS", "87654321X")
        .set("ELEDECLAR", "S").set_person(1, "TIPDECLAR", "O").set_person(1, "RENIMPRES", "+ ")
        .set_person(2, "TIPDECLAR", "O");
    b.family(8).declarant("PRINTED, ANA", "12345678Z").spouse("PRINTED, LUIS", "87654321X")
        .set("ELEDECLAR", "C").set("TIPDECLAR", "O").set("RENIMPRES", "+ ")
        .set_person(1, "TIPDECLAR", "O").set_person(2, "TIPDECLAR", "O");
  });
  std::map<long, std::string> during;
  const auto seen = drive(st, batch_keys(std::string(kDefaults) + " +"), [&](const Shot& shot) {
    if (shot.prompt().starts_with(kImprimir)) during = marks();
  });

  const Shot* count = first(seen, kCantidad);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->prompt(), std::string(kCantidad) + "  5");
  EXPECT_EQ(count->at(10, 41, 23), "DESDE EL NUMERO INICIAL");
  EXPECT_EQ(count->at(11, 41, 21), "HASTA EL NUMERO FINAL");
  EXPECT_NE(count->row(3).find(" 2.6.- PREPARAR DECLARACIONES PARA INTERNET "), std::string::npos);
  EXPECT_EQ(during, (std::map<long, std::string>{{1, "I "}, {2, "I "}, {3, "R "}, {4, "  "}, {6, "I "}, {7, "I "}, {8, "  "}}));

  EXPECT_TRUE(file(1, '1') && file(2, '0') && file(6, '1') && file(6, '2') && file(7, '2'));
  EXPECT_EQ(files(), 5);
  EXPECT_EQ(stored(6, 1, "RENIMPRES"), "+ ");
  EXPECT_EQ(stored(6, 2, "RENIMPRES"), "+ ");
  EXPECT_EQ(stored(2, 0, "RENIMPRES"), "+ ");
  EXPECT_EQ(stored(2, 1, "RENIMPRES"), "  ");  // a joint return marks its family record only
  EXPECT_EQ(stored(3, 1, "RENIMPRES"), "  ");
  EXPECT_EQ(marks(), (std::map<long, std::string>{{1, "  "}, {2, "  "}, {3, "R "}, {4, "  "}, {6, "  "}, {7, "  "}, {8, "  "}}));
}

class EndingTest : public BatchTest, public ::testing::WithParamInterface<BatchEnding> {};

// Five families of one declaration each (RENIMPRES blank before the run).
TEST_P(EndingTest, TheFilesAndPrintedMarksFollowTheAnswers) {
  expect_ending(GetParam(), 5, [](test_support::OfficeBuilder& b, long n) { individual(b, n); }, "  ");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EndingTest,
    ::testing::Values(BatchEnding{"3{Enter}{Enter} +", " ", "123", "+ "},   // quantity 3 of 5
                      BatchEnding{"{Enter}{Enter} +", "+", "12345", "+O"},  // the class kept in the mark
                      BatchEnding{"{Enter}{Enter} -", " ", "12345", "- "},  // files stay, marked not printed
                      BatchEnding{"{Enter}{Enter}-+", " ", "", ""},         // "-" at ¿ IMPRIMIR ?
                      BatchEnding{"0{Enter}{Enter} ", " ", "", ""}));       // quantity 0: back to the menu

// Revisar to a narrower range clears the marks of the earlier count: the
// families outside the new range are free at once and are not prepared.
TEST_F(BatchTest, RevisingToANarrowerRangeFreesTheFamiliesOutsideIt) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    for (long n = 1; n <= 5; ++n) individual(b, n);
  });
  std::vector<std::map<long, std::string>> at_question;
  const auto seen = drive(
      st,
      batch_keys(std::string(kDefaults) + "+" + "5{Enter}2{Enter}" + "2{Enter}3{Enter}" + "{Enter}{Enter} +"),
      [&](const Shot& shot) {
        if (shot.prompt().starts_with(kImprimir)) at_question.push_back(marks());
      });

  ASSERT_EQ(at_question.size(), 2u);
  EXPECT_EQ(at_question[0].at(1), "I ");
  EXPECT_EQ(at_question[1], (std::map<long, std::string>{{1, "  "}, {2, "I "}, {3, "I "}, {4, "  "}, {5, "  "}}));
  const Shot* bad = nullptr;
  for (const Shot& shot : seen)
    if (shot.at(12, 10, 22) == "¡ LIMITES NO VALIDOS !") bad = &shot;
  ASSERT_NE(bad, nullptr);
  const Shot* narrowed = first(seen, std::string(kCantidad) + "  2");
  ASSERT_NE(narrowed, nullptr);
  EXPECT_EQ(narrowed->at(10, 41, 11), "RUIZ 2, EVA");
  EXPECT_EQ(narrowed->at(11, 41, 11), "RUIZ 3, EVA");
  EXPECT_EQ(narrowed->at(12, 10, 22), std::string(22, ' '));
  EXPECT_EQ(std::string(file(1, '1') ? "1" : "") + (file(2, '1') ? "2" : "") + (file(3, '1') ? "3" : "") +
                (file(4, '1') ? "4" : "") + (file(5, '1') ? "5" : ""),
            "23");
  EXPECT_EQ(stored(1, 1, "RENIMPRES"), "  ");
  EXPECT_TRUE(no_batch_mark(marks()));
}

// A family another station has just reserved and still holds locked is passed
// over at once; its reservation stays.
TEST_F(BatchTest, AFamilyReservedAndLockedElsewhereIsSkipped) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    for (long n = 1; n <= 3; ++n) individual(b, n);
  });
  Station& other = started();
  other.s.MOPCION = "1";
  run(other, "2{Enter}", [&other] { return app::F_RENTA(other.s); });  // reserves 2, keeps its lock
  ASSERT_EQ(stored(2, 0, "CARACTER"), "R ");

  const auto seen = drive(st, batch_keys(std::string(kDefaults) + " +"));
  ASSERT_NE(first(seen, std::string(kCantidad) + "  2"), nullptr);
  EXPECT_TRUE(file(1, '1') && !file(2, '1') && file(3, '1'));
  EXPECT_EQ(stored(2, 0, "CARACTER"), "R ");
  EXPECT_EQ(stored(2, 1, "RENIMPRES"), "  ");
}

// A joint return whose family record names a spouse (CONYUCLA "+") without a
// record in the family would be written with the declarant alone: the count
// passes it over with the message and a key; it is neither marked for the run,
// prepared nor marked printed, and the other families are prepared as ever.
TEST_F(BatchTest, AJointReturnWhoseSpouseRecordIsMissingIsPassedOver) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    individual(b, 1);
    b.family(2).declarant("JOINT, ANA", "12345678Z").spouse("JOINT, LUIS", "87654321X", /*files=*/false)
        .set("CONYUCLA", "+").set("ELEDECLAR", "C").set("TIPDECLAR", "O").set("RENIMPRES", "- ");
    individual(b, 3);
  });
  std::map<long, std::string> during;
  const auto seen = drive(st, batch_keys("{Enter}{Enter}" "{Enter}" "{Enter}{Enter} +"), [&](const Shot& shot) {
    if (shot.prompt().starts_with(kImprimir)) during = marks();
  });

  const Shot* message = first(seen, "¡ FALTA EL DECLARANTE 2: NO SE PREPARA LA DECLARACION CONJUNTA !");
  ASSERT_NE(message, nullptr);
  EXPECT_NE(message->row(3).find(" 2.6.- PREPARAR DECLARACIONES PARA INTERNET "), std::string::npos);
  ASSERT_NE(first(seen, std::string(kCantidad) + "  2"), nullptr);
  EXPECT_EQ(during, (std::map<long, std::string>{{1, "I "}, {2, "  "}, {3, "I "}}));
  EXPECT_TRUE(file(1, '1') && !file(2, '0') && file(3, '1'));
  EXPECT_EQ(files(), 2);
  EXPECT_EQ(stored(2, 0, "RENIMPRES"), "- ");
  EXPECT_TRUE(no_batch_mark(marks()));
}

// A spouse's record the family record does not name (a cover save that ended
// before the family named her leaves it, whole) is no member: the family
// counts and is prepared as the declarant's individual return alone, and her
// record is left as it is.
TEST_F(BatchTest, ASpouseRecordTheFamilyDoesNotNameIsNoDeclaration) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    individual(b, 5);
    b.family(5).spouse_not_named("LÓPEZ, ANA", "87654321X").set_person(2, "TIPDECLAR", "O");
  });
  const auto seen = drive(st, batch_keys(std::string(kDefaults) + " +"));

  ASSERT_NE(first(seen, std::string(kCantidad) + "  1"), nullptr);
  EXPECT_TRUE(file(5, '1'));
  EXPECT_FALSE(file(5, '2'));
  EXPECT_EQ(stored(5, 1, "RENIMPRES"), "+ ");
  EXPECT_EQ(stored(5, 2, "RENIMPRES"), "  ");
  EXPECT_TRUE(no_batch_mark(marks()));
}

// While a run lasts, another workstation's family prompt refuses the marked
// families and its own batch run is refused; once the run ends both work.
TEST_F(BatchTest, ASecondStationSeesTheRunAtOnce) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    for (long n = 1; n <= 2; ++n) individual(b, n);
  });
  Station& other = started();
  std::vector<Shot> prompt_seen, menu_seen;
  bool done = false;
  drive(st, batch_keys(std::string(kDefaults) + "-+"), [&](const Shot& shot) {
    if (done || !shot.prompt().starts_with(kImprimir)) return;
    done = true;
    other.s.MOPCION = "1";
    run(other, "1{Enter}-", [&other] { return app::F_RENTA(other.s); });
    prompt_seen = shots;
    menu_seen = drive(other, batch_keys("{Enter}"));
  });

  ASSERT_TRUE(done);
  ASSERT_FALSE(prompt_seen.empty());
  EXPECT_NE(prompt_seen.back().prompt().find("¡ RESERVADA !"), std::string::npos);
  const Shot* refused = first(menu_seen, "¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS !");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(stored(1, 0, "CARACTER"), "  ");

  // The run is over: the other station runs the batch and takes the family.
  const auto again = drive(other, batch_keys(std::string(kDefaults) + " +"));
  EXPECT_NE(first(again, std::string(kCantidad) + "  2"), nullptr);
  EXPECT_EQ(stored(1, 1, "RENIMPRES"), "+ ");
  other.s.MOPCION = "1";
  EXPECT_EQ(run(other, "1{Enter}", [&other] { return app::F_RENTA(other.s); }), "1");
}

// A run that gets the run lock clears the marks a dead run left anywhere in
// the family table (the wealth run's second character stays) before counting.
TEST_F(BatchTest, StaleBatchMarksAreClearedWhenTheRunLockIsTaken) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    individual(b, 1);
    b.family(1).set("CARACTER", "I ");
    b.family(2).declarant("OPEN, ANA", "12345678Z").set("CARACTER", "IP");
    individual(b, 3);
    b.family(3).set("CARACTER", "R ");
    individual(b, 5);
  });
  std::map<long, std::string> at_count;
  drive(st, batch_keys("5{Enter}5{Enter}{Enter}{Enter}-+"), [&](const Shot& shot) {
    if (shot.prompt().starts_with(kCantidad)) at_count = marks();
  });
  EXPECT_EQ(at_count, (std::map<long, std::string>{{1, "  "}, {2, " P"}, {3, "R "}, {5, "I "}}));
  EXPECT_EQ(marks(), (std::map<long, std::string>{{1, "  "}, {2, " P"}, {3, "R "}, {5, "  "}}));
  EXPECT_EQ(files(), 0);
}

// A digit the erase answer of the print run refuses rings and is not left in
// its field: the field is blank again, as before the key (the options
// "Desactivada" of both menus: PrintMenusRefuseTheOptionsMarkedDesactivada).
TEST_F(BatchTest, ARefusedEraseAnswerIsNotLeftInItsField) {
  Station& st = office([](test_support::OfficeBuilder& b) { individual(b, 1); });
  // The limits and the quantity kept, "5" refused, the blank answer; "-" at
  // "¿ IMPRIMIR ?" and at the marking.
  const auto seen = drive(st, batch_keys("{Enter}{Enter}{Enter}5{Enter}{Enter}--"));
  std::vector<const Shot*> erase;
  for (const Shot& shot : seen)
    if (shot.at(18, 10, 21) == "Borrar las anteriores" && shot.prompt().starts_with(kCantidad)) erase.push_back(&shot);
  ASSERT_EQ(erase.size(), 3u);
  EXPECT_EQ(erase[0]->at(18, 37, 1), " ");
  EXPECT_EQ(erase[1]->at(18, 37, 1), "5");  // typed, Enter not yet pressed
  EXPECT_EQ(erase[2]->at(18, 37, 1), " ");  // refused: blank again
  EXPECT_EQ(erase[2]->bells, erase[1]->bells + 1);
  EXPECT_NE(first(seen, kImprimir), nullptr);
  EXPECT_EQ(files(), 0);
}

// Alt+C during a run ends the program; the run's marks go with it.
TEST_F(BatchTest, LeavingTheProgramMidRunClearsTheMarks) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    for (long n = 1; n <= 2; ++n) individual(b, n);
  });
  bool marked = false;
  st.type("26" + std::string(kDefaults) + "{Alt+C}");
  st.backend.set_trace([&](const con::Screen*, int, bool, int) {
    if (marks().at(1) == "I ") marked = true;
  });
  EXPECT_THROW(app::main_menu(st.s), con::QuitProgram);
  st.backend.set_trace({});
  EXPECT_TRUE(marked);
  EXPECT_TRUE(no_batch_mark(marks()));
  EXPECT_EQ(files(), 0);
}

// A direct preparation at another station opens the list just before an
// erasing run renames its new list over it, and takes its lock once the run is
// over: the file it locked is no longer the list, so it opens the list again
// and its row joins the run's there.
TEST_F(BatchTest, APreparationThatOpenedTheListBeforeARunReplacedItIsListedInTheNewOne) {
  Station& preparing = office([](test_support::OfficeBuilder& b) {
    individual(b, 5);
    individual(b, 6);
  });
  Station& running = confirming();
  bool ran = false;
  {
    // The direct preparation of family 5 (reserved: the run passes it over)
    // has opened the list; the run, over family 6, goes whole before its lock.
    test_support::FaultInjector between({.op = FileOp::lock, .nth = 1, .path_suffix = "INTERREN.DBF", .before = [&] {
                                           drive(running, batch_keys(erasing_run("+")));
                                           xb::sys::wait_for_background_closes();
                                           ran = true;
                                         }});
    drive(preparing, test_support::keys::open_family(5) + "81++-" + test_support::keys::kLeaveFamilyAndProgram);
  }
  ASSERT_TRUE(ran);
  EXPECT_TRUE(file(5, '1') && file(6, '1'));
  EXPECT_EQ(listed(), logical({6, 5}));
}

}  // namespace
}  // namespace app::efile::test
