// The income-tax display pages of the deductions, over the templates of
// data/rentexto-vis-6.txt: page 18 (the general deductions of section "OD" with
// their bases) and page 19 (Ceuta and Melilla, the dwelling-improvement works by
// year of the works, and the investments in the Canary Islands of section "M5"),
// page 20 (the balances of the business-incentive deductions, applied and left
// for later years) and page 21 (the regional deductions of section "DA" in the
// block of the family's autonomous community).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/data/screen_texts.hpp"
#include "app/data/tax_parameters.hpp"
#include "app/display/income_pages.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

using xb::Decimal;
using namespace xb::literals;

constexpr Decimal kHalfRate = "0.50"_dec;

// The state and the regional halves of a deduction: the state half rounded to
// cents, the regional half what is left.
Decimal half(const Decimal& x) { return (x * kHalfRate).round(2); }

// The values of a line that splits `x`: the half at 49, the rest at 66.
std::vector<PageValue> split(std::function<Decimal(PageContext&)> x, int from = 0, int len = 0) {
  return {
      {49, amount([x](PageContext& c) { return half(x(c)); }), from, len},
      {66, amount([x](PageContext& c) {
         const Decimal v = x(c);
         return v - half(v);
       }),
       0, 0},
  };
}

std::vector<PageValue> joined(std::vector<PageValue> a, std::vector<PageValue> b) {
  for (PageValue& v : b) a.push_back(std::move(v));
  return a;
}

// ---- Section "OD": the sums of every item and its first six columns -----------------

struct OdColumn {
  std::vector<Decimal> v;  // values 1 to 31
  std::string text;        // the item's text (70 characters)
  Decimal at(int n) const { return v.empty() ? Decimal(0) : v[static_cast<std::size_t>(n)]; }
  std::string piece(int from, int len) const { return xb::substr(text, from, len); }
  // The identification number of the text (characters 21 to 30), zero-padded to 9.
  std::string nif() const {
    const std::string n = xb::alltrim(piece(21, 10));
    return n.empty() ? std::string() : xb::padl(n, 9, '0');
  }
};

struct OdItems {
  OdColumn sum;                 // every item summed
  std::array<OdColumn, 7> col;  // 1 to 6: the columns of a six-column load
  const OdColumn* first(const std::function<bool(const OdColumn&)>& keep) const {
    for (int k = 1; k <= 6; ++k)
      if (keep(col[static_cast<std::size_t>(k)])) return &col[static_cast<std::size_t>(k)];
    return nullptr;
  }
  // The `nth` (1, 2) column the condition keeps, nullptr past the last.
  const OdColumn* nth(int nth, const std::function<bool(const OdColumn&)>& keep) const {
    int seen = 0;
    for (int k = 1; k <= 6; ++k) {
      const OdColumn& o = col[static_cast<std::size_t>(k)];
      if (keep(o) && ++seen == nth) return &o;
    }
    return nullptr;
  }
};

using Od = std::shared_ptr<OdItems>;

void load_od(PageContext& c, OdItems& od) {
  F_VISULIN(c.s, c.cols, c.MMENUVIS, "OD", 1);
  od.sum = OdColumn{c.cols.A_ELEM3, c.cols.A_TEXTO[1]};
  F_VISULIN(c.s, c.cols, c.MMENUVIS, "OD", 6);
  for (int k = 1; k <= 6; ++k)
    od.col[static_cast<std::size_t>(k)] = OdColumn{c.cols.A_ELEM(k), c.cols.A_TEXTO[static_cast<std::size_t>(k)]};
}

bool positive(const Decimal& v) { return v > Decimal(0); }

// Is section flag n set?
bool flagged(const PageContext& c, int n) { return !c.s.A_APARTADO[static_cast<std::size_t>(n)].is_zero(); }

// A value of a column the page picks (blank when it picks none).
ValueFn column_text(Od od, std::function<const OdColumn*(const OdItems&)> pick,
                    std::function<std::string(const OdColumn&)> f) {
  return text([od, pick, f](PageContext&) {
    const OdColumn* o = pick(*od);
    return o == nullptr ? std::string() : f(*o);
  });
}
ValueFn column_amount(Od od, std::function<const OdColumn*(const OdItems&)> pick, int n) {
  return amount([od, pick, n](PageContext&) {
    const OdColumn* o = pick(*od);
    return o == nullptr ? Decimal(0) : o->at(n);
  });
}

// A deduction line: 32: the base of OD sum #n at `rate` for deduction [l]; the split of [l].
PageRow base_and_split(const Od& od, int n, int l, const Decimal& rate) {
  return line(
      joined({{32, amount([od, n, l, rate](PageContext& c) { return F_BAS_DE(od->sum.at(n), c.L(l), rate); }), 1, 30}},
             split([l](PageContext& c) { return c.L(l); })));
}

// A donation line: 35: OD sum #n; 47: its base at `rate` (none when rate is 0); 67: [l].
PageRow donation(const Od& od, int n, int l, const Decimal& rate) {
  std::vector<PageValue> v{{35, amount([od, n](PageContext&) { return od->sum.at(n); }), 1, 34}};
  if (!rate.is_zero())
    v.push_back({47, amount([od, n, l, rate](PageContext& c) { return F_BAS_DE(od->sum.at(n), c.L(l), rate); }), 0, 0});
  v.push_back({67, amount([l](PageContext& c) { return c.L(l); }), 0, 0});
  return line(std::move(v));
}

// ---- Page 18: general deductions --------------------------------------------------

PageDef make_page18() {
  const Od od = std::make_shared<OdItems>();
  const auto bought = [](const OdItems& o) { return o.first([](const OdColumn& k) { return positive(k.at(2)); }); };
  const auto loan = [](const OdItems& o) {
    return o.first([](const OdColumn& k) {
      return positive(k.at(2) + k.at(3) + k.at(4)) && !xb::alltrim(k.piece(21, 10)).empty();
    });
  };
  const auto landlord = [](int nth) {
    return [nth](const OdItems& o) { return o.nth(nth, [](const OdColumn& k) { return positive(k.at(6)); }); };
  };
  const auto company = [](int nth) {
    return [nth](const OdItems& o) { return o.nth(nth, [](const OdColumn& k) { return positive(k.at(5)); }); };
  };

  std::vector<PageRow> rows;
  rows.push_back(action([od](PageContext& c) { load_od(c, *od); }));
  rows.push_back(empty());
  rows.push_back(empty());
  rows.push_back(base_and_split(od, 2, slot::kDwellingFinancedDeduction, tax_year::kDwellingRate));
  rows.push_back(line({{23, column_text(od, bought, [](const OdColumn& k) { return k.piece(13, 8); }), 1, 20}}));
  rows.push_back(line({
      {10, column_text(od, bought, [](const OdColumn& k) { return fixed(k.at(29), 6, 2); }), 1, 6},
      {24, column_text(od, bought, [](const OdColumn& k) { return k.piece(31, 20); }), 16, 8},
  }));
  rows.push_back(base_and_split(od, 3, slot::kDwellingPurchaseDeduction, tax_year::kDwellingRate));
  rows.push_back(base_and_split(od, 4, slot::kDwellingBuildingDeduction, tax_year::kDwellingRate));
  rows.push_back(line({{32, column_amount(od, loan, 30), 1, 30}}));
  rows.push_back(line({{32, column_text(od, loan, [](const OdColumn& k) { return k.nif(); }), 1, 30}}));
  rows.push_back(empty());
  rows.push_back(base_and_split(od, 1, slot::kDwellingAdaptationDeduction, tax_year::kOd1Rate));
  rows.push_back(empty());
  rows.push_back(empty());
  const auto dwelling = [](PageContext& c) {
    return c.L(slot::kDwellingFinancedDeduction) + c.L(slot::kDwellingPurchaseDeduction) +
           c.L(slot::kDwellingBuildingDeduction) + c.L(slot::kDwellingAdaptationDeduction);
  };
  rows.push_back(line(split(dwelling, 1, 47)));
  rows.push_back(pause());
  rows.push_back(empty());
  rows.push_back(empty());
  for (int nth = 1; nth <= 2; ++nth) {
    rows.push_back(line({
        {15,
         column_text(od, landlord(nth),
                     [](const OdColumn& k) { return k.nif().empty() ? xb::alltrim(k.piece(1, 12)) : std::string(); }),
         1, 12},
        {20, column_text(od, landlord(nth), [](const OdColumn& k) { return k.nif(); }), 0, 0},
        {37, column_amount(od, landlord(nth), 30), 0, 0},
    }));
  }
  rows.push_back(line(joined(
      {
          {15,
           amount([od](PageContext& c) {
             return F_BAS_DE(od->sum.at(6), c.L(slot::kRentDeduction), tax_year::kRentPhaseOut.rate);
           }),
           1, 13},
          {32, amount([](PageContext& c) { return c.L(slot::kRentDeduction); }), 0, 0},
      },
      split([](PageContext& c) { return c.L(slot::kRentDeduction); }))));
  rows.push_back(empty());
  rows.push_back(empty());
  for (int nth = 1; nth <= 2; ++nth) {
    rows.push_back(line({
        {21, column_amount(od, company(nth), 5), 1, 9},
        {40, column_text(od, company(nth), [](const OdColumn& k) { return k.nif(); }), 36, 3},
    }));
  }
  rows.push_back(line({
      {21, amount([od](PageContext&) { return od->sum.at(5); }), 1, 15},
      {49,
       amount([od](PageContext& c) {
         return F_BAS_DE(od->sum.at(5), c.L(slot::kNewCompanyDeduction), tax_year::kNewCompanyRate);
       }),
       43, 4},
      {66, amount([](PageContext& c) { return c.L(slot::kNewCompanyDeduction); }), 61, 4},
  }));
  rows.push_back(empty());
  rows.push_back(pause());
  rows.push_back(empty());
  rows.push_back(empty());
  rows.push_back(donation(od, 9, slot::kHeritageDeduction, tax_year::kOd9Rate));
  rows.push_back(empty());
  rows.push_back(donation(od, 12, slot::kPriorityDonationsDeduction, Decimal(0)));
  rows.push_back(empty());
  rows.push_back(donation(od, 13, slot::kDonationsDeduction, Decimal(0)));
  rows.push_back(donation(od, 10, slot::kOtherDonationsDeduction, tax_year::kOd10Rate));
  rows.push_back(donation(od, 11, slot::kPartyDeduction, tax_year::kPartyRate));
  rows.push_back(empty());
  rows.push_back(line(split([](PageContext& c) { return c.L(slot::kHeritageDeduction); }, 1, 34)));
  const auto donations = [](PageContext& c) {
    return c.L(slot::kPriorityDonationsDeduction) + c.L(slot::kDonationsDeduction) +
           c.L(slot::kOtherDonationsDeduction) + c.L(slot::kPartyDeduction);
  };
  rows.push_back(line(split(donations, 1, 34)));
  rows.push_back(empty());
  rows.push_back(pause());
  return PageDef{"18", "16", 38, std::move(rows)};
}

// ---- Page 19: Ceuta and Melilla, improvement works, the Canary Islands -------------

// The works of one period of the improvement deduction, value `n` of the OD
// columns, split by the year of the works against `year`: the old works (up to
// that year) and the recent ones, each with its amount paid (#30) and its base
// (value n); a later column of a kind replaces an earlier one.
struct Works {
  Decimal b1, v1, b2, v2;
};

Works works_of(const OdItems& od, int n, int year) {
  Works w;
  for (int k = 1; k <= 6; ++k) {
    const OdColumn& o = od.col[static_cast<std::size_t>(k)];
    if (!positive(o.at(n))) continue;
    const int made = xb::ctod(o.piece(13, 8)).year();
    if (made > year) {
      w.b2 = o.at(30);
      w.v2 = o.at(n);
    } else {
      w.b1 = o.at(30);
      w.v1 = o.at(n);
    }
  }
  return w;
}

// The base shown for one kind of works and its deduction at `rate`, the rate the
// calculation takes those works at: the base the deduction allows once the other
// kind has taken its part, or the kind's own base when that is less.
std::pair<Decimal, Decimal> works_base(const Decimal& own, const Decimal& other, const Decimal& deduction,
                                       const Decimal& rate) {
  const Decimal allowed = F_BAS_DE(own, deduction, rate) - other;
  const Decimal base = own > allowed ? allowed : own;
  return {base, (base * rate).round(2)};
}

// The three lines of one period: old works, recent works, the deduction [l]
// taken at `rate`.
void works_lines(std::vector<PageRow>& rows, const Od& od, int n, int l, int year, const Decimal& rate) {
  rows.push_back(line({
      {32, amount([od, n, year](PageContext&) { return works_of(*od, n, year).b1; }), 1, 30},
      {49, amount([od, n, l, year, rate](PageContext& c) {
         const Works w = works_of(*od, n, year);
         return works_base(w.v1, w.v2, c.L(l), rate).first;
       }),
       0, 0},
      {66, amount([od, n, l, year, rate](PageContext& c) {
         const Works w = works_of(*od, n, year);
         return works_base(w.v1, w.v2, c.L(l), rate).second;
       }),
       0, 0},
  }));
  rows.push_back(line({
      {32, amount([od, n, year](PageContext&) { return works_of(*od, n, year).b2; }), 1, 30},
      {49, amount([od, n, l, year, rate](PageContext& c) {
         const Works w = works_of(*od, n, year);
         return works_base(w.v2, w.v1, c.L(l), rate).first;
       }),
       0, 0},
      {66, amount([od, n, l, year, rate](PageContext& c) {
         const Works w = works_of(*od, n, year);
         return works_base(w.v2, w.v1, c.L(l), rate).second;
       }),
       0, 0},
  }));
  rows.push_back(line({{66, amount([l](PageContext& c) { return c.L(l); }), 1, 30}}));
}

PageDef make_page19() {
  const Od od = std::make_shared<OdItems>();
  std::vector<PageRow> rows;
  rows.push_back(empty());

  rows.push_back(
      block([](PageContext& c) { return !c.L(slot::kCeutaMelillaDeduction).is_zero(); }, 5,
            {
                empty(),
                line({{66, amount([](PageContext& c) { return c.L(slot::kCeutaMelillaDeduction); }), 1, 30}}),
                empty(),
                line(split([](PageContext& c) { return c.L(slot::kCeutaMelillaDeduction); }, 1, 30)),
                empty(),
                pause(),
            }));

  std::vector<PageRow> works;
  works.push_back(action([od](PageContext& c) { load_od(c, *od); }));
  works.push_back(empty());
  works.push_back(empty());
  works_lines(works, od, 8, slot::kWorks2011Deduction, 2011, tax_year::kOd8PhaseOut.rate);
  works.push_back(empty());
  works.push_back(empty());
  works.push_back(empty());
  works_lines(works, od, 7, slot::kWorks2010Deduction, 2010, tax_year::kOd7PhaseOut.rate);
  works.push_back(empty());
  works.push_back(pause());
  rows.push_back(
      block(
          [](PageContext& c) {
            return flagged(c, section_flag::kOtherDeductions) &&
                   !(c.L(slot::kWorks2011Deduction).is_zero() && c.L(slot::kWorks2010Deduction).is_zero());
          },
          12, std::move(works)));

  // Section "M5", every item summed into A_ELEM3.
  const auto v = [](int n) {
    return amount([n](PageContext& c) { return c.cols.A_ELEM3[static_cast<std::size_t>(n)]; });
  };
  const auto diff = [](int a, int b) {
    return amount([a, b](PageContext& c) {
      return c.cols.A_ELEM3[static_cast<std::size_t>(a)] - c.cols.A_ELEM3[static_cast<std::size_t>(b)];
    });
  };
  const auto flag = [](int at) { return text([at](PageContext& c) { return xb::substr(c.cols.A_TEXTO[1], at, 1); }); };
  std::vector<PageRow> canary;
  canary.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "M5", 1); }));
  canary.push_back(empty());
  canary.push_back(empty());
  canary.push_back(line({{37, v(19), 1, 34}, {49, v(24), 0, 0}, {63, flag(55), 0, 0}}));
  canary.push_back(line({{37, v(20), 1, 34}, {49, v(25), 0, 0}, {63, flag(56), 0, 0}, {66, diff(20, 25), 0, 0}}));
  for (int n = 21; n <= 23; ++n)
    canary.push_back(line({{37, v(n), 1, 34}, {49, v(n + 5), 0, 0}, {66, diff(n, n + 5), 0, 0}}));
  canary.push_back(line({{49, v(29), 1, 34}}));
  canary.push_back(line({{66, amount([](PageContext& c) { return c.L(slot::kAverageRateDeduction); }), 1, 34}}));
  canary.push_back(pause());
  rows.push_back(
      block(
          [](PageContext& c) {
            return flagged(c, section_flag::kIncentivesM5) && !c.L(slot::kAverageRateDeduction).is_zero();
          },
          9, std::move(canary)));
  return PageDef{"19", "17", 27, std::move(rows)};
}

// ---- Page 20: balances of the business-incentive deductions ------------------------

Decimal balance(PageContext& c, int k) { return c.s.A_DED_SDO[static_cast<std::size_t>(k)]; }
Decimal applied(PageContext& c, int k) { return c.s.A_DED_APL[static_cast<std::size_t>(k)]; }

// A balance line: the balance at the start of the year, what this return applies
// and what is left for later years.
PageRow balance_line(int k) {
  return line({
      {42, amount([k](PageContext& c) { return balance(c, k); }), 1, 40},
      {54, amount([k](PageContext& c) { return applied(c, k); }), 0, 0},
      {66, amount([k](PageContext& c) { return balance(c, k) - applied(c, k); }), 0, 0},
  });
}

// The line of the three sums of the balances `first` to `last`.
PageRow balance_sums(int first, int last) {
  const auto sum_of = [first, last](Decimal (*f)(PageContext&, int)) {
    return [first, last, f](PageContext& c) {
      Decimal t;
      for (int k = first; k <= last; ++k) t += f(c, k);
      return t;
    };
  };
  const auto balances = sum_of(balance);
  const auto applications = sum_of(applied);
  return line({
      {42, amount(balances), 1, 40},
      {54, amount(applications), 0, 0},
      {66, amount([balances, applications](PageContext& c) { return balances(c) - applications(c); }), 0, 0},
  });
}

PageDef make_page20() {
  std::vector<PageRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(empty());
  // The deductions of the companies' tax pending from earlier years.
  for (int k : {1, 2, 0, 4, 3, 5, 6, 7}) rows.push_back(k == 0 ? empty() : balance_line(k));
  rows.push_back(pause());
  rows.push_back(empty());
  for (int k = 8; k <= 22; ++k) rows.push_back(balance_line(k));
  rows.push_back(pause());
  for (int k = 23; k <= 38; ++k) rows.push_back(balance_line(k));
  rows.push_back(balance_sums(1, 38));
  rows.push_back(pause());
  rows.push_back(empty());
  // The deduction for reinvested profits of the year.
  rows.push_back(empty());
  rows.push_back(line({{66, amount([](PageContext& c) { return balance(c, 60); }), 1, 60}}));
  rows.push_back(line({
      {20, text([](PageContext& c) { return balance(c, 58).is_zero() ? std::string() : fixed(balance(c, 58), 4, 0); }),
       1, 18},
      {43, amount([](PageContext& c) { return balance(c, 59); }), 25, 17},
      {66, amount([](PageContext& c) { return c.L(slot::kM4Deduction); }), 55, 10},
  }));
  for (int i = 0; i < 3; ++i) rows.push_back(empty());
  // The Canary Islands investment reserve.
  for (int k : {46, 47, 0, 49, 48, 50, 51, 52}) rows.push_back(k == 0 ? empty() : balance_line(k));
  rows.push_back(balance_sums(46, 52));
  rows.push_back(pause());
  rows.push_back(empty());
  // The total of the business incentives, split between the state and the region.
  const auto total = [](PageContext& c) {
    return c.L(slot::kIncentivesApplied) + c.L(slot::kM5Applied) + c.L(slot::kM4Deduction);
  };
  rows.push_back(empty());
  rows.push_back(line({{66, amount(total), 1, 60}}));
  rows.push_back(empty());
  rows.push_back(line({
      {50, amount([total](PageContext& c) { return half(total(c)); }), 1, 45},
      {66, amount([total](PageContext& c) {
         const Decimal v = total(c);
         return v - half(v);
       }),
       0, 0},
  }));
  rows.push_back(empty());
  rows.push_back(pause());
  const auto incentives = [](PageContext& c) {
    return !(c.s.A_APARTADO[section_flag::kIncentivesM4] + c.s.A_APARTADO[section_flag::kIncentivesM5]).is_zero();
  };
  return PageDef{"20", "18", 68, {quiet_block(incentives, 68, std::move(rows))}};
}

// ---- Page 21: the regional deductions -----------------------------------------------

// The communities whose last value stands apart at column 50 (an amount that is
// not part of the regional deduction), by the value's number.
int apart_value(int community) {
  if (community == 5) return 17;
  if (community == 6) return 10;
  return 0;
}

// One community's block: its heading, one line per value of the "DA" items
// summed (a pause before the 17th), then the total of the regional deductions on
// a row of its own.
std::vector<PageRow> community_rows(int community, int lines) {
  std::vector<PageRow> rows;
  rows.push_back(empty());
  for (int n = 1; n <= lines - 1; ++n) {
    if (n == 17) rows.push_back(pause());
    const ValueFn v = amount([n](PageContext& c) { return c.cols.A_ELEM3[static_cast<std::size_t>(n)]; });
    if (n == apart_value(community)) {
      rows.push_back(line({{50, v, 1, 48}}));
    } else {
      rows.push_back(line({{67, v, 1, 65}}));
    }
  }
  rows.push_back(free_line({
      {56, text([](PageContext&) { return std::string("SUMA [511]"); }), 0, 0},
      {67, amount([](PageContext& c) { return c.L(slot::kRegionalDeductions); }), 0, 0},
  }));
  return rows;
}

PageDef make_page21() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "DA", 1); }));
  rows.push_back(empty());
  // The blocks before the family's are stepped over by the cursor alone, so no
  // route writes anything for them.
  int lines = 1;
  for (const CommunityBlock& b : regional_form_blocks()) {
    const int community = b.community;
    rows.push_back(quiet_block([community](PageContext& c) { return c.s.MCOMUNIDAD.to_int() == community; }, b.lines,
                               community_rows(community, b.lines)));
    lines += b.lines;
  }
  std::vector<PageRow> page;
  page.push_back(quiet_block(
      [](PageContext& c) {
        return flagged(c, section_flag::kRegionalDeductions) || !c.L(slot::kRegionalDeductionsUnfilled).is_zero() ||
               !c.L(slot::kRegionalDeductions).is_zero();
      },
      lines, std::move(rows)));
  page.push_back(pause());
  return PageDef{"21", "19", lines, std::move(page)};
}

}  // namespace

std::vector<PageDef> deduction_pages() { return {make_page18(), make_page19(), make_page20(), make_page21()}; }

}  // namespace app::display
