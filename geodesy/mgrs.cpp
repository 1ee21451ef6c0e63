#include "geodesy/mgrs.h"

#include <cmath>
#include <string_view>

#include "common/numtext.h"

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

}  // namespace geodesy
