// The title screen drawn from a fixed picture of 23 lines with the block-letter
// banner, the version and credit lines and the free text line laid over it,
// reached by the name in MTITULVER; also the edit of the free text line, saved
// in the settings at once.
#include "app/shell/title.hpp"

#include <array>
#include <string>

#include "app/shell/messages.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

constexpr int kPanelTop = 18, kPanelLeft = 21, kPanelBottom = 20, kPanelRight = 58;
constexpr int kDistriRow = 21, kDistriCol = 21;

// The banner "QUIRMEDA" and "15", seven rows from row 7, columns 7 to 72 (66
// characters each); a blank lets the shade show through.
constexpr std::array<std::string_view, 7> kBanner{{
    "▄████▄ ██  ██ ██ █████▄ ██▄ ▄██ ██████ █████▄ ▄████▄ ┌  ▄██ ██████"_cp850,
    "██  ██ ██  ██ ██ ██  ██ ██▀█▀██ ██     ██  ██ ██  ██ │ ▀ ██ ██    "_cp850,
    "██  ██ ██  ██ ██ ██  ██ ██ ▀ ██ ██     ██  ██ ██  ██ │   ██ █████▄"_cp850,
    "██  ██ ██  ██ ██ █████▀ ██   ██ █████  ██  ██ ██████ │   ██     ██"_cp850,
    "██ ▄██ ██  ██ ██ ██ ▀█▄ ██   ██ ██     ██  ██ ██  ██ │   ██     ██"_cp850,
    "▀████▄ ▀████▀ ██ ██  ██ ██   ██ ██████ █████▀ ██  ██ │   ██ █████▀"_cp850,
    "    ▀▀                                               │            "_cp850,
}};
constexpr int kBannerTop = 7, kBannerLeft = 7;
constexpr int kVersionRow = 15, kVersionCol = 27;

// The two lines of the credits panel above the authors' line (F_MIA).
constexpr std::string_view kCredits1 = "Declaraciones de Renta y Patrimonio";
constexpr std::string_view kCredits2 = "Ejercicio 2015 para asesorías"_cp850;
constexpr std::string_view kCreditsMia = "Programa QUIRMEDA, hecho en casa";

const std::string kShade78(78, kSombra);

// The 23 lines of the picture, rows 2 to 24.
std::array<std::string, 23> picture() {
  const std::string v(1, '\xBA');    // ║
  const std::string h78(78, '\xCD');  // ═
  std::array<std::string, 23> lines;
  for (auto& line : lines) line = v + kShade78;
  lines.front() = "\xC9" + h78;        // ╔
  lines[22 - 2] = v + h78;
  lines[23 - 2] = v + std::string(78, ' ');
  lines[24 - 2] = "\xC8" + h78;        // ╚
  for (int r = 0; r < static_cast<int>(kBanner.size()); ++r) {
    std::string& line = lines[static_cast<std::size_t>(kBannerTop + r - 2)];
    const std::string_view glyphs = kBanner[static_cast<std::size_t>(r)];
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      if (glyphs[i] != ' ') line[static_cast<std::size_t>(kBannerLeft) + i] = glyphs[i];
    }
  }
  lines[kVersionRow - 2].replace(static_cast<std::size_t>(kVersionCol), kVersionLine.size(), kVersionLine);
  return lines;
}

// A credits line centred in the panel.
void credit_line(Session& s, int row, std::string_view text) {
  const int width = kPanelRight - kPanelLeft + 1;
  s.console.screen().say(row, kPanelLeft + (width - static_cast<int>(text.size())) / 2, text);
}

bool blank(const std::string& text) { return xb::rtrim(text).empty(); }

constexpr std::array<TitleScreenEntry, 1> kTitleScreens{{
    {"ZULTITUL", ZULTITUL},
}};

}  // namespace

bool ZULTITUL(Session& s) {
  con::Screen& screen = s.console.screen();
  set_frame_color(s);
  s.editor.clear_screen();
  const auto lines = picture();
  for (std::size_t i = 0; i < lines.size(); ++i) screen.say(static_cast<int>(i) + 2, 0, lines[i]);
  screen.box(22, 0, 24, 79, s.MMARCO);
  screen.box(2, 0, 24, 79, s.MMARCO);

  if (s.MMEMCOLOR == "+") screen.set_color(kColorCreditos);
  screen.clear_area(kPanelTop, kPanelLeft, kPanelBottom, kPanelRight);
  credit_line(s, kPanelTop, kCredits1);
  credit_line(s, kPanelTop + 1, kCredits2);
  F_MIA(s, kPanelBottom, kPanelLeft + (kPanelRight - kPanelLeft + 1 - static_cast<int>(kCreditsMia.size())) / 2);

  if (!blank(s.MMEMDISTRI)) {
    s.editor.get(kDistriRow, kDistriCol, con::var("MMEMDISTRI", s.MMEMDISTRI));
    s.editor.clear_gets();
  }
  return true;
}

bool F_MIA(Session& s, int row, int column) {
  s.console.screen().say(row, column, kCreditsMia);
  return true;
}

bool F_DISTRIBU(Session& s) {
  // A line never set has no width of its own: it gets the panel's.
  if (blank(s.MMEMDISTRI) && s.MMEMDISTRI.size() < static_cast<std::size_t>(kDistriWidth))
    s.MMEMDISTRI = std::string(kDistriWidth, ' ');
  s.editor.get(kDistriRow, kDistriCol, con::var("MMEMDISTRI", s.MMEMDISTRI));
  s.editor.read();
  try {
    save_settings(s);
  } catch (const SettingsError& e) {
    show_message(s, e.what());
  }
  s.console.screen().say(kDistriRow, kDistriCol, s.MMEMDISTRI);
  return true;
}

std::span<const TitleScreenEntry> title_screens() { return kTitleScreens; }

void show_title_screen(Session& s) {
  for (const TitleScreenEntry& entry : kTitleScreens) {
    if (entry.name == s.MTITULVER) {
      entry.draw(s);
      return;
    }
  }
  ZULTITUL(s);
}

}  // namespace app
