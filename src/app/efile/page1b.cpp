// Record T10002, the second record of page 1: the family's descendants and
// ascendants, the deceased among them, the children who file their own
// return, the other parent of children in shared custody, the tax period, the
// kind of return, the region, the assignment of the tax and the kind of
// complementary return.
//
// The family record is read once into a Page1b context; the cell tables then
// write from it. The descendant and ascendant lists are filled for the
// couple's returns only (MDECLAR "0", "1", "2"); a child's own return gets
// them empty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/efile/page1.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {
namespace {

constexpr std::size_t kDescendantRows = 12;
constexpr std::size_t kAscendantRows = 4;
constexpr std::size_t kFilingChildren = 4;

// One person slot of the family record ("HIJO" n or "OTRO" n).
struct Slot {
  std::string files;  // CLA (children only)
  std::string nif, name, fam, dis, con;
  xb::Date birth, adoption, death;
  xb::Decimal others;  // RED (other relatives only)
};

struct DescendantRow {
  const Slot* slot = nullptr;
  std::string cohabitation;  // one character or empty
  std::string family_code;
};

struct AscendantRow {
  const Slot* slot = nullptr;
  std::string cohabitation;
};

struct Deceased {
  xb::Decimal row = 0;  // descendants: row number 1-12
  std::string nif;      // ascendants: NIF, blank when none
  xb::Date date;
};

struct Page1b {
  explicit Page1b(Declaration& decl) : d(decl) {}

  Declaration& d;
  std::array<Slot, 6> children{};
  std::array<Slot, 4> others{};
  std::vector<DescendantRow> descendants;
  std::vector<AscendantRow> ascendants;
  std::size_t row = 0;  // the row being written by a row table
  std::array<Deceased, 2> dead_descendants{};
  std::array<Deceased, 2> dead_ascendants{};
  std::array<std::string, kFilingChildren> filing{};  // NIFs; blank when fewer
  bool joint = false;
  bool custody = false;
  std::string custody_nif, custody_name;
  bool custody_name_only = false;  // no NIF ("NO TIENE"), a name given
  xb::Date period;
  std::string eledeclar, assignment;
  xb::Decimal region = 0;
  char kind = ' ';  // kind of complementary return '1'-'5', blank when none
  xb::Decimal quota = 0;

  const DescendantRow& descendant() const { return descendants[row]; }
  const AscendantRow& ascendant() const { return ascendants[row]; }
};

// ---- Field forms ---------------------------------------------------------------

// A NIF without blanks, zeros on the left to 9 (nine zeros when empty).
std::string nif_zeros(std::string_view nif) {
  std::string packed;
  for (char ch : nif) {
    if (ch != ' ') packed += ch;
  }
  return xb::padl(packed, 9, '0');
}

// A descendant's NIF: blank when empty or beginning with "NO" (no NIF yet).
std::string descendant_nif(std::string_view nif) {
  const std::string trimmed = xb::alltrim(nif);
  if (trimmed.empty() || xb::upper(trimmed).starts_with("NO")) return {};
  return nif_zeros(trimmed);
}

std::string disability(std::string_view dis) {
  const std::string d = xb::alltrim(dis);
  return d == "1" || d == "2" || d == "3" ? d : "0";
}

bool one_of(std::string_view value, std::string_view set) {
  return value.size() == 1 && set.find(value[0]) != std::string_view::npos;
}

// Children of unmarried parents and in shared custody ("3", "4", "6", "7").
bool custody_family(std::string_view fam) { return one_of(fam, "3467"); }

// A descendant's cohabitation code: A ("1", or "3" in custody) with the
// holder, B ("2", or "4") with the other spouse. Without a spouse in the
// family every descendant lives with the holder; "0" lives with the couple.
std::string descendant_cohabitation(const Slot& r, bool no_spouse, char declarant) {
  const bool shared = custody_family(r.fam);
  const std::string a = shared ? "3" : "1";
  const std::string b = shared ? "4" : "2";
  if (no_spouse || r.con == "0") return a;
  if (declarant == '0' || declarant == '1') {
    if (r.con == "1") return a;
    if (r.con == "2") return b;
  } else if (declarant == '2') {
    if (r.con == "1") return b;
    if (r.con == "2") return a;
  }
  return {};
}

std::string descendant_family_code(const Slot& r, bool no_spouse) {
  if (one_of(r.fam, "067")) return {};
  if (one_of(r.fam, "34") && !no_spouse) return {};
  return r.fam;
}

std::string ascendant_cohabitation(const Slot& r, char declarant) {
  if (r.con == "0") return "1";
  if (declarant == '0' || declarant == '1') {
    if (r.con == "1" || r.con == "2") return r.con;
  } else if (declarant == '2') {
    if (r.con == "1") return "2";
    if (r.con == "2") return "1";
  }
  return {};
}

bool listed(const Slot& r) { return !xb::alltrim(r.name).empty() && r.con != "-"; }

// ---- Reading ---------------------------------------------------------------------

Slot read_slot(const xb::WorkArea& a, std::string_view prefix, int n) {
  const std::string p = std::string(prefix) + std::to_string(n);
  Slot r;
  if (prefix == "HIJO") {
    r.files = xb::alltrim(a.text(p + "CLA"));
  } else {
    r.others = a.number(p + "RED");
  }
  r.nif = a.text(p + "DNI");
  r.name = a.text(p + "NOM");
  r.fam = xb::alltrim(a.text(p + "FAM"));
  r.dis = a.text(p + "DIS");
  r.con = xb::alltrim(a.text(p + "CON"));
  r.birth = a.date(p + "NAC");
  r.adoption = a.date(p + "ADO");
  r.death = a.date(p + "FAL");
  return r;
}

void list_descendants(Page1b& c, bool no_spouse, char declarant) {
  auto take = [&](const Slot& r) {
    if (c.descendants.size() >= kDescendantRows || !listed(r)) return;
    const std::string code = descendant_cohabitation(r, no_spouse, declarant);
    if (!code.empty() && custody_family(r.fam)) c.custody = true;
    c.descendants.push_back({&r, code, descendant_family_code(r, no_spouse)});
    if (!r.death.empty()) {
      for (Deceased& dead : c.dead_descendants) {
        if (dead.row == 0) {
          dead = {static_cast<long>(c.descendants.size()), {}, r.death};
          break;
        }
      }
    }
  };
  for (const Slot& r : c.children) take(r);
  for (const Slot& r : c.others) {
    if (r.fam != "5") take(r);
  }
}

void list_ascendants(Page1b& c, char declarant) {
  std::size_t dead = 0;
  for (const Slot& r : c.others) {
    if (c.ascendants.size() >= kAscendantRows) break;
    if (r.fam != "5" || !listed(r)) continue;
    if (declarant != '0' && r.con != "0" && r.con != std::string(1, declarant)) continue;
    c.ascendants.push_back({&r, ascendant_cohabitation(r, declarant)});
    if (!r.death.empty() && dead < c.dead_ascendants.size()) c.dead_ascendants[dead++] = {0, nif_zeros(r.nif), r.death};
  }
}

// The kind of complementary return from the "DC" items under `prefix` in
// order `order` of the item table: a kind "1" anywhere wins, otherwise the
// first of "2" to "5".
char complementary_kind(Session& s, int order, const std::string& prefix) {
  xb::WorkArea& a = s.areas.area(kAreaRenta);
  const int was_order = a.order();
  const std::uint32_t was_recno = a.recno();
  a.set_order(order);
  char kind = ' ';
  if (a.seek(prefix)) {
    for (; !a.eof() && a.key().starts_with(prefix); a.skip(1)) {
      const std::string text = a.text("TEXTO");
      const char k = text.size() >= 33 ? text[32] : ' ';
      if (k == '1') {
        kind = k;
        break;
      }
      if (kind == ' ' && k >= '2' && k <= '5') kind = k;
    }
  }
  a.set_order(was_order);
  a.go_to(was_recno);
  return kind;
}

constexpr int kItemsByPerson = 1;   // str(RENTANUM,3) + str(DECLANUM,1) + APARTADO
constexpr int kItemsBySection = 2;  // str(RENTANUM,3) + APARTADO + str(DECLANUM,1)

void read_family(Page1b& c) {
  Session& s = c.d.s;
  const char declarant = c.d.declarant();
  c.joint = declarant == '0';

  const xb::WorkArea& a = family_record(s);
  const xb::Decimal family = a.number("RENTANUM");
  for (int n = 1; n <= 6; ++n) c.children[static_cast<std::size_t>(n - 1)] = read_slot(a, "HIJO", n);
  for (int n = 1; n <= 4; ++n) c.others[static_cast<std::size_t>(n - 1)] = read_slot(a, "OTRO", n);
  const bool no_spouse = xb::alltrim(a.text("CONYUCLA")).empty();
  const std::string custod_nif = xb::alltrim(a.text("CUSTODNIF"));
  c.custody_name = a.text("CUSTODNOM");
  c.period = a.date("PERIODO");
  c.eledeclar = xb::alltrim(a.text("ELEDECLAR"));
  c.assignment = xb::alltrim(a.text("DECLAASI"));
  c.region = a.number("COMUNIDAD");

  if (declarant == '0' || declarant == '1' || declarant == '2') {
    list_descendants(c, no_spouse, declarant);
    list_ascendants(c, declarant);
  }
  std::size_t kept = 0;
  for (const Slot& r : c.children) {
    if (r.files == "+" && kept < c.filing.size()) c.filing[kept++] = nif_zeros(r.nif);
  }
  const bool no_custody_nif = custod_nif == "NO TIENE";
  c.custody_nif = custod_nif.empty() || no_custody_nif ? std::string() : nif_zeros(custod_nif);
  c.custody_name_only = no_custody_nif && !xb::alltrim(c.custody_name).empty();

  if (declarant == '2' && find_person(s, 2)) c.region = s.areas.current().number("COMUNIDAD");
  c.quota = find_person(s, declarant - '0') ? s.areas.current().number("CUOTA") : xb::Decimal(0);

  const std::string fam3 = xb::str(family, 3);
  c.kind = c.joint ? complementary_kind(s, kItemsBySection, fam3 + "DC")
                   : complementary_kind(s, kItemsByPerson, fam3 + declarant + "DC");
}

// ---- Cell tables -------------------------------------------------------------------

using F = CellsOf<Page1b>;

std::string flag(bool on) { return on ? "1" : "0"; }

constexpr std::array kDescendantRow{
    F::text(0, 9, [](Page1b& c) { return descendant_nif(c.descendant().slot->nif); }),
    F::letters(9, 40, [](Page1b& c) { return c.descendant().slot->name; }),
    F::date0(49, [](Page1b& c) { return c.descendant().slot->birth; }),
    F::date0(57, [](Page1b& c) { return c.descendant().slot->adoption; }),
    F::text(65, 1, [](Page1b& c) { return disability(c.descendant().slot->dis); }),
    F::text(66, 1, [](Page1b& c) { return c.descendant().cohabitation; }),
    F::text(67, 1, [](Page1b& c) { return c.descendant().family_code; }),
};
static_assert(tiles(kDescendantRow, 0, 67));

constexpr std::array kEmptyDescendantRow{F::blanks(0, 49), F::zeros(49, 17), F::blanks(66, 2)};
static_assert(tiles(kEmptyDescendantRow, 0, 67));

// The ascendant's number of other taxpayers he lives with, plus one; blank
// when none.
constexpr std::array kOthersCount{
    F::number(59, 1, [](Page1b& c) { return c.ascendant().slot->others + 1; }),
};
static_assert(tiles(kOthersCount, 59, 59));
constexpr std::array kNoOthers{F::blanks(59, 1)};
static_assert(tiles(kNoOthers, 59, 59));

constexpr std::array kAscendantRow{
    F::text(0, 9, [](Page1b& c) { return nif_zeros(c.ascendant().slot->nif); }),
    F::letters(9, 40, [](Page1b& c) { return c.ascendant().slot->name; }),
    F::date0(49, [](Page1b& c) { return c.ascendant().slot->birth; }),
    F::text(57, 1, [](Page1b& c) { return disability(c.ascendant().slot->dis); }),
    F::text(58, 1, [](Page1b& c) { return c.ascendant().cohabitation; }),
    F::block(59, 1,
             [](Page1b& c, RecordOut& out) {
               if (c.ascendant().slot->others > 0) {
                 write_cells(kOthersCount, c, out);
               } else {
                 write_cells(kNoOthers, c, out);
               }
             }),
};
static_assert(tiles(kAscendantRow, 0, 59));

constexpr std::array kEmptyAscendantRow{F::blanks(0, 49), F::zeros(49, 9), F::blanks(58, 2)};
static_assert(tiles(kEmptyAscendantRow, 0, 59));

// The assignment of the tax: Church, social purposes, both, none.
constexpr std::array kChurch{F::literal(0, "X ")};
constexpr std::array kSocial{F::literal(0, " X")};
constexpr std::array kBoth{F::literal(0, "XX")};
constexpr std::array kNone{F::blanks(0, 2)};
static_assert(tiles(kChurch, 0, 1) && tiles(kSocial, 0, 1) && tiles(kBoth, 0, 1) && tiles(kNone, 0, 1));

void descendant_rows(Page1b& c, RecordOut& out) {
  for (c.row = 0; c.row < kDescendantRows; ++c.row) {
    if (c.row < c.descendants.size()) {
      write_cells(kDescendantRow, c, out);
    } else {
      write_cells(kEmptyDescendantRow, c, out);
    }
  }
}

void ascendant_rows(Page1b& c, RecordOut& out) {
  for (c.row = 0; c.row < kAscendantRows; ++c.row) {
    if (c.row < c.ascendants.size()) {
      write_cells(kAscendantRow, c, out);
    } else {
      write_cells(kEmptyAscendantRow, c, out);
    }
  }
}

std::string filing_child(const Page1b& c, std::size_t n) { return c.joint ? c.filing[n] : std::string(); }

constexpr std::array kT10002{
    F::literal(1, "<T10002> "),
    F::block(10, 816, descendant_rows),
    F::number(826, 2, [](Page1b& c) { return c.dead_descendants[0].row; }),
    F::date0(828, [](Page1b& c) { return c.dead_descendants[0].date; }),
    F::number(836, 2, [](Page1b& c) { return c.dead_descendants[1].row; }),
    F::date0(838, [](Page1b& c) { return c.dead_descendants[1].date; }),
    F::text(846, 9, [](Page1b& c) { return filing_child(c, 0); }),
    F::text(855, 9, [](Page1b& c) { return filing_child(c, 1); }),
    F::text(864, 9, [](Page1b& c) { return filing_child(c, 2); }),
    F::text(873, 9, [](Page1b& c) { return filing_child(c, 3); }),
    F::text(882, 9, [](Page1b& c) { return c.custody ? c.custody_nif : std::string(); }),
    F::text(891, 40, [](Page1b& c) { return c.custody ? c.custody_name : std::string(); }),
    F::text(931, 1, [](Page1b& c) { return flag(c.custody && c.custody_name_only); }),
    F::blanks(932, 24),
    F::block(956, 240, ascendant_rows),
    F::text(1196, 9, [](Page1b& c) { return c.dead_ascendants[0].nif; }),
    F::date0(1205, [](Page1b& c) { return c.dead_ascendants[0].date; }),
    F::text(1213, 9, [](Page1b& c) { return c.dead_ascendants[1].nif; }),
    F::date0(1222, [](Page1b& c) { return c.dead_ascendants[1].date; }),
    F::date0(1230, [](Page1b& c) { return c.period < xb::Date::from_ymd(2015, 12, 31) ? c.period : xb::Date(); }),
    F::text(1238, 1, [](Page1b& c) { return std::string(c.eledeclar == "C" ? "2" : "1"); }),
    F::number(1239, 2, [](Page1b& c) { return c.region; }),
    F::block(1241, 2,
             [](Page1b& c, RecordOut& out) {
               if (c.assignment == "1") {
                 write_cells(kChurch, c, out);
               } else if (c.assignment == "2") {
                 write_cells(kSocial, c, out);
               } else if (c.assignment == "3") {
                 write_cells(kBoth, c, out);
               } else {
                 write_cells(kNone, c, out);
               }
             }),
    F::text(1243, 1, [](Page1b& c) { return flag(c.kind == '1'); }),
    F::text(1244, 1, [](Page1b& c) { return flag(c.kind == '2'); }),
    F::text(1245, 1, [](Page1b& c) { return flag(c.kind != ' ' && c.quota < 0); }),
    F::text(1246, 1, [](Page1b& c) { return flag(c.kind == '4'); }),
    F::text(1247, 1, [](Page1b& c) { return flag(c.kind == '5'); }),
    F::text(1248, 1, [](Page1b& c) { return flag(c.kind == '3' && c.quota >= 0); }),
};
static_assert(tiles(kT10002, 1248));

}  // namespace

void IMPR1B(Declaration& d, RecordOut& out) {
  const int selected = d.s.areas.selected();
  Page1b c{d};
  read_family(c);
  write_cells(kT10002, c, out);
  d.s.areas.select(selected);  // the caller's area, as it was
}

}  // namespace app::efile
