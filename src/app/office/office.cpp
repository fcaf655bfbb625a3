// The office menu's options under the office lock, and option 6.1: the
// letterhead lines, the place of issue, the letterhead switches and the rates
// that invoices and circular letters print.
#include "app/office/office.hpp"

#include <array>
#include <string>
#include <string_view>

#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "console/screen.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {

using namespace xb::cp850::literals;

namespace {

// ---- The office lock ----------------------------------------------------------------------

// Lets the office lock go when the option returns, also when it ends by an
// exception (Alt+C): a release that fails then is left to the end of the run.
class OfficeLock {
 public:
  explicit OfficeLock(Session& s) : s_(s) {}
  ~OfficeLock() {
    try {
      leave_locked_menu(s_, MenuLock::kOffice);
    } catch (...) {
    }
  }
  OfficeLock(const OfficeLock&) = delete;
  OfficeLock& operator=(const OfficeLock&) = delete;

 private:
  Session& s_;
};

// ---- Option 6.1 ------------------------------------------------------------------------------

constexpr std::string_view kTitle = " 6.1.- MODIFICAR CABECERA DE IMPRESOS ";
constexpr int kLabelCol = 2;
constexpr int kFieldCol = 21;
constexpr int kLegendCol = 54;
constexpr long kTextWidth = 30;

struct Label {
  int row;
  std::string_view text;
};

constexpr Label kLabels[] = {
    {7, "Texto en Linea 1 : "},        {8, "Texto en Linea 2 : "},  {9, "Texto en Linea 3 : "},
    {10, "Texto en Linea 4 : "},       {11, "Texto en Linea 5 : "}, {12, "Texto en Linea 6 : "},
    {14, "Lugar de Emisión : "_cp850}, {16, "Poner en Factura : "}, {17, "Poner en Circular: "},
    {18, "Tipo de I.V.A.   : "},       {19, "Tipo Retenc. IRPF: "},
};

// What each letterhead line is printed as, on invoices and on circulars.
constexpr Label kLegend[] = {
    {6, "EN FACTURA   EN CIRCULAR"},
    {7, "Compr/Expa   Expandida"},
    {8, "Comprimida   Compr/Expa"},
    {9, "Comprimida   Comprimida"},
    {10, "Comprimida   Comprimida"},
    {11, "Comprimida   Comprimida"},
    {12, "Comprimida   Comprimida"},
    {16, "+/-"},
    {17, "+/-"},
    {18, "%"},
    {19, "%"},
};

// The working copies of the eleven office settings.
struct OfficeWork {
  std::array<std::string, 6> lines;
  std::string place, on_invoices, on_circulars;
  xb::Decimal iva, retention;
};

std::array<std::string*, 6> letterhead(Session& s) {
  return {&s.MMEMLINEA1, &s.MMEMLINEA2, &s.MMEMLINEA3, &s.MMEMLINEA4, &s.MMEMLINEA5, &s.MMEMLINEA6};
}

OfficeWork working_copies(Session& s) {
  OfficeWork w;
  const std::array<std::string*, 6> lines = letterhead(s);
  for (std::size_t i = 0; i < lines.size(); ++i) w.lines[i] = xb::padr(*lines[i], kTextWidth);
  w.place = xb::padr(s.MMEMLUGAR, kTextWidth);
  w.on_invoices = xb::padr(s.MMEMCABFAC, 1);
  w.on_circulars = xb::padr(s.MMEMCABE, 1);
  w.iva = s.MMEMIVA;
  w.retention = s.MMEMRET;
  return w;
}

// A text setting takes the edited text only when it reads differently: the
// blanks that fill the field do not make a change, so a setting the user left
// alone is not written over another station's newer one.
void store_text(std::string& setting, const std::string& edited) {
  if (xb::rtrim(setting) != xb::rtrim(edited)) setting = edited;
}

void store(Session& s, const OfficeWork& w) {
  const std::array<std::string*, 6> lines = letterhead(s);
  for (std::size_t i = 0; i < lines.size(); ++i) store_text(*lines[i], w.lines[i]);
  store_text(s.MMEMLUGAR, w.place);
  s.MMEMCABFAC = w.on_invoices;
  s.MMEMCABE = w.on_circulars;
  s.MMEMIVA = w.iva;
  s.MMEMRET = w.retention;
}

void draw(Session& s) {
  con::Screen& screen = s.console.screen();
  screen.restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitle);
  for (const Label& label : kLabels) screen.say(label.row, kLabelCol, label.text);
  for (const Label& legend : kLegend) screen.say(legend.row, kLegendCol, legend.text);
}

// A percent from 1 to 99 (the bell otherwise).
con::Check rate_check(Session& s, const xb::Decimal& rate) {
  return [&s, &rate] {
    const bool ok = rate > xb::Decimal(0) && rate <= xb::Decimal(99);
    if (!ok) ring_bell(s);
    return ok;
  };
}

// The eleven fields, added to the editor's list.
void put_fields(Session& s, OfficeWork& w) {
  con::FieldEditor& ed = s.editor;
  const std::string text_picture(static_cast<std::size_t>(kTextWidth), 'X');
  for (std::size_t i = 0; i < w.lines.size(); ++i) {
    const std::string name = "MLINEA" + std::to_string(i + 1);
    ed.get(7 + static_cast<int>(i), kFieldCol, con::var(name, w.lines[i]), text_picture);
  }
  ed.get(14, kFieldCol, con::var("MLUGAR", w.place), text_picture);
  ed.get(16, kFieldCol, con::var("MCABFAC", w.on_invoices), "#", {},
         [&s, &w] { return F_MENU(s, w.on_invoices, "+-"); });
  ed.get(17, kFieldCol, con::var("MCABE", w.on_circulars), "#", {},
         [&s, &w] { return F_MENU(s, w.on_circulars, "+-"); });
  ed.get(18, kFieldCol, con::var("MIVA", w.iva), "99", {}, rate_check(s, w.iva));
  ed.get(19, kFieldCol, con::var("MRET", w.retention), "99", {}, rate_check(s, w.retention));
}

}  // namespace

void ENTRADES(Session& s) {
  if (!enter_locked_menu(s, MenuLock::kOffice)) return;
  OfficeLock held(s);
  const std::string option = s.MOPCION;
  if (option == "1") {
    MODICABE(s);
  } else if (option == "2") {
    FACTURAR(s);
  } else if (option == "3") {
    EDITCIRC(s);
  } else if (option == "4" || option == "5") {
    LIMIFACT(s);
  } else if (option == "6" || option == "7") {
    LIMICIRC(s);
  }
}

void MODICABE(Session& s) {
  OfficeWork w = working_copies(s);
  draw(s);
  bool edit = false;  // the first pass only shows the values
  for (;;) {
    put_fields(s, w);
    if (edit) {
      clear_message_line(s);
      s.editor.read();
    } else {
      s.editor.clear_gets();
    }
    if (!F_CORRECTO(s, " +-")) {
      clear_message_line(s);
      return;
    }
    if (s.MOPCION != "+") break;
    edit = true;
  }
  clear_message_line(s);
  store(s, w);
  try {
    save_settings(s);
  } catch (const SettingsError& e) {
    show_message(s, e.what());
    clear_message_line(s);
  }
}

}  // namespace app::office
