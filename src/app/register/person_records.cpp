// The person records of the cover saves: the states reopened first, the new
// records appended whole, a record recalled or taken for its data.
#include "app/register/person_records.hpp"

#include <string>

#include "app/register/cover_bindings.hpp"
#include "app/shell/family_records.hpp"
#include "app/shell/locks.hpp"
#include "app/shell/tables.hpp"

namespace app {

namespace {

// Whether the one-character state `state` is one of `states`.
bool one_of(const std::string& state, std::string_view states) {
  return state.size() == 1 && states.find(state.front()) != std::string_view::npos;
}

// The income-return states that a not yet prepared return of person `digit`
// reopens: the declarant's individual or separate return, the others' separate one.
std::string_view reopened_by(char digit) { return digit == '1' ? "IS" : "S"; }

// The family record takes the states of `c` when they differ from its own:
// ELEDECLAR always, PATIMPRES while its own starts with "-".
void write_states(Session& s, const CoverData& c) {
  xb::WorkArea& f = family_record(s);
  const bool income = f.text("ELEDECLAR") != c.MELEDECLAR;
  const std::string wealth = c.MPATIMPRES + " ";
  const bool patrimony = f.text("PATIMPRES").starts_with('-') && f.text("PATIMPRES") != wealth;
  if (!income && !patrimony) return;
  RECLOCK(s, 0);
  if (income) f.set_text("ELEDECLAR", c.MELEDECLAR);
  if (patrimony) f.set_text("PATIMPRES", wealth);
  f.flush();
}

// A new family's states: income and wealth data not activated, the return
// not printed.
bool new_family_states(const xb::WorkArea& f) {
  return f.text("ELEDECLAR") == "0" && f.text("RENIMPRES") == "- " && f.text("PATIMPRES") == "0 ";
}

// Whether the records a save adds complete a new family, whose returns stay
// not activated: the family being created, or one whose creation a station
// switched off cut short (its record, appended whole by the numbering, still
// holds a new family's states and names a member that has no record).
bool completes_new_family(Session& s, const CoverData& c) {
  if (c.new_family) return true;
  const xb::WorkArea& f = family_record(s);
  if (!new_family_states(f)) return false;
  return !missing_members(s, named_members(f)).empty();
}

}  // namespace

const RecordBinding<CoverData>& person_record(long declanum) {
  if (declanum == 1) return declarant_record();
  if (declanum == 2) return spouse_record();
  return child_record(static_cast<int>(declanum - 2));
}

std::string_view couple_persons(const CoverData& c) { return c.MCONYUCLA == "+" ? "12" : "1"; }

bool persons_refused(Session& s, std::string_view missing) {
  return !missing.empty() && appends_refused(s, kAreaLista);
}

void reopen_returns(Session& s, CoverData& c, std::string_view persons, std::string_view family_states) {
  if (one_of(c.MELEDECLAR, family_states) && family_record(s).text("RENIMPRES").starts_with('-')) c.MELEDECLAR = " ";
  for (const char digit : persons) {
    if (!find_person(s, digit - '0')) continue;  // added next (add_persons), which opens both returns
    const xb::WorkArea& p = s.areas.current();
    if (one_of(c.MELEDECLAR, reopened_by(digit)) && p.text("RENIMPRES").starts_with('-')) c.MELEDECLAR = " ";
    if (p.text("PATIMPRES").starts_with('-')) c.MPATIMPRES = " ";
  }
  write_states(s, c);
}

void add_persons(Session& s, CoverData& c, std::string_view missing) {
  if (missing.empty()) return;
  if (!completes_new_family(s, c)) {
    c.MELEDECLAR = " ";
    c.MPATIMPRES = " ";
    write_states(s, c);
  }
  for (const char digit : missing) {
    s.areas.select(kAreaLista);
    ADDREC(s, 0);
    xb::WorkArea& a = s.areas.current();
    a.set_number("RENTANUM", s.MNUMERO);
    a.set_number("DECLANUM", digit - '0');
    person_record(digit - '0').save(c, a);
    a.flush();
  }
  family_record(s);
}

xb::WorkArea& take_person(Session& s, CoverData& c, long declanum) {
  if (!find_person(s, declanum)) {
    add_persons(s, c, std::string(1, static_cast<char>('0' + declanum)));
    find_person(s, declanum);
  }
  RECLOCK(s, 0);
  xb::WorkArea& a = s.areas.current();
  if (a.deleted()) a.recall();
  return a;
}

}  // namespace app
