// Section D6 as a user types it: an entity added with its derived net income
// and gain, the summary after it; a gain typed over; an entity deleted by
// blanking its name; the arithmetic of the derived amounts; the caption page.
#include "app/income/datos_d6.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/shipped_data.hpp"
#include "app/income/section_menu.hpp"
#include "income_test_support.hpp"
#include "support/shipped_files.hpp"

namespace app::test {
namespace {

using namespace xb::literals;
using xb::Decimal;

TEST(DatosD6, TheDerivedAmountsFollowTheFieldLeft) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Decimal>> in;
    int left;
    std::vector<int> set;
    std::vector<std::pair<int, Decimal>> out;
  };
  const Case cases[] = {
      {"movable capital net of both reductions", {{2, 1000}, {3, 300}, {4, 50}}, 4, {5}, {{5, 650}}},
      {"any of its three amounts", {{2, 1000}, {3, 300}, {4, 50}, {5, 1}}, 2, {5}, {{5, 650}}},
      {"real estate", {{8, "1200.50"_dec}, {9, "720.30"_dec}}, 9, {11}, {{11, "480.20"_dec}}},
      {"activities, below zero", {{12, 100}, {13, 250}}, 14, {15}, {{15, -150}}},
      {"the gain less its exempt part", {{18, 10000}, {21, 2000}}, 21, {25, 29}, {{25, 8000}, {29, 8000}}},
      {"every subtraction from the gain",
       {{18, 10000}, {21, 1000}, {22, 2000}, {24, "500.25"_dec}},
       18,
       {25, 29},
       {{25, "6499.75"_dec}, {29, "6499.75"_dec}}},
      {"a typed reduced gain stands and is imputed",
       {{18, 10000}, {21, 2000}, {25, 7000}},
       25,
       {29},
       {{25, 7000}, {29, 7000}}},
      {"an informative value feeds nothing", {{18, 10000}, {25, 7000}, {29, 7000}}, 19, {}, {{25, 7000}, {29, 7000}}},
      {"a typed net income stands while others are left", {{2, 1000}, {5, 999}}, 6, {}, {{5, 999}}},
  };
  for (const Case& c : cases) {
    std::vector<Decimal> a(31);
    for (const auto& [n, v] : c.in) a[static_cast<std::size_t>(n)] = v;
    EXPECT_EQ(app::income::attributed_amounts(a, c.left), c.set) << c.what;
    for (const auto& [n, v] : c.out) EXPECT_EQ(a[static_cast<std::size_t>(n)], v) << c.what << ": amount " << n;
  }
}

// The caption page lies blank under every field and leaves the places of the
// item's row 5 free.
TEST(DatosD6, TheCaptionPageIsBlankUnderTheFields) {
  const std::vector<std::string> page = caption_page_80("rentexto-d6e.txt", "D6");
  ASSERT_EQ(page.size(), 18u);
  EXPECT_EQ(xb::alltrim(page[1].substr(9, 70)), "");  // row 5 after the label
  const std::vector<app::ScreenLayout> layouts = app::income::datos_d6_layouts();
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0].fields.size(), 31u);
  for (const app::FieldPlace& f : layouts[0].fields) {
    const std::string& line = page[static_cast<std::size_t>(f.row - 4)];
    EXPECT_EQ(xb::alltrim(line.substr(static_cast<std::size_t>(f.col - 1), static_cast<std::size_t>(f.width))), "")
        << f.name << " at " << f.row << "," << f.col;
  }
}

class DatosD6Test : public IncomeFixture {
 protected:
  // The first key wait with the cursor at (row, col): a field just entered.
  const Shot* entering(int row, int col) const {
    for (const Shot& shot : shots)
      if (shot.screen.row() == row && shot.screen.col() == col) return &shot;
    return nullptr;
  }

  // The D6 items of family 5, person 1: their number and amount n.
  std::vector<std::pair<long, Decimal>> stored(Station& st, int n) {
    xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
    std::vector<std::pair<long, Decimal>> out;
    for (bool on = a.seek("  51D6"); on && !a.eof() && a.key().starts_with("  51D6"); a.skip(1))
      out.emplace_back(static_cast<long>(a.number("ELEMENTO").to_int()), a.number("VALOR" + std::to_string(n)));
    return out;
  }
};

TEST_F(DatosD6Test, AnEntityIsAddedWithItsNetIncomeAndGainAndTheSummaryFollows) {
  Station& st = on_family();
  std::string keys = "E61+";                             // section D6 (menu E6), the declarant, a new item
  keys += "HERMANOS ROCA CB{Enter}E12345678{Enter}";      // entity, NIF
  keys += "150{Enter}{Ctrl+Y}50{Enter}";                 // participation: above 100 % refused
  keys += "100{Enter}{Enter}";                           // [27], [28]
  keys += "1000{Enter}300{Enter}50{Enter}{Enter}";       // [2], [3], [4], [5]
  for (int i = 0; i < 12; ++i) keys += "{Enter}";        // [6] ... [17]
  keys += "10000{Enter}2000{Enter}";                     // [18], [21]
  for (int i = 0; i < 8; ++i) keys += "{Enter}";         // [19] [22] [20] [24] [23] [25] [29] [30]
  keys += " ---";                                        // accepted; item, person, section menu
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  // The net income as soon as [4] is left.
  const Shot* at_5 = entering(8, 67);
  ASSERT_NE(at_5, nullptr);
  EXPECT_EQ(amount_at(*at_5, 8, 67), "650.00");
  const Shot* at_21 = entering(16, 51);
  ASSERT_NE(at_21, nullptr);
  EXPECT_EQ(amount_at(*at_21, 19, 51), "10,000.00");  // [18] left: nothing exempt yet

  const Shot* confirm = waiting_at("¿ CORRECTO ?");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->at(5, 1, 13), "ELEMENTO:   1");
  EXPECT_EQ(confirm->at(5, 15, 16), "HERMANOS ROCA CB");
  EXPECT_EQ(confirm->at(5, 43, 9), "E12345678");
  EXPECT_EQ(confirm->at(5, 53, 20), "% Particip.:  50.00%");
  EXPECT_EQ(amount_at(*confirm, 8, 67), "650.00");
  EXPECT_EQ(amount_at(*confirm, 19, 51), "8,000.00");  // [25]
  EXPECT_EQ(amount_at(*confirm, 20, 67), "8,000.00");  // [29]

  EXPECT_EQ(stored(st, 5), (std::vector<std::pair<long, Decimal>>{{1, 650}}));
  EXPECT_EQ(stored(st, 1), (std::vector<std::pair<long, Decimal>>{{1, 50}}));
  EXPECT_EQ(stored(st, 25), (std::vector<std::pair<long, Decimal>>{{1, 8000}}));
  EXPECT_EQ(stored(st, 29), (std::vector<std::pair<long, Decimal>>{{1, 8000}}));
  EXPECT_EQ(stored(st, 27), (std::vector<std::pair<long, Decimal>>{{1, 100}}));
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51D6"));
  EXPECT_EQ(a.text("TEXTO").substr(0, 37), xb::padr("HERMANOS ROCA CB", 27) + "E12345678 ");

  // The summary: totals at their fields' places, the participation not among them.
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{7, 3, "100.00"}, {8, 27, "1,000.00"}, {8, 67, "650.00"}, {15, 51, "10,000.00"},
                          {19, 51, "8,000.00"}, {20, 67, "8,000.00"}, {21, 67, "0.00"}});
  EXPECT_EQ(xb::alltrim(after->at(5, 28, 50)), "");
}

// A reduced gain typed over stands and is the gain imputed to the year; the
// item is shown first as stored (a typed value is not recomputed by a view).
TEST_F(DatosD6Test, ATypedReducedGainStandsAndIsImputed) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D6")
        .texto("OLIVAR SC")
        .valor(18, "10000.00")
        .valor(21, "2000.00")
        .valor(25, "7500.00")
        .valor(29, "7500.00");
  });
  std::string keys = "E611{Enter}+";  // item 1 viewed, revised
  for (int i = 0; i < 28; ++i) keys += "{Enter}";  // entity ... [23]: [18], [21], [22], [24] recompute [25]
  keys += "{Ctrl+Y}7000{Enter}{Enter}{Enter}";      // [25] typed over, [29], [30]
  keys += " ---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(amount_at(*confirms[0], 19, 51), "7,500.00");  // viewed as stored
  EXPECT_EQ(amount_at(*confirms[0], 20, 67), "7,500.00");
  const Shot* at_25 = entering(19, 51);
  ASSERT_NE(at_25, nullptr);
  EXPECT_EQ(amount_at(*at_25, 19, 51), "8,000.00");  // recomputed when its feeders were left
  EXPECT_EQ(amount_at(*confirms[1], 19, 51), "7,000.00");
  EXPECT_EQ(amount_at(*confirms[1], 20, 67), "7,000.00");
  EXPECT_EQ(stored(st, 25), (std::vector<std::pair<long, Decimal>>{{1, 7000}}));
  EXPECT_EQ(stored(st, 29), (std::vector<std::pair<long, Decimal>>{{1, 7000}}));
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 19, 51), "7,000.00");
  EXPECT_EQ(amount_at(*after, 20, 67), "7,000.00");
}

TEST_F(DatosD6Test, BlankingTheEntityDeletesTheItem) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    b.item(5, 1, "D6").texto("OLIVAR SC").valor(2, "1000.00").valor(5, "1000.00");
    b.item(5, 1, "D6").texto("VIÑA SC").valor(2, "400.00").valor(5, "400.00");
  });
  run(st, "E611{Enter}+{Ctrl+Y}{Enter} ---", [&st] { app::income::ENTRAREN(st.s); });
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  EXPECT_EQ(amount_at(*confirms[1], 8, 27), "0.00");  // the emptied item shown before the question
  EXPECT_EQ(xb::alltrim(confirms[1]->at(5, 15, 27)), "");
  EXPECT_EQ(stored(st, 5), (std::vector<std::pair<long, Decimal>>{{2, 400}}));
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(amount_at(*after, 8, 67), "400.00");
}

}  // namespace
}  // namespace app::test
