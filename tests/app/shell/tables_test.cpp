// Installing and upgrading the family and item tables from the templates, and
// opening the program's tables in their work areas, in a fresh folder each.
#include "app/shell/tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/session.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "support/fault_injection.hpp"
#include "support/temp_dir.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/format.hpp"
#include "xbase/workarea/work_areas.hpp"

using app::Installation;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;
using xb::FieldDesc;
using xb::OpenMode;

namespace {

// The code page 850 bytes of a text written here in UTF-8.
std::string cp850(std::string_view utf8) { return xb::cp850::from_utf8(utf8).text; }

// ---- Tables of the test folder ---------------------------------------------------

// A family table: the key fields, `own` (a field only this structure has), and
// fillers F0006... up to `total` fields (256 or more: this year's; fewer: last year's).
std::vector<FieldDesc> family_fields(int total, const std::string& own, int name_width = 35) {
  // The four key fields come first, then `own` if given, then fillers named after their 1-based
  // position. For example, total 260 with own "NUEVO" gives 5 named fields and fillers F0006 to
  // F0260, 260 in all. A total below the named count adds no filler.
  std::vector<FieldDesc> f = {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}, {"DECLANOM", 'C', name_width, 0},
                              {"CARACTER", 'C', 2, 0}};
  // Without an own field the fillers start at F0005, so the total still comes out at `total`.
  if (!own.empty()) f.push_back({own, 'C', 5, 0});
  for (int n = static_cast<int>(f.size()) + 1; n <= total; ++n) {
    const std::string digits = std::to_string(n);
    // The number is zero-padded to four digits: n = 6 gives "F0006", n = 260 gives "F0260".
    f.push_back({"F" + std::string(4 - digits.size(), '0') + digits, 'C', 1, 0});
  }
  return f;
}

// VALOR, numeric with 2 decimals, is never set by make_items, so every item row leaves it blank.
std::vector<FieldDesc> item_fields() {
  return {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}, {"APARTADO", 'C', 2, 0},
          {"CLAVE", 'C', 2, 0},    {"TEXTO", 'C', 30, 0},   {"VALOR", 'N', 12, 2}};
}

// A row of the family table: number goes to RENTANUM, person to DECLANUM, name to DECLANOM.
struct Family {
  int number;
  int person;
  std::string name;
  std::string own;  // value of the structure's own field
  bool deleted = false;
};

// A row of the item table: family to RENTANUM, person to DECLANUM, section to APARTADO,
// wealth_class to CLAVE, text to TEXTO.
struct Item {
  int family;
  int person;
  std::string section;
  std::string wealth_class;
  std::string text;
};

// Creates the table at `path` with `fields` and appends one record per row. CARACTER is always two
// blanks, and the own field is written only when `own_field` names it. A failed append ends the
// helper through ASSERT_TRUE before the close.
void make_families(const std::string& path, const std::vector<FieldDesc>& fields, const std::vector<Family>& rows,
                   const std::string& own_field = "") {
  xb::Table t = xb::Table::create(path, fields);
  for (const Family& r : rows) {
    ASSERT_TRUE(t.append_blank());
    t.set_number("RENTANUM", r.number);
    t.set_number("DECLANUM", r.person);
    t.set_text("DECLANOM", r.name);
    t.set_text("CARACTER", "  ");
    if (!own_field.empty()) t.set_text(own_field, r.own);
    // The record stays in the file, only marked deleted, which is what the upgrade counts as
    // skipped.
    if (r.deleted) t.delete_record();
  }
  t.close();
}

// Creates the item table with item_fields and appends one record per row, in the given order, so
// record numbers follow the vector.
void make_items(const std::string& path, const std::vector<Item>& rows) {
  xb::Table t = xb::Table::create(path, item_fields());
  for (const Item& r : rows) {
    ASSERT_TRUE(t.append_blank());
    t.set_number("RENTANUM", r.family);
    t.set_number("DECLANUM", r.person);
    t.set_text("APARTADO", r.section);
    t.set_text("CLAVE", r.wealth_class);
    t.set_text("TEXTO", r.text);
  }
  t.close();
}

// The files shipped with the program: both templates (empty, this year's
// structure), the screen-text table and the rate table.
void ship(const TempDir& dir) {
  // The family template has 260 fields, the own field NUEVO and a DECLANOM 40 wide rather than 35.
  // The upgrade test relies on that width: a 12-character name comes back padded with 28 blanks.
  make_families(dir / "LISTA15.RES", family_fields(260, "NUEVO", 40), {});
  // An empty item template of the same structure that make_items always writes.
  make_items(dir / "RENTA15.RES", {});
  xb::Table texts = xb::Table::create(dir / "RENTEXTO.DBF", {{"CLAVE", 'C', 2, 0}, {"TEXTO", 'C', 78, 0}});
  // Keys are appended in the order "1 ", "A ", "0 ", so "A " is record 2, which the first test's
  // seek checks.
  for (const char* key : {"1 ", "A ", "0 "}) {
    ASSERT_TRUE(texts.append_blank());
    texts.set_text("CLAVE", key);
    texts.set_text("TEXTO", std::string("page ") + key);
  }
  texts.close();
  // The rate table is shipped empty, with no records appended before it is closed.
  xb::Table::create(dir / "RENTABLA.DBF", {{"CODIGO", 'C', 4, 0}, {"TIPO", 'N', 6, 2}}).close();
}

bool exists(const TempDir& dir, const std::string& name) { return std::filesystem::exists(dir / name); }

// Sorted file names of the folder, so two listings compare equal whatever order the directory
// iterator yields.
std::vector<std::string> listing(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Reduces the paths reported as rebuilt to their file names and sorts them, so expectations hold
// regardless of folder and build order.
std::vector<std::string> base_names(std::vector<std::string> paths) {
  for (std::string& p : paths) p = std::filesystem::path(p).filename();
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Runs the installation with a recording message callback.
struct Installed {
  app::InstallResult result;
  std::vector<std::string> shown;
};
// The callback captures `run` by reference, so each message shown is appended to run.shown in the
// order it is passed.
Installed install(const TempDir& dir, xb::WorkAreas& areas) {
  Installed run;
  run.result = app::install_tables(dir.path(), areas, [&](std::string_view m) { run.shown.emplace_back(m); });
  return run;
}

// Converted to code page 850 because the result messages and the callback texts are compared as
// bytes in that code page.
std::string other_user() { return cp850("¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR "); }

// Builds a seek value the same way as the item index key texts
// "str(RENTANUM,3)+str(DECLANUM,1)+…", so it matches orders 1 and 3.
std::string family_key(int family, int person, const std::string& tail) {
  return xb::str(family, 3) + xb::str(person, 1) + tail;
}

// ---- First installation and opening ---------------------------------------------

TEST(Tables, FirstInstallationInstallsTheTemplatesAndOpensEveryTableWithItsIndexes) {
  TempDir dir;
  ship(dir);
  xb::WorkAreas areas;
  Installed run = install(dir, areas);
  // With only the templates present, installation shows no message, consumes both templates and
  // leaves a family table with the template's field count, at least 256.
  EXPECT_EQ(run.result.outcome, Installation::first_installation);
  EXPECT_TRUE(run.shown.empty());
  EXPECT_FALSE(exists(dir, "LISTA15.RES"));
  EXPECT_FALSE(exists(dir, "RENTA15.RES"));
  EXPECT_GE(xb::Table::open(dir / "LISTA15.DBF", OpenMode::shared).field_count(), 256);

  // No index file exists yet, so opening builds all five and reports each in `rebuilt`.
  app::OpenResult open = app::open_tables(dir.path(), areas);
  ASSERT_TRUE(open.ok) << open.detail;
  EXPECT_EQ(base_names(open.rebuilt),
            (std::vector<std::string>{"IMPRE15.NDX", "LISTA15.NDX", "PATRI15.NDX", "RENTA15.NDX", "RENTEXTO.NDX"}));
  // After opening, area 5 (the families) is selected, deleted records are hidden and area 1 stays
  // unused.
  EXPECT_EQ(areas.selected(), 5);
  EXPECT_TRUE(areas.deleted_hidden());
  EXPECT_FALSE(areas.area(1).is_open());

  // Expected area number, alias and index key texts for each opened area, in order number order.
  struct Want {
    int area;
    const char* alias;
    std::vector<std::string> keys;
  };
  const std::vector<Want> wants = {
      {2, "TEXTO", {"CLAVE"}},
      {3, "RENTA15",
       {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)",
        "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE"}},
      {4, "RENTABLA", {}},
      {5, "LISTA15", {"RENTANUM"}},
  };
  for (const Want& w : wants) {
    xb::WorkArea& a = areas.area(w.area);
    ASSERT_TRUE(a.is_open()) << w.area;
    EXPECT_EQ(a.alias(), w.alias);
    ASSERT_EQ(a.order_count(), static_cast<int>(w.keys.size())) << w.alias;
    // An area with indexes is left on order 1; the rate table, with none, has order 0.
    EXPECT_EQ(a.order(), w.keys.empty() ? 0 : 1) << w.alias;
    // Order numbers are 1-based, hence i + 1.
    for (std::size_t i = 0; i < w.keys.size(); ++i) EXPECT_EQ(a.order_key(static_cast<int>(i) + 1).text(), w.keys[i]);
  }
  // The key text is stored at bytes 22.. of each index file, as written, zero-terminated.
  for (const app::IndexFileSpec& f : app::kIndexFiles) {
    const std::string bytes = read_bytes(dir / std::string(f.file));
    // The file must reach past the key and its terminator. For example, key "CLAVE" (5 characters)
    // needs more than 27 bytes, and bytes 22 to 27 must read "CLAVE" followed by a zero.
    ASSERT_GT(bytes.size(), 22 + f.key.size()) << f.file;
    EXPECT_EQ(bytes.substr(22, f.key.size() + 1), std::string(f.key) + '\0') << f.file;
  }
  EXPECT_TRUE(areas.area(2).seek("A "));
  EXPECT_EQ(areas.area(2).recno(), 2u);

  // The next start finds everything in place: nothing installed, nothing built.
  areas.close_all();
  // Templates gone and this year's tables present: a second installation does nothing.
  EXPECT_EQ(install(dir, areas).result.outcome, Installation::nothing);
  open = app::open_tables(dir.path(), areas);
  ASSERT_TRUE(open.ok) << open.detail;
  // Every index file found holding its key is reused, so none is built again.
  EXPECT_TRUE(open.rebuilt.empty());
}

TEST(Tables, FirstInstallationWithATemplateMissingTouchesNothing) {
  // Which template stays in the folder, and the message expected naming the one removed.
  struct Case {
    bool lista_res, renta_res;
    std::string message;
  };
  const std::vector<Case> cases = {
      {true, false, cp850("¡ FALTA EL FICHERO RENTA15.RES !")},
      {false, true, cp850("¡ FALTA EL FICHERO LISTA15.RES !")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ship(dir);
    if (!c.lista_res) std::filesystem::remove(dir / "LISTA15.RES");
    if (!c.renta_res) std::filesystem::remove(dir / "RENTA15.RES");
    // The listing before the run proves installation created, removed and renamed no file.
    const std::vector<std::string> before = listing(dir);
    xb::WorkAreas areas;
    Installed run = install(dir, areas);
    EXPECT_EQ(run.result.outcome, Installation::refused);
    // A refusal maps to exit code 1.
    EXPECT_EQ(run.result.exit_code(), 1);
    EXPECT_EQ(run.shown, std::vector<std::string>{c.message});
    EXPECT_EQ(listing(dir), before);
  }
}

// ---- Upgrade within the year -------------------------------------------------------

TEST(Tables, UpgradeMovesTheBackupsUpAndKeepsTheLiveFamiliesInTheNewStructure) {
  // Contents of the backups that already exist, written as LISTA15.DB1 to DB3 in this order.
  const std::vector<std::string> generations = {"first backup", "second backup", "third backup"};
  // Runs the upgrade with 0, 1, 2 and then 3 earlier backups present.
  for (std::size_t present = 0; present <= 3; ++present) {
    SCOPED_TRACE(present);
    TempDir dir;
    ship(dir);
    // This year's field count, but the own field VIEJO instead of the template's NUEVO. Family 2
    // is marked deleted and must not be carried into the new structure.
    make_families(dir / "LISTA15.DBF", family_fields(260, "VIEJO"),
                  {{1, 0, "GARCIA PEREZ", "v1"},
                   {1, 1, "GARCIA PEREZ, JUAN", "v2"},
                   {2, 0, "LOPEZ RUIZ", "v3", true},
                   {3, 0, "RUIZ MAS", "v4"}},
                  "VIEJO");
    make_items(dir / "RENTA15.DBF", {{1, 1, "A ", "  ", "salary"}});
    std::filesystem::remove(dir / "RENTA15.RES");  // the item table keeps its structure
    // The empty LISTA15.PAI next to a table of this year's structure is what makes this an upgrade
    // rather than a dropping of the templates.
    write_bytes(dir / "LISTA15.PAI", "");
    // A stale index that must be erased, since it belongs to the table being replaced.
    write_bytes(dir / "LISTA15.NDX", "last structure's index");
    for (std::size_t g = 0; g < present; ++g) write_bytes(dir / ("LISTA15.DB" + std::to_string(g + 1)), generations[g]);
    const std::string old_families = read_bytes(dir / "LISTA15.DBF");
    const std::string items = read_bytes(dir / "RENTA15.DBF");

    xb::WorkAreas areas;
    Installed run = install(dir, areas);
    ASSERT_EQ(run.result.outcome, Installation::upgraded) << run.result.detail;
    // Three live records appended, and the one deleted record counted as skipped.
    EXPECT_EQ(run.result.families.appended, 3u);
    EXPECT_EQ(run.result.families.skipped_deleted, 1u);

    // The replaced table becomes DB1 byte for byte, and each earlier generation moves up one. With
    // three present, DB3 ends up holding the second backup and the third is gone.
    EXPECT_EQ(read_bytes(dir / "LISTA15.DB1"), old_families);
    if (present >= 1) {
      EXPECT_EQ(read_bytes(dir / "LISTA15.DB2"), generations[0]);
    }
    if (present >= 2) {
      EXPECT_EQ(read_bytes(dir / "LISTA15.DB3"), generations[1]);  // the oldest is lost
    }
    // DB2 and DB3 exist only when there was a generation below them to move up.
    EXPECT_EQ(exists(dir, "LISTA15.DB2"), present >= 1);
    EXPECT_EQ(exists(dir, "LISTA15.DB3"), present >= 2);
    // Neither the marker, the template, a .TMP file nor the old index is left behind.
    for (const char* gone : {"LISTA15.PAI", "LISTA15.RES", "LISTA15.TMP", "LISTA15.NDX"}) {
      EXPECT_FALSE(exists(dir, gone)) << gone;
    }
    // The item table had no template, so it keeps every byte.
    EXPECT_EQ(read_bytes(dir / "RENTA15.DBF"), items);

    // Opening is needed to rebuild LISTA15.NDX, which the upgrade erased.
    ASSERT_TRUE(app::open_tables(dir.path(), areas).ok);
    xb::WorkArea& families = areas.area(5);
    EXPECT_EQ(families.table().field_count(), 260);
    // field_number gives 0 for a name absent from the structure: the old own field was dropped.
    EXPECT_EQ(families.table().field_number("VIEJO"), 0);
    EXPECT_EQ(families.record_count(), 3u);
    EXPECT_FALSE(families.seek(xb::Decimal(2)));  // the deleted family is not carried over
    ASSERT_TRUE(families.seek(xb::Decimal(1)));
    // The 12-character name now fills the template's 40-wide field, padded with 28 blanks.
    EXPECT_EQ(families.text("DECLANOM"), std::string("GARCIA PEREZ") + std::string(28, ' '));
    // NUEVO did not exist in the old table, so every carried record has it blank.
    EXPECT_EQ(families.text("NUEVO"), "     ");
    // From family 1 person 0, the next record in order 1 is the same family's person 1.
    families.skip();
    EXPECT_EQ(families.number("DECLANUM"), xb::Decimal(1));
    ASSERT_TRUE(families.seek(xb::Decimal(3)));
    // Family 3 is record 3, not 4: the deleted family was skipped, so the live records were
    // renumbered 1, 2, 3.
    EXPECT_EQ(families.recno(), 3u);
  }
}

TEST(Tables, RefusedUpgradeOrNewYearTouchesNothing) {
  const std::string damaged = cp850("¡ FICHERO LISTA15.RES DAÑADO. NO PUEDE CONTINUAR !");
  // `own_fields` below 256 makes the family table last year's, so without the marker the case is a
  // new year.
  struct Case {
    const char* what;
    bool marker;     // LISTA15.PAI present: the upgrade
    int own_fields;  // of LISTA15.DBF: last year's (< 256) or this year's
    std::optional<OpenMode> other_station;
    bool damaged_template;
    std::string message;
  };
  // Three cases hold LISTA15.DBF open as another station would; the fourth overwrites the template
  // with 40 bytes of 'x', which cannot be read as a table.
  const std::vector<Case> cases = {
      {"upgrade, the other station exclusive", true, 260, OpenMode::exclusive, false, other_user()},
      {"upgrade, the other station running", true, 260, OpenMode::shared, false, other_user()},
      {"new year, the other station running", false, 10, OpenMode::shared, false, other_user()},
      {"upgrade, the template damaged", true, 260, std::nullopt, true, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ship(dir);
    make_families(dir / "LISTA15.DBF", family_fields(c.own_fields, ""), {{1, 0, "GARCIA", ""}});
    make_items(dir / "RENTA15.DBF", {});
    if (c.marker) write_bytes(dir / "LISTA15.PAI", "marker");
    if (c.damaged_template) write_bytes(dir / "LISTA15.RES", std::string(40, 'x'));
    // Names and full contents before the run, so the comparison after also catches changed bytes.
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : listing(dir)) before.emplace_back(name, read_bytes(dir / name));

    // The other station's table stays open through the installation and is released when `other`
    // goes out of scope at the end of the iteration.
    std::optional<xb::Table> other;
    if (c.other_station) other.emplace(xb::Table::open(dir / "LISTA15.DBF", *c.other_station));
    xb::WorkAreas areas;
    // Area 5 is selected beforehand to prove a refusal leaves the selection as it found it.
    areas.select(5);
    Installed run = install(dir, areas);
    EXPECT_EQ(run.result.outcome, Installation::refused);
    EXPECT_EQ(run.result.exit_code(), 1);
    EXPECT_EQ(run.result.message, c.message);
    EXPECT_EQ(run.shown, std::vector<std::string>{c.message});
    EXPECT_FALSE(run.result.detail.empty());
    EXPECT_EQ(areas.selected(), 5);
    EXPECT_FALSE(areas.area(1).is_open());
    std::vector<std::pair<std::string, std::string>> after;
    for (const std::string& name : listing(dir)) after.emplace_back(name, read_bytes(dir / name));
    EXPECT_EQ(after, before);  // no .DB1, no work copy, every byte as it was
  }
}

TEST(Tables, OnTheSessionTheRefusalIsShownOnRow23UntilAKey) {
  TempDir dir;
  ship(dir);
  make_families(dir / "LISTA15.DBF", family_fields(260, ""), {});
  write_bytes(dir / "LISTA15.PAI", "");
  // Holding LISTA15.DBF exclusively makes the upgrade refuse with the other-user message.
  xb::Table other = xb::Table::open(dir / "LISTA15.DBF", OpenMode::exclusive);

  con::ScriptedBackend backend;
  con::Console console(backend);
  app::Session s(console, dir.path());
  // Text already on row 23 proves the refusal clears the row before writing.
  console.screen().say(23, 2, "PROCESANDO . . .");
  // The key the refusal waits for; finished() below confirms it was consumed.
  backend.type("x");
  // The expected row is 4 blanks, the 46-character message and 30 blanks, 80 columns in all.
  EXPECT_EQ(app::install_tables(s).outcome, Installation::refused);
  // Row 23 cleared from column 1 (the text written before is gone), the message at column 4.
  EXPECT_EQ(console.screen().row_text(23),
            "    ¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR " + std::string(30, ' '));
  EXPECT_TRUE(backend.finished());
  // The refusal came before any backup was made.
  EXPECT_FALSE(std::filesystem::exists(dir / "LISTA15.DB1"));
}

// ---- A new year ---------------------------------------------------------------------

TEST(Tables, LastYearsTablesAreSetAsideAndTheNewOnesAreEmpty) {
  TempDir dir;
  ship(dir);
  // Only 40 fields, below 256, so this family table counts as last year's.
  make_families(dir / "LISTA15.DBF", family_fields(40, ""), {{7, 0, "MARTIN", ""}});
  make_items(dir / "RENTA15.DBF", {{7, 1, "A ", "  ", "last year"}});
  // The existing .PDF copies are overwritten: only one earlier year is kept.
  write_bytes(dir / "LISTA15.PDF", "two years ago");
  write_bytes(dir / "RENTA15.PDF", "two years ago");
  const std::string families = read_bytes(dir / "LISTA15.DBF");
  const std::string items = read_bytes(dir / "RENTA15.DBF");

  xb::WorkAreas areas;
  Installed run = install(dir, areas);
  EXPECT_EQ(run.result.outcome, Installation::new_year);
  EXPECT_EQ(read_bytes(dir / "LISTA15.PDF"), families);
  EXPECT_EQ(read_bytes(dir / "RENTA15.PDF"), items);
  EXPECT_FALSE(exists(dir, "LISTA15.RES"));
  EXPECT_FALSE(exists(dir, "RENTA15.RES"));
  // The new family table has the template's 260 fields and no records; the item table is likewise
  // empty.
  xb::Table lista = xb::Table::open(dir / "LISTA15.DBF", OpenMode::shared);
  EXPECT_EQ(lista.field_count(), 260);
  EXPECT_EQ(lista.record_count(), 0u);
  EXPECT_EQ(xb::Table::open(dir / "RENTA15.DBF", OpenMode::shared).record_count(), 0u);
}

TEST(Tables, TemplatesBesideThisYearsTablesAreErased) {
  TempDir dir;
  ship(dir);
  // Exactly 256 fields already counts as this year's structure, so the templates are simply
  // erased.
  make_families(dir / "LISTA15.DBF", family_fields(256, ""), {{7, 0, "MARTIN", ""}});
  make_items(dir / "RENTA15.DBF", {{7, 1, "A ", "  ", "this year"}});
  const std::string families = read_bytes(dir / "LISTA15.DBF");
  xb::WorkAreas areas;
  EXPECT_EQ(install(dir, areas).result.outcome, Installation::templates_dropped);
  EXPECT_FALSE(exists(dir, "LISTA15.RES"));
  EXPECT_FALSE(exists(dir, "RENTA15.RES"));
  EXPECT_EQ(read_bytes(dir / "LISTA15.DBF"), families);
  // No last year's copy is made when the tables are this year's.
  EXPECT_FALSE(exists(dir, "LISTA15.PDF"));
}

// Last year's indexes have the same keys and widths as this year's: only their
// erasure keeps their keys and record numbers out of the new tables.
TEST(Tables, IndexesOfTheReplacedTablesAreBuiltAnewFromTheNewTables) {
  TempDir dir;
  ship(dir);
  make_families(dir / "LISTA15.DBF", family_fields(40, ""),
                {{4, 0, "OLD FOUR", ""}, {2, 0, "OLD TWO", ""}, {9, 0, "OLD NINE", ""}});
  make_items(dir / "RENTA15.DBF",
             {{4, 1, "B ", "C ", "old b"}, {2, 1, "A ", "  ", "old a"}, {9, 2, "C1", "A ", "old c1"}});
  const std::vector<std::string> templates = {"LISTA15.RES", "RENTA15.RES"};
  // With the templates set aside, opening treats the old tables as current and builds their
  // indexes from last year's rows.
  for (const std::string& t : templates) std::filesystem::rename(dir / t, dir / (t + ".keep"));
  {
    xb::WorkAreas last_year;
    ASSERT_TRUE(app::open_tables(dir.path(), last_year).ok);
  }
  // Putting the templates back makes the next installation a new year.
  for (const std::string& t : templates) std::filesystem::rename(dir / (t + ".keep"), dir / t);

  xb::WorkAreas areas;
  Installed run = install(dir, areas);
  ASSERT_EQ(run.result.outcome, Installation::new_year);
  app::OpenResult open = app::open_tables(dir.path(), areas);
  ASSERT_TRUE(open.ok) << open.detail;
  // RENTEXTO.NDX is not rebuilt: the screen-text table was not replaced.
  EXPECT_EQ(base_names(open.rebuilt),
            (std::vector<std::string>{"IMPRE15.NDX", "LISTA15.NDX", "PATRI15.NDX", "RENTA15.NDX"}));

  // The new year's families and items, in another order than last year's.
  const std::vector<Item> items = {{2, 2, "D1", "BA", "new d1"}, {9, 1, "A ", "  ", "new a"},
                                   {3, 1, "B ", "C ", "new b"}};
  xb::WorkArea& family_area = areas.area(5);
  // Appending through the work area keeps the open index of area 5 up to date; DECLANUM is left
  // blank.
  for (int number : {9, 3, 2}) {
    ASSERT_TRUE(family_area.append_blank());
    family_area.set_number("RENTANUM", number);
    family_area.set_text("DECLANOM", "NEW " + std::to_string(number));
  }
  // Releases the locks the appends took before the other area is written.
  family_area.unlock_all();
  xb::WorkArea& item_area = areas.area(3);
  for (const Item& it : items) {
    ASSERT_TRUE(item_area.append_blank());
    item_area.set_number("RENTANUM", it.family);
    item_area.set_number("DECLANUM", it.person);
    item_area.set_text("APARTADO", it.section);
    item_area.set_text("CLAVE", it.wealth_class);
    item_area.set_text("TEXTO", it.text);
  }
  item_area.unlock_all();

  for (int number : {9, 3, 2}) {
    ASSERT_TRUE(family_area.seek(xb::Decimal(number))) << number;
    EXPECT_EQ(family_area.text("DECLANOM").substr(0, 6), "NEW " + std::to_string(number) + " ");
  }
  // Family 4 existed only last year, so finding nothing proves its key did not survive in the new
  // index.
  EXPECT_FALSE(family_area.seek(xb::Decimal(4)));
  for (const Item& it : items) {
    // One seek value per order, built like the three key texts of the item indexes.
    const std::vector<std::string> keys = {family_key(it.family, it.person, it.section),
                                           xb::str(it.family, 3) + it.section + xb::str(it.person, 1),
                                           family_key(it.family, it.person, it.wealth_class)};
    for (int order = 1; order <= 3; ++order) {
      item_area.set_order(order);
      ASSERT_TRUE(item_area.seek(keys[order - 1])) << keys[order - 1];
      EXPECT_EQ(item_area.text("TEXTO").substr(0, it.text.size()), it.text) << "order " << order;
    }
  }
  item_area.set_order(1);
  // Last year's item of family 4 is absent from order 1 as well.
  EXPECT_FALSE(item_area.seek(family_key(4, 1, "B ")));
}

// ---- Indexes at opening ---------------------------------------------------------------

TEST(Tables, OnlyTheMissingOrForeignIndexIsBuiltAndOrderOneStaysControlling) {
  struct Case {
    const char* what;
    const char* file;
    // The foreign case overwrites the file with a copy of RENTA15.NDX, a valid index on another
    // key.
    bool foreign;  // replaced by another index file rather than erased
  };
  const std::vector<Case> cases = {
      {"IMPRE15.NDX erased", "IMPRE15.NDX", false},
      {"PATRI15.NDX holding another key", "PATRI15.NDX", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ship(dir);
    // The item template gets three rows, which the first installation carries into RENTA15.DBF.
    make_items(dir / "RENTA15.RES",
               {{5, 1, "B ", "C ", "five b"}, {5, 1, "A ", "  ", "five a"}, {1, 2, "C1", "BA", "one c1"}});
    {
      xb::WorkAreas first;
      ASSERT_EQ(install(dir, first).result.outcome, Installation::first_installation);
      ASSERT_TRUE(app::open_tables(dir.path(), first).ok);
    }
    // Kept to prove that opening leaves the intact controlling index unchanged.
    const std::string untouched = read_bytes(dir / "RENTA15.NDX");
    if (c.foreign) {
      std::filesystem::copy_file(dir / "RENTA15.NDX", dir / c.file, std::filesystem::copy_options::overwrite_existing);
    } else {
      std::filesystem::remove(dir / c.file);
    }

    xb::WorkAreas areas;
    app::OpenResult open = app::open_tables(dir.path(), areas);
    ASSERT_TRUE(open.ok) << open.detail;
    // Only the erased or foreign index is built; the others are reused.
    EXPECT_EQ(base_names(open.rebuilt), std::vector<std::string>{c.file});
    EXPECT_EQ(read_bytes(dir / "RENTA15.NDX"), untouched);
    xb::WorkArea& items = areas.area(3);
    // Order 1 stays controlling even though a later index was the one built.
    EXPECT_EQ(items.order(), 1);
    // A partial key for family 5, person 1. In order 1 section "A " comes first although its
    // record, 2, follows the "B " record.
    ASSERT_TRUE(items.seek(family_key(5, 1, "")));
    EXPECT_EQ(items.text("APARTADO"), "A ");  // order 1: section A before B
    items.set_order(2);
    // Order 2 keys on family then section, so family 1's "C1" item, record 3, is found without its
    // person number.
    ASSERT_TRUE(items.seek(xb::str(1, 3) + "C1"));
    EXPECT_EQ(items.recno(), 3u);
    items.set_order(3);
    ASSERT_TRUE(items.seek(family_key(1, 2, "BA")));
    EXPECT_EQ(items.recno(), 3u);
  }
}

TEST(Tables, ATableThatCannotBeOpenedGivesAMessageAndLeavesNoAreaOpen) {
  struct Case {
    const char* what;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"RENTA15.DBF exclusive at another station", other_user()},
      {"RENTABLA.DBF damaged", cp850("¡ FICHERO RENTABLA.DBF DAÑADO. NO PUEDE CONTINUAR !")},
      {"RENTEXTO.DBF missing", cp850("¡ FALTA EL FICHERO RENTEXTO.DBF !")},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    TempDir dir;
    ship(dir);
    {
      xb::WorkAreas first;
      ASSERT_EQ(install(dir, first).result.outcome, Installation::first_installation);
    }
    std::optional<xb::Table> other;
    // Each case injects one failure: the item table held exclusively, the rate table replaced by
    // text, or the screen-text table removed.
    if (i == 0) other.emplace(xb::Table::open(dir / "RENTA15.DBF", OpenMode::exclusive));
    if (i == 1) write_bytes(dir / "RENTABLA.DBF", "not a table at all, only some text");
    if (i == 2) std::filesystem::remove(dir / "RENTEXTO.DBF");

    xb::WorkAreas areas;
    std::vector<std::string> shown;
    app::OpenResult open =
        app::open_tables(dir.path(), areas, [&](std::string_view m) { shown.emplace_back(m); });
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.exit_code(), 1);
    EXPECT_EQ(open.message, cases[i].message);
    EXPECT_EQ(shown, std::vector<std::string>{cases[i].message});
    EXPECT_FALSE(open.detail.empty());
    // Even the areas opened before the failing table are left closed.
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(areas.area(n).is_open()) << n;
  }
}

// A file of the tables that cannot be opened for writing (its permissions, a
// read-only folder or disk) is named as such; a real fault of an index file keeps
// the index message.
TEST(Tables, AFileThatCannotBeWrittenIsNamedAndTheOpeningStops) {
  // Fails opening for writing any file whose path ends with `file`, with the given errno.
  const auto refused = [](const char* file, int error) {
    return Fault{.op = FileOp::open_for_write, .nth = 1, .error = error, .from_nth = true, .path_suffix = file};
  };
  // Fails reading the file with EIO, a real fault rather than a refused write.
  const auto unreadable = [](const char* file) {
    return Fault{.op = FileOp::read, .nth = 1, .error = EIO, .path_suffix = file};
  };
  struct Case {
    const char* what;
    Fault fault;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"RENTA15.DBF refused", refused("RENTA15.DBF", EACCES),
       cp850("¡ NO SE PUEDE ESCRIBIR EN RENTA15.DBF. NO PUEDE CONTINUAR !")},
      {"RENTEXTO.DBF on a read-only disk", refused("RENTEXTO.DBF", EROFS),
       cp850("¡ NO SE PUEDE ESCRIBIR EN RENTEXTO.DBF. NO PUEDE CONTINUAR !")},
      {"IMPRE15.NDX refused", refused("IMPRE15.NDX", EACCES),
       cp850("¡ NO SE PUEDE ESCRIBIR EN IMPRE15.NDX. NO PUEDE CONTINUAR !")},
      {"IMPRE15.NDX unreadable", unreadable("IMPRE15.NDX"),
       cp850("¡ ERROR EN LOS ÍNDICES DE RENTA15. NO PUEDE CONTINUAR !")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ship(dir);
    {
      xb::WorkAreas first;
      ASSERT_EQ(install(dir, first).result.outcome, Installation::first_installation);
      // The indexes are built first, so the faulty run reads existing index files instead of
      // creating them.
      ASSERT_TRUE(app::open_tables(dir.path(), first).ok);  // the indexes built
    }
    xb::WorkAreas areas;
    std::vector<std::string> shown;
    app::OpenResult open;
    {
      // The injector acts only within this block.
      FaultInjector fail(c.fault);
      open = app::open_tables(dir.path(), areas, [&](std::string_view m) { shown.emplace_back(m); });
      EXPECT_GE(fail.failures(), 1);
    }
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.message, c.message);
    EXPECT_EQ(shown, std::vector<std::string>{c.message});
    // The detail names the faulty file and the system's text for the injected errno.
    EXPECT_NE(open.detail.find(std::string(c.fault.path_suffix)), std::string::npos) << open.detail;
    EXPECT_NE(open.detail.find(std::strerror(c.fault.error)), std::string::npos) << open.detail;
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(areas.area(n).is_open()) << n;
  }
}

TEST(Tables, TheRateTableIsOpenedAgainInItsAreaWithoutChangingTheSelection) {
  TempDir dir;
  ship(dir);
  xb::WorkAreas areas;
  ASSERT_EQ(install(dir, areas).result.outcome, Installation::first_installation);
  ASSERT_TRUE(app::open_tables(dir.path(), areas).ok);
  areas.area(4).close();
  // The alias is matched regardless of case, and the table returns to area 4 while area 5 stays
  // selected.
  ASSERT_TRUE(app::reopen_table(dir.path(), areas, "rentabla").ok);
  EXPECT_EQ(areas.area(4).alias(), "RENTABLA");
  EXPECT_EQ(areas.selected(), 5);
  // A name that is not one of the program's tables is not reopened.
  EXPECT_FALSE(app::reopen_table(dir.path(), areas, "RENCIRCU").ok);
}

}  // namespace
