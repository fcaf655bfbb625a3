// File maintenance as an office runs it from the main menu: option 5.1 builds
// every index file anew and frees every family, option 5.3 deletes a family with
// all its items; both refused while another station holds a lock in the tables.
#include "app/maint/maintenance.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/register/family_select.hpp"
#include "app/shell/locks.hpp"
#include "maint_test_support.hpp"
#include "xbase/sys/file_ops.hpp"

namespace {

using app::test::kOtherUser;
using app::test::Shot;
using app::test::Station;

const std::string kContinue = "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir";
const std::string kFamily = "¿ FAMILIA ?       (.) Buscar / (-) Salir /";
const std::vector<std::string> kIndexes = {"RENTEXTO.NDX", "RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX", "LISTA15.NDX"};

std::string table_of(const std::string& index) {
  if (index == "RENTEXTO.NDX") return "RENTEXTO";
  if (index == "LISTA15.NDX") return "LISTA15";
  return "RENTA15";
}

class MaintenanceTest : public app::test::MaintFixture {
 protected:
  Station& two_families() { return office(app::test::two_families); }

  // CARACTER of every family record, by family number.
  std::map<long, std::string> marks() const {
    std::map<long, std::string> out;
    const std::vector<std::string> families = field_of_all("RENTANUM");
    const std::vector<std::string> persons = field_of_all("DECLANUM");
    const std::vector<std::string> values = field_of_all("CARACTER");
    for (std::size_t i = 0; i < values.size(); ++i)
      if (std::stol(persons[i]) == 0) out[std::stol(families[i])] = values[i];
    return out;
  }

  // The first key wait whose prompt line, without the number at columns 17-19,
  // is `text`, and whose number shows `number` (any when empty).
  const Shot* number_shot(const std::string& text, const std::string& number = {}) const {
    for (const Shot& shot : shots)
      if (shot.number_prompt() == text && (number.empty() || shot.at(23, 17, 3) == number)) return &shot;
    return nullptr;
  }

  // The family prompt of `st` answered with `keys` (the reservation of a family).
  std::string reserve(Station& st, const std::string& keys) {
    st.s.MOPCION = "1";
    st.s.MMENSAJE = "(+) Alta ";
    return run(st, keys, [&st] { return app::F_RENTA(st.s); });
  }
};

// ---- 5.1 ------------------------------------------------------------------------------

// A missing and a damaged index file are built like the others; every family,
// reserved at a station that has moved on or taken by a print run, is free; a
// station that had the old index files open reads the new ones.
TEST_F(MaintenanceTest, RestoreBuildsEveryIndexAndFreesEveryFamily) {
  Station& st = two_families();
  Station& other = another_station();
  EXPECT_EQ(reserve(other, "12{Enter}"), "1");
  app::UNLOCK_ALL(other.s);  // the station sits in the family menu, holding no lock
  {
    st.s.areas.select(app::kAreaLista);
    xb::WorkArea& a = st.s.areas.current();
    ASSERT_TRUE(a.seek(xb::Decimal(13)));
    ASSERT_TRUE(a.lock_record());
    a.set_text("CARACTER", "IP");
    app::UNLOCK_ALL(st.s);
  }
  ASSERT_EQ(marks(), (std::map<long, std::string>{{12, "R "}, {13, "IP"}}));
  std::filesystem::remove(path("IMPRE15.NDX"));
  write("PATRI15.NDX", std::string(3000, 'x'));

  drive(st, "51+--+");
  const Shot* question = shot_starting(kContinue);
  ASSERT_NE(question, nullptr);
  EXPECT_NE(question->row(3).find(" 5.1.- RESTAURAR INDICES "), std::string::npos);
  EXPECT_EQ(question->at(8, 17, 41), "¡ ATENCION ! con esta opción se restauran");
  EXPECT_EQ(question->at(16, 17, 35), "             el orden de los menús.");

  EXPECT_EQ(marks(), (std::map<long, std::string>{{12, "  "}, {13, "  "}}));
  for (const std::string& index : kIndexes) {
    SCOPED_TRACE(index);
    EXPECT_EQ(index_keys(index, table_of(index)), record_count(table_of(index)));
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".NTM") << e.path();

  // Both stations go on with the new indexes: the other one, which had the old
  // files open, finds a family added after the rebuild and its items.
  add(st, {40, 0, "NUEVA, FAMILIA"});
  EXPECT_EQ(reserve(other, "40{Enter}"), "1");
  EXPECT_EQ(other.s.MNOMBRE.substr(0, 14), "NUEVA, FAMILIA");
  other.s.areas.select(app::kAreaRenta);
  EXPECT_TRUE(other.s.areas.current().seek(" 122B "));
  EXPECT_EQ(reserve(st, "13{Enter}"), "1");
}

// A station holding a lock in the tables (here the lock of the family it has
// just reserved) keeps the option from running: nothing is rebuilt or freed.
TEST_F(MaintenanceTest, RestoreIsRefusedWhileAnotherStationHoldsALock) {
  Station& st = two_families();
  Station& other = another_station();
  EXPECT_EQ(reserve(other, "12{Enter}"), "1");
  const std::string before = read("RENTA15.NDX");

  drive(st, "51{Enter}--+");
  const Shot* refusal = shot_starting(kOtherUser);
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(shot_starting(kContinue), nullptr);
  EXPECT_EQ(marks().at(12), "R ");
  EXPECT_EQ(read("RENTA15.NDX"), before);
  EXPECT_EQ(st.s.areas.selected(), app::kAreaLista);

  // Once the other station lets go, the option runs.
  app::UNLOCK_ALL(other.s);
  drive(st, "51+--+");
  EXPECT_EQ(shot_starting(kOtherUser), nullptr);
  EXPECT_EQ(marks().at(12), "  ");
}

// A work file that cannot be written (a full disk) ends the option with the
// error's message; the index files and the families stay as they were.
TEST_F(MaintenanceTest, RestoreThatCannotWriteLeavesTheOldIndexes) {
  Station& st = two_families();
  {
    st.s.areas.select(app::kAreaLista);
    xb::WorkArea& a = st.s.areas.current();
    ASSERT_TRUE(a.seek(xb::Decimal(13)));
    ASSERT_TRUE(a.lock_record());
    a.set_text("CARACTER", "R ");
    app::UNLOCK_ALL(st.s);
  }
  std::map<std::string, std::string> before;
  for (const std::string& index : kIndexes) before[index] = read(index);

  static xb::sys::FileOps full = xb::sys::system_file_ops();
  full.open = [](const char* p, int flags, mode_t mode) {
    const std::size_t n = std::strlen(p);
    if (n > 4 && std::strcmp(p + n - 4, ".NTM") == 0 && (flags & O_CREAT) != 0) {
      errno = ENOSPC;
      return -1;
    }
    return xb::sys::system_file_ops().open(p, flags, mode);
  };
  {
    const xb::sys::FileOpsOverride fault(full);
    drive(st, "51+{Enter}--+");
  }
  const Shot* error = shot_starting("¡ ERROR EN ");
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->prompt().find("DISCO LLENO"), std::string::npos) << error->prompt();
  for (const std::string& index : kIndexes) EXPECT_EQ(read(index), before[index]) << index;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".NTM") << e.path();
  EXPECT_EQ(marks().at(13), "R ");
  EXPECT_EQ(reserve(st, "12{Enter}"), "1");  // the program goes on with its indexes
}

// ---- 5.3 ------------------------------------------------------------------------------

// Every record of the family in both tables is marked deleted and nothing of the
// other family; the number stays taken for new families, and the family is no
// longer found.
TEST_F(MaintenanceTest, DeleteRemovesEveryRecordOfTheFamily) {
  Station& st = two_families();
  ASSERT_EQ(family_records("LISTA15", 12), (std::pair<int, int>{3, 0}));
  ASSERT_EQ(family_records("RENTA15", 12).second, 0);

  drive(st, "5312{Enter}+--+");
  const Shot* question = shot_starting(kContinue);
  ASSERT_NE(question, nullptr);
  EXPECT_NE(question->row(3).find(" 5.3.- ELIMINAR UNA DECLARACION "), std::string::npos);
  EXPECT_EQ(question->at(12, 17, 37), "             lizar hasta el ejercicio");
  EXPECT_EQ(app::test::trimmed(question->row(1)), "    Familia    :  12  GARCÍA LÓPEZ, ANA");
  EXPECT_EQ(app::test::trimmed(question->prompt()), kContinue);
  EXPECT_NE(number_shot(kFamily + " ELIJA DECLARACION A ELIMINAR", "  0"), nullptr);

  const auto [lista, lista_deleted] = family_records("LISTA15", 12);
  EXPECT_EQ(lista, 3);
  EXPECT_EQ(lista_deleted, 3);
  const auto [items, items_deleted] = family_records("RENTA15", 12);
  EXPECT_GE(items, 3);
  EXPECT_EQ(items_deleted, items);
  EXPECT_EQ(family_records("LISTA15", 13).second, 0);
  EXPECT_EQ(family_records("RENTA15", 13), (std::pair<int, int>{2, 0}));

  st.s.MNUMERO = 999;
  EXPECT_FALSE(run(st, "12{Enter}-", [&st] { return app::number_new_family(st.s); }));
  EXPECT_NE(number_shot("Alta Número      (-) Salir / (+) Correlativo  ¡ YA EXISTE ESTE NUMERO !"), nullptr);

  // Neither the deleted family nor "+" is a family to delete.
  drive(st,
        "5312{Enter}+-"
        "--+");
  EXPECT_NE(number_shot(kFamily + "  ¡ NO EXISTE !", " 12"), nullptr);
  EXPECT_NE(number_shot(kFamily + "  ¡ NO EXISTE !", "999"), nullptr);
  EXPECT_EQ(shot_starting(kContinue), nullptr);
  EXPECT_EQ(family_records("RENTA15", 13), (std::pair<int, int>{2, 0}));
}

// "." opens the search by name; its window stays until the next answer at the
// family prompt closes it.
TEST_F(MaintenanceTest, DeleteSearchesByName) {
  Station& st = two_families();
  drive(st,
        "53.GAR{Enter}-"
        "--+");
  std::size_t at = shots.size();
  for (std::size_t i = 0; i < shots.size() && at == shots.size(); ++i)
    if (shots[i].number_prompt() == kFamily + " ELIJA DECLARACION A ELIMINAR" && shots[i].at(15, 37, 3) == " 12")
      at = i;
  ASSERT_LT(at, shots.size());
  EXPECT_EQ(app::test::trimmed(shots[at].at(15, 37, 40)), " 12/1 GARCÍA LÓPEZ, ANA");
  EXPECT_EQ(app::test::trimmed(shots[at].at(16, 37, 40)), " 13/1 GARRIDO PEÑA, EVA");
  EXPECT_EQ(app::test::trimmed(shots[at].at(17, 36, 43)), "");
  // The maintenance menu after "-": the window has gone.
  ASSERT_LT(at + 1, shots.size());
  EXPECT_NE(shots[at + 1].row(3).find("MANTENIMIENTO"), std::string::npos);
  EXPECT_EQ(shots[at + 1].at(15, 37, 3), "   ");
  EXPECT_EQ(st.s.A_VENTANA.depth(), 0u);
  EXPECT_EQ(family_records("LISTA15", 12).second, 0);
}

// "-" at the question, and a family reserved at another station: nothing changes.
TEST_F(MaintenanceTest, DeleteChangesNothingWhenLeftOrWhenTheFamilyIsReserved) {
  Station& st = two_families();
  drive(st,
        "5312{Enter}-"
        "--+");
  EXPECT_NE(shot_starting(kContinue), nullptr);
  EXPECT_EQ(family_records("LISTA15", 12), (std::pair<int, int>{3, 0}));
  EXPECT_EQ(family_records("RENTA15", 12).second, 0);

  Station& other = another_station();
  EXPECT_EQ(reserve(other, "12{Enter}"), "1");
  app::UNLOCK_ALL(other.s);
  drive(st,
        "5312{Enter}-"
        "--+");
  EXPECT_NE(number_shot(kFamily + "  ¡ RESERVADA !", " 12"), nullptr);
  EXPECT_EQ(shot_starting(kContinue), nullptr);
  EXPECT_EQ(family_records("LISTA15", 12), (std::pair<int, int>{3, 0}));
  EXPECT_EQ(family_records("RENTA15", 12).second, 0);
  EXPECT_EQ(marks().at(12), "R ");
}

}  // namespace
