// Cover page 1 as a user types it: a new family with declarant and spouse, the
// same family found again and changed, the spouse removed and entered again.
#include "app/register/cover_page1.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/register/family_select.hpp"
#include "support/office_builder.hpp"
#include "console/scripted_backend.hpp"
#include "cover_test_support.hpp"
#include "family_test_support.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::cp;
using app::test::enters;
using app::test::Station;

// Keys of the new family of the scenario, up to "¿ CORRECTO ?": up to the
// declarant's window, up to the spouse's, the whole page.
const std::string kToDeclarantWindow =
    "{Enter}"                                              // period: 31-12-15
    "{Enter}12345678Z{Enter}MUÑOZ GARCÍA, ANA{Enter}"      // declarant
    "{Enter}{Enter}08G";                                   // disability, Ceuta, region, regime
const std::string kToSpouseWindow =
    kToDeclarantWindow +
    "201021970{Enter}{Enter}"                              // her window: sex, birth, country, change
    "CALLEPEÑA{Enter}12{Enter}{Enter}{Enter}{Enter}{Enter}28001MÓSTOLES{Enter}MADRID{Enter}{Enter}1"
    "+23{Enter}{Enter}LÓPEZ SANZ, JOSÉ{Enter}{Enter}{Enter}09";  // spouse; NIF letter added
const std::string kNewFamilyPage = kToSpouseWindow + "103041968{Enter}{Enter}";  // his window

class CoverPage1Test : public app::test::CoverFixture {
 protected:
  std::vector<bool> deleted_flags() const {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    std::vector<bool> flags;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      flags.push_back(t.deleted());
    }
    return flags;
  }
};

TEST_F(CoverPage1Test, NewFamilyWithSpouseFoundAgainChangedAndSpouseRemoved) {
  Station& st = started();
  st.s.MNUMERO = 999;
  // Page 1, "¿ CORRECTO ?" kept, "Alta Número" next number, page 2 shown and kept.
  ASSERT_TRUE(entracar(st, kNewFamilyPage + " +  "));
  EXPECT_EQ(st.s.MNUMERO, 1);
  EXPECT_EQ(st.s.MMENUDECLA.substr(0, 3), "012");
  EXPECT_FALSE(st.s.areas.deleted_hidden() == false);

  EXPECT_EQ(field_of_all("DECLANUM"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(field_of_all("RENTANUM"), (std::vector<std::string>{"  1", "  1", "  1"}));
  EXPECT_EQ(field_of(1, "DECLANOM"), xb::padr(cp("MUÑOZ GARCÍA, ANA"), 35));
  EXPECT_EQ(field_of(2, "DECLANOM"), xb::padr(cp("MUÑOZ GARCÍA, ANA"), 35));
  EXPECT_EQ(field_of(3, "DECLANOM"), xb::padr(cp("LÓPEZ SANZ, JOSÉ"), 35));
  EXPECT_EQ(field_of(1, "DECLADNI"), " 12345678Z");
  EXPECT_EQ(field_of(3, "DECLADNI"), "       23T");
  EXPECT_EQ(field_of(2, "CONYUDNI"), "       23T");
  EXPECT_EQ(field_of(3, "CONYUDNI"), " 12345678Z");
  EXPECT_EQ(field_of(1, "NOMBRVIA"), xb::padr(cp("PEÑA"), 30));
  EXPECT_EQ(field_of(1, "MUNIC"), xb::padr(cp("MÓSTOLES"), 18));
  EXPECT_EQ(field_of(1, "CODIGVIA"), "CALLE");
  EXPECT_EQ(field_of(1, "COMUNIDAD"), " 8");
  EXPECT_EQ(field_of(3, "COMUNIDAD"), " 9");
  EXPECT_EQ(field_of(1, "DIAS"), "365");
  EXPECT_EQ(field_of(1, "DECLASEX"), "2");
  EXPECT_EQ(field_of(1, "CONYUNAC"), "19680403");
  EXPECT_EQ(field_of(3, "DECLANAC"), "19680403");
  EXPECT_EQ(field_of(3, "CONYUNAC"), "19700201");
  EXPECT_EQ(field_of(1, "ELEDECLAR"), "0");
  EXPECT_EQ(field_of(1, "RENIMPRES"), "- ");
  EXPECT_EQ(field_of(1, "PATIMPRES"), "0 ");

  // Found again through the index; the address changed ("+" edits, "." skips
  // the complete declarant's row).
  leave(st);
  choose(st, 1);
  ASSERT_TRUE(entracar(st, "+{Enter}.{Enter}{Enter}{Enter}{Enter}"
                           "{Enter}{Ctrl+Y}OLMO{Enter}" + enters(10) + enters(6) + enters(4) + "  "));
  EXPECT_EQ(field_of(1, "NOMBRVIA"), xb::padr("OLMO", 30));
  EXPECT_EQ(field_of(1, "DECLANOM"), xb::padr(cp("MUÑOZ GARCÍA, ANA"), 35));
  EXPECT_EQ(field_of_all("DECLANUM").size(), 3u);

  // The spouse removed: the record is marked deleted, the family's copies blanked.
  const std::string to_spouse = "+{Enter}.{Enter}{Enter}{Enter}{Enter}" + enters(11);
  ASSERT_TRUE(entracar(st, to_spouse + "    "));
  EXPECT_EQ(deleted_flags(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(field_of(1, "CONYUCLA"), " ");
  EXPECT_EQ(field_of(1, "CONYUNOM"), std::string(35, ' '));
  EXPECT_EQ(st.s.MMENUDECLA.substr(0, 1), "1");
  EXPECT_TRUE(st.s.areas.deleted_hidden());

  // The spouse entered again: the same record is recalled, none appended.
  ASSERT_TRUE(entracar(st, to_spouse + "{Enter}+23{Enter}{Enter}LÓPEZ SANZ, JOSÉ" +
                               "{Enter}{Enter}{Enter}09" "103041968{Enter}{Enter}" "  "));
  EXPECT_EQ(deleted_flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(field_of(3, "DECLANOM"), xb::padr(cp("LÓPEZ SANZ, JOSÉ"), 35));
  EXPECT_EQ(field_of(3, "COMUNIDAD"), " 9");
  EXPECT_EQ(field_of(1, "CONYUCLA"), "+");
  EXPECT_EQ(field_of(1, "CONYUDNI"), "       23T");
  EXPECT_EQ(st.s.MMENUDECLA.substr(0, 3), "012");
}

TEST_F(CoverPage1Test, SkipOnTheDeclarantRowIsRefusedWhileTheDeclarantIsIncomplete) {
  Station& st = started();
  st.s.MNUMERO = 999;
  const int bells = st.console.bells();
  EXPECT_FALSE(entracar(st, "{Enter}."));  // the keys run out in the same field
  EXPECT_GT(st.console.bells(), bells);
  EXPECT_EQ(st.s.M_SALTO, "-");
  EXPECT_EQ(field_of_all("DECLANUM").size(), 0u);
}

}  // namespace

namespace {

// A blank typed over the spouse's code ends the row and clears it: the code
// shows blank at once, so that what the screen shows is what the save does.
TEST_F(CoverPage1Test, ABlankSpouseCodeShowsBlankBeforeTheSave) {
  Station& st = started();
  st.s.MNUMERO = 999;
  ASSERT_TRUE(entracar(st, kNewFamilyPage + " +  "));
  leave(st);
  choose(st, 1);
  const std::string to_spouse = "+{Enter}.{Enter}{Enter}{Enter}{Enter}" + enters(11);
  // A blank kept in the tax assignment, a blank typed over the spouse's "+"; the
  // keys run out at "¿ CORRECTO ?".
  EXPECT_FALSE(entracar(st, to_spouse + "  "));
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().prompt().substr(0, 13), "¿ CORRECTO ?");
  EXPECT_EQ(shots.back().at(20, 1, 78), std::string(78, ' '));
  EXPECT_EQ(field_of(1, "CONYUCLA"), "+");  // nothing saved yet
}

}  // namespace

namespace {

// While a person's window waits at its first field, row 23 holds the window's
// hint and nothing of the page's last hint beside the window: the regime's
// before the declarant's window, the region's before the spouse's.
TEST_F(CoverPage1Test, ThePromptLineBesideAPersonsWindowHoldsOnlyItsHint) {
  const std::string row23 =
      "║" + std::string(35, ' ') + "║  [1] Hombre /[2] Mujer" + std::string(18, ' ') + "║║";
  for (const std::string& keys : {kToDeclarantWindow, kToSpouseWindow}) {
    SCOPED_TRACE(keys);
    Station& st = started();
    st.s.MNUMERO = 999;
    EXPECT_FALSE(entracar(st, keys));  // the keys run out at the window's sex field
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.back().at(8, 45, 23), " DATOS COMPLEMENTARIOS ");
    EXPECT_EQ(shots.back().row(23), row23);
  }
}

// A spouse's record appended by a save that ended before the family record
// named her: the spouse entered again on page 1 takes that record, and the
// family ends with exactly one spouse record, named, holding what was typed.
TEST_F(CoverPage1Test, ASpouseRecordTheFamilyDoesNotNameIsTakenWhenTheSpouseIsEntered) {
  test_support::OfficeBuilder b(dir.path());
  b.family(5).declarant("GARCÍA, JUAN", "12345678Z").spouse_not_named("LÓPEZ, ANA", "87654321X");
  b.build();
  Station& st = started();
  choose(st, 5);
  ASSERT_EQ(st.s.MMENUDECLA, "1");  // she is no member yet

  ASSERT_TRUE(entracar(st, "+" + enters(3) + "{Enter}" + enters(4) + "1" "01011970{Enter}{Enter}" + enters(12) +
                               "+87654321X{Enter}LÓPEZ RUIZ, ANA" + enters(4) + "2" "01011972{Enter}{Enter}" "  "));
  const std::vector<std::string> families = field_of_all("RENTANUM");
  const std::vector<std::string> persons = field_of_all("DECLANUM");
  const std::vector<bool> deleted = deleted_flags();
  std::vector<long> spouses;
  for (std::size_t i = 0; i < persons.size(); ++i)
    if (std::stol(families[i]) == 5 && std::stol(persons[i]) == 2 && !deleted[i])
      spouses.push_back(static_cast<long>(i + 1));
  ASSERT_EQ(spouses.size(), 1u);
  EXPECT_EQ(persons.size(), 3u);  // none appended
  EXPECT_EQ(field_of(spouses[0], "DECLANOM"), xb::padr(cp("LÓPEZ RUIZ, ANA"), 35));
  EXPECT_EQ(stored(5, 0, "CONYUCLA"), "+");
  EXPECT_EQ(stored(5, 0, "CONYUNOM"), xb::padr(cp("LÓPEZ RUIZ, ANA"), 35));
  EXPECT_EQ(st.s.MMENUDECLA.substr(0, 3), "012");
}

}  // namespace
