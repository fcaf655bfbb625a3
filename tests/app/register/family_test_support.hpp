// Workstations of the family-register tests: a fresh data folder holding the
// shipped files, each Station a program started as far as the main frame (tables
// installed and opened, area 5 current), families written straight into LISTA15
// as the cover screens would leave them, and the screen of every key wait kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../shell/shell_test_support.hpp"
#include "app/data/shipped_data.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/screen.hpp"
#include "support/screen_text.hpp"
#include "support/temp_dir.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {

// `n` characters of a UTF-8 row from column `c`; a text without its trailing blanks.
using test_support::slice;
using test_support::trimmed;

// From the family prompt, a new family as a user makes it: "+", page 1 typed (a
// declarant alone), numbered with "+" (the next number), page 2 kept, then the
// family menu and the family prompt left.
inline const std::string kCreateFamily =
    "+"                                                    // family prompt: a new family
    "{Enter}{Enter}12345678Z{Enter}MUÑOZ GARCÍA, ANA{Enter}"  // period, declarant
    "{Enter}{Enter}08G"                                    // disability, Ceuta, region, regime
    "201021970{Enter}{Enter}"                              // her window
    "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // address
    " "                                                    // no spouse
    " "                                                    // saved
    "+"                                                    // the next number
    " "                                                    // page 2 kept
    "-"                                                    // family menu left
    "-";                                                   // family prompt left

// `n` presses of Enter, as a key script types them.
inline std::string enters(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "{Enter}";
  return keys;
}

// A UTF-8 text in code page 850, as the tables store it; padded with blanks to `width`.
inline std::string cp(const std::string& utf8) { return xb::cp850::from_utf8(utf8).text; }
inline std::string pad(const std::string& utf8, long width) { return xb::padr(cp(utf8), width); }

// One record of LISTA15 as the test writes it: field name and text (numbers as
// text too, set through set_number).
struct Person {
  long rentanum;
  long declanum;
  std::string name;  // UTF-8
  std::vector<std::pair<std::string, std::string>> texts = {};
  std::vector<std::pair<std::string, long>> numbers = {};
};

class RegisterFixture : public StationsFixture {
 protected:
  static void SetUpTestSuite() {
    shipped_ = std::make_unique<test_support::TempDir>();
    build_shipped_data(std::filesystem::path(QUIRMEDA_FIXTURES).parent_path().parent_path() / "data",
                       shipped_->path());
  }
  static void TearDownTestSuite() { shipped_.reset(); }

  void SetUp() override {
    for (const std::string& name : shipped_files())
      std::filesystem::copy_file(shipped_->file(name), path(name));
  }

  // A program started as far as the main frame, with the family table current.
  Station& started() {
    Station& st = station();
    restore_settings(st.s);
    EXPECT_TRUE(install_tables(st.s).ok());
    EXPECT_TRUE(open_tables(st.s).ok);
    draw_main_frame(st.s);
    st.s.areas.select(kAreaLista);
    return st;
  }

  // Appends a record to LISTA15 through `st`; its record number.
  static long add(Station& st, const Person& p) {
    const int area = st.s.areas.selected();
    st.s.areas.select(kAreaLista);
    EXPECT_TRUE(ADDREC(st.s));
    xb::WorkArea& a = st.s.areas.current();
    a.set_number("RENTANUM", p.rentanum);
    a.set_number("DECLANUM", p.declanum);
    a.set_text("DECLANOM", xb::cp850::from_utf8(p.name).text);
    if (p.declanum == 0) {
      a.set_text("CARACTER", "  ");
      a.set_text("ELEDECLAR", " ");
    }
    for (const auto& [field, value] : p.texts) a.set_text(field, value);
    for (const auto& [field, value] : p.numbers) a.set_number(field, value);
    const long recno = static_cast<long>(a.recno());
    UNLOCK_ALL(st.s);
    st.s.areas.select(area);
    return recno;
  }

  // Runs `body` on `st` with `keys` typed; the screen of every key wait in
  // `shots`. `hook`, when given, sees each of them before its key is given, as
  // another station acting while this one waits.
  template <typename Body>
  auto run(Station& st, std::string_view keys, Body body, const std::function<void(const Shot&)>& hook = {}) {
    shots.clear();
    st.type(keys);
    st.backend.set_trace([this, &st, &hook](const con::Screen* screen, int, bool, int) {
      if (screen == nullptr) return;
      shots.push_back({*screen, st.console.bells()});
      if (hook) hook(shots.back());
    });
    struct Untrace {
      Station& st;
      ~Untrace() { st.backend.set_trace({}); }
    } untrace{st};
    return body();
  }

  // The first key wait whose prompt line shows `text` (nullptr when none).
  const Shot* shot_with_prompt(const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.prompt() == text) return &shot;
    return nullptr;
  }

  // Every record of LISTA15 as another program reads the file, in record order.
  std::vector<std::string> field_of_all(const std::string& field) const {
    xb::Table t = xb::Table::open(path("LISTA15.DBF"), xb::OpenMode::shared);
    std::vector<std::string> values;
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      values.push_back(t.text(field));
    }
    return values;
  }
  std::string field_of(long recno, const std::string& field) const {
    return field_of_all(field).at(static_cast<std::size_t>(recno - 1));
  }

  // A field of record (family, declanum) as another program reads the file.
  std::string stored(long family, long declanum, const std::string& field) const {
    const std::vector<std::string> families = field_of_all("RENTANUM");
    const std::vector<std::string> persons = field_of_all("DECLANUM");
    const std::vector<std::string> values = field_of_all(field);
    for (std::size_t i = 0; i < values.size(); ++i)
      if (std::stol(families[i]) == family && std::stol(persons[i]) == declanum) return values[i];
    ADD_FAILURE() << "no record " << family << "/" << declanum;
    return {};
  }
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

  // Runs the whole program's main menu on `st` with `keys`; `hook` sees the
  // screen of every key wait before the key is given.
  std::vector<Shot> drive(Station& st, const std::string& keys, const std::function<void(const Shot&)>& hook = {}) {
    std::vector<Shot> seen;
    st.type(keys);
    st.backend.set_trace([&seen, &st, &hook](const con::Screen* screen, int, bool, int) {
      if (screen == nullptr) return;
      seen.push_back({*screen, st.console.bells()});
      if (hook) hook(seen.back());
    });
    app::main_menu(st.s);
    st.backend.set_trace({});
    EXPECT_TRUE(st.backend.finished());
    return seen;
  }

  static const Shot* first(const std::vector<Shot>& seen, const std::string& prompt) {
    for (const Shot& shot : seen)
      if (shot.prompt().starts_with(prompt)) return &shot;
    return nullptr;
  }

  std::vector<Shot> shots;

 private:
  static inline std::unique_ptr<test_support::TempDir> shipped_;
};

}  // namespace app::test
