// Records T10018 to T10020 of the form-100 file: the deductions of the state
// and regional quotas (pages 17 and 18) and the balances of the deductions
// carried from earlier years (page 19). The calculation's slots give the
// deductions; the items of section "OD" (other deductions) give their bases
// (every item summed) and the identifying entries (NIF, date, reference, name)
// of the first columns of a six-column load; page 18 adds the sums of the
// Canary Islands investments of section "M5". None of the pages has sheets.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "app/data/result_slots.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/display/item_loaders.hpp"
#include "app/efile/page_common.hpp"
#include "app/efile/pages.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

namespace {

using xb::Decimal;
using namespace xb::literals;

constexpr int kOdColumns = 6;            // the columns the entries are looked for in
constexpr int kRecentWorksAfter = 2011;  // improvement works of a later year form the recent group

bool positive(const Decimal& v) { return v > Decimal(0); }

// Loads the "OD" items six to a load: columns 1 to 5 the first items, column 6
// the sixth or the summary of the sixth and later ones.
void load_od_columns(Declaration& d) { display::F_VISULIN(d.s, d.cols, d.MMENUVIS, "OD", kOdColumns); }

// ---- Page 17 ---------------------------------------------------------------------

// The fields' sources: the "OD" sums and the entries found in the six columns.
struct Page17 : SheetCtx {
  using SheetCtx::SheetCtx;
  Values od{};  // every "OD" item summed
  // A: the loan's amount paid and lender (a NIF and bases 2 to 4).
  Decimal loan_paid;
  std::string loan_nif;
  // B: the dwelling bought (base 2): its date, reference and percentage.
  xb::Date bought_on;
  std::string bought_ref;
  Decimal bought_share;
  // C: the first two companies (a NIF and base 5).
  std::array<std::string, 2> company_nif{};
  // D: the first two landlords (base 6), by NIF or else by name, and the amounts
  // paid in the columns walked to find them.
  std::array<std::string, 2> landlord_nif{}, landlord_name{};
  Decimal landlords_paid;
};

// Walks columns 1 to 6 of the six-column load for the four entries.
void find_entries(Page17& p) {
  bool loan = false, bought = false;
  int companies = 0, landlords = 0;
  for (int k = 1; k <= kOdColumns; ++k) {
    p.column = k;
    const bool has_nif = !blank(p.T(21, 30));
    if (!loan && has_nif && positive(p.V(2) + p.V(3) + p.V(4))) {
      loan = true;
      p.loan_paid = p.V(30);
      p.loan_nif = nif9(p.T(21, 30));
    }
    if (!bought && positive(p.V(2))) {
      bought = true;
      p.bought_on = text_date(p.T(13, 20));
      p.bought_ref = p.T(31, 50);
      p.bought_share = p.V(29) * Decimal(100);
    }
    if (companies < 2 && has_nif && positive(p.V(5)))
      p.company_nif[static_cast<std::size_t>(companies++)] = nif9(p.T(21, 30));
    if (landlords < 2) {
      p.landlords_paid += p.V(30);
      if (positive(p.V(6))) {
        const auto slot = static_cast<std::size_t>(landlords++);
        p.landlord_nif[slot] = nif9(p.T(21, 30));
        if (!has_nif) p.landlord_name[slot] = xb::alltrim(p.T(1, 12));
      }
    }
  }
  p.column = 0;
}

template <int N>
Decimal slot17(Page17& p) {
  return p.L(N);
}
template <int N>
Decimal od17(Page17& p) {
  return p.od[N];
}
template <int N>
Decimal state17(Page17& p) {
  return state_half(p.L(N));
}
template <int N>
Decimal regional17(Page17& p) {
  return regional_half(p.L(N));
}
// The base of "OD" sum `v` for the deduction A_LIQUI[l] at `rate`.
Decimal base17(const Page17& p, int v, int l, const Decimal& rate) {
  return display::F_BAS_DE(p.od[static_cast<std::size_t>(v)], p.L(l), rate);
}
Decimal acquisition(const Page17& p) {
  return p.L(slot::kDwellingFinancedDeduction) + p.L(slot::kDwellingPurchaseDeduction) +
         p.L(slot::kDwellingBuildingDeduction) + p.L(slot::kDwellingAdaptationDeduction);
}
Decimal donations(const Page17& p) {
  return p.L(slot::kPriorityDonationsDeduction) + p.L(slot::kDonationsDeduction) + p.L(slot::kOtherDonationsDeduction) +
         p.L(slot::kPartyDeduction);
}

using F17 = CellsOf<Page17>;

constexpr std::array kT10018{
    // The habitual dwelling: bought, financed, works, accessibility works.
    F17::amount(10, [](Page17& p) { return base17(p, 2, slot::kDwellingFinancedDeduction, tax_year::kDwellingRate); }),
    F17::amount(23, state17<slot::kDwellingFinancedDeduction>),
    F17::amount(36, regional17<slot::kDwellingFinancedDeduction>),
    F17::amount(49, [](Page17& p) { return base17(p, 3, slot::kDwellingPurchaseDeduction, tax_year::kDwellingRate); }),
    F17::amount(62, state17<slot::kDwellingPurchaseDeduction>),
    F17::amount(75, regional17<slot::kDwellingPurchaseDeduction>),
    F17::amount(88, [](Page17& p) { return base17(p, 4, slot::kDwellingBuildingDeduction, tax_year::kDwellingRate); }),
    F17::amount(101, state17<slot::kDwellingBuildingDeduction>),
    F17::amount(114, regional17<slot::kDwellingBuildingDeduction>),
    F17::amount(127, [](Page17& p) { return base17(p, 1, slot::kDwellingAdaptationDeduction, tax_year::kOd1Rate); }),
    F17::amount(140, state17<slot::kDwellingAdaptationDeduction>),
    F17::amount(153, regional17<slot::kDwellingAdaptationDeduction>),
    F17::amount(166, [](Page17& p) { return state_half(acquisition(p)); }),
    F17::amount(179, [](Page17& p) { return regional_half(acquisition(p)); }),
    F17::amount(192, [](Page17& p) { return p.loan_paid; }),
    F17::text(205, 9, [](Page17& p) { return p.loan_nif; }),
    F17::date0(214, [](Page17& p) { return p.bought_on; }),
    F17::text(222, 20, [](Page17& p) { return p.bought_ref; }),
    F17::number(242, 5, [](Page17& p) { return p.bought_share; }),
    // New companies.
    F17::amount(247, od17<5>),
    F17::text(260, 9, [](Page17& p) { return p.company_nif[0]; }),
    F17::text(269, 9, [](Page17& p) { return p.company_nif[1]; }),
    F17::amount(278, [](Page17& p) { return base17(p, 5, slot::kNewCompanyDeduction, tax_year::kNewCompanyRate); }),
    F17::amount(291, slot17<slot::kNewCompanyDeduction>),
    // Rent of the habitual dwelling.
    F17::text(304, 9, [](Page17& p) { return p.landlord_nif[0]; }),
    F17::text(313, 20, [](Page17& p) { return p.landlord_name[0]; }),
    F17::text(333, 9, [](Page17& p) { return p.landlord_nif[1]; }),
    F17::text(342, 20, [](Page17& p) { return p.landlord_name[1]; }),
    F17::amount(362, [](Page17& p) { return p.landlords_paid; }),
    F17::amount(375, od17<6>),
    F17::amount(388, slot17<slot::kRentDeduction>),
    F17::amount(401, state17<slot::kRentDeduction>),
    F17::amount(414, regional17<slot::kRentDeduction>),
    // Donations.
    F17::amount(427, od17<12>),
    F17::amount(440, slot17<slot::kPriorityDonationsDeduction>),
    F17::amount(453, od17<13>),
    F17::amount(466, slot17<slot::kDonationsDeduction>),
    F17::amount(479, od17<10>),
    F17::amount(492, slot17<slot::kOtherDonationsDeduction>),
    F17::amount(505, od17<11>),
    F17::amount(518, slot17<slot::kPartyDeduction>),
    F17::amount(531, [](Page17& p) { return state_half(donations(p)); }),
    F17::amount(544, [](Page17& p) { return regional_half(donations(p)); }),
};
static_assert(tiles(kT10018, 10, 556));

// ---- Page 18 ---------------------------------------------------------------------

// The fields' sources: the "OD" and "M5" sums and the improvement works picked
// from the six "OD" columns (Ve/Be the older works, Vr/Br the recent ones, Vd/Bd
// the works of the other period: amount paid and base).
struct Page18 : SheetCtx {
  using SheetCtx::SheetCtx;
  Values od{}, m5{};
  Decimal Ve, Be, Vr, Br, Vd, Bd;
};

// The works of A_LIQUI[61] by the year in each column's date (a later column of
// a group replaces an earlier one) and those of A_LIQUI[65] (the last column).
void find_works(Page18& p) {
  const bool split = positive(p.L(slot::kWorks2011Deduction));
  const bool other = positive(p.L(slot::kWorks2010Deduction));
  for (int k = 1; k <= kOdColumns; ++k) {
    p.column = k;
    if (split && positive(p.V(8))) {
      if (text_date(p.T(13, 20)).year() > kRecentWorksAfter) {
        p.Vr = p.V(30);
        p.Br = p.V(8);
      } else {
        p.Ve = p.V(30);
        p.Be = p.V(8);
      }
    }
    if (other && positive(p.V(7))) {
      p.Vd = p.V(30);
      p.Bd = p.V(7);
    }
  }
  p.column = 0;
}

// The base a group of works keeps: its own, or what the deduction allows once
// the other group has taken its base, whichever is less. Each deduction is
// worked back at the rate the calculation takes its works at: OD[8] into [61],
// OD[7] into [65].
Decimal older_base(const Page18& p) {
  return std::min(p.Be,
                  display::F_BAS_DE(p.Be, p.L(slot::kWorks2011Deduction), tax_year::kOd8PhaseOut.rate) - p.Br);
}
Decimal recent_base(const Page18& p) {
  return std::min(p.Br,
                  display::F_BAS_DE(p.Br, p.L(slot::kWorks2011Deduction), tax_year::kOd8PhaseOut.rate) - p.Be);
}
Decimal other_base(const Page18& p) {
  return std::min(p.Bd, display::F_BAS_DE(p.Bd, p.L(slot::kWorks2010Deduction), tax_year::kOd7PhaseOut.rate));
}
// A base of works at the rate of its kind, rounded to cents.
Decimal older_at_rate(Page18& p) { return (older_base(p) * tax_year::kOd8PhaseOut.rate).round(2); }
Decimal recent_at_rate(Page18& p) { return (recent_base(p) * tax_year::kOd8PhaseOut.rate).round(2); }
Decimal other_at_rate(Page18& p) { return (other_base(p) * tax_year::kOd7PhaseOut.rate).round(2); }

template <int N>
Decimal slot18(Page18& p) {
  return p.L(N);
}
template <int N>
Decimal state18(Page18& p) {
  return state_half(p.L(N));
}
template <int N>
Decimal regional18(Page18& p) {
  return regional_half(p.L(N));
}
template <int N>
Decimal m5(Page18& p) {
  return p.m5[N];
}
// An invested amount less its part materialised.
template <int Invested, int Materialised>
Decimal m5_left(Page18& p) {
  return p.m5[Invested] - p.m5[Materialised];
}
Decimal zero(Page18& /*p*/) { return Decimal(0); }

using F18 = CellsOf<Page18>;

constexpr std::array kT10019{
    // Donations at 15 % and Ceuta and Melilla.
    F18::amount(
        10, [](Page18& p) { return display::F_BAS_DE(p.od[9], p.L(slot::kHeritageDeduction), tax_year::kOd9Rate); }),
    F18::amount(23, slot18<slot::kHeritageDeduction>),
    F18::amount(36, state18<slot::kHeritageDeduction>),
    F18::amount(49, regional18<slot::kHeritageDeduction>),
    F18::amount(62, slot18<slot::kCeutaMelillaDeduction>),
    F18::amount(75, state18<slot::kCeutaMelillaDeduction>),
    F18::amount(88, regional18<slot::kCeutaMelillaDeduction>),
    // Dwelling-improvement works: the older and the recent ones, then the other period.
    F18::amount(101, [](Page18& p) { return p.Ve; }),
    F18::amount(114, [](Page18& p) { return older_base(p); }),
    F18::amount(127, older_at_rate),
    F18::amount(140, [](Page18& p) { return p.Vr; }),
    F18::amount(153, [](Page18& p) { return recent_base(p); }),
    F18::amount(166, recent_at_rate),
    F18::amount(179, slot18<slot::kWorks2011Deduction>),
    F18::amount(192, [](Page18& p) { return p.Vd; }),
    F18::amount(205, [](Page18& p) { return other_base(p); }),
    F18::amount(218, other_at_rate),
    F18::amount(231, slot18<slot::kWorks2010Deduction>),
    // Canary Islands investments ("M5" summed).
    F18::amount(244, m5<19>),
    F18::amount(257, m5<24>),
    F18::amount(270, zero),
    F18::amount(283, m5<20>),
    F18::amount(296, m5<25>),
    F18::amount(309, zero),
    F18::amount(322, m5_left<20, 25>),
    F18::amount(335, m5<21>),
    F18::amount(348, m5<26>),
    F18::amount(361, zero),
    F18::amount(374, m5_left<21, 26>),
    F18::amount(387, m5<22>),
    F18::amount(400, m5<27>),
    F18::amount(413, zero),
    F18::amount(426, m5_left<22, 27>),
    F18::amount(439, m5<23>),
    F18::amount(452, m5<28>),
    F18::amount(465, zero),
    F18::amount(478, m5_left<23, 28>),
    F18::amount(491, slot18<slot::kAverageRateDeduction>),
    F18::amount(504, m5<29>),
    F18::amount(517, zero),
};
static_assert(tiles(kT10019, 10, 529));

// ---- Page 19 ---------------------------------------------------------------------

// The balances of one deduction carried from earlier years.
struct Page19 {
  Declaration& d;
  int deduction = 0;
  Decimal balance(int k) const { return d.s.A_DED_SDO[static_cast<std::size_t>(k)]; }
  Decimal applied(int k) const { return d.s.A_DED_APL[static_cast<std::size_t>(k)]; }
  Decimal total() const { return d.L(slot::kIncentivesApplied) + d.L(slot::kM5Applied) + d.L(slot::kM4Deduction); }
};
using F19 = CellsOf<Page19>;

// One deduction: its balance, what this return applies and what is left.
constexpr std::array kBalance{
    F19::amount(0, [](Page19& p) { return p.balance(p.deduction); }),
    F19::amount(13, [](Page19& p) { return p.applied(p.deduction); }),
    F19::amount(26, [](Page19& p) { return p.balance(p.deduction) - p.applied(p.deduction); }),
};
static_assert(tiles(kBalance, 0, 38));

// The companies' tax deductions, in the form's order (4 before 3).
constexpr std::array<int, 38> kCompanyDeductions = [] {
  std::array<int, 38> order{1, 2, 4, 3};
  for (std::size_t i = 4; i < order.size(); ++i) order[i] = static_cast<int>(i) + 1;
  return order;
}();
// The Canary Islands investment reserve, in the form's order (49 before 48).
constexpr std::array kCanaryReserve{46, 47, 49, 48, 50, 51, 52};

template <std::size_t N>
void write_balances(Page19& p, const std::array<int, N>& order, RecordOut& out) {
  for (int k : order) {
    p.deduction = k;
    write_cells(kBalance, p, out);
  }
  p.deduction = 0;
}

constexpr std::array kT10020{
    F19::block(10, 39 * 38, [](Page19& p, RecordOut& out) { write_balances(p, kCompanyDeductions, out); }),
    // Reinvested profits of the year.
    F19::amount(1492, [](Page19& p) { return p.balance(60); }),
    F19::number(1505, 4, [](Page19& p) { return p.balance(58); }),
    F19::amount(1509, [](Page19& p) { return p.balance(59); }),
    F19::amount(1522, [](Page19& p) { return p.d.L(slot::kM4Deduction); }),
    F19::block(1535, 39 * 7, [](Page19& p, RecordOut& out) { write_balances(p, kCanaryReserve, out); }),
    // The business incentives in all, and their state and regional parts.
    F19::amount(1808, [](Page19& p) { return p.total(); }),
    F19::amount(1821, [](Page19& p) { return state_half(p.total()); }),
    F19::amount(1834, [](Page19& p) { return regional_half(p.total()); }),
};
static_assert(tiles(kT10020, 10, 1846));

}  // namespace

void IMPRRO17(Declaration& d, RecordOut& out) {
  Page17 p{d};
  p.od = section_sum(d, "OD");
  load_od_columns(d);
  find_entries(p);
  write_cells(kT10018, p, out);
}

void IMPRRO18(Declaration& d, RecordOut& out) {
  Page18 p{d};
  p.od = section_sum(d, "OD");
  p.m5 = section_sum(d, "M5");
  load_od_columns(d);
  find_works(p);
  write_cells(kT10019, p, out);
  d.s.areas.select(kAreaLista);
}

void IMPRRO19(Declaration& d, RecordOut& out) {
  Page19 p{d};
  write_cells(kT10020, p, out);
  d.s.areas.select(kAreaLista);
}

}  // namespace app::efile
