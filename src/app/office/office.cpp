// The office menu's options under the office lock, and option 6.1: the
// letterhead lines, the place of issue, the letterhead switches and the rates
// that invoices and circular letters print.
#include "app/office/office.hpp"

#include <array>
#include <string>
#include <string_view>

#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/toolkit.hpp"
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

using W = OfficeWork;
using F = FieldSpec<W>;

// Letterhead line `n` (1 to 6).
Target<W> letterhead_line(int n) {
  const std::string name = "MLINEA" + std::to_string(n);
  return {name, [name, i = static_cast<std::size_t>(n - 1)](W& w, int) { return con::var(name, w.lines[i]); }};
}

// The eleven fields: the six lines, the place, the two switches, the two rates.
const Group<W>& letterhead_fields() {
  static const Group<W> g = [] {
    const std::string text_picture(static_cast<std::size_t>(kTextWidth), 'X');
    const std::string signs = "+-";
    // A percent above 0 and at most 99 (the bell otherwise).
    const FieldRule percent = number_above(0, 99);
    Group<W> fields{{}, -1, 0, false};
    for (int n = 1; n <= 6; ++n)
      fields.fields.push_back(F{6 + n, kFieldCol, letterhead_line(n), text_picture, no_hint()});
    fields.fields.push_back(F{14, kFieldCol, member("MLUGAR", &W::place), text_picture, no_hint()});
    fields.fields.push_back(F{16, kFieldCol, member("MCABFAC", &W::on_invoices), "#", no_hint(), {one_of(signs)}});
    fields.fields.push_back(F{17, kFieldCol, member("MCABE", &W::on_circulars), "#", no_hint(), {one_of(signs)}});
    fields.fields.push_back(F{18, kFieldCol, member("MIVA", &W::iva), "99", no_hint(), {percent}});
    fields.fields.push_back(F{19, kFieldCol, member("MRET", &W::retention), "99", no_hint(), {percent}});
    return fields;
  }();
  return g;
}

}  // namespace

ScreenLayout letterhead_layout() {
  OfficeWork w = {};
  ScreenLayout l;
  l.name = "letterhead (6.1)";
  for (const Label& label : kLabels) l.labels.push_back({label.row, kLabelCol, std::string(label.text)});
  for (const Label& legend : kLegend) l.labels.push_back({legend.row, kLegendCol, std::string(legend.text)});
  l.fields = layout(letterhead_fields(), w);
  return l;
}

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
    if (edit) clear_message_line(s);
    run_group(s, w, letterhead_fields(), edit);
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
