// The current family's records in the family table LISTA15 (work area 5): its
// family record (record MREGISLIS) and, after it in index order, the person
// records of the family (DECLANUM 1 declarant, 2 spouse, 3 to 8 children).
//
// Both lookups select area 5 and leave it positioned on what they found. They
// see deleted records while deleted records are visible (inside the cover
// screens), so that a person removed earlier is found and recalled.
//
// Errors: table errors pass through.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/shell/session.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// Area 5 selected and on the current family's record.
xb::WorkArea& family_record(Session& s);

// From the current family's record, the record of person `declanum` of the same
// family (0: the family record itself); the area is left on it. False when the
// family has none (the area is then past the family's records).
bool find_person(Session& s, long declanum);

// The member digits of `members` ("1" to "8") that have no person record in the
// current family, in their order; empty when every one has. Deleted records
// count while deleted records are visible. Area 5 is left on the family record.
std::string missing_members(Session& s, std::string_view members);

// The members a family record names as filing: "1", then "2" when CONYUCLA is
// "+", then n + 2 for each HIJOnCLA "+" (MMENUDECLA without its "0"). A person
// record is a member of its family only while its family record names it: a
// record appended by a save that ended before the family record named the
// person is no member (every reader of the family's persons asks this).
std::string named_members(const xb::WorkArea& family);
// The same from a family record read by other means: `text` gives the text of
// the record's field of that name.
std::string named_members(const std::function<std::string(std::string_view field)>& text);

// Whether person `declanum` (1 to 8) is among the members `named` (named_members).
bool names_member(std::string_view named, long declanum);

// find_person for a member the current family's record names (0: the family
// record itself); false, as when the record is missing, for a person it does
// not name (the area is then left on the family record).
bool find_named_person(Session& s, long declanum);

// The name of family `number` (its family record's DECLANOM); empty when the
// family table has no such family. Area 5 is left where the seek ends.
std::string family_name(Session& s, const xb::Decimal& number);

// The note beside a limit of a range of family numbers, at (row, col), the rest
// of the row cleared: `all_text` for the number `all` (0 or 999), else the
// family's name, or `none_text` when there is no such family.
void show_limit_note(Session& s, int row, int col, const xb::Decimal& number, long all, std::string_view all_text,
                     std::string_view none_text);

// What the range prompt does with a first family that does not exist (other
// than 0, "from the first family").
enum class MissingFirst {
  accept,  // the note "LIMITE INFERIOR", and on
  ring,    // the same with the bell
  refuse,  // the bell and the note, and the first family is asked again
};

// Where the family-range prompt of a selection screen stands.
struct FamilyRangeLayout {
  int first_row;     // the first family; the last one on the next row
  int caption_col;   // the captions and the reversed-range message
  int field_col;     // the two numbers ("999")
  int note_col;      // the notes beside them
  int bad_row;       // the row of "¡ LIMITES NO VALIDOS !"
  std::string_view from_caption = "Desde el Cliente : ";
  std::string_view to_caption = "Hasta \"     \"    : ";
  MissingFirst missing_first = MissingFirst::accept;
};

// The range of family numbers of a selection screen, `first` and `last` (0 and
// 999 meaning from the first and to the last family): each read with its note
// beside it ("DESDE EL CLIENTE INICIAL" / "HASTA EL CLIENTE FINAL", the family's
// name, or "LIMITE INFERIOR" / "LIMITE SUPERIOR" when there is no such family);
// a reversed range rings, shows "¡ LIMITES NO VALIDOS !" and starts again from
// the first family. Area 5 is left where the last lookup ended.
void read_family_range(Session& s, xb::Decimal& first, xb::Decimal& last, const FamilyRangeLayout& at);

}  // namespace app
