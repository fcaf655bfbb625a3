// The wealth band: the class prompt with its table window, the class's fields
// read from a table per class over the class's text layout and the asset's
// value with its calculator and last year's value; and F_ASIGPATR, which lists
// the family's free wealth items and adopts the one chosen.
#include "app/income/wealth_band.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/data/item_codes.hpp"
#include "app/shell/calculator.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/keys.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

using namespace xb::cp850::literals;
using xb::Decimal;

namespace {

constexpr std::string_view kPatrimonio = " PATRIMONIO : ";
constexpr std::string_view kClassHint = "[  ] Sin Patrimonio /[. ] Busca Tabla /[+ ] Asignación Patrimonio Libre"_cp850;
constexpr std::string_view kTableTitle = " TABLA DE CLAVES DE PATRIMONIO ";
constexpr std::string_view kBlancoBorra = "Blanco borra.";
constexpr std::string_view kValueHint = "(+) Calculadora / (Insert) Recupera Valor Ejerc. Anterior";
constexpr std::string_view kValorAnterior = "VALOR ANTERIOR";
constexpr std::string_view kAmountPicture = "99,999,999.99";
constexpr std::string_view kAdoptTitle = "/ ASIGNACION DE PATRIMONIO LIBRE ";
constexpr std::string_view kAdoptHeader =
    "Rgtro.    Descripción                                                Valor"_cp850;
constexpr std::string_view kRegistroPrompt = "¿ REGISTRO ?        (.) Buscar /(-) Salir "_cp850;
constexpr std::string_view kNoHayLibres = "¡ NO HAY LIBRES !"_cp850;
constexpr std::string_view kNoValido = "¡ NO VALIDO !"_cp850;
constexpr std::string_view kNoClass = "**";  // MCLAVEANT: the pieces were taken for no class
constexpr int kFreePage = 10;                // free items listed per page

con::Screen& screen(Session& s) { return s.console.screen(); }

bool all_blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

std::string three(long n) {
  char out[16];
  std::snprintf(out, sizeof out, "%3ld", n);
  return out;
}

// One field of a class's row 11: its column, the piece it edits (0: the
// amount of classes H and K, kept as a number while edited), its picture (""
// for the piece's width in upper case), hint and accepted codes.
struct BandField {
  int col;
  int piece;
  std::string_view picture;
  std::string_view hint;  // "" clears the hint line
  std::string_view codes;  // "" any
};

constexpr std::string_view kTenureHint = "Blanco borra. /[P] P.Dominio /[N] Nuda P. /[M] Multiprop.";
constexpr std::string_view kUseHint = "[H] Viv.Habitual /[V] Vivienda /[L] Local /[O] Otro";
constexpr std::string_view kEstateHint = "[U] Urbano /[R] Rústico"_cp850;
constexpr std::string_view kRentHint = "[T] Temporal /[V] Vitalicia";
constexpr std::string_view kRightHint = "Blanco borra. /[U] Usufructo /[D] Der.aprovecha. /[O] Otros";

constexpr BandField kFieldsA[] = {
    {2, 1, "!", kTenureHint, " PNM"}, {4, 2, "!", kUseHint, " HVLO"}, {6, 3, "", "", ""}, {27, 4, "", "", ""}};
constexpr BandField kFieldsB[] = {{2, 1, "!", kTenureHint, " PNM"}, {4, 2, "", "", ""},  {25, 3, "", "", ""},
                                  {37, 4, "", "", ""},              {49, 5, "", "", ""}, {57, 6, "", "", ""}};
constexpr BandField kFieldsC1[] = {{2, 2, "", kBlancoBorra, ""}, {10, 3, "", "", ""}, {37, 1, "", "", ""}};
constexpr BandField kFieldsC2[] = {
    {2, 2, "", kBlancoBorra, ""}, {10, 3, "!", kEstateHint, " UR"}, {12, 4, "", "", ""}, {37, 1, "", "", ""}};
constexpr BandField kFieldsD[] = {{2, 1, "", kBlancoBorra, ""}, {44, 2, "", "", ""}};
constexpr BandField kFieldsOne[] = {{2, 1, "", kBlancoBorra, ""}};
constexpr BandField kFieldsH[] = {
    {2, 1, "", kBlancoBorra, ""}, {49, 2, "!", kRentHint, "TV"}, {51, 0, kAmountPicture, "", ""}};
constexpr BandField kFieldsK[] = {
    {2, 1, "!", kRightHint, " UDO"}, {4, 2, "", "", ""}, {25, 3, "", "", ""}, {51, 0, kAmountPicture, "", ""}};

std::span<const BandField> fields_of(std::string_view stored) {
  if (stored == "A ") return kFieldsA;
  if (stored == "B ") return kFieldsB;
  if (stored == "C1") return kFieldsC1;
  if (stored == "C2" || stored == "C3") return kFieldsC2;
  if (stored == "D ") return kFieldsD;
  if (stored == "H ") return kFieldsH;
  if (stored == "K ") return kFieldsK;
  return kFieldsOne;
}

// The piece of classes H and K that holds an amount in whole units.
int units_piece(std::string_view stored) {
  if (stored == "H ") return 3;
  if (stored == "K ") return 4;
  return 0;
}

// The band's own variables while one item's class is edited.
struct Band {
  std::string answer;                  // MCLAVEPATR: the class answer, menu code
  std::string texto;                   // MTEXTOPATR
  Decimal valor;                       // MVALORPATR
  std::vector<std::string> pieces;     // MC1 .. MC6, 1-based
  Decimal units;                       // the amount piece of classes H and K while edited
  std::string anterior{kNoClass};      // MCLAVEANT (stored code)
  std::string borra;                   // MBORRAPATR: the line that blanks row 11
};

// The item's class as the band shows it outside an edit.
void show_class(Session& s, const ItemWork& w) {
  if (all_blank(w.MCLAVE)) {
    screen(s).say(5, 15, "  ");
    return;
  }
  screen(s).say(5, 15, xb::padr(w.MCLAVE, 2).substr(0, 2));
  screen(s).say(5, 18, xb::padr(w.MTEXTO, 60).substr(0, 60));
}

// The screen-text lines of page `key` from record `skip` + 1 on, `n` of them
// (blank past the page's end). Area 2 is left selected.
std::vector<std::string> page_lines(Session& s, std::string_view key, int skip, int n) {
  s.areas.select(kAreaTexto);
  xb::WorkArea& t = s.areas.current();
  std::vector<std::string> lines;
  bool on = t.seek(key);
  if (on) t.skip(skip);
  for (int k = 0; k < n; ++k) {
    const bool here = on && !t.eof() && t.text("CLAVE") == key;
    lines.push_back(here ? xb::padr(t.text("TEXTO"), 78).substr(0, 78) : std::string(78, ' '));
    if (here) t.skip(1);
  }
  return lines;
}

// "." at the class prompt: the class table in a window that stays until the
// next answer.
void open_class_table(Session& s) {
  F_ABRECUAD(s, 6, 1, 22, 78, kTableTitle);
  const std::vector<std::string> lines = page_lines(s, "p0", 4, 12);
  for (int k = 0; k < 12; ++k) screen(s).say(9 + k, 2, lines[static_cast<std::size_t>(k)].substr(1, 76));
}

// The class window: its frame, the class's caption and its column title; the
// sixth caption line becomes the blanking line.
void open_class_window(Session& s, const ItemWork& w, const WealthClass& c, Band& b) {
  F_ABRECUAD(s, 4, 0, 24, 79,
             " ELEMENTO : " + three(w.MELEMENTO) + "/ " + std::string(F_TITULPAT(c.stored, "1")) + " ");
  const std::vector<std::string> lines = page_lines(s, c.page, 1, 6);
  for (int k = 0; k < 6; ++k) screen(s).say(7 + k, 1, lines[static_cast<std::size_t>(k)]);
  std::string bottom = "\xC0";  // └
  for (int k = 0; k < 76; ++k) bottom += '\xC4';  // ─
  bottom += '\xD9';  // ┘
  screen(s).say(13, 1, bottom);
  b.borra = lines[5];
  screen(s).say(9, 8, F_TITULPAT(c.stored, "2"));
}

// F_CALPAT: the value field's keys. "+" the calculator, Insert last year's
// value in a window of its own (Enter takes it, Esc leaves the value).
void bind_value_keys(Session& s, ItemWork& w);

void F_CALPAT(Session& s, ItemWork& w, int key) {
  unset_key(s, con::key::kIns);
  if (key == '+') {
    F_CALCULA(s);
  } else {
    const con::Field* field = s.editor.active_field();
    if (field != nullptr) {
      const con::VarRef target = field->var;
      set_key(s, con::key::kEsc, F_SETVALID);  // Esc leaves the value as it is
      unset_key(s, '+');
      F_ABRECUAD(s, 5, 63, 10, 79, kValorAnterior);
      Decimal prior = w.MVALORANT;
      F_GET(s, 9, 65, con::var("MVALORANT", prior), std::string(kAmountPicture));
      s.editor.read();
      if (s.console.last_key() != con::key::kEsc) target.set(xb::Value(prior));
      F_CIERCUAD(s);
    }
  }
  bind_value_keys(s, w);
}

void bind_value_keys(Session& s, ItemWork& w) {
  s.console.bind('+', [&s, &w](const std::string&) { F_CALPAT(s, w, '+'); });
  s.console.bind(con::key::kIns, [&s, &w](const std::string&) { F_CALPAT(s, w, con::key::kIns); });
  set_key(s, con::key::kEsc, F_ESCAREN);
}

// F_WHEPAT: the value field's hint and keys.
bool F_WHEPAT(Session& s, ItemWork& w) {
  clear_message_line(s);
  screen(s).say(23, 4, kValueHint);
  bind_value_keys(s, w);
  return true;
}

// F_VALPAT: the value field's check.
bool F_VALPAT(Session& s) {
  unset_key(s, '+');
  unset_key(s, con::key::kIns);
  set_key(s, con::key::kEsc, F_ESCAREN);
  return true;
}

// F_BORRAPAT: the first field left blank empties the band and ends the read.
bool F_BORRAPAT(Session& s, Band& b, int first) {
  if (!all_blank(b.pieces[static_cast<std::size_t>(first)])) return false;
  for (std::string& p : b.pieces) p = std::string(p.size(), ' ');
  b.units = 0;
  b.valor = 0;
  b.anterior = std::string(kNoClass);
  screen(s).say(11, 1, b.borra);
  s.editor.end_read();
  return true;
}

// Steps 5 of the band: the class's fields and the value, read. False after Esc.
bool read_class_fields(Session& s, ItemWork& w, const WealthClass& c, Band& b) {
  const std::vector<std::string> split = split_by_layout(c.text, b.texto);
  b.pieces.assign(1, std::string());
  b.pieces.insert(b.pieces.end(), split.begin(), split.end());
  const int units = units_piece(c.stored);
  if (units != 0) b.units = units_value(b.pieces[static_cast<std::size_t>(units)]);

  const std::span<const BandField> fields = fields_of(c.stored);
  const int first = fields.front().piece;
  for (const BandField& f : fields) {
    const bool is_first = &f == &fields.front();
    con::VarRef ref = f.piece == 0
                          ? con::var("MVALOR", b.units)
                          : con::element("MC", b.pieces, [p = f.piece] { return long{p}; });
    std::string picture(f.picture);
    if (picture.empty()) picture.assign(b.pieces[static_cast<std::size_t>(f.piece)].size(), '!');
    const std::string hint(is_first && f.hint.empty() ? kBlancoBorra : f.hint);
    const std::string codes(f.codes);
    F_GET(
        s, 11, f.col, ref, picture,
        [&s, hint] {
          if (hint.empty()) clear_message_line(s);
          else F_WHEN(s, 1, hint);
          return true;
        },
        [&s, &b, is_first, first, codes, piece = f.piece] {
          if (is_first && F_BORRAPAT(s, b, first)) return true;
          if (codes.empty()) return true;
          return F_MENU(s, b.pieces[static_cast<std::size_t>(piece)], codes);
        });
  }
  F_GET(
      s, 11, 65, con::var("MVALORPATR", b.valor), std::string(kAmountPicture),
      [&s, &w] { return F_WHEPAT(s, w); }, [&s] { return F_VALPAT(s); });
  set_key(s, con::key::kEsc, F_ESCAREN);
  s.editor.read();
  for (int key : {int{'+'}, int{con::key::kIns}, int{con::key::kEsc}}) unset_key(s, key);
  return s.MPASA != "+";
}

// The class prompt (step 3): the answer in `b.answer`; false after Esc.
bool ask_class(Session& s, Band& b) {
  s.editor.set_confirm(false);
  set_key(s, '+', F_SETMENU);
  set_key(s, '.', F_SETMENU);
  set_key(s, con::key::kEsc, F_ESCAREN);
  ring_bell(s);
  b.answer = xb::padr(b.answer, 2).substr(0, 2);
  F_GET(
      s, 5, 15, con::var("MCLAVEPATR", b.answer), "!!", [&s] { return F_WHEN(s, 1, kClassHint); },
      [&s, &b] { return F_MENU(s, b.answer, kWealthBandAnswers); });
  s.editor.read();
  for (int key : {int{'+'}, int{'.'}, int{con::key::kEsc}}) unset_key(s, key);
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  b.answer = xb::padr(b.answer, 2).substr(0, 2);
  return s.MPASA != "+";
}

// The band's result shown again over the restored rows 4-6.
void finish(Session& s, const ItemWork& w, const con::SavedArea& rows, int area) {
  screen(s).restore(rows);
  show_class(s, w);
  s.areas.select(area);
}

}  // namespace

std::vector<PromptText> wealth_band_prompts() {
  std::vector<PromptText> out{{kPromptCol, hint_line(1, kClassHint), "MCLAVEPATR"},
                              {kPromptCol, std::string(kValueHint), "MVALORPATR"}};
  for (std::string_view hint : {kTenureHint, kUseHint, kEstateHint, kRentHint, kRightHint, kBlancoBorra})
    out.push_back({kPromptCol, hint_line(1, hint), "band piece"});
  return out;
}

std::vector<long> free_wealth_items(Session& s, const Decimal& family, std::string_view person) {
  s.areas.select(kAreaRenta);
  xb::WorkArea& a = s.areas.current();
  a.set_order(1);
  const std::string key = scope_key(family, person, "") + "  ";
  std::vector<long> found;
  for (bool on = a.seek(key); on && in_scope(a, key); a.skip(1)) {
    if (a.deleted() || a.text("APARTADO") != "  " || a.number("RENTANUM") != family) continue;
    if (!is_wealth_class(a.text("CLAVE"))) continue;  // the bank account, the invoice lines
    found.push_back(static_cast<long>(a.recno()));
  }
  return found;
}

bool F_ASIGPATR(Session& s, ItemWork& w) {
  const std::string person = w.MDECLAR.empty() ? std::string("0") : w.MDECLAR.substr(0, 1);
  std::string message;
  clear_message_line(s);
  F_ABRECUAD(s, 4, 0, 22, 79, " ELEMENTO : " + three(w.MELEMENTO) + std::string(kAdoptTitle));
  screen(s).say(8, 1, kAdoptHeader);
  const std::vector<long> items = free_wealth_items(s, s.MNUMERO, person);
  xb::WorkArea& a = s.areas.current();
  if (items.empty()) message = std::string(kNoHayLibres);

  std::size_t next = 0;  // the first item of the next page
  const auto list_page = [&] {
    if (items.empty()) return;
    if (next >= items.size()) next = 0;
    int row = 9;
    for (int k = 0; k < kFreePage && next < items.size(); ++k, ++next, ++row) {
      a.go_to(static_cast<std::uint32_t>(items[next]));
      screen(s).say(row, 1, xb::transform(Decimal(static_cast<long>(next + 1)), "9,999"));
      screen(s).say(row, 7, xb::padr(a.text("TEXTO"), 60).substr(0, 60));
      screen(s).say(row, 67, xb::transform(a.number("VALOR"), "9,999,999.99"));
    }
    screen(s).clear_area(row, 1, 19, 78);
  };
  list_page();

  std::optional<long> chosen;
  for (;;) {
    screen(s).clear_area(21, 1, 21, 78);
    screen(s).say(21, 4, std::string(kRegistroPrompt) + message);
    Decimal answer = 0;
    s.editor.set_confirm(false);
    set_key(s, '.', F_SETMENU);
    set_key(s, '-', F_SETMENU);
    F_GET(s, 21, 17, con::var("MREGISTRO", answer), "9,999", {},
          [&answer] { return answer >= 1 && answer <= 9998; });
    s.editor.read();
    unset_key(s, '.');
    unset_key(s, '-');
    s.editor.set_confirm(s.MMEMCONFIR == "+");
    if (answer == -1) break;
    if (answer == 0) {
      list_page();
      continue;
    }
    const long n = static_cast<long>(answer.to_int());
    if (n < 1 || static_cast<std::size_t>(n) > items.size()) {
      message = std::string(kNoValido);
      continue;
    }
    chosen = items[static_cast<std::size_t>(n - 1)];
    break;
  }
  if (!chosen) {
    F_CIERCUAD(s);
    return true;
  }

  // The asset joins the income items: the family's income return is reopened
  // and its wealth return made pending first (a finished one too: for a while
  // the asset may be held twice).
  reopen_for_items(s, WealthChange::kWealthItem);
  s.areas.select(kAreaRenta);
  a.go_to(static_cast<std::uint32_t>(*chosen));
  RECLOCK(s, 0);
  w.MCLAVE = a.text("CLAVE");
  w.MTEXTO = a.text("TEXTO");
  w.MVALOR = a.number("VALOR");
  w.MVALORANT = a.number("VALORANT");
  if (w.MREGISELE == 0) {
    // The free record becomes the new income item: no append.
    ++w.MNUEVOELE;
    a.set_number("ELEMENTO", Decimal(w.MNUEVOELE));
    a.set_text("APARTADO", w.MAPARTADO);
    a.flush();
    w.MREGISELE = static_cast<long>(a.recno());
    w.MELEMENTO = w.MNUEVOELE;
    ++w.MLISTAELE;
    s.MREGIS = a.seek(w.MAMBITO) ? static_cast<long>(a.recno()) : 0;
  } else {
    // The asset is written into the item before the free record goes: a
    // station switched off in between leaves it held twice, never lost.
    a.go_to(static_cast<std::uint32_t>(w.MREGISELE));
    RECLOCK(s, 0);
    a.set_text("CLAVE", w.MCLAVE);
    a.set_text("TEXTO", w.MTEXTO);
    a.set_number("VALOR", w.MVALOR);
    a.set_number("VALORANT", w.MVALORANT);  // last year's value goes with the asset
    a.flush();
    a.go_to(static_cast<std::uint32_t>(*chosen));
    RECLOCK(s, 0);
    a.delete_record();
    a.flush();
  }
  a.go_to(static_cast<std::uint32_t>(w.MREGISELE));
  w.MCLAVE = F_DEVUPA(w.MCLAVE);

  find_person(s, person.front() - '0');
  s.areas.select(kAreaRenta);
  commit_tables(s);
  w.MGUARDA = "+";
  F_CIERCUAD(s);
  return true;
}

bool F_PATRI(Session& s, ItemWork& w) {
  const int area = s.areas.selected();
  if (s.MPASA == "+" || w.MELIMINA != "-") {
    show_class(s, w);
    return true;
  }
  const con::SavedArea rows = screen(s).save(4, 0, 6, 79);
  set_frame_color(s);
  screen(s).box(4, 0, 6, 79, xb::padr(s.MMARCO, 8).substr(0, 8) + " ");
  set_text_color(s);
  screen(s).say(5, 1, kPatrimonio);

  Band b;
  b.answer = w.MCLAVE;
  bool popup = false;  // the class table or class window of the previous answer
  for (;;) {
    const bool answered = ask_class(s, b);
    if (popup) F_CIERCUAD(s);
    popup = false;
    if (!answered) {
      finish(s, w, rows, area);
      return true;
    }
    if (b.answer == ". ") {
      open_class_table(s);
      popup = true;
      b.answer = "  ";
      b.anterior = std::string(kNoClass);
      continue;
    }
    if (b.answer == "+ ") {
      F_ASIGPATR(s, w);
      b.answer = w.MCLAVE;
      b.anterior = std::string(kNoClass);
      continue;
    }

    std::string stored = "  ";
    if (b.answer != "  ") {
      stored = F_ADAPPA(b.answer);
      const WealthClass* c = find_wealth_class(stored);
      if (c == nullptr) continue;  // not a class: asked again
      open_class_window(s, w, *c, b);
      if (stored != b.anterior) {
        b.valor = w.MVALOR;
        b.texto = xb::padr(w.MTEXTO, kItemTextWidth).substr(0, kItemTextWidth);
        b.anterior = stored;
      }
      if (!read_class_fields(s, w, *c, b)) {
        F_CIERCUAD(s);
        finish(s, w, rows, area);
        return true;
      }
    }

    // Step 6: the confirmation.
    F_CORRECTO(s, " +-");
    const std::string reply = s.MOPCION;
    if (stored != "  ") {
      F_CIERCUAD(s);
      const WealthClass& c = *find_wealth_class(stored);
      const int units = units_piece(stored);
      if (units != 0) b.pieces[static_cast<std::size_t>(units)] = units_text(b.units);
      b.texto = pack_by_layout(c.text, std::vector<std::string>(b.pieces.begin() + 1, b.pieces.end()));
      if (all_blank(b.texto)) {
        stored = "  ";
        b.anterior = std::string(kNoClass);
      }
    }
    const std::string menu = F_DEVUPA(stored);
    if (reply == "+") {
      b.answer = menu;
      continue;
    }
    if (reply == " ") {
      const bool emptied = b.answer != "  " && menu == "  ";
      w.MCLAVE = menu;
      if (menu != "  " || emptied) {
        w.MTEXTO = b.texto;
        w.MVALOR = b.valor;
      }
    }
    finish(s, w, rows, area);
    return true;
  }
}

}  // namespace app::income
