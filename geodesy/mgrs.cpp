#include "geodesy/mgrs.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/numtext.h"
#include "geodesy/utm.h"

namespace geodesy {
namespace {
constexpr std::string_view kColumns = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kRows = "ABCDEFGHJKLMNPQRSTUV";
constexpr std::string_view kBands = "CDEFGHJKLMNPQRSTUVWX";
}  // namespace

std::string BandLetter(long double lat) {
  if (!(lat >= -80) || lat > 84) return "";
  if (lat >= 72) return "X";
  const long long k = static_cast<long long>(std::floor((lat + 80) / 8));
  return std::string(1, kBands[static_cast<size_t>(k)]);
}

std::string SquareLetters(const UtmCoord& utm) {
  std::string out;
  const long long zone = utm.Zone;
  const long long set = ((zone - 1) % 3 + 3) % 3;
  const long long col = set * 8 + common::TruncSaturated((utm.Easting - 100000) / 100000);
  out += (col >= 0 && col < static_cast<long long>(kColumns.size())) ? kColumns[col] : '?';
  // Truncating remainder: only northings below -1 000 km give a negative index.
  long long band = common::TruncSaturated(utm.Northing / 100000);
  if (band > 0)
    band %= 20;
  else if (band < -1000)
    band = -1000;
  const long long row = (band + 5 * (zone % 2 == 0 ? 1 : 0) + 10) % 20;
  out += row >= 0 ? kRows[row] : '?';
  return out;
}

std::string MGRSDigits(int precision, long double metres) {
  if (precision < 0) precision = 0;
  if (precision > 3) precision = 3;
  long double r = metres / 100000;
  r -= std::trunc(r);
  if (r < 0) r += 1;
  if (!std::isfinite(r)) r = 0;
  const long double q = r * 100000 + 0.001L;
  static constexpr long double kDivisor[] = {1000, 100, 10, 1};
  static constexpr long long kLimit[] = {99, 999, 9999, 99999};
  long long v = common::TruncSaturated(q / kDivisor[precision]);
  // The 1 mm nudge must not carry a value just below a 100 km line into "100000":
  // the square letters already belong to the square below the line.
  if (v > kLimit[precision]) v = kLimit[precision];
  std::string digits = std::to_string(v);
  const size_t width = static_cast<size_t>(precision) + 2;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string MGRSText(const LatLon& ll, const UtmCoord& utm, int precision) {
  return std::to_string(utm.Zone) + BandLetter(ll.Y) + " " + SquareLetters(utm) + " " +
         MGRSDigits(precision, utm.Easting) + " " + MGRSDigits(precision, utm.Northing);
}

namespace {

constexpr long double kSquare = 100000;  // metres
constexpr long double kCycle = 2000000;  // the row letters repeat every 2,000 km
// Northings from the equator past any band's polar edge (84 N is about 9,330 km).
constexpr long double kMeridianReach = 9500000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char UpperLetter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c : 0;
}

// The parts of a reference as typed: zone digits, three letters, one or two digit runs.
struct ReferenceText {
  std::string zone;
  char band = 0, column = 0, row = 0;
  std::string first, second;
};

bool SplitReference(std::string_view text, ReferenceText& r) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  auto digits = [&] {
    const size_t b = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return std::string(text.substr(b, i - b));
  };
  skipBlanks();
  r.zone = digits();
  if (r.zone.empty() || r.zone.size() > 2) return false;
  for (char* letter : {&r.band, &r.column, &r.row}) {
    skipBlanks();
    if (i >= text.size() || !(*letter = UpperLetter(text[i]))) return false;
    ++i;
  }
  skipBlanks();
  r.first = digits();
  skipBlanks();
  r.second = digits();
  skipBlanks();
  return !r.first.empty() && i == text.size();
}

// The latitudes the square of side `size` at (e0, n0) spans: its corners, and the
// central meridian where the square straddles it (a parallel's northing is least there).
void SquareLatitudes(int32_t zone, long double e0, long double n0, long double size, bool south, long double& lo,
                     long double& hi) {
  lo = 1000;
  hi = -1000;
  const long double shift = south ? kUtmFalseNorthingSouth : 0;
  std::vector<long double> eastings = {e0, e0 + size};
  if (e0 < kUtmFalseEasting && e0 + size > kUtmFalseEasting) eastings.push_back(kUtmFalseEasting);
  for (long double e : eastings)
    for (long double n : {n0, n0 + size}) {
      // Beyond 84 N and 80 S the series no longer describe the zone: no band reaches there.
      if (std::fabs(n - shift) > kMeridianReach) continue;
      LatLon at;
      if (!TryUTMToLatLon(MakeUTM(zone, e, n - shift), kNAD27, at)) continue;
      lo = std::min(lo, at.Y);
      hi = std::max(hi, at.Y);
    }
}

}  // namespace

MGRSReading ReadMGRS(std::string_view text, UtmCoord& utm, LatLon& ll, std::string& problem) {
  ReferenceText r;
  if (!SplitReference(text, r)) return MGRSReading::NotAReference;
  auto refuse = [&](const std::string& why) {
    problem = why;
    return MGRSReading::Refused;
  };

  int zone = 0;
  common::ParseInt(r.zone, zone);
  if (zone < 1 || zone > 60) return refuse("zone " + std::to_string(zone) + " is no UTM zone (1 to 60)");
  const size_t band = kBands.find(r.band);
  if (band == std::string_view::npos)
    return refuse("band " + std::string(1, r.band) + " is no latitude band (C to X without I and O)");

  const std::string square{r.column, r.row};
  const size_t set = static_cast<size_t>((zone - 1) % 3) * 8;
  const size_t column = kColumns.find(r.column);
  if (column == std::string_view::npos || column < set || column >= set + 8)
    return refuse("square " + square + ": column " + std::string(1, r.column) + " is not used in zone " +
                  std::to_string(zone) + " (" + std::string(1, kColumns[set]) + " to " +
                  std::string(1, kColumns[set + 7]) + ")");
  const size_t row = kRows.find(r.row);
  if (row == std::string_view::npos)
    return refuse("square " + square + ": row " + std::string(1, r.row) + " is no row letter (A to V without I and O)");

  // One run is split in halves; two runs must be of equal length.
  std::string east = r.first, north = r.second;
  if (north.empty()) {
    east = r.first.substr(0, r.first.size() / 2);
    north = r.first.substr(r.first.size() / 2);
  }
  if (east.size() != north.size() || east.empty() || east.size() > 5)
    return refuse("digits " + r.first + (r.second.empty() ? "" : " " + r.second) +
                  " are not an easting and a northing of 1 to 5 digits each");
  const long double size = kSquare / std::pow(10.0L, static_cast<long double>(east.size()));
  long double eastDigits = 0, northDigits = 0;
  common::ParseFloat(east, eastDigits);
  common::ParseFloat(north, northDigits);

  const long double e0 = static_cast<long double>(column - set + 1) * kSquare + eastDigits * size;
  // The row letter's place in the 2,000 km cycle, undoing SquareLetters' offsets.
  const long long cycleRow = (static_cast<long long>(row) + 20 - 10 - (zone % 2 == 0 ? 5 : 0)) % 20;
  const bool south = band < kBands.find('N');
  const long double bandSouth = -80 + 8 * static_cast<long double>(band);
  const long double bandNorth = r.band == 'X' ? 84 : bandSouth + 8;
  constexpr long double kSlack = 1e-6L;  // degrees, about 0.1 m: the 1 mm nudge of MGRSDigits
  for (int cycle = 0; cycle * kCycle < kUtmFalseNorthingSouth; ++cycle) {
    const long double n0 = cycle * kCycle + static_cast<long double>(cycleRow) * kSquare + northDigits * size;
    long double lo, hi;
    SquareLatitudes(zone, e0, n0, size, south, lo, hi);
    if (hi < bandSouth - kSlack || lo > bandNorth + kSlack) continue;
    utm = MakeUTM(zone, e0 + size / 2, n0 + size / 2);
    const UtmCoord northern = MakeUTM(zone, utm.Easting, utm.Northing - (south ? kUtmFalseNorthingSouth : 0));
    if (!TryUTMToLatLon(northern, kNAD27, ll)) break;
    ll.Datum = kNAD27;
    return MGRSReading::Read;
  }
  return refuse("square " + square + " of zone " + std::to_string(zone) + " does not reach into band " +
                std::string(1, r.band));
}

}  // namespace geodesy
