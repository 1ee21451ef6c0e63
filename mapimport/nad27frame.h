#pragma once
// The maps' frame as GDAL knows it: NAD27 / UTM zone N, from the EPSG register for the
// zones it holds (26701 to 26722), spelt out for the others. One definition for what the
// import warps into and what the picture writers tag their GeoTIFFs with.
#include <ogr_srs_api.h>

#include <string>

namespace mapimport {

// A new spatial reference; the caller destroys it with OSRDestroySpatialReference.
OGRSpatialReferenceH NewNad27UtmSrs(int zone);
// The same as WKT; empty when it cannot be written.
std::string Nad27UtmWkt(int zone);

}  // namespace mapimport
