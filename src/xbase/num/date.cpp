// Proleptic Gregorian calendar on Julian day numbers.
#include "xbase/num/date.hpp"

namespace xb {

namespace {

// Years 1..9999 are the dates a date field can hold.
constexpr long kFirstJdn = 1721426;  // 01-01-0001
// Both bounds are inclusive. from_jdn turns any day outside them into the empty date, so day 0 is
// never a real date.
constexpr long kLastJdn = 5373484;   // 31-12-9999

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

struct Ymd {
  int y, m, d;
};

Ymd civil(long jdn) {
  // Fliegel & Van Flandern's conversion from a Julian day number.
  long l = jdn + 68569;
  long n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  long j = 80 * l / 2447;
  long d = l - 2447 * j / 80;
  l = j / 11;
  long m = j + 2 - 12 * l;
  long y = 100 * (n - 49) + i + l;
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace

Date Date::from_jdn(long jdn) {
  if (jdn < kFirstJdn || jdn > kLastJdn) return Date();
  return Date(jdn);
}

Date Date::from_ymd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month))
    return Date();
  long y = year, m = month, d = day;
  // a is 1 for January and February, so they count as months 10 and 11 of the year before, which
  // puts a leap day at the end of its counted year. For 01-01-2015: a = 1, yy = 6814, mm = 10, and
  // the sum is 2457024.
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return Date(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

int Date::year() const { return empty() ? 0 : civil(jdn_).y; }
int Date::month() const { return empty() ? 0 : civil(jdn_).m; }
int Date::day() const { return empty() ? 0 : civil(jdn_).d; }

Date operator+(Date d, long days) {
  if (d.empty()) return Date();
  // Bounding days by kLastJdn keeps jdn_ + days from overflowing; a sum outside the year range
  // still becomes the empty date through from_jdn.
  if (days > kLastJdn || days < -kLastJdn) return Date();
  return Date::from_jdn(d.jdn_ + days);
}

Date operator-(Date d, long days) {
  // The check comes before the negation, so the most negative long is never negated; an empty d is
  // left to operator+.
  if (days > kLastJdn || days < -kLastJdn) return Date();
  return d + (-days);
}

long operator-(Date a, Date b) { return a.jdn_ - b.jdn_; }

}  // namespace xb
