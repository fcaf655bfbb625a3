// The viewer started with an argument vector, no shell, and waited for.
#include "platform/run_program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "platform_test_support.hpp"

namespace plat {
namespace {

using plat_test::TempDir;
using Words = std::vector<std::string>;

TEST(RunProgram, SplitsTheSettingAtBlanks) {
  EXPECT_EQ(split_command("  less  -R\t+G  "), (Words{"less", "-R", "+G"}));
  EXPECT_EQ(split_command("\"C:\\Program Files\\v.exe\""), (Words{"\"C:\\Program", "Files\\v.exe\""}));
  EXPECT_EQ(split_command("   "), Words{});
}

TEST(RunProgram, ReportsOnlyAFailureToStart) {
  struct Case {
    const char* setting;
    bool started;
    const char* reason;
  } cases[] = {
      {"/bin/true", true, ""},
      {"  true  ", true, ""},  // looked up in PATH
      {"/bin/false", true, ""},  // the exit status is ignored
      {"/nonexistent/viewer -x", false, "cannot start /nonexistent/viewer"},
      {"", false, "no program"},
  };
  for (const Case& c : cases) {
    Words calls;
    const RunHooks hooks{[&] { calls.push_back("before"); }, [&] { calls.push_back("after"); }};
    const RunResult r = run_and_wait(c.setting, "VISRENTA.TXT", hooks);
    EXPECT_EQ(r.started, c.started) << c.setting;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    // The terminal is handed over and taken back around every start attempted.
    EXPECT_EQ(calls, *c.setting ? (Words{"before", "after"}) : Words{}) << c.setting;
  }
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // interrupts are ours again after the wait
}

TEST(RunProgram, FileNameIsOneArgumentAndNoShellRuns) {
  TempDir dir;
  plat_test::write_bytes(dir / "SRC.TXT", "contenido");
  const std::string odd = dir / "b $HOME *";
  // "cp SRC <file>": the setting's own arguments first, the file name last and whole.
  ASSERT_TRUE(run_and_wait(" cp\t" + (dir / "SRC.TXT") + "  ", odd).started);
  EXPECT_EQ(plat_test::read_bytes(odd), "contenido");
  // Through a shell this would run "touch <dir>/X".
  ASSERT_TRUE(run_and_wait("/bin/true", "a;touch " + (dir / "X")).started);
  ASSERT_TRUE(run_and_wait("/bin/true", "a$(touch " + (dir / "X") + ")").started);
  EXPECT_EQ(plat_test::entries(dir.path()), (Words{"SRC.TXT", "b $HOME *"}));
}

TEST(RunProgram, OptionsGiveInputOutputAndEnvironment) {
  TempDir dir;
  plat_test::write_bytes(dir / "in", "linea\r\n");
  const int in = ::open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  RunOptions options;
  options.input_fd = in;
  options.output_fd = out;
  options.environment = {"HOME=/nowhere", "QUIRMEDA_PRUEBA=sí"};
  // The program's stdout and stderr both go to `out`; stdin comes from `in`.
  const std::string shown = "cat; echo \"$HOME $QUIRMEDA_PRUEBA\" >&2; env | grep -c '^HOME='; exit 3";
  const RunResult r = run_words({"sh", "-c", shown}, options);
  ::close(in);
  ::close(out);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(plat_test::read_bytes(dir / "out"), "linea\r\n/nowhere sí\n1\n");  // HOME replaced, not doubled
  EXPECT_NE(::getenv("HOME"), nullptr);
  EXPECT_STRNE(::getenv("HOME"), "/nowhere");  // ours is untouched

  EXPECT_EQ(run_words({"/bin/true"}).exit_status, 0);
  EXPECT_EQ(run_words({"sh", "-c", "kill -9 $$"}).exit_status, -1);  // ended by a signal
  EXPECT_FALSE(run_words({}).started);
  options = {};
  options.environment = {"NO_EQUALS_SIGN"};
  EXPECT_FALSE(run_words({"/bin/true"}, options).started);
}

}  // namespace
}  // namespace plat
