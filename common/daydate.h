#pragma once
// Dates as the system stores them: a floating day number counted from 1899-12-30
// (day 0), the fraction being the time of day. Before day 0 the integer part counts
// backwards while the fraction still runs forwards: -1.25 is 1899-12-29 06:00.
#include <cstdint>

namespace common {

struct CivilDateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  bool operator==(const CivilDateTime&) const = default;
};

// Days of a proleptic Gregorian date from 1899-12-30 (no time part).
int64_t DayNumberOf(int year, int month, int day);
void CivilOfDayNumber(int64_t dayNumber, int& year, int& month, int& day);

// Encode and decode with the time of day; decoding rounds to the nearest millisecond.
// Values outside 0001-01-01 .. 9999-12-31 decode as day 0.
double EncodeDayDate(const CivilDateTime& t);
CivilDateTime DecodeDayDate(double value);

// Unix seconds (UTC) to day numbers and back.
double DayDateFromUnix(double unixSeconds);
double UnixFromDayDate(double value);

bool IsValidCivilDate(int year, int month, int day);

}  // namespace common
