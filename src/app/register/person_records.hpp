// The person records that a save of either cover page writes in the family
// table LISTA15 (work area 5), and the family's return states the save leaves.
//
// The order of a cover save, so that a station switched off at any write
// leaves the tables saying what is so:
//   1. the family record's states first: a finished return whose data the save
//      changes, and which is not yet prepared, is reopened (reopen_returns);
//      then, when the save adds a person, both returns are opened (add_persons
//      writes that to the family record before its first append);
//   2. the person records the save adds, each appended whole (add_persons): its
//      first write holds every field the save gives it, so that a record left
//      by a kill is either blank (taken back at the next open) or complete, and
//      no member until the family record names it (named_members);
//   3. the family record's data and the person records' data.
// Both pages reopen alike: the joint return through the family record, the
// declarant's and the filing spouse's returns through their records, and
// page 2 the filing children's too.
//
// A new family is the exception to step 1. Its numbering appends its record
// whole, with page 1's data and a new family's states (ELEDECLAR "0",
// RENIMPRES "- ", PATIMPRES "0 "), before its persons' records: the persons
// the creation adds on either page leave those states as they are, so that a
// station switched off at any write leaves them as a whole creation does. A
// family whose creation was cut short (its record names a member that has no
// record) is completed by saving its page 1 again, which adds the missing
// records and keeps the states too.
//
// Persons are digits: "1" declarant, "2" spouse, "3" to "8" children 1 to 6.
// Deleted records count while they are visible (inside the cover pages): they
// are recalled, not added. Records are written under RECLOCK(0) and appended
// with ADDREC(0). Table errors pass through; nothing else fails.
#pragma once

#include <string_view>

#include "app/register/cover_data.hpp"
#include "app/shell/record_binding.hpp"
#include "app/shell/session.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

// What a cover save writes into the record of person `declanum` (1 to 8).
const RecordBinding<CoverData>& person_record(long declanum);

// The persons of page 1 whose returns a cover save reopens: the declarant, and
// the spouse who files ("1" or "12").
std::string_view couple_persons(const CoverData& c);

// Before a save that adds the records of `missing` (missing_members,
// shell/family_records.hpp): true when the family table takes no record now;
// the message naming the file has then been shown and nothing is written.
bool persons_refused(Session& s, std::string_view missing);

// The first write of a save that writes the records of `persons`: the states
// the save ends with, worked out from the records as they are and written to
// the family record when they differ from it. A return finished and not yet
// prepared (RENIMPRES "-") is reopened (MELEDECLAR " "): the joint one when
// the family record's state is one of `family_states`, the declarant's
// individual or separate return, a spouse's or child's separate one. A person
// whose wealth return is not yet prepared (PATIMPRES "-") makes MPATIMPRES
// blank; the family record takes it while its own starts with "-". A person of
// `persons` without a record is passed over: adding it (add_persons, next)
// opens both returns (a new family's stay not activated).
void reopen_returns(Session& s, CoverData& c, std::string_view persons, std::string_view family_states);

// Adds a record for each person of `missing`, in its order: the family's
// returns are reopened first (MELEDECLAR and MPATIMPRES blank, written to the
// family record), then each record is appended holding the family and person
// numbers and everything the save writes into it (person_record), in one
// write. The family record stays as it was otherwise. For a new family (one
// being created, `c.new_family`, or one whose record still holds a new
// family's states and names a member without a record) the returns are left
// not activated: MELEDECLAR, MPATIMPRES and the family record's states as
// they are.
void add_persons(Session& s, CoverData& c, std::string_view missing);

// The record of person `declanum` of the open family, recalled when deleted,
// left current and locked; added (add_persons) when still missing.
xb::WorkArea& take_person(Session& s, CoverData& c, long declanum);

}  // namespace app
