// Record T10004 of the form-100 file: page 3, real estate (section "B "). The
// items are laid out in three lists of three columns per sheet, chosen by the
// item's use key (VALOR5):
//   block 1  keys 1, 2, 3, 4, 5 and 8 (let, at the owner's disposal, children's
//            or separated spouse's dwelling): imputed and rental income;
//   block 2  key 7 (let to an income-attribution entity): the entity or landlord;
//   block 3  keys 4, 5 and 6 (used in an economic activity).
// A key 4 or 5 item stands in blocks 1 and 3; the habitual dwelling (key 0)
// stands in none. The sheets are those of the longest list; the two imputed
// income totals are written on sheet 1 only.
#include <array>
#include <initializer_list>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

constexpr ListSpec kIncomeList{"B ", 3, "1"};    // keys 1, 2, 3, 4, 5, 8
constexpr ListSpec kEntityList{"B ", 3, "4"};    // key 7
constexpr ListSpec kActivityList{"B ", 3, "3"};  // keys 4, 5, 6

struct Page3 : SheetCtx {
  using SheetCtx::SheetCtx;
};
using F = CellsOf<Page3>;

Decimal use_key(const Page3& c) { return c.V(5); }
bool key_is(const Page3& c, std::initializer_list<int> keys) {
  const Decimal k = use_key(c);
  for (int key : keys)
    if (k == key) return true;
  return false;
}

// The form's use code: the key as one digit, with let or mixed-use dwellings
// split by whether they earned rent (VALOR9).
std::string use_code(Page3& c) {
  const bool rent = c.V(9) > 0;
  switch (use_key(c).round(0).to_int()) {
    case 1:
    case 4:
      return rent ? "1" : "4";
    case 2:
    case 5:
      return "2";
    case 3:
      return rent ? "3" : "5";
    case 8:
      return "6";
    default:
      return "0";
  }
}

// The cadastral reference; a reference typed as "NO ..." (none) is left blank.
std::string cadastral(Page3& c) { return c.T(3, 5) == "NO " ? std::string() : c.T(3, 22); }

Decimal percent(const Decimal& v) { return v * 100; }

template <int N>
Decimal value(Page3& c) {
  return c.V(N);
}

std::string owner(Page3& c) { return c.owner(); }

// Block 1: one column of 185 characters.
constexpr std::array kIncomeColumn{
    F::text(12, 1, owner),
    F::number(13, 5, [](Page3& c) { return percent(c.V(4)); }),
    F::number(18, 5, [](Page3& c) { return percent(c.V(23)); }),
    F::number(23, 1, value<21>),
    F::text(24, 1, use_code),
    F::number(25, 1, value<7>),
    F::text(26, 20, cadastral),
    F::number(46, 5,
              [](Page3& c) {
                return key_is(c, {2, 3, 5}) ? percent(c.V(20)) : Decimal(0);
              }),
    F::number(51, 3,
              [](Page3& c) {
                return key_is(c, {2, 3, 5}) ? c.V(3) : Decimal(0);
              }),
    F::amount(54, value<1>),
    F::amount(67, value<9>),
    F::amount(80, value<22>),
    F::amount(93, value<12>),
    F::amount(106, value<11>),
    F::amount(119, value<13>),
    F::amount(132, [](Page3& c) { return c.V(9) - c.V(22) - c.V(12) - c.V(13); }),
    F::amount(145, value<16>),
    F::amount(158, value<18>),
    F::amount(171, value<14>),
    F::amount(184, value<19>),
};
static_assert(tiles(kIncomeColumn, 12, 196));

// Block 2: one column of 49 characters. Without the entity's tax number the
// description stands in its place, flagged "1".
constexpr std::array kEntityColumn{
    F::text(596, 1, owner),
    F::text(597, 20, [](Page3& c) { return blank(c.T(61, 70)) ? c.T(23, 42) : c.T(61, 70); }),
    F::number(617, 5, [](Page3& c) { return percent(c.V(4)); }),
    F::number(622, 1, value<21>),
    F::number(623, 1, value<7>),
    F::text(624, 20, cadastral),
    F::text(644, 1, [](Page3& c) { return std::string(blank(c.T(61, 69)) && !blank(c.T(23, 42)) ? "1" : "0"); }),
};
static_assert(tiles(kEntityColumn, 596, 644));

// Block 3: one column of 33 characters.
constexpr std::array kActivityColumn{
    F::text(743, 1, owner),
    F::number(744, 5, [](Page3& c) { return percent(c.V(4)); }),
    F::number(749, 5, [](Page3& c) { return percent(c.V(23)); }),
    F::number(754, 1, value<21>),
    F::number(755, 1, value<7>),
    F::text(756, 20, cadastral),
};
static_assert(tiles(kActivityColumn, 743, 775));

constexpr std::array kT10004{
    F::number(10, 2, [](Page3& c) { return further_sheets(c.d); }),
    F::block(12, 3 * 185, list_block<kIncomeList, kIncomeColumn>),
    F::amount(567, [](Page3& c) { return c.once(c.L(slot::kRealEstateImputed)); }),
    F::amount(580, [](Page3& c) { return c.once(c.L(slot::kRealEstateNet)); }),
    F::literal(593, "000"),
    F::block(596, 3 * 49, list_block<kEntityList, kEntityColumn>),
    F::block(743, 3 * 33, list_block<kActivityList, kActivityColumn>),
};
static_assert(tiles(kT10004, 10, 841));

}  // namespace

void IMPRRO3(Declaration& d, RecordOut& out) {
  set_sheets(d, {kIncomeList, kEntityList, kActivityList});
  Page3 p{d};
  write_cells(kT10004, p, out);
}

}  // namespace app::efile
