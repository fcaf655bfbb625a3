// Record 01 of the form-714 import file (wealth tax): the declarant's
// identification and disability, the family's address (in Spain or abroad), the
// residence and obligation flags, the reference of the file, the marital
// regime, the region, the representative and the place and date of signature.
// The declarant's own record gives the person's data; the family record the
// address, the residence, the regime and the representative. The name, the
// identification number, the house number, the telephones, the address abroad
// and the month are turned into fields by the form-100 page-1 pieces.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/efile/page1_detail.hpp"
#include "app/efile/wealth_pages.hpp"
#include "app/shell/family_records.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

namespace {

using page1::NameParts;
using xb::Decimal;

bool is(const std::string& field, std::string_view value) { return xb::alltrim(field) == value; }
std::string flag(bool on) { return on ? "1" : "0"; }

// What the record writes, read once from the declarant's record, the family
// record and the session.
struct WealthPage1 {
  // The declarant's record.
  std::string DECLADNI, DECLADIS, DECLAPAIC, CONYUDNI;
  NameParts name;
  Decimal COMUNIDAD, CUOTAEFE;

  // The family record.
  std::string DECLAEXT, REGIMMAT;
  std::string CODIGVIA, NOMBRVIA, NUMERVIA, ESCALVIA, PISOVIA, PUERTVIA, TELEFONO, CODIGPOS, MUNIC, PROVI;
  std::string REPRESDNI, REPRESNOM;

  xb::Date today;         // the run date
  std::string reference;  // the file's name when it goes on the return, else ""

  // A non-resident's obligation, real or personal: the declarant's country is read.
  bool non_resident() const { return is(DECLAEXT, "1") || is(DECLAEXT, "+") || is(DECLAEXT, "2") || is(DECLAEXT, "-"); }
  // The country of the address: the declarant's, for a non-resident only.
  std::string country() const { return non_resident() ? xb::left(DECLAPAIC, 2) : std::string(); }
  bool abroad() const { return !xb::alltrim(country()).empty(); }
};

WealthPage1 read_wealth_page1(Declaration& d) {
  Session& s = d.s;
  WealthPage1 p;

  xb::WorkArea& fam = family_record(s);
  if (fam.eof()) return p;
  p.DECLAEXT = fam.text("DECLAEXT");
  p.REGIMMAT = fam.text("REGIMMAT");
  p.CODIGVIA = fam.text("CODIGVIA");
  p.NOMBRVIA = fam.text("NOMBRVIA");
  p.NUMERVIA = fam.text("NUMERVIA");
  p.ESCALVIA = fam.text("ESCALVIA");
  p.PISOVIA = fam.text("PISOVIA");
  p.PUERTVIA = fam.text("PUERTVIA");
  p.TELEFONO = fam.text("TELEFONO");
  p.CODIGPOS = fam.text("CODIGPOS");
  p.MUNIC = fam.text("MUNIC");
  p.PROVI = fam.text("PROVI");
  p.REPRESDNI = fam.text("REPRESDNI");
  p.REPRESNOM = fam.text("REPRESNOM");

  if (find_person(s, d.declarant() - '0')) {
    xb::WorkArea& r = s.areas.current();
    p.DECLADNI = r.text("DECLADNI");
    p.name = page1::split_name(r.text("DECLANOM"));
    p.DECLADIS = r.text("DECLADIS");
    p.DECLAPAIC = r.text("DECLAPAIC");
    p.CONYUDNI = r.text("CONYUDNI");
    p.COMUNIDAD = r.number("COMUNIDAD");
    p.CUOTAEFE = r.number("CUOTAEFE");
  }

  p.today = s.MFECHA;
  p.reference = s.MMEMREFER == "+" ? d.M_DISCO : std::string();
  family_record(s);
  return p;
}

// The disability degree the form admits: only the regions that grant the
// wealth-tax allowance for disability have it written.
std::string disability(const WealthPage1& p) {
  static constexpr std::array<int, 7> kRegions{1, 6, 9, 10, 11, 12, 17};
  bool allowed = false;
  for (int region : kRegions)
    if (p.COMUNIDAD == Decimal(region)) allowed = true;
  if (!allowed) return "00";
  if (is(p.DECLADIS, "3")) return "65";
  if (is(p.DECLADIS, "1") || is(p.DECLADIS, "2")) return "33";
  return "00";
}

// The matrimonial property regime, for a declarant with a spouse.
std::string marital_regime(const WealthPage1& p) {
  if (xb::alltrim(p.CONYUDNI).empty()) return {};
  if (is(p.REGIMMAT, "G")) return "5";
  if (is(p.REGIMMAT, "S")) return "6";
  if (is(p.REGIMMAT, "O")) return "7";
  return {};
}

std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

// ---- The record's tables ------------------------------------------------------------

using F = CellsOf<WealthPage1>;

// The address in Spain.
constexpr std::array kDomestic{
    F::text(66, 5, [](WealthPage1& p) { return p.CODIGVIA; }),
    F::literal(71, "00000"),
    F::text(76, 50, [](WealthPage1& p) { return xb::substr(p.NOMBRVIA, 1, 29); }),
    F::text(126, 3, [](WealthPage1& p) { return page1::house_number(p.NUMERVIA).kind; }),
    F::number(129, 5, [](WealthPage1& p) { return page1::house_number(p.NUMERVIA).value; }),
    F::text(134, 3, [](WealthPage1& p) { return page1::house_number(p.NUMERVIA).qualifier; }),
    F::blanks(137, 6),
    F::text(143, 3, [](WealthPage1& p) { return p.ESCALVIA; }),
    F::text(146, 3, [](WealthPage1& p) { return p.PISOVIA; }),
    F::text(149, 3, [](WealthPage1& p) { return p.PUERTVIA; }),
    F::blanks(152, 70),
    F::text(222, 5, [](WealthPage1& p) { return p.CODIGPOS; }),
    F::literal(227, "00000"),
    F::text(232, 30, [](WealthPage1& p) { return xb::left(p.MUNIC, 17); }),
    F::number(262, 2, [](WealthPage1& p) { return xb::val(xb::left(p.CODIGPOS, 2)); }),
    F::text(264, 20, [](WealthPage1& p) { return xb::left(p.PROVI, 13); }),
    F::number(284, 9, [](WealthPage1& p) { return page1::telephones(p.TELEFONO).first; }),
    F::number(293, 9, [](WealthPage1& p) { return page1::telephones(p.TELEFONO).second; }),
    F::zeros(302, 9),
    F::blanks(311, 337),
};
static_assert(tiles(kDomestic, 66, 647));

// The address abroad.
constexpr std::array kForeign{
    F::blanks(66, 5),
    F::zeros(71, 5),
    F::blanks(76, 53),
    F::zeros(129, 5),
    F::blanks(134, 88),
    F::zeros(222, 10),
    F::blanks(232, 30),
    F::zeros(262, 2),
    F::blanks(264, 20),
    F::zeros(284, 27),
    F::text(
        311, 50,
        [](WealthPage1& p) {
          return page1::foreign_address_line({p.CODIGVIA, p.NOMBRVIA, p.NUMERVIA, p.ESCALVIA, p.PISOVIA, p.PUERTVIA});
        }),
    F::blanks(361, 40),
    F::text(401, 30, [](WealthPage1& p) { return xb::left(p.MUNIC, 17); }),
    F::blanks(431, 100),
    F::text(531, 10, [](WealthPage1& p) { return p.CODIGPOS; }),
    F::text(541, 30, [](WealthPage1& p) { return xb::left(p.PROVI, 13); }),
    F::blanks(571, 30),
    F::text(601, 2, [](WealthPage1& p) { return p.country(); }),
    F::blanks(603, 45),
};
static_assert(tiles(kForeign, 66, 647));

void write_address(WealthPage1& p, RecordOut& out) {
  if (p.abroad()) {
    write_cells(kForeign, p, out);
  } else {
    write_cells(kDomestic, p, out);
  }
}

// The field part of record 01.
constexpr std::array kT71401{
    F::text(10, 9, [](WealthPage1& p) { return page1::padded_nif(p.DECLADNI, true); }),
    F::letters(19, 15, [](WealthPage1& p) { return p.name.first_surname; }),
    F::letters(34, 15, [](WealthPage1& p) { return p.name.second_surname; }),
    F::letters(49, 15, [](WealthPage1& p) { return p.name.given_name; }),
    F::text(64, 2, [](WealthPage1& p) { return disability(p); }),
    F::block(66, 582, write_address),
    // The wealth-tax obligation: non-resident, real ("1", "+" of earlier
    // years); non-resident, personal ("2", "-"); resident, real ("3").
    F::text(648, 1, [](WealthPage1& p) { return flag(is(p.DECLAEXT, "1") || is(p.DECLAEXT, "+")); }),
    F::text(649, 1, [](WealthPage1& p) { return flag(is(p.DECLAEXT, "2") || is(p.DECLAEXT, "-")); }),
    F::text(650, 1, [](WealthPage1& p) { return flag(is(p.DECLAEXT, "3")); }),
    F::literal(651, "00"),
    F::text(653, 20, [](WealthPage1& p) { return p.reference; }),
    F::zeros(673, 13),
    F::text(686, 1, [](WealthPage1& p) { return marital_regime(p); }),
    F::number(687, 2,
              [](WealthPage1& p) {
                const bool resident_abroad = is(p.DECLAEXT, "1") || is(p.DECLAEXT, "+");
                return resident_abroad ? Decimal(0) : p.COMUNIDAD;
              }),
    F::text(689, 1, [](WealthPage1& p) { return flag(p.CUOTAEFE > Decimal(0)); }),
    F::text(690, 9, [](WealthPage1& p) { return p.REPRESDNI; }),
    F::text(699, 32, [](WealthPage1& p) { return p.REPRESNOM; }),
    F::text(731, 20, [](WealthPage1& p) { return p.MUNIC; }),
    F::text(751, 2, [](WealthPage1& p) { return p.today.empty() ? std::string() : two_digits(p.today.day()); }),
    F::text(753, 10, [](WealthPage1& p) { return std::string(page1::month_name(p.today.month())); }),
    F::number(763, 4, [](WealthPage1& p) { return Decimal(p.today.year()); }),
    F::blanks(767, 21),
    F::blanks(788, 13),
};
static_assert(tiles(kT71401, 10, 800));

}  // namespace

void IMPPA1(Declaration& d, RecordOut& out) {
  WealthPage1 p = read_wealth_page1(d);
  write_cells(kT71401, p, out);
}

}  // namespace app::efile
