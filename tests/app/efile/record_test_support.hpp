// What the tests of the form-100 and form-714 files share: amounts and texts
// written the way the file writes them, the bytes at a record position, the
// rows of the lists of prepared files, an item text built from pieces at
// positions, and the prompts of the screens that prepare the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/efile/record_layout.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile::test {

// ---- Records ----------------------------------------------------------------------

// An amount as the file writes it: 13 digits of cents, "N" + 12 when negative.
inline std::string cents(long long c) {
  std::string digits = std::to_string(c < 0 ? -c : c);
  const std::size_t width = c < 0 ? 12 : 13;
  digits.insert(0, width - digits.size(), '0');
  return c < 0 ? "N" + digits : digits;
}

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }
inline std::string zeros(std::size_t n) { return std::string(n, '0'); }
// `text` followed by blanks up to `width` characters.
inline std::string padded(const std::string& text, std::size_t width) { return text + blanks(width - text.size()); }

// The record position of the first field: the opening tag and the sheet
// indicator take positions 1 to 9.
constexpr std::size_t kFieldsStart = 10;

// The `width` bytes at record position `pos` of a field part (a record
// without its opening tag and indicator, as a page writer appends it).
inline std::string field_at(const std::string& fields, std::size_t pos, std::size_t width = 13) {
  return fields.substr(pos - kFieldsStart, width);
}
inline std::string field_at(const RecordOut& out, std::size_t pos, std::size_t width = 13) {
  return field_at(out.bytes, pos, width);
}

// The `width` bytes at position `pos` of a whole record, its first byte being 1.
inline std::string record_at(const std::string& record, std::size_t pos, std::size_t width) {
  return record.substr(pos - 1, width);
}

// A bank account with valid check digits, as a "BA" item gives it.
constexpr const char* kAccount = "9121000418450200051332";

// A bank account as a payment or refund carries it: "ES", the account's 22
// characters and 10 blanks.
inline std::string payment(const std::string& account) { return "ES" + account + blanks(10); }

// TEXTO of every row of a list of prepared files (INTERREN, INTERPAT) as
// another program reads it, without trailing blanks.
inline std::vector<std::string> listed_rows(const std::filesystem::path& list) {
  xb::Table t = xb::Table::open(list, xb::OpenMode::shared);
  std::vector<std::string> rows;
  for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
    t.go_to(r);
    if (!t.deleted()) rows.push_back(xb::rtrim(t.text("TEXTO")));
  }
  return rows;
}

// An item text of 70 characters with `pieces` at their 1-based positions.
inline std::string text_at(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string t(70, ' ');
  for (const auto& [pos, piece] : pieces) t.replace(static_cast<std::size_t>(pos - 1), piece.size(), piece);
  return t;
}

// ---- The screens that prepare the files ---------------------------------------------

// Direct preparation (family-menu option 8).
constexpr const char* kPrepare = "¿ PREPARAR ?  [ ]  [+] Sí Fichero Internet / [-] Salir";
constexpr const char* kMark = "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?";

// The print menus' runs over a range of families.
constexpr const char* kImprimir = "¿ IMPRIMIR ?  [ ]  [+] Revisar / [-] Salir  PREPARE : FICHEROS INTERNET";
constexpr const char* kMarcar = "¿ MARCAR COMO IMPRESAS LAS DECLARACIONES PROCESADAS ?";
constexpr const char* kOpcion = "¿ OPCION ?    [ ]  [-] Salir";
constexpr const char* kCantidad = "Cantidad para imprimir entre límites : ";
// Both limits kept, quantity and erase answer kept.
constexpr const char* kDefaults = "{Enter}{Enter}{Enter}{Enter}";

// How a run over a range ends, as the answers after the limits choose it.
struct BatchEnding {
  std::string keys;      // after the limits: quantity, erase, "¿ IMPRIMIR ?", marking
  std::string haci;      // MMEMHACI
  std::string prepared;  // families with a file, in order
  std::string state;     // the printed mark of the prepared ones (RENIMPRES, PATIMPRES)
  friend void PrintTo(const BatchEnding& e, std::ostream* os) { *os << e.keys << " haci " << e.haci; }
};

}  // namespace app::efile::test
