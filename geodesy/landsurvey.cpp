/*
 * Reads and writes fixed-size binary Public Land Survey township records, finds the section and
 * quarter-quarter holding a position, describes the position in several text forms and parses
 * typed section requests. A record holds the township identity, a latitude-longitude bounding box
 * and a grid of corner points. The whole record is XOR-scrambled with one byte derived from its
 * record number, and index entries repeat its box and identity bytes after the record number.
 * FindPlsCell locates a grid cell; PlsDescriptions then projects the point and the section's four
 * corners into one NAD27 UTM zone to measure offsets along the section edges. PlsSectionOrigin
 * maps sections 1 to 36 onto the grid, each section spanning four by four cells.
 */
#include "geodesy/landsurvey.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/binary.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/utm.h"

namespace geodesy {
namespace {

// Record layout.
constexpr size_t kInUse = 0, kTownship = 64, kTownshipHalf = 68, kRange = 72, kRangeHalf = 76, kMeridian = 80,
                 kRecordNumber = 128, kVersionDate = 132, kBoxValid = 140, kNorth = 142, kSouth = 152, kEast = 162,
                 kWest = 172;
// Corner record layout.
constexpr size_t kCornerState = 0, kCornerLat = 2, kCornerLon = 12, kCornerUncertainty = 22;
// Index entry layout: the record number, record bytes 132 .. 183 and 64 .. 83.
constexpr size_t kEntryBox = 4, kEntryId = 56, kBoxBytes = 52, kIdBytes = 20;

// Feet per metre for the offset texts and the compact code.
constexpr long double kFeetPerMetre = 3.2808398950131233596L;

struct NamedMeridian {
  int32_t code;
  const char* name;
};
constexpr NamedMeridian kMeridians[] = {
    {2, "Second"},      {4, "Forth"},         {5, "Fifth"},       {6, "Sixth"},
    {7, "Black Hills"}, {8, "Boise"},         {11, "Cimarron"},   {14, "Gila & Salt River"},
    {15, "Humbolt"},    {17, "Indian"},       {20, "Montana"},    {21, "Mount Diablo"},
    {22, "Navajo"},     {23, "New Mexico"},   {26, "Salt Lake"},  {27, "San Bernardino"},
    {30, "Uintah"},     {31, "Ute"},          {33, "Willamette"}, {34, "Wind River"},
    {-5, "Seward"},     {-4, "Copper River"}, {-3, "Fairbanks"},  {-2, "Kateel"},
    {-1, "Umiat"},
};

// Offsets are written as record offset minus kVersionDate, so one decoder serves a record (given
// record + 132) and an index entry (given entry + 4). The bounds follow 10 bytes apart from byte
// 142.
PlsTownshipBox DecodeBox(const uint8_t* p) {  // p at record byte 132
  PlsTownshipBox b;
  b.versionDate = common::ReadF64LE(p + kVersionDate - kVersionDate);
  b.valid = p[kBoxValid - kVersionDate] != 0;
  b.north = common::ReadExtended(p + kNorth - kVersionDate);
  b.south = common::ReadExtended(p + kSouth - kVersionDate);
  b.east = common::ReadExtended(p + kEast - kVersionDate);
  b.west = common::ReadExtended(p + kWest - kVersionDate);
  return b;
}

// Same relative scheme from byte 64, so it also reads an index entry's identity at offset 56.
PlsTownshipId DecodeId(const uint8_t* p) {  // p at record byte 64
  PlsTownshipId id;
  id.township = common::ReadI32LE(p + kTownship - kTownship);
  id.townshipHalf = p[kTownshipHalf - kTownship] != 0;
  id.range = common::ReadI32LE(p + kRange - kTownship);
  id.rangeHalf = p[kRangeHalf - kTownship] != 0;
  id.meridian = common::ReadI32LE(p + kMeridian - kTownship);
  return id;
}

// |n| without overflow for the most negative value.
long long Magnitude(int32_t n) { return std::llabs(static_cast<long long>(n)); }

// Right-aligns `n` in `width` characters, padding with zeros when `zeros` is set; 7 with width 2
// gives " 7" or "07". Wider numbers are not cut.
std::string Padded(long long n, int width, bool zeros) {
  char b[32];
  std::snprintf(b, sizeof b, zeros ? "%0*lld" : "%*lld", width, n);
  return b;
}

// Offsets of the position from the section's corners, in metres on the UTM plane.
struct Plane {
  long double x = 0, y = 0;
};

// Projects in NAD27 into the zone passed in, so the point and the corners share one plane even
// across a zone edge.
bool Project(long double lon, long double lat, int32_t zone, Plane& out) {
  UtmCoord u;
  if (!TryLatLonToUTM(MakeLatLon(lat, lon), kNAD27, zone, u)) return false;
  out = {u.Easting, u.Northing};
  return std::isfinite(static_cast<double>(out.x)) && std::isfinite(static_cast<double>(out.y));
}

// The projection of (p - a) on the unit vector from a to b; NaN when a and b coincide.
long double Along(const Plane& p, const Plane& a, const Plane& b) {
  // With a at (0,0), b at (10,0) and p at (3,4), this gives 3, the distance of p along the edge
  // from a.
  const long double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
  return ((p.x - a.x) * dx + (p.y - a.y) * dy) / len;
}

std::string OffsetPart(long double metres, const char* positive, const char* negative) {
  const long double feet = metres * kFeetPerMetre;
  // Whole feet, right-aligned in 4 characters, with the positive letter for zero. Example: -12.3 m
  // is -40.35 ft, giving "  40" and the negative letter.
  return Padded(std::llround(std::fabs(static_cast<double>(feet))), 4, false) + (feet >= 0 ? positive : negative);
}

enum Corner { kNW, kNE, kSE, kSW };
constexpr const char* kCornerNames[] = {"NW", "NE", "SE", "SW"};

// error starts at 9999.9, the value kept for corners whose offsets cannot be measured.
struct CornerOffset {
  bool known = false;
  long double east = 0, north = 0;  // metres
  long double error = 9999.9L;
  std::string text;
};

}  // namespace

// Feeds the record number plus one through a right-shifting register, low byte first and each byte
// low bit first. The register XORs in kPlsScramblePolynomial whenever its outgoing bit differs
// from the input bit. The key is the register's low byte at the end.
uint8_t PlsScrambleKey(uint32_t recordNumber) {
  const uint32_t n = recordNumber + 1;
  uint32_t v = kPlsScrambleSeed;
  for (int byte = 0; byte < 4; ++byte) {
    const uint32_t in = (n >> (8 * byte)) & 0xFFu;
    for (int bit = 0; bit < 8; ++bit) {
      const uint32_t b = (in >> bit) & 1u;
      v = ((v ^ b) & 1u) ? (v >> 1) ^ kPlsScramblePolynomial : v >> 1;
    }
  }
  return static_cast<uint8_t>(v);
}

void PlsScramble(uint8_t* record, uint32_t recordNumber) {
  const uint8_t key = PlsScrambleKey(recordNumber);
  // XOR with one key byte undoes itself, so the same call scrambles and unscrambles, given the
  // same record number both ways.
  for (size_t i = 0; i < kPlsRecordSize; ++i) record[i] ^= key;
}

bool PlsRecordInUse(const uint8_t* record) { return record[kInUse] != 0; }

// Expects an unscrambled record of kPlsRecordSize bytes.
PlsTownship DecodePlsTownship(const uint8_t* record) {
  PlsTownship t;
  t.inUse = PlsRecordInUse(record);
  t.id = DecodeId(record + kTownship);
  t.recordNumber = common::ReadI32LE(record + kRecordNumber);
  t.box = DecodeBox(record + kVersionDate);
  for (int e = 0; e < kPlsGridSize; ++e)
    for (int f = 0; f < kPlsGridSize; ++f) {
      // Corners take 32 bytes each and 800 bytes per value of e, starting at kPlsGridOffset.
      // Latitude, longitude and uncertainty lie 10 bytes apart inside each corner.
      const uint8_t* c = record + kPlsGridOffset + static_cast<size_t>(e) * 800 + static_cast<size_t>(f) * 32;
      PlsCorner& k = t.At(e, f);
      k.state = c[kCornerState];
      k.lat = common::ReadExtended(c + kCornerLat);
      k.lon = common::ReadExtended(c + kCornerLon);
      k.uncertainty = common::ReadExtended(c + kCornerUncertainty);
    }
  return t;
}

void EncodePlsTownship(const PlsTownship& t, uint8_t* record) {
  // Zeroing first leaves every byte outside the written fields at zero.
  std::memset(record, 0, kPlsRecordSize);
  record[kInUse] = t.inUse ? 1 : 0;
  common::WriteI32LE(record + kTownship, t.id.township);
  record[kTownshipHalf] = t.id.townshipHalf ? 1 : 0;
  common::WriteI32LE(record + kRange, t.id.range);
  record[kRangeHalf] = t.id.rangeHalf ? 1 : 0;
  common::WriteI32LE(record + kMeridian, t.id.meridian);
  common::WriteI32LE(record + kRecordNumber, t.recordNumber);
  common::WriteF64LE(record + kVersionDate, t.box.versionDate);
  record[kBoxValid] = t.box.valid ? 1 : 0;
  common::WriteExtended(record + kNorth, t.box.north);
  common::WriteExtended(record + kSouth, t.box.south);
  common::WriteExtended(record + kEast, t.box.east);
  common::WriteExtended(record + kWest, t.box.west);
  for (int e = 0; e < kPlsGridSize; ++e)
    for (int f = 0; f < kPlsGridSize; ++f) {
      uint8_t* c = record + kPlsGridOffset + static_cast<size_t>(e) * 800 + static_cast<size_t>(f) * 32;
      const PlsCorner& k = t.At(e, f);
      c[kCornerState] = k.state;
      common::WriteExtended(c + kCornerLat, k.lat);
      common::WriteExtended(c + kCornerLon, k.lon);
      common::WriteExtended(c + kCornerUncertainty, k.uncertainty);
    }
}

// Copies raw bytes, so the record must already be unscrambled for DecodePlsIndexEntry to read the
// entry. An entry is the 4-byte number, 52 box bytes from offset 4 and 20 identity bytes from
// offset 56: 76 bytes in all.
void EncodePlsIndexEntry(const uint8_t* record, uint32_t recordNumber, uint8_t* entry) {
  common::WriteU32LE(entry, recordNumber);
  std::memcpy(entry + kEntryBox, record + kVersionDate, kBoxBytes);
  std::memcpy(entry + kEntryId, record + kTownship, kIdBytes);
}

PlsIndexEntry DecodePlsIndexEntry(const uint8_t* entry) {
  PlsIndexEntry e;
  e.recordNumber = common::ReadU32LE(entry);
  e.box = DecodeBox(entry + kEntryBox);
  e.id = DecodeId(entry + kEntryId);
  return e;
}

// Codes missing from the table come back as their decimal text; 12 gives "12".
std::string PlsMeridianName(int32_t code) {
  for (const NamedMeridian& m : kMeridians)
    if (m.code == code) return m.name;
  return std::to_string(code);
}

const std::vector<int32_t>& PlsNamedMeridians() {
  // Built once, on first use, in table order.
  static const std::vector<int32_t> codes = [] {
    std::vector<int32_t> v;
    for (const NamedMeridian& m : kMeridians) v.push_back(m.code);
    return v;
  }();
  return codes;
}

// Gives the section's south-west grid point, with e growing east and f growing north. Section 1 is
// (20, 20), section 7 is (0, 16) and section 36 is (20, 0), so the cells of a section reach grid
// index 24.
bool PlsSectionOrigin(int section, int& e, int& f) {
  if (section < 1 || section > 36) return false;
  const int row = (section - 1) / 6, k = (section - 1) % 6;  // row 0 is the north row
  f = 20 - 4 * row;
  // Boustrophedon: rows 0, 2, 4 run east to west, rows 1, 3, 5 west to east.
  e = row % 2 == 0 ? 20 - 4 * k : 4 * k;
  return true;
}

// q counts cells west to east, then south to north, within the section. Example: q = 6 is column
// 2, row 1, giving the NW small quarter of the SE quarter.
std::string PlsQuarterQuarterName(int q) {
  if (q < 0 || q > 15) return {};
  static const char* kHalves[] = {"SW", "SE", "NW", "NE"};
  // The small quarter from the position inside the quarter, the quarter from the
  // position inside the section.
  const int col = q % 4, row = q / 4;
  const int small = (col % 2) + 2 * (row % 2), large = (col / 2) + 2 * (row / 2);
  const std::string quarter = "\xBC";
  return std::string(kHalves[small]) + quarter + " " + kHalves[large] + quarter;
}

std::string PlsSectionText(const PlsTownshipId& id, int section) {
  // Example: township 3, range -2, section 14, meridian 26 gives "Sec 14 T 3N R 2W PM Salt Lake".
  // A zero township or range takes the S or W letter.
  return "Sec " + Padded(section, 2, false) + " T " + std::to_string(Magnitude(id.township)) +
         (id.townshipHalf ? "H" : "") + (id.township > 0 ? "N" : "S") + " R " + std::to_string(Magnitude(id.range)) +
         (id.rangeHalf ? "H" : "") + (id.range > 0 ? "E" : "W") + " PM " + PlsMeridianName(id.meridian);
}

// Returns the first cell that holds the point, in section order 1 to 36 and then q 0 to 15. Cells
// with any corner not Known are skipped.
std::optional<PlsCell> FindPlsCell(const PlsTownship& t, long double lon, long double lat) {
  for (int s = 1; s <= 36; ++s) {
    int e0 = 0, f0 = 0;
    PlsSectionOrigin(s, e0, f0);
    for (int q = 0; q < 16; ++q) {
      const int e = e0 + q % 4, f = f0 + q / 4;
      // Corners run NW, NE, SE, SW, so each entry and the next form one edge of the cell.
      const PlsCorner* ring[4] = {&t.At(e, f + 1), &t.At(e + 1, f + 1), &t.At(e + 1, f), &t.At(e, f)};
      bool known = true;
      for (const PlsCorner* c : ring) known = known && c->Known();
      if (!known) continue;
      // No edge can be crossed when the point lies outside the cell's latitudes or east
      // of all its corners: most cells end here, before any division.
      const long double minLat = std::min({ring[0]->lat, ring[1]->lat, ring[2]->lat, ring[3]->lat});
      const long double maxLat = std::max({ring[0]->lat, ring[1]->lat, ring[2]->lat, ring[3]->lat});
      const long double maxLon = std::max({ring[0]->lon, ring[1]->lon, ring[2]->lon, ring[3]->lon});
      // The latitude range is half-open, so a point on a shared latitude line belongs to the cell
      // to the north.
      if (!(lat >= minLat && lat < maxLat) || lon > maxLon) continue;
      int crossings = 0;
      for (int i = 0; i < 4; ++i) {
        const PlsCorner& a = *ring[i];
        const PlsCorner& b = *ring[(i + 1) % 4];
        const long double lower = std::min(a.lat, b.lat), upper = std::max(a.lat, b.lat);
        // Half-open for each edge: a vertex shared by two edges counts once. A horizontal edge
        // (lower equal to upper) never passes, so the division below never divides by zero.
        if (!(lat >= lower && lat < upper)) continue;
        const long double lonAt = a.lon + (lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat);
        // Counts edges crossed by a ray running east from the point; an odd count means inside. A
        // point inside a rectangle crosses only its east edge, a count of 1.
        if (lonAt > lon) ++crossings;
      }
      if (crossings % 2 == 1) return PlsCell{s, q};
    }
  }
  return std::nullopt;
}

// Fills seven texts: 0 the quarter-quarter and section, 1 the chosen corner offset, 2 to 5 the
// offsets from NW, NE, SE and SW, and 6 the compact code.
PlsTexts PlsDescriptions(const PlsTownship& t, const PlsCell& cell, long double lon, long double lat) {
  PlsTexts out;
  const std::string section = PlsSectionText(t.id, cell.section);
  out[0] = PlsQuarterQuarterName(cell.quarter) + " " + section;

  int e = 0, f = 0;
  PlsSectionOrigin(cell.section, e, f);
  const PlsCorner* corners[4] = {&t.At(e, f + 4), &t.At(e + 4, f + 4), &t.At(e + 4, f), &t.At(e, f)};
  // One zone, taken from the point's longitude, serves all five projections.
  const int32_t zone = ZoneOfLongitude(lon);
  Plane p, c[4];
  bool projected[4] = {};
  const bool pointProjected = Project(lon, lat, zone, p);
  for (int k = 0; k < 4; ++k)
    projected[k] = pointProjected && corners[k]->Known() && Project(corners[k]->lon, corners[k]->lat, zone, c[k]);

  // Each corner with its neighbours along the section's edges: the east one (or west)
  // and the north one (or south).
  CornerOffset offsets[4];
  for (int k = 0; k < 4; ++k) {
    // Each corner's neighbour along the east-west edge and along the north-south edge.
    const int horizontal = k == kNW ? kNE : k == kNE ? kNW : k == kSE ? kSW : kSE;
    const int vertical = k == kNW ? kSW : k == kNE ? kSE : k == kSE ? kNE : kNW;
    CornerOffset& o = offsets[k];
    o.known = projected[k] && projected[horizontal] && projected[vertical];
    if (o.known) {
      const long double h = Along(p, c[k], c[horizontal]), v = Along(p, c[k], c[vertical]);
      // Along measures away from corner k, so from the east corners it runs west and is negated;
      // likewise north. Example: 30 m from NE towards NW gives east = -30.
      o.east = (k == kNW || k == kSW) ? h : -h;
      o.north = (k == kSE || k == kSW) ? v : -v;
      // Along yields NaN when two corners project to one point, and this test then marks the
      // offset unknown.
      o.known = std::isfinite(static_cast<double>(o.east)) && std::isfinite(static_cast<double>(o.north));
    }
    if (o.known) {
      const long double u1 = corners[k]->uncertainty, u2 = corners[horizontal]->uncertainty,
                        u3 = corners[vertical]->uncertainty;
      // Root mean square of the three corners' uncertainties; 3, 4 and 0 give sqrt(25 / 3) ≈ 2.89.
      o.error = std::sqrt((u1 * u1 + u2 * u2 + u3 * u3) / 3);
      o.text =
          OffsetPart(o.east, "E ", "W ") + OffsetPart(o.north, "N ", "S ") + "from " + kCornerNames[k] + " " + section;
    } else {
      o.error = 9999.9L;
      o.text = std::string(kCornerNames[k]) + " corner offsets unknown";
    }
    out[2 + k] = o.text;
  }

  // The best: the known corner with the smallest error, unless the corner of the
  // quarter holding the point is nearly as good.
  std::string best = section;
  // Starts above the 9999.9 of unknown corners. When no corner is known it stays 99999.9, and the
  // preferred corner's unknown text then passes the test below.
  long double bestError = 99999.9L;
  for (const CornerOffset& o : offsets)
    if (o.known && o.error < bestError) best = o.text, bestError = o.error;
  const int q = cell.quarter;
  // The quarter's own corner: q 0, 1, 4 and 5 lie in the south-west quarter, 2, 3, 6 and 7 in the
  // south-east, 10, 11, 14 and 15 in the north-east, and the rest in the north-west.
  const int preferred = (q == 0 || q == 1 || q == 4 || q == 5)       ? kSW
                        : (q == 2 || q == 3 || q == 6 || q == 7)     ? kSE
                        : (q == 10 || q == 11 || q == 14 || q == 15) ? kNE
                                                                     : kNW;
  // Within 5 % counts as nearly as good. With best 2.0 and preferred 2.08, 2.08 ≤ 2.1, so the
  // preferred text wins.
  if (offsets[preferred].error <= 1.05L * bestError) best = offsets[preferred].text;
  out[1] = best;

  // The compact code, from the south-east corner: three quarter letters by halving.
  const CornerOffset& se = offsets[kSE];
  if (se.known) {
    auto feet = [](long double metres) {
      const long long v = std::llround(std::fabs(static_cast<double>(metres * kFeetPerMetre)));
      // Clamped to 5280 ft, one mile.
      return static_cast<int>(std::min(5280LL, std::max(0LL, v)));
    };
    // se.east is negative west of the corner, but the lambda takes its magnitude, so w is feet
    // west and n is feet north.
    int w = feet(se.east), n = feet(se.north);
    std::string code = "PM" + Padded(t.id.meridian, 2, true) + " T" + Padded(Magnitude(t.id.township), 2, true) +
                       (t.id.townshipHalf ? "H" : "") + (t.id.township > 0 ? "N" : "S") + " R" +
                       Padded(Magnitude(t.id.range), 2, true) + (t.id.rangeHalf ? "H" : "") +
                       (t.id.range > 0 ? "E" : "W") + " S" + Padded(cell.section, 2, true);
    int size = 5280;
    // Halves at 2640, 1320 and 660 ft; at each step the two comparisons pick one of four letters,
    // and the remainders carry on. Example: w = 3000, n = 500 gives index 2 (C); then w = 360, n =
    // 500 gives D twice, so the code ends CDD.
    for (int i = 0; i < 3; ++i) {
      size /= 2;
      const int index = (w >= size ? 2 : 0) + (n >= size ? 1 : 0);
      w %= size;
      n %= size;
      code += "DACB"[index];
    }
    out[6] = code;
  } else {
    out[6] = "SE corner offsets unknown";
  }
  return out;
}

// Returns nullopt only for a section outside 1 to 36. Otherwise it returns the first Known grid
// point in the order centre, inner ring, outline, or else the middle of the bounding box, which is
// used without checking box.valid.
std::optional<LatLon> PlsSectionPositionIn(const PlsTownship& t, int section) {
  int e = 0, f = 0;
  if (!PlsSectionOrigin(section, e, f)) return std::nullopt;
  static constexpr int kOrder[][2] = {{2, 2},                                                          // the centre
                                      {1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3},  // the inner ring
                                      {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2}, {0, 3},
                                      {0, 4}, {1, 4}, {2, 4},  // the outline
                                      {3, 4}, {4, 4}, {4, 3}, {4, 2}, {4, 1}};
  for (const auto& d : kOrder) {
    const PlsCorner& c = t.At(e + d[0], f + d[1]);
    if (c.Known()) return MakeLatLon(c.lat, c.lon);
  }
  return MakeLatLon((t.box.north + t.box.south) / 2, (t.box.east + t.box.west) / 2);
}

// Fixed text with CR LF line breaks.
std::string PlsWarningText() {
  return "W A R N I N G !\r\n\r\n"
         "The PLS coordinates shown and exported by Cartavo are not part of the legal land record. They carry no "
         "legal standing of any kind.\r\n\r\n"
         "The Cartavo PLS coordinate database is known to contain a great many errors, and many of its "
         "coordinates were never surveyed on the ground.\r\n\r\n"
         "The coordinates are generated by computer, are revised continually and are meant only to show land "
         "divisions relative to one another on the map. For official information consult the Cadastral Survey "
         "Plat.\r\n\r\n"
         "These coordinates do not take the place of a survey or resurvey. Whether they are fit for a particular "
         "purpose is for the user to decide, with the advice of a Professional Surveyor.\r\n\r\n"
         "How precisely a value is displayed says nothing about how reliable the position is.\r\n\r\n"
         "The user is cautioned to consult a Licensed Professional Surveyor.";
}

namespace {

// Initials of a meridian name's words and "M": "Gila & Salt River" -> "GSRM".
std::string Abbreviation(const char* name) {
  // Each letter at the start or right after a blank is upper-cased by clearing bit 0x20. Other
  // characters such as '&' add nothing, but a blank after them still starts a new word.
  std::string a;
  bool start = true;
  for (const char* p = name; *p; ++p) {
    const bool letter = (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z');
    if (letter && start) a += static_cast<char>(*p & ~0x20);
    start = *p == ' ';
  }
  return a + "M";
}

// "<n>[H]<a|b>" after the leading letter: number, half flag and the sign from the last
// letter. False when the word does not have that shape.
bool SignedNumber(std::string_view w, char positive, char negative, int32_t& n, bool& half) {
  // Examples: "3N" gives 3, and "12HS" gives -12 with half set; "0N", "3" and "N" fail.
  if (w.size() < 2) return false;
  const char last = w.back();
  if (last != positive && last != negative) return false;
  w.remove_suffix(1);
  half = !w.empty() && w.back() == 'H';
  if (half) w.remove_suffix(1);
  int v;
  // Only plain digits are accepted, so signs or blanks inside the number fail before ParseInt
  // runs.
  if (w.empty() || w.find_first_not_of("0123456789") != std::string_view::npos || !common::ParseInt(w, v) || v < 1)
    return false;
  n = last == positive ? v : -v;
  return true;
}

}  // namespace

// Splits the upper-cased text on blanks, tabs and commas and reads each word as a meridian code,
// township, range, section or meridian abbreviation. The first bad or repeated word ends parsing
// with a message in `error`. Example: "T3N R2W S14 SLM" gives township 3, range -2, section 14 and
// meridian 26.
std::optional<PlsSectionRequest> ParsePlsSection(std::string_view text, std::string& error) {
  PlsSectionRequest r;
  bool hasT = false, hasR = false, hasS = false, hasM = false;
  const std::string upper = common::UpperAscii(text);
  size_t i = 0;
  // Reports a repeated part. Each word's shape is checked first, so a malformed repeat reports its
  // shape error instead.
  auto once = [&](bool& seen, const std::string& word, const char* what) {
    if (seen) {
      error = "more than one " + std::string(what) + " (" + word + ")";
      return false;
    }
    seen = true;
    return true;
  };
  while (i < upper.size()) {
    while (i < upper.size() && (upper[i] == ' ' || upper[i] == '\t' || upper[i] == ',')) ++i;
    if (i >= upper.size()) break;
    size_t j = i;
    while (j < upper.size() && upper[j] != ' ' && upper[j] != '\t' && upper[j] != ',') ++j;
    const std::string word = upper.substr(i, j - i);
    i = j;
    const std::string_view rest = std::string_view(word).substr(1);
    // PM followed only by digits and minus signs. "PM" alone, or PM with letters, falls through to
    // the abbreviation test.
    if (word.size() > 2 && word.compare(0, 2, "PM") == 0 &&
        word.find_first_not_of("0123456789-", 2) == std::string::npos) {
      int code;
      if (!common::ParseInt(std::string_view(word).substr(2), code)) {
        error = "meridian code " + word.substr(2) + " is no number";
        return std::nullopt;
      }
      if (!once(hasM, word, "meridian")) return std::nullopt;
      r.id.meridian = code;
    } else if (word[0] == 'T' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]))) {
      // rest drops the leading T, and what follows must fit <number>[H]N or <number>[H]S.
      if (!SignedNumber(rest, 'N', 'S', r.id.township, r.id.townshipHalf)) {
        error = "township " + word + " is not T<number>[H]N or T<number>[H]S";
        return std::nullopt;
      }
      if (!once(hasT, word, "township")) return std::nullopt;
    } else if (word[0] == 'R' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]))) {
      if (!SignedNumber(rest, 'E', 'W', r.id.range, r.id.rangeHalf)) {
        error = "range " + word + " is not R<number>[H]E or R<number>[H]W";
        return std::nullopt;
      }
      if (!once(hasR, word, "range")) return std::nullopt;
    } else if (word[0] == 'S' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]))) {
      int s;
      // A non-number, 0 or 37 fails.
      if (!common::ParseInt(rest, s) || s < 1 || s > 36) {
        error = "section " + word + " is not S1 .. S36";
        return std::nullopt;
      }
      if (!once(hasS, word, "section")) return std::nullopt;
      r.section = s;
    } else {
      // An ambiguous abbreviation lists every code it fits. "SM" fits Second, Sixth and Seward,
      // giving PM2, PM6, PM-5.
      std::vector<int32_t> fits;
      for (const NamedMeridian& m : kMeridians)
        if (Abbreviation(m.name) == word) fits.push_back(m.code);
      if (fits.empty()) {
        error = "unknown word " + word + " (no township, range, section or meridian)";
        return std::nullopt;
      }
      if (fits.size() > 1) {
        error = "meridian " + word + " fits more than one (";
        for (size_t k = 0; k < fits.size(); ++k) error += (k ? ", PM" : "PM") + std::to_string(fits[k]);
        error += "); give its code as PM<code>";
        return std::nullopt;
      }
      if (!once(hasM, word, "meridian")) return std::nullopt;
      r.id.meridian = fits[0];
    }
  }
  // Missing parts are reported one at a time, in the order township, range, section, meridian.
  if (!hasT)
    error = "no township (T<number>N or T<number>S)";
  else if (!hasR)
    error = "no range (R<number>E or R<number>W)";
  else if (!hasS)
    error = "no section (S1 .. S36)";
  else if (!hasM)
    error = "no meridian (PM<code> or an abbreviation such as SLM)";
  else
    return r;
  return std::nullopt;
}

}  // namespace geodesy
