/*
 * Tests the day-number date encoding, with day 0 at 1899-12-30 and the time of day as a fraction.
 * It checks conversion between civil dates and day numbers both ways, encoding and decoding with
 * time of day, clamping of values out of range, conversion to and from Unix seconds, and
 * civil-date validation.
 */
#include "common/daydate.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using common::CivilDateTime;

TEST(DayDate, KnownDayNumbers) {
  struct Case {
    int y, m, d;
    int64_t n;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},   {1900, 1, 1, 2},       {1900, 3, 1, 61},
      {1970, 1, 1, 25569}, {2000, 1, 1, 36526}, {2026, 12, 12, 46368}, {1899, 12, 29, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::DayNumberOf(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    common::CivilOfDayNumber(c.n, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

TEST(DayDate, TimeOfDayAndNegativeDays) {
  CivilDateTime noon{2000, 1, 1, 12, 0, 0, 0};
  EXPECT_DOUBLE_EQ(common::EncodeDayDate(noon), 36526.5);
  EXPECT_EQ(common::DecodeDayDate(36526.5), noon);
  // Before day 0 the whole part counts back while the fraction runs forward.
  CivilDateTime before{1899, 12, 29, 6, 0, 0, 0};
  // Day -1 at 06:00 is -1 - 0.25, not -1 + 0.25. Its value on a linear scale is -0.75.
  EXPECT_DOUBLE_EQ(common::EncodeDayDate(before), -1.25);
  EXPECT_EQ(common::DecodeDayDate(-1.25), before);
  CivilDateTime t{2026, 12, 12, 23, 59, 59, 999};
  EXPECT_EQ(common::DecodeDayDate(common::EncodeDayDate(t)), t);
}

TEST(DayDate, OutOfRangeValuesDecodeAsDayZero) {
  const common::CivilDateTime zero;
  for (double v : {1e300, -1e300, 3e6, -7e5, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(common::DecodeDayDate(v), zero) << v;
  // 2958465.5 is still accepted and gives year 9999, and -693593 gives year 1. So the bounds lie
  // beyond these values and below 3e6 and above -7e5.
  EXPECT_EQ(common::DecodeDayDate(2958465.5).year, 9999);
  EXPECT_EQ(common::DecodeDayDate(-693593).year, 1);
}

TEST(DayDate, UnixSecondsRoundTrip) {
  EXPECT_DOUBLE_EQ(common::DayDateFromUnix(0), 25569.0);
  // 25569 is 1970-01-01, so 0.25 of a day past it is 21600 seconds.
  EXPECT_DOUBLE_EQ(common::UnixFromDayDate(25569.25), 21600.0);
  // 1899-12-29 06:00 UTC
  const double unix = (-25569.0 - 1 + 0.25) * 86400.0;
  EXPECT_DOUBLE_EQ(common::DayDateFromUnix(unix), -1.25);
  EXPECT_DOUBLE_EQ(common::UnixFromDayDate(-1.25), unix);
}

TEST(DayDate, CivilDateValidity) {
  EXPECT_TRUE(common::IsValidCivilDate(2024, 2, 29));
  EXPECT_FALSE(common::IsValidCivilDate(2023, 2, 29));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February. 2000 is divisible by 400
  // and has one.
  EXPECT_FALSE(common::IsValidCivilDate(1900, 2, 29));
  EXPECT_TRUE(common::IsValidCivilDate(2000, 2, 29));
  EXPECT_FALSE(common::IsValidCivilDate(2000, 13, 1));
}

}  // namespace
