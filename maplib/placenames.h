#pragma once
// The place-name data set ("<code>NAMES.PNF"): fixed 171-byte records, no header, sorted
// by normalised name so that a reader can bisect it. Texts are length-prefixed
// Windows-1252 (a length byte, then the characters, in a slot of capacity + 1 bytes):
//     0  71  Name       up to 70
//    71  10  Type       up to 9 (feature class: "summit", "ppl", "lake"...)
//    81  26  County     up to 25
//   107  16  LatLon     up to 15, packed DMS: "364512N0840730W"
//   123   7  Elevation  up to 6 (feet, as text)
//   130  38  TopoMap    up to 37: name of the map that shows the place
//   168   3  not used; kept as read
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/diagnostics.h"

namespace maplib {

inline constexpr size_t kPlaceNameRecordSize = 171;
inline constexpr size_t kPlaceNameCapacity = 70, kPlaceTypeCapacity = 9, kPlaceCountyCapacity = 25,
                        kPlaceLatLonCapacity = 15, kPlaceElevationCapacity = 6, kPlaceTopoMapCapacity = 37;

struct PlaceNameRecord {
  std::string Name, Type, County, LatLon, Elevation, TopoMap;
  std::array<uint8_t, 3> Unused{};
  bool operator==(const PlaceNameRecord&) const = default;
};

// Texts longer than their field are cut; unused slot bytes are written as 0.
void EncodePlaceName(const PlaceNameRecord& r, uint8_t* out);
PlaceNameRecord DecodePlaceName(const uint8_t* in);

// The sort key: blanks, "-" and "_" removed, ASCII letters upper-cased. Dots and
// apostrophes stay, so "St. Paul" and "St Paul" are different names.
std::string NormalisedPlaceName(std::string_view name);
// Ordinal comparison of the normalised names (bytes as unsigned): <0, 0, >0.
int ComparePlaceNames(std::string_view a, std::string_view b);

// Packed degrees-minutes-seconds, rounded to the whole second: "DDMMSSN" + "DDDMMSSW"
// (hemisphere letters by sign). The form the coordinate parser's packed reader takes.
std::string PackedLatLonText(long double lat, long double lon);

// Reads every whole record; a trailing partial record is ignored. False when the file
// cannot be read. Both are told to `problems` when given (the "line" of a record is its
// 1-based number).
bool ReadPlaceNameFile(const std::filesystem::path& path, std::vector<PlaceNameRecord>& records,
                       common::DiagnosticSink* problems = nullptr);
// Sorts the records by normalised name (stable: equal names keep their order) and
// writes them. False with `error` on failure.
bool WritePlaceNameFile(const std::filesystem::path& path, std::vector<PlaceNameRecord> records, std::string& error);

}  // namespace maplib
