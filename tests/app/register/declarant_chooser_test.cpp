// The declarant chooser inside a family: the prompt, the table of persons with
// the marks of their items, and what the chosen person leaves behind.
#include "app/register/declarant_chooser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_test_support.hpp"

namespace {

using app::test::Person;
using app::test::Shot;
using app::test::Station;

// Tests compare only this prefix of the prompt, since the chooser appends MMENSAJE after it (see
// the refusal test, which expects " / [0/1/3/5] Declarantes" added).
const std::string kChooser = "¿DECLARANTE?  [ ]  [.] Buscar /[-] Salir";

// `v` carries the chooser's variables (MMENUVAL, MPANTAENTR, MDECLAR, MPERCE) into each F_DECLARAN
// call and holds its results afterwards.
class DeclarantChooserTest : public app::test::RegisterFixture {
 protected:
  // Family 7: declarant, spouse, child 1 (label blank) and child 3 ("NIETA")
  // filing, child 2 not; items in RENTA15 of section "A " for the couple and
  // the declarant, "B " for child 3. Chosen as the family prompt leaves it.
  Station& family() {
    Station& st = started();
    // Family 3's records are interleaved with family 7's, so any lookup must filter on the family
    // number rather than take neighbouring records.
    add(st, {3, 0, "OTRA, FAMILIA"});
    family_rec = add(st, {7, 0, "GARCÍA LÓPEZ, ANA",
                          {{"CONYUCLA", "+"}, {"HIJO1CLA", "+"}, {"HIJO1PAR", "     "},
                           {"HIJO2CLA", "-"}, {"HIJO3CLA", "+"}, {"HIJO3PAR", "NIETA"}}});
    add(st, {3, 1, "OTRA, FAMILIA"});
    add(st, {7, 1, "GARCÍA LÓPEZ, ANA"});
    add(st, {7, 2, "MUÑOZ SANZ, LUIS"});
    // Children take DECLANUM 2 + n: child 1 is 3, child 3 is 5; child 2 does not file, so no
    // record 4 is added.
    child1_rec = add(st, {7, 3, "MUÑOZ GARCÍA, PEPA"});
    add(st, {7, 5, "MUÑOZ GARCÍA, LOLA"});
    // Items: persons 0 and 1 under "A ", 5 under "B ", 2 under "C "; person 3 has none, which the
    // "" code case relies on.
    item(st, 0, "A ");
    item(st, 1, "A ");
    item(st, 5, "B ");
    item(st, 2, "C ");
    st.s.MNUMERO = 7;
    st.s.MREGISLIS = family_rec;
    // MNOMBRE is the code page 850 form of the name, padded with 18 spaces.
    st.s.MNOMBRE = xb::cp850::from_utf8("GARCÍA LÓPEZ, ANA").text + std::string(18, ' ');
    // The digits the chooser accepts; F_DECLA turns "0135" into the "0/1/3/5" seen in MMENSAJE.
    st.s.MMENUDECLA = "0135";
    // A marker is drawn, saved into MPANTAENTR and cleared, so a test can check that the chooser
    // restores rows 2-24.
    st.console.screen().say(12, 10, "PANTALLA DE ENTRADA");
    v.MMENUVAL = "0135";
    v.MPANTAENTR = st.console.screen().save(2, 0, 24, 79);
    st.console.screen().clear_area(2, 0, 24, 79);
    st.s.areas.select(app::kAreaRenta);
    return st;
  }

  // Leaves the Lista area selected after adding the RENTA15 record, as the callers expect.
  static void item(Station& st, long declanum, const std::string& apartado) {
    st.s.areas.select(app::kAreaRenta);
    ASSERT_TRUE(app::ADDREC(st.s));
    xb::WorkArea& r = st.s.areas.current();
    r.set_number("RENTANUM", 7);
    r.set_number("DECLANUM", declanum);
    r.set_text("APARTADO", apartado);
    app::UNLOCK_ALL(st.s);
    st.s.areas.select(app::kAreaLista);
  }

  bool choose(Station& st, std::string_view keys, std::string_view code) {
    return run(st, keys, [&] { return app::F_DECLARAN(st.s, v, code); });
  }

  app::ChooserVars v;
  long family_rec = 0;
  long child1_rec = 0;
};

// Each character is joined with "/"; one digit gives itself and an empty string gives an empty
// string.
TEST(DeclaDigits, JoinedWithSlashes) {
  EXPECT_EQ(app::F_DECLA("0123"), "0/1/2/3");
  EXPECT_EQ(app::F_DECLA("012"), "0/1/2");
  EXPECT_EQ(app::F_DECLA("1"), "1");
  EXPECT_EQ(app::F_DECLA(""), "");
}

// A digit typed at the prompt answers at once, so only one screen is shot and no table opens.
TEST_F(DeclarantChooserTest, AChildWithoutLabelIsHijoAndItsRecordIsCurrent) {
  Station& st = family();
  st.s.MMENSAJE = "";
  EXPECT_TRUE(choose(st, "3", "A "));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].prompt().substr(0, kChooser.size()), kChooser);
  EXPECT_EQ(shots[0].at(12, 10, 19), "PANTALLA DE ENTRADA");  // rows 2-24 restored
  EXPECT_EQ(shots[0].at(1, 4, 20), "Familia    :   7 GAR");

  EXPECT_EQ(v.MDECLAR, "3");
  EXPECT_EQ(v.MPERCE, "HIJO 1");
  EXPECT_EQ(app::test::trimmed(st.row(1)), "    Declarante :   7/3.- HIJO 1: MUÑOZ GARCÍA, PEPA");
  EXPECT_EQ(st.s.MMENSAJE, "/ [0/1/3/5] Declarantes");
  EXPECT_EQ(st.s.areas.selected(), app::kAreaRenta);
  // The Lista area is left on the chosen person's record, here child 1's, while Renta stays
  // selected.
  EXPECT_EQ(static_cast<long>(st.s.areas.area(app::kAreaLista).recno()), child1_rec);
}

// Each case rewrites HIJO1PAR before choosing, so the labels of persons 0, 1 and 5 are checked
// against a blank child-1 label.
TEST_F(DeclarantChooserTest, RoleLabelsOfEveryPerson) {
  struct Case {
    std::string label1;  // HIJO1PAR
    std::string answer;
    std::string perce;
    std::string name;  // on row 1
  };
  const std::vector<Case> cases = {
      {"     ", "0", "MATRIM.", "GARCÍA LÓPEZ, ANA"},
      {"     ", "1", "DECLAR.", "GARCÍA LÓPEZ, ANA"},
      {"     ", "5", "NIETA 3", "MUÑOZ GARCÍA, LOLA"},
      {"HIJO ", "3", "HIJO  1", "MUÑOZ GARCÍA, PEPA"},  // a stored label is kept as it is
  };
  Station& st = family();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + " '" + c.label1 + "'");
    xb::WorkArea& f = st.s.areas.area(app::kAreaLista);
    f.go_to(static_cast<std::uint32_t>(family_rec));
    ASSERT_TRUE(f.lock_record());
    f.set_text("HIJO1PAR", c.label1);
    f.unlock_all();
    // "xx" matches no item, so no person is marked; only the role label and row 1 are checked.
    EXPECT_TRUE(choose(st, c.answer, "xx"));
    EXPECT_EQ(v.MPERCE, c.perce);
    EXPECT_EQ(app::test::trimmed(st.at(1, 20, 58)), "/" + c.answer + ".- " + c.perce + ": " + c.name);
    xb::WorkArea& a = st.s.areas.area(app::kAreaLista);
    EXPECT_EQ(a.number("RENTANUM"), 7);
    EXPECT_EQ(a.number("DECLANUM"), std::stol(c.answer));
  }
}

TEST_F(DeclarantChooserTest, TableOfPersonsMarksThoseWithItemsAndTheAnswerClosesIt) {
  Station& st = family();
  // An unchanged window depth after the call shows the table's window was closed.
  const std::size_t depth = st.s.A_VENTANA.depth();
  // "." opens the table and "1" answers from it, giving two shots: the prompt and the table.
  EXPECT_TRUE(choose(st, ".1", "A "));
  ASSERT_EQ(shots.size(), 2u);
  const Shot& table = shots[1];
  EXPECT_NE(table.row(8).find(" TABLA DE DECLARANTES "), std::string::npos);
  EXPECT_EQ(table.at(10, 36, 14), "Declar.Nombre ");
  // "->" marks the persons who have an item in the section passed as `code`, here persons 0 and 1
  // under "A ".
  EXPECT_EQ(table.at(11, 39, 26), "->0 MATRIMONIO EN CONJUNTO");
  EXPECT_EQ(table.at(12, 39, 21), "->1 GARCÍA LÓPEZ, ANA");
  EXPECT_EQ(table.at(13, 39, 20), "  2 MUÑOZ SANZ, LUIS");
  EXPECT_EQ(table.at(14, 39, 22), "  3 MUÑOZ GARCÍA, PEPA");
  EXPECT_EQ(table.at(15, 39, 22), "  5 MUÑOZ GARCÍA, LOLA");
  // Five persons fill rows 11-15, so rows 16-19 stay blank.
  for (int r = 16; r <= 19; ++r) EXPECT_EQ(table.at(r, 36, 43), std::string(43, ' ')) << r;
  EXPECT_EQ(table.prompt().substr(0, kChooser.size()), kChooser);
  EXPECT_EQ(table.at(23, 19, 1), " ");  // the answer reset to a blank

  EXPECT_EQ(st.s.A_VENTANA.depth(), depth);
  EXPECT_EQ(st.at(11, 39, 26), std::string(26, ' '));
  EXPECT_EQ(app::test::trimmed(st.at(1, 4, 60)), "Declarante :   7/1.- DECLAR.: GARCÍA LÓPEZ, ANA");

  // Another code marks others; "" marks whoever has any item; "xx" none.
  EXPECT_TRUE(choose(st, ".-", "B "));
  EXPECT_EQ(shots[1].at(11, 39, 2), "  ");
  EXPECT_EQ(shots[1].at(15, 39, 2), "->");
  // "" marks persons 0, 1, 2 and 5, who have items; person 3 on row 14 has none.
  EXPECT_TRUE(choose(st, ".-", ""));
  for (int r : {11, 12, 13, 15}) EXPECT_EQ(shots[1].at(r, 39, 2), "->") << r;
  EXPECT_EQ(shots[1].at(14, 39, 2), "  ");
  EXPECT_TRUE(choose(st, ".-", "xx"));
  for (int r = 11; r <= 15; ++r) EXPECT_EQ(shots[1].at(r, 39, 2), "  ") << r;
}

TEST_F(DeclarantChooserTest, WithoutTheCoupleTheTableStartsWithTheDeclarant) {
  Station& st = family();
  // Without "0" in MMENUVAL the couple's row is dropped, so four rows fill 11-14 and row 15 is
  // blank.
  v.MMENUVAL = "135";
  EXPECT_TRUE(choose(st, ".-", "A "));
  EXPECT_EQ(shots[1].at(11, 39, 21), "->1 GARCÍA LÓPEZ, ANA");
  EXPECT_EQ(shots[1].at(15, 36, 43), std::string(43, ' '));
}

// The table lists the person records the family record names: a spouse's
// record while the family names no spouse, and child 2's, who does not file,
// are left out (records a cover save cut short may leave).
TEST_F(DeclarantChooserTest, TheTableListsOnlyThePersonsTheFamilyNames) {
  Station& st = family();
  xb::WorkArea& f = st.s.areas.area(app::kAreaLista);
  f.go_to(static_cast<std::uint32_t>(family_rec));
  ASSERT_TRUE(f.lock_record());
  // Blanking CONYUCLA leaves the spouse's record (DECLANUM 2) out of the table even though the
  // record still exists.
  f.set_text("CONYUCLA", " ");
  f.unlock_all();
  add(st, {7, 4, "MUÑOZ GARCÍA, LUIS"});
  v.MMENUVAL = "135";
  EXPECT_TRUE(choose(st, ".-", "xx"));
  const Shot& table = shots[1];
  EXPECT_EQ(table.at(11, 41, 19), "1 GARCÍA LÓPEZ, ANA");
  EXPECT_EQ(table.at(12, 41, 20), "3 MUÑOZ GARCÍA, PEPA");
  EXPECT_EQ(table.at(13, 41, 20), "5 MUÑOZ GARCÍA, LOLA");
  for (int r = 14; r <= 19; ++r) EXPECT_EQ(table.at(r, 36, 43), std::string(43, ' ')) << r;
}

TEST_F(DeclarantChooserTest, DigitsNotOfferedAreRefusedAndMinusLeaves) {
  Station& st = family();
  st.s.MMENSAJE = "/ [0/1/3/5] Declarantes";
  const int bells = st.console.bells();
  // "2" is refused because MMENUDECLA "0135" lacks it, and "8" is refused too; each refusal rings
  // once, on top of the prompt's bell, and "-" leaves.
  EXPECT_TRUE(choose(st, "28-", "A "));
  EXPECT_EQ(shots.back().bells - bells, 3);  // the prompt and two refusals
  EXPECT_EQ(shots[0].prompt(), kChooser + " / [0/1/3/5] Declarantes");
  EXPECT_EQ(v.MDECLAR, "-");
  EXPECT_EQ(st.s.areas.selected(), app::kAreaRenta);
  EXPECT_EQ(st.s.MMENSAJE, "/ [0/1/3/5] Declarantes");
  // After leaving, row 1 still shows the family header rather than a declarant line, and MMENSAJE
  // is unchanged.
  EXPECT_EQ(st.at(1, 4, 13), "Familia    : ");
}

}  // namespace
