// Whether the return must be filed, the ordinary class forced by pending
// amounts of earlier years, and the form pages with content.
#include "app/calc/obligation.hpp"

#include <gtest/gtest.h>

#include <map>

#include "calc_test_support.hpp"

namespace app::calc {
namespace {

using xb::Decimal;
using namespace xb::literals;

// Each case seeds A_LIQUI slots and MOBLDEC, runs obligation_class_and_pages with the case's
// WorkingTotals and compares only MOBLDEC. In the employer cases, the fourth and fifth totals
// match the number of employers and the first employer's amount given in the label.
TEST(Obligation, WhoMustFile) {
  struct Case {
    const char* what;
    std::map<int, Decimal> slots;
    WorkingTotals totals;
    const char* before;  // MOBLDEC as the aggregation left it
    const char* after;
  };
  // Worked: 22,600.00 less the first 21,000.00 leaves 1,600.00 for the rest, above 1,500.00, and
  // the total passes 22,000.00, so "+". With 13,900.00 and a first of 12,500.00 the rest is only
  // 1,400.00, so "-". A loss of 400.00 against income of 900.00 stays "-", while 500.00 turns it
  // "+".
  const Case cases[] = {
      {"one employer, 21,000.00", {{1, "21000.00"_dec}}, {0, 0, "-", 1, "21000.00"_dec}, "-", "-"},
      {"two employers, 21,000.00 and 1,600.00: above 22,000.00", {{1, "22600.00"_dec}},
       {0, 0, "-", 2, "21000.00"_dec}, "-", "+"},
      {"12,500.00 and 1,400.00: the second not above 1,500.00", {{1, "13900.00"_dec}},
       {0, 0, "-", 2, "12500.00"_dec}, "-", "-"},
      {"12,500.00 and 1,600.00", {{1, "14100.00"_dec}}, {0, 0, "-", 2, "12500.00"_dec}, "-", "+"},
      {"a pension above 12,000.00", {{1, "12000.01"_dec}}, {0, 0, "+", 1, "12000.01"_dec}, "-", "+"},
      {"income 900.00 with losses of 400.00: never, even with business receipts", {{94, "400.00"_dec}},
       {"900.00"_dec, 0, "-", 0, 0}, "-", "-"},
      {"the same with losses of 500.00", {{94, "500.00"_dec}}, {"900.00"_dec, 0, "-", 0, 0}, "-", "+"},
      {"capital income of 1,700.00", {{10, "1700.00"_dec}}, {}, "-", "+"},
      {"withheld capital and imputed income above 1,000.00, with work income above 1,000.00",
       {{1, "1500.00"_dec}, {101, "600.00"_dec}, {123, "400.01"_dec}}, {}, "-", "+"},
      {"the same without the work income: they are not counted in the 1,000.00",
       {{101, "600.00"_dec}, {123, "400.01"_dec}}, {}, "-", "-"},
      {"already filing by its sections: stays", {{1, "100.00"_dec}}, {}, "+", "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CalcSession session;
    Session& s = session.s;
    for (const auto& [slot, value] : c.slots) s.A_LIQUI[static_cast<std::size_t>(slot)] = value;
    s.MOBLDEC = c.before;
    obligation_class_and_pages(s, c.totals);
    EXPECT_EQ(s.MOBLDEC, c.after);
  }
}

// One session serves three calls, so each run has to set the pages afresh: the 1 put on page 3 is
// expected back as 0.
TEST(Obligation, ClassAndPages) {
  test::CalcSession session;
  Session& s = session.s;
  s.MCLADEC = "S";
  s.A_LIQUI[150] = "10.00"_dec;  // negative bases of earlier years pending: ordinary
  s.A_APARTADO[13] = 1;          // C2: page 2
  s.A_APARTADO[36] = 1;          // F3 of asset key 8: page 8
  s.A_APARTADO[31] = 1;          // M5: pages 18 and 19
  s.A_PAGINA[3] = 1;             // set afresh
  obligation_class_and_pages(s, {});
  EXPECT_EQ(s.MCLADEC, "O");
  std::string pages;
  // One character per page from 1 upward, index 0 skipped; each expected string has 20 characters,
  // pages 1 through 20.
  for (std::size_t p = 1; p < s.A_PAGINA.size(); ++p) pages += s.A_PAGINA[p] == 1 ? '1' : '0';
  EXPECT_EQ(pages, "11000001011111110110");

  // Another class: the first page only.
  s.MCLADEC = " ";
  // Slot 150 is cleared so no pending amount forces the ordinary class again, and " " is expected
  // to stay.
  s.A_LIQUI[150] = 0;
  obligation_class_and_pages(s, {});
  EXPECT_EQ(s.MCLADEC, " ");
  pages.clear();
  for (std::size_t p = 1; p < s.A_PAGINA.size(); ++p) pages += s.A_PAGINA[p] == 1 ? '1' : '0';
  EXPECT_EQ(pages, "10000000000000000000");

  // Deductions in [72] give page 18.
  s.MCLADEC = "O";
  // With the M5 section off, page 19 drops to 0, while slot 72 alone still sets page 18.
  s.A_APARTADO[31] = 0;
  s.A_LIQUI[72] = "5.00"_dec;
  obligation_class_and_pages(s, {});
  EXPECT_EQ(s.A_PAGINA[18], 1);
  EXPECT_EQ(s.A_PAGINA[19], 0);
}

}  // namespace
}  // namespace app::calc
