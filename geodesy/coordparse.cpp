/*
 * Turns free-form coordinate text into a NAD27 position and keeps the shared ParserState current.
 * ParseCoordinate first tries ParseNumericForms. That calls ParseCoordinateText for the lexical
 * pass, which hands "@" lines to ParseRelative and everything else to ParseAbsolute.
 * ParseNumericForms then converts and range-checks the result, exchanging the two numbers against
 * the map extent, and writes LastUTM. Only when that fails is the text tried as an MGRS reference.
 * ParseRelative reads LastUTM as its origin, so a relative line needs an earlier position set
 * through the same state.
 */
#include "geodesy/coordparse.h"

#include <cmath>
#include <vector>

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/mgrs.h"
#include "geodesy/utm.h"

namespace geodesy {

// Both the longitude and the bounds pass through NormaliseLongitude, so an eastern value such as
// 250 is compared as -110.
bool MapExtent::Contains(long double lon, long double lat) const {
  const long double x = NormaliseLongitude(lon);
  return x >= NormaliseLongitude(West) && x <= NormaliseLongitude(East) && lat >= South && lat <= North;
}

// Minutes and seconds are added to the magnitude as given: (-111, 30, 0) gives -(111 + 0.5) =
// -111.5.
long double DMSToDegrees(long double d, long double m, long double s) {
  const long double sign = d >= 0 ? 1 : -1;  // -0 >= 0 holds: the sign of zero degrees is lost
  return sign * (std::fabs(d) + m / 60 + s / 3600);
}

namespace {

// The search resumes after the inserted text, so a replacement is never rescanned; here it joins a
// unit word to its number.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Needs a last position (zone 0 or more) and moves from its easting and northing; the result stays
// in that zone as UTM.
bool ParseRelative(const std::string& s, ParsedCoordinate& out, std::string& cleaned, const ParserState& state) {
  if (state.LastUTM.Zone < 0) return false;
  long double easting = state.LastUTM.Easting, northing = state.LastUTM.Northing;
  long double dx = 0, dy = 0, rotation = state.ReferenceRotation, v;

  std::string t = s;
  // "100 FT" becomes "100FT", one token, so ParseKeyedValue sees the unit and converts to metres.
  for (std::string_view unit : {" FE", " FT", " MI", " YA", " YD"}) ReplaceAll(t, unit, unit.substr(1));
  cleaned = t;

  if (ParseKeyedValue(t, "X=", v)) dx = v;
  if (ParseKeyedValue(t, "Y=", v)) dy = v;
  // A length overrides both X= and Y=: it becomes a move along the rotated Y axis.
  if (ParseKeyedValue(t, "L=", v)) {
    dy = v;
    dx = 0;
  }
  // R= adds to the state's rotation for this line only; the state is const and unchanged.
  if (ParseKeyedValue(t, "R=", v)) rotation += v;

  // At rotation 0, X= moves east and Y= north; L= with R= moves along a bearing
  // measured clockwise from grid north.
  const long double theta = DegToRad(90 - rotation);
  // Rotation 90 with L=100 gives theta 0: easting grows by 100 and northing is unchanged, a move
  // due east.
  easting += dy * std::cos(theta) + dx * std::sin(theta);
  northing -= dx * std::cos(theta) - dy * std::sin(theta);

  out.X = easting;
  out.Y = northing;
  out.Zone = state.LastUTM.Zone;
  out.isUTM = true;
  out.hasHemisphere = false;
  return true;
}

// A number and the index of its last character in the filtered text, used to split numbers into
// groups around the direction letters.
struct Found {
  long double value;
  size_t end;  // index of the last character
};

// Value of a group of 1 (degrees), 2 (degrees, minutes) or 3+ (degrees, minutes,
// seconds; only the first three count) numbers starting at `first`.
long double GroupValue(const std::vector<Found>& n, size_t first, size_t count) {
  if (count == 1) return n[first].value;
  if (count == 2) return DMSToDegrees(n[first].value, n[first + 1].value, 0);
  return DMSToDegrees(n[first].value, n[first + 1].value, n[first + 2].value);
}

// The letter picks the axis and the sign takes the magnitude, so "-45 N" still gives +45. Any
// other letter leaves `out` unchanged.
void ApplyLetter(char letter, long double value, ParsedCoordinate& out) {
  switch (letter) {
    case 'N': out.Y = std::fabs(value); break;
    case 'S': out.Y = -std::fabs(value); break;
    case 'W': out.X = -std::fabs(value); break;
    case 'E': out.X = std::fabs(value); break;
  }
}

bool ParseAbsolute(std::string s, ParsedCoordinate& out) {
  if (s.find("UTM") != std::string::npos) out.isUTM = true;
  // Every digit after the first Z is joined into the zone ("ZONE 12" gives 12), and the text from
  // Z on is dropped. A text naming UTM without a Z keeps the default zone 12.
  const size_t z = s.find('Z');
  if (z != std::string::npos) {
    out.isUTM = true;
    std::string digits;
    for (char c : s.substr(z))
      if (c >= '0' && c <= '9') digits += c;
    int zone;
    if (common::ParseInt(digits, zone)) out.Zone = zone;
    s.erase(z);
  }

  std::string kept;
  for (char c : s)
    if (c != ',' && std::string_view("-NWES0123456789. Z").find(c) != std::string_view::npos) kept += c;
  kept = common::Trim(kept);
  if (kept.empty()) return false;

  // Records at most the first two direction letters and where they stand.
  char letters[2] = {0, 0};
  size_t letterPos[2] = {0, 0};
  int letterCount = 0;
  for (size_t i = 0; i < kept.size() && letterCount < 2; ++i)
    if (kept[i] == 'N' || kept[i] == 'S' || kept[i] == 'E' || kept[i] == 'W') {
      letters[letterCount] = kept[i];
      letterPos[letterCount++] = i;
    }
  out.hasHemisphere = letterCount > 0;
  out.hemisphereLetters = letterCount;

  // A run of number characters that does not parse (a lone "-") is skipped. At most ten numbers
  // are kept.
  auto isNumberChar = [](char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); };
  std::vector<Found> numbers;
  size_t i = 0;
  while (i < kept.size()) {
    while (i < kept.size() && !isNumberChar(kept[i])) ++i;
    if (i >= kept.size()) break;
    size_t b = i;
    while (i < kept.size() && isNumberChar(kept[i])) ++i;
    long double v;
    if (common::ParseFloat(std::string_view(kept).substr(b, i - b), v)) {
      if (numbers.size() == 10) break;
      numbers.push_back({v, i - 1});
    }
  }

  const size_t count = numbers.size();
  // With fewer than two letters the count alone decides, X first: 2 decimal values, 4
  // degree-minute pairs, 6 degree-minute-second triples. "111 30 40 30" gives X 111.5, Y 40.5.
  if (letterCount < 2) {
    if (count == 2) {
      out.X = numbers[0].value;
      out.Y = numbers[1].value;
    } else if (count == 4) {
      out.X = GroupValue(numbers, 0, 2);
      out.Y = GroupValue(numbers, 2, 2);
    } else if (count == 6) {
      out.X = GroupValue(numbers, 0, 3);
      out.Y = GroupValue(numbers, 3, 3);
    } else {
      return false;
    }
    return true;
  }

  if (count == 0) return false;
  // Letters after their values: the first group ends before the first letter;
  // letters before their values: the first group ends before the second letter.
  const size_t boundary = numbers[0].end < letterPos[0] ? letterPos[0] : letterPos[1];
  size_t first = 0;
  while (first < count && numbers[first].end < boundary) ++first;
  // No number before the boundary, or none left for the second group, fails.
  if (first == 0) return false;
  const size_t secondStart = first < 3 ? first : 3;
  if (secondStart >= count) return false;
  ApplyLetter(letters[0], GroupValue(numbers, 0, first), out);
  ApplyLetter(letters[1], GroupValue(numbers, secondStart, count - secondStart), out);
  return true;
}

// Inclusive bounds; a NaN fails both comparisons.
bool OnEarth(const LatLon& ll) { return std::fabs(ll.Y) <= 90 && std::fabs(ll.X) <= 180; }

std::string NoUtmPosition(const ParsedCoordinate& p) {
  return "zone " + std::to_string(p.Zone) + " easting " + common::FixedText(p.X, 1) + " northing " +
         common::FixedText(p.Y, 1) + " is no UTM position";
}

}  // namespace

bool ParseCoordinateText(std::string_view text, ParsedCoordinate& out, std::string& comment, std::string& cleaned,
                         const ParserState& state) {
  // Every call starts from defaults, zone 12 included, so nothing carries over in `out`.
  out = ParsedCoordinate{};
  cleaned.clear();
  comment.clear();
  const size_t semicolon = text.find(';');
  if (semicolon != std::string_view::npos) {
    comment = std::string(text.substr(semicolon + 1));
    text = text.substr(0, semicolon);
  }
  std::string s(text);
  for (char& c : s)
    if (c == '\t') c = ' ';
  // The appended blank keeps s non-empty, so reading s[0] is valid even for blank input.
  s = common::UpperAscii(common::TrimView(s)) + " ";
  if (s[0] == '@') return ParseRelative(s, out, cleaned, state);
  return ParseAbsolute(s, out);
}

namespace {

// Degrees, UTM and relative text: every reading but the grid reference.
bool ParseNumericForms(std::string_view text, LatLon& ll, std::string& comment, std::string& cleaned,
                       ParserState& state, std::string* problem) {
  ParsedCoordinate p;
  ll = LatLon{};
  if (problem) problem->clear();
  if (!ParseCoordinateText(text, p, comment, cleaned, state)) return false;
  auto refuse = [&](const std::string& why) {
    if (problem) *problem = why;
    ll = LatLon{};
    return false;
  };
  if (p.isUTM) {
    if (p.Zone < 1 || p.Zone > 60) return refuse("zone " + std::to_string(p.Zone) + " is no UTM zone (1 to 60)");
    // LastUTM takes the written reading here, before the range checks below.
    UtmCoord utm = MakeUTM(p.Zone, p.X, p.Y);
    const bool converted = TryUTMToLatLon(utm, kNAD27, ll);
    state.LastUTM = utm;
    // A grid position is taken as written only with a pair of letters ("E ... N"); a
    // single one (the hemisphere after the numbers) leaves the exchange to the maps.
    if (!state.Extent.Contains(ll) && p.hemisphereLetters < 2) {
      // The exchanged easting and northing win only if they convert and lie on the maps; LastUTM
      // then follows them.
      const UtmCoord swapped = MakeUTM(p.Zone, p.Y, p.X);
      LatLon other;
      if (TryUTMToLatLon(swapped, kNAD27, other) && state.Extent.Contains(other)) {
        ll = other;
        state.LastUTM = swapped;
      } else if (!converted) {
        return refuse(NoUtmPosition(p));
      }
    } else if (!converted) {
      return refuse(NoUtmPosition(p));
    }
  } else {
    // Y is the latitude: "40.5 -111.5" without letters reads as latitude -111.5, which is off the
    // earth. Its exchange is on the earth, so it becomes 40.5, -111.5, unless the first reading
    // lies on the maps.
    ll = MakeLatLon(p.Y, p.X);
    // Bare numbers: the exchanged reading when only it lies on the maps, or when only it
    // lies on the earth at all.
    if (!p.hasHemisphere && !state.Extent.Contains(ll) &&
        (state.Extent.Contains(SwapXY(ll)) || (!OnEarth(ll) && OnEarth(SwapXY(ll)))))
      ll = SwapXY(ll);
    if (OnEarth(ll)) TryLatLonToUTM(ll, kNAD27, -1, state.LastUTM);
  }
  // Written as a negation so that a NaN is also refused.
  if (!(std::fabs(ll.Y) <= 90)) return refuse("latitude " + common::FixedText(ll.Y, 6) + " is beyond 90 degrees");
  if (!(std::fabs(ll.X) <= 180)) return refuse("longitude " + common::FixedText(ll.X, 6) + " is beyond 180 degrees");
  ll.Datum = kNAD27;
  return true;
}

}  // namespace

bool ParseCoordinate(std::string_view text, LatLon& ll, std::string& comment, std::string& cleaned, ParserState& state,
                     std::string* problem) {
  if (ParseNumericForms(text, ll, comment, cleaned, state, problem)) return true;
  // Hemisphere letters and bare numbers keep their reading: "12S WE 12 34" is 12 S
  // 12 34 W, so a text is a grid reference only when no other reading took it.
  UtmCoord utm;
  LatLon at;
  std::string why;
  // The comment after ";" is cut before the grid reading; `comment` and `cleaned` keep what the
  // lexical pass set.
  switch (ReadMGRS(text.substr(0, text.find(';')), utm, at, why)) {
    case MGRSReading::NotAReference: return false;
    case MGRSReading::Refused:
      if (problem) *problem = why;
      return false;
    case MGRSReading::Read: break;
  }
  ll = at;
  // Relative input continues from it; the inverse reads every northing as a northern one.
  state.LastUTM = utm;
  if (at.Y < 0) state.LastUTM.Northing -= kUtmFalseNorthingSouth;
  if (problem) problem->clear();
  return true;
}

namespace {

// The last four characters are minutes and seconds, two each, and the rest are degrees: "1115700"
// gives 111 + 57/60 = 111.95. Fewer than five characters fail.
bool PackedValue(std::string_view packed, long double& value) {
  packed = common::TrimView(packed);
  if (packed.size() < 5) return false;
  long double d, m, s;
  const size_t n = packed.size();
  if (!common::ParseFloat(packed.substr(0, n - 4), d) || !common::ParseFloat(packed.substr(n - 4, 2), m) ||
      !common::ParseFloat(packed.substr(n - 2, 2), s))
    return false;
  value = DMSToDegrees(d, m, s);
  return true;
}

}  // namespace

// The text before the first N (or, lacking one, S) is the latitude. After it, W gives a negative
// and E a positive longitude; that letter is removed and the remainder parsed. "404600N1115700W"
// gives 40.7667, -111.95.
bool ParsePackedDMS(std::string_view text, LatLon& ll) {
  const std::string t = common::UpperAscii(common::TrimView(text));
  size_t p = t.find('N');
  long double latSign = 1;
  if (p == std::string::npos) {
    p = t.find('S');
    latSign = -1;
  }
  if (p == std::string::npos) return false;
  long double lat, lon;
  if (!PackedValue(std::string_view(t).substr(0, p), lat)) return false;

  std::string rest = t.substr(p + 1);
  size_t q = rest.find('W');
  long double lonSign = -1;
  if (q == std::string::npos) {
    q = rest.find('E');
    lonSign = 1;
  }
  if (q == std::string::npos) return false;
  rest.erase(q, 1);
  if (!PackedValue(rest, lon)) return false;
  ll = MakeLatLon(latSign * lat, lonSign * lon);
  return true;
}

// Only the first occurrence of the key counts, matched without regard to case. A key at the end
// yields an empty token but still returns true.
bool TokenAfterKey(std::string_view text, std::string_view key, std::string& token) {
  const std::string t = common::UpperAscii(text);
  const size_t k = t.find(common::UpperAscii(key));
  // An empty key is refused because find would match it at index 0.
  if (key.empty() || k == std::string::npos) return false;
  size_t b = k + key.size();
  while (b < t.size() && t[b] == ' ') ++b;
  size_t e = b;
  while (e < t.size() && t[e] != ' ') ++e;
  token = t.substr(b, e - b);
  return true;
}

// The unit is found anywhere in the token, feet checked first. Then digits, point and signs are
// kept: "100FT" gives 100 × 0.3048 = 30.48 metres.
bool ParseKeyedValue(std::string_view text, std::string_view key, long double& value) {
  std::string token;
  if (!TokenAfterKey(text, key, token)) return false;

  long double factor = 1;
  if (token.find("FT") != std::string::npos || token.find("FE") != std::string::npos)
    factor = 0.3048L;
  else if (token.find("MI") != std::string::npos)
    factor = 1609.344L;
  else if (token.find("YA") != std::string::npos || token.find("YD") != std::string::npos ||
           token.find("YR") != std::string::npos)
    factor = 0.9144L;

  std::string digits;
  for (char c : token)
    if (std::string_view("1234567890.-+").find(c) != std::string_view::npos) digits += c;
  long double v;
  if (!common::ParseFloat(digits, v)) {
    value = 0;
    return false;
  }
  value = v * factor;
  return true;
}

}  // namespace geodesy
