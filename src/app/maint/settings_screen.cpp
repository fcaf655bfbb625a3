// Maintenance option 4, "Configuraciones": the work date and the settings of
// the workstation that concern output, prompts and prepared forms. The screen is
// first shown as it stands and the question asked; "+" opens the fields for
// editing. What is changed is put in force as soon as the fields are left (the
// bell, confirm mode, the cursor, the page length of the printed lists) and the
// screen is shown again with the new values before the question; Enter at the
// question writes the settings file. The work date is never written: the next
// start takes today's date again.
//
// The marker RENSOLO1.POS, for an outside step of the prepared returns, exists
// exactly while one declaration per preparation run is asked for (MMEMSOLO1
// "+"); it is a copy of RENSOLO1.NEG, so nothing is made when that file is not
// in the data folder.
#include <string>
#include <string_view>

#include "app/maint/maintenance.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/dbf/files.hpp"

namespace app::maint {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kTitle = " 5.4.- CONFIGURACIONES ";
constexpr std::string_view kQuestion = "¿ CORRECTO ?  [ ]  [+] Revisar"_cp850;
constexpr int kLabelCol = 11;
constexpr int kFieldCol = 32;
constexpr const char* kMarker = "RENSOLO1.POS";
constexpr const char* kMarkerSource = "RENSOLO1.NEG";
// The width of the viewer command when the settings file gave it none.
constexpr std::size_t kViewerWidth = 39;

struct Label {
  int row;
  int col;
  std::string_view text;
};

constexpr Label kLabels[] = {
    {6, kLabelCol, "Fecha de Trabajo   : "},
    {7, kLabelCol, "Impresión de Listados"_cp850},
    {8, kLabelCol, "en programa Windows:    ([+] Sí /[-] Impresión en LPT1)"_cp850},
    {9, kLabelCol, "Ruta\\programa Wind.:"},
    {10, kLabelCol, "Comprobar el Estado"},
    {11, kLabelCol, "de Impresora LPT1  :    (+/-) En Visualiz./Listados LPT1"},
    {12, kLabelCol, "Tamaño de Página   :    (72/66) En Visualiz./Listados LPT1"_cp850},
    {13, kLabelCol, "Avisos Sonoros     :    (+/-)"},
    {14, kLabelCol, "Confirmar Entradas :    (+/-)"},
    {15, kLabelCol, "Tipo de Cursor     :    (1='_'/2='▄'/3='█'/4='▀')"_cp850},
    {16, kLabelCol, "Facturar al Acabar :    (+/-)"},
    {17, kLabelCol, "PDF nombre Fichero :    (+/-) Imprime en 1ª página"_cp850},
    {18, kLabelCol, "PDF Impresión única:    (+/-) Una declaración cada vez 2.7 y 3.5"_cp850},
    {19, kLabelCol, "PDF Imprimir copia :    (+/-) Copia en impresión directa 1.8"_cp850},
    {20, kLabelCol, "PDF lengua autonóm.:    (E)spañol-Castellano /(C)atalán"_cp850},
    {21, 35, "(G)allego /(V)alenciano"},
};

// Restores the main frame with the option's title.
void draw_title(Session& s) {
  s.console.screen().restore(s.MPANTAMENU);
  F_CENTRA(s, 3, 1, 78, kTitle);
}

// Exit check of a one-character choice: one of `allowed` (the bell otherwise).
con::Check one_of(Session& s, const std::string& value, std::string_view allowed) {
  return [&s, &value, allowed] { return F_MENU(s, value, allowed); };
}

// Exit check of a number: from `low` to `high`, or one of the two when `pair`.
con::Check number_check(Session& s, const xb::Decimal& value, long low, long high, bool pair) {
  return [&s, &value, low, high, pair] {
    const bool ok = pair ? (value == xb::Decimal(low) || value == xb::Decimal(high))
                         : (value >= xb::Decimal(low) && value <= xb::Decimal(high));
    if (!ok) ring_bell(s);
    return ok;
  };
}

// The labels and the fields of the screen, the fields added to the editor's list.
void put_fields(Session& s, std::string& MSUENA) {
  con::Screen& screen = s.console.screen();
  for (const Label& label : kLabels) screen.say(label.row, label.col, label.text);
  con::FieldEditor& ed = s.editor;
  get_document_date(s, 6, kFieldCol, con::var("MFECHA", s.MFECHA), {}, [&s] {
    if (!s.MFECHA.empty()) return true;
    ring_bell(s);
    return false;
  });
  ed.get(8, kFieldCol, con::var("MMEMIMPWIN", s.MMEMIMPWIN), "#", {}, one_of(s, s.MMEMIMPWIN, "+-"));
  ed.get(9, kFieldCol, con::var("MMEMDIRWIN", s.MMEMDIRWIN));  // as typed: program names tell capitals apart
  ed.get(11, kFieldCol, con::var("MMEMIMPRE", s.MMEMIMPRE), "#", {}, one_of(s, s.MMEMIMPRE, "+-"));
  ed.get(12, kFieldCol, con::var("MLONG", s.MLONG), "99", {}, number_check(s, s.MLONG, 72, 66, true));
  ed.get(13, kFieldCol, con::var("MSUENA", MSUENA), "#", {}, one_of(s, MSUENA, "+-"));
  ed.get(14, kFieldCol, con::var("MMEMCONFIR", s.MMEMCONFIR), "#", {}, one_of(s, s.MMEMCONFIR, "+-"));
  ed.get(15, kFieldCol, con::var("MCURSOR", s.MCURSOR), "9", {}, number_check(s, s.MCURSOR, 1, 4, false));
  ed.get(16, kFieldCol, con::var("MMEMFACTUR", s.MMEMFACTUR), "#", {}, one_of(s, s.MMEMFACTUR, "+-"));
  ed.get(17, kFieldCol, con::var("MMEMREFER", s.MMEMREFER), "#", {}, one_of(s, s.MMEMREFER, "+-"));
  ed.get(18, kFieldCol, con::var("MMEMSOLO1", s.MMEMSOLO1), "#", {}, one_of(s, s.MMEMSOLO1, "+-"));
  ed.get(19, kFieldCol, con::var("MMEMCOPIA", s.MMEMCOPIA), "#", {}, one_of(s, s.MMEMCOPIA, "+-"));
  ed.get(20, kFieldCol, con::var("MMEMLENGU", s.MMEMLENGU), "!", {}, one_of(s, s.MMEMLENGU, "ECGV"));
}

// Puts the edited values in force for the rest of the run and draws the frame
// anew (the colour mode may have changed with the console).
void put_in_force(Session& s, const std::string& MSUENA) {
  s.MMEMPAGINA = s.MLONG;
  s.MMEMAVISO = MSUENA == "+" ? std::string(1, '\a') : std::string();
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  s.console.screen().set_cursor_shape(static_cast<int>(s.MCURSOR.to_int()));
  if (!s.console.backend().has_colors()) s.MMEMCOLOR = "-";
  draw_main_frame(s);
  F_CENTRA(s, 3, 1, 78, kTitle);
}

// RENSOLO1.POS in step with MMEMSOLO1. A file the folder refuses is reported
// (a copy cut short is taken away again); the settings stay saved.
void follow_marker(Session& s) {
  const std::string marker = s.file(kMarker).string();
  try {
    if (s.MMEMSOLO1 == "+") {
      if (!xb::file_exists(marker)) {
        try {
          xb::copy_file(s.file(kMarkerSource).string(), marker);
        } catch (const xb::DbfError&) {
          try {
            xb::erase_file(marker);
          } catch (const xb::DbfError&) {
          }
          throw;
        }
      }
    } else if (xb::file_exists(marker)) {
      xb::erase_file(marker);
    }
  } catch (const xb::DbfError& e) {
    show_message(s, msg::error_in_file(kMarker, msg::fault_words(e.sys_error())));
  }
}

}  // namespace

void settings_screen(Session& s) {
  std::string MSUENA = s.MMEMAVISO.find('\a') != std::string::npos ? "+" : "-";
  if (s.MMEMDIRWIN.empty()) s.MMEMDIRWIN = std::string(kViewerWidth, ' ');
  s.MPASA = "+";
  draw_title(s);
  for (;;) {
    put_fields(s, MSUENA);
    if (s.MPASA == "+") {
      s.editor.clear_gets();
      s.MPASA = "-";
    } else if (s.editor.read()) {
      put_in_force(s, MSUENA);
      s.MPASA = "+";
      continue;
    }
    ring_bell(s);
    clear_message_line(s);
    s.console.screen().say(23, 4, kQuestion);
    if (read_one_key(s, 23, 19, " ", " +") == " ") break;
    clear_message_line(s);
  }

  s.MMEMCURSOR = s.MCURSOR;
  try {
    save_settings(s);
  } catch (const SettingsError& e) {
    show_message(s, e.what());
  }
  follow_marker(s);
}

}  // namespace app::maint
