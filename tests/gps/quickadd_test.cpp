// The quick add of the current position: the next name and the line added.
#include <gtest/gtest.h>

#include "gps/quickadd.h"

namespace {

TEST(QuickAdd, CountsTheNameUp) {
  // Each pair is a name and its successor: the last digit run counts up even with letters after it
  // ("P7A" to "P8A"), leading zeros drop ("WP0009" to "WP10"), "A-3" gives "A-2", and a name
  // without digits stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"WP1", "WP2"}, {"WP9", "WP10"}, {"WP0009", "WP10"}, {"P7A", "P8A"},     {"CAMP", "CAMP"},        {"", ""},
      {"12", "13"},   {"A-3", "A-2"},  {"X--", "X--"},     {"R2D2X", "R2D3X"}, {"WP99999", "WP100000"},
  };
  for (const auto& [name, next] : cases) EXPECT_EQ(gps::NextWaypointName(name), next) << name;
}

TEST(QuickAdd, WritesTheLineWithSixDecimalsAndMarksAMissingFix) {
  // At six decimals -84.1960006 rounds to -84.196001; the name fills both the name and the
  // description field.
  const geodesy::LatLon at = geodesy::MakeLatLon(36.5660004, -84.1960006);
  EXPECT_EQ(gps::QuickAddLine(at, true, "WP9", "13.12.2026 16:50:00"),
            "36.566000 -84.196001; WP9; WP9; 13.12.2026 16:50:00");
  EXPECT_EQ(gps::QuickAddLine(at, false, "WP9", "13.12.2026 16:50:00"),
            "36.566000 -84.196001; WP9; WP9; NO_GPS_FIX! 13.12.2026 16:50:00");
}

}  // namespace
