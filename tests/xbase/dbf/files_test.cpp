// File helpers: names found in any case, erase, rename, copy.
#include "xbase/dbf/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf_test_support.hpp"
#include "support/fault_injection.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/dbf/table.hpp"

namespace xb {
namespace {

using dbf_test::TempDir;
using dbf_test::read_bytes;
using dbf_test::write_bytes;

std::size_t entries(const std::string& dir) {
  auto it = std::filesystem::directory_iterator(dir);
  return static_cast<std::size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

TEST(Files, NamesAreFoundInAnyCase) {
  TempDir dir;
  std::filesystem::create_directory(dir / "Renta14");
  write_bytes(dir / "Renta14/lista14.dbf", dbf_test::sample_table());
  EXPECT_EQ(find_name_nocase(dir.path(), "RENTA14"), "Renta14");
  EXPECT_EQ(find_name_nocase(dir.path(), "NONE"), "");
  EXPECT_EQ(resolve_path(dir / "RENTA14/LISTA14.DBF"), dir / "Renta14/lista14.dbf");
  EXPECT_EQ(resolve_path(dir / "RENTA14/NEW.DBF"), dir / "Renta14/NEW.DBF");
  EXPECT_TRUE(file_exists(dir / "RENTA14/LISTA14.DBF"));
  EXPECT_FALSE(file_exists(dir / "RENTA14/LISTA15.DBF"));

  // Tables are opened and re-created under the spelling on disk: never a second file.
  EXPECT_EQ(Table::open(dir / "RENTA14/LISTA14.DBF", OpenMode::shared).record_count(), 3u);
  Table::create(dir / "RENTA14/LISTA14.DBF", {{"A", 'C', 1, 0}});
  EXPECT_EQ(entries(dir / "Renta14"), 1u);
  EXPECT_EQ(read_bytes(dir / "Renta14/lista14.dbf").size(), 32u + 32 + 1 + 1);

  // An exact spelling wins over another case.
  write_bytes(dir / "Renta14/LISTA14.DBF", "exact");
  EXPECT_EQ(resolve_path(dir / "RENTA14/LISTA14.DBF"), dir / "Renta14/LISTA14.DBF");
}

TEST(Files, EraseRenameCopy) {
  TempDir dir;
  EXPECT_FALSE(erase_file(dir / "MISSING.TXT"));
  EXPECT_FALSE(rename_file(dir / "MISSING.NEG", dir / "MISSING.POS"));
  EXPECT_FALSE(copy_file(dir / "MISSING.NEG", dir / "MISSING.POS"));
  EXPECT_EQ(entries(dir.path()), 0u);

  write_bytes(dir / "rensolo1.neg", "neg");
  write_bytes(dir / "Rensolo1.Pos", "old");
  EXPECT_TRUE(copy_file(dir / "RENSOLO1.NEG", dir / "RENSOLO1.POS"));  // replaces the existing one
  EXPECT_EQ(read_bytes(dir / "Rensolo1.Pos"), "neg");
  EXPECT_EQ(entries(dir.path()), 2u);

  write_bytes(dir / "renpuent.neg", "new");
  write_bytes(dir / "RENPUENT.POS", "old");
  EXPECT_TRUE(rename_file(dir / "RENPUENT.NEG", dir / "RENPUENT.POS"));
  EXPECT_EQ(read_bytes(dir / "RENPUENT.POS"), "new");
  EXPECT_FALSE(file_exists(dir / "RENPUENT.NEG"));
  EXPECT_EQ(entries(dir.path()), 3u);

  EXPECT_TRUE(erase_file(dir / "RENPUENT.pos"));
  EXPECT_FALSE(file_exists(dir / "RENPUENT.POS"));
}

// A work copy renamed over a file: a rename that does not happen (a refusal,
// or a process stopped just before it) leaves the old file under its name.
TEST(Files, RenameOverAFileKeepsTheOldOneUntilItHappens) {
  TempDir dir;
  write_bytes(dir / "EMPDN15.TMP", "new");
  write_bytes(dir / "empdn15.dbf", "old");
  {
    test_support::FaultInjector refused({test_support::FileOp::rename, 1, EIO});
    EXPECT_THROW(rename_file(dir / "EMPDN15.TMP", dir / "EMPDN15.DBF"), DbfError);
  }
  EXPECT_EQ(read_bytes(dir / "empdn15.dbf"), "old");
  EXPECT_EQ(read_bytes(dir / "EMPDN15.TMP"), "new");
  EXPECT_TRUE(rename_file(dir / "EMPDN15.TMP", dir / "EMPDN15.DBF"));
  EXPECT_EQ(read_bytes(dir / "empdn15.dbf"), "new");
  EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace xb
