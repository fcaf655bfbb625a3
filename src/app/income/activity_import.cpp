// F_IMPORTAR: the section's import table opened in its own work area (closed
// again however the import ends), the client's number asked in a window, and
// the client's record turned into a new item: its text laid out as the section
// stores it and its amounts cut from the three VALOR fields.
#include "app/income/activity_import.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "app/shell/input_fields.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::income {

using namespace xb::cp850::literals;

namespace {

struct ImportTable {
  std::string_view section;
  std::string_view file;
};

constexpr ImportTable kImportTables[] = {
    {"D1", "EMPDN15.DBF"},
    {"D2", "EMPDS15.DBF"},
    {"D4", "EMPEM15.DBF"},
    {"D5", "AGREM15.DBF"},
};

// The window and its texts.
constexpr int kTop = 5, kLeft = 27, kBottom = 16, kRight = 53;
constexpr std::string_view kTitulo = " IMPORTAR DATOS ";
constexpr std::string_view kIndique = "Indique el Número del"_cp850;
constexpr std::string_view kDeclarante = "Declarante en el otro";
constexpr std::string_view kPrograma = "Programa de Origen";
constexpr std::string_view kNumeroPrompt = "¿ NUMERO ?       (-) Salir"_cp850;
constexpr std::string_view kNoExiste = "¡ NO EXISTE !"_cp850;
constexpr std::string_view kNoExisteFichero = "NO EXISTE EL FICHERO";
constexpr std::string_view kNoSeLee = "NO SE PUEDE LEER EL";
constexpr std::string_view kDeImportacion = "DE IMPORTACION.";
constexpr std::string_view kFicheroDeImportacion = "FICHERO DE IMPORTACION.";
constexpr std::string_view kPulse = "Pulse una tecla";
constexpr int kTextCol = 29;
constexpr int kPromptRow = 15, kPromptCol = 28, kNumberCol = 39;
constexpr int kMessageRow = 13;

constexpr std::string_view kFieldNames[] = {"NUMERO", "TEXTO", "VALOR1", "VALOR2", "VALOR3"};

// The client's number asked in the window (READVAR "MELEMENTO").
struct ClientNumber {
  xb::Decimal* value;
};

const Group<ClientNumber>& client_number_field() {
  static const Group<ClientNumber> g{
      {FieldSpec<ClientNumber>{kPromptRow, kNumberCol,
                               {"MELEMENTO", [](ClientNumber& c, int) { return con::var("MELEMENTO", *c.value); }},
                               "9999", no_hint(), {range(1, 9998)}}},
      -1,
      0,
      false};
  return g;
}

con::Screen& screen(Session& s) { return s.console.screen(); }

// The import table's area is closed and the item table selected however
// F_IMPORTAR ends (also by Alt+C during a key wait).
struct ImportArea {
  Session& s;
  ~ImportArea() {
    try {
      s.areas.area(kAreaImport).close();
    } catch (const std::runtime_error&) {
      // Only read: nothing of it waits to be written.
    }
    s.areas.select(kAreaRenta);
  }
};

// The table cannot be used: `first` and `second` in the window, "Pulse una
// tecla", two bells and a key; the item table selected again, the window closed.
bool refuse(Session& s, std::string_view first, std::string_view second) {
  screen(s).say(9, kTextCol, first);
  screen(s).say(10, kTextCol, second);
  screen(s).say(12, kTextCol, kPulse);
  ring_bell(s);
  ring_bell(s);
  s.console.wait_key();
  s.areas.select(kAreaRenta);
  F_CIERCUAD(s);
  return false;
}

// The number asked once: the confirmation setting suspended, "-" answering -1
// at once. -1 also when the read ends by Esc.
long ask_number(Session& s, xb::Decimal& number) {
  s.editor.set_confirm(false);
  set_key(s, '-', F_SETMENU);
  ring_bell(s);
  screen(s).clear_area(kPromptRow, kPromptCol, kPromptRow, kRight - 1);
  screen(s).say(kPromptRow, kPromptCol, kNumeroPrompt);
  ClientNumber field{&number};
  const bool escaped = run_group(s, field, client_number_field(), true);
  unset_key(s, '-');
  s.editor.set_confirm(s.MMEMCONFIR == "+");
  screen(s).clear_area(kMessageRow, kPromptCol, kMessageRow, kRight - 1);
  return escaped ? -1 : static_cast<long>(number.to_int());
}

// From the first record of the table, the first whose NUMERO has the value
// `number`; the area is left on it. False at the end of the table.
bool find_client(xb::WorkArea& a, long number) {
  const int numero = a.field_number("NUMERO");
  const xb::Decimal wanted(number);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (xb::val(a.raw(numero)) == wanted) return true;
  }
  return false;
}

bool has_import_fields(const xb::WorkArea& a) {
  return std::all_of(std::begin(kFieldNames), std::end(kFieldNames),
                     [&a](std::string_view name) { return a.field_number(name) != 0; });
}

}  // namespace

std::optional<std::string_view> import_table(std::string_view section) {
  for (const ImportTable& t : kImportTables)
    if (t.section == section) return t.file;
  return std::nullopt;
}

std::vector<xb::FieldDesc> import_table_fields() {
  return {{"NUMERO", 'C', 4, 0},
          {"TEXTO", 'C', kImportTextWidth, 0},
          {"VALOR1", 'C', 10 * kImportAmountWidth, 0},
          {"VALOR2", 'C', 10 * kImportAmountWidth, 0},
          {"VALOR3", 'C', 11 * kImportAmountWidth, 0}};
}

xb::Decimal import_amount(std::string_view slice) { return xb::Decimal::parse(slice).value_or(xb::Decimal(0)); }

std::array<xb::Decimal, kImportAmounts + 1> import_amounts(std::string_view valor1, std::string_view valor2,
                                                           std::string_view valor3) {
  std::array<xb::Decimal, kImportAmounts + 1> amounts{};
  for (int k = 1; k <= kImportAmounts; ++k) {
    const int first = k <= 10 ? 0 : k <= 20 ? 10 : 20;
    const std::string_view field = k <= 10 ? valor1 : k <= 20 ? valor2 : valor3;
    const auto pos = static_cast<std::size_t>(kImportAmountWidth * (k - 1 - first));
    const std::string_view slice = pos < field.size() ? field.substr(pos, kImportAmountWidth) : std::string_view();
    amounts[static_cast<std::size_t>(k)] = import_amount(slice);
  }
  return amounts;
}

std::string imported_text(std::string_view section, std::string_view texto) {
  std::string t = xb::padr(texto.substr(0, std::min<std::size_t>(texto.size(), kImportTextWidth)), kImportTextWidth) +
                  std::string(10, ' ');
  if (section == "D1" || section == "D2" || section == "D4") {
    // Activity, the epigraph "###.##" left-aligned at 28-33, the data at 34-40.
    t = t.substr(0, 27) + xb::padr(xb::ltrim(t.substr(27, 6)), 6) + t.substr(33, 7) + std::string(30, ' ');
    // An epigraph without its point: the point at 31, the sixth character lost.
    if (t[30] != '.') t = t.substr(0, 30) + "." + t.substr(30, 2) + t.substr(33);
  } else if (section == "D5") {
    t[18] = ' ';
  }
  return t;
}

bool F_IMPORTAR(Session& s, ItemWork& w) {
  s.areas.select(kAreaImport);
  const std::optional<std::string_view> file = import_table(w.MAPARTADO);
  F_ABRECUAD(s, kTop, kLeft, kBottom, kRight, kTitulo);
  const std::string path = file ? s.file(std::string(*file)).string() : std::string();
  if (!file || !xb::file_exists(path)) return refuse(s, kNoExisteFichero, kDeImportacion);

  ImportArea guard{s};
  xb::WorkArea& a = s.areas.area(kAreaImport);
  try {
    s.areas.use(path, std::string(file->substr(0, file->find('.'))), xb::OpenMode::shared);
    if (!has_import_fields(a)) throw std::runtime_error(path + " is not an import table");
  } catch (const std::runtime_error&) {
    a.close();
    return refuse(s, kNoSeLee, kFicheroDeImportacion);
  }

  screen(s).say(9, kTextCol, kIndique);
  screen(s).say(10, kTextCol, kDeclarante);
  screen(s).say(11, kTextCol, kPrograma);
  xb::Decimal number = 0;
  w.MELEMENTO = 0;
  for (;;) {
    w.MELEMENTO = ask_number(s, number);
    if (w.MELEMENTO == -1) {
      a.close();
      s.areas.select(kAreaRenta);
      F_CIERCUAD(s);
      return false;
    }
    bool found = false;
    try {
      found = find_client(a, w.MELEMENTO);
    } catch (const std::runtime_error&) {
      a.close();
      screen(s).clear_area(kTop + 3, kLeft + 1, kMessageRow, kRight - 1);
      screen(s).clear_area(kPromptRow, kLeft + 1, kPromptRow, kRight - 1);
      return refuse(s, kNoSeLee, kFicheroDeImportacion);
    }
    if (found) break;
    screen(s).say(kMessageRow, kTextCol, kNoExiste);
  }

  // The record taken over as a new item of the scope.
  const std::string texto = a.text("TEXTO");
  const auto amounts = import_amounts(a.raw("VALOR1"), a.raw("VALOR2"), a.raw("VALOR3"));
  w.MELEMENTO = w.MNUEVOELE + 1;
  w.MCLAVE = "  ";
  w.MTEXTO = imported_text(w.MAPARTADO, texto);
  w.MVALOR = 0;
  w.MVALORANT = 0;
  w.A_ELEMENTO.assign(amounts.begin(), amounts.end());
  w.A_ELEANTE = zero_slots(kImportAmounts);
  a.close();
  F_CIERCUAD(s);
  s.areas.select(kAreaRenta);
  return true;
}

std::vector<ScreenLayout> activity_import_layouts() {
  xb::Decimal number = 0;
  ClientNumber field{&number};
  ScreenLayout l;
  l.name = "F_IMPORTAR";
  l.labels = {{9, kTextCol, std::string(kIndique)},
              {10, kTextCol, std::string(kDeclarante)},
              {11, kTextCol, std::string(kPrograma)},
              {kPromptRow, kPromptCol, std::string(kNumeroPrompt)}};
  l.fields = layout(client_number_field(), field);
  l.top = kTop;
  l.left = kLeft;
  l.bottom = kBottom;
  l.right = kRight;
  return {l};
}

}  // namespace app::income
