// The whole run, as a user sees it: a fresh data folder holding only the shipped
// files, the program started on the scripted console, keys typed, the screen at
// each key wait and the files afterwards read back.
#include "app/shell/startup.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/efile/batch.hpp"
#include "app/program/program.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/title.hpp"
#include "app/shell/toolkit.hpp"
#include "console/console.hpp"
#include "shell_test_support.hpp"
#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"
#include "support/stored_screen.hpp"
#include "support/screen_text.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/mem/mem_file.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::kPulse;
using app::test::Shot;
using app::test::Station;

// What a prompt line shows from column 4, without the trailing blanks.
std::string prompt_text(const std::string& row23) { return test_support::trimmed(test_support::slice(row23, 4, 75)); }
std::string prompt(const Shot& shot) { return test_support::prompt_line(shot.screen); }

std::string shade(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "░";
  return text;
}

// Characters of a UTF-8 text.
int chars(const std::string& utf8) {
  int n = 0;
  for (unsigned char b : utf8) n += (b & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

const std::string kOpcion = "¿ OPCION ?    [ ]  [-] Salir";
const std::string kNotAvailable = "¡ OPCION TODAVIA NO DISPONIBLE !";

class StartupTest : public app::test::StationsFixture {
 protected:
  static void SetUpTestSuite() {
    shipped_ = std::make_unique<test_support::TempDir>();
    app::build_shipped_data(test_support::data_sources_dir(), shipped_->path());
  }
  static void TearDownTestSuite() { shipped_.reset(); }

  // The data folder holds the shipped files and nothing else.
  void SetUp() override {
    for (const std::string& name : app::shipped_files()) fs::copy_file(shipped(name), path(name));
  }

  static std::string shipped(const std::string& name) { return shipped_->file(name); }

  // Runs the program on `st` with `keys`; the screen of every key wait in `shots`.
  // The program run with `keys` typed; `table` in place of the program's menu
  // table when given.
  int run(Station& st, std::string_view keys, const app::Dispatch* table = nullptr) {
    shots.clear();
    st.type(keys);
    st.backend.set_trace([this, &st](const con::Screen* screen, int, bool, int) {
      if (screen != nullptr) shots.push_back({*screen, st.console.bells()});
    });
    detail.clear();
    int code = 0;
    if (table != nullptr) {
      st.s.dispatch = table;
      code = app::ZUL(st.s, &detail);
    } else {
      code = app::run_program(st.s, &detail);
    }
    st.backend.set_trace({});
    EXPECT_TRUE(st.backend.finished()) << st.backend.keys_left() << " keys left unread";
    return code;
  }

  // The first key wait whose prompt line shows `text` (nullptr when none).
  const Shot* shot_with_prompt(const std::string& text) const {
    for (const Shot& shot : shots) {
      if (prompt(shot) == text) return &shot;
    }
    return nullptr;
  }

  std::vector<Shot> shots;
  std::string detail;

 private:
  static std::unique_ptr<test_support::TempDir> shipped_;
};

std::unique_ptr<test_support::TempDir> StartupTest::shipped_;

TEST_F(StartupTest, FirstStartInstallsTheTablesShowsTitleAndMenuAndEndsSavingTheSettings) {
  using namespace test_support::keys;
  Station& st = station();
  ASSERT_EQ(run(st, kTitleToMainMenu + kLeaveProgram), 0);
  ASSERT_EQ(shots.size(), 3u);

  // The title screen with its key prompt.
  const Shot& title = shots[0];
  EXPECT_EQ(prompt(title), kPulse);
  EXPECT_EQ(title.at(2, 0, 3), "╔══");
  EXPECT_EQ(title.at(7, 7, 6), "▄████▄");
  EXPECT_EQ(title.at(15, 27, 25), " Vs. 1.2w64 Ficheros PDF ");
  EXPECT_EQ(title.at(21, 1, 78), shade(78)) << "an empty title line shows only the shade";
  EXPECT_EQ(title.at(24, 0, 2), "╚═");

  // The main menu: its title and six options.
  const Shot& menu = shots[1];
  EXPECT_EQ(prompt(menu), kOpcion);
  EXPECT_EQ(menu.at(3, 29, 21), " MENU DE QUIRMEDA-15 ");
  const std::vector<std::pair<int, std::string>> options = {
      {8, "[1] Preparar Declaraciones"}, {10, "[2] Imprimir Rentas"},
      {12, "[3] Imprimir Patrimonios"},  {14, "[4] Listados Informativos"},
      {16, "[5] Mantenimiento de Ficheros"}, {18, "[6] Utilidades Despacho"}};
  for (const auto& [r, text] : options) EXPECT_EQ(menu.at(r, 18, static_cast<int>(text.size())), text);

  // The exit question behind the title screen, then the farewell.
  const Shot& leave = shots[2];
  EXPECT_EQ(prompt(leave), "¿ SEGURO ?    [ ]  [+] Sí / [-] Volver al Menú");
  EXPECT_EQ(leave.at(3, 29, 20), " SALIR DEL PROGRAMA ");
  EXPECT_EQ(leave.at(7, 7, 6), "▄████▄");
  EXPECT_EQ(prompt_text(st.row(23)), "Salida de QUIRMEDA-15. Gracias por su utilización");

  // The templates became the tables, every index was built.
  for (const char* name : {"LISTA15.DBF", "RENTA15.DBF", "RENMEMOR.MEM", "RENTEXTO.NDX", "RENTA15.NDX",
                           "IMPRE15.NDX", "PATRI15.NDX", "LISTA15.NDX"})
    EXPECT_TRUE(exists(name)) << name;
  for (const char* name : {"LISTA15.RES", "RENTA15.RES", "RENMEMOR.RES"}) EXPECT_FALSE(exists(name)) << name;

  // The settings file: the template's values, MMEMABANDO now "-". Its record, byte
  // by byte: name padded with zeros to 11, type 'C' + 128, length 2 (with the
  // closing zero) at byte 16, then the value and its zero.
  const std::string bytes = read("RENMEMOR.MEM");
  std::string abando("MMEMABANDO\0\xC3\0\0\0\0\x02", 17);
  abando += std::string(15, '\0') + "-" + std::string(1, '\0');
  ASSERT_EQ(abando.size(), 34u);
  EXPECT_NE(bytes.find(abando), std::string::npos);
  EXPECT_EQ(bytes.back(), '\x1A');
  const xb::MemVars saved = xb::decode_mem(bytes, "");
  const xb::MemVars shipped_vars = xb::decode_mem(test_support::read_bytes(shipped("RENMEMOR.RES")), "");
  ASSERT_EQ(saved.size(), shipped_vars.size());
  for (const xb::MemVar& var : shipped_vars) {
    const xb::MemValue* value = saved.find(var.name);
    ASSERT_NE(value, nullptr) << var.name;
    if (var.name == "MMEMABANDO") continue;
    EXPECT_EQ(*value, var.value) << var.name;
  }
  EXPECT_EQ(*saved.text("MMEMABANDO"), "-");
}

// Every option of the menus reaches a function of the program.
TEST(ProgramDispatch, EveryEntryPointIsBuilt) {
  using app::EntryPoint;
  for (const EntryPoint& e : app::entry_points()) EXPECT_NE(e.function, nullptr) << e.name;
}

// An option whose entry the menus' table lacks (every one is built now: the
// office utilities' entry is taken out of a copy of the table) shows the message
// on row 23 and the menu goes on.
TEST_F(StartupTest, AnOptionNotBuiltYetShowsItsMessageAndTheMenuGoesOn) {
  using app::EntryPoint;
  static const std::vector<EntryPoint> entries = [] {
    std::vector<EntryPoint> e(app::entry_points().begin(), app::entry_points().end());
    for (EntryPoint& p : e)
      if (p.name == "ENTRADES") p.function = nullptr;
    return e;
  }();
  static const app::Dispatch unbuilt{entries, app::family_prompt()};
  struct Case {
    std::string keys;   // from the main menu to the message
    std::string back;   // from the menu shown after it back to the main menu
    std::string title;  // row 3 while the message is shown
    std::string menu;   // row 3 of the menu shown after it
  };
  const std::vector<Case> cases = {
      {"67", "-", "", " 6.- UTILIDADES DESPACHO "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + c.keys);
    Station& st = station();
    ASSERT_EQ(run(st, "{Enter}" + c.keys + "x" + c.back + "-+", &unbuilt), 0);
    std::size_t i = 0;
    while (i < shots.size() && prompt(shots[i]) != kNotAvailable) ++i;
    ASSERT_LT(i + 1, shots.size());
    const std::string row3 = shots[i].row(3);
    if (c.title.empty()) {
      EXPECT_EQ(row3, "║" + shade(78) + "║");  // the bare frame
    } else {
      EXPECT_NE(row3.find(c.title), std::string::npos) << row3;
    }
    EXPECT_EQ(prompt(shots[i + 1]), kOpcion);
    EXPECT_NE(shots[i + 1].row(3).find(c.menu), std::string::npos) << shots[i + 1].row(3);
  }
}

// The print menus accept only the preparation for the tax agency's program; the
// options marked "Desactivada" are refused with the bell, the menu stays.
TEST_F(StartupTest, PrintMenusRefuseTheOptionsMarkedDesactivada) {
  Station& st = station();
  ASSERT_EQ(run(st, "{Enter}2" "1578" "-" "3" "1356" "-" "-+"), 0);

  const Shot* renta = nullptr;
  const Shot* patrimonio = nullptr;
  for (const Shot& shot : shots) {
    if (shot.row(3).find(" 2.- IMPRIMIR DECLARACIONES DE RENTA ") != std::string::npos && renta == nullptr)
      renta = &shot;
    if (shot.row(3).find(" 3.- IMPRIMIR DECLARACIONES DE PATRIMONIO ") != std::string::npos && patrimonio == nullptr)
      patrimonio = &shot;
  }
  ASSERT_NE(renta, nullptr);
  ASSERT_NE(patrimonio, nullptr);
  EXPECT_EQ(renta->at(5, 17, 57), "[1] Cuadernillos C.H.H. \"Castellana\"          Desactivada");
  EXPECT_EQ(renta->at(15, 17, 40), "[6] Preparar Declaraciones para Internet");
  EXPECT_EQ(renta->at(19, 17, 57), "[8] Impresión en Papel Blanco                 Desactivada");
  EXPECT_EQ(patrimonio->at(8, 17, 53), "[1] Cuadernillos C.H.H. Mod. 714          Desactivada");
  EXPECT_EQ(patrimonio->at(14, 17, 40), "[4] Preparar Declaraciones para Internet");

  // Each refused key rings once; the same menu and prompt wait again, the
  // answer field blank as before the key.
  auto refusals = [&](const Shot* first, const std::string& keys) {
    int refused = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const Shot& before = first[k];
      const Shot& after = first[k + 1];
      EXPECT_EQ(after.row(3), first->row(3));
      EXPECT_EQ(after.at(23, 4, 10), "¿ OPCION ?");
      EXPECT_EQ(after.at(23, 18, 3), "[ ]") << keys.substr(k, 1);
      if (after.bells == before.bells + 1) ++refused;
    }
    return refused;
  };
  EXPECT_EQ(refusals(renta, "1578"), 4);
  EXPECT_EQ(refusals(patrimonio, "1356"), 4);
  EXPECT_EQ(shot_with_prompt(kNotAvailable), nullptr) << "no refused option ran";
}

// Menu 5 offers "[5] Importar Ficheros" only when an import text file exists.
TEST_F(StartupTest, MaintenanceMenuOffersTheImportOnlyWithAnImportFile) {
  for (const bool with_file : {false, true}) {
    SCOPED_TRACE(with_file ? "AGREM15.TXT present" : "no import file");
    if (with_file) write("AGREM15.TXT", "x\r\n");
    Station& st = station();
    ASSERT_EQ(run(st, with_file ? "{Enter}55---+" : "{Enter}55x--+"), 0);
    const Shot& menu5 = shots[2];
    EXPECT_NE(menu5.row(3).find(" 5.- MANTENIMIENTO DE FICHEROS "), std::string::npos);
    EXPECT_EQ(menu5.at(14, 18, 19), "[4] Configuraciones");
    EXPECT_EQ(menu5.at(16, 18, 21), with_file ? "[5] Importar Ficheros" : std::string(21, ' '));
    // "5": accepted (the import asks to go on), or refused with the bell and
    // not left in the answer field.
    if (with_file) {
      EXPECT_TRUE(prompt(shots[3]).starts_with("¿ CONTINUAR ?")) << prompt(shots[3]);
      EXPECT_NE(shots[3].row(3).find(" 5.5.- IMPORTAR FICHEROS "), std::string::npos);
    } else {
      EXPECT_EQ(shots[3].at(23, 19, 1), " ");
      EXPECT_EQ(shots[3].bells, shots[2].bells + 1);
      EXPECT_EQ(shots[3].row(3), menu5.row(3));
    }
  }
}

TEST_F(StartupTest, AltCEndsWithCode1AndSavesNothing) {
  for (const std::string keys : {"{Alt+C}", "{Enter}{Alt+C}", "{Enter}-{Alt+C}"}) {
    SCOPED_TRACE(keys);
    std::error_code ec;
    fs::remove(path("RENMEMOR.MEM"), ec);
    fs::copy_file(shipped("RENMEMOR.RES"), path("RENMEMOR.RES"), fs::copy_options::overwrite_existing);
    Station& st = station();
    EXPECT_EQ(run(st, keys), 1);
    EXPECT_TRUE(detail.empty()) << detail;
    // The template became the settings file at the restore; nothing was saved since.
    EXPECT_EQ(read("RENMEMOR.MEM"), test_support::read_bytes(shipped("RENMEMOR.RES")));
  }
}

// A station killed while it saved the settings, before the new file was
// renamed over the old one, left its temporary copy beside the file: the next
// start removes it, unless another station holds the file meanwhile (it may be
// saving), and leaves every other file alone.
TEST_F(StartupTest, TheTemporaryCopyOfASettingsSaveKilledHalfWayGoesAtTheNextStart) {
  fs::copy_file(shipped("RENMEMOR.RES"), path("RENMEMOR.MEM"));
  const test_support::ChildEnd end = test_support::run_in_child([&] {
    Station& st = station();
    app::restore_settings(st.s);
    test_support::FaultInjector kill({.op = test_support::FileOp::rename, .nth = 1, .crash = true});
    app::save_settings(st.s);
  });
  ASSERT_TRUE(end.killed());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with("RENMEMOR.MEM.tmp")) left.push_back(e.path().filename().string());
  ASSERT_EQ(left.size(), 1u) << "the kill left the temporary copy";
  write("RENMEMOR.MEM.tmp.txt", "notes");  // not a copy of a save

  {
    Station& holder = station();
    app::restore_settings(holder.s);
    const app::HeldSettings held(holder.s);
    EXPECT_EQ(run(station(), "{Alt+C}"), 1);
    EXPECT_TRUE(exists(left[0])) << "another station holds the file";
  }
  EXPECT_EQ(run(station(), "{Alt+C}"), 1);
  EXPECT_FALSE(exists(left[0]));
  EXPECT_TRUE(exists("RENMEMOR.MEM.tmp.txt"));
  EXPECT_EQ(read("RENMEMOR.MEM"), test_support::read_bytes(shipped("RENMEMOR.RES")));
}

// A station switched off between two renames of an installation left its
// mark INSTALA.PEN: the next start ends that installation before anything
// else and says so in the window of repairs; while a station holds the mark
// (it is installing), a start is refused and touches nothing.
TEST_F(StartupTest, AStartFinishesAnInstallationKilledBetweenItsRenamesAndSaysSo) {
  struct Case {
    std::string what;
    std::function<void()> build;
    std::string killed_at;  // the rename (by either name) the kill comes before
    std::string line;       // of the window
    std::vector<std::string> gone;
  };
  const auto last_years_families = [this] {
    xb::Table t = xb::Table::create(path("LISTA15.DBF"), {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}});
    t.close();
  };
  const auto installed_with_a_new_structure = [this] {
    EXPECT_EQ(run(station(), "{Alt+C}"), 1);  // the first installation
    fs::copy_file(shipped("LISTA15.RES"), path("LISTA15.RES"));
    write("LISTA15.PAI", "");
  };
  const std::vector<Case> cases = {
      {"first installation", [] {}, "RENTA15.RES",
       "LISTA15.DBF   Instalación de las tablas interrumpida: terminada", {"LISTA15.RES", "RENTA15.RES"}},
      {"upgrade", installed_with_a_new_structure, "LISTA15.TMP",
       "LISTA15.DBF   Cambio de estructura interrumpido: terminado", {"LISTA15.RES", "LISTA15.PAI", "LISTA15.TMP"}},
      {"new year", last_years_families, "RENTA15.RES", "LISTA15.DBF   Paso al nuevo ejercicio interrumpido: terminado",
       {"LISTA15.RES", "RENTA15.RES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    SetUp();
    c.build();
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      Station& st = station();
      test_support::FaultInjector kill(
          {.op = test_support::FileOp::rename, .nth = 1, .path_suffix = c.killed_at, .crash = true});
      run(st, "{Alt+C}");
    });
    ASSERT_TRUE(end.killed());
    ASSERT_TRUE(exists("INSTALA.PEN"));
    const std::string template_left = exists("RENTA15.RES") ? "RENTA15.RES" : "LISTA15.RES";
    ASSERT_TRUE(exists(template_left));

    {  // a station installing now holds the mark
      const int held = ::open(path("INSTALA.PEN").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(held, 0);
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
      EXPECT_EQ(run(station(), "x"), 1);
      EXPECT_EQ(prompt(shots.at(0)), "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR");
      ::close(held);
      EXPECT_TRUE(exists(template_left));
    }

    EXPECT_EQ(run(station(), "{Enter}{Enter}-+"), 0);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(test_support::trimmed(shots[0].at(9, 3, 74)), c.line);
    EXPECT_EQ(test_support::trimmed(shots[0].at(10, 3, 74)), "");
    EXPECT_FALSE(exists("INSTALA.PEN"));
    for (const std::string& gone : c.gone) EXPECT_FALSE(exists(gone)) << gone;
    for (const char* there : {"LISTA15.DBF", "RENTA15.DBF", "LISTA15.NDX", "RENTA15.NDX"}) EXPECT_TRUE(exists(there));
    // Told once: the next start has nothing to finish.
    EXPECT_EQ(run(station(), "{Enter}-+"), 0);
    EXPECT_EQ(prompt(shots.at(0)), kPulse);
  }
}

// A mark of work left half way that the start cannot look at (a folder that
// refuses it) is neither taken for one held nor passed over in silence: the
// window of repairs names it, and the start goes on.
TEST_F(StartupTest, AMarkTheStartCannotLookAtIsToldInTheWindow) {
  for (const std::string mark : {"INSTALA.PEN", "TRASPASO.PEN", "FAC0051.PEN"}) {
    SCOPED_TRACE(mark);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    SetUp();
    EXPECT_EQ(run(station(), "{Alt+C}"), 1);  // the tables installed
    write(mark, "0051001231-12-15\r\n");
    {
      test_support::FaultInjector refusing(
          {.op = test_support::FileOp::open, .nth = 1, .error = EACCES, .path_suffix = mark});
      EXPECT_EQ(run(station(), "{Enter}{Alt+C}"), 1);
    }
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(test_support::trimmed(shots[0].at(9, 3, 74)),
              test_support::trimmed(mark + std::string(13 - mark.size(), ' ') +
                                    " Trabajo pendiente sin poder leerse: SIN PERMISO"));
    EXPECT_EQ(prompt(shots.at(1)), kPulse);
    EXPECT_TRUE(exists(mark)) << "left for a start that can look at it";
  }
}

TEST_F(StartupTest, MissingOrDamagedSettingsEndTheStartWithCode1AndTheirMessage) {
  struct Case {
    std::string name;
    bool remove_template;
    std::string settings;  // written as RENMEMOR.MEM when not empty
    std::string message;
  };
  xb::MemVars wrong_type = xb::decode_mem(test_support::read_bytes(shipped("RENMEMOR.RES")), "");
  wrong_type.set("MMEMPAGINA", std::string("72"));
  const std::vector<Case> cases = {
      {"neither file", true, "", "¡ FALTA EL FICHERO RENMEMOR.MEM !"},
      {"a number stored as text", false, xb::encode_mem(wrong_type), "¡ EL FICHERO RENMEMOR.MEM ESTÁ DAÑADO !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir folder;
    for (const std::string& name : app::shipped_files()) fs::copy_file(shipped(name), folder / name);
    if (c.remove_template) fs::remove(folder / "RENMEMOR.RES");
    if (!c.settings.empty()) test_support::write_bytes(folder / "RENMEMOR.MEM", c.settings);

    Station st(folder.path());
    EXPECT_EQ(run(st, "x"), 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(prompt(shots[0]), c.message);
    EXPECT_FALSE(detail.empty());
    // Nothing was installed or written.
    EXPECT_TRUE(fs::exists(folder / "LISTA15.RES"));
    EXPECT_FALSE(fs::exists(folder / "LISTA15.DBF"));
    if (c.settings.empty()) {
      EXPECT_FALSE(fs::exists(folder / "RENMEMOR.MEM"));
    } else {
      EXPECT_EQ(test_support::read_bytes(folder / "RENMEMOR.MEM"), c.settings);
    }
  }
}

// An empty title line is edited 38 characters wide with Ins at the key prompt;
// the text is saved at once and shown behind the exit question and at the next start.
TEST_F(StartupTest, InsEditsAnEmptyTitleLineThirtyEightWide) {
  xb::MemVars vars = xb::decode_mem(test_support::read_bytes(shipped("RENMEMOR.RES")), "");
  vars.set("MMEMDISTRI", std::string());
  write("RENMEMOR.RES", xb::encode_mem(vars));

  Station& first = station();
  ASSERT_EQ(run(first, "{Ins}X{Enter}{Alt+C}"), 1);  // saved by the edit, whatever the end
  const xb::MemVars saved = read_settings();
  const std::string* line = saved.text("MMEMDISTRI");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(*line, "X" + std::string(37, ' '));

  Station& second = station();
  ASSERT_EQ(run(second, "{Enter}-+"), 0);
  EXPECT_EQ(shots[0].at(21, 21, 2), "X ") << "the title screen of the next start";
  EXPECT_EQ(shots[0].at(21, 59, 1), "░");
  EXPECT_EQ(shots[2].at(21, 21, 2), "X ") << "behind the exit question";
}

// Colour mode: the picture in the frame colour (blue on white), the credits in
// red on white; without colour the console's default colours throughout.
TEST_F(StartupTest, TitleScreenColoursFollowTheConsole) {
  for (const bool colours : {true, false}) {
    SCOPED_TRACE(colours ? "colour console" : "console without colour");
    Station& st = station(colours);
    ASSERT_EQ(run(st, "{Alt+C}"), 1);
    const con::Screen& title = shots.at(0).screen;
    EXPECT_EQ(title.cell(3, 1).attr, colours ? 0x71 : 0x07);
    EXPECT_EQ(title.cell(18, 30).attr, colours ? 0x74 : 0x07);
    EXPECT_EQ(st.s.MMEMCOLOR, colours ? "+" : "-");
  }
}

// The title screen of a first start, every character and colour as stored in
// tests/fixtures/screens/title_screen.txt.
TEST_F(StartupTest, TitleScreenOfAFirstStartAsStored) {
  using namespace test_support::keys;
  Station& st = station();
  ASSERT_EQ(run(st, kTitleToMainMenu + kLeaveProgram), 0);
  ASSERT_FALSE(shots.empty());
  test_support::expect_screen(shots[0].screen, "title_screen", test_support::ScreenParts::text_and_attributes);
}

// ---- The family menu, on a family reserved by hand ------------------------------------

class FamilyMenuTest : public StartupTest {
 protected:
  // A started program with one family, number 7, reserved by this station.
  Station& started(const std::string& eledeclar, const std::string& patimpres) {
    Station& st = station();
    app::restore_settings(st.s);
    EXPECT_TRUE(app::install_tables(st.s).ok());
    EXPECT_TRUE(app::open_tables(st.s).ok);
    app::draw_main_frame(st.s);
    st.s.areas.select(app::kAreaLista);
    EXPECT_TRUE(app::ADDREC(st.s));
    xb::WorkArea& a = st.s.areas.current();
    a.set_number("RENTANUM", 7);
    a.set_number("DECLANUM", 0);
    a.set_text("DECLANOM", "GARCIA LOPEZ, ANA");
    a.set_text("ELEDECLAR", eledeclar);
    a.set_text("PATIMPRES", patimpres);
    a.set_text("CARACTER", "R ");
    app::UNLOCK_ALL(st.s);
    st.s.MNUMERO = 7;
    st.s.MREGISLIS = static_cast<long>(a.recno());
    st.s.MNOMBRE = "GARCIA LOPEZ, ANA" + std::string(18, ' ');
    return st;
  }

  // Runs the family menu with `keys`, recording every key wait.
  void run_menu(Station& st, std::string_view keys) {
    shots.clear();
    st.type(keys);
    st.backend.set_trace([this, &st](const con::Screen* screen, int, bool, int) {
      if (screen != nullptr) shots.push_back({*screen, st.console.bells()});
    });
    app::family_menu(st.s);
    st.backend.set_trace({});
  }

  // CARACTER of family 7 as another station reads it from the file.
  std::string caracter() {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    t.go_to(1);
    return t.text("CARACTER");
  }
};

TEST_F(FamilyMenuTest, OptionsOfAReturnNotActivatedAreRefusedInThePromptLine) {
  Station& st = started("0", "0 ");
  run_menu(st, "456" "1  " "-");
  ASSERT_EQ(shots.size(), 7u);
  EXPECT_EQ(shots[0].at(1, 4, 38), "Familia    :   7 GARCIA LOPEZ, ANA    ");
  EXPECT_EQ(shots[0].at(3, 25, 28), " 1.- PREPARAR DECLARACIONES ");
  EXPECT_EQ(shots[0].at(5, 18, 21), "[1] Datos de Carátula");
  EXPECT_EQ(shots[0].at(19, 18, 33), "[8] Impresión/Preparación Directa");
  EXPECT_EQ(prompt(shots[1]), kOpcion + " ¡ SIN ACTIVAR DATOS ECONOMICOS !");
  for (const auto& [i, message] : {std::pair<int, std::string>{2, " ¡ RENTA SIN ACTIVAR !      "},
                                   std::pair<int, std::string>{3, " ¡ PATRIMONIO SIN ACTIVAR ! "}}) {
    const std::string expected = kOpcion + message;
    EXPECT_EQ(test_support::slice(shots[static_cast<std::size_t>(i)].row(23), 4, chars(expected)), expected);
  }
  // The message lives for one redraw; option 1 is not refused: both cover
  // pages are shown and kept.
  EXPECT_EQ(prompt(shots[4]), "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios");
  EXPECT_EQ(prompt(shots[5]), "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios");
  EXPECT_EQ(prompt(shots[6]), kOpcion);
  // "-" freed the family: another station sees it free at once.
  EXPECT_EQ(caracter(), "  ");
}

TEST_F(FamilyMenuTest, AnUnfinishedIncomeReturnRefusesTheIncomeDisplayOnly) {
  Station& st = started(" ", "- ");
  run_menu(st, "5" "6-" "-");  // the wealth display's member prompt left at once
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(prompt(shots[1]), kOpcion + " ¡ RENTA INACABADA !");
  EXPECT_NE(shots[2].row(3).find("VISUALIZAR PATRIMONIO"), std::string::npos) << shots[2].row(3);
  EXPECT_EQ(shots[2].at(1, 4, 13), "Familia    : ");
}

TEST_F(FamilyMenuTest, AltCLeavesTheReservation) {
  Station& st = started("0", "0 ");
  EXPECT_THROW(run_menu(st, "4{Alt+C}"), con::QuitProgram);
  EXPECT_EQ(caracter(), "R ");
}

// ---- Dispatch tables ----------------------------------------------------------------------

TEST(Dispatch, TablesHoldExactlyTheNamesTheMenusCall) {
  std::vector<std::string> names;
  for (const app::EntryPoint& e : app::entry_points()) names.emplace_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ENTRAIMP", "ENTIMPPA", "ENTRALIS", "ENTRAMAN", "ENTRADES",
                                             "ENTRACAR", "ENTRAREN", "ENTRAPAT", "ENTRAACA", "ENTRAVIS",
                                             "ENTVISPA", "ENTESTAD", "IMPRDIRE"}));
  EXPECT_EQ(app::family_prompt().name, "F_RENTA");
  EXPECT_EQ(app::find_entry_point("ENTRAIMP")->function, &app::efile::ENTRAIMP);
  EXPECT_EQ(app::find_entry_point("ZUL"), nullptr);
  ASSERT_EQ(app::title_screens().size(), 1u);
  EXPECT_EQ(app::title_screens()[0].name, "ZULTITUL");
  EXPECT_EQ(app::title_screens()[0].draw, &app::ZULTITUL);
}

}  // namespace
