// The shipped files built from data/: the screen-text table read the way its
// readers read it (through the CLAVE index), the table templates by field
// number, and the settings template as the start-up restores it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/data/screen_texts.hpp"
#include "app/data/shipped_data.hpp"
#include "app/data/table_layouts.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/mem/mem_file.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// The files are built once, from the real sources, for all the tests of this file.
class ShippedFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    app::build_shipped_data(test_support::data_sources_dir(), dir_->path());
  }
  static void TearDownTestSuite() { dir_.reset(); }
  static std::string file(const std::string& name) { return dir_->file(name); }

  static std::unique_ptr<TempDir> dir_;
};
std::unique_ptr<TempDir> ShippedFiles::dir_;

struct Record {
  std::uint32_t recno;
  std::string clave;
  std::string texto;
};

std::vector<Record> read_screen_texts(const std::string& path) {
  xb::Table t = xb::Table::open(path, xb::OpenMode::shared);
  std::vector<Record> out;
  t.scan([&](std::uint32_t recno, std::string_view rec) {
    out.push_back({recno, std::string(rec.substr(1, 2)), std::string(rec.substr(3, 78))});
  });
  return out;
}

TEST_F(ShippedFiles, ScreenTextLayoutIsKeyAndOneScreenLine) {
  xb::Table t = xb::Table::open(file("RENTEXTO.DBF"), xb::OpenMode::shared);
  ASSERT_EQ(t.field_count(), 2);
  EXPECT_EQ(t.field(1).name, "CLAVE");
  EXPECT_EQ(t.field(1).type, 'C');
  EXPECT_EQ(t.field(1).width, 2);
  EXPECT_EQ(t.field(2).name, "TEXTO");
  EXPECT_EQ(t.field(2).type, 'C');
  EXPECT_EQ(t.field(2).width, 78);  // no text can be longer than a screen line
  EXPECT_EQ(t.record_length(), 81u);
}

// Every page key holds one run of exactly the records its readers step over, and
// the table holds no other key.
TEST_F(ShippedFiles, EveryPageHasTheRecordCountItsReadersStepOver) {
  const std::vector<Record> records = read_screen_texts(file("RENTEXTO.DBF"));
  std::map<std::string, int> count;
  std::map<std::string, int> runs;
  std::string previous;
  for (const Record& r : records) {
    ++count[r.clave];
    if (r.clave != previous) ++runs[r.clave];
    previous = r.clave;
  }
  for (const app::ScreenPage& page : app::kScreenPages) {
    const std::string key(page.clave);
    EXPECT_EQ(count[key], page.records) << "page \"" << key << "\": " << page.what;
    EXPECT_EQ(runs[key], 1) << "page \"" << key << "\" is split";
  }
  EXPECT_EQ(count["  "], 16);  // the fixed records
  EXPECT_EQ(count.size(), app::kScreenPages.size() + 1) << "a key that is no page";

  // The counts themselves, as the screens and form pages read them.
  const std::map<std::string, int> expected = {
      {"1 ", 36}, {"0 ", 18}, {"A ", 18}, {"ca", 199}, {"p0", 18}, {"a ", 18}, {"RO", 13}, {"1O", 19},
      {"2O", 57}, {"3O", 71}, {"4O", 42}, {"5O", 34},  {"6O", 46}, {"7O", 46}, {"8O", 64}, {"9O", 60},
      {"10", 40}, {"11", 45}, {"12", 50}, {"13", 12},  {"14", 48}, {"15", 36}, {"16", 38}, {"17", 27},
      {"18", 68}, {"19", 222}, {"l1", 59}, {"l2", 62}, {"l3", 47}, {"ro", 10}, {"l ", 42}, {"l0", 33},
      {"ES", 49}, {"fa", 18}};
  for (const auto& [key, n] : expected) EXPECT_EQ(count[key], n) << "page \"" << key << "\"";
}

// Read through the index on CLAVE, as the program reads: record 1 comes first (both
// ways of reaching the family counter meet), records 1 to 9 are the first nine (the
// invoice concepts), every page seeks to its first record and keeps its key for its
// whole count, and the one-letter keys of the wealth frames find their pages.
TEST_F(ShippedFiles, ReadThroughTheKeyIndexPagesAreWhereTheirReadersLook) {
  TempDir work;
  fs::copy_file(file("RENTEXTO.DBF"), work.file("RENTEXTO.DBF"));
  xb::WorkAreas areas;
  areas.set_deleted_hidden(true);
  areas.select(2);
  areas.use(work.file("RENTEXTO.DBF"), "TEXTO", xb::OpenMode::shared, {{work.file("RENTEXTO.NDX"), "CLAVE"}});
  xb::WorkArea& texto = areas.current();

  texto.go_top();
  EXPECT_EQ(texto.recno(), 1u);
  for (std::uint32_t r = 2; r <= 9; ++r) {
    texto.skip();
    EXPECT_EQ(texto.recno(), r) << "the invoice concepts are the first nine records in key order";
  }

  for (const app::ScreenPage& page : app::kScreenPages) {
    ASSERT_TRUE(texto.seek(page.clave)) << "page \"" << page.clave << "\"";
    const std::uint32_t first = texto.recno();
    for (int i = 1; i < page.records; ++i) {
      texto.skip();
      ASSERT_EQ(texto.text("CLAVE"), page.clave) << "page \"" << page.clave << "\" ends after " << i;
      EXPECT_EQ(texto.recno(), first + static_cast<std::uint32_t>(i)) << "a page is one run in record order";
    }
    texto.skip();
    EXPECT_TRUE(texto.eof() || texto.text("CLAVE") != page.clave) << "page \"" << page.clave << "\" is longer";
  }

  // Seeks by the leading letter find the page of the letter and a blank.
  for (std::string_view letter : {"a", "b", "c", "d", "e", "h", "k"}) {
    ASSERT_TRUE(texto.seek(letter)) << letter;
    EXPECT_EQ(texto.text("CLAVE"), std::string(letter) + " ");
  }
}

TEST_F(ShippedFiles, FixedRecordsHoldTheCounterTheConceptsAndTheLockTokens) {
  const std::vector<Record> records = read_screen_texts(file("RENTEXTO.DBF"));
  ASSERT_GE(records.size(), 16u);
  for (std::uint32_t r : {1u, 9u, app::kIncomeBatchLockRecord, app::kWealthBatchLockRecord, app::kOfficeLockRecord})
    EXPECT_EQ(records[r - 1].clave, "  ") << "record " << r;
  // The family counter, right-aligned at 61-63.
  EXPECT_EQ(records[0].texto.substr(60, 3), "  0");
  // Concept 1 as bytes: the text in code page 850 (Ó is E0), the IVA and retention
  // marks, the default amount right-aligned in 10 with two decimals.
  EXPECT_EQ(records[0].texto.substr(0, 42), std::string("DECLARACI\xE0N RENTA INDIVIDUAL  +-     60.00"));
  // Positions 43 to 60 belong to no one and stay blank.
  EXPECT_EQ(records[0].texto.substr(42, 18), std::string(18, ' '));
  // The lock tokens carry no data.
  for (std::uint32_t r : {app::kIncomeBatchLockRecord, app::kWealthBatchLockRecord, app::kOfficeLockRecord})
    EXPECT_EQ(records[r - 1].texto, std::string(78, ' ')) << "record " << r;
  // And the shipped table passes the program's own check.
  std::vector<app::ScreenText> texts;
  for (const Record& r : records) texts.push_back({r.clave, r.texto});
  for (const app::TextProblem& p : app::check_screen_texts(texts)) ADD_FAILURE() << p.record << ": " << p.message;
}

// The regional blocks fill their pages exactly, one after the other.
TEST(ScreenPages, CommunityBlocksFillTheirPages) {
  auto check = [](const std::vector<app::CommunityBlock>& blocks, int first, std::string_view key) {
    int next = first;
    for (const app::CommunityBlock& b : blocks) {
      EXPECT_EQ(b.first_record, next) << "community " << b.community;
      next += b.lines;
    }
    EXPECT_EQ(next - 1, app::find_screen_page(key)->records) << key;
  };
  check(app::regional_caption_blocks(), 1, "ca");
  check(app::regional_form_blocks(), 2, "19");
  // Offsets the screens move by: community 17 starts 183 records after the key in
  // "ca", and after 1 + 194 records in "19".
  EXPECT_EQ(app::regional_caption_blocks().back().first_record - 1, 183);
  EXPECT_EQ(app::regional_form_blocks().back().first_record - 2, 194);
}

TEST(ScreenPages, KeysAreUniqueTwoCharactersInByteOrder) {
  for (std::size_t i = 0; i < app::kScreenPages.size(); ++i) {
    EXPECT_EQ(app::kScreenPages[i].clave.size(), 2u);
    EXPECT_GT(app::kScreenPages[i].clave, app::kFixedRecordKey);
    if (i > 0) {
      EXPECT_LT(app::kScreenPages[i - 1].clave, app::kScreenPages[i].clave);
    }
  }
  EXPECT_EQ(app::find_screen_page("1 ")->records, 36);
  EXPECT_EQ(app::find_screen_page("  "), nullptr);
  EXPECT_EQ(app::find_screen_page("1"), nullptr);
}

// ---- Table templates ------------------------------------------------------------------

struct Expected {
  int field;
  const char* name;
  char type;
  int width;
  int decimals;
};

void expect_fields(const xb::Table& t, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    ASSERT_LE(e.field, t.field_count()) << e.name;
    const xb::FieldDesc& f = t.field(e.field);
    EXPECT_EQ(f.name, e.name) << "field " << e.field;
    EXPECT_EQ(f.type, e.type) << e.name;
    EXPECT_EQ(f.width, e.width) << e.name;
    EXPECT_EQ(f.decimals, e.decimals) << e.name;
  }
}

TEST_F(ShippedFiles, FamilyTemplateHasTheFieldsTheCoverScreensReachByNumber) {
  xb::Table t = xb::Table::open(file("LISTA15.RES"), xb::OpenMode::shared);
  EXPECT_GE(t.field_count(), 256);
  EXPECT_EQ(t.record_count(), 0u);
  expect_fields(t, {
                       {1, "RENTANUM", 'N', 3, 0},    {2, "DECLANUM", 'N', 1, 0},
                       {33, "HIJO1CLA", 'C', 1, 0},   {34, "HIJO1DNI", 'C', 10, 0},
                       {35, "HIJO1NOM", 'C', 35, 0},  {41, "HIJO2CLA", 'C', 1, 0},
                       {80, "HIJO6CEU", 'C', 1, 0},   {81, "OTRO1DNI", 'C', 10, 0},
                       {87, "OTRO1RED", 'N', 1, 0},   {108, "OTRO4RED", 'N', 1, 0},
                       {109, "DECLASEX", 'C', 1, 0},  {110, "DECLANAC", 'D', 8, 0},
                       {111, "DECLAPAI", 'N', 3, 0},  {112, "DECLACAM", 'C', 1, 0},
                       {117, "CONYUSEX", 'C', 1, 0},  {118, "CONYUNAC", 'D', 8, 0},
                       {120, "CONYUCAM", 'C', 1, 0},  {125, "HIJO1SEX", 'C', 1, 0},
                       {126, "HIJO1NAC", 'D', 8, 0},  {133, "HIJO1ADO", 'D', 8, 0},
                       {134, "HIJO1FAL", 'D', 8, 0},  {184, "HIJO6FAL", 'D', 8, 0},
                       {185, "OTRO1NAC", 'D', 8, 0},  {188, "OTRO1NIV", 'C', 1, 0},
                       {200, "OTRO4NIV", 'C', 1, 0},  {241, "DECLAPAIC", 'C', 3, 0},
                       {242, "CONYUPAIC", 'C', 3, 0}, {248, "HIJO6PAIC", 'C', 3, 0},
                   });
  for (int p = 1; p <= 8; ++p) {
    EXPECT_EQ(t.field(app::country_field(p)).type, 'C');
    EXPECT_EQ(t.field(app::country_field(p)).width, 3);
  }
  // The stored results: signed amounts with two decimals, one-character flags.
  for (std::string_view name : app::lista15_result_amounts()) {
    const int n = t.field_number(name);
    ASSERT_GT(n, 0) << name;
    EXPECT_EQ(t.field(n).type, 'N') << name;
    EXPECT_EQ(t.field(n).width, 13) << name;
    EXPECT_EQ(t.field(n).decimals, 2) << name;
  }
  for (std::string_view name : {"OBLDEC", "PATOBLIG", "SUSPENDE", "FRACCIONAR", "CARACTER", "ELEDECLAR"})
    EXPECT_GT(t.field_number(name), 0) << name;
  EXPECT_TRUE(app::check_lista15_layout(t.fields()).empty());
}

TEST_F(ShippedFiles, ItemTemplateAddressesAmountNAsField10PlusN) {
  xb::Table t = xb::Table::open(file("RENTA15.RES"), xb::OpenMode::shared);
  EXPECT_EQ(t.field_count(), 55);
  EXPECT_EQ(t.record_count(), 0u);
  expect_fields(t, {{11, "VALOR1", 'N', 13, 2}, {12, "VALOR2", 'N', 13, 2}, {55, "VALOR45", 'N', 13, 2}});
  for (std::string_view name : {"RENTANUM", "DECLANUM", "APARTADO", "ELEMENTO", "CLAVE", "TEXTO", "VALOR", "VALORANT"}) {
    const int n = t.field_number(name);
    EXPECT_TRUE(n >= 1 && n <= 10) << name << " is field " << n;
  }
  EXPECT_EQ(t.field(t.field_number("TEXTO")).width, 70);
  EXPECT_TRUE(app::check_renta15_layout(t.fields()).empty());
}

TEST_F(ShippedFiles, RateTableHasModuleNamesThenYields) {
  xb::Table t = xb::Table::open(file("RENTABLA.DBF"), xb::OpenMode::shared);
  ASSERT_GE(t.field_count(), 17);
  for (int n = 4; n <= 10; ++n) {
    EXPECT_EQ(t.field(n).type, 'C') << n;
    EXPECT_EQ(t.field(n).width, 15) << n;
  }
  for (int n = 11; n <= 17; ++n) {
    EXPECT_EQ(t.field(n).type, 'N') << n;
    EXPECT_EQ(t.field(n).decimals, 2) << n;
  }
  for (std::string_view name : {"CLAVE", "IAE", "EXCESO"}) {
    const int n = t.field_number(name);
    EXPECT_TRUE(n >= 1 && (n < 4 || n > 17)) << name << " is field " << n;
  }
  EXPECT_GT(t.record_count(), 0u);  // the 2015 rows (their figures: rentabla_data_test)
}

// ---- Settings template ----------------------------------------------------------------

TEST_F(ShippedFiles, SettingsTemplateRestoresEverySetting) {
  const xb::MemVars vars = xb::read_mem_file(file("RENMEMOR.RES"), "");
  // Every setting, with its type: the ones without a default must be there, and
  // the template gives the others too.
  const std::vector<std::pair<const char*, char>> settings = {
      {"MMEMIMPWIN", 'C'}, {"MMEMDIRWIN", 'C'}, {"MMEMIMPRE", 'C'},  {"MMEMPAGINA", 'N'}, {"MMEMAVISO", 'C'},
      {"MMEMCONFIR", 'C'}, {"MMEMCURSOR", 'N'}, {"MMEMCOLOR", 'C'},  {"MMEMFACTUR", 'C'}, {"MMEMREFER", 'C'},
      {"MMEMSOLO1", 'C'},  {"MMEMCOPIA", 'C'},  {"MMEMLENGU", 'C'},  {"MMEMDOS", 'C'},    {"MMEMHACI", 'C'},
      {"MMEMNIFSOF", 'C'}, {"MMEMMAPEO", 'C'},
      {"MMEMDISTRI", 'C'}, {"MMEMDIRANT", 'C'}, {"MMEMIMPOR", 'C'},  {"MMEMABANDO", 'C'}, {"MMEMLINEA1", 'C'},
      {"MMEMLINEA2", 'C'}, {"MMEMLINEA3", 'C'}, {"MMEMLINEA4", 'C'}, {"MMEMLINEA5", 'C'}, {"MMEMLINEA6", 'C'},
      {"MMEMLUGAR", 'C'},  {"MMEMCABFAC", 'C'}, {"MMEMCABE", 'C'},   {"MMEMIVA", 'N'},    {"MMEMRET", 'N'},
      {"MMEMNUMERO", 'N'}, {"MMEMFECHA", 'D'},  {"MMEM1BLO1", 'C'},  {"MMEM2BLO1", 'C'},  {"MMEM2BLO2", 'C'},
      {"MMEM3BLO1", 'C'},  {"MMEM3BLO2", 'C'},  {"MMEMSIM", 'C'},    {"MMEMSIMPEG", 'C'}, {"MMEM1PAT1", 'C'},
      {"MMEM2PAT1", 'C'},  {"MMEM2PAT2", 'C'},  {"MMEM3PAT1", 'C'},
  };
  for (const auto& [name, type] : settings) {
    const xb::MemValue* v = vars.find(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(xb::mem_type(*v), type) << name;
  }
  EXPECT_EQ(vars.size(), settings.size()) << "only the settings";

  EXPECT_EQ(*vars.number("MMEMPAGINA"), xb::Decimal(72));
  EXPECT_EQ(*vars.text("MMEMAVISO"), "\x07");
  EXPECT_EQ(*vars.text("MMEMCONFIR"), "-");
  EXPECT_EQ(*vars.number("MMEMCURSOR"), xb::Decimal(1));
  EXPECT_EQ(*vars.text("MMEMDIRWIN"), "C:\\WINDOWS\\NOTEPAD" + std::string(39 - 18, ' '));
  EXPECT_EQ(*vars.text("MMEMDISTRI"), std::string(38, ' '));  // the title line's field is 38 wide
  EXPECT_EQ(*vars.number("MMEMNUMERO"), xb::Decimal(0));
  EXPECT_TRUE(vars.date("MMEMFECHA")->empty());
  EXPECT_EQ(*vars.number("MMEMIVA"), xb::Decimal(21));
  EXPECT_EQ(*vars.number("MMEMRET"), xb::Decimal(15));
  EXPECT_EQ(*vars.text("MMEMDIRANT"), "RENTA14");
  EXPECT_EQ(*vars.text("MMEMMAPEO"), "A");  // mappings only where the data folder is local
  EXPECT_EQ(*vars.text("MMEM3BLO1"), "D 1 2 3 4 5 6 7 8 9 1011121314151617");
  EXPECT_EQ(*vars.text("MMEM3BLO2"), "");
  for (const char* line : {"MMEMLINEA1", "MMEMLINEA6", "MMEMLUGAR"})
    EXPECT_EQ(vars.text(line)->size(), 30u) << line;  // the letterhead fields are 30 wide
  EXPECT_EQ(vars.text("MMEMLINEA2")->substr(0, 15), "C/ Mayor, 1, 2\xA7");  // º in code page 850
}

// The bell setting as it lies in the file: a text record of 2 bytes, 07 and its zero.
TEST_F(ShippedFiles, SettingsTemplateBellRecordBytes) {
  const std::string bytes = test_support::read_bytes(file("RENMEMOR.RES"));
  const std::string name("MMEMAVISO\0\0", 11);
  const std::size_t at = bytes.find(name);
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(bytes.size(), at + 34);
  EXPECT_EQ(static_cast<unsigned char>(bytes[at + 11]), 0xC3);  // "C" + 128
  EXPECT_EQ(bytes[at + 16], 2);
  EXPECT_EQ(bytes[at + 17], 0);
  EXPECT_EQ(bytes.substr(at + 32, 2), std::string("\x07\0", 2));
  EXPECT_EQ(bytes.back(), '\x1A');
}

}  // namespace
