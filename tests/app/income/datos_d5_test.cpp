// Section D5 as a user types it, over a small rate table of its own: two
// product lines with their coefficients, refused indices and percent, the
// derived yield and the summary after the save; an item that transforms its
// products with indices stored blank; the modified coefficient of an
// extraordinary reduction; a deletion. The arithmetic of the yield as tables,
// and the caption page blank wherever the screen writes.
#include "app/income/datos_d5.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/data/product_lines.hpp"
#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::test {
namespace {

using app::income::LeftField;
using app::income::YieldShown;
using namespace xb::literals;
using xb::Decimal;
using Kind = LeftField::Kind;

// ---- The arithmetic ----------------------------------------------------------------------

TEST(DatosD5, TheFieldLeftByItsName) {
  const std::pair<std::string, LeftField> cases[] = {
      {"A_ELEMENTO[5]", {Kind::kValue, 5}},      {"A_ELEMENTO[25]", {Kind::kValue, 25}},
      {"A_TEXTOELE[5]", {Kind::kIndex, 5}},      {"A_TEXTOELE[12]", {Kind::kIndex, 12}},
      {"A_TEXTOELE[9]", {Kind::kIndex, 9}},      {"A_TEXTOELE[1]", {Kind::kOtherText, 1}},
      {"A_TEXTOELE[10]", {Kind::kOtherText, 10}}, {"", {Kind::kNone, 0}},
  };
  for (const auto& [name, expected] : cases) {
    const LeftField f = app::income::left_field(name);
    EXPECT_EQ(f.kind, expected.kind) << name;
    EXPECT_EQ(f.number, expected.number) << name;
  }
}

TEST(DatosD5, IndicesStoredBlankCountAsOne) {
  std::vector<std::string> pieces(15, "    ");
  pieces[5] = "0.75";
  pieces[6] = "0.90";
  pieces[12] = "0.00";
  pieces[10] = "     ";  // the modified coefficient is no index
  app::income::default_indices(pieces);
  for (int n : {7, 8, 9, 12, 13}) EXPECT_EQ(pieces[static_cast<std::size_t>(n)], "1.00") << "piece " << n;
  EXPECT_EQ(pieces[5], "0.75");
  EXPECT_EQ(pieces[10], "     ");
  EXPECT_EQ(app::income::index_product(pieces), "0.675"_dec);
}

TEST(DatosD5, LineYieldGeneralReductionAndStoredPercent) {
  EXPECT_EQ(app::income::line_yield(10000, "0.42"_dec), "4200.00"_dec);
  EXPECT_EQ(app::income::line_yield("333.33"_dec, "0.13"_dec), "43.33"_dec);  // 43.3329
  EXPECT_EQ(app::income::line_yield("10.10"_dec, "0.05"_dec), "0.51"_dec);    // 0.505, half away from zero
  const std::pair<Decimal, Decimal> reductions[] = {
      {13500, 675}, {"3712.50"_dec, "185.63"_dec}, {0, 0}, {-1000, 0}};
  for (const auto& [after, expected] : reductions)
    EXPECT_EQ(app::income::general_reduction(after), expected) << after.to_string();
  const std::pair<Decimal, Decimal> percents[] = {{0, 0}, {25, 25}, {10, 0}, {-25, 0}};
  for (const auto& [stored, shown] : percents)
    EXPECT_EQ(app::income::stored_reduction_percent(stored), shown) << stored.to_string();
}

// Whether the figures shown include one at (row, col), and its value.
const YieldShown* shown_at(const std::vector<YieldShown>& shown, int row, int col) {
  const YieldShown* found = nullptr;
  for (const YieldShown& f : shown)
    if (f.row == row && f.col == col) found = &f;
  return found;
}

TEST(DatosD5, TheYieldAfterEachField) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Decimal>> in;
    Decimal indices;
    LeftField left;
    std::vector<std::pair<int, Decimal>> out;
  };
  const Case cases[] = {
      {"typed [18] with indices 0.75 x 0.90 and 25 %",
       {{18, 20000}, {23, 25}},
       "0.675"_dec,
       {Kind::kValue, 18},
       {{18, 20000}, {20, 13500}, {17, 675}, {29, "3206.25"_dec}, {30, "9618.75"_dec}}},
      {"an index left recomputes [20] from [18]",
       {{18, 20000}, {20, 1}, {17, 1}},
       "0.75"_dec,
       {Kind::kIndex, 5},
       {{20, 15000}, {17, 750}, {30, 14250}}},
      {"an income line sets [18] from the lines",
       {{1, 10000}, {2, 5000}, {18, 99}, {24, 100}, {19, 400}},
       1,
       {Kind::kValue, 2},
       {{18, 5500}, {20, 5000}, {17, 250}, {30, 4750}}},
      {"a negative yield after the indices has no general reduction",
       {{18, 1000}, {24, 3000}, {17, 50}},
       1,
       {Kind::kValue, 24},
       {{20, -2000}, {17, 0}, {30, -2000}}},
      {"a typed [20] stands, [17] as it was",
       {{18, 20000}, {20, 10000}, {17, 675}, {23, 25}},
       "0.675"_dec,
       {Kind::kValue, 23},
       {{20, 10000}, {17, 675}, {29, "2331.25"_dec}, {30, "6993.75"_dec}}},
      {"a typed [29] stands while [22] is left",
       {{20, 10000}, {17, 500}, {23, 25}, {29, 100}, {22, 400}},
       1,
       {Kind::kValue, 22},
       {{29, 100}, {30, 9000}}},
      {"[25] sets the 30 % reduction; [26] typed afterwards stands",
       {{20, 10000}, {17, 500}, {25, 1000}, {26, 5}},
       1,
       {Kind::kValue, 25},
       {{26, 300}, {30, 9200}}},
      {"no field: [17] from [20], [20] and [29] as they are",
       {{18, 20000}, {20, 10000}, {17, 1}, {29, 7}, {23, 25}},
       "0.5"_dec,
       {Kind::kNone, 0},
       {{20, 10000}, {17, 500}, {29, 7}, {30, 9493}}},
      {"[16] takes a positive yield down to 0, not below",
       {{20, 1000}, {16, 1500}},
       1,
       {Kind::kValue, 26},
       {{30, 0}}},
      {"[16] leaves a negative yield alone",
       {{20, -1000}, {16, 1500}},
       1,
       {Kind::kValue, 26},
       {{30, -1000}}},
  };
  const std::vector<Decimal> coefficients{0, "0.42"_dec, "0.26"_dec, "0.13"_dec};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Decimal> a(32);
    for (const auto& [n, v] : c.in) a[static_cast<std::size_t>(n)] = v;
    app::income::recompute_yield(a, coefficients, c.indices, c.left);
    for (const auto& [n, v] : c.out) EXPECT_EQ(a[static_cast<std::size_t>(n)], v) << "amount " << n;
  }
}

// Values and indices share numbers; only an income value redraws its line.
TEST(DatosD5, LeavingValueFiveRedrawsLineFiveButIndexFiveDoesNot) {
  const std::vector<Decimal> coefficients(18, "0.50"_dec);
  std::vector<Decimal> a(32);
  a[5] = 1000;
  const std::vector<YieldShown> by_value = app::income::recompute_yield(a, coefficients, 1, {Kind::kValue, 5});
  const YieldShown* line = shown_at(by_value, 11, 30);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->value, 500);
  EXPECT_EQ(line->picture, "999,999.99");
  EXPECT_NE(shown_at(by_value, 7, 68), nullptr);  // [18]
  const std::vector<YieldShown> by_index = app::income::recompute_yield(a, coefficients, 1, {Kind::kIndex, 5});
  EXPECT_EQ(shown_at(by_index, 11, 30), nullptr);
  EXPECT_EQ(shown_at(by_index, 7, 68), nullptr);
  EXPECT_NE(shown_at(by_index, 13, 68), nullptr);  // [20]
  // With no field, every line and the income total.
  const std::vector<YieldShown> all = app::income::recompute_yield(a, coefficients, 1, {});
  for (int row = 7; row <= 21; ++row) EXPECT_NE(shown_at(all, row, 30), nullptr) << row;
  ASSERT_NE(shown_at(all, 7, 52), nullptr);
  EXPECT_EQ(shown_at(all, 7, 52)->value, 1000);
}

// ---- The caption page --------------------------------------------------------------------

TEST(DatosD5, TheCaptionPageIsBlankWhereTheScreenWrites) {
  const std::vector<std::string> records = caption_page("rentexto-d5.txt", "D5");
  ASSERT_EQ(records.size(), 18u);
  std::vector<std::string> grid(25, std::string(80, ' '));
  for (std::size_t k = 1; k < records.size(); ++k) {
    ASSERT_LE(records[k].size(), 78u) << "row " << 4 + k;
    grid[4 + k].replace(1, records[k].size(), records[k]);
  }
  // Every cell of the screen's fields ...
  std::set<std::pair<int, int>> cells;
  const std::vector<app::ScreenLayout> layouts = app::income::datos_d5_layouts();
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0].caption_key, "D5");
  for (const app::FieldPlace& f : layouts[0].fields)
    for (int c = f.col; c < f.col + f.width; ++c) cells.insert({f.row, c});
  EXPECT_EQ(layouts[0].fields.size(), 4u + 2u + 2u + 15u + 3u + 7u + 7u);
  // ... and of what it writes besides: the item's number, the lines' labels,
  // summary totals, coefficients and yields, the totals and derived figures.
  const auto span = [&cells](int row, int from, int to) {
    for (int c = from; c <= to; ++c) cells.insert({row, c});
  };
  span(5, 11, 13);
  for (int row = 7; row <= 21; ++row) span(row, 1, 39);
  for (int row : {7, 8, 9, 10, 13, 14, 15, 16, 17, 19, 20, 21}) span(row, 68, 78);
  span(7, 52, 62);
  span(14, 64, 64);
  span(19, 47, 57);
  for (const auto& [row, col] : cells)
    EXPECT_EQ(grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)], ' ') << row << "," << col;
}

// ---- As a user types it -----------------------------------------------------------------

class DatosD5Test : public IncomeFixture {
 protected:
  // The rate table of the office: three product lines around an activity row.
  void SetUp() override {
    IncomeFixture::SetUp();
    test_support::write_rate_table(path("RENTABLA.DBF"), {{"7", "", 0, {{"", "0.42"_dec}, {"", "0.52"_dec}}},
                                                          {"3", "721.2 ", 100, {}},
                                                          {"7", "", 0, {{"", "0.26"_dec}, {"", "0.36"_dec}}},
                                                          {"7", "", 0, {{"", "0.13"_dec}, {"", "0.23"_dec}}}});
  }

  // A stored item's text: `at` gives texts by their 1-based position.
  static std::string item_text(const std::vector<std::pair<int, std::string>>& at) {
    std::string text(70, ' ');
    for (const auto& [pos, t] : at) text.replace(static_cast<std::size_t>(pos - 1), t.size(), t);
    return text;
  }

  // The stored D5 item of family 5, person 1 (the first).
  xb::WorkArea& stored(Station& st) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    EXPECT_TRUE(a.seek("  51D5"));
    return a;
  }

  // Whether a field showing `text` at (row, col) was asked again with the
  // bell: a later wait of the field shows it after more bells than the first.
  static bool refused(const std::vector<const Shot*>& waits, int row, int col, const std::string& text) {
    const Shot* first = nullptr;
    for (const Shot* shot : waits) {
      if (shot->at(row, col, static_cast<int>(text.size())) != text) continue;
      if (first == nullptr) first = shot;
      else if (shot->bells > first->bells) return true;
    }
    return false;
  }
};

TEST_F(DatosD5Test, TwoProductLinesWithRefusedAnswersTheYieldAndTheSummary) {
  Station& st = on_family();
  std::string keys = "E51+";                        // section D5 (menu E5), the declarant, a new item
  keys += "GRANJA LA VEGA{Enter}{Enter}";           // activity, cash basis
  keys += "0{Enter}1{Enter}";                       // class 0 refused, 1
  keys += "{Enter}{Enter}";                         // no transformation, no extraordinary reduction
  keys += "{Enter}{Enter}";                         // [27], [28]
  keys += "10000{Enter}5000{Enter}" + enters(13);  // lines 1 and 2
  keys += enters(3);                                // [18], [24], [19]
  keys += "070{Enter}075{Enter}090{Enter}" + enters(5);  // index 5: 0.70 refused, 0.75; index 6 0.90
  keys += "{Enter}10{Enter}25{Enter}" + enters(5);  // [20]; [23] 10 refused, 25; [29] .. [16]
  keys += " ---";                                   // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  // The coefficients from the table, the index refused with the bell.
  const Shot* first_line = waiting_at("(+) Calculadora. Ingresos");
  ASSERT_NE(first_line, nullptr);
  EXPECT_EQ(first_line->at(5, 1, 13), "ELEMENTO:   1");
  for (int line = 1; line <= 15; ++line) {
    static const char* const kCoefficients[] = {"0.42", "0.26", "0.13"};
    EXPECT_EQ(first_line->at(6 + line, 26, 4), line <= 3 ? kCoefficients[line - 1] : "0.00") << "line " << line;
    EXPECT_EQ(first_line->at(6 + line, 1, 13), xb::cp850::to_utf8(app::product_line_label(line))) << "line " << line;
  }
  EXPECT_EQ(first_line->at(14, 64, 1), "5");
  ASSERT_NE(waiting_at("[+] Reducción de coeficientes por causas extraordinarias"), nullptr);
  EXPECT_EQ(waiting_at("Coeficiente modificado"), nullptr);  // not asked without that reduction
  const Shot* indices = waiting_at("Medios Ajenos");
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(indices->at(12, 45, 34), "1.00 1.00 1.00 1.00 1.00 1.00 1.00");  // a new item's
  EXPECT_TRUE(refused(all_waiting_at("Medios Ajenos"), 12, 45, "0.70"));
  EXPECT_TRUE(refused(all_waiting_at("(+) Calculadora. Reducción Ley 19/95"), 15, 63, "10"));
  EXPECT_TRUE(refused(all_waiting_at("Clase Actividad"), 5, 36, "0"));

  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  expect_amounts(*confirm, {{7, 30, "4,200.00"},  // 10,000.00 x 0.42
                            {8, 30, "1,300.00"},  // 5,000.00 x 0.26
                            {9, 30, "0.00"},
                            {7, 52, "15,000.00"},  // income total
                            {7, 68, "5,500.00"},  // [18]
                            {10, 68, "5,500.00"}});  // reduced yield
  EXPECT_EQ(confirm->at(12, 45, 9), "0.75 0.90");
  EXPECT_EQ(amount_at(*confirm, 13, 68), "3,712.50");  // [20] = 5,500.00 x 0.675
  EXPECT_EQ(amount_at(*confirm, 14, 68), "185.63");    // [17] 5 %
  EXPECT_EQ(confirm->at(15, 63, 2), "25");
  EXPECT_EQ(amount_at(*confirm, 15, 68), "881.72");    // [29] 25 % of 3,526.87
  EXPECT_EQ(amount_at(*confirm, 17, 68), "2,645.15");
  EXPECT_EQ(amount_at(*confirm, 21, 68), "2,645.15");  // [30]

  xb::WorkArea& a = stored(st);
  const std::string text = a.text("TEXTO");
  EXPECT_EQ(xb::rtrim(text.substr(0, 18)), "GRANJA LA VEGA");
  EXPECT_EQ(text.substr(27, 1), "1");                                         // class
  EXPECT_EQ(text.substr(34, 20), "0.750.901.001.001.00");                     // indices 5 to 9
  EXPECT_EQ(text.substr(19, 8), "1.001.00");                                  // indices 12 and 13
  const std::pair<int, Decimal> values[] = {{1, 10000},        {2, 5000},          {18, 5500},        {20, "3712.50"_dec},
                                            {17, "185.63"_dec}, {23, 25},           {29, "881.72"_dec}, {30, "2645.15"_dec},
                                            {26, 0},            {16, 0}};
  for (const auto& [n, v] : values) EXPECT_EQ(a.number("VALOR" + std::to_string(n)), v) << "VALOR" << n;

  // The summary: the totals of the lines one column left of their fields, no
  // coefficients nor line yields.
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->at(5, 47, 4), "Ret.");  // the row-5 captions stay under the summary's title
  EXPECT_EQ(xb::alltrim(after->at(7, 14, 10)), "10,000.00");
  EXPECT_EQ(xb::alltrim(after->at(8, 14, 10)), "5,000.00");
  EXPECT_EQ(after->at(7, 24, 16), std::string(16, ' '));
  expect_amounts(*after, {{7, 52, "15,000.00"}, {7, 68, "5,500.00"}, {10, 68, "5,500.00"}, {13, 68, "3,712.50"},
                          {15, 68, "881.72"}, {17, 68, "2,645.15"}, {21, 68, "2,645.15"}});
  EXPECT_EQ(after->at(12, 45, 34), std::string(34, ' '));  // no indices
}

// Transformation "+": the coefficients of the second column; the extraordinary
// reduction is not asked; indices stored blank are shown and used as 1.00, a
// stored percent of 10 as 0.
TEST_F(DatosD5Test, TransformedProductsWithIndicesStoredBlank) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D5")
        .texto(item_text({{1, "OLIVAR"}, {28, "2"}, {33, "+"}}))
        .valor(1, "10000.00")
        .valor(23, "10");
  });
  std::string keys = "E511{Enter}";  // item 1 viewed
  keys += "+" + enters(4 + 2 + 15 + 3 + 7 + 7);  // revised: every field as it is
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  const Shot& viewed = *confirms[0];
  EXPECT_EQ(viewed.at(7, 26, 4), "0.52");
  EXPECT_EQ(viewed.at(8, 26, 4), "0.36");
  EXPECT_EQ(viewed.at(9, 26, 4), "0.23");
  EXPECT_EQ(amount_at(viewed, 7, 30), "5,200.00");
  EXPECT_EQ(viewed.at(12, 45, 34), "1.00 1.00 1.00 1.00 1.00 1.00 1.00");
  EXPECT_EQ(viewed.at(15, 63, 2), " 0");
  EXPECT_EQ(viewed.at(5, 38, 3), "+  ");  // no extraordinary reduction shown
  EXPECT_EQ(waiting_at("[+] Reducción de coeficientes"), nullptr);

  const Shot& revised = *confirms[1];
  expect_amounts(revised, {{7, 68, "5,200.00"},
                           {13, 68, "5,200.00"},  // indices 1.00
                           {14, 68, "260.00"}, {21, 68, "4,940.00"}});

  xb::WorkArea& a = stored(st);
  EXPECT_EQ(a.number("VALOR23"), 0);
  EXPECT_EQ(a.number("VALOR20"), 5200);
  EXPECT_EQ(a.text("TEXTO").substr(32, 22), "+ 1.001.001.001.001.00");
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 21, 68), "4,940.00");
}

// No transformation, the extraordinary reduction and a modified coefficient:
// every line takes it. Esc leaves the new item unsaved.
TEST_F(DatosD5Test, TheModifiedCoefficientOfAnExtraordinaryReduction) {
  Station& st = on_family();
  std::string keys = "E51+";
  keys += "VINEDO{Enter}{Enter}3{Enter}{Enter}+{Enter}030{Enter}";  // reduction "+", coefficient 0.30
  keys += "{Enter}{Enter}1000{Enter}{Esc}";                          // [27], [28], line 1; Esc
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> lines = all_waiting_at("(+) Calculadora. Ingresos");
  ASSERT_GE(lines.size(), 2u);
  const Shot& line2 = *lines.back();
  for (int line = 1; line <= 15; ++line) EXPECT_EQ(line2.at(6 + line, 26, 4), "0.30") << "line " << line;
  EXPECT_EQ(amount_at(line2, 7, 30), "300.00");
  EXPECT_EQ(amount_at(line2, 7, 68), "300.00");
  EXPECT_EQ(line2.at(5, 40, 6), "+ 0.30");
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  EXPECT_FALSE(a.seek("  51D5"));
}

TEST_F(DatosD5Test, BlankingTheActivityDeletesTheItem) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D5").texto(item_text({{1, "HUERTA"}, {28, "1"}})).valor(1, "2000.00").valor(20, "1000.00");
  });
  run(st, "E511{Enter}+{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(amount_at(*confirms[0], 21, 68), "950.00");  // [20] less its 5 %
  EXPECT_EQ(amount_at(*confirms[1], 7, 52), "0.00");  // the emptied item
  EXPECT_EQ(amount_at(*confirms[1], 21, 68), "0.00");
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  EXPECT_FALSE(a.seek("  51D5"));
  const Shot* emptied = nullptr;
  for (const Shot* shot : all_waiting_at("¿ ELEMENTO ?"))
    if (shot->at(5, 11, 8) == " NINGUNO") emptied = shot;
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(xb::alltrim(emptied->at(7, 14, 10)), "0.00");
}

}  // namespace
}  // namespace app::test
