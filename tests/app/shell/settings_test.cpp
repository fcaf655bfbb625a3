// The settings: defaults, restore from RENMEMOR.MEM (or its template), forced
// values, damaged files, and the save shared by several workstations.
#include "app/shell/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell_test_support.hpp"
#include "support/fault_injection.hpp"

namespace app::test {
namespace {

struct SettingsTest : StationsFixture {
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    return names;
  }
};

using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;

const xb::Date kDay = xb::Date::from_ymd(2016, 3, 1);

// The runtime's map policy is the process's: put back the one in force before
// (the suite may run with one set from the environment).
struct KeepMapPolicy {
  KeepMapPolicy() : before(xb::sys::map_policy()) {}
  ~KeepMapPolicy() { xb::sys::set_map_policy(before); }
  KeepMapPolicy(const KeepMapPolicy&) = delete;
  KeepMapPolicy& operator=(const KeepMapPolicy&) = delete;
  xb::sys::MapPolicy before;
};

TEST_F(SettingsTest, RestoreGivesTheFileValuesAndAnUnchangedSaveRewritesTheSameBytes) {
  xb::MemVars file = sample_settings();
  file.set("MMEMOTRO", "kept");  // a setting of a later version: kept and saved again
  write_settings(file);
  const std::string before = read("RENMEMOR.MEM");

  Station& a = station();
  restore_settings(a.s);
  EXPECT_EQ(a.s.MMEMPAGINA, xb::Decimal(66));
  EXPECT_EQ(a.s.MLONG, xb::Decimal(66));  // the copies taken at start
  EXPECT_EQ(a.s.MCURSOR, xb::Decimal(3));
  EXPECT_EQ(a.s.MMEMAVISO, "\a");
  EXPECT_EQ(a.s.MMEMDISTRI.size(), 38u);
  EXPECT_EQ(a.s.MMEMFECHA, kDay);
  EXPECT_EQ(a.s.MMEMCOLOR, "+");
  EXPECT_EQ(*a.s.settings_unknown.text("MMEMOTRO"), "kept");

  save_settings(a.s);
  EXPECT_EQ(read("RENMEMOR.MEM"), before);
}

TEST_F(SettingsTest, ASettingWithADefaultMissingFromTheFileKeepsItsDefault) {
  xb::MemVars file = sample_settings();
  file.erase("MMEMLENGU");
  file.erase("MMEMHACI");
  write_settings(file);
  Station& a = station();
  a.s.MMEMLENGU = "G";  // whatever the program held before: the restore starts from the defaults
  restore_settings(a.s);
  EXPECT_EQ(a.s.MMEMLENGU, "E");
  EXPECT_EQ(a.s.MMEMHACI, " ");
  save_settings(a.s);
  EXPECT_EQ(*read_settings().text("MMEMLENGU"), "E");  // the file is complete again
}

// MMEMMAPEO chooses how the data folder's tables and indexes are read; the
// restore puts it in force, whatever was in force before. A value it does not
// know is no error and means automatic, as a file without the setting does; the
// value is kept as the file holds it, and a file without it lists it after a save.
TEST_F(SettingsTest, TheMappingSettingIsPutInForceAtTheRestore) {
  using xb::sys::MapPolicy;
  const KeepMapPolicy keep;
  struct Case {
    const char* stored;  // nullptr: not in the file
    std::string held;
    MapPolicy policy;
  };
  const std::vector<Case> cases = {
      {"N", "N", MapPolicy::never},      {"S", "S", MapPolicy::always},
      {"A", "A", MapPolicy::automatic},  {"n", "n", MapPolicy::never},
      {"s", "s", MapPolicy::always},     {"x", "x", MapPolicy::automatic},
      {" ", " ", MapPolicy::automatic},  {nullptr, "A", MapPolicy::automatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored == nullptr ? "not in the file" : c.stored);
    xb::MemVars file = sample_settings();
    if (c.stored != nullptr) file.set("MMEMMAPEO", c.stored);
    else file.erase("MMEMMAPEO");
    write_settings(file);
    xb::sys::set_map_policy(c.policy == MapPolicy::never ? MapPolicy::always : MapPolicy::never);
    Station& a = station();
    restore_settings(a.s);
    EXPECT_EQ(a.s.MMEMMAPEO, c.held);
    EXPECT_EQ(xb::sys::map_policy(), c.policy);
    save_settings(a.s);
    EXPECT_EQ(*read_settings().text("MMEMMAPEO"), c.held);
  }

  // A refused restore puts nothing in force.
  xb::MemVars lacking = sample_settings();
  lacking.set("MMEMMAPEO", "N");
  lacking.erase("MMEMCURSOR");
  write_settings(lacking);
  xb::sys::set_map_policy(MapPolicy::always);
  Station& b = station();
  EXPECT_THROW(restore_settings(b.s), SettingsError);
  EXPECT_EQ(xb::sys::map_policy(), MapPolicy::always);
}

TEST_F(SettingsTest, ForcedValuesReplaceTheStoredOnesInMemoryAndInTheNextSave) {
  xb::MemVars file = sample_settings();
  file.set("MMEM1BLO1", "1 2 3 ");
  file.set("MMEM3BLO2", "X ");
  file.set("MMEMDIRANT", "OTRA");
  file.set("MMEMIMPOR", "-");
  file.set("MMEMCOLOR", "+");
  write_settings(file);
  write("agrem15.txt", "import\r\n");  // any letter case

  Station& a = station(/*colours=*/false);
  restore_settings(a.s);
  EXPECT_EQ(a.s.MMEM1BLO1, "1 2 3 4 5 6 7 8 9 1011121314D S ");
  EXPECT_EQ(a.s.MMEM3BLO2, "");
  EXPECT_EQ(a.s.MMEMDIRANT, "RENTA14");
  EXPECT_EQ(a.s.MMEMIMPOR, "+");
  EXPECT_EQ(a.s.MMEMCOLOR, "-");

  save_settings(a.s);
  const xb::MemVars saved = read_settings();
  EXPECT_EQ(*saved.text("MMEM1BLO1"), "1 2 3 4 5 6 7 8 9 1011121314D S ");
  EXPECT_EQ(*saved.text("MMEM3BLO2"), "");
  EXPECT_EQ(*saved.text("MMEMDIRANT"), "RENTA14");
  EXPECT_EQ(*saved.text("MMEMIMPOR"), "+");
  EXPECT_EQ(*saved.text("MMEMCOLOR"), "-");

  std::remove(path("agrem15.txt").c_str());
  Station& b = station();
  restore_settings(b.s);
  EXPECT_EQ(b.s.MMEMIMPOR, "-");
}

TEST_F(SettingsTest, TheTemplateBecomesTheSettingsFileWhenThatIsMissing) {
  write_settings(sample_settings(), "RENMEMOR.RES");
  const std::string bytes = read("RENMEMOR.RES");
  Station& a = station();
  restore_settings(a.s);
  EXPECT_FALSE(exists("RENMEMOR.RES"));
  EXPECT_EQ(read("RENMEMOR.MEM"), bytes);
  EXPECT_EQ(a.s.MMEMLINEA1, "ASESORIA GARCIA");
}

TEST_F(SettingsTest, WithoutSettingsFileNorTemplateTheStartIsRefusedAndNothingWritten) {
  Station& a = station();
  try {
    restore_settings(a.s);
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), "\xAD FALTA EL FICHERO RENMEMOR.MEM !");
    EXPECT_NE(e.detail().find("RENMEMOR.RES"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Damaged settings files: the start is refused naming the file, the file and the
// Session's values stay as they were. Files that are merely unusual are read.
TEST_F(SettingsTest, DamagedFilesAreRefusedWithoutChangingAnything) {
  const std::string good = xb::encode_mem(sample_settings());
  // The first record is MMEMIMPWIN = "+": header bytes 0-31, value "+" 00, then the next.
  auto with = [&](std::size_t offset, std::string bytes) {
    std::string f = good;
    f.replace(offset, bytes.size(), bytes);
    return f;
  };
  xb::MemVars wrong_type = sample_settings();
  wrong_type.set("MMEMPAGINA", "72");
  xb::MemVars lacking = sample_settings();
  lacking.erase("MMEMCURSOR");

  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const std::string damaged = "\xAD EL FICHERO RENMEMOR.MEM EST\xB5 DA\xA5" "ADO !";
  const std::vector<Case> cases = {
      {"header cut", good.substr(0, good.size() - 20), damaged},
      {"text length FFFF", with(16, "\xFF\xFF"), damaged},
      {"type X", with(11, "X"), damaged},
      {"known setting of another type", xb::encode_mem(wrong_type), damaged},
      {"setting without default missing", xb::encode_mem(lacking),
       "\xAD FALTA MMEMCURSOR EN EL FICHERO RENMEMOR.MEM !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("RENMEMOR.MEM", c.bytes);
    Station& a = station();
    a.s.MMEMLENGU = "C";
    try {
      restore_settings(a.s);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_NE(e.detail().find("RENMEMOR.MEM"), std::string::npos) << e.detail();
    }
    EXPECT_EQ(read("RENMEMOR.MEM"), c.bytes);
    EXPECT_EQ(a.s.MMEMLENGU, "C");
    EXPECT_EQ(a.s.MMEMPAGINA, xb::Decimal(72));
  }
}

TEST_F(SettingsTest, ADamagedTemplateIsNotRenamed) {
  write("RENMEMOR.RES", xb::encode_mem(sample_settings()).substr(0, 40));
  Station& a = station();
  try {
    restore_settings(a.s);
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), "\xAD EL FICHERO RENMEMOR.RES EST\xB5 DA\xA5" "ADO !");
  }
  EXPECT_TRUE(exists("RENMEMOR.RES"));
  EXPECT_FALSE(exists("RENMEMOR.MEM"));
}

TEST_F(SettingsTest, OtherVariablesAndAMissingEndMarkAreAccepted) {
  xb::MemVars file = sample_settings();
  file.set("MNUMERO", xb::Decimal(7));  // not a setting: ignored
  std::string bytes = xb::encode_mem(file);
  bytes.pop_back();  // no 1A
  write("RENMEMOR.MEM", bytes);
  Station& a = station();
  restore_settings(a.s);
  EXPECT_EQ(a.s.MNUMERO, xb::Decimal(0));
  EXPECT_EQ(a.s.MMEMLUGAR, "MADRID");
}

// Stations A and B start with invoice counter 41. B numbers invoices to 44 and
// edits the letterhead; A changes the forms' language and exits. The file keeps
// B's counter with its date and B's letterhead, and A's language.
TEST_F(SettingsTest, TwoStationsSaveOnlyWhatEachChanged) {
  write_settings(sample_settings());
  Station& a = station();
  Station& b = station();
  restore_settings(a.s);
  restore_settings(b.s);

  b.s.MMEMNUMERO = 44;
  b.s.MMEMFECHA = xb::Date::from_ymd(2016, 4, 15);
  b.s.MMEMLINEA1 = "ASESORIA GARCIA Y LOPEZ";
  save_settings(b.s);

  a.s.MMEMLENGU = "C";
  a.s.MMEMABANDO = "-";
  save_settings(a.s);

  xb::MemVars saved = read_settings();
  EXPECT_EQ(*saved.number("MMEMNUMERO"), xb::Decimal(44));
  EXPECT_EQ(*saved.date("MMEMFECHA"), xb::Date::from_ymd(2016, 4, 15));
  EXPECT_EQ(*saved.text("MMEMLINEA1"), "ASESORIA GARCIA Y LOPEZ");
  EXPECT_EQ(*saved.text("MMEMLENGU"), "C");
  EXPECT_EQ(*saved.text("MMEMABANDO"), "-");
  EXPECT_EQ(a.s.MMEMNUMERO, xb::Decimal(44));  // A continues from the higher counter

  // B saves again without touching the language: A's choice stays.
  b.s.MMEMABANDO = "-";
  save_settings(b.s);
  saved = read_settings();
  EXPECT_EQ(*saved.text("MMEMLENGU"), "C");
  EXPECT_EQ(*saved.text("MMEMLINEA1"), "ASESORIA GARCIA Y LOPEZ");

  // A numbers past B: A's counter and date win.
  a.s.MMEMNUMERO = 45;
  a.s.MMEMFECHA = xb::Date::from_ymd(2016, 5, 2);
  save_settings(a.s);
  saved = read_settings();
  EXPECT_EQ(*saved.number("MMEMNUMERO"), xb::Decimal(45));
  EXPECT_EQ(*saved.date("MMEMFECHA"), xb::Date::from_ymd(2016, 5, 2));
}

// The save waits for the lock of RENMEMOR.MEM, and a lock granted on a file that
// another station has meanwhile replaced is not enough: the save locks the file
// now under the name.
TEST_F(SettingsTest, TheSaveWaitsForTheLockOfTheFileNowUnderTheName) {
  write_settings(sample_settings());
  Station& a = station();
  restore_settings(a.s);
  a.s.MMEMLINEA6 = "TEL. 910000000";

  auto lock_whole = [](int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
  };
  // Another station holds the lock of the current file.
  int old_fd = ::open(path("RENMEMOR.MEM").c_str(), O_RDWR);
  ASSERT_TRUE(lock_whole(old_fd, F_WRLCK));

  int new_fd = -1;
  int timed_waits = 0;
  int waits_seen_when_new_released = 0;
  a.backend.set_trace([&](const con::Screen*, int, bool timed, int) {
    if (!timed) return;
    ++timed_waits;
    if (timed_waits == 2) {
      // It saves: a new file renamed over the old one, locked by a third station
      // before the first lets go of the old one.
      xb::MemVars other = sample_settings();
      other.set("MMEMLINEA5", "NUEVA");
      write_settings(other, "RENMEMOR.NEW");
      new_fd = ::open(path("RENMEMOR.NEW").c_str(), O_RDWR);
      ASSERT_TRUE(lock_whole(new_fd, F_WRLCK));
      ASSERT_EQ(std::rename(path("RENMEMOR.NEW").c_str(), path("RENMEMOR.MEM").c_str()), 0);
      lock_whole(old_fd, F_UNLCK);
    }
    if (timed_waits == 5) {
      lock_whole(new_fd, F_UNLCK);
      waits_seen_when_new_released = timed_waits;
    }
  });
  save_settings(a.s);
  ::close(old_fd);
  ::close(new_fd);

  EXPECT_EQ(waits_seen_when_new_released, 5);
  EXPECT_EQ(timed_waits, 5);  // it waited for the third station too
  const xb::MemVars saved = read_settings();
  EXPECT_EQ(*saved.text("MMEMLINEA5"), "NUEVA");  // read again under the lock
  EXPECT_EQ(*saved.text("MMEMLINEA6"), "TEL. 910000000");
}

// A folder that refuses new files and renames (a share mounted read-only for
// this user, a folder without write permission) while the settings file itself
// can be written: the save rewrites the file in place, under its lock. Only when
// that fails too is the save refused, the file as it was. Permissions do not bind
// root, so the refusals come from the file operations table.
TEST_F(SettingsTest, AFolderThatRefusesTheTemporaryFileOrTheRenameGetsTheFileRewrittenInPlace) {
  const Fault no_new_files{.op = FileOp::open_for_write, .nth = 2, .error = EACCES, .from_nth = true};  // 1: the lock's
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    bool saved;
    int error;  // of the refusal
  };
  const std::vector<Case> cases = {
      {"the temporary file refused", {no_new_files}, true, 0},
      {"the rename refused", {{FileOp::rename, 1, EACCES}}, true, 0},
      {"the rename not permitted", {{FileOp::rename, 1, EPERM}}, true, 0},
      {"the rename on a read-only file system", {{FileOp::rename, 1, EROFS}}, true, 0},
      {"the rewrite in place fails too",
       {no_new_files, {.op = FileOp::write, .nth = 1, .error = EIO, .path_suffix = "RENMEMOR.MEM"}}, false, EIO},
      {"a full disk is no refusal of the folder", {{FileOp::write, 1, ENOSPC}}, false, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_settings(sample_settings());
    const std::string before = read("RENMEMOR.MEM");
    Station& a = station();
    restore_settings(a.s);
    a.s.MMEMLINEA1 = "AG";  // shorter than before: the file must be cut
    {
      FaultInjector faults(c.faults);
      if (c.saved) {
        save_settings(a.s);
      } else {
        try {
          save_settings(a.s);
          ADD_FAILURE() << "saved";
        } catch (const SettingsError& e) {
          EXPECT_EQ(std::string(e.what()), "\xAD NO SE PUEDE GRABAR EL FICHERO RENMEMOR.MEM !");
          EXPECT_NE(e.detail().find(std::strerror(c.error)), std::string::npos) << e.detail();
        }
      }
      EXPECT_GE(faults.failures(), 1);
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"RENMEMOR.MEM"});  // no temporary file left
    if (c.saved) {
      EXPECT_EQ(*read_settings().text("MMEMLINEA1"), "AG");
      EXPECT_EQ(read("RENMEMOR.MEM"), xb::encode_mem(read_settings()));  // nothing of the old tail
    } else {
      EXPECT_EQ(read("RENMEMOR.MEM"), before);
    }
  }
}

// The same with the folder's real permissions, where they bind.
TEST_F(SettingsTest, AReadOnlyFolderGetsTheFileRewrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root (the test above covers it)";
  write_settings(sample_settings());
  Station& a = station();
  restore_settings(a.s);
  a.s.MMEMLINEA1 = "AG";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_NO_THROW(save_settings(a.s));
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(*read_settings().text("MMEMLINEA1"), "AG");
  EXPECT_EQ(listing(), std::vector<std::string>{"RENMEMOR.MEM"});
}

}  // namespace
}  // namespace app::test
