// The pure pieces of record T10001 (page 1 of the form-100 import file): how a
// stored name, identification number, house number, telephone, address and
// result become the record's field values. IMPR1 (page1.hpp) reads the records
// and writes the fields; these functions only compute.
//
//   split_name("GARCIA PEREZ JUAN")      -> {"GARCIA", "PEREZ", "JUAN"}
//   split_name("GARCIA JUAN")            -> {"GARCIA", "", "JUAN"}
//   padded_nif(" 1234567Z", true)        -> "01234567Z"   (blanks dropped, zeros left)
//   house_number("KM12")                 -> {"KM ", 12, "   "}
//   house_number("12 BIS")               -> {"NUM", 12, "BIS"}
//   foreign_address_line({"AV", "MAYOR", "12", "", "3", "B"}) -> "AV MAYOR 12 3 B"
//   month_name(9)                        -> "SEPTIEMBRE"
//   declaration_amount(-500, 800, true)  -> 0   (netted, never past zero)
//
// Errors: none; every function accepts any text and gives a usable value.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "xbase/num/decimal.hpp"

namespace app::efile::page1 {

// A name stored surname first, in the three parts the record writes.
struct NameParts {
  std::string first_surname;
  std::string second_surname;
  std::string given_name;
  friend bool operator==(const NameParts&, const NameParts&) = default;
};

// The first word is the first surname, the second word the second surname and
// the rest (its inner blanks kept, single) the given name; when nothing follows
// the second word, that word is the given name and the second surname is blank.
// Runs of blanks count as one separator.
NameParts split_name(std::string_view name);

// An identification number without any blank, zeros on the left to 9
// characters. An empty one gives 9 zeros with `zeros_when_empty`, else "".
std::string padded_nif(std::string_view nif, bool zeros_when_empty);

// The house number's kind ("NUM", "KM ", "S N", "OTR"), value and qualifier.
struct HouseNumber {
  std::string kind;
  xb::Decimal value;
  std::string qualifier;  // "BIS", "DUP", "MOD", "ANT" or three blanks
  friend bool operator==(const HouseNumber&, const HouseNumber&) = default;
};

// From the stored house number: "NUM" with its value when the number's value
// is above 0; "KM " with the value read from its second character (or its
// third) when it begins with "K"; "S N" (the slash is not a character the file
// admits) when it begins with "S"; "OTR" otherwise; the value 0 but for "NUM"
// and "KM ". The qualifier comes from the first letter after the first run of
// digits: B BIS, D DUP, M MOD, A ANT; anything else (or no digits) blanks.
HouseNumber house_number(std::string_view numervia);

// The pieces of an address abroad (street type, street name, number, staircase,
// floor, door) joined into one line: each without its leading and trailing
// blanks, empty pieces left out, single blanks between them. The street name's
// 30th character (the change-of-address flag) is never part of the name.
std::string foreign_address_line(const std::array<std::string_view, 6>& pieces);

// The month's upper-case Spanish name ("ENERO" .. "DICIEMBRE"); "" outside 1-12.
std::string_view month_name(int month);

// The landline and the mobile numbers of a stored telephone: its digits (any
// other character dropped) as a number; a number beginning with 9 is the
// landline, any other non-empty one the mobile; 0 for the field it is not.
std::pair<xb::Decimal, xb::Decimal> telephones(std::string_view telefono);

// The result the declaration writes: `own`, or with `compensate` own + other
// held on the side of zero where `own` lies (a positive own result never
// becomes negative; a zero or negative one never becomes positive).
xb::Decimal declaration_amount(const xb::Decimal& own, const xb::Decimal& other, bool compensate);

// The two share fields of a habitual dwelling, in hundredths of a percent:
// `share` is the item's percentage; `owner` the file-mode person code of its
// column ("1" held in common, "2" declarant or the only person asked, "3"
// spouse, "4" and above the children); `mdeclar` the declaration's digit. A
// common item gives half of the share (to 2 decimals) in both fields; an item
// of the declaration's holder (in a child's return, every item) the share in
// the first field and 0 in the second; any other item 0 and the share.
std::pair<xb::Decimal, xb::Decimal> dwelling_shares(std::string_view owner, char mdeclar, const xb::Decimal& share);

}  // namespace app::efile::page1
