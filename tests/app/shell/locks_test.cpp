// Record locks between two workstations: RECLOCK and ADDREC with their retries,
// the lock records of RENTEXTO and the table-wide locks of file maintenance.
// The scripted console returns from the half-second pauses at once, so a test
// counts the pauses (each one follows a refused try) instead of the time.
#include "app/shell/locks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "console/keys.hpp"
#include "shell_test_support.hpp"

namespace app::test {
namespace {

class LocksTest : public StationsFixture {
 protected:
  LocksTest() {
    make_table("RENTEXTO.DBF", {{"CLAVE", 'C', 2, 0}, {"TEXTO", 'C', 78, 0}}, 16);
    make_table("RENTA15.DBF", {{"RENTANUM", 'N', 3, 0}}, 2);
    make_table("RENTABLA.DBF", {{"TABLA", 'C', 2, 0}}, 2);
    make_table("LISTA15.DBF", {{"RENTANUM", 'N', 3, 0}, {"CARACTER", 'C', 2, 0}}, 5);
  }

  // A workstation with the four shared tables open in their areas, area 5 current.
  Station& open_station() {
    Station& st = station();
    const std::pair<int, const char*> tables[] = {
        {2, "RENTEXTO"}, {3, "RENTA15"}, {4, "RENTABLA"}, {5, "LISTA15"}};
    for (auto [area, name] : tables) {
      st.s.areas.select(area);
      st.s.areas.use(path(std::string(name) + ".DBF"), area == 2 ? "TEXTO" : name,
                     xb::OpenMode::shared);
    }
    st.s.MMEMAVISO = "\a";
    return st;
  }

  // Counts the timed waits (lock pauses) of a station; `at(n)` runs at the n-th.
  static void count_pauses(Station& st, int& pauses, std::function<void(int)> at = {}) {
    st.backend.set_trace([&pauses, at](const con::Screen*, int, bool timed, int) {
      if (!timed) return;
      ++pauses;
      if (at) at(pauses);
    });
  }
};

TEST_F(LocksTest, RECLOCKWithALimitGivesUpAfterItsTries) {
  struct Case {
    std::optional<double> seconds;
    int tries;
  };
  for (const Case c : {Case{std::nullopt, 5}, Case{2.0, 5}, Case{1.0, 3}, Case{0.5, 2}}) {
    SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : std::string("omitted"));
    Station& a = open_station();
    Station& b = open_station();
    ASSERT_TRUE(b.s.areas.current().go_to(3));
    ASSERT_TRUE(b.s.areas.current().lock_record());

    a.s.areas.current().go_to(3);
    int pauses = 0;
    count_pauses(a, pauses);
    const bool locked = c.seconds ? RECLOCK(a.s, *c.seconds) : RECLOCK(a.s);
    EXPECT_FALSE(locked);
    EXPECT_EQ(pauses + 1, c.tries);  // a pause after every refused try but the first
    // Another record is free.
    a.s.areas.current().go_to(4);
    EXPECT_TRUE(RECLOCK(a.s));
    UNLOCK_ALL(a.s);
    UNLOCK_ALL(b.s);
  }
}

TEST_F(LocksTest, RECLOCKWithoutLimitReturnsWhenTheOtherStationReleases) {
  Station& a = open_station();
  Station& b = open_station();
  b.s.areas.current().go_to(2);
  ASSERT_TRUE(b.s.areas.current().lock_record());

  a.s.areas.current().go_to(2);
  int pauses = 0;
  count_pauses(a, pauses, [&b](int n) {
    if (n == 7) UNLOCK(b.s);
  });
  EXPECT_TRUE(RECLOCK(a.s, 0));
  EXPECT_EQ(pauses, 7);
  EXPECT_FALSE(b.s.areas.current().lock_record());  // A holds it now
}

TEST_F(LocksTest, AKeyTypedDuringAPauseIsConsumed) {
  Station& a = open_station();
  Station& b = open_station();
  b.s.areas.current().go_to(1);
  ASSERT_TRUE(b.s.areas.current().lock_record());
  a.s.areas.current().go_to(1);
  a.type("{Wait}x");
  EXPECT_FALSE(RECLOCK(a.s));
  EXPECT_TRUE(a.backend.finished());
  EXPECT_EQ(a.console.last_key(), 'x');
  EXPECT_EQ(a.backend.waits(), 4);  // the key ended one pause; the count of tries is the same
}

TEST_F(LocksTest, TakingARecordLockReleasesTheOtherOfTheSameTable) {
  Station& a = open_station();
  Station& b = open_station();
  a.s.areas.current().go_to(1);
  ASSERT_TRUE(RECLOCK(a.s, 0));  // the family record
  a.s.areas.current().go_to(2);
  ASSERT_TRUE(RECLOCK(a.s, 0));  // a person record: record 1 is free again
  b.s.areas.current().go_to(1);
  EXPECT_TRUE(RECLOCK(b.s, 0.5));
  b.s.areas.current().go_to(2);
  EXPECT_FALSE(RECLOCK(b.s, 0.5));
  UNLOCK_ALL(a.s);
  EXPECT_TRUE(RECLOCK(b.s, 0.5));
}

TEST_F(LocksTest, ADDRECWaitsWhileAnotherStationHoldsTheTable) {
  Station& a = open_station();
  Station& b = open_station();
  ASSERT_TRUE(b.s.areas.current().lock_file());

  int pauses = 0;
  count_pauses(a, pauses);
  EXPECT_FALSE(ADDREC(a.s, 1));
  EXPECT_EQ(pauses, 2);  // three tries

  pauses = 0;
  count_pauses(a, pauses, [&b](int n) {
    if (n == 3) UNLOCK_ALL(b.s);
  });
  EXPECT_TRUE(ADDREC(a.s, 0));
  EXPECT_EQ(pauses, 3);
  EXPECT_EQ(a.s.areas.current().recno(), 6u);  // the new record, current and locked
  a.s.areas.current().set_text("CARACTER", "R ");
  b.s.areas.current().go_to(6);
  EXPECT_FALSE(b.s.areas.current().lock_record());
}

TEST_F(LocksTest, OnlyOneStationAtATimeEntersALockedMenu) {
  const std::pair<MenuLock, const char*> menus[] = {
      {MenuLock::kIncomeBatch, "¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS ! "},
      {MenuLock::kWealthBatch, "¡ HAY OTRO USUARIO IMPRIMIENDO PATRIMONIOS CONTINUOS ! "},
      {MenuLock::kOffice, "¡ HAY OTRO USUARIO EN UTILIDADES DE DESPACHO ! "},
  };
  for (auto [menu, message] : menus) {
    SCOPED_TRACE(message);
    Station& a = open_station();
    Station& b = open_station();
    ASSERT_TRUE(enter_locked_menu(a.s, menu));
    EXPECT_EQ(a.s.areas.selected(), 5);

    b.type("x");
    b.s.areas.select(3);
    EXPECT_FALSE(enter_locked_menu(b.s, menu));
    const std::string text = message;
    EXPECT_EQ(b.at(23, 4, static_cast<int>(text.size()) - 1), text);  // "¡" is 2 bytes of UTF-8
    EXPECT_EQ(b.backend.beeps(), 1);
    EXPECT_EQ(b.s.areas.selected(), 5);
    EXPECT_TRUE(b.backend.finished());  // the key that acknowledged the message

    leave_locked_menu(a.s, menu);
    EXPECT_TRUE(enter_locked_menu(b.s, menu));
    leave_locked_menu(b.s, menu);
  }
}

TEST_F(LocksTest, TheOtherMenuLocksAndTheCounterAreIndependent) {
  Station& a = open_station();
  Station& b = open_station();
  ASSERT_TRUE(enter_locked_menu(a.s, MenuLock::kOffice));
  EXPECT_TRUE(enter_locked_menu(b.s, MenuLock::kIncomeBatch));
  lock_family_counter(b.s);
  EXPECT_EQ(b.s.areas.selected(), 2);
  EXPECT_EQ(b.s.areas.current().recno(), 1u);
  a.s.areas.select(2);
  a.s.areas.current().go_to(1);
  EXPECT_FALSE(RECLOCK(a.s, 0.5));
}

TEST_F(LocksTest, MaintenanceLocksEveryTableOrRefusesAndReleasesAll) {
  Station& a = open_station();
  Station& b = open_station();
  b.s.areas.select(4);
  ASSERT_TRUE(b.s.areas.current().lock_record());  // B writes a rate row

  a.type("{Enter}");
  a.s.areas.select(3);
  EXPECT_FALSE(lock_maintenance_tables(a.s));
  const std::string message = "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR ";
  EXPECT_EQ(a.at(23, 4, static_cast<int>(message.size()) - 1), message);
  EXPECT_EQ(a.backend.beeps(), 1);
  EXPECT_EQ(a.s.areas.selected(), 5);
  EXPECT_TRUE(a.backend.finished());
  // Areas 2 and 3, locked before the refusal, were released.
  for (int n : {2, 3}) {
    b.s.areas.select(n);
    EXPECT_TRUE(b.s.areas.current().lock_file()) << "area " << n;
  }
  UNLOCK_ALL(b.s);

  EXPECT_TRUE(lock_maintenance_tables(a.s));
  EXPECT_EQ(a.s.areas.selected(), 5);
  for (int n : {2, 3, 4, 5}) {
    b.s.areas.select(n);
    b.s.areas.current().go_to(1);
    EXPECT_FALSE(b.s.areas.current().lock_record()) << "area " << n;
  }
  // While it holds the tables its own record locks are granted at once.
  a.s.areas.current().go_to(2);
  int pauses = 0;
  count_pauses(a, pauses);
  EXPECT_TRUE(RECLOCK(a.s));
  EXPECT_EQ(pauses, 0);
}

}  // namespace
}  // namespace app::test
