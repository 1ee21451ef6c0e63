#pragma once
// The time stamps of the blocks: local date and time as a day number from 1899-12-30, the
// time of day as the fraction (common/daydate.h). The blocks' users take the clock as a
// function so that tests can set the time.
#include <functional>

namespace ipc {

using Clock = std::function<double()>;

// Now, in local time.
double LocalTimeStamp();

inline constexpr double kOneSecond = 1.0 / 86400;

}  // namespace ipc
