// The shipped data files and their readable sources.
//
// The program is delivered with seven files it does not write itself: the
// screen-text table RENTEXTO.DBF, the rate table RENTABLA.DBF, the empty table
// templates LISTA15.RES and RENTA15.RES (dBase tables under that extension), the
// settings template RENMEMOR.RES (a memory-variable file) and the empty lists of
// prepared import files INTERREN.DBF and INTERPAT.DBF (table_layouts.hpp, no
// source: their one field is fixed). Their sources are
// UTF-8 text files in data/ (docs/formats/data.md describes them line by line):
//
//   lista15.fields, renta15.fields, rentabla.fields   one field per line
//   rentexto.txt                                       one record per line
//   rentabla.txt                                       one rate row per line
//   renmemor.txt                                       one setting per line
//
// build_shipped_data reads them all, checks them against what the program relies
// on (screen_texts.hpp, table_layouts.hpp), and only then writes the files, in
// code page 850. The project's tool `mkdata` runs it at build time.
//
// Errors: a source that cannot be read or is wrong throws DataSourceError, whose
// what() lists every problem found as "file:line: message" (line 0: the file as a
// whole), one per line. Nothing is written then: the output folder keeps the files
// it had. A failure while writing throws the runtime's error (xb::DbfError,
// xb::MemError) or std::filesystem::filesystem_error, again leaving the earlier
// files in place.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/screen_texts.hpp"
#include "xbase/field_desc.hpp"
#include "xbase/mem/mem_vars.hpp"

namespace app {

struct SourceProblem {
  std::string file;
  int line = 0;  // 1-based; 0 for the file as a whole
  std::string message;
};

class DataSourceError : public std::runtime_error {
 public:
  explicit DataSourceError(std::vector<SourceProblem> problems);
  const std::vector<SourceProblem>& problems() const { return problems_; }

 private:
  std::vector<SourceProblem> problems_;
};

// Names of the sources in the data folder and of the files built from them.
inline constexpr const char* kLista15Source = "lista15.fields";
inline constexpr const char* kRenta15Source = "renta15.fields";
inline constexpr const char* kRentablaSource = "rentabla.fields";
inline constexpr const char* kRentablaRowsSource = "rentabla.txt";
inline constexpr const char* kRentextoSource = "rentexto.txt";
// Further pages of the screen texts, one file per group of sections, read after
// rentexto.txt in name order ("rentexto-d4.txt").
inline constexpr const char* kRentextoMorePrefix = "rentexto-";
inline constexpr const char* kRenmemorSource = "renmemor.txt";

inline constexpr const char* kRentextoFile = "RENTEXTO.DBF";
inline constexpr const char* kRentablaFile = "RENTABLA.DBF";
inline constexpr const char* kLista15Template = "LISTA15.RES";
inline constexpr const char* kRenta15Template = "RENTA15.RES";
inline constexpr const char* kSettingsTemplateFile = "RENMEMOR.RES";

// The files build_shipped_data writes, in that order.
const std::vector<std::string>& shipped_files();

// ---- Parsed sources (each parser appends its problems; `file` names the source) ----

// A field list: "NAME TYPE WIDTH [DECIMALS]" per line; "@ n" asserts that the next
// field is field n; "#" starts a comment.
struct FieldList {
  std::vector<xb::FieldDesc> fields;
  std::vector<int> lines;  // source line of each field
};
FieldList parse_field_list(std::string_view text, const std::string& file, std::vector<SourceProblem>& problems);

// The screen texts: "CC|text" is one record (key CC, text in UTF-8 made code page
// 850); '@blank "CC" n' is n records of key CC with a blank text.
struct ScreenTextSource {
  std::vector<ScreenText> records;
  std::vector<int> lines;  // source line of each record
};
ScreenTextSource parse_screen_texts(std::string_view text, const std::string& file,
                                    std::vector<SourceProblem>& problems);

// Rows of a table: the values of the fields in order, separated by "|"; texts in
// UTF-8 (made code page 850), numbers as plain decimals, dates as YYYYMMDD.
struct RowSource {
  std::vector<std::vector<std::string>> rows;  // code page 850 texts, as given
  std::vector<int> lines;
};
RowSource parse_rows(std::string_view text, const std::vector<xb::FieldDesc>& fields, const std::string& file,
                     std::vector<SourceProblem>& problems);

// The settings: "NAME TYPE VALUE" per line. Types: C (text, "quoted", escapes \\ \"
// and \xHH for the character U+00HH), C<n> (a text padded with blanks to n), N (a
// plain decimal), D ("" for the empty date, or "dd-mm-yyyy"), L (T or F).
xb::MemVars parse_settings(std::string_view text, const std::string& file, std::vector<SourceProblem>& problems);

// The sources of the screen texts in `data_dir`, in the order their records are
// written: rentexto.txt, then rentexto-*.txt in name order.
std::vector<std::filesystem::path> screen_text_sources(const std::filesystem::path& data_dir);

// ---- Building -------------------------------------------------------------------

// Reads every source of `data_dir`, checks them, and writes the shipped files into
// `out_dir` (created when missing). See the header comment for the errors.
void build_shipped_data(const std::filesystem::path& data_dir, const std::filesystem::path& out_dir);

}  // namespace app
