// Maintenance option 5: the import of the activity files that other office
// programs export. Each import table (EMPDN15, EMPDS15, EMPEM15, AGREM15) whose
// text file is in the data folder is filled anew from its lines, through a
// work copy renamed over the table once whole.
#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/maint/maint_files.hpp"
#include "app/maint/maintenance.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"

namespace app::maint {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kTitleImport = " 5.5.- IMPORTAR FICHEROS ";
// Nine warning lines, shown one per row from row 8 to row 16 at column kTextCol before the
// confirmation.
constexpr std::array<std::string_view, 9> kImportWarning{"¡ ATENCION ! con esta opción se importan todos"_cp850,
                                                         "             los ficheros de enlace con otros",
                                                         "             programas compatibles que exporten",
                                                         "             datos de actividades económicas."_cp850,
                                                         "",
                                                         "IMPORTANTE : esta opción es conveniente realizarla"_cp850,
                                                         "             siempre que se haya modificado alguna",
                                                         "             actividad en el programa de origen,",
                                                         "             antes deberá realizarse la exportación."_cp850};
// Shown on row 23 followed by the name of the text file being read, such as "EMPDN15.TXT".
constexpr std::string_view kImporting = "PROCESANDO . . .  ";

// The import tables and the fields their text lines hold, at these widths.
constexpr std::array<std::string_view, 4> kImportNames{"EMPDN15", "EMPDS15", "EMPEM15", "AGREM15"};
// Each text line is cut by position into these fields, in this order, each taking its width in
// characters.
struct LineField {
  std::string_view name;
  std::size_t width;
};
// The widths add up to 467: NUMERO takes characters 0 to 3, TEXTO 4 to 63, VALOR1 64 to 193,
// VALOR2 194 to 323 and VALOR3 324 to 466.
constexpr std::array<LineField, 5> kLineFields{
    {{"NUMERO", 4}, {"TEXTO", 60}, {"VALOR1", 130}, {"VALOR2", 130}, {"VALOR3", 143}}};

// True only when every line field exists in the table (field_number not 0), is of type 'C' and has
// exactly the width above, so that each cut piece fits its field.
bool import_layout_ok(const xb::Table& t) {
  return std::all_of(kLineFields.begin(), kLineFields.end(), [&t](const LineField& f) {
    const int n = t.field_number(f.name);
    return n != 0 && t.field(n).type == 'C' && static_cast<std::size_t>(t.field(n).width) == f.width;
  });
}

// The lines of a text file: CR LF or LF, nothing from a 1A byte on, empty lines left out.
std::vector<std::string> text_lines(const std::string& path) {
  // Binary mode keeps the CR bytes, which are taken off below, and the 1A byte, which is searched
  // for below.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  // The file ends at the first 1A byte: "A\r\n\x1AB" gives the single line "A".
  if (const std::size_t end = bytes.find('\x1A'); end != std::string::npos) bytes.resize(end);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t stop = bytes.find('\n', start);
    // A last line with no LF runs to the end of the bytes.
    if (stop == std::string::npos) stop = bytes.size();
    std::string line = bytes.substr(start, stop - start);
    // A line holding only a CR becomes empty here and is dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = stop + 1;
  }
  return lines;
}

// One import table filled anew from its text file through a work copy.
void import_one(Session& s, std::string_view name) {
  const std::string table_file = std::string(name) + ".DBF";
  const std::string text_path = xb::resolve_path(data_file(s, std::string(name) + ".TXT"));
  const std::string table_path = data_file(s, table_file);
  // An import table lacking its text file or its table file is skipped with no message.
  if (!xb::file_exists(text_path) || !xb::file_exists(table_path)) return;
  clear_message_line(s);
  s.console.screen().say(23, 4, std::string(kImporting) + std::string(name) + ".TXT");

  // The table stays open in exclusive mode until after its work copy has been renamed over it.
  std::optional<xb::Table> opened;
  try {
    opened = xb::Table::open(table_path, xb::OpenMode::exclusive);
  } catch (const xb::DbfError& e) {
    // Refused opens read "EN USO", corrupt ones "DAÑADO" and any other error "ILEGIBLE"; the table
    // is left as it was.
    show_message(s, file_message(table_file, e.code() == xb::DbfErrc::refused   ? "EN USO"
                                             : e.code() == xb::DbfErrc::corrupt ? "DAÑADO"_cp850
                                                                                : "ILEGIBLE"));
    return;
  }
  xb::Table& held = *opened;
  if (!import_layout_ok(held)) {
    close_quietly(held);
    show_message(s, file_message(table_file, "NO VALIDO"));
    return;
  }
  // The destructor erases the .TMP work file on every way out, and any failure of that erase is
  // swallowed.
  WorkFiles work{{data_file(s, std::string(name) + ".TMP")}};
  try {
    const std::vector<std::string> lines = text_lines(text_path);
    // The copy takes the table's own field list, so after the rename the table keeps its layout.
    xb::Table copy = xb::Table::create(work.paths.front(), held.fields());
    for (const std::string& line : lines) {
      copy.append_blank();
      std::size_t at = 0;
      for (const LineField& f : kLineFields) {
        // Pieces past the end of a line are empty. A 10-character line gives NUMERO characters 0
        // to 3, TEXTO characters 4 to 9, and the other fields nothing. Anything after character
        // 466 is ignored.
        copy.set_text(f.name, at < line.size() ? std::string_view(line).substr(at, f.width) : std::string_view());
        at += f.width;
      }
    }
    // The copy is committed and closed before the rename, so only a whole copy takes the table's
    // place.
    copy.commit();
    copy.close();
    xb::rename_file(work.paths.front(), table_path);
  } catch (const std::runtime_error&) {
    close_quietly(held);
    show_message(s, file_message(std::string(name) + ".TXT", "NO IMPORTADO"));
    return;
  }
  close_quietly(held);
}

}  // namespace

void import_files(Session& s) {
  con::Screen& screen = s.console.screen();
  F_CENTRA(s, 3, 1, 78, kTitleImport);
  for (std::size_t i = 0; i < kImportWarning.size(); ++i)
    screen.say(8 + static_cast<int>(i), kTextCol, kImportWarning[i]);
  if (!confirm(s)) return;
  // Each table is imported on its own, so a failure on one still lets the later ones run.
  for (std::string_view name : kImportNames) import_one(s, name);
  s.areas.select(kAreaLista);
}

}  // namespace app::maint
