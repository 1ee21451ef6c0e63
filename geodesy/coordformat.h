#pragma once
// Display formats of a position. Texts are Windows-1252 bytes: the degree sign is 0xB0.
#include <cstdint>
#include <string>

#include "geodesy/coordinates.h"

namespace geodesy {

enum CoordinateFormat : uint8_t {
  kFormatDMS = 0,  // "D M S"
  kFormatDMm = 1,  // "D M.m"
  kFormatDd = 2,   // "D.d"
  kFormatUTM = 3,  // "UTM" (NAD27, automatic zone)
  kFormatMGRS1km = 4,
  kFormatMGRS100m = 5,
  kFormatMGRS10m = 6,
  kFormatMGRS1m = 7,
};
inline constexpr int kCoordinateFormatCount = 8;

inline constexpr char kDegreeSign[] = "\xB0";

// How positions are written; each program keeps its own in its configuration and passes
// it. A call without settings writes with these defaults.
struct DisplaySettings {
  bool HemisphereLetters = true;   // hemisphere letters instead of signs
  bool LetterAfterNumber = false;  // letter after the number
  bool LatFirst = true;            // latitude before longitude
};

// "D M S" ... "MGRS 1m"; "???" for any other value.
std::string CoorFormatName(int format);

// Single values. Pretty text is for screens (signs, grouping); plain text for files.
// Values are rounded to the precision shown before they are split into degrees,
// minutes and seconds, so 40°46' never shows as 45' 60". A negative value keeps its
// minus sign even when its whole degrees are 0.
std::string DecDegText(bool pretty, long double x);
std::string DMSText(bool pretty, long double x);
std::string DMmText(bool pretty, long double x);
std::string DegMinText(long double x);  // degrees and whole minutes, for grid labels

std::string LatLetter(long double y);  // "N" for y >= 0, else "S"
std::string LonLetter(long double x);  // "E" for x >= 0, else "W"

// Formats 0..2 only; other formats give decimal degrees.
std::string LatText(int format, bool pretty, long double y, const DisplaySettings& s = DisplaySettings{});
std::string LonText(int format, bool pretty, long double x, const DisplaySettings& s = DisplaySettings{});
std::string PairText(int format, const LatLon& ll, bool pretty, const DisplaySettings& s = DisplaySettings{});

std::string FormatUTM(const UtmCoord& utm, bool pretty, const DisplaySettings& s = DisplaySettings{});

// Any display format of a NAD27 position; empty text for an unknown format or a
// position the projection cannot take.
std::string FormatCoordinate(int format, const LatLon& ll, bool pretty, const DisplaySettings& s = DisplaySettings{});

}  // namespace geodesy
