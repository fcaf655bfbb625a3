// The wealth-tax print menu of main option 3 as an office runs it: main menu
// "3", "4", the range, the count with its "P" marks on the family table, the
// quantity, the erase answer, "¿ IMPRIMIR ?", the form-714 files written under
// AEAT/714 and listed in INTERPAT, and the printed marks; and what a second
// workstation sees while a run lasts.
#include "app/efile/wealth_batch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/efile/direct.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "batch_test_support.hpp"
#include "console/console.hpp"
#include "support/temp_dir.hpp"

namespace app::efile::test {
namespace {

using app::test::Shot;
using app::test::Station;

constexpr const char* kNothing = "¡ NO HAY PATRIMONIOS ENTRE LOS LIMITES !";
constexpr const char* kBusy = "¡ HAY OTRO USUARIO IMPRIMIENDO PATRIMONIOS CONTINUOS !";

// Main menu "3", option "4": the files of form 714 under AEAT/714, named
// "71400" + family + "_" + member + ".PAT" for the families 1 to 9 the tests
// hold, the count's "P" second in CARACTER.
std::string wealth_name(long family, char digit) { return "71400" + std::to_string(family) + "_" + digit + ".PAT"; }
constexpr BatchForm kWealthRun{"34", "714", 1, 'P', "PATIMPRES", wealth_name};

class WealthBatchTest : public BatchFixture {
 protected:
  WealthBatchTest() : BatchFixture(kWealthRun) {}

  // A finished wealth return of the declarant alone, not printed (or `printed`).
  static void single(test_support::OfficeBuilder& b, long n, const std::string& printed = "- ") {
    b.family(n)
        .declarant("RUIZ " + std::to_string(n) + ", EVA", "12345678Z")
        .set("PATIMPRES", "- ")
        .set_person(1, "PATIMPRES", printed);
  }

  // A finished wealth return of a couple, each member printed or not as
  // `first` and `second` say, the family record's state `family`.
  static void couple(test_support::OfficeBuilder& b, long n, const std::string& declarant, const std::string& spouse,
                     const std::string& first, const std::string& second, const std::string& family = "- ") {
    b.family(n)
        .declarant(declarant, "12345678Z")
        .spouse(spouse, "87654321X")
        .set("PATIMPRES", family)
        .set_person(1, "PATIMPRES", first)
        .set_person(2, "PATIMPRES", second);
  }

  // The families (and digits) with a file, in family order: "5152" for 5/1, 5/2.
  std::string files() const {
    std::string out;
    for (long n = 1; n <= 9; ++n)
      for (char digit = '1'; digit <= '8'; ++digit)
        if (file(n, digit)) out += std::to_string(n) + digit;
    return out;
  }

  // The identification number the declarant's file carries (record 01, after
  // the header, the auxiliary block, the tag and the indicator).
  std::string nif_in(long family, char digit) const {
    std::ifstream in(folder() / wealth_name(family, digit), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() < 346 ? std::string() : bytes.substr(17 + 311 + 9, 9);
  }

  // The rows of the list of prepared files.
  std::vector<std::string> listed() const {
    if (!std::filesystem::exists(path("INTERPAT.DBF"))) return {};
    return listed_rows(path("INTERPAT.DBF"));
  }
};

// Limits 0-999 take every member not yet printed of every finished wealth
// return that is not reserved; the mark is the second character of CARACTER
// (an income run's "I" stays), a mark a dead run left is cleared first.
TEST_F(WealthBatchTest, TheRangeSelectsEveryUnprintedMemberOfTheFinishedReturns) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    b.family(2).declarant("OPEN, ANA", "12345678Z").set("CARACTER", " P");  // not finished, stale mark
    couple(b, 5, "RUIZ, EVA", "RUIZ, LUIS", "- ", "- ");
    couple(b, 6, "SOL, ANA", "SOL, LUIS", "+ ", "- ", "+ ");
    single(b, 7);
    b.family(7).set("CARACTER", "R ");  // reserved at a station
    single(b, 8);
    b.family(8).set("CARACTER", "I ");  // in an income run
    single(b, 9, "+ ");                 // printed
  });
  std::map<long, std::string> during;
  const auto seen = drive(st, batch_keys(std::string(kDefaults) + " +"), [&](const Shot& shot) {
    if (shot.prompt().starts_with(kImprimir)) during = marks();
  });

  const Shot* count = first(seen, kCantidad);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->prompt(), std::string(kCantidad) + "  4");
  EXPECT_NE(count->row(3).find(" 3.4.- PREPARAR DECLARACIONES INTERNET "), std::string::npos);
  EXPECT_EQ(count->at(10, 10, 26), "Desde el Patrim. Número : ");
  EXPECT_EQ(count->at(10, 41, 23), "DESDE EL NUMERO INICIAL");
  EXPECT_EQ(count->at(11, 41, 21), "HASTA EL NUMERO FINAL");
  EXPECT_EQ(during, (std::map<long, std::string>{{2, "  "}, {5, " P"}, {6, " P"}, {7, "R "}, {8, "IP"}, {9, "  "}}));

  EXPECT_EQ(files(), "51526281");
  EXPECT_EQ(nif_in(5, '1'), "12345678Z");  // each member's own file
  EXPECT_EQ(nif_in(5, '2'), "87654321X");
  EXPECT_EQ(listed(), (std::vector<std::string>{"\\AEAT\\714\\714005_1.PAT", "\\AEAT\\714\\714005_2.PAT",
                                                "\\AEAT\\714\\714006_2.PAT", "\\AEAT\\714\\714008_1.PAT"}));
  EXPECT_EQ(stored(5, 1, "PATIMPRES"), "+ ");
  EXPECT_EQ(stored(5, 2, "PATIMPRES"), "+ ");
  EXPECT_EQ(stored(6, 2, "PATIMPRES"), "+ ");
  EXPECT_EQ(stored(7, 1, "PATIMPRES"), "- ");
  EXPECT_EQ(stored(5, 0, "PATIMPRES"), "- ");  // the family record keeps its state
  EXPECT_EQ(marks(), (std::map<long, std::string>{{2, "  "}, {5, "  "}, {6, "  "}, {7, "R "}, {8, "I "}, {9, "  "}}));
}

// A spouse's record the family record does not name is no member: only the
// declarant's wealth return is prepared and marked.
TEST_F(WealthBatchTest, ASpouseRecordTheFamilyDoesNotNameIsNoDeclaration) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    single(b, 5);
    b.family(5).spouse_not_named("LÓPEZ, ANA", "87654321X").set_person(2, "PATIMPRES", "- ");
  });
  const auto seen = drive(st, batch_keys(std::string(kDefaults) + " +"));

  ASSERT_NE(first(seen, std::string(kCantidad) + "  1"), nullptr);
  EXPECT_EQ(files(), "51");
  EXPECT_EQ(stored(5, 1, "PATIMPRES"), "+ ");
  EXPECT_EQ(stored(5, 2, "PATIMPRES"), "- ");
}

class WealthBatchEnding : public WealthBatchTest, public ::testing::WithParamInterface<BatchEnding> {};

// Three families of one declarant each (PATIMPRES "- " before the run).
TEST_P(WealthBatchEnding, TheFilesAndPrintedMarksFollowTheAnswers) {
  const BatchEnding& c = GetParam();
  expect_ending(c, 3, [](test_support::OfficeBuilder& b, long n) { single(b, n); }, "- ");
  EXPECT_EQ(listed().size(), c.prepared.size());
}

INSTANTIATE_TEST_SUITE_P(WealthBatchAnswers, WealthBatchEnding,
                         ::testing::Values(
                             BatchEnding{"1{Enter}{Enter} +", " ", "1", "+ "},   // quantity 1 of 3
                             BatchEnding{"{Enter}{Enter} +", "+", "123", "++"},  // "+" + MMEMHACI
                             BatchEnding{"{Enter}{Enter} -", " ", "123", "- "},  // files stay, not printed
                             BatchEnding{"{Enter}{Enter}-+", " ", "", ""},       // "-" at ¿ IMPRIMIR ?
                             BatchEnding{"0{Enter}{Enter} ", " ", "", ""}));     // quantity 0: the menu

// Every member printed: the message, a key, the menu again; no mark is left.
TEST_F(WealthBatchTest, NothingUnprintedInTheRangeShowsTheMessage) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    single(b, 1, "+ ");
    single(b, 2, "+ ");
  });
  std::map<long, std::string> at_message;
  const auto seen = drive(st, batch_keys("{Enter}{Enter}{Enter}"), [&](const Shot& shot) {
    if (shot.prompt().starts_with(kNothing)) at_message = marks();
  });
  ASSERT_NE(first(seen, kNothing), nullptr);
  EXPECT_EQ(at_message, (std::map<long, std::string>{{1, "  "}, {2, "  "}}));
  EXPECT_EQ(first(seen, kCantidad), nullptr);
  EXPECT_EQ(files(), "");
}

// The erase answer "+" removes the files an earlier run listed before the
// first file of this run is written; the list restarts with this run.
TEST_F(WealthBatchTest, EraseAnswerRestartsTheListOfPreparedFiles) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    couple(b, 5, "RUIZ, EVA", "RUIZ, LUIS", "- ", "- ");
  });
  drive(st, batch_keys(std::string(kDefaults) + " -"));  // both prepared, left unprinted
  ASSERT_EQ(files(), "5152");
  ASSERT_EQ(listed().size(), 2u);

  drive(st, batch_keys("{Enter}{Enter}1{Enter}+{Enter} -"));
  EXPECT_EQ(files(), "51");
  EXPECT_EQ(listed(), (std::vector<std::string>{"\\AEAT\\714\\714005_1.PAT"}));
}

// While a run lasts, another workstation's wealth run is refused at once; the
// first run's files and marks are complete afterwards.
TEST_F(WealthBatchTest, ASecondStationIsRefusedWhileARunLasts) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    for (long n = 1; n <= 2; ++n) single(b, n);
  });
  Station& other = started();
  std::vector<Shot> other_seen;
  std::map<long, std::string> marks_seen;
  bool done = false;
  drive(st, batch_keys(std::string(kDefaults) + " +"), [&](const Shot& shot) {
    if (done || !shot.prompt().starts_with(kImprimir)) return;
    done = true;
    other_seen = drive(other, batch_keys("{Enter}"));
    marks_seen = marks();
  });

  ASSERT_TRUE(done);
  const Shot* refused = first(other_seen, kBusy);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(first(other_seen, kCantidad), nullptr);
  EXPECT_EQ(marks_seen, (std::map<long, std::string>{{1, " P"}, {2, " P"}}));
  EXPECT_EQ(files(), "1121");
  EXPECT_EQ(listed().size(), 2u);
  EXPECT_EQ(stored(1, 1, "PATIMPRES"), "+ ");
  EXPECT_EQ(stored(2, 1, "PATIMPRES"), "+ ");
  EXPECT_TRUE(no_batch_mark(marks()));

  // The run is over: the other station's run gets the lock (nothing is left to prepare).
  const auto again = drive(other, batch_keys("{Enter}{Enter}{Enter}"));
  EXPECT_EQ(first(again, kBusy), nullptr);
  EXPECT_NE(first(again, kNothing), nullptr);
}

// A declarant's file is the same whether the batch or the direct preparation
// writes it, whoever was calculated before it (here a family with a habitual
// dwelling, whose exempt part must not carry over).
TEST_F(WealthBatchTest, TheBatchAndTheDirectPreparationWriteTheSameFile) {
  Station& st = office([](test_support::OfficeBuilder& b) {
    single(b, 4);
    b.item(4, 1, "  ").clave("A ").texto(" H").valor("500000.00");
    single(b, 5);
    b.item(5, 1, "  ").clave("D ").texto("BANCO DEL NORTE").valor("25000.00");
    b.item(5, 1, "  ").clave("B ").valor("900000.00");
  });
  drive(st, batch_keys(std::string(kDefaults) + " -"));
  ASSERT_EQ(files(), "4151");
  const std::filesystem::path file = folder() / "714005_1.PAT";
  const std::string from_batch = test_support::read_bytes(file.string());
  std::filesystem::remove(file);

  xb::WorkArea& lista = st.s.areas.area(app::kAreaLista);
  ASSERT_TRUE(lista.seek(xb::Decimal(5)));
  st.s.MNUMERO = 5;
  st.s.MREGISLIS = static_cast<long>(lista.recno());
  st.s.MMENUDECLA = "1";
  run(st, "2++-", [&st] { app::efile::IMPRDIRE(st.s); });
  EXPECT_EQ(test_support::read_bytes(file.string()), from_batch);
}

}  // namespace
}  // namespace app::efile::test
