// Main-menu option 4: the informative lists of the office's income-tax returns.
//
//   4.1  unfinished returns (family records whose income state is blank);
//   4.2  finished ordinary returns not printed yet;
//   4.4  finished ordinary returns already printed;
//   4.6  every person of every family with the class and the print state of the
//        income-tax return.
//
// ENTRALIS asks the range of family numbers, the order (by number or by name) and
// a confirmation, takes the work table RENALFAB exclusively (one list at a time
// in the whole office) and walks the family table from the first family of the
// range. In name order the selected records are copied into RENALFAB and read
// back in the order of its temporary index on name and person; the table is
// emptied and its index erased when the list ends. A list with records opens the
// print route (printer port with its readiness wait, or the text file and the
// viewer, output_route.hpp) while RENALFAB is still held; one with none shows its
// message and writes no file. Lines go out through the form-line writer
// (form_writer.hpp) with no template: each write moves down and puts a value at
// a column. On the printer port the run opens with the page length and CR, and
// every page gets a header with its number, the title (and subtitle) condensed
// and double width; a text file has one header at its top and no closing ruler.
//
// The lists only read the family table, without locks. Every way out after the
// work table was taken closes it; a work table that is missing, damaged or of
// another layout is made anew (it holds nothing between lists).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/display/form_writer.hpp"
#include "app/display/output_route.hpp"
#include "app/lists/lists.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/field_desc.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app::lists {

namespace {

using namespace xb::cp850::literals;
using display::F_VISU;
using display::OutputRoute;

// ---- The lists -----------------------------------------------------------------

enum class ListKind { unfinished, pending, printed, everyone };

struct ListInfo {
  ListKind kind;
  std::string_view title;
  std::string_view file;   // the text file of the list
  std::string_view empty;  // row 23 when nothing is listed (4.1 builds its own)
  int total_col;           // the count of the total line; 0: no total line
  std::string_view total_text;
  int total_text_col;
};

constexpr ListInfo kUnfinished{
    ListKind::unfinished, " 4.1.- LISTADO DE DECLARACIONES INACABADAS ", "LISPENDI.TXT", "", 14, "TOTAL ", 21};
constexpr ListInfo kPending{ListKind::pending,
                            " 4.2.- LISTADO DE RENTAS PENDIENTES DE IMPRIMIR ",
                            "LISPENDI.TXT",
                            "¡ NO HAY RENTAS PENDIENTES ! "_cp850,
                            23,
                            "DECLARACIONES PENDIENTES",
                            31};
constexpr ListInfo kPrinted{ListKind::printed,
                            " 4.4.- LISTADO DE RENTAS IMPRESAS ",
                            "LISIMPRE.TXT",
                            "¡ NO HAY RENTAS IMPRESAS ! "_cp850,
                            23,
                            "DECLARACIONES IMPRESAS",
                            31};
constexpr ListInfo kEveryone{ListKind::everyone,
                             " 4.6.- LISTADO TOTAL DE DECLARANTES ",
                             "LISTOTAL.TXT",
                             "¡ NO HAY DECLARANTES ! "_cp850,
                             0,
                             "",
                             0};

const ListInfo* list_of(std::string_view option) {
  if (option == "1") return &kUnfinished;
  if (option == "2") return &kPending;
  if (option == "4") return &kPrinted;
  if (option == "6") return &kEveryone;
  return nullptr;
}

// ---- Texts -----------------------------------------------------------------------

constexpr std::string_view kFromCaption = "Desde el Cliente : ";
constexpr std::string_view kToCaption = "Hasta  \"     \"   : ";
constexpr std::string_view kOrderCaption = "Orden Alfabético :   (+) Si / (-) Numérico"_cp850;
constexpr std::string_view kConfirm = "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"_cp850;
constexpr std::string_view kOtherUser = "¡ HAY OTRO USUARIO EN LISTADOS. NO PUEDE CONTINUAR "_cp850;
constexpr std::string_view kUnfinishedWord = "INACABADAS";
constexpr std::string_view kOrdinary = "DECLARACIONES ORDINARIAS";
constexpr std::string_view kPage = "Página : "_cp850;
constexpr std::string_view kRentaHead = "│   R E N T A    │"_cp850;
constexpr std::string_view kClassHead = "│CLASE │IMPRESION│"_cp850;

constexpr int kCaptionCol = 10;
constexpr int kNumberCol = 30;
constexpr int kNoteCol = 35;
constexpr int kOrderCol = 29;
constexpr int kConfirmCol = 19;
constexpr int kHeadingCol = 13;

// ---- The list state ------------------------------------------------------------

struct ListState {
  std::string MTITULO;
  int MLINPAG = 1;
  int MPAGINA = 0;
  int MCONTALINEA = 100;
  std::string MALFAB = " ";
  std::string MCLASE = " ";
  xb::Decimal MCLIENINI = 0;
  xb::Decimal MCLIENFIN = 999;

  bool by_name() const { return MALFAB == "+"; }
};

// One record to list, from the family table or from the work table.
struct ListRow {
  xb::Decimal rentanum;
  xb::Decimal declanum;
  std::string declanom, eledeclar, patimpres, renimpres, tipdeclar, patoblig;
  // The income and wealth states of the record's family.
  std::string eledeclar0, patimpres0;
  // A family record's members (named_members); empty for a person record.
  std::string named;
};

// The fields of a list line within the records of a table (a field the table
// lacks reads blank).
class RowFields {
 public:
  explicit RowFields(const xb::Table& t) {
    std::size_t at = 1;
    for (const xb::FieldDesc& f : t.fields()) {
      all_.push_back({f.name, {at, static_cast<std::size_t>(f.width)}});
      at += static_cast<std::size_t>(f.width);
    }
    rentanum_ = find("RENTANUM");
    declanum_ = find("DECLANUM");
    declanom_ = find("DECLANOM");
    eledeclar_ = find("ELEDECLAR");
    patimpres_ = find("PATIMPRES");
    renimpres_ = find("RENIMPRES");
    tipdeclar_ = find("TIPDECLAR");
    patoblig_ = find("PATOBLIG");
    eledeclar0_ = find("ELEDECLAR0");
    patimpres0_ = find("PATIMPRES0");
  }

  ListRow row(std::string_view record) const {
    ListRow r;
    r.rentanum = xb::parse_number(rentanum_.of(record)).value_or(xb::Decimal());
    r.declanum = xb::parse_number(declanum_.of(record)).value_or(xb::Decimal());
    r.declanom = declanom_.of(record);
    r.eledeclar = eledeclar_.of(record);
    r.patimpres = patimpres_.of(record);
    r.renimpres = renimpres_.of(record);
    r.tipdeclar = tipdeclar_.of(record);
    r.patoblig = patoblig_.of(record);
    r.eledeclar0 = eledeclar0_.of(record);
    r.patimpres0 = patimpres0_.of(record);
    if (r.declanum.is_zero()) {
      r.named = named_members([&](std::string_view name) { return std::string(find(name).of(record)); });
    }
    return r;
  }

 private:
  struct FieldSlice {
    std::size_t offset = 0;
    std::size_t width = 0;  // 0: the table has no such field
    std::string_view of(std::string_view record) const { return record.substr(offset, width); }
  };
  FieldSlice find(std::string_view name) const {
    for (const auto& [n, slice] : all_)
      if (n == name) return slice;
    return FieldSlice{};
  }

  std::vector<std::pair<std::string, FieldSlice>> all_;
  FieldSlice rentanum_, declanum_, declanom_, eledeclar_, patimpres_, renimpres_, tipdeclar_, patoblig_, eledeclar0_,
      patimpres0_;
};

con::Screen& screen(Session& s) { return s.console.screen(); }

xb::WorkArea& lista(Session& s) {
  s.areas.select(kAreaLista);
  return s.areas.current();
}

// ---- The work table RENALFAB ----------------------------------------------------

constexpr int kAreaAlfab = 6;
constexpr std::string_view kAlfabTable = "RENALFAB.DBF";
constexpr std::string_view kAlfabIndex = "RENALFAB.NDX";
constexpr std::string_view kAlfabKey = "DECLANOM+str(DECLANUM,1)";

// The fields of the work table: those of the family table of the same names
// (their widths as the family table has them), and the family's two states.
std::vector<xb::FieldDesc> alfab_fields(const xb::WorkArea& families) {
  std::vector<xb::FieldDesc> fields{{"RENTANUM", 'N', 3, 0},  {"DECLANUM", 'N', 1, 0},  {"DECLANOM", 'C', 35, 0},
                                    {"ELEDECLAR", 'C', 1, 0}, {"PATIMPRES", 'C', 2, 0}, {"RENIMPRES", 'C', 2, 0},
                                    {"TIPDECLAR", 'C', 1, 0}, {"PATOBLIG", 'C', 1, 0}};
  if (families.is_open()) {
    for (xb::FieldDesc& f : fields) {
      if (const int n = families.field_number(f.name); n > 0) f = families.table().field(n);
    }
  }
  xb::FieldDesc eledeclar0 = fields[3];
  eledeclar0.name = "ELEDECLAR0";
  xb::FieldDesc patimpres0 = fields[4];
  patimpres0.name = "PATIMPRES0";
  fields.push_back(eledeclar0);
  fields.push_back(patimpres0);
  return fields;
}

bool same_layout(const xb::Table& t, const std::vector<xb::FieldDesc>& fields) {
  for (const xb::FieldDesc& f : fields) {
    const int n = t.field_number(f.name);
    if (n == 0) return false;
    const xb::FieldDesc& have = t.field(n);
    if (have.type != f.type || have.width != f.width || have.decimals != f.decimals) return false;
  }
  return true;
}

// RENALFAB held exclusively in area 6 for one list; closed on every way out.
class WorkTable {
 public:
  explicit WorkTable(Session& s) : s_(s) {}
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;
  ~WorkTable() {
    try {
      close();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the next list empties the table anyway
    }
  }

  // Opens the table (with its name index in name order), made anew when it is
  // missing, damaged or of another layout. False while another station holds it.
  bool open(bool by_name) {
    by_name_ = by_name;
    const std::vector<xb::FieldDesc> fields = alfab_fields(s_.areas.area(kAreaLista));
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool remake = false;
      try {
        use();
        if (same_layout(area().table(), fields)) {
          if (by_name_) area().zap();
          return true;
        }
        area().close();
        remake = true;
      } catch (const xb::DbfError& e) {
        area().close();
        if (e.code() == xb::DbfErrc::refused) return false;
        if (e.code() != xb::DbfErrc::not_found && e.code() != xb::DbfErrc::corrupt) throw;
        remake = true;
      } catch (const xb::ExprError&) {
        area().close();
        remake = true;
      }
      if (remake && attempt == 0) {
        try {
          xb::Table::create(path(kAlfabTable), fields).close();
        } catch (const xb::DbfError& e) {
          if (e.code() == xb::DbfErrc::refused) return false;
          throw;
        }
      }
    }
    return false;
  }

  xb::WorkArea& area() { return s_.areas.area(kAreaAlfab); }

  // Adds a row.
  void append(const ListRow& r) {
    xb::WorkArea& a = area();
    a.append_blank();
    a.set_number("RENTANUM", r.rentanum);
    a.set_number("DECLANUM", r.declanum);
    a.set_text("DECLANOM", r.declanom);
    a.set_text("ELEDECLAR", r.eledeclar);
    a.set_text("PATIMPRES", r.patimpres);
    a.set_text("RENIMPRES", r.renimpres);
    a.set_text("TIPDECLAR", r.tipdeclar);
    a.set_text("PATOBLIG", r.patoblig);
    a.set_text("ELEDECLAR0", r.eledeclar0);
    a.set_text("PATIMPRES0", r.patimpres0);
    a.flush();
  }

  // Empties the table and lets it go: the name index is erased.
  void close() {
    xb::WorkArea& a = area();
    if (!a.is_open()) return;
    if (by_name_) {
      a.zap();
      std::error_code ignored;
      std::filesystem::remove(path(kAlfabIndex), ignored);
    }
    a.close();
  }

 private:
  std::string path(std::string_view name) const { return s_.file(std::string(name)).string(); }

  void use() {
    std::vector<xb::OrderSpec> orders;
    if (by_name_) orders.push_back({path(kAlfabIndex), std::string(kAlfabKey)});
    area().use(path(kAlfabTable), "ALFAB", xb::OpenMode::exclusive, orders, nullptr);
  }

  Session& s_;
  bool by_name_ = false;
};

// ---- The questions -----------------------------------------------------------------

void ask_range(Session& s, ListState& st) {
  read_family_range(s, st.MCLIENINI, st.MCLIENFIN,
                    {.first_row = 8,
                     .caption_col = kCaptionCol,
                     .field_col = kNumberCol,
                     .note_col = kNoteCol,
                     .bad_row = 10,
                     .from_caption = kFromCaption,
                     .to_caption = kToCaption});
}

void ask_order(Session& s, ListState& st) {
  screen(s).say(12, kCaptionCol, kOrderCaption);
  s.editor.get(12, kOrderCol, con::var("MALFAB", st.MALFAB), "#", {}, [&s, &st] { return F_MENU(s, st.MALFAB, "+-"); });
  s.editor.read();
}

// " " go on, "+" revise, "-" leave.
std::string ask_confirmation(Session& s) {
  clear_message_line(s);
  ring_bell(s);
  screen(s).say(23, 4, kConfirm);
  const std::string answer = read_one_key(s, 23, kConfirmCol, " ", " +-");
  clear_message_line(s);
  return answer;
}

// ---- The lines --------------------------------------------------------------------

std::string number3(const xb::Decimal& n) { return xb::str(n, 3); }
std::string digit(const xb::Decimal& n) { return xb::str(n, 1); }

std::string class_text(std::string_view tipdeclar) {
  if (tipdeclar == "O") return "ORDIN.";
  if (tipdeclar == "S") return "SIMPL.";
  if (tipdeclar == "C") return "104105";
  return {};
}

std::string print_text(const std::string& renimpres) {
  if (renimpres.starts_with('+')) return "IMPRESA";
  if (renimpres == "- ") return "PENDIENTE";
  return "RENTA_" + renimpres;
}

class ListWriter {
 public:
  ListWriter(Session& s, ListState& st, const ListInfo& info, OutputRoute& out)
      : s_(s), st_(st), info_(info), out_(out) {}

  int count() const { return count_; }

  // LISCABDE: an unfinished return.
  void LISCABDE(const ListRow& r) {
    begin_line();
    F_VISU(s_, out_, 0, 1, 14, number3(r.rentanum));
    F_VISU(s_, out_, 0, 0, 21, r.declanom);
    F_VISU(s_, out_, 0, 0, 57, std::string("SIN ACABAR"));
  }

  // LISTAUTI: a return pending or printed.
  void LISTAUTI(const ListRow& r) {
    begin_line();
    F_VISU(s_, out_, 0, 1, 14, number3(r.rentanum));
    F_VISU(s_, out_, 0, 0, 23, digit(r.declanum));
    F_VISU(s_, out_, 0, 0, 31, r.declanom);
  }

  // LISCABTO: a person with the class and print state of the return;
  // `family_state` is the income state of the person's family.
  void LISCABTO(const ListRow& r, const std::string& family_state) {
    begin_line();
    const bool family_line = r.declanum.is_zero();
    std::string klass;
    std::string printed;
    if (family_state == "0" || family_state == " ") {
      // In name order every line of the family carries the state, as the
      // family's own line no longer stands just above its members.
      if (family_line || st_.by_name()) klass = family_state == "0" ? "SIN ACTIVAR" : "SIN ACABAR";
    } else if ((family_state == "C" && family_line) || family_state == "I" || family_state == "S") {
      klass = class_text(r.tipdeclar);
      printed = print_text(r.renimpres);
    }
    F_VISU(s_, out_, 0, 1, 14, number3(r.rentanum) + "/" + digit(r.declanum));
    F_VISU(s_, out_, 0, 0, 21, r.declanom);
    F_VISU(s_, out_, 0, 0, 57, klass);
    F_VISU(s_, out_, 0, 0, 64, printed);
  }

  // The line of `r` for this list.
  void write(const ListRow& r) {
    switch (info_.kind) {
      case ListKind::unfinished:
        LISCABDE(r);
        break;
      case ListKind::pending:
      case ListKind::printed:
        LISTAUTI(r);
        break;
      case ListKind::everyone:
        LISCABTO(r, r.eledeclar0);
        break;
    }
  }

  void total() {
    if (info_.total_col == 0 || count_ == 0) return;
    std::string text(info_.total_text);
    if (info_.kind == ListKind::unfinished) text += s_.MMENSAJE;
    F_VISU(s_, out_, 0, 2, info_.total_col, number3(count_));
    F_VISU(s_, out_, 0, 0, info_.total_text_col, text);
  }

 private:
  void begin_line() {
    header();
    ++st_.MCONTALINEA;
    ++count_;
  }

  // The page header when the page is full: on the printer port every page gets
  // one; a text file has one at its top.
  void header() {
    if (st_.MCONTALINEA < st_.MLINPAG) return;
    if (out_.on_port() && st_.MPAGINA > 0) out_.page_break();
    ++st_.MPAGINA;
    st_.MCONTALINEA = 0;
    if (st_.MPAGINA > 1 && !out_.on_port()) return;
    F_VISU(s_, out_, 0, 1, 5, "Fecha : " + xb::dtoc(s_.MFECHA));
    if (out_.on_port()) F_VISU(s_, out_, 0, 0, 60, std::string(kPage) + xb::str(xb::Decimal(st_.MPAGINA), 2));
    heading(st_.MTITULO);
    switch (info_.kind) {
      case ListKind::unfinished:
        F_VISU(s_, out_, 0, 2, 13, std::string("NUMERO  NOMBRE"));
        F_VISU(s_, out_, 0, 0, 56, std::string(kRentaHead));
        F_VISU(s_, out_, 0, 1, 13, std::string(61, '-'));
        break;
      case ListKind::pending:
      case ListKind::printed:
        heading(kOrdinary);
        F_VISU(s_, out_, 0, 2, 13, std::string("NUMERO  DECLAR.   NOMBRE "));
        F_VISU(s_, out_, 0, 1, 13, std::string(53, '-'));
        break;
      case ListKind::everyone:
        F_VISU(s_, out_, 0, 2, 56, std::string(kRentaHead));
        F_VISU(s_, out_, 0, 1, 13, std::string("DECLAR. NOMBRE"));
        F_VISU(s_, out_, 0, 0, 56, std::string(kClassHead));
        F_VISU(s_, out_, 0, 1, 13, std::string(61, '-'));
        break;
    }
  }

  // Two lines down, a heading at column 13: condensed and double width on the
  // printer port, back to normal after it.
  void heading(std::string_view text) {
    namespace pc = plat::printer_codes;
    s_.MLIN += 2;
    out_.say_with_codes(s_.MLIN, kHeadingCol, std::string(pc::kCondensedOn) + std::string(pc::kWideOn), text,
                        std::string(pc::kCondensedOff) + std::string(pc::kWideOff));
  }

  Session& s_;
  ListState& st_;
  const ListInfo& info_;
  OutputRoute& out_;
  int count_ = 0;
};

// ---- The walk of the family table ----------------------------------------------------

bool finished(std::string_view state) { return state == "I" || state == "S" || state == "C"; }

// Hands every record of the list to `take`: the records of the family table
// within the range, in family order, each with the income state of its family.
void walk(Session& s, const ListState& st, ListKind kind, const std::function<void(const ListRow&)>& take) {
  xb::WorkArea& a = lista(s);
  std::optional<xb::Decimal> family;  // the family whose record was seen last
  std::string state;                  // its income state
  std::string wealth;                 // its wealth state
  std::string named;                  // the members it names
  const bool printed = kind == ListKind::printed;
  auto qualifies = [&st, printed](const ListRow& r) {
    return r.tipdeclar == st.MCLASE && r.renimpres.starts_with('+') == printed;
  };
  const RowFields fields(a.table());
  a.scan_in_order([&](std::uint32_t, std::string_view record) {
    ListRow r = fields.row(record);
    if (r.rentanum < st.MCLIENINI || r.rentanum > st.MCLIENFIN) return;
    const bool family_record = r.declanum.is_zero();
    if (family_record) {
      family = r.rentanum;
      state = r.eledeclar;
      wealth = r.patimpres;
      named = r.named;
    } else if (!family || *family != r.rentanum) {
      family.reset();  // a member whose family record is missing: no state to show
      state.clear();
      wealth.clear();
    } else if (!names_member(named, static_cast<long>(r.declanum.to_int()))) {
      return;  // a person record its family record does not name is no member
    }
    r.eledeclar0 = state;
    r.patimpres0 = wealth;
    switch (kind) {
      case ListKind::unfinished:
        if (family_record && state == " ") take(r);
        break;
      case ListKind::pending:
      case ListKind::printed:
        // A joint return is the family record; individual and separate returns
        // are those of the members.
        if (!finished(state) || family_record != (state == "C")) break;
        if (qualifies(r)) take(r);
        break;
      case ListKind::everyone:
        if (family_record && (state == "I" || state == "S")) break;
        take(r);
        break;
    }
  });
}

// The records of the list from the current record of the family table, in the
// list's order: by family number, or through the work table by name and person.
std::vector<ListRow> select_rows(Session& s, const ListState& st, ListKind kind, WorkTable& alfab) {
  std::vector<ListRow> rows;
  walk(s, st, kind, [&rows](const ListRow& r) { rows.push_back(r); });
  if (!st.by_name()) return rows;
  for (const ListRow& r : rows) alfab.append(r);
  rows.clear();
  xb::WorkArea& a = alfab.area();
  const RowFields fields(a.table());
  a.scan_in_order([&](std::uint32_t, std::string_view record) { rows.push_back(fields.row(record)); });
  return rows;
}

// The word of the unfinished list in MMENSAJE while the list runs.
struct ListMessage {
  Session& s;
  ~ListMessage() { s.MMENSAJE.clear(); }
};

}  // namespace

void ENTRALIS(Session& s) {
  const ListInfo* info = list_of(s.MOPCION);
  if (info == nullptr) return;
  ListState st;
  st.MTITULO = info->title;
  st.MLINPAG = std::max(1, static_cast<int>(s.MLONG.to_int()) - 14);
  F_CENTRA(s, 3, 1, 78, st.MTITULO);
  lista(s);

  for (;;) {
    ask_range(s, st);
    ask_order(s, st);
    if (info->kind == ListKind::pending || info->kind == ListKind::printed) st.MCLASE = "O";
    const std::string answer = ask_confirmation(s);
    if (answer == "-") return;
    if (answer == " ") break;
  }

  WorkTable alfab(s);
  if (!alfab.open(st.by_name())) {
    UNLOCK_ALL(s);
    lista(s);
    show_message(s, kOtherUser);
    return;
  }

  lista(s);
  ListMessage message{s};
  if (info->kind == ListKind::unfinished) s.MMENSAJE = kUnfinishedWord;
  const std::vector<ListRow> rows = select_rows(s, st, info->kind, alfab);
  lista(s);
  if (rows.empty()) {
    alfab.close();
    show_message(s, info->kind == ListKind::unfinished ? std::string("¡ NO HAY "_cp850) + s.MMENSAJE + " !"
                                                       : std::string(info->empty));
    return;
  }

  std::optional<OutputRoute> out = OutputRoute::open_print(s, info->file, display::kListRun);
  lista(s);
  if (!out) return;
  s.MOPCION = "3";
  s.MLIN = 0;
  s.MCOL = 0;
  ListWriter writer(s, st, *info, *out);
  for (const ListRow& r : rows) writer.write(r);
  alfab.close();
  writer.total();
  out->close();
}

}  // namespace app::lists
