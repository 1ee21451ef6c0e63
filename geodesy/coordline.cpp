/*
 * Reads one typed coordinate line into a NAD27 position and its UTM coordinate.
 * ParseCoordinateLine cuts off a ';' comment, upper-cases and trims the rest, and adds one blank.
 * ParseLine then tries, in turn, a bare latitude-longitude pair, a relative '@' line measured from
 * the last UTM fix, and a tokenised line read as UTM with a zone word, as geographic degrees or as
 * state-plane coordinates. The last UTM coordinate is both the origin of relative lines and an
 * output, and it is replaced only when a finite fix is found. An exception thrown by any step
 * gives false, the same as a failed parse.
 */
#include "geodesy/coordline.h"

#include <cmath>
#include <exception>
#include <vector>

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/coordparse.h"
#include "geodesy/datum.h"
#include "geodesy/distance.h"
#include "geodesy/stateplane.h"
#include "geodesy/utm.h"

namespace geodesy {
namespace {

constexpr char kQuarter = '\xBC';
constexpr char kHalf = '\xBD';
// Tokens past the first 20 are ignored, which also bounds every count kept in Line.
constexpr size_t kMaxTokens = 20;

enum class Direction : uint8_t { North = 0, East = 1, South = 2, West = 3 };

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // Searching resumes past each replacement, so one pass can leave a new match just before it;
  // callers that need every match gone call it in a loop.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Only blanks separate words, and a run of blanks yields no empty word.
std::vector<std::string> SplitBlanks(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t b = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > b) words.emplace_back(s.substr(b, i - b));
  }
  return words;
}

// Infinities and NaN do not count as plain numbers.
bool PlainNumber(std::string_view text, long double& v) { return common::ParseFloat(text, v) && std::isfinite(v); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A position computed from a line: the reader's result when all of it is finite.
struct Fix {
  LatLon ll;
  UtmCoord utm;
};

bool Finite(const Fix& f) {
  return std::isfinite(f.ll.X) && std::isfinite(f.ll.Y) && std::isfinite(f.utm.Easting) &&
         std::isfinite(f.utm.Northing);
}

// ---- relative lines --------------------------------------------------------------

bool BearingAndDistance(const std::string& work, long double rotation, const UtmCoord& last, Fix& fix) {
  // Each word is either a unit, where the last one named wins, or is tried both as a number
  // (commas removed) and as a bearing. The first number and the first bearing count, in any order,
  // so "N45E 1,200" and "1,200 N45E" read alike.
  DistanceUnit unit = kMeters;
  bool haveDistance = false, haveBearing = false;
  long double distance = 0, bearing = 0;
  for (const std::string& word : SplitBlanks(work)) {
    DistanceUnit u;
    if (UnitFromPrefix(word, u)) {
      unit = u;
      continue;
    }
    std::string digits;
    for (char c : word)
      if (c != ',') digits += c;
    long double v;
    if (!haveDistance && PlainNumber(digits, v)) {
      distance = v;
      haveDistance = true;
    }
    if (!haveBearing && BearingFromText(word, v)) {
      bearing = v;
      haveBearing = true;
    }
  }
  if (!haveDistance || !haveBearing) return false;
  // Bearings run clockwise from grid north and are turned by rotation; 90 minus the bearing is the
  // angle from east, so a bearing of 90 gives theta 0 and the whole distance goes into easting.
  const long double theta = DegToRad(90 - (rotation + bearing));
  const long double d = ConvertDistance(MakeDistance(unit, distance), kMeters).Value;
  // The new point starts from the last one and keeps its zone and datum.
  fix.utm = last;
  fix.utm.Easting += d * std::cos(theta);
  fix.utm.Northing += d * std::sin(theta);
  fix.ll = UTMToLatLonIn(fix.utm, kNAD27);
  return true;
}

// The value after `key` when it begins with a digit or ".", in metres by the first unit
// named anywhere after the key.
bool KeyedDistance(const std::string& text, std::string_view key, long double& metres) {
  // Only the first occurrence of key is looked at; if a non-number follows it, the key counts as
  // absent.
  const size_t p = text.find(key);
  if (p == std::string::npos) return false;
  const std::string_view after = std::string_view(text).substr(p + key.size());
  if (after.empty() || !(IsDigit(after[0]) || after[0] == '.')) return false;
  metres = ParseDistanceToMetres(after, kMeters, 0);
  return true;
}

bool KeyedOffsets(std::string& work, long double rotation, const UtmCoord& last, Fix& fix) {
  while (work.find(" =") != std::string::npos) ReplaceAll(work, " =", "=");
  while (work.find("= ") != std::string::npos) ReplaceAll(work, "= ", "=");
  work = JoinUnitSuffixes(work);
  long double dx = 0, dy = 0, turn = rotation, v;
  bool taken = false;
  if (KeyedDistance(work, "X=", v)) {
    dx = v;
    taken = true;
  }
  if (KeyedDistance(work, "Y=", v)) {
    dy = v;
    taken = true;
  }
  // L= is a length straight ahead: it replaces any Y= and cancels X=.
  if (KeyedDistance(work, "L=", v)) {
    dy = v;
    dx = 0;
    taken = true;
  }
  std::string piece;
  // R= turns the frame that many further degrees on top of rotation.
  if (TokenAfterKey(work, "R=", piece) && PlainNumber(piece, v)) {
    turn += v;
    taken = true;
  }
  if (!taken) return false;
  const long double theta = DegToRad(90 - turn);
  fix.utm = last;
  // At turn 0, X adds to easting and Y to northing; at turn 90, Y=100 moves 100 m east and X=100
  // moves 100 m south, so Y points ahead and X to its right.
  fix.utm.Easting += dy * std::cos(theta) + dx * std::sin(theta);
  fix.utm.Northing -= dx * std::cos(theta) - dy * std::sin(theta);
  fix.ll = UTMToLatLonIn(fix.utm, kNAD27);
  return true;
}

bool RelativeLine(const std::string& cleaned, long double rotation, const UtmCoord& last, Fix& fix,
                  std::string& relative) {
  // Only '@' lines are relative, and only once there is a previous fix; a negative zone in last
  // means there is none yet.
  if (cleaned.empty() || cleaned[0] != '@' || last.Zone < 0) return false;
  std::string work = common::Trim(std::string_view(cleaned).substr(1));
  // DUE is joined to the next word so that SplitBlanks keeps "DUE NORTH" as one word, which
  // BearingFromText reads as 0.
  ReplaceAll(work, "DUE ", "DUE");
  // The bearing form is tried first; relative receives the working text, which in the keyed form
  // has already lost its blanks around '=' and been through JoinUnitSuffixes.
  if (BearingAndDistance(work, rotation, last, fix)) {
    relative = work;
    return true;
  }
  if (KeyedOffsets(work, rotation, last, fix)) {
    relative = work;
    return true;
  }
  return false;
}

// ---- tokens ------------------------------------------------------------------------

std::string Normalised(const std::string& cleaned) {
  std::string s;
  for (char c : cleaned) {
    // Marks become words padded with blanks, so that a number written against a mark splits from
    // it: byte 0xBA becomes DEG, a double quote SEC and an apostrophe MIN.
    if (c == '\xBA')
      s += " DEG ";
    else if (c == '"')
      s += " SEC ";
    else if (c == '\'')
      s += " MIN ";
    else
      s += c;
  }
  std::string collapsed;
  for (char c : s) {
    // Tabs and line breaks become blanks, and each run of blanks shrinks to one; the spaced
    // fraction spellings below depend on this.
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed += c;
  }
  // Fraction spellings become the quarter and half bytes wherever they appear, even inside a
  // longer number or word: "11/45" turns into a 1, the quarter byte and a 5.
  for (std::string_view q : {"1/4", "1 / 4", "1/ 4", "1 /4", "QUARTER"}) ReplaceAll(collapsed, q, "\xBC");
  for (std::string_view h : {"1/2", "1 / 2", "1/ 2", "1 /2", "HALF"}) ReplaceAll(collapsed, h, "\xBD");
  std::string kept;
  for (char c : collapsed) {
    const auto u = static_cast<unsigned char>(c);
    // Only printable ASCII and the two fraction bytes survive; every other byte is dropped.
    if ((u >= 32 && u <= 126) || c == kQuarter || c == kHalf) kept += c;
  }
  return kept;
}

enum class TokenKind : uint8_t { Integer, Decimal, Word, Quarter, Half };
enum class WordClass : uint8_t { Quadrant, Direction, Datum, Zone, Unit, Section, Other };

struct Token {
  std::string text;
  TokenKind kind;
};

std::vector<Token> Tokens(const std::string& s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size() && tokens.size() < kMaxTokens) {
    const char c = s[i];
    // A number starts at '-', '.' or a digit and runs over digits, dots and commas, dropping the
    // commas, so "1,234.5" gives "1234.5". A '-' inside a number ends it, so "12-30" is two
    // numbers, 12 and -30.
    if (c == '-' || c == '.' || IsDigit(c)) {
      std::string t(1, c);
      for (++i; i < s.size() && (IsDigit(s[i]) || s[i] == '.' || s[i] == ','); ++i)
        if (s[i] != ',') t += s[i];
      // Any dot makes the token decimal, even several dots: "1.2.3" is one decimal token.
      const bool decimal = t.find('.') != std::string::npos;
      tokens.push_back({t, decimal ? TokenKind::Decimal : TokenKind::Integer});
    } else if (IsLetter(c) || c == '_') {
      std::string t(1, c);
      // Words run over letters, digits, '-', '.', '_' and the quarter byte, so "Z12" is one word;
      // the half byte ends a word.
      for (++i; i < s.size() &&
                (IsLetter(s[i]) || IsDigit(s[i]) || s[i] == '-' || s[i] == '.' || s[i] == '_' || s[i] == kQuarter);
           ++i)
        t += s[i];
      tokens.push_back({t, TokenKind::Word});
    } else if (c == kQuarter || c == kHalf) {
      tokens.push_back({std::string(1, c), c == kQuarter ? TokenKind::Quarter : TokenKind::Half});
      ++i;
    } else {
      // Blanks and any other character only separate tokens.
      ++i;
    }
  }
  return tokens;
}

struct Word {
  std::string text;
  WordClass cls;
  Direction direction = Direction::North;
};

// The classified line: its numbers in order, its words by class.
struct Line {
  std::vector<long double> numbers;
  // The number of integer tokens among the numbers.
  int integers = 0;
  std::vector<Word> words;  // every word in line order
  int zoneWords = 0;
  int32_t zone = -1;       // of the last zone word
  int firstZoneWord = -1;  // token index
  std::vector<Token> tokens;
  int units = 0;
  DistanceUnit unit = kMeters;  // of the last unit word
  std::vector<Direction> directions;
  // Words of no known class; a state-plane zone name is counted here.
  int others = 0;
  int legal = 0;  // quarter, half and section tokens
};

// Dots are ignored only for the quadrant and direction checks, so "N." is north. The checks run in
// this order and the first match wins: a datum found as a substring, then any word starting with
// 'Z' as a zone word, then a unit prefix, then a word starting with "SEC" as a section.
Word Classify(const std::string& word) {
  std::string bare;
  for (char c : word)
    if (c != '.') bare += c;
  for (const char* q : {"NE", "NORTHEAST", "SE", "SOUTHEAST", "SW", "SOUTHWEST", "NW", "NORTHWEST"})
    if (bare == q) return {word, WordClass::Quadrant};
  static constexpr struct {
    const char* a;
    const char* b;
    Direction d;
  } kDirections[] = {{"N", "NORTH", Direction::North},
                     {"E", "EAST", Direction::East},
                     {"S", "SOUTH", Direction::South},
                     {"W", "WEST", Direction::West}};
  for (const auto& d : kDirections)
    if (bare == d.a || bare == d.b) return {word, WordClass::Direction, d.d};
  for (const char* datum : {"NAD27", "NAD83", "WGS84", "WGS72"})
    if (word.find(datum) != std::string::npos) return {word, WordClass::Datum};
  // word is never empty here, since every word token holds at least one letter.
  if (word[0] == 'Z') return {word, WordClass::Zone};
  DistanceUnit u;
  if (UnitFromPrefix(word, u)) return {word, WordClass::Unit};
  if (word.rfind("SEC", 0) == 0) return {word, WordClass::Section};
  return {word, WordClass::Other};
}

int32_t ZoneOfWord(const std::string& word) {
  // The zone is read from the first digit on, so "Z12" and "ZONE12" give 12; "ZONE" alone gives -1
  // and leaves the zone to the integer token that follows the word.
  const size_t d = word.find_first_of("0123456789");
  int zone;
  if (d == std::string::npos || !common::ParseInt(std::string_view(word).substr(d), zone)) return -1;
  return zone;
}

Line Classified(const std::string& normalised) {
  Line line;
  line.tokens = Tokens(normalised);
  for (size_t i = 0; i < line.tokens.size(); ++i) {
    const Token& t = line.tokens[i];
    switch (t.kind) {
      case TokenKind::Integer:
      case TokenKind::Decimal:
        line.numbers.push_back(ReadLeadingNumber(t.text, 0));
        if (t.kind == TokenKind::Integer) ++line.integers;
        break;
      case TokenKind::Quarter:
      case TokenKind::Half: ++line.legal; break;
      case TokenKind::Word: {
        Word w = Classify(t.text);
        switch (w.cls) {
          case WordClass::Direction: line.directions.push_back(w.direction); break;
          case WordClass::Zone:
            if (line.firstZoneWord < 0) line.firstZoneWord = static_cast<int>(i);
            ++line.zoneWords;
            // A later zone word replaces the zone, even when its own value is -1.
            line.zone = ZoneOfWord(t.text);
            break;
          case WordClass::Unit:
            UnitFromPrefix(t.text, line.unit);
            ++line.units;
            break;
          case WordClass::Section: ++line.legal; break;
          case WordClass::Other: ++line.others; break;
          case WordClass::Quadrant:
          // Quadrant and datum words only join words; no step reads them.
          case WordClass::Datum: break;
        }
        line.words.push_back(std::move(w));
        break;
      }
    }
  }
  return line;
}

bool EastWest(Direction d) { return d == Direction::East || d == Direction::West; }
bool NorthSouth(Direction d) { return d == Direction::North || d == Direction::South; }

// Easting and northing from the first two numbers and the first two direction words:
// "E a N b" or "N b E a" in either order of the words; west and south negate.
bool ByDirections(const Line& line, long double first, long double second, long double& east, long double& north) {
  // Callers make sure there are two direction words. first and second are copies, so a caller may
  // pass the same variables as the outputs.
  const Direction d1 = line.directions[0], d2 = line.directions[1];
  Direction de, dn;
  // In "N 4400000 E 450000" the second number is taken as the easting; two words on the same axis
  // fail.
  if (EastWest(d1) && NorthSouth(d2)) {
    east = first, north = second, de = d1, dn = d2;
  } else if (NorthSouth(d1) && EastWest(d2)) {
    east = second, north = first, de = d2, dn = d1;
  } else {
    return false;
  }
  if (de == Direction::West) east = -east;
  if (dn == Direction::South) north = -north;
  return true;
}

bool UtmWithZoneWord(const Line& line, GeodeticDatum datum, Fix& fix) {
  const size_t n = line.numbers.size();
  // Takes two numbers when the zone word carries its digits, or three with an integer among them.
  // In "450000 4400000 ZONE 12" the zone comes from the integer token after the word, and the
  // first two numbers are the easting and the northing.
  if (line.zoneWords == 0 || !((n == 2 && line.zone >= 0) || (n == 3 && line.integers >= 1))) return false;
  int32_t zone = line.zone;
  if (zone < 0) {
    const size_t next = static_cast<size_t>(line.firstZoneWord) + 1;
    if (next < line.tokens.size() && line.tokens[next].kind == TokenKind::Integer) {
      long long z;
      // A negative zone or one too large for int32 is ignored, which leaves the line unread.
      if (common::ParseInt(line.tokens[next].text, z) && z >= 0 && z <= INT32_MAX) zone = static_cast<int32_t>(z);
    }
  }
  if (zone < 0) return false;
  // Both numbers are in the last unit named, metres by default.
  long double e = ConvertDistance(MakeDistance(line.unit, line.numbers[0]), kMeters).Value;
  long double nn = ConvertDistance(MakeDistance(line.unit, line.numbers[1]), kMeters).Value;
  if (line.directions.size() >= 2) {
    if (!ByDirections(line, e, nn, e, nn)) return false;
    fix.utm = MakeUTM(zone, e, nn, datum);
    fix.ll = UTMToLatLonIn(fix.utm, kNAD27);
    return true;
  }
  fix.utm = MakeUTM(zone, e, nn, datum);
  fix.ll = UTMToLatLonIn(fix.utm, kNAD27);
  // With no direction words the order is guessed: if easting-then-northing lands out of range, the
  // swapped order is kept only when it lands in range; otherwise the first reading stands.
  if (!PositionInRange(fix.ll)) {
    const UtmCoord swapped = MakeUTM(zone, nn, e, datum);
    const LatLon other = UTMToLatLonIn(swapped, kNAD27);
    if (PositionInRange(other)) fix = {other, swapped};
  }
  return true;
}

long double DegreesOf(const std::vector<long double>& v, size_t first, size_t count) {
  // One value is used as it is; two or three go to DMSToDegrees, with 0 for a missing third.
  if (count == 1) return v[first];
  if (count == 2) return DMSToDegrees(v[first], v[first + 1], 0);
  return DMSToDegrees(v[first], v[first + 1], v[first + 2]);
}

bool Geographic(const Line& line, GeodeticDatum datum, Fix& fix) {
  const size_t n = line.numbers.size();
  const size_t dirs = line.directions.size();
  // Needs an even count of two to six numbers, no zone word, zero or two direction words, zero or
  // two unit words, and no unclassified word; a line that has one, such as a state-plane zone
  // name, is left to StatePlane.
  if (line.zoneWords != 0 || !(n == 2 || n == 4 || n == 6) || !(dirs == 0 || dirs == 2) ||
      !(line.units == 0 || line.units == 2) || line.others != 0)
    return false;
  LatLon ll = MakeLatLon(DegreesOf(line.numbers, 0, n / 2), DegreesOf(line.numbers, n / 2, n / 2), datum);
  if (dirs == 2) {
    const Direction d1 = line.directions[0], d2 = line.directions[1];
    // Each direction word signs the half in its own position before any swap: in "111 30 W 40 15
    // N" the W negates the first half, and since W names an east-west axis the halves are then
    // swapped, so 111 30 becomes the longitude.
    if (d1 == Direction::South || d1 == Direction::West) ll.Y = -ll.Y;
    if (d2 == Direction::South || d2 == Direction::West) ll.X = -ll.X;
    if (EastWest(d1)) ll = SwapXY(ll);
    ll = ConvertDatum(ll, kNAD27);
  } else {
    // Without direction words latitude comes first, unless only the swapped order is in range.
    ExchangeIfOutOfRange(ll);
  }
  fix.ll = ll;
  fix.utm = LatLonToUTMIn(ll, datum, -1);
  return true;
}

SpcResult StatePlaneAt(int row, uint8_t system, DistanceUnit unit, long double east, long double north, LatLon& ll) {
  SpcCoord spc;
  spc.ZoneName = (system == kSpcs27 ? SPC27ZoneAbbrev(row) : SPC83ZoneAbbrev(row)).substr(0, 10);
  spc.ZoneIndex = row;
  spc.System = system;
  spc.Easting = MakeDistance(unit, east);
  spc.Northing = MakeDistance(unit, north);
  return SPCToLatLon(spc, ll);
}

bool StatePlane(const Line& line, GeodeticDatum datum, Fix& fix) {
  const size_t dirs = line.directions.size();
  // Needs exactly two numbers, at least one unclassified word to name the zone, and a NAD27 or
  // NAD83 datum, which picks the 1927 or 1983 zone table.
  if (line.zoneWords != 0 || line.numbers.size() != 2 || !(dirs == 0 || dirs == 2) || line.units > 2 ||
      line.others < 1 || (datum != kNAD27 && datum != kNAD83))
    return false;
  const uint8_t system = datum == kNAD27 ? kSpcs27 : kSpcs83;
  int row = -1;
  for (const Word& w : line.words) {
    if (w.cls != WordClass::Other) continue;
    row = system == kSpcs27 ? SPC27ZoneFromText(w.text) : SPC83ZoneFromText(w.text);
    // The first word that names a zone wins; row 0 counts as no match.
    if (row > 0) break;
  }
  if (row < 1) return false;
  // The unit is feet for 1927 zones and the zone's own unit for 1983 zones; a unit word overrides
  // it, the last one winning.
  DistanceUnit unit = system == kSpcs27 ? kFeet : SPC83ZoneUnit(row);
  for (const Word& w : line.words)
    if (w.cls == WordClass::Unit) UnitFromPrefix(w.text, unit);

  long double east = line.numbers[0], north = line.numbers[1];
  if (dirs == 2 && !ByDirections(line, east, north, east, north)) return false;
  LatLon ll;
  if (StatePlaneAt(row, system, unit, east, north, ll) != SpcResult::Converted) return false;
  fix.ll = ll;
  fix.utm = LatLonToUTMIn(ll, static_cast<GeodeticDatum>(system), -1);
  // The same swapped retry as for UTM without direction words.
  if (dirs == 0 && !PositionInRange(ll)) {
    LatLon other;
    if (StatePlaneAt(row, system, unit, north, east, other) == SpcResult::Converted && PositionInRange(other)) {
      fix.ll = other;
      fix.utm = LatLonToUTMIn(other, static_cast<GeodeticDatum>(system), -1);
    }
  }
  return true;
}

bool BarePair(const std::string& cleaned, GeodeticDatum datum, Fix& fix) {
  const size_t blank = cleaned.find(' ');
  // Needs exactly two words around one blank. cleaned always ends with the blank that
  // ParseCoordinateLine adds, so "40.5 -111.25 " passes, while a third word or a double blank
  // fails. The first number is the latitude, and no swap is tried.
  if (blank == 0 || blank == std::string::npos || blank + 1 >= cleaned.size()) return false;
  const size_t end = cleaned.find(' ', blank + 1);
  if (end != cleaned.size() - 1 || end == blank + 1) return false;
  long double lat, lon;
  if (!PlainNumber(std::string_view(cleaned).substr(0, blank), lat) ||
      !PlainNumber(std::string_view(cleaned).substr(blank + 1, end - blank - 1), lon))
    return false;
  const LatLon ll = ConvertDatum(MakeLatLon(lat, lon, datum), kNAD27);
  // An out-of-range pair is not taken here, but the later steps may still read it.
  if (!PositionInRange(ll)) return false;
  fix.ll = ll;
  fix.utm = LatLonToUTMIn(ll, datum, -1);
  return true;
}

// The steps in order; the first that yields a position ends the parse.
bool ParseLine(const std::string& cleaned, long double rotation, const UtmCoord& last, GeodeticDatum datum, Fix& fix,
               std::string& relative) {
  // A pair that is not finite also falls through, and the later steps overwrite fix.
  if (BarePair(cleaned, datum, fix) && Finite(fix)) return true;
  if (RelativeLine(cleaned, rotation, last, fix, relative)) return true;
  relative.clear();
  const Line line = Classified(Normalised(cleaned));
  // Quarters, halves and sections name no position of their own; the steps below
  // still read the numbers of the line.
  if (line.zoneWords > 0) return UtmWithZoneWord(line, datum, fix);
  // Geographic and StatePlane exclude each other, because one allows no unclassified word and the
  // other needs one.
  return Geographic(line, datum, fix) || StatePlane(line, datum, fix);
}

// Packed degrees, minutes and seconds ("45.3015" is 45 degrees 30 minutes 15 seconds)
// of the number `v` read from `text`. Minutes and seconds are taken from the digits as
// written: from the binary fraction 45.30 would be 45 degrees 29 minutes 99.99...
// seconds. Texts that are not plain decimals (exponents, inner signs) use the fraction.
long double PackedDegrees(std::string_view text, long double v) {
  // Collects the leading run of number characters, skipping commas; 'E' is kept so that an
  // exponent lands in the body and sends the text to the fraction path.
  std::string run;
  for (char c : text) {
    if (c == ',') continue;
    if (std::string_view("0123456789+-.E").find(c) == std::string_view::npos) break;
    run += c;
  }
  const bool negative = !run.empty() && run[0] == '-';
  const std::string body = run.substr(!run.empty() && (run[0] == '+' || run[0] == '-') ? 1 : 0);
  const size_t dot = body.find('.');
  // Letters, signs after the first character, or a second dot send the text here, and v itself is
  // split: whole degrees, then two fraction digits of minutes, then the rest as seconds.
  if (body.find_first_not_of("0123456789.") != std::string::npos ||
      (dot != std::string::npos && body.find('.', dot + 1) != std::string::npos)) {
    const long double d = std::trunc(v), f = (v - d) * 100, m = std::trunc(f);
    return d + m / 60 + (f - m) * 100 / 3600;
  }
  long double degrees = 0, seconds = 0;
  common::ParseFloat(body.substr(0, dot), degrees);
  std::string digits = dot == std::string::npos ? "" : body.substr(dot + 1);
  // Short fractions are padded to four digits, so "45.3" reads as 30 minutes. Digits past the
  // fourth are decimal seconds, so "45.30155" gives 15.50 seconds; the added "0" keeps a digit
  // after the dot.
  if (digits.size() < 4) digits.append(4 - digits.size(), '0');
  // Minutes are not range-checked: "45.75" gives 75 minutes, which is 46.25 degrees.
  const int minutes = (digits[0] - '0') * 10 + (digits[1] - '0');
  common::ParseFloat(digits.substr(2, 2) + "." + digits.substr(4) + "0", seconds);
  const long double value = degrees + minutes / 60.0L + seconds / 3600;
  // The sign comes from the text, so "-0.3000" gives -0.5 even though it has no whole degrees.
  return negative ? -value : value;
}

}  // namespace

bool PositionInRange(const LatLon& ll) {
  const LatLon n = ConvertDatum(ll, kNAD27);
  const long double lon = MapExtent::NormaliseLongitude(n.X);
  // NaN fails every comparison, so a non-finite position is never in range.
  return lon >= -180 && lon <= 180 && n.Y >= -90 && n.Y <= 90;
}

bool ExchangeIfOutOfRange(LatLon& ll) {
  if (PositionInRange(ll)) return true;
  const LatLon swapped = SwapXY(ll);
  // When neither order fits, ll stays as it was.
  if (!PositionInRange(swapped)) return false;
  ll = swapped;
  return true;
}

bool BearingFromText(std::string_view text, long double& degrees) {
  std::string w(text);
  // Full names become letters first, so "NORTH45EAST" reads as "N45E".
  ReplaceAll(w, "NORTH", "N");
  ReplaceAll(w, "SOUTH", "S");
  ReplaceAll(w, "EAST", "E");
  ReplaceAll(w, "WEST", "W");
  if (w.find("DUE") != std::string::npos) {
    ReplaceAll(w, "DUE", "");
    static constexpr struct {
      char letter;
      long double bearing;
    } kDue[] = {{'N', 0}, {'S', 180}, {'E', 90}, {'W', 270}};
    // The first letter found in the order N, S, E, W wins: "DUEN" gives 0 and "DUESE" gives 180.
    for (const auto& d : kDue)
      if (w.find(d.letter) != std::string::npos) {
        degrees = d.bearing;
        return true;
      }
    return false;
  }
  // Needs a leading N or S, a trailing E or W, and at least one character between them that starts
  // with a readable number.
  if (w.size() < 3) return false;
  // '+' stands for N or E and '-' for S or W, so "+45-" is N45W.
  const char first = w.front() == '+' ? 'N' : w.front() == '-' ? 'S' : w.front();
  const char last = w.back() == '+' ? 'E' : w.back() == '-' ? 'W' : w.back();
  if ((first != 'N' && first != 'S') || (last != 'E' && last != 'W')) return false;
  const std::string middle = w.substr(1, w.size() - 2);
  const long double v = ReadLeadingNumber(middle, NAN);
  if (!std::isfinite(v)) return false;

  const long double value = PackedDegrees(middle, v);
  // Converts a quadrant bearing to an azimuth: N45E is 45, N45W is 315, S45E is 135 and S45W is
  // 225.
  if (first == 'N')
    degrees = last == 'E' ? value : 360 - value;
  else
    degrees = last == 'E' ? 180 - value : 180 + value;
  return true;
}

bool ParseCoordinateLine(std::string_view text, LatLon& ll, std::string& cleaned, long double rotation, UtmCoord& last,
                         GeodeticDatum datum, std::string& relative, std::string& comment) {
  comment.clear();
  relative.clear();
  const size_t semicolon = text.find(';');
  if (semicolon != std::string_view::npos) {
    // Everything after the first ';' is the comment, kept untrimmed.
    comment = std::string(text.substr(semicolon + 1));
    text = text.substr(0, semicolon);
  }
  // The added blank is what BarePair looks for as the end of the second number.
  cleaned = common::UpperAscii(common::TrimView(text)) + " ";
  for (char& c : cleaned)
    if (c == '\t') c = ' ';
  Fix fix;
  std::string rel;
  try {
    // A fix with any non-finite part also fails, and an exception from a conversion becomes a
    // false result.
    if (!ParseLine(cleaned, rotation, last, datum, fix, rel) || !Finite(fix)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // ll, last and relative change only on success; cleaned and comment are set even when the line
  // fails.
  ll = fix.ll;
  last = fix.utm;
  relative = rel;
  return true;
}

}  // namespace geodesy
