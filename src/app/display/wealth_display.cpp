// The wealth-tax display: the option, its page prompt and runs, and its pages.
#include "app/display/wealth_display.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/calc/calculation.hpp"
#include "app/calc/item_walk.hpp"
#include "app/data/item_codes.hpp"
#include "app/data/result_slots.hpp"
#include "app/display/form_writer.hpp"
#include "app/display/page_table.hpp"
#include "app/register/declarant_chooser.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/menus.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::display {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kTitleScreen = " 1.6.- VISUALIZAR PATRIMONIO POR PANTALLA ";
constexpr std::string_view kTitlePrint = " 1.6.- VISUALIZAR PATRIMONIO POR IMPRESORA ";
constexpr std::string_view kHintScreen = "/ [+ ] Por Impresora";
constexpr std::string_view kHintPrint = "/ [+ ] Por Pantalla / [00] Todas con \"->\"";
constexpr std::string_view kNoData = "¡ PAGINA SIN DATOS !. Pulse una tecla ..."_cp850;
constexpr std::string_view kCalculating = "CALCULANDO . . .";
constexpr std::string_view kStateHeading = "OBLIGACION     IMPRESION";
constexpr std::string_view kGoesOn = "Continuación"_cp850;
constexpr std::string_view kFileName = "VISPATRI.TXT";

con::Screen& screen(Session& s) { return s.console.screen(); }

std::string padded(const std::string& text, std::size_t width) { return xb::padr(text, static_cast<long>(width)); }

const xb::Decimal& slot(const std::vector<xb::Decimal>& a, int n) { return a[static_cast<std::size_t>(n)]; }

// The business assets and the business real estate (classes C1 and C2) of
// A_LIQUIPAT, shown and totalled together.
xb::Decimal business_total(const std::vector<xb::Decimal>& totals) {
  return slot(totals, wealth_slot::kBusinessAssets) + slot(totals, wealth_slot::kBusinessRealEstate);
}

int page_number(std::string_view code) {
  const std::string t = xb::alltrim(code);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(t);
}

// The column heading of a class on paper.
std::string_view column_heading(std::string_view cls) {
  if (cls == "A ") return "*C*T*REFERENCIA CATASTRAL* SITUACION DEL INMUEBLE              *    VALOR    *";
  if (cls == "B ") return "*C*REFERENCIA CATASTRAL* MUNICIPIO * PROVINCIA *Ha.REG.*Ha.SEC.*    VALOR    *";
  if (cls == "C1") return "*I.A.E. *DOMICILIO DE LA ACTIVIDAD * DESCRIPCION               *    VALOR    *";
  if (cls == "C2") return "*I.A.E. *C* REFERENCIA CATASTRAL   * SITUACION                 *    VALOR    *";
  if (cls == "C3") return "*I.A.E. *C* REFERENCIA CATASTRAL   * DESCRIPCION/SITUACION     *    VALOR    *";
  if (cls == "D ") return "*      ENTIDAD DE DEPOSITO                * NUMERO DE CUENTA   *    VALOR    *";
  if (cls == "F1" || cls == "F5" || cls == "F6")
    return "*      DESCRIPCION                            *  N.I.F.  *%PAR.*    VALOR    *";
  if (cls == "G ") return "*      ENTIDAD ASEGURADORA                                     *    VALOR    *";
  if (cls == "H ") return "*      DESCRIPCION                             *C* I.ANUALIDAD *    VALOR    *";
  if (cls == "K ") return "*C*REFERENCIA CATASTRAL* DESCRIPCION/SITUACION   * VALOR BIEN  *VALOR DERECHO*";
  return "*      DESCRIPCION                                             *    VALOR    *";
}

// The frame of a class on the screen.
std::string frame_key(std::string_view cls) {
  if (cls == "C1") return "c1";
  if (cls == "A " || cls == "B " || cls == "C2" || cls == "C3" || cls == "D " || cls == "H " || cls == "K ") {
    std::string k(1, static_cast<char>(cls[0] - 'A' + 'a'));
    return k + " ";
  }
  return "e ";
}

// T(a..b) of an item text.
std::string piece(std::string_view t, int a, int b) { return xb::substr(std::string(t), a, b - a + 1); }

xb::Decimal number_in(std::string_view t, int a, int b) {
  return xb::Decimal::parse(xb::alltrim(piece(t, a, b))).value_or(xb::Decimal(0));
}

struct Display {
  explicit Display(Session& session) : s(session) {}
  Session& s;
  bool print = false;
  std::string MMENUVAL, MDECLAR, MPERCE, MNOMBREVIS;
  con::SavedArea MPANTALLA;
  OutputRoute* out = nullptr;
  int MCONTALINEA = 0;
  std::string heading_text;  // the heading of the page being printed
  bool ended = false;        // End pressed in the current page

  // ---- Writing -------------------------------------------------------------------

  void put(int skip, int advance, int col, const LineValue& v) { F_VISPA(s, *out, skip, advance, col, v); }
  void pass_template(int n) { s.areas.area(kAreaTexto).skip(n); }
  // F_CORTAR; false when End stopped the page.
  bool pause() {
    s.MCORTAR = F_CORTAR(s);
    if (s.MCORTAR == "SI") ended = true;
    return !ended;
  }
  // A key on the screen; false on End.
  bool key_or_end() {
    if (!out->on_screen()) return true;
    if (s.console.wait_key() == con::key::kEnd) ended = true;
    return !ended;
  }
  std::string person(std::string_view field) {
    family_record(s);
    if (!find_person(s, MDECLAR.empty() ? 1 : MDECLAR[0] - '0')) return {};
    return s.areas.current().text(field);
  }
  xb::Decimal person_number(std::string_view field) {
    family_record(s);
    if (!find_person(s, MDECLAR.empty() ? 1 : MDECLAR[0] - '0')) return {};
    return s.areas.current().number(field);
  }
  std::string family(std::string_view field) {
    xb::WorkArea& a = family_record(s);
    return a.eof() ? std::string() : a.text(field);
  }
  std::string town_line() {
    return padded(family("CODIGPOS"), 5) + "  " + padded(family("MUNIC"), 18) + "  " + padded(family("PROVI"), 18);
  }
  std::string address_line() {
    return padded(family("CODIGVIA"), 5) + " " + xb::left(padded(family("NOMBRVIA"), 30), 29) + " " +
           padded(family("NUMERVIA"), 7) + " " + padded(family("ESCALVIA"), 2) + " " + padded(family("PISOVIA"), 2) +
           " " + padded(family("PUERTVIA"), 2);
  }

  // ---- Pages 1 and 9 -------------------------------------------------------------

  void page9(bool summary) {
    seek_template(s, "l ");
    if (out->on_screen()) s.MLIN = 4;
    const std::string ele = family("ELEDECLAR");
    const std::string kind = ele == "I"   ? "INDIVIDUAL"
                             : ele == "S" ? "SEPARADA"
                             : ele == "C" ? "CONJUNTA"
                                          : "PENDIENTE";
    xb::WorkArea& fam = family_record(s);
    const xb::Date end = fam.eof() ? xb::Date() : fam.date("PERIODO");
    const long days = fam.eof() ? 0L : static_cast<long>(fam.number("DIAS").to_int());
    const std::string from = xb::dtoc(end - days + 1), to = xb::dtoc(end);
    const std::string regime = family("REGIMMAT");
    pass_template(1);
    put(0, 1, 1, "DELEGACION     : " + family("DELEG"));
    put(0, 0, 40, "DECLARACION  :          - " + kind);
    pass_template(1);
    put(0, 1, 1, "ADMINISTRACION : " + family("ADMIN"));
    put(0, 0, 40, "PERIODO DEL  : " + from);
    put(0, 0, 64, "AL " + to);
    pass_template(1);
    put(0, 1, 1, "CODIGO         : " + family("CODIGADM"));
    const char d = MDECLAR.empty() ? '1' : MDECLAR[0];
    if (d == '0' || d == '1' || d == '2') {
      const std::string r = regime == "S" ? "SEPARACION" : regime == "G" ? "GANANCIALES" : regime == "O" ? "OTROS" : "";
      put(0, 0, 40, "REGIM.MATRIM.: " + r);
    }
    pass_template(1);
    put(0, 1, 1,
        "DECLARANTE: " + person("DECLADNI") + " " + person("DECLANOM") + " " +
            xb::str(person_number("DECLAANO"), 4, 0));
    put(0, 0, 65, "DISMIN.: " + person("DECLADIS"));
    put(1, 1, 13, address_line());
    pass_template(1);
    put(0, 1, 13, town_line());
    const std::string ext = person("DECLAEXT");
    put(0, 0, 65, "O.REAL : " + ext);
    put(1, 1, 73, ext == "+" ? xb::str(person_number("DECLAPAI"), 3, 0) : std::string());
    if (!xb::alltrim(family("REPRESDNI")).empty()) {
      put(1, 1, 13, family("REPRESDNI") + " " + family("REPRESNOM"));
      put(1, 1, 13, address_line());
      put(1, 1, 13, town_line());
    } else {
      for (int i = 0; i < 3; ++i) put(1, 1, 0, xb::Decimal(0));
    }
    if (!pause() || !summary) return;
    const auto& P = s.A_LIQUIPAT;
    put(1, 1, 0, xb::Decimal(0));
    // One line a class; the business assets and real estate (C1, C2) together.
    for (const int n : {wealth_slot::kUrbanRealEstate, wealth_slot::kRusticRealEstate, wealth_slot::kBusinessAssets,
                        wealth_slot::kAccounts, wealth_slot::kListedDebt, wealth_slot::kUnlistedDebt,
                        wealth_slot::kListedFunds, wealth_slot::kListedHoldings, wealth_slot::kUnlistedFunds,
                        wealth_slot::kUnlistedHoldings, wealth_slot::kLifeInsurance, wealth_slot::kAnnuities,
                        wealth_slot::kJewelleryAndVehicles, wealth_slot::kArt, wealth_slot::kRightsOfUse})
      put(1, 1, 65, n == wealth_slot::kBusinessAssets ? business_total(P) : slot(P, n));
    if (!pause()) return;
    for (const int n : {wealth_slot::kConcessions, wealth_slot::kIntellectualProperty, wealth_slot::kOptions,
                        wealth_slot::kOtherAssets})
      put(1, 1, 65, slot(P, n));
    put(1, 1, 65, s.MTOTBIE);
    put(1, 1, 46, slot(P, wealth_slot::kDebts));
    put(1, 1, 65, s.MBASIMP);
    put(1, 1, 46, s.MDEDGEN);
    put(1, 1, 65, s.MBASLIQ);
    put(1, 1, 0, xb::Decimal(0));
    for (const xb::Decimal& v : {s.MSUMVIVHAB, s.MSUMVIVEXE, slot(P, wealth_slot::kExemptBusinessAssets),
                                 slot(P, wealth_slot::kExemptListedHoldings),
                                 slot(P, wealth_slot::kExemptUnlistedHoldings)})
      put(1, 1, 46, v);
    put(1, 1, 65, s.MBIENEXTR);
    pause();
  }

  // ---- Page 10 -------------------------------------------------------------------

  void page10() {
    seek_template(s, "l0");
    put(1, 1, 13, s.MBASLIQ);
    put(1, 1, 13, s.MBIENEXTR);
    put(1, 1, 13, s.MBASLIQ + s.MBIENEXTR);
    WealthDisplayPage bracket_page(s, *out);
    calc::F_CUOPATRI(s, 2, s.MCATALAN, &bracket_page);
    put(1, 1, 65, s.MCUOINT);
    put(1, 1, 0, xb::Decimal(0));
    for (const xb::Decimal& v : {s.MPATGENER, s.MPATDIVIR, s.MBASAHORRO, s.MLIMIRP, s.MCUOIRP, s.MCUOAHORRO, s.MPARINT,
                                 s.MSUMCUO, s.MDEDEXC, s.MDEDLIM})
      put(1, 1, 48, v);
    put(1, 1, 65, s.MCUOEFE);
    s.MCORTAR = F_CORTAR(s);
    if (s.MCORTAR == "SI") {
      ended = true;
      return;
    }
    if (out->on_screen()) {
      pass_template(-1);
      put(1, 1, 65, s.MCUOEFE);
    }
    put(1, 1, 0, xb::Decimal(0));
    put(1, 1, 43, xb::str(s.MTIPMED, 5, 2));
    put(1, 1, 48, s.MCUOEXT);
    put(1, 1, 48, s.MPOREXT);
    put(1, 1, 65, s.MDEDEXT);
    put(1, 1, 0, xb::Decimal(0));
    put(1, 1, 48, s.MBASCEU);
    put(1, 1, 48, s.MPORCEU);
    put(1, 1, 65, s.MDEDCEU);
    put(1, 1, 65, s.MCUOMIN);
    put(1, 1, 0, xb::Decimal(0));
    put(1, 1, 65, s.MCUOBONIF);
    put(1, 1, 65, s.MCUOING);
    const xb::Decimal c = person_number("CUOTAEFE");
    xb::Decimal i = s.MCUOING - c;
    if (i < 0) i = 0;
    if (c > 0) {
      put(1, 1, 48, c);
      put(1, 1, 65, i);
    } else {
      put(1, 1, 0, xb::Decimal(0));
      put(1, 1, 0, xb::Decimal(0));
    }
    pause();
  }

  // ---- Pages 2 to 8 --------------------------------------------------------------

  // A new sheet on the printer port with the heading and "Continuación".
  void continue_sheet() {
    out->page_break();
    s.MLIN = 0;
    write_text(*out, 0, 1, heading_text);
    s.MLIN = 1;
    write_text(*out, 1, 1, kGoesOn);
    MCONTALINEA = 1;
  }

  // A total line; the exemption line of class "A " with `exemption`.
  bool total_line(std::string_view caption, int screen_col, const xb::Decimal& value, bool exemption = false) {
    if (out->on_screen()) {
      if (exemption) {
        screen(s).clear_area(21, 1, 21, 78);
        return true;
      }
      out->say(21, screen_col, caption);
      out->say(21, 65, format_amount(value, kPictureWealth));
      const bool go_on = key_or_end();
      screen(s).clear_area(21, 1, 21, 78);
      return go_on;
    }
    if (out->on_port() && MCONTALINEA > s.MLINMAX - 10) continue_sheet();
    s.MLIN += exemption ? 1 : 2;
    MCONTALINEA += exemption ? 1 : 2;
    if (exemption) {
      out->say(s.MLIN, 2, "EXENCION VIV.HABITUAL [");
      if (!s.MSUMVIVEXE.is_zero()) out->say(s.MLIN, 25, format_amount(s.MSUMVIVEXE, "9,999,999.99"));
      out->say(s.MLIN, 38, "]");
      out->say(s.MLIN, 41, "TOTAL NO EXENTOS. .[01]");
      out->say(s.MLIN, 65, wealth_list_amount(slot(s.A_LIQUIPAT, wealth_slot::kUrbanRealEstate)));
    } else {
      out->say(s.MLIN, screen_col - 1, caption);
      out->say(s.MLIN, 65, wealth_list_amount(value));
    }
    return true;
  }

  void class_heading_on_paper(std::string_view cls) {
    s.MLIN += 2;
    out->say(s.MLIN, 1, F_TITULPAT(cls, "1"));
    s.MLIN += 1;
    out->say(s.MLIN, 1, column_heading(cls));
  }

  void frame(std::string_view cls, const xb::Decimal& total) {
    seek_template(s, frame_key(cls));
    pass_template(2);
    for (int row = 5; row <= 20; ++row) {
      pass_template(1);
      out->say(row, 1, template_line(s));
    }
    set_frame_color(s);
    screen(s).say(3, 1, std::string(78, kSombra));
    set_text_color(s);
    F_CENTRA(s, 3, 1, 78, std::string(" ") + std::string(F_TITULPAT(cls, "1")) + " ");
    const std::string_view column_title = F_TITULPAT(cls, "2");
    if (!column_title.empty()) out->say(6, 8, column_title);
    if (cls != "A ") out->say(19, 62, F_TITULPAT(cls, "3"));
    out->say(19, 65, wealth_list_amount(total));
    if (cls == "A ") {
      out->say(21, 2, "EXENCION VIV. HABITUAL . .[          ]");
      if (!s.MSUMVIVEXE.is_zero()) out->say(21, 29, format_amount(s.MSUMVIVEXE, "999,999.99"));
      out->say(21, 41, "TOTAL NO EXENTOS . .[01]");
      out->say(21, 65, wealth_list_amount(slot(s.A_LIQUIPAT, wealth_slot::kUrbanRealEstate)));
    }
    s.MLIN = 7;
    MCONTALINEA = 0;
  }

  void item_line(std::string_view cls, std::string_view t, const xb::Decimal& value) {
    const auto first = [&](int col, const std::string& v) { put(0, 1, col, v); };
    const auto then = [&](int col, const LineValue& v) { put(0, 0, col, v); };
    if (cls == "A ") {
      const std::string use = piece(t, 2, 2);
      first(2, piece(t, 1, 1));
      then(4, use == "H" || use == "V" || use == "L" ? use : std::string("O"));
      then(6, piece(t, 3, 22));
      then(27, piece(t, 23, 59));
    } else if (cls == "B ") {
      first(2, piece(t, 1, 1));
      then(4, piece(t, 2, 21));
      then(25, piece(t, 22, 32));
      then(37, piece(t, 33, 43));
      then(49, piece(t, 44, 49));
      then(57, piece(t, 50, 55));
    } else if (cls == "C1") {
      first(2, piece(t, 28, 33));
      then(10, piece(t, 34, 53));
      then(37, piece(t, 1, 27));
    } else if (cls == "C2" || cls == "C3") {
      first(2, piece(t, 28, 33));
      then(10, piece(t, 34, 34));
      then(12, piece(t, 35, 54));
      then(37, piece(t, 1, 27));
    } else if (cls == "D ") {
      first(2, piece(t, 1, 38));
      then(44, piece(t, 39, 58));
    } else if (cls == "H ") {
      first(2, piece(t, 1, 40));
      then(49, piece(t, 41, 41));
      then(51, format_amount(number_in(t, 42, 51), kPictureWealth));
    } else if (cls == "K ") {
      first(2, piece(t, 1, 1));
      then(4, piece(t, 2, 21));
      then(25, piece(t, 22, 46));
      then(51, format_amount(number_in(t, 47, 56), kPictureWealth));
    } else {
      first(2, piece(t, 1, 60));
    }
    if (!value.is_zero()) then(65, wealth_list_amount(value));
    ++MCONTALINEA;
  }

  // LISTAVAR: one class; false when End ended the page.
  bool list_class(std::string_view cls, const xb::Decimal& total) {
    xb::WorkArea& items_area = s.areas.area(kAreaRenta);
    items_area.set_order(3);
    const bool screen_route = out->on_screen();
    bool first_frame = true;
    if (screen_route) {
      MCONTALINEA = 100;
    } else {
      class_heading_on_paper(cls);
      MCONTALINEA += 3;
    }
    const std::string family_key = xb::str(s.MNUMERO, 3);
    const char d = MDECLAR.empty() ? '1' : MDECLAR[0];
    const std::vector<std::pair<char, xb::Decimal>> phases = calc::person_item_groups(s, d);
    calc::ItemFields items(items_area);
    bool go_on = true;
    for (const auto& [who, mul] : phases) {
      const std::string prefix = family_key + std::string(1, who);
      for (bool found = items.first_of(prefix, cls);
           go_on && found && items.in_scope(prefix) && items.wealth_class() == cls;
           items.next(), found = !items_area.eof()) {
        if (MCONTALINEA >= s.MLINMAX) {
          if (screen_route) {
            if (!first_frame) {
              out->say(19, 4, "Continua esta clave ...");
              if (!key_or_end()) {
                go_on = false;
                break;
              }
            }
            frame(cls, total);
            first_frame = false;
          } else if (out->on_port()) {
            continue_sheet();
            class_heading_on_paper(cls);
            MCONTALINEA = 4;
          }
        }
        item_line(cls, items.text(), (items.value() * mul).round(2));
      }
    }
    items_area.set_order(1);
    if (!go_on) return false;
    if (screen_route) return key_or_end();
    s.MLIN += 1;
    out->say(
        s.MLIN, 47,
        cls == "A " ? std::string("S U M A . . .[  ]") : "T O T A L . .[" + std::string(F_TITULPAT(cls, "3")) + "]");
    out->say(s.MLIN, 65, wealth_list_amount(total));
    ++MCONTALINEA;
    return true;
  }

  bool listed(int slot_number) const { return slot(s.A_CLAVE, slot_number) > 0; }

  void list_page(int page) {
    const auto& P = s.A_LIQUIPAT;
    // Class `cls` (slot n) when it has items, with `total`, by default its slot.
    const auto list_with = [&](std::string_view cls, int n, const xb::Decimal& total) {
      return !listed(n) || list_class(cls, total);
    };
    const auto list = [&](std::string_view cls, int n) { return list_with(cls, n, slot(P, n)); };
    bool ok = true;
    switch (page) {
      case 2:
        ok = list_with("A ", wealth_slot::kUrbanRealEstate, slot(P, wealth_slot::kUrbanRealEstate) + s.MSUMVIVEXE) &&
             (!listed(wealth_slot::kUrbanRealEstate) || total_line("", 0, {}, true)) &&
             list("B ", wealth_slot::kRusticRealEstate);
        break;
      case 3:
        ok = list("C1", wealth_slot::kBusinessAssets) && list("C2", wealth_slot::kBusinessRealEstate) &&
             total_line("TOTAL BIENES Y DERECHOS AFECTOS . .[03]", 26, business_total(P)) &&
             list("C3", wealth_slot::kExemptBusinessAssets);
        break;
      case 4:
        ok = list("D ", wealth_slot::kAccounts) && list("E1", wealth_slot::kListedDebt) &&
             list("E2", wealth_slot::kUnlistedDebt);
        break;
      case 5:
        ok = list("F1", wealth_slot::kListedFunds) && list("F2", wealth_slot::kListedHoldings) &&
             list("F3", wealth_slot::kUnlistedFunds);
        break;
      case 6:
        ok = list("F4", wealth_slot::kUnlistedHoldings) && list("F6", wealth_slot::kExemptListedHoldings) &&
             list("F5", wealth_slot::kExemptUnlistedHoldings) && list("G ", wealth_slot::kLifeInsurance) &&
             list("H ", wealth_slot::kAnnuities);
        break;
      case 7:
        ok = list("I ", wealth_slot::kJewelleryAndVehicles) && list("J ", wealth_slot::kArt) &&
             list("K ", wealth_slot::kRightsOfUse) && list("L ", wealth_slot::kConcessions);
        break;
      case 8:
        ok = list("M ", wealth_slot::kIntellectualProperty) && list("N ", wealth_slot::kOptions) &&
             list("O ", wealth_slot::kOtherAssets);
        if (ok && out->on_screen() && !listed(wealth_slot::kOtherAssets)) screen(s).clear_area(5, 1, 21, 78);
        ok = ok && total_line("TOTAL BIENES Y DERECHOS . .[23]", 34, s.MTOTBIE) && list("DE", wealth_slot::kDebts);
        break;
      default:
        break;
    }
    if (!ok) ended = true;
  }

  // ---- The option ----------------------------------------------------------------

  bool has_data(int page) const { return page >= 1 && page <= 10 && slot(s.A_PAGINAPA, page) > 0; }

  void state_of(int row) {
    const xb::WorkArea& a = s.areas.area(kAreaLista);
    screen(s).say(row, 51, a.text("PATOBLIG").starts_with('+') ? "SI" : "NO");
    screen(s).say(row, 62, a.text("PATIMPRES").starts_with('+') ? "IMPRESA  " : "PENDIENTE");
  }

  void index_and_calculation() {
    clear_message_line(s);
    seek_template(s, "ro");
    for (int row = 8; row <= 17; ++row) {
      pass_template(1);
      screen(s).say(row, 1, template_line(s));
    }
    screen(s).say(23, 4, kCalculating);
    s.MCATALAN = 0;
    s.MCLADEC = "O";
    s.MOBLDEC = "-";
    s.MSUMVIVHAB = 0;
    s.MSUMVIVEXE = 0;
    calc::F_ZULCALPA(s, MDECLAR, kAreaRenta);
    calc::F_PATINGRE(s, MDECLAR);
    for (int n = 1; n <= 5; ++n) {
      if (has_data(n)) screen(s).say(n + 12, 1, "->");
      if (has_data(n + 5)) screen(s).say(n + 12, 38, "->");
    }
    clear_message_line(s);
    MPANTALLA = screen(s).save(2, 0, 24, 79);
  }

  void prompt_loop() {
    for (;;) {
      s.MOPCION = print ? "3" : "2";
      std::string answer =
          ask_display_page(s, print ? kTitlePrint : kTitleScreen, print ? kWealthPrintCodes : kWealthScreenCodes,
                           print ? kHintPrint : kHintScreen);
      if (answer == "-") return;
      if (answer == "+") {
        print = !print;
        continue;
      }
      if (answer.empty()) continue;
      if (answer != "00" && !has_data(page_number(answer))) {
        show_message(s, kNoData);
        continue;
      }
      if (!run(answer)) print = false;
    }
  }

  bool run(const std::string& code) {
    const std::string title = code == "00"   ? "TODAS LAS PAGINAS"
                              : code == "9 " ? "PAGINA RESUMEN"
                                             : "PAGINA " + code;  // "PAGINA 2 ": the code as typed
    clear_message_line(s);
    s.MLIN = 0;
    s.MCOL = 0;
    std::optional<OutputRoute> route;
    if (print) {
      screen(s).say(23, 4, "IMPRIMIENDO " + title);
      route = OutputRoute::open_print(s, kFileName);
      if (!route) {
        s.MOPCION = "2";
        return false;
      }
    } else {
      screen(s).clear_area(3, 1, 3, 78);
      screen(s).say(23, 4, "VISUALIZANDO " + title + "  / [Fin] FINALIZA");
      s.MLIN = 2;
      s.MLINMAX = 10;
      route = OutputRoute::screen(s);
    }
    out = &*route;
    MCONTALINEA = 0;
    std::vector<std::string> pages;
    if (code == "00") {
      pages = {"9 ", "10", "2 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 "};
    } else if (code == "9 ") {
      pages = {"9 ", "10"};
    } else {
      pages = {code};
    }
    ended = false;
    s.MCORTAR = "NO";
    int last = 0;  // the page written last
    for (const std::string& page_code : pages) {
      if (ended) break;
      const int n = page_number(page_code);
      if (!has_data(n)) continue;
      if (print) {
        if (last != 0) {
          // On the port, page 10 ends its sheet: the lists start a sheet of their own.
          if (code == "00" && out->on_port() && last == 10) {
            out->page_break();
            s.MLIN = 0;
            MCONTALINEA = 0;
          } else {
            out->say(s.MLIN + 1, 0, std::string(79, '-'));  // the ruler of the close, column 0
            s.MLIN += 3;
            MCONTALINEA += 2;
          }
        }
        heading_text = MNOMBREVIS + "  PAGINA " + page_code;
        out->say(s.MLIN, 1, heading_text);
        s.MLINMAX = static_cast<int>(s.MLONG.to_int()) - 10;
      } else {
        // Some lines of page 1 write only their fields: nothing of the index or of
        // the page before may stay beside them.
        screen(s).clear_area(5, 1, 21, 78);
        s.MLIN = 2;
      }
      if (n == 1 || n == 9) {
        page9(n == 9);
      } else if (n == 10) {
        page10();
      } else {
        list_page(n);
      }
      last = n;
    }
    if (print) {
      out->close();
    } else {
      screen(s).restore(MPANTALLA);
    }
    out = nullptr;
    return true;
  }
};

}  // namespace

std::string wealth_list_amount(const xb::Decimal& v) {
  return format_amount(v, v > xb::Decimal::parse("9999999.99").value_or(0) ? kPictureWealthWide : kPictureWealth);
}

void WealthDisplayPage::bracket(const calc::WealthQuota& quota) {
  F_VISPA(s_, out_, 1, 1, 13, quota.floor);
  F_VISPA(s_, out_, 0, 0, 32, quota.floor_quota);
  F_VISPA(s_, out_, 1, 1, 13, quota.rest);
  F_VISPA(s_, out_, 0, 0, 27, xb::str(quota.rate_percent, 4, 2));
  F_VISPA(s_, out_, 0, 0, 32, quota.rest_quota);
}

void ENTVISPA(Session& s) {
  const int caller = s.areas.selected();
  Display d(s);
  d.MMENUVAL = filing_members(s.MMENUDECLA);

  screen(s).restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitleScreen);
  screen(s).say(1, 4, "Familia    : ");
  screen(s).say(1, 17, xb::transform(s.MNUMERO, "999"));
  screen(s).say(1, 21, s.MNOMBRE);
  screen(s).say(23, 4, kCalculating);
  screen(s).say(5, 6, "DECLARANTE");
  screen(s).say(5, 47, kStateHeading);
  int p = 0;
  for (const char digit : d.MMENUVAL) {
    ++p;
    family_record(s);
    if (!find_person(s, digit - '0')) continue;
    screen(s).say(p + 6, 2, std::string(1, digit) + ".- " + s.areas.current().text("DECLANOM"));
    d.state_of(p + 6);
  }
  ChooserVars v;
  v.MMENUVAL = d.MMENUVAL;
  v.MPANTAENTR = screen(s).save(2, 0, 24, 79);

  for (;;) {
    s.MOPCION = "2";
    s.MMENSAJE.clear();
    v.MDECLAR = " ";
    F_DECLARAN(s, v, "xx");
    s.MOPCION = "2";
    if (v.MDECLAR == "-") break;
    d.MDECLAR = v.MDECLAR;
    d.MPERCE = v.MPERCE;
    d.print = false;
    family_record(s);
    find_person(s, d.MDECLAR.empty() ? 1 : d.MDECLAR[0] - '0');
    d.MNOMBREVIS = "PATRIMONIO : " + xb::str(s.MNUMERO, 3) + "/ " + d.MDECLAR + ".- " + v.MPERCE + " " +
                   s.areas.current().text("DECLANOM");
    screen(s).clear_area(5, 1, 21, 78);
    screen(s).say(5, 47, kStateHeading);
    d.state_of(7);
    d.index_and_calculation();
    d.prompt_loop();
  }
  s.MMENSAJE.clear();
  s.MOPCION = "2";
  s.areas.select(caller);
}

}  // namespace app::display
