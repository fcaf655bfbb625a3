// Form-100 import files of returns whose items are typed on the section
// screens, the whole program driven from its title screen as the office works:
// the family opened, its items typed through "[2] Datos de Renta" and the
// section menu, the return finished with "[4] Acabar Declaraciones" and its
// file prepared with "[8] Impresión/Preparación Directa". Page 4 lists the
// activities of sections D1 and D2 whatever complementary data the return
// holds; page 18 works the base of the works of each period back from its
// deduction at the rate of that deduction.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/shell/startup.hpp"
#include "file_shape.hpp"
#include "record_test_support.hpp"
#include "support/key_scripts.hpp"
#include "support/office_builder.hpp"

namespace app::efile::test {
namespace {

namespace fs = std::filesystem;
namespace keys = test_support::keys;
using app::test::enters;
using app::test::Station;

// ---- Keys of the section screens (fields that fill up go on by themselves) ----

// A new activity of section menu code `code` ("E1" normal, "E2" simplified) for
// the declarant: its name, key 1, the epigraph typed as digits, no cash basis, no
// withholdings, `income` in [1] and `expenses` in [5]; the rest left as offered
// and the item accepted. From the section menu back to it.
std::string activity(const std::string& code, const std::string& name, const std::string& epigraph,
                     const std::string& income, const std::string& expenses) {
  return code + "1+" + name + "{Enter}1" + epigraph + "{Enter}{Enter}" + enters(2) + income + "{Enter}" + enters(3) +
         expenses + "{Enter}" + enters(20) + " --";
}

// Complementary data of the declarant: a description and 300.00 of exempt income
// taken into the progression ([9]). From the section menu back to it.
const std::string kComplementary = "DC1+DATOS EXENTAS{Enter}{Enter}" + enters(15) + "300{Enter}" + enters(5) + " --";

// An other-deductions item of the declarant: improvement works dated 15-06-10,
// 1,200.00 paid and a base of 1,000.00 in row 7 (the works from 14-4-10 to
// 6-5-11, at 10 %). From the section menu back to it.
const std::string kWorks2010 =
    "OD1+OBRAS{Enter}{Enter}{Enter}150610{Enter}1200{Enter}{Enter}" + enters(6) + "1000{Enter}" + enters(8) + " --";

class TypedFileTest : public app::test::IncomeFixture {
 protected:
  // Families 5 and 6 of declarant RUIZ, EVA with their cover data only.
  void SetUp() override {
    IncomeFixture::SetUp();
    test_support::OfficeBuilder b(dir.path());
    for (long family : {5L, 6L})
      b.family(family).declarant("RUIZ, EVA", "12345678Z").region(12).set("PATIMPRES", "0").set("ELEDECLAR", "I");
    b.build();
    fs::create_directories(fs::path(dir.path()) / "AEAT" / "100");
  }

  // The program from its title screen: family `family` opened, `sections` typed
  // in the section menu, the declarant's return finished (`pays`: asked whether
  // to pay in two instalments, "-"; no account, no comparison printed) and
  // prepared; the bytes of its file.
  std::string typed_and_prepared(long family, const std::string& sections, bool pays) {
    Station& st = station();
    const std::string finish = "4I" + std::string(pays ? "-" : "") + " --";
    const std::string prepare = "81++-";
    const std::string script =
        keys::kTitleToMainMenu + keys::open_family(family) + "2" + sections + "-" + finish + prepare +
        keys::kLeaveFamilyAndProgram;
    EXPECT_EQ(run(st, script, [&st] { return app::ZUL(st.s); }), 0);
    EXPECT_TRUE(st.backend.finished());
    EXPECT_NE(waiting_at(kMark), nullptr) << "the file was not prepared";
    const fs::path file = fs::path(dir.path()) / "AEAT" / "100" / ("10000" + std::to_string(family) + "_1.REN");
    EXPECT_TRUE(fs::exists(file)) << file;
    const std::string bytes = fs::exists(file) ? test_support::read_bytes(file.string()) : std::string();
    efile_test::expect_well_formed(bytes, 12);
    return bytes;
  }
};

// The records `tag` ("05") of a file, whole, in file order.
std::vector<std::string> records(const std::string& bytes, const std::string& tag) {
  std::vector<std::string> found;
  const std::string open = "<T100" + tag;
  for (std::size_t at = bytes.find(open); at != std::string::npos; at = bytes.find(open, at + 1)) {
    const std::size_t end = bytes.find("\r\n", at);
    found.push_back(bytes.substr(at, end - at));
  }
  return found;
}

// ---- Page 4 -----------------------------------------------------------------------

constexpr std::size_t kColumnWidth = 386;
// Record position `pos` of activity column 1 moved to column `k`.
std::size_t in_column(int k, std::size_t pos) { return pos + kColumnWidth * static_cast<std::size_t>(k - 1); }
// An empty activity column: owner and method "0", no key, epigraph or cash mark,
// every amount 0.
const std::string kEmptyColumn = "0 0" + blanks(5) + "0" + zeros(13 * 29);

TEST_F(TypedFileTest, OneActivityAndComplementaryDataFillOneColumnOfPageFour) {
  const std::string alone = typed_and_prepared(6, activity("E1", "ASESORIA", "7212", "10000", "1000"), true);
  const std::string with_dc =
      typed_and_prepared(5, activity("E1", "ASESORIA", "7212", "10000", "1000") + kComplementary, true);

  const std::vector<std::string> page4 = records(with_dc, "05");
  ASSERT_EQ(page4.size(), 1u);
  const std::string& r = page4[0];
  EXPECT_EQ(record_at(r, 9, 2), " 0");  // one sheet, no further ones
  // Column 1: the activity, a normal one.
  EXPECT_EQ(record_at(r, 11, 9), "211721.20");
  EXPECT_EQ(record_at(r, 72, 13), cents(1000000));   // income
  EXPECT_EQ(record_at(r, 280, 13), cents(100000));   // expenses
  EXPECT_EQ(record_at(r, 358, 13), cents(900000));   // net
  // Columns 2 and 3 empty: the complementary data are no activity.
  EXPECT_EQ(record_at(r, in_column(2, 11), kColumnWidth), kEmptyColumn);
  EXPECT_EQ(record_at(r, in_column(3, 11), kColumnWidth), kEmptyColumn);
  // The page is the one of the same activity without complementary data, totals included.
  const std::vector<std::string> page4_alone = records(alone, "05");
  ASSERT_EQ(page4_alone.size(), 1u);
  EXPECT_EQ(r, page4_alone[0]);
}

TEST_F(TypedFileTest, ThreeActivitiesAndComplementaryDataFillOneSheetOfPageFour) {
  const std::string bytes = typed_and_prepared(5,
                                               activity("E1", "ASESORIA", "7212", "10000", "1000") +
                                                   activity("E1", "TALLER", "6911", "5000", "500") +
                                                   activity("E2", "TIENDA", "6512", "8000", "1000") + kComplementary,
                                               true);
  const std::vector<std::string> page4 = records(bytes, "05");
  ASSERT_EQ(page4.size(), 1u);
  const std::string& r = page4[0];
  EXPECT_EQ(record_at(r, 9, 2), " 0");  // no further sheet
  const char* methods[] = {"1", "1", "2"};
  const char* epigraphs[] = {"721.2", "691.1", "651.2"};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE("column " + std::to_string(k));
    EXPECT_EQ(record_at(r, in_column(k, 11), 1), "2");  // the declarant's
    EXPECT_EQ(record_at(r, in_column(k, 13), 1), methods[k - 1]);
    EXPECT_EQ(record_at(r, in_column(k, 14), 5), epigraphs[k - 1]);
  }
  // The totals of sheet 1 over the three activities: V24, V23 and V29 are 0.
  EXPECT_EQ(record_at(r, 1182, 13 * 3), zeros(13 * 3));
}

// ---- Page 18 ----------------------------------------------------------------------

TEST_F(TypedFileTest, WorksOf2010AreWorkedBackAtTheirOwnTenPerCent) {
  const std::string bytes = typed_and_prepared(5, kWorks2010, false);
  const std::vector<std::string> page18 = records(bytes, "19");
  ASSERT_EQ(page18.size(), 1u);
  const std::string& r = page18[0];
  // No works of the later period: their fields stay 0.
  for (std::size_t pos = 101; pos <= 179; pos += 13) EXPECT_EQ(record_at(r, pos, 13), cents(0)) << pos;
  EXPECT_EQ(record_at(r, 192, 13), cents(120000));  // paid
  EXPECT_EQ(record_at(r, 205, 13), cents(100000));  // the base, 100.00 worked back at 10 %
  EXPECT_EQ(record_at(r, 218, 13), cents(10000));   // the base at 10 % again
  EXPECT_EQ(record_at(r, 231, 13), cents(10000));   // the deduction
}

}  // namespace
}  // namespace app::efile::test
