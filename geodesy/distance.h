#pragma once
// Distance units, the distance record and the readers that recognise units in typed
// text. Text is Windows-1252 bytes.
//
// Unit values: the international foot (0.3048 m), yard and statute mile of the 1959
// agreement; the U.S. survey foot 1200/3937 m and the rod (16.5 ft), chain (66 ft) and
// link (0.66 ft) of the Public Land Survey, here in international feet (NIST Handbook
// 44, appendix C); the Texas vara of 33 1/3 inches. The rod, chain and link are taken in
// international feet, as the stored files have them, not in survey feet (a difference of
// 2 parts per million).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace geodesy {

enum DistanceUnit : uint8_t {
  kFeet = 0,
  kYards = 1,
  kMeters = 2,
  kMiles = 3,
  kSurveyFeet = 4,  // U.S. survey foot, 1200/3937 m
  kRods = 5,
  kChains = 6,
  kLinks = 7,
  kVaras = 8,
};
inline constexpr int kDistUnitCount = 9;

struct Distance {
  long double Value = 0;
  DistanceUnit Units = kMeters;
};

// Raised by the converters for a source unit outside the table, with the text
// "Bad distance type in DistToFeet" (and so on for the converter's name).
class DistanceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Units outside the table are named and abbreviated as metres, with factor 1 and
// 2 default decimals.
std::string DistUnitName(int units);
std::string DistUnitAbbrev(int units);
long double MetresPerUnit(int units);
int DefaultDecimals(int units, int requested);

inline Distance MakeDistance(DistanceUnit units, long double value) { return Distance{value, units}; }

Distance DistToFeet(const Distance& d);
Distance DistToSFeet(const Distance& d);
Distance DistToMiles(const Distance& d);
Distance DistToYards(const Distance& d);
Distance DistToRods(const Distance& d);
Distance DistToChains(const Distance& d);
Distance DistToLinks(const Distance& d);
Distance DistToMeters(const Distance& d);
Distance DistToVaras(const Distance& d);
Distance ConvertDistance(const Distance& d, int units);

// The value converted to `units`, grouped, with DefaultDecimals(units, decimals).
std::string DistText(const Distance& d, int units, int decimals);
std::string DistUnitText(const Distance& d, int units, int decimals, bool abbreviated);
std::string DistanceText(const Distance& d, int units);

// Metres-to-unit shortcuts of the readouts.
inline constexpr long double kFeetPerMetre = 3.2808398950131233596L;
inline constexpr long double kYardsPerMetre = 1.0936132983377077865L;
inline constexpr long double kRodsPerMetre = 0.19883878151594687028L;
inline constexpr long double kChainsPerMetre = 0.04970969537898671757L;
inline constexpr long double kLinksPerMetre = 4.970969537898671757L;
inline constexpr long double kMilesPerMetre = 1.0L / 1609.344L;

// Readout text: feet 2 decimals " Feet", yards 3 " Yards", miles 5 " Miles", rods 1
// " Rods", chains 2 " Chains", links 1 " Links", anything else metres, 3, " Meters";
// filled on the left to 4 characters.
std::string MetresText(int units, long double metres);

// Readers. Case-insensitive; no unit keeps the one given.
bool UnitFromText(std::string_view text, DistanceUnit& units);
bool UnitFromPrefix(std::string_view text, DistanceUnit& units);
std::string JoinUnitSuffixes(std::string_view text);
// Leading number of the text (commas ignored), or `fallback`.
long double ReadLeadingNumber(std::string_view text, long double fallback);
Distance ParseDistance(std::string_view text, const Distance& fallback);
void ParseAndFormatDistance(std::string_view text, const Distance& fallback, Distance& d, std::string& shown);
long double ParseDistanceToMetres(std::string_view text, DistanceUnit defaultUnits, long double defaultValue);
long double ParseLengthToMetres(std::string_view text, DistanceUnit defaultUnits, long double defaultValue);

}  // namespace geodesy
