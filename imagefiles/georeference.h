#pragma once
// Where an exported picture lies on the ground: its corners in UTM and latitude/longitude,
// and the placement its world file and GeoTIFF keys carry.
#include "geodesy/coordinates.h"

namespace imagefiles {

// The ground under an exported picture, in the map's UTM zone (NAD27), from the outer
// corners of the region's pixels: the north-west corner is the outer corner of the
// region's top-left pixel, the south-east one that of its bottom-right pixel.
struct ExportCorners {
  geodesy::UtmCoord nw, ne, se, sw;
  geodesy::LatLon nwLL, neLL, seLL, swLL;
  long double widthMetres = 0;   // east - west
  long double heightMetres = 0;  // north - south (positive)
};
// The placement of a picture: its outer north-west corner and the ground size of one
// pixel (y negative, rows grow south), in a UTM zone on NAD27.
struct PictureGeoreference {
  int zone = 0;
  long double west = 0, north = 0;
  long double pixelX = 0, pixelY = 0;
};

}  // namespace imagefiles
