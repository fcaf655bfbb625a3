// The office builder: families and items written into a data folder open in the
// program's tables as if typed, with every index true; mistakes are reported
// before anything is written.
#include "support/office_builder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/data/screen_texts.hpp"
#include "app/shell/shell_test_support.hpp"
#include "app/shell/startup.hpp"
#include "app/shell/tables.hpp"
#include "support/key_scripts.hpp"
#include "support/screen_text.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/ntx/ntx_index.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_areas.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test_support::OfficeBuilder;
using namespace xb::literals;

// The tables of a data folder opened as the program opens them at start-up.
struct Opened {
  // Declared before result on purpose: members are built in declaration order, and result's
  // initializer passes areas to open_tables, so areas must already exist.
  xb::WorkAreas areas;
  app::OpenResult result;
  explicit Opened(const fs::path& dir) : result(app::open_tables(dir, areas)) {}
  // Closes every work area when an Opened goes out of scope, before the test opens the same folder
  // again or runs another build on it.
  ~Opened() { areas.close_all(); }
  xb::WorkArea& lista() { return areas.area(app::kAreaLista); }
  xb::WorkArea& renta() { return areas.area(app::kAreaRenta); }
};

// The (key, record) entries of order n of `area`, walked in its index file.
std::vector<std::pair<std::string, std::uint32_t>> entries(const xb::WorkArea& area, int n, const std::string& path) {
  // The program's own key text, width and decimals for order n are used to open whichever file is
  // given, so a freshly built file is read with exactly the same key as the program's file.
  const xb::KeyExpr& expr = area.order_key(n);
  xb::NtxIndex index =
      xb::NtxIndex::open(path, xb::NtxOpenMode::shared, {expr.text(), expr.width(), expr.decimals()});
  // The file's structure is checked before it is walked, so a damaged file fails here rather than
  // giving a short or odd list of entries.
  index.verify();
  std::vector<std::pair<std::string, std::uint32_t>> out;
  // go_top and next return false once past the last entry; recording both key and record number
  // means two files compare equal only when keys, order and record numbers all agree.
  for (bool on = index.go_top(); on; on = index.next()) out.emplace_back(index.key(), index.recno());
  return out;
}

// Every order of every table of the program equals an index built afresh from its table.
void expect_indexes_match_rebuild(Opened& opened) {
  test_support::TempDir scratch;
  for (const app::WorkAreaSpec& spec : app::kWorkAreas) {
    xb::WorkArea& area = opened.areas.area(spec.area);
    for (int n = 1; n <= area.order_count(); ++n) {
      SCOPED_TRACE(area.order_path(n));
      // One file per order number inside the scratch folder, so the orders of one table never
      // overwrite each other's fresh index.
      const std::string fresh_path = scratch / ("FRESH" + std::to_string(n) + ".NDX");
      xb::WorkArea fresh;
      // Opening the table under another alias with a path for the order's key produces the fresh
      // index file; the area is closed again before entries() walks that file.
      fresh.use(area.table().path(), "FRESH", xb::OpenMode::shared, {{fresh_path, area.order_key(n).text()}});
      fresh.close();
      // Both walks use the key of the program's order n, so what is compared is the entries, not
      // the key definitions.
      EXPECT_EQ(entries(area, n, area.order_path(n)), entries(area, n, fresh_path));
    }
  }
}

// A text field as UTF-8 without its trailing blanks.
std::string text_of(const xb::WorkArea& a, std::string_view field) {
  // Trailing blanks are cut from the code page 850 bytes first, then the rest is converted to
  // UTF-8.
  return xb::cp850::to_utf8(xb::rtrim(a.text(field)));
}

// What a function throws as std::invalid_argument ("" when nothing).
std::string refusal(const std::function<void()>& f) {
  // Only std::invalid_argument is caught; any other exception leaves refusal and fails the calling
  // test.
  try {
    f();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

class OfficeBuilderTest : public ::testing::Test {
 protected:
  // Each test starts from its own temporary folder holding a copy of the shipped files.
  void SetUp() override { test_support::copy_shipped_files(dir.path()); }

  // The family counter of RENTEXTO record 1.
  std::string family_counter() {
    // Opens the tables afresh so the value read is what the last build left on disk, and closes
    // them when this function returns.
    Opened opened(dir.path());
    xb::WorkArea& texto = opened.areas.area(app::kAreaTexto);
    texto.go_to(app::kFamilyCounterRecord);
    // The counter's position constant counts from 1, hence the - 1 for substr.
    return texto.text("TEXTO").substr(app::kFamilyCounterPos - 1, app::kFamilyCounterLen);
  }

  test_support::TempDir dir;
};

TEST_F(OfficeBuilderTest, FamiliesAndItemsOpenInTheProgramsTablesWithTrueIndexes) {
  // Family 7 has a declarant, a spouse and two children, of whom only child 1 files; the expected
  // LISTA15 rows below have records for the declarant twice (persons 0 and 1), the spouse and
  // child 1, and none for child 2.
  OfficeBuilder b(dir.path());
  b.family(7)
      .declarant("GARCÍA PÉREZ, JUAN", "12345678Z")
      .spouse("LÓPEZ RUIZ, ANA", "87654321X")
      .child(1, "GARCÍA LÓPEZ, LUIS", /*files=*/true, "11111111H")
      .child(2, "GARCÍA LÓPEZ, EVA", /*files=*/false);
  // region(9) shows up as COMUNIDAD " 9" on both of family 3's records, while CODIGPOS given with
  // set() appears only on its family record 5 and stays blank on person record 6.
  b.family(3).declarant("MUÑOZ SANZ, PEPA", "22222222J").region(9).set("CODIGPOS", "28001");
  // Items sharing family, person and section are numbered ELEMENTO 1, 2, … in the order given;
  // amounts may be given as text or as Decimal literals.
  b.item(7, 1, "A ").valor(1, "21500.00").valor(2, "3200.50");
  b.item(7, 1, "A ").texto("ÑANDÚ, S.A.").valor(1, "900.10"_dec);
  b.item(7, 2, "A ").valor(1, "18000");
  // Person 0 with a blank section is the item held in common; it is read back below through the
  // PATRI15 order by its class "AC".
  b.item(7, 0, "  ").clave("AC").valor("150000.00").valorant("140000.00");
  b.item(3, 1, "B").valor(3, "-125.40");
  b.build();
  EXPECT_TRUE(fs::exists(dir / "LISTA15.DBF"));
  EXPECT_FALSE(fs::exists(dir / "LISTA15.RES")) << "the templates were installed as the program does";

  Opened opened(dir.path());
  ASSERT_TRUE(opened.result.ok) << opened.result.detail;
  EXPECT_TRUE(opened.result.rebuilt.empty()) << "every index file was found sound and of its key";
  // Beyond being accepted by open_tables, every index must equal one built from scratch from the
  // same table.
  expect_indexes_match_rebuild(opened);

  // The family found by its number, its persons right after it in record order.
  xb::WorkArea& lista = opened.lista();
  // Records follow the order in which families were given: family 7's four persons are records 1
  // to 4, and family 3, given later, starts at record 5.
  ASSERT_TRUE(lista.seek(xb::Decimal(7)));
  EXPECT_EQ(lista.recno(), 1u);
  std::vector<std::string> persons;
  // eof is tested before RENTANUM, so number() is never read past the last record; the walk stops
  // at the first record of another family.
  for (; !lista.eof() && lista.number("RENTANUM") == xb::Decimal(7); lista.skip(1))
    persons.push_back(lista.number("DECLANUM").to_string() + " " + text_of(lista, "DECLANOM"));
  EXPECT_EQ(persons, (std::vector<std::string>{"0 GARCÍA PÉREZ, JUAN", "1 GARCÍA PÉREZ, JUAN", "2 LÓPEZ RUIZ, ANA",
                                               "3 GARCÍA LÓPEZ, LUIS"}));
  ASSERT_TRUE(lista.seek(xb::Decimal(3)));
  EXPECT_EQ(lista.recno(), 5u);

  // The fields as the cover pages leave them, by record.
  struct Field {
    std::uint32_t recno;
    const char* field;
    std::string text;  // UTF-8, trailing blanks dropped; numbers and dates as the table stores them
  };
  // Record 1 is family 7's family record, holding the spouse and children fields; records 2 to 4
  // are its persons. Family 7 gets COMUNIDAD "12" without region() being called, while family 3's
  // region(9) is stored right-aligned as " 9".
  const std::vector<Field> fields = {
      {1, "DECLACLA", "+"},          {1, "DECLADNI", "12345678Z"},        {1, "COMUNIDAD", "12"},
      {1, "PERIODO", "20151231"},    {1, "DIAS", "365"},                  {1, "CONYUCLA", "+"},
      {1, "CONYUDNI", "87654321X"},  {1, "CONYUNOM", "LÓPEZ RUIZ, ANA"},  {1, "HIJO1CLA", "+"},
      {1, "HIJO1DNI", "11111111H"},  {1, "HIJO1NOM", "GARCÍA LÓPEZ, LUIS"}, {1, "HIJO2CLA", "-"},
      {1, "HIJO2NOM", "GARCÍA LÓPEZ, EVA"}, {1, "HIJO3CLA", ""},          {1, "CARACTER", ""},
      {1, "ELEDECLAR", ""},          {1, "RENIMPRES", "-"},              {1, "PATIMPRES", ""},
      {2, "DECLADNI", "12345678Z"},  {2, "COMUNIDAD", "12"},              {2, "CONYUCLA", "+"},
      {2, "CONYUNOM", "LÓPEZ RUIZ, ANA"}, {2, "RENIMPRES", ""},
      {3, "DECLADNI", "87654321X"},  {3, "CONYUCLA", "+"},                {3, "CONYUDNI", "12345678Z"},
      {3, "CONYUNOM", "GARCÍA PÉREZ, JUAN"},
      {4, "DECLADNI", "11111111H"},  {4, "CONYUCLA", ""},
      {5, "COMUNIDAD", " 9"},        {5, "CONYUCLA", ""},                 {5, "CODIGPOS", "28001"},
      {6, "COMUNIDAD", " 9"},        {6, "CODIGPOS", ""},
  };
  for (const Field& f : fields) {
    lista.go_to(f.recno);
    // raw() gives the stored bytes, so the field is compared as the table holds it, with only
    // trailing blanks removed and the code page converted.
    EXPECT_EQ(xb::cp850::to_utf8(xb::rtrim(lista.raw(f.field))), f.text) << "record " << f.recno << " " << f.field;
  }
  lista.go_to(1);
  // The name is also checked in raw bytes, which shows it is stored in code page 850 and not in
  // UTF-8.
  EXPECT_EQ(lista.raw("DECLANOM").substr(0, 6), "GARC\xD6" "A") << "code page 850";
  // Fields expected to be empty are blank-filled to their full width, not shortened.
  EXPECT_EQ(lista.raw("CARACTER"), "  ");
  EXPECT_EQ(lista.raw("PATIMPRES"), "  ");

  // Items by each of their three keys.
  xb::WorkArea& renta = opened.renta();
  renta.set_order(1);  // RENTA15.NDX: family, person, section
  // The key is fixed-width text: "  7" is the family number right-aligned in three characters,
  // then person "1", then section "A ".
  ASSERT_TRUE(renta.seek("  71A "));
  EXPECT_EQ(renta.number("ELEMENTO"), xb::Decimal(1));
  EXPECT_EQ(renta.number("VALOR1"), "21500.00"_dec);
  EXPECT_EQ(renta.number("VALOR2"), "3200.50"_dec);
  // The next entry under this order is the second item given with the same key, numbered ELEMENTO
  // 2.
  renta.skip(1);
  EXPECT_EQ(renta.number("ELEMENTO"), xb::Decimal(2));
  EXPECT_EQ(text_of(renta, "TEXTO"), "ÑANDÚ, S.A.");
  EXPECT_EQ(renta.number("VALOR1"), "900.10"_dec);
  // The section "B", given with a single character, appears padded to "B " in the key.
  ASSERT_TRUE(renta.seek("  31B "));
  EXPECT_EQ(renta.number("VALOR3"), "-125.40"_dec);
  renta.set_order(2);  // IMPRE15.NDX: family, section, person
  // Under IMPRE15 the section comes before the person: "  7" + "A " + "2".
  ASSERT_TRUE(renta.seek("  7A 2"));
  EXPECT_EQ(renta.number("VALOR1"), xb::Decimal(18000));
  EXPECT_EQ(renta.number("ELEMENTO"), xb::Decimal(1)) << "numbered per person";
  renta.set_order(3);  // PATRI15.NDX: family, person, class
  // The common item: family "  7", person "0", class "AC"; its APARTADO is two blanks.
  ASSERT_TRUE(renta.seek("  70AC"));
  EXPECT_EQ(renta.raw("APARTADO"), "  ");
  EXPECT_EQ(renta.number("VALOR"), "150000.00"_dec);
  EXPECT_EQ(renta.number("VALORANT"), "140000.00"_dec);
}

TEST_F(OfficeBuilderTest, AnInstalledOfficeTakesMoreAndTheNumbersGoOn) {
  {
    // Kept in its own scope so the first builder is gone before the second one works on the same
    // folder.
    OfficeBuilder first(dir.path());
    first.family(7).declarant("GARCIA PEREZ, JUAN", "12345678Z");
    first.item(7, 1, "A ").valor(1, "1.00");
    first.item(7, 1, "A ").valor(1, "2.00");
    first.build();
  }
  // The counter holds the highest family number given so far, right-aligned in its width.
  EXPECT_EQ(family_counter(), "  7") << "as the numbering of a new family leaves it";

  OfficeBuilder more(dir.path());
  more.family(12).declarant("RUIZ GIL, EVA", "33333333P");
  more.item(7, 1, "A ").valor(1, "3.00");
  // elemento(10) sets the number explicitly; the item before it continues the first build's 1 and
  // 2 with 3, and the item after it continues from 10 with 11.
  more.item(7, 1, "A ").elemento(10).valor(1, "10.00");
  more.item(7, 1, "A ").valor(1, "11.00");
  more.build();
  // Family 5 is below the counter's 12 and is still accepted; the counter keeps 12.
  more.family(5).declarant("SANZ ORTIZ, LUIS", "44444444A");
  more.build();  // a second build writes only what was given since the first
  EXPECT_EQ(family_counter(), " 12") << "never lowered";

  Opened opened(dir.path());
  EXPECT_TRUE(opened.result.rebuilt.empty());
  expect_indexes_match_rebuild(opened);
  xb::WorkArea& renta = opened.renta();
  std::vector<std::string> items;
  // The walk stops as soon as the key leaves "  71A ", so items of other persons or sections are
  // not collected.
  for (bool on = renta.seek("  71A "); on && !renta.eof() && renta.key() == "  71A "; renta.skip(1))
    items.push_back(renta.number("ELEMENTO").to_string() + ":" + renta.number("VALOR1").to_string());
  // Amounts given as "1.00" print through to_string as "1".
  EXPECT_EQ(items, (std::vector<std::string>{"1:1", "2:2", "3:3", "10:10", "11:11"}));
  std::vector<long> families;
  xb::WorkArea& lista = opened.lista();
  // In LISTA15's order the families come out by number, so family 5 precedes 7 even though it was
  // built last; each family has two rows, for persons 0 and 1.
  for (lista.go_top(); !lista.eof(); lista.skip(1))
    families.push_back(static_cast<long>(lista.number("RENTANUM").to_int()));
  EXPECT_EQ(families, (std::vector<long>{5, 5, 7, 7, 12, 12}));
}

TEST_F(OfficeBuilderTest, MistakesAreReportedTogetherAndNothingIsWritten) {
  {
    // Builds family 7 first, so that giving family 7 again below is a duplicate.
    OfficeBuilder base(dir.path());
    base.family(7).declarant("GARCIA PEREZ, JUAN", "12345678Z");
    base.build();
  }
  // Records every file's bytes by name, to compare them after the failed build.
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    before[entry.path().filename().string()] = test_support::read_bytes(entry.path().string());

  OfficeBuilder b(dir.path());
  b.family(7).declarant("OTRA, ANA", "");
  // family(8) without a declarant does not throw here; the mistake is reported by build().
  b.family(8);
  // Each set() on family 9 breaks a different rule: an unknown field, a value too long, text for a
  // date, a field the builder writes itself, and a person without a record. None of them throws at
  // the call.
  b.family(9)
      .declarant("NUEVA, EVA", "")
      .set("NOSUCH", "x")
      .set("CODIGPOS", "280011")
      .set("PERIODO", "31-12-2015")
      .set("RENTANUM", 10)
      .set_person(4, "DECLADIS", "1");
  b.family(10).declarant("OTRO, LUIS", "").set("DIAS", "36.5");
  b.item(7, 1, "A ").valor(1, "1.005");
  b.item(7, 1, "A ").valor(2, "12345678901.00");
  b.item(7, 1, "A ").set("VALOR5", "x");
  b.item(7, 1, "A ").set("ELEMENTO", xb::Decimal(4));
  b.item(7, 1, "A ").elemento(1000);
  // Checks that need LISTA15 (family 40, person 2 of family 7, person 3 of family 9) are also left
  // to build().
  b.item(40, 1, "A ");
  b.item(7, 2, "A ");
  b.item(9, 3, "A ");
  // Every mistake arrives in the message of a single exception, so each reason is looked for as a
  // substring.
  const std::string message = refusal([&b] { b.build(); });
  const std::vector<std::string> reasons = {
      "nothing was written",
      "family 7: LISTA15 already holds this family",
      "family 8: no declarant given",
      "family 9 (family record): LISTA15 has no field NOSUCH",
      "family 9 (family record): CODIGPOS C(5): \"280011\" is longer than the field",
      "family 9 (family record): PERIODO D(8): a date field takes an xb::Date",
      "family 9 (family record): RENTANUM is the builder's to write",
      "family 9: set_person(4, ...) for a person without a record (persons who file: 1)",
      "family 10 (family record): DIAS N(3,0): 36.5 has more decimals than the field",
      "item 7/1 \"A \": VALOR1 N(13,2): 1.005 has more decimals than the field",
      "item 7/1 \"A \": VALOR2 N(13,2): 12345678901 does not fit the field",
      "item 7/1 \"A \": VALOR5 N(13,2): \"x\" is not a plain decimal number",
      "item 7/1 \"A \": ELEMENTO is given with elemento()",
      "item 7/1 \"A \": ELEMENTO N(3,0): 1000 does not fit the field",
      "item 40/1 \"A \": LISTA15 has no record of family 40, person 1",
      "item 7/2 \"A \": LISTA15 has no record of family 7, person 2",
      "item 9/3 \"A \": LISTA15 has no record of family 9, person 3",
  };
  for (const std::string& reason : reasons) EXPECT_THAT(message, HasSubstr(reason));

  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    after[entry.path().filename().string()] = test_support::read_bytes(entry.path().string());
  // Comparing the maps also catches a file that appeared or vanished, not only one whose bytes
  // changed.
  EXPECT_TRUE(before == after) << "a file changed or appeared";
}

TEST_F(OfficeBuilderTest, WrongArgumentsAreRefusedWhereTheyAreGiven) {
  OfficeBuilder b(dir.path());
  // These mistakes can be seen without any table, so the call itself throws, unlike the mistakes
  // in the previous test, which wait for build().
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { b.family(0); }, "family 0: family numbers go from 1 to 998"},
      {[&] { b.family(999); }, "family 999: family numbers go from 1 to 998"},
      {[&] { b.family(7).child(7, "X", true); }, "child 7 is not one of the children 1 to 6"},
      {[&] { b.family(7).declarant("PÉREZ €", ""); },
       "declarant's name: \"PÉREZ €\" holds a character that code page 850 lacks"},
      {[&] { b.item(7, 9, "A "); }, "person 9 is not 0 (held in common) or a person 1 to 8"},
      {[&] { b.item(7, 1, "ABC"); }, "APARTADO \"ABC\" is longer than two characters"},
      {[&] { b.item(7, 1, "A ").valor(1, "12,50"); }, "VALOR1: \"12,50\" is not an amount"},
      {[&] { b.item(7, 1, "A ").valorant(""); }, "VALORANT: \"\" is not an amount"},
  };
  for (const auto& [call, reason] : cases) EXPECT_THAT(refusal(call), HasSubstr(reason));
}

// The shared key scripts lead through the whole program to a built family and out again.
TEST_F(OfficeBuilderTest, KeyScriptsOpenABuiltFamilyThroughTheProgram) {
  namespace keys = test_support::keys;
  OfficeBuilder b(dir.path());
  b.family(7).declarant("GARCÍA PÉREZ, JUAN", "12345678Z");
  b.build();

  app::test::Station st(dir.path());
  // Each traced screen is copied into shots, so later drawing cannot alter the shots already kept.
  std::vector<con::Screen> shots;
  st.backend.set_trace([&shots](const con::Screen* screen, int, bool, int) {
    if (screen != nullptr) shots.push_back(*screen);
  });
  // The key scripts are plain strings, joined into one sequence and typed in one go.
  st.type(keys::kTitleToMainMenu + keys::open_family(7) + keys::kLeaveFamilyAndProgram);
  EXPECT_EQ(app::ZUL(st.s), 0);
  // Clearing the trace drops the callback that refers to shots before shots is read.
  st.backend.set_trace({});
  EXPECT_TRUE(st.backend.finished());

  // The family menu is the first shot whose row 1 holds the 13-character label starting at column
  // 4.
  const auto menu = std::find_if(shots.begin(), shots.end(), [](const con::Screen& s) {
    return test_support::at(s, 1, 4, 13) == "Familia    : ";
  });
  ASSERT_NE(menu, shots.end());
  // Forty characters from column 4 take in the label, the family number in three columns and the
  // name.
  EXPECT_EQ(test_support::trimmed(test_support::at(*menu, 1, 4, 40)), "Familia    :   7 GARCÍA PÉREZ, JUAN");
  EXPECT_EQ(test_support::prompt_line(*menu), "¿ OPCION ?    [ ]  [-] Salir");
  EXPECT_EQ(test_support::prompt_line(st.console.screen()), "Salida de QUIRMEDA-15. Gracias por su utilización");
}

}  // namespace
