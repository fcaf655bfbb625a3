// Choosing, reserving and numbering families, as a user types at the family
// prompt and at "Alta Número", on one or two workstations.
#include "app/register/family_select.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/menus.hpp"
#include "family_test_support.hpp"
#include "support/key_scripts.hpp"
#include "xbase/num/format.hpp"

namespace {

using app::test::Person;
using app::test::Shot;
using app::test::Station;

const std::string kPrompt = "¿ FAMILIA ?       (.) Buscar / (-) Salir / (+) Alta";
const std::string kNoExiste = "¿ FAMILIA ?       (.) Buscar / (-) Salir / (+) Alta  ¡ NO EXISTE !";
const std::string kReservada = "¿ FAMILIA ?       (.) Buscar / (-) Salir / (+) Alta  ¡ RESERVADA !";
const std::string kAlta = "Alta Número      (-) Salir / (+) Correlativo";

class FamilySelectTest : public app::test::RegisterFixture {
 protected:
  // The family prompt as option 1 of the main menu asks it.
  std::string prompt(Station& st, std::string_view keys) {
    st.s.MOPCION = "1";
    st.s.MMENSAJE = "(+) Alta ";
    return run(st, keys, [&st] { return app::F_RENTA(st.s); });
  }

  bool numbering(Station& st, std::string_view keys) {
    st.s.MNUMERO = 999;
    return run(st, keys, [&st] { return app::number_new_family(st.s); });
  }

  // Writes the family counter into record 1 of RENTEXTO.
  static void set_counter(Station& st, const std::string& three) {
    st.s.areas.select(app::kAreaTexto);
    xb::WorkArea& t = st.s.areas.current();
    t.go_to(1);
    ASSERT_TRUE(t.lock_record());
    std::string text = t.text("TEXTO");
    text.resize(78, ' ');
    text.replace(60, 3, three);
    t.set_text("TEXTO", text);
    t.unlock_all();
    st.s.areas.select(app::kAreaLista);
  }

  // Family 7 with spouse and two filing children; another family's records in
  // between, so that the seek must go through the index.
  long family_seven(Station& st) {
    add(st, {3, 0, "RUIZ PEREZ, JUAN"});
    const long seven = add(st, {7, 0, "GARCÍA LÓPEZ, ANA",
                                {{"CONYUCLA", "+"}, {"HIJO1CLA", "+"}, {"HIJO2CLA", "-"}, {"HIJO3CLA", "+"}},
                                {{"COMUNIDAD", 8}}});
    add(st, {3, 1, "RUIZ PEREZ, JUAN"});
    add(st, {7, 1, "GARCÍA LÓPEZ, ANA", {}, {{"COMUNIDAD", 8}}});
    add(st, {7, 2, "MUÑOZ SANZ, LUIS", {}, {{"COMUNIDAD", 9}}});
    return seven;
  }
};

TEST_F(FamilySelectTest, AnExistingFamilyIsReservedAndItsPersonsAndRegionsSet) {
  Station& st = started();
  const long seven = family_seven(st);
  EXPECT_EQ(prompt(st, "7{Enter}"), "1");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].number_prompt(), kPrompt);
  EXPECT_EQ(shots[0].at(23, 17, 3), "  0");

  EXPECT_EQ(st.s.MNUMERO, 7);
  EXPECT_EQ(st.s.MREGISLIS, seven);
  EXPECT_EQ(st.s.MNOMBRE, xb::cp850::from_utf8("GARCÍA LÓPEZ, ANA").text + std::string(18, ' '));
  EXPECT_EQ(st.s.MCOMUNIDAD, 8);
  EXPECT_EQ(st.s.MCONYUCOM, 9);
  EXPECT_EQ(st.s.MMENUDECLA, "01235");
  EXPECT_EQ(st.s.MMENSAJE, "");
  EXPECT_EQ(st.s.areas.current().recno(), static_cast<std::uint32_t>(seven));
  EXPECT_EQ(app::test::trimmed(st.row(1)), "    Familia    :   7 GARCÍA LÓPEZ, ANA");
  EXPECT_EQ(st.at(23, 4, 10), std::string(10, ' '));
  EXPECT_EQ(field_of(seven, "CARACTER"), "R ");
}

TEST_F(FamilySelectTest, SpouseWithoutRegionTakesTheFamilysAndNoSpouseMeansDeclarantOnly) {
  Station& st = started();
  add(st, {4, 0, "SOLO, ANA", {{"HIJO6CLA", "+"}}, {{"COMUNIDAD", 13}}});
  add(st, {5, 0, "PAR, EVA", {{"CONYUCLA", "+"}}, {{"COMUNIDAD", 2}}});
  add(st, {5, 2, "PAR, LEO"});
  EXPECT_EQ(prompt(st, "4{Enter}"), "1");
  EXPECT_EQ(st.s.MMENUDECLA, "18");
  EXPECT_EQ(st.s.MCONYUCOM, 13);
  EXPECT_EQ(prompt(st, "5{Enter}"), "1");
  EXPECT_EQ(st.s.MMENUDECLA, "012");
  EXPECT_EQ(st.s.MCONYUCOM, 2);
}

TEST_F(FamilySelectTest, PromptKeysAndMissingFamilies) {
  Station& st = started();
  const long deleted = add(st, {9, 0, "BORRADA, FAMILIA"});
  st.s.areas.current().go_to(static_cast<std::uint32_t>(deleted));
  ASSERT_TRUE(st.s.areas.current().lock_record());
  st.s.areas.current().delete_record();
  app::UNLOCK_ALL(st.s);

  EXPECT_EQ(prompt(st, "+"), "+");
  EXPECT_EQ(st.s.MNUMERO, 999);

  st.console.screen().say(1, 4, "Familia    : ");
  EXPECT_EQ(prompt(st, "-"), "-");
  EXPECT_EQ(st.s.MNUMERO, 0);
  EXPECT_EQ(st.s.MMENSAJE, "");
  EXPECT_EQ(st.at(1, 1, 78), std::string(78, ' '));

  // A number nobody has, and a deleted family's, are not found; 0 is refused.
  const int bells = st.console.bells();
  EXPECT_EQ(prompt(st, "12{Enter}9{Enter}0{Enter}-"), "-");
  ASSERT_EQ(shots.size(), 8u);
  EXPECT_EQ(shots[3].number_prompt(), kNoExiste);
  EXPECT_EQ(shots[5].number_prompt(), kNoExiste);
  EXPECT_EQ(shots.back().bells - bells, 3);  // three prompts; 0 is refused silently
}

TEST_F(FamilySelectTest, AFamilyHeldElsewhereIsRefusedUntilItIsLeft) {
  Station& a = started();
  Station& b = started();
  const long seven = family_seven(a);

  EXPECT_EQ(prompt(a, "7{Enter}"), "1");
  // b: the lock is held and CARACTER says "R ".
  EXPECT_EQ(prompt(b, "7{Enter}-"), "-");
  EXPECT_EQ(shots.back().number_prompt(), kReservada);
  EXPECT_EQ(b.s.MNUMERO, 0);

  // a leaves the family menu with "-": the reservation is cleared.
  run(a, "-", [&a] { app::family_menu(a.s); });
  EXPECT_EQ(field_of(seven, "CARACTER"), "  ");
  EXPECT_EQ(prompt(b, "7{Enter}"), "1");
  EXPECT_EQ(field_of(seven, "CARACTER"), "R ");
}

TEST_F(FamilySelectTest, ALockedRecordOrABatchRunsMarkIsRefusedAtTheFirstTry) {
  Station& a = started();
  Station& b = started();
  const long seven = family_seven(a);
  // Only the record lock, CARACTER free: one try, refused at once.
  a.s.areas.current().go_to(static_cast<std::uint32_t>(seven));
  ASSERT_TRUE(a.s.areas.current().lock_record());
  EXPECT_EQ(prompt(b, "7{Enter}-"), "-");
  EXPECT_EQ(shots.back().number_prompt(), kReservada);
  app::UNLOCK_ALL(a.s);

  for (const char* mark : {"I ", " P", "IP", "R "}) {
    SCOPED_TRACE(mark);
    a.s.areas.current().go_to(static_cast<std::uint32_t>(seven));
    ASSERT_TRUE(a.s.areas.current().lock_record());
    a.s.areas.current().set_text("CARACTER", mark);
    app::UNLOCK_ALL(a.s);
    EXPECT_EQ(prompt(b, "7{Enter}-"), "-");
    EXPECT_EQ(shots.back().number_prompt(), kReservada);
    EXPECT_EQ(field_of(seven, "CARACTER"), mark);
  }
  // b keeps no lock after a refusal.
  a.s.areas.current().go_to(static_cast<std::uint32_t>(seven));
  EXPECT_TRUE(a.s.areas.current().lock_record());
}

TEST_F(FamilySelectTest, WholeRoundThroughOptionOne) {
  Station& a = started();
  Station& b = started();
  const long seven = family_seven(a);
  // a: family 7, the family menu, "-" back to the prompt, "-".
  using namespace test_support::keys;
  run(a, family_number(7) + kLeaveFamilyMenu + kLeaveFamilyPrompt, [&a] { app::prepare_returns(a.s); });
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[2].prompt(), "¿ OPCION ?    [ ]  [-] Salir");
  EXPECT_EQ(shots[2].at(1, 4, 20), "Familia    :   7 GAR");
  EXPECT_EQ(shots[3].number_prompt(), kPrompt);
  EXPECT_EQ(field_of(seven, "CARACTER"), "  ");
  EXPECT_EQ(prompt(b, "7{Enter}"), "1");

  // "+" opens the cover page of a new family; page 1 is filled and kept, and
  // "-" at "Alta Número" gives up: no family made, the prompt again.
  run(a, "+" "{Enter}{Enter}12345678Z{Enter}NUEVA{Enter}{Enter}{Enter}08G" "201021970{Enter}{Enter}"
         ".{Enter}" " " "-" "-",
      [&a] { app::prepare_returns(a.s); });
  ASSERT_GE(shots.size(), 3u);
  EXPECT_EQ(shots[1].at(1, 1, 10), "Nueva Alta");
  EXPECT_EQ(shots[shots.size() - 2].number_prompt(), kAlta);
  EXPECT_EQ(shots.back().number_prompt(), kPrompt);
  EXPECT_EQ(a.s.MNUMERO, 0);
  EXPECT_EQ(field_of_all("DECLANUM").size(), 5u);
}

TEST_F(FamilySelectTest, SearchByNameListsFivePersonsAPageAndTheNextAnswerClosesIt) {
  Station& st = started();
  const char* names[] = {"GARCIA UNO", "GARCIA DOS", "PEREZ TRES", "GARCIA CUATRO", "GARBO CINCO",
                         "GARCIA SEIS", "GARRIDO SIETE"};
  long n = 20;
  for (const char* name : names) {
    // Family 8 names a spouse who files.
    add(st, {n, 0, name, {{"CONYUCLA", n == 8 ? "+" : " "}}});
    add(st, {n, 1, name});
    n -= 2;
  }
  add(st, {8, 2, "GARZA CONYUGE"});  // the spouse of family 8, appended last

  const std::size_t depth = st.s.A_VENTANA.depth();
  const std::string before = st.row(15);
  EXPECT_EQ(prompt(st, ".gar{Enter}{Enter}" "-"), "-");
  const auto page1 = std::find_if(shots.begin(), shots.end(),
                                  [](const Shot& s) { return s.at(21, 40, 13) == "¿ CONTINUAR ?"; });
  ASSERT_NE(page1, shots.end());
  EXPECT_NE(page1->row(9).find(" LOCALIZACION DE DECLARANTES "), std::string::npos);
  EXPECT_EQ(page1->at(11, 43, 25), "PRIMEROS DIGITOS A BUSCAR");
  EXPECT_EQ(page1->at(12, 36, 14), "Declar.Nombre ");
  EXPECT_EQ(page1->at(13, 43, 5), "GAR  ");
  EXPECT_EQ(page1->at(15, 37, 17), "  8/1 GARRIDO SIE");
  EXPECT_EQ(page1->at(16, 37, 17), "  8/2 GARZA CONYU");
  EXPECT_EQ(page1->at(17, 37, 17), " 10/1 GARCIA SEIS");
  EXPECT_EQ(page1->at(18, 37, 17), " 12/1 GARBO CINCO");
  EXPECT_EQ(page1->at(19, 37, 17), " 14/1 GARCIA CUAT");
  EXPECT_EQ(page1->at(21, 40, 28), "¿ CONTINUAR ? [ ]  [-] Salir");
  const Shot& page2 = shots.back();  // the next prompt, the window still open
  EXPECT_EQ(page2.at(15, 37, 16), " 18/1 GARCIA DOS");
  EXPECT_EQ(page2.at(16, 37, 16), " 20/1 GARCIA UNO");
  for (int r = 17; r <= 19; ++r) EXPECT_EQ(page2.at(r, 36, 43), std::string(43, ' ')) << r;
  EXPECT_EQ(page2.at(21, 36, 43), std::string(43, ' '));
  EXPECT_EQ(page2.number_prompt(), kPrompt);
  // The answer closed it.
  EXPECT_EQ(st.s.A_VENTANA.depth(), depth);
  EXPECT_EQ(st.row(15), before);

  // No hit at all.
  EXPECT_EQ(prompt(st, ".XYZ{Enter}" "-"), "-");
  EXPECT_EQ(shots.back().at(15, 43, 22), "¡ NO HAY DECLARANTES !");
  // Everybody; "-" at the continue question ends the list.
  EXPECT_EQ(prompt(st, ".{Enter}-" "-"), "-");
  EXPECT_EQ(shots.back().at(19, 37, 5), " 14/1");
  EXPECT_EQ(shots.back().at(21, 36, 43), std::string(43, ' '));
  EXPECT_EQ(st.s.A_VENTANA.depth(), depth);
}

// A person record its family record does not name (a spouse's record a cover
// save appended before it ended, while the family still names no spouse) is
// not listed; the same spouse named by her family is.
TEST_F(FamilySelectTest, SearchByNameListsOnlyThePersonsTheirFamiliesName) {
  Station& st = started();
  add(st, {5, 0, "GARCÍA, JUAN"});
  add(st, {5, 1, "GARCÍA, JUAN"});
  add(st, {5, 2, "GARCÍA LÓPEZ, ANA", {{"CONYUCLA", "+"}}});
  add(st, {6, 0, "GARCÍA, PEDRO", {{"CONYUCLA", "+"}}});
  add(st, {6, 1, "GARCÍA, PEDRO"});
  add(st, {6, 2, "GARCÍA RUIZ, EVA", {{"CONYUCLA", "+"}}});

  EXPECT_EQ(prompt(st, ".gar{Enter}" "-"), "-");
  const Shot& listed = shots.back();
  EXPECT_EQ(listed.at(15, 37, 18), "  5/1 GARCÍA, JUAN");
  EXPECT_EQ(listed.at(16, 37, 19), "  6/1 GARCÍA, PEDRO");
  EXPECT_EQ(listed.at(17, 37, 22), "  6/2 GARCÍA RUIZ, EVA");
  EXPECT_EQ(listed.at(18, 36, 43), std::string(43, ' '));
}

// ---- Numbering of a new family -------------------------------------------------------

TEST_F(FamilySelectTest, NewFamilyNumbersFromTheCounterOrTyped) {
  Station& st = started();
  add(st, {13, 0, "TRECE"});
  add(st, {40, 0, "CUARENTA"});
  const long five = add(st, {5, 0, "CINCO"});
  st.s.areas.current().go_to(static_cast<std::uint32_t>(five));
  ASSERT_TRUE(st.s.areas.current().lock_record());
  st.s.areas.current().delete_record();
  app::UNLOCK_ALL(st.s);

  struct Case {
    std::string counter;
    std::string keys;
    long number;
    long counter_after;
  };
  const std::vector<Case> cases = {
      {" 12", "+", 41, 41},        // 13 exists: one past the highest family
      {" 12", "20{Enter}", 20, 20},
      {" 12", "7{Enter}", 7, 12},  // the counter never goes down
      {"   ", "+", 1, 1},          // blank counts as 0
      {" 10", "+", 11, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " counter '" + c.counter + "'");
    set_counter(st, c.counter);
    EXPECT_TRUE(numbering(st, c.keys));
    EXPECT_EQ(shots.at(0).number_prompt(), kAlta);
    EXPECT_EQ(st.s.MNUMERO, c.number);
    EXPECT_EQ(app::family_counter(st.s), c.counter_after);
    EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);
    EXPECT_EQ(static_cast<long>(st.s.areas.current().recno()), st.s.MREGISLIS);
    EXPECT_EQ(field_of(st.s.MREGISLIS, "RENTANUM"), xb::str(xb::Decimal(c.number), 3));
  }
  // The family record as the cover screens find it; positions 1-60 of the
  // counter record untouched.
  const long rec = st.s.MREGISLIS;
  EXPECT_EQ(field_of(rec, "DECLANUM"), "0");
  EXPECT_EQ(field_of(rec, "CARACTER"), "R ");
  // The numbering writes the number and the reservation only: the states come
  // with the save of cover page 1, so an end in between leaves them blank.
  EXPECT_EQ(field_of(rec, "ELEDECLAR"), " ");
  EXPECT_EQ(field_of(rec, "RENIMPRES"), "  ");
  EXPECT_EQ(field_of(rec, "PATIMPRES"), "  ");
  {
    xb::Table t = xb::Table::open(path("RENTEXTO.DBF"), xb::OpenMode::shared);
    t.go_to(1);
    EXPECT_EQ(t.text("TEXTO").substr(60, 3), " 11");
  }
  // The counter record is free again, the new family record stays locked.
  Station& other = started();
  other.s.areas.select(app::kAreaTexto);
  other.s.areas.current().go_to(1);
  EXPECT_TRUE(other.s.areas.current().lock_record());
  app::UNLOCK_ALL(other.s);
  other.s.areas.select(app::kAreaLista);
  other.s.areas.current().go_to(static_cast<std::uint32_t>(rec));
  EXPECT_FALSE(other.s.areas.current().lock_record());
}

TEST_F(FamilySelectTest, NumbersTakenOrTooHighAreRefusedAndMinusGivesUp) {
  Station& st = started();
  add(st, {13, 0, "TRECE"});
  const long five = add(st, {5, 0, "CINCO"});
  st.s.areas.current().go_to(static_cast<std::uint32_t>(five));
  ASSERT_TRUE(st.s.areas.current().lock_record());
  st.s.areas.current().delete_record();
  app::UNLOCK_ALL(st.s);
  const std::uint32_t records = st.s.areas.current().record_count();

  set_counter(st, "998");
  const int bells = st.console.bells();
  st.console.screen().say(1, 4, "Familia    : 999");
  EXPECT_FALSE(numbering(st, "13{Enter}5{Enter}+-"));
  ASSERT_EQ(shots.size(), 7u);
  EXPECT_EQ(shots[3].number_prompt(), kAlta + "  ¡ YA EXISTE ESTE NUMERO !");  // 13
  EXPECT_EQ(shots[5].number_prompt(), kAlta + "  ¡ YA EXISTE ESTE NUMERO !");  // 5, deleted
  EXPECT_EQ(shots[6].number_prompt(), kAlta + "  ¡ NUMERO DEMASIADO ALTO !");
  EXPECT_EQ(shots.back().bells - bells, 7);  // four prompts, three refusals
  EXPECT_EQ(st.s.MNUMERO, 999);
  EXPECT_EQ(st.at(1, 1, 78), std::string(78, ' '));
  EXPECT_EQ(st.s.areas.current().record_count(), records);
  EXPECT_EQ(app::family_counter(st.s), 998);
  EXPECT_TRUE(st.s.areas.deleted_hidden());
}

TEST_F(FamilySelectTest, TwoStationsCreatingFamiliesAtOnceGetDifferentNumbers) {
  Station& a = started();
  Station& b = started();
  constexpr int kEach = 12;
  std::vector<long> numbers_a, numbers_b;
  auto create = [](Station& st, std::vector<long>& numbers) {
    for (int i = 0; i < kEach; ++i) {
      st.type("+");
      st.s.MNUMERO = 999;
      if (!app::number_new_family(st.s)) return;
      numbers.push_back(std::stol(xb::str(st.s.MNUMERO, 3)));
    }
  };
  std::thread ta(create, std::ref(a), std::ref(numbers_a));
  std::thread tb(create, std::ref(b), std::ref(numbers_b));
  ta.join();
  tb.join();
  ASSERT_EQ(numbers_a.size(), static_cast<std::size_t>(kEach));
  ASSERT_EQ(numbers_b.size(), static_cast<std::size_t>(kEach));
  std::set<long> all(numbers_a.begin(), numbers_a.end());
  all.insert(numbers_b.begin(), numbers_b.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(2 * kEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kEach);
  EXPECT_EQ(app::family_counter(a.s), 2 * kEach);
  const std::vector<std::string> numbers = field_of_all("RENTANUM");
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
}

// What the options of the family menu saw of the region when they started.
std::vector<long> regions_seen;

void spouse_calculation(app::Session& s) {
  regions_seen.push_back(static_cast<long>(s.MCOMUNIDAD.to_int()));
  s.MCOMUNIDAD = 9;  // the spouse's region, as the income-tax calculation leaves it
}
void wealth_entry(app::Session& s) { regions_seen.push_back(static_cast<long>(s.MCOMUNIDAD.to_int())); }

constexpr app::EntryPoint kRegionEntries[] = {{"ENTRAREN", spouse_calculation}, {"ENTRAPAT", wealth_entry}};

TEST_F(FamilySelectTest, EveryOptionOfTheFamilyMenuStartsFromTheFamilysRegion) {
  Station& a = started();
  family_seven(a);
  const app::Dispatch dispatch{kRegionEntries, {}};
  a.s.dispatch = &dispatch;
  regions_seen.clear();
  EXPECT_EQ(prompt(a, "7{Enter}"), "1");
  run(a, "23-", [&a] { app::family_menu(a.s); });
  EXPECT_EQ(regions_seen, (std::vector<long>{8, 8}));
}

}  // namespace
