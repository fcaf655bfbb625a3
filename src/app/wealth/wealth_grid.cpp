// The wealth grid: a row layout per class (its text pieces' columns, codes and
// hints), the class's items loaded into memory and edited row by row with
// scrolling and paging, and the write-back under each record's lock, passing
// over a record that no longer holds what it was loaded with.
#include "app/wealth/wealth_grid.hpp"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/shell/calculator.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/value/value.hpp"

namespace app::wealth {

using namespace xb::cp850::literals;

namespace {

constexpr std::string_view kHintTenure = "[P] P.Dominio /[N] Nuda P. /[M] Multipropiedad /";
constexpr std::string_view kHintUse = "[H] Viv.Habitual /[V] Vivienda / [L] Local / [O] Otro ";
constexpr std::string_view kHintEstate = "[U] Urbano / [R] Rústico "_cp850;
constexpr std::string_view kHintAnnuity = "[T] Temporal / [V] Vitalicia ";
constexpr std::string_view kHintRight = "[U] Usufructo /[D] Der.aprovecha. /[O] Otros /";
constexpr std::string_view kHintCalculator = "[+] Calculadora ";
constexpr std::string_view kHintValue = "(+) Calculadora / (Insert) Recupera Valor Ejerc. Anterior";
constexpr std::string_view kMovement = "Movimiento Pantalla : [Flechas : Arr./Aba.] / [Av.Pág.] / [Re.Pág.]"_cp850;
constexpr std::string_view kBlankDeletes = "En blanco borra. ";
constexpr std::string_view kLeave = "[-] Salir";
constexpr std::string_view kGuardando = "GUARDANDO ... ";
constexpr std::string_view kRegistroCambiado = "¡ REGISTRO CAMBIADO !"_cp850;
constexpr std::string_view kValorAnterior = "VALOR ANTERIOR";
constexpr std::string_view kSinRenta = "Sin Renta Asignada";
const xb::Decimal kWideFrom = xb::Decimal::from_parts(999999999, 2);  // 9,999,999.99

// The keys the first field's check releases.
constexpr int kFirstFieldKeys[] = {'+', '-', '.', con::key::kDown, con::key::kUp, con::key::kPgDn, con::key::kPgUp};

const GridRowLayout kRowA{{{2, 1, "PNM ", kHintTenure}, {4, 2, "HVLO ", kHintUse}, {6, 3, "", ""}, {27, 4, "", ""}}, 1};
const GridRowLayout kRowB{
    {{2, 1, "PNM ", kHintTenure}, {4, 2, "", ""}, {25, 3, "", ""}, {37, 4, "", ""}, {49, 5, "", ""}, {57, 6, "", ""}},
    1};
const GridRowLayout kRowC1{{{2, 2, "", ""}, {10, 3, "", ""}, {37, 1, "", ""}}, 2};
const GridRowLayout kRowC2{{{2, 2, "", ""}, {10, 3, " UR", kHintEstate}, {12, 4, "", ""}, {37, 1, "", ""}}, 2};
const GridRowLayout kRowD{{{2, 1, "", ""}, {44, 2, "", ""}}, 1};
const GridRowLayout kRowOne{{{2, 1, "", ""}}, 1};
const GridRowLayout kRowH{{{2, 1, "", ""}, {49, 2, "TV", kHintAnnuity}, {51, 3, "", kHintCalculator, true}}, 1};
const GridRowLayout kRowK{
    {{2, 1, "UDO ", kHintRight}, {4, 2, "", ""}, {25, 3, "", ""}, {51, 4, "", kHintCalculator, true}}, 1};

con::Screen& screen(Session& s) { return s.console.screen(); }

std::string three_digits(const xb::Decimal& family) {
  char number[8];
  std::snprintf(number, sizeof number, "%3lld", static_cast<long long>(family.to_int()));
  return number;
}

const TextPiece& piece_of(const WealthGrid& g, int piece) { return g.cls->text[static_cast<std::size_t>(piece - 1)]; }

std::string picture_of(const WealthGrid& g, const GridColumn& c) {
  if (c.amount) return std::string(kValuePicture);
  return std::string(static_cast<std::size_t>(piece_of(g, c.piece).width), '!');
}

bool blank(std::string_view text) { return xb::alltrim(text).empty(); }

void restore_at(Session& s, const con::SavedArea& image, int row) {
  con::SavedArea at = image;
  at.top = row;
  at.bottom = row;
  screen(s).restore(at);
}

// A one-character code among `accept` (a blank only when `accept` holds one).
bool accepted(std::string_view accept, const std::string& value) {
  if (accept.empty()) return true;
  const char c = value.empty() ? ' ' : value.front();
  return accept.find(c) != std::string_view::npos;
}

void draw_row(Session& s, const WealthGrid& g, int row, const GridItem& item) {
  restore_at(s, g.M_LINPATRI, row);
  if (blank(item.A_VAR[static_cast<std::size_t>(g.row->first_piece - 1)])) return;
  for (const GridColumn& c : g.row->columns) {
    if (c.amount) {
      screen(s).say(row, c.col, xb::transform(item.A_UNITS, kValuePicture));
    } else {
      screen(s).say(row, c.col, item.A_VAR[static_cast<std::size_t>(c.piece - 1)]);
    }
  }
  screen(s).say(row, kValueCol, xb::transform(item.A_VALO, kValuePicture));
}

void footer(Session& s, const GridItem& item) {
  if (item.A_APAR != "  " && !item.A_APAR.empty()) {
    screen(s).say(kFooterRow, 4, "Apart.Renta : " + item.A_APAR);
    screen(s).say(kFooterRow, 21, "Elemento : " + xb::transform(xb::Decimal(item.A_ELEM), "999"));
  } else {
    screen(s).say(kFooterRow, 4, kSinRenta);
  }
}

// ---- Field functions ----

bool F_WHEVAR1(Session& s, std::string_view hint) {
  screen(s).say(21, 4, kMovement);
  clear_message_line(s);
  screen(s).say(23, 4, std::string(kBlankDeletes) + std::string(hint) + std::string(kLeave));
  s.M_ULTIMA_T = 0;
  bind_keys(s, kWealthGridKeys, F_SETKEY);
  return true;
}

bool F_VALVAR1(Session& s, const std::string& value, std::string_view accept) {
  if (!accepted(accept, value)) {
    // Refused: the cursor stays in the first field, whose keys stay bound.
    s.M_ULTIMA_T = 0;
    ring_bell(s);
    return false;
  }
  if (blank(value) || s.M_ULTIMA_T != 0) s.editor.end_read();
  screen(s).clear_area(21, 1, 21, 78);
  unset_keys(s, kFirstFieldKeys);
  return true;
}

bool F_WHEVAR(Session& s, std::string_view hint, bool amount) {
  clear_message_line(s);
  screen(s).say(23, 4, hint);
  if (amount) set_key(s, '+', F_CALCULA);
  s.M_ULTIMA_T = 0;
  return true;
}

bool F_VALVAR(Session& s, const std::string& value, std::string_view accept, bool amount) {
  if (!amount && accept != " " && accept != "+" && !accepted(accept, value)) {
    ring_bell(s);
    return false;
  }
  if (s.M_ULTIMA_T != 0) s.editor.end_read();
  if (amount) unset_key(s, '+');
  return true;
}

void bind_value_keys(Session& s, WealthGrid& g, long n);

// "+" (calculator) and Insert (last year's value) on the value of item `n`.
bool F_CALVALPA(Session& s, WealthGrid& g, long n) {
  unset_key(s, con::key::kIns);
  const int k = s.console.last_key();
  GridItem& item = g.items[static_cast<std::size_t>(n - 1)];
  if (k == '+') {
    F_CALCULA(s);
  } else if (k == con::key::kIns) {
    F_ABRECUAD(s, 5, 63, 10, 79, kValorAnterior);
    xb::Decimal last = item.A_VALOR_AN;
    bool cancelled = false;
    s.console.bind(con::key::kEsc, [&s, &cancelled](const std::string&) {
      cancelled = true;
      s.editor.end_read();
    });
    unset_key(s, '+');
    F_GET(s, 9, 65, con::var("MVALORANT", last), std::string(kValuePicture));
    s.editor.read();
    F_CIERCUAD(s);
    if (!cancelled) item.A_VALO = last;
  }
  bind_value_keys(s, g, n);
  set_key(s, con::key::kEsc, F_ESCAREN);
  s.M_ULTIMA_T = 0;
  return true;
}

void bind_value_keys(Session& s, WealthGrid& g, long n) {
  for (int key : {int{'+'}, con::key::kIns})
    s.console.bind(key, [&s, &g, n](const std::string&) { F_CALVALPA(s, g, n); });
}

bool F_WHEVALPA(Session& s, WealthGrid& g, long n) {
  clear_message_line(s);
  screen(s).say(23, 4, kHintValue);
  bind_value_keys(s, g, n);
  set_key(s, con::key::kEsc, F_ESCAREN);
  return true;
}

bool F_VALVALPA(Session& s) {
  unset_key(s, '+');
  unset_key(s, con::key::kIns);
  set_key(s, con::key::kEsc, F_ESCAREN);
  if (s.M_ULTIMA_T != 0) s.editor.end_read();
  return true;
}

// The fields of item `n` on screen row `row`, then the read.
void read_row(Session& s, WealthGrid& g, long n, int row) {
  GridItem& item = g.items[static_cast<std::size_t>(n - 1)];
  bool first = true;
  for (const GridColumn& c : g.row->columns) {
    const GridColumn* col = &c;
    con::VarRef ref =
        c.amount ? con::var("A_UNITS", item.A_UNITS)
                 : con::var("A_VAR" + std::to_string(c.piece), item.A_VAR[static_cast<std::size_t>(c.piece - 1)]);
    std::string* text = c.amount ? nullptr : &item.A_VAR[static_cast<std::size_t>(c.piece - 1)];
    if (first) {
      F_GET(
          s, row, c.col, ref, picture_of(g, c), [&s, col] { return F_WHEVAR1(s, col->hint); },
          [&s, col, text] { return F_VALVAR1(s, *text, col->accept); });
      first = false;
    } else {
      F_GET(
          s, row, c.col, ref, picture_of(g, c), [&s, col] { return F_WHEVAR(s, col->hint, col->amount); },
          [&s, col, text] { return F_VALVAR(s, text == nullptr ? std::string() : *text, col->accept, col->amount); });
    }
  }
  F_GET(
      s, row, kValueCol, con::var("A_VALO", item.A_VALO), std::string(kValuePicture),
      [&s, &g, n] { return F_WHEVALPA(s, g, n); }, [&s] { return F_VALVALPA(s); });
  s.editor.read();
}

}  // namespace

const GridRowLayout* grid_row_layout(std::string_view stored) {
  const WealthClass* c = find_wealth_class(stored);
  if (c == nullptr) return nullptr;
  if (stored == "A ") return &kRowA;
  if (stored == "B ") return &kRowB;
  if (stored == "C1") return &kRowC1;
  if (stored == "C2" || stored == "C3") return &kRowC2;
  if (stored == "D ") return &kRowD;
  if (stored == "H ") return &kRowH;
  if (stored == "K ") return &kRowK;
  return &kRowOne;
}

WealthGrid make_grid(std::string_view stored, const xb::Decimal& family, long person) {
  WealthGrid g;
  g.cls = find_wealth_class(stored);
  g.row = grid_row_layout(stored);
  g.MCLAVE = std::string(stored);
  g.family = family;
  g.person = person;
  g.MAMBITO = three_digits(family) + std::to_string(person) + g.MCLAVE;
  g.M_VACIVAR = split_by_layout(g.cls->text, "");
  return g;
}

void save_grid_frame(Session& s, WealthGrid& g) {
  g.M_LINPATRI = screen(s).save(kGridFirstRow, 1, kGridFirstRow, 78);
  g.M_LINPIEPA = screen(s).save(kFooterRow, 1, kFooterRow, 78);
}

bool F_BUSCAPAT(Session& s, WealthGrid& g) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  g.items.clear();
  g.MTOTAL = 0;
  g.M_VACIVAR = split_by_layout(g.cls->text, "");
  a.seek(g.MAMBITO);
  for (; !a.eof() && a.key().starts_with(g.MAMBITO); a.skip(1)) {
    const std::string texto = a.text("TEXTO");
    if (blank(texto)) continue;
    GridItem item;
    item.A_REGI = static_cast<long>(a.recno());
    item.A_VAR = split_by_layout(g.cls->text, texto);
    for (const GridColumn& c : g.row->columns)
      if (c.amount) item.A_UNITS = units_value(item.A_VAR[static_cast<std::size_t>(c.piece - 1)]);
    item.A_VALO = a.number("VALOR");
    item.A_CLAV = xb::padr(a.text("CLAVE"), 2);
    item.A_ELEM = static_cast<long>(a.number("ELEMENTO").to_int());
    item.A_APAR = xb::padr(a.text("APARTADO"), 2);
    item.A_VALOR_AN = a.number("VALORANT");
    item.loaded_family = a.number("RENTANUM");
    item.loaded_person = static_cast<long>(a.number("DECLANUM").to_int());
    item.loaded_class = item.A_CLAV;
    g.items.push_back(std::move(item));
  }
  if (g.items.empty()) {
    s.MPASA = "-";
    F_MASPATRI(g);
  }
  g.MTOTAL = grid_total(g);
  return true;
}

bool F_SAYPATRI(Session& s, const WealthGrid& g, int first_row, int last_row, long first_item) {
  long n = first_item;
  for (int row = first_row; row <= last_row; ++row, ++n) {
    if (n >= 1 && n <= g.M_LEN()) {
      draw_row(s, g, row, g.items[static_cast<std::size_t>(n - 1)]);
    } else {
      restore_at(s, g.M_LINPATRI, row);
    }
  }
  return true;
}

xb::Decimal grid_total(const WealthGrid& g) {
  xb::Decimal total;
  for (const GridItem& item : g.items) total += item.A_VALO.round(2);
  return total;
}

void show_grid_total(Session& s, const WealthGrid& g) {
  const bool wide = g.MTOTAL > kWideFrom;
  screen(s).say(kFooterRow, kValueCol, xb::transform(g.MTOTAL, wide ? kWideValuePicture : kValuePicture));
}

void F_MASPATRI(WealthGrid& g) {
  GridItem item;
  item.A_VAR = g.M_VACIVAR;
  item.A_CLAV = g.MCLAVE;
  g.items.push_back(std::move(item));
}

bool F_ANULAPAT(WealthGrid& g, long n) {
  GridItem& item = g.items[static_cast<std::size_t>(n - 1)];
  if (!blank(item.A_VAR[static_cast<std::size_t>(g.row->first_piece - 1)])) return false;
  item.A_VAR = g.M_VACIVAR;
  item.A_UNITS = 0;
  item.A_VALO = 0;
  item.A_CLAV = "  ";
  item.A_VALOR_AN = 0;
  return true;
}

bool F_DATOSPAT(Session& s, WealthGrid& g) {
  for (;;) {
    s.M_ULTIMA_T = 0;
    const int row = g.M_LIN + g.M_POS;
    restore_at(s, g.M_LINPATRI, row);
    GridItem& item = g.items[static_cast<std::size_t>(g.M_NUM - 1)];
    footer(s, item);
    read_row(s, g, g.M_NUM, row);
    if (s.MPASA == "+") {  // Esc
      unset_keys(s, kFirstFieldKeys);
      unset_key(s, con::key::kIns);
      return false;
    }
    GridItem& done = g.items[static_cast<std::size_t>(g.M_NUM - 1)];
    if (F_ANULAPAT(g, g.M_NUM)) {
      restore_at(s, g.M_LINPATRI, row);
    } else {
      done.A_CLAV = g.MCLAVE;
      draw_row(s, g, row, done);
    }
    screen(s).restore(g.M_LINPIEPA);
    g.MTOTAL = grid_total(g);
    show_grid_total(s, g);

    switch (s.M_ULTIMA_T) {
      case '-':
        return true;
      case con::key::kUp:
        if (g.M_NUM > 1) {
          --g.M_NUM;
          --g.M_POS;
        }
        break;
      case con::key::kPgDn:
        g.M_NUM = g.M_NUM + (kGridRows - g.M_POS) < g.M_LEN() ? g.M_NUM + (kGridRows - g.M_POS) : g.M_LEN();
        g.M_POS = 1;
        F_SAYPATRI(s, g, kGridFirstRow, kGridFirstRow + kGridRows - 1, g.M_NUM);
        break;
      case con::key::kPgUp:
        g.M_NUM = g.M_NUM - (kGridRows - 2 + g.M_POS) > 1 ? g.M_NUM - (kGridRows - 2 + g.M_POS) : 1;
        g.M_POS = 1;
        F_SAYPATRI(s, g, kGridFirstRow, kGridFirstRow + kGridRows - 1, g.M_NUM);
        break;
      default:  // Down, or the row completed with Enter
        ++g.M_NUM;
        ++g.M_POS;
        break;
    }
    if (g.M_POS > kGridRows) {
      screen(s).scroll(kGridFirstRow, 1, kGridFirstRow + kGridRows - 1, 78, 1);
      g.M_POS = kGridRows;
    } else if (g.M_POS < 1) {
      screen(s).scroll(kGridFirstRow, 1, kGridFirstRow + kGridRows - 1, 78, -1);
      g.M_POS = 1;
      draw_row(s, g, kGridFirstRow, g.items[static_cast<std::size_t>(g.M_NUM - 1)]);
    }
    if (g.M_NUM > g.M_LEN()) F_MASPATRI(g);
  }
}

std::string item_text(const WealthGrid& g, const GridItem& item) {
  std::vector<std::string> pieces = item.A_VAR;
  for (const GridColumn& c : g.row->columns)
    if (c.amount) pieces[static_cast<std::size_t>(c.piece - 1)] = units_text(item.A_UNITS, true);
  return pack_by_layout(g.cls->text, pieces);
}

namespace {

// Whether the save appends a record for this row: a row typed where none was loaded.
bool row_appends(const WealthGrid& g, const GridItem& item) { return item.A_REGI == 0 && !blank(item_text(g, item)); }

}  // namespace

bool adds_records(const WealthGrid& g) {
  for (const GridItem& item : g.items)
    if (row_appends(g, item)) return true;
  return false;
}

bool rewrites_income_text(Session& s, const WealthGrid& g) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  for (const GridItem& item : g.items) {
    if (item.A_REGI == 0 || item.A_APAR == "  ") continue;
    const std::string texto = item_text(g, item);
    if (blank(texto)) continue;
    a.go_to(static_cast<std::uint32_t>(item.A_REGI));
    if (!a.eof() && xb::rtrim(a.text("TEXTO")) != xb::rtrim(texto)) return true;
  }
  return false;
}

bool F_TRASPASA(Session& s, WealthGrid& g) {
  clear_message_line(s);
  screen(s).say(23, 4, kGuardando);
  const int caller = s.areas.selected();
  s.areas.select(kAreaRenta);
  xb::WorkArea& a = s.areas.current();
  // The rows added first: an append the table refuses after all then leaves the
  // rows already stored as they were.
  for (const GridItem& item : g.items) {
    if (!row_appends(g, item)) continue;  // the same decision the refusal asked
    const std::string texto = item_text(g, item);
    ADDREC(s, 0);
    a.set_number("RENTANUM", g.family);
    a.set_text("CLAVE", g.MCLAVE);
    a.set_number("DECLANUM", xb::Decimal(g.person));
    a.set_text("APARTADO", "  ");
    a.set_text("TEXTO", texto);
    a.set_number("VALOR", item.A_VALO);
    a.flush();
  }
  for (const GridItem& item : g.items) {
    if (item.A_REGI == 0) continue;
    const std::string texto = item_text(g, item);
    const bool empty = blank(texto);
    a.go_to(static_cast<std::uint32_t>(item.A_REGI));
    RECLOCK(s, 0);
    a.go_to(static_cast<std::uint32_t>(item.A_REGI));  // as it stands now that it is locked
    const bool same = !a.eof() && !a.deleted() && a.number("RENTANUM") == item.loaded_family &&
                      a.number("DECLANUM").to_int() == item.loaded_person &&
                      xb::padr(a.text("CLAVE"), 2) == item.loaded_class &&
                      xb::padr(a.text("APARTADO"), 2) == item.A_APAR;
    if (!same) {
      UNLOCK(s);
      show_message(s, kRegistroCambiado);
      screen(s).clear_area(23, 1, 23, 78);
      screen(s).say(23, 4, kGuardando);
      continue;
    }
    if (empty) {
      if (item.A_APAR == "  ") {
        a.delete_record();
      } else {
        a.set_text("CLAVE", "  ");
      }
    } else {
      a.set_text("TEXTO", texto);
      a.set_number("VALOR", item.A_VALO);
    }
    a.flush();
  }
  UNLOCK(s);
  s.areas.select(caller);
  return true;
}

std::vector<ScreenLayout> wealth_grid_layouts() {
  // The first grid row over the class page as the grid draws it (from the
  // page's third record on row 5); every grid row has the same blank image.
  std::vector<ScreenLayout> all;
  for (const WealthClass& c : wealth_classes()) {
    WealthGrid g = make_grid(c.stored, xb::Decimal(1), 1);
    F_MASPATRI(g);
    ScreenLayout l = caption_page("PATRIMONIO " + std::string(c.stored), c.page, 0);
    l.caption_from = 2;
    const int row = kGridFirstRow;
    bool first = true;
    for (const GridColumn& col : g.row->columns) {
      const int width = col.amount ? static_cast<int>(kValuePicture.size()) : piece_of(g, col.piece).width;
      const std::string name = col.amount ? "A_UNITS" : "A_VAR" + std::to_string(col.piece);
      // As F_WHEVAR1 (the first field) and F_WHEVAR write them.
      const std::string hint = first ? std::string(kBlankDeletes) + std::string(col.hint) + std::string(kLeave)
                                     : std::string(col.hint);
      l.fields.push_back({row, col.col, width, name, {{kPromptCol, hint, name}}});
      first = false;
    }
    l.fields.push_back({row, kValueCol, static_cast<int>(kValuePicture.size()), "A_VALO",
                        {{kPromptCol, std::string(kHintValue), "A_VALO"}}});
    l.prompts = {{kPromptCol, std::string(kGuardando), "saving"}, {kPromptCol, std::string(kRegistroCambiado), "changed"}};
    all.push_back(std::move(l));
  }
  return all;
}

}  // namespace app::wealth
