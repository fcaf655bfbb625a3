// Page D of the form-100 import file (record T10026): the document of payment
// or refund that closes every file. It writes the quotas and the result, the
// result after the compensation between spouses, the result stored when the
// return was finished (used when a previous result is deducted), and then
// either the payment, whole or in two instalments (60 % now and the rest
// later, the second by direct debit when the family has a bank account), or
// the refund, with the account.
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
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

// What the record reads from the family table and the bank account.
struct PageD {
  Declaration& d;
  bool compensates = false;  // declarant or spouse, compensating their results
  Decimal X{};               // the result after the compensation
  Decimal stored{};          // CUOTA of the return's record when a previous result is deducted, else 0
  Decimal P{};               // the amount to pay (above 0) or to refund (below 0)
  bool declined = false;     // FRACCIONAR "-": one payment only, or the refund renounced
  std::string account{};     // the 22 stored characters, blank when none

  Decimal L(int n) const { return d.L(n); }
  bool pays() const { return P > Decimal(0); }
  bool refunded() const { return P < Decimal(0); }
  bool has_account() const { return !xb::alltrim(account).empty(); }
  Decimal first_payment() const {
    if (!pays()) return Decimal(0);
    return declined ? P : (P * tax_year::kFirstInstalmentShare).round(2);
  }
  // The second instalment is paid by direct debit.
  bool second_by_debit() const { return pays() && !declined && has_account(); }
  std::string refund_code() const {
    if (!refunded()) return "0";
    return declined ? "2" : "1";
  }
};

PageD read_page_d(Declaration& d) {
  Session& s = d.s;
  PageD p{d};
  const char digit = d.declarant();

  // The spouses compensate: the other spouse's stored result is netted in.
  xb::WorkArea& fam = family_record(s);
  p.compensates = (digit == '1' || digit == '2') && !fam.eof() && xb::alltrim(fam.text("SUSPENDE")) == "+";
  Decimal other;
  if (p.compensates && find_named_person(s, digit == '1' ? 2 : 1)) other = s.areas.current().number("CUOTA");
  p.X = page1::declaration_amount(d.L(slot::kResult), other, p.compensates);

  // The return's own record: the member's, or the family record for the joint return.
  Decimal cuota;
  std::string fraccionar;
  family_record(s);
  if (find_person(s, digit - '0')) {
    cuota = s.areas.current().number("CUOTA");
    fraccionar = xb::alltrim(s.areas.current().text("FRACCIONAR"));
  }
  const bool previous_result = !d.L(slot::kPreviousResult).is_zero();
  p.stored = previous_result ? cuota : Decimal(0);
  p.P = previous_result ? cuota : p.X;
  p.declined = fraccionar == "-";
  p.account = finish::stored_account(s, s.MNUMERO, digit);
  family_record(s);
  return p;
}

using F = CellsOf<PageD>;

constexpr std::array kT10026{
    F::amount(10, [](PageD& p) { return p.L(slot::kGeneralBaseOnScale); }),
    F::amount(23, [](PageD& p) { return p.L(slot::kSavingsLiquidableBase); }),
    // The state and regional full quotas, then the liquid quotas.
    F::amount(36, [](PageD& p) { return state_full_quota(p.d); }),
    F::amount(49, [](PageD& p) { return regional_full_quota(p.d); }),
    F::amount(62, [](PageD& p) { return p.L(slot::kLiquidQuotaState); }),
    F::amount(75, [](PageD& p) { return p.L(slot::kLiquidQuotaRegional); }),
    F::amount(88, [](PageD& p) { return p.X; }),
    F::text(101, 1, [](PageD& p) { return std::string(p.compensates ? "1" : "0"); }),
    F::amount(102, [](PageD& p) { return p.stored; }),
    // The payment: whole ("10") or split ("01"), and how it is paid.
    F::text(115, 2,
            [](PageD& p) {
              if (!p.pays()) return std::string("00");
              return std::string(p.declined ? "10" : "01");
            }),
    F::amount(117, [](PageD& p) { return p.first_payment(); }),
    F::text(130, 1,
            [](PageD& p) {
              if (!p.pays()) return std::string("0");
              return std::string(p.has_account() ? "3" : "1");
            }),
    F::text(131, 2,
            [](PageD& p) {
              if (!p.pays() || p.declined) return std::string("00");
              return std::string(p.has_account() ? "01" : "10");
            }),
    F::amount(133, [](PageD& p) { return p.second_by_debit() ? p.P - p.first_payment() : Decimal(0); }),
    // The refund: asked for ("1") or renounced ("2").
    F::text(146, 1, [](PageD& p) { return p.refund_code(); }),
    F::amount(147, [](PageD& p) { return p.refunded() ? -p.P : Decimal(0); }),
    F::text(160, 34,
            [](PageD& p) {
              const bool with_account = p.pays() || p.refund_code() == "1";
              return with_account ? finish::payment_field(p.account) : std::string();
            }),
};
static_assert(tiles(kT10026, 10, 9 + 184));

}  // namespace

void IMPRD(Declaration& d, RecordOut& out) {
  PageD p = read_page_d(d);
  write_cells(kT10026, p, out);
}

}  // namespace app::efile
