// Circular texts (option 6.3) and circular letters.
//
// A circular is a plain text file <NAME>.TXT in the working folder: its lines,
// each ended by CR LF, then one end-of-file byte 1A. Option 6.3 edits it in a
// window of 60 columns and can print a test copy with placeholders instead of
// an addressee. A letter prints the letterhead (when MMEMCABE is "+"), the
// addressee block, the place and date, the reference and then the text, over as
// many pages as it needs:
//   rows 1-6    letterhead on the first page (empty rows without it and on later pages)
//   rows 10-12  column 40: name, street, town
//   row 14      place of issue, date
//   row 15      "N/Ref.: " + file + family/member
//   row 19 on   the text at column 10 (row 10 on later pages)
// A page holds text lines while its line count is within MLONG - 12; a full page
// gets its number "-n-" two rows below its last line, and the last page of a
// letter of several pages gets its number at row MLONG - 9. Every letter ends
// with a form feed.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/display/output_route.hpp"
#include "app/office/office.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "console/text_editor.hpp"
#include "platform/platform_error.hpp"
#include "platform/print_stream.hpp"
#include "platform/safe_names.hpp"
#include "platform/text_files.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::office {

namespace {

using namespace xb::cp850::literals;

constexpr int kTextCol = 10;
constexpr int kAddresseeCol = 40;
constexpr int kNameCol = 38;
constexpr int kBadNameCol = 48;
constexpr int kAnswerCol = 19;

constexpr std::string_view kBadName1 = "¡ NOMBRE NO VALIDO ! Solo :"_cp850;
constexpr std::string_view kBadName2 = "Letras : A hasta Z, sin Ñ ni ñ"_cp850;
constexpr std::string_view kBadName3 = "Números: Todos"_cp850;
constexpr std::string_view kBadName4 = "Signos : _";
constexpr std::string_view kCreate = "¿ CREARLA ?   [ ]  [+] Si / [-] No  ¡ NO ESTA CREADA !"_cp850;
constexpr std::string_view kConfirm = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir"_cp850;
constexpr std::string_view kPrepare = "¡ PREPARE LA IMPRESORA !"_cp850;
constexpr std::string_view kNoText = "¡ NO HAY TEXTO QUE IMPRIMIR !"_cp850;
constexpr std::string_view kTestFile = "TEXTO.TXT";

con::Screen& screen(Session& s) { return s.console.screen(); }

// The title bar's row filled again and `title` centred on it.
void show_title(Session& s, std::string_view title) {
  set_frame_color(s);
  screen(s).say(3, 1, std::string(78, kSombra));
  set_text_color(s);
  F_CENTRA(s, 3, 1, 78, title);
}

// What heads the first page of a letter besides the letterhead.
struct LetterHead {
  std::string name, street, town, reference;
};

void print_page_number(OfficePrint& out, int row, int page) {
  out.say(row, kAddresseeCol, "-" + std::to_string(page) + "-");
}

void print_letterhead(Session& s, OfficePrint& out) {
  using display::safe_text;
  namespace pc = plat::printer_codes;
  out.say_code(1, kTextCol,
               std::string(pc::kBoldOn) + std::string(pc::kWideOn) + safe_text(s.MMEMLINEA1) +
                   std::string(pc::kWideOff) + std::string(pc::kBoldOff));
  out.say_code(2, kTextCol,
               std::string(pc::kCondensedOn) + std::string(pc::kWideOn) + safe_text(s.MMEMLINEA2) +
                   std::string(pc::kCondensedOff));
  const std::string* const rest[] = {&s.MMEMLINEA3, &s.MMEMLINEA4, &s.MMEMLINEA5, &s.MMEMLINEA6};
  int row = 3;
  for (const std::string* line : rest)
    out.say_code(row++, kTextCol, std::string(pc::kCondensedOn) + safe_text(*line) + std::string(pc::kCondensedOff));
}

// One letter of `lines` from the position (0,0) of a new sheet.
void print_letter(Session& s, OfficePrint& out, const std::vector<std::string>& lines, const LetterHead& head) {
  const int length = static_cast<int>(s.MLONG.to_int());
  const int limit = length - 12;
  if (s.MMEMCABE == "+") print_letterhead(s, out);
  out.say(10, kAddresseeCol, head.name);
  out.say(11, kAddresseeCol, head.street);
  out.say(12, kAddresseeCol, head.town);
  out.say(14, kTextCol, xb::alltrim(s.MMEMLUGAR) + ", " + xb::dtoc(s.MFECHA));
  out.say(15, kTextCol, head.reference);
  int counter = 18;  // the row of the last text line
  int page = 1;
  for (const std::string& line : lines) {
    if (counter > limit) {
      print_page_number(out, counter + 2, page);
      out.eject();
      ++page;
      counter = 9;
    }
    ++counter;
    const std::string text = xb::rtrim(line);
    if (!text.empty()) out.say(counter, kTextCol, text);
  }
  if (page > 1) print_page_number(out, length - 9, page);
  out.eject();
}

// The start of a print run of letters: cancel, the page length, CR.
void start_letters(Session& s, OfficePrint& out) {
  out.code(std::string(plat::printer_codes::kCancelLine) + "\r");
  const long long length = s.MLONG.to_int();
  if (length >= 1 && length <= 127) out.code(plat::printer_codes::page_length(static_cast<int>(length)));
  out.code("\r");
  out.setprc(0, 0);
}

// The edited text as the lines of the file: the editor gives lines ended by
// CR LF; a stray CR left inside a line becomes a blank.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines = plat::split_text_lines(text);
  for (std::string& line : lines)
    for (char& c : line)
      if (c == '\r') c = ' ';
  return lines;
}

// The file's lines as the editor takes them: every line ended by CR LF.
std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void draw_editor_legend(Session& s) {
  static constexpr std::string_view kLegend[] = {
      "MOVIM.CURSOR",       "------------",       "^ = \"Ctrl+\"",      "Flechas",
      "Ini/Fin Lin.",       "^Ini/Fín Tex"_cp850, "Re/Av Págin."_cp850, "^Re Pág.Inic"_cp850,
      "^Av Pág.Fín."_cp850, "COMANDOS",           "--------",           "Esc:No usar",
      "^W Acabar",          "^Y Borr.Lin.",       "^T  \"   Pal.",      "^B Reformat."};
  int row = 6;
  for (std::string_view line : kLegend) screen(s).say(row++, 1, line);
}

// The questions after the editor; false when the user leaves with "-".
bool ask_save_and_print(Session& s, std::string& save, std::string& print) {
  for (;;) {
    screen(s).say(12, 17, "Guardar Texto   +/-: ");
    screen(s).say(14, 17, "Imprimir Prueba +/-: ");
    s.editor.get(12, 38, con::var("MGUARDAR", save), "#", {}, [&s, &save] { return F_MENU(s, save, "+-"); });
    s.editor.get(14, 38, con::var("MPRUEBA", print), "#", {}, [&s, &print] { return F_MENU(s, print, "+-"); });
    s.editor.read();
    clear_message_line(s);
    screen(s).say(23, 4, kConfirm);
    if (print == "+") screen(s).say(23, 48, kPrepare);
    const std::string answer = read_one_key(s, 23, kAnswerCol, " ", " +-");
    clear_message_line(s);
    if (answer == "-") return false;
    if (answer == " ") return true;
  }
}

// The test copy of `lines`, with placeholders for the addressee.
void print_test_copy(Session& s, const std::string& MCIRCULAR, const std::vector<std::string>& lines) {
  const plat::PrinterPort port = plat::PrinterPort::from_environment();
  if (!printer_ready_or_given_up(s, port)) return;
  // The text goes through TEXTO.TXT as a circular file does.
  const std::string test_path = s.file(std::string(kTestFile)).string();
  std::optional<std::vector<std::string>> loaded;
  try {
    plat::write_circular_file(test_path, lines);
    loaded = plat::read_circular_file(test_path);
  } catch (const plat::PlatformError&) {
    std::error_code ignored;
    std::filesystem::remove(test_path, ignored);
    show_message(s, msg::cannot_create(kTestFile));
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(test_path, ignored);
  if (!loaded || loaded->empty()) {
    ring_bell(s);
    clear_message_line(s);
    screen(s).say(23, 1, kNoText);
    s.console.wait_key();
    clear_message_line(s);
    return;
  }
  clear_message_line(s);
  screen(s).say(23, 4, "IMPRIMIENDO . . .");
  OfficePrint out(port);
  start_letters(s, out);
  print_letter(s, out, *loaded, {"NOMBRE", "DIRECCION", "C.POSTAL  POBLACION", "N/Ref.: " + MCIRCULAR + " DECLA."});
  out.close(s);
  clear_message_line(s);
}

}  // namespace

// The name of a circular asked at row 12 after `caption`: 1 to 8 characters
// of A-Z, 0-9 and "_", upper case; a wrong one shows what is allowed and is
// asked again. nullopt when left blank.
std::optional<std::string> ask_circular_name(Session& s, std::string_view caption) {
  std::string name(8, ' ');
  for (;;) {
    screen(s).say(12, kTextCol, caption);
    s.editor.get(12, kNameCol, con::var("MNOMBRE", name), "!!!!!!!!");
    s.editor.read();
    const std::string trimmed = xb::alltrim(name);
    if (trimmed.empty()) return std::nullopt;
    screen(s).clear_area(13, kBadNameCol, 16, 78);
    if (plat::is_circular_name(trimmed)) return trimmed;
    ring_bell(s);
    screen(s).say(13, kBadNameCol, kBadName1);
    screen(s).say(14, kBadNameCol, kBadName2);
    screen(s).say(15, kBadNameCol, kBadName3);
    screen(s).say(16, kBadNameCol, kBadName4);
  }
}

void EDITCIRC(Session& s) {
  show_title(s, " 6.3.- EDITAR CIRCULARES ");
  ring_bell(s);
  screen(s).say(8, kTextCol, "¡ ATENCION ! Con esta opción podrá"_cp850);
  screen(s).say(9, kTextCol, "modificar una circular o crearla");
  screen(s).say(10, kTextCol, "si todavía no existe."_cp850);
  const std::optional<std::string> name =
      ask_circular_name(s, "Nombre del Texto a Editar :           [        ] Salir");
  if (!name) return;
  const std::string MCIRCULAR = *name + ".TXT";
  const std::string file = s.file(MCIRCULAR).string();

  std::optional<std::vector<std::string>> lines;
  try {
    lines = plat::read_circular_file(file);
  } catch (const plat::PlatformError&) {
    show_message(s, msg::error_in_file(MCIRCULAR, ""));
    return;
  }
  if (!lines) {
    ring_bell(s);
    clear_message_line(s);
    screen(s).say(23, 4, kCreate);
    const std::string answer = read_one_key(s, 23, kAnswerCol, " ", "+-");
    clear_message_line(s);
    if (answer != "+") return;
    lines.emplace();
  }

  show_title(s, " 6.3.- EDITAR CIRCULAR : " + MCIRCULAR + " ");
  screen(s).clear_area(5, 1, 21, 78);
  draw_editor_legend(s);
  set_frame_color(s);
  screen(s).box(6, 15, 23, 76, s.MMARCO);
  const con::TextEditResult edited = con::edit_text(s.console, text_of(*lines), {7, 16, 22, 75});
  set_text_color(s);
  if (!edited.saved) return;  // Esc: the text is abandoned
  const std::vector<std::string> text = lines_of(edited.text);

  screen(s).clear_area(7, 16, 22, 75);
  std::string save = " ";
  std::string print = " ";
  if (!ask_save_and_print(s, save, print)) return;
  screen(s).say(23, 4, "PROCESANDO . . .");
  if (save == "+") {
    try {
      plat::write_circular_file(file, text);
    } catch (const plat::PlatformError&) {
      show_message(s, msg::cannot_save(MCIRCULAR));
      return;
    }
  }
  clear_message_line(s);
  if (print == "+") print_test_copy(s, MCIRCULAR, text);
}

std::optional<CircularRun> load_circular(Session& s, const std::string& name) {
  try {
    std::optional<std::vector<std::string>> lines = plat::read_circular_file(s.file(name).string());
    if (!lines) return std::nullopt;
    return CircularRun{name, std::move(*lines)};
  } catch (const plat::PlatformError&) {
    return std::nullopt;  // a file that cannot be read prints as one that is not there
  }
}

void IMPRCIRC(Session& s, OfficePrint& out, const CircularRun& run, const Addressee& to) {
  const std::string reference = "N/Ref.: " + run.MCIRCULAR + " " + xb::str(xb::Decimal(to.MRENTANUM), 3) + "/" +
                                xb::str(xb::Decimal(to.MDECLANUM), 1);
  print_letter(s, out, run.lines, {xb::rtrim(to.name), street_line(to.address), town_line(to.address), reference});
}

}  // namespace app::office
