/*
 * Turns the offset from the measurement spike to the cursor into seven list texts, one per unit
 * column, each with the bearing. UpdateSpikeDistance forces the spike into the map's zone,
 * subtracts it from the cursor's easting and northing, and hands the offset to SpikeDistanceItems.
 * That function scales the metres by each column's factor and writes them with the column's
 * decimals, or writes the "too large" text in every column when the distance is out of range.
 */
#include "viewer/measure/spikedistance.h"

#include <cmath>
#include <stdexcept>

#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"

namespace viewer {

namespace {

// One unit column: its word with a blank on each side, the decimals it is written with, and its
// units per metre.
struct SpikeUnitColumn {
  const char* word;  // with its blanks: "{...) 500.0 Meters  @ ..."
  int decimals;
  long double perMetre;
};
// Indexed by list item, so the order must stay that of the spike box's list; the options dialog
// offers the first four by the same index.
constexpr SpikeUnitColumn kColumns[kSpikeUnitCount] = {
    {" Feet ", 0, geodesy::kFeetPerMetre},
    {" Yards ", 1, geodesy::kYardsPerMetre},
    {" Meters ", 1, 1.0L},
    {" Miles ", 3, geodesy::kMilesPerMetre},
    {" Rods ", 1, geodesy::kRodsPerMetre},
    {" Chains ", 2, geodesy::kChainsPerMetre},
    {" Links ", 0, geodesy::kLinksPerMetre},
};

}  // namespace

// E.g. dE 300, dN 400: atan2 gives 53.13, 450 - 53.13 = 396.87, less 360 is 36.87. Due north gives
// 450 - 90 = 360, which is not above 360 and so stays; the spike itself gives atan2(0, 0) = 0,
// hence 90.
long double SpikeBearing(long double dE, long double dN) {
  // atan2 counts counter-clockwise from east; the compass clockwise from north.
  long double bearing = 450.0L - geodesy::RadToDeg(std::atan2(dN, dE));
  if (bearing > 360.0L) bearing -= 360.0L;
  if (bearing < 0.0L) bearing += 360.0L;
  return bearing;
}

SpikeItems SpikeDistanceItems(long double dE, long double dN) {
  SpikeItems items;
  const long double d = std::sqrt(dE * dE + dN * dN);
  // Written as a negated comparison so that a NaN distance also takes the too-large branch.
  if (!(d <= kSpikeMaxDistance)) {
    for (int i = 0; i < kSpikeUnitCount; ++i) {
      std::string word = kColumns[i].word;
      // Gives e.g. "{distance to Spike too large} Feet", with no trailing blank.
      word.pop_back();  // no blank after the unit here
      items[i] = "{distance to Spike too large}" + word;
    }
    return items;
  }
  // Formatted once and shared by all seven items.
  const std::string bearing = geodesy::FormatGrouped(5, 1, 5, SpikeBearing(dE, dN));
  for (int i = 0; i < kSpikeUnitCount; ++i) {
    const SpikeUnitColumn& c = kColumns[i];
    // Each value is converted to the column's unit before formatting, e.g. 500 m in the Feet
    // column is 500 * kFeetPerMetre with 0 decimals.
    auto number = [&](long double metres) { return geodesy::FormatGrouped(5, c.decimals, 6, metres * c.perMetre); };
    items[i] = "{(" + number(dE) + ", " + number(dN) + ") " + number(d) + c.word + " @ " + bearing + "\xB0}";
  }
  return items;
}

std::optional<SpikeItems> UpdateSpikeDistance(const geodesy::LatLon& spike, int32_t mapZone, long double easting,
                                              long double northing) {
  try {
    // A non-finite cursor position yields nothing, so the box keeps its previous texts.
    if (!std::isfinite(easting) || !std::isfinite(northing)) return std::nullopt;
    geodesy::UtmCoord s;
    // The spike goes into the map's own zone so that both positions lie in one grid and can be
    // subtracted.
    if (!geodesy::TryLatLonToUTM(spike, geodesy::kNAD27, mapZone, s)) return std::nullopt;
    if (!std::isfinite(s.Easting) || !std::isfinite(s.Northing)) return std::nullopt;
    return SpikeDistanceItems(easting - s.Easting, northing - s.Northing);
  } catch (const std::logic_error&) {
    // A spike in a datum the converter refuses (read from a damaged configuration): no
    // readout, and the mouse move goes on.
    return std::nullopt;
  }
}

// -1 (nothing selected) or 7 and above give item 0.
int SpikeItemToReselect(int previous) { return previous < 0 || previous >= kSpikeUnitCount ? 0 : previous; }

}  // namespace viewer
