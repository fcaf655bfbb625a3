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
// in the data folder. The copy is made whole beside it (RENSOLO1.TMP) and
// renamed into place, so that a station stopped half way leaves no marker cut
// short, which no later save would make again.
#include <string>
#include <string_view>

#include "app/maint/settings_screen.hpp"

#include "app/maint/maintenance.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/toolkit.hpp"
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
constexpr const char* kMarkerWork = "RENSOLO1.TMP";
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

// The settings the screen edits, where they live: the session's own members
// while the screen runs (what is typed is in the session at once), samples of
// the same widths for the layout check. MSUENA is the bell as "+" or "-".
struct SettingsWork {
  xb::Date* MFECHA;
  std::string* MMEMIMPWIN;
  std::string* MMEMDIRWIN;
  std::string* MMEMIMPRE;
  xb::Decimal* MLONG;
  std::string* MSUENA;
  std::string* MMEMCONFIR;
  xb::Decimal* MCURSOR;
  std::string* MMEMFACTUR;
  std::string* MMEMREFER;
  std::string* MMEMSOLO1;
  std::string* MMEMCOPIA;
  std::string* MMEMLENGU;
};
using W = SettingsWork;
using F = FieldSpec<W>;

template <class T>
Target<W> setting(std::string name, T* W::*m) {
  return {name, [name, m](W& w, int) { return con::var(name, *(w.*m)); }};
}

// The work date may not be left empty (the bell otherwise).
bool work_date_given(Session& s) {
  if (!s.MFECHA.empty()) return true;
  ring_bell(s);
  return false;
}

const std::string kSigns = "+-";

// A "+" or "-" setting on row `row`.
F sign(int row, Target<W> target) { return F{row, kFieldCol, std::move(target), "#", no_hint(), {one_of(kSigns)}}; }

// The fields, at column 32 of their label's row.
const Group<W>& settings_fields() {
  static const Group<W> g{
      {
          made_now(F{6, kFieldCol, setting("MFECHA", &W::MFECHA), "", no_hint(), {checked_by(work_date_given)}}),
          sign(8, setting("MMEMIMPWIN", &W::MMEMIMPWIN)),
          // As typed: program names tell capitals apart.
          F{9, kFieldCol, setting("MMEMDIRWIN", &W::MMEMDIRWIN), "", no_hint()},
          sign(11, setting("MMEMIMPRE", &W::MMEMIMPRE)),
          F{12, kFieldCol, setting("MLONG", &W::MLONG), "99", no_hint(), {number_in({{72, 72}, {66, 66}})}},
          sign(13, setting("MSUENA", &W::MSUENA)),
          sign(14, setting("MMEMCONFIR", &W::MMEMCONFIR)),
          F{15, kFieldCol, setting("MCURSOR", &W::MCURSOR), "9", no_hint(), {number_in({{1, 4}})}},
          sign(16, setting("MMEMFACTUR", &W::MMEMFACTUR)),
          sign(17, setting("MMEMREFER", &W::MMEMREFER)),
          sign(18, setting("MMEMSOLO1", &W::MMEMSOLO1)),
          sign(19, setting("MMEMCOPIA", &W::MMEMCOPIA)),
          F{20, kFieldCol, setting("MMEMLENGU", &W::MMEMLENGU), "!", no_hint(), {one_of("ECGV")}},
      },
      -1,
      0,
      false};
  return g;
}

W session_settings(Session& s, std::string& MSUENA) {
  return {&s.MFECHA,  &s.MMEMIMPWIN, &s.MMEMDIRWIN, &s.MMEMIMPRE, &s.MLONG,     &MSUENA,     &s.MMEMCONFIR,
          &s.MCURSOR, &s.MMEMFACTUR, &s.MMEMREFER,  &s.MMEMSOLO1, &s.MMEMCOPIA, &s.MMEMLENGU};
}

// The labels and the fields of the screen: the fields shown, and read in an
// edit pass. True when an edit pass changed a field.
bool settings_pass(Session& s, W& w, bool edit) {
  con::Screen& screen = s.console.screen();
  for (const Label& label : kLabels) screen.say(label.row, label.col, label.text);
  run_group(s, w, settings_fields(), edit);
  return edit && s.editor.updated();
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
        const std::string work = s.file(kMarkerWork).string();
        try {
          if (xb::copy_file(s.file(kMarkerSource).string(), work)) xb::rename_file(work, marker);
        } catch (const xb::DbfError&) {
          try {
            xb::erase_file(work);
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

ScreenLayout settings_screen_layout() {
  xb::Date date;
  std::string code = " ";
  std::string viewer(kViewerWidth, ' ');
  xb::Decimal number;
  W w{&date, &code, &viewer, &code, &number, &code, &code, &number, &code, &code, &code, &code, &code};
  ScreenLayout l;
  l.name = "settings (5.4)";
  for (const Label& label : kLabels) l.labels.push_back({label.row, label.col, std::string(label.text)});
  l.fields = layout(settings_fields(), w);
  l.prompts.push_back({4, std::string(kQuestion), "question"});
  return l;
}

void settings_screen(Session& s) {
  std::string MSUENA = s.MMEMAVISO.find('\a') != std::string::npos ? "+" : "-";
  if (s.MMEMDIRWIN.empty()) s.MMEMDIRWIN = std::string(kViewerWidth, ' ');
  s.MPASA = "+";
  draw_title(s);
  W w = session_settings(s, MSUENA);
  for (;;) {
    if (s.MPASA == "+") {
      settings_pass(s, w, false);
      s.MPASA = "-";
    } else if (settings_pass(s, w, true)) {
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
