// What the tests of a family whose member record was lost share (finishing,
// and the preparations of the import files that read what it stored): the
// couple of Madrid with its items, finished through the whole program with a
// joint return, then the family table cut in the middle of its last record,
// the spouse's, as a copy or a disk may leave it; and the whole program run on
// a new station with the family table's bytes kept at every key wait.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/program/program.hpp"
#include "support/key_scripts.hpp"
#include "support/office_builder.hpp"
#include "support/table_cuts.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {

class LostMemberFixture : public IncomeFixture {
 protected:
  // The couple of Madrid (family 5, declarant RUIZ, EVA and spouse SANZ, LUIS,
  // both with wages, and common interest), the last family of the table.
  static void madrid_couple(test_support::OfficeBuilder& b) {
    b.family(5).declarant("RUIZ, EVA", "12345678Z").spouse("SANZ, LUIS", "87654321X").region(12);
    b.item(5, 1, "A ").valor(4, "30000.00").valor(10, "1905.00").valor(2, "3000.00");
    b.item(5, 2, "A ").valor(4, "14500.00").valor(10, "920.88").valor(2, "870.00");
    b.item(5, 0, "C1").valor(8, "701.01").valor(1, "133.19");
  }

  // The couple built and finished with a joint return through the whole
  // program (option 4: "C", no instalments, the wealth return finished, no
  // bank account, no report); then the spouse's record lost: LISTA15.DBF cut
  // in the middle of it. The family table's bytes left.
  std::string finished_jointly_then_spouse_lost() {
    test_support::OfficeBuilder b(dir.path());
    madrid_couple(b);
    b.build();
    using namespace test_support::keys;
    EXPECT_EQ(whole_program(kTitleToMainMenu + open_family(5) + "4" + kFinishJointly + kLeaveFamilyAndProgram), 0);
    EXPECT_NE(waiting_at(kFinishedJointly), nullptr) << "finished jointly";
    EXPECT_EQ(xb::alltrim(stored(5, 0, "ELEDECLAR")), "C");
    joint_result = xb::alltrim(stored(5, 0, "CUOTA"));
    return test_support::cut_in_last_record(path("LISTA15.DBF"));
  }

  // The whole program on a new station with `keys`: its exit code; the screen
  // of every key wait in `shots` and LISTA15.DBF's bytes then in `lista_at`.
  int whole_program(const std::string& keys) {
    Station& st = station();
    lista_at.clear();
    return run(st, keys, [this, &st] {
      st.backend.set_trace([this, &st](const con::Screen* screen, int, bool, int) {
        if (screen == nullptr) return;
        shots.push_back({*screen, st.console.bells()});
        lista_at.push_back(read("LISTA15.DBF"));
      });
      std::string detail;
      const int code = app::run_program(st.s, &detail);
      EXPECT_EQ(detail, "");
      return code;
    });
  }

  // The position in `shots` of the first key wait whose prompt is `text`;
  // shots.size() when there is none.
  std::size_t index_of(const std::string& text) const {
    std::size_t i = 0;
    while (i < shots.size() && shots[i].prompt() != text) ++i;
    return i;
  }

  // The start after the cut: the window that tells it, then the title screen.
  static inline const std::string kWindowAndTitle = "{Enter}" + test_support::keys::kTitleToMainMenu;
  // From the family menu after the cut to the end: the family menu and the
  // family prompt left, the program left (the family table's index, which
  // named the record cut, was rebuilt and told at the start).
  static inline const std::string kLeaveAfterCut = test_support::keys::kLeaveFamilyMenu +
                                                   test_support::keys::kLeaveFamilyPrompt +
                                                   test_support::keys::kLeaveProgram;
  // The family menu's option prompt.
  static inline const std::string kFamilyMenuPrompt = "¿ OPCION ?";

  std::vector<std::string> lista_at;
  // The joint return's result (CUOTA of the family record) as finished.
  std::string joint_result;

 private:
  // Option 4 of the couple answered: the joint return, no instalment, its
  // print states kept, the wealth return finished and its states kept, no
  // bank account, no report.
  static inline const std::string kFinishJointly = "C-{Enter}+{Enter}--";
  static inline const std::string kFinishedJointly = "¿FRACCIONAR 0?";
};

}  // namespace app::test
