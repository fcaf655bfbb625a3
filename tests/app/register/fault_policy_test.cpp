// An unexpected error inside a screen never leaves the office worse off: a
// write refused by the system (disk full, input/output error) at any point of
// choosing a family and saving its cover page 1, or of numbering and saving a
// new family, shows the file and the fault on row 23, releases the family's
// reservation and every lock (the family-number counter included), leaves the
// family table and its index in agreement, and goes back to the main menu (or
// ends the run when an index write failed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program/program.hpp"
#include "app/shell/error_policy.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/tables.hpp"
#include "console/scripted_backend.hpp"
#include "family_test_support.hpp"
#include "support/fault_injection.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/workarea/deleted_visible.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::Station;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;

// Family 7 (declarant and spouse), free, as the cover pages leave it.
const std::string kChooseAndSave =
    "7{Enter}"                                   // family prompt
    "1"                                          // family menu: cover data
    "+{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // page 1 revised: period, declarant row
    "201021970{Enter}{Enter}"                      // her window: sex, birth, country, change
    "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // address
    "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"   // spouse row
    "103041968{Enter}{Enter}"                      // his window
    " "                                          // saved
    " "                                          // page 2 shown and kept
    "-"                                          // family menu left
    "-";                                         // family prompt left

// A new family: page 1 typed, numbered with "+", page 2 kept.
const std::string& kCreate = app::test::kCreateFamily;

class FaultPolicyTest : public app::test::RegisterFixture {
 protected:
  void SetUp() override {
    RegisterFixture::SetUp();
    Station& st = started();
    const long family = add(st, {7, 0, "MUÑOZ GARCÍA, ANA",
                                 {{"CONYUCLA", "+"}, {"CONYUNOM", xb::cp850::from_utf8("LÓPEZ SANZ, JOSÉ").text},
                                  {"DECLADNI", " 12345678Z"}, {"CONYUDNI", "       23T"}, {"DECLACLA", "+"}},
                                 {{"COMUNIDAD", 8}}});
    xb::WorkArea& a = st.s.areas.area(app::kAreaLista);
    a.go_to(static_cast<std::uint32_t>(family));
    ASSERT_TRUE(a.lock_record());
    a.set_date("PERIODO", xb::Date::from_ymd(2015, 12, 31));
    a.flush();
    a.unlock_all();
    add(st, {7, 1, "MUÑOZ GARCÍA, ANA", {{"DECLADNI", " 12345678Z"}}, {{"COMUNIDAD", 8}}});
    add(st, {7, 2, "LÓPEZ SANZ, JOSÉ", {{"DECLADNI", "       23T"}}, {{"COMUNIDAD", 8}}});
    st.s.areas.close_all();
    pristine_ = fs::path(path("")).parent_path().string() + "-pristine";
    fs::remove_all(pristine_);
    fs::copy(path(""), pristine_);
  }
  void TearDown() override { fs::remove_all(pristine_); }

  // The data folder as SetUp left it.
  void restore_files() {
    for (const auto& e : fs::directory_iterator(path(""))) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine_)) fs::copy_file(e.path(), path(e.path().filename().string()));
  }

  // Option 1 of the main menu under the error policy, with `keys`; true when the
  // policy ended the run.
  bool run_option1(Station& st, const std::string& keys) {
    bool aborted = false;
    run(st, keys, [&] {
      try {
        app::run_guarded(st.s, [&st] { app::prepare_returns(st.s); });
      } catch (const app::ProgramAbort&) {
        aborted = true;
      } catch (const con::ScriptEnded&) {
      }
      return true;
    });
    return aborted;
  }

  // The writes to the family table, its index and the screen texts that `keys`
  // make when nothing fails.
  // The writes of the keys' run, on the files whose names end with `suffix` ("" all).
  int count_writes(const std::string& keys, std::string_view suffix = "") {
    restore_files();
    Station& st = started();
    FaultInjector count({FileOp::write, 0});
    run_option1(st, keys);
    const int writes = count.calls(FileOp::write, suffix);  // the closing below is never made to fail
    st.s.areas.close_all();
    return writes;
  }

  // What every run must leave, whatever write failed.
  void expect_released_and_consistent(Station& other) {
    xb::WorkArea& texto = other.s.areas.area(app::kAreaTexto);
    EXPECT_TRUE(texto.lock_record(1)) << "the family-number counter stays locked";
    texto.unlock_all();
    xb::WorkArea& lista = other.s.areas.area(app::kAreaLista);
    xb::DeletedVisible visible(other.s.areas);
    // Every record wholly there (a family number), each exactly once in the
    // index, in number order.
    std::vector<std::pair<long, std::uint32_t>> in_index, in_table;
    for (lista.go_top(); !lista.eof(); lista.skip(1))
      in_index.emplace_back(static_cast<long>(lista.number("RENTANUM").to_int()), lista.recno());
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      EXPECT_FALSE(t.number("RENTANUM").is_zero()) << "record " << r << " has no family number";
      in_table.emplace_back(static_cast<long>(t.number("RENTANUM").to_int()), r);
      if (t.number("DECLANUM").is_zero()) {
        EXPECT_EQ(t.text("CARACTER"), "  ") << "family " << t.number("RENTANUM").to_string();
      }
    }
    std::sort(in_table.begin(), in_table.end());
    EXPECT_EQ(in_index, in_table);
  }

  std::string pristine_;
};

// Every write of the tables and their indexes (the journal of stations beside
// them is written as best it can be, and says nothing when it cannot).
TEST_F(FaultPolicyTest, AFailedWriteWhileChoosingAndSavingAFamilyReleasesItAndLeavesTheTablesWhole) {
  for (const std::string_view suffix : {".DBF", ".NDX"}) {
    const int writes = count_writes(kChooseAndSave, suffix);
    if (suffix == ".DBF") {
      ASSERT_GT(writes, 5);
    }
    RecordProperty(std::string("writes") + std::string(suffix), writes);
    for (int n = 1; n <= writes; ++n) {
      for (int error : {ENOSPC, EIO}) {
        SCOPED_TRACE(std::string(suffix) + " write " + std::to_string(n) + " errno " + std::to_string(error));
        restore_files();
        Station& st = started();
        bool aborted = false;
        int failures = 0;
        {
          FaultInjector fail({.op = FileOp::write, .nth = n, .error = error, .path_suffix = std::string(suffix)});
          aborted = run_option1(st, kChooseAndSave);
          failures = fail.failures();
        }
        ASSERT_EQ(failures, 1);
        const app::test::Shot* shown = nullptr;
        for (const app::test::Shot& shot : shots)
          if (shot.prompt().starts_with("¡ ERROR EN ")) shown = &shot;
        ASSERT_NE(shown, nullptr) << "no message";
        EXPECT_NE(shown->prompt().find(error == ENOSPC ? "DISCO LLENO" : "ERROR DE LECTURA O ESCRITURA"),
                  std::string::npos)
            << shown->prompt();
        EXPECT_TRUE(shown->prompt().find(".DBF") != std::string::npos ||
                    shown->prompt().find(".NDX") != std::string::npos)
            << shown->prompt();
        EXPECT_EQ(st.s.MNUMERO, 0);
        (void)aborted;
        st.s.areas.close_all();
        Station& other = started();
        expect_released_and_consistent(other);
      }
    }
  }
}

TEST_F(FaultPolicyTest, AFailedWriteWhileNumberingANewFamilyLeavesTheCounterFreeAndNoHalfFamily) {
  const int writes = count_writes(kCreate);
  ASSERT_GT(writes, 5);
  RecordProperty("writes", writes);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    restore_files();
    Station& st = started();
    {
      FaultInjector fail({FileOp::write, n, ENOSPC});
      run_option1(st, kCreate);
      ASSERT_EQ(fail.failures(), 1);
    }
    st.s.areas.close_all();
    Station& other = started();
    expect_released_and_consistent(other);
  }
}

// A failed write to an index: its state can't be trusted, so the run ends with
// exit code 1 once the family and the locks are released; the next start
// checks the index files.
TEST_F(FaultPolicyTest, AFailedIndexWriteEndsTheRunWithExitCodeOneAfterTheRelease) {
  restore_files();
  Station& st = station();
  std::string detail;
  int code = 0;
  {
    FaultInjector fail(Fault{FileOp::write, 1, EIO, false, "LISTA15.NDX"});
    code = run(st, "{Enter}1" + kCreate, [&] { return app::run_program(st.s, &detail); });
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(detail.find("LISTA15.NDX"), std::string::npos) << detail;
  const app::test::Shot* shown = nullptr;
  for (const app::test::Shot& shot : shots)
    if (shot.prompt().starts_with("¡ ERROR EN LISTA15.NDX: ERROR DE LECTURA O ESCRITURA !")) shown = &shot;
  EXPECT_NE(shown, nullptr);
  Station& other = started();
  expect_released_and_consistent(other);
}

}  // namespace
