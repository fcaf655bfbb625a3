// Workstations for the program-shell tests: each Station is one running program
// (a Session on its own scripted console) on a shared temporary data directory,
// so that two Stations behave like two workstations of one office.
//
//   struct MyTest : app::test::StationsFixture {};
//   TEST_F(MyTest, X) {
//     write_settings(sample_settings());
//     Station& a = station();
//     restore_settings(a.s);
//     a.type("7{Enter}");
//     EXPECT_EQ(a.at(23, 4, 10), "...");
//   }
//
// Set QUIRMEDA_TRACE=1 in the environment to print every station's screen at
// each key wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program/program.hpp"
#include "app/shell/session.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "support/screen_text.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/mem/mem_file.hpp"
#include "xbase/mem/mem_vars.hpp"

namespace app::test {

struct Station {
  explicit Station(const std::string& dir, bool colours = true) : console(backend), s(console, dir) {
    backend.set_has_colors(colours);
    s.dispatch = &program_dispatch();  // the menus reach every subsystem built
    if (const char* t = std::getenv("QUIRMEDA_TRACE"); t != nullptr && *t != '\0' && *t != '0')
      backend.trace_to(std::cerr);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  void type(std::string_view script) { backend.type(script); }
  // Row `r` as UTF-8 (80 characters); `n` characters of it from column `c`.
  std::string row(int r) const { return console.screen().row_text(r); }
  std::string at(int r, int c, int n) const { return test_support::at(console.screen(), r, c, n); }

  con::ScriptedBackend backend;
  con::Console console;
  Session s;
};

// The wait after a message, at the foot of the screen.
inline const std::string kPulse = "Pulse cualquier tecla para continuar . . .";

// The screen at one key wait, with the bells sounded until then.
struct Shot {
  con::Screen screen;
  int bells;
  std::string at(int r, int c, int n) const { return test_support::at(screen, r, c, n); }
  std::string row(int r) const { return test_support::row(screen, r); }
  // The prompt line from column 4, without trailing blanks.
  std::string prompt() const { return test_support::prompt_line(screen); }
  // The same without the number read at columns 17-19 (family prompts).
  std::string number_prompt() const { return test_support::trimmed(at(23, 4, 13) + "   " + at(23, 20, 59)); }
};

class StationsFixture : public ::testing::Test {
 protected:
  // A new workstation on the shared data directory (kept until the test ends).
  Station& station(bool colours = true) {
    stations_.emplace_back(dir.path(), colours);
    return stations_.back();
  }

  std::string path(const std::string& name) const { return dir.file(name); }
  std::string read(const std::string& name) const { return test_support::read_bytes(path(name)); }
  void write(const std::string& name, const std::string& bytes) const {
    test_support::write_bytes(path(name), bytes);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

  // Writes `vars` as the settings file (or its template).
  void write_settings(const xb::MemVars& vars, const std::string& name = "RENMEMOR.MEM") const {
    write(name, xb::encode_mem(vars));
  }
  xb::MemVars read_settings(const std::string& name = "RENMEMOR.MEM") const {
    return xb::decode_mem(read(name), "");
  }

  // A complete settings file as the shipped template holds it, with the forced
  // values already in place (so that a restore and a save change nothing).
  static xb::MemVars sample_settings() {
    xb::MemVars v;
    v.set("MMEMIMPWIN", "+");
    v.set("MMEMDIRWIN", std::string("C:\\WINDOWS\\NOTEPAD") + std::string(21, ' '));
    v.set("MMEMIMPRE", "+");
    v.set("MMEMPAGINA", xb::Decimal(66));
    v.set("MMEMAVISO", "\a");
    v.set("MMEMCONFIR", "-");
    v.set("MMEMCURSOR", xb::Decimal(3));
    v.set("MMEMCOLOR", "+");
    v.set("MMEMFACTUR", "-");
    v.set("MMEMREFER", "+");
    v.set("MMEMSOLO1", "-");
    v.set("MMEMCOPIA", "-");
    v.set("MMEMLENGU", "E");
    v.set("MMEMDOS", "+");
    v.set("MMEMHACI", " ");
    v.set("MMEMNIFSOF", "A00000000");
    v.set("MMEMMAPEO", "A");
    v.set("MMEMDISTRI", std::string("ASESOR\xA1" "A GARC\xD6" "A") + std::string(23, ' '));
    v.set("MMEMDIRANT", "RENTA14");
    v.set("MMEMIMPOR", "-");
    v.set("MMEMABANDO", "+");
    v.set("MMEMLINEA1", "ASESORIA GARCIA");
    v.set("MMEMLINEA2", "C/ MAYOR 1");
    v.set("MMEMLINEA3", "28001 MADRID");
    v.set("MMEMLINEA4", "");
    v.set("MMEMLINEA5", "");
    v.set("MMEMLINEA6", "");
    v.set("MMEMLUGAR", "MADRID");
    v.set("MMEMCABFAC", "+");
    v.set("MMEMCABE", "-");
    v.set("MMEMIVA", xb::Decimal(21));
    v.set("MMEMRET", xb::Decimal(15));
    v.set("MMEMNUMERO", xb::Decimal(41));
    v.set("MMEMFECHA", xb::Date::from_ymd(2016, 3, 1));
    v.set("MMEM1BLO1", "1 2 3 4 5 6 7 8 9 1011121314D S ");
    v.set("MMEM2BLO1", "1 2 3 4 5 6 7 8 9 1011121314D ");
    v.set("MMEM2BLO2", "S ");
    v.set("MMEM3BLO1", "D 1 2 3 4 5 6 7 8 9 1011121314151617");
    v.set("MMEM3BLO2", "");
    v.set("MMEMSIM", "1 2 3 4 5 6 D ");
    v.set("MMEMSIMPEG", "1 2 3 4 5 6 D S ");
    v.set("MMEM1PAT1", "1 2 3 4 5 6 7 8 9 10D ");
    v.set("MMEM2PAT1", "1 2 3 4 5 6 7 8 9 10D ");
    v.set("MMEM2PAT2", "D ");
    v.set("MMEM3PAT1", "1 2 3 4 5 6 7 8 9 10D ");
    return v;
  }

  // A table of `records` blank records with the given fields.
  void make_table(const std::string& name, const std::vector<xb::FieldDesc>& fields,
                  int records) const {
    xb::Table t = xb::Table::create(path(name), fields);
    for (int i = 0; i < records; ++i) t.append_blank();
    t.close();
  }

  test_support::TempDir dir;

 private:
  std::deque<Station> stations_;  // never moved: Sessions hold references
};

}  // namespace app::test
