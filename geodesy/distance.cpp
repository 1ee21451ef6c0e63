#include "geodesy/distance.h"

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/numberformat.h"

namespace geodesy {
namespace {

struct UnitRow {
  const char* name;
  const char* abbrev;
  long double metres;
  int decimals;
};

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
const UnitRow& Row(int units) { return kUnits[InTable(units) ? units : duMeters]; }

// The converter named `name`: a unit outside the table is refused, unless `lenient`
// (the metre and vara converters take it as metres).
tDistance Convert(const tDistance& d, tDistUnits target, const char* name, bool lenient) {
  if (d.Units == target) return d;
  if (!InTable(d.Units) && !lenient) throw DistanceError(std::string("Bad distance type in ") + name);
  if (!InTable(d.Units) || d.Units == duMeters) return tDistance{d.Value / kUnits[target].metres, target};
  return tDistance{d.Value * kUnits[d.Units].metres / kUnits[target].metres, target};
}

bool Contains(const std::string& upper, const char* key) { return upper.find(key) != std::string::npos; }

}  // namespace

std::string DistUnitName(int units) { return Row(units).name; }
std::string DistUnitAbbrev(int units) { return Row(units).abbrev; }
long double MetresPerUnit(int units) { return Row(units).metres; }
int DefaultDecimals(int units, int requested) { return requested >= 0 ? requested : Row(units).decimals; }

tDistance DistToFeet(const tDistance& d) { return Convert(d, duFeet, "DistToFeet", false); }
tDistance DistToSFeet(const tDistance& d) { return Convert(d, duSFeet, "DistToSFeet", false); }
tDistance DistToMiles(const tDistance& d) { return Convert(d, duMiles, "DistToMiles", false); }
tDistance DistToYards(const tDistance& d) { return Convert(d, duYards, "DistToYards", false); }
tDistance DistToRods(const tDistance& d) { return Convert(d, duRods, "DistToRods", false); }
tDistance DistToChains(const tDistance& d) { return Convert(d, duChains, "DistToChains", false); }
tDistance DistToLinks(const tDistance& d) { return Convert(d, duLinks, "DistToLinks", false); }
tDistance DistToMeters(const tDistance& d) { return Convert(d, duMeters, "DistToMeters", true); }
tDistance DistToVaras(const tDistance& d) { return Convert(d, duVaras, "DistToVaras", true); }

tDistance ConvertDistance(const tDistance& d, int units) {
  switch (units) {
    case duFeet: return DistToFeet(d);
    case duYards: return DistToYards(d);
    case duMiles: return DistToMiles(d);
    case duSFeet: return DistToSFeet(d);
    case duRods: return DistToRods(d);
    case duChains: return DistToChains(d);
    case duLinks: return DistToLinks(d);
    case duVaras: return DistToVaras(d);
    default: return DistToMeters(d);
  }
}

std::string DistText(const tDistance& d, int units, int decimals) {
  return FormatGrouped(DefaultDecimals(units, decimals), ConvertDistance(d, units).Value);
}

std::string DistUnitText(const tDistance& d, int units, int decimals, bool abbreviated) {
  return DistText(d, units, decimals) + " " + (abbreviated ? DistUnitAbbrev(units) : DistUnitName(units));
}

std::string DistanceText(const tDistance& d, int units) { return DistUnitText(d, units, -1, false); }

std::string MetresText(int units, long double metres) {
  long double v = metres;
  int decimals = 3;
  const char* suffix = " Meters";
  switch (units) {
    case duFeet: v = metres * kFeetPerMetre; decimals = 2; suffix = " Feet"; break;
    case duYards: v = metres * kYardsPerMetre; decimals = 3; suffix = " Yards"; break;
    case duMiles: v = metres * kMilesPerMetre; decimals = 5; suffix = " Miles"; break;
    case duRods: v = metres * kRodsPerMetre; decimals = 1; suffix = " Rods"; break;
    case duChains: v = metres * kChainsPerMetre; decimals = 2; suffix = " Chains"; break;
    case duLinks: v = metres * kLinksPerMetre; decimals = 1; suffix = " Links"; break;
    default: break;
  }
  return FormatGrouped(1, decimals, 4, v) + suffix;
}

bool UnitFromText(std::string_view text, tDistUnits& units) {
  static constexpr struct {
    const char* key;
    tDistUnits units;
  } kKeys[] = {{"MI", duMiles},  {"IFE", duFeet},  {"IFT", duFeet},   {"SFE", duSFeet}, {"SFT", duSFeet},
               {"FE", duFeet},   {"FT", duFeet},   {"YA", duYards},   {"YD", duYards},  {"ME", duMeters},
               {"RO", duRods},   {"RD", duRods},   {"CH", duChains},  {"LI", duLinks},  {"LK", duLinks},
               {"VA", duVaras},  {"KN", duMeters}};
  const std::string upper = common::UpperAscii(text);
  for (const auto& k : kKeys)
    if (Contains(upper, k.key)) {
      units = k.units;
      return true;
    }
  return false;
}

bool UnitFromPrefix(std::string_view text, tDistUnits& units) {
  static constexpr struct {
    const char* key;
    tDistUnits units;
  } kKeys[] = {{"MI", duMiles},  {"FE", duFeet},   {"FT", duFeet},   {"YA", duYards},  {"YD", duYards},
               {"ME", duMeters}, {"RO", duRods},   {"RD", duRods},   {"CH", duChains}, {"LI", duLinks},
               {"LK", duLinks},  {"IFE", duFeet},  {"IFT", duFeet},  {"SFE", duSFeet}, {"SFT", duSFeet},
               {"VA", duVaras},  {"KN", duMeters}};
  const std::string upper = common::UpperAscii(common::TrimView(text));
  for (const auto& k : kKeys)
    if (upper.rfind(k.key, 0) == 0) {
      units = k.units;
      return true;
    }
  return false;
}

std::string JoinUnitSuffixes(std::string_view text) {
  static constexpr const char* kKeys[] = {"MI", "FE",  "FT", "IFT", "IFE", "SFE", "SFT", "YA",
                                          "YD", "ME",  "RD", "CH",  "LK",  "KN",  "VA"};
  std::string s(text);
  for (const char* key : kKeys) {
    const std::string pattern = std::string(" ") + key;
    std::string upper = common::UpperAscii(s);
    for (size_t p = upper.find(pattern); p != std::string::npos; p = upper.find(pattern, p)) {
      s.erase(p, 1);
      upper.erase(p, 1);
    }
  }
  return s;
}

long double ReadLeadingNumber(std::string_view text, long double fallback) {
  std::string t;
  for (char c : common::TrimView(text))
    if (c != ',') t += c;
  size_t n = 0;
  while (n < t.size() && std::string_view("0123456789+-.E").find(t[n]) != std::string_view::npos) ++n;
  long double v;
  if (n == 0 || !common::ParseFloat(std::string_view(t).substr(0, n), v)) return fallback;
  return v;
}

tDistance ParseDistance(std::string_view text, const tDistance& fallback) {
  tDistUnits units = fallback.Units;
  UnitFromText(text, units);
  tDistance d = ConvertDistance(fallback, units);
  d.Value = ReadLeadingNumber(text, d.Value);
  return d;
}

void ParseAndFormatDistance(std::string_view text, const tDistance& fallback, tDistance& d, std::string& shown) {
  d = ParseDistance(text, fallback);
  shown = DistanceText(d, d.Units);
}

long double ParseDistanceToMetres(std::string_view text, tDistUnits defaultUnits, long double defaultValue) {
  tDistUnits units = defaultUnits;
  UnitFromText(text, units);
  return ReadLeadingNumber(text, defaultValue) * MetresPerUnit(units);
}

long double ParseLengthToMetres(std::string_view text, tDistUnits defaultUnits, long double defaultValue) {
  const std::string upper = common::UpperAscii(text);
  tDistUnits units = defaultUnits;
  if (Contains(upper, "MI")) units = duMiles;
  else if (Contains(upper, "FE") || Contains(upper, "FT")) units = duFeet;
  else if (Contains(upper, "YA") || Contains(upper, "YD")) units = duYards;
  else if (Contains(upper, "ME")) units = duMeters;
  else if (Contains(upper, "RO")) units = duRods;
  else if (Contains(upper, "CH")) units = duChains;
  else if (Contains(upper, "LI")) units = duLinks;
  else if (Contains(upper, "K")) units = duMeters;
  long double factor = 1;
  switch (units) {
    case duFeet: factor = 0.3048L; break;
    case duYards: factor = 0.9144L; break;
    case duMiles: factor = 1609.344L; break;
    case duRods: factor = 5.0292L; break;
    case duChains: factor = 20.1168L; break;
    case duLinks: factor = 0.201168L; break;
    default: break;  // metres, and (as this reader always did) survey feet and varas
  }
  return factor * ReadLeadingNumber(upper, defaultValue);
}

}  // namespace geodesy
