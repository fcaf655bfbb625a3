// Output files replaced in one step, raw byte streams, circular text files.
#include "platform/text_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/platform_error.hpp"
#include "support/fault_injection.hpp"
#include "platform_test_support.hpp"

namespace plat {
namespace {

using plat_test::entries;
using plat_test::read_bytes;
using plat_test::TempDir;
using plat_test::write_bytes;
using Lines = std::vector<std::string>;

TEST(OutputFile, WritesExactlyTheBytesGiven) {
  TempDir dir;
  OutputFile out(dir / "100007_0.REN");
  out.write_line("LINEA 1");
  out.write("A\nB");          // a lone LF is not translated
  out.put('\xA4');            // CP850 byte as it is
  out.write(std::string("\0\x1A", 2));
  out.write_line("");
  EXPECT_EQ(out.size(), 17u);
  out.commit();
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(read_bytes(dir / "100007_0.REN"), std::string("LINEA 1\r\nA\nB\xA4\0\x1A\r\n", 17));
  EXPECT_THROW(out.write("x"), PlatformError);
}

TEST(OutputFile, ReplacesTheOldFileOnlyOnCommit) {
  TempDir dir;
  write_bytes(dir / "visrenta.txt", "OLD");  // another spelling of the same name
  {
    OutputFile out(dir / "VISRENTA.TXT");
    EXPECT_EQ(out.path(), dir / "visrenta.txt");
    out.write(std::string(200000, 'x'));  // more than one buffer
    EXPECT_EQ(read_bytes(dir / "visrenta.txt"), "OLD");
    EXPECT_EQ(entries(dir.path()).size(), 2u);  // the old file and the temporary
    out.commit();
  }
  EXPECT_EQ(entries(dir.path()), Lines{"visrenta.txt"});
  EXPECT_EQ(read_bytes(dir / "visrenta.txt"), std::string(200000, 'x'));

  {  // a run that fails (never committed) leaves the old file and no temporary
    std::optional<OutputFile> out;
    out.emplace(dir / "VISRENTA.TXT");
    OutputFile moved = std::move(*out);
    moved.write(std::string(100000, 'y'));
  }
  EXPECT_EQ(entries(dir.path()), Lines{"visrenta.txt"});
  EXPECT_EQ(read_bytes(dir / "visrenta.txt"), std::string(200000, 'x'));
}

// A writer killed before its commit leaves its temporary. The next OutputFile of
// the same target removes it, and leaves alone the temporary of a writer still
// at work on the target and the temporaries of other targets.
TEST(OutputFile, TheNextWriterOfATargetRemovesTheTemporaryAKilledWriterLeft) {
  TempDir dir;
  const test_support::ChildEnd end = test_support::run_in_child([&] {
    test_support::FaultInjector crash({.op = test_support::FileOp::write, .nth = 1, .crash = true});
    OutputFile out(dir / "100007_0.REN");
    out.write("HALF");
    out.commit();
  });
  ASSERT_TRUE(end.killed());
  const Lines left = entries(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(".~100007_0.REN.")) << left[0];
  write_bytes(dir / ".~100008_0.REN.1.1", "OTHER");  // another target's

  OutputFile at_work(dir / "100007_0.REN");
  at_work.write("AT WORK");
  {
    OutputFile out(dir / "100007_0.REN");
    out.write("WHOLE");
    out.commit();
  }
  Lines now = entries(dir.path());
  EXPECT_EQ(std::count(now.begin(), now.end(), left[0]), 0) << "the killed writer's temporary is removed";
  EXPECT_EQ(now.size(), 3u);  // the file, the temporary at work, the other target's
  EXPECT_EQ(read_bytes(dir / "100007_0.REN"), "WHOLE");
  EXPECT_EQ(read_bytes(dir / ".~100008_0.REN.1.1"), "OTHER");

  at_work.commit();  // its temporary was left alone
  EXPECT_EQ(read_bytes(dir / "100007_0.REN"), "AT WORK");
  EXPECT_EQ(entries(dir.path()), (Lines{".~100008_0.REN.1.1", "100007_0.REN"}));
}

TEST(OutputFile, MissingFolderIsAClearError) {
  TempDir dir;
  try {
    OutputFile out(dir / "AEAT/100/100007_0.REN");
    FAIL() << "created in a missing folder";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.path(), dir / "AEAT/100/100007_0.REN");
    EXPECT_NE(std::string(e.what()).find("100007_0.REN: the folder does not exist"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(entries(dir.path()).empty());
}

// A folder where nothing may be created: the system's own refusal where
// permissions bind (not for root, as in CI), the same refusal injected where
// they do not.
TEST(OutputFile, ReadOnlyFolderIsAClearError) {
  TempDir dir;
  ::mkdir((dir / "RO").c_str(), 0555);
  std::optional<test_support::FaultInjector> refuse;
  if (::geteuid() == 0) refuse.emplace(test_support::Fault{test_support::FileOp::open_for_write, 1, EACCES, true});
  try {
    OutputFile out(dir / "RO/LISTOTAL.TXT");
    FAIL() << "created in a read-only folder";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("LISTOTAL.TXT"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(EACCES)), std::string::npos) << e.what();
  }
  refuse.reset();
  EXPECT_TRUE(entries(dir / "RO").empty());
}

TEST(CircularFile, SplitsLines) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\x1A", {}},
      {"A\r\nB\r\n\x1A", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},        // no line end and no 1A after the last line
      {"A\nB\n", {"A", "B"}},        // LF alone
      {"A\r\n\r\n\x1A", {"A", ""}},  // an empty line kept
      {"\r\n", {""}},
      {"A\rB\r\n", {"A\rB"}},  // a CR without LF is text
  };
  for (const Case& c : cases) EXPECT_EQ(split_text_lines(c.bytes), c.lines) << c.bytes;
}

TEST(CircularFile, WritesLinesWithCrLfAndOneEndOfFileByte) {
  TempDir dir;
  const Lines lines{"Estimado cliente:", "", "Adi\xA2s."};  // CP850 o-acute
  write_circular_file(dir / "CARTA1.TXT", lines);
  EXPECT_EQ(read_bytes(dir / "CARTA1.TXT"), "Estimado cliente:\r\n\r\nAdi\xA2s.\r\n\x1A");
  EXPECT_EQ(read_circular_file(dir / "carta1.txt"), lines);

  write_circular_file(dir / "CARTA1.TXT", {});
  EXPECT_EQ(read_bytes(dir / "CARTA1.TXT"), "\x1A");
  EXPECT_EQ(read_circular_file(dir / "NINGUNA.TXT"), std::nullopt);

  EXPECT_THROW(write_circular_file(dir / "CARTA2.TXT", {"A", "B\r\nC"}), PlatformError);
  EXPECT_EQ(entries(dir.path()), Lines{"CARTA1.TXT"});
  EXPECT_THROW(read_circular_file(dir.path()), PlatformError);  // a folder is not readable as a file
}

// A shared output replaced whole under its lock: not truncated before the
// lock, a new file put in the name's place under it and the lock held on that
// one until release(); a station that waited meanwhile finds the new file.
TEST(LockedOutputFile, ReplacesTheFileWholeUnderItsLock) {
  TempDir dir;
  write_bytes(dir / "visrenta.txt", "EL LISTADO ANTERIOR, MAS LARGO");
  LockedOutputFile a(dir / "VISRENTA.TXT");  // the existing spelling is the one opened
  EXPECT_EQ(a.path(), dir / "visrenta.txt");
  EXPECT_EQ(read_bytes(dir / "visrenta.txt"), "EL LISTADO ANTERIOR, MAS LARGO");  // not truncated
  EXPECT_THROW(a.replace("X"), PlatformError);  // not before the lock
  ASSERT_TRUE(a.try_lock());
  EXPECT_TRUE(a.try_lock());

  LockedOutputFile b(dir / "VISRENTA.TXT");  // a second station, even in one process
  EXPECT_FALSE(b.try_lock());
  a.replace("FAMILIA 11\r\n");
  EXPECT_EQ(read_bytes(dir / "visrenta.txt"), "FAMILIA 11\r\n");
  EXPECT_FALSE(b.try_lock());
  a.release();
  EXPECT_FALSE(a.is_open());
  ASSERT_TRUE(b.try_lock());
  b.replace("");
  EXPECT_EQ(read_bytes(dir / "visrenta.txt"), "");
  EXPECT_EQ(entries(dir.path()), Lines{"visrenta.txt"});

  LockedOutputFile created(dir / "COMPARA.TXT");
  EXPECT_EQ(read_bytes(dir / "COMPARA.TXT"), "");
}

// What a station stopped before its rename left beside the file goes with the
// next replace; a write that fails leaves the file as it was and nothing
// beside it.
TEST(LockedOutputFile, AFailedWriteLeavesTheFileAsItWas) {
  TempDir dir;
  write_bytes(dir / "COMPARA.TXT", "FAMILIA 11\r\n");
  write_bytes(dir / ".~COMPARA.TXT", "FAMILIA 12, A ME");  // a station stopped before its rename
  LockedOutputFile a(dir / "COMPARA.TXT");
  ASSERT_TRUE(a.try_lock());
  a.replace("FAMILIA 13\r\n");
  EXPECT_EQ(read_bytes(dir / "COMPARA.TXT"), "FAMILIA 13\r\n");
  EXPECT_EQ(entries(dir.path()), Lines{"COMPARA.TXT"});

  for (const test_support::FileOp op : {test_support::FileOp::write, test_support::FileOp::fsync,
                                        test_support::FileOp::rename}) {
    test_support::FaultInjector fails({.op = op, .nth = 1, .error = ENOSPC});
    EXPECT_THROW(a.replace("FAMILIA 14\r\n"), PlatformError);
    EXPECT_EQ(read_bytes(dir / "COMPARA.TXT"), "FAMILIA 13\r\n");
    EXPECT_EQ(entries(dir.path()), Lines{"COMPARA.TXT"});
  }
  LockedOutputFile b(dir / "COMPARA.TXT");
  EXPECT_FALSE(b.try_lock()) << "the lock kept";
}

// A symbolic link, a folder or a FIFO under the name is refused and left alone;
// so is a folder that does not exist.
TEST(LockedOutputFile, RefusesWhatIsNotAPlainFile) {
  TempDir dir;
  write_bytes(dir / "OTRO.DBF", "DATOS");
  ASSERT_EQ(::symlink((dir / "OTRO.DBF").c_str(), (dir / "VISRENTA.TXT").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "NADA.TXT").c_str(), (dir / "VISPATRI.TXT").c_str()), 0);  // dangling
  ASSERT_EQ(::mkdir((dir / "COMPARA.TXT").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "ESTADIS.TXT").c_str(), 0644), 0);
  for (const char* name : {"VISRENTA.TXT", "VISPATRI.TXT", "COMPARA.TXT", "ESTADIS.TXT", "FALTA/LISTOTAL.TXT"}) {
    EXPECT_THROW(LockedOutputFile(dir / name), PlatformError) << name;
  }
  EXPECT_EQ(read_bytes(dir / "OTRO.DBF"), "DATOS");
  EXPECT_FALSE(std::filesystem::exists(dir / "NADA.TXT"));
}

}  // namespace
}  // namespace plat
