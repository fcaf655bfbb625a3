// A Session on the scripted console in a fresh temporary data directory, for
// the tests of the screen toolkit, the input fields and the calculator: type a
// script, run the program's functions, read rows, variables and bindings back.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/shell/session.hpp"
#include "console/console_test_support.hpp"
#include "console/scripted_backend.hpp"

namespace app::test {

inline std::filesystem::path fresh_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quirmeda-shell-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class ShellFixture : public con::test::ConsoleFixture {
 protected:
  ShellFixture() : dir(fresh_directory()), s(console, dir) {
    s.MMEMAVISO = "\a";
    s.MMEMCONFIR = "-";
    s.MMEMCOLOR = "-";
  }
  ~ShellFixture() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Runs a read; true when it ended, false when the keys ran out inside it
  // (the screen then shows the state of that moment).
  bool read() {
    try {
      s.editor.read();
      return true;
    } catch (const con::ScriptEnded&) {
      return false;
    }
  }

  // Row 23 filled with `c` over all 80 columns, put back as a saved area: a
  // text written there stops at column 78, the frame's side is column 79.
  void fill_prompt_row(char c) {
    con::SavedArea row = console.screen().save(23, 0, 23, 79);
    for (con::Cell& cell : row.cells) cell.ch = static_cast<std::uint8_t>(c);
    console.screen().restore(row);
  }

  // Every cell of the screen, to compare whole screens.
  std::vector<con::Cell> cells() const { return console.screen().save(0, 0, 24, 79).cells; }
  bool bound(int key) const { return console.hot_key(key) != nullptr; }

  std::filesystem::path dir;
  Session s;
};

}  // namespace app::test
