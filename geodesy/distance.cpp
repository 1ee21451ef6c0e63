/*
 * Converts, formats and reads distances in nine units through one table of metre factors indexed
 * by DistanceUnit. Every conversion passes through metres: multiply by the source factor, divide
 * by the target factor. Unit numbers outside the table are either refused or read as metres. Text
 * output converts first, then groups the number with the unit's default or the requested decimals.
 * The readers scan upper-cased text for unit keys in a fixed order, the first key found winning,
 * and take the leading number, falling back to a given value when none is readable.
 */
#include "geodesy/distance.h"

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/numberformat.h"

namespace geodesy {
namespace {

// decimals is the default used when a caller asks for a negative count.
struct UnitRow {
  const char* name;
  const char* abbrev;
  long double metres;
  int decimals;
};

// Rows sit at their DistanceUnit value, so their order must follow the enum; kUnits[kMiles] is row
// 3.
constexpr UnitRow kUnits[kDistUnitCount] = {
    {"Feet", "Ft", 0.3048L, 1},
    {"Yards", "Yd", 0.9144L, 2},
    {"Meters", "M", 1.0L, 2},
    {"Miles", "Mi", 1609.344L, 4},
    {"SFeet", "SFt", 0.30480060960121920245L, 1},
    {"Rods", "Rd", 5.0292L, 2},
    {"Chains", "Ch", 20.1168L, 3},
    {"Links", "Lk", 0.201168L, 1},
    {"Varas", "Vara", 0.8466666666666666666L, 2},
};

bool InTable(int units) { return units >= 0 && units < kDistUnitCount; }
// Out-of-range unit numbers read the metres row: factor 1, metre names and 2 decimals.
const UnitRow& Row(int units) { return kUnits[InTable(units) ? units : kMeters]; }

// The converter named `name`: a unit outside the table is refused, unless `lenient`
// (the metre and vara converters take it as metres).
Distance Convert(const Distance& d, DistanceUnit target, const char* name, bool lenient) {
  // Equal units return the input untouched, even for a unit outside the table.
  if (d.Units == target) return d;
  // Only the metre and vara converters are lenient. The others throw DistanceError carrying their
  // own name.
  if (!InTable(d.Units) && !lenient) throw DistanceError(std::string("Bad distance type in ") + name);
  // A lenient converter reads an unknown source unit as metres and divides by the target factor
  // alone.
  if (!InTable(d.Units) || d.Units == kMeters) return Distance{d.Value / kUnits[target].metres, target};
  // Example: 100 ft to yards is 100 × 0.3048 / 0.9144 = 33.333 yd.
  return Distance{d.Value * kUnits[d.Units].metres / kUnits[target].metres, target};
}

bool Contains(const std::string& upper, const char* key) { return upper.find(key) != std::string::npos; }

}  // namespace

std::string DistUnitName(int units) { return Row(units).name; }
std::string DistUnitAbbrev(int units) { return Row(units).abbrev; }
long double MetresPerUnit(int units) { return Row(units).metres; }
// A negative request takes the unit's table default; -1 for miles gives 4.
int DefaultDecimals(int units, int requested) { return requested >= 0 ? requested : Row(units).decimals; }

Distance DistToFeet(const Distance& d) { return Convert(d, kFeet, "DistToFeet", false); }
Distance DistToSFeet(const Distance& d) { return Convert(d, kSurveyFeet, "DistToSFeet", false); }
Distance DistToMiles(const Distance& d) { return Convert(d, kMiles, "DistToMiles", false); }
Distance DistToYards(const Distance& d) { return Convert(d, kYards, "DistToYards", false); }
Distance DistToRods(const Distance& d) { return Convert(d, kRods, "DistToRods", false); }
Distance DistToChains(const Distance& d) { return Convert(d, kChains, "DistToChains", false); }
Distance DistToLinks(const Distance& d) { return Convert(d, kLinks, "DistToLinks", false); }
Distance DistToMeters(const Distance& d) { return Convert(d, kMeters, "DistToMeters", true); }
Distance DistToVaras(const Distance& d) { return Convert(d, kVaras, "DistToVaras", true); }

Distance ConvertDistance(const Distance& d, int units) {
  switch (units) {
    case kFeet: return DistToFeet(d);
    case kYards: return DistToYards(d);
    case kMiles: return DistToMiles(d);
    case kSurveyFeet: return DistToSFeet(d);
    case kRods: return DistToRods(d);
    case kChains: return DistToChains(d);
    case kLinks: return DistToLinks(d);
    case kVaras: return DistToVaras(d);
    // Every other number, including out-of-table ones, goes to DistToMeters.
    default: return DistToMeters(d);
  }
}

std::string DistText(const Distance& d, int units, int decimals) {
  // Converts before formatting, so the decimals apply to the value in the target unit.
  return FormatGrouped(DefaultDecimals(units, decimals), ConvertDistance(d, units).Value);
}

std::string DistUnitText(const Distance& d, int units, int decimals, bool abbreviated) {
  return DistText(d, units, decimals) + " " + (abbreviated ? DistUnitAbbrev(units) : DistUnitName(units));
}

// -1 selects the table's default decimals, shown with the full unit name.
std::string DistanceText(const Distance& d, int units) { return DistUnitText(d, units, -1, false); }

// The decimals here differ from the table defaults (feet show 2 here and 1 in DistText), so a
// readout and DistText can show the same length differently.
std::string MetresText(int units, long double metres) {
  long double v = metres;
  int decimals = 3;
  const char* suffix = " Meters";
  switch (units) {
    case kFeet:
      // Example: 100 m × 3.28084 = 328.084, shown as 328.08 Feet.
      v = metres * kFeetPerMetre;
      decimals = 2;
      suffix = " Feet";
      break;
    case kYards:
      v = metres * kYardsPerMetre;
      decimals = 3;
      suffix = " Yards";
      break;
    case kMiles:
      v = metres * kMilesPerMetre;
      decimals = 5;
      suffix = " Miles";
      break;
    case kRods:
      v = metres * kRodsPerMetre;
      decimals = 1;
      suffix = " Rods";
      break;
    case kChains:
      v = metres * kChainsPerMetre;
      decimals = 2;
      suffix = " Chains";
      break;
    case kLinks:
      v = metres * kLinksPerMetre;
      decimals = 1;
      suffix = " Links";
      break;
    default: break;
  }
  return FormatGrouped(1, decimals, 4, v) + suffix;
}

bool UnitFromText(std::string_view text, DistanceUnit& units) {
  // Matching is by substring, so order matters. IFE, IFT, SFE and SFT come before FE and FT, so
  // "SFEET" reads as survey feet. YA comes before RD, so "YARDS" reads as yards, not rods.
  static constexpr struct {
    const char* key;
    DistanceUnit units;
  } kKeys[] = {{"MI", kMiles}, {"IFE", kFeet}, {"IFT", kFeet},  {"SFE", kSurveyFeet}, {"SFT", kSurveyFeet},
               {"FE", kFeet},  {"FT", kFeet},  {"YA", kYards},  {"YD", kYards},       {"ME", kMeters},
               {"RO", kRods},  {"RD", kRods},  {"CH", kChains}, {"LI", kLinks},       {"LK", kLinks},
               {"VA", kVaras}, {"KN", kMeters}};
  // Upper-casing makes the match case-insensitive. The text is not trimmed, so a key can match
  // anywhere in it.
  const std::string upper = common::UpperAscii(text);
  for (const auto& k : kKeys)
    if (Contains(upper, k.key)) {
      units = k.units;
      return true;
    }
  return false;
}

bool UnitFromPrefix(std::string_view text, DistanceUnit& units) {
  // Only the start of the trimmed text is compared, so the order matters little here. Text that
  // starts with a number, such as "12 FT", finds no unit and keeps `units`.
  static constexpr struct {
    const char* key;
    DistanceUnit units;
  } kKeys[] = {{"MI", kMiles},  {"FE", kFeet},  {"FT", kFeet},  {"YA", kYards},       {"YD", kYards},
               {"ME", kMeters}, {"RO", kRods},  {"RD", kRods},  {"CH", kChains},      {"LI", kLinks},
               {"LK", kLinks},  {"IFE", kFeet}, {"IFT", kFeet}, {"SFE", kSurveyFeet}, {"SFT", kSurveyFeet},
               {"VA", kVaras},  {"KN", kMeters}};
  const std::string upper = common::UpperAscii(common::TrimView(text));
  for (const auto& k : kKeys)
    if (upper.rfind(k.key, 0) == 0) {
      units = k.units;
      return true;
    }
  return false;
}

// Deletes one blank before each unit key so a number and its unit become one word: "12 ft" becomes
// "12ft". The key need only start a word, so " meters" and " measured" both lose their blank.
std::string JoinUnitSuffixes(std::string_view text) {
  static constexpr const char* kKeys[] = {"MI", "FE", "FT", "IFT", "IFE", "SFE", "SFT", "YA",
                                          "YD", "ME", "RD", "CH",  "LK",  "KN",  "VA"};
  std::string s(text);
  for (const char* key : kKeys) {
    const std::string pattern = std::string(" ") + key;
    // The upper-case copy is rebuilt for each key and trimmed in step with `s`, so positions found
    // in it stay valid in `s`.
    std::string upper = common::UpperAscii(s);
    // The search resumes at the erase point, now the key's first letter. Of two blanks before a
    // key only the one touching it goes, so "12  ft" becomes "12 ft".
    for (size_t p = upper.find(pattern); p != std::string::npos; p = upper.find(pattern, p)) {
      s.erase(p, 1);
      upper.erase(p, 1);
    }
  }
  return s;
}

long double ReadLeadingNumber(std::string_view text, long double fallback) {
  std::string t;
  // Commas are dropped anywhere, so "1,234.5 Ft" reads as 1234.5.
  for (char c : common::TrimView(text))
    if (c != ',') t += c;
  // The scan keeps the longest prefix of digits, signs, points and upper-case E. A lower-case e
  // ends it, so exponents are read only from upper-cased text.
  size_t n = 0;
  while (n < t.size() && std::string_view("0123456789+-.E").find(t[n]) != std::string_view::npos) ++n;
  long double v;
  // No leading number, or a prefix ParseFloat refuses, returns `fallback`.
  if (n == 0 || !common::ParseFloat(std::string_view(t).substr(0, n), v)) return fallback;
  return v;
}

Distance ParseDistance(std::string_view text, const Distance& fallback) {
  DistanceUnit units = fallback.Units;
  UnitFromText(text, units);
  // The fallback is converted into the unit the text names, so text with a unit and no number
  // keeps the fallback's length: 10 m with "ft" gives 32.81 ft.
  Distance d = ConvertDistance(fallback, units);
  d.Value = ReadLeadingNumber(text, d.Value);
  return d;
}

void ParseAndFormatDistance(std::string_view text, const Distance& fallback, Distance& d, std::string& shown) {
  d = ParseDistance(text, fallback);
  // Shows the result in its own unit, with default decimals and the full unit name.
  shown = DistanceText(d, d.Units);
}

long double ParseDistanceToMetres(std::string_view text, DistanceUnit defaultUnits, long double defaultValue) {
  DistanceUnit units = defaultUnits;
  UnitFromText(text, units);
  // Uses the table factors, which cover survey feet and varas as well.
  return ReadLeadingNumber(text, defaultValue) * MetresPerUnit(units);
}

// Checks keys in its own order and has no survey-foot keys, so "SFT" reads as feet here. A
// leftover K selects metres. The number is read from the upper-cased text.
long double ParseLengthToMetres(std::string_view text, DistanceUnit defaultUnits, long double defaultValue) {
  const std::string upper = common::UpperAscii(text);
  DistanceUnit units = defaultUnits;
  if (Contains(upper, "MI"))
    units = kMiles;
  else if (Contains(upper, "FE") || Contains(upper, "FT"))
    units = kFeet;
  else if (Contains(upper, "YA") || Contains(upper, "YD"))
    units = kYards;
  else if (Contains(upper, "ME"))
    units = kMeters;
  else if (Contains(upper, "RO"))
    units = kRods;
  else if (Contains(upper, "CH"))
    units = kChains;
  else if (Contains(upper, "LI"))
    units = kLinks;
  else if (Contains(upper, "K"))
    units = kMeters;
  long double factor = 1;
  switch (units) {
    case kFeet: factor = 0.3048L; break;
    case kYards: factor = 0.9144L; break;
    case kMiles: factor = 1609.344L; break;
    case kRods: factor = 5.0292L; break;
    case kChains: factor = 20.1168L; break;
    case kLinks: factor = 0.201168L; break;
    default: break;  // metres, and (as this reader always did) survey feet and varas
  }
  // Metres and the unlisted units keep factor 1, so the number passes through unscaled.
  return factor * ReadLeadingNumber(upper, defaultValue);
}

}  // namespace geodesy
