// What the runtime repaired in the office's files, or found and left, is told
// to the user: a window at the start (or at the main menu, after the option that
// found it) naming each file and what was done, shown once. A clean start, and
// a start that only builds a missing index, show no window.
#include "app/shell/file_repairs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "app/program/program.hpp"
#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "xbase/workarea/work_area.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::kPulse;
using app::test::Shot;
using app::test::Station;
using xb::RepairKind;

const std::string kWindowTitle = " FICHEROS REPARADOS Y AVISOS ";

class FileRepairsTest : public app::test::RegisterFixture {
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

  // The whole program on a new station with `keys`; its exit code.
  int start(const std::string& keys) {
    Station& st = station();
    return run(st, keys, [&] { return app::run_program(st.s, &detail_); });
  }

  // The key waits that show the window.
  std::vector<const Shot*> windows() const {
    std::vector<const Shot*> out;
    for (const Shot& shot : shots)
      if (shot.at(6, 25, static_cast<int>(kWindowTitle.size())) == kWindowTitle) out.push_back(&shot);
    return out;
  }

  // The window's lines (rows 9 to 17 from column 3), without the empty ones.
  static std::vector<std::string> lines(const Shot& shot) {
    std::vector<std::string> out;
    for (int r = 9; r <= 17; ++r) {
      std::string line = app::test::trimmed(shot.at(r, 3, 74));
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }

  std::size_t header_ = 0;
  std::size_t record_ = 0;
  std::string detail_;
};

// The family table cut in the middle of its last record by something other than
// the program (a copy, a disk): the start tells, in a window over the title
// screen, which file and what is read of it, once; a new family then cannot be
// added, and the message says which file is at fault.
TEST_F(FileRepairsTest, AFamilyTableCutMidRecordIsToldAtTheStartAndItsErrorNamesTheFile) {
  const std::string whole = read("LISTA15.DBF");
  write("LISTA15.DBF", whole.substr(0, header_ + 2 * record_ + record_ / 2));

  using namespace test_support::keys;
  EXPECT_EQ(start("{Enter}" + kTitleToMainMenu + "1" + app::test::kCreateFamily), 1);

  const std::vector<const Shot*> shown = windows();
  ASSERT_EQ(shown.size(), 1u) << "the window is shown once";
  const Shot& w = *shown[0];
  EXPECT_EQ(lines(w), (std::vector<std::string>{
                          "LISTA15.DBF   Fichero cortado: sólo se leen 2 registros enteros",
                          "              No admite altas: recupérelo de una copia de seguridad",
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

  const Shot* error = nullptr;
  for (const Shot& shot : shots)
    if (shot.prompt().starts_with("¡ ERROR EN ")) error = &shot;
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->prompt(), "¡ ERROR EN LISTA15.DBF: FICHERO DAÑADO !");
  EXPECT_NE(detail_.find("LISTA15.DBF"), std::string::npos) << detail_;
  EXPECT_EQ(read("LISTA15.DBF").size(), header_ + 2 * record_ + record_ / 2) << "nothing cut or written";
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
    const std::vector<const Shot*> shown = windows();
    ASSERT_EQ(shown.size(), window ? 1u : 0u);
    if (window) {
      EXPECT_EQ(lines(*shown[0]), c.told);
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
  EXPECT_EQ(seen[0].at(6, 25, static_cast<int>(kWindowTitle.size())), kWindowTitle);
  EXPECT_EQ(lines(seen[0]), (std::vector<std::string>{"IMPRE15.NDX   Índice dañado: reconstruido"}));
  EXPECT_NE(seen[0].at(8, 18, 26), seen[1].at(8, 18, 26)) << "the window covers the menu";
  EXPECT_NE(seen[0].at(3, 1, 78), std::string(78, ' ')) << "the menu's title bar stays in sight";
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_NE(seen[i].at(6, 25, static_cast<int>(kWindowTitle.size())), kWindowTitle) << "key wait " << i;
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
  const std::vector<std::string> first = lines(seen[0]);
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first[0], "RENTA15.DBF   Registro 1 añadido sin datos: quitado");
  EXPECT_EQ(first[8], "RENTA15.DBF   Registro 9 añadido sin datos: quitado");
  EXPECT_EQ(lines(seen[1]), (std::vector<std::string>{"RENTA15.DBF   Registro 10 añadido sin datos: quitado"}));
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
}

}  // namespace
