// A value whose type varies: NIL, text, number, date or logical.
//
// Used where the program stores values of more than one type in one place: a
// variable a hot key fills with text whatever its field's type, an array whose
// elements may still be NIL, a field writer taking a number, a text or a date.
// Texts are code page 850 bytes; numbers are exact Decimals.
//
// Error style: reading a value as a type it does not hold throws ValueError (a
// std::runtime_error) naming both types; nothing else fails.
#pragma once

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace xb {

class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value {
 public:
  Value() = default;  // NIL
  Value(std::string text) : v_(std::move(text)) {}       // NOLINT: implicit on purpose
  Value(std::string_view text) : v_(std::string(text)) {}  // NOLINT
  Value(const char* text) : v_(std::string(text ? text : "")) {}  // NOLINT
  Value(Decimal number) : v_(number) {}                    // NOLINT
  Value(int number) : v_(Decimal(number)) {}               // NOLINT
  Value(long number) : v_(Decimal(number)) {}              // NOLINT
  Value(long long number) : v_(Decimal(number)) {}         // NOLINT
  Value(Date date) : v_(date) {}                           // NOLINT
  // Only a real bool is a logical (a pointer or a number never turns into one).
  template <std::same_as<bool> B>
  Value(B logical) : v_(static_cast<bool>(logical)) {}  // NOLINT

  // VALTYPE: 'U' NIL, 'C' text, 'N' number, 'D' date, 'L' logical.
  char valtype() const;

  bool is_nil() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_number() const { return std::holds_alternative<Decimal>(v_); }
  bool is_date() const { return std::holds_alternative<Date>(v_); }
  bool is_logical() const { return std::holds_alternative<bool>(v_); }

  // The value as its type; ValueError when it holds another type.
  const std::string& text() const;
  const Decimal& number() const;
  Date date() const;
  bool logical() const;

  // EMPTY: NIL, a text of blanks only (space, tab, CR, LF; also ""), the number 0,
  // the empty date and false. The text "0" is not empty.
  bool empty() const;

  // Same type and same value. Texts compare byte for byte (not the xBase "="
  // prefix rule); numbers by value (1.0 equals 1.00).
  friend bool operator==(const Value& a, const Value& b) = default;

 private:
  std::variant<std::monostate, std::string, Decimal, Date, bool> v_;
};

}  // namespace xb
