// Option 5.4, the settings screen, driven from the maintenance menu as the user
// types it: "4" opens the screen, Enter at the question writes the settings
// file, "-" at the menu leaves.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../shell/shell_test_support.hpp"
#include "app/maint/maintenance.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/toolkit.hpp"
#include "console/screen.hpp"
#include "xbase/num/date_format.hpp"

namespace app::test {
namespace {

constexpr std::array<EntryPoint, 1> kEntries{{{"ENTRAMAN", maint::ENTRAMAN}}};
const Dispatch kMaintenance{kEntries, {}};

// Keys of the edit pass: Enter over the fields above the one at `field` (0 the
// work date, 4 the page length, 5 the bell, 6 confirm, 7 the cursor, 12 the language).
std::string to_field(int field) {
  std::string keys;
  for (int i = 0; i < field; ++i) keys += "{Enter}";
  return keys;
}

class SettingsScreenTest : public StationsFixture {
 protected:
  // A workstation at the main frame after restoring `vars` from the settings file.
  Station& started(const xb::MemVars& vars) {
    write_settings(vars);
    Station& st = station();
    st.s.dispatch = &kMaintenance;
    restore_settings(st.s);
    draw_main_frame(st.s);
    return st;
  }

  // The maintenance menu with `keys` typed (ending with "-" at the menu); the
  // screen of every key wait in `shots`.
  void run(Station& st, std::string_view keys) {
    shots.clear();
    st.type(keys);
    st.backend.set_trace([this, &st](const con::Screen* screen, int, bool, int) {
      if (screen != nullptr) shots.push_back({*screen, st.console.bells()});
    });
    maintenance_menu(st.s);
    st.backend.set_trace({});
    EXPECT_TRUE(st.backend.finished());
  }

  // The first shot asking the question of the screen after `after` (an index).
  const Shot* question(std::size_t after = 0) const {
    for (std::size_t i = after; i < shots.size(); ++i)
      if (test_support::prompt_line(shots[i].screen) == "¿ CORRECTO ?  [ ]  [+] Revisar") return &shots[i];
    return nullptr;
  }

  static std::string at(const Shot& shot, int r, int c, int n) { return test_support::at(shot.screen, r, c, n); }

  std::vector<Shot> shots;
};

TEST_F(SettingsScreenTest, EnterAtOnceSavesUnchangedAndShowsEverySetting) {
  Station& st = started(sample_settings());
  const std::string before = read("RENMEMOR.MEM");
  run(st, "4{Enter}-");

  ASSERT_NE(question(), nullptr);
  const Shot& q = *question();
  EXPECT_EQ(at(q, 3, 28, 23), " 5.4.- CONFIGURACIONES ");
  EXPECT_EQ(at(q, 8, 11, 25), "en programa Windows: +  (");
  EXPECT_EQ(at(q, 9, 32, 39), "C:\\WINDOWS\\NOTEPAD" + std::string(21, ' '));
  EXPECT_EQ(at(q, 12, 11, 25), "Tamaño de Página   : 66 (");
  EXPECT_EQ(at(q, 13, 32, 1), "+");
  EXPECT_EQ(at(q, 15, 32, 1), "3");
  EXPECT_EQ(at(q, 20, 32, 1), "E");
  EXPECT_EQ(at(q, 21, 35, 23), "(G)allego /(V)alenciano");
  EXPECT_EQ(read("RENMEMOR.MEM"), before);
}

// The marker follows MMEMSOLO1 whenever the screen is accepted.
struct MarkerCase {
  const char* solo1;
  bool neg_shipped;
  bool pos_before;
  bool pos_after;
};

class SettingsScreenMarker : public SettingsScreenTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(SettingsScreenMarker, FollowsOneDeclarationPerRun) {
  const MarkerCase& c = GetParam();
  xb::MemVars vars = sample_settings();
  vars.set("MMEMSOLO1", c.solo1);
  if (c.neg_shipped) write("RENSOLO1.NEG", "MARCA\r\n");
  if (c.pos_before) write("RENSOLO1.POS", "ANTERIOR\r\n");
  Station& st = started(vars);
  run(st, "4{Enter}-");
  EXPECT_EQ(exists("RENSOLO1.POS"), c.pos_after);
  if (c.pos_after && !c.pos_before) {
    EXPECT_EQ(read("RENSOLO1.POS"), "MARCA\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(SettingsScreen, SettingsScreenMarker,
                         ::testing::Values(MarkerCase{"+", true, false, true}, MarkerCase{"+", true, true, true},
                                           MarkerCase{"+", false, false, false}, MarkerCase{"-", true, true, false},
                                           MarkerCase{"-", false, false, false}));

TEST_F(SettingsScreenTest, PageLength70IsRefusedAnd66Stored) {
  xb::MemVars vars = sample_settings();
  vars.set("MMEMPAGINA", xb::Decimal(72));
  Station& st = started(vars);
  run(st, "4+" + to_field(4) + "70" + "66{PgDn}{Enter}-");

  // After "70" the cursor stays in the field, with the bell.
  std::size_t refused = 0;
  while (refused < shots.size() && at(shots[refused], 12, 32, 2) != "70") ++refused;
  ASSERT_LT(refused, shots.size());
  EXPECT_EQ(shots[refused].screen.row(), 12);
  EXPECT_EQ(shots[refused].bells, shots[refused - 1].bells + 1);
  // The screen is shown again with the new length before the question.
  ASSERT_NE(question(refused), nullptr);
  EXPECT_EQ(at(*question(refused), 12, 32, 2), "66");

  EXPECT_EQ(st.s.MMEMPAGINA, xb::Decimal(66));
  EXPECT_EQ(st.s.MLONG, xb::Decimal(66));
  EXPECT_EQ(*read_settings().number("MMEMPAGINA"), xb::Decimal(66));
}

TEST_F(SettingsScreenTest, SilencedBellStaysSilentAndIsSavedEmpty) {
  Station& st = started(sample_settings());
  // "-" at "Avisos Sonoros", then a refused key at the menu (a bell, now silent).
  run(st, "4+" + to_field(5) + "-{PgDn}{Enter}9-");

  // The question asked again after the edit pass, and the keys that followed it.
  ASSERT_NE(question(), nullptr);
  const Shot* q = question(static_cast<std::size_t>(question() - shots.data()) + 1);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(at(*q, 13, 32, 1), "-");
  EXPECT_EQ(st.console.bells(), shots[static_cast<std::size_t>(q - shots.data()) - 1].bells);
  EXPECT_EQ(st.s.MMEMAVISO, "");
  EXPECT_EQ(*read_settings().text("MMEMAVISO"), "");
}

TEST_F(SettingsScreenTest, ConfirmEntriesMakesLaterFieldsWaitForEnter) {
  Station& st = started(sample_settings());
  // "+" at "Confirmar Entradas"; in the second edit pass "-" typed into the
  // printing field stays there until Enter.
  run(st, "4+" + to_field(6) + "+{PgDn}+{Enter}-{Enter}{PgDn}{Enter}-");

  std::size_t typed = 0;
  for (std::size_t i = 0; i < shots.size(); ++i)
    if (at(shots[i], 8, 32, 1) == "-") {
      typed = i;
      break;
    }
  ASSERT_GT(typed, 0u);
  EXPECT_EQ(shots[typed].screen.row(), 8);
  EXPECT_EQ(st.s.MMEMIMPWIN, "-");
  EXPECT_TRUE(st.s.editor.confirm());
  EXPECT_EQ(*read_settings().text("MMEMCONFIR"), "+");
}

TEST_F(SettingsScreenTest, WorkDateIsEditedButNeverSaved) {
  Station& st = started(sample_settings());
  run(st, "4+010216{PgDn}{Enter}-");
  EXPECT_EQ(st.s.MFECHA, xb::Date::from_ymd(2016, 2, 1));
  EXPECT_EQ(read_settings().find("MFECHA"), nullptr);
}

// The viewer is a program name of a system that tells capitals apart: it is
// shown, kept and saved as typed, in its stored width.
TEST_F(SettingsScreenTest, TheViewerKeepsTheCaseTyped) {
  Station& st = started(sample_settings());
  run(st, "4+" + to_field(2) + "less -R{Ctrl+Y}{PgDn}{Enter}-");
  const std::string viewer = "less -R" + std::string(32, ' ');
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(at(*question(), 9, 32, 39), "C:\\WINDOWS\\NOTEPAD" + std::string(21, ' '));
  // The question again after the edit pass.
  const Shot* again = question(static_cast<std::size_t>(question() - shots.data()) + 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(at(*again, 9, 32, 39), viewer);
  EXPECT_EQ(st.s.MMEMDIRWIN, viewer);
  EXPECT_EQ(*read_settings().text("MMEMDIRWIN"), viewer);
}

// The work date goes on the documents made now: its two-digit year is the year
// nearest to today (in 2026 "26" is 2026 and "77" 1977), never 1926.
TEST_F(SettingsScreenTest, TheWorkDatesYearIsTheOneNearestToday) {
  struct Case {
    const char* typed;
    xb::Date want;
  };
  for (const Case& c : {Case{"161226", xb::Date::from_ymd(2026, 12, 16)},
                        Case{"010275", xb::Date::from_ymd(2075, 2, 1)},
                        Case{"010277", xb::Date::from_ymd(1977, 2, 1)}}) {
    SCOPED_TRACE(c.typed);
    Station& st = started(sample_settings());
    st.s.today = xb::Date::from_ymd(2026, 12, 16);
    run(st, std::string("4+") + c.typed + "{PgDn}{Enter}-");
    EXPECT_EQ(st.s.MFECHA, c.want);
    ASSERT_NE(question(), nullptr);
    const Shot* again = question(static_cast<std::size_t>(question() - shots.data()) + 1);  // after the edit
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(at(*again, 6, 32, 8), xb::dtoc(c.want));
  }
}

// Values outside a field's choices are refused with the bell; the cursor stays.
struct RefusedCase {
  int field;
  int row;
  const char* bad;
  const char* good;
};

class SettingsScreenRefused : public SettingsScreenTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SettingsScreenRefused, KeepsTheCursorInTheField) {
  const RefusedCase& c = GetParam();
  Station& st = started(sample_settings());
  run(st, "4+" + to_field(c.field) + c.bad + c.good + "{PgDn}{Enter}-");
  std::size_t refused = 0;
  while (refused < shots.size() && at(shots[refused], c.row, 32, 1) != c.bad) ++refused;
  ASSERT_LT(refused, shots.size());
  EXPECT_EQ(shots[refused].screen.row(), c.row);
  EXPECT_EQ(shots[refused].bells, shots[refused - 1].bells + 1);
  ASSERT_NE(question(refused), nullptr);
  EXPECT_EQ(at(*question(refused), c.row, 32, 1), c.good);
}

INSTANTIATE_TEST_SUITE_P(SettingsScreen, SettingsScreenRefused,
                         ::testing::Values(RefusedCase{1, 8, " ", "-"}, RefusedCase{7, 15, "5", "4"},
                                           RefusedCase{7, 15, "0", "2"}, RefusedCase{12, 20, "X", "C"}));

}  // namespace
}  // namespace app::test
