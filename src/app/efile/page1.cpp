// Record T10001 of the form-100 file, page 1's first: the declarant and spouse,
// the address, the habitual dwellings and the signature, read once into a
// context and written by its cell table; also page 1's pure pieces (names, tax
// numbers, house numbers, telephones, shares).
#include "app/efile/page1.hpp"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/display/item_loaders.hpp"
#include "app/efile/page1_detail.hpp"
#include "app/finish/bank_account.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/tables.hpp"
#include "xbase/num/format.hpp"
#include "xbase/num/strings.hpp"

namespace app::efile {

// ---- The pure pieces ----------------------------------------------------------------

namespace page1 {

namespace {

// An ASCII-only test: accented letters and other bytes outside A-Z and a-z count as non-letters
// here, so house_number skips them when it looks for a qualifier.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Splits a name into three parts: the first blank-separated word, the second, and everything after
// them. For example, "GARCIA  LOPEZ JUAN   MARIA" gives "GARCIA", "LOPEZ", "JUAN MARIA". An empty
// name gives three empty parts.
NameParts split_name(std::string_view name) {
  std::array<std::string, 3> words;  // first, second, the rest
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < name.size() && name[i] == ' ') ++i;
  };
  for (int w = 0; w < 2; ++w) {
    skip_blanks();
    while (i < name.size() && name[i] != ' ') words[static_cast<std::size_t>(w)] += name[i++];
  }
  // The rest, its runs of blanks made single.
  skip_blanks();
  bool blank = false;
  for (; i < name.size(); ++i) {
    if (name[i] == ' ') {
      blank = true;
      continue;
    }
    if (blank) words[2] += ' ';
    blank = false;
    words[2] += name[i];
  }
  // With only two words, the middle part stays empty and the second word becomes the third part.
  // For example, "GARCIA JUAN" gives "GARCIA", "", "JUAN".
  if (words[2].empty()) return {words[0], "", words[1]};
  return {words[0], words[1], words[2]};
}

// Drops every blank, then left-pads with zeros to nine characters. Longer values are kept whole.
// For example, "1234567 X" becomes "1234567X", then "01234567X". A blank value stays "" unless
// zeros_when_empty is set, in which case it becomes "000000000".
std::string padded_nif(std::string_view nif, bool zeros_when_empty) {
  std::string compact;
  for (char c : nif)
    if (c != ' ') compact += c;
  if (compact.empty() && !zeros_when_empty) return {};
  if (compact.size() < 9) compact.insert(0, 9 - compact.size(), '0');
  return compact;
}

// Works on the trimmed, upper-cased field and defaults to kind "OTR", value 0 and a blank
// qualifier. A positive leading number wins first. Next come "KM " (value taken after the first or
// the second character, so both "K12" and "KM12" are read) and "S N".
HouseNumber house_number(std::string_view numervia) {
  const std::string n = xb::upper(xb::alltrim(numervia));
  HouseNumber h{"OTR", xb::Decimal(0), "   "};
  if (xb::val(n) > xb::Decimal(0)) {
    h.kind = "NUM";
    h.value = xb::val(n);
  } else if (n.starts_with("K")) {
    h.kind = "KM ";
    if (n.size() > 1 && xb::val(n.substr(1)) > xb::Decimal(0)) {
      h.value = xb::val(n.substr(1));
    } else if (n.size() > 2 && xb::val(n.substr(2)) > xb::Decimal(0)) {
      h.value = xb::val(n.substr(2));
    }
  } else if (n.starts_with("S")) {
    h.kind = "S N";
  }
  // The qualifier is taken from the first letter after the first run of digits, whatever the kind.
  // A field with no digit, such as "S/N", keeps the three blanks. For example, "12 DUP" skips
  // "12", then the blank, and finds D, giving "DUP".
  std::size_t i = 0;
  while (i < n.size() && !is_digit(n[i])) ++i;
  if (i == n.size()) return h;
  while (i < n.size() && is_digit(n[i])) ++i;
  while (i < n.size() && !is_letter(n[i])) ++i;
  if (i < n.size()) {
    switch (n[i]) {
      case 'B': h.qualifier = "BIS"; break;
      case 'D': h.qualifier = "DUP"; break;
      case 'M': h.qualifier = "MOD"; break;
      case 'A': h.qualifier = "ANT"; break;
      default: break;
    }
  }
  return h;
}

// Joins the trimmed pieces with single blanks and skips empty ones, so missing parts leave no
// double blanks.
std::string foreign_address_line(const std::array<std::string_view, 6>& pieces) {
  std::string line;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    // The street name: its first 29 characters (the 30th is a flag).
    const std::string piece = xb::alltrim(k == 1 ? pieces[k].substr(0, 29) : pieces[k]);
    if (piece.empty()) continue;
    if (!line.empty()) line += ' ';
    line += piece;
  }
  return line;
}

// Any month outside 1 to 12 gives an empty name, which the date cell then writes as an empty text.
std::string_view month_name(int month) {
  static constexpr std::array<std::string_view, 12> kMonths{"ENERO",  "FEBRERO", "MARZO",      "ABRIL",
                                                             "MAYO",   "JUNIO",   "JULIO",      "AGOSTO",
                                                             "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
  if (month < 1 || month > 12) return {};
  return kMonths[static_cast<std::size_t>(month - 1)];
}

// Keeps only the digits and routes the number by its first digit: a leading 9 goes to the first
// field, anything else to the second, and the other field is 0. For example, "(91) 555 12 34"
// becomes 915551234 in the first field, and "600 11 22 33" goes to the second.
std::pair<xb::Decimal, xb::Decimal> telephones(std::string_view telefono) {
  std::string digits;
  for (char c : telefono)
    if (is_digit(c)) digits += c;
  if (digits.empty()) return {xb::Decimal(0), xb::Decimal(0)};
  const xb::Decimal number = xb::val(digits);
  if (digits.front() == '9') return {number, xb::Decimal(0)};
  return {xb::Decimal(0), number};
}

// When the spouses compensate, the other result is netted in, but the sum may not cross zero away
// from the sign of the own result. For example, own 300 and other -500 give 0; own -100 and other
// 40 give -60; own 0 and other 50 give 0, because zero counts with the non-positive case.
xb::Decimal declaration_amount(const xb::Decimal& own, const xb::Decimal& other, bool compensate) {
  if (!compensate) return own;
  const xb::Decimal sum = own + other;
  if (own > xb::Decimal(0)) return sum < xb::Decimal(0) ? xb::Decimal(0) : sum;
  return sum > xb::Decimal(0) ? xb::Decimal(0) : sum;
}

// Returns the two spouses' shares as percentages of `share`. A member return (3 to 8) takes the
// whole share. Owner code 1 splits it: share/2 is rounded to two decimals first, so a share of 1
// gives 50 and 50.
std::pair<xb::Decimal, xb::Decimal> dwelling_shares(std::string_view owner, char mdeclar, const xb::Decimal& share) {
  const xb::Decimal pct = share * xb::Decimal(100);
  const char code = owner.empty() ? '0' : owner.front();
  if (mdeclar >= '3' && mdeclar <= '8') return {pct, xb::Decimal(0)};
  if (code == '1') {
    const xb::Decimal half = (share / xb::Decimal(2)).round(2) * xb::Decimal(100);
    return {half, half};
  }
  // The first share goes to the declaring member when the owner code is one above the declaration
  // digit (owner 2 on return 1, owner 3 on return 2), and owner 2 counts as first on the joint
  // return. Every other code goes to the second share. For example, return 2 with owner 2 puts
  // everything in the second share.
  const bool holders = code - 1 == mdeclar || (mdeclar == '0' && code == '2');
  if (holders) return {pct, xb::Decimal(0)};
  return {xb::Decimal(0), pct};
}

}  // namespace page1

// ---- What the record reads ----------------------------------------------------------

namespace {

using page1::NameParts;

// One habitual dwelling as the record writes it (an empty slot: key 0).
struct Dwelling {
  // Slots left unfilled, including slots 7 and 8, which read_dwellings never fills, are written
  // with the empty-slot cells.
  bool filled = false;
  xb::Decimal key;        // habitual-dwelling key (item value 6)
  xb::Decimal first;      // holder's share, hundredths of a percent
  xb::Decimal second;     // the other spouse's share
  xb::Decimal situation;  // cadastral-situation key (item value 7)
  std::string texto;      // the item's whole text
};

// The record has eight 32-byte dwelling slots (the 256-byte block at 658), but only the first six
// come from loaded items.
constexpr int kSlots = 8;
constexpr int kLoadedSlots = 6;

// Everything the record writes, read once from the declaration's record, the
// family record, the items and the session.
struct Page1 {
  char digit = '0';     // MDECLAR
  // Set in read_page1 for digits 0, 1 and 2. It decides whether the couple's items are loaded and
  // which family fields feed the spouse cells.
  bool couple = false;  // the couple's returns: joint, declarant or spouse

  // The declaration's record (the family record for the joint return).
  std::string DECLADNI, DECLASEX, DECLADIS, DECLACAM, DECLAPAIC;
  NameParts holder, spouse;
  xb::Date DECLANAC, CONYUNAC;
  std::string CONYUCLA, CONYUDNI, CONYUSEX, CONYUDIS, CONYUCAM, CONYUPAIC, FRACCIONAR;

  // The family record.
  std::string REGIMMAT, F_CONYUCLA, F_CONYUPAIC, F_CONYUCAM;
  std::string CODIGVIA, NOMBRVIA, NUMERVIA, ESCALVIA, PISOVIA, PUERTVIA, TELEFONO, CODIGPOS, MUNIC, PROVI;
  std::string REPRESDNI, REPRESNOM;

  std::array<Dwelling, kSlots> slots{};
  std::string landlord_nif, landlord_other;

  xb::Date today;
  std::string account;  // the 22 stored characters, blank when none
  xb::Decimal amount;
  bool compensates = false;
  std::string file_name;  // M_DISCO when the file's name goes on the return, else ""

  // A non-blank country code selects the foreign address cells instead of the Spanish ones.
  bool foreign() const { return !xb::alltrim(DECLAPAIC).empty(); }
  bool has_account() const { return !xb::alltrim(account).empty(); }
};

// Compares the trimmed field, so a stored "+ " still matches "+".
bool is(const std::string& field, std::string_view value) { return xb::alltrim(field) == value; }
// Any value other than 1, 2 or 3, including blank, is written as "0".
std::string one_of_123(const std::string& field) {
  const std::string v = xb::alltrim(field);
  return v == "1" || v == "2" || v == "3" ? v : "0";
}
std::string flag(bool on) { return on ? "1" : "0"; }

// The habitual dwellings of the declaration: up to six loaded items in slots 1
// to 6, and the landlord found among the rented ones (key 3).
void read_dwellings(Declaration& d, Page1& p) {
  // The loader reads MOPCION as its mode, so the option is switched only around the call and then
  // put back for the caller.
  Session& s = d.s;
  const std::string saved_option = s.MOPCION;
  s.MOPCION = "6";  // the loader's file mode: owners as person codes
  // Every couple return loads the items of persons 0, 1 and 2. Each spouse's return therefore
  // shows all the couple's dwellings, with its shares worked out by dwelling_shares.
  const std::string decl = p.couple ? std::string("012") : std::string(1, p.digit);
  display::F_IMPRLIN(s, d.cols, decl, "B ", kLoadedSlots, "2", 1);
  s.MOPCION = saved_option;

  const display::ColumnArrays& c = d.cols;
  // The loader's columns are indexed from 1, while p.slots is indexed from 0. So item k fills slot
  // k-1, and an item with a blank or "0" owner leaves its slot empty.
  for (int k = 1; k <= kLoadedSlots; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    const std::string owner = xb::alltrim(c.A_DECLA[uk]);
    if (owner.empty() || owner == "0") continue;
    const std::vector<xb::Decimal>& v = c.A_ELEM(k);
    Dwelling& w = p.slots[uk - 1];
    w.filled = true;
    w.key = v[6];
    w.situation = v[7];
    w.texto = c.A_TEXTO[uk];
    // Item value 4 is the share when it is positive; otherwise value 23 is used.
    const xb::Decimal share = v[4] > xb::Decimal(0) ? v[4] : v[23];
    const auto [first, second] = page1::dwelling_shares(owner, p.digit, share);
    w.first = first;
    w.second = second;
  }

  // The landlord comes from the rented dwellings (key 3), taken in slot order. The first one
  // carrying a tax number in the ten characters from position 61 sets landlord_nif and ends the
  // search, leaving landlord_other empty.
  const Dwelling* rented = nullptr;
  for (const Dwelling& w : p.slots) {
    if (!w.filled || w.key != xb::Decimal(3)) continue;
    if (rented == nullptr) rented = &w;
    const std::string nif = xb::substr(w.texto, 61, 10);
    if (!xb::alltrim(nif).empty()) {
      p.landlord_nif = page1::padded_nif(nif, false);
      return;
    }
  }
  // Reached only when no rented dwelling carries a tax number. The 20 characters from position 23
  // of the first rented one then go to landlord_other.
  if (rented != nullptr) p.landlord_other = xb::substr(rented->texto, 23, 20);
}

// Copies every value the cells need into a Page1 first, so the constexpr tables read only this
// context and no cell moves a work area.
Page1 read_page1(Declaration& d) {
  Session& s = d.s;
  Page1 p;
  p.digit = d.declarant();
  p.couple = p.digit == '0' || p.digit == '1' || p.digit == '2';

  xb::WorkArea& fam = family_record(s);
  const bool have_family = !fam.eof();
  // With no current family record, every family field reads as empty text instead of failing.
  auto ftext = [&](std::string_view name) { return have_family ? fam.text(name) : std::string(); };
  p.REGIMMAT = ftext("REGIMMAT");
  p.F_CONYUCLA = ftext("CONYUCLA");
  p.F_CONYUPAIC = ftext("CONYUPAIC");
  p.F_CONYUCAM = ftext("CONYUCAM");
  p.CODIGVIA = ftext("CODIGVIA");
  p.NOMBRVIA = ftext("NOMBRVIA");
  p.NUMERVIA = ftext("NUMERVIA");
  p.ESCALVIA = ftext("ESCALVIA");
  p.PISOVIA = ftext("PISOVIA");
  p.PUERTVIA = ftext("PUERTVIA");
  p.TELEFONO = ftext("TELEFONO");
  p.CODIGPOS = ftext("CODIGPOS");
  p.MUNIC = ftext("MUNIC");
  p.PROVI = ftext("PROVI");
  p.REPRESDNI = ftext("REPRESDNI");
  p.REPRESNOM = ftext("REPRESNOM");

  // The declaration's record: the member's, or the family record (digit 0).
  xb::Decimal own_cuota;
  // When the family or the person is not found, the declaration fields stay empty and own_cuota
  // stays 0, so the amount written is 0 unless compensation adds the other spouse's result.
  if (have_family && find_person(s, p.digit - '0')) {
    xb::WorkArea& r = s.areas.current();
    p.DECLADNI = r.text("DECLADNI");
    p.holder = page1::split_name(r.text("DECLANOM"));
    p.DECLASEX = r.text("DECLASEX");
    p.DECLANAC = r.date("DECLANAC");
    p.DECLADIS = r.text("DECLADIS");
    p.DECLACAM = r.text("DECLACAM");
    p.DECLAPAIC = r.text("DECLAPAIC");
    p.CONYUCLA = r.text("CONYUCLA");
    p.CONYUDNI = r.text("CONYUDNI");
    p.spouse = page1::split_name(r.text("CONYUNOM"));
    p.CONYUSEX = r.text("CONYUSEX");
    p.CONYUNAC = r.date("CONYUNAC");
    p.CONYUDIS = r.text("CONYUDIS");
    p.CONYUCAM = r.text("CONYUCAM");
    p.CONYUPAIC = r.text("CONYUPAIC");
    p.FRACCIONAR = r.text("FRACCIONAR");
    own_cuota = r.number("CUOTA");
  }

  // The spouses compensate: the other spouse's result is netted in.
  p.compensates = (p.digit == '1' || p.digit == '2') && d.MSUSPENDE == "+";
  xb::Decimal other_cuota;
  if (p.compensates) {
    // Selects the family record again, because find_person left the member's record current, and
    // the other spouse is looked up from there: member 1 pairs with 2, and 2 with 1. If the spouse
    // is not found, other_cuota stays 0.
    family_record(s);
    if (find_named_person(s, p.digit == '1' ? 2 : 1)) other_cuota = s.areas.current().number("CUOTA");
  }
  p.amount = page1::declaration_amount(own_cuota, other_cuota, p.compensates);

  read_dwellings(d, p);
  p.account = finish::stored_account(s, s.MNUMERO, p.digit);
  p.today = s.MFECHA;
  p.file_name = s.MMEMREFER == "+" ? d.M_DISCO : std::string();
  // Leaves the family record current again after the member lookups and the loader.
  family_record(s);
  return p;
}

// ---- The record's tables ------------------------------------------------------------

using F = CellsOf<Page1>;

// The address in Spain.
constexpr std::array kDomestic{
    F::text(76, 5, [](Page1& p) { return p.CODIGVIA; }),
    F::literal(81, "00000"),
    F::text(86, 50, [](Page1& p) { return xb::substr(p.NOMBRVIA, 1, 29); }),
    F::text(136, 3, [](Page1& p) { return page1::house_number(p.NUMERVIA).kind; }),
    F::number(139, 5, [](Page1& p) { return page1::house_number(p.NUMERVIA).value; }),
    F::text(144, 3, [](Page1& p) { return page1::house_number(p.NUMERVIA).qualifier; }),
    F::blanks(147, 6),
    F::text(153, 3, [](Page1& p) { return p.ESCALVIA; }),
    F::text(156, 3, [](Page1& p) { return p.PISOVIA; }),
    F::text(159, 3, [](Page1& p) { return p.PUERTVIA; }),
    F::blanks(162, 70),
    F::number(232, 5, [](Page1& p) { return xb::val(p.CODIGPOS); }),
    F::literal(237, "00000"),
    F::text(242, 30, [](Page1& p) { return xb::left(p.MUNIC, 17); }),
    F::number(272, 2, [](Page1& p) { return xb::val(xb::left(p.CODIGPOS, 2)); }),
    F::text(274, 20, [](Page1& p) { return xb::left(p.PROVI, 13); }),
    F::number(294, 9, [](Page1& p) { return page1::telephones(p.TELEFONO).first; }),
    F::number(303, 9, [](Page1& p) { return page1::telephones(p.TELEFONO).second; }),
    F::zeros(312, 9),
    F::blanks(321, 337),
};
// A compile-time check that the cells cover bytes 76 to 657, the 582 bytes of the address block,
// so any change to a width must shift the cells after it.
static_assert(tiles(kDomestic, 76, 657));

// The address abroad.
constexpr std::array kForeign{
    F::blanks(76, 5),
    F::zeros(81, 5),
    F::blanks(86, 53),
    F::zeros(139, 5),
    F::blanks(144, 88),
    F::zeros(232, 10),
    F::blanks(242, 30),
    F::zeros(272, 2),
    F::blanks(274, 20),
    F::zeros(294, 27),
    F::text(321, 50,
            [](Page1& p) {
              return page1::foreign_address_line(
                  {p.CODIGVIA, p.NOMBRVIA, p.NUMERVIA, p.ESCALVIA, p.PISOVIA, p.PUERTVIA});
            }),
    F::blanks(371, 40),
    F::text(411, 30, [](Page1& p) { return xb::left(p.MUNIC, 17); }),
    F::blanks(441, 100),
    F::text(541, 10, [](Page1& p) { return p.CODIGPOS; }),
    F::text(551, 30, [](Page1& p) { return xb::left(p.PROVI, 13); }),
    F::blanks(581, 30),
    F::text(611, 2, [](Page1& p) { return p.DECLAPAIC; }),
    F::blanks(613, 45),
};
static_assert(tiles(kForeign, 76, 657));

void write_address(Page1& p, RecordOut& out) {
  if (p.foreign()) {
    write_cells(kForeign, p, out);
  } else {
    write_cells(kDomestic, p, out);
  }
}

// One slot of the habitual dwellings, counted from its first byte.
struct Slot {
  const Page1& p;
  int k;  // 1 to 8
  const Dwelling& w() const { return p.slots[static_cast<std::size_t>(k - 1)]; }
};
using S = CellsOf<Slot>;

// The 20 characters from position 3 of the item's text are written only for situation keys below
// 3; otherwise the cell is blank.
constexpr std::array kFilledSlot{
    S::number(0, 1, [](Slot& c) { return c.w().key; }),
    S::number(1, 5, [](Slot& c) { return c.w().first; }),
    S::number(6, 5, [](Slot& c) { return c.w().second; }),
    S::number(11, 1, [](Slot& c) { return c.w().situation; }),
    S::text(12, 20,
            [](Slot& c) { return c.w().situation < xb::Decimal(3) ? xb::substr(c.w().texto, 3, 20) : std::string(); }),
};
static_assert(tiles(kFilledSlot, 0, 31));

// An empty first slot writes key "4" and the other empty slots "0". The rest of the slot is zeros
// and blanks.
constexpr std::array kEmptySlot{
    S::text(0, 1, [](Slot& c) { return std::string(c.k == 1 ? "4" : "0"); }),
    S::zeros(1, 11),
    S::blanks(12, 20),
};
static_assert(tiles(kEmptySlot, 0, 31));

// The eight slots of 32 bytes each are written in order, filling the 256-byte block at 658.
void write_dwellings(Page1& p, RecordOut& out) {
  for (int k = 1; k <= kSlots; ++k) {
    Slot slot{p, k};
    if (slot.w().filled) {
      write_cells(kFilledSlot, slot, out);
    } else {
      write_cells(kEmptySlot, slot, out);
    }
  }
}

// Takes n modulo 100 with two digits, so day 5 gives "05".
std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

// The field part of T10001.
constexpr std::array kT10001{
    F::text(10, 9, [](Page1& p) { return page1::padded_nif(p.DECLADNI, true); }),
    F::letters(19, 15, [](Page1& p) { return p.holder.first_surname; }),
    F::letters(34, 15, [](Page1& p) { return p.holder.second_surname; }),
    F::letters(49, 15, [](Page1& p) { return p.holder.given_name; }),
    F::text(64, 1, [](Page1& p) { return std::string(is(p.DECLASEX, "1") ? "H" : "M"); }),
    F::text(65, 1,
            [](Page1& p) {
              // Member returns always write 1. A couple return writes 2 when the family's CONYUCLA
              // is not blank, otherwise 3 or 4 from REGIMMAT, and 1 for anything else.
              if (!p.couple) return std::string("1");
              if (!xb::alltrim(p.F_CONYUCLA).empty()) return std::string("2");
              if (is(p.REGIMMAT, "3")) return std::string("3");
              if (is(p.REGIMMAT, "4")) return std::string("4");
              return std::string("1");
            }),
    F::date0(66, [](Page1& p) { return p.DECLANAC; }),
    F::text(74, 1, [](Page1& p) { return one_of_123(p.DECLADIS); }),
    F::text(75, 1, [](Page1& p) { return flag(is(p.DECLACAM, "+")); }),
    F::block(76, 582, write_address),
    F::block(658, 256, write_dwellings),
    F::text(914, 9, [](Page1& p) { return p.landlord_nif; }),
    F::text(923, 20, [](Page1& p) { return p.landlord_other; }),
    F::text(943, 9, [](Page1& p) { return page1::padded_nif(p.CONYUDNI, false); }),
    F::letters(952, 15, [](Page1& p) { return p.spouse.first_surname; }),
    F::letters(967, 15, [](Page1& p) { return p.spouse.second_surname; }),
    F::letters(982, 15, [](Page1& p) { return p.spouse.given_name; }),
    F::text(997, 1,
            [](Page1& p) {
              // The spouse's sex and birth date are left blank or zero when no spouse class is
              // stored, even if CONYUSEX or CONYUNAC hold values.
              if (xb::alltrim(p.CONYUCLA).empty()) return std::string();
              return std::string(is(p.CONYUSEX, "1") ? "H" : "M");
            }),
    F::date0(998, [](Page1& p) { return xb::alltrim(p.CONYUCLA).empty() ? xb::Date() : p.CONYUNAC; }),
    F::text(1006, 1, [](Page1& p) { return one_of_123(p.CONYUDIS); }),
    F::text(1007, 1,
            [](Page1& p) {
              return flag(p.couple && is(p.F_CONYUCLA, "-") && !xb::alltrim(p.F_CONYUPAIC).empty());
            }),
    F::text(1008, 1, [](Page1& p) { return flag(is(p.couple ? p.F_CONYUCAM : p.CONYUCAM, "+")); }),
    F::blanks(1009, 5),
    F::zeros(1014, 5),
    F::blanks(1019, 53),
    F::zeros(1072, 5),
    F::blanks(1077, 88),
    F::zeros(1165, 10),
    F::blanks(1175, 30),
    F::zeros(1205, 2),
    F::blanks(1207, 20),
    F::zeros(1227, 27),
    F::blanks(1254, 290),
    F::text(1544, 2, [](Page1& p) { return p.CONYUPAIC; }),
    F::blanks(1546, 45),
    F::blanks(1591, 12),
    F::text(1603, 9, [](Page1& p) { return page1::padded_nif(p.REPRESDNI, false); }),
    F::text(1612, 32, [](Page1& p) { return p.REPRESNOM; }),
    F::text(1644, 20, [](Page1& p) { return xb::left(p.MUNIC, 18); }),
    F::text(1664, 2, [](Page1& p) { return two_digits(p.today.day()); }),
    F::text(1666, 10, [](Page1& p) { return std::string(page1::month_name(p.today.month())); }),
    F::text(1676, 4, [](Page1& p) { return xb::strzero(xb::Decimal(p.today.year()), 4); }),
    F::text(1680, 34,
            [](Page1& p) {
              // A zero amount leaves the 34-byte payment field blank, whatever account is stored.
              if (p.amount.is_zero()) return std::string();
              return finish::payment_field(p.account);
            }),
    F::zeros(1714, 13),
    F::blanks(1727, 21),
    F::amount(1748, [](Page1& p) { return p.amount; }),
    F::text(1761, 2,
            [](Page1& p) {
              // A positive amount with FRACCIONAR "+" writes "1" followed by whether an account is
              // stored, giving "11" or "10". Every other case writes "00".
              if (p.amount > xb::Decimal(0) && is(p.FRACCIONAR, "+")) return "1" + flag(p.has_account());
              return std::string("00");
            }),
    F::text(1763, 1, [](Page1& p) { return flag(p.amount < xb::Decimal(0) && is(p.FRACCIONAR, "-")); }),
    F::text(1764, 1, [](Page1& p) { return flag(p.compensates); }),
    F::text(1765, 20, [](Page1& p) { return p.file_name; }),
    F::blanks(1785, 13),
};
// The field part runs from byte 10 to 1797, after "<T10001>" and the sheet indicator. A cell
// change that breaks the 1788 bytes fails to compile.
static_assert(tiles(kT10001, 10, 1797));

}  // namespace

// The envelope opens record 01 and closes with record 02's tag. This writer therefore closes 01
// itself right after its field part and leaves IMPR1B to go on with record 02.
void IMPR1(Declaration& d, RecordOut& out) {
  Page1 p = read_page1(d);
  write_cells(kT10001, p, out);
  out.bytes.append("</T10001>\r\n");
  IMPR1B(d, out);
}

}  // namespace app::efile
