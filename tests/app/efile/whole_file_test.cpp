// Whole form-100 import files of returns with items in many sections, prepared
// through family-menu option 8 the way the office prepares them: every page the
// calculation flags is written, on as many sheets as its longest item list
// needs, every line of the length of its record, and a second preparation of
// the unchanged family writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/efile/direct.hpp"
#include "file_shape.hpp"
#include "record_test_support.hpp"
#include "support/office_builder.hpp"
#include "support/temp_dir.hpp"

namespace {

using app::efile::test::text_at;

namespace fs = std::filesystem;
using app::test::Station;
using test_support::OfficeBuilder;

using app::efile::test::kMark;

// Fixture that prepares family 5 once and can prepare it again. `prepare` builds the family,
// stores its station and writes the file. `prepare_again` only reruns the preparation on that
// stored station, so it needs an earlier `prepare` in the same test; otherwise `station` is still
// null.
class WholeFileTest : public app::test::IncomeFixture {
 protected:
  // Family 5 filing `choice` ("I" or "C") with what `items` adds, prepared
  // through family-menu option 8; the file's bytes.
  std::string prepare(const std::function<void(OfficeBuilder&)>& items, const std::string& choice = "I") {
    // The family's flags are set first and `items` runs after them, so a builder such as
    // `every_section` can still add to family 5 (its spouse, for one).
    Station& st = on_family([&](OfficeBuilder& b) {
      b.family(5).region(12).set("PATIMPRES", "0").set("ELEDECLAR", choice);
      items(b);
    });
    // The date and MMEMNIFSOF are fixed on the station after the family is opened and before
    // anything is written, so both preparations start from the same values.
    st.s.MFECHA = xb::Date::from_ymd(2016, 5, 2);
    st.s.MMEMNIFSOF = "B12345674";
    fs::create_directories(folder());
    // The station reference comes from the fixture, and its address is kept for `prepare_again`.
    station = &st;
    return prepare_again(choice);
  }

  // The same family prepared once more.
  std::string prepare_again(const std::string& choice) {
    Station& st = *station;
    // The keys are answered in order by IMPRDIRE. Some screen of the run must have waited at
    // `kMark`.
    run(st, "1++-", [&st] { app::efile::IMPRDIRE(st.s); });
    EXPECT_NE(waiting_at(kMark), nullptr);
    // The file name follows `choice`: "C" reads 100005_0.REN, and any other choice, "I" included,
    // reads 100005_1.REN.
    return test_support::read_bytes((folder() / (choice == "C" ? "100005_0.REN" : "100005_1.REN")).string());
  }

  // The writer's folder lies under the fixture's temporary directory, so each test starts without
  // earlier files.
  fs::path folder() const { return fs::path(dir.path()) / "AEAT" / "100"; }

  // Null until `prepare` sets it.
  Station* station = nullptr;
};

// Items in every section of the return of a couple filing jointly.
void every_section(OfficeBuilder& b) {
  // A spouse is added so the joint return has a second person. The items below use person digits
  // 1, 2 and, once, 0.
  b.family(5).spouse("SANZ, LUIS", "87654321X");
  // Each item is family, person digit and section code. `valor(n, amount)` sets value n, and
  // `texto` or `text_at` fills the item's text, with `text_at` placing each string at its
  // position.
  b.item(5, 1, "A ").texto("CONSTRUCCIONES SA").valor(4, "30000.00").valor(2, "4500.00").valor(10, "1905.00");
  b.item(5, 2, "A ").texto("HOSPITAL CENTRAL").valor(4, "18000.00").valor(2, "1800.00").valor(10, "1143.00");
  b.item(5, 1, "B ")
      .texto(text_at({{3, "9872023VH5797S0001WX"}, {23, "PISO CALLE MAYOR 3"}}))
      .valor(5, "1")
      .valor(4, "100.00")
      .valor(7, "1")
      .valor(21, "1")
      .valor(1, "120000.00")
      .valor(9, "6000.00")
      .valor(12, "800.00")
      .valor(11, "300.00");
  // The only item here with person digit 0. Its text also carries a NIF at position 61.
  b.item(5, 0, "B ")
      .texto(text_at({{3, "1234567AB1234C0001XY"}, {23, "LOCAL COMERCIAL"}, {61, "B12345674"}}))
      .valor(5, "7")
      .valor(4, "50.00")
      .valor(7, "1")
      .valor(21, "1");
  b.item(5, 2, "B ")
      .texto(text_at({{3, "NO CONSTA"}, {23, "APARTAMENTO PLAYA"}}))
      .valor(5, "2")
      .valor(4, "100.00")
      .valor(7, "2")
      .valor(21, "1")
      .valor(20, "100.00")
      .valor(3, "365")
      .valor(1, "90000.00")
      .valor(19, "1080.00");
  b.item(5, 1, "C1").texto("BANCO UNO").valor(8, "500.00").valor(11, "95.00");
  b.item(5, 2, "C2").texto("PRESTAMO").valor(8, "300.00");
  b.item(5, 1, "D1")
      .texto(text_at({{1, "ASESORIA"}, {28, "721.2"}, {60, "1"}}))
      .valor(1, "10000.00")
      .valor(5, "1000.00")
      .valor(18, "500.00")
      .valor(17, "200.00");
  b.item(5, 2, "D2")
      .texto(text_at({{1, "CONSULTA"}, {28, "841.0"}, {59, "+"}, {60, "5"}}))
      .valor(1, "8000.00")
      .valor(5, "1000.00")
      .valor(21, "425.00");
  b.item(5, 1, "D4")
      .texto(text_at({{1, "TAXI"}, {28, "721.2"}}))
      .valor(1, "1.00")
      .valor(11, "5000.00")
      .valor(8, "1.00")
      .valor(9, "1.00")
      .valor(10, "1.00")
      .valor(18, "1.00")
      .valor(22, "4000.00");
  b.item(5, 2, "D5")
      .texto(text_at({{1, "CEREAL"}, {20, "1.00"}, {24, "1.00"}, {28, "1"}, {35, "1.00"}}))
      .valor(1, "20000.00")
      .valor(18, "5200.00")
      .valor(20, "5200.00");
  // The entity's item puts an identifier at position 28 of its text.
  b.item(5, 1, "D6").texto(text_at({{1, "COMUNIDAD BIENES"}, {28, "E12345678"}})).valor(1, "50.00").valor(2, "1000.00");
  b.item(5, 1, "E2").texto(text_at({{46, "A12345674"}})).valor(10, "2").valor(1, "100.00");
  b.item(5, 2, "E3").texto("SOCIEDAD TRANSPAR.").valor(3, "200.00");
  b.item(5, 1, "E4").texto("CESION DERECHOS").valor(1, "150.00");
  b.item(5, 2, "E5").texto("ENTIDAD EXTRANJERA").valor(3, "300.00");
  b.item(5, 1, "F2").valor(12, "50.00").valor(6, "50.00");
  // Three F3 items differ by the code at text position 31 ("0", "3", "8"). In the sheet cases
  // below, "8" goes to record 09 and "0" to record 10.
  b.item(5, 1, "F3")
      .texto(text_at({{1, "TELEFONICA"}, {31, "0"}}))
      .valor(1, "1000.00")
      .valor(2, "1300.00")
      .valor(5, "300.00")
      .valor(6, "300.00")
      .valor(15, "300.00");
  b.item(5, 2, "F3")
      .texto(text_at({{1, "PISO"}, {31, "3"}}))
      .valor(1, "50000.00")
      .valor(2, "60000.00")
      .valor(6, "10000.00")
      .valor(18, "59")
      .valor(17, "200");
  b.item(5, 1, "F3")
      .texto(text_at({{1, "FONDO"}, {31, "8"}}))
      .valor(1, "2000.00")
      .valor(2, "2500.00")
      .valor(6, "500.00");
  b.item(5, 1, "F4").valor(2, "100.00").valor(7, "50.00");
  b.item(5, 2, "F5").valor(1, "10.00");
  b.item(5, 1, "DC").texto(text_at({{31, "1"}}));
  b.item(5, 1, "J1").valor(1, "1000.00");
  b.item(5, 2, "J2").valor(1, "100.00");
  b.item(5, 1, "J3").valor(1, "100.00");
  b.item(5, 1, "J4").texto(text_at({{1, "ONG AYUDA"}, {31, "5"}})).valor(1, "500.00");
  b.item(5, 1, "M4").valor(2, "100.00");
  b.item(5, 1, "OD").valor(1, "150.00");
  b.item(5, 1, "DA").valor(1, "100.00");
}

// Every record listed must appear at least once among the tags. A second preparation of the
// unchanged family must then give identical bytes.
TEST_F(WholeFileTest, AJointReturnWithItemsInEverySectionIsWrittenWholeAndTheSameTwice) {
  const std::string first = prepare(every_section, "C");
  efile_test::expect_well_formed(first, 12);
  const std::vector<std::string> tags = efile_test::record_tags(first);
  std::vector<std::string> records;
  for (const std::string& t : tags) records.push_back(t.substr(0, 2));
  for (const char* want : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15",
                           "16", "17", "18", "19", "24", "26"})
    EXPECT_NE(std::find(records.begin(), records.end(), want), records.end()) << "record " << want;

  // The same station is used and nothing is rebuilt, so any difference would come from the
  // preparation itself.
  const std::string second = prepare_again("C");
  EXPECT_EQ(second, first);
}

// A single F4 item whose only value is value 4 must not produce the tag `<T10010>` anywhere in the
// file.
TEST_F(WholeFileTest, GainsOfSectionF4WithOnlyValue4DoNotWritePage9) {
  const std::string bytes = prepare([](OfficeBuilder& b) { b.item(5, 1, "F4").valor(4, "250.00"); });
  efile_test::expect_well_formed(bytes, 12);
  EXPECT_EQ(bytes.find("<T10010>"), std::string::npos);
}

// ---- Sheets -------------------------------------------------------------------------------

struct SheetCase {
  // The case's name, which gtest also uses as the test's name.
  std::string name;
  std::function<void(OfficeBuilder&)> items;
  // The two-character record number compared against each tag's prefix.
  std::string record;  // the page's record
  // Zero means the page must not be written at all, as in the key-zero case.
  int sheets = 0;      // records written for it
  // Lets gtest print a failing case by its name instead of its bytes.
  friend void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }
};

// `count` items of `section` for the declarant, each with `fill` applied.
std::function<void(OfficeBuilder&)> items_of(const char* section, int count,
                                             std::function<void(test_support::ItemBuilder&)> fill) {
  // Captured by value, because the builder runs later, inside `prepare`. Every item goes to person
  // 1 of family 5.
  return [=](OfficeBuilder& b) {
    for (int i = 0; i < count; ++i) fill(b.item(5, 1, section));
  };
}

// Reuses `prepare` with one family per case.
class SheetTest : public WholeFileTest, public ::testing::WithParamInterface<SheetCase> {};

// The sheet count is the number of tags of the case's record. The first sheet's indicator is blank
// and every further one is "C". For example, four B items at three to a sheet give 2 sheets, " "
// then "C", and seven D6 items at two to a sheet give 4.
TEST_P(SheetTest, APageTakesTheSheetsOfItsLongestListAndMarksTheFurtherOnes) {
  const SheetCase& c = GetParam();
  const std::string bytes = prepare(c.items);
  efile_test::expect_well_formed(bytes, 12);
  std::vector<std::string> indicators;
  for (const std::string& t : efile_test::record_tags(bytes))
    if (t.substr(0, 2) == c.record) indicators.push_back(t.substr(2));
  ASSERT_EQ(static_cast<int>(indicators.size()), c.sheets);
  for (std::size_t i = 0; i < indicators.size(); ++i) EXPECT_EQ(indicators[i], i == 0 ? " " : "C") << "sheet " << i + 1;
}

// Two cases share record "10": F3 items coded "0" and "5" both go to it, three and two to a sheet.
// Seven coded "0" therefore take 3 sheets.
INSTANTIATE_TEST_SUITE_P(
    Pages, SheetTest,
    ::testing::Values(
        SheetCase{"RealEstateThreeToASheet",
                  items_of("B ", 4, [](auto& i) { i.valor(5, "1").valor(4, "100.00").valor(9, "1000.00"); }), "04", 2},
        SheetCase{"RealEstateOfKeyZeroTakesNoSheet",
                  items_of("B ", 4, [](auto& i) { i.valor(5, "0").valor(4, "100.00").valor(9, "1000.00"); }), "04", 0},
        SheetCase{"ActivitiesThreeToASheet", items_of("D1", 4, [](auto& i) { i.valor(1, "1000.00"); }), "05", 2},
        SheetCase{"ModulesTwoToASheet", items_of("D4", 3, [](auto& i) { i.valor(22, "1000.00"); }), "06", 2},
        SheetCase{"FarmingTwoToASheet", items_of("D5", 5, [](auto& i) { i.valor(1, "1000.00"); }), "07", 3},
        SheetCase{"EntitiesTwoToASheet", items_of("D6", 7, [](auto& i) { i.valor(2, "100.00"); }), "08", 4},
        SheetCase{"FundGainsThreeToASheet",
                  items_of("F3", 4,
                           [](auto& i) {
                             // Code "8" at text position 31 sends the gain to record 09 instead of
                             // record 10.
                             i.texto(text_at({{31, "8"}})).valor(6, "100.00");
                           }),
                  "09", 2},
        SheetCase{"ListedSharesThreeToASheet",
                  items_of("F3", 7,
                           [](auto& i) {
                             i.texto(text_at({{31, "0"}})).valor(6, "100.00");
                           }),
                  "10", 3},
        SheetCase{"OtherGainsTwoToASheet",
                  items_of("F3", 3,
                           [](auto& i) {
                             i.texto(text_at({{31, "5"}})).valor(6, "100.00");
                           }),
                  "10", 2},
        SheetCase{"LossesOfValue7ThreeToASheet", items_of("F4", 4, [](auto& i) { i.valor(7, "10.00"); }), "11", 2},
        SheetCase{"DonationsOneToASheet",
                  items_of("J4", 2,
                           [](auto& i) {
                             // Donations take one sheet each, so two J4 items give two records of
                             // page 16.
                             i.texto(text_at({{31, "5"}})).valor(1, "100.00");
                           }),
                  "16", 2}),
    [](const ::testing::TestParamInfo<SheetCase>& p) { return p.param.name; });

}  // namespace
