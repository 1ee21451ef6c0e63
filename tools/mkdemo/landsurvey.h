#pragma once
// The demo's Public Land Survey data: townships and sections of the Salt Lake Meridian
// laid out from the ideal survey rules over an area.
#include <vector>

#include "geodesy/landsurvey.h"
#include "tools/mkdemo/terrain.h"

namespace mkdemo {

// The initial point of the Salt Lake Meridian, 40 deg 46' 11" N, 111 deg 53' 27" W (NAD27).
inline constexpr double kSaltLakeLat = 40.0 + 46.0 / 60 + 11.0 / 3600;
inline constexpr double kSaltLakeLon = -(111.0 + 53.0 / 60 + 27.0 / 3600);
inline constexpr int kSaltLakeMeridian = 26;

// Every township (meridian code 26) whose box meets `area`, in rows from north to south
// and west to east within a row, as the records of a data file. Townships are 6 miles
// square and carry a corner every quarter mile; the range lines are meridians laid off
// along the south edge of each band of four townships (the base line and the standard
// parallels every 24 miles), so each standard parallel is a correction line where the
// corners of the band above are offset from those below. Corners wander a few metres
// from the ideal, each with its own uncertainty. Irregularities on purpose:
//  - the sixth record is empty;
//  - T9S R3W is a half township ("9H"): only its north half was surveyed;
//  - T1S R1W lacks two corners (a section corner and an inner one), and T1N R1E the
//    south-east corner of its section 12.
// Deterministic: the same area gives the same records.
std::vector<geodesy::PlsTownship> SaltLakeTownships(const GeoBox& area);

}  // namespace mkdemo
