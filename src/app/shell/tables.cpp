// The installation, upgrade and opening of the program's tables: each step's
// runtime errors turned into a refusal holding the row-23 text and the
// runtime's words, an upgrade appending the families into a work copy of the
// template renamed into place, every area opened from kWorkAreas.
#include "app/shell/tables.hpp"

#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <system_error>
#include <stdexcept>
#include <utility>

#include "app/shell/messages.hpp"
#include "app/shell/pending_mark.hpp"
#include "app/shell/session.hpp"
#include "app/shell/transfer_mark.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/ntx/ntx_error.hpp"
#include "xbase/num/strings.hpp"

namespace app {

namespace fs = std::filesystem;
using namespace xb::cp850::literals;

namespace {

// A family table of the year has at least this many fields; fewer is last year's.
constexpr int kYearFields = 256;

// The four index files built from the family and item tables.
constexpr std::array<std::string_view, 4> kTemplateIndexes{"LISTA15.NDX", "RENTA15.NDX", "IMPRE15.NDX",
                                                           "PATRI15.NDX"};

std::string in(const fs::path& dir, std::string_view name) { return (dir / std::string(name)).string(); }

std::string damaged_message(std::string_view file) { return msg::damaged_table(file); }
std::string error_message(std::string_view file) { return msg::table_error(file); }
std::string index_error_message(std::string_view table) { return msg::index_error(table); }
std::string unwritable_message(std::string_view file) { return msg::not_writable(file); }

// The system's refusals of an open for writing: the file's permissions, a
// read-only folder or file system.
bool write_refused(int err) { return err == EACCES || err == EROFS || err == EPERM; }

// The index file of `spec` named in `message` (any letter case); "" when none is.
std::string_view index_named(const WorkAreaSpec& spec, std::string_view message) {
  const std::string text = xb::upper(message);
  for (std::string_view file : spec.indexes) {
    if (!file.empty() && text.find("/" + std::string(file) + ":") != std::string::npos) return file;
  }
  return {};
}

// The row-23 text for a table error on `file`.
std::string table_problem(xb::DbfErrc code, std::string_view file) {
  switch (code) {
    case xb::DbfErrc::refused:
      return std::string(message_other_user());
    case xb::DbfErrc::not_found:
      return missing_file_message(file);
    case xb::DbfErrc::corrupt:
    case xb::DbfErrc::cut_short:
      return damaged_message(file);
    default:
      return error_message(file);
  }
}

// Why the installation cannot go on. Deliberately not a std::runtime_error, so
// that the handlers that turn runtime errors into refusals pass it by.
struct Refusal {
  std::string message;
  std::string detail;
};

[[noreturn]] void refuse(std::string message, std::string detail = {}) {
  throw Refusal{std::move(message), std::move(detail)};
}

// A file the installation's decision counted on is missing: another station
// may be installing the tables under this start. The start looks at the folder
// again (install_tables) and tells the file missing only when it still is,
// with no installation under way.
struct Missing {
  std::string file;
};

[[noreturn]] void missing(std::string_view file) { throw Missing{std::string(file)}; }

// Runs `f`; a runtime error about `file` becomes a Refusal with its row-23 text.
template <class F>
auto on_file(std::string_view file, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const xb::DbfError& e) {
    refuse(table_problem(e.code(), file), e.what());
  } catch (const xb::ExprError& e) {
    refuse(damaged_message(file), e.what());
  } catch (const xb::WorkAreaError& e) {
    refuse(damaged_message(file), e.what());
  } catch (const std::runtime_error& e) {
    refuse(error_message(file), e.what());
  }
}

bool exists(const fs::path& dir, std::string_view name) { return xb::file_exists(in(dir, name)); }

// The family table opened exclusively for the installation's decision; a
// table that is not there is Missing.
xb::Table open_families_exclusively(const fs::path& dir) {
  return on_file("LISTA15.DBF", [&] {
    try {
      return xb::Table::open(in(dir, "LISTA15.DBF"), xb::OpenMode::exclusive);
    } catch (const xb::DbfError& e) {
      if (e.code() == xb::DbfErrc::not_found) missing("LISTA15.DBF");
      throw;
    }
  });
}

void erase(const fs::path& dir, std::string_view name) {
  on_file(name, [&] { return xb::erase_file(in(dir, name)); });
}

void rename(const fs::path& dir, std::string_view from, std::string_view to) {
  on_file(from, [&] { return xb::rename_file(in(dir, from), in(dir, to)); });
}

// Erases the index files of the family and item tables, so that the opening builds
// them from the tables just installed rather than trusting keys and record numbers
// of the tables they replaced.
void erase_template_indexes(const fs::path& dir, InstallResult& r) {
  for (std::string_view name : kTemplateIndexes) {
    if (on_file(name, [&] { return xb::erase_file(in(dir, name)); })) r.erased_indexes.emplace_back(name);
  }
}

void close_quietly(xb::WorkArea& a) noexcept {
  try {
    a.close();
  } catch (...) {  // NOLINT(bugprone-empty-catch): the caller reports the first failure
  }
}

// ---- The mark of an installation under way ------------------------------------------

// Each installation is a chain of renames and erasures of which only the whole
// chain leaves the folder right. Its mark (pending_mark.hpp) is written once
// everything it needs is checked and written, before its first rename or
// erasure of a table; its finishing below goes on from what the folder holds,
// so that the next start, finding the mark a killed station left, ends it as
// an uninterrupted installation does. The mark is also what keeps two
// stations started at once out of each other's way: the one whose mark comes
// into the folder first installs; the other is refused, having changed
// nothing. A station looks at the folder again once it holds the mark: what
// it decided before may have been done meanwhile.
constexpr std::string_view kInstallMark = "INSTALA.PEN";

// The tables an installation leaves in place, there: otherwise the folder
// lacks what the chain needs (the mark stays for a start that has it).
void check_installed(const fs::path& dir, std::initializer_list<std::string_view> tables) {
  for (std::string_view table : tables)
    if (!exists(dir, table))
      refuse(missing_file_message(table), std::string(table) + " is missing after the installation");
}

// ---- The three installations ---------------------------------------------------------

// The upgrade's chain from wherever a kill stopped it. While the work copy
// stands beside the old table, the backups move up one generation (DB3 lost,
// DB2 -> DB3, DB1 -> DB2: each step leaves DB1 until its own rename) and the
// old table becomes DB1; then the copy takes the table's name; then the
// template, the marker and the index files of the old table go.
void finish_upgrade(const fs::path& dir, InstallResult& r) {
  if (exists(dir, "LISTA15.TMP") && exists(dir, "LISTA15.DBF")) {
    if (exists(dir, "LISTA15.DB1")) {
      if (exists(dir, "LISTA15.DB2")) {
        erase(dir, "LISTA15.DB3");
        rename(dir, "LISTA15.DB2", "LISTA15.DB3");
      }
      rename(dir, "LISTA15.DB1", "LISTA15.DB2");
    }
    rename(dir, "LISTA15.DBF", "LISTA15.DB1");
  }
  rename(dir, "LISTA15.TMP", "LISTA15.DBF");
  check_installed(dir, {"LISTA15.DBF"});
  erase(dir, "LISTA15.RES");
  erase_template_indexes(dir, r);
  erase(dir, "LISTA15.PAI");
  r.outcome = Installation::upgraded;
}

// The upgrade's work copy, half made: erased.
void drop_work_copy(const fs::path& dir) noexcept {
  try {
    xb::erase_file(in(dir, "LISTA15.TMP"));
  } catch (...) {  // NOLINT(bugprone-empty-catch): a stray work copy is replaced next time
  }
}

// The upgrade's first phase, killed while its work copy was being made:
// nothing of the tables was touched; the copy goes, and the start decides
// the installation again.
void drop_work_copy_left(const fs::path& dir, InstallResult& r) {
  erase(dir, "LISTA15.TMP");
  r.outcome = Installation::nothing;
}

// The first installation's chain: each template still there becomes its table.
void finish_first_installation(const fs::path& dir, InstallResult& r) {
  rename(dir, "LISTA15.RES", "LISTA15.DBF");
  rename(dir, "RENTA15.RES", "RENTA15.DBF");
  check_installed(dir, {"LISTA15.DBF", "RENTA15.DBF"});
  erase_template_indexes(dir, r);
  r.outcome = Installation::first_installation;
}

// The new year's chain, table by table: while its template is there, last
// year's table (when still under its name) becomes the .PDF, replacing the one
// of the year before in one step, and the template takes the table's name.
void finish_new_year(const fs::path& dir, InstallResult& r) {
  for (std::string_view table : {"LISTA15", "RENTA15"}) {
    const std::string name(table);
    if (!exists(dir, name + ".RES")) continue;
    rename(dir, name + ".DBF", name + ".PDF");
    rename(dir, name + ".RES", name + ".DBF");
  }
  check_installed(dir, {"LISTA15.DBF", "RENTA15.DBF"});
  erase_template_indexes(dir, r);
  r.outcome = Installation::new_year;
}

// The templates dropped beside this year's tables: the item template first,
// so that a kill before the family template's erasure brings the next start
// back to the same decision.
void finish_drop(const fs::path& dir, InstallResult& r) {
  erase(dir, "RENTA15.RES");
  erase(dir, "LISTA15.RES");
  r.outcome = Installation::templates_dropped;
}

// An installation's chain: the line of its mark, and its finishing.
struct Chain {
  std::string_view line;
  void (*finish)(const fs::path& dir, InstallResult& r);
};
constexpr Chain kCopyChain{"COPIA", drop_work_copy_left};
constexpr Chain kUpgradeChain{"ESTRUCTURA", finish_upgrade};
constexpr Chain kFirstChain{"PRIMERA", finish_first_installation};
constexpr Chain kNewYearChain{"EJERCICIO", finish_new_year};
constexpr Chain kDropChain{"PLANTILLAS", finish_drop};

// The chain whose mark holds `line`; nullptr for none.
const Chain* marked(std::string_view line) {
  for (const Chain* c : {&kCopyChain, &kUpgradeChain, &kFirstChain, &kNewYearChain, &kDropChain})
    if (c->line == line) return c;
  return nullptr;
}

// A year transfer's mark in the folder, seen once this start holds its own
// mark: another station is putting a transfer's tables in place (or was
// switched off doing so, which the next start finishes first). The start is
// refused, its mark erased, nothing else touched.
void refuse_during_a_transfer(const fs::path& dir, PendingMark& mark) {
  if (!exists(dir, kTransferMark)) return;
  mark.erase();
  refuse(std::string(message_other_user()), std::string(kTransferMark) + " stands: a year transfer is under way");
}

// The mark of `chain` written; PendingMark::Taken (another station's mark
// there) passes through to install_tables, any other failure is a refusal.
PendingMark write_mark(const fs::path& dir, const Chain& chain) {
  try {
    return PendingMark::write(dir, kInstallMark, chain.line);
  } catch (const PendingMark::Taken&) {
    throw;
  } catch (const std::system_error& e) {
    refuse(error_message(kInstallMark), e.what());
  }
}

// The chain run under its mark: written, the folder looked at again
// (`called_for`: the installation is still to be made; otherwise another
// station made it meanwhile, and nothing is done), the chain finished, the
// folder flushed and the mark erased. False when nothing was to be done.
bool run_marked(const fs::path& dir, const Chain& chain, InstallResult& r, const std::function<bool()>& called_for) {
  PendingMark mark = write_mark(dir, chain);
  refuse_during_a_transfer(dir, mark);
  if (!called_for()) {
    mark.erase();
    return false;
  }
  chain.finish(dir, r);
  on_file(kInstallMark, [&] { mark.complete(); });
  return true;
}

// The structure of the family table changed within the year: the families move
// into the template's structure and the old table becomes the newest backup.
// The work copy is written under the mark's first phase (kCopyChain): no other
// station touches it then, and a kill leaves it to be made again; complete and
// on disk, the mark turns to the chain that puts it in place.
void upgrade(const fs::path& dir, xb::WorkAreas& areas, InstallResult& r) {
  // The exclusive open comes first: while another station has the table, nothing
  // is touched. The old table stays open (and locked) until the end.
  xb::Table old = open_families_exclusively(dir);
  for (const xb::RepairNote& n : old.notes()) areas.repair_log().add(n);
  PendingMark mark = write_mark(dir, kCopyChain);
  refuse_during_a_transfer(dir, mark);
  if (!(exists(dir, "LISTA15.PAI") && exists(dir, "LISTA15.RES") && old.still_named())) {
    mark.erase();  // made meanwhile by another station
    return;
  }

  // The families are appended into a copy of the template, so that a failure
  // leaves the template, the old table and the marker as they were.
  const std::string work = in(dir, "LISTA15.TMP");
  xb::WorkArea& a = areas.area(kAreaInstall);
  areas.select(kAreaInstall);
  try {
    on_file("LISTA15.RES", [&] { return xb::copy_file(in(dir, "LISTA15.RES"), work); });
    on_file("LISTA15.RES", [&] { areas.use(work, "LISTA15", xb::OpenMode::exclusive); });
    on_file("LISTA15.DBF", [&] {
      r.families = a.append_from(old);
      a.commit();
      a.close();
    });
    on_file(kInstallMark, [&] {
      const std::string line(kUpgradeChain.line);
      mark.rewrite(std::span(&line, 1));
    });
  } catch (Refusal&) {
    close_quietly(a);
    drop_work_copy(dir);
    mark.erase();
    throw;
  }

  // Complete: under the mark, the backups move up one generation and the new
  // table takes its name.
  finish_upgrade(dir, r);
  on_file(kInstallMark, [&] { mark.complete(); });
  on_file("LISTA15.DB1", [&] { old.close(); });
}

void first_installation(const fs::path& dir, InstallResult& r) {
  if (!exists(dir, "LISTA15.RES")) missing("LISTA15.RES");
  if (!exists(dir, "RENTA15.DBF") && !exists(dir, "RENTA15.RES")) missing("RENTA15.RES");
  run_marked(dir, kFirstChain, r, [&] { return !exists(dir, "LISTA15.DBF") && exists(dir, "LISTA15.RES"); });
}

// Templates present beside a family table: either last year's tables, set aside
// for the new year's, or this year's, which makes the templates superfluous.
// The family table stays open exclusively until the chain is done: no station
// opens last year's table while it is set aside.
void new_year_or_drop(const fs::path& dir, xb::WorkAreas& areas, InstallResult& r) {
  xb::Table held = open_families_exclusively(dir);
  for (const xb::RepairNote& n : held.notes()) areas.repair_log().add(n);
  const bool this_year = held.field_count() >= kYearFields;
  const auto called_for = [&] { return exists(dir, "LISTA15.RES") && held.still_named(); };
  if (this_year) {
    run_marked(dir, kDropChain, r, called_for);
  } else {
    if (!exists(dir, "RENTA15.RES")) missing("RENTA15.RES");
    run_marked(dir, kNewYearChain, r, [&] {
      if (!called_for()) return false;
      // The item table of the year before last goes when there is no item
      // table of last year to replace it.
      if (!exists(dir, "RENTA15.DBF")) erase(dir, "RENTA15.PDF");
      return true;
    });
  }
  on_file("LISTA15.DBF", [&] { held.close(); });
}

void fail(std::string message, std::string detail, const ShowMessage& show, std::string& out_message,
          std::string& out_detail) {
  out_message = std::move(message);
  out_detail = std::move(detail);
  if (show) show(out_message);
}

// Opens one table of the set in its area; a failure comes back as a Refusal.
void open_one(const fs::path& dir, xb::WorkAreas& areas, const WorkAreaSpec& spec, OpenResult& r) {
  const std::string file = std::string(spec.table) + ".DBF";
  areas.select(spec.area);
  try {
    areas.use(in(dir, file), std::string(spec.alias), xb::OpenMode::shared, order_list(dir, spec.table));
  } catch (const xb::NtxError& e) {
    if (e.kind() == xb::NtxError::Kind::locked) refuse(std::string(message_other_user()), e.what());
    const std::string_view index = index_named(spec, e.what());
    if (e.kind() == xb::NtxError::Kind::io && write_refused(e.sys_error()) && !index.empty())
      refuse(unwritable_message(index), e.what());
    refuse(index_error_message(spec.table), e.what());
  } catch (const std::runtime_error&) {
    on_file(file, [] { throw; });
  }
  // Every table of the set is written and locked (the locks need a file open for writing).
  const xb::Table& table = areas.current().table();
  if (table.read_only()) {
    std::string detail = table.path() + " cannot be opened for writing";
    for (const std::string& w : table.warnings()) detail += "; " + w;
    close_quietly(areas.current());
    refuse(unwritable_message(file), detail);
  }
  const auto& built = areas.current().rebuilt();
  r.rebuilt.insert(r.rebuilt.end(), built.begin(), built.end());
}

}  // namespace

// ---- The table set ------------------------------------------------------------------

std::string_view key_expression(std::string_view index_file) {
  const std::string wanted = xb::upper(index_file);
  for (const IndexFileSpec& f : kIndexFiles) {
    if (f.file == wanted) return f.key;
  }
  return {};
}

std::vector<std::string_view> index_files_of(std::string_view table) {
  std::vector<std::string_view> files;
  const std::string wanted = xb::upper(table);
  for (const IndexFileSpec& f : kIndexFiles) {
    if (f.table == wanted) files.push_back(f.file);
  }
  return files;
}

std::vector<xb::OrderSpec> order_list(const fs::path& dir, std::string_view table) {
  std::vector<xb::OrderSpec> orders;
  const std::string wanted = xb::upper(table);
  for (const WorkAreaSpec& spec : kWorkAreas) {
    if (spec.table != wanted) continue;
    for (std::string_view file : spec.indexes) {
      if (file.empty()) continue;
      orders.push_back({in(dir, file), std::string(key_expression(file))});
    }
  }
  return orders;
}

std::string_view message_other_user() { return msg::kOtroUsuarioEnRed; }

std::string missing_file_message(std::string_view file) { return msg::missing_file(file); }

// ---- Installation and upgrade --------------------------------------------------------

InstallResult install_tables(const fs::path& dir, xb::WorkAreas& areas, const ShowMessage& show) {
  InstallResult r;
  const int selected = areas.selected();
  // The rounds of looks at the folder: a station switched off may leave its
  // mark between this start's look and the write of its own, and another
  // station's installation may change the files this start has decided from;
  // each is looked at again, a few times at most.
  constexpr int kRounds = 3;
  try {
    std::optional<Missing> missed;  // the file found missing at the last round
    for (int round = 1;; ++round) {
      // An installation a killed station left half way is finished first, and
      // alone: it was the one the files called for.
      PendingMark::Found left = PendingMark::left_by_killed_station(
          dir, kInstallMark,
          [](std::span<const std::string> lines) { return lines.size() == 1 && marked(lines[0]) != nullptr; });
      if (left.error != 0) r.mark_error = left.error;
      if (left.held) refuse(std::string(message_other_user()), "INSTALA.PEN is held by another station");
      bool decided_alone = false;  // nothing done, and no mark of this start's taken
      try {
        if (left.mark) {
          const Chain& chain = *marked(left.mark->line());
          chain.finish(dir, r);
          on_file(kInstallMark, [&] { left.mark->complete(); });
          // An upgrade killed before its work copy was whole had touched no
          // table: it is decided again. The templates dropped are no news.
          if (&chain == &kCopyChain) continue;
          r.finished = &chain != &kDropChain;
        } else if (exists(dir, "LISTA15.PAI") && exists(dir, "LISTA15.RES") && exists(dir, "LISTA15.DBF")) {
          upgrade(dir, areas, r);
        } else if (!exists(dir, "LISTA15.DBF")) {
          first_installation(dir, r);
        } else if (exists(dir, "LISTA15.RES")) {
          new_year_or_drop(dir, areas, r);
        } else {
          decided_alone = true;
        }
      } catch (const PendingMark::Taken& taken) {
        // Another station's mark: under way there (refused), or left by a
        // station switched off, which the next round finishes.
        if (taken.held() || round >= kRounds) refuse(std::string(message_other_user()), taken.what());
        continue;
      } catch (const Missing& m) {
        // Gone since this start looked: the next round finds the installation
        // that took it under way (refused), done, or the file truly missing.
        if (missed && missed->file == m.file) refuse(missing_file_message(m.file), m.file + " is missing");
        if (round >= kRounds) refuse(std::string(message_other_user()), m.file + " changed under this start");
        missed = m;
        continue;
      }
      // The tables found installed: unless another station's mark came into
      // the folder meanwhile, whose installation may have changed what was
      // seen (looked at again: under way, refused; done, nothing to do).
      if (decided_alone && left.error == 0 && round < kRounds && exists(dir, kInstallMark)) continue;
      break;
    }
  } catch (Refusal& f) {
    close_quietly(areas.area(kAreaInstall));
    areas.select(selected);
    r.outcome = Installation::refused;
    fail(std::move(f.message), std::move(f.detail), show, r.message, r.detail);
    return r;
  }
  areas.select(selected);
  return r;
}

// ---- Opening ----------------------------------------------------------------------------

OpenResult open_tables(const fs::path& dir, xb::WorkAreas& areas, const ShowMessage& show) {
  OpenResult r;
  areas.set_deleted_hidden(true);
  std::vector<int> opened;
  try {
    for (const WorkAreaSpec& spec : kWorkAreas) {
      open_one(dir, areas, spec, r);
      opened.push_back(spec.area);
    }
  } catch (Refusal& f) {
    for (int n : opened) close_quietly(areas.area(n));
    areas.select(kAreaLista);
    r.ok = false;
    fail(std::move(f.message), std::move(f.detail), show, r.message, r.detail);
    return r;
  }
  areas.select(kAreaLista);
  return r;
}

OpenResult reopen_table(const fs::path& dir, xb::WorkAreas& areas, std::string_view table, const ShowMessage& show) {
  OpenResult r;
  const int selected = areas.selected();
  const std::string wanted = xb::upper(table);
  try {
    const WorkAreaSpec* spec = nullptr;
    for (const WorkAreaSpec& s : kWorkAreas) {
      if (s.table == wanted) spec = &s;
    }
    if (spec == nullptr) refuse(missing_file_message(wanted + ".DBF"), "not a table of the program: " + wanted);
    open_one(dir, areas, *spec, r);
  } catch (Refusal& f) {
    areas.select(selected);
    r.ok = false;
    fail(std::move(f.message), std::move(f.detail), show, r.message, r.detail);
    return r;
  }
  areas.select(selected);
  return r;
}

// ---- The running program's forms ---------------------------------------------------

InstallResult install_tables(Session& s) {
  return install_tables(s.dir, s.areas, [&s](std::string_view m) { show_message(s, m); });
}

OpenResult open_tables(Session& s) {
  return open_tables(s.dir, s.areas, [&s](std::string_view m) { show_message(s, m); });
}

}  // namespace app
