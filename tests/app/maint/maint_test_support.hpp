// Workstations of the file-maintenance tests: an office written into a fresh
// data folder (OfficeBuilder), stations started as far as the main frame whose
// menus reach the maintenance options, the whole main menu driven by typed keys
// with the screen of every key wait kept, and the tables and index files read
// back as another program would read them.
//
//   class MyTest : public app::test::MaintFixture {};
//   TEST_F(MyTest, X) {
//     Station& st = office([](test_support::OfficeBuilder& b) { b.family(7).declarant("A, B", "12345678Z"); });
//     drive(st, "51+--+");   // main menu 5, option 1, "+" at the question, then out of the program
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "app/maint/maintenance.hpp"
#include "app/program/program.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/ntx/ntx_index.hpp"

namespace app::test {

// The refusal shown while another workstation uses the office.
inline const std::string kOtherUser = "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR";

// The program's menu table with the maintenance entry in it.
inline const Dispatch& maintenance_dispatch() {
  static const std::vector<EntryPoint> entries = [] {
    std::vector<EntryPoint> e(entry_points().begin(), entry_points().end());
    for (EntryPoint& p : e)
      if (p.name == "ENTRAMAN") p.function = maint::ENTRAMAN;
    return e;
  }();
  static const Dispatch d{entries, family_prompt()};
  return d;
}

// One record of a table as another program reads the file.
struct StoredRecord {
  std::uint32_t recno;
  bool deleted;
  long rentanum;
  long declanum;
};

// Families 12 (declarant, spouse, items of both taxes) and 13 (declarant, items).
inline void two_families(test_support::OfficeBuilder& b) {
  b.family(12).declarant("GARCÍA LÓPEZ, ANA", "12345678Z").spouse("RUIZ SANZ, LUIS", "87654321X");
  b.family(13).declarant("GARRIDO PEÑA, EVA", "11111111H");
  b.item(12, 1, "A ").valor(1, "21500.00");
  b.item(12, 2, "B ").valor(1, "300.00").texto("PISO");
  b.item(12, 1, "P ").clave("01").valor(1, "90000.00");
  b.item(13, 1, "A ").valor(1, "18000.00");
  b.item(13, 1, "C1").valor(1, "50.00");
}

class MaintFixture : public RegisterFixture {
 protected:
  // The office `families` writes, and a station on it at the main frame.
  Station& office(const std::function<void(test_support::OfficeBuilder&)>& families) {
    test_support::OfficeBuilder b(dir.path());
    families(b);
    b.build();
    return another_station();
  }
  // One more station on the same office.
  Station& another_station() {
    Station& st = started();
    st.s.dispatch = &maintenance_dispatch();
    st.s.MMENSAJE.clear();
    return st;
  }

  // Runs the main menu on `st` with `keys` (which must take it out of the
  // program); the screen of every key wait is in `shots`.
  void drive(Station& st, std::string_view keys) {
    run(st, keys, [&st] { main_menu(st.s); });
    EXPECT_TRUE(st.backend.finished());
  }

  // The first key wait whose prompt line begins with `text` (nullptr when none).
  const Shot* shot_starting(const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.prompt().starts_with(text)) return &shot;
    return nullptr;
  }

  // Every record of LISTA15 or RENTA15, in record order.
  std::vector<StoredRecord> stored(const std::string& table) const {
    xb::Table t = xb::Table::open(path(table + ".DBF"), xb::OpenMode::shared);
    std::vector<StoredRecord> out;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      out.push_back({r, t.deleted(), std::stol(t.text("RENTANUM")), std::stol(t.text("DECLANUM"))});
    }
    return out;
  }
  // Records of family `family` in `table`: how many, and how many of them deleted.
  std::pair<int, int> family_records(const std::string& table, long family) const {
    std::pair<int, int> n{0, 0};
    for (const StoredRecord& r : stored(table)) {
      if (r.rentanum != family) continue;
      ++n.first;
      if (r.deleted) ++n.second;
    }
    return n;
  }

  // The index file `file` opened with the key its table needs and walked whole:
  // its number of keys (it throws when the file is missing or damaged).
  std::uint64_t index_keys(const std::string& file, const std::string& table) const {
    xb::Table t = xb::Table::open(path(table + ".DBF"), xb::OpenMode::shared);
    const xb::KeyExpr expr = xb::KeyExpr::compile(key_expression(file), t.fields());
    xb::NtxIndex ix =
        xb::NtxIndex::open(path(file), xb::NtxOpenMode::shared, {expr.text(), expr.width(), expr.decimals()});
    return ix.verify().keys;
  }
  std::uint32_t record_count(const std::string& table) const {
    return xb::Table::open(path(table + ".DBF"), xb::OpenMode::shared).record_count();
  }
};

}  // namespace app::test
