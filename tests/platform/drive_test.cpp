// Logical DOS paths of the current drive mapped to real paths; typed folder names.
#include "platform/drive.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform_error.hpp"
#include "platform_test_support.hpp"

namespace plat {
namespace {

using plat_test::TempDir;

TEST(Drive, MapsLogicalPathsCaseBlind) {
  TempDir root, data;
  std::filesystem::create_directories(root / "Aeat/100");
  std::filesystem::create_directories(root / "RENTA14");
  plat_test::write_bytes(root / "RENTA14/lista14.dbf", "x");
  plat_test::write_bytes(data / "Lista15.dbf", "x");
  const Drive drive(root.path() + "/", data.path());
  EXPECT_EQ(drive.base(), root.path());

  struct Case {
    const char* logical;
    std::string real;
  } cases[] = {
      {"\\AEAT\\100\\100007_0.REN", root / "Aeat/100/100007_0.REN"},  // folder found in its own case
      {"\\AEAT\\100\\", root / "Aeat/100/"},
      {"\\", root.path() + "/"},
      {"\\RENTA14\\LISTA14.DBF", root / "RENTA14/lista14.dbf"},  // an existing file keeps its spelling
      {"\\NEW\\X.DBF", root / "NEW/X.DBF"},                      // missing parts kept as given
      {"/AEAT/100/X.TXT", root / "Aeat/100/X.TXT"},
      {"LISTA15.DBF", data / "Lista15.dbf"},  // bare names live in the data directory
      {"SUB\\VISRENTA.TXT", data / "SUB/VISRENTA.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(drive.real_path(c.logical), c.real) << c.logical;
}

TEST(Drive, RefusesUnsafePaths) {
  TempDir root;
  const Drive drive(root.path());
  struct Case {
    std::string logical;
    const char* reason;
  } cases[] = {
      {"", "empty path"},
      {"C:\\AEAT\\100\\X.REN", "drive letter"},
      {"c:X.TXT", "drive letter"},
      {"\\AEAT\\..\\..\\ETC\\PASSWD", "\"..\""},
      {"..\\LISTA15.DBF", "\"..\""},
      {"\\AEAT\\.\\X", "\".\""},
      {"\\AEAT\\\\100\\X", "empty component"},
      {"\\\\SERVER\\X", "empty component"},
      {"\\AEAT\\100 \\X", "blank"},
      {"\\AEAT\\A*.REN", "character *"},
      {"\\AEAT\\A:B", "character :"},
      {"\\AEAT\\A\nB", "not plain ASCII"},
      {"\\A\xA5O\\X", "not plain ASCII"},  // CP850 letter
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(logical_path_problem(c.logical).has_value()) << c.logical;
    try {
      drive.real_path(c.logical);
      ADD_FAILURE() << "accepted " << c.logical;
    } catch (const PlatformError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.logical), std::string::npos) << e.what();
      EXPECT_EQ(e.path(), c.logical);
    }
  }
  EXPECT_THROW(Drive(""), PlatformError);
}

TEST(Drive, FolderNamesTypedByTheUser) {
  for (const char* ok : {"RENTA14", "A", "12345678", "R_14-OLD", "renta14", "{~}$!#@"}) {
    EXPECT_TRUE(is_folder_name(ok)) << ok;
  }
  struct Case {
    const char* name;
    const char* reason;
  } refused[] = {
      {"", "no folder name"},
      {"123456789", "more than 8"},
      {"..", "dot"},
      {".", "dot"},
      {"RENTA.14", "dot"},
      {"A\\B", "separator"},
      {"A/B", "separator"},
      {"RENTA 14", "does not allow"},
      {"A\xA5O", "does not allow"},
      {"A*", "does not allow"},
      {"C:", "does not allow"},
  };
  for (const Case& c : refused) {
    auto problem = folder_name_problem(c.name);
    ASSERT_TRUE(problem.has_value()) << c.name;
    EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace plat
