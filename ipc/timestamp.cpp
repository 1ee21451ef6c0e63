/*
 * Reads the wall clock, shifts it by the local offset from UTC and turns it into a day number, so
 * that stamps are in local time.
 */
#include "ipc/timestamp.h"

#include <time.h>

#include "common/daydate.h"

namespace ipc {

double LocalTimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double unixSeconds = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
  return common::DayDateFromUnix(unixSeconds + static_cast<double>(local.tm_gmtoff));
}

}  // namespace ipc
