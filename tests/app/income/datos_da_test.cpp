// Section DA, the regional deductions: the table of community layouts against
// the blocks of the page "ca", and the screen as a user types it for a region
// with identification fields, one without, and one with none at all.
#include "app/income/datos_da.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/office_builder.hpp"
#include "support/shipped_files.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using app::income::da_layout;
using app::income::DaLayout;
using app::income::DaRun;
using namespace xb::literals;

struct AmountPlace {
  int value, row, col;
};
std::vector<AmountPlace> places(const DaLayout& l) {
  std::vector<AmountPlace> out;
  for (const DaRun& r : l.amounts)
    for (int v = r.first; v <= r.last; ++v) out.push_back({v, r.row + v - r.first, r.col});
  return out;
}

// ---- The table -----------------------------------------------------------------------

TEST(DaLayouts, EveryRegionCodeIsLaidOutOrLeftToTheDescription) {
  const std::set<int> refused = {0, 14, 15, 18, 19, 20, 21};
  struct Expected {
    int community, fields, n, last_row;
  };
  // Cantabria enters value 10 beside value 9 and sums only 1 to 9; Canarias
  // enters value 17 beside value 16 and goes by 16.
  const Expected expected[] = {{1, 15, 15, 21}, {2, 18, 18, 21}, {3, 15, 15, 21}, {4, 11, 11, 17},
                               {5, 17, 16, 21}, {6, 10, 9, 15},  {7, 14, 14, 20}, {8, 20, 20, 21},
                               {9, 11, 11, 17}, {10, 12, 12, 18}, {11, 13, 13, 19}, {12, 11, 11, 17},
                               {13, 8, 8, 14},  {16, 5, 5, 11},  {17, 26, 26, 21}};
  for (int c = 0; c <= 21; ++c) {
    SCOPED_TRACE(c);
    const DaLayout* l = da_layout(c);
    EXPECT_EQ(l == nullptr, refused.contains(c));
    if (l == nullptr) continue;
    const Expected* e = nullptr;
    for (const Expected& x : expected)
      if (x.community == c) e = &x;
    ASSERT_NE(e, nullptr);
    const std::vector<AmountPlace> p = places(*l);
    EXPECT_EQ(static_cast<int>(p.size()), e->fields);
    EXPECT_EQ(l->n, e->n);
    std::set<int> values, rows;
    int last = 0;
    for (const AmountPlace& x : p) {
      values.insert(x.value);
      rows.insert(x.row);
      last = std::max(last, x.row);
      EXPECT_TRUE(x.col == 36 || x.col == 67);
    }
    EXPECT_EQ(values.size(), p.size()) << "a value laid out twice";
    EXPECT_EQ(*values.rbegin(), e->fields) << "values 1 to the last, none skipped";
    EXPECT_EQ(last, e->last_row);
    // One block line per amount row, after the heading; rows from 7 on, none left out.
    EXPECT_EQ(l->block_lines, static_cast<int>(rows.size()) + 1);
    EXPECT_EQ(*rows.begin(), 7);
    EXPECT_EQ(*rows.rbegin(), 7 + static_cast<int>(rows.size()) - 1);
  }
}

TEST(DaLayouts, TheBlocksFollowOneAnotherInThePageAndLeaveTheFieldsFree) {
  // The records of the page "ca" in record order (code page 850 texts).
  const std::vector<std::string> ca = caption_page("rentexto-da.txt", "ca");
  int next = 0;
  for (const DaLayout& l : app::income::da_layouts()) {
    SCOPED_TRACE(l.community);
    EXPECT_EQ(l.block_offset, next);
    next = l.block_offset + l.block_lines;
    ASSERT_LE(next, static_cast<int>(ca.size()));
    const std::string& heading = ca[static_cast<std::size_t>(l.block_offset)];
    EXPECT_TRUE(heading.starts_with("COMUNIDAD AUTONOMA : " + std::to_string(l.community) + " ")) << heading;
    EXPECT_LE(xb::rtrim(heading).size(), 45u);
    // Under the amounts (67-77), beside them (56-66, where the sum line of the
    // next row may stand) and under the column-36 fields the captions are blank.
    const std::vector<AmountPlace> p = places(l);
    for (int row = 7; row < 7 + l.block_lines - 1; ++row) {
      const std::string line = xb::padr(ca[static_cast<std::size_t>(l.block_offset + row - 6)], 78);
      EXPECT_EQ(line.substr(55), std::string(23, ' ')) << "row " << row;
      bool two = false;
      for (const AmountPlace& x : p)
        if (x.row == row && x.col == 36) {
          two = true;
          EXPECT_EQ(line.substr(35, 11), std::string(11, ' ')) << "row " << row;
        }
      // Every amount has its caption: the name at 2-35 for the amount at 36, and
      // the short name at 48-55 (or, alone on its row, the name) for the one at 67.
      if (two) {
        EXPECT_NE(xb::alltrim(line.substr(1, 34)), "") << "row " << row;
        EXPECT_NE(xb::alltrim(line.substr(47, 8)), "") << "row " << row;
      } else {
        EXPECT_NE(xb::alltrim(line.substr(1, 54)), "") << "row " << row;
      }
    }
  }
  EXPECT_EQ(next, static_cast<int>(ca.size()));
  EXPECT_EQ(ca.size(), 199u);
}

TEST(DaLayouts, TheLandlordAndTheOtherIdentificationsByCommunity) {
  std::map<std::string, std::set<std::string>> row5;
  for (const app::ScreenLayout& l : app::income::datos_da_layouts())
    for (const app::FieldPlace& f : l.fields)
      if (f.row == 5) row5[l.name].insert(f.name + "@" + std::to_string(f.col));
  using S = std::set<std::string>;
  EXPECT_EQ(row5["DATOSOD DA 1"], (S{"A_TEXTOELE[1]@18", "A_TEXTOELE[2]@40", "A_TEXTOELE[4]@52"}));
  EXPECT_EQ(row5["DATOSOD DA 4"], (S{"A_TEXTOELE[1]@18"}));
  EXPECT_EQ(row5["DATOSOD DA 13"], (S{"A_TEXTOELE[1]@18"}));
  EXPECT_EQ(row5["DATOSOD DA 16"], (S{"A_TEXTOELE[1]@18", "A_TEXTOELE[3]@52"}));
  EXPECT_EQ(row5["DATOSOD DA 8"],
            (S{"A_TEXTOELE[1]@18", "A_TEXTOELE[2]@40", "A_TEXTOELE[3]@51", "MFECHAINI@62", "MFECHAFIN@71"}));
  EXPECT_EQ(row5["DATOSOD DA 17"], (S{"A_TEXTOELE[1]@18", "A_TEXTOELE[2]@40", "A_TEXTOELE[3]@52", "A_TEXTOELE[4]@64"}));
  EXPECT_EQ(row5.size(), 15u);
}

// ---- The screen --------------------------------------------------------------------------

class DatosDaTest : public IncomeFixture {
 protected:
  Station& on_region(int region, const std::function<void(test_support::OfficeBuilder&)>& items = {}) {
    return IncomeFixture::on_family([region, &items](test_support::OfficeBuilder& b) {
      b.family(5).region(region);
      if (items) items(b);
    });
  }

  struct Stored {
    std::string texto;
    std::vector<xb::Decimal> valor;  // 1-based
  };
  // The DA items of family 5, person `person`.
  std::vector<Stored> stored(Station& st, char person = '1') {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    const std::string key = std::string("  5") + person + "DA";
    std::vector<Stored> out;
    for (bool on = a.seek(key); on && !a.eof() && a.key().starts_with(key); a.skip(1)) {
      Stored s{a.text("TEXTO"), {0}};
      for (int n = 1; n <= 30; ++n) s.valor.push_back(a.number("VALOR" + std::to_string(n)));
      out.push_back(s);
    }
    return out;
  }

  const Shot* confirm() const { return waiting_at("¿ CORRECTO ?"); }
};

TEST_F(DatosDaTest, LaRiojaSumsItsFiveAmountsBelowThem) {
  Station& st = on_region(16);
  const std::string keys =
      "DA1+"                                  // section DA, the declarant, a new item
      "VIVIENDA JOVEN{Enter}26001{Enter}"     // description, municipality
      "100{Enter}200{Enter}{Enter}{Enter}50{Enter}"  // values 1 to 5
      " ---";                                 // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  const Shot* c = confirm();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->at(6, 1, 34), "COMUNIDAD AUTONOMA : 16 LA RIOJA  ");
  EXPECT_EQ(c->at(5, 11, 3), "  1");
  EXPECT_EQ(c->at(12, 56, 10), "SUMA [568]");
  EXPECT_EQ(amount_at(*c, 12, 67), "350.00");
  EXPECT_EQ(amount_at(*c, 11, 67), "50.00");

  const std::vector<Stored> items = stored(st);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texto.substr(0, 40), "VIVIENDA JOVEN      " + std::string(10, ' ') + "26001     ");
  EXPECT_EQ(items[0].valor[1], "100"_dec);
  EXPECT_EQ(items[0].valor[2], "200"_dec);
  EXPECT_EQ(items[0].valor[5], "50"_dec);

  const Shot* summary = last_summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(amount_at(*summary, 7, 67), "100.00");
  EXPECT_EQ(summary->at(12, 56, 10), "SUMA [568]");
  EXPECT_EQ(amount_at(*summary, 12, 67), "350.00");
}

TEST_F(DatosDaTest, CastillaYLeonAsksItsIdentificationsAndWritesTheDatesAt41) {
  Station& st = on_region(8);
  std::string keys = "DA1+";
  keys += "ALQUILER{Enter}";                       // description
  keys += "12345678Z{Enter}";                      // landlord
  keys += "{Enter}";                               // NIF of other deductions
  keys += "010215{Enter}150315{Enter}";            // endorsement and registration dates
  keys += "10{Enter}20{Enter}";                    // values 1, 2
  for (int k = 3; k <= 20; ++k) keys += k == 20 ? "7{Enter}" : "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  const Shot* c = confirm();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(amount_at(*c, 21, 67), "7.00");         // value 20, the last row
  for (int row = 7; row <= 22; ++row) {
    EXPECT_EQ(c->row(row).find("SUMA"), std::string::npos) << row;
  }
  const std::vector<Stored> items = stored(st);
  ASSERT_EQ(items.size(), 1u);
  const std::string& t = items[0].texto;
  EXPECT_EQ(t.substr(20, 10), " 12345678Z");
  EXPECT_NE(t[22], '+');  // nothing flags position 23
  EXPECT_EQ(t.substr(40, 20), "01-02-1515-03-15    ");
  EXPECT_EQ(items[0].valor[1], "10"_dec);
  EXPECT_EQ(items[0].valor[20], "7"_dec);
  const Shot* summary = last_summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(amount_at(*summary, 8, 67), "20.00");
  EXPECT_EQ(amount_at(*summary, 9, 36), "0.00");
  EXPECT_EQ(amount_at(*summary, 21, 67), "7.00");
}

// A region that asks no identification besides the description: Baleares'
// eleven amounts and their sum at row 18.
TEST_F(DatosDaTest, BalearsAsksTheDescriptionAndItsElevenAmounts) {
  Station& st = on_region(4);
  std::string keys = "DA1+MECENAZGO{Enter}";
  for (int k = 1; k <= 11; ++k) keys += std::to_string(k) + "{Enter}";
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  const Shot* c = confirm();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(xb::alltrim(c->at(5, 38, 41)), "");  // nothing asked beside the description
  EXPECT_EQ(c->at(18, 56, 10), "SUMA [568]");
  EXPECT_EQ(amount_at(*c, 18, 67), "66.00");
  const std::vector<Stored> items = stored(st);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(xb::rtrim(items[0].texto), "MECENAZGO");
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(items[0].valor[static_cast<std::size_t>(n)], xb::Decimal(n)) << n;
  const Shot* summary = last_summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(amount_at(*summary, 17, 67), "11.00");
  EXPECT_EQ(amount_at(*summary, 18, 67), "66.00");
}

// An item of `region` with `values` viewed: every amount at its place, in the
// item and in the summary (which leaves out the values above n), and the sum
// line at `sum_row` only (0: none).
struct ViewCase {
  int region;
  std::vector<std::pair<int, int>> values;
  int sum_row;
  std::string sum;
};

class DatosDaViewTest : public DatosDaTest, public ::testing::WithParamInterface<ViewCase> {};

// Asturias' fifteen amounts reach row 21 with no sum line; Galicia's thirteen
// end at row 19 with the sum at row 20; Cantabria enters value 10 beside value
// 9 but sums 1 to 9 (100.00 in value 10 leaves the sum at 9.00).
TEST_P(DatosDaViewTest, TheAmountsAndTheSumLineStandWhereTheLayoutSays) {
  const ViewCase& k = GetParam();
  Station& st = on_region(k.region, [&k](test_support::OfficeBuilder& b) {
    test_support::ItemBuilder& item = b.item(5, 1, "DA").texto("DEDUCCION");
    for (const auto& [n, v] : k.values) item.valor(n, xb::Decimal(v));
  });
  run(st, "DA11{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });  // item 1 viewed
  const DaLayout& l = *da_layout(k.region);
  for (const Shot* shot : {confirm(), last_summary()}) {
    ASSERT_NE(shot, nullptr);
    const bool item = shot == confirm();
    for (const AmountPlace& p : places(l)) {
      const bool shown = item || p.value <= l.n;
      std::string want = shown ? "0.00" : "";
      for (const auto& [n, v] : k.values)
        if (n == p.value && shown) want = std::to_string(v) + ".00";
      EXPECT_EQ(amount_at(*shot, p.row, p.col), want) << (item ? "item" : "summary") << ", value " << p.value;
    }
    for (int row = 7; row <= 22; ++row) {
      if (row != k.sum_row) {
        EXPECT_EQ(shot->row(row).find("SUMA"), std::string::npos) << row;
      }
    }
    if (k.sum_row != 0) {
      EXPECT_EQ(shot->at(k.sum_row, 56, 10), "SUMA [568]");
      EXPECT_EQ(amount_at(*shot, k.sum_row, 67), k.sum);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Regions, DatosDaViewTest,
                         ::testing::Values(ViewCase{3, {{1, 1}, {15, 15}}, 0, ""},
                                           ViewCase{11, {{1, 1}, {13, 13}}, 20, "14.00"},
                                           ViewCase{6, {{1, 5}, {9, 4}, {10, 100}}, 16, "9.00"},
                                           ViewCase{5, {{16, 16}, {17, 17}}, 0, ""}));

// The spouse's items go by the spouse's region, the common ones (person 0) by
// the family's.
TEST_F(DatosDaTest, TheSpouseTakesTheSpousesRegion) {
  Station& st = IncomeFixture::on_family([](test_support::OfficeBuilder& b) {
    b.family(5).spouse("LOPEZ, ANA", "87654321X").region(9).set_person(2, "COMUNIDAD", xb::Decimal(12));
    b.item(5, 2, "DA").texto("ALQUILER").valor(11, "7");
  });
  EXPECT_EQ(app::income::da_community(st.s, "2"), 12);
  EXPECT_EQ(app::income::da_community(st.s, "0"), 9);
  EXPECT_EQ(app::income::da_community(st.s, "1"), 9);
  run(st, "DA21{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const Shot* c = confirm();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(xb::rtrim(c->at(6, 1, 45)), "COMUNIDAD AUTONOMA : 12 MADRID");
  EXPECT_EQ(amount_at(*c, 17, 67), "7.00");
  EXPECT_EQ(amount_at(*c, 18, 67), "7.00");
}

// Regions without deductions of their own keep a description and no amount.
class DatosDaBareTest : public DatosDaTest, public ::testing::WithParamInterface<int> {};

TEST_P(DatosDaBareTest, ARegionWithoutLayoutStoresADescriptionOnly) {
  Station& st = on_region(GetParam());
  run(st, "DA1+CEUTA 2015{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const Shot* c = confirm();
  ASSERT_NE(c, nullptr);
  for (int row = 7; row <= 21; ++row) {
    EXPECT_EQ(xb::alltrim(c->at(row, 30, 49)), "") << row;
  }
  const std::vector<Stored> items = stored(st);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(xb::rtrim(items[0].texto), "CEUTA 2015");
  for (int n = 1; n <= 30; ++n) {
    EXPECT_TRUE(items[0].valor[static_cast<std::size_t>(n)].is_zero());
  }
}

INSTANTIATE_TEST_SUITE_P(Regions, DatosDaBareTest, ::testing::Values(18, 19, 20, 21));

// Item 1 corrected (value 2 raised), item 2 deleted by blanking its
// description: the stored items and the summary follow.
TEST_F(DatosDaTest, AnItemCorrectedAndAnotherDeleted) {
  Station& st = on_region(16, [](test_support::OfficeBuilder& b) {
    b.item(5, 1, "DA").texto("PRIMERA").valor(1, "10").valor(2, "20");
    b.item(5, 1, "DA").texto("SEGUNDA").valor(1, "1000");
  });
  std::string keys = "DA1";
  keys += "1{Enter}+";                                         // item 1 viewed, revised
  keys += "{Enter}{Enter}{Enter}{Ctrl+Y}25{Enter}{Enter}{Enter}{Enter} ";  // value 2 := 25
  keys += "2{Enter}+{Ctrl+Y}{Enter} ";                          // item 2 blanked, the emptied item accepted
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<Stored> items = stored(st);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(xb::rtrim(items[0].texto), "PRIMERA");
  EXPECT_EQ(items[0].valor[2], "25"_dec);
  const Shot* summary = last_summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(amount_at(*summary, 7, 67), "10.00");
  EXPECT_EQ(amount_at(*summary, 8, 67), "25.00");
  EXPECT_EQ(amount_at(*summary, 12, 67), "35.00");
}

}  // namespace
}  // namespace app::test
