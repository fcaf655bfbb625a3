// Cover page 2 driven through the scripted console on the shipped data: the
// children, relatives, other parent and representative as typed, the children's
// person records (created, deleted, recalled), the states the save reopens and
// the page's captions.
#include "app/register/cover_page2.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/register/declarant_chooser.hpp"
#include "family_test_support.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace {

using app::test::cp;
using app::test::pad;
using app::test::Person;
using app::test::Station;

// Fields of a record as the test writes them (name, text).
using Texts = std::vector<std::pair<std::string, std::string>>;

class CoverPage2Test : public app::test::RegisterFixture {
 protected:
  // Family 7 (after another family), its declarant record (and the spouse's),
  // each with `texts` of its own, and the page-1 state the entry leaves:
  // deleted records visible, area 5 current.
  Station& family(bool couple, Texts texts = {}, const Texts& declarant = {}, const Texts& spouse = {}) {
    Station& st = started();
    add(st, {3, 0, "OTRA, FAMILIA"});
    texts.emplace_back("CONYUCLA", couple ? "+" : " ");
    family_rec = add(st, {7, 0, "GARCÍA LÓPEZ, ANA", texts});
    add(st, {3, 1, "OTRA, FAMILIA"});
    add(st, {7, 1, "GARCÍA LÓPEZ, ANA", declarant});
    if (couple) add(st, {7, 2, "MUÑOZ SANZ, LUIS", spouse});
    st.s.areas.set_deleted_hidden(false);
    st.s.MNUMERO = 7;
    st.s.MREGISLIS = family_rec;
    st.s.MNOMBRE = pad("GARCÍA LÓPEZ, ANA", 35);
    st.s.MMEMCONFIR = "-";
    st.s.editor.set_confirm(false);
    c = app::CoverData();
    c.MCONYUCLA = couple ? "+" : " ";
    return st;
  }

  void page2(Station& st, std::string_view keys) {
    run(st, keys, [&] { app::DATOS11(st.s, c); });
  }

  // Bytes of fields `from` to `to` of record `recno` as another program reads them.
  std::string fields(long recno, int from, int to) const {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    t.go_to(static_cast<std::uint32_t>(recno));
    std::string bytes;
    for (int n = from; n <= to; ++n) bytes += std::string(t.raw(n));
    return bytes;
  }
  // Record numbers of family 7's records with DECLANUM `declanum`, and whether deleted.
  std::vector<std::pair<long, bool>> persons(long declanum) const {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    std::vector<std::pair<long, bool>> found;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.number("RENTANUM") == xb::Decimal(7) && t.number("DECLANUM") == xb::Decimal(declanum))
        found.emplace_back(static_cast<long>(r), t.deleted());
    }
    return found;
  }

  app::CoverData c;
  long family_rec = 0;
};

const std::string kBlankChild = " " + std::string(10, ' ') + std::string(35, ' ') + "     " + "    ";
const std::string kBlankRelative = std::string(10, ' ') + std::string(35, ' ') + "     " + "   " + "0";

TEST_F(CoverPage2Test, TypedFamilyIsSavedAsTyped) {
  // Child 2 is on file, not filing, with a label of her own.
  // The family's returns were finished as individual returns.
  Station& st = family(true, {{"HIJO2CLA", "-"}, {"HIJO2PAR", "NIETA"}, {"ELEDECLAR", "I"}, {"PATIMPRES", "- "}});
  c.MELEDECLAR = "I";
  c.MPATIMPRES = "-";
  page2(st,
        "+"                                                            // revise
        "+12345678Z{Enter}MUÑOZ GARCÍA, PEPA{Enter}0{Enter}1{Enter}"  // child 1 files
        "201012005{Enter}{Enter}ESP{Enter}"                            // her pop-up
        "-{Enter}MUÑOZ GARCÍA, LOLA{Enter}030{Enter}"                  // child 2 does not
        "215062010{Enter}{Enter}{Enter}{Enter}"                        // her pop-up
        "."                                                            // children end
        "X1234567L{Enter}PÉREZ RUIZ, JUAN{Enter}5{Enter}12"            // an ascendant
        "01011940{Enter}"                                              // his pop-up
        "."                                                            // relatives end
        "NO TIENE{Enter}LÓPEZ SANZ, MARÍA{Enter}"                      // other parent
        "23{Enter}{Enter}BAÑOS PONS, ÍÑIGO{Enter}"                     // representative
        " ");                                                          // save

  const std::string child1 = "+" + pad(" 12345678Z", 10) + pad("MUÑOZ GARCÍA, PEPA", 35) + "     " + "0 1 ";
  const std::string child2 = "-" + std::string(10, ' ') + pad("MUÑOZ GARCÍA, LOLA", 35) + "NIETA" + "030 ";
  const std::string relative1 = pad("X1234567L", 10) + pad("PÉREZ RUIZ, JUAN", 35) + "     " + "5 12";
  std::string expected = child1 + child2;
  for (int n = 3; n <= 6; ++n) expected += kBlankChild;
  expected += relative1;
  for (int n = 2; n <= 4; ++n) expected += kBlankRelative;
  EXPECT_EQ(fields(family_rec, 33, 108), expected);
  EXPECT_EQ(field_of(family_rec, "CUSTODNIF"), "NO TIENE  ");
  EXPECT_EQ(field_of(family_rec, "CUSTODNOM"), pad("LÓPEZ SANZ, MARÍA", 35));
  EXPECT_EQ(field_of(family_rec, "REPRESDNI"), "       23T");
  EXPECT_EQ(field_of(family_rec, "REPRESNOM"), pad("BAÑOS PONS, ÍÑIGO", 35));
  // Person blocks of the children and the ascendant in the family record.
  EXPECT_EQ(field_of(family_rec, "HIJO1SEX"), "2");
  EXPECT_EQ(field_of(family_rec, "HIJO1NAC"), "20050101");
  EXPECT_EQ(field_of(family_rec, "HIJO1PAIC"), "ESP");
  EXPECT_EQ(field_of(family_rec, "HIJO2NAC"), "20100615");
  EXPECT_EQ(field_of(family_rec, "OTRO1NAC"), "19400101");

  // Child 1 got a person record of its own, child 2 none.
  const auto child_records = persons(3);
  ASSERT_EQ(child_records.size(), 1u);
  const long rec = child_records[0].first;
  EXPECT_FALSE(child_records[0].second);
  EXPECT_EQ(field_of(rec, "DECLANOM"), pad("MUÑOZ GARCÍA, PEPA", 35));
  EXPECT_EQ(field_of(rec, "DECLADNI"), " 12345678Z");
  EXPECT_EQ(field_of(rec, "DECLASEX"), "2");
  EXPECT_EQ(field_of(rec, "DECLANAC"), "20050101");
  EXPECT_EQ(field_of(rec, "DECLAPAIC"), "ESP");
  EXPECT_TRUE(persons(4).empty());
  EXPECT_EQ(st.s.MMENUDECLA, "0123");
  // A child record added opens the returns.
  EXPECT_EQ(field_of(family_rec, "ELEDECLAR"), " ");
  EXPECT_EQ(field_of(family_rec, "PATIMPRES"), "  ");

  // The new child is found through the index after the family record; her
  // label, which has no input field, reads "HIJO" (a stored one is kept).
  ASSERT_TRUE(st.s.areas.current().seek(xb::Decimal(7)));
  EXPECT_EQ(static_cast<long>(st.s.areas.current().recno()), family_rec);
  EXPECT_EQ(app::person_label(st.s, '3'), "HIJO 1");
  EXPECT_EQ(app::person_label(st.s, '4'), "NIETA 2");
}

TEST_F(CoverPage2Test, DisplayShowsCaptionsAndAddsFilingChildren) {
  Station& st = family(false, {{"HIJO1CLA", "+"}, {"HIJO1NOM", cp("MUÑOZ GARCÍA, PEPA")}, {"HIJO1DIS", "9"},
                               {"OTRO1DNI", "X1234567L"}});
  const std::string before = read("LISTA15.DBF");
  page2(st, " ");
  EXPECT_EQ(st.s.MMENUDECLA, "13");
  EXPECT_EQ(read("LISTA15.DBF"), before);  // shown, nothing written
  EXPECT_EQ(c.A_HIJODIS[1], " ");          // codes out of range load blank
  EXPECT_EQ(c.MTEXTOCONV, app::kTextoConvDeclarante);

  const app::test::Shot& shot = shots.back();
  EXPECT_EQ(shot.at(1, 4, 38), "Familia    :   7 GARCÍA LÓPEZ, ANA    ");
  const std::string title = " 1.1.- DATOS DE CARATULA (2) : HIJOS, OTROS FAMILIARES Y REPRESENTANTE ";
  EXPECT_EQ(shot.at(3, static_cast<int>(79 - title.size()) / 2, static_cast<int>(title.size())), title);
  EXPECT_EQ(shot.at(7, 1, 33), "1 + " + std::string(10, ' ') + " MUÑOZ GARCÍA, PEPA");
  EXPECT_EQ(shot.at(15, 5, 10), "X1234567L ");
  EXPECT_EQ(app::test::trimmed(shot.at(20, 1, 16)), " Otro progenitor");
  EXPECT_EQ(shot.prompt(), "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios");
}

// The captions leave free every position a field of the page uses.
TEST_F(CoverPage2Test, CaptionsLeaveTheFieldsFree) {
  Station& st = family(false);
  page2(st, " ");
  const app::test::Shot& shot = shots.back();
  struct Span {
    int first_row, last_row, col, width;
  };
  for (const Span& f : {Span{7, 12, 3, 1}, Span{7, 12, 4, 75}, Span{15, 18, 5, 63}, Span{15, 18, 69, 10}, Span{20, 21, 18, 61}})
    for (int row = f.first_row; row <= f.last_row; ++row)
      EXPECT_EQ(shot.at(row, f.col, f.width), std::string(static_cast<std::size_t>(f.width), ' '))
          << "row " << row << " column " << f.col;
}

TEST_F(CoverPage2Test, ChildRecordIsDeletedAndRecalled) {
  Station& st = family(true, {{"HIJO1CLA", "+"}, {"HIJO1NOM", cp("MUÑOZ GARCÍA, PEPA")}, {"HIJO1FAM", "0"},
                              {"HIJO1CON", "0"}, {"HIJO1PAR", "NIETA"}});
  add(st, {7, 3, "MUÑOZ GARCÍA, PEPA"});
  const long count = static_cast<long>(field_of_all("DECLANUM").size());
  c.A_SEXO[3] = "2";
  c.A_NACI[3] = xb::Date::from_ymd(2005, 1, 1);

  // Blanking the row empties the child and deletes her record.
  page2(st, "+ ..{Enter}{Enter} ");
  EXPECT_EQ(fields(family_rec, 33, 40), kBlankChild);
  EXPECT_EQ(field_of(family_rec, "HIJO1SEX"), " ");
  ASSERT_EQ(persons(3).size(), 1u);
  EXPECT_TRUE(persons(3)[0].second);
  EXPECT_EQ(st.s.MMENUDECLA, "012");

  // Filing again recalls the same record; child 2 gets a new one.
  const std::string child = "{Enter}0{Enter}2{Enter}101012000{Enter}{Enter}{Enter}{Enter}";
  page2(st, "+" "+{Enter}MUÑOZ GARCÍA, EVA" + child + "+{Enter}MUÑOZ GARCÍA, LUIS" + child + "..{Enter}{Enter} ");
  EXPECT_EQ(static_cast<long>(field_of_all("DECLANUM").size()), count + 1);
  ASSERT_EQ(persons(3).size(), 1u);
  EXPECT_FALSE(persons(3)[0].second);
  EXPECT_EQ(field_of(persons(3)[0].first, "DECLANOM"), pad("MUÑOZ GARCÍA, EVA", 35));
  EXPECT_EQ(field_of(persons(3)[0].first, "DECLANAC"), "20000101");
  ASSERT_EQ(persons(4).size(), 1u);
  EXPECT_EQ(field_of(persons(4)[0].first, "DECLANOM"), pad("MUÑOZ GARCÍA, LUIS", 35));
  EXPECT_EQ(st.s.MMENUDECLA, "01234");
}

// Alone, the declarant accepts only "1" and "-" for living together; Esc then
// leaves without writing anything.
TEST_F(CoverPage2Test, EscAbandonsThePage) {
  Station& st = family(false);
  const std::string before = read("LISTA15.DBF");
  page2(st, "++{Enter}MUÑOZ GARCÍA, PEPA{Enter}0{Enter}0{Esc}");
  EXPECT_EQ(c.A_HIJOCON[1], "0");  // typed, refused, then Esc took it as it stood
  EXPECT_GE(shots.back().bells, 1);
  EXPECT_EQ(read("LISTA15.DBF"), before);
  EXPECT_EQ(st.s.MMENUDECLA, "1");
  EXPECT_EQ(st.s.A_VENTANA.depth(), 0u);
}

// Esc while the relationship table is open closes it and leaves the page.
TEST_F(CoverPage2Test, EscInsideRelationshipTable) {
  Station& st = family(true);
  const std::string before = read("LISTA15.DBF");
  page2(st, "++{Enter}MUÑOZ GARCÍA, PEPA{Enter}{Esc}");
  EXPECT_EQ(st.s.A_VENTANA.depth(), 0u);
  EXPECT_EQ(read("LISTA15.DBF"), before);
  EXPECT_EQ(st.s.MMENUDECLA, "012");
}

// Blanking the number of relative 2 clears the rest of row 16 and the
// relative's data.
TEST_F(CoverPage2Test, BlankedRelativeIsCleared) {
  Station& st = family(false, {{"OTRO2DNI", "X1234567L"}, {"OTRO2NOM", "PEREZ RUIZ, JUAN"}, {"OTRO2FAM", "5"},
                               {"OTRO2CON", "1"}, {"OTRO2NIV", "A"}});
  c.A_NACI[10] = xb::Date::from_ymd(1940, 1, 1);
  c.A_NIVE[2] = "A";
  page2(st, "+.{Enter}{Ctrl+Y}{Enter}.{Enter}{Enter} ");
  EXPECT_EQ(fields(family_rec, 88, 94), kBlankRelative);
  EXPECT_EQ(field_of(family_rec, "OTRO2NAC"), std::string(8, ' '));
  EXPECT_EQ(field_of(family_rec, "OTRO2NIV"), " ");
  EXPECT_EQ(shots.back().at(16, 16, 63), std::string(63, ' '));
}

// A finished return is opened again when a filing child's record is not yet
// prepared: separate returns only (an individual or joint return reopens
// through the declarant's, the spouse's or the family record, below).
struct Reopen {
  const char* eledeclar;
  const char* renimpres;
  const char* after;
};

class CoverPage2ReopenTest : public CoverPage2Test, public ::testing::WithParamInterface<Reopen> {};

TEST_P(CoverPage2ReopenTest, SavingReopensUnpreparedChildReturn) {
  const Reopen& k = GetParam();
  Station& st = family(true, {{"HIJO1CLA", "+"}, {"HIJO1NOM", cp("MUÑOZ GARCÍA, PEPA")}, {"HIJO1FAM", "0"},
                              {"HIJO1CON", "0"}, {"ELEDECLAR", k.eledeclar}, {"PATIMPRES", "- "}});
  add(st, {7, 3, "MUÑOZ GARCÍA, PEPA", {{"RENIMPRES", k.renimpres}, {"PATIMPRES", "  "}}});
  c.MELEDECLAR = k.eledeclar;
  c.MPATIMPRES = "-";
  c.A_SEXO[3] = "2";
  c.A_NACI[3] = xb::Date::from_ymd(2005, 1, 1);
  page2(st, "+{PgDn}{PgDn}..{Enter}{Enter} ");
  ASSERT_EQ(persons(3).size(), 1u);
  EXPECT_EQ(field_of(persons(3)[0].first, "RENIMPRES"), k.renimpres);
  EXPECT_EQ(field_of(family_rec, "ELEDECLAR"), k.after);
  EXPECT_EQ(field_of(family_rec, "PATIMPRES"), "- ");  // the child's wealth return is not finished
  EXPECT_EQ(st.s.MMENUDECLA, "0123");
}

INSTANTIATE_TEST_SUITE_P(States, CoverPage2ReopenTest,
                         ::testing::Values(Reopen{"I", "- ", "I"}, Reopen{"I", "+O", "I"}, Reopen{"S", "- ", " "},
                                           Reopen{"C", "- ", "C"}));

// A saved edit pass reopens the family's finished returns not yet prepared as
// a save of page 1 does (a child, filing or not, changes the family's
// minimums): the joint return through the family record, individual and
// separate returns through the declarant's record, separate ones through the
// spouse's too; a finished wealth return through a member's. A prepared return
// stays, and a page kept without editing writes nothing.
struct Reopening {
  const char* what;
  bool couple;
  Texts family, declarant, spouse;
  std::string keys;
  const char* child;      // HIJO1CLA after the page
  const char* eledeclar;  // ELEDECLAR after it
  const char* patimpres;  // the family record's PATIMPRES after it
};

void PrintTo(const Reopening& k, std::ostream* os) { *os << k.what; }

class CoverPage2ReopeningTest : public CoverPage2Test, public ::testing::WithParamInterface<Reopening> {};

TEST_P(CoverPage2ReopeningTest, ASavedPageReopensAsPageOneDoes) {
  const Reopening& k = GetParam();
  Station& st = family(k.couple, k.family, k.declarant, k.spouse);
  for (const auto& [field, value] : k.family) {
    if (field == "ELEDECLAR") c.MELEDECLAR = value;
    if (field == "PATIMPRES") c.MPATIMPRES = value.substr(0, 1);
  }
  const std::string before = read("LISTA15.DBF");
  page2(st, k.keys);
  EXPECT_EQ(field_of(family_rec, "HIJO1CLA"), k.child);
  EXPECT_EQ(field_of(family_rec, "ELEDECLAR"), k.eledeclar);
  EXPECT_EQ(field_of(family_rec, "PATIMPRES"), k.patimpres);
  if (k.keys == " ") {
    EXPECT_EQ(read("LISTA15.DBF"), before);  // shown and kept: nothing written
  }
}

// Child 1, who does not file, added to a declarant alone; child 1 (on file,
// not filing) taken off; the page shown and kept.
const std::string kChildAdded = "+" "-{Enter}MUÑOZ GARCÍA, LOLA{Enter}0{Enter}1{Enter}"
                                "215062010{Enter}{Enter}{Enter}{Enter}" "..{Enter}{Enter} ";
const std::string kChildTakenOff = "+ ..{Enter}{Enter} ";
const std::string kShown = " ";
const Texts kChildOnFile{{"HIJO1CLA", "-"}, {"HIJO1NOM", "MUNOZ GARCIA, LOLA"}, {"HIJO1FAM", "0"}, {"HIJO1CON", "0"}};

Texts with(Texts texts, const Texts& more) {
  texts.insert(texts.end(), more.begin(), more.end());
  return texts;
}

INSTANTIATE_TEST_SUITE_P(
    States, CoverPage2ReopeningTest,
    ::testing::Values(
        Reopening{"individual, declarant not prepared", false, {{"ELEDECLAR", "I"}}, {{"RENIMPRES", "- "}}, {},
                  kChildAdded, "-", " ", "  "},
        Reopening{"individual, declarant prepared", false, {{"ELEDECLAR", "I"}}, {{"RENIMPRES", "+O"}}, {},
                  kChildAdded, "-", "I", "  "},
        Reopening{"joint, not prepared", true, with(kChildOnFile, {{"ELEDECLAR", "C"}, {"RENIMPRES", "- "}}), {}, {},
                  kChildTakenOff, " ", " ", "  "},
        Reopening{"joint, prepared", true, with(kChildOnFile, {{"ELEDECLAR", "C"}, {"RENIMPRES", "+O"}}), {}, {},
                  kChildTakenOff, " ", "C", "  "},
        Reopening{"separate, the spouse's not prepared", true, with(kChildOnFile, {{"ELEDECLAR", "S"}}),
                  {{"RENIMPRES", "+O"}}, {{"RENIMPRES", "- "}}, kChildTakenOff, " ", " ", "  "},
        Reopening{"separate, both prepared", true, with(kChildOnFile, {{"ELEDECLAR", "S"}}), {{"RENIMPRES", "+O"}},
                  {{"RENIMPRES", "+O"}}, kChildTakenOff, " ", "S", "  "},
        Reopening{"wealth finished, declarant's not prepared", false, {{"ELEDECLAR", "I"}, {"PATIMPRES", "- "}},
                  {{"RENIMPRES", "+O"}, {"PATIMPRES", "- "}}, {}, kChildAdded, "-", "I", "  "},
        Reopening{"wealth finished, spouse's not prepared", true,
                  with(kChildOnFile, {{"ELEDECLAR", "C"}, {"RENIMPRES", "+O"}, {"PATIMPRES", "- "}}),
                  {{"PATIMPRES", "+ "}}, {{"PATIMPRES", "- "}}, kChildTakenOff, " ", "C", "  "},
        Reopening{"wealth finished and prepared", false, {{"ELEDECLAR", "I"}, {"PATIMPRES", "- "}},
                  {{"RENIMPRES", "+O"}, {"PATIMPRES", "+ "}}, {}, kChildAdded, "-", "I", "- "},
        Reopening{"shown and kept", false, with(kChildOnFile, {{"ELEDECLAR", "I"}, {"PATIMPRES", "- "}}),
                  {{"RENIMPRES", "- "}, {"PATIMPRES", "- "}}, {}, kShown, "-", "I", "- "}));

}  // namespace
