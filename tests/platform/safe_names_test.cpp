// Form file names read back from the list tables, and circular names.
#include "platform/safe_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform_test_support.hpp"

namespace plat {
namespace {

using plat_test::TempDir;
using Outcome = FormErase::Outcome;

// Each case names the form kind it is checked against, so one name can pass for one kind and fail
// for the other, as 714007_1.PAT does.
TEST(SafeNames, FormFileNames) {
  struct Case {
    const char* name;
    FormKind kind;
    bool ok;
  } cases[] = {
      {"100007_0.REN", FormKind::income, true},  {"100999_8.REN", FormKind::income, true},
      {"714007_1.PAT", FormKind::wealth, true},  {"100007_9.REN", FormKind::income, false},
      {"100007_0.ren", FormKind::income, false}, {"100007_0.PAT", FormKind::income, false},
      {"714007_1.PAT", FormKind::income, false}, {"10007_0.REN", FormKind::income, false},
      {"1000070.REN", FormKind::income, false},  {"100O07_0.REN", FormKind::income, false},
      {"100007_0.REN ", FormKind::income, false}, {"/100007_0.RE", FormKind::income, false},
  };
  // Streaming the name makes a failed expectation report which case broke.
  for (const Case& c : cases) EXPECT_EQ(is_form_file_name(c.name, c.kind), c.ok) << c.name;
  // Folders are written with a backslash at both ends, the form in which list rows store them.
  EXPECT_EQ(form_folder(FormKind::income), "\\AEAT\\100\\");
  EXPECT_EQ(form_folder(FormKind::wealth), "\\AEAT\\714\\");
  // A list row: the folder and the name, blanks after them allowed.
  EXPECT_TRUE(is_form_file("\\AEAT\\100\\100007_0.REN   ", FormKind::income));
  EXPECT_TRUE(is_form_file("\\AEAT\\714\\714007_1.PAT", FormKind::wealth));
  // The right folder and name for the wealth kind are still refused when checked as income.
  EXPECT_FALSE(is_form_file("\\AEAT\\714\\714007_1.PAT", FormKind::income));
  // Blanks are tolerated only after the name; a leading blank makes the row fail.
  EXPECT_FALSE(is_form_file(" \\AEAT\\100\\100007_0.REN", FormKind::income));
  // A ".." step is refused even though it would lead back to a path that is otherwise valid.
  EXPECT_FALSE(is_form_file("\\AEAT\\100\\..\\100007_0.REN", FormKind::income));
  EXPECT_FALSE(is_form_file("100007_0.REN", FormKind::income));
}

TEST(SafeNames, EraseOnlyExactFormFilesInTheirFolder) {
  TempDir root;
  namespace fs = std::filesystem;
  // This folder has a valid form file's name, so the name check alone would accept it; it must end
  // up refused and left in place.
  fs::create_directories(root / "AEAT/100/100009_0.REN");  // a folder with a form file's name
  plat_test::write_bytes(root / "AEAT/100/100007_0.REN", "x");
  // On disk the extension is lower case, yet the stored row with upper case erases it, so the
  // on-disk lookup ignores letter case.
  plat_test::write_bytes(root / "AEAT/100/100008_1.ren", "x");  // copied from another system
  plat_test::write_bytes(root / "AEAT/100/LISTA15.DBF", "x");
  plat_test::write_bytes(root / "KEEP.REN", "x");
  fs::create_symlink(root / "KEEP.REN", root / "AEAT/100/100011_0.REN");
  const Drive drive(root.path());

  struct Case {
    const char* stored;
    FormKind kind;
    Outcome outcome;
  } cases[] = {
      {"\\AEAT\\100\\100007_0.REN          ", FormKind::income, Outcome::erased},  // padded field
      {"\\AEAT\\100\\100008_1.REN", FormKind::income, Outcome::erased},
      {"\\AEAT\\100\\100007_0.REN", FormKind::income, Outcome::absent},  // already gone
      {"\\AEAT\\714\\714007_0.PAT", FormKind::wealth, Outcome::absent},  // folder missing
      {"\\AEAT\\100\\100011_0.REN", FormKind::income, Outcome::erased},  // the link, not its target
      {"\\AEAT\\100\\LISTA15.DBF", FormKind::income, Outcome::refused},
      {"\\AEAT\\100\\100009_0.REN", FormKind::income, Outcome::refused},  // not a plain file
      {"\\AEAT\\100\\..\\100\\LISTA15.DBF", FormKind::income, Outcome::refused},
      {"\\AEAT\\100\\..\\100007_0.REN", FormKind::income, Outcome::refused},
      {"\\AEAT\\714\\714007_0.PAT", FormKind::income, Outcome::refused},
      {"\\aeat\\100\\100007_0.REN", FormKind::income, Outcome::refused},
      {" \\AEAT\\100\\100007_0.REN", FormKind::income, Outcome::refused},
      {"\\AEAT\\100\\100007_0.REN\\", FormKind::income, Outcome::refused},
      {"", FormKind::income, Outcome::refused},
  };
  // The cases run in order: the third expects absent only because the first already erased that
  // file.
  for (const Case& c : cases) {
    const FormErase r = erase_form_file(drive, c.stored, c.kind);
    EXPECT_EQ(r.outcome, c.outcome) << c.stored << ": " << r.reason;
    // A reason is set exactly when the outcome is refused, and left empty for erased and absent.
    EXPECT_EQ(r.reason.empty(), c.outcome != Outcome::refused) << c.stored;
  }
  // Only the refused folder and the list table survive; each form file, the link included, is
  // gone.
  EXPECT_EQ(plat_test::entries(root / "AEAT/100"), (std::vector<std::string>{"100009_0.REN", "LISTA15.DBF"}));
  EXPECT_TRUE(fs::exists(root / "KEEP.REN"));
}

TEST(SafeNames, CircularNames) {
  // The accepted names run from one to eight characters of upper-case letters, digits and
  // underscore.
  for (const char* ok : {"A", "CARTA_01", "12345678", "_"}) EXPECT_TRUE(is_circular_name(ok)) << ok;
  // A ninth character, lower case, a dot, a separator, a blank or a byte above 0x7F each make a
  // name fail, as does the empty string.
  for (const char* bad : {"", "CARTA_012", "carta", "A.TXT", "..", "A/B", "A\\B", "A B", "\xA5"}) {
    EXPECT_FALSE(is_circular_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace plat
