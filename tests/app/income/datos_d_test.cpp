// Sections D1 and D2 as a user types them: a simplified activity entered, its
// provision capped and then lost to the reduction of [24], the 30 % reduction
// worked out only when [25] is left; a normal activity corrected and another
// deleted, with the totals after each; the yield's arithmetic; the captions.
#include "app/income/datos_d.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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

// ---- The arithmetic ----------------------------------------------------------------------

TEST(DatosD, TheYieldOfAnActivity) {
  // Each case lists the amounts it feeds in by number, the net it expects back, and the amounts
  // the array must hold after the call, because direct_yield writes its results back into the
  // array it is given.
  struct Case {
    const char* what;
    bool simplified;
    std::vector<std::pair<int, Decimal>> in;
    bool left_reduced;
    Decimal net;                               // after the provision
    std::vector<std::pair<int, Decimal>> out;  // [21], [26], [30]
  };
  // The cases show a cap of 2,000.00 on the simplified provision. For example, 60,000 - 10,000 =
  // 50,000, and 5 % of that is 2,500, so [21] is capped at 2,000 and the net is 48,000. In the
  // rounding case, 5 % of 1,000.10 is 50.005, which becomes 50.01, leaving 950.09. For the
  // negative reduction, 2,000 - 100 - (-50) = 1,950.
  const Case cases[] = {
      {"5 % of 50,000.00 is 2,500.00: capped", true, {{1, 60000}, {5, 10000}}, false, 48000,
       {{21, 2000}, {30, 48000}}},
      {"below the cap", true, {{1, 30000}, {5, 10000}}, false, 19000, {{21, 1000}, {30, 19000}}},
      {"the provision rounded to the cent", true, {{1, "1000.10"_dec}}, false, "950.09"_dec,
       {{21, "50.01"_dec}, {30, "950.09"_dec}}},
      {"[24] claimed: no provision, [24] off the yield", true, {{1, 60000}, {5, 10000}, {24, 100}}, false, 50000,
       {{21, 0}, {30, 49900}}},
      {"a loss: no provision, no reductions", true, {{1, 1000}, {5, 1500}, {23, 100}, {24, 200}, {29, 300}}, false,
       -500, {{21, 0}, {30, -500}}},
      {"reductions above the yield leave 0", false, {{1, 2000}, {5, 1000}, {24, 500}, {29, 500}, {23, 500}}, false,
       1000, {{30, 0}}},
      {"reductions below the yield come off", false, {{1, 2000}, {5, 500}, {24, 500}, {29, 500}, {23, 400}}, false,
       1500, {{30, 100}}},
      {"a negative reduction is added back", false, {{1, 2000}, {23, 100}, {29, -50}}, false, 2000, {{30, 1950}}},
      {"[25] left: [26] is 30 % of it", false, {{1, 5000}, {25, 1000}, {26, 50}}, true, 5000,
       {{26, 300}, {30, 4700}}},
      {"[25] not left: [26] as typed", false, {{1, 5000}, {25, 1000}, {26, 50}}, false, 5000, {{26, 50}, {30, 4950}}},
      {"a normal activity ignores [21] and counts [20]", false, {{1, 5000}, {20, 1000}, {21, 700}}, false, 4000,
       {{21, 700}, {30, 4000}}},
      {"every income and expense line", false,
       {{1, 1}, {2, 2}, {3, 3}, {31, 4}, {4, 1000}, {22, 1000}, {5, "0.10"_dec}, {12, "0.20"_dec}, {19, "0.30"_dec}},
       false, "9.40"_dec, {{30, "9.40"_dec}}},
  };
  for (const Case& c : cases) {
    // There are 32 slots so that amount [31] has an index; index 0 goes unused, and amounts
    // missing from `in` keep the default Decimal.
    std::vector<Decimal> a(32);
    for (const auto& [n, v] : c.in) a[static_cast<std::size_t>(n)] = v;
    // The two flags pick the simplified rules and the 30 % working of [26] that happens when [25]
    // is left.
    const app::income::DirectYield y = app::income::direct_yield(a, c.simplified, c.left_reduced);
    EXPECT_EQ(y.net, c.net) << c.what;
    // Whatever the case, the difference must be income minus expenses.
    EXPECT_EQ(y.difference, y.income - y.expenses) << c.what;
    for (const auto& [n, v] : c.out) EXPECT_EQ(a[static_cast<std::size_t>(n)], v) << c.what << ": amount " << n;
  }
}

// Lookup is by the exact code, so "D1 " with a trailing space and the empty code both give null.
TEST(DatosD, ServesD1AndD2Only) {
  ASSERT_NE(app::income::datos_d("D1"), nullptr);
  ASSERT_NE(app::income::datos_d("D2"), nullptr);
  EXPECT_EQ(app::income::datos_d("D1")->amounts, 31);
  for (std::string_view other : {"D4", "D5", "D6", "A ", "D1 ", ""}) EXPECT_EQ(app::income::datos_d(other), nullptr);
}

// The caption pages stand blank wherever the screen puts a field or writes a
// value over them.
TEST(DatosD, TheCaptionsLeaveRoomForEveryFieldAndValue) {
  // The pages are keyed by caption key. Each one holds the screen rows from 4 onwards, one string
  // per row.
  std::map<std::string, std::vector<std::string>> pages = test_support::screen_text_pages("rentexto-d12.txt");
  struct Cell {
    int row, col, width;
  };
  // These are cells (row, 1-based column, width) that the screen writes in both sections: the
  // 17-character summary heading at row 5, and the totals at 12,27, 15,68, 16,68 and 21,68.
  const std::vector<Cell> values{{5, 11, 17}, {12, 27, 11}, {15, 68, 11}, {16, 68, 11}, {21, 68, 11}};
  for (const app::ScreenLayout& l : app::income::datos_d_layouts()) {
    SCOPED_TRACE(l.name);
    const std::vector<std::string>& page = pages[l.caption_key];
    ASSERT_EQ(page.size(), 18u);
    std::vector<Cell> cells = values;
    // D2 also writes the percentage at 15,40 and the amounts at 14,68 and 15,56.
    if (l.caption_key == "D2") cells.insert(cells.end(), {{14, 68, 11}, {15, 40, 2}, {15, 56, 11}});
    for (const app::FieldPlace& f : l.fields) cells.push_back({f.row, f.col, f.width});
    EXPECT_EQ(l.fields.size(), 31u);
    for (const Cell& c : cells) {
      std::string line = page[static_cast<std::size_t>(c.row - 4)];
      // Padding to 80 makes short caption lines count as blank past their end and keeps substr
      // inside the string.
      line.resize(80, ' ');
      const std::string under = line.substr(static_cast<std::size_t>(c.col - 1), static_cast<std::size_t>(c.width));
      EXPECT_EQ(under, std::string(under.size(), ' ')) << "at " << c.row << "," << c.col;
    }
  }
}

// ---- The screen ----------------------------------------------------------------------------

class DatosDTest : public IncomeFixture {
 protected:
  // The first key wait showing `text` (trimmed) at (row, col) in an amount field.
  const Shot* first_with_amount(int row, int col, const std::string& text) const {
    // Shots are scanned in order, so the earliest match wins.
    for (const Shot& shot : shots)
      if (amount_at(shot, row, col) == text) return &shot;
    return nullptr;
  }
};

std::string repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

TEST_F(DatosDTest, ASimplifiedActivityWithItsProvisionAndReductions) {
  Station& st = on_family();
  std::string keys = "E21+";                        // section D2 (menu E2), the declarant, a new item
  keys += "tienda{Enter}";                          // activity, taken in upper case
  keys += "6{Enter}1{Enter}";                       // key 6 refused, 1
  keys += "65123{Enter}";                           // epigraph 651.23
  keys += "x-{Enter}+{Enter}";                      // cash basis: x not taken, "-" refused, "+"
  keys += "{Enter}{Enter}60000{Enter}" + repeat("{Enter}", 3);  // [27], [28], [1] to [3], [31]
  keys += "10000{Enter}" + repeat("{Enter}", 7);                 // [5] to [12]
  keys += repeat("{Enter}", 7) + "999{Enter}";                   // [13] to [19]; [21] typed over
  keys += "1000{Enter}50{Enter}{Enter}{Enter}{Enter}";           // [25], [26] typed, [24], [23], [29]
  keys += "+";                                                   // revised
  keys += repeat("{Enter}", 4 + 6 + 8 + 8);                      // texts and the first three groups
  keys += "{Enter}{Enter}100{Enter}{Enter}{Enter}";              // [25] left again, [26], [24] 100
  keys += " ---";                                                // accepted; item, person, menu
  // The keys are fed to ENTRAREN one wait at a time, and every key wait is recorded as a Shot.
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  // The provision prompt shows the 2,000.00 cap worked out for the activities together.
  const Shot* provision = waiting_at("(+) Calculadora. Máximo del conjunto de actividades: 2,000.00");
  ASSERT_NE(provision, nullptr);
  EXPECT_EQ(provision->at(5, 1, 13), "ELEMENTO:   1");
  // Leaving [25] works out [26].
  const Shot* reduced = first_with_amount(17, 51, "1,000.00");
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(amount_at(*reduced, 17, 68), "300.00");

  // There is one confirmation after the first entry and one after the revision.
  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 2u);
  // The key 6 and the flag "-" are refused with the bell; "x" is not taken.
  const auto first_pass = [&confirms](std::vector<const Shot*> waits) {
    // This compares addresses within `shots`, so the cut keeps only the waits up to the first
    // confirmation and drops those of the revision.
    std::erase_if(waits, [&confirms](const Shot* shot) { return shot > confirms[0]; });
    return waits;
  };
  const std::vector<const Shot*> at_key = first_pass(all_waiting_at("Clave: [1]Mercantil"));
  ASSERT_EQ(at_key.size(), 4u);  // "6", Enter, "1", Enter
  // The wait after "6" shows it typed. The Enter on it rings once and leaves the field for "1".
  EXPECT_EQ(at_key[1]->at(5, 43, 1), "6");
  EXPECT_EQ(at_key[2]->bells - at_key[1]->bells, 1);
  const std::vector<const Shot*> at_cash = first_pass(all_waiting_at("[+] Criterio de imputación cobros y pagos"));
  ASSERT_EQ(at_cash.size(), 5u);  // "x", "-", Enter, "+", Enter
  // "x" leaves the flag blank, while "-" shows and is then refused by a bell on Enter.
  EXPECT_EQ(at_cash[1]->at(5, 52, 1), " ");
  EXPECT_EQ(at_cash[2]->at(5, 52, 1), "-");
  EXPECT_EQ(at_cash[3]->bells - at_cash[2]->bells, 1);
  // First pass: 60,000 - 10,000 = 50,000, and the provision is capped at 2,000, giving 48,000.
  // [26] stays at the 50 typed over the worked 300, so the yield is 47,950.
  const Shot& first = *confirms[0];
  EXPECT_EQ(first.at(5, 15, 6), "TIENDA");
  EXPECT_EQ(first.at(5, 43, 10), "1 651.23 +");
  EXPECT_EQ(amount_at(first, 12, 27), "60,000.00");
  EXPECT_EQ(amount_at(first, 14, 68), "10,000.00");
  EXPECT_EQ(first.at(15, 40, 2), " 5");
  expect_amounts(first, {{15, 56, "50,000.00"},
                         {15, 68, "2,000.00"},  // 5 % would be 2,500.00
                         {16, 68, "48,000.00"},
                         {17, 68, "50.00"},  // as typed
                         {21, 68, "47,950.00"}});

  // In the revision, [24] 100 drops the provision, so the net is 50,000. Leaving [25] again works
  // out [26] as 300, and 50,000 - 300 - 100 = 49,600.
  const Shot& second = *confirms[1];
  expect_amounts(second, {{15, 68, "0.00"},  // no provision with [24]
                          {16, 68, "50,000.00"}, {17, 68, "300.00"}, {18, 68, "100.00"}, {21, 68, "49,600.00"}});

  // The record key holds family 5, person 1 and the section code.
  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51D2"));
  const std::string text = a.text("TEXTO");
  // The text is laid out as the name in 27 characters, the epigraph at offset 27, blanks up to
  // offset 58, then the flag and the key.
  EXPECT_EQ(text.substr(0, 27), "TIENDA" + std::string(21, ' '));
  EXPECT_EQ(text.substr(27, 6), "651.23");
  EXPECT_EQ(text.substr(33, 25), std::string(25, ' '));
  EXPECT_EQ(text.substr(58, 3), "+1 ");  // cash basis at 59, key at 60
  EXPECT_EQ(a.number("ELEMENTO"), 1);
  struct Stored {
    int n;
    Decimal v;
  };
  // What is stored follows the second pass: [21] is 0 because of [24], and [26] is the worked 300,
  // not the typed 50.
  for (const Stored& s : {Stored{1, 60000}, Stored{5, 10000}, Stored{21, 0}, Stored{24, 100}, Stored{25, 1000},
                          Stored{26, 300}, Stored{30, 49600}})
    EXPECT_EQ(a.number("VALOR" + std::to_string(s.n)), s.v) << "VALOR" << s.n;

  // With a single item, the summary repeats that item's figures, including [25] at 17,51.
  const Shot* after = last_summary();
  ASSERT_NE(after, nullptr);
  expect_amounts(*after, {{8, 27, "60,000.00"}, {12, 27, "60,000.00"}, {14, 27, "10,000.00"}, {14, 68, "10,000.00"},
                          {15, 56, "50,000.00"}, {15, 68, "0.00"}, {16, 68, "50,000.00"}, {17, 51, "1,000.00"},
                          {17, 68, "300.00"}, {18, 68, "100.00"}, {21, 68, "49,600.00"}});
}

// A normal activity: the text of 70 characters with the epigraph at 28-33 and
// the key at 60.
std::string activity_text(const std::string& name, const std::string& epigraph, char key) {
  // The name is padded, or cut, to 27 characters, so the epigraph starts at offset 27. The key
  // lands at offset 59, and the whole text is padded to 70.
  std::string t = name;
  t.resize(27, ' ');
  t += epigraph;
  t.resize(59, ' ');
  t += key;
  t.resize(70, ' ');
  return t;
}

TEST_F(DatosDTest, ANormalActivityCorrectedAnotherDeleted) {
  Station& st = on_family([](test_support::OfficeBuilder& b) {
    // [21] brought in from outside: a normal activity has no provision.
    b.item(5, 1, "D1")
        .texto(activity_text("TALLER", "691.10", '1'))
        .valor(1, "20000.00")
        .valor(5, "5000.00")
        .valor(20, "1000.00")
        .valor(21, "500.00")
        .valor(30, "14000.00");
    // ASESORIA: 8,000 of income less 1,000 in [13] gives a yield of 7,000.
    b.item(5, 1, "D1").texto(activity_text("ASESORIA", "842.00", '5')).valor(1, "8000.00").valor(13, "1000.00").valor(
        30, "7000.00");
  });
  std::string keys = "E11";
  keys += "1{Enter}+";                                        // item 1 viewed, then revised
  // The 4 text and 6 income Enters reach [5]. The rest step through to the end of the form.
  keys += repeat("{Enter}", 4 + 6) + "6000{Enter}" + repeat("{Enter}", 7 + 8 + 5);  // [5] 6,000.00
  keys += " ";                                                // accepted
  // Ctrl+Y blanks the description, and accepting the emptied item deletes it.
  keys += "2{Enter}+{Ctrl+Y}{Enter} ";                        // item 2 blanked, accepted
  keys += "---";
  run(st, keys, [&st] { app::income::ENTRAREN(st.s); });

  const std::vector<const Shot*> confirms = all_waiting_at("¿ CORRECTO ?");
  ASSERT_EQ(confirms.size(), 4u);  // item 1 viewed, corrected; item 2 viewed, emptied
  const Shot& viewed = *confirms[0];
  EXPECT_EQ(viewed.at(5, 1, 20), "ELEMENTO:   1 TALLER");
  // TALLER's expenses are [5] 5,000 plus [20] 1,000, which makes 6,000. 20,000 - 6,000 = 14,000,
  // with [21] 500 not taken off.
  expect_amounts(viewed, {{12, 27, "20,000.00"}, {14, 68, "1,000.00"}, {15, 68, "6,000.00"}, {16, 68, "14,000.00"},
                          {21, 68, "14,000.00"}});
  const Shot& corrected = *confirms[1];
  // Raising [5] to 6,000 brings the expenses to 7,000 and the net to 13,000.
  EXPECT_EQ(amount_at(corrected, 15, 68), "7,000.00");
  EXPECT_EQ(amount_at(corrected, 16, 68), "13,000.00");
  EXPECT_EQ(amount_at(corrected, 21, 68), "13,000.00");
  // The fourth confirmation is item 2 after blanking. Its text and amounts all read empty or zero.
  const Shot& emptied = *confirms[3];
  EXPECT_EQ(emptied.at(5, 1, 13), "ELEMENTO:   2");
  EXPECT_EQ(xb::rtrim(emptied.at(5, 15, 27)), "");
  EXPECT_EQ(amount_at(emptied, 12, 27), "0.00");
  EXPECT_EQ(amount_at(emptied, 21, 68), "0.00");

  // The summaries: at the start, after the correction, after the deletion.
  const std::vector<const Shot*> prompts = all_waiting_at("¿ ELEMENTO ?");
  // The item prompt waits after each typed digit, after each Enter, and for the final "-".
  ASSERT_EQ(prompts.size(), 5u);  // "1", Enter; "2", Enter; "-"
  const Shot& start = *prompts[0];
  EXPECT_EQ(start.at(5, 11, 17), " RESUMEN DE TODOS");
  // The totals over both items: 20,000 + 8,000 = 28,000, expenses 6,000 + 1,000 = 7,000, and
  // yields 14,000 + 7,000 = 21,000.
  expect_amounts(start, {{12, 27, "28,000.00"}, {7, 68, "1,000.00"}, {14, 68, "1,000.00"}, {15, 68, "7,000.00"},
                         {16, 68, "21,000.00"},  // [21] not taken off
                         {21, 68, "21,000.00"}});
  const Shot& after_correction = *prompts[2];
  // After the correction, expenses are 7,000 + 1,000 = 8,000 and yields 13,000 + 7,000 = 20,000.
  expect_amounts(after_correction, {{14, 27, "6,000.00"}, {15, 68, "8,000.00"}, {16, 68, "20,000.00"},
                                    {21, 68, "20,000.00"}});
  const Shot& after_deletion = *prompts[4];
  // Once ASESORIA is gone, its 1,000 at 7,68 drops to 0, and only TALLER's figures remain.
  expect_amounts(after_deletion, {{12, 27, "20,000.00"}, {7, 68, "0.00"}, {15, 68, "7,000.00"},
                                  {21, 68, "13,000.00"}});

  xb::WorkArea& a = st.s.areas.area(app::kAreaRenta);
  ASSERT_TRUE(a.seek("  51D1"));
  EXPECT_EQ(a.number("ELEMENTO"), 1);
  EXPECT_EQ(a.text("TEXTO"), activity_text("TALLER", "691.10", '1'));
  EXPECT_EQ(a.number("VALOR5"), 6000);
  // The revision leaves the [21] that was brought in untouched, even though a normal activity
  // ignores it.
  EXPECT_EQ(a.number("VALOR21"), 500);  // kept as it came
  EXPECT_EQ(a.number("VALOR30"), 13000);
  // The next record must be end of file or outside "  51D1", which shows that item 2 was removed.
  a.skip(1);
  EXPECT_FALSE(!a.eof() && app::income::in_scope(a, "  51D1"));
}

}  // namespace
}  // namespace app::test
