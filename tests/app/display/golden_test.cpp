// Golden files of the return display: two fixed returns printed to the text file
// with "00" (every page with data) and compared byte for byte with the files kept
// in tests/app/display/golden/, and page 1 of the first one compared cell by cell
// with the screen kept there as UTF-8 rows.
//
//   single   a wage earner filing alone;
//   couple   a joint return of a married couple with two children, their wages,
//            a savings account and a second home held in common, and the
//            declarant's wealth-tax return.
//
// When a produced file differs, it is written next to the test binary
// (golden_<name>) for a diff. Run with QUIRMEDA_UPDATE_GOLDEN=1 in the environment
// to write this run's output over the golden files instead; read every page of a
// rewritten file before keeping it, a golden file is only worth what was checked
// in it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "support/golden.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date.hpp"

namespace {

namespace fs = std::filesystem;
using app::test::Shot;
using app::test::Station;

void expect_golden(const std::string& name, const std::string& produced) {
  test_support::expect_golden("display", name, produced);
}

class GoldenTest : public app::test::IncomeFixture {
 protected:
  // Family 5 with `items`, printing to the text file through a viewer stub, on
  // a fixed working date.
  Station& family(const std::function<void(test_support::OfficeBuilder&)>& items) {
    Station& st = on_family(items);
    const std::string stub = tools.file("view.sh");
    test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
    ::chmod(stub.c_str(), 0755);
    st.s.MMEMDIRWIN = stub;
    st.s.MMEMIMPWIN = "+";
    st.s.MFECHA = xb::Date::from_ymd(2016, 5, 2);
    return st;
  }

  // A wage earner born in 1980, filing alone, her return finished: wages of
  // 24,000.00, 3,120.00 withheld, 1,524.00 of social security.
  Station& single() {
    return family([](test_support::OfficeBuilder& b) {
      b.family(5)
          .set("ELEDECLAR", "I")
          .set("TIPDECLAR", "O")
          .set("DECLANAC", xb::Date::from_ymd(1980, 5, 14))
          .set_person(1, "DECLANAC", xb::Date::from_ymd(1980, 5, 14))
          // What finishing stores on the return's record.
          .set_person(1, "BASEGEN", "20476.00")
          .set_person(1, "RETENCION", "3120.00");
      b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "24000.00").valor(2, "3120.00").valor(10, "1524.00");
    });
  }

  // A married couple filing jointly with two children living with them; wages
  // of both, interest of a common account, a common second home (imputed
  // income), and the declarant's wealth: half the common home and account,
  // her own home and shares.
  Station& couple() {
    return family([](test_support::OfficeBuilder& b) {
      b.family(5)
          .spouse("LOPEZ, ANTONIO", "87654321X")
          .child(1, "LOPEZ RUIZ, MARTA", false)
          .child(2, "LOPEZ RUIZ, PABLO", false)
          .set("ELEDECLAR", "C")
          .set("TIPDECLAR", "O")
          .set("PATIMPRES", "- ")
          .set("DECLANAC", xb::Date::from_ymd(1975, 2, 3))
          .set("CONYUNAC", xb::Date::from_ymd(1973, 9, 21))
          .set("HIJO1FAM", "1")
          .set("HIJO1CON", "0")
          .set("HIJO1NAC", xb::Date::from_ymd(2005, 3, 10))
          .set("HIJO2FAM", "1")
          .set("HIJO2CON", "0")
          .set("HIJO2NAC", xb::Date::from_ymd(2009, 7, 1))
          .set_person(1, "DECLANAC", xb::Date::from_ymd(1975, 2, 3))
          .set_person(2, "DECLANAC", xb::Date::from_ymd(1973, 9, 21))
          // What finishing stores on the joint return's record, the family's.
          .set("BASEGEN", "44602.00")
          .set("BASEESP", "1200.00")
          .set("RETENCION", "6528.00");
      b.item(5, 1, "A ").texto("CONSTRUCCIONES SA").valor(4, "30000.00").valor(2, "4500.00").valor(10, "1905.00");
      b.item(5, 2, "A ").texto("HOSPITAL CENTRAL").valor(4, "18000.00").valor(2, "1800.00").valor(10, "1143.00");
      b.item(5, 0, "C1").texto("BANCO AHORRO").valor(8, "1200.00").valor(1, "228.00");
      b.item(5, 0, "B ")
          .texto("  " + std::string("9872023VH5797S0001WX") + "APARTAMENTO EN LA PLAYA, ALICANTE    ")
          .valor(5, "3")
          .valor(4, "100.00")
          .valor(7, "1")
          .valor(21, "1")
          .valor(20, "100.00")
          .valor(3, "365")
          .valor(2, "2")
          .valor(1, "1650.00");
      // Wealth: the common flat and account at half for each, her own habitual home and shares.
      b.item(5, 0, "  ").clave("A ").texto("PO9872023VH5797S0001WXAPARTAMENTO PLAYA, ALICANTE").valor("240000");
      b.item(5, 1, "  ").clave("A ").texto("PH1234567VK4713N0001ABCALLE MAYOR 1, MADRID").valor("950000");
      b.item(5, 0, "  ").clave("D ").texto("BANCO AHORRO").valor("60000");
      b.item(5, 1, "  ").clave("F1").texto("ACCIONES TELEFONO SA").valor("395000");
    });
  }

  void in_family_menu(Station& st, const std::string& keys) {
    run(st, keys, [&st] { app::family_menu(st.s); });
  }

  test_support::TempDir tools;
};

TEST_F(GoldenTest, SingleWageEarnerIncomeReturn) {
  Station& st = single();
  in_family_menu(st, "51+00---");
  expect_golden("single_VISRENTA.TXT", read("VISRENTA.TXT"));
}

TEST_F(GoldenTest, CoupleIncomeReturn) {
  Station& st = couple();
  in_family_menu(st, "5+00--");
  expect_golden("couple_VISRENTA.TXT", read("VISRENTA.TXT"));
}

TEST_F(GoldenTest, CoupleWealthReturn) {
  Station& st = couple();
  in_family_menu(st, "61+00---");
  expect_golden("couple_VISPATRI.TXT", read("VISPATRI.TXT"));
}

// Page 1 of the single return on the screen, every cell of rows 0 to 24.
TEST_F(GoldenTest, SingleFirstPageOnTheScreen) {
  Station& st = single();
  in_family_menu(st, "511  ---");
  const Shot* page = waiting_at("VISUALIZANDO PAGINA 1 ");
  ASSERT_NE(page, nullptr);
  std::string rows;
  for (int r = 0; r < 25; ++r) rows += page->row(r) + "\n";
  expect_golden("single_page1_screen.txt", rows);
}

}  // namespace
