// Record T10017 of the form-100 file: the check of the regional quota, the
// result of the earlier return that a complementary one completes and the
// block in which a spouse who pays and a spouse who is refunded compensate
// their results.
//
// The regional check applies to residents of a community of the common regime
// (code below 18) whose return is not one of Ceuta or Melilla (DECLACEU of the
// return's own record: the member's, or the family record for a joint return).
//
// The compensation (family record's SUSPENDE "+", returns of members 1 and 2
// only) nets the declarant's result P with the other spouse's O, never past
// zero: the part of P that the other result absorbs and what is left. A payment
// writes amounts 1 and 2; a refund amounts 3 and 4 and the return's bank
// account, through which the rest is refunded.
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/efile/page1_detail.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "app/finish/bank_account.hpp"
#include "app/shell/family_records.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

namespace {

using xb::Decimal;
using namespace xb::literals;

constexpr int kFirstSpecialRegion = 18;  // communities of the special regimes and above

struct Page16 : SheetCtx {
  using SheetCtx::SheetCtx;
  bool regional = false;            // the regional check applies
  std::array<Decimal, 4> netted{};  // the four compensation amounts
  std::string account;              // the payment field, blank unless refunded
};
using F = CellsOf<Page16>;

// CUOTA of person `digit` of the current family; 0 when there is none.
Decimal cuota(Session& s, char digit) {
  family_record(s);
  return find_person(s, digit - '0') ? s.areas.current().number("CUOTA") : Decimal(0);
}

Page16 read_page16(Declaration& d) {
  Session& s = d.s;
  Page16 p{d};
  const char digit = d.declarant();
  p.regional = blank(d.person(digit, "DECLACEU")) && s.MCOMUNIDAD < Decimal(kFirstSpecialRegion);

  const bool compensates = (digit == '1' || digit == '2') && xb::alltrim(d.family("SUSPENDE")) == "+";
  if (compensates) {
    const Decimal own = cuota(s, digit);
    const Decimal other = cuota(s, digit == '1' ? '2' : '1');
    const Decimal left = page1::declaration_amount(own, other, true);
    const Decimal absorbed = own - left;
    if (own > Decimal(0)) {
      p.netted = {absorbed, left, Decimal(0), Decimal(0)};
    } else if (own < Decimal(0)) {
      p.netted = {Decimal(0), Decimal(0), -absorbed, left};
      p.account = finish::payment_field(s, s.MNUMERO, digit);
    }
  }
  family_record(s);
  return p;
}

// R: the regional quota with its increments.
Decimal regional_quota(const Page16& p) {
  return p.L(slot::kLiquidQuotaRegional) + regional_half(p.L(slot::kLostDeductionsSplit1)) +
         regional_half(p.L(slot::kLostDeductionsSplit2)) + p.L(slot::kLostDeductionsRegional1) +
         p.L(slot::kLostDeductionsRegional2);
}
// H: half of the deductions for double taxation.
Decimal double_taxation_half(const Page16& p) {
  const Decimal all =
      p.L(slot::kDoubleTaxation) + p.L(slot::kTransparencyDoubleTaxation) + p.L(slot::kDoubleTaxationUnfilled2);
  return (all * "0.5"_dec).round(2);
}
// The result of the earlier return that a complementary one completes (DC
// value 26).
Decimal previous_result(const Page16& p) { return p.L(slot::kPreviousResult); }

template <int K>
Decimal netted(Page16& p) {
  return p.netted[K];
}

// The field part of T10017.
constexpr std::array kT10017{
    F::amount(10, [](Page16& p) { return p.regional ? regional_quota(p) : Decimal(0); }),
    F::amount(23, [](Page16& p) { return p.regional ? double_taxation_half(p) : Decimal(0); }),
    F::amount(36,
              [](Page16& p) {
                if (!p.regional) return Decimal(0);
                const Decimal rest = regional_quota(p) - double_taxation_half(p);
                return rest < Decimal(0) ? Decimal(0) : rest;
              }),
    // The earlier return's result, by sign, and the result net of it.
    F::amount(49, [](Page16& p) { return previous_result(p) < Decimal(0) ? Decimal(0) : previous_result(p); }),
    F::amount(62, [](Page16& p) { return previous_result(p) < Decimal(0) ? -previous_result(p) : Decimal(0); }),
    F::amount(
        75,
        [](Page16& p) { return previous_result(p).is_zero() ? Decimal(0) : p.L(slot::kResult) - previous_result(p); }),
    // The spouses' compensation.
    F::amount(88, netted<0>),
    F::amount(101, netted<1>),
    F::amount(114, netted<2>),
    F::amount(127, netted<3>),
    F::text(140, 34, [](Page16& p) { return p.account; }),
};
static_assert(tiles(kT10017, 10, 173));

}  // namespace

void IMPRRO16(Declaration& d, RecordOut& out) {
  Page16 p = read_page16(d);
  write_cells(kT10017, p, out);
}

}  // namespace app::efile
