// File maintenance, options 2 and 5: last year's families and items loaded from
// "\<folder>\LISTA14.DBF" and "RENTA14.DBF" on the drive root, and the import of
// the activity text files into their tables. Driven through ENTRAMAN as the menu
// calls it, with the keys typed on the scripted console.
#include "app/maint/year_transfer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "../shell/whole_program_test_support.hpp"
#include "flush_order.hpp"
#include "app/income/activity_import.hpp"
#include "app/maint/maintenance.hpp"
#include "app/program/program.hpp"
#include "app/register/family_select.hpp"
#include "support/fault_injection.hpp"
#include "support/paused_child.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using xb::Decimal;

const std::vector<std::string> kOfficeFiles{"LISTA15.DBF", "RENTA15.DBF", "LISTA15.NDX", "RENTA15.NDX",
                                            "IMPRE15.NDX", "PATRI15.NDX", "RENMEMOR.MEM"};

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir, const std::vector<std::string>& names = {}) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (names.empty() || std::find(names.begin(), names.end(), name) != names.end())
      files[name] = test_support::read_bytes(e.path().string());
  }
  return files;
}

// One item of last year's table: field name and text, or field name and amount.
struct OldItem {
  long family;
  std::string apartado, clave, texto;
  std::map<std::string, long> amounts;
  bool deleted = false;
};

// Options run through ENTRAMAN with keys typed, and the messages they showed.
class MaintFixture : public RegisterFixture {
 protected:
  // Option MOPCION `option` run with `keys` typed; every key is used.
  void run_option(Station& st, const std::string& option, std::string_view keys) {
    st.s.MOPCION = option;
    run(st, keys, [&st] { maint::ENTRAMAN(st.s); });
    EXPECT_TRUE(st.backend.finished());
  }

  // Whether the prompt line showed `utf8` at some key wait.
  bool shown(std::string_view utf8) const {
    for (const Shot& shot : shots)
      if (shot.prompt().find(utf8) != std::string::npos) return true;
    return false;
  }
};

class YearTransferTest : public MaintFixture {
 protected:
  void SetUp() override {
    RegisterFixture::SetUp();
    fs::create_directory(path("RENTA14"));
  }
  void TearDown() override { maint::set_transfer_probe(nullptr); }

  // Last year's office: families 3 (with a declarant record) and 7, family 12
  // deleted; its items as given, in a table of last year's own layout (no
  // RESERVA fields, an extra VIEJO field). This year's tables then hold family
  // 9 only.
  Station& last_year(const std::vector<OldItem>& items) {
    Station& st = started();
    add(st, {3,
             0,
             "GARCIA LOPEZ, ANA",
             {{"ELEDECLAR", "2"}, {"CARACTER", "R "}, {"RENIMPRES", "+ "}, {"TIPDECLAR", "O"}, {"OBLDEC", "+"}},
             {{"CUOTA", 1234}, {"DIAS", 200}}});
    add(st, {3, 1, "GARCIA LOPEZ, ANA", {{"DECLADNI", "  1234567L"}}});
    add(st, {7, 0, "PEREZ RUIZ, LUIS", {{"PATIMPRES", "+ "}, {"REVISADO", "+"}}, {{"BASEPAT", 50}}});
    deleted_record(st, add(st, {12, 0, "BORRADA, FAMILIA"}));
    st.s.areas.commit_all();
    fs::copy_file(path("LISTA15.DBF"), path("RENTA14/LISTA14.DBF"));
    write_items("RENTA14/RENTA14.DBF", items);
    add(st, {9, 0, "ESTE ANO, FAMILIA"});
    st.s.areas.commit_all();
    return st;
  }

  // Record `recno` of LISTA15 deleted through `st`, under its lock.
  static void deleted_record(Station& st, long recno) {
    st.s.areas.select(kAreaLista);
    st.s.areas.current().go_to(static_cast<std::uint32_t>(recno));
    EXPECT_TRUE(RECLOCK(st.s));
    st.s.areas.current().delete_record();
    UNLOCK_ALL(st.s);
  }

  void write_items(const std::string& name, const std::vector<OldItem>& items,
                   std::vector<xb::FieldDesc> fields = {}) const {
    if (fields.empty()) {
      fields = {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}, {"APARTADO", 'C', 2, 0}, {"ELEMENTO", 'N', 3, 0},
                {"CLAVE", 'C', 2, 0},    {"TEXTO", 'C', 70, 0},   {"VALOR", 'N', 13, 2},   {"VALORANT", 'N', 13, 2}};
      for (int n = 1; n <= 45; ++n) fields.push_back({"VALOR" + std::to_string(n), 'N', 13, 2});
      fields.push_back({"VIEJO", 'C', 5, 0});
    }
    xb::Table t = xb::Table::create(path(name), fields);
    for (const OldItem& i : items) {
      t.append_blank();
      t.set_number("RENTANUM", i.family);
      t.set_text("APARTADO", i.apartado);
      t.set_text("CLAVE", i.clave);
      if (t.field_number("TEXTO") != 0) t.set_text("TEXTO", i.texto);
      if (t.field_number("VIEJO") != 0) t.set_text("VIEJO", "XXXXX");
      for (const auto& [field, amount] : i.amounts) t.set_number(field, amount);
      if (i.deleted) t.delete_record();
    }
    t.close();
  }

  // Every record of a table (deleted ones included) as field texts.
  std::vector<std::map<std::string, std::string>> records(const std::string& name,
                                                          const std::vector<std::string>& fields) const {
    xb::Table t = xb::Table::open(path(name), xb::OpenMode::shared);
    std::vector<std::map<std::string, std::string>> out;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      std::map<std::string, std::string> rec;
      for (const std::string& f : fields) rec[f] = xb::alltrim(t.text(f));
      if (t.deleted()) rec["*"] = "deleted";
      out.push_back(rec);
    }
    return out;
  }
};

const std::vector<OldItem> kItems{
    // a wealth item of class A with a value: carried over, its section blanked
    {3, "C1", "A ", "CUENTA", {{"VALOR", 1000}, {"VALOR1", 5}, {"VALOR2", 7}}},
    // the same without a value: left behind
    {3, "C1", "A ", "SIN VALOR", {}},
    // real estate: section and cadastral data kept
    {3,
     "B ",
     "  ",
     "PISO",
     {{"VALOR1", 1},
      {"VALOR2", 2},
      {"VALOR3", 3},
      {"VALOR4", 4},
      {"VALOR5", 5},
      {"VALOR6", 6},
      {"VALOR7", 7},
      {"VALOR8", 8},
      {"VALOR20", 20},
      {"VALOR21", 21},
      {"VALOR23", 23},
      {"VALOR31", 31}}},
    // the bank account, its text unchanged
    {7, "  ", "BA", "ES12 3456 7890", {}},
    // an invoice line, an income item, a deleted wealth item: left behind
    {7, "  ", "FA", "FACTURA", {{"VALOR", 50}}},
    {7, "A ", "  ", "NOMINA", {{"VALOR1", 900}}},
    {7, "  ", "C ", "BORRADA", {{"VALOR", 99}}, true},
};

TEST_F(YearTransferTest, CarriesFamiliesAndWealthOver) {
  Station& st = last_year(kItems);
  const auto old_folder = snapshot(path("RENTA14"));
  run_option(st, "2", "{Enter}+");
  EXPECT_EQ(trimmed(st.at(23, 4, 40)), "PROCESANDO . . .  PARTIDAS 3");  // the progress line

  const auto families =
      records("LISTA15.DBF", {"RENTANUM", "DECLANUM", "ELEDECLAR", "CARACTER", "RENIMPRES", "PATIMPRES", "REVISADO",
                              "TIPDECLAR", "OBLDEC", "CUOTA", "BASEPAT", "PERIODO", "DIAS", "DECLADNI"});
  ASSERT_EQ(families.size(), 3u);
  const std::vector<std::string> numbers{"3", "3", "7"};
  for (std::size_t i = 0; i < families.size(); ++i) {
    const auto& f = families[i];
    EXPECT_EQ(f.at("RENTANUM"), numbers[i]);
    EXPECT_EQ(f.count("*"), 0u);
    EXPECT_EQ(f.at("ELEDECLAR"), "0");
    EXPECT_EQ(f.at("CARACTER"), "");
    EXPECT_EQ(f.at("RENIMPRES"), "");
    EXPECT_EQ(f.at("PATIMPRES"), "0");
    EXPECT_EQ(f.at("REVISADO"), "");
    EXPECT_EQ(f.at("TIPDECLAR"), "");
    EXPECT_EQ(f.at("OBLDEC"), "");
    EXPECT_EQ(f.at("CUOTA"), "0.00");
    EXPECT_EQ(f.at("BASEPAT"), "0.00");
    EXPECT_EQ(f.at("PERIODO"), "20151231");
    EXPECT_EQ(f.at("DIAS"), "365");
  }
  EXPECT_EQ(families[1].at("DECLADNI"), "1234567L");

  std::vector<std::string> fields{"RENTANUM", "APARTADO", "CLAVE", "TEXTO", "VALOR", "VALORANT"};
  for (int n = 1; n <= 31; ++n) fields.push_back("VALOR" + std::to_string(n));
  const auto items = records("RENTA15.DBF", fields);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].at("TEXTO"), "CUENTA");
  EXPECT_EQ(items[0].at("APARTADO"), "");
  EXPECT_EQ(items[0].at("VALOR"), "0.00");
  EXPECT_EQ(items[0].at("VALORANT"), "1000.00");
  EXPECT_EQ(items[0].at("VALOR1"), "0.00");
  EXPECT_EQ(items[0].at("VALOR2"), "0.00");
  EXPECT_EQ(items[1].at("TEXTO"), "PISO");
  EXPECT_EQ(items[1].at("APARTADO"), "B");
  // Amounts 2 to 7 (ownership among them), 20, 21 and from 31 on survive.
  for (int n = 1; n <= 31; ++n) {
    const bool kept = (n >= 2 && n <= 7) || n == 20 || n == 21 || n == 31;
    EXPECT_EQ(items[1].at("VALOR" + std::to_string(n)), kept ? std::to_string(n) + ".00" : "0.00") << "VALOR" << n;
  }
  EXPECT_EQ(items[2].at("CLAVE"), "BA");
  EXPECT_EQ(items[2].at("TEXTO"), "ES12 3456 7890");

  // The indexes are the new tables', the family counter follows family 7, and
  // last year's folder was only read.
  st.s.areas.select(kAreaLista);
  EXPECT_TRUE(st.s.areas.current().seek(Decimal(7)));
  EXPECT_FALSE(st.s.areas.current().seek(Decimal(9)));
  EXPECT_EQ(family_counter(st.s), 7);
  // The item indexes were written with the new table (none had to be built at
  // its opening) and find its items in every order.
  xb::WorkArea& new_items = st.s.areas.area(kAreaRenta);
  EXPECT_TRUE(new_items.rebuilt().empty());
  const std::vector<std::pair<int, std::string>> keys{{1, "  30  "}, {2, "  3B "}, {3, "  70BA"}};
  for (const auto& key : keys) {
    new_items.set_order(key.first);
    EXPECT_TRUE(new_items.seek(key.second)) << key.first;
    EXPECT_EQ(new_items.recno(), key.first == 3 ? 3u : key.first == 2 ? 2u : 1u) << key.first;
  }
  new_items.set_order(1);
  EXPECT_EQ(snapshot(path("RENTA14")), old_folder);
  for (const char* work : {"LISTA15.TRA", "RENTA15.TRA", "RENTA15.NTM", "IMPRE15.NTM", "PATRI15.NTM"})
    EXPECT_FALSE(exists(work));
}

// Last year's items in this year's own layout are copied as they are, but an
// amount not in its written form is written again as an append writes it, and
// one that is no number counts as 0.
TEST_F(YearTransferTest, AmountsNotInTheirWrittenFormAreWrittenAgain) {
  struct Raw {
    std::string valor, valor31;
    bool carried;
    std::string valorant, valor31_now;
  };
  const std::vector<Raw> cases{
      {"1000.5", "31.5", true, "1000.50", "31.50"},                    // left-aligned, one decimal
      {"0000000012.50", "        -0.50", true, "12.50", "-0.50"},      // leading zeros; a written negative
      {"        -0.00", "", false, "", ""},                            // a negative zero is 0
      {"  abc", "", false, "", ""},                                    // no number: 0
      {"      7654.32", "    123456.78", true, "7654.32", "123456.78"},  // already written
  };
  std::vector<OldItem> items;
  for (std::size_t i = 0; i < cases.size(); ++i) items.push_back({3, "C1", "A ", "ITEM " + std::to_string(i), {}});
  Station& st = last_year(items);
  const std::vector<xb::FieldDesc> fields = st.s.areas.area(kAreaRenta).table().fields();
  {
    // The raw texts put straight into the records' bytes.
    write_items("RENTA14/RENTA14.DBF", items, fields);
    xb::Table old = xb::Table::open(path("RENTA14/RENTA14.DBF"), xb::OpenMode::exclusive);
    for (std::uint32_t r = 1; r <= cases.size(); ++r) {
      old.go_to(r);
      std::string bytes(old.record_bytes());
      const auto put = [&](const char* field, const std::string& text) {
        std::size_t at = 1;
        for (int n = 1; n < old.field_number(field); ++n) at += static_cast<std::size_t>(old.field(n).width);
        bytes.replace(at, 13, (text + std::string(13, ' ')).substr(0, 13));
      };
      put("VALOR", cases[r - 1].valor);
      put("VALOR31", cases[r - 1].valor31);
      old.put_record(bytes);
      old.flush();
    }
  }
  run_option(st, "2", "{Enter}+");
  const auto now = records("RENTA15.DBF", {"TEXTO", "VALOR", "VALORANT", "VALOR31"});
  std::size_t at = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].valor);
    if (!cases[i].carried) continue;
    ASSERT_LT(at, now.size());
    EXPECT_EQ(now[at].at("TEXTO"), "ITEM " + std::to_string(i));
    EXPECT_EQ(now[at].at("VALOR"), "0.00");
    EXPECT_EQ(now[at].at("VALORANT"), cases[i].valorant);
    EXPECT_EQ(now[at].at("VALOR31"), cases[i].valor31_now);
    ++at;
  }
  EXPECT_EQ(at, now.size());
}

// The new tables and the item table's index files are each on disk before
// their renames into place, and the folder after the renames.
TEST_F(YearTransferTest, EachNewFileIsOnDiskBeforeItsRenameAndTheFolderAfterTheRenames) {
  Station& st = last_year(kItems);
  std::vector<test_support::FaultInjector::Call> calls;
  {
    test_support::FaultInjector count({test_support::FileOp::fsync, 0});
    run_option(st, "2", "{Enter}+");
    calls = count.log();
  }
  expect_flushed_before_renamed(calls,
                                {{"LISTA15.TRA", "LISTA15.DBF"},
                                 {"RENTA15.TRA", "RENTA15.DBF"},
                                 {"RENTA15.NTM", "RENTA15.NDX"},
                                 {"IMPRE15.NTM", "IMPRE15.NDX"},
                                 {"PATRI15.NTM", "PATRI15.NDX"}},
                                dir.path());
}

TEST_F(YearTransferTest, FolderIsSavedAndProposedAgainAsLastYearsAtStart) {
  Station& st = last_year(kItems);
  fs::rename(path("RENTA14"), path("OTRO"));
  run_option(st, "2", "{Ctrl+Y}otro{Enter}+");
  EXPECT_EQ(records("LISTA15.DBF", {"RENTANUM"}).size(), 3u);
  EXPECT_EQ(*read_settings().text("MMEMDIRANT"), "OTRO");

  Station& next = station();
  restore_settings(next.s);
  EXPECT_EQ(next.s.MMEMDIRANT, "RENTA14");
}

// A station killed while the transfer puts its tables in place: the next
// start finishes the transfer once no station holds its mark, and names it in
// the window of repairs, so that the families and the items are never of two
// years; a station killed while the mark was written had renamed nothing, and
// the tables stay this year's.
TEST_F(YearTransferTest, AStartFinishesATransferKilledBetweenItsRenames) {
  struct Case {
    const char* what;
    test_support::Fault kill;
    bool finished;
    bool held_first;  // the mark held at a first start
  };
  const std::vector<Case> cases{
      {"between the tables", {.op = test_support::FileOp::rename, .nth = 2, .crash = true}, true, true},
      {"before the index files", {.op = test_support::FileOp::rename, .nth = 3, .crash = true}, true, false},
      {"writing the mark",
       {.op = test_support::FileOp::link, .nth = 1, .path_suffix = "TRASPASO.PEN", .crash = true},
       false,
       false},
      // Not killed: a refused rename ends the program, which leaves the rest to the next start.
      {"a rename refused after the first", {.op = test_support::FileOp::rename, .nth = 2, .error = EIO}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station& before = last_year(kItems);
    const long counter = family_counter(before.s);
    before.s.areas.close_all();
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      Station& st = started();
      test_support::FaultInjector kill(c.kill);
      run_option(st, "2", "{Enter}+");
    });
    ASSERT_TRUE(c.kill.crash ? end.killed() : end.threw());
    const auto start = [this] {
      Station& next = station();
      run(next, "{Alt+C}", [&next] { return app::run_program(next.s); });
    };
    if (c.held_first) {
      // A station at work on the transfer holds the mark: the start is
      // refused, having touched nothing.
      const auto files = snapshot(dir.path(), {"TRASPASO.PEN", "RENTA15.TRA", "LISTA15.DBF", "RENTA15.DBF"});
      const int held = ::open(path("TRASPASO.PEN").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(held, 0);
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
      start();
      ::close(held);
      EXPECT_EQ(trimmed(shots.back().at(23, 4, 70)), "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR");
      EXPECT_EQ(snapshot(dir.path(), {"TRASPASO.PEN", "RENTA15.TRA", "LISTA15.DBF", "RENTA15.DBF"}), files);
      shots.clear();
    }
    start();
    // The start that finished the transfer says so in the window of repairs.
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(trimmed(shots[0].at(9, 3, 74)) == "LISTA15.DBF   Traspaso del año anterior interrumpido: terminado",
              c.finished);
    std::vector<std::string> families, items;
    for (const auto& r : records("LISTA15.DBF", {"RENTANUM"})) families.push_back(r.at("RENTANUM"));
    for (const auto& r : records("RENTA15.DBF", {"RENTANUM"})) items.push_back(r.at("RENTANUM"));
    const std::vector<std::string> last_years{"3", "3", "7"}, this_years{"3", "3", "7", "12", "9"};
    EXPECT_EQ(families, c.finished ? last_years : this_years);
    EXPECT_EQ(items, c.finished ? last_years : std::vector<std::string>());
    EXPECT_FALSE(exists("TRASPASO.PEN"));
    Station& after = started();
    EXPECT_EQ(family_counter(after.s), c.finished ? 7 : counter);
    after.s.areas.select(kAreaRenta);
    EXPECT_EQ(after.s.areas.current().seek("  3"), c.finished);
    after.s.areas.close_all();
    for (const char* work : {"RENTA15.TRA", "RENTA15.NTM", "IMPRE15.NTM", "PATRI15.NTM"})
      EXPECT_EQ(exists(work), !c.finished && std::string(work) == "RENTA15.TRA") << work;
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    SetUp();
  }
}

// A transfer whose end cannot be completed (the folder's flush before its
// mark's erasure refused) tells the clerk; its mark stays, no station holding
// it once the option is left. A family numbered and deleted meanwhile, and a
// later transfer switched off while it writes its work copies: the next start
// finishes the first transfer again and leaves the family counter where the
// numbering took it (the deleted family's number stays given), and the
// families and items in place are the first transfer's.
TEST_F(YearTransferTest, ATransferNotCompletedIsToldAndItsEndNeverUndoesLaterWork) {
  last_year(kItems).s.areas.close_all();
  // The folder flushes of an uninterrupted transfer, counted on a copy: the
  // last is the one before the mark's erasure.
  const auto transfer_on = [this](const std::string& folder, const std::vector<test_support::Fault>& faults) {
    Station st(folder);
    restore_settings(st.s);
    EXPECT_TRUE(open_tables(st.s).ok);
    test_support::FaultInjector injected(faults);
    // The error told waits for a key.
    run_option(st, "2", faults.front().nth == 0 ? "{Enter}+" : "{Enter}+{Enter}");
    return injected.calls(test_support::FileOp::fsync, fs::path(folder).filename().string());
  };
  int flushes = 0;
  {
    test_support::TempDir copy;
    fs::copy(dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    flushes = transfer_on(copy.path(), {{.op = test_support::FileOp::fsync, .nth = 0}});
  }
  ASSERT_GT(flushes, 0);
  transfer_on(dir.path(), {{.op = test_support::FileOp::fsync,
                            .nth = flushes,
                            .path_suffix = fs::path(dir.path()).filename().string()}});
  EXPECT_TRUE(shown("¡ ERROR EN ")) << "the clerk is told";
  EXPECT_TRUE(exists("TRASPASO.PEN"));
  {
    // Family 8 numbered at a station, then deleted.
    Station& st = started();
    EXPECT_EQ(family_counter(st.s), 7);
    set_family_counter(st.s, 8);
    deleted_record(st, add(st, {8, 0, "NUEVA, FAMILIA"}));
    st.s.areas.close_all();
  }
  const std::vector<std::map<std::string, std::string>> families = records("LISTA15.DBF", {"RENTANUM"});
  const std::vector<std::map<std::string, std::string>> items = records("RENTA15.DBF", {"RENTANUM", "TEXTO"});
  const test_support::ChildEnd end = test_support::run_in_child([&] {
    Station& st = started();
    test_support::FaultInjector kill(
        {.op = test_support::FileOp::write, .nth = 1, .path_suffix = "LISTA15.TRA", .crash = true});
    run_option(st, "2", "{Enter}+");
  });
  ASSERT_TRUE(end.killed());

  Station& next = station();
  run(next, "{Alt+C}", [&next] { return app::run_program(next.s); });
  EXPECT_EQ(records("LISTA15.DBF", {"RENTANUM"}), families);
  EXPECT_EQ(records("RENTA15.DBF", {"RENTANUM", "TEXTO"}), items);
  EXPECT_FALSE(exists("TRASPASO.PEN"));
  Station& after = started();
  EXPECT_EQ(family_counter(after.s), 8);
}

// The folder's files by name, with their bytes: the index files and journals
// apart, which the opening builds from the tables.
std::map<std::string, std::string> tables_and_files(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && ext != ".NDX" && ext != ".JNL")
      out[e.path().filename().string()] = test_support::read_bytes(e.path().string());
  }
  return out;
}

// A transfer a station was switched off in, its mark written and no table yet
// renamed, and then the family template of a new structure placed with its
// marker, as an update of the program does with no station running. Two
// stations start at once: while one holds the transfer's mark and puts its
// tables in place, the other is refused having changed nothing; whatever
// becomes of the first (it goes on, or it is switched off there), the next
// start leaves the folder as one uninterrupted start does, the transferred
// families in the new structure. A station that comes to the mark once the
// first has ended the transfer finds nothing left to do.
TEST_F(YearTransferTest, TwoStartsOnATransferLeftHalfWayAndAStructureUpdateEndAsOne) {
  last_year(kItems).s.areas.close_all();
  const test_support::ChildEnd killed = test_support::run_in_child([&] {
    Station& st = started();
    test_support::FaultInjector kill({.op = test_support::FileOp::rename, .nth = 1, .crash = true});
    run_option(st, "2", "{Enter}+");
  });
  ASSERT_TRUE(killed.killed());
  ASSERT_TRUE(exists("TRASPASO.PEN"));
  fs::copy_file(test_support::shipped_files_dir() / "LISTA15.RES", path("LISTA15.RES"));
  test_support::write_bytes(path("LISTA15.PAI"), "");
  const std::map<std::string, std::string> built = tables_and_files(dir.path());
  const std::string folder = dir.path();
  // The folder one uninterrupted start leaves.
  std::map<std::string, std::string> whole;
  {
    test_support::TempDir copy;
    fs::copy(folder, copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_EQ(start_on(copy.path()), kReachedTheTitle);
    whole = tables_and_files(copy.path());
  }
  const auto put_back = [&] {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& [name, bytes] : built) test_support::write_bytes(path(name), bytes);
  };
  // A, putting the families' work copy in place under the transfer's mark.
  const test_support::Fault renaming{.op = test_support::FileOp::rename, .nth = 1};
  for (const bool a_switched_off : {false, true}) {
    SCOPED_TRACE(a_switched_off ? "A switched off" : "A goes on");
    put_back();
    test_support::PausedChild a(renaming, [&] { return start_on(folder); });
    ASSERT_TRUE(a.paused()) << "A holds the transfer's mark";
    const std::map<std::string, std::string> found = tables_and_files(folder);
    EXPECT_EQ(start_on(folder), kRefusedOtherUser) << "B refused while A ends the transfer";
    EXPECT_EQ(tables_and_files(folder), found) << "B changed nothing";
    if (a_switched_off) {
      a.kill_there();
      EXPECT_TRUE(a.end().killed());
    } else {
      a.go_on();
      EXPECT_EQ(a.end().code, kReachedTheTitle);
    }
    EXPECT_EQ(start_on(folder), kReachedTheTitle) << "the next start";
    EXPECT_EQ(tables_and_files(folder), whole) << "after the next start";
  }
  {
    SCOPED_TRACE("B about to take the mark");
    put_back();
    test_support::PausedChild b({.op = test_support::FileOp::lock, .nth = 1, .path_suffix = "TRASPASO.PEN"},
                                [&] { return start_on(folder); });
    ASSERT_TRUE(b.paused()) << "B has found the mark";
    EXPECT_EQ(start_on(folder), kReachedTheTitle) << "A ends the transfer and upgrades";
    b.go_on();
    EXPECT_EQ(b.end().code, kReachedTheTitle) << "B finds nothing left";
    EXPECT_EQ(tables_and_files(folder), whole);
  }
}

// Nothing of the office changes: its tables, indexes and settings.
class YearTransferRefused : public YearTransferTest {
 protected:
  void expect_unchanged(const std::map<std::string, std::string>& before) {
    EXPECT_EQ(snapshot(dir.path(), kOfficeFiles), before);
    EXPECT_EQ(records("LISTA15.DBF", {"RENTANUM"}).size(), 5u);
    for (const char* work : {"LISTA15.TRA", "RENTA15.TRA", "LISTA14.TMP", "RENTA14.TMP"}) EXPECT_FALSE(exists(work));
  }
};

TEST_F(YearTransferRefused, FailureHalfWayLeavesTablesAndSettings) {
  Station& st = last_year(kItems);
  fs::rename(path("RENTA14"), path("OTRO"));  // a folder that the settings would have to take
  const auto before = snapshot(dir.path(), kOfficeFiles);
  maint::set_transfer_probe([](std::uint32_t written) {
    if (written == 4) throw std::runtime_error("disk gone");  // the first item, after the families
  });
  run_option(st, "2", "{Ctrl+Y}OTRO{Enter}+x");
  EXPECT_TRUE(shown("¡ ERROR AL RECUPERAR LOS DATOS. NO SE HA CAMBIADO NADA !"));
  expect_unchanged(before);
  EXPECT_EQ(st.s.MMEMDIRANT, "RENTA14");
  // The station goes on with the office's tables.
  st.s.areas.select(kAreaLista);
  EXPECT_TRUE(st.s.areas.current().seek(Decimal(9)));
}

TEST_F(YearTransferRefused, AnotherStationHoldingTheItemsStopsIt) {
  Station& st = last_year(kItems);
  const auto before = snapshot(dir.path(), kOfficeFiles);
  xb::Table other = xb::Table::open(path("RENTA15.DBF"), xb::OpenMode::shared);
  run_option(st, "2", "{Enter}+x");
  EXPECT_TRUE(shown("¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR"));
  expect_unchanged(before);
  EXPECT_TRUE(st.s.areas.area(kAreaRenta).is_open());
}

TEST_F(YearTransferRefused, BadFolderNamesAreAskedAgain) {
  Station& st = last_year(kItems);
  const auto before = snapshot(dir.path(), kOfficeFiles);
  run_option(st, "2", "{Ctrl+Y}../X{Enter}{Ctrl+Y}A/B{Enter}{Ctrl+Y}A\\B{Enter}{Ctrl+Y}..{Enter}{Ctrl+Y}{Enter}");
  // Each refused name is asked again, shown as typed, with the message.
  for (const char* name : {"../X", "A/B", "A\\B", ".."}) {
    EXPECT_TRUE(shot_with_prompt("¿ DIRECTORIO ? [" + xb::padr(name, 8) + "]  [        ] Salir  ¡ NOMBRE NO VALIDO !"))
        << name;
  }
  expect_unchanged(before);
}

TEST_F(YearTransferRefused, MissingFilesAreReported) {
  Station& st = last_year(kItems);
  const auto before = snapshot(dir.path(), kOfficeFiles);
  run_option(st, "2", "{Ctrl+Y}NADA{Enter}x");
  EXPECT_TRUE(shown("¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO \\NADA!"));
  expect_unchanged(before);
}

TEST_F(YearTransferRefused, LeavingAtTheConfirmationChangesNothing) {
  Station& st = last_year(kItems);
  const auto before = snapshot(dir.path(), kOfficeFiles);
  run_option(st, "2", "{Enter}-");
  expect_unchanged(before);
}

// Last year's tables that do not fit: a message, and nothing changes.
TEST_F(YearTransferRefused, UnfitLastYearTablesAreRefused) {
  struct Case {
    std::string file;
    std::vector<xb::FieldDesc> fields;  // empty: the header is damaged
    std::string message;
  };
  const std::vector<Case> cases{
      {"LISTA14.DBF", {}, "¡ FICHERO LISTA14.DBF DAÑADO !"},
      {"RENTA14.DBF",
       {{"RENTANUM", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"VALOR", 'N', 13, 2}},
       "¡ FICHERO RENTA14.DBF NO VALIDO: SIN CAMPO CLAVE !"},
      {"RENTA14.DBF",
       {{"RENTANUM", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"CLAVE", 'C', 2, 0}, {"VALOR", 'N', 10, 2}},
       "¡ FICHERO RENTA14.DBF NO VALIDO: CAMPO VALOR DISTINTO !"},
      {"LISTA14.DBF", {{"RENTANUM", 'C', 3, 0}}, "¡ FICHERO LISTA14.DBF NO VALIDO: CAMPO RENTANUM DISTINTO !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Station& st = last_year(kItems);
    const std::string target = "RENTA14/" + c.file;
    if (c.fields.empty()) {
      std::string bytes = read(target);
      bytes[8] = '\x05';  // a header length shorter than the field list
      bytes[9] = '\0';
      write(target, bytes);
    } else {
      fs::remove(path(target));
      write_items(target, {}, c.fields);
    }
    const auto old_folder = snapshot(path("RENTA14"));
    const auto before = snapshot(dir.path(), kOfficeFiles);
    run_option(st, "2", "{Enter}x");
    EXPECT_TRUE(shown(c.message));
    EXPECT_EQ(snapshot(dir.path(), kOfficeFiles), before);
    EXPECT_EQ(snapshot(path("RENTA14")), old_folder);
    EXPECT_FALSE(exists("LISTA14.TMP"));
    EXPECT_FALSE(exists("RENTA14.TMP"));
    // The next case starts from a fresh office.
    st.s.areas.close_all();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    SetUp();
  }
}

// ---- Option 5.5 --------------------------------------------------------------------------

class ImportTest : public MaintFixture {
 protected:
  // An import table holding one record of an earlier import.
  void make_import_table(const std::string& name) const {
    xb::Table t = xb::Table::create(path(name + ".DBF"), income::import_table_fields());
    t.append_blank();
    t.set_text("NUMERO", "   1");
    t.set_text("TEXTO", "ANTERIOR");
    t.close();
  }
  std::vector<std::string> numbers_and_texts(const std::string& name) const {
    xb::Table t = xb::Table::open(path(name + ".DBF"), xb::OpenMode::shared);
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      out.push_back(t.text("NUMERO") + "|" + trimmed(t.text("TEXTO")));
    }
    return out;
  }
};

// A text line of the other programs: the fields at their widths.
std::string line(std::string_view numero, std::string_view texto, std::string_view v1, std::string_view v2,
                 std::string_view v3) {
  return xb::padr(numero, 4) + xb::padr(texto, 60) + xb::padr(v1, 130) + xb::padr(v2, 130) + xb::padr(v3, 143);
}

TEST_F(ImportTest, EachPairIsLoadedAndAHeldTableSkipped) {
  Station& st = started();
  for (const char* name : {"EMPDN15", "EMPEM15", "AGREM15"}) make_import_table(name);
  // EMPDS15 has its text file but no table: left alone.
  const std::string text = line("  12", "ACTIVIDAD UNO", "         100.5", "", "          7.00") + "\r\n" +
                           line("  13", "ACTIVIDAD DOS", "", "", "") + "EXCESO\n" + "  14CORTA\r\n\x1A" + "BASURA";
  for (const char* name : {"EMPDN15", "EMPDS15", "EMPEM15", "AGREM15"}) write(std::string(name) + ".TXT", text);
  xb::Table other = xb::Table::open(path("EMPDN15.DBF"), xb::OpenMode::shared);

  run_option(st, "5", "+x");
  EXPECT_TRUE(shown("¡ FICHERO EMPDN15.DBF EN USO !"));
  other.close();

  const std::vector<std::string> expected{"  12|ACTIVIDAD UNO", "  13|ACTIVIDAD DOS", "  14|CORTA"};
  EXPECT_EQ(numbers_and_texts("EMPDN15"), std::vector<std::string>{"   1|ANTERIOR"});
  EXPECT_FALSE(exists("EMPDS15.DBF"));
  for (const char* name : {"EMPEM15", "AGREM15"}) EXPECT_EQ(numbers_and_texts(name), expected) << name;
  xb::Table t = xb::Table::open(path("AGREM15.DBF"), xb::OpenMode::shared);
  t.go_to(1);
  EXPECT_EQ(xb::alltrim(t.text("VALOR1")), "100.5");
  EXPECT_EQ(t.text("VALOR3").substr(0, 14), "          7.00");
  t.go_to(2);
  EXPECT_EQ(trimmed(t.text("VALOR3")), "");  // the long line's excess is cut off
  for (const char* work : {"EMPDN15.TMP", "EMPEM15.TMP", "AGREM15.TMP"}) EXPECT_FALSE(exists(work));
}

}  // namespace
}  // namespace app::test
