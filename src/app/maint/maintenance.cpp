// The entry and exit shared by the maintenance options, option 1 (every index
// built anew, every family freed) and option 3 (a family deleted with all its
// items).
//
// Index rebuild. Each index file is built from its table into a work file beside
// it (name.NTM, work_files.hpp) and flushed to disk; only when every work file
// is whole are they renamed over the index files, one by one (a rename replaces
// the old file at once), and the folder flushed after the renames. A failure
// while building (a full disk) erases the work files, leaves every index as it
// was and ends the option with the error's message. Other stations may hold
// the old index files open: before the renames the option takes the write lock
// of every old file, with a bounded wait (a station that keeps one locked makes
// the option give up with the other-user message, every file as it was); then
// each old file gets the header of an unfinished index before its rename, so
// that a station still reading it is told to take the index afresh instead of
// reading the old one. A station killed between the renames leaves some
// indexes old and some new, each whole and equal to a rebuild (the table has
// not changed meanwhile), and work files that the next start erases.
//
// The tables of areas 2 to 5 stay locked as a whole for the whole option. The
// areas whose indexes were replaced are opened again (the table closed and
// opened with its order list), which lets go of their table locks for a moment:
// they are taken again at once, and a station that took a lock meanwhile ends
// the option with the other-user message, the new indexes being in place.
#include "app/maint/maintenance.hpp"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/register/family_select.hpp"
#include "app/shell/error_policy.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/screen_table.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "app/shell/work_files.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/ntx/ntx_index.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app::maint {

namespace {

using namespace xb::cp850::literals;

constexpr std::string_view kContinue = "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir"_cp850;
constexpr std::string_view kProcessing = "PROCESANDO . . .";

con::Screen& screen(Session& s) { return s.console.screen(); }

// A page of explanation: one line a row from `first_row`, at column 17.
void explain(Session& s, int first_row, std::initializer_list<std::string_view> lines) {
  int row = first_row;
  for (std::string_view line : lines) screen(s).say(row++, 17, line);
}

// ---- Index rebuild ------------------------------------------------------------------

// One index file to replace: where it goes, its work file and its key.
struct NewIndex {
  std::string path;
  std::string work;
  xb::NtxKeySpec key;
};

// The work files of a rebuild; those not renamed into place are erased however
// the rebuild ends.
struct WorkFiles {
  std::vector<NewIndex> built;
  std::size_t placed = 0;  // the first `placed` are in place

  WorkFiles() = default;
  WorkFiles(const WorkFiles&) = delete;
  WorkFiles& operator=(const WorkFiles&) = delete;
  ~WorkFiles() {
    for (std::size_t i = placed; i < built.size(); ++i) {
      try {
        xb::erase_file(built[i].work);
      } catch (...) {  // NOLINT(bugprone-empty-catch): a stray work file goes at the next start
      }
    }
  }
};

// The record of the current table as a key expression reads it: the fields one
// after the other behind the deleted mark.
xb::FlatRecord record_view(const std::vector<xb::FieldDesc>& fields) {
  std::vector<std::size_t> offsets;
  std::vector<std::size_t> widths;
  std::size_t at = 1;
  for (const xb::FieldDesc& f : fields) {
    offsets.push_back(at);
    widths.push_back(static_cast<std::size_t>(f.width));
    at += static_cast<std::size_t>(f.width);
  }
  return xb::FlatRecord(std::move(offsets), std::move(widths));
}

// Builds the work files of the indexes of the table in `area` from its records,
// deleted ones included (the table is locked as a whole: nobody changes it),
// each one on disk before it is closed.
void build_work_files(Session& s, int area, std::string_view table, std::vector<NewIndex>& built) {
  xb::WorkArea& a = s.areas.area(area);
  const std::vector<xb::FieldDesc>& fields = a.table().fields();
  // Every index of the table from one pass over its records.
  std::vector<xb::KeyExpr> exprs;
  std::vector<xb::NtxBuilder> entries;
  const std::size_t first = built.size();
  const std::uint32_t count = a.record_count();
  for (const xb::OrderSpec& order : order_list(s.dir, table)) {
    exprs.push_back(xb::KeyExpr::compile(order.expression, fields));
    const xb::KeyExpr& expr = exprs.back();
    NewIndex n{order.path, index_work_file(order.path), xb::NtxKeySpec{expr.text(), expr.width(), expr.decimals()}};
    xb::erase_file(n.work);  // left by a run that ended half way
    built.push_back(n);
    entries.emplace_back(expr.width());
    entries.back().reserve(count);
  }
  xb::FlatRecord view = record_view(fields);
  a.scan([&](std::uint32_t r, std::string_view record) {
    if (r > count) return;  // the count the builders were sized for
    view.set(record.data());
    for (std::size_t i = 0; i < exprs.size(); ++i) exprs[i].eval(view, entries[i].add_slot(r));
  });
  for (std::size_t i = 0; i < exprs.size(); ++i) {
    const NewIndex& n = built[first + i];
    xb::NtxIndex::create(n.work, xb::NtxOpenMode::exclusive, n.key, entries[i]).commit();
  }
}

// The old index files, each under its write lock, so that none of them is
// changed before all of them can be: tried together, and again after a pause
// while time is left, as RECLOCK tries a record (another station's seek or walk
// lets go in a moment; one that keeps an index locked longer makes the option
// give up). A file that is missing has no claim: its work file is simply renamed.
bool claim_old_indexes(Session& s, const std::vector<NewIndex>& built,
                       std::vector<std::optional<xb::NtxIndex>>& claims) {
  return retry_lock(s, kDefaultLockSeconds, [&] {
    claims.clear();
    for (const NewIndex& n : built) {
      std::optional<xb::NtxIndex>& claim = claims.emplace_back();
      try {
        claim = xb::NtxIndex::try_claim(xb::resolve_path(n.path), n.key);
      } catch (const xb::NtxError& e) {
        if (e.kind() == xb::NtxError::Kind::not_found) continue;
        throw;
      }
      if (!claim) {
        claims.clear();
        return false;
      }
    }
    return true;
  });
}

// Puts every whole work file in the place of its index file. A station that
// still has an old file open finds it unfinished once it can read it again,
// and opens the index anew; the header stays until the file has no name.
void replace_indexes(Session& s, WorkFiles& work, std::vector<std::optional<xb::NtxIndex>>& claims) {
  for (std::size_t i = 0; i < work.built.size(); ++i) {
    const NewIndex& n = work.built[i];
    if (claims[i]) claims[i]->mark_unfinished();
    const std::string from = xb::resolve_path(n.work);
    const std::string to = xb::resolve_path(n.path);
    if (xb::sys::file_ops().rename(from.c_str(), to.c_str()) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot rename " + from + " to " + to);
    work.placed = i + 1;
  }
  claims.clear();  // the old files let go of
  sync_data_folder(s);
}

// `table` opened again in its area with its order list; the run cannot go on
// without it.
void reopen(Session& s, std::string_view table) {
  const OpenResult r = reopen_table(s.dir, s.areas, table, [&s](std::string_view m) { show_message(s, m); });
  if (!r.ok) throw ProgramAbort(r.detail);
}

// Every index file of the office built anew; false when a work file could not
// be built, another station kept an index locked or the table locks could not
// be taken again (the message has been shown). Nothing of the office has been
// touched when it ends before the renames.
bool rebuild_indexes(Session& s) {
  struct Indexed {
    int area;
    std::string_view table;
  };
  std::vector<Indexed> tables;
  for (const WorkAreaSpec& w : kWorkAreas)
    if (!w.indexes[0].empty() && s.areas.area(w.area).is_open()) tables.push_back({w.area, w.table});

  WorkFiles work;
  try {
    for (const Indexed& t : tables) build_work_files(s, t.area, t.table, work.built);
  } catch (const std::exception& e) {
    show_fault(s, e);
    return false;
  }
  std::vector<std::optional<xb::NtxIndex>> claims;
  if (!claim_old_indexes(s, work.built, claims)) {
    refuse_maintenance(s);
    return false;
  }
  replace_indexes(s, work, claims);
  for (const Indexed& t : tables) reopen(s, t.table);
  return lock_tables(s);
}

// ---- Deletion of a declaration ---------------------------------------------------

constexpr std::string_view kFamilyPrompt = "¿ FAMILIA ?       (.) Buscar / (-) Salir / "_cp850;
constexpr std::string_view kChoose = "ELIJA DECLARACION A ELIMINAR";
constexpr std::string_view kNotFound = " ¡ NO EXISTE !"_cp850;
constexpr std::string_view kReserved = " ¡ RESERVADA !"_cp850;

// The family prompt without reservation: true with the family record of
// MNUMERO current in area 5; false when the user left.
bool choose_family(Session& s) {
  s.MNUMERO = 0;
  s.MNOMBRE = std::string(35, ' ');
  s.MMENSAJE = std::string(kChoose);
  bool search_open = false;
  for (;;) {
    ask_family_number(s, kFamilyPrompt, search_open);

    if (s.MNUMERO == -1) return false;
    if (s.MNUMERO.is_zero()) {
      F_LOCA(s);
      search_open = true;
      s.MMENSAJE = std::string(kChoose);
      continue;
    }
    s.areas.select(kAreaLista);
    xb::WorkArea& a = s.areas.current();
    if (s.MNUMERO == 999 || !a.seek(s.MNUMERO)) {
      s.MMENSAJE = std::string(kNotFound);
      continue;
    }
    // A family in use at a station, or taken by a print run, stays.
    if (a.text("CARACTER") != "  ") {
      s.MMENSAJE = std::string(kReserved);
      continue;
    }
    s.MNOMBRE = xb::padr(a.text("DECLANOM"), 35);
    screen(s).say(1, 4, "Familia    : ");
    screen(s).say(1, 17, xb::transform(s.MNUMERO, "999"));
    screen(s).say(1, 22, s.MNOMBRE);
    s.MMENSAJE.clear();
    return true;
  }
}

// Marks deleted every record of the current area found by `seek`, one after
// the other (the table is locked as a whole).
template <class Key>
void delete_all(xb::WorkArea& a, const Key& key) {
  while (a.seek(key)) {
    a.delete_record();
    a.flush();
  }
}

// The current family record (its table locked as a whole): its finished
// returns reopened, written at once.
void reopen_finished_returns(xb::WorkArea& family) {
  const std::string eledeclar = family.text("ELEDECLAR");
  const bool income = eledeclar == "I" || eledeclar == "S" || eledeclar == "C";
  const bool wealth = family.text("PATIMPRES").starts_with('-');
  if (!income && !wealth) return;
  if (income) family.set_text("ELEDECLAR", " ");
  if (wealth) family.set_text("PATIMPRES", "  ");
  family.flush();
}

// Marks deleted the records of family `number` in the family table (locked as
// a whole): its persons first, the family record last.
void delete_family_records(xb::WorkArea& a, const xb::Decimal& number) {
  std::vector<std::uint32_t> persons, family;
  if (a.seek(number)) {
    for (; !a.eof() && a.number("RENTANUM") == number; a.skip(1))
      (a.number("DECLANUM").is_zero() ? family : persons).push_back(a.recno());
  }
  persons.insert(persons.end(), family.begin(), family.end());
  for (const std::uint32_t r : persons) {
    a.go_to(r);
    a.delete_record();
    a.flush();
  }
}

}  // namespace

void ENTRAMAN(Session& s) {
  if (s.MOPCION == "4") {
    settings_screen(s);
    leave(s);
    return;
  }
  if (!lock_tables(s)) return;
  try {
    if (s.MOPCION == "1") restore_indexes(s);
    if (s.MOPCION == "2") recover_headers(s);
    if (s.MOPCION == "3") delete_declaration(s);
    if (s.MOPCION == "5") import_files(s);
  } catch (...) {
    leave(s);
    throw;
  }
  leave(s);
}

bool lock_tables(Session& s) { return lock_maintenance_tables(s); }

void leave(Session& s) {
  s.MMENSAJE.clear();
  UNLOCK_ALL(s);
  s.areas.select(kAreaLista);
}

bool confirm(Session& s, std::string_view after) {
  ring_bell(s);
  s.MMENSAJE.clear();
  s.MMENU = "+-";
  clear_message_line(s);
  s.console.screen().say(23, 4, std::string(kContinue) + std::string(after));
  const std::string answer = read_one_key(s, 23, 19, " ", "+-");
  s.MOPCION = answer;
  if (answer != "+") return false;
  clear_message_line(s);
  s.console.screen().say(23, 4, kProcessing);
  return true;
}

void restore_indexes(Session& s) {
  F_CENTRA(s, 3, 1, 78, " 5.1.- RESTAURAR INDICES ");
  explain(s, 8,
          {"¡ ATENCION ! con esta opción se restauran"_cp850, "             todos los ficheros Indice que",
           "             el programa necesita para un", "             correcto funcionamiento."});
  explain(s, 13,
          {"IMPORTANTE : esta opción es conveniente"_cp850, "             realizarla siempre que se haya",
           "             salido del programa sin seguir", "             el orden de los menús."_cp850});
  if (!confirm(s)) return;
  if (!rebuild_indexes(s)) return;
  free_every_family(s);
  commit_tables(s);
}

void free_every_family(Session& s) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.text("CARACTER") == "  ") continue;
    RECLOCK(s);
    a.set_text("CARACTER", "  ");
  }
  a.flush();
  UNLOCK_ALL(s);
}

void delete_declaration(Session& s) {
  F_CENTRA(s, 3, 1, 78, " 5.3.- ELIMINAR UNA DECLARACION ");
  explain(s, 8,
          {"¡ ATENCION ! con esta opción se elimina"_cp850, "             del fichero la Declaración"_cp850,
           "             que especifique. El número"_cp850, "             eliminado no se podrá uti-"_cp850,
           "             lizar hasta el ejercicio", "             siguiente."});
  if (!choose_family(s)) return;
  if (!confirm(s)) return;

  // The family's finished returns reopened first, then its items, its persons
  // and the family record last: a station stopped half way (or a write that
  // fails) leaves the family there, its returns open over what is left of its
  // data, to be deleted again.
  const xb::Decimal number = s.MNUMERO;
  s.areas.select(kAreaLista);
  reopen_finished_returns(s.areas.current());
  s.areas.select(kAreaRenta);
  xb::WorkArea& items = s.areas.current();
  items.set_order(1);
  delete_all(items, xb::str(number, 3));
  s.areas.select(kAreaLista);
  delete_family_records(s.areas.current(), number);
  UNLOCK_ALL(s);
  commit_tables(s);
}

}  // namespace app::maint
