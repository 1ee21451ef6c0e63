#pragma once
// The map the drawing tests place annotations on: 10 m pixels in zone 12, image pixel
// (0, 0) at 420 000 E, 4 515 000 N, 400 x 300 pixels, neatline at the picture's edges.
#include "geodesy/utm.h"
#include "maplib/mapinfo.h"

namespace annotest {

inline maplib::MapInfoRecord TestMap() {
  maplib::MapInfoRecord r;
  r.UTMZone = 12;
  r.UTMOriginX = 420000;
  r.UTMOriginY = 4515000;
  r.UTMScaleX = 10;
  r.UTMScaleY = -10;
  r.Width = 400;
  r.Height = 300;
  geodesy::LatLon nw, se;
  geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 420000, 4515000), geodesy::kNAD27, nw);
  geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 424000, 4512000), geodesy::kNAD27, se);
  r.NorthLat = nw.Y;
  r.WestLon = nw.X;
  r.SouthLat = se.Y;
  r.EastLon = se.X;
  r.WUTM = 420000;
  r.NUTM = 4515000;
  r.EUTM = 424000;
  r.SUTM = 4512000;
  return r;
}

}  // namespace annotest
