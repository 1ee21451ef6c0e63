/*
 * Builds the quick-add line for a position and counts a waypoint name's number up for the next
 * name.
 */
#include "gps/quickadd.h"

#include <limits>

#include "common/numtext.h"

namespace gps {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Scans back over trailing non-digits, then over digits and dashes: for "AB12C" end is 4 and start
// is 2, so "12" becomes 13 and the result is "AB13C".
std::string NextWaypointName(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && !IsDigit(name[end - 1])) --end;
  size_t start = end;
  while (start > 0 && (IsDigit(name[start - 1]) || name[start - 1] == '-')) --start;
  if (start == end) return name;
  long long n = 0;
  if (!common::ParseInt(name.substr(start, end - start), n) || n == std::numeric_limits<long long>::max()) return name;
  return name.substr(0, start) + std::to_string(n + 1) + name.substr(end);
}

std::string QuickAddLine(const geodesy::LatLon& nad27, bool fix, const std::string& name, const std::string& when) {
  return common::FixedText(nad27.Y, 6) + " " + common::FixedText(nad27.X, 6) + "; " + name + "; " + name + "; " +
         (fix ? "" : "NO_GPS_FIX! ") + when;
}

}  // namespace gps
