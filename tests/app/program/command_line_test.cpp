// The drive-root folder from the command line and the environment: the option
// wins over the variable, a relative folder is taken from the current
// directory, and a wrong command line is refused before anything starts.
#include "app/program/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, TheOptionWinsOverTheVariableAndRelativeFoldersStartAtTheCurrentOne) {
  test_support::TempDir cwd;
  fs::create_directories(fs::path(cwd.path()) / "unidad");
  fs::create_directories(fs::path(cwd.path()) / "otra");
  const fs::path base = cwd.path();

  struct Case {
    std::vector<std::string> args;
    const char* env;
    fs::path want;
  };
  const Case cases[] = {
      {{}, nullptr, {}},                                   // neither: the data directory
      {{}, "", {}},                                        // an empty variable counts as unset
      {{}, "unidad", base / "unidad"},                     // the variable, relative
      {{"--unidad", base / "otra"}, "unidad", base / "otra"},  // the option wins, absolute
      {{"--unidad", "otra/"}, nullptr, base / "otra/"},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = app::parse_command_line(c.args, c.env, base);
    EXPECT_EQ(line.error, "") << (c.env ? c.env : "(unset)");
    EXPECT_EQ(line.unidad, c.want.lexically_normal()) << (c.env ? c.env : "(unset)");
  }
}

TEST(CommandLine, AWrongCommandLineIsRefusedWithItsReason) {
  test_support::TempDir cwd;
  struct Case {
    std::vector<std::string> args;
    const char* env;
    const char* says;
  };
  const Case cases[] = {
      {{"--unidad"}, nullptr, "--unidad needs a folder"},
      {{"-x"}, nullptr, "unknown argument: -x"},
      {{"--unidad", "no-such"}, nullptr, "--unidad: no such folder"},
      {{}, "/no/such/folder", "QUIRMEDA_UNIDAD: no such folder"},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = app::parse_command_line(c.args, c.env, cwd.path());
    EXPECT_NE(line.error.find(c.says), std::string::npos) << line.error;
    EXPECT_TRUE(line.unidad.empty());
  }
}

}  // namespace
