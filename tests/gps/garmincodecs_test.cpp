/*
 * Tests the Garmin data codecs and the product table without any port. Each encoder fills a byte
 * vector in the layout of its numbered data type, and the matching decoder reads it back or
 * returns kTooLittleData when the bytes run short. The waypoint cases round-trip one sample
 * through every supported type, checking the encoded size and which fields survive. Other tests
 * cover route headers and links, track points, positions, semicircle conversion and text cleaning.
 * The product table maps a product ID and version to an entry of type indices, with entry 0
 * reserved for a capability report registered while running.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/binary.h"
#include "gps/garmincodecs.h"
#include "gps/garminproducts.h"
#include "gps/gpserrors.h"

namespace {

using gps::GarminWaypoint;

// The mixed-case text with punctuation shows the cleaning, and the set symbol and altitude show
// which types keep them.
GarminWaypoint Sample() {
  GarminWaypoint w;
  w.Ident = "Camp 4";
  w.Comment = "north-side, 2";
  w.Position = geodesy::LatLon{-111.25, 40.5, geodesy::kWGS84};
  w.Symbol = 42;
  w.AltitudeMetres = 1523;
  return w;
}

// Per type: encoded size for Sample(), and what survives the round trip.
struct TypeCase {
  // type is the data type number, size the exact encoded length for Sample(), and the flags say
  // which fields a round trip must keep.
  int type;
  size_t size;
  bool keepsIdent, keepsSymbol, keepsAltitude;
};

class WaypointTypes : public testing::TestWithParam<TypeCase> {};

TEST_P(WaypointTypes, EncodeThenDecodeKeepsWhatTheTypeCarries) {
  const TypeCase c = GetParam();
  std::vector<uint8_t> data;
  // The third argument is the default icon, and -1 supplies none.
  ASSERT_EQ(gps::EncodeWaypoint(c.type, Sample(), -1, data), gps::kNoError);
  EXPECT_EQ(data.size(), c.size);
  GarminWaypoint back;
  ASSERT_EQ(gps::DecodeWaypoint(c.type, data, back), gps::kNoError);
  EXPECT_NEAR(static_cast<double>(back.Position.Y), 40.5, 1e-7);
  EXPECT_NEAR(static_cast<double>(back.Position.X), -111.25, 1e-7);
  EXPECT_EQ(back.Position.Datum, geodesy::kWGS84);
  // Trailing spaces are trimmed because fixed-width fields come back padded. An all-space field
  // gives npos, and npos + 1 wraps to 0, an empty string.
  const std::string ident = back.Ident.substr(0, back.Ident.find_last_not_of(' ') + 1);
  if (c.keepsIdent) {
    // For D105 and D106, the decoded ident equals the cleaned comment text.
    EXPECT_EQ(ident, c.type == 105 || c.type == 106 ? "NORTH-SIDE 2" : "CAMP4");
  }
  const std::string comment = back.Comment.substr(0, back.Comment.find_last_not_of(' ') + 1);
  // The comment must survive for every type.
  EXPECT_EQ(comment, "NORTH-SIDE 2");
  if (c.keepsSymbol) {
    EXPECT_EQ(back.Symbol, 42);
  }
  if (c.keepsAltitude) {
    ASSERT_TRUE(back.AltitudeMetres.has_value());
    EXPECT_NEAR(*back.AltitudeMetres, 1523, 1e-3);
  } else {
    EXPECT_FALSE(back.AltitudeMetres.has_value());
  }
  // Cut short: too little data.
  data.resize(data.size() / 2);
  // Half the bytes, or none at all, is too little data for every type.
  EXPECT_EQ(gps::DecodeWaypoint(c.type, data, back), gps::kTooLittleData);
  EXPECT_EQ(gps::DecodeWaypoint(c.type, {}, back), gps::kTooLittleData);
}

// Symbols are lost only by D100 and D150 to D152. Altitude is kept only by D108, D109 and the D15x
// types. The lambda names each case "D" plus its number.
INSTANTIATE_TEST_SUITE_P(Codecs, WaypointTypes,
                         testing::Values(TypeCase{100, 58, true, false, false}, TypeCase{101, 63, true, true, false},
                                         TypeCase{102, 64, true, true, false}, TypeCase{103, 60, true, true, false},
                                         TypeCase{104, 65, true, true, false}, TypeCase{105, 23, true, true, false},
                                         TypeCase{106, 38, true, true, false}, TypeCase{107, 65, true, true, false},
                                         TypeCase{108, 69, true, true, true}, TypeCase{109, 73, true, true, true},
                                         TypeCase{150, 115, true, false, true}, TypeCase{151, 124, true, false, true},
                                         TypeCase{152, 124, true, false, true}, TypeCase{154, 126, true, true, true},
                                         TypeCase{155, 127, true, true, true}),
                         [](const auto& info) { return "D" + std::to_string(info.param.type); });

TEST(GarminWaypointCodec, D109StartsWithItsDataTypeAndAttributes) {
  std::vector<uint8_t> d108, d109;
  ASSERT_EQ(gps::EncodeWaypoint(108, Sample(), -1, d108), gps::kNoError);
  ASSERT_EQ(gps::EncodeWaypoint(109, Sample(), -1, d109), gps::kNoError);
  // Byte 0 carries the data type, 0 for D108 and 1 for D109, and byte 3 differs as 0x60 against
  // 0x70.
  EXPECT_EQ(d108[0], 0x00);
  EXPECT_EQ(d108[3], 0x60);
  EXPECT_EQ(d109[0], 0x01);
  EXPECT_EQ(d109[3], 0x70);
  // D109 carries the estimated time en route (none) after the country code.
  EXPECT_EQ(common::ReadU32LE(&d109[48]), 0xFFFFFFFFu);
}

TEST(GarminWaypointCodec, UnknownAltitudeIsSentAsTheProtocolsUnknownValue) {
  GarminWaypoint w = Sample();
  w.AltitudeMetres.reset();
  for (int type : {108, 109}) {
    std::vector<uint8_t> d;
    ASSERT_EQ(gps::EncodeWaypoint(type, w, -1, d), gps::kNoError);
    // Both types write 1.0e25 at offset 32 for an unknown altitude and decode it back as unknown.
    EXPECT_EQ(common::ReadF32LE(&d[32]), 1.0e25f) << type;
    GarminWaypoint back;
    ASSERT_EQ(gps::DecodeWaypoint(type, d, back), gps::kNoError);
    EXPECT_FALSE(back.AltitudeMetres.has_value());
  }
}

TEST(GarminWaypointCodec, AltitudesOutsideTheRangeAreUnknown) {
  // One altitude far above and one far below the accepted range both decode as unknown.
  for (double alt : {30000.0, -5000.0}) {
    GarminWaypoint w = Sample();
    w.AltitudeMetres = alt;
    std::vector<uint8_t> d;
    ASSERT_EQ(gps::EncodeWaypoint(108, w, -1, d), gps::kNoError);
    GarminWaypoint back;
    ASSERT_EQ(gps::DecodeWaypoint(108, d, back), gps::kNoError);
    EXPECT_FALSE(back.AltitudeMetres.has_value()) << alt;
  }
}

TEST(GarminWaypointCodec, DefaultSymbolsAreReadAsNone) {
  GarminWaypoint w = Sample();
  w.Symbol = -1;
  std::vector<uint8_t> d;
  ASSERT_EQ(gps::EncodeWaypoint(103, w, -1, d), gps::kNoError);
  // D103 stores the symbol at offset 58 and D101 at offset 62, each using its own value for none,
  // and both decode as -1.
  EXPECT_EQ(d[58], 0) << "D103 writes no symbol as 0";
  GarminWaypoint back;
  ASSERT_EQ(gps::DecodeWaypoint(103, d, back), gps::kNoError);
  EXPECT_EQ(back.Symbol, -1);
  ASSERT_EQ(gps::EncodeWaypoint(101, w, -1, d), gps::kNoError);
  EXPECT_EQ(d[62], 18) << "D101 writes no symbol as 18";
  ASSERT_EQ(gps::DecodeWaypoint(101, d, back), gps::kNoError);
  EXPECT_EQ(back.Symbol, -1);
  ASSERT_EQ(gps::EncodeWaypoint(108, w, 7, d), gps::kNoError);
  // When the symbol is none, D108 writes the default icon 7 as a 16-bit value at offset 4.
  EXPECT_EQ(common::ReadU16LE(&d[4]), 7) << "the default icon setting stands in for none";
}

TEST(GarminWaypointCodec, SymbolTooLargeForAByteIsARangeError) {
  GarminWaypoint w = Sample();
  w.Symbol = 256;
  std::vector<uint8_t> d;
  // 256 does not fit D101's symbol byte, but D102 accepts it.
  EXPECT_EQ(gps::EncodeWaypoint(101, w, -1, d), gps::kOutOfRange);
  EXPECT_EQ(gps::EncodeWaypoint(102, w, -1, d), gps::kNoError);
}

TEST(GarminWaypointCodec, UnknownTypeIsABadWaypointType) {
  std::vector<uint8_t> d;
  GarminWaypoint back;
  // 110 is not an encodable type, and 153 is refused on decoding even with 200 bytes.
  EXPECT_EQ(gps::EncodeWaypoint(110, Sample(), -1, d), gps::kBadWaypointType);
  EXPECT_EQ(gps::DecodeWaypoint(153, std::vector<uint8_t>(200), back), gps::kBadWaypointType);
}

TEST(GarminWaypointCodec, ZeroTerminatedTextWithoutItsZeroIsTooLittleData) {
  std::vector<uint8_t> d;
  ASSERT_EQ(gps::EncodeWaypoint(108, Sample(), -1, d), gps::kNoError);
  d.resize(50);  // cut inside the ident
  GarminWaypoint back;
  // Without the ident's terminating zero inside the data, decoding returns kTooLittleData.
  EXPECT_EQ(gps::DecodeWaypoint(108, d, back), gps::kTooLittleData);
}

TEST(GarminText, IdentsAndCommentsAreCleaned) {
  // CleanIdent upper-cases and drops spaces and '#'. CleanComment keeps the hyphen and space but
  // drops the comma. An empty ident stays empty.
  EXPECT_EQ(gps::CleanIdent("  My Spot #1 "), "MYSPOT1");
  EXPECT_EQ(gps::CleanComment("North-side, 2"), "NORTH-SIDE 2");
  EXPECT_EQ(gps::CleanIdent(""), "");
}

struct SemicircleCase {
  const char* name;
  long double degrees;
  int32_t semicircles;
};

class Semicircles : public testing::TestWithParam<SemicircleCase> {};

TEST_P(Semicircles, ConvertBothWays) {
  const auto& c = GetParam();
  // 2^31 semicircles span 180 degrees, and the result is rounded. 40.5 × 2147483648 / 180 =
  // 483183820.8, which gives 483183821, and 90 gives exactly 2^30.
  EXPECT_EQ(gps::DegreesToSemicircles(c.degrees), c.semicircles);
  const long double back = gps::SemicirclesToDegrees(c.semicircles);
  // +180 would be 2^31, one past INT32_MAX, so it encodes as INT32_MIN and decodes as -180, the
  // same meridian.
  const long double expected = c.degrees == 180 ? -180 : c.degrees;
  EXPECT_NEAR(static_cast<double>(back), static_cast<double>(expected), 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Values, Semicircles,
                         testing::Values(SemicircleCase{"Zero", 0, 0}, SemicircleCase{"Ninety", 90, 1073741824},
                                         SemicircleCase{"MinusNinety", -90, -1073741824},
                                         SemicircleCase{"MinusOneEighty", -180, INT32_MIN},
                                         SemicircleCase{"PlusOneEightyWrapsToTheSameMeridian", 180, INT32_MIN},
                                         SemicircleCase{"Fraction", 40.5, 483183821}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GarminRouteHeader, EachTypeCarriesNumberOrName) {
  std::vector<uint8_t> d;
  gps::GarminRoute r;
  ASSERT_EQ(gps::EncodeRouteHeader(200, 7, "Trip", d), gps::kNoError);
  // D200 is a single byte, the route number.
  EXPECT_EQ(d, std::vector<uint8_t>{7});
  ASSERT_EQ(gps::DecodeRouteHeader(200, d, r), gps::kNoError);
  EXPECT_EQ(r.Number, 7);
  ASSERT_EQ(gps::EncodeRouteHeader(201, 3, "Big trip", d), gps::kNoError);
  // D201 is 21 bytes: the number byte plus a 20-character name padded with spaces.
  EXPECT_EQ(d.size(), 21u);
  ASSERT_EQ(gps::DecodeRouteHeader(201, d, r), gps::kNoError);
  EXPECT_EQ(r.Number, 3);
  EXPECT_EQ(r.Name, "BIG TRIP            ");
  ASSERT_EQ(gps::EncodeRouteHeader(202, 0, "Big trip", d), gps::kNoError);
  // D202 is just the name and its terminating zero, 8 + 1 = 9 bytes.
  EXPECT_EQ(d.size(), 9u);
  ASSERT_EQ(gps::DecodeRouteHeader(202, d, r), gps::kNoError);
  EXPECT_EQ(r.Name, "BIG TRIP");
  EXPECT_EQ(gps::DecodeRouteHeader(201, {1, 2}, r), gps::kTooLittleData);
  EXPECT_EQ(gps::DecodeRouteHeader(200, {}, r), gps::kTooLittleData);
  // The route link record is 21 bytes.
  EXPECT_EQ(gps::EncodeRouteLink().size(), 21u);
}

TEST(GarminTrackPoint, D300AndD301RoundTripWithTheReceiversEpoch) {
  gps::GarminTrackPoint p;
  p.Position = geodesy::LatLon{151.5, -33.25, geodesy::kWGS84};
  p.Time = 1588334400;  // 2020-05-01 12:00:00 UTC
  p.AltitudeMetres = 120.5;
  p.NewTrack = true;
  std::vector<uint8_t> d;
  ASSERT_EQ(gps::EncodeTrackPoint(301, p, d), gps::kNoError);
  ASSERT_EQ(d.size(), 21u);
  // The time at offset 8 is stored as Unix seconds minus 631065600, the receiver's epoch offset.
  EXPECT_EQ(common::ReadU32LE(&d[8]), 1588334400u - 631065600u);
  gps::GarminTrackPoint back;
  ASSERT_EQ(gps::DecodeTrackPoint(301, d, back), gps::kNoError);
  EXPECT_EQ(back.Time, p.Time);
  EXPECT_NEAR(*back.AltitudeMetres, 120.5, 1e-4);
  EXPECT_TRUE(back.NewTrack);
  ASSERT_EQ(gps::EncodeTrackPoint(300, p, d), gps::kNoError);
  // D300 is 13 bytes and has no altitude, so the decoded altitude is unknown.
  ASSERT_EQ(d.size(), 13u);
  ASSERT_EQ(gps::DecodeTrackPoint(300, d, back), gps::kNoError);
  EXPECT_FALSE(back.AltitudeMetres.has_value());
  EXPECT_NEAR(static_cast<double>(back.Position.X), 151.5, 1e-7);
  // One byte short is already too little data.
  d.pop_back();
  EXPECT_EQ(gps::DecodeTrackPoint(300, d, back), gps::kTooLittleData);
}

TEST(GarminPosition, RadiansLatitudeFirst) {
  const auto d = gps::EncodePosition(geodesy::LatLon{-111.5, 40.25, geodesy::kWGS84});
  ASSERT_EQ(d.size(), 16u);
  // The first double is the latitude in radians.
  EXPECT_NEAR(common::ReadF64LE(d.data()), 40.25 * M_PI / 180, 1e-12);
  geodesy::LatLon ll;
  ASSERT_EQ(gps::DecodePosition(d, ll), gps::kNoError);
  EXPECT_NEAR(static_cast<double>(ll.X), -111.5, 1e-9);
  EXPECT_NEAR(static_cast<double>(ll.Y), 40.25, 1e-9);
  // 15 bytes is one short of two doubles.
  EXPECT_EQ(gps::DecodePosition(std::vector<uint8_t>(15), ll), gps::kTooLittleData);
}

}  // namespace

namespace {

TEST(GarminProductTable, LooksUpByLowByteAndVersion) {
  gps::GarminProductTable table;
  // The 51 entries include entry 0.
  ASSERT_EQ(table.Entries().size(), 51u);
  // Find matches the low byte of the ID and a version threshold. Product 29 changes entry between
  // versions 399 and 400, and product 77 between 100 and 320. No match returns -1.
  const int gps12 = table.Find(77, 320);
  ASSERT_EQ(gps12, 40);
  // WaypointType is an index into kWaypointTypeNumbers, not a type number.
  EXPECT_EQ(gps::kWaypointTypeNumbers[table.Entries()[40].WaypointType], 103);
  EXPECT_EQ(table.Find(77, 100), 39);
  EXPECT_EQ(table.Find(77 + 256, 100), 39) << "only the low byte of the ID counts";
  EXPECT_EQ(table.Find(29, 399), 9);
  EXPECT_EQ(table.Find(29, 400), 10);
  EXPECT_EQ(table.Find(200, 0), -1);
}

TEST(GarminProductTable, RegistersACapabilityReportInEntryZero) {
  gps::GarminProductTable table;
  // The report is a series of triples: a tag letter, then a 16-bit little-endian number. 'D',45,1
  // is 45 + 256 = 301, and 'D',17,3 is 17 + 3 × 256 = 785.
  const std::vector<uint8_t> report = {'L', 2,   0,   'A', 11,  0,  'A', 100, 0,  'D', 109, 0, 'D', 201,
                                       0,   'D', 210, 0,   'D', 45, 1,   'D', 17, 3,   'X', 1, 0};
  const std::string text = table.Register(404, "Unit", report);
  // The text lists every tag and number from the report, with '#' or "#?" marks added as shown.
  EXPECT_EQ(text, "Registered Prod ID 404  Desc Unit  L2  A11  A100#  D109  D201  D210  D301  D785#?  X1#");
  const gps::GarminProduct& p = table.Entries()[0];
  EXPECT_EQ(p.LinkProtocol, 1);
  EXPECT_EQ(p.CommandProtocol, 1);
  // Entry fields hold indices, so D109 is stored as 9.
  EXPECT_EQ(p.WaypointType, 9);
  EXPECT_EQ(p.RouteHeaderType, 1);
  EXPECT_EQ(p.RouteLinks, 1);
  EXPECT_EQ(p.TrackType, 1);
  // After registration, product 404 is found at entry 0.
  EXPECT_EQ(table.Find(404, 5), 0);
}

}  // namespace
