// What the runtime repaired in the office's files, or found and left, is told
// to the user: a window at the start (or at the main menu, after the option that
// found it) naming each file and what was done, shown once. A clean start, and
// a start that only builds a missing index, show no window.
#include "app/shell/file_repairs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/program/program.hpp"
#include "support/fault_injection.hpp"
#include "support/shipped_files.hpp"
#include "support/key_scripts.hpp"
#include "support/office_builder.hpp"
#include "whole_program_test_support.hpp"
#include "xbase/workarea/work_area.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::kPulse;
using app::test::Shot;
using app::test::Station;
using xb::RepairKind;

class FileRepairsTest : public app::test::WholeProgramFixture {
 protected:
  // Families 1 to 3 (a family record each) in LISTA15, the tables closed.
  void SetUp() override {
    RegisterFixture::SetUp();
    Station& st = started();
    for (long family = 1; family <= 3; ++family) add(st, {family, 0, "FAMILIA " + std::to_string(family)});
    st.s.areas.close_all();
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    header_ = t.header_length();
    record_ = t.record_length();
  }

  std::size_t header_ = 0;
  std::size_t record_ = 0;
};

// The family table cut in the middle of its last record by something other than
// the program (a copy, a disk): the start tells, in a window over the title
// screen, which file and what is read of it, and that its index, which named the
// record cut, was rebuilt, once: no window follows, a family opened and left and
// the program left. A new family is refused at the family prompt before its
// cover page is typed, with a message naming the file, and the families stored
// still open.
TEST_F(FileRepairsTest, AFamilyTableCutMidRecordIsToldAtTheStartAndANewFamilyIsRefusedNamingTheFile) {
  const std::string whole = read("LISTA15.DBF");
  const std::string cut = whole.substr(0, header_ + 2 * record_ + record_ / 2);
  write("LISTA15.DBF", cut);

  using namespace test_support::keys;
  const std::string keys = "{Enter}" + kTitleToMainMenu + "1"  // the window, the title screen, option 1
                           "+{Enter}"                          // a new family: refused, the message read
                           + family_number(1) + kLeaveFamilyAndProgram;
  EXPECT_EQ(start(keys), 0);
  EXPECT_EQ(detail_, "");

  const std::vector<const Shot*> shown = repair_windows();
  ASSERT_EQ(shown.size(), 1u) << "the window is shown once";
  const Shot& w = *shown[0];
  EXPECT_EQ(window_lines(w), (std::vector<std::string>{
                          "LISTA15.DBF   Fichero cortado: sólo se leen 2 registros enteros",
                          "              No admite altas: recupérelo de una copia de seguridad",
                          "              junto con su índice LISTA15.NDX",
                          "LISTA15.NDX   Índice dañado: reconstruido",
                      }));
  EXPECT_EQ(w.at(20, 3, 57), "Si falta algún dato, recupérelo de una copia de seguridad");
  EXPECT_EQ(w.prompt(), kPulse);
  EXPECT_EQ(w.at(3, 1, 4), "░░░░") << "over the title screen";
  EXPECT_GT(w.bells, 0);

  // The start goes on as ever once the window is closed: the title screen whole.
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(&shots[0], shown[0]);
  EXPECT_EQ(shots[1].prompt(), kPulse);
  EXPECT_EQ(shots[1].at(7, 7, 6), "▄████▄");
  EXPECT_EQ(shots[1].at(15, 27, 25), " Vs. 1.2w64 Ficheros PDF ");

  // "+" at the family prompt: the message at once, and the family prompt again.
  std::size_t refusal = 0;
  while (refusal < shots.size() && shots[refusal].prompt() != "¡ LISTA15.DBF NO ADMITE ALTAS !") ++refusal;
  ASSERT_LT(refusal + 1, shots.size()) << "the refusal, and a key wait after it";
  EXPECT_GT(shots[refusal].bells, shots[refusal - 1].bells);
  EXPECT_EQ(shots[refusal - 1].number_prompt(), "¿ FAMILIA ?       (.) Buscar / (-) Salir / (+) Alta");
  EXPECT_EQ(shots[refusal + 1].number_prompt(), "¿ FAMILIA ?       (.) Buscar / (-) Salir / (+) Alta");
  for (const Shot& shot : shots) EXPECT_NE(shot.at(1, 1, 10), "Nueva Alta") << "no cover page opened";

  // A family stored opens as ever.
  const Shot* menu = nullptr;
  for (std::size_t i = refusal; i < shots.size() && menu == nullptr; ++i)
    if (shots[i].at(1, 4, 26) == "Familia    :   1 FAMILIA 1") menu = &shots[i];
  ASSERT_NE(menu, nullptr) << "family 1 opened";
  EXPECT_EQ(menu->at(5, 18, 21), "[1] Datos de Carátula");

  EXPECT_EQ(read("LISTA15.DBF"), cut) << "nothing cut or written";
}

// Family 7 (a declarant alone) with a work item in section A and, last in
// RENTA15, an interest item of section C1: the record cut when RENTA15 is cut.
class CutTablesTest : public FileRepairsTest {
 protected:
  void SetUp() override {
    FileRepairsTest::SetUp();
    test_support::OfficeBuilder b(dir.path());
    b.family(7).declarant("GARCÍA, JUAN", "12345678Z");
    b.item(7, 1, "A ").texto("EMPRESA UNO").valor(4, "1000.00");
    b.item(7, 1, "C1").texto("BANCO").valor(8, "100.00");
    b.build();
  }


  static inline const std::string kNewItemTyped = "EMPRESA DOS{Enter}" + app::test::enters(19);
};

// The item table cut short: "+" at the item prompt is refused at once with the
// message naming the file, the prompt is asked again over the section's
// summary, and the items stored are still shown.
TEST_F(CutTablesTest, ANewItemIsRefusedAtTheItemPromptNamingTheFile) {
  const std::string cut = cut_in_last_record("RENTA15.DBF");
  using namespace test_support::keys;
  const std::string keys = "{Enter}" + kTitleToMainMenu + open_family(7) + "2"  // the window; [2] Datos de Renta
                           "A 1"                                                 // section A, the declarant
                           "+{Enter}"                                            // refused, the message read
                           "1{Enter} "                                           // item 1 viewed and left
                           "---" +                                               // item, person, section menu
                           kLeaveFamilyMenu + kLeaveFamilyPrompt + "{Enter}" + kLeaveProgram;
  EXPECT_EQ(start(keys), 0);
  EXPECT_EQ(detail_, "");
  // One window, at the start: the table, then its indexes, which named the
  // record cut and were rebuilt as the table was opened; none later.
  const std::vector<const Shot*> shown = repair_windows();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], &shots[0]) << "at the start";
  EXPECT_EQ(window_lines(*shown[0]), app::test::kItemTableCutToOneRecord);

  std::size_t refusal = 0;
  while (refusal < shots.size() && shots[refusal].prompt() != "¡ RENTA15.DBF NO ADMITE ALTAS !") ++refusal;
  ASSERT_LT(refusal + 1, shots.size()) << "the refusal, and a key wait after it";
  EXPECT_GT(shots[refusal].bells, shots[refusal - 1].bells);
  for (const Shot* prompt : {&shots[refusal - 1], &shots[refusal + 1]}) {
    EXPECT_TRUE(prompt->prompt().starts_with("¿ ELEMENTO ?")) << prompt->prompt();
    EXPECT_EQ(prompt->at(5, 11, 17), " RESUMEN DE TODOS");
  }
  const Shot* viewed = nullptr;
  for (std::size_t i = refusal; i < shots.size() && viewed == nullptr; ++i)
    if (shots[i].prompt().starts_with("¿ CORRECTO ?")) viewed = &shots[i];
  ASSERT_NE(viewed, nullptr) << "item 1 viewed";
  EXPECT_EQ(viewed->at(8, 3, 11), "EMPRESA UNO");
  EXPECT_EQ(read("RENTA15.DBF"), cut) << "nothing cut or written";
}

// A table cut short, told at a start, and then put back from a copy by the clerk
// (the table file alone, as the window advises, but without its indexes): the
// next start finds its indexes, rebuilt from the records left, missing the
// records put back, rebuilds them and names them in the window; the family's
// records are found again, and a start after that finds nothing.
TEST_F(CutTablesTest, ATablePutBackFromACopyAloneIsFoundWholeAtTheNextStart) {
  using namespace test_support::keys;
  const struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rebuilt;  // the window's lines at the start after the table is put back
    std::string keys;                  // at the family menu of family 7 (B1: section C1), back to it
    std::string shown;                 // what those keys show of the record that was cut
  } cases[] = {
      {"the family table, family 7's declarant cut", "LISTA15.DBF",
       {"LISTA15.NDX   Índice dañado: reconstruido"}, "", ""},
      {"the item table, family 7's interest item cut", "RENTA15.DBF",
       {"RENTA15.NDX   Índice dañado: reconstruido", "IMPRE15.NDX   Índice dañado: reconstruido",
        "PATRI15.NDX   Índice dañado: reconstruido"},
       "2B111{Enter} ---", "BANCO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = read(c.file);
    cut_in_last_record(c.file);
    ASSERT_EQ(start("{Enter}" + kTitleToMainMenu + kLeaveProgram), 0);
    ASSERT_EQ(repair_windows().size(), 1u) << "the cut told";
    write(c.file, whole);  // put back from the copy, the indexes left as rebuilt

    ASSERT_EQ(start("{Enter}" + kTitleToMainMenu + open_family(7) + c.keys + kLeaveFamilyAndProgram), 0);
    EXPECT_EQ(detail_, "");
    const std::vector<const Shot*> shown = repair_windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], &shots[0]) << "at the start";
    EXPECT_EQ(window_lines(*shown[0]), c.rebuilt);
    if (!c.shown.empty()) {
      const Shot* viewed = nullptr;
      for (const Shot& shot : shots)
        if (viewed == nullptr && shot.prompt().starts_with("¿ CORRECTO ?")) viewed = &shot;
      ASSERT_NE(viewed, nullptr) << "the item cut, found again";
      bool found = false;
      for (int r = 4; r <= 21; ++r) found = found || viewed->row(r).find(c.shown) != std::string::npos;
      EXPECT_TRUE(found) << c.shown;
    }
    // Every record in every order of the table.
    xb::WorkArea a;
    const std::string table = c.file.substr(0, c.file.find('.'));
    a.use(path(c.file), table, xb::OpenMode::shared, app::order_list(dir.path(), table));
    for (int n = 1; n <= a.order_count(); ++n) {
      a.set_order(n);
      std::uint32_t entries = 0;
      for (a.go_top(); !a.eof(); a.skip()) ++entries;
      EXPECT_EQ(entries, a.record_count()) << a.order_path(n);
    }
    a.close();

    const std::map<std::string, std::string> indexes = bytes_of({"RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX", "LISTA15.NDX"});
    ASSERT_EQ(start(kTitleToMainMenu + kLeaveProgram), 0);
    EXPECT_TRUE(repair_windows().empty()) << "a whole table: nothing found";
    EXPECT_EQ(bytes_of({"RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX", "LISTA15.NDX"}), indexes);
  }
}

// A table cut by another program while a new record was being typed (after
// "+" was taken): the save asks the table again, and refuses with a message in
// the office's words, nothing of it written, and the program goes on. A new
// family is refused before it is numbered (the counter of family numbers
// untouched) and the family prompt is asked again; a new item is edited again
// as typed, to be corrected or left with Esc.
TEST_F(CutTablesTest, ATableCutWhileANewRecordIsTypedRefusesTheAppendAndTheProgramGoesOn) {
  using namespace test_support::keys;
  const std::string& create = app::test::kCreateFamily;
  const std::string page_typed = create.substr(0, create.rfind('+'));  // up to "Alta Número"
  const struct Case {
    const char* what;
    std::string file;
    std::string cut_at;  // the prompt at which the file is cut
    std::string keys;
    std::string message;
    std::string then;   // the prompt that follows the message
    std::string title;  // and the title of its screen
  } cases[] = {
      {"a new family, numbered with \"+\"", "LISTA15.DBF", "Alta Número",
       kTitleToMainMenu + "1" + page_typed + "+{Enter}" + kLeaveFamilyPrompt + kLeaveProgram,
       "¡ LISTA15.DBF NO ADMITE ALTAS !", "¿ FAMILIA ?    0  (.) Buscar / (-) Salir / (+) Alta",
       " 1.- PREPARAR DECLARACIONES "},
      {"a new item of section A, accepted", "RENTA15.DBF", "¿ CORRECTO ?",
       kTitleToMainMenu + open_family(7) + "2A 1+" + kNewItemTyped + " {Enter}{Esc}---" + kLeaveFamilyAndProgram,
       "¡ RENTA15.DBF NO ADMITE ALTAS !", "En blanco anula", " 1.2.- RENTA : A.- RENDIMIENTOS DEL TRABAJO "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = read(c.file);
    const std::string counter = read("RENTEXTO.DBF");
    std::string cut;
    const int code = start(c.keys, [&](const Shot& shot) {
      if (cut.empty() && shot.prompt().starts_with(c.cut_at)) cut = cut_in_last_record(c.file);
    });
    ASSERT_FALSE(cut.empty()) << "cut at " << c.cut_at;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(detail_, "");
    const Shot* then = after(c.message);
    ASSERT_NE(then, nullptr) << c.message;
    EXPECT_EQ(then->prompt(), c.then);
    EXPECT_NE(then->row(3).find(c.title), std::string::npos) << then->row(3);
    EXPECT_EQ(read(c.file), cut) << "nothing written";
    EXPECT_EQ(read("RENTEXTO.DBF"), counter) << "no family number given out";
    EXPECT_EQ(marks().at(7), "  ") << "family 7 free";
    write(c.file, whole);
  }
}

// Each repair the runtime makes as the start opens the tables, and each warning,
// named with its file; a start that only builds a missing index, or finds
// nothing, shows no window.
TEST_F(FileRepairsTest, EveryRepairAtTheStartIsToldWithItsFile) {
  const auto bytes_of = [this](const std::string& name, const std::function<void(std::string&)>& change) {
    std::string bytes = read(name);
    change(bytes);
    write(name, bytes);
  };
  const struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> told;
  } cases[] = {
      {"a count behind the records (an append killed before its count)",
       [&] { bytes_of("LISTA15.DBF", [](std::string& b) { b[4] = 2; }); },
       {"LISTA15.DBF   Cuenta de registros corregida: ahora tiene 3 registros"}},
      {"a count behind the records, this year's templates beside the tables (dropped at the start)",
       [&] {
         bytes_of("LISTA15.DBF", [](std::string& b) { b[4] = 2; });
         for (const char* t : {"LISTA15.RES", "RENTA15.RES"})
           fs::copy_file(test_support::shipped_files_dir() / t, path(t));
       },
       {"LISTA15.DBF   Cuenta de registros corregida: ahora tiene 3 registros"}},
      {"part of a record after the last one",
       [&] {
         bytes_of("LISTA15.DBF", [](std::string& b) {
           b.back() = 'x';  // the 1A
           b += "123456";
         });
       },
       {"LISTA15.DBF   Registro a medio añadir al final: quitado (7 bytes)"}},
      {"a damaged index", [&] { write("LISTA15.NDX", std::string(3000, 'x')); },
       {"LISTA15.NDX   Índice dañado: reconstruido"}},
      {"a new family record left blank by a station killed while adding it",
       [&] {
         const test_support::ChildEnd end = test_support::run_in_child([&] {
           xb::WorkArea a;
           a.use(path("LISTA15.DBF"), "LISTA15", xb::OpenMode::shared, app::order_list(dir.path(), "LISTA15"));
           if (!a.append_blank()) ::_exit(2);
           ::_exit(0);  // as a kill would: nothing closed
         });
         ASSERT_TRUE(end.returned());
       },
       {"LISTA15.DBF   Registro 4 añadido sin datos: quitado",
        "LISTA15.DBF   Un usuario terminó sin cerrarlo: índices reconstruidos"}},
      {"a missing index only: built without a word", [&] { fs::remove(path("IMPRE15.NDX")); }, {}},
      {"nothing wrong", [] {}, {}},
  };
  using namespace test_support::keys;
  const std::string pristine = dir.path() + "-pristine";
  fs::remove_all(pristine);
  fs::copy(dir.path(), pristine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), path(e.path().filename().string()));
    c.damage();
    const bool window = !c.told.empty();
    ASSERT_EQ(start((window ? "{Enter}" : "") + kTitleToMainMenu + kLeaveProgram), 0);
    EXPECT_EQ(shots.size(), window ? 4u : 3u);
    const std::vector<const Shot*> shown = repair_windows();
    ASSERT_EQ(shown.size(), window ? 1u : 0u);
    if (window) {
      EXPECT_EQ(window_lines(*shown[0]), c.told);
      EXPECT_EQ(shown[0], &shots[0]) << "at the start, before its key wait";
    }
    EXPECT_EQ(shots[window ? 1 : 0].prompt(), kPulse);
    EXPECT_EQ(shots[window ? 1 : 0].at(7, 7, 6), "▄████▄");
  }
  fs::remove_all(pristine);
}

// Found during an option (a table opened again, an index rebuilt in use), a
// repair is told at the main menu that follows, once.
TEST_F(FileRepairsTest, ARepairFoundDuringAnOptionIsToldAtTheMainMenuOnce) {
  Station& st = started();
  st.s.areas.repair_log().add({path("IMPRE15.NDX"), RepairKind::index_rebuilt, 0, "damaged in use"});
  // The window, the menu, the exit question and back, the menu again, the end.
  const std::vector<Shot> seen = drive(st, "{Enter}--" + test_support::keys::kLeaveProgram);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].at(6, 25, static_cast<int>(app::test::kRepairWindowTitle.size())), app::test::kRepairWindowTitle);
  EXPECT_EQ(window_lines(seen[0]), (std::vector<std::string>{"IMPRE15.NDX   Índice dañado: reconstruido"}));
  EXPECT_NE(seen[0].at(8, 18, 26), seen[1].at(8, 18, 26)) << "the window covers the menu";
  EXPECT_NE(seen[0].at(3, 1, 78), std::string(78, ' ')) << "the menu's title bar stays in sight";
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_NE(seen[i].at(6, 25, static_cast<int>(app::test::kRepairWindowTitle.size())), app::test::kRepairWindowTitle) << "key wait " << i;
  EXPECT_EQ(seen[1].prompt(), "¿ OPCION ?    [ ]  [-] Salir");
  EXPECT_EQ(seen[3].prompt(), "¿ OPCION ?    [ ]  [-] Salir");
  EXPECT_EQ(seen[1].at(8, 18, 26), "[1] Preparar Declaraciones");
}

// More findings than the window holds: a page at a time, a key wait each.
TEST_F(FileRepairsTest, ManyFindingsAreShownAPageAtATime) {
  Station& st = started();
  for (std::uint64_t r = 1; r <= 10; ++r)
    st.s.areas.repair_log().add({path("RENTA15.DBF"), RepairKind::record_taken_back, r, ""});
  const std::vector<Shot> seen = drive(st, "{Enter}{Enter}" + test_support::keys::kLeaveProgram);
  ASSERT_EQ(seen.size(), 4u);
  const std::vector<std::string> first = window_lines(seen[0]);
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first[0], "RENTA15.DBF   Registro 1 añadido sin datos: quitado");
  EXPECT_EQ(first[8], "RENTA15.DBF   Registro 9 añadido sin datos: quitado");
  EXPECT_EQ(window_lines(seen[1]), (std::vector<std::string>{"RENTA15.DBF   Registro 10 añadido sin datos: quitado"}));
  EXPECT_EQ(seen[1].prompt(), kPulse);
  EXPECT_EQ(seen[2].prompt(), "¿ OPCION ?    [ ]  [-] Salir");
}

// Every kind of finding gives lines that fit the window, the file's name first.
TEST(FileRepairLines, EveryKindFitsTheWindowAndNamesItsFile) {
  using K = RepairKind;
  for (K kind : {K::count_raised, K::fragment_cut, K::file_short, K::bytes_ignored, K::read_only,
                 K::record_put_back, K::record_left_torn, K::record_taken_back, K::record_deleted,
                 K::orders_rebuilt, K::index_rebuilt, K::no_journal, K::journal_cleared}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::vector<std::string> lines =
        app::repair_lines({{"/datos/despacho/RENTEXTO.NDX", kind, 999'999'999, "the runtime's words"}});
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("RENTEXTO.NDX  ")) << lines[0];
    EXPECT_GT(lines[0].size(), 16u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<std::size_t>(app::kRepairLineWidth));
  }
  EXPECT_EQ(app::repair_lines({{"/d/LISTA15.DBF", K::file_short, 1, ""}})[0],
            xb::cp850::from_utf8("LISTA15.DBF   Fichero cortado: sólo se lee 1 registro entero").text);
  // A table of three indexes: the longest advice.
  const std::vector<std::string> items = app::repair_lines({{"/d/renta15.dbf", K::file_short, 7, ""}});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2], xb::cp850::from_utf8("              junto con sus índices RENTA15.NDX, IMPRE15.NDX y PATRI15.NDX").text);
  for (const std::string& line : items) EXPECT_LE(line.size(), static_cast<std::size_t>(app::kRepairLineWidth));
}

}  // namespace
