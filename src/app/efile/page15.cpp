// Record T10016 of the form-100 file: the withholdings and payments on account,
// then the family deductions of section "J4" and the differential result.
//
// The "J4" items fall into five lists by their deduction key (TEXTO 31) and
// amounts, one item of each list per sheet:
//   A  key 4 (disabled descendant) with VALOR1 or VALOR2
//   B  key 5 (disabled ascendant) with VALOR1 or VALOR2
//   C  key 2 or 3 (large family, general or special) with VALOR1 or VALOR2
//   D  key 4 with VALOR3 (the deduction assigned by another person)
//   E  key 5 with VALOR3
// Keys 1 (maternity) and 6 (ascendant with two children) have no list; their
// amounts are slots of the calculation. Each block writes the calculation's
// totals of its kind on every sheet whose item is not blank (TEXTO 1-15), so a
// kind with two items repeats them on sheet 2. The header, the key-6 amounts of
// the large-family block and the result are sheet 1's: the key-6 amounts are
// written there even when the return has no large-family item.
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

constexpr ListSpec kDescendants{"J4", 1, "1"};
constexpr ListSpec kAscendants{"J4", 1, "2"};
constexpr ListSpec kLargeFamily{"J4", 1, "3"};
constexpr ListSpec kAssignedDescendants{"J4", 1, "4"};
constexpr ListSpec kAssignedAscendants{"J4", 1, "5"};

struct Page15 : SheetCtx {
  using SheetCtx::SheetCtx;
};
using F = CellsOf<Page15>;

// The sheet's item of the block being written is there (its description).
bool has_item(const Page15& p) { return !blank(p.T(1, 15)); }

template <int From, int To>
std::string text(Page15& p) {
  return p.T(From, To);
}

template <int N>
Decimal value(Page15& p) {
  return p.V(N);
}

// A period date of the item; eight zeros without an item.
template <int N>
xb::Date period_date(Page15& p) {
  return has_item(p) ? item_date(p.V(N)) : xb::Date{};
}

// A total of the calculation for the block's kind, written beside its item.
template <int N>
Decimal kind_total(Page15& p) {
  return has_item(p) ? p.L(N) : Decimal(0);
}

// The key-6 amounts: sheet 1 always, later sheets beside a large-family item.
template <int N>
Decimal key6_total(Page15& p) {
  return p.first() || has_item(p) ? p.L(N) : Decimal(0);
}

template <int N>
Decimal once_slot(Page15& p) {
  return p.once(p.L(N));
}

// Whether a NIF is given at TEXTO From-To: "0" without a description, else
// "1" given, "2" blank.
template <int From, int To>
std::string nif_given(Page15& p) {
  if (blank(p.T(1, 10))) return "0";
  return blank(p.T(From, To)) ? "2" : "1";
}

// "1" when the item describes a large family of key `Key` ('2' general, '3'
// special), else "0".
template <char Key>
std::string large_family(Page15& p) {
  return !blank(p.T(1, 30)) && p.T(31, 31)[0] == Key ? "1" : "0";
}

// Block A: the disabled descendant.
constexpr std::array kDescendant{
    F::text(205, 9, text<32, 40>),
    F::text(214, 15, text<1, 15>),
    F::date0(229, period_date<17>),
    F::date0(237, period_date<18>),
    F::number(245, 2, value<6>),
    F::text(247, 1, nif_given<41, 49>),
    F::text(248, 9, text<41, 49>),
    F::text(257, 1, nif_given<59, 67>),
    F::text(258, 9, text<59, 67>),
    F::amount(267, kind_total<slot::kFamilyPaid4>),
    F::amount(280, kind_total<slot::kFamilyOwed4>),
};
static_assert(tiles(kDescendant, 205, 292));

// Block B: the disabled ascendant.
constexpr std::array kAscendant{
    F::text(293, 9, text<32, 40>),
    F::text(302, 15, text<1, 15>),
    F::date0(317, period_date<17>),
    F::date0(325, period_date<18>),
    F::number(333, 2, value<6>),
    F::text(335, 1, nif_given<41, 49>),
    F::text(336, 9, text<41, 49>),
    F::text(345, 9, text<50, 58>),
    F::blanks(354, 9),
    F::text(363, 1, nif_given<59, 67>),
    F::text(364, 9, text<59, 67>),
    F::amount(373, kind_total<slot::kFamilyPaid5>),
    F::amount(386, kind_total<slot::kFamilyOwed5>),
};
static_assert(tiles(kAscendant, 293, 398));

// Block C: the large family, with the key-6 amounts after its own.
constexpr std::array kLarge{
    F::text(399, 30, text<1, 30>),
    F::text(429, 1, large_family<'2'>),
    F::text(430, 1, large_family<'3'>),
    F::date0(431, period_date<17>),
    F::date0(439, period_date<18>),
    F::number(447, 2, value<5>),
    F::text(449, 1, nif_given<41, 49>),
    F::text(450, 9, text<41, 49>),
    F::text(459, 9, text<50, 58>),
    F::blanks(468, 9),
    F::text(477, 1, nif_given<59, 67>),
    F::text(478, 9, text<59, 67>),
    F::amount(487, kind_total<slot::kFamilyPaid23>),
    F::amount(500, kind_total<slot::kFamilyOwed23>),
    F::amount(513, key6_total<slot::kFamilyPaid6>),
    F::amount(526, key6_total<slot::kFamilyOwed6>),
};
static_assert(tiles(kLarge, 399, 538));

// Blocks D and E: a deduction assigned by another person, and the disabled
// person's NIF.
constexpr std::array kAssignedDescendant{F::amount(539, kind_total<slot::kFamilyMore4>), F::text(552, 9, text<32, 40>)};
static_assert(tiles(kAssignedDescendant, 539, 560));
constexpr std::array kAssignedAscendant{F::amount(561, kind_total<slot::kFamilyMore5>), F::text(574, 9, text<32, 40>)};
static_assert(tiles(kAssignedAscendant, 561, 582));

// The field part of T10016.
constexpr std::array kT10016{
    // Withholdings, payments on account and the differential quota.
    F::amount(10, once_slot<slot::kWorkWithholdings>),
    F::amount(23, once_slot<slot::kCapitalWithholdings>),
    F::amount(36, once_slot<slot::kRealEstateWithholdings>),
    F::amount(49, once_slot<slot::kBusinessWithholdings>),
    F::amount(62, once_slot<slot::kAttributedWithholdings>),
    F::amount(75, once_slot<slot::kTransparencyWithholdings>),
    F::amount(88, once_slot<slot::kImageRightsWithholding>),
    F::amount(101, once_slot<slot::kGainsWithholdings>),
    F::amount(114, once_slot<slot::kBusinessPayments>),
    F::amount(127, once_slot<slot::kNonResidentQuotas>),
    F::amount(140, once_slot<slot::kSavingsDirectiveWithholdings>),
    F::amount(153, once_slot<slot::kWithholdings>),
    F::amount(166, once_slot<slot::kQuotaLessWithholdings>),
    F::amount(179, once_slot<slot::kFamilyPaid1>),
    F::amount(192, once_slot<slot::kFamilyOwed1>),
    // The family deductions.
    F::block(205, 88, list_block<kDescendants, kDescendant>),
    F::block(293, 106, list_block<kAscendants, kAscendant>),
    F::block(399, 140, list_block<kLargeFamily, kLarge>),
    F::block(539, 22, list_block<kAssignedDescendants, kAssignedDescendant>),
    F::block(561, 22, list_block<kAssignedAscendants, kAssignedAscendant>),
    // The result.
    F::amount(583, once_slot<slot::kResult>),
};
static_assert(tiles(kT10016, 10, 595));

}  // namespace

void IMPRRO15(Declaration& d, RecordOut& out) {
  set_sheets(d, {kDescendants, kAscendants, kLargeFamily, kAssignedDescendants, kAssignedAscendants});
  Page15 p{d};
  write_cells(kT10016, p, out);
}

}  // namespace app::efile
