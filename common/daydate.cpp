#include "common/daydate.h"

#include <cmath>

namespace common {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromEpoch(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromEpoch(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 as a day number
constexpr double kMsPerDay = 86400000.0;
constexpr double kFirstDay = -693593;  // 0001-01-01
constexpr double kLastDay = 2958465;   // 9999-12-31

}  // namespace

bool IsValidCivilDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int dim = kDays[month - 1];
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) dim = 29;
  return day <= dim;
}

int64_t DayNumberOf(int year, int month, int day) {
  return DaysFromEpoch(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset;
}

void CivilOfDayNumber(int64_t n, int& year, int& month, int& day) {
  CivilFromEpoch(n - kEpochOffset, year, month, day);
}

double EncodeDayDate(const CivilDateTime& t) {
  const int64_t days = DayNumberOf(t.year, t.month, t.day);
  const double frac = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) / 86400.0 + t.millisecond / kMsPerDay;
  // Negative day numbers keep the time of day as a positive distance from midnight.
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

CivilDateTime DecodeDayDate(double value) {
  CivilDateTime t;
  // Dates run from 0001-01-01 to 9999-12-31; anything else (a damaged record) reads as
  // day 0 rather than overflowing the day count.
  if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay + 1) return t;
  double whole = std::trunc(value);
  double frac = std::fabs(value - whole);
  int64_t ms = std::llround(frac * kMsPerDay);
  int64_t days = static_cast<int64_t>(whole);
  if (ms >= static_cast<int64_t>(kMsPerDay)) {  // rounded into the next day
    ms -= static_cast<int64_t>(kMsPerDay);
    days += value >= 0 ? 1 : -1;
  }
  CivilOfDayNumber(days, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(ms % 1000);
  int64_t s = ms / 1000;
  t.second = static_cast<int>(s % 60);
  t.minute = static_cast<int>((s / 60) % 60);
  t.hour = static_cast<int>(s / 3600);
  return t;
}

double DayDateFromUnix(double unixSeconds) {
  double days = unixSeconds / 86400.0 + kEpochOffset;
  if (days >= 0) return days;
  // Before 1899-12-30 the whole part counts back and the fraction forward.
  double whole = std::floor(days);
  return whole - (days - whole);
}

double UnixFromDayDate(double value) {
  double whole = std::trunc(value);
  double frac = std::fabs(value - whole);
  double days = whole + frac;  // the fraction always moves forward in time
  return (days - kEpochOffset) * 86400.0;
}

}  // namespace common
