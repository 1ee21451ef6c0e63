#pragma once
// The GPS tool's coordinate text: decimal degrees and degrees-decimal-minutes only,
// with display settings of its own, pairs followed by the datum suffix.
#include <string>
#include <string_view>

#include "geodesy/coordformat.h"

namespace geodesy {

enum class GpsCoordinateFormat : uint8_t { DecimalDegrees = 0, DegreesMinutes = 1 };

// Pretty: grouped with 6 decimals and the degree sign; plain: 6 decimals.
std::string GpsDecDegText(bool pretty, long double x);
// The value is first rounded to a multiple of 1/6 000 000 degree, so minutes never show
// as 60.00000. Pretty minutes are grouped with 5 decimals.
std::string GpsDMmText(bool pretty, long double x);

std::string GpsLatText(GpsCoordinateFormat f, bool pretty, long double y, const DisplaySettings& s = DisplaySettings{});
std::string GpsLonText(GpsCoordinateFormat f, bool pretty, long double x, const DisplaySettings& s = DisplaySettings{});
// Pair in the settings' order, ending with DatumSuffix of the record's datum.
std::string GpsPairText(GpsCoordinateFormat f, const LatLon& ll, bool pretty,
                        const DisplaySettings& s = DisplaySettings{});

// The number in the blank-delimited token after `key`, read as a plain number without
// units. No key or no number fails.
bool GpsKeyedNumber(std::string_view text, std::string_view key, long double& value);

}  // namespace geodesy
