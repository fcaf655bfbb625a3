// The text viewer: the configured program, or the pager for a Windows program.
#include "platform/text_viewer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform_test_support.hpp"

namespace plat {
namespace {

using plat_test::read_bytes;
using plat_test::TempDir;
using plat_test::write_bytes;
using Words = std::vector<std::string>;

TEST(TextViewer, WindowsProgramsRunThePagerInstead) {
  struct Case {
    const char* setting;
    const char* command;
    bool utf8_copy;
  } cases[] = {
      {"C:\\WINDOWS\\NOTEPAD                    ", "less", true},  // the office default, padded
      {"  c:notepad", "less", true},
      {"\\\\SERVIDOR\\VISOR\\VER", "less", true},
      {"WRITE.EXE", "less", true},
      {"view.bat -r", "less", true},
      {"", "less", true},  // a blank setting: the pager too
      {"   ", "less", true},
      {"less", "less", true},
      {" /usr/bin/less  -S ", "/usr/bin/less -S", true},
      {"mousepad", "mousepad", false},
      {"  vim   -R ", "vim -R", false},
      {"/opt/ver/lessview", "/opt/ver/lessview", false},
  };
  for (const Case& c : cases) {
    const ViewerPlan plan = plan_viewer(c.setting);
    EXPECT_EQ(plan.command, c.command) << c.setting;
    EXPECT_EQ(plan.utf8_copy, c.utf8_copy) << c.setting;
    EXPECT_EQ(plan.environment, c.utf8_copy ? (Words{"LESSCHARSET=utf-8", "LESSSECURE=1"}) : Words{}) << c.setting;
    EXPECT_EQ(viewer_program(c.setting), split_command(c.command).front()) << c.setting;
  }
  EXPECT_TRUE(names_windows_program(kDefaultViewerSetting));
  EXPECT_FALSE(names_windows_program("less"));
  EXPECT_FALSE(names_windows_program("view --at=a:b"));  // a colon elsewhere is no drive
}

TEST(TextViewer, Windows1252BecomesUtf8) {
  EXPECT_EQ(windows1252_to_utf8("A\xF1o \xD1" "\xC7\xE1\r\n"), "Año ÑÇá\r\n");
  EXPECT_EQ(windows1252_to_utf8("\x80\x81\x9F\xA0\xFF"), "€\xC2\x81Ÿ\xC2\xA0ÿ");
}

// The pager (here a stand-in script called "less") sees a UTF-8 copy with its
// charset set; the copy is gone afterwards. Another program sees the file itself.
TEST(TextViewer, ThePagerIsShownAUtf8Copy) {
  TempDir dir;
  const std::string bin = dir / "bin";
  std::filesystem::create_directory(bin);
  const std::string report = "echo \"$1\" > " + (dir / "arg") + "\ncat \"$1\" > " + (dir / "seen") +
                             "\nprintf %s \"${LESSCHARSET-unset}/${LESSSECURE-unset}\" > " + (dir / "charset") + "\n";
  for (const char* name : {"less", "otherview"}) {
    write_bytes(bin + "/" + name, "#!/bin/sh\n" + report);
    ::chmod((bin + "/" + name).c_str(), 0755);
  }
  const std::string file = dir / "VISRENTA.TXT";
  write_bytes(file, "Espa\xF1" "a\r\n");

  Words calls;
  const RunHooks hooks{[&] { calls.push_back("before"); }, [&] { calls.push_back("after"); }};
  ASSERT_TRUE(show_in_viewer(bin + "/less", file, hooks).started);
  EXPECT_EQ(calls, (Words{"before", "after"}));
  EXPECT_EQ(read_bytes(dir / "seen"), "España\r\n");
  EXPECT_EQ(read_bytes(dir / "charset"), "utf-8/1");  // the pager's shell commands off
  std::string copy = read_bytes(dir / "arg");
  copy.pop_back();  // echo's line end
  EXPECT_NE(copy, file);
  EXPECT_EQ(std::filesystem::path(copy).filename(), "VISRENTA.TXT");  // the pager's prompt shows the name
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copy).parent_path()));

  ::unsetenv("LESSCHARSET");
  ::unsetenv("LESSSECURE");
  ASSERT_TRUE(show_in_viewer(bin + "/otherview ", file).started);
  EXPECT_EQ(read_bytes(dir / "arg"), file + "\n");
  EXPECT_EQ(read_bytes(dir / "seen"), "Espa\xF1" "a\r\n");
  EXPECT_EQ(read_bytes(dir / "charset"), "unset/unset");

  EXPECT_FALSE(show_in_viewer(bin + "/less", dir / "MISSING.TXT").started);
}

}  // namespace
}  // namespace plat
