// Calendar dates as Julian day numbers. The empty date (a blank date field,
// an invalid text) is day 0 and sorts before every real date.
#pragma once

#include <compare>

namespace xb {

class Date {
 public:
  constexpr Date() = default;  // the empty date

  // 0 gives the empty date.
  static Date from_jdn(long jdn);
  // A day that does not exist (31-02-2015, month 13, year 0) gives the empty date.
  static Date from_ymd(int year, int month, int day);

  long jdn() const { return jdn_; }  // 0 for the empty date
  bool empty() const { return jdn_ == 0; }
  int year() const;   // 0 for the empty date
  int month() const;  // 0 for the empty date
  int day() const;    // 0 for the empty date

  // Date arithmetic; adding to or subtracting from the empty date gives the empty date.
  friend Date operator+(Date d, long days);
  friend Date operator-(Date d, long days);
  friend long operator-(Date a, Date b);  // days between; the empty date counts as day 0

  friend auto operator<=>(Date a, Date b) = default;

 private:
  explicit constexpr Date(long jdn) : jdn_(jdn) {}
  long jdn_ = 0;
};

}  // namespace xb
