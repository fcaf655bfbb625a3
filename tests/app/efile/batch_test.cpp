// The income print menu of main option 2 as an office runs it: main menu "2",
// "6", the range, the count with its marks on the family table, the quantity,
// "¿ IMPRIMIR ?", the files written under AEAT/100 and the printed marks; what
// a second workstation sees while a run lasts; and the list of prepared files
// INTERREN after a run that erases the earlier files is stopped half way.
#include "app/efile/batch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/efile/income_file.hpp"
#include "app/register/family_select.hpp"
#include "app/shell/menus.hpp"
#include "batch_test_support.hpp"
#include "console/console.hpp"
#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "support/temp_dir.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app::efile::test {
namespace {

using app::test::Shot;
using app::test::Station;
using test_support::Fault;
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

  // The files of the folder as the list would name them, in name order (the
  // temporary of a file a kill left unfinished apart: the next writer of the
  // file removes it).
  std::vector<std::string> in_folder() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder()))
      if (!e.path().filename().string().starts_with('.'))
        out.push_back("\\AEAT\\100\\" + e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Family `n`'s declarant prepared by an earlier run: its file (bytes of its
  // own) in the folder and listed.
  void prepared_before(long n) {
    test_support::write_bytes((folder() / income_name(n, '1')).string(), "an earlier preparation\r\n");
    xb::Table list = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::exclusive);
    ASSERT_TRUE(list.append_blank());
    list.set_text("TEXTO", logical(n));
    list.close();
  }

  // The list names only files that stand in the folder, and every file of the
  // folder is listed; no mark of earlier files is left beside it.
  void expect_list_exact(const std::vector<long>& standing) const {
    EXPECT_EQ(listed(), logical(standing));
    std::vector<std::string> sorted = logical(standing);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(in_folder(), sorted);
    EXPECT_FALSE(std::filesystem::exists(path("INTERREN.PEN")));
  }

  // Faults that run `act` once, at the first opening of the list once family
  // `n`'s file stands in the folder: the opening of the run's next
  // declaration. Each fault runs its hook at its own nth call and counts the
  // calls only until a fault before it in the list acts on one: listed from
  // the highest call down, the fault of call k has seen every call before it,
  // and some fault acts at every opening up to the highest.
  std::vector<Fault> at_next_opening(long n, std::function<void()> act) const {
    auto done = std::make_shared<bool>(false);
    const std::filesystem::path written = folder() / income_name(n, '1');
    std::vector<Fault> faults;
    for (int call = 16; call >= 1; --call)
      faults.push_back({.op = FileOp::open, .nth = call, .path_suffix = "INTERREN.DBF", .before = [=] {
                          if (*done || !std::filesystem::exists(written)) return;
                          *done = true;
                          act();
                        }});
    return faults;
  }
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

// ---- An erasing run stopped half way ------------------------------------------

// An erasing run ("+" at "Borrar las anteriores") stopped before it writes
// every file, and how.
enum class Stop {
  held,         // given up ("-") at its second declaration while another station's preparation holds the list
  unopened,     // its second declaration passed over: the list cannot be opened (a folder stands in its place)
  full,         // its new list refused by a full disk
  unflushed,    // the data folder not flushed after its new list's rename: its first declaration fails
  unflushable,  // the same where the file system cannot flush a folder by its nature: nothing fails
  uncompleted,  // the data folder not flushed before the mark's erasure, the earlier files gone: told
};
struct StoppedErasingRun {
  std::string name;
  std::vector<long> earlier;   // prepared and listed by an earlier run (printed since)
  std::vector<long> families;  // the run's, one declarant each
  Stop stop;
  std::string answers;  // what the stop asks for, then "-" at the marking
  std::string seen;     // the stop's message
  std::vector<long> standing;
  friend void PrintTo(const StoppedErasingRun& r, std::ostream* os) { *os << r.name; }
};

class StoppedErasingRunTest : public BatchTest, public ::testing::WithParamInterface<StoppedErasingRun> {
 protected:
  // The faults that stop the run as `stop` says.
  std::vector<Fault> stopping(Stop stop) {
    switch (stop) {
      case Stop::held:
        return at_next_opening(6, [this] { held_ = xb::Table::open(list_, xb::OpenMode::exclusive); });
      case Stop::unopened:
        return at_next_opening(5, [this] {
          std::filesystem::rename(list_, kept_);
          std::filesystem::create_directory(list_);
        });
      case Stop::full:
        return {{.op = FileOp::write, .nth = 1, .error = ENOSPC, .path_suffix = "INTERREN.TMP"}};
      case Stop::unflushed:
      case Stop::unflushable:
        // The data folder's second flush: the mark's first, then the new list's.
        return {{.op = FileOp::fsync,
                 .nth = 2,
                 .error = stop == Stop::unflushed ? EIO : EINVAL,
                 .path_suffix = std::filesystem::canonical(dir.path()).string()}};
      case Stop::uncompleted:
        // The third: before the mark's erasure.
        return {{.op = FileOp::fsync, .nth = 3, .path_suffix = std::filesystem::canonical(dir.path()).string()}};
    }
    return {};
  }
  // The other station's hold let go of, the list in its place again.
  void restore() {
    held_.reset();
    if (!std::filesystem::exists(kept_)) return;
    std::filesystem::remove(list_);
    std::filesystem::rename(kept_, list_);
  }

 private:
  std::optional<xb::Table> held_;
  const std::string list_ = path("INTERREN.DBF"), kept_ = path("INTERREN.KEPT");
};

// The list names only files standing whole in the folder, the earlier files
// the run did not get to erase stay listed, and every file of the folder is
// listed; a folder that cannot be flushed after the new list's rename is an
// error, unless it cannot be by its nature.
TEST_P(StoppedErasingRunTest, ListsOnlyTheFilesInTheFolder) {
  const StoppedErasingRun& c = GetParam();
  Station& st = office([&](test_support::OfficeBuilder& b) {
    for (const long n : c.earlier) individual(b, n, "+ ");
    for (const long n : c.families) individual(b, n);
  });
  for (const long n : c.earlier) prepared_before(n);
  std::vector<Shot> seen;
  {
    test_support::FaultInjector stop(stopping(c.stop));
    seen = drive(st, batch_keys(erasing_run(c.answers)));
  }
  restore();
  EXPECT_NE(first(seen, c.seen), nullptr);
  expect_list_exact(c.standing);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedErasingRunTest,
    ::testing::Values(
        StoppedErasingRun{"Held", {}, {6, 7}, Stop::held, "{Wait}--", "¡ LISTA DE FICHEROS EN USO !  (-) Abandonar",
                          {6}},
        StoppedErasingRun{"Unopened", {}, {5, 6}, Stop::unopened, "{Enter}-", "¡ ERROR EN INTERREN.DBF: ", {5}},
        StoppedErasingRun{"Full", {5}, {6}, Stop::full, "{Enter}-", "¡ ERROR EN INTERREN.DBF: DISCO LLENO !", {5}},
        // The new list is in place: the run's next declaration, holding it,
        // erases the earlier file the mark names.
        StoppedErasingRun{"Unflushed", {5}, {6, 7}, Stop::unflushed, "{Enter}-",
                          "¡ ERROR EN INTERREN.DBF: ERROR DE LECTURA O ESCRITURA !", {7}},
        StoppedErasingRun{"Unflushable", {5}, {6, 7}, Stop::unflushable, "-", kMarcar, {6, 7}},
        // The mark not erased is told; the run's next declaration finishes it
        // (nothing left to erase) and goes on.
        StoppedErasingRun{"Uncompleted", {5}, {6, 7}, Stop::uncompleted, "{Enter}-",
                          "¡ ERROR EN INTERREN.PEN: ERROR DE LECTURA O ESCRITURA !", {7}}),
    [](const ::testing::TestParamInfo<StoppedErasingRun>& row) { return row.param.name; });

// An erasing run killed at its second declaration, before its file is in
// place: the list names the first one's file alone; the run typed again (at a
// station started after the kill, which tells the repairs first) lists both,
// each once, as a run not stopped does.
TEST_F(BatchTest, AnErasingRunKilledHalfWayIsListedWholeWhenTypedAgain) {
  office([](test_support::OfficeBuilder& b) {
    individual(b, 6);
    individual(b, 7);
  });
  const std::string keys = batch_keys(erasing_run("-"));
  const test_support::ChildEnd end = test_support::run_in_child([&] {
    Station& killed = confirming();
    test_support::FaultInjector kill(
        {.op = FileOp::rename, .nth = 1, .path_suffix = income_name(7, '1'), .crash = true});
    drive(killed, keys);
  });
  ASSERT_TRUE(end.killed());
  expect_list_exact({6});

  drive(confirming(), "{Enter}" + keys);
  expect_list_exact({6, 7});
  xb::Table t = xb::Table::open(path("INTERREN.DBF"), xb::OpenMode::shared);
  EXPECT_EQ(t.record_count(), 2u);  // no row left deleted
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
