#include "app/shell/family_records.hpp"

#include <cstdint>

#include "app/shell/tables.hpp"

namespace app {

xb::WorkArea& family_record(Session& s) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  a.go_to(static_cast<std::uint32_t>(s.MREGISLIS));
  return a;
}

bool find_person(Session& s, long declanum) {
  xb::WorkArea& a = family_record(s);
  if (declanum == 0) return !a.eof();
  const xb::Decimal family = a.number("RENTANUM");
  for (a.skip(1); !a.eof() && a.number("RENTANUM") == family; a.skip(1)) {
    if (a.number("DECLANUM") == declanum) return true;
  }
  return false;
}

std::string family_name(Session& s, const xb::Decimal& number) {
  s.areas.select(kAreaLista);
  xb::WorkArea& a = s.areas.current();
  if (!a.seek(number) || !a.number("DECLANUM").is_zero()) return {};
  return a.text("DECLANOM");
}

void show_limit_note(Session& s, int row, int col, const xb::Decimal& number, long all, std::string_view all_text,
                     std::string_view none_text) {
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

}  // namespace app
