// A new Session: the program-wide variables with their initial values.
#include "app/shell/session.hpp"

#include <gtest/gtest.h>

#include "shell_test_support.hpp"
#include "xbase/num/date_format.hpp"

namespace app::test {
namespace {

struct SessionTest : StationsFixture {};

TEST_F(SessionTest, StartsWithTheInitialValuesOfEveryVariable) {
  Station& st = station();
  const Session& s = st.s;
  EXPECT_EQ(s.MVERSION, "QUIRMEDA");
  EXPECT_EQ(s.MTITULVER, "ZULTITUL");
  EXPECT_EQ(s.MOPCION, " ");
  EXPECT_EQ(s.MMARCO, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");  // ╔═╗║╝═╚║ in code page 850
  EXPECT_EQ(s.MBORRAR, std::string(9, ' '));
  EXPECT_EQ(s.MNOMBRE, std::string(35, ' '));
  EXPECT_EQ(s.MNUMERO, xb::Decimal(0));
  EXPECT_EQ(s.MPART, xb::Decimal(1));
  EXPECT_EQ(s.MFECHA, xb::today());
  EXPECT_TRUE(s.A_VENTANA.empty());
  EXPECT_EQ(s.dir, std::filesystem::path(dir.path()));
  // Settings with a default, and the copies of the page length and cursor.
  EXPECT_EQ(s.MMEMLENGU, "E");
  // The expected value carries 21 trailing spaces, so the comparison includes the padding as well
  // as the path.
  EXPECT_EQ(s.MMEMDIRWIN, "C:\\WINDOWS\\NOTEPAD" + std::string(21, ' '));
  // MLONG and MCURSOR are checked against the settings they copy rather than fixed numbers, so the
  // test holds whatever those settings start as.
  EXPECT_EQ(s.MLONG, s.MMEMPAGINA);
  EXPECT_EQ(s.MCURSOR, s.MMEMCURSOR);
  EXPECT_EQ(s.MMEM2PAT2, "D ");
}

TEST_F(SessionTest, TheTaxPeriodIsTheYear2015) {
  Station& st = station();
  EXPECT_EQ(st.s.MRENPERINI, xb::Date::from_ymd(2014, 12, 31));
  // 2014-12-31 plus 365 days is 2015-12-31, so the period runs through the whole of 2015, which
  // has no leap day.
  EXPECT_EQ(st.s.MRENPERFIN - st.s.MRENPERINI, 365);
  EXPECT_EQ(st.s.MPATOBLBIE, xb::Decimal(2000000));
  EXPECT_EQ(st.s.MPATDEDGEN, xb::Decimal(700000));
}

TEST_F(SessionTest, ResultArraysAreOneBasedWithTheirLastSlotAddressable) {
  Station& st = station();
  // Each array is paired with its count of usable slots; index 0 is extra, so A_FAMI with 7 slots
  // holds 8 values.
  const std::pair<const std::vector<xb::Decimal>*, std::size_t> arrays[] = {
      {&st.s.A_LIQUI, 220}, {&st.s.A_LIQUIPAT, 24}, {&st.s.A_FAMI, 7},  {&st.s.A_APARTADO, 38},
      {&st.s.A_CLAVE, 24},  {&st.s.A_PAGINA, 20},   {&st.s.A_PAGINAPA, 10}, {&st.s.A_DED_SDO, 63},
      {&st.s.A_DED_APL, 63}, {&st.s.A_OD_BASE, 45}, {&st.s.A_DC, 30}};
  for (auto [array, slots] : arrays) {
    ASSERT_EQ(array->size(), slots + 1);
    // Every value, index 0 included, starts at zero.
    for (const xb::Decimal& v : *array) EXPECT_EQ(v, xb::Decimal(0));
  }
  // A_PLAN is not sized ahead like the arrays above.
  EXPECT_TRUE(st.s.A_PLAN.empty());
}

}  // namespace
}  // namespace app::test
