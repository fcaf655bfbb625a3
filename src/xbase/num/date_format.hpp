// Dates as text: DTOC/CTOD in the program's date formats, the DTOS text of a DBF
// date field, day counts from 1 January 2015, English month names and today.
//
// Nothing here fails: a text that is not a real date gives the empty date.
#pragma once

#include <string>
#include <string_view>

#include "xbase/num/date.hpp"

namespace xb {

enum class DateStyle {
  kDdMmYy,    // "15-03-15", the empty date "  -  -  "; 2-digit years under the 1920 epoch
  kDdMmYyyy,  // "15-03-2015", the empty date "  -  -    "
  kDdMmYyyyPacked,  // "15032015", the empty date 8 blanks (the form-file writers)
};

// Two-digit years 20-99 are 1920-1999 and 00-19 are 2000-2019.
constexpr int kEpochYear = 1920;

// How a year written with one or two digits is read.
class TwoDigitYears {
 public:
  // Under the epoch (kEpochYear): "40" is 1940, "15" is 2015.
  constexpr TwoDigitYears() = default;
  // The year ending in those digits that is nearest to the year of `reference`
  // (in 2026: "26" is 2026, "75" is 2075, "77" is 1977). A year exactly 50
  // years either side is the earlier one (in 2026 "76" is 1976): the years read
  // run from the reference's year - 50 to its year + 49. The empty date gives
  // the epoch.
  static TwoDigitYears nearest_to(Date reference);

  // The full year of `yy` (0 to 99).
  int year(int yy) const;

  bool operator==(const TwoDigitYears&) const = default;

 private:
  explicit constexpr TwoDigitYears(int reference_year) : reference_year_(reference_year) {}
  int reference_year_ = 0;  // 0: the epoch
};

// DTOC.
std::string dtoc(Date d, DateStyle style = DateStyle::kDdMmYy);

// CTOD: day, month and year in the style's order. In the dashed styles any run of
// non-digits separates the three numbers; the packed style takes fixed positions.
// A year of one or two digits is read by `years` (the epoch unless told). A
// blank, incomplete or impossible text ("31-02-15", "  -  -  ") gives the
// empty date.
Date ctod(std::string_view text, DateStyle style = DateStyle::kDdMmYy, TwoDigitYears years = {});

// DTOS: "YYYYMMDD", the empty date 8 blanks. This is also the stored text of a DBF
// date field.
std::string dtos(Date d);
// The reverse of dtos: exactly 8 digits forming a real date, else the empty date.
Date stod(std::string_view text);

// Day counts stored in amount fields: date - 01-01-2015 (01-01-2015 is 0,
// 31-12-2015 is 364, 01-01-2000 is -5479). The empty date, as day 0, gives -2457024.
long offset_2015(Date d);
Date from_offset_2015(long offset);

// CMONTH: "January" .. "December" whatever the process locale; "" for the empty date.
std::string cmonth(Date d);

// DATE: today's date from the system clock, in local time.
Date today();

}  // namespace xb
