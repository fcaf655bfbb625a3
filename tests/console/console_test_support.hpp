// A console on the scripted backend for the console tests: type a script, run
// the code under test, read rows back as UTF-8 text.
//
//   struct MyTest : con::test::ConsoleFixture {};
//   TEST_F(MyTest, X) { type("12{Enter}"); ...; EXPECT_EQ(row(5).substr(0, 3), "abc"); }
//
// Set QUIRMEDA_TRACE=1 in the environment to print the screen at every key wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "support/screen_text.hpp"

namespace con::test {

class ConsoleFixture : public ::testing::Test {
 protected:
  ConsoleFixture() : console(backend) {
    if (const char* t = std::getenv("QUIRMEDA_TRACE"); t != nullptr && *t != '\0' && *t != '0')
      backend.trace_to(std::cerr);
  }

  void type(std::string_view script) { backend.type(script); }
  Screen& screen() { return console.screen(); }
  // Row `r` as UTF-8 (80 characters).
  std::string row(int r) const { return console.screen().row_text(r); }
  // `n` characters of row `r` from column `c`, as UTF-8.
  std::string at(int r, int c, int n) const { return test_support::at(console.screen(), r, c, n); }
  std::uint8_t attr_at(int r, int c) const { return console.screen().cell(r, c).attr; }

  // Characters [c, c + n) of a UTF-8 row of the screen.
  static std::string slice(const std::string& utf8_row, int c, int n) { return test_support::slice(utf8_row, c, n); }

  ScriptedBackend backend;
  Console console;
};

}  // namespace con::test
