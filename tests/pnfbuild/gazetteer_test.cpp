// Gazetteer rows to the viewer's place-name records: positions, classes, texts.
#include <gtest/gtest.h>

#include "pnfbuild/gazetteer.h"

namespace {

// A case either reads to the expected degrees within 1e-9 or is refused. The packed forms are
// DDMMSS for latitude and DDDMMSS for longitude with a hemisphere letter, and S and W are
// negative; e.g. 364512N is 36 + 45/60 + 12/3600 degrees.
TEST(GazetteerPositions, DecimalAndPackedDegrees) {
  struct Case {
    const char* text;
    bool reads;
    long double degrees;
  };
  const Case cases[] = {
      {"36.7533", true, 36.7533L},
      {"-84.1250000", true, -84.125L},
      {"364512N", true, 36.0L + 45.0L / 60 + 12.0L / 3600},
      {"0840730W", true, -(84.0L + 7.0L / 60 + 30.0L / 3600)},
      {"141530S", true, -(14.0L + 15.0L / 60 + 30.0L / 3600)},
      {"1445830E", true, 144.0L + 58.0L / 60 + 30.0L / 3600},
      {"364512.5n", true, 36.0L + 45.0L / 60 + 12.5L / 3600},
      {"Unknown", false, 0},
      {"", false, 0},
      {"366012N", false, 0},  // sixty minutes
      {"36N", false, 0},
      {"nan", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    long double d = 0;
    EXPECT_EQ(pnfbuild::ReadDegrees(c.text, d), c.reads);
    // Degrees are compared only for accepted texts, since a refused read leaves d unspecified.
    if (c.reads) {
      EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.degrees), 1e-9);
    }
  }
}

TEST(GazetteerRows, BecomeTheViewersRecords) {
  // A southern and eastern place, an unknown position, a name beyond the field, a name
  // outside ASCII, an empty elevation and a decimal one.
  const pnfbuild::GazetteerRow guam{"Mount Lamlam", "Summit", "Guam", "13.3383", "144.6628", "1332", "Umatac"};
  maplib::PlaceNameRecord r = pnfbuild::PlaceFromRow(guam);
  EXPECT_EQ(r.Type, "summit");
  // Decimal degrees are packed to whole seconds: 13.3383 is 13° 20.298' or 13° 20' 17.88", written
  // as 18. Likewise 144.6628 becomes 144° 39' 46".
  EXPECT_EQ(r.LatLon, "132018N1443946E");
  EXPECT_EQ(r.Elevation, "1332");
  const pnfbuild::GazetteerRow canon{"Ca\xC3\xB1on City", "Populated Place", "Fremont", "382434N", "1051432W", "",
                                     "Ca\xC3\xB1on City"};
  r = pnfbuild::PlaceFromRow(canon);
  // The two-byte UTF-8 letter becomes a single Windows-1252 byte.
  EXPECT_EQ(r.Name, "Ca\xF1on City");  // Windows-1252
  EXPECT_EQ(r.Type, "ppl");
  EXPECT_EQ(r.LatLon, "382434N1051432W");
  EXPECT_EQ(r.Elevation, "");
  const pnfbuild::GazetteerRow nowhere{"Lost Mine", "Mine", "Inyo", "0", "0", "4012.6", ""};
  r = pnfbuild::PlaceFromRow(nowhere);
  // Latitude and longitude of 0 and 0 count as unknown, which leaves the position empty; the
  // elevation 4012.6 is rounded to 4013.
  EXPECT_EQ(r.LatLon, "");
  EXPECT_EQ(r.Elevation, "4013");
  // Class codes are lower-cased, trimmed and, for known classes, shortened.
  EXPECT_EQ(pnfbuild::ClassCode("Post Office"), "po");
  EXPECT_EQ(pnfbuild::ClassCode(" Stream "), "stream");
  // Cut at the field when written.
  const std::string longName(90, 'x');
  r = pnfbuild::PlaceFromRow({longName, "Reservoir", "County", "36", "-84", "", ""});
  uint8_t bytes[maplib::kPlaceNameRecordSize];
  maplib::EncodePlaceName(r, bytes);
  // The 90-character name survives the encode and decode with only its first kPlaceNameCapacity
  // characters.
  EXPECT_EQ(maplib::DecodePlaceName(bytes).Name, std::string(maplib::kPlaceNameCapacity, 'x'));
}

TEST(GazetteerStates, CodesAndNames) {
  // State codes are accepted in either case; an unknown code gives an empty name.
  EXPECT_EQ(pnfbuild::StateName("tn"), "Tennessee");
  EXPECT_EQ(pnfbuild::StateName("GU"), "Guam");
  EXPECT_EQ(pnfbuild::StateName("XX"), "");
}

}  // namespace
