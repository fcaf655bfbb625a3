// The cover pages as a user works through them from the family prompt: a family
// created over both pages, found again by number and by name, its address
// changed; then the states and bytes a plain save of page 1 leaves, and a
// creation a station switched off cut short, completed by page 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/register/cover_page1.hpp"
#include "app/register/family_select.hpp"
#include "app/shell/menus.hpp"
#include "console/scripted_backend.hpp"
#include "cover_test_support.hpp"
#include "family_test_support.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::cp;
using app::test::enters;
using app::test::pad;
using app::test::Station;

// Page 1 of a new family after the period's keys, up to "¿ CORRECTO ?".
std::string new_family_page(const std::string& period) {
  return period +
         "{Enter}12345678Z{Enter}MUÑOZ GARCÍA, ANA{Enter}"      // declarant
         "{Enter}{Enter}08G"                                    // disability, Ceuta, region, regime
         "201021970{Enter}{Enter}"                              // her window
         "CALLEPEÑA{Enter}12{Enter}{Enter}{Enter}{Enter}{Enter}28001MÓSTOLES{Enter}MADRID{Enter}{Enter}1"
         "+23{Enter}{Enter}LÓPEZ SANZ, JOSÉ{Enter}{Enter}{Enter}09"  // spouse
         "103041968{Enter}{Enter}";                             // his window
}

// Page 2 revised: child 1 files, child 2 does not; no relatives, no other parent
// nor representative; saved.
const std::string kChildrenPage =
    "+"
    "+12345678Z{Enter}MUÑOZ LÓPEZ, PEPA{Enter}0{Enter}1{Enter}"  // child 1 files
    "201012005{Enter}{Enter}ESP{Enter}"                          // her pop-up
    "-{Enter}MUÑOZ LÓPEZ, ÍÑIGO{Enter}030{Enter}"               // child 2 does not
    "115062010{Enter}{Enter}{Enter}{Enter}"                      // his pop-up
    ".."                                                         // children, relatives end
    "{Enter}{Enter}"                                             // other parent, representative
    " ";                                                         // save

// An existing family's page 1 gone through field by field and kept; `address`
// is typed over the street name.
std::string page1_through(const std::string& address) {
  return "+{Enter}.{Enter}{Enter}{Enter}{Enter}{Enter}" + address + "{Enter}" + enters(10) + enters(6) +
         enters(4) + "  ";
}

class CoverScenarioTest : public app::test::CoverFixture {
 protected:
  // Family 1 created on page 1 with its period; page 2 shown and kept.
  Station& created(const std::string& period = "{Enter}") {
    Station& st = started();
    st.s.MNUMERO = 999;
    EXPECT_TRUE(entracar(st, new_family_page(period) + " +  "));
    EXPECT_EQ(st.s.MNUMERO, 1);
    return st;
  }
  // Writes `value` into `field` of record `recno` as another program would.
  void poke(long recno, const std::string& field, const std::string& value) {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    t.go_to(static_cast<std::uint32_t>(recno));
    ASSERT_TRUE(t.lock_record(static_cast<std::uint32_t>(recno)));
    t.set_text(field, value);
    t.unlock_record(static_cast<std::uint32_t>(recno));
  }
  // Every record's bytes as another program reads them.
  std::vector<std::string> records() const {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    std::vector<std::string> all;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      std::string bytes = t.deleted() ? "*" : " ";
      for (int n = 1; n <= t.field_count(); ++n) bytes += std::string(t.raw(n));
      all.push_back(bytes);
    }
    return all;
  }
};

TEST_F(CoverScenarioTest, FamilyCreatedFoundByNumberAndNameAndMovedAsTyped) {
  Station& st = started();
  const std::string keys =
      "+"                                       // family prompt: a new family
      + new_family_page("{Enter}") + " +" + kChildrenPage +
      "-"                                       // family menu left
      "1{Enter}-"                               // found by number, left again
      ".MUÑ{Enter}"                             // search by name: the list
      "1{Enter}"                                // the number from the list
      "1" + page1_through("{Ctrl+Y}OLMO") +     // cover pages: the street changed
      "-"                                       // family menu left
      "-";                                      // family prompt left
  const bool finished = run(st, keys, [&st] {
    try {
      app::prepare_returns(st.s);
      return true;
    } catch (const con::ScriptEnded&) {
      return false;
    }
  });
  ASSERT_TRUE(finished);
  const auto listed = std::find_if(shots.begin(), shots.end(), [](const app::test::Shot& s) {
    return s.row(9).find(" LOCALIZACION DE DECLARANTES ") != std::string::npos && s.at(15, 37, 5) == "  1/1";
  });
  ASSERT_NE(listed, shots.end());
  EXPECT_EQ(listed->at(15, 37, 17), "  1/1 MUÑOZ GARCÍ");
  EXPECT_EQ(listed->at(16, 37, 17), "  1/3 MUÑOZ LÓPEZ");  // the filing child

  // The family's records through the family index, in record order.
  st.s.areas.select(app::kAreaLista);
  xb::WorkArea& a = st.s.areas.current();
  st.s.areas.set_deleted_hidden(true);
  ASSERT_TRUE(a.seek(xb::Decimal(1)));
  std::vector<long> recnos;
  while (!a.eof() && a.number("RENTANUM") == xb::Decimal(1)) {
    recnos.push_back(static_cast<long>(a.recno()));
    a.skip(1);
  }
  ASSERT_EQ(recnos, (std::vector<long>{1, 2, 3, 4}));
  EXPECT_EQ(field_of_all("DECLANUM"), (std::vector<std::string>{"0", "1", "2", "3"}));

  const std::string ana = pad("MUÑOZ GARCÍA, ANA", 35);
  const std::string jose = pad("LÓPEZ SANZ, JOSÉ", 35);
  const std::string pepa = pad("MUÑOZ LÓPEZ, PEPA", 35);
  EXPECT_EQ(ana.substr(0, 6), "MU\xA5OZ ");  // code page 850
  EXPECT_EQ(field_of_all("DECLANOM"), (std::vector<std::string>{ana, ana, jose, pepa}));
  EXPECT_EQ(field_of_all("DECLADNI"),
            (std::vector<std::string>{" 12345678Z", " 12345678Z", "       23T", " 12345678Z"}));
  // The family record.
  EXPECT_EQ(field_of(1, "CODIGVIA"), "CALLE");
  EXPECT_EQ(field_of(1, "NOMBRVIA"), xb::padr("OLMO", 30));
  EXPECT_EQ(field_of(1, "NUMERVIA"), xb::padr("12", static_cast<long>(field_of(1, "NUMERVIA").size())));
  EXPECT_EQ(field_of(1, "CODIGPOS"), "28001");
  EXPECT_EQ(field_of(1, "MUNIC"), pad("MÓSTOLES", 18));
  EXPECT_EQ(field_of(1, "MUNIC").substr(0, 3), "M\xE0S");
  EXPECT_EQ(app::test::trimmed(field_of(1, "PROVI")), "MADRID");
  EXPECT_EQ(field_of(1, "CONYUNOM"), jose);
  EXPECT_EQ(field_of(1, "CONYUNAC"), "19680403");
  EXPECT_EQ(field_of(1, "DECLANAC"), "19700201");
  EXPECT_EQ(field_of(1, "DIAS"), "365");
  EXPECT_EQ(field_of(1, "HIJO1CLA"), "+");
  EXPECT_EQ(field_of(1, "HIJO1NOM"), pepa);
  EXPECT_EQ(field_of(1, "HIJO1NAC"), "20050101");
  EXPECT_EQ(field_of(1, "HIJO2CLA"), "-");
  EXPECT_EQ(field_of(1, "HIJO2NOM"), pad("MUÑOZ LÓPEZ, ÍÑIGO", 35));
  EXPECT_EQ(field_of(1, "HIJO2NAC"), "20100615");
  EXPECT_EQ(field_of(1, "HIJO3CLA"), " ");
  EXPECT_EQ(field_of(1, "CARACTER"), "  ");  // the reservation released
  // The declarant's and the spouse's records cross-reference each other.
  EXPECT_EQ(field_of(2, "CONYUNOM"), jose);
  EXPECT_EQ(field_of(3, "CONYUNOM"), ana);
  EXPECT_EQ(field_of(3, "DECLANAC"), "19680403");
  EXPECT_EQ(field_of(2, "COMUNIDAD"), " 8");
  EXPECT_EQ(field_of(3, "COMUNIDAD"), " 9");
  // The filing child.
  EXPECT_EQ(field_of(4, "DECLASEX"), "2");
  EXPECT_EQ(field_of(4, "DECLANAC"), "20050101");
  EXPECT_EQ(field_of(4, "DECLAPAIC"), "ESP");
}

TEST_F(CoverScenarioTest, StoredDeletionFlagsAreWrittenBackByteForByte) {
  Station& st = created();
  leave(st);
  // Family record: declarant's block flag "+", spouse's " "; the person records alike.
  poke(1, "DECLABOR", "+");
  poke(1, "CONYUBOR", " ");
  poke(2, "DECLABOR", "+");
  poke(2, "CONYUBOR", " ");
  poke(3, "DECLABOR", " ");
  poke(3, "CONYUBOR", "+");
  choose(st, 1);
  const std::vector<std::string> before = records();
  ASSERT_TRUE(entracar(st, page1_through("")));
  EXPECT_EQ(records(), before);
  EXPECT_EQ(field_of(1, "DECLABOR"), "+");
  EXPECT_EQ(field_of(3, "CONYUBOR"), "+");
}

TEST_F(CoverScenarioTest, PeriodEndingOnTheFifteenthOfMarchGivesSeventyFourDays) {
  created("150315");  // dd-mm-yy: the full field moves on
  EXPECT_EQ(field_of(1, "PERIODO"), "20150315");
  EXPECT_EQ(field_of(1, "DIAS"), " 74");
}

TEST_F(CoverScenarioTest, FinishedIndividualReturnsReopenWhileTheDeclarantRecordIsUnprepared) {
  Station& st = created();
  leave(st);
  poke(1, "ELEDECLAR", "I");
  poke(3, "RENIMPRES", "+O");
  // A prepared declarant's return stays finished.
  poke(2, "RENIMPRES", "+O");
  choose(st, 1);
  ASSERT_TRUE(entracar(st, page1_through("")));
  EXPECT_EQ(field_of(1, "ELEDECLAR"), "I");
  leave(st);
  // One not yet prepared reopens the family's returns.
  poke(2, "RENIMPRES", "- ");
  choose(st, 1);
  ASSERT_TRUE(entracar(st, page1_through("")));
  EXPECT_EQ(field_of(1, "ELEDECLAR"), " ");
  EXPECT_EQ(field_of(2, "RENIMPRES"), "- ");
}

}  // namespace

namespace {

// A family whose creation a station switched off cut short: its record as the
// numbering appends it (page 1's data and a new family's states, in one
// write) names the declarant and a spouse who files, whose records were never
// appended. Its page 1 saved again adds them and leaves the states a new
// family's, as a whole creation does; once the family is whole, a person added
// opens its returns as for any family.
TEST_F(CoverScenarioTest, ACreationCutShortIsCompletedByPage1WithANewFamilysStates) {
  Station& st = started();
  const long recno = add(st, {2, 0, "RUIZ PONS, EVA",
                              {{"DECLACLA", "+"}, {"DECLADNI", " 12345678Z"}, {"DECLASEX", "2"},
                               {"CONYUCLA", "+"}, {"CONYUDNI", "       23T"}, {"CONYUNOM", cp("LÓPEZ SANZ, JOSÉ")},
                               {"CONYUSEX", "1"}, {"ELEDECLAR", "0"}, {"RENIMPRES", "- "}, {"PATIMPRES", "0 "}},
                              {{"COMUNIDAD", 8}, {"DIAS", 365}}});
  {
    st.s.areas.select(app::kAreaLista);
    xb::WorkArea& a = st.s.areas.current();
    a.go_to(static_cast<std::uint32_t>(recno));
    ASSERT_TRUE(a.lock_record());
    a.set_date("PERIODO", xb::Date::from_ymd(2015, 12, 31));
    a.set_date("DECLANAC", xb::Date::from_ymd(1970, 2, 1));
    a.set_date("CONYUNAC", xb::Date::from_ymd(1968, 4, 3));
    app::UNLOCK_ALL(st.s);
  }
  choose(st, 2);
  ASSERT_TRUE(entracar(st, page1_through("")));
  EXPECT_EQ(field_of_all("DECLANUM"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(field_of(2, "DECLANOM"), pad("RUIZ PONS, EVA", 35));
  EXPECT_EQ(field_of(3, "DECLANOM"), pad("LÓPEZ SANZ, JOSÉ", 35));
  EXPECT_EQ(field_of(recno, "ELEDECLAR"), "0");
  EXPECT_EQ(field_of(recno, "RENIMPRES"), "- ");
  EXPECT_EQ(field_of(recno, "PATIMPRES"), "0 ");

  // Whole now: a filing child added on page 2 opens the income returns.
  leave(st);
  choose(st, 2);
  ASSERT_TRUE(entracar(st, " " + kChildrenPage));
  EXPECT_EQ(field_of_all("DECLANUM"), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(field_of(recno, "ELEDECLAR"), " ");
  EXPECT_EQ(field_of(recno, "PATIMPRES"), "0 ");
}

// A new family created at the family prompt: the family menu that follows asks
// with its own prompt only, without the family prompt's "(+) Alta".
TEST_F(CoverScenarioTest, TheFamilyMenuOfANewFamilyCarriesNoFamilyPromptTail) {
  Station& st = started();
  const std::string keys = "+" + new_family_page("{Enter}") + " +" + kChildrenPage + "-" "-";
  ASSERT_TRUE(run(st, keys, [&st] {
    try {
      app::prepare_returns(st.s);
      return true;
    } catch (const con::ScriptEnded&) {
      return false;
    }
  }));
  const auto menu = std::find_if(shots.begin(), shots.end(), [](const app::test::Shot& s) {
    return s.at(5, 18, 9) == "[1] Datos" && s.at(1, 4, 13) == "Familia    : ";
  });
  ASSERT_NE(menu, shots.end());
  EXPECT_EQ(menu->prompt(), "¿ OPCION ?    [ ]  [-] Salir");
}

}  // namespace
