// The display pages 14 to 16: the minimums of an elderly declarant computed and
// shown through family-menu option 5, the quota and result pages run over
// results set by hand (splits of odd cents, the average rates, the totals of
// the liquid quotas, the complementary return), the quota that the captions of
// the deductions lost name (with the DC screen and the summary), the check of
// the regional quota by the return's own record, and page 16 printed to
// VISRENTA.TXT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "../income/income_test_support.hpp"
#include "app/display/income_display.hpp"
#include "app/display/output_route.hpp"
#include "app/display/page_table.hpp"
#include "app/income/datos_od.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/menus.hpp"
#include "support/office_builder.hpp"
#include "support/shipped_files.hpp"
#include "support/temp_dir.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {
namespace {

using app::test::amount_at;
using app::test::Shot;
using app::test::Station;
using xb::Decimal;

class QuotaPagesTest : public app::test::IncomeFixture {
 protected:
  // Option 5 with `keys`, then the family menu left.
  void display(Station& st, const std::string& keys) {
    run(st, "5" + keys + "-", [&st] { app::family_menu(st.s); });
  }

  // Page `code` on the screen over the results in `slots`, as the person
  // `declarant` ("0" the joint return); a key at each pause. The shots are the
  // screens at the pauses.
  void show(Station& st, std::string_view code, const std::map<int, Decimal>& slots, const std::string& declarant,
            int pauses) {
    const PageDef* page = income_page(code);
    ASSERT_NE(page, nullptr);
    run(st, std::string(static_cast<std::size_t>(pauses), ' '), [&] {
      for (Decimal& v : st.s.A_LIQUI) v = 0;
      for (const auto& [n, v] : slots) st.s.A_LIQUI[static_cast<std::size_t>(n)] = v;
      ColumnArrays cols;
      PageContext c{st.s, cols, declarant, declarant};
      st.s.MOPCION = "2";
      st.s.MLIN = 2;
      OutputRoute out = OutputRoute::screen(st.s);
      run_page(st.s, out, *page, c);
    });
    ASSERT_EQ(shots.size(), static_cast<std::size_t>(pauses));
  }
};

// Every value line of the three pages takes its whole caption to the text file:
// the slice runs from 1 to the end of the caption and only blanks follow it up
// to the value.
TEST(QuotaPageTemplates, EachCaptionSliceTakesTheWholeCaption) {
  const std::map<std::string, std::vector<std::string>> texts = test_support::screen_text_pages();
  for (const std::string_view code : {"14", "15", "16"}) {
    const PageDef* page = income_page(code);
    ASSERT_NE(page, nullptr);
    const std::vector<std::string>& records = texts.at(std::string(page->key));
    EXPECT_EQ(check_page(*page, records), std::vector<std::string>{});
    int at = 0;
    const auto walk = [&](const std::vector<PageRow>& rows, const auto& self) -> void {
      for (const PageRow& r : rows) {
        if (r.kind == RowKind::block) self(r.rows, self);
        if (r.kind != RowKind::line) continue;
        const std::string record = xb::padr(records.at(static_cast<std::size_t>(at++)), 78);
        if (r.values.empty()) continue;
        const PageValue& v = r.values.front();
        SCOPED_TRACE(std::string(page->key) + " line " + std::to_string(at));
        EXPECT_EQ(v.from, 1);
        EXPECT_NE(record[static_cast<std::size_t>(v.len - 1)], ' ');
        EXPECT_EQ(record.substr(static_cast<std::size_t>(v.len), static_cast<std::size_t>(v.col - 1 - v.len)),
                  std::string(static_cast<std::size_t>(v.col - 1 - v.len), ' '));
        for (const PageValue& more : r.values)
          EXPECT_EQ(record.substr(static_cast<std::size_t>(more.col - 1), 11), std::string(11, ' '));
      }
    };
    walk(page->rows, walk);
  }
}

TEST_F(QuotaPagesTest, TheMinimumsPageOfAnElderlyDeclarant) {
  // Born in 1940 (over 75), disabled (degree "1"), in the Balearic Islands
  // (community 4, whose regional minimums are 10 % higher); a wage large enough
  // to take the whole minimum into the general base; child annuities stored by
  // finishing.
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).region(4).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
    b.family(5).set_person(1, "DECLANAC", xb::Date::from_ymd(1940, 5, 10));
    b.family(5).set_person(1, "DECLADIS", "1");
    b.family(5).set_person(1, "ANUHIJOS", "1200.00");
    b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "40000.00").valor(2, "6000.00");
  });
  display(st, "114 --");
  const Shot* page = waiting_at("VISUALIZANDO PAGINA 14");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->at(3, 1, 26), "Mínimo personal y familiar");
  // Personal: 5550 + 1150 (65) + 1400 (75); regional 6105 + 1265 + 1540.
  EXPECT_EQ(page->at(4, 1, 26), "  Mínimo del contribuyente");
  EXPECT_EQ(page->at(4, 49, 11), "   8,100.00");
  EXPECT_EQ(page->at(4, 66, 11), "   8,910.00");
  EXPECT_EQ(amount_at(*page, 5, 49), "");  // no descendants, no ascendants
  EXPECT_EQ(amount_at(*page, 6, 66), "");
  EXPECT_EQ(amount_at(*page, 7, 49), "3,000.00");  // disability
  EXPECT_EQ(amount_at(*page, 7, 66), "3,300.00");
  EXPECT_EQ(amount_at(*page, 8, 49), "11,100.00");  // the sum
  EXPECT_EQ(amount_at(*page, 8, 66), "12,210.00");
  EXPECT_EQ(amount_at(*page, 9, 49), "11,100.00");  // all of it into the general base
  EXPECT_EQ(amount_at(*page, 9, 66), "12,210.00");
  EXPECT_EQ(amount_at(*page, 10, 49), "");  // nothing left for the savings base
  EXPECT_EQ(amount_at(*page, 13, 66), "");  // no exempt income
  EXPECT_EQ(page->at(14, 1, 49), "  Anualidades por alimentos en favor de los hijos");
  EXPECT_EQ(amount_at(*page, 14, 66), "1,200.00");
}

TEST_F(QuotaPagesTest, TheQuotaPageSplitsOddCentsAndAddsTheLiquidQuotas) {
  Station& st = on_family();
  st.s.MTIPMEDA = Decimal::from_parts(1853, 2);
  st.s.MTIPMEDB = 0;
  const std::map<int, Decimal> slots = {{51, 1000},
                                        {53, 2000},
                                        {26, 500},
                                        {52, 1100},
                                        {54, 2100},
                                        {36, 600},  // general quotas
                                        {55, 380},
                                        {179, 95},
                                        {56, 390},
                                        {180, 95},
                                        {39, 2000},                            // savings
                                        {122, Decimal::from_parts(10001, 2)},  // a dwelling deduction
                                        {60, 250},
                                        {134, 3000},
                                        {133, 2900},
                                        {136, 10},
                                        {137, 20},  // liquid quotas, increments
                                        {76, Decimal::from_parts(10001, 2)},
                                        {77, 1},
                                        {138, 30},
                                        {139, 40},
                                        {78, 6000}};
  show(st, "15", slots, "1", 4);
  const Shot& quotas = shots[0];                    // lines 1 to 14
  EXPECT_EQ(amount_at(quotas, 5, 49), "3,000.00");  // [51] + [53]
  EXPECT_EQ(amount_at(quotas, 5, 66), "3,200.00");
  EXPECT_EQ(amount_at(quotas, 7, 49), "2,500.00");  // less the minimum's quota
  EXPECT_EQ(amount_at(quotas, 7, 66), "2,600.00");
  EXPECT_EQ(quotas.at(8, 49, 5), "18.53");  // the average rates, 0 written too
  EXPECT_EQ(quotas.at(8, 66, 5), " 0.00");
  EXPECT_EQ(amount_at(quotas, 12, 49), "285.00");
  EXPECT_EQ(amount_at(quotas, 12, 66), "295.00");
  EXPECT_EQ(quotas.at(13, 49, 5), "14.25");  // 285 × 100 / 2000
  EXPECT_EQ(quotas.at(13, 66, 5), "14.75");
  EXPECT_EQ(amount_at(quotas, 15, 49), "2,785.00");  // the full quotas
  EXPECT_EQ(amount_at(quotas, 15, 66), "2,895.00");

  const Shot& deductions = shots[1];                 // lines 15 to 31
  EXPECT_EQ(amount_at(deductions, 4, 49), "50.01");  // 100.01: the odd cent to the state
  EXPECT_EQ(amount_at(deductions, 4, 66), "50.00");
  EXPECT_EQ(amount_at(deductions, 5, 49), "250.00");  // state only
  EXPECT_EQ(amount_at(deductions, 5, 66), "");
  EXPECT_EQ(amount_at(deductions, 19, 49), "3,000.00");
  EXPECT_EQ(amount_at(deductions, 19, 66), "2,900.00");

  const Shot& increments = shots[2];  // lines 32 to 40
  EXPECT_EQ(amount_at(increments, 4, 49), "10.00");
  EXPECT_EQ(amount_at(increments, 5, 49), "20.00");
  EXPECT_EQ(amount_at(increments, 6, 49), "50.01");
  EXPECT_EQ(amount_at(increments, 6, 66), "50.00");
  EXPECT_EQ(amount_at(increments, 7, 49), "0.50");
  EXPECT_EQ(amount_at(increments, 7, 66), "0.50");
  EXPECT_EQ(amount_at(increments, 8, 66), "30.00");
  EXPECT_EQ(amount_at(increments, 9, 66), "40.00");
  // 3000 + 10 + 20 + 50.01 + 0.50; 2900 + 50.00 + 0.50 + 30 + 40.
  EXPECT_EQ(amount_at(increments, 11, 49), "3,080.51");
  EXPECT_EQ(amount_at(increments, 11, 66), "3,020.50");

  const Shot& result = shots[3];                    // lines 41 to 48
  EXPECT_EQ(amount_at(result, 4, 66), "6,101.01");  // the incremented total
  EXPECT_EQ(result.at(9, 1, 38), "Cuota resultante de la autoliquidación");
  EXPECT_EQ(amount_at(result, 9, 66), "6,000.00");
}

// The deductions lost go by the DC row they are typed on, both amounts of a row
// alike: row 12 (values 7, 8 into [76], [77]) half to each quota, row 13 (20,
// 21 into [136], [137]) to the state quota, row 14 (22, 23 into [138], [139])
// to the regional one. The DC screen, page 15 and page 3 of the summary name
// that quota beside each amount, and no other.
TEST_F(QuotaPagesTest, EachLostDeductionIsCaptionedWithTheQuotaItGoesTo) {
  struct Case {
    int value, slot;
    std::string quota;  // "mitad" (half to each), "estatal" or "auton"
    std::string page15, summary;  // the amounts shown for a slot holding its own number
  };
  const Case cases[] = {
      {7, 76, "mitad", "38.00", "76.00"},        {8, 77, "mitad", "38.50", "77.00"},
      {20, 136, "estatal", "136.00", "136.00"}, {21, 137, "estatal", "137.00", "137.00"},
      {22, 138, "auton", "138.00", "138.00"},   {23, 139, "auton", "139.00", "139.00"},
  };
  // The caption says its own quota and neither of the other two.
  const auto names_only = [](std::string caption, const std::string& quota) {
    for (char& ch : caption) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    bool right = true;
    for (const std::string word : {"mitad", "estatal", "auton"})
      right = right && (caption.find(word) != std::string::npos) == (word == quota);
    return right;
  };
  // The caption of the first line of `shown` with `amount` at column 49 or 66.
  const auto caption_of = [](const std::vector<Shot>& shown, const std::string& amount) {
    for (const Shot& shot : shown)
      for (int row = 3; row <= 22; ++row)
        for (const int col : {49, 66})
          if (amount_at(shot, row, col) == amount) return shot.at(row, 1, col - 1);
    return std::string("(not shown)");
  };

  const std::vector<std::string> dc = app::test::caption_page_80("rentexto-od.txt", "DC");
  const std::vector<app::ScreenLayout> layouts = app::income::datos_od_layouts();
  ASSERT_EQ(layouts.size(), 2U);
  Station& st = on_family();
  std::map<int, Decimal> slots;
  for (const Case& c : cases) slots[c.slot] = c.slot;
  show(st, "15", slots, "1", 4);
  const std::vector<Shot> page15 = shots;
  show(st, "L3", slots, "1", 4);
  const std::vector<Shot> summary = shots;
  for (const Case& c : cases) {
    SCOPED_TRACE("DC value " + std::to_string(c.value));
    std::string dc_caption = "(no field)";
    for (const app::FieldPlace& f : layouts[1].fields)
      if (f.name == "A_ELEMENTO[" + std::to_string(c.value) + "]") dc_caption = dc.at(static_cast<std::size_t>(f.row - 4));
    EXPECT_TRUE(names_only(dc_caption, c.quota)) << dc_caption;
    const std::string on_page15 = caption_of(page15, c.page15);
    EXPECT_TRUE(names_only(on_page15, c.quota)) << on_page15;
    const std::string on_summary = caption_of(summary, c.summary);
    EXPECT_TRUE(names_only(on_summary, c.quota)) << on_summary;
  }
}

TEST_F(QuotaPagesTest, WithoutASavingsBaseTheSavingsRatesShowZero) {
  Station& st = on_family();
  show(st, "15", {{55, 380}, {56, 390}}, "1", 4);
  EXPECT_EQ(shots[0].at(13, 49, 5), " 0.00");
  EXPECT_EQ(shots[0].at(13, 66, 5), " 0.00");
}

TEST_F(QuotaPagesTest, TheResultPageAndTheComplementaryReturn) {
  Station& st = on_family();
  struct Case {
    const char* what;
    Decimal previous;  // [143]
    std::string paid, refunded, complementary;
  };
  const std::vector<Case> cases = {
      {"none", 0, "", "", ""},
      {"paid before", 300, "300.00", "", "700.00"},
      {"refunded before", -200, "", "200.00", "1,200.00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    show(st, "16",
         {{78, 2500}, {79, 1500}, {87, 1500}, {88, 1000}, {155, 1200}, {159, 200}, {220, 1000}, {143, k.previous}}, "1",
         3);
    EXPECT_EQ(amount_at(shots[0], 3, 66), "2,500.00");
    EXPECT_EQ(amount_at(shots[0], 5, 66), "1,500.00");
    EXPECT_EQ(amount_at(shots[0], 17, 66), "1,000.00");
    // The screen after the pause starts again with the differential quota.
    EXPECT_EQ(shots[1].at(3, 1, 17), "Cuota diferencial");
    EXPECT_EQ(amount_at(shots[1], 3, 66), "1,000.00");
    EXPECT_EQ(amount_at(shots[1], 4, 61), "1,200.00");
    EXPECT_EQ(amount_at(shots[1], 5, 66), "200.00");
    // And after the result, with the result again.
    EXPECT_EQ(shots[2].at(3, 1, 27), "Resultado de la declaración");
    EXPECT_EQ(amount_at(shots[2], 3, 66), "1,000.00");
    EXPECT_EQ(amount_at(shots[2], 5, 49), k.paid);
    EXPECT_EQ(amount_at(shots[2], 6, 66), k.refunded);
    EXPECT_EQ(amount_at(shots[2], 7, 66), k.complementary);
  }
}

TEST_F(QuotaPagesTest, TheRegionalCheckFollowsTheReturnsOwnRecord) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("LOPEZ, ANA", "87654321X").set("ELEDECLAR", "C");
    b.family(5).set_person(1, "DECLACEU", "1");  // the declarant lives in Ceuta
  });
  // R = 2900 + (100.01 - 50.01) + 30 + 40 = 3020.00; H = half of 60 + 40 = 50.00.
  const std::map<int, Decimal> slots = {
      {133, 2900}, {76, Decimal::from_parts(10001, 2)}, {138, 30}, {139, 40}, {75, 60}, {140, 40}};
  struct Case {
    const char* what;
    std::string declarant;
    int community;
    bool shown;
  };
  const std::vector<Case> cases = {
      // The joint return reads the family record, not the member's left current.
      {"joint return, family record blank", "0", 12, true},
      {"the member from Ceuta", "1", 12, false},
      {"the spouse", "2", 12, true},
      {"a community of its own regime", "2", 18, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    st.s.MCOMUNIDAD = k.community;
    family_record(st.s);
    ASSERT_TRUE(find_person(st.s, 1));  // the member from Ceuta current
    show(st, "16", slots, k.declarant, 3);
    const Shot& last = shots[2];
    if (k.shown) {
      EXPECT_EQ(last.at(8, 1, 35), "Comprobación de la cuota autonómica");
      EXPECT_EQ(amount_at(last, 9, 66), "3,020.00");
      EXPECT_EQ(amount_at(last, 10, 49), "50.00");
      EXPECT_EQ(amount_at(last, 11, 66), "2,970.00");
    } else {
      EXPECT_EQ(last.at(8, 1, 78), std::string(78, ' '));  // inside the frame
      EXPECT_EQ(last.at(9, 1, 78), std::string(78, ' '));
    }
  }
}

TEST_F(QuotaPagesTest, TheRegionalRestIsNeverNegative) {
  Station& st = on_family();
  st.s.MCOMUNIDAD = 12;
  show(st, "16", {{133, 10}, {75, 100}}, "1", 3);
  EXPECT_EQ(amount_at(shots[2], 9, 66), "10.00");
  EXPECT_EQ(amount_at(shots[2], 10, 49), "50.00");
  EXPECT_EQ(amount_at(shots[2], 11, 66), "");  // 10 - 50 shows as 0
}

TEST_F(QuotaPagesTest, PageSixteenPrintedToTheTextFile) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.family(5).set("ELEDECLAR", "I").set("TIPDECLAR", "O");
    b.item(5, 1, "A ").texto("EMPRESA SL").valor(4, "21500.00").valor(2, "3000.00");
  });
  test_support::TempDir tools;
  const std::string stub = tools.file("view.sh");
  test_support::write_bytes(stub, "#!/bin/sh\nexit 0\n");
  ::chmod(stub.c_str(), 0755);
  st.s.MMEMDIRWIN = stub;
  st.s.MMEMIMPWIN = "+";
  display(st, "1+16--");
  const std::string file = read("VISRENTA.TXT");
  ASSERT_FALSE(file.empty());
  EXPECT_NE(file.find("PAGINA 16"), std::string::npos);
  // Captions converted once (ó is byte 243), the withholdings beside their caption.
  EXPECT_NE(file.find("  Por rendimientos del trabajo" + std::string(35, ' ') + "   3,000.00"), std::string::npos);
  EXPECT_NE(file.find("Resultado de la declaraci\xF3n"), std::string::npos);
  // A Madrid resident: the regional check is there, each line once.
  const std::size_t check = file.find("Comprobaci\xF3n de la cuota auton\xF3mica");
  EXPECT_NE(check, std::string::npos);
  EXPECT_EQ(file.find("Comprobaci\xF3n", check + 1), std::string::npos);
  EXPECT_NE(file.find("  Cuota auton\xF3mica tras la doble imposici\xF3n"), std::string::npos);
}

}  // namespace
}  // namespace app::display
