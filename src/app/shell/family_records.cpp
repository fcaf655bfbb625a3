// The current family's records in the family table: the family record by its
// record number, a person found by stepping through the family's records after
// it (and the members who have none), the members the family record names
// (and a person found only while it names it), a family's name by its number, and
// the prompt of a range of families.
#include "app/shell/family_records.hpp"

#include <cstdint>

#include "app/shell/tables.hpp"
#include "app/shell/toolkit.hpp"
#include "console/field_editor.hpp"
#include "xbase/cp850/cp850.hpp"

namespace app {

using namespace xb::cp850::literals;

// Selects area 5 and moves to record MREGISLIS. Every lookup below starts from here, so none
// depends on where the area was left.
xb::WorkArea& family_record(Session& s) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  a.go_to(static_cast<std::uint32_t>(s.MREGISLIS));
  return a;
}

// Number 0 asks for the family record itself, found unless the move ran past the end. Otherwise it
// walks forward while RENTANUM equals the family record's and stops at the first DECLANUM match.
// Reaching another family's record or the end means none. Example: with records 1 and 3 after
// family 12, asking for 3 skips 1 and stops on 3.
bool find_person(Session& s, long declanum) {
  xb::WorkArea& a = family_record(s);
  if (declanum == 0) return !a.eof();
  const xb::Decimal family = a.number("RENTANUM");
  for (a.skip(1); !a.eof() && a.number("RENTANUM") == family; a.skip(1)) {
    if (a.number("DECLANUM") == declanum) return true;
  }
  return false;
}

// Each digit becomes its number (digit minus '0') and is searched from the family record. Example:
// members "128" in a family with no spouse record give "2".
std::string missing_members(Session& s, std::string_view members) {
  std::string missing;
  for (const char digit : members) {
    family_record(s);
    if (!find_person(s, digit - '0')) missing += digit;
  }
  // find_person leaves the area on a person or past the family, so the family record is taken
  // again before returning.
  family_record(s);
  return missing;
}

// Starts at "1" because the declarant is always named. CONYUCLA "+" adds '2', and HIJOnCLA "+"
// adds digit n + 2. Example: spouse and HIJO2CLA marked give "124".
std::string named_members(const std::function<std::string(std::string_view field)>& text) {
  std::string named = "1";
  if (text("CONYUCLA") == "+") named += '2';
  for (int n = 1; n <= 6; ++n)
    if (text("HIJO" + std::to_string(n) + "CLA") == "+") named += static_cast<char>('0' + n + 2);
  return named;
}

std::string named_members(const xb::WorkArea& family) {
  return named_members([&family](std::string_view field) { return family.text(field); });
}

// The range is checked first, so 0 and 9 are never members. Example: named "124" holds 4 but not
// 3.
bool names_member(std::string_view named, long declanum) {
  return declanum >= 1 && declanum <= 8 && named.find(static_cast<char>('0' + declanum)) != std::string_view::npos;
}

// The family record itself (0) needs no naming. An unnamed person returns false with the area
// still on the family record, where family_record left it.
bool find_named_person(Session& s, long declanum) {
  if (declanum != 0 && !names_member(named_members(family_record(s)), declanum)) return false;
  return find_person(s, declanum);
}

std::string family_name(Session& s, const xb::Decimal& number) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  // A seek that lands on a person record (DECLANUM not zero) counts as no family, the same as a
  // failed seek.
  if (!a.seek(number) || !a.number("DECLANUM").is_zero()) return {};
  return a.text("DECLANOM");
}

void show_limit_note(Session& s, int row, int col, const xb::Decimal& number, long all, std::string_view all_text,
                     std::string_view none_text) {
  // The rest of the row up to column 78 is cleared first, so a shorter note leaves nothing of the
  // previous one.
  s.console.screen().clear_area(row, col, row, 78);
  std::string note;
  if (number == all) {
    note = all_text;
  } else {
    note = family_name(s, number);
    if (note.empty()) note = none_text;
  }
  s.console.screen().say(row, col, note);
}

void read_family_range(Session& s, xb::Decimal& first, xb::Decimal& last, const FamilyRangeLayout& at) {
  static constexpr std::string_view kFromAll = "DESDE EL CLIENTE INICIAL";
  static constexpr std::string_view kFromNone = "LIMITE INFERIOR";
  static constexpr std::string_view kToAll = "HASTA EL CLIENTE FINAL";
  static constexpr std::string_view kToNone = "LIMITE SUPERIOR";
  static constexpr std::string_view kBadLimits = "¡ LIMITES NO VALIDOS !"_cp850;
  con::Screen& screen = s.console.screen();
  const int to_row = at.first_row + 1;
  for (;;) {
    if (!at.from_caption.empty()) screen.say(at.first_row, at.caption_col, at.from_caption);
    s.editor.get(at.first_row, at.field_col, con::var("MCLIENINI", first), "999");
    s.editor.read();
    show_limit_note(s, at.first_row, at.note_col, first, 0, kFromAll, kFromNone);
    // A first of 0 is never looked up. With ring the bell sounds and the prompt goes on. With
    // refuse the first family is asked again.
    if (at.missing_first != MissingFirst::accept && !first.is_zero() && family_name(s, first).empty()) {
      ring_bell(s);
      if (at.missing_first == MissingFirst::refuse) continue;
    }
    if (!at.to_caption.empty()) screen.say(to_row, at.caption_col, at.to_caption);
    s.editor.get(to_row, at.field_col, con::var("MCLIENFIN", last), "999");
    s.editor.read();
    screen.clear_area(to_row, at.note_col, to_row, 78);
    // A reversed range restarts from the first family. Example: first 50 and last 20 ring the bell
    // and ask for the first again.
    if (first > last) {
      ring_bell(s);
      screen.say(at.bad_row, at.caption_col, kBadLimits);
      continue;
    }
    screen.clear_area(at.bad_row, 1, at.bad_row, 78);
    show_limit_note(s, to_row, at.note_col, last, 999, kToAll, kToNone);
    return;
  }
}

}  // namespace app
