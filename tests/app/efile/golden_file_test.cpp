// Golden files of whole form-100 import files, produced the way the office
// produces them: the family's returns finished through family-menu option 4
// (choice, refund or instalment question, print states, bank account, report)
// and then prepared through family-menu option 8, on a fixed work date and a
// fixed software maker's NIF. Each file is compared byte for byte with the one
// kept in tests/app/efile/golden/ (<case>.REN), and every line of it is checked against the
// record lengths of the page table:
//
//   empty    a declarant without items (result 0, no question asked);
//   refund   a wage earner whose withholding exceeds the tax, who renounces
//            the refund and records a bank account;
//   joint    a couple with two children filing jointly, a salary each.
//
// When a produced file differs, it is written next to the test binary
// (golden_<name>) for a diff. Run with QUIRMEDA_UPDATE_GOLDEN=1 in the
// environment to write this run's output over the golden files instead; look
// at every record of a rewritten file (xxd, cat -A) before keeping it, a golden
// file is only worth what was checked in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "../income/income_test_support.hpp"
#include "file_shape.hpp"
#include "record_test_support.hpp"
#include "app/efile/direct.hpp"
#include "app/efile/income_file.hpp"
#include "app/finish/finishing.hpp"
#include "app/shell/family_records.hpp"
#include "support/office_builder.hpp"
#include "support/golden.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::Station;

using app::efile::test::kMark;

void expect_golden(const std::string& name, const std::string& produced) {
  test_support::expect_golden("efile", name, produced);
}

struct GoldenCase {
  std::string name;
  std::function<void(test_support::OfficeBuilder&)> family;
  std::string finishing;           // the keys of family-menu option 4
  std::vector<std::string> asked;  // prompts the finishing must have asked
  std::vector<std::string> not_asked;  // and must not have asked
  std::string eledeclar;           // the choice stored
  std::string file;                // the file prepared
  friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }
};

xb::Date born(int year, int month = 6, int day = 15) { return xb::Date::from_ymd(year, month, day); }

// The account the refund's declarant records on the bank-account screen.
constexpr const char* kAccountKeys = "91{Enter}2100{Enter}0418{Enter}4502{Enter}0005{Enter}1332{Enter}";

class GoldenFileTest : public app::test::IncomeFixture, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenFileTest, TheFinishedReturnIsPreparedAsTheGoldenFile) {
  const GoldenCase& c = GetParam();
  Station& st = on_family([&c](test_support::OfficeBuilder& b) {
    // The wealth tax is not activated: option 4 finishes the income tax only.
    b.family(5).region(12).set("PATIMPRES", "0").set("DECLANAC", born(1975, 2, 3)).set_person(
        1, "DECLANAC", born(1975, 2, 3));
    c.family(b);
  });
  st.s.MFECHA = xb::Date::from_ymd(2016, 5, 2);
  st.s.MMEMNIFSOF = "B12345674";
  // Settings that form 100 does not read: the files stay the same whatever they say.
  st.s.MMEMCOPIA = "+";
  st.s.MMEMLENGU = "C";
  const fs::path folder = fs::path(dir.path()) / "AEAT" / "100";
  fs::create_directories(folder);

  run(st, c.finishing, [&st] { app::finish::ENTRAACA(st.s); });
  for (const std::string& prompt : c.asked) EXPECT_NE(waiting_at(prompt), nullptr) << prompt;
  for (const std::string& prompt : c.not_asked) EXPECT_EQ(waiting_at(prompt), nullptr) << prompt;
  app::family_record(st.s);
  EXPECT_EQ(st.s.areas.current().text("ELEDECLAR"), c.eledeclar);

  run(st, "1++-", [&st] { app::efile::IMPRDIRE(st.s); });
  ASSERT_NE(waiting_at(kMark), nullptr);

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  ASSERT_EQ(names, std::vector<std::string>{c.file});
  const std::string bytes = test_support::read_bytes((folder / c.file).string());
  efile_test::expect_well_formed(bytes, 12);
  expect_golden(c.name + ".REN", bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, GoldenFileTest,
    ::testing::Values(
        GoldenCase{"empty",
                   [](test_support::OfficeBuilder&) {},
                   "I{Enter}--",
                   {"DECLARACION   [ ]  [I] Individual"},
                   {"¿DEVOLUCION", "¿FRACCIONAR"},  // a result of 0 asks nothing
                   "I",
                   "100005_1.REN"},
        GoldenCase{"refund",
                   [](test_support::OfficeBuilder& b) {
                     b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "20000.00").valor(2, "4000.00").valor(10,
                                                                                                          "1270.00");
                   },
                   std::string("I-{Enter}1") + kAccountKeys + "{Space}--",
                   {"¿DEVOLUCION 1?", "¿DECLARANTE?"},
                   {"¿FRACCIONAR"},
                   "I",
                   "100005_1.REN"},
        GoldenCase{"joint",
                   [](test_support::OfficeBuilder& b) {
                     b.family(5)
                         .spouse("SANZ, LUIS", "87654321X")
                         .child(1, "SANZ RUIZ, ANA", false)
                         .child(2, "SANZ RUIZ, PEDRO", false)
                         .set("CONYUNAC", born(1973, 9, 21))
                         .set("HIJO1NAC", born(2005, 3, 10)).set("HIJO1CON", "0").set("HIJO1FAM", "0")
                         .set("HIJO2NAC", born(2009, 7, 1)).set("HIJO2CON", "0").set("HIJO2FAM", "0")
                         .set_person(1, "CONYUNAC", born(1973, 9, 21))
                         .set_person(2, "DECLANAC", born(1973, 9, 21))
                         .set_person(2, "CONYUNAC", born(1975, 2, 3));
                     b.item(5, 1, "A ").texto("CONSTRUCCIONES SA").valor(4, "30000.00").valor(2, "4500.00").valor(
                         10, "1905.00");
                     b.item(5, 2, "A ").texto("HOSPITAL CENTRAL").valor(4, "18000.00").valor(2, "1800.00").valor(
                         10, "1143.00");
                   },
                   "C+{Enter}--",
                   {"DECLARACION   [ ]  [S] Separada / [C] Conjunta", "¿FRACCIONAR 0?"},
                   {"¿DEVOLUCION"},
                   "C",
                   "100005_0.REN"}),
    [](const ::testing::TestParamInfo<GoldenCase>& p) { return p.param.name; });

}  // namespace
