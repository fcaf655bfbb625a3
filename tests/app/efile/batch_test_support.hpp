// What the tests of the two runs over a range of families share (the income
// run of main option 2 and the wealth run of main option 3): an office of
// finished returns on a station whose fields wait for Enter, the keys that
// reach the run, the folder its files go to, the mark its count leaves on the
// family table, and how a run ends as the answers after the limits choose it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../register/family_test_support.hpp"
#include "record_test_support.hpp"
#include "support/office_builder.hpp"

namespace app::efile::test {

// One form's run: where the menus choose it, its files and its marks.
struct BatchForm {
  const char* menu_keys;  // main menu and print menu options
  const char* folder;     // under AEAT
  std::size_t mark_at;    // the character of CARACTER the count marks
  char mark;
  const char* printed_field;                   // the member's printed mark
  std::string (*file_name)(long family, char digit);  // the file of a member
};

class BatchFixture : public app::test::RegisterFixture {
 protected:
  explicit BatchFixture(const BatchForm& form) : form_(form) {}

  void SetUp() override {
    RegisterFixture::SetUp();
    std::filesystem::create_directories(folder());
  }

  std::filesystem::path folder() const { return std::filesystem::path(dir.path()) / "AEAT" / form_.folder; }

  // The run's menu options, `keys`; after the run "-" leaves the print menu,
  // "-" the main menu and "+" the program.
  std::string batch_keys(const std::string& keys) const { return form_.menu_keys + keys + "--+"; }

  // An office of the families `families` makes, on a station whose fields wait for Enter.
  app::test::Station& office(const std::function<void(test_support::OfficeBuilder&)>& families) {
    test_support::OfficeBuilder b(dir.path());
    families(b);
    b.build();
    return confirming();
  }

  // A station started on the office, whose fields wait for Enter.
  app::test::Station& confirming() {
    app::test::Station& st = started();
    st.s.MMENSAJE.clear();
    st.s.MMEMCONFIR = "+";  // every field waits for Enter
    st.s.editor.set_confirm(true);
    return st;
  }

  // Whether member `digit` of `family` has its file.
  bool file(long family, char digit) const { return std::filesystem::exists(folder() / form_.file_name(family, digit)); }

  // No family keeps the mark of a run.
  bool no_batch_mark(const std::map<long, std::string>& m) const {
    for (const auto& [family, mark] : m)
      if (mark.size() > form_.mark_at && mark[form_.mark_at] == form_.mark) return false;
    return true;
  }

  // Families 1 to `count`, each of one member not printed (`one` makes it,
  // its printed mark `unprinted`), run to the ending `c`: the members with a
  // file are those `c` prepares, marked as `c` says, the others untouched; no
  // run mark is left; the marking question is asked unless the quantity is 0.
  void expect_ending(const BatchEnding& c, long count,
                     const std::function<void(test_support::OfficeBuilder&, long)>& one,
                     const std::string& unprinted) {
    app::test::Station& st = office([&](test_support::OfficeBuilder& b) {
      for (long n = 1; n <= count; ++n) one(b, n);
    });
    st.s.MMEMHACI = c.haci;
    const auto seen = drive(st, batch_keys("{Enter}{Enter}" + c.keys));

    std::string prepared;
    for (long n = 1; n <= count; ++n) {
      const bool has_file = file(n, '1');
      if (has_file) prepared += std::to_string(n);
      EXPECT_EQ(stored(n, 1, form_.printed_field), has_file ? c.state : unprinted) << n;
    }
    EXPECT_EQ(prepared, c.prepared);
    EXPECT_TRUE(no_batch_mark(marks()));
    ASSERT_NE(first(seen, kOpcion), nullptr);
    EXPECT_EQ(first(seen, kMarcar) != nullptr, !c.keys.starts_with('0'));  // quantity 0 asks nothing more
  }

 private:
  BatchForm form_;
};

}  // namespace app::efile::test
