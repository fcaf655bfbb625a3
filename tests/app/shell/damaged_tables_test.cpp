// Tables that cannot take what a screen asks of them, typed through the whole
// program as a clerk meets them. A save that would append a record to a table
// found cut short (cut between two runs, the start-up window read) is refused
// before anything is written, with a message naming the file: the tables stay
// byte for byte as they were, and the screen comes back with everything typed,
// to correct or to leave. An append that fails after all leaves what was
// written before it in a state the program reads back correctly. A table
// damaged in another way is named as damaged and ends the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "support/office_builder.hpp"
#include "whole_program_test_support.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using namespace test_support::keys;

// The tables a save may append to, with their indexes.
const std::vector<std::string> kTableFiles = {"LISTA15.DBF", "LISTA15.NDX", "RENTA15.DBF",
                                              "RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX"};

// After the start-up window's key and the title screen: the main menu.
const std::string kStart = "{Enter}" + kTitleToMainMenu;
// From the family prompt to the end.
const std::string kToTheEnd = kLeaveFamilyPrompt + kLeaveProgram;

class RefusedSavesTest : public WholeProgramFixture {
 protected:
  // The live items of family `family` as another program reads RENTA15: text
  // (without trailing blanks) and value.
  std::vector<std::pair<std::string, xb::Decimal>> items_of(long family) const {
    xb::Table t = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
    std::vector<std::pair<std::string, xb::Decimal>> found;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted() && t.number("RENTANUM") == family) found.emplace_back(xb::rtrim(t.text("TEXTO")), t.number("VALOR"));
    }
    return found;
  }

  // The files of both tables at the last "¿ CORRECTO ?" before the refusal of
  // an append to `file` (`accepted`), and at the refusal (`refused`).
  void take_files_at_refusal(const Shot& shot, const std::string& file, std::map<std::string, std::string>& accepted,
                             std::map<std::string, std::string>& refused) const {
    if (!refused.empty()) return;
    if (shot.prompt().starts_with("¿ CORRECTO ?")) accepted = bytes_of(kTableFiles);
    if (shot.prompt() == "¡ " + file + " NO ADMITE ALTAS !") refused = bytes_of(kTableFiles);
  }

  void expect_cover_page_refused(const std::string& keys, const std::string& title, int row, const std::string& typed);
};


// A couple's finished wealth return with one account; the item table cut in its
// last record (another family's). The account changed and two accounts added
// in the grid: the acceptance is refused whole, the grid comes back as typed,
// and once the new rows are blanked the change of the account is saved, the
// return made pending.
TEST_F(RefusedSavesTest, AGridWithNewRowsIsRefusedWholeAndComesBackAsTyped) {
  test_support::OfficeBuilder b(dir.path());
  b.family(7).declarant("GARCÍA, JUAN", "12345678Z").spouse("LÓPEZ, ANA", "87654321X").set("PATIMPRES", "- ");
  b.item(7, 1, "  ").clave("D ").texto("BANCO NORTE").valor("250000");
  b.family(9).declarant("PEREZ, LUIS", "11111111H");
  b.item(9, 1, "C1").texto("BANCO").valor(8, "100.00");
  b.build();
  const std::string cut = cut_in_last_record("RENTA15.DBF");

  const std::string typed = "{Enter}{Enter}260000{Enter}"                  // the account's new value
                            "CAJA SUR{Enter}{Enter}1000{Enter}"            // two accounts added
                            "BANCO ESTE{Enter}{Enter}2000{Enter}- ";       // the grid left, accepted
  const std::string blanked = "{Down}{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}- ";    // the new rows blanked, accepted
  const std::string keys = kStart + open_family(7) + "3E 1+" + typed + "{Enter}" + blanked + "--" +
                           kLeaveFamilyMenu + kToTheEnd;
  std::map<std::string, std::string> accepted, refused;
  EXPECT_EQ(start(keys, [&](const Shot& shot) { take_files_at_refusal(shot, "RENTA15.DBF", accepted, refused); }), 0);
  EXPECT_EQ(detail_, "");
  ASSERT_FALSE(refused.empty()) << "the refusal";
  EXPECT_TRUE(same_bytes(refused.at("RENTA15.DBF"), cut)) << "nothing written";
  EXPECT_TRUE(same_files(refused, accepted)) << "the tables and indexes as they were";
  const Shot* back = after("¡ RENTA15.DBF NO ADMITE ALTAS !");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->prompt(), "En blanco borra. [-] Salir") << "the grid is edited again";
  EXPECT_EQ(trimmed(back->at(8, 2, 76)), "BANCO NORTE                              │                    │   260,000.00");
  EXPECT_EQ(trimmed(back->at(9, 2, 76)), "CAJA SUR                                 │                    │     1,000.00");
  EXPECT_EQ(trimmed(back->at(10, 2, 76)), "BANCO ESTE                               │                    │     2,000.00");
  EXPECT_EQ(back->at(19, 65, 13), "   263,000.00");

  // The cut and the index entries it left naming the record cut are told once,
  // at the start: no window follows the refused save.
  const std::vector<const Shot*> shown = repair_windows();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(window_lines(*shown[0]), app::test::kItemTableCutToOneRecord);
  EXPECT_EQ(shown[0], &shots[0]);

  // The second acceptance, without new rows, is saved.
  EXPECT_EQ(items_of(7), (std::vector<std::pair<std::string, xb::Decimal>>{{"BANCO NORTE", xb::Decimal(260000)}}));
  EXPECT_EQ(stored(7, 0, "PATIMPRES"), "  ");
}

// A person record added by a cover page on a family table cut in its last
// record (another family's), for a declarant alone whose returns are finished.
// The save is refused before anything is written, the same page (its title on
// row 3) is edited again with what was typed (on row `row`), and Esc leaves it
// with the family table as it was.
void RefusedSavesTest::expect_cover_page_refused(const std::string& keys, const std::string& title, int row,
                                                 const std::string& typed) {
  test_support::OfficeBuilder b(dir.path());
  b.family(7).declarant("GARCÍA, JUAN", "12345678Z").set("ELEDECLAR", "I").set("PATIMPRES", "- ");
  b.family(9).declarant("PEREZ, LUIS", "11111111H");
  b.build();
  const std::string cut = cut_in_last_record("LISTA15.DBF");
  std::map<std::string, std::string> accepted, refused;
  const int code = start(kStart + open_family(7) + keys + "{Enter}{Esc}" + kLeaveFamilyMenu + kToTheEnd,
                         [&](const Shot& shot) { take_files_at_refusal(shot, "LISTA15.DBF", accepted, refused); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(detail_, "");
  ASSERT_FALSE(refused.empty()) << "the refusal";
  EXPECT_TRUE(same_files(refused, accepted)) << "nothing written";
  const Shot* back = after("¡ LISTA15.DBF NO ADMITE ALTAS !");
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->row(3).find(title), std::string::npos) << back->row(3);
  EXPECT_NE(back->row(row).find(typed), std::string::npos) << back->row(row);
  EXPECT_FALSE(back->prompt().starts_with("¿ CORRECTO ?")) << "a field is read: " << back->prompt();
  EXPECT_TRUE(same_bytes(read("LISTA15.DBF"), cut)) << "nothing written after Esc either";
}

// Sex and birth in a person's window; its country and flag as they are.
const std::string kPersonWindow = "01011970{Enter}{Enter}";

TEST_F(RefusedSavesTest, ASpouseAddedOnCoverPageOneIsRefusedAndThePageEditedAgainAsTyped) {
  expect_cover_page_refused("1+" + enters(8) + "1" + kPersonWindow + enters(12) +        // to the spouse
                                "+87654321X{Enter}LÓPEZ, ANA" + enters(4) + "2" + kPersonWindow + " ",
                            "1.1.- DATOS DE CARATULA (1)", 20, "+   87654321X LÓPEZ, ANA");
}

TEST_F(RefusedSavesTest, AFilingChildAddedOnCoverPageTwoIsRefusedAndThePageEditedAgainAsTyped) {
  expect_cover_page_refused("1 ++{Enter}RUIZ GARCÍA, PEDRO{Enter}0{Enter}1{Enter}101012005" + enters(4) +
                                "..{Enter}{Enter} ",
                            "1.1.- DATOS DE CARATULA (2)", 7, "+            RUIZ GARCÍA, PEDRO");
}

// An append that fails after all in the middle of a save (the check passed;
// here the disk refuses the write): what was written before it leaves a state
// the program reads back correctly. The hook arms the fault at the save's
// acceptance, the n-th "¿ CORRECTO ?", and disarms it at the error message.
class FailingAppendTest : public RefusedSavesTest {
 protected:
  // The whole program with `keys`; the `nth` write to `file` after the
  // acceptance numbered `acceptance` fails.
  void run_failing(const std::string& keys, int acceptance, const std::string& file, int nth) {
    std::optional<test_support::FaultInjector> fault;
    int acceptances = 0;
    start(keys, [&](const Shot& shot) {
      if (shot.prompt().starts_with("¿ CORRECTO ?") && ++acceptances == acceptance)
        fault.emplace(test_support::Fault{.op = test_support::FileOp::write, .nth = nth, .path_suffix = file});
      if (shot.prompt().starts_with("¡ ERROR EN ")) fault.reset();
    });
    ASSERT_NE(after("¡ ERROR EN " + file + ": ERROR DE LECTURA O ESCRITURA !"), nullptr) << "the append failed";
  }
};

// The grid's first new row cannot be appended: the return was made pending
// first, and the rows stored are as they were (the changed account is written
// after the new rows).
TEST_F(FailingAppendTest, AGridSaveLeavesThePendingReturnAndTheStoredRows) {
  test_support::OfficeBuilder b(dir.path());
  b.family(7).declarant("GARCÍA, JUAN", "12345678Z").spouse("LÓPEZ, ANA", "87654321X").set("PATIMPRES", "- ");
  b.item(7, 1, "  ").clave("D ").texto("BANCO NORTE").valor("250000");
  b.build();
  run_failing(kTitleToMainMenu + open_family(7) + "3E 1+{Enter}{Enter}260000{Enter}CAJA SUR{Enter}{Enter}1000{Enter}- " +
                  "{Enter}" + kLeaveProgram,
              2, "RENTA15.DBF", 1);
  EXPECT_EQ(items_of(7), (std::vector<std::pair<std::string, xb::Decimal>>{{"BANCO NORTE", xb::Decimal(250000)}}));
  EXPECT_EQ(stored(7, 0, "PATIMPRES"), "  ") << "never finished over changed items";
}

// The spouse's record cannot be appended: the family's returns were reopened
// first, and neither the family record nor the declarant's names a spouse.
TEST_F(FailingAppendTest, ACoverPageOneSaveNamesNoSpouseWhoseRecordWasNotAppended) {
  test_support::OfficeBuilder b(dir.path());
  b.family(7).declarant("GARCÍA, JUAN", "12345678Z").set("ELEDECLAR", "I").set("PATIMPRES", "- ");
  b.build();
  const std::string declarant = field_of(2, "CONYUNOM") + field_of(2, "CONYUCLA");
  run_failing(kTitleToMainMenu + open_family(7) + "1+" + enters(8) + "1" + kPersonWindow + enters(12) +
                  "+87654321X{Enter}LÓPEZ, ANA" + enters(4) + "2" + kPersonWindow + " " + "{Enter}" + kLeaveProgram,
              2, "LISTA15.DBF", 2);
  EXPECT_EQ(field_of_all("DECLANUM").size(), 2u) << "no spouse record";
  EXPECT_EQ(stored(7, 0, "CONYUCLA"), " ");
  EXPECT_EQ(xb::rtrim(stored(7, 0, "CONYUNOM")), "");
  EXPECT_EQ(stored(7, 1, "CONYUNOM") + stored(7, 1, "CONYUCLA"), declarant);
  EXPECT_EQ(stored(7, 0, "ELEDECLAR"), " ") << "reopened before the spouse was added";
  EXPECT_EQ(stored(7, 0, "PATIMPRES"), "  ");
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// A record the disk cannot give back though the file's size holds it (a table
// damaged in another way than cut short): viewing that item ends the screen
// with the message naming the table as damaged, the family is released, and as
// the tables can no longer be trusted the run ends (exit code 1) once the
// message is read; nothing is written.
TEST_F(RefusedSavesTest, ARecordTheDiskCannotReadIsToldAsADamagedTableAndEndsTheRun) {
  test_support::OfficeBuilder b(dir.path());
  b.family(7).declarant("GARCÍA, JUAN", "12345678Z");
  b.item(7, 1, "A ").texto("EMPRESA UNO").valor(4, "1000.00");
  b.item(7, 1, "C1").texto("BANCO").valor(8, "100.00");
  b.build();
  const std::map<std::string, std::string> before = bytes_of(kTableFiles);
  std::optional<test_support::FaultInjector> damage;
  // Section B1 (stored C1) of the declarant; its item 1 asked for.
  const int code = start(kTitleToMainMenu + open_family(7) + "2B11" + "1{Enter}" + "{Enter}", [&](const Shot& shot) {
    if (!damage && shot.prompt().starts_with("¿ ELEMENTO ?"))
      damage.emplace(test_support::Fault{
          .op = test_support::FileOp::read, .nth = 1, .path_suffix = "RENTA15.DBF", .end_of_file = true});
    if (shot.prompt().starts_with("¡ ")) damage.reset();
  });
  EXPECT_EQ(code, 1);
  const Shot* message = nullptr;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¡ ")) message = &shot;
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->prompt(), "¡ ERROR EN RENTA15.DBF: FICHERO DAÑADO !");
  EXPECT_EQ(&shots.back(), message) << "the run ends once the message is read";
  EXPECT_EQ(marks().at(7), "  ") << "the family released";
  EXPECT_TRUE(same_files(bytes_of(kTableFiles), before)) << "nothing written";
}

}  // namespace
}  // namespace app::test
