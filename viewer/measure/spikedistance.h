#pragma once
// The spike box: offset, straight distance and bearing from the measurement spike to
// the cursor, one list item per distance unit (Feet, Yards, Meters, Miles, Rods,
// Chains, Links), so that opening the list shows all seven at once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "geodesy/coordinates.h"
#include "viewer/mapwindow/readout.h"

namespace viewer {

using SpikeItems = std::array<std::string, kSpikeUnitCount>;

// Items beyond this many metres from the spike say "too large" instead of a number.
inline constexpr long double kSpikeMaxDistance = 9999999.9L;

// Bearing in degrees from the spike to a point dE metres east and dN north of it:
// 90 east, 180 south, 270 west and 360 (never 0) north; 90 on the spike itself.
long double SpikeBearing(long double dE, long double dN);

// The seven items for a cursor dE metres east and dN metres north of the spike, e.g.
// "{( 300.0,  400.0)  500.0 Meters  @  36.9\xB0}" (Windows-1252 degree sign).
SpikeItems SpikeDistanceItems(long double dE, long double dN);

// UpdateSpikeDistance: the items for a cursor at (easting, northing) metres in the
// current map's zone `mapZone`, the spike (NAD27) being forced into that zone. Nothing
// when the position cannot be computed; the box then keeps its texts.
std::optional<SpikeItems> UpdateSpikeDistance(const geodesy::LatLon& spike, int32_t mapZone, long double easting,
                                              long double northing);

// The item to select again after the texts were replaced: the previous one, or 0 when
// it lay outside the list.
int SpikeItemToReselect(int previous);

}  // namespace viewer
