// The form-100 file: the table of its pages (records, lengths, writers, the
// regional page by community), the envelope built whole in memory page by page
// and sheet by sheet, each sheet's length and tags checked, then written under
// a temporary name, renamed and listed in INTERREN.
#include "app/efile/income_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <stdexcept>
#include <system_error>

#include "app/calc/calculation.hpp"
#include "app/data/table_layouts.hpp"
#include "app/efile/page1.hpp"
#include "app/efile/page2.hpp"
#include "app/efile/pages.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/pending_mark.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/console.hpp"
#include "platform/drive.hpp"
#include "platform/platform_error.hpp"
#include "platform/safe_names.hpp"
#include "platform/text_files.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app::efile {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kListaEnUso = "¡ LISTA DE FICHEROS EN USO !  (-) Abandonar"_cp850;
constexpr std::string_view kDatoLargoHead = "¡ DATO DEMASIADO LARGO EN PAGINA "_cp850;
constexpr std::string_view kDatoLargoTail = " !"_cp850;

constexpr std::string_view kCrLf = "\r\n";
constexpr int kTagsLength = 18;  // "<T100nn>" + indicator + "</T100nn>"

// Page 20's record by the declaration's community (0 with the first group).
bool communities_0_3(int c) { return c <= 3; }
bool communities_4_6(int c) { return c >= 4 && c <= 6; }
bool communities_7_8(int c) { return c >= 7 && c <= 8; }
bool communities_9_12(int c) { return c >= 9 && c <= 12; }
// Communities with a block of their own in record 25.
bool own_block_25(int c) { return c == 14 || c == 15 || (c >= 18 && c <= 20); }
bool shared_block_25(int c) { return c >= 13 && !own_block_25(c); }

constexpr PageSpec kIncomePages[] = {
    {"1 ", 1, 1806, IMPR1, nullptr, 2, 1257},
    {"2 ", 3, 629, IMPR2},
    {"3 ", 4, 850, IMPRRO3},
    {"4 ", 5, 1242, IMPRRO4},
    {"5 ", 6, 1040, IMPRRO5},
    {"6 ", 7, 1294, IMPRRO6},
    {"7 ", 8, 1107, IMPRRO7},
    {"8 ", 9, 971, IMPRRO8},
    {"9 ", 10, 1301, IMPRRO9},
    {"10", 11, 684, IMPRRO10},
    {"11", 12, 475, IMPRRO11},
    {"12", 13, 577, IMPRRO12},
    {"13", 14, 433, IMPRRO13},
    {"14", 15, 710, IMPRRO14},
    {"15", 16, 604, IMPRRO15},
    {"16", 17, 182, IMPRRO16},
    {"17", 18, 565, IMPRRO17},
    {"18", 19, 538, IMPRRO18},
    {"19", 20, 1855, IMPRRO19},
    {"20", 21, 790, IMPRRO20, communities_0_3},
    {"20", 22, 639, IMPRRO20, communities_4_6},
    {"20", 23, 700, IMPRRO20, communities_7_8},
    {"20", 24, 817, IMPRRO20, communities_9_12},
    {"20", 25, 635, IMPRRO20, shared_block_25},
    {"20", 25, 1232, IMPRRO20, own_block_25},
    {"D ", 26, 202, IMPRD},
};

std::string two_digits(int n) {
  std::string t = std::to_string(n);
  return t.size() < 2 ? "0" + t : t;
}
std::string open_tag(const FormSpec& form, int record) { return "<T" + std::string(form.model) + two_digits(record) + ">"; }
std::string close_tag(const FormSpec& form, int record) {
  return "</T" + std::string(form.model) + two_digits(record) + ">";
}
// The file's header and trailer: the model, the year 2015 and the fixed rest.
std::string header(const FormSpec& form) { return "<T" + std::string(form.model) + "020150A0000>"; }
std::string trailer(const FormSpec& form) { return "</T" + std::string(form.model) + "020150A0000>"; }

// The auxiliary block: the version of the record design and the software
// maker's tax number.
std::string income_aux(const Session& s) {
  std::string b = "<AUX>";
  b.append(70, ' ');
  b += "1.20";
  b.append(4, ' ');
  b += text_field(s.MMEMNIFSOF, 9);
  b.append(213, ' ');
  b += "</AUX>";
  return b;
}

// The page's flag set by the calculation (page D always written; page 1 always,
// as the calculation always flags it and the file is not valid without it).
bool income_page_wanted(const Session& s, std::string_view code) {
  if (code == "D " || code == "1 ") return true;
  const auto n = static_cast<std::size_t>(std::stoi(std::string(code)));
  return n < s.A_PAGINA.size() && !s.A_PAGINA[n].is_zero();
}

std::string page_label(std::string_view code) {
  std::string t(code);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

[[noreturn]] void wrong_length(const FormSpec& form, const PageSpec& p, std::size_t got, std::size_t want) {
  throw std::logic_error("form " + std::string(form.model) + " page " + page_label(p.code) + ": record " +
                         two_digits(p.record) + " of " + std::to_string(got) + " bytes, " + std::to_string(want) +
                         " expected");
}

// Checks the bytes of one sheet of page `p`, from its opening tag on.
void check_sheet(const FormSpec& form, const PageSpec& p, std::string_view sheet) {
  if (p.next_record == 0) {
    const auto want = static_cast<std::size_t>(p.length);
    if (sheet.size() != want) wrong_length(form, p, sheet.size(), want);
    return;
  }
  // Form 100's page 1: the first record, CR LF, and its continuation record.
  const auto first = static_cast<std::size_t>(p.length);
  const std::string joint = close_tag(form, p.record) + std::string(kCrLf) + open_tag(form, p.next_record);
  const std::size_t want = first + kCrLf.size() + static_cast<std::size_t>(p.next_length);
  if (sheet.size() != want || sheet.substr(first - 9, joint.size()) != joint)
    wrong_length(form, p, sheet.size(), want);
}

// The file's bytes; the pages with a number too wide for its field in `late`.
std::string build_file(Declaration& d, const FormSpec& form, std::span<const PageSpec> pages,
                       std::vector<std::string>& late) {
  Session& s = d.s;
  const int community = static_cast<int>(s.MCOMUNIDAD.to_int());
  RecordOut out;
  out.bytes.reserve(24 * 1024);
  out.bytes += header(form);
  out.bytes += form.aux(s);
  for (std::size_t i = 0; i + 1 < form.page_list.size(); i += 2) {
    const std::string_view code = form.page_list.substr(i, 2);
    if (!form.wanted(s, code)) continue;
    const PageSpec* p = page_for(pages, code, community);
    if (p == nullptr) continue;
    d.MPAGINA = std::string(code);
    d.MPAGCOMP = 1;
    d.MPAGACTU = 1;
    const std::size_t overflows_before = out.overflows.size();
    while (d.MPAGACTU <= d.MPAGCOMP) {
      s.MPAGCOMP = d.MPAGCOMP;
      s.MPAGACTU = d.MPAGACTU;
      const std::size_t start = out.bytes.size();
      out.bytes += open_tag(form, p->record);
      out.bytes += (d.MPAGACTU == 1 || code == form.plain_page) ? ' ' : 'C';
      if (p->writer != nullptr) {
        p->writer(d, out);
      } else {
        out.bytes.append(static_cast<std::size_t>(p->length - kTagsLength), ' ');
      }
      s.areas.select(kAreaLista);
      out.bytes += close_tag(form, p->next_record != 0 ? p->next_record : p->record);
      check_sheet(form, *p, std::string_view(out.bytes).substr(start));
      out.bytes += kCrLf;
      ++d.MPAGACTU;
    }
    if (out.overflows.size() != overflows_before) late.push_back(page_label(code));
  }
  out.bytes += trailer(form);
  out.bytes += kCrLf;
  s.MCOL = static_cast<int>(out.bytes.size());
  return std::move(out.bytes);
}

// Where TEXTO stands in a record of a list: its offset (after the deletion
// mark) and width.
struct TextoField {
  std::size_t at = 1;
  std::size_t width = 0;
};
TextoField texto_field(const xb::Table& list) {
  TextoField t;
  for (const xb::FieldDesc& f : list.fields()) {
    if (f.name == "TEXTO") {
      t.width = static_cast<std::size_t>(f.width);
      break;
    }
    t.at += static_cast<std::size_t>(f.width);
  }
  return t;
}

// A whole row of `list` naming `logical`, its deletion mark first: it reaches
// the file in one write, so that a station killed meanwhile leaves the list
// with it or without it, never with a blank row.
std::string list_row(const xb::Table& list, std::string_view logical) {
  const TextoField t = texto_field(list);
  std::string row(list.record_length(), ' ');
  row.replace(t.at, std::min(t.width, logical.size()), logical.substr(0, t.width));
  return row;
}

// The first live row and the first deleted row of `list` that name `logical`
// (as far as TEXTO holds it); 0 where there is none.
struct RowsNaming {
  std::uint32_t live = 0;
  std::uint32_t deleted = 0;
};
RowsNaming rows_naming(xb::Table& list, std::string_view logical) {
  const TextoField t = texto_field(list);
  const std::string_view file = logical.substr(0, std::min(t.width, logical.size()));
  RowsNaming rows;
  list.scan([&](std::uint32_t recno, std::string_view record) {
    std::string_view text = record.substr(t.at, t.width);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text != file) return;
    std::uint32_t& row = record.front() == '*' ? rows.deleted : rows.live;
    if (row == 0) row = recno;
  });
  return rows;
}

// The files the live rows of `list` name, as they name them (blanks cut).
std::vector<std::string> live_files(xb::Table& list) {
  const TextoField t = texto_field(list);
  std::vector<std::string> files;
  list.scan([&](std::uint32_t, std::string_view record) {
    if (record.front() != '*') files.push_back(xb::rtrim(record.substr(t.at, t.width)));
  });
  return files;
}

bool holds(std::span<const std::string> files, std::string_view file) {
  return std::ranges::find(files, file) != files.end();
}

// The fault of a list table error in the office's words.
std::string list_fault(const xb::DbfError& e) {
  if (e.sys_error() != 0) return msg::fault_words(e.sys_error());
  return "FICHERO NO VALIDO";
}

// The mark of earlier files beside the list `list_file` as a station stopped
// in an erasing run left it (or a holder of the list that could not erase all
// its files), held; none when there is none, another station holds it or it
// cannot be read now. A mark that names anything but files of `kind` is not
// the program's: it is erased.
std::optional<PendingMark> left_mark(const Session& s, std::string_view list_file, plat::FormKind kind) {
  return PendingMark::left_by_killed_station(s.dir, prepared_list_mark(list_file),
                                             [kind](std::span<const std::string> lines) {
                                               return std::ranges::all_of(lines, [kind](const std::string& l) {
                                                 return plat::is_form_file(l, kind);
                                               });
                                             })
      .mark;
}

// A mark left beside the list `list` (held exclusively) finished: the files it
// names that no live row names are erased, then the mark. One whose files are
// not all gone stays for the next holder.
void finish_left_mark(Session& s, xb::Table& list, std::string_view list_file, plat::FormKind kind) {
  // Mostly there is none: a look at its name alone, as the run writes it.
  struct stat st {};
  if (xb::sys::file_ops().stat(s.file(prepared_list_mark(list_file)).c_str(), &st) != 0 && errno == ENOENT) return;
  std::optional<PendingMark> mark = left_mark(s, list_file, kind);
  if (!mark) return;
  const std::vector<std::string> listed = live_files(list);
  std::vector<std::string> unlisted;
  for (const std::string& file : mark->lines())
    if (!holds(listed, file)) unlisted.push_back(file);
  // Its erasures on disk, then the mark erased: a failure (std::system_error)
  // leaves it for the next holder and is told.
  if (erase_prepared_files(s, unlisted, kind)) mark->complete();
}

// The rows of the run's `files` (all in `form`'s folder) in a list put in
// place ahead: live for those that stand in the folder now. The folder is read
// once, its names compared without regard to case as the files are looked up;
// a missing folder holds none of them, one that cannot be read is an error
// (xb::DbfError).
std::vector<ListRow> rows_of(const Session& s, const FormSpec& form, std::span<const std::string> files) {
  const std::filesystem::path folder = drive_path(s, form.folder);
  std::set<std::string> standing;
  std::error_code failed;
  for (std::filesystem::directory_iterator e(folder, failed), end; !failed && e != end; e.increment(failed))
    if (std::error_code kind; !e->is_directory(kind)) standing.insert(xb::upper(e->path().filename().string()));
  if (failed && failed != std::errc::no_such_file_or_directory && failed != std::errc::not_a_directory)
    throw xb::DbfError(xb::DbfErrc::io, "cannot read the folder " + folder.string(), failed.value(), folder.string());
  std::vector<ListRow> rows;
  rows.reserve(files.size());
  for (const std::string& file : files)
    rows.push_back({file, standing.contains(xb::upper(std::string_view(file).substr(form.folder.size())))});
  return rows;
}

// The list `list` of `form` (held exclusively) put in place of an erasing
// run's: the earlier files named in the list's mark, the list replaced by one
// naming `files` (live for those in the folder now), the earlier files erased
// and the mark with them. The new list is returned, held exclusively. Throws
// xb::DbfError or std::system_error (the mark refused) when the new list or
// the mark cannot be written: the old list is in place as it was, and the mark
// this run wrote is gone; when only the folder's flush after the rename
// failed, or the mark's own erasure once the earlier files are gone, the new
// list is in place and the mark stays for the next holder.
xb::Table restart_erasing(Session& s, xb::Table& list, const FormSpec& form, std::span<const std::string> files) {
  const std::vector<ListRow> rows = rows_of(s, form, files);
  std::vector<std::string> earlier = earlier_prepared_files(list, form.kind, files);
  // A mark the list's last holder could not finish (a file the system would
  // not erase) goes on naming its files, with this run's.
  std::optional<PendingMark> mark = left_mark(s, form.list_file, form.kind);
  bool written = false;
  if (mark) {
    for (const std::string& file : mark->lines())
      if (!holds(files, file) && !holds(earlier, file)) earlier.push_back(file);
    if (!earlier.empty() && earlier != mark->lines()) mark->rewrite(earlier);
  } else if (!earlier.empty()) {
    mark = PendingMark::write(s.dir, prepared_list_mark(form.list_file), earlier);
    written = true;
  }
  std::optional<xb::Table> fresh;
  try {
    fresh = restart_prepared_list(s, list, form.list_file, rows);
  } catch (...) {
    // The old list, still in place, names the earlier files this run marked.
    if (written && list.still_named()) mark->erase();
    throw;
  }
  if (mark && erase_prepared_files(s, earlier, form.kind)) mark->complete();
  return std::move(*fresh);
}

}  // namespace

std::filesystem::path drive_root(const Session& s) { return s.unidad.empty() ? s.dir : s.unidad; }

std::filesystem::path drive_path(const Session& s, std::string_view logical) {
  // The runtime's mapping finds folders whatever their letter case.
  try {
    return plat::Drive(drive_root(s).string(), s.dir.string()).real_path(logical);
  } catch (const plat::PlatformError&) {
  }
  std::filesystem::path p = drive_root(s);
  std::string piece;
  for (char ch : logical) {
    if (ch == '\\' || ch == '/') {
      if (!piece.empty()) p /= piece;
      piece.clear();
    } else {
      piece += ch;
    }
  }
  if (!piece.empty()) p /= piece;
  return p;
}

std::string form_file_name(const FormSpec& form, int family, char digit) {
  std::string n = std::to_string(family);
  while (n.size() < 3) n.insert(n.begin(), '0');
  return std::string(form.model) + n + "_" + std::string(1, digit) + std::string(form.extension);
}

std::string prepared_file(const FormSpec& form, int family, char digit) {
  return std::string(form.folder) + form_file_name(form, family, digit);
}

std::string income_file_name(int family, char digit) { return form_file_name(income_form(), family, digit); }

const FormSpec& income_form() {
  static constexpr FormSpec kIncome{"100",          kIncomeFolder,    ".REN", kInterrenFile, plat::FormKind::income,
                                    "1 2 3 4 5 6 7 8 9 1011121314151617181920D ", "19", "6", income_aux,
                                    income_page_wanted};
  return kIncome;
}

std::span<const PageSpec> income_pages() { return kIncomePages; }

const PageSpec* page_for(std::span<const PageSpec> pages, std::string_view code, int community) {
  for (const PageSpec& p : pages)
    if (p.code == code && (p.serves == nullptr || p.serves(community))) return &p;
  return nullptr;
}

std::optional<xb::Table> open_prepared_list(Session& s, std::string_view list_file, plat::FormKind kind) {
  const std::string path = s.file(std::string(list_file)).string();
  bool shown = false;
  for (;;) {
    std::optional<xb::Table> list;
    try {
      try {
        list = xb::Table::open(path, xb::OpenMode::exclusive);
      } catch (const xb::DbfError& e) {
        if (e.code() != xb::DbfErrc::not_found) throw;
        list = xb::Table::create(path, prepared_list_fields());
      }
    } catch (const xb::DbfError& e) {
      if (e.code() != xb::DbfErrc::refused) throw;
    }
    if (list) {
      finish_left_mark(s, *list, list_file, kind);
      return list;
    }
    if (!shown) {
      clear_message_line(s);
      s.console.screen().say(23, 4, kListaEnUso);
      shown = true;
    }
    if (s.console.wait_key_for(0.5) == '-') {
      clear_message_line(s);
      return std::nullopt;
    }
  }
}

std::string prepared_list_mark(std::string_view list_file) {
  return std::string(list_file.substr(0, list_file.rfind('.'))) + ".PEN";
}

std::vector<std::string> earlier_prepared_files(xb::Table& list, plat::FormKind kind,
                                                std::span<const std::string> kept) {
  std::vector<std::string> files;
  // Only the exact form folder + file name: a row naming anything else
  // ("..\..\X.DBF") is skipped.
  for (std::string& file : live_files(list))
    if (plat::is_form_file(file, kind) && !holds(kept, file) && !holds(files, file)) files.push_back(std::move(file));
  return files;
}

bool erase_prepared_files(Session& s, std::span<const std::string> files, plat::FormKind kind) {
  const plat::Drive drive(drive_root(s).string(), s.dir.string());
  bool gone = true;
  for (const std::string& file : files)
    if (plat::erase_form_file(drive, file, kind).outcome == plat::FormErase::Outcome::refused) gone = false;
  return gone;
}

xb::Table restart_prepared_list(Session& s, xb::Table& list, std::string_view list_file,
                                std::span<const ListRow> rows) {
  const std::string name(list_file);
  const std::string path = s.file(name).string();
  const std::string work = s.file(name.substr(0, name.rfind('.')) + ".TMP").string();
  // The list's own bytes emptied and given the rows, as the list itself would
  // be: the new list's bytes are those a list emptied in place and given its
  // rows one by one holds.
  xb::copy_file(path, work);
  xb::Table fresh = xb::Table::open(work, xb::OpenMode::exclusive);
  fresh.zap();
  std::string records;
  for (const ListRow& row : rows) {
    std::string record = list_row(fresh, row.file);
    if (!row.live) record.front() = '*';
    records += record;
  }
  if (!records.empty()) fresh.append_records(records);
  fresh.commit();
  // Renamed over the list while both are held: a station waiting for the
  // list meets the new one held as the old one was.
  xb::rename_file(work, path);
  if (const int error = xb::sys::flush_folder(s.dir.c_str()); error != 0)
    throw xb::DbfError(xb::DbfErrc::io, "cannot flush the folder of " + path, error, path);
  list.close_in_background();
  return fresh;
}

void add_prepared_file(xb::Table& list, std::string_view logical) {
  // A file prepared again replaces the one listed: one row names it.
  const RowsNaming rows = rows_naming(list, logical);
  if (rows.live != 0) return;
  if (rows.deleted != 0) {
    list.go_to(rows.deleted);
    list.recall();
    list.flush();
    return;
  }
  list.append_records(list_row(list, logical));
}

Written F_FICHEREN(Declaration& d, const PrepRun& run) { return F_FICHEREN(d, run, income_pages()); }

Written F_FICHEREN(Declaration& d, const PrepRun& run, std::span<const PageSpec> pages) {
  // The file is written as an ordinary return whatever class the family holds.
  d.MCLASE = "O";
  return write_form_file(d, run, income_form(), pages);
}

Written write_form_file(Declaration& d, const PrepRun& run, const FormSpec& form, std::span<const PageSpec> pages) {
  Session& s = d.s;
  clear_message_line(s);
  d.M_DISCO = prepared_file(form, static_cast<int>(s.MNUMERO.to_int()), d.declarant());
  const std::string list_file(form.list_file);

  std::optional<xb::Table> list;
  try {
    list = open_prepared_list(s, list_file, form.kind);
    if (!list) {
      s.areas.select(kAreaLista);
      return Written::kAbandoned;
    }
    if (run.MCANTIDEC == 0 && run.M_COPIA == "+") {
      // The earlier files go, but those the run writes anew: each stays until
      // it is replaced whole; the list then names the run's files.
      const std::vector<std::string> files = run.files.empty() ? std::vector<std::string>{d.M_DISCO} : run.files;
      list = restart_erasing(s, *list, form, files);
    }
    // A list that takes no line (a file cut short) refuses the declaration
    // before its file is written: no file stands in the folder unlisted.
    if (!list->takes_appends()) {
      show_message(s, msg::no_appends(list_file));
      s.areas.select(kAreaLista);
      return Written::kFailed;
    }
  } catch (const xb::DbfError& e) {
    show_message(s, msg::error_in_file(list_file, list_fault(e)));
    s.areas.select(kAreaLista);
    return Written::kFailed;
  } catch (const std::system_error& e) {
    show_message(s, msg::error_in_file(prepared_list_mark(list_file), msg::fault_words(e.code().value())));
    s.areas.select(kAreaLista);
    return Written::kFailed;
  }

  s.console.screen().say(23, 4, "PREPARANDO -> " + d.M_DISCO);
  const std::string mode = s.MOPCION;
  s.MOPCION = std::string(form.file_mode);
  std::vector<std::string> late;
  std::string bytes;
  try {
    bytes = build_file(d, form, pages, late);
  } catch (...) {
    s.MOPCION = mode;
    throw;
  }
  s.MOPCION = mode;
  s.areas.select(kAreaLista);

  try {
    plat::OutputFile file(drive_path(s, d.M_DISCO).string());
    file.write(bytes);
    file.commit();
  } catch (const plat::PlatformError&) {
    // A row an erasing run listed ahead is live only while its earlier file
    // is there: it stays as it is.
    show_message(s, msg::cannot_create(d.M_DISCO));
    return Written::kFailed;
  }

  try {
    add_prepared_file(*list, d.M_DISCO);
    list->close();
  } catch (const xb::DbfError& e) {
    show_message(s, msg::error_in_file(list_file, list_fault(e)));
    return Written::kFailed;
  }
  for (const std::string& page : late)
    show_message(s, std::string(kDatoLargoHead) + page + std::string(kDatoLargoTail));
  return Written::kYes;
}

Written IMPRCONT(Declaration& d, const PrepRun& run) {
  Session& s = d.s;
  clear_message_line(s);
  s.console.screen().say(23, 4, "CALCULANDO : " + d.MNOMBREVIS);
  s.MCLADEC = "O";
  d.MSUSPENDE = " ";
  const bool joint = d.joint();
  const std::string digits = joint ? d.MMENUVAL : d.MDECLAR;
  calc::F_ZULCALRE(s, digits, kAreaRenta);
  calc::F_CALCUDED(s, digits, kAreaRenta, calc::PlanSource::kCalculated, joint);
  if (!joint && (d.MDECLAR == "1" || d.MDECLAR == "2"))
    d.MSUSPENDE = family_record(s).text("SUSPENDE") == "+" ? "+" : "-";
  return F_FICHEREN(d, run);
}

}  // namespace app::efile
