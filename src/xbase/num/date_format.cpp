// DTOC, CTOD, DTOS and their kin over Julian day numbers: a typed date is read
// as day, month and year separated by anything but digits, a two-digit year
// placed by the 1920 epoch or by the reference year it is nearest to.
#include "xbase/num/date_format.hpp"

#include <cstddef>
#include <ctime>

namespace xb {

namespace {

constexpr long kJdn2015 = 2457024;  // 01-01-2015

std::string two(int v) {
  return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

std::string four(int v) { return two(v / 100) + two(v % 100); }

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned number of up to `max` digits at `i`; -1 when there is none.
int number(std::string_view t, std::size_t& i, std::size_t max, std::size_t* count = nullptr) {
  std::size_t n = 0;
  int v = 0;
  while (i < t.size() && digit(t[i]) && n < max) {
    v = v * 10 + (t[i] - '0');
    ++i;
    ++n;
  }
  if (count != nullptr) *count = n;
  return n == 0 ? -1 : v;
}

}  // namespace

TwoDigitYears TwoDigitYears::nearest_to(Date reference) {
  return reference.empty() ? TwoDigitYears() : TwoDigitYears(reference.year());
}

int TwoDigitYears::year(int yy) const {
  if (reference_year_ == 0) {
    const int y = kEpochYear / 100 * 100 + yy;  // 1900 + yy
    return y < kEpochYear ? y + 100 : y;
  }
  int y = reference_year_ - reference_year_ % 100 + yy;  // in the reference's century
  if (y - reference_year_ > 49) y -= 100;
  if (reference_year_ - y > 50) y += 100;
  return y;
}

std::string dtoc(Date d, DateStyle style) {
  switch (style) {
    case DateStyle::kDdMmYy:
      return d.empty() ? "  -  -  " : two(d.day()) + "-" + two(d.month()) + "-" + two(d.year());
    case DateStyle::kDdMmYyyy:
      return d.empty() ? "  -  -    " : two(d.day()) + "-" + two(d.month()) + "-" + four(d.year());
    case DateStyle::kDdMmYyyyPacked:
      return d.empty() ? std::string(8, ' ') : two(d.day()) + two(d.month()) + four(d.year());
  }
  return std::string();
}

Date ctod(std::string_view text, DateStyle style, TwoDigitYears years) {
  if (style == DateStyle::kDdMmYyyyPacked) {
    if (text.size() != 8) return Date();
    for (char c : text)
      if (!digit(c)) return Date();
    std::size_t i = 0;
    int d = number(text, i, 2), m = number(text, i, 2), y = number(text, i, 4);
    return Date::from_ymd(y, m, d);
  }
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && !digit(text[i])) ++i;
  };
  // Each number must end where its digits end ("123-04-15" is no date).
  auto ended = [&] { return i == text.size() || !digit(text[i]); };
  skip();
  int d = number(text, i, 2);
  if (!ended()) return Date();
  skip();
  int m = number(text, i, 2);
  if (!ended()) return Date();
  skip();
  std::size_t year_digits = 0;
  int y = number(text, i, 4, &year_digits);
  if (d < 0 || m < 0 || y < 0) return Date();
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return Date();  // trailing digits or other text
  return Date::from_ymd(year_digits > 2 ? y : years.year(y), m, d);
}

std::string dtos(Date d) {
  return d.empty() ? std::string(8, ' ') : four(d.year()) + two(d.month()) + two(d.day());
}

Date stod(std::string_view text) {
  if (text.size() != 8) return Date();
  for (char c : text)
    if (!digit(c)) return Date();
  std::size_t i = 0;
  int y = number(text, i, 4), m = number(text, i, 2), d = number(text, i, 2);
  return Date::from_ymd(y, m, d);
}

long offset_2015(Date d) { return d.jdn() - kJdn2015; }

Date from_offset_2015(long offset) { return Date::from_jdn(kJdn2015) + offset; }

std::string cmonth(Date d) {
  static constexpr const char* kNames[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  return d.empty() ? std::string() : std::string(kNames[d.month() - 1]);
}

Date today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return Date();
  return Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace xb
