// The closing records of the form-714 import file: record 09, the summary of
// the assets by class and the bases; record 10, the liquidation of the tax;
// record 11 (page D), the document of payment. All three read the wealth-tax
// results of the declarant (A_LIQUIPAT and the result variables of the
// session); records 10 and 11 also read the quota already paid (CUOTAEFE, the
// wealth-tax complementary data on the declarant's own record of the family
// table) and record 11 the declarant's bank account.
#include <array>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/efile/wealth_pages.hpp"
#include "app/finish/bank_account.hpp"
#include "app/shell/family_records.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

namespace {

using xb::Decimal;

Decimal not_below_zero(const Decimal& v) { return v < Decimal(0) ? Decimal(0) : v; }

// ---- Record 09: the summary by class --------------------------------------------

struct Summary {
  Session& s;
  // A_LIQUIPAT[k], the total of asset class k.
  Decimal K(int k) const { return s.A_LIQUIPAT[static_cast<std::size_t>(k)]; }
};

using F9 = CellsOf<Summary>;

template <int N>
Decimal class_total(Summary& c) {
  return c.K(N);
}

constexpr std::array kT71409{
    F9::amount(10, class_total<wealth_slot::kUrbanRealEstate>),
    F9::amount(23, class_total<wealth_slot::kRusticRealEstate>),
    F9::amount(36,
               [](Summary& c) { return c.K(wealth_slot::kBusinessAssets) + c.K(wealth_slot::kBusinessRealEstate); }),
    F9::amount(49, class_total<wealth_slot::kAccounts>),
    F9::amount(62, class_total<wealth_slot::kListedDebt>),
    F9::amount(75, class_total<wealth_slot::kUnlistedDebt>),
    F9::amount(88, class_total<wealth_slot::kListedFunds>),
    F9::amount(101, class_total<wealth_slot::kListedHoldings>),
    F9::amount(114, class_total<wealth_slot::kUnlistedFunds>),
    F9::amount(127, class_total<wealth_slot::kUnlistedHoldings>),
    F9::amount(140, class_total<wealth_slot::kLifeInsurance>),
    F9::amount(153, class_total<wealth_slot::kAnnuities>),
    F9::amount(166, class_total<wealth_slot::kJewelleryAndVehicles>),
    F9::amount(179, class_total<wealth_slot::kArt>),
    F9::amount(192, class_total<wealth_slot::kRightsOfUse>),
    F9::amount(205, class_total<wealth_slot::kConcessions>),
    F9::amount(218, class_total<wealth_slot::kIntellectualProperty>),
    F9::amount(231, class_total<wealth_slot::kOptions>),
    F9::amount(244, class_total<wealth_slot::kOtherAssets>),
    F9::amount(257, [](Summary& c) { return c.s.MTOTBIE; }),
    F9::amount(270, class_total<wealth_slot::kDebts>),
    F9::amount(283, [](Summary& c) { return c.s.MBASIMP; }),
    F9::amount(296, [](Summary& c) { return c.s.MDEDGEN; }),
    F9::amount(309, [](Summary& c) { return c.s.MBASLIQ; }),
    F9::amount(322, [](Summary& c) { return c.s.MSUMVIVHAB; }),
    F9::amount(335, [](Summary& c) { return c.s.MSUMVIVEXE; }),
    F9::amount(348, class_total<wealth_slot::kExemptBusinessAssets>),
    F9::amount(361, class_total<wealth_slot::kExemptListedHoldings>),
    F9::amount(374, class_total<wealth_slot::kExemptUnlistedHoldings>),
    F9::amount(387, [](Summary& c) { return c.s.MBIENEXTR; }),
};
static_assert(tiles(kT71409, 10, 9 + 390));

// ---- Records 10 and 11: liquidation and payment ---------------------------------

// The quota already paid and what is left to pay.
struct Liquidation {
  Session& s;
  Decimal paid{};         // the declarant's CUOTAEFE, 0 when negative
  std::string account{};  // the declarant's 22 stored account characters, blank when none

  // The tax still to pay: the quota to pay less what was paid, never below 0.
  Decimal to_pay() const { return not_below_zero(s.MCUOING - paid); }
  bool pays() const { return to_pay() > Decimal(0); }
  bool has_account() const { return !xb::alltrim(account).empty(); }

  // The average rate of the tax in hundredths of a percent, written for the
  // deduction of the tax paid abroad (tax abroad or its share at the average
  // rate above 0); 0 otherwise or without a taxable base.
  Decimal average_rate() const {
    const bool abroad = s.MCUOEXT > Decimal(0) || s.MPOREXT > Decimal(0);
    if (!abroad || s.MBASLIQ.is_zero()) return Decimal(0);
    return (s.MCUOEFE / s.MBASLIQ * 100).round(2) * 100;
  }
};

// The declarant's CUOTAEFE; area 5 is left selected on the declarant's record.
Decimal quota_paid(Declaration& d) {
  Decimal quota;
  family_record(d.s);
  if (find_person(d.s, d.declarant() - '0')) quota = d.s.areas.current().number("CUOTAEFE");
  return not_below_zero(quota);
}

using FL = CellsOf<Liquidation>;

constexpr std::array kT71410{
    FL::amount(10, [](Liquidation& c) { return c.s.MCUOINT; }),
    FL::amount(23, [](Liquidation& c) { return c.s.MPATGENER; }),
    FL::amount(36, [](Liquidation& c) { return c.s.MPATDIVIR; }),
    FL::amount(49, [](Liquidation& c) { return c.s.MBASAHORRO; }),
    FL::amount(62, [](Liquidation& c) { return c.s.MLIMIRP; }),
    FL::amount(75, [](Liquidation& c) { return c.s.MCUOIRP; }),
    FL::amount(88, [](Liquidation& c) { return c.s.MCUOAHORRO; }),
    FL::amount(101, [](Liquidation& c) { return c.s.MPARINT; }),
    FL::amount(114, [](Liquidation& c) { return c.s.MSUMCUO; }),
    FL::amount(127, [](Liquidation& c) { return c.s.MDEDEXC; }),
    FL::amount(140, [](Liquidation& c) { return c.s.MDEDLIM; }),
    FL::amount(153, [](Liquidation& c) { return c.s.MCUOEFE; }),
    FL::number(166, 4, [](Liquidation& c) { return c.average_rate(); }),
    FL::amount(170, [](Liquidation& c) { return c.s.MCUOEXT; }),
    FL::amount(183, [](Liquidation& c) { return c.s.MPOREXT; }),
    FL::amount(196, [](Liquidation& c) { return c.s.MDEDEXT; }),
    FL::amount(209, [](Liquidation& c) { return c.s.MBASCEU; }),
    FL::amount(222, [](Liquidation& c) { return c.s.MPORCEU; }),
    FL::amount(235, [](Liquidation& c) { return c.s.MDEDCEU; }),
    FL::amount(248, [](Liquidation& c) { return c.s.MCUOMIN; }),
    FL::amount(261, [](Liquidation& c) { return c.s.MCUOBONIF; }),
    FL::amount(274, [](Liquidation& c) { return c.s.MCUOING; }),
    FL::amount(287, [](Liquidation& c) { return c.paid; }),
    FL::amount(300, [](Liquidation& c) { return c.paid > Decimal(0) ? c.to_pay() : Decimal(0); }),
};
static_assert(tiles(kT71410, 10, 9 + 303));

constexpr std::array kT71411{
    FL::amount(10, [](Liquidation& c) { return c.s.MTOTBIE; }),
    FL::amount(23, [](Liquidation& c) { return c.s.MBASIMP; }),
    FL::amount(36, [](Liquidation& c) { return c.s.MBASLIQ; }),
    FL::amount(49, [](Liquidation& c) { return c.s.MCUOINT; }),
    FL::amount(62, [](Liquidation& c) { return c.s.MCUOING; }),
    // What is left to pay after a quota already paid, and what is paid now.
    FL::amount(75, [](Liquidation& c) { return c.paid > Decimal(0) ? c.to_pay() : Decimal(0); }),
    FL::amount(88, [](Liquidation& c) { return c.to_pay(); }),
    // The means of payment: "3" direct debit from the account.
    FL::text(101, 1, [](Liquidation& c) { return std::string(c.pays() && c.has_account() ? "3" : "0"); }),
    FL::text(102, 34,
             [](Liquidation& c) {
               if (!c.pays()) return std::string(finish::kPaymentWidth, '0');
               return finish::payment_field(c.account);
             }),
    // "1": nothing to pay.
    FL::text(136, 1, [](Liquidation& c) { return std::string(c.pays() ? "0" : "1"); }),
};
static_assert(tiles(kT71411, 10, 9 + 127));

}  // namespace

void IMPPA9(Declaration& d, RecordOut& out) {
  Summary c{d.s};
  write_cells(kT71409, c, out);
}

void IMPPA10(Declaration& d, RecordOut& out) {
  Liquidation c{d.s};
  c.paid = quota_paid(d);
  write_cells(kT71410, c, out);
}

void IMPPAD(Declaration& d, RecordOut& out) {
  Liquidation c{d.s};
  c.account = finish::stored_account(d.s, d.s.MNUMERO, d.declarant());
  c.paid = quota_paid(d);
  write_cells(kT71411, c, out);
}

}  // namespace app::efile
