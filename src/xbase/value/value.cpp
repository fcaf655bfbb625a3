// Values of varying type: VALTYPE, EMPTY and typed access.
#include "xbase/value/value.hpp"

namespace xb {

namespace {

// Gives the message word for a VALTYPE letter; 'U', and any letter not listed, reads "NIL".
const char* type_name(char valtype) {
  switch (valtype) {
    case 'C': return "text";
    case 'N': return "number";
    case 'D': return "date";
    case 'L': return "logical";
    default: return "NIL";
  }
}

// For example, a number read as text throws "a number value used as a text".
[[noreturn]] void wrong_type(char held, char wanted) {
  throw ValueError(std::string("a ") + type_name(held) + " value used as a " + type_name(wanted));
}

}  // namespace

char Value::valtype() const {
  // Indexed by the variant's alternative index, so this order must match the declaration of v_:
  // monostate, string, Decimal, Date, bool.
  static constexpr char kTypes[] = {'U', 'C', 'N', 'D', 'L'};
  return kTypes[v_.index()];
}

const std::string& Value::text() const {
  if (!is_text()) wrong_type(valtype(), 'C');
  return std::get<std::string>(v_);
}

const Decimal& Value::number() const {
  if (!is_number()) wrong_type(valtype(), 'N');
  return std::get<Decimal>(v_);
}

Date Value::date() const {
  if (!is_date()) wrong_type(valtype(), 'D');
  return std::get<Date>(v_);
}

bool Value::logical() const {
  if (!is_logical()) wrong_type(valtype(), 'L');
  return std::get<bool>(v_);
}

bool Value::empty() const {
  // The cases rely on the same alternative order as valtype(); index 0 (NIL) falls to default.
  switch (v_.index()) {
    case 1:
      // find_first_not_of on "" returns npos, so the empty text counts as empty.
      return std::get<std::string>(v_).find_first_not_of(" \t\r\n") == std::string::npos;
    case 2: return std::get<Decimal>(v_).is_zero();
    case 3: return std::get<Date>(v_).empty();
    case 4: return !std::get<bool>(v_);
    default: return true;
  }
}

}  // namespace xb
