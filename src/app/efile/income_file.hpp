// The form-100 import file of one income-tax declaration: the file the tax
// agency's filing program reads. Its envelope (header, auxiliary block, one
// tagged record per page and sheet, trailer), its place on the drive root, the
// list of prepared files INTERREN, and the per-declaration driver shared by the
// batch run of main menu 2 and the direct preparation of family-menu option 8.
//
//   display::ColumnArrays cols;
//   Declaration d(s, cols, "0", "012");          // the joint return of the open family
//   d.MCLASE = family TIPDECLAR; d.MMENUVAL = "12"; d.MNOMBREVIS = "007/0.- ...";
//   PrepRun run{.MCANTIDAD = 1};
//   if (IMPRCONT(d, run) == Written::kYes) ...  // calculated, file written, listed
//
// Where the files land: the logical folder "\AEAT\100\" is the folder AEAT/100
// under the drive root (Session::unidad, the data directory when empty). The
// program creates no folder: a missing one is reported like any file that
// cannot be created.
//
// The file (CR LF only after each record and after the trailer):
//   "<T100020150A0000>"                         header, 17
//   "<AUX>" 70 blanks "1.20" 4 blanks MMEMNIFSOF 213 blanks "</AUX>"   311
//   per flagged page and sheet: "<T100nn>" + sheet indicator (" " first sheet
//     and page 19, "C" further sheets) + the page writer's fields +
//     "</T100nn>" CR LF; page 1 writes records 01 and 02 (its writer closes 01
//     and opens 02 itself)
//   "</T100020150A0000>" CR LF                  trailer
// A page's record number: pages 1-19 n + 1 (page 1: 01 and 02), page 20 by
// MCOMUNIDAD (0-3 21, 4-6 22, 7-8 23, 9-12 24, 13 and above 25), page D 26.
//
// A page writer appends exactly the record's field part (its length minus the
// 18 bytes of tags and indicator) to `out`; it may set d.MPAGCOMP on the first
// sheet to the number of sheets it needs (0 and 1: one) and writes the part of
// its items that belongs to sheet d.MPAGACTU.
//
// The list of prepared files (INTERREN.DBF in the data directory, TEXTO C(40),
// created empty when missing) is opened exclusively for each declaration,
// tried every half second while another station holds it ("-" gives the run
// up before the file is written), and closed once the file's row is written.
// A live row names a file that stands whole in its folder, and one row names a
// file: once the file is in place, a live row naming it is left as it is, a
// deleted one is recalled, or else a row is appended.
// At the run's first declaration with M_COPIA "+", the earlier files (those the
// live rows name but the run's own, PrepRun::files) are first named in a mark
// beside the list, its name with ".PEN" (INTERREN.PEN, app::PendingMark); then
// the list is replaced, in one rename, by one with a row for each of the run's
// files in run order (its bytes those of the list emptied and given the rows),
// live for those that stand in the folder now (earlier files the run writes
// anew, which stay until each is replaced whole) and deleted for the others,
// whose rows the run recalls as it writes them; then the earlier files are
// erased, and the mark last. Whoever next holds the list, and finds a mark no
// station holds, finishes it first: it erases the files the mark names that no
// live row names, then the mark. So a station stopped anywhere (a kill, the
// run given up or a list it cannot open) leaves a list that names only files
// standing whole in the folder, and no earlier file that nothing will erase or
// list; the run typed again lists its files as a run not stopped does. A
// failure before the rename (the new list cannot be written) leaves the old
// list and the earlier files as they were, and the mark erased again. Only a
// row of the exact form "\AEAT\100\" + "100nnn_d.REN" names a file that may be
// erased, anything else is skipped. The same list handling serves the wealth
// file (INTERPAT, "\AEAT\714\").
//
// The file is built whole, written under a temporary name in its folder and
// renamed into place, so a file is either complete or absent.
//
// Errors: every failure of the file, of the list or of its mark ends as a
// row-23 message and Written::kFailed (nothing to mark; nothing listed live);
// table errors of the family
// and item tables pass through. A page writer that produces a record of another
// length than its page's is a programming fault: std::logic_error. A number
// too wide for its field is written as 9s; after the file is written
// "¡ DATO DEMASIADO LARGO EN PAGINA n !" is shown (a key), once per page.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/display/item_loaders.hpp"
#include "app/display/page_table.hpp"
#include "app/efile/record_layout.hpp"
#include "app/shell/session.hpp"
#include "platform/safe_names.hpp"
#include "xbase/dbf/table.hpp"

namespace app::efile {

// ---- The drive root -----------------------------------------------------------

// The folder that stands for the drive root: s.unidad, or the data directory.
std::filesystem::path drive_root(const Session& s);
// A drive-root path as the system spells it ("\AEAT\100\100007_0.REN") as a
// path under drive_root(s) (AEAT/100/100007_0.REN).
std::filesystem::path drive_path(const Session& s, std::string_view logical);

inline constexpr std::string_view kIncomeFolder = "\\AEAT\\100\\";

// ---- One declaration ------------------------------------------------------------

// What the page writers of one declaration read. The base holds the session,
// the item loaders' columns, MDECLAR ("0" the joint return, "1" to "8" a
// member's) and MMENUVIS (the persons whose items the pages load).
struct Declaration : display::PageContext {
  // The declaration `mdeclar` of the family current in `s`, loading the items
  // of the persons `mmenuvis` into `cols`.
  Declaration(Session& session, display::ColumnArrays& columns, std::string mdeclar, std::string mmenuvis)
      : display::PageContext{session, columns, std::move(mdeclar), std::move(mmenuvis)} {}

  std::string MCLASE = "O";      // return class; "S" is written as "O"
  std::string MSUSPENDE = " ";   // the spouses compensate: "+" (members 1 and 2 only)
  std::string MMENUVAL;          // the family's filing members (joint return's digits)
  std::string MNOMBREVIS;        // the declaration's name on the message line
  std::string M_DISCO;           // the file as the system names it: "\AEAT\100\100007_0.REN"
  std::string MPAGINA;           // the page being written: "1 " .. "20", "D "
  int MPAGCOMP = 1;              // sheets of the page being written
  int MPAGACTU = 1;              // the sheet being written, from 1
};

// A page writer: the field part of sheet d.MPAGACTU of its page.
using PageWriter = void (*)(Declaration& d, RecordOut& out);

// The run around the declarations (both preparations).
struct PrepRun {
  int MCANTIDAD = 1;             // declarations of the run
  int MCANTIDEC = 0;             // declarations already handled (0: the first)
  std::string M_COPIA = " ";     // "+": erase the files listed by earlier runs first
  // With M_COPIA "+": the files the run writes, as the system names them
  // ("\AEAT\100\100007_0.REN"), which the erase leaves for the run to replace
  // and the list restarts with; none given: the first declaration's own.
  std::vector<std::string> files = {};
};

enum class Written {
  kYes,        // the file is whole in its folder and listed in INTERREN
  kFailed,     // not written (message shown); the run goes on
  kAbandoned,  // the user stopped the run while the list was held elsewhere
};

// "100" + family in 3 digits + "_" + digit + ".REN".
std::string income_file_name(int family, char digit);

// One page of the file: its 2-character code in the page list, its record
// number and length (tags and indicator included, CR LF excluded), its writer
// (nullptr: a field part of blanks) and, for the pages written under a record
// that depends on the community, the communities the row serves (nullptr: all).
// Page 1 also names its continuation record (02) and that record's length.
struct PageSpec {
  std::string_view code;
  int record = 0;
  int length = 0;
  PageWriter writer = nullptr;
  bool (*serves)(int community) = nullptr;
  int next_record = 0;
  int next_length = 0;
};

// The pages of form 100 in file order: "1 2 3 ... 1920D ", page 20 in one row per
// record by community.
std::span<const PageSpec> income_pages();
// The row of `pages` for page `code` of a declaration of `community`; nullptr
// when there is none.
const PageSpec* page_for(std::span<const PageSpec> pages, std::string_view code, int community);

// ---- The lists of prepared files --------------------------------------------------

// Opens the list `list_file` of the data directory exclusively (created empty
// with TEXTO C(40) when missing), retrying every half second with
// "¡ LISTA DE FICHEROS EN USO !  (-) Abandonar" on row 23; nullopt when "-" is
// typed. A mark of earlier files that a station stopped in an erasing run left
// beside it, and no station holds, is finished first: the files of `kind` it
// names that no live row names are erased, then the mark (a file that cannot
// be erased leaves the mark for the next holder). Table errors (a damaged
// list) pass through as xb::DbfError, a mark whose erasure fails (or the
// folder's flush before it) as std::system_error, for the caller to tell.
std::optional<xb::Table> open_prepared_list(Session& s, std::string_view list_file, plat::FormKind kind);
// The mark of the earlier files an erasing run erases: the list's name with
// ".PEN" ("INTERREN.PEN").
std::string prepared_list_mark(std::string_view list_file);
// The files of `kind` that the live rows of `list` name in the exact form
// folder + file name (other rows are skipped), but those of `kept`, each once,
// as the list names them.
std::vector<std::string> earlier_prepared_files(xb::Table& list, plat::FormKind kind,
                                                std::span<const std::string> kept);
// Erases the form files of `kind` named by `files` (as a list names them);
// true when none of them is left.
bool erase_prepared_files(Session& s, std::span<const std::string> files, plat::FormKind kind);
// A row of a list put in place whole: the file as the system names it, and
// whether the row is live (the file stands in its folder) or deleted.
struct ListRow {
  std::string file;
  bool live = true;
};
// Puts in the place of `list` (the file `list_file` of the data directory, held
// exclusively) a list of `rows`, made whole beside it (the list's name with
// ".TMP") from its own bytes and renamed over it, the folder flushed; `list`
// is closed and the new list returned, held exclusively. Throws xb::DbfError
// when the new list cannot be made (`list` in place and held, as it was) or
// when the folder cannot be flushed after the rename (the new list in place,
// `list` held still and no longer named: Table::still_named()).
xb::Table restart_prepared_list(Session& s, xb::Table& list, std::string_view list_file,
                                std::span<const ListRow> rows);
// The row of `logical` (the file as the system names it), once the file is in
// place: nothing when a live row names it, the first deleted row naming it
// recalled (one write), or else a row appended (one write).
void add_prepared_file(xb::Table& list, std::string_view logical);

// ---- A form's file ---------------------------------------------------------------

// What the import files of form 100 and form 714 differ in; the envelope, the
// sheet loop, the length checks, the temporary file and the list of prepared
// files are one piece of code for both.
struct FormSpec {
  std::string_view model;       // "100": header "<T100020150A0000>", records "<T100nn>"
  std::string_view folder;      // "\AEAT\100\"
  std::string_view extension;   // ".REN"
  std::string_view list_file;   // the list of prepared files, "INTERREN.DBF"
  plat::FormKind kind;          // which rows of the list name files that may be erased
  std::string_view page_list;   // the page codes in file order, two characters each
  std::string_view plain_page;  // a page whose further sheets keep the blank indicator ("" none)
  std::string_view file_mode;   // MOPCION while the pages are written
  std::string (*aux)(const Session& s);                        // the auxiliary block, 311 bytes
  bool (*wanted)(const Session& s, std::string_view code);     // the page is written
};

// Form 100.
const FormSpec& income_form();
// form.model + family in 3 digits + "_" + digit + form.extension.
std::string form_file_name(const FormSpec& form, int family, char digit);
// The file as the system names it: form.folder + form_file_name.
std::string prepared_file(const FormSpec& form, int family, char digit);

// Writes the file of the declaration `d` (whose calculation has run) under
// form.folder on the drive root and appends its row to form.list_file.
Written write_form_file(Declaration& d, const PrepRun& run, const FormSpec& form, std::span<const PageSpec> pages);

// F_FICHEREN: writes the file of the declaration `d` (whose calculation has run:
// A_LIQUI, A_PAGINA, MCOMUNIDAD describe it) and appends its row to INTERREN.
Written F_FICHEREN(Declaration& d, const PrepRun& run);
// The same with another page table (tests give writers of their own).
Written F_FICHEREN(Declaration& d, const PrepRun& run, std::span<const PageSpec> pages);

// IMPRCONT: the calculation of the declaration (joint: the members d.MMENUVAL;
// a member: d.MDECLAR; plan reductions as calculated), its compensation flag
// (members 1 and 2: "+" when the family record's SUSPENDE is "+", else "-";
// otherwise " "), then F_FICHEREN. Shows "CALCULANDO : " + d.MNOMBREVIS on row 23.
Written IMPRCONT(Declaration& d, const PrepRun& run);

}  // namespace app::efile
