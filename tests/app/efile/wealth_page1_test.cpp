// Record 01 of the form-714 file (IMPPA1): the declarant's identification, the
// family's address, the obligation flags, the regime, the region and the
// signature, written for families of an office built for each case and checked
// at the positions of the record design. One resident declarant is kept whole
// as a golden file.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "page_test_support.hpp"
#include "app/efile/wealth_pages.hpp"
#include "record_test_support.hpp"
#include "support/golden.hpp"
#include "xbase/num/date.hpp"

namespace app::efile::test {
namespace {

using test_support::FamilyBuilder;

constexpr std::size_t kWealthPage1Length = 791;  // the field part: 809 less tags and indicator

// Family 7: the declarant living in Madrid (region 12) with a spouse who files,
// a representative, and a community-property regime.
void resident_couple(FamilyBuilder& f) {
  f.declarant("GARCIA LOPEZ JUAN", "12345678Z")
      .spouse("SANZ GIL ANA", "87654321X")
      .set("REGIMMAT", "G")
      .set("CODIGVIA", "CL")
      .set("NOMBRVIA", "Mayor" + blanks(24) + "+")
      .set("NUMERVIA", "12 bis")
      .set("ESCALVIA", "2")
      .set("PISOVIA", "3")
      .set("PUERTVIA", "B")
      .set("CODIGPOS", "28013")
      .set("MUNIC", "MADRID")
      .set("PROVI", "MADRID")
      .set("TELEFONO", "915551234")
      .set("REPRESDNI", "11111111H")
      .set("REPRESNOM", "GESTORIA PEÑA")
      .set_person(1, "DECLADIS", "2")
      .set_person(1, "CUOTAEFE", "150.25");
}

// The same family living abroad: its stored address is the foreign one.
void living_abroad(FamilyBuilder& f, const char* declaext) {
  resident_couple(f);
  f.set("DECLAEXT", declaext)
      .set("CODIGVIA", "RUE")
      .set("NOMBRVIA", "de la Paix" + blanks(19) + "+")
      .set("NUMERVIA", "12")
      .set("ESCALVIA", "")
      .set("CODIGPOS", "75001")
      .set("MUNIC", "PARIS")
      .set("PROVI", "ILE DE FRANCE")
      .set("TELEFONO", "600111222")
      .set_person(1, "DECLAPAIC", "FR");
}

// Record 01 of declarant `mdeclar` of family 7 as `setup` leaves it: the tag and
// indicator, then what IMPPA1 wrote.
std::string record(const std::function<void(FamilyBuilder&)>& setup, const std::string& mdeclar = "1",
                   const std::string& reference = "+") {
  PageOffice office;
  calc::test::CalcOffice& o = office.o;
  setup(o.b.family(7));
  Declaration d = office.wealth_declaration(mdeclar);
  o.s.MFECHA = xb::Date::from_ymd(2016, 9, 5);
  o.s.MMEMREFER = reference;
  d.M_DISCO = "\\AEAT\\714\\714007_" + mdeclar + ".PAT";
  const RecordOut out = PageOffice::sheet_of(d, IMPPA1, kWealthPage1Length);
  // The family table is left on the family record.
  EXPECT_EQ(o.s.areas.current().recno(), static_cast<std::uint32_t>(o.s.MREGISLIS));
  return "<T71401> " + out.bytes;
}

struct WealthPage1Case {
  const char* name;
  std::function<void(FamilyBuilder&)> setup;
  std::vector<std::pair<int, std::string>> fields;  // record position, bytes
  std::string mdeclar = "1";
};

void expect_fields(const WealthPage1Case& c) {
  const std::string rec = record(c.setup, c.mdeclar);
  for (const auto& [pos, bytes] : c.fields)
    EXPECT_EQ(record_at(rec, pos, bytes.size()), bytes) << c.name << ", position " << pos;
}

TEST(WealthPage1, AResidentDeclarantIsWrittenWhole) {
  const std::string rec = record(resident_couple);
  const std::vector<std::pair<int, std::string>> fields{
      {10,
       "12345678Z"
       "GARCIA" +
           blanks(9) + "LOPEZ" + blanks(10) + "JUAN" + blanks(11)},
      {64, "33"},  // disability 33 % to 64 %, Madrid
      // The address in Spain; the street without its change flag.
      {66, "CL   00000MAYOR" + blanks(45)},
      {126, "NUM00012BIS" + blanks(6) + "2  3  B  " + blanks(70)},
      {222,
       "28013"
       "00000"
       "MADRID" +
           blanks(24) +
           "28"
           "MADRID" +
           blanks(14)},
      {284, "915551234" + zeros(18)},
      {311, blanks(337)},
      {648,
       "000"
       "00"
       "AEAT 714 714007_1.PA" +
           zeros(13)},
      {686,
       "5"
       "12"
       "1"},  // community property, Madrid, a quota paid
      {690,
       "11111111H"
       "GESTORIA PE\xD1"
       "A" +
           blanks(19)},
      {731, "MADRID" + blanks(14) +
                "05"
                "SEPTIEMBRE"
                "2016" +
                blanks(34)},
  };
  for (const auto& [pos, bytes] : fields) EXPECT_EQ(record_at(rec, pos, bytes.size()), bytes) << "position " << pos;
  test_support::expect_golden("efile", "T71401.rec", rec.substr(9));
}

TEST(WealthPage1, NamesSplitIntoSurnamesAndGivenName) {
  const std::vector<std::pair<const char*, std::string>> cases{
      {"GARCIA JUAN", "GARCIA" + blanks(9) + blanks(15) + "JUAN" + blanks(11)},
      {"DE LA TORRE JUAN", "DE" + blanks(13) + "LA" + blanks(13) + "TORRE JUAN" + blanks(5)},
  };
  for (const auto& c : cases) {
    const char* name = c.first;
    const std::string rec = record([name](FamilyBuilder& f) {
      resident_couple(f);
      f.declarant(name, "12345678Z");
    });
    EXPECT_EQ(record_at(rec, 19, 45), c.second) << name;
  }
}

TEST(WealthPage1, ObligationDecidesAddressFlagsAndRegion) {
  const std::string abroad_address = blanks(5) + zeros(5) + blanks(53) + zeros(5) + blanks(88) + zeros(10) +
                                     blanks(30) + zeros(2) + blanks(20) + zeros(27);
  const std::string abroad_rest = "RUE DE LA PAIX 12 3 B" + blanks(29) + blanks(40) + "PARIS" + blanks(25) +
                                  blanks(100) + "75001" + blanks(5) + "ILE DE FRANCE" + blanks(17) + blanks(30) + "FR" +
                                  blanks(45);
  const std::vector<WealthPage1Case> cases{
      {"non-resident, real",
       [](FamilyBuilder& f) { living_abroad(f, "1"); },
       {{66, abroad_address}, {311, abroad_rest}, {648, "100"}, {687, "00"}}},
      {"non-resident, personal",
       [](FamilyBuilder& f) { living_abroad(f, "2"); },
       {{66, abroad_address}, {311, abroad_rest}, {648, "010"}, {687, "12"}}},
      {"earlier years' codes", [](FamilyBuilder& f) { living_abroad(f, "-"); }, {{66, abroad_address}, {648, "010"}}},
      // Resident, real: the country is not read, the Spanish address is written.
      {"resident, real",
       [](FamilyBuilder& f) { living_abroad(f, "3"); },
       {{66, "RUE  00000DE LA PAIX"},
        {126, "NUM00012"},
        {222, "7500100000PARIS"},
        {601, blanks(2)},
        {648, "001"},
        {687, "12"}}},
      // A non-resident without a country keeps the Spanish address.
      {"non-resident without a country",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("DECLAEXT", "1");
       },
       {{66, "CL   00000MAYOR"}, {311, blanks(50)}, {648, "100"}, {687, "00"}}},
  };
  for (const WealthPage1Case& c : cases) expect_fields(c);
}

TEST(WealthPage1, HouseNumbersAndTelephonesOfTheAddressInSpain) {
  const std::vector<WealthPage1Case> cases{
      {"kilometre",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("NUMERVIA", "KM5").set("TELEFONO", "600111222");
       },
       {{126, "KM 00005   "}, {284, zeros(9) + "600111222" + zeros(9)}}},
      {"no number",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("NUMERVIA", "S/N");
       },
       {{126, "S N00000   "}}},
      {"empty number, no telephone",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("NUMERVIA", "").set("TELEFONO", "");
       },
       {{126, "OTR00000   "}, {284, zeros(27)}}},
  };
  for (const WealthPage1Case& c : cases) expect_fields(c);
}

TEST(WealthPage1, DisabilityIsWrittenOnlyInTheRegionsThatAllowIt) {
  struct Dis {
    const char* declad;
    const char* region;
    const char* written;
    const char* region_field;
  };
  const std::vector<Dis> cases{{"2", "12", "33", "12"}, {"1", "17", "33", "17"}, {"3", "1", "65", "01"},
                               {"2", "2", "00", "02"},  {"3", "13", "00", "13"}, {" ", "12", "00", "12"}};
  for (const Dis& c : cases) {
    const std::string rec = record([c](FamilyBuilder& f) {
      resident_couple(f);
      f.set_person(1, "DECLADIS", c.declad).set_person(1, "COMUNIDAD", c.region);
    });
    EXPECT_EQ(record_at(rec, 64, 2), c.written) << c.declad << " in " << c.region;
    EXPECT_EQ(record_at(rec, 687, 2), c.region_field);
  }
}

TEST(WealthPage1, RegimeQuotaReferenceAndTheSpousesOwnRecord) {
  const std::vector<WealthPage1Case> cases{
      {"separate property",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("REGIMMAT", "S");
       },
       {{686, "6"}}},
      {"other regime",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("REGIMMAT", "O");
       },
       {{686, "7"}}},
      {"unknown regime",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set("REGIMMAT", "3");
       },
       {{686, " "}}},
      {"no spouse",
       [](FamilyBuilder& f) {
         f.declarant("GARCIA LOPEZ JUAN", "12345678Z").set("REGIMMAT", "G").set_person(1, "CUOTAEFE", "0");
       },
       {{686,
         " "
         "12"
         "0"},
        {690, blanks(9 + 32)}}},
      // The spouse's return: the spouse's record gives the person, the
      // declarant's identification in it gives the regime.
      {"spouse",
       [](FamilyBuilder& f) {
         resident_couple(f);
         f.set_person(2, "CUOTAEFE", "-3");
       },
       {{10,
         "87654321X"
         "SANZ" +
             blanks(11) + "GIL" + blanks(12) + "ANA" + blanks(12) + "00"},
        {653, "AEAT 714 714007_2.PA"},
        {686,
         "5"
         "12"
         "0"}},
       "2"},
  };
  for (const WealthPage1Case& c : cases) expect_fields(c);
  const std::string rec = record(resident_couple, "1", "-");
  EXPECT_EQ(record_at(rec, 653, 20), blanks(20));
}

}  // namespace
}  // namespace app::efile::test
