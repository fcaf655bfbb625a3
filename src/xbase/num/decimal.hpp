// Exact decimal numbers for amounts, rates and coefficients.
//
// A Decimal is an integer mantissa and a decimal scale (value = mantissa / 10^scale).
// Addition, subtraction and multiplication are exact; division carries kMaxScale
// fractional digits (truncated), which is exact whenever the quotient has at most
// that many decimals. No binary floating point takes part in any amount; doubles
// appear only in from_double/to_double for the settings file.
//
// Range: the mantissa holds 127 bits (about 38 digits). A result that needs more
// gives up decimals (rounded halves away from zero) as far as needed; one whose
// integer part alone exceeds the mantissa saturates at the largest mantissa with
// its sign. No operation fails or has undefined behaviour; amounts of this system
// stay far inside the range.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xb {

__extension__ typedef __int128 Int128;

class Decimal;
namespace literals {
consteval Decimal operator""_dec(const char* text, std::size_t size);
}  // namespace literals

class Decimal {
 public:
  static constexpr int kMaxScale = 18;

  constexpr Decimal() = default;
  constexpr Decimal(long long whole) : mant_(whole), scale_(0) {}  // NOLINT: implicit on purpose
  constexpr Decimal(int whole) : mant_(whole), scale_(0) {}        // NOLINT: implicit on purpose
  constexpr Decimal(long whole) : mant_(whole), scale_(0) {}       // NOLINT: implicit on purpose

  // mantissa / 10^scale; scale 0..kMaxScale.
  static Decimal from_parts(Int128 mantissa, int scale);

  // Strict parse of a plain decimal text: optional blanks, optional "-" or "+",
  // digits with at most one ".", optional trailing blanks. An all-blank text is 0.
  // Anything else (letters, asterisks, two points, more than 30 digits) is nullopt.
  static std::optional<Decimal> parse(std::string_view text);

  // Nearest decimal of a double with at most `decimals` decimals (settings file only).
  static Decimal from_double(double value, int decimals = 8);
  double to_double() const;

  Int128 mantissa() const { return mant_; }
  int scale() const { return scale_; }

  // Rounded to `decimals` decimals, halves away from zero (ROUND).
  Decimal round(int decimals) const;
  // Cut to `decimals` decimals toward zero (INT when decimals is 0).
  Decimal trunc(int decimals = 0) const;
  // The integer part, toward zero, as an integer (saturating at the int64 range).
  long long to_int() const;

  int sign() const { return mant_ > 0 ? 1 : (mant_ < 0 ? -1 : 0); }
  bool is_zero() const { return mant_ == 0; }
  Decimal abs() const { return mant_ < 0 ? -*this : *this; }

  // Plain text without exponent and without trailing fractional zeros ("-12.5", "0").
  std::string to_string() const;

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Division by zero gives 0 (callers that must refuse it test the divisor first).
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
  Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

  // MOD: a - b * floor(a / b), exact; the result takes the sign of b (MOD(-1, 3) is 2).
  // A zero divisor gives 0.
  friend Decimal mod(const Decimal& a, const Decimal& b);

  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

 private:
  friend struct DecimalAccess;  // the arithmetic kernel in decimal.cpp
  friend consteval Decimal literals::operator""_dec(const char* text, std::size_t size);
  constexpr Decimal(Int128 mantissa, int scale, int /*exact*/) : mant_(mantissa), scale_(scale) {}
  Int128 mant_ = 0;
  int scale_ = 0;
};

namespace detail {
inline void decimal_literal_malformed() {}  // not constexpr: calling it makes the literal ill-formed
}  // namespace detail

// Exact decimal literals, so that tables of rates, limits and scale brackets read
// like the published ones:
//   using namespace xb::literals;
//   constexpr Decimal kLimite = "12450.00"_dec;   // -> mantissa 1245000, scale 2
// A sign, digits and at most one point; at most 30 digits and kMaxScale decimals.
// Anything else stops the compilation. The value is the one parse() gives.
namespace literals {
consteval Decimal operator""_dec(const char* text, std::size_t size) {
  Int128 mantissa = 0;
  int scale = 0;
  int digits = 0;
  bool point = false;
  bool negative = false;
  std::size_t i = 0;
  if (size > 0 && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  for (; i < size; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 30) detail::decimal_literal_malformed();
      mantissa = mantissa * 10 + (c - '0');
      if (point) ++scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      detail::decimal_literal_malformed();
    }
  }
  if (digits == 0 || scale > Decimal::kMaxScale) detail::decimal_literal_malformed();
  return Decimal(negative ? -mantissa : mantissa, scale, 0);
}
}  // namespace literals

}  // namespace xb
