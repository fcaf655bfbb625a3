// Family-menu option 7: the year-on-year statistics of one member of the open
// family. Last year's income-tax and wealth-tax figures (the calculation run over
// last year's item table in area 6) beside this year's (over RENTA15 in area 3),
// each with its share of the year's taxable base and the change in percent, on
// the screen in three pages or printed (the printer port with the page length
// and no CR after it, or ESTADIS.TXT with no closing ruler, shown in the viewer).
//
// The figures, in the order of the labels of page "ES" of the screen texts:
//   income:  [6] net work income (less [7]), [13] movable capital, [8], [9],
//            [15] activities, [17], [18] attribution entities, [20] modules,
//            [22] agriculture, [23] [120] [111] [114] special regimes,
//            [25] general income balance, [27] gains balance ([91] + [92] - [94]),
//            [28] general base ([25] + [27]), [30] plan reductions
//            ([30] + [148] + [31] + [149]), [32] J2 reductions, [33] general
//            liquidable base ([28] - [30] - [32]), [35] savings balance
//            ([93] - [95]); the income base is [33] + [35];
//   wealth:  the classes 1 to 22, the total assets (each class rounded to the
//            cent), the debts (23) and the wealth base (assets - debts).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/data/result_slots.hpp"
#include "app/display/form_writer.hpp"
#include "app/display/output_route.hpp"
#include "app/lists/list_stats_last_year.hpp"
#include "app/lists/lists.hpp"
#include "app/register/declarant_chooser.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/ntx/ntx_error.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::lists {

namespace {

using display::OutputRoute;
using xb::Decimal;
using Slots = std::vector<Decimal>;

constexpr std::string_view kTitleScreen = " 1.7.- VISUALIZAR ESTADISTICA POR PANTALLA ";
constexpr std::string_view kTitlePrint = " 1.7.- VISUALIZAR ESTADISTICA POR IMPRESORA ";
constexpr std::string_view kHintFirst = "/[+] Por Impresora";
constexpr std::string_view kHintScreen = "/ [+ ] Por Impresora";
constexpr std::string_view kHintPrint = "/ [+ ] Por Pantalla ";
constexpr std::string_view kCalculating = "CALCULANDO . . .";
constexpr std::string_view kViewing = "VISUALIZANDO ESTADISTICA  / [Fin] Finaliza";
constexpr std::string_view kPrinting = "IMPRIMIENDO ESTADISTICA";
constexpr std::string_view kFileName = "ESTADIS.TXT";
constexpr std::string_view kLabels = "ES";

// The income figures of the first screen page and those after its pause.
constexpr std::array<int, 16> kIncomeSlots{slot::kNetWorkIncome,
                                           slot::kCapitalC2Net,
                                           slot::kStatisticsRealEstateIncome,
                                           slot::kStatisticsRealEstateImputed,
                                           slot::kDirectEstimationNet,
                                           slot::kAttributedV11,
                                           slot::kAttributedV15,
                                           slot::kModulesNet,
                                           slot::kFarmModulesNet,
                                           slot::kFiscalTransparency,
                                           slot::kEconomicInterestGroups,
                                           slot::kImageRights,
                                           slot::kTaxHavenFunds,
                                           slot::kGeneralIncomeBalance,
                                           slot::kGeneralGainsBalance,
                                           slot::kGeneralTaxableBase};
constexpr std::array<int, 4> kIncomeTail{slot::kPlanReduction, slot::kJ2Contributions, slot::kGeneralLiquidableBase,
                                         slot::kSavingsGainsBalance};

// Columns of a figure line.
constexpr int kColValue1 = 39, kColShare1 = 51, kColValue2 = 58, kColShare2 = 70, kColChange = 75;

con::Screen& screen(Session& s) { return s.console.screen(); }

Decimal& at(Slots& a, int n) { return a[static_cast<std::size_t>(n)]; }

bool printing(const Session& s) { return s.MOPCION == "3"; }

// round(part x 100 / whole, 0), halves away from zero; 0 when `whole` is 0.
Decimal percent(const Decimal& part, const Decimal& whole) {
  if (whole.is_zero()) return Decimal(0);
  return (part * Decimal(100) / whole).round(0);
}

// A share or a change in its 4 positions.
std::string four(const Decimal& v) { return xb::str(v, 4, 0); }

// The title bar of the option in the current mode.
void show_title(Session& s) {
  set_frame_color(s);
  screen(s).say(3, 2, std::string(77, kSombra));
  set_text_color(s);
  F_CENTRA(s, 3, 1, 78, printing(s) ? kTitlePrint : kTitleScreen);
}

// F_OPCESTAD: the hot key "+" of the member prompt switches between the screen
// and the printer.
bool F_OPCESTAD(Session& s) {
  F_CIERCUAD(s);
  s.MOPCION = printing(s) ? "2" : "3";
  s.MMENSAJE = std::string(printing(s) ? kHintPrint : kHintScreen);
  show_title(s);
  screen(s).say(23, 45, s.MMENSAJE);
  ring_bell(s);
  return true;
}

// The figures derived for the comparison, in one year's result array.
void derive(Slots& L) {
  at(L, slot::kNetWorkIncome) = at(L, slot::kNetWorkIncome) - at(L, slot::kWorkIncomeReduction);
  at(L, slot::kGeneralGainsBalance) =
      at(L, slot::kGeneralGainsF2) + at(L, slot::kGeneralGainsF4) - at(L, slot::kGeneralLosses);
  at(L, slot::kGeneralTaxableBase) = at(L, slot::kGeneralIncomeBalance) + at(L, slot::kGeneralGainsBalance);
  at(L, slot::kPlanReduction) = at(L, slot::kPlanReduction) + at(L, slot::kSpousePlanReduction) +
                                at(L, slot::kDisabledPlanReduction) + at(L, slot::kSportsmenReduction);
  at(L, slot::kGeneralLiquidableBase) =
      at(L, slot::kGeneralTaxableBase) - at(L, slot::kPlanReduction) - at(L, slot::kJ2Contributions);
  at(L, slot::kSavingsGainsBalance) = at(L, slot::kSavingsGains) - at(L, slot::kSavingsLosses);
}

// The wealth totals of one year: the assets (classes 1 to 22, each rounded to
// the cent) and the base (assets less the debts of class 23).
struct WealthTotals {
  Decimal assets, base;
};
WealthTotals wealth_totals(Slots& P) {
  WealthTotals t;
  for (int n = wealth_slot::kUrbanRealEstate; n <= wealth_slot::kOtherAssets; ++n) t.assets += at(P, n).round(2);
  t.base = t.assets - at(P, wealth_slot::kDebts);
  return t;
}

struct Statistics {
  explicit Statistics(Session& session) : s(session) {}

  Session& s;
  // Last year's results.
  Slots A_LIQ93 = zero_slots(slot::kCount);
  Slots A_LIQ93PAT = zero_slots(wealth_slot::kCount);
  OutputRoute* out = nullptr;
  bool ended = false;  // End at a pause of the screen

  // ---- Writing -------------------------------------------------------------------

  void text_at(int col, const std::string& text) { out->say(s.MLIN, col, text); }

  // The next label on the next line, with last year's value at its column.
  void label(const Decimal& value1) { display::F_VISU(s, *out, 1, 1, kColValue1, value1); }

  // F_LINESTAD: one figure against the bases of each year.
  void F_LINESTAD(int slot, const Decimal& base1, const Decimal& base2, char kind) {
    Slots& last = kind == 'R' ? A_LIQ93 : A_LIQ93PAT;
    Slots& now = kind == 'R' ? s.A_LIQUI : s.A_LIQUIPAT;
    const Decimal value1 = at(last, slot);
    const Decimal value2 = at(now, slot);
    const Decimal share1 = percent(value1, base1);
    const Decimal share2 = percent(value2, base2);
    const Decimal change = percent(value2 - value1, value1);
    label(value1);
    if (!share1.is_zero()) text_at(kColShare1, four(share1));
    if (!value2.is_zero()) text_at(kColValue2, display::amount_text(value2));
    if (!share2.is_zero()) text_at(kColShare2, four(share2));
    if (!change.is_zero()) text_at(kColChange, four(change));
  }

  // A base line: each year's base with " 100", and the change when last year's
  // base is not 0.
  void base_line(const Decimal& base1, const Decimal& base2) {
    label(base1);
    if (!base1.is_zero()) text_at(kColShare1, " 100");
    if (!base2.is_zero()) {
      text_at(kColValue2, display::amount_text(base2));
      text_at(kColShare2, " 100");
    }
    if (!base1.is_zero()) text_at(kColChange, four(percent(base2 - base1, base1)));
  }

  // The total assets line: each year's assets with their share of the base, and
  // the change when last year's assets are not 0.
  void assets_line(const WealthTotals& t1, const WealthTotals& t2) {
    label(t1.assets);
    if (!t1.assets.is_zero()) text_at(kColShare1, four(percent(t1.assets, t1.base)));
    if (!t2.assets.is_zero()) {
      text_at(kColValue2, display::amount_text(t2.assets));
      text_at(kColShare2, four(percent(t2.assets, t2.base)));
    }
    if (!t1.assets.is_zero()) text_at(kColChange, four(percent(t2.assets - t1.assets, t1.assets)));
  }

  // The pause of a screen page: the rows below the last line blanked down to
  // row 21, a key; End ends the display (false). Any other key blanks rows 4 to
  // 21 for the next page.
  bool pause() {
    if (!out->on_screen()) return true;
    if (s.MLIN < 21) screen(s).clear_area(s.MLIN + 1, 1, 21, 78);
    if (s.console.wait_key() == con::key::kEnd) {
      ended = true;
      return false;
    }
    screen(s).clear_area(4, 1, 21, 78);
    return true;
  }

  // ---- The comparison ------------------------------------------------------------

  // F_VISESTAD: the whole comparison on the current route.
  void F_VISESTAD() {
    derive(A_LIQ93);
    derive(s.A_LIQUI);
    const Decimal income1 = at(A_LIQ93, slot::kGeneralLiquidableBase) + at(A_LIQ93, slot::kSavingsGainsBalance);
    const Decimal income2 = at(s.A_LIQUI, slot::kGeneralLiquidableBase) + at(s.A_LIQUI, slot::kSavingsGainsBalance);

    // The income part.
    s.MLIN = out->on_screen() ? 2 : s.MLIN + 2;
    display::seek_template(s, kLabels);
    display::F_VISU(s, *out, 1, 1, 0, Decimal(0));
    for (const int slot : kIncomeSlots) F_LINESTAD(slot, income1, income2, 'R');
    if (out->on_screen()) {
      if (!pause()) return;
      // The next page starts with the general base again.
      s.MLIN = 3;
      s.areas.area(kAreaTexto).skip(-1);
      F_LINESTAD(slot::kGeneralTaxableBase, income1, income2, 'R');
    }
    for (const int slot : kIncomeTail) F_LINESTAD(slot, income1, income2, 'R');
    base_line(income1, income2);
    ++s.MLIN;

    // The wealth part.
    if (out->on_screen()) {
      if (!pause()) return;
      s.MLIN = 2;
    } else {
      ++s.MLIN;
    }
    display::F_VISU(s, *out, 2, 1, 0, Decimal(0));  // over the unused label
    const WealthTotals wealth1 = wealth_totals(A_LIQ93PAT);
    const WealthTotals wealth2 = wealth_totals(s.A_LIQUIPAT);
    for (int wealth = wealth_slot::kUrbanRealEstate; wealth <= wealth_slot::kRightsOfUse; ++wealth)
      F_LINESTAD(wealth, wealth1.base, wealth2.base, 'P');
    if (out->on_screen()) {
      if (!pause()) return;
      s.MLIN = 3;
    }
    for (int wealth = wealth_slot::kConcessions; wealth <= wealth_slot::kOtherAssets; ++wealth)
      F_LINESTAD(wealth, wealth1.base, wealth2.base, 'P');
    assets_line(wealth1, wealth2);
    ++s.MLIN;
    F_LINESTAD(wealth_slot::kDebts, wealth1.base, wealth2.base, 'P');
    base_line(wealth1.base, wealth2.base);
    if (out->on_screen() && s.console.wait_key() == con::key::kEnd) ended = true;
  }
};

// Clears a result array.
void clear(Slots& a) { std::fill(a.begin(), a.end(), Decimal(0)); }

// One year's income and wealth figures of the member `digits` over the items of
// `area`.
void calculate_year(Session& s, const std::string& digits, int area) {
  s.MCLADEC = "S";
  s.MOBLDEC = "-";
  calc::F_ZULCALRE(s, digits, area);
  s.MCATALAN = 0;
  s.MSUMVIVHAB = 0;
  s.MSUMVIVEXE = 0;
  if (const xb::WorkArea& family = family_record(s); !family.eof()) s.MDECLAEXT = family.text("DECLAEXT");
  s.areas.area(area).set_order(3);
  calc::F_ZULCALPA(s, digits, area);
  s.areas.area(area).set_order(1);
}

// Last year's figures into the statistics' arrays, then this year's into the
// result arrays. A last year's table that cannot be read gives its message and
// is closed: its figures stay 0.
void calculate(Session& s, Statistics& st, LastYearItems& last, const std::string& digits) {
  clear(s.A_LIQUI);
  clear(s.A_LIQUIPAT);
  if (last.state == LastYearState::open) {
    std::string fault;
    try {
      calculate_year(s, digits, kAreaLastYear);
    } catch (const xb::DbfError&) {
      fault = "FICHERO NO VALIDO";
    } catch (const xb::NtxError&) {
      fault = "FICHERO NO VALIDO";
    } catch (const xb::WorkAreaError&) {
      fault = "FICHERO NO VALIDO";
    }
    if (!fault.empty()) {
      close_last_year_items(s);
      last = {LastYearState::unusable, msg::error_in_file(kLastYearItems, fault)};
      show_message(s, last.message);
      clear(s.A_LIQUI);
      clear(s.A_LIQUIPAT);
      screen(s).say(23, 4, kCalculating);
    }
  }
  st.A_LIQ93 = s.A_LIQUI;
  st.A_LIQ93PAT = s.A_LIQUIPAT;
  calculate_year(s, digits, kAreaRenta);
}

// What the option leaves bound or open, undone on every way out.
struct OptionGuard {
  Session& s;
  ~OptionGuard() {
    unset_key(s, '+');
    close_last_year_items(s);
  }
};

}  // namespace

void ENTESTAD(Session& s) {
  OptionGuard guard{s};
  LastYearItems last = open_last_year_items(s);
  clear(s.A_LIQUI);
  clear(s.A_LIQUIPAT);
  if (last.state == LastYearState::unusable) show_message(s, last.message);

  s.MCLADEC = "S";
  s.MOBLDEC = "-";
  ChooserVars v;
  v.MMENUVAL = filing_members(s.MMENUDECLA);

  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitleScreen);
  screen(s).say(1, 4, "Familia    : ");
  screen(s).say(1, 17, xb::transform(s.MNUMERO, "999"));
  screen(s).say(1, 21, s.MNOMBRE);
  const con::SavedArea option_screen = screen(s).save(2, 0, 24, 79);
  s.MOPCION = "2";
  s.MMENSAJE = std::string(kHintFirst);

  for (;;) {
    // The member prompt over the option's screen, titled for the current mode.
    screen(s).restore(option_screen);
    show_title(s);
    v.MPANTAENTR = screen(s).save(2, 0, 24, 79);
    v.MDECLAR = " ";
    set_key(s, '+', F_OPCESTAD);
    F_DECLARAN(s, v, "xx");
    unset_key(s, '+');
    if (v.MDECLAR == "-") break;

    const char digit = v.MDECLAR.empty() ? '1' : v.MDECLAR[0];
    family_record(s);
    find_person(s, digit - '0');
    const std::string heading = "ESTADISTICA DE : " + xb::str(s.MNUMERO, 3) + "/ " + std::string(1, digit) + ".- " +
                                v.MPERCE + " " + s.areas.area(kAreaLista).text("DECLANOM");

    // The route: a print run that does not start goes back to the screen.
    std::optional<OutputRoute> out;
    if (printing(s)) {
      out = OutputRoute::open_print(s, kFileName, display::kStatisticsRun);
      if (!out) {
        F_OPCESTAD(s);
        continue;
      }
    } else {
      out = OutputRoute::screen(s);
    }

    clear_message_line(s);
    screen(s).say(23, 4, kCalculating);
    Statistics st(s);
    calculate(s, st, last, std::string(1, digit));
    s.areas.select(kAreaLista);

    clear_message_line(s);
    if (out->on_screen()) {
      screen(s).clear_area(3, 1, 3, 78);
      screen(s).say(23, 4, kViewing);
    } else {
      screen(s).say(23, 4, kPrinting);
      s.MLIN = 2;
      display::write_text(*out, s.MLIN, 6, heading);
    }
    st.out = &*out;
    st.F_VISESTAD();
    if (!out->on_screen()) out->close();
    s.MMENSAJE = std::string(printing(s) ? kHintPrint : kHintScreen);
  }
  clear_message_line(s);
  s.MMENSAJE.clear();
  s.MOPCION = "2";
  s.areas.select(kAreaLista);
}

}  // namespace app::lists
