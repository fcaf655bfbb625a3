// Maintenance option 2, the year transfer. It reads last year's tables where they
// are, copies the records kept into work copies (fields matched by name)
// through a block writer on a thread of its own, builds the item indexes from
// the same blocks, then renames all into place.
#include "app/maint/year_transfer.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data/screen_texts.hpp"
#include "app/maint/maint_files.hpp"
#include "app/maint/maintenance.hpp"
#include "app/shell/error_policy.hpp"
#include "app/shell/input_fields.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/settings.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "app/shell/transfer_mark.hpp"
#include "app/shell/work_files.hpp"
#include "platform/drive.hpp"
#include "platform/platform_error.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/block_writer.hpp"
#include "xbase/dbf/record_copier.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/dbf/table_layout.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/ntx/ntx_index.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/sys/side_by_side.hpp"

namespace app::maint {

namespace {

using namespace xb::cp850::literals;
namespace fs = std::filesystem;
using xb::FieldSlice;
using xb::number_in;
using xb::stored_as_written;

TransferProbe g_probe = nullptr;

// ---- Texts ---------------------------------------------------------------------------

constexpr std::string_view kTitleRecover = " 5.2.- RECUPERAR CABECERAS DE 2014 ";
constexpr std::array<std::string_view, 7> kRecoverWarning{"¡ ATENCION ! con esta opción se borrarán"_cp850,
                                                          "             todas las Declaraciones ya",
                                                          "             introducidas de 2015 y se",
                                                          "             añadirán los datos de cabe-"_cp850,
                                                          "             cera de las de 2014.",
                                                          "             Se añadiran también los da-"_cp850,
                                                          "             tos de Ref.Catastrales."};
constexpr std::string_view kFolderHint1 = "IMPORTANTE : Indique el directorio donde";
constexpr std::string_view kFolderHint2 = "             se encuentren los ficheros";
constexpr std::string_view kFolderHint3 = "             \"LISTA14.DBF\" y \"RENTA14.DBF\".";
constexpr std::string_view kSourceHint1 = "IMPORTANTE : Los datos se recuperarán de"_cp850;
constexpr std::string_view kSourceHint2 = "             los ficheros de 2014 :";
constexpr std::string_view kFolderPrompt = "¿ DIRECTORIO ? [        ]  [        ] Salir"_cp850;
constexpr std::string_view kBadName = "  ¡ NOMBRE NO VALIDO !"_cp850;
constexpr std::string_view kNotThere = "¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO \\"_cp850;
constexpr std::string_view kNothingChanged = "¡ ERROR AL RECUPERAR LOS DATOS. NO SE HA CAMBIADO NADA !"_cp850;
constexpr std::string_view kFamiliesProgress = "PROCESANDO . . .  FAMILIAS ";
constexpr std::string_view kItemsProgress = "PROCESANDO . . .  PARTIDAS ";

constexpr int kFolderCol = 20;
constexpr std::size_t kFolderWidth = 8;
constexpr std::uint32_t kProgressEvery = 50;

// The folder typed: 1 to 8 of A-Z, 0-9, "_" and "-" (no separators, no dots).
bool valid_folder(std::string_view folder) {
  if (folder.empty() || folder.size() > kFolderWidth) return false;
  return std::all_of(folder.begin(), folder.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

// The real path of a file of last year's folder on the drive root.
std::string last_year_file(const Session& s, const std::string& logical) {
  const fs::path root = s.unidad.empty() ? s.dir : s.unidad;
  return plat::Drive(root.string(), s.dir.string()).real_path(logical);
}

// ---- Last year's tables --------------------------------------------------------------

// Why last year's table cannot be transferred into a table of `fields`: a field
// the transfer needs is missing, or a field of both tables has another type,
// width or decimals. Empty when it can.
std::string layout_problem(const xb::Table& old, const std::vector<xb::FieldDesc>& fields,
                           std::initializer_list<std::string_view> required) {
  for (std::string_view name : required) {
    if (old.field_number(name) == 0) return "SIN CAMPO " + std::string(name);
  }
  for (const xb::FieldDesc& f : fields) {
    const int n = old.field_number(f.name);
    if (n == 0) continue;
    const xb::FieldDesc& o = old.field(n);
    if (o.type != f.type || o.width != f.width || o.decimals != f.decimals) return "CAMPO " + f.name + " DISTINTO";
  }
  return {};
}

// Last year's table opened where it is, for reading only (nothing is written in
// its folder, not even a repair); nullopt, after a message, when it cannot be
// read, is open exclusively elsewhere or does not fit this year's table.
std::optional<xb::Table> open_last_year(Session& s, const std::string& source, std::string_view file,
                                        const std::vector<xb::FieldDesc>& fields,
                                        std::initializer_list<std::string_view> required) {
  try {
    xb::Table t = xb::Table::open_for_reading(source);
    const std::string problem = layout_problem(t, fields, required);
    if (problem.empty()) return t;
    show_message(s, file_message(file, "NO VALIDO: " + problem));
  } catch (const xb::DbfError& e) {
    show_message(s, file_message(file, e.code() == xb::DbfErrc::refused   ? "EN USO"
                                       : e.code() == xb::DbfErrc::corrupt ? "DAÑADO"_cp850
                                                                          : "ILEGIBLE"));
  }
  return std::nullopt;
}

// ---- The transfer ----------------------------------------------------------------------

struct Progress {
  Session& s;
  std::string_view label;
  std::uint32_t* written;

  void step(std::uint32_t done, bool last = false) {
    ++*written;
    if (done % kProgressEvery == 0 || last) show(done);
    if (g_probe != nullptr) g_probe(*written);
  }
  void show(std::uint32_t done) {
    clear_message_line(s);
    s.console.screen().say(23, 4, std::string(label) + std::to_string(done));
  }
};

// The number of a field the transfer needs, of type `type` (any when 0).
int required_field(const xb::Table& t, std::string_view name, char type) {
  const int n = t.field_number(name);
  if (n == 0) throw xb::DbfError(xb::DbfErrc::bad_argument, t.path() + " has no field " + std::string(name));
  if (type != 0 && t.field(n).type != type)
    throw xb::DbfError(xb::DbfErrc::bad_argument, t.path() + ": field " + std::string(name) + " is not " + type);
  return n;
}

FieldSlice slice(const xb::Table& t, int n) {
  return {field_offsets(t)[static_cast<std::size_t>(n - 1)], static_cast<std::size_t>(t.field(n).width)};
}
FieldSlice slice(const xb::Table& t, std::string_view name, char type) {
  return slice(t, required_field(t, name, type));
}

// The text of a number in field `n`, as Table::set_number writes it.
std::string number_text(const xb::Table& t, int n, const xb::Decimal& value) {
  const xb::FieldDesc& f = t.field(n);
  std::optional<std::string> text = xb::format_number(value, f.width, f.decimals);
  if (!text) throw xb::DbfError(xb::DbfErrc::overflow, value.to_string() + " does not fit field " + f.name);
  return *text;
}

// A value written over a field of every record.
struct Overwrite {
  FieldSlice field;
  std::string bytes;
};

// The records gathered for the work copy are written in blocks of about this size.
constexpr std::size_t kAppendBlock = 1U << 20;

// Each live record of last year's table, read in large blocks, that `keep`
// takes is added to the work copy, with `reset` applied to its bytes before;
// the new records are written in large blocks by a thread of their own. Progress and the probe follow
// each record made; the last one is told as such once the read has shown that
// no other follows.
template <typename Keep, typename Reset>
void copy_records(xb::Table& old, xb::Table& work, Progress& progress, Keep keep, Reset reset,
                  xb::BlockWriter::BlockHook before_write = {}) {
  xb::RecordCopier copier(old, work);
  const std::size_t reserve = kAppendBlock + work.record_length();
  std::string block;
  block.reserve(reserve);
  std::uint32_t done = 0;
  xb::BlockWriter writer(work, std::move(before_write));
  old.scan([&](std::uint32_t, std::string_view record) {
    if (record.empty() || record[0] == '*' || !keep(record)) return;
    if (done > 0) progress.step(done);
    std::string& image = copier.image(record);
    reset(image);
    block += image;
    if (block.size() >= kAppendBlock) {
      writer.add(std::move(block));
      block = writer.spare();
      block.reserve(reserve);
    }
    ++done;
  });
  writer.add(std::move(block));
  writer.finish();
  if (done > 0) progress.step(done, true);
}

constexpr std::array<std::string_view, 36> kResultFields{
    "CUOTA",     "BASEREN",  "BASEGEN",   "GANAGEN",   "REDULIM",   "REDULIQ",  "GANAESP",  "BASEESP",  "ANUHIJOS",
    "RETENCION", "PENSIEXE", "TIPOMED",   "CUOTAREN",  "CUOTAEFE",  "CUOTALIQ", "CUOTAEXT", "BASEEXT",  "BASEPAT",
    "BASENO",    "BASECEU",  "CUOTAPAT",  "NUMERICO",  "PATGENER",  "PATDIVIR", "PATCUOTR", "BIENCAT",  "BIENVAL",
    "IMPOPAT",   "BIENEXTR", "BASAHORRO", "CUOAHORRO", "TIPDECLAR", "OBLDEC",   "PATOBLIG", "SUSPENDE", "FRACCIONAR"};

struct TextReset {
  std::string_view name;
  std::string_view value;
};
constexpr std::array<TextReset, 5> kStateResets{
    {{"ELEDECLAR", "0"}, {"RENIMPRES", "  "}, {"PATIMPRES", "0 "}, {"REVISADO", " "}, {"CARACTER", "  "}}};

// What every family of the new year starts with: the period and its days,
// the states cleared, every result 0 or blank.
std::vector<Overwrite> family_resets(Session& s, const xb::Table& work) {
  std::vector<Overwrite> resets;
  if (const int n = work.field_number("PERIODO"); n != 0) {
    required_field(work, "PERIODO", 'D');
    const std::optional<std::string> date = xb::format_date(s.MRENPERFIN);
    if (!date) throw xb::DbfError(xb::DbfErrc::bad_argument, "the date for field PERIODO is outside years 1-9999");
    resets.push_back({slice(work, n), *date});
  }
  if (const int n = work.field_number("DIAS"); n != 0) {
    required_field(work, "DIAS", 'N');
    resets.push_back({slice(work, n), number_text(work, n, xb::Decimal(s.MRENPERFIN - s.MRENPERINI))});
  }
  for (const TextReset& t : kStateResets) {
    if (work.field_number(t.name) != 0) resets.push_back({slice(work, t.name, 'C'), std::string(t.value)});
  }
  for (std::string_view name : kResultFields) {
    const int n = work.field_number(name);
    if (n == 0) continue;
    resets.push_back({slice(work, n), work.field(n).type == 'N' ? number_text(work, n, xb::Decimal(0)) : ""});
  }
  return resets;
}

// The families of last year in the work copy, every state and result reset.
// The highest family number transferred.
long transfer_families(Session& s, xb::Table& old, xb::Table& work, std::uint32_t& written) {
  Progress progress{s, kFamiliesProgress, &written};
  const FieldSlice rentanum = slice(work, "RENTANUM", 'N');
  std::optional<std::vector<Overwrite>> resets;  // made with the first family
  long highest = 0;
  copy_records(
      old, work, progress, [](std::string_view) { return true; },
      [&](std::string& image) {
        highest = std::max(highest, static_cast<long>(number_in(rentanum.of(image)).to_int()));
        if (!resets) resets = family_resets(s, work);
        for (const Overwrite& o : *resets) o.field.put(image, o.bytes);
      });
  return highest;
}

// What of last year's items is carried over: wealth items with a value, the
// bank account and every real-estate item; not the income items of the other
// sections nor the invoice lines.
class CarriedOver {
 public:
  explicit CarriedOver(const xb::Table& old)
      : clave_(slice(old, "CLAVE", 0)),
        apartado_(slice(old, "APARTADO", 0)),
        valor_(slice(old, "VALOR", 'N')),
        decimals_(old.field(old.field_number("VALOR")).decimals) {}

  bool operator()(std::string_view record) const {
    const std::string_view clave = clave_.of(record);
    return (std::string_view("  FAFB").find(clave) == std::string_view::npos && has_value(valor_.of(record))) ||
           clave == "BA" || apartado_.of(record) == "B ";
  }

 private:
  bool has_value(std::string_view valor) const {
    if (stored_as_written(valor, decimals_)) return valor.find_first_of("123456789") != std::string_view::npos;
    return number_in(valor) != xb::Decimal(0);
  }

  FieldSlice clave_, apartado_, valor_;
  int decimals_;
};

// The index files of a work copy, built from its records as they are written and
// written into work files beside their places; put in place once the table is.
// Work files not put in place are erased.
class WorkIndexes {
 public:
  WorkIndexes(Session& s, std::string_view table, const xb::Table& work) {
    std::vector<std::size_t> offsets, widths;
    std::size_t at = 1;
    for (const xb::FieldDesc& f : work.fields()) {
      offsets.push_back(at);
      widths.push_back(static_cast<std::size_t>(f.width));
      at += static_cast<std::size_t>(f.width);
    }
    view_.emplace(std::move(offsets), std::move(widths));
    for (const xb::OrderSpec& order : order_list(s.dir, table)) {
      exprs_.push_back(xb::KeyExpr::compile(order.expression, work.fields()));
      const xb::KeyExpr& e = exprs_.back();
      files_.push_back({order.path, index_work_file(order.path),
                        xb::NtxKeySpec{e.text(), e.width(), e.decimals()}});
      builders_.emplace_back(e.width());
    }
  }
  ~WorkIndexes() {
    for (const File& f : files_)
      if (!f.placed) erase_quietly(f.work);
  }
  WorkIndexes(const WorkIndexes&) = delete;
  WorkIndexes& operator=(const WorkIndexes&) = delete;

  // The keys of record `recno`, whose bytes are `image`.
  void add(std::uint32_t recno, std::string_view image) {
    view_->set(image.data());
    for (std::size_t i = 0; i < exprs_.size(); ++i) exprs_[i].eval(*view_, builders_[i].add_slot(recno));
  }
  // The work files written side by side, each on disk before it is closed.
  void write() {
    xb::sys::run_side_by_side(files_.size(), [this](std::size_t i) {
      xb::erase_file(files_[i].work);
      xb::NtxIndex::create(files_[i].work, xb::NtxOpenMode::exclusive, files_[i].key, builders_[i]).commit();
    });
  }
  // Each work file renamed over its index file.
  void put_in_place() {
    for (File& f : files_) {
      xb::rename_file(f.work, f.path);
      f.placed = true;
    }
  }

 private:
  struct File {
    std::string path;
    std::string work;
    xb::NtxKeySpec key;
    bool placed = false;
  };
  std::optional<xb::FlatRecord> view_;
  std::vector<xb::KeyExpr> exprs_;
  std::vector<xb::NtxBuilder> builders_;
  std::vector<File> files_;
};

// The items of last year in the work copy: last year's value kept as VALORANT,
// the amounts cleared but the cadastral data of the real estate.
void transfer_items(Session& s, xb::Table& old, xb::Table& work, WorkIndexes& indexes, std::uint32_t& written) {
  Progress progress{s, kItemsProgress, &written};
  const FieldSlice apartado = slice(work, "APARTADO", 'C');
  const int valor = required_field(work, "VALOR", 'N');
  const std::string zero_valor = number_text(work, valor, xb::Decimal(0));
  const int valorant = work.field_number("VALORANT");
  std::optional<FieldSlice> valorant_slice;
  if (valorant != 0) valorant_slice = slice(work, "VALORANT", 'N');
  // VALOR1 .. VALOR30 that the table has, at 0, and whether a real-estate item keeps them.
  struct Amount {
    Overwrite zero;
    bool cadastral;
  };
  std::vector<Amount> amounts;
  for (int n = 1; n <= 30; ++n) {
    const std::string name = "VALOR" + std::to_string(n);
    const int field = work.field_number(name);
    if (field == 0) continue;
    required_field(work, name, 'N');
    amounts.push_back(
        {{slice(work, field), number_text(work, field, xb::Decimal(0))}, (n >= 2 && n <= 7) || n == 20 || n == 21});
  }
  const FieldSlice valor_slice = slice(work, valor);
  const bool valor_like_valorant = valorant != 0 && work.field(valorant).width == work.field(valor).width &&
                                   work.field(valorant).decimals == work.field(valor).decimals;
  copy_records(
      old, work, progress, CarriedOver(old),
      [&](std::string& image) {
        const bool real_estate = apartado.of(image) == "B ";
        if (!real_estate) apartado.put(image, "  ");
        if (valorant_slice) {
          const std::string_view value = valor_slice.of(image);
          if (valor_like_valorant && stored_as_written(value, work.field(valor).decimals)) {
            valorant_slice->put(image, value);
          } else {
            valorant_slice->put(image, number_text(work, valorant, number_in(value)));
          }
        }
        valor_slice.put(image, zero_valor);
        for (const Amount& a : amounts) {
          if (!(real_estate && a.cadastral)) a.zero.field.put(image, a.zero.bytes);
        }
      },
      [&indexes, length = work.record_length()](std::uint32_t first, std::string_view block) {
        for (std::size_t at = 0; at < block.size(); at += length) indexes.add(first++, block.substr(at, length));
      });
}

// The whole-table locks of the areas open again, one try each.
void lock_open_tables(Session& s) {
  for (int n : {kAreaTexto, kAreaRenta, kAreaTabla, kAreaLista}) {
    xb::WorkArea& a = s.areas.area(n);
    if (a.is_open()) a.lock_file();
  }
}

// Every table of the office open again as it was before the option.
void reopen_all(Session& s) {
  s.areas.close_all();
  const OpenResult r = open_tables(s);
  if (r.ok) lock_open_tables(s);
}

// The other stations kept out: LISTA15 and RENTA15 opened exclusively, RENTEXTO
// and RENTABLA opened again. False, every table open again as before, when a
// station holds any of them.
bool take_tables(Session& s, std::optional<xb::Table>& families, std::optional<xb::Table>& items) {
  s.areas.close_all();
  try {
    families = xb::Table::open(data_file(s, "LISTA15.DBF"), xb::OpenMode::exclusive);
    items = xb::Table::open(data_file(s, "RENTA15.DBF"), xb::OpenMode::exclusive);
    for (std::string_view table : {"RENTEXTO", "RENTABLA"}) {
      if (!reopen_table(s.dir, s.areas, table).ok) throw xb::DbfError(xb::DbfErrc::refused, std::string(table));
    }
    for (int n : {kAreaTexto, kAreaTabla}) {
      if (!s.areas.area(n).lock_file()) throw xb::DbfError(xb::DbfErrc::refused, "lock");
    }
  } catch (const std::runtime_error&) {
    families.reset();
    items.reset();
    reopen_all(s);
    show_message(s, msg::kOtroUsuarioEnRed);
    return false;
  }
  return true;
}

// Asks for last year's folder; empty when the user leaves.
std::string ask_folder(Session& s) {
  std::string folder = xb::padr(xb::substr(s.MMEMDIRANT, 1, kFolderWidth), kFolderWidth);
  std::string tail;
  for (;;) {
    ring_bell(s);
    clear_message_line(s);
    s.console.screen().say(23, 4, std::string(kFolderPrompt) + tail);
    F_GET(s, 23, kFolderCol, con::var("MDIRECTOR", folder), std::string(kFolderWidth, '!'));
    s.editor.read();
    const std::string trimmed = xb::alltrim(folder);
    if (trimmed.empty()) return {};
    if (valid_folder(trimmed)) {
      clear_message_line(s);
      return trimmed;
    }
    tail = kBadName;
  }
}

// ---- The steps of the option --------------------------------------------------------

// The title, the warning and the hints on last year's folder.
void show_warning(Session& s) {
  con::Screen& screen = s.console.screen();
  F_CENTRA(s, 3, 1, 78, kTitleRecover);
  for (std::size_t i = 0; i < kRecoverWarning.size(); ++i)
    screen.say(7 + static_cast<int>(i), kTextCol, kRecoverWarning[i]);
  screen.say(15, kTextCol, kFolderHint1);
  screen.say(16, kTextCol, kFolderHint2);
  screen.say(17, kTextCol, kFolderHint3);
}

// Last year's two tables in the folder typed: their names as shown and their
// real paths.
struct LastYearFiles {
  std::string lista, renta;
  std::string lista_path, renta_path;
};

// Last year's tables found in `folder`; nullopt, once the user has been told
// and has pressed a key, when either is not there.
std::optional<LastYearFiles> find_last_year_files(Session& s, const std::string& folder) {
  LastYearFiles files{"\\" + folder + "\\LISTA14.DBF", "\\" + folder + "\\RENTA14.DBF", {}, {}};
  try {
    files.lista_path = last_year_file(s, files.lista);
    files.renta_path = last_year_file(s, files.renta);
  } catch (const plat::PlatformError&) {
  }
  if (!files.lista_path.empty() && !files.renta_path.empty() && xb::file_exists(files.lista_path) &&
      xb::file_exists(files.renta_path))
    return files;
  ring_bell(s);
  ring_bell(s);
  UNLOCK_ALL(s);
  clear_message_line(s);
  s.console.screen().say(23, 4, std::string(kNotThere) + folder + "!");
  s.console.wait_key();
  return std::nullopt;
}

// Last year's families and items, opened where they are.
struct LastYearTables {
  xb::Table families;
  xb::Table items;
};

// Last year's tables opened for reading and checked against this year's;
// nullopt, after a message, when either does not serve.
std::optional<LastYearTables> open_last_year_tables(Session& s, const LastYearFiles& files) {
  std::optional<xb::Table> families =
      open_last_year(s, files.lista_path, "LISTA14.DBF", s.areas.area(kAreaLista).table().fields(), {"RENTANUM"});
  if (!families) return std::nullopt;
  std::optional<xb::Table> items =
      open_last_year(s, files.renta_path, "RENTA14.DBF", s.areas.area(kAreaRenta).table().fields(),
                     {"RENTANUM", "CLAVE", "APARTADO", "VALOR"});
  if (!items) return std::nullopt;
  return LastYearTables{std::move(*families), std::move(*items)};
}

// The files the data will come from, shown in place of the hints; whether the
// user goes on.
bool confirm_sources(Session& s, const LastYearFiles& files) {
  con::Screen& screen = s.console.screen();
  screen.clear_area(15, 17, 18, 78);
  screen.say(15, kTextCol, kSourceHint1);
  screen.say(16, kTextCol, kSourceHint2);
  screen.say(17, kTextCol, std::string(13, ' ') + "\"" + files.lista + "\" y    ");
  screen.say(18, kTextCol, std::string(13, ' ') + "\"" + files.renta + "\".    ");
  return confirm(s);
}

// The work copy of the family table, written whole and closed. The highest
// family number transferred.
long write_families(Session& s, xb::Table& old, const xb::Table& families, const std::string& path,
                    std::uint32_t& written) {
  xb::Table new_families = xb::Table::create(path, families.fields());
  const long highest = transfer_families(s, old, new_families, written);
  new_families.commit();
  new_families.close();
  return highest;
}

// The work copy of the item table, written whole, with its index work files
// beside it; left open.
xb::Table write_items(Session& s, xb::Table& old, const xb::Table& items, const std::string& path,
                      std::optional<WorkIndexes>& indexes, std::uint32_t& written) {
  xb::Table new_items = xb::Table::create(path, items.fields());
  transfer_items(s, old, new_items, indexes.emplace(s, "RENTA15", new_items), written);
  // The index files are written while the table's last blocks go to the disk.
  xb::sys::run_side_by_side(2, [&](std::size_t job) {
    if (job == 0) {
      new_items.commit();
    } else {
      indexes->write();
    }
  });
  return new_items;
}

// The work copies renamed over the office's tables, their index files with them.
void put_in_place(Session& s, const std::string& families_work, const std::string& items_work,
                  xb::Table& new_items, WorkIndexes& indexes) {
  // The indexes of the old tables go first, so that no index outlives its table.
  for (std::string_view index : {"LISTA15.NDX", "RENTA15.NDX", "IMPRE15.NDX", "PATRI15.NDX"})
    xb::erase_file(data_file(s, index));
  xb::rename_file(families_work, data_file(s, "LISTA15.DBF"));
  // The new item table stays open exclusively until its index files are in
  // place: a station that starts meanwhile can neither open it without them
  // nor take their work files for leftovers.
  xb::rename_file(items_work, data_file(s, "RENTA15.DBF"));
  indexes.put_in_place();
  new_items.close();
}

// The new tables are written whole beside the office's and only then, under
// the transfer's mark, renamed into place: a failure before leaves every table
// as it was. The highest family number transferred; nullopt, every table open
// again as before and the user told, when anything failed.
std::optional<long> replace_tables(Session& s, LastYearTables& old, xb::Table& families, xb::Table& items,
                                   WorkFiles& work, std::optional<TransferMark>& mark) {
  const std::string families_work = data_file(s, kFamiliesWork);
  const std::string items_work = data_file(s, kItemsWork);
  work.paths.push_back(families_work);
  work.paths.push_back(items_work);
  std::optional<WorkIndexes> item_indexes;
  try {
    std::uint32_t written = 0;
    const long counter_before = family_counter(s);
    const long highest = write_families(s, old.families, families, families_work, written);
    xb::Table new_items = write_items(s, old.items, items, items_work, item_indexes, written);
    mark.emplace(TransferMark::write(s, highest, counter_before));
    put_in_place(s, families_work, items_work, new_items, *item_indexes);
    return highest;
  } catch (const std::runtime_error& e) {
    if (mark && !xb::file_exists(families_work)) {
      // A rename refused after the first: the tables in place are of two years
      // until the next start finishes the transfer (the mark and the work
      // copies left for it), so the program ends.
      work.paths.clear();
      show_fault(s, e);
      throw ProgramAbort(e.what());
    }
    if (mark) mark->erase();
    close_quietly(families);
    close_quietly(items);
    reopen_all(s);
    show_message(s, kNothingChanged);
    return std::nullopt;
  }
}

// Once the renames are on disk, the replaced tables and last year's are closed.
void let_go_of_old_tables(Session& s, LastYearTables& old, xb::Table& families, xb::Table& items) {
  // The renames on disk before anything is written into the new files.
  sync_data_folder(s);
  // The replaced tables are closed by a thread of their own: their files went
  // with the renames, and freeing a season's items is not worth waiting for.
  for (xb::Table* replaced : {&families, &items}) {
    try {
      replaced->close_in_background();
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing of them was written
    }
  }
  old.families.close();
  old.items.close();
}

// The new tables open with their indexes built anew, locked, and new families
// numbered after the highest one transferred. False when a table does not open.
bool open_new_tables(Session& s, long highest) {
  for (std::string_view table : {"RENTA15", "LISTA15"}) {
    if (!reopen_table(s.dir, s.areas, table, [&s](std::string_view m) { show_message(s, m); }).ok) return false;
  }
  lock_open_tables(s);
  set_family_counter(s, highest);
  return true;
}

// The folder is offered again the next time.
void remember_folder(Session& s, const std::string& folder) {
  s.MMEMDIRANT = folder;
  try {
    save_settings(s);
  } catch (const SettingsError& e) {
    show_message(s, e.what());
  }
}

// The locks let go and the tables on disk; the marker file of a transfer done
// for the outside step; the transfer's mark erased. A mark that cannot be
// erased (or the folder flushed before) is told: the next start finishes the
// transfer again.
void finish_transfer(Session& s, TransferMark& mark) {
  s.areas.select(kAreaLista);
  UNLOCK_ALL(s);
  commit_tables(s);
  try {
    make_outside_step_marker(s);
    mark.complete();
  } catch (const std::runtime_error& e) {
    show_fault(s, e);
  }
}

// A transfer whose end a station could not complete (its mark left, no
// station holding it) is given up before this one writes its work copies: no
// mark stands while they are written. The row-23 message when this transfer
// cannot go on: another station holds a transfer's mark, or the mark cannot
// be looked at or erased; empty when it can.
std::string no_transfer_left(Session& s) {
  TransferMark::Found left = TransferMark::left_by_killed_station(s);
  if (left.held) return std::string(msg::kOtroUsuarioEnRed);
  if (left.error != 0) return msg::error_in_file(kTransferMark, msg::fault_words(left.error));
  try {
    if (left.mark) left.mark->give_up(s);
  } catch (const std::runtime_error& e) {
    return fault_message(e);
  }
  return {};
}

}  // namespace

void set_transfer_probe(TransferProbe probe) { g_probe = probe; }

void recover_headers(Session& s) {
  show_warning(s);
  const std::string folder = ask_folder(s);
  if (folder.empty()) return;
  const std::optional<LastYearFiles> files = find_last_year_files(s, folder);
  if (!files) return;
  WorkFiles work;  // erased at the end, whatever happens
  std::optional<LastYearTables> old = open_last_year_tables(s, *files);
  if (!old) return;
  if (!confirm_sources(s, *files)) return;
  std::optional<xb::Table> families, items;
  if (!take_tables(s, families, items)) return;
  if (const std::string refusal = no_transfer_left(s); !refusal.empty()) {
    families.reset();
    items.reset();
    reopen_all(s);
    show_message(s, refusal);
    return;
  }
  std::optional<TransferMark> mark;
  const std::optional<long> highest = replace_tables(s, *old, *families, *items, work, mark);
  if (!highest) return;
  let_go_of_old_tables(s, *old, *families, *items);
  if (!open_new_tables(s, *highest)) return;
  remember_folder(s, folder);
  finish_transfer(s, *mark);
}

}  // namespace app::maint
