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

}  // namespace app
