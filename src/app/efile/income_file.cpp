// The form-100 file: the table of its pages (records, lengths, writers, the
// regional page by community), the envelope built whole in memory page by page
// and sheet by sheet, each sheet's length and tags checked, then written under
// a temporary name, renamed and listed in INTERREN.
#include "app/efile/income_file.hpp"

#include <algorithm>
#include <stdexcept>

#include "app/calc/calculation.hpp"
#include "app/data/table_layouts.hpp"
#include "app/efile/page1.hpp"
#include "app/efile/page2.hpp"
#include "app/efile/pages.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/console.hpp"
#include "platform/drive.hpp"
#include "platform/platform_error.hpp"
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

// The file a row of a list of prepared files names (its blanks cut).
std::string listed_file(const xb::Table& list) { return xb::rtrim(list.text("TEXTO")); }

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

// The live rows of `list` that name `logical` (as far as TEXTO holds it).
std::vector<std::uint32_t> rows_naming(xb::Table& list, std::string_view logical) {
  const TextoField t = texto_field(list);
  const std::string_view file = logical.substr(0, std::min(t.width, logical.size()));
  std::vector<std::uint32_t> rows;
  list.scan([&](std::uint32_t recno, std::string_view record) {
    std::string_view text = record.substr(t.at, t.width);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (record.front() != '*' && text == file) rows.push_back(recno);
  });
  return rows;
}

// The fault of a list table error in the office's words.
std::string list_fault(const xb::DbfError& e) {
  if (e.sys_error() != 0) return msg::fault_words(e.sys_error());
  return "FICHERO NO VALIDO";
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

std::optional<xb::Table> open_prepared_list(Session& s, std::string_view list_file) {
  const std::string path = s.file(std::string(list_file)).string();
  bool shown = false;
  for (;;) {
    try {
      try {
        return xb::Table::open(path, xb::OpenMode::exclusive);
      } catch (const xb::DbfError& e) {
        if (e.code() != xb::DbfErrc::not_found) throw;
      }
      return xb::Table::create(path, prepared_list_fields());
    } catch (const xb::DbfError& e) {
      if (e.code() != xb::DbfErrc::refused) throw;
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

void erase_prepared_files(Session& s, xb::Table& list, plat::FormKind kind, std::span<const std::string> kept) {
  const plat::Drive drive(drive_root(s).string(), s.dir.string());
  for (std::uint32_t r = 1; r <= list.record_count(); ++r) {
    list.go_to(r);
    if (list.deleted() || std::ranges::find(kept, listed_file(list)) != kept.end()) continue;
    // Only the exact form folder + file name: a row naming anything else
    // ("..\..\X.DBF") is skipped.
    plat::erase_form_file(drive, list.text("TEXTO"), kind);
  }
}

xb::Table restart_prepared_list(Session& s, xb::Table& list, std::string_view list_file,
                                std::span<const std::string> files) {
  const std::string name(list_file);
  const std::string path = s.file(name).string();
  const std::string work = s.file(name.substr(0, name.rfind('.')) + ".TMP").string();
  // The list's own bytes emptied and given the rows, as the list itself would
  // be: the new list's bytes are those a list emptied in place and given its
  // rows one by one holds.
  xb::copy_file(path, work);
  xb::Table fresh = xb::Table::open(work, xb::OpenMode::exclusive);
  fresh.zap();
  std::string rows;
  for (const std::string& file : files) rows += list_row(fresh, file);
  if (!rows.empty()) fresh.append_records(rows);
  fresh.commit();
  // Renamed over the list while both are held: a station waiting for the
  // list meets the new one held as the old one was.
  xb::rename_file(work, path);
  xb::sys::sync_folder(s.dir.c_str());
  list.close_in_background();
  return fresh;
}

void unlist_prepared_file(xb::Table& list, std::string_view logical) {
  for (const std::uint32_t recno : rows_naming(list, logical)) {
    list.go_to(recno);
    list.delete_record();
    list.flush();
  }
}

void add_prepared_file(xb::Table& list, std::string_view logical) {
  // A file prepared again replaces the one listed: one row names it.
  if (rows_naming(list, logical).empty()) list.append_records(list_row(list, logical));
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
    list = open_prepared_list(s, list_file);
    if (!list) {
      s.areas.select(kAreaLista);
      return Written::kAbandoned;
    }
    if (run.MCANTIDEC == 0 && run.M_COPIA == "+") {
      // The earlier files go, but those the run writes anew: each stays until
      // it is replaced whole; the list then names the run's files.
      const std::vector<std::string> files = run.files.empty() ? std::vector<std::string>{d.M_DISCO} : run.files;
      erase_prepared_files(s, *list, form.kind, files);
      list = restart_prepared_list(s, *list, list_file, files);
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
    show_message(s, msg::cannot_create(d.M_DISCO));
    // A row an erasing run listed ahead names a file only while there is one
    // (the earlier file, kept): one for a file never written goes.
    try {
      if (!xb::file_exists(drive_path(s, d.M_DISCO).string())) unlist_prepared_file(*list, d.M_DISCO);
    } catch (const xb::DbfError& e) {
      show_message(s, msg::error_in_file(list_file, list_fault(e)));
    }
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
