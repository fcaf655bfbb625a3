// Exact decimal arithmetic on a 128-bit mantissa.
//
// Every operation computes its exact result in a 256-bit magnitude first and then
// brings it back into a Decimal with `fit`: a scale above kMaxScale is rounded
// (halves away from zero) down to kMaxScale, and a magnitude that does not fit in
// the mantissa gives up as few decimals as needed, rounding the same way once from
// the exact value (a quotient, already cut to kMaxScale, is rounded from that). A result
// whose integer part alone does not fit (beyond about 1.7e38) saturates at the
// largest mantissa with the right sign; no operation has undefined behaviour.
#include "xbase/num/decimal.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace xb {

namespace {

__extension__ typedef unsigned __int128 U128;
using U64 = std::uint64_t;

constexpr U128 kMaxMag = (static_cast<U128>(1) << 127) - 1;  // largest mantissa magnitude

constexpr U64 pow10_u64(int n) {
  U64 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

constexpr U128 pow10_u128(int n) {
  U128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

U128 magnitude(Int128 v) {
  return v < 0 ? static_cast<U128>(0) - static_cast<U128>(v) : static_cast<U128>(v);
}

// Unsigned 256-bit integer, four 64-bit limbs, least significant first.
struct U256 {
  std::array<U64, 4> w{};

  static U256 from(U128 v) {
    U256 r;
    r.w[0] = static_cast<U64>(v);
    r.w[1] = static_cast<U64>(v >> 64);
    return r;
  }
  bool fits_u128() const { return w[2] == 0 && w[3] == 0; }
  U128 low() const { return (static_cast<U128>(w[1]) << 64) | w[0]; }
  bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }

  // this * m; false if the product does not fit in 256 bits.
  bool mul_small(U64 m) {
    U128 carry = 0;
    for (auto& limb : w) {
      U128 p = static_cast<U128>(limb) * m + carry;
      limb = static_cast<U64>(p);
      carry = p >> 64;
    }
    return carry == 0;
  }

  bool mul_pow10(int n) {
    while (n > 0) {
      int step = n > 19 ? 19 : n;
      if (!mul_small(pow10_u64(step))) return false;
      n -= step;
    }
    return true;
  }

  // this /= d, returns the remainder.
  U64 div_small(U64 d) {
    U128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      U128 cur = (rem << 64) | w[static_cast<std::size_t>(i)];
      w[static_cast<std::size_t>(i)] = static_cast<U64>(cur / d);
      rem = cur % d;
    }
    return static_cast<U64>(rem);
  }

  // this / 10^n rounded half away from zero (the magnitude is rounded up on a half).
  void div_pow10_round(int n) {
    if (n <= 0) return;
    int rest = n - 1;
    while (rest > 0) {
      int step = rest > 19 ? 19 : rest;
      div_small(pow10_u64(step));
      rest -= step;
    }
    U64 digit = div_small(10);
    if (digit >= 5) add_small(1);
  }

  void div_pow10_trunc(int n) {
    while (n > 0) {
      int step = n > 19 ? 19 : n;
      div_small(pow10_u64(step));
      n -= step;
    }
  }

  void add_small(U64 v) {
    U128 carry = v;
    for (auto& limb : w) {
      U128 s = static_cast<U128>(limb) + carry;
      limb = static_cast<U64>(s);
      carry = s >> 64;
      if (carry == 0) break;
    }
  }

  int bit_length() const {
    for (int i = 3; i >= 0; --i) {
      U64 v = w[static_cast<std::size_t>(i)];
      if (v != 0) return i * 64 + 64 - __builtin_clzll(v);
    }
    return 0;
  }
  bool bit(int i) const { return ((w[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1U) != 0; }

  friend std::strong_ordering operator<=>(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i) {
      auto k = static_cast<std::size_t>(i);
      if (a.w[k] != b.w[k]) return a.w[k] <=> b.w[k];
    }
    return std::strong_ordering::equal;
  }
};

U256 add(const U256& a, const U256& b) {
  U256 r;
  U128 carry = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    U128 s = static_cast<U128>(a.w[i]) + b.w[i] + carry;
    r.w[i] = static_cast<U64>(s);
    carry = s >> 64;
  }
  return r;  // callers stay far below 2^256
}

// a - b with a >= b.
U256 sub(const U256& a, const U256& b) {
  U256 r;
  U64 borrow = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    U128 d = static_cast<U128>(a.w[i]) - b.w[i] - borrow;
    r.w[i] = static_cast<U64>(d);
    borrow = (d >> 64) != 0 ? 1 : 0;
  }
  return r;
}

U256 mul(U128 a, U128 b) {
  U64 a0 = static_cast<U64>(a), a1 = static_cast<U64>(a >> 64);
  U64 b0 = static_cast<U64>(b), b1 = static_cast<U64>(b >> 64);
  U256 r;
  U128 p00 = static_cast<U128>(a0) * b0;
  U128 p01 = static_cast<U128>(a0) * b1;
  U128 p10 = static_cast<U128>(a1) * b0;
  U128 p11 = static_cast<U128>(a1) * b1;
  r.w[0] = static_cast<U64>(p00);
  U128 mid = (p00 >> 64) + static_cast<U64>(p01) + static_cast<U64>(p10);
  r.w[1] = static_cast<U64>(mid);
  U128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<U64>(p11);
  r.w[2] = static_cast<U64>(high);
  r.w[3] = static_cast<U64>((high >> 64) + (p11 >> 64));
  return r;
}

// Quotient of n / d (d != 0), truncated.
U256 divide(U256 n, U128 d) {
  if (n.fits_u128()) return U256::from(n.low() / d);
  if ((d >> 64) == 0) {
    n.div_small(static_cast<U64>(d));
    return n;
  }
  // Shift-subtract long division; only reached for very large operands.
  U256 q;
  U256 rem;
  U256 dd = U256::from(d);
  for (int i = n.bit_length() - 1; i >= 0; --i) {
    // rem = rem * 2 + bit
    for (int k = 3; k > 0; --k) {
      auto uk = static_cast<std::size_t>(k);
      rem.w[uk] = (rem.w[uk] << 1) | (rem.w[uk - 1] >> 63);
    }
    rem.w[0] = (rem.w[0] << 1) | (n.bit(i) ? 1U : 0U);
    if (rem >= dd) {
      rem = sub(rem, dd);
      q.w[static_cast<std::size_t>(i / 64)] |= static_cast<U64>(1) << (i % 64);
    }
  }
  return q;
}

}  // namespace

// Private helper with access to the representation.
struct DecimalAccess {
  // Brings an exact signed magnitude at `scale` (which may exceed kMaxScale) into a Decimal.
  static Decimal fit(bool negative, U256 mag, int scale) {
    const U256 limit = U256::from(kMaxMag);
    int drop = scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0;
    U256 trial = mag;
    trial.div_pow10_round(drop);
    // Give up as few more decimals as needed; every attempt rounds once from the
    // exact value, so there is never a double rounding.
    while (trial > limit && drop < scale) {
      ++drop;
      trial = mag;
      trial.div_pow10_round(drop);
    }
    mag = trial;
    scale -= drop;
    if (mag > limit) mag = limit;  // integer part beyond the mantissa: saturate
    Decimal r;
    Int128 m = static_cast<Int128>(mag.low());
    r.mant_ = negative ? -m : m;
    r.scale_ = scale;
    return r;
  }

  // |d| at `scale` (>= d.scale_) as a 256-bit magnitude.
  static U256 widened(const Decimal& d, int scale) {
    U256 m = U256::from(magnitude(d.mant_));
    m.mul_pow10(scale - d.scale_);  // at most 10^(2*kMaxScale) * 2^127 < 2^256
    return m;
  }

  static Decimal add_signed(const Decimal& a, const Decimal& b, bool negate_b) {
    int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
    U256 ma = widened(a, scale);
    U256 mb = widened(b, scale);
    bool na = a.mant_ < 0;
    bool nb = (b.mant_ < 0) != negate_b && b.mant_ != 0;
    if (na == nb) return fit(na, add(ma, mb), scale);
    if (ma >= mb) return fit(na, sub(ma, mb), scale);
    return fit(nb, sub(mb, ma), scale);
  }

  static std::optional<Decimal> parse(std::string_view text, int max_digits);
};

Decimal Decimal::from_parts(Int128 mantissa, int scale) {
  bool neg = mantissa < 0;
  U256 mag = U256::from(magnitude(mantissa));
  if (scale < 0) {
    if (!mag.mul_pow10(-scale)) mag = U256::from(kMaxMag);
    scale = 0;
  }
  return DecimalAccess::fit(neg, mag, scale);
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  return DecimalAccess::parse(text, 30);
}

std::optional<Decimal> DecimalAccess::parse(std::string_view text, int max_digits) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i == n) return Decimal();
  bool neg = false;
  if (text[i] == '-' || text[i] == '+') {
    neg = text[i] == '-';
    ++i;
  }
  U256 mag;
  int digits = 0;
  int frac = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits > max_digits) return std::nullopt;
      mag.mul_small(10);
      mag.add_small(static_cast<U64>(c - '0'));
      if (point) ++frac;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;
  return fit(neg && !mag.is_zero(), mag, frac);
}

Decimal Decimal::from_double(double value, int decimals) {
  if (!std::isfinite(value)) return Decimal();
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxScale) decimals = kMaxScale;
  if (std::fabs(value) >= 1e29) {
    Decimal r;
    r.mant_ = value < 0 ? -static_cast<Int128>(kMaxMag) : static_cast<Int128>(kMaxMag);
    return r;
  }
  // Fixed notation, correctly rounded and independent of the C locale.
  char buf[80];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return Decimal();
  auto parsed = DecimalAccess::parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), 60);
  if (!parsed) return Decimal();
  // Drop trailing fractional zeros so that 72.0 reads back as the whole number 72.
  Decimal d = *parsed;
  while (d.scale_ > 0 && d.mant_ % 10 == 0) {
    d.mant_ /= 10;
    --d.scale_;
  }
  return d;
}

double Decimal::to_double() const {
  std::string s = to_string();
  double v = 0.0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

Decimal Decimal::round(int decimals) const {
  if (decimals >= scale_) return *this;
  bool neg = mant_ < 0;
  U256 mag = U256::from(magnitude(mant_));
  if (decimals >= 0) {
    mag.div_pow10_round(scale_ - decimals);
    return DecimalAccess::fit(neg, mag, decimals);
  }
  // Negative decimals round to tens, hundreds, ...
  if (decimals < -38) return Decimal();
  mag.div_pow10_round(scale_ - decimals);
  if (!mag.mul_pow10(-decimals)) mag = U256::from(kMaxMag);
  return DecimalAccess::fit(neg, mag, 0);
}

Decimal Decimal::trunc(int decimals) const {
  if (decimals >= scale_) return *this;
  bool neg = mant_ < 0;
  U256 mag = U256::from(magnitude(mant_));
  if (decimals >= 0) {
    mag.div_pow10_trunc(scale_ - decimals);
    return DecimalAccess::fit(neg && !mag.is_zero(), mag, decimals);
  }
  if (decimals < -38) return Decimal();
  mag.div_pow10_trunc(scale_ - decimals);
  if (!mag.mul_pow10(-decimals)) mag = U256::from(kMaxMag);
  return DecimalAccess::fit(neg && !mag.is_zero(), mag, 0);
}

long long Decimal::to_int() const {
  Int128 whole = mant_ / static_cast<Int128>(pow10_u128(scale_));
  constexpr auto lo = std::numeric_limits<long long>::min();
  constexpr auto hi = std::numeric_limits<long long>::max();
  if (whole < lo) return lo;
  if (whole > hi) return hi;
  return static_cast<long long>(whole);
}

std::string Decimal::to_string() const {
  U128 mag = magnitude(mant_);
  int scale = scale_;
  while (scale > 0 && mag % 10 == 0) {
    mag /= 10;
    --scale;
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
    mag /= 10;
  } while (mag != 0);
  if (scale > 0) {
    if (static_cast<int>(digits.size()) <= scale)
      digits.insert(0, static_cast<std::size_t>(scale + 1) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  }
  if (mant_ < 0) digits.insert(digits.begin(), '-');
  return digits;
}

Decimal Decimal::operator-() const {
  Decimal r = *this;
  r.mant_ = -mant_;  // |mant_| <= 2^127 - 1, so the negation is always representable
  return r;
}

Decimal operator+(const Decimal& a, const Decimal& b) { return DecimalAccess::add_signed(a, b, false); }

Decimal operator-(const Decimal& a, const Decimal& b) { return DecimalAccess::add_signed(a, b, true); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  bool neg = (a.mant_ < 0) != (b.mant_ < 0);
  U256 p = mul(magnitude(a.mant_), magnitude(b.mant_));
  return DecimalAccess::fit(neg && !p.is_zero(), p, a.scale_ + b.scale_);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.mant_ == 0) return Decimal();
  // q = |ma| * 10^(kMaxScale + sb - sa) / |mb| at scale kMaxScale, truncated.
  int e = Decimal::kMaxScale + b.scale_ - a.scale_;  // 0 .. 2 * kMaxScale
  U256 n = U256::from(magnitude(a.mant_));
  n.mul_pow10(e);
  U256 q = divide(n, magnitude(b.mant_));
  bool neg = (a.mant_ < 0) != (b.mant_ < 0);
  int scale = Decimal::kMaxScale;
  // Keep the mantissa small: drop the trailing zeros of the quotient.
  while (scale > 0 && !q.is_zero()) {
    U256 t = q;
    if (t.div_small(10) != 0) break;
    q = t;
    --scale;
  }
  if (q.is_zero()) scale = 0;
  // fit rounds only a quotient beyond about 1.7e20, which cannot keep 18 decimals.
  return DecimalAccess::fit(neg && !q.is_zero(), q, scale);
}

Decimal mod(const Decimal& a, const Decimal& b) {
  if (b.is_zero()) return Decimal();
  // The integer part of the cut quotient is the integer part of the exact one.
  Decimal r = a - b * (a / b).trunc();
  if (!r.is_zero() && r.sign() != b.sign()) r += b;
  return r;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  int sa = a.sign(), sb = b.sign();
  if (sa != sb) return sa <=> sb;
  int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
  U256 ma = DecimalAccess::widened(a, scale);
  U256 mb = DecimalAccess::widened(b, scale);
  return sa >= 0 ? ma <=> mb : mb <=> ma;
}

}  // namespace xb
