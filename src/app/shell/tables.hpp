// The program's tables at start-up: installing or upgrading the family table
// `LISTA15` and the return-item table `RENTA15` from the shipped templates, and
// opening every table in its numbered work area with its alias and index files.
//
// Files of the data directory handled here (names as the system spells them; the
// runtime finds them whatever their letter case):
//   LISTA15.DBF, RENTA15.DBF   the family table and the return-item table of the year
//   LISTA15.RES, RENTA15.RES   shipped empty tables of the year's structure (templates)
//   LISTA15.PAI                upgrade marker: the family table's structure changed
//                              within the year; present together with LISTA15.RES
//   LISTA15.DB1 .. DB3         backups of the family table left by upgrades, newest first
//   LISTA15.PDF, RENTA15.PDF   last year's tables, set aside when a new year's
//                              templates are installed
//   LISTA15.TMP                work copy of the template while an upgrade appends the
//                              families into it; renamed to LISTA15.DBF when complete
//                              (the upgrade's own: no other work writes that name)
//   INSTALA.PEN                the mark of an installation under way (below)
//   *.NDX                      the index files of kIndexFiles
//
// Error style: nothing here throws because of the files. Every outcome, failures
// included, comes back as a result holding the row-23 message to show (code page
// 850) and the runtime's own words about the cause. When a `show` callback is
// given, a failure message is shown through it (row 23, then a key wait) before
// the function returns; the caller then ends the program with exit_code(). An
// exception thrown by the callback itself (Alt+C during the key wait) passes
// through untouched.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/workarea/work_areas.hpp"

namespace app {

class Session;

// ---- The table set --------------------------------------------------------------

// Work areas of the tables that stay open for the whole run.
inline constexpr int kAreaInstall = 1;  // LISTA15 exclusively, only during the installation
inline constexpr int kAreaTexto = 2;
inline constexpr int kAreaRenta = 3;
inline constexpr int kAreaTabla = 4;
inline constexpr int kAreaLista = 5;  // the current area between screens

// One index file and the key expression it holds (stored in the file as written here).
struct IndexFileSpec {
  std::string_view file;
  std::string_view table;
  std::string_view key;
};

inline constexpr std::array<IndexFileSpec, 5> kIndexFiles{{
    {"RENTEXTO.NDX", "RENTEXTO", "CLAVE"},
    {"RENTA15.NDX", "RENTA15", "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"},
    {"IMPRE15.NDX", "RENTA15", "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)"},
    {"PATRI15.NDX", "RENTA15", "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE"},
    {"LISTA15.NDX", "LISTA15", "RENTANUM"},
}};

// One table opened shared for the whole run: its area, its name (the file is
// name + ".DBF"), its alias and its index files in order number (order 1
// controlling; empty names: no further order).
struct WorkAreaSpec {
  int area;
  std::string_view table;
  std::string_view alias;
  std::array<std::string_view, 3> indexes;
};

inline constexpr std::array<WorkAreaSpec, 4> kWorkAreas{{
    {kAreaTexto, "RENTEXTO", "TEXTO", {"RENTEXTO.NDX", "", ""}},
    {kAreaRenta, "RENTA15", "RENTA15", {"RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX"}},
    {kAreaTabla, "RENTABLA", "RENTABLA", {"", "", ""}},
    {kAreaLista, "LISTA15", "LISTA15", {"LISTA15.NDX", "", ""}},
}};

// The key expression of an index file of kIndexFiles (any letter case); "" for another name.
std::string_view key_expression(std::string_view index_file);

// The index files of kIndexFiles built from `table` (a name without extension, any
// letter case), in their order there.
std::vector<std::string_view> index_files_of(std::string_view table);

// The order list of a table of kWorkAreas: its index files in `dir` with their key
// expressions, in order number. Empty for a table without indexes or not in the set.
std::vector<xb::OrderSpec> order_list(const std::filesystem::path& dir, std::string_view table);

// Row-23 texts of the installation and the opening (code page 850).
std::string_view message_other_user();     // "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR "
std::string missing_file_message(std::string_view file);  // "¡ FALTA EL FICHERO <file> !"

// Shows a message on row 23 and waits for a key.
using ShowMessage = std::function<void(std::string_view message)>;

// ---- Installation and upgrade -----------------------------------------------------

enum class Installation {
  nothing,             // no template to install
  first_installation,  // no family table yet: both templates became the tables
  new_year,            // last year's tables set aside as .PDF, the templates installed
  templates_dropped,   // the tables are already of this year: the templates erased
  upgraded,            // the family table took the template's structure, families appended
  refused,             // nothing was installed: see message; the program must end
};

struct InstallResult {
  Installation outcome = Installation::nothing;
  std::string message;  // refused: the row-23 text
  std::string detail;   // refused: the cause in the runtime's words
  // Upgrade: what the append of the families did (deleted families are not copied).
  xb::AppendReport families;
  // Index files erased so that the opening builds them from the new tables.
  std::vector<std::string> erased_indexes;
  // The installation (`outcome`) is one a station killed half way had begun:
  // this start finished it.
  bool finished = false;
  // The mark INSTALA.PEN could not be looked at (the errno of the failure):
  // the start goes on as though there were none, and tells it.
  int mark_error = 0;

  bool ok() const { return outcome != Installation::refused; }
  int exit_code() const { return ok() ? 0 : 1; }
};

// Installs or upgrades the family and item tables in `dir`, before any table of the
// program is open. Uses area kAreaInstall of `areas` and leaves it closed.
//
//  - LISTA15.PAI, LISTA15.RES and LISTA15.DBF present: upgrade. LISTA15.DBF is
//    opened exclusively before anything is touched; the undeleted families are
//    appended (fields matched by name) into a work copy of the template; only when
//    the append is complete do the backups move up one generation (DB3 lost,
//    DB2 -> DB3, DB1 -> DB2), LISTA15.DBF become LISTA15.DB1 and the copy
//    LISTA15.DBF; then the template and LISTA15.PAI are erased. A failed append
//    leaves every file as it was (the work copy is erased).
//  - No LISTA15.DBF: both templates become the tables.
//  - LISTA15.RES present and LISTA15.DBF of fewer than 256 fields: last year's
//    tables become LISTA15.PDF and RENTA15.PDF (older ones replaced), the templates
//    the tables. With 256 fields or more: the templates are erased.
// Whenever a table is installed from a template, the four index files of LISTA15
// and RENTA15 are erased, so that they are built from the new tables.
//
// Refused, with no file touched: LISTA15.DBF open at another station (the
// other-user message), a template missing that the branch needs, a table that is
// damaged or cannot be read. A file the decision counted on and finds gone (a
// template, the family table) may be another station's installation under way:
// the folder is looked at again, and the start is refused with the other-user
// message while that station holds its mark, goes on once it is done, and
// tells the file missing only when it still is with no installation under way.
// A start that decided nothing was to be installed looks at the mark again
// too, for an installation that began meanwhile. The year transfer's mark
// (transfer_mark.hpp), which the start finishes before it comes here, seen
// once this start holds its own mark refuses it (a transfer under way).
//
// The renames and erasures of each installation (and the dropping of the
// templates) are made under the mark INSTALA.PEN (pending_mark.hpp), which
// comes into the folder whole and held in one step: a station killed between
// two of them leaves the mark, and the next start finishes that installation
// from what the folder holds before anything else (`finished`), ending as the
// uninterrupted one does. An upgrade writes its work copy LISTA15.TMP under
// the mark's first phase, and turns the mark to its chain once the copy is
// complete: killed before, the copy is erased and the upgrade made again. Two
// stations started at once: the one whose mark comes first installs; a mark
// held by a station installing now refuses the start (the other-user message)
// before anything is touched; and the station holding the mark looks at the
// folder again before its first rename, doing nothing when another station
// installed meanwhile. The family table stays open exclusively from the
// decision to the end of an upgrade or a new year.
InstallResult install_tables(const std::filesystem::path& dir, xb::WorkAreas& areas,
                             const ShowMessage& show = {});

// ---- Opening -------------------------------------------------------------------

struct OpenResult {
  bool ok = true;
  std::string message;  // failure: the row-23 text
  std::string detail;   // failure: the cause in the runtime's words
  // Index files (paths) built because they were missing, of another key or damaged.
  std::vector<std::string> rebuilt;

  int exit_code() const { return ok ? 0 : 1; }
};

// Switches "deleted records hidden" on and opens the tables of kWorkAreas shared in
// their areas, with their aliases and order lists (each index file opened, or built
// from its key expression when it is missing or unusable); selects area kAreaLista.
// On a failure the areas this call opened are closed again.
OpenResult open_tables(const std::filesystem::path& dir, xb::WorkAreas& areas,
                       const ShowMessage& show = {});

// Opens one table of kWorkAreas again in its area (the office closes RENTABLA to
// use its area for a while); the selected area stays selected.
OpenResult reopen_table(const std::filesystem::path& dir, xb::WorkAreas& areas, std::string_view table,
                        const ShowMessage& show = {});

// ---- The running program's forms ---------------------------------------------------


// The two steps above on the session's data directory and work areas, failures
// shown on row 23.
InstallResult install_tables(Session& s);
OpenResult open_tables(Session& s);

}  // namespace app
