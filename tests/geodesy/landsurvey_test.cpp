/*
 * Tests the township record code: scrambling, encoding and index entries, section, quarter and
 * meridian names, the corner-offset descriptions of a point, cell lookup, section positions,
 * parsing of section text and the warning text. Most tests build a township whose 25 by 25 corner
 * grid lies on the zone-12 UTM plane in quarter-mile steps, so a point given in feet from a
 * section corner has known offsets. Corners are addressed as At(e, f), with e counting east and f
 * counting north from the township's south-west corner. PlsSectionOrigin gives a section's
 * south-west corner in that grid, and each section spans four steps each way.
 */
#include "geodesy/landsurvey.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "geodesy/utm.h"

namespace {

using namespace geodesy;

// One grid step is 402.336 m, which is exactly 1320 ft of 0.3048 m, so a section of four steps is
// 5280 ft wide.
constexpr long double kQuarterMile = 402.336L;  // metres
constexpr long double kFoot = 0.3048L;
// Every corner of the test township lies a whole number of steps east and north of this point.
constexpr long double kWestEasting = 420000, kSouthNorthing = 4500000;  // zone 12, near Salt Lake City

// A township laid out as a perfect square grid on the UTM plane of zone 12, so that the
// offsets of a point from the corners are known exactly. All corners known, uncertainty 1.
PlsTownship SquareTownship(PlsTownshipId id = {3, false, -4, false, 26}) {
  PlsTownship t;
  t.inUse = true;
  t.id = id;
  t.box = {44000.5, true, -90, 90, -180, 180};
  for (int e = 0; e < kPlsGridSize; ++e)
    for (int f = 0; f < kPlsGridSize; ++f) {
      const LatLon ll =
          UTMToLatLon(MakeUTM(12, kWestEasting + e * kQuarterMile, kSouthNorthing + f * kQuarterMile), kNAD27);
      // Fields are state, latitude, longitude and uncertainty: every corner is known (state 1)
      // with uncertainty 1.
      t.At(e, f) = {1, ll.Y, ll.X, 1};
    }
  // The whole-globe box set above is narrowed to the grid's outer corners plus 0.001 degree each
  // way, so points at the edge of the grid still fall inside it.
  t.box.north = t.At(24, 24).lat + 0.001L, t.box.south = t.At(0, 0).lat - 0.001L;
  t.box.east = t.At(24, 0).lon + 0.001L, t.box.west = t.At(0, 24).lon - 0.001L;
  return t;
}

// The point `west` feet west and `north` feet north of the south-east corner of section `s`.
LatLon FromSouthEast(int s, long double west, long double north) {
  int e = 0, f = 0;
  EXPECT_TRUE(PlsSectionOrigin(s, e, f));
  // A section's east edge lies four steps east of its origin, so `west` feet are subtracted there.
  // For section 12, with origin (20, 16), 1420 ft west gives easting 420000 + 24 × 402.336 −
  // 432.816 = 429223.248.
  return UTMToLatLon(MakeUTM(12, kWestEasting + (e + 4) * kQuarterMile - west * kFoot,
                             kSouthNorthing + f * kQuarterMile + north * kFoot),
                     kNAD27);
}

PlsTexts TextsAt(const PlsTownship& t, const LatLon& p) {
  const auto cell = FindPlsCell(t, p.X, p.Y);
  EXPECT_TRUE(cell.has_value());
  // A point outside every cell counts as a test failure, and the test goes on with empty texts
  // instead of stopping.
  return cell ? PlsDescriptions(t, *cell, p.X, p.Y) : PlsTexts{};
}

TEST(PlsScramble, EachRecordHasItsOwnKeyAndScramblingTwiceRestores) {
  std::set<int> keys;
  // Keys for record numbers 0 to 255 must spread over more than 100 distinct values.
  for (uint32_t n = 0; n < 256; ++n) keys.insert(PlsScrambleKey(n));
  EXPECT_GT(keys.size(), 100u);                       // a fixed key would give 1
  EXPECT_NE(PlsScrambleKey(0), PlsScrambleKey(256));  // the higher bytes count too

  std::vector<uint8_t> record(kPlsRecordSize);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> plain = record;
  PlsScramble(record.data(), 41);
  EXPECT_NE(record, plain);
  // The first byte is XORed with the record's key. Applying the same scramble a second time
  // restores every byte.
  EXPECT_EQ(record[0], plain[0] ^ PlsScrambleKey(41));
  PlsScramble(record.data(), 41);
  EXPECT_EQ(record, plain);
}

TEST(PlsRecord, EncodeDecodeKeepsEveryFieldAndTheIndexEntryCopiesTheRecord) {
  // A negative township and range, both half flags set and a negative meridian exercise the signed
  // and boolean fields of the id.
  PlsTownship t = SquareTownship({-12, true, 7, true, -3});
  t.recordNumber = 1234;
  t.At(3, 4).state = 0;
  t.At(24, 24).uncertainty = 7.25L;
  // The buffer is filled with 0xAA first, so the checked fields must be written by the encoder and
  // cannot be left over from a zeroed buffer.
  std::vector<uint8_t> record(kPlsRecordSize, 0xAA);
  EncodePlsTownship(t, record.data());
  EXPECT_TRUE(PlsRecordInUse(record.data()));
  const PlsTownship back = DecodePlsTownship(record.data());
  EXPECT_EQ(back.id, t.id);
  EXPECT_EQ(back.recordNumber, 1234);
  EXPECT_EQ(back.box.versionDate, t.box.versionDate);
  EXPECT_EQ(back.box.north, t.box.north);
  EXPECT_EQ(back.box.west, t.box.west);
  for (int e = 0; e < kPlsGridSize; ++e)
    for (int f = 0; f < kPlsGridSize; ++f) {
      EXPECT_EQ(back.At(e, f).state, t.At(e, f).state);
      EXPECT_EQ(back.At(e, f).lat, t.At(e, f).lat);
      EXPECT_EQ(back.At(e, f).lon, t.At(e, f).lon);
      EXPECT_EQ(back.At(e, f).uncertainty, t.At(e, f).uncertainty);
    }
  // Field positions: the grid starts at 184, corner (e, f) at 184 + e * 800 + f * 32.
  EXPECT_EQ(record[184 + 3 * 800 + 4 * 32], 0);
  // Corner (3, 4) was set unknown and encodes state 0. Its neighbour (3, 5) keeps state 1.
  EXPECT_EQ(record[184 + 3 * 800 + 5 * 32], 1);
  EXPECT_EQ(record[64], 0xF4);  // -12, little-endian
  // Byte 68, right after the four township bytes, is 1, matching the id's first flag.
  EXPECT_EQ(record[68], 1);

  uint8_t entry[kPlsIndexEntrySize];
  // The index entry is built from the encoded record bytes. Its record number is the 77 passed
  // here, not the 1234 stored in the township.
  EncodePlsIndexEntry(record.data(), 77, entry);
  const PlsIndexEntry e = DecodePlsIndexEntry(entry);
  EXPECT_EQ(e.recordNumber, 77u);
  EXPECT_EQ(e.id, t.id);
  EXPECT_EQ(e.box.south, t.box.south);
  EXPECT_EQ(e.box.east, t.box.east);
  EXPECT_TRUE(e.box.valid);

  // Clearing byte 0 alone is enough to mark the record as not in use.
  record[0] = 0;
  EXPECT_FALSE(PlsRecordInUse(record.data()));
}

TEST(PlsNames, SectionsQuartersAndMeridians) {
  const struct {
    int section, e, f;
  } origins[] = {{1, 20, 20}, {6, 0, 20},  {7, 0, 16}, {12, 20, 16}, {13, 20, 12}, {18, 0, 12},
                 {19, 0, 8},  {25, 20, 4}, {30, 0, 4}, {31, 0, 0},   {36, 20, 0}};
  // Sections run in rows of six from the north-east, alternating direction. 1 to 6 go west along
  // the top row, 7 to 12 go east along the next row, and 31 to 36 go east along the bottom row.
  for (const auto& c : origins) {
    int e = -1, f = -1;
    EXPECT_TRUE(PlsSectionOrigin(c.section, e, f));
    EXPECT_EQ(e, c.e) << c.section;
    EXPECT_EQ(f, c.f) << c.section;
  }
  int e = 0, f = 0;
  // Section numbers outside 1 to 36 are refused.
  EXPECT_FALSE(PlsSectionOrigin(0, e, f));
  EXPECT_FALSE(PlsSectionOrigin(37, e, f));

  const char* names[16] = {"SW\xBC SW\xBC", "SE\xBC SW\xBC", "SW\xBC SE\xBC", "SE\xBC SE\xBC",
                           "NW\xBC SW\xBC", "NE\xBC SW\xBC", "NW\xBC SE\xBC", "NE\xBC SE\xBC",
                           "SW\xBC NW\xBC", "SE\xBC NW\xBC", "SW\xBC NE\xBC", "SE\xBC NE\xBC",
                           "NW\xBC NW\xBC", "NE\xBC NW\xBC", "NW\xBC NE\xBC", "NE\xBC NE\xBC"};
  // Index q is column q % 4 and row q / 4, counted from the section's south-west cell. So q = 6
  // (column 2, row 1) is the NW part of the SE quarter.
  for (int q = 0; q < 16; ++q) EXPECT_EQ(PlsQuarterQuarterName(q), names[q]) << q;

  EXPECT_EQ(PlsMeridianName(4), "Forth");
  EXPECT_EQ(PlsMeridianName(15), "Humbolt");
  EXPECT_EQ(PlsMeridianName(14), "Gila & Salt River");
  EXPECT_EQ(PlsMeridianName(26), "Salt Lake");
  EXPECT_EQ(PlsMeridianName(-5), "Seward");
  // Codes without a name, such as 99 and 0, come back as their number.
  EXPECT_EQ(PlsMeridianName(99), "99");
  EXPECT_EQ(PlsMeridianName(0), "0");

  EXPECT_EQ(PlsSectionText({3, false, -4, false, 26}, 12), "Sec 12 T 3N R 4W PM Salt Lake");
  // Section, township and range numbers are right-aligned to two characters. H marks a half
  // township or range. A negative township prints S and a negative range prints W.
  EXPECT_EQ(PlsSectionText({-9, true, 12, true, 99}, 5), "Sec  5 T 9HS R 12HE PM 99");
}

TEST(PlsDescriptions, OffsetsFromEachCornerAndTheCompactCode) {
  const PlsTownship t = SquareTownship();
  // 1420 ft west and 2740 ft north of the south-east corner of section 12.
  const PlsTexts x = TextsAt(t, FromSouthEast(12, 1420, 2740));
  const std::string sec = "Sec 12 T 3N R 4W PM Salt Lake";
  EXPECT_EQ(x[0], "SW\xBC NE\xBC " + sec);
  // Offsets from the west or south are the section width minus the other offset: 5280 − 1420 =
  // 3860 E, and 5280 − 2740 = 2540 S.
  EXPECT_EQ(x[2], "3860E 2540S from NW " + sec);
  EXPECT_EQ(x[3], "1420W 2540S from NE " + sec);
  EXPECT_EQ(x[4], "1420W 2740N from SE " + sec);
  EXPECT_EQ(x[5], "3860E 2740N from SW " + sec);
  EXPECT_EQ(x[1], x[3]);  // all corners alike: the corner of the point's quarter
  // Letters A, B, C and D name the NE, NW, SW and SE parts at each halving. The point lies in the
  // NE quarter (A). Measured from that quarter's SE corner it is 1420 W and 100 N, which is its SW
  // part (C). From that part's SE corner it is 100 W and 100 N, which is SE (D).
  EXPECT_EQ(x[6], "PM26 T03N R04W S12ACD");

  // Quarter letters by successive halving from the south-east corner.
  const struct {
    long double west, north;
    const char* code;
  } codes[] = {{700, 1420, "DAC"}, {10, 10, "DDD"}, {5270, 5270, "BBB"}, {2700, 100, "CDD"}, {100, 2700, "ADD"}};
  for (const auto& c : codes) {
    const PlsTexts y = TextsAt(t, FromSouthEast(12, c.west, c.north));
    EXPECT_EQ(y[6], std::string("PM26 T03N R04W S12") + c.code) << c.west << " " << c.north;
  }

  // Half townships, south and west, and a meridian without a name.
  const PlsTexts z = TextsAt(SquareTownship({-3, true, 14, false, 99}), FromSouthEast(36, 100, 100));
  EXPECT_EQ(z[0], "SE\xBC SE\xBC Sec 36 T 3HS R 14E PM 99");
  // The compact code pads township and range to two digits, and keeps the H before the direction
  // letter.
  EXPECT_EQ(z[6], "PM99 T03HS R14E S36DDD");
  // Offsets are right-aligned to four characters, so 100 ft prints as " 100".
  EXPECT_EQ(z[4], " 100W  100N from SE Sec 36 T 3HS R 14E PM 99");
}

TEST(PlsDescriptions, BestCornerAndUnknownCorners) {
  const LatLon p = FromSouthEast(12, 1420, 2740);  // in the north-east quarter
  int e = 0, f = 0;
  // Corner (e + 4, f + 4) is the north-east corner of section 12, the one changed in each block
  // below.
  PlsSectionOrigin(12, e, f);
  const std::string sec = "Sec 12 T 3N R 4W PM Salt Lake";
  {
    // A poorer NE corner spoils the NE, NW and SE offsets: SW is best and too much better
    // for the quarter's corner to win.
    PlsTownship t = SquareTownship();
    t.At(e + 4, f + 4).uncertainty = 3;
    EXPECT_EQ(TextsAt(t, p)[1], "3860E 2740N from SW " + sec);
    // Slightly poorer (within 5 %): the quarter's corner still wins.
    t.At(e + 4, f + 4).uncertainty = 1.05L;
    EXPECT_EQ(TextsAt(t, p)[1], "1420W 2540S from NE " + sec);
  }
  {
    // An unknown NE corner: every offset that needs it is unknown.
    PlsTownship t = SquareTownship();
    t.At(e + 4, f + 4).state = 0;
    const PlsTexts x = TextsAt(t, p);
    EXPECT_EQ(x[2], "NW corner offsets unknown");
    EXPECT_EQ(x[3], "NE corner offsets unknown");
    EXPECT_EQ(x[4], "SE corner offsets unknown");
    EXPECT_EQ(x[5], "3860E 2740N from SW " + sec);
    EXPECT_EQ(x[1], x[5]);
    // The compact code takes the same unknown text as the SE offset.
    EXPECT_EQ(x[6], "SE corner offsets unknown");
  }
  {
    // No section corner known: the quarter's corner text wins over the bare section text.
    PlsTownship t = SquareTownship();
    // All four corners of section 12 are made unknown.
    for (int de : {0, 4})
      for (int df : {0, 4}) t.At(e + de, f + df).state = 0;
    const PlsTexts x = TextsAt(t, p);
    EXPECT_EQ(x[0], "SW\xBC NE\xBC " + sec);
    // The best-corner text falls back to the point's quarter corner, NE, even though that corner
    // is unknown.
    EXPECT_EQ(x[1], "NE corner offsets unknown");
  }
}

TEST(PlsCells, EachCellHoldsItsCentreAndCellsWithAnUnknownCornerHoldNothing) {
  PlsTownship t = SquareTownship();
  // Outside the township.
  const LatLon outside = UTMToLatLon(MakeUTM(12, kWestEasting - 100, kSouthNorthing + 100), kNAD27);
  EXPECT_FALSE(FindPlsCell(t, outside.X, outside.Y));
  // Every cell centre is found in its own section and quarter.
  for (int s = 1; s <= 36; ++s) {
    int e = 0, f = 0;
    PlsSectionOrigin(s, e, f);
    for (int q = 0; q < 16; ++q) {
      // Centre of cell q in section s: column q % 4 and row q / 4 from the section origin, half a
      // step in.
      const LatLon c = UTMToLatLon(MakeUTM(12, kWestEasting + (e + q % 4 + 0.5L) * kQuarterMile,
                                           kSouthNorthing + (f + q / 4 + 0.5L) * kQuarterMile),
                                   kNAD27);
      const auto cell = FindPlsCell(t, c.X, c.Y);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->section, s);
      EXPECT_EQ(cell->quarter, q);
    }
  }
  // A cell with one unknown corner holds nothing.
  const LatLon inCell =
      UTMToLatLon(MakeUTM(12, kWestEasting + 2.5L * kQuarterMile, kSouthNorthing + 0.5L * kQuarterMile), kNAD27);
  ASSERT_TRUE(FindPlsCell(t, inCell.X, inCell.Y));
  t.At(3, 1).state = 4;  // states other than 1 .. 3 are unknown too
  EXPECT_FALSE(FindPlsCell(t, inCell.X, inCell.Y));
}

TEST(PlsSectionPosition, CentreThenInnerRingThenOutlineThenTheTownshipBox) {
  PlsTownship t = SquareTownship();
  int e = 0, f = 0;
  PlsSectionOrigin(8, e, f);
  // Both lambdas yield (lat, lon) pairs, so whole positions are compared at once.
  auto at = [&](int de, int df) { return std::pair(t.At(e + de, f + df).lat, t.At(e + de, f + df).lon); };
  auto got = [&] {
    const auto p = PlsSectionPositionIn(t, 8);
    EXPECT_TRUE(p);
    return p ? std::pair(p->Y, p->X) : std::pair<long double, long double>();
  };
  // Fallback order: first the centre corner (2, 2). With that unknown, (1, 1) is taken from the
  // inner ring. With the whole inner ring unknown, the outline is used from (0, 0), and then (1,
  // 0).
  EXPECT_EQ(got(), at(2, 2));
  t.At(e + 2, f + 2).state = 0;
  EXPECT_EQ(got(), at(1, 1));
  for (int de = 1; de <= 3; ++de)
    for (int df = 1; df <= 3; ++df) t.At(e + de, f + df).state = 0;
  EXPECT_EQ(got(), at(0, 0));
  t.At(e, f).state = 0;
  EXPECT_EQ(got(), at(1, 0));
  for (int de = 0; de <= 4; ++de)
    for (int df = 0; df <= 4; ++df) t.At(e + de, f + df).state = 0;
  // With every corner of the section unknown, the result is the midpoint of the township box in
  // latitude and longitude.
  EXPECT_EQ(got(), std::pair((t.box.north + t.box.south) / 2, (t.box.east + t.box.west) / 2));
  EXPECT_FALSE(PlsSectionPositionIn(t, 0));
  EXPECT_FALSE(PlsSectionPositionIn(t, 37));
}

TEST(PlsSectionText, AcceptedWordsAndTheCauseOfEachRefusal) {
  const struct {
    const char* text;
    PlsTownshipId id;
    int section;
  } good[] = {
      {"T1S R1W S12 SLM", {-1, false, -1, false, 26}, 12},    {"pm26 t03n r04w s12", {3, false, -4, false, 26}, 12},
      {"S36, T9HS, R2HE, PM-5", {-9, true, 2, true, -5}, 36}, {"GSRM T2N R3E S1", {2, false, 3, false, 14}, 1},
      {"T2N R3E S1 PM99", {2, false, 3, false, 99}, 1},
  };
  // Words may come in any order, in lower case and with commas. Numbers may be zero-padded. The
  // meridian may be given as PM<code>, including a negative code, or as an abbreviation (SLM gives
  // 26, GSRM gives 14).
  for (const auto& c : good) {
    std::string error;
    const auto r = ParsePlsSection(c.text, error);
    ASSERT_TRUE(r) << c.text << ": " << error;
    EXPECT_EQ(r->id, c.id) << c.text;
    EXPECT_EQ(r->section, c.section) << c.text;
  }
  const struct {
    const char* text;
    const char* cause;
  } bad[] = {
      {"T1S R1W SLM", "no section (S1 .. S36)"},
      {"R1W S1 SLM", "no township (T<number>N or T<number>S)"},
      {"T1S S1 SLM", "no range (R<number>E or R<number>W)"},
      {"T1S R1W S1", "no meridian (PM<code> or an abbreviation such as SLM)"},
      {"T1S R1W S37 SLM", "section S37 is not S1 .. S36"},
      {"T1X R1W S1 SLM", "township T1X is not T<number>[H]N or T<number>[H]S"},
      {"T1S R1N S1 SLM", "range R1N is not R<number>[H]E or R<number>[H]W"},
      {"T1S R1W S1 SM", "meridian SM fits more than one (PM2, PM6, PM-5); give its code as PM<code>"},
      {"T1S R1W S1 XYZ", "unknown word XYZ (no township, range, section or meridian)"},
      {"T1S T2S R1W S1 SLM", "more than one township (T2S)"},
      {"T1S R1W S1 SLM PM26", "more than one meridian (PM26)"},
      {"", "no township (T<number>N or T<number>S)"},
  };
  // The empty text lacks all four parts and reports the township, so the township is checked first
  // among the missing parts. An ambiguous meridian lists every code it could mean.
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(ParsePlsSection(c.text, error)) << c.text;
    EXPECT_EQ(error, c.cause) << c.text;
  }
}

TEST(PlsWarning, FivePartsBetweenTheHeadingAndTheClosingLine) {
  const std::string w = PlsWarningText();
  // rfind with start 0 can only match at position 0, so this checks that the text begins with the
  // heading.
  EXPECT_EQ(w.rfind("W A R N I N G !\r\n\r\n", 0), 0u);
  const std::string last = "The user is cautioned to consult a Licensed Professional Surveyor.";
  ASSERT_GE(w.size(), last.size());
  EXPECT_EQ(w.substr(w.size() - last.size()), last);
  size_t blocks = 1;
  // Each blank-line separator adds one block to the starting count of one, so six separators give
  // the seven blocks expected.
  for (size_t at = 0; (at = w.find("\r\n\r\n", at)) != std::string::npos; at += 4) ++blocks;
  EXPECT_EQ(blocks, 7u);  // heading, five paragraphs, closing line
}

}  // namespace
