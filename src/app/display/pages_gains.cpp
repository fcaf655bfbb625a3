// The income-tax display pages 9 to 11, over the templates of data/rentexto-
// vis-3.txt: page 9 (the imputations of sections E3, E4 and E5, the gains of
// section F2 and the transfers of shares of investment funds), page 10 (the
// transfers of listed shares, of the other assets and the gains of F4 imputed
// to the savings base), page 11 (the gains of F4 imputed to the general base,
// the exempt gains of F5, the operations of the DC items and the balances of
// gains and losses of both bases).
//
// Item blocks show their items in two or three columns (28, 40, 52), a sheet at
// a time (MPAGACTU); a total over all the items of a list stands at 67 on the
// first sheet only. Each block consumes the same template lines whether it is
// written or passed over, so every later caption stays on its value's row.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data/result_slots.hpp"
#include "app/display/income_pages.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app::display {

namespace {

using xb::Decimal;

// The value columns of an item block and the column of the totals.
constexpr int kColumn[] = {0, 28, 40, 52};
constexpr int kTotal = 67;
// The caption of a line of an item block: the text left of its first column.
constexpr int kCaption = 27;

using ColumnValue = std::function<LineValue(PageContext&, int)>;
using AmountFn = std::function<Decimal(PageContext&)>;

bool flag(const PageContext& c, int n) { return !c.s.A_APARTADO[static_cast<std::size_t>(n)].is_zero(); }
Decimal liqui(const PageContext& c, int n) { return c.L(n); }
Decimal value(const PageContext& c, int k, int n) { return c.cols.A_ELEM(k)[static_cast<std::size_t>(n)]; }
std::string piece(const PageContext& c, int k, int from, int len) {
  return xb::substr(c.cols.A_TEXTO[static_cast<std::size_t>(k)], from, len);
}
bool blank(const std::string& text) { return xb::alltrim(text).empty(); }
bool first_sheet(const PageContext& c) { return c.s.MPAGACTU == 1; }

// The sheets a list of `n` columns needs (0 for none).
int sheets(PageContext& c, std::string_view section, int n, std::string_view filter) {
  return F_CONTAELE(c.s, c.MMENUVIS, section, n, filter);
}
// Is the sheet being written one of the list's?
bool within(PageContext& c, std::string_view section, int n, std::string_view filter) {
  return c.s.MPAGACTU <= sheets(c, section, n, filter);
}
// MPAGCOMP raised to the sheets of a list.
void raise_sheets(PageContext& c, std::string_view section, int n, std::string_view filter) {
  c.s.MPAGCOMP = std::max(c.s.MPAGCOMP, sheets(c, section, n, filter));
}

ColumnValue nth(int n) {
  return [n](PageContext& c, int k) -> LineValue { return value(c, k, n); };
}

// Value n over all the items of the list: the sheet's `cols` columns and the
// summary of the rest (A_ELEM6); on the first sheet only.
AmountFn all_items(int cols, int n) {
  return [cols, n](PageContext& c) {
    if (!first_sheet(c)) return Decimal(0);
    Decimal sum = c.cols.A_ELEM6[static_cast<std::size_t>(n)];
    for (int k = 1; k <= cols; ++k) sum = sum + value(c, k, n);
    return sum;
  };
}

// A line with one value per column (1 to `cols`), its caption the text left of
// the first column (none when `caption` is false), and optionally a total at 67
// with the caption slice from `total_from` to column 66.
PageRow per_column(int cols, ColumnValue f, bool caption = true, AmountFn total = {}, int total_from = 0) {
  std::vector<PageValue> values;
  for (int k = 1; k <= cols; ++k) {
    const bool captioned = caption && k == 1;
    values.push_back(
        {kColumn[k], [f, k](PageContext& c) { return f(c, k); }, captioned ? 1 : 0, captioned ? kCaption : 0});
  }
  if (total) values.push_back({kTotal, amount(std::move(total)), total_from, total_from > 0 ? kTotal - total_from : 0});
  return line(std::move(values));
}

// One amount at `col`, captioned by the text left of it.
PageRow single(int col, AmountFn f) { return line({{col, amount(std::move(f)), 1, col - 1}}); }

// The head of an item block: two lines of title, the load of the sheet's items,
// the owners, and the item's text in two pieces (T(1..first), then `second`
// characters).
std::vector<PageRow> head(std::string section, int cols, std::string filter, int first = 11, int second = 11) {
  return {
      empty(),
      empty(),
      action([section, cols, filter](PageContext& c) {
        F_IMPRLIN(c.s, c.cols, c.MMENUVIS, section, cols, filter, c.s.MPAGACTU);
      }),
      per_column(cols, [](PageContext& c, int k) -> LineValue { return c.cols.A_DECLA[static_cast<std::size_t>(k)]; }),
      per_column(cols, [first](PageContext& c, int k) -> LineValue { return piece(c, k, 1, first); }),
      per_column(
          cols, [first, second](PageContext& c, int k) -> LineValue { return piece(c, k, first + 1, second); }, false),
  };
}

std::vector<PageRow> joined(std::vector<std::vector<PageRow>> parts) {
  std::vector<PageRow> rows;
  for (auto& part : parts)
    for (PageRow& r : part) rows.push_back(std::move(r));
  return rows;
}

// The value lines of a three-column gain block (13 lines).
std::vector<PageRow> gain_block() {
  return {
      per_column(3, nth(1)),
      per_column(3, nth(25)),
      per_column(3, nth(2)),
      per_column(3, nth(3)),
      empty(),
      per_column(3, nth(6)),
      per_column(3, nth(8)),
      per_column(3, nth(11)),
      per_column(3, nth(12)),
      per_column(3, nth(15), true, all_items(3, 15)),
      per_column(3, nth(4)),
      per_column(3, nth(5), true, all_items(3, 5)),
      empty(),
      pause(),
  };
}

// ---- Page 9: imputations, gains not from transfers, investment funds --------------------

// A block of a list of two columns with three values, the third with its total
// from A_LIQUI (E3 and E5); E5 has one more empty line before its values.
std::vector<PageRow> imputation_rows(const std::string& section, bool spaced, int total) {
  std::vector<PageRow> rows = head(section, 2, section);
  if (spaced) rows.push_back(empty());
  rows.push_back(per_column(2, nth(1)));
  rows.push_back(per_column(2, nth(2)));
  rows.push_back(per_column(
      2, nth(3), true, [total](PageContext& c) { return liqui(c, total); }, 52));
  rows.push_back(empty());
  rows.push_back(pause());
  return rows;
}

std::vector<PageRow> image_rights_rows() {
  const auto text_at_30 = [](std::function<std::string(PageContext&)> f) {
    return line({{30, text(std::move(f)), 1, 29}});
  };
  return {
      empty(),
      action([](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "E4", 2, "E4", 1); }),
      text_at_30([](PageContext& c) { return c.cols.A_DECLA[1]; }),
      text_at_30([](PageContext& c) { return piece(c, 1, 1, 30); }),
      text_at_30([](PageContext& c) { return piece(c, 1, 31, 30); }),
      empty(),
      single(kTotal, [](PageContext& c) { return liqui(c, slot::kImageRights); }),
      single(kTotal, [](PageContext& c) { return liqui(c, slot::kImageRightsDoubleTaxation); }),
      single(kTotal, [](PageContext& c) { return liqui(c, slot::kImageRightsWithholding); }),
      empty(),
      pause(),
  };
}

// Section F2: every value summed over all its items.
std::vector<PageRow> prize_rows() {
  const auto sum = [](int n) {
    return [n](PageContext& c) { return value(c, 1, n) + value(c, 2, n) + value(c, 3, n); };
  };
  // A line of the premiums: the values at 28 (valuation), 40 (withholding), 52
  // (passed on) and 67 (amount); 0 where the line has no such box.
  const auto prizes = [&sum](int at28, int at40, int at52, int at67) {
    std::vector<PageValue> values;
    bool first = true;
    const std::pair<int, int> boxes[] = {{28, at28}, {40, at40}, {52, at52}, {kTotal, at67}};
    for (const auto& [col, n] : boxes) {
      if (n == 0) continue;
      values.push_back({col, amount(sum(n)), first ? 1 : 0, first ? col - 1 : 0});
      first = false;
    }
    return line(std::move(values));
  };
  return {
      action([](PageContext& c) { F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "F2", 3, "F2", 1); }),
      empty(),
      empty(),
      prizes(0, 11, 0, 12),
      prizes(13, 14, 10, 15),
      single(kTotal, sum(16)),
      single(kTotal, sum(24)),
      empty(),
      empty(),
      prizes(0, 18, 0, 19),
      prizes(20, 21, 22, 23),
      empty(),
      empty(),
      single(kTotal, sum(6)),
      single(kTotal, sum(7)),
      single(kTotal, sum(8)),
      single(kTotal, sum(9)),
      single(kTotal, sum(17)),
      empty(),
      pause(),
  };
}

PageDef make_page9() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) {
    c.s.MPAGCOMP = std::max({sheets(c, "E3", 2, "E3"), sheets(c, "E5", 2, "E5"), sheets(c, "F3", 3, "5")});
  }));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kImputationE3) && within(c, "E3", 2, "E3"); }, 9,
            imputation_rows("E3", false, slot::kEconomicInterestGroups)));
  rows.push_back(block([](PageContext& c) { return flag(c, section_flag::kImputationE4) && first_sheet(c); }, 9,
                       image_rights_rows()));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kImputationE5) && within(c, "E5", 2, "E5"); }, 10,
            imputation_rows("E5", true, slot::kTaxHavenFunds)));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kGainsF2) && first_sheet(c); }, 18, prize_rows()));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kGainsF3Key8) && c.s.MPAGACTU <= c.s.MPAGCOMP; }, 18,
            joined({head("F3", 3, "5", 9, 11), gain_block()})));
  return PageDef{"9 ", "8O", 64, std::move(rows)};
}

// ---- Page 10: transfers of shares and other assets, F4 of the savings base --------------

// The transfers of other assets in two columns (29 lines).
std::vector<PageRow> other_transfers_rows() {
  const auto date_of = [](int n) {
    return [n](PageContext& c, int k) -> LineValue {
      if (blank(piece(c, k, 1, 11))) return std::string();
      return xb::dtoc(c.s.MRENPERINI + 1 + static_cast<long>(value(c, k, n).to_int()));
    };
  };
  const auto total_of = [](int n) { return all_items(2, n); };
  std::vector<PageRow> rows = head("F3", 2, "4");
  rows.push_back(per_column(2, [](PageContext& c, int k) -> LineValue {
    const std::string situation = piece(c, k, 31, 1);
    if (situation != "1" && situation != "3") return std::string();
    return fixed(value(c, k, 27), 1, 0);
  }));
  rows.push_back(per_column(2, [](PageContext& c, int k) -> LineValue {
    return piece(c, k, 32, 1) == "+" ? std::string("APLAZADO") : std::string();
  }));
  rows.push_back(per_column(2, date_of(18)));
  rows.push_back(per_column(2, date_of(17)));
  for (int n : {1, 25, 26, 2, 3, 4}) rows.push_back(per_column(2, nth(n)));
  rows.push_back(per_column(2, nth(5), true, total_of(5), 52));
  rows.push_back(pause());
  for (int n : {6, 7, 8, 9, 10, 11, 20, 12, 24, 13, 14}) rows.push_back(per_column(2, nth(n)));
  rows.push_back(per_column(2, nth(15), true, total_of(15), 52));
  rows.push_back(empty());
  rows.push_back(pause());
  return rows;
}

std::vector<PageRow> savings_imputation_rows() {
  // A list of F4 with its selector (3 columns): its lines are written on the
  // sheets of that list.
  const auto list_present = [](std::string filter) {
    return [filter](PageContext& c) {
      raise_sheets(c, "F4", 3, filter);
      return within(c, "F4", 3, filter);
    };
  };
  std::vector<PageRow> gains = head("F4", 3, "3");
  gains.erase(gains.begin());  // one empty line before this list, not two
  gains.push_back(per_column(3, nth(2), true, all_items(3, 2)));
  std::vector<PageRow> losses = head("F4", 3, "4");
  losses.push_back(per_column(3, nth(3), true, all_items(3, 3)));
  losses.push_back(empty());
  losses.push_back(pause());
  return {
      empty(),
      block(list_present("3"), 5, std::move(gains)),
      block(list_present("4"), 7, std::move(losses)),
      // A sheet without the losses still stops after the gains.
      block([](PageContext& c) { return !within(c, "F4", 3, "4") && within(c, "F4", 3, "3"); }, 0, {pause()}),
  };
}

PageDef make_page10() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) {
    c.s.MPAGCOMP =
        std::max({sheets(c, "F3", 3, "3"), sheets(c, "F3", 3, "4"), sheets(c, "F4", 3, "3"), sheets(c, "F4", 3, "4")});
  }));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kGainsF3Key0) && c.s.MPAGACTU <= c.s.MPAGCOMP; }, 18,
            joined({head("F3", 3, "3"), gain_block()})));
  rows.push_back(block(
      [](PageContext& c) {
        raise_sheets(c, "F3", 2, "4");
        return flag(c, section_flag::kGainsF3Other) && within(c, "F3", 2, "4");
      },
      29, other_transfers_rows()));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kGainsF4V2V3); }, 13, savings_imputation_rows()));
  return PageDef{"10", "9O", 60, std::move(rows)};
}

// ---- Page 11: F4 of the general base, F5, DC and the balances ---------------------------

// The sheets of page 11 itself: the F4 gains of the general base and the DC items.
int page11_sheets(PageContext& c) { return std::max(sheets(c, "F4", 3, "5"), sheets(c, "DC", 2, "1")); }

std::vector<PageRow> exempt_rows() {
  const auto sum = [](int n) { return [n](PageContext& c) { return c.cols.A_ELEM3[static_cast<std::size_t>(n)]; }; };
  std::vector<PageRow> rows{action([](PageContext& c) { F_VISULIN(c.s, c.cols, c.MMENUVIS, "F5", 1, "F5"); }), empty()};
  for (int n = 1; n <= 5; ++n) rows.push_back(single(68, sum(n)));
  rows.push_back(empty());
  rows.push_back(empty());
  for (int n = 7; n <= 12; ++n) rows.push_back(single(68, sum(n)));
  rows.push_back(empty());
  rows.push_back(pause());
  return rows;
}

std::vector<PageRow> merger_rows() {
  const auto operations = [](int k) {
    const auto i = static_cast<std::size_t>(k);
    return line({{29, text([i](PageContext& c) { return c.cols.A_DECLA[i]; }), 1, 28},
                 {kTotal, text([k](PageContext& c) { return piece(c, k, 31, 1); }), 40, kTotal - 40}});
  };
  return {empty(), operations(1), operations(2), empty(), pause()};
}

std::vector<PageRow> balance_rows() {
  const auto general_gains = [](const PageContext& c) {
    return liqui(c, slot::kGeneralGainsF2) + liqui(c, slot::kGeneralGainsF4) + liqui(c, slot::kGeneralGainsOther);
  };
  const auto general_net = [general_gains](const PageContext& c) {
    return general_gains(c) - liqui(c, slot::kGeneralLosses);
  };
  return {
      empty(),
      empty(),
      single(kTotal, general_gains),
      single(52, [](PageContext& c) { return liqui(c, slot::kGeneralLosses); }),
      single(kTotal,
             [general_net](PageContext& c) {
               return general_net(c) >= 0 ? liqui(c, slot::kGeneralGainsBalance) : Decimal(0);
             }),
      single(52,
             [general_net](PageContext& c) { return general_net(c) < 0 ? Decimal(0) - general_net(c) : Decimal(0); }),
      empty(),
      empty(),
      empty(),
      single(kTotal, [](PageContext& c) { return liqui(c, slot::kSavingsGains); }),
      single(52, [](PageContext& c) { return liqui(c, slot::kSavingsLosses); }),
      single(kTotal,
             [](PageContext& c) {
               return liqui(c, slot::kSavingsGainsBalance) > 0 ? liqui(c, slot::kSavingsGainsBalance) : Decimal(0);
             }),
      single(52,
             [](PageContext& c) {
               const Decimal gains = liqui(c, slot::kSavingsGains);
               const Decimal losses = liqui(c, slot::kSavingsLosses);
               return gains - losses < 0 ? losses - gains : Decimal(0);
             }),
      empty(),
      pause(),
  };
}

PageDef make_page11() {
  std::vector<PageRow> rows;
  rows.push_back(action([](PageContext& c) { raise_sheets(c, "F4", 3, "5"); }));
  rows.push_back(
      block([](PageContext& c) { return flag(c, section_flag::kGainsF4V7) && c.s.MPAGACTU <= page11_sheets(c); }, 7,
            joined({head("F4", 3, "5"), {per_column(3, nth(7), true, all_items(3, 7)), empty(), pause()}})));
  rows.push_back(block(
      [](PageContext& c) {
        return (flag(c, section_flag::kGainsF5Page) || flag(c, section_flag::kGainsF5)) && first_sheet(c);
      },
      15, exempt_rows()));
  rows.push_back(action([](PageContext& c) {
    raise_sheets(c, "DC", 2, "1");
    F_IMPRLIN(c.s, c.cols, c.MMENUVIS, "DC", 2, "1", c.s.MPAGACTU);
  }));
  rows.push_back(block([](PageContext& c) { return within(c, "DC", 2, "1"); }, 4, merger_rows()));
  for (PageRow& r : balance_rows()) rows.push_back(std::move(r));
  return PageDef{"11", "10", 40, std::move(rows)};
}

}  // namespace

std::vector<PageDef> imputation_and_gain_pages() { return {make_page9(), make_page10(), make_page11()}; }

}  // namespace app::display
