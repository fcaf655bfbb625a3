// The window of repairs: each note of the work areas' log put in the office's
// words, one line or more per file, and shown nine lines a page over the body of
// the screen, a key awaited after each page.
#include "app/shell/file_repairs.hpp"

#include <algorithm>
#include <string_view>

#include "app/shell/messages.hpp"
#include "app/shell/session.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

// The window: over the body of the screen, nine lines a page.
constexpr int kTop = 5;
constexpr int kLeft = 1;
constexpr int kBottom = 21;
constexpr int kRight = 78;
constexpr int kFirstRow = kTop + 4;
constexpr int kRows = 9;
constexpr int kTextCol = kLeft + 2;
constexpr int kFileWidth = 12;  // an 8.3 name; what was done follows two blanks after it

constexpr std::string_view kTitle = " FICHEROS REPARADOS Y AVISOS ";
constexpr std::string_view kAdvice = "Si falta algún dato, recupérelo de una copia de seguridad"_cp850;
constexpr std::string_view kContinue = "Pulse cualquier tecla para continuar . . .";

std::string records(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " registro" : " registros"); }
std::string record(std::uint64_t n) { return "Registro " + std::to_string(n); }

// The file's name as the system spells it (UTF-8), for the screen (code page 850).
std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return xb::cp850::from_utf8(slash == std::string::npos ? path : path.substr(slash + 1)).text;
}

// The index files of the table at `path`, to be put back from the copy with it:
// "junto con su índice A" or "junto con sus índices A, B y C"; "" for a table
// without indexes. A table put back alone leaves its indexes as they were
// rebuilt from the records left, until its next open finds them short.
std::string with_its_indexes(const std::string& path) {
  const std::string name = file_name(path);
  const std::vector<std::string_view> files = index_files_of(name.substr(0, name.find('.')));
  if (files.empty()) return {};
  std::string line(files.size() == 1 ? "junto con su índice "_cp850 : "junto con sus índices "_cp850);
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (k > 0) line += k + 1 == files.size() ? " y " : ", ";
    line += files[k];
  }
  return line;
}

// What was found and done, in the office's words; more lines when the user must
// act.
std::vector<std::string> what_was_done(const xb::RepairNote& n) {
  using K = xb::RepairKind;
  using xb::cp850::text;
  switch (n.kind) {
    case K::count_raised:
      return {"Cuenta de registros corregida: ahora tiene " + records(n.number)};
    case K::fragment_cut:
      return {text("Registro a medio añadir al final: quitado ("_cp850) + std::to_string(n.number) + " bytes)"};
    case K::file_short: {
      std::vector<std::string> lines{
          text("Fichero cortado: "_cp850) + (n.number == 1 ? text("sólo se lee 1 registro entero"_cp850)
                                                            : text("sólo se leen "_cp850) + records(n.number) +
                                                                  " enteros"),
          text("No admite altas: recupérelo de una copia de seguridad"_cp850)};
      if (std::string indexes = with_its_indexes(n.file); !indexes.empty()) lines.push_back(std::move(indexes));
      return lines;
    }
    case K::bytes_ignored:
      return {std::to_string(n.number) + text(" bytes tras el último registro: no se leen"_cp850)};
    case K::read_only:
      return {text("Sólo se puede leer: no admite cambios"_cp850)};
    case K::record_put_back:
      return {record(n.number) + " a medio grabar: vuelve a como estaba"};
    case K::record_left_torn:
      return {record(n.number) + " a medio grabar: lo tiene bloqueado otro usuario"};
    case K::record_taken_back:
      return {record(n.number) + text(" añadido sin datos: quitado"_cp850)};
    case K::record_deleted:
      return {record(n.number) + text(" añadido sin datos: marcado como borrado"_cp850)};
    case K::orders_rebuilt:
      return {text("Un usuario terminó sin cerrarlo: índices reconstruidos"_cp850)};
    case K::index_rebuilt:
      return {text("Índice dañado: reconstruido"_cp850)};
    case K::no_journal:
      return {text("Sin diario de usuarios: no se reparará tras un corte"_cp850)};
    case K::journal_cleared:
      return {text("Diario de usuarios dañado: limpiado e índices reconstruidos"_cp850)};
  }
  return {};
}

// A line of the window: the file's name, then what was found and done.
std::string window_line(const std::string& name, const std::string& text) {
  std::string line = xb::padr(name, kFileWidth) + "  " + text;
  if (line.size() > static_cast<std::size_t>(kRepairLineWidth)) line.resize(kRepairLineWidth);
  return line;
}

}  // namespace

std::string finished_line(FinishedWork work) {
  using xb::cp850::text;
  switch (work) {
    case FinishedWork::upgrade:
      return window_line("LISTA15.DBF", "Cambio de estructura interrumpido: terminado");
    case FinishedWork::first_installation:
      return window_line("LISTA15.DBF", text("Instalación de las tablas interrumpida: terminada"_cp850));
    case FinishedWork::new_year:
      return window_line("LISTA15.DBF", "Paso al nuevo ejercicio interrumpido: terminado");
    case FinishedWork::year_transfer:
      return window_line("LISTA15.DBF", text("Traspaso del año anterior interrumpido: terminado"_cp850));
    case FinishedWork::invoice_numbering:
      return window_line("RENTA15.DBF", text("Numeración de una factura interrumpida: terminada"_cp850));
  }
  return {};
}

std::string unreadable_mark_line(std::string_view mark, int error_number) {
  return window_line(std::string(mark), "Trabajo pendiente sin poder leerse: " + msg::fault_words(error_number));
}

std::vector<std::string> repair_lines(const std::vector<xb::RepairNote>& notes) {
  std::vector<std::string> lines;
  for (const xb::RepairNote& n : notes) {
    std::string name = file_name(n.file);
    bool first = true;
    for (const std::string& text : what_was_done(n)) {
      lines.push_back(window_line(first ? name : std::string(), text));
      first = false;
    }
  }
  return lines;
}

void tell_repairs(Session& s, const std::vector<std::string>& finished) {
  xb::RepairLog& log = s.areas.repair_log();
  if (log.empty() && finished.empty()) return;
  std::vector<std::string> lines = finished;
  for (std::string& line : repair_lines(log.take())) lines.push_back(std::move(line));
  con::Screen& screen = s.console.screen();
  ring_bell(s);
  F_ABRECUAD(s, kTop, kLeft, kBottom, kRight, kTitle);
  screen.say(kBottom - 1, kTextCol, kAdvice);
  for (std::size_t page = 0; page < lines.size(); page += kRows) {
    screen.clear_area(kFirstRow, kLeft + 1, kFirstRow + kRows - 1, kRight - 1);
    const std::size_t end = std::min(lines.size(), page + kRows);
    for (std::size_t i = page; i < end; ++i)
      screen.say(kFirstRow + static_cast<int>(i - page), kTextCol, lines[i]);
    clear_message_line(s);
    screen.say(23, 4, kContinue);
    s.console.wait_key();
  }
  F_CIERCUAD(s);
  clear_message_line(s);
}

}  // namespace app
