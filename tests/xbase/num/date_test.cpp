/*
 * Checks the Date value type and its text functions: Julian day numbers and calendar parts,
 * invalid input turning into the empty date, the dtoc/ctod styles, the two-digit-year windows, the
 * dtos/stod field text, day offsets from 1 January 2015 and month names. The empty date, built by
 * default or returned for any invalid input, runs through every test as an expected result rather
 * than an error.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <tuple>

#include "xbase/num/date.hpp"
#include "xbase/num/date_format.hpp"

namespace {

using xb::Date;
using xb::DateStyle;

TEST(Date, JulianDayNumbersAndParts) {
  EXPECT_EQ(Date::from_ymd(2015, 1, 1).jdn(), 2457024);
  EXPECT_EQ(Date::from_ymd(2000, 3, 1).jdn(), 2451605);
  EXPECT_EQ(Date::from_ymd(1, 1, 1).jdn(), 1721426);
  // 58 days after 1 January 2015: January's 31 days bring it to 1 February at +31, so +58 is 28
  // February, and one more day moves it into March.
  Date d = Date::from_jdn(2457024 + 58);
  EXPECT_EQ(d.year(), 2015);
  EXPECT_EQ(d.month(), 2);
  EXPECT_EQ(d.day(), 28);
  EXPECT_EQ((d + 1).month(), 3);  // 2015 is no leap year
  EXPECT_EQ(Date::from_ymd(2016, 2, 29).day(), 29);
  // Each bad triple gives the empty date instead of throwing: 29 February 1900 fails because a
  // century year is only a leap year when divisible by 400, and year 0 is rejected.
  for (auto [y, m, dd] : {std::tuple{2015, 2, 29}, {2015, 2, 31}, {2015, 13, 1}, {0, 1, 1},
                          {1900, 2, 29}, {2015, 4, 31}, {2015, 0, 10}})
    EXPECT_TRUE(Date::from_ymd(y, m, dd).empty()) << y << "-" << m << "-" << dd;
  EXPECT_TRUE(Date::from_jdn(0).empty());
  EXPECT_TRUE(Date::from_jdn(-5).empty());
  // The default Date is empty, reports year 0, stays empty under arithmetic, and sorts below the
  // first valid day.
  Date empty;
  EXPECT_EQ(empty.year(), 0);
  EXPECT_TRUE((empty + 10).empty());
  EXPECT_LT(empty, Date::from_ymd(1, 1, 1));
  EXPECT_EQ(Date::from_ymd(2015, 12, 31) - Date::from_ymd(2014, 12, 31), 365);
}

TEST(Date, DtocAndCtodStyles) {
  Date d = Date::from_ymd(2015, 3, 15);
  EXPECT_EQ(xb::dtoc(d), "15-03-15");
  EXPECT_EQ(xb::dtoc(d, DateStyle::kDdMmYyyy), "15-03-2015");
  EXPECT_EQ(xb::dtoc(d, DateStyle::kDdMmYyyyPacked), "15032015");
  EXPECT_EQ(xb::dtoc(Date()), "  -  -  ");
  EXPECT_EQ(xb::dtoc(Date(), DateStyle::kDdMmYyyyPacked), "        ");
  // The default two-digit style drops the century, so 1925 prints as "25".
  EXPECT_EQ(xb::dtoc(Date::from_ymd(1925, 5, 12)), "12-05-25");

  struct Case {
    const char* text;
    DateStyle style;
    int y, m, d;  // 0 for the empty date
  };
  // Under the default epoch "20".."99" become 19xx and "00".."19" become 20xx. One-digit parts,
  // "/" separators and a four-digit year in the two-digit style are accepted. Impossible days,
  // short text, three-digit parts and trailing characters give the empty date, and the packed
  // style needs all 8 digits.
  const Case cases[] = {
      {"15-03-25", DateStyle::kDdMmYy, 1925, 3, 15},
      {"15-03-15", DateStyle::kDdMmYy, 2015, 3, 15},
      {"01-01-20", DateStyle::kDdMmYy, 1920, 1, 1},
      {"31-12-19", DateStyle::kDdMmYy, 2019, 12, 31},
      {"1-3-15", DateStyle::kDdMmYy, 2015, 3, 1},
      {"15-03-2015", DateStyle::kDdMmYyyy, 2015, 3, 15},
      {"15/03/1999", DateStyle::kDdMmYy, 1999, 3, 15},
      {"15032015", DateStyle::kDdMmYyyyPacked, 2015, 3, 15},
      {"31-02-15", DateStyle::kDdMmYy, 0, 0, 0},
      {"  -  -  ", DateStyle::kDdMmYy, 0, 0, 0},
      {"", DateStyle::kDdMmYy, 0, 0, 0},
      {"15-03", DateStyle::kDdMmYy, 0, 0, 0},
      {"123-04-15", DateStyle::kDdMmYy, 0, 0, 0},
      {"15-03-15x", DateStyle::kDdMmYy, 0, 0, 0},
      {"        ", DateStyle::kDdMmYyyyPacked, 0, 0, 0},
      {"1503201", DateStyle::kDdMmYyyyPacked, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Date got = xb::ctod(c.text, c.style);
    EXPECT_EQ(got, c.y == 0 ? Date() : Date::from_ymd(c.y, c.m, c.d)) << '"' << c.text << '"';
  }
}

TEST(Date, TwoDigitYearsUnderTheEpochOrNearestToAReferenceDate) {
  const xb::TwoDigitYears epoch;
  struct Case {
    int reference;  // year of the reference date; 0 for the epoch
    int yy;
    int year;
  };
  // nearest_to picks the year ending in yy that lies closest to the reference year. With reference
  // 2080 and "20", 2120 is 40 years away and 2020 is 60, so 2120 wins. With 2026 and "76", 1976
  // and 2076 are both 50 away, and the earlier one is taken.
  const Case cases[] = {
      {0, 20, 1920},    {0, 99, 1999},    {0, 0, 2000},     {0, 19, 2019},    {0, 26, 1926},
      {2026, 26, 2026}, {2026, 75, 2075}, {2026, 77, 1977}, {2026, 0, 2000},  {2026, 99, 1999},
      {2026, 76, 1976},  // exactly 50 years either side: the earlier year
      {2026, 16, 2016}, {2026, 40, 2040}, {2015, 15, 2015}, {2015, 64, 2064}, {2015, 65, 1965},
      {1999, 0, 2000},  {1999, 48, 2048}, {1999, 49, 1949}, {1999, 50, 1950}, {2080, 20, 2120}, {2080, 30, 2030},
      {2100, 0, 2100},  {2100, 50, 2050}, {2100, 49, 2149},
  };
  for (const Case& c : cases) {
    const xb::TwoDigitYears years =
        c.reference == 0 ? epoch : xb::TwoDigitYears::nearest_to(Date::from_ymd(c.reference, 6, 30));
    EXPECT_EQ(years.year(c.yy), c.year) << c.reference << " / " << c.yy;
  }
  EXPECT_EQ(xb::TwoDigitYears::nearest_to(Date()), epoch);  // no reference: the epoch

  // CTOD reads the two-digit years so; four digits are taken as written.
  const auto in_2026 = xb::TwoDigitYears::nearest_to(Date::from_ymd(2026, 12, 16));
  // Without a window ctod uses the epoch, so "26" becomes 1926.
  EXPECT_EQ(xb::ctod("16-12-26"), Date::from_ymd(1926, 12, 16));
  EXPECT_EQ(xb::ctod("16-12-26", DateStyle::kDdMmYy, in_2026), Date::from_ymd(2026, 12, 16));
  EXPECT_EQ(xb::ctod("16-12-1926", DateStyle::kDdMmYyyy, in_2026), Date::from_ymd(1926, 12, 16));
  EXPECT_EQ(xb::ctod("16-12-77", DateStyle::kDdMmYy, in_2026), Date::from_ymd(1977, 12, 16));
  // 29 February of "00" is real in 2000, not in 2100.
  EXPECT_EQ(xb::ctod("29-02-00", DateStyle::kDdMmYy, in_2026), Date::from_ymd(2000, 2, 29));
  // With the reference 2080, "00" maps to 2100 (20 years away, 2000 is 80), and 2100 has no 29
  // February.
  EXPECT_TRUE(
      xb::ctod("29-02-00", DateStyle::kDdMmYy, xb::TwoDigitYears::nearest_to(Date::from_ymd(2080, 1, 1))).empty());
}

TEST(Date, FieldTextAndDayOffsets) {
  Date d = Date::from_ymd(2015, 12, 31);
  EXPECT_EQ(xb::dtos(d), "20151231");
  EXPECT_EQ(xb::dtos(Date()), "        ");
  EXPECT_EQ(xb::stod("20151231"), d);
  EXPECT_TRUE(xb::stod("        ").empty());
  EXPECT_TRUE(xb::stod("20150229").empty());
  EXPECT_TRUE(xb::stod("2015123 ").empty());

  EXPECT_EQ(xb::offset_2015(Date::from_ymd(2015, 1, 1)), 0);
  EXPECT_EQ(xb::offset_2015(d), 364);
  // 2000 to 2015 spans 15 × 365 = 5475 days plus the leap days of 2000, 2004, 2008 and 2012, which
  // gives 5479.
  EXPECT_EQ(xb::offset_2015(Date::from_ymd(2000, 1, 1)), -5479);
  EXPECT_EQ(xb::from_offset_2015(364), d);
  EXPECT_EQ(xb::from_offset_2015(-5479), Date::from_ymd(2000, 1, 1));
}

TEST(Date, MonthNamesIgnoreTheLocale) {
  // setlocale may fail when the locale is not installed, and the expected names are English either
  // way.
  std::setlocale(LC_ALL, "es_ES.UTF-8");  // if it exists, it must change nothing
  EXPECT_EQ(xb::cmonth(Date::from_ymd(2015, 3, 1)), "March");
  EXPECT_EQ(xb::cmonth(Date::from_ymd(2015, 9, 30)), "September");
  EXPECT_EQ(xb::cmonth(Date()), "");
  std::setlocale(LC_ALL, "C");
  EXPECT_FALSE(xb::today().empty());
}

}  // namespace
