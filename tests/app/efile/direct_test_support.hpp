// What the tests of the two direct preparations of family-menu option 8 share
// (the income return's and the wealth return's): family 5 chosen on a station
// whose fields wait for Enter, the form's folder, the files written to it, the
// marks left on the family's records and the run of the preparation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/efile/direct.hpp"
#include "app/shell/family_records.hpp"
#include "support/office_builder.hpp"

namespace app::efile::test {

// One form's direct preparation.
struct DirectForm {
  const char* folder;                            // under AEAT
  void (*family)(test_support::OfficeBuilder&);  // what family 5 has in every test (nullptr: nothing more)
};

class DirectFixture : public app::test::IncomeFixture {
 protected:
  explicit DirectFixture(const DirectForm& form) : form_(form) {}

  // Family 5 with what the form gives it and what `more` adds, chosen; the
  // form's folder in place unless `with_folder` is false.
  app::test::Station& family(const std::function<void(test_support::OfficeBuilder&)>& more, bool with_folder = true) {
    app::test::Station& st = on_family([this, &more](test_support::OfficeBuilder& b) {
      if (form_.family != nullptr) form_.family(b);
      more(b);
    });
    if (with_folder) std::filesystem::create_directories(folder());
    return st;
  }

  std::filesystem::path folder() const { return std::filesystem::path(dir.path()) / "AEAT" / form_.folder; }

  // The files in the form's folder, by name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder())) return names;
    for (const auto& e : std::filesystem::directory_iterator(folder())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Field `field` of person `declanum`'s record (0 the family record) as
  // another program reads the file.
  std::string stored(app::test::Station& st, long declanum, const std::string& field) {
    app::family_record(st.s);
    EXPECT_TRUE(app::find_person(st.s, declanum));
    return field_of(static_cast<long>(st.s.areas.current().recno()), field);
  }

  // The return choice of family-menu option 8 with `keys`.
  void direct(app::test::Station& st, const std::string& keys) {
    run(st, keys, [&st] { app::efile::IMPRDIRE(st.s); });
  }

 private:
  DirectForm form_;
};

}  // namespace app::efile::test
