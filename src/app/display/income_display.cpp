// The income-tax display: the option, its page prompt and runs, and the pages.
#include "app/display/income_display.hpp"

#include <optional>
#include <string>
#include <utility>

#include "app/calc/calculation.hpp"
#include "app/data/result_slots.hpp"
#include "app/display/income_pages.hpp"
#include "app/display/output_route.hpp"
#include "app/register/declarant_chooser.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::display {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kTitleScreen = " 1.5.- VISUALIZAR RENTA POR PANTALLA ";
constexpr std::string_view kTitlePrint = " 1.5.- VISUALIZAR RENTA POR IMPRESORA ";
constexpr std::string_view kHintScreen = "/ [+ ] Por Impresora";
constexpr std::string_view kHintPrint = "/ [+ ] Por Pantalla / [00] Todas con \"->\"";
constexpr std::string_view kNoData = "¡ PAGINA SIN DATOS !. Pulse una tecla ..."_cp850;
constexpr std::string_view kCalculating = "CALCULANDO . . .";
constexpr std::string_view kClassHeading = "CLASE          IMPRESION";
constexpr std::string_view kFileName = "VISRENTA.TXT";

con::Screen& screen(Session& s) { return s.console.screen(); }

PageDef make_index() {
  std::vector<PageRow> rows;
  for (int i = 0; i < 13; ++i) rows.push_back(empty());
  return PageDef{"", "RO", 13, std::move(rows)};
}

// ---- The option ----------------------------------------------------------------------

// The class and print state of a return at row `row` (the record current in area 5).
void class_and_state(Session& s, int row) {
  const xb::WorkArea& a = s.areas.area(kAreaLista);
  const std::string tip = a.text("TIPDECLAR");
  std::string cls;
  if (tip == "O") cls = "ORDINARIA   ";
  if (tip == "S") cls = "SIMPLIFICADA";
  if (tip == "C") cls = "SOLICITUD 104";
  screen(s).say(row, 47, cls);
  screen(s).say(row, 62, a.text("RENIMPRES").starts_with('+') ? "IMPRESA  " : "PENDIENTE");
}

std::string family_number(const Session& s) { return xb::str(s.MNUMERO, 3); }

// The page codes of a run.
std::vector<std::string> run_list(std::string_view code) {
  std::vector<std::string> list;
  if (code == "00") {
    for (std::size_t i = 0; i + 2 <= kPrintPageCodes.size(); i += 2) {
      const std::string piece(kPrintPageCodes.substr(i, 2));
      if (piece == "L ") break;
      list.push_back(piece);
    }
  } else if (code == "L ") {
    list = {"L1", "L2", "L3"};
  } else {
    list.emplace_back(code);
  }
  return list;
}

int code_number(std::string_view code) {
  const std::string digits = xb::alltrim(code);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

// A numbered page other than "1 " whose flag says it has no data.
bool without_data(const Session& s, std::string_view code) {
  const int n = code_number(code);
  if (n <= 1 || n >= 22) return false;
  return s.A_PAGINA[static_cast<std::size_t>(n - 1)].is_zero();
}

struct Display {
  Session& s;
  ColumnArrays cols;
  bool joint = false;
  bool print = false;  // the print route, chosen with "+" until the option is left
  std::string MMENUVAL, MDECLAR, MMENUVIS, MNOMBREVIS;
  con::SavedArea MPANTALLA;

  // The index and the calculation; the screen saved in MPANTALLA.
  void index_and_calculation() {
    clear_message_line(s);
    {
      OutputRoute out = OutputRoute::screen(s);
      PageContext c{s, cols, MDECLAR, MMENUVIS};
      s.MLIN = 7;
      const std::string keep = s.MOPCION;
      s.MOPCION = "2";
      run_page(s, out, income_index_page(), c);
      s.MOPCION = keep;
    }
    screen(s).say(23, 4, kCalculating);
    s.MCLADEC = "O";
    s.MOBLDEC = "-";
    // The joint return is computed as the couple's (its position is past the
    // members'), a member's return as that member's.
    const std::string digits = joint ? MMENUVAL : MDECLAR;
    calc::F_ZULCALRE(s, digits, kAreaRenta);
    calc::F_CALCUDED(s, digits, kAreaRenta, calc::PlanSource::kCalculated, joint);
    if (s.A_LIQUI[slot::kCeutaMelillaDeduction] > 0) s.A_PAGINA[18] = 1;
    if (s.A_LIQUI[slot::kRegionalDeductionsUnfilled] + s.A_LIQUI[slot::kRegionalDeductions] > 0) s.A_PAGINA[20] = 1;
    for (int k = 1; k <= 20; ++k) {
      if (!(s.A_PAGINA[static_cast<std::size_t>(k)] > 0)) continue;
      if (k <= 10) screen(s).say(10 + k, 1, "->");
      if (k >= 11 && k <= 15) screen(s).say(k, 38, "->");
      if (k >= 17) screen(s).say(k - 1, 38, "->");
    }
    screen(s).say(20, 38, "->");
    clear_message_line(s);
    MPANTALLA = screen(s).save(2, 0, 24, 79);
  }

  // The page prompt until "-".
  void prompt_loop() {
    for (;;) {
      s.MOPCION = print ? "3" : "2";
      std::string answer =
          ask_display_page(s, print ? kTitlePrint : kTitleScreen, print ? kPrintPageCodes : kScreenPageCodes,
                           print ? kHintPrint : kHintScreen);
      if (answer == "-") return;
      if (answer == "+") {
        print = !print;
        continue;
      }
      if (answer.empty()) continue;
      if (answer != "00" && answer != "L " && answer != "1 " && without_data(s, answer)) {
        show_message(s, kNoData);
        continue;
      }
      if (!run(answer)) print = false;
    }
  }

  // One run; false when the print run did not start (back on the screen route).
  bool run(const std::string& code) {
    std::string title = code == "00" ? "TODAS LAS PAGINAS" : code == "L " ? "LIQUIDACION RESUMIDA" : "PAGINA " + code;
    clear_message_line(s);
    s.MLIN = 0;
    s.MCOL = 0;
    std::optional<OutputRoute> out;
    if (print) {
      screen(s).say(23, 4, "IMPRIMIENDO " + title);
      out = OutputRoute::open_print(s, kFileName);
      if (!out) {
        s.MOPCION = "2";
        return false;
      }
    } else {
      screen(s).clear_area(3, 1, 3, 78);
      screen(s).say(23, 4, "VISUALIZANDO " + title + "  / [Fin] FINALIZA");
      s.MLIN = 2;
      out = OutputRoute::screen(s);
    }
    const bool listed = code == "00" || code == "L ";
    bool first = true;
    s.MCORTAR = "NO";
    for (const std::string& page_code : run_list(code)) {
      if (s.MCORTAR == "SI") break;
      if (code == "00" && page_code != "1 " && without_data(s, page_code)) continue;
      const PageDef* page = income_page(page_code);
      if (page == nullptr) continue;  // every code of the prompts has its page (a test holds it)
      if (listed) title = "PAGINA " + page_code;  // "PAGINA 4 ", as when page 4 is run alone
      if (!first && print) out->page_break();
      first = false;
      run_sheets(*out, *page, title);
    }
    if (print) {
      out->close();
    } else {
      screen(s).restore(MPANTALLA);
    }
    return true;
  }

  void heading(OutputRoute& out, const std::string& title) {
    s.MLIN += 1;
    out.say(s.MLIN, 1, MNOMBREVIS + "  " + title);
  }

  void run_sheets(OutputRoute& out, const PageDef& page, const std::string& title) {
    PageContext c{s, cols, MDECLAR, MMENUVIS};
    s.MPAGCOMP = 1;
    for (s.MPAGACTU = 1; s.MPAGACTU <= s.MPAGCOMP; ++s.MPAGACTU) {
      if (print) {
        if (s.MPAGACTU > 1) {
          out.page_break();
          heading(out, title + "/" + std::to_string(s.MPAGACTU));
        } else {
          heading(out, title);
        }
      } else {
        s.MLIN = 2;
      }
      run_page(s, out, page, c);
      if (s.MCORTAR == "SI") break;
    }
  }
};

}  // namespace

const PageDef& income_index_page() {
  static const PageDef page = make_index();
  return page;
}

const PageDef* income_page(std::string_view code) {
  // Every group's pages, built once, found by their code.
  static const std::vector<PageDef> pages = [] {
    std::vector<PageDef> all;
    for (auto group : {identification_pages, activity_pages, imputation_and_gain_pages, base_pages, quota_pages,
                       deduction_pages, liquidation_summary_pages})
      for (PageDef& p : group()) all.push_back(std::move(p));
    return all;
  }();
  for (const PageDef& p : pages)
    if (p.code == code) return &p;
  return nullptr;
}

std::vector<const PageDef*> income_pages() {
  std::vector<const PageDef*> pages{&income_index_page()};
  for (std::size_t i = 0; i + 2 <= kScreenPageCodes.size(); i += 2) {
    if (const PageDef* p = income_page(kScreenPageCodes.substr(i, 2))) pages.push_back(p);
  }
  for (const std::string_view code : {"L1", "L2", "L3"}) {
    if (const PageDef* p = income_page(code)) pages.push_back(p);
  }
  return pages;
}

void ENTRAVIS(Session& s) {
  const int caller = s.areas.selected();
  Display d{s, {}, false, false, {}, {}, {}, {}, {}};
  s.MCLADEC = "O";
  s.MOBLDEC = "-";
  s.MPAGCOMP = 1;
  s.MPAGACTU = 1;
  d.MMENUVAL = filing_members(s.MMENUDECLA);

  // Opening screen.
  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitleScreen);
  screen(s).say(1, 4, "Familia    : ");
  screen(s).say(1, 17, xb::transform(s.MNUMERO, "999"));
  screen(s).say(1, 21, s.MNOMBRE);
  screen(s).say(23, 4, kCalculating);
  screen(s).say(5, 47, kClassHeading);
  {
    const xb::WorkArea& family = family_record(s);
    s.MDECLAEXT = family.text("DECLAEXT");
    d.joint = family.text("ELEDECLAR") == "C";
  }
  ChooserVars v;
  v.MMENUVAL = d.MMENUVAL;
  if (d.joint) {
    screen(s).say(1, 4, "Declarante : ");
    screen(s).say(1, 20, "/0.- CONJUNTA : " + s.MNOMBRE);
    d.MNOMBREVIS = "RENTA : " + family_number(s) + "/ 0.- CONJUNTA : " + s.MNOMBRE;
    d.MDECLAR = "0";
    d.MMENUVIS = s.MMENUDECLA;
    family_record(s);
    class_and_state(s, 7);
  } else {
    screen(s).say(5, 6, "DECLARANTE");
    int p = 0;
    for (const char digit : d.MMENUVAL) {
      ++p;
      family_record(s);
      if (!find_person(s, digit - '0')) continue;
      screen(s).say(p + 6, 2, std::string(1, digit) + ".- " + s.areas.current().text("DECLANOM"));
      class_and_state(s, p + 6);
    }
    v.MPANTAENTR = screen(s).save(2, 0, 24, 79);
  }

  for (;;) {
    if (!d.joint) {
      s.MOPCION = "2";
      s.MMENSAJE.clear();
      v.MDECLAR = " ";
      F_DECLARAN(s, v, "xx");
      s.MOPCION = "2";
      if (v.MDECLAR == "-") break;
      d.MDECLAR = v.MDECLAR;
      d.MMENUVIS = v.MDECLAR;
      family_record(s);
      find_person(s, d.MDECLAR.empty() ? 1 : d.MDECLAR[0] - '0');
      d.MNOMBREVIS = "RENTA : " + family_number(s) + "/ " + d.MDECLAR + ".- " + v.MPERCE + " " +
                     s.areas.current().text("DECLANOM");
      screen(s).clear_area(5, 1, 7, 78);
      screen(s).say(5, 47, kClassHeading);
      class_and_state(s, 7);
    }
    d.index_and_calculation();
    d.prompt_loop();
    if (d.joint) break;
  }
  s.MMENSAJE.clear();
  s.MOPCION = "2";
  s.areas.select(caller);
}

}  // namespace app::display
