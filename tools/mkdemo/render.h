#pragma once
// One demo map: its plan (neatline, zone, scale, collar), its exact map-information
// record, and its picture as an 8-bit palette image in UTM, north up in its zone.
#include <string>

#include "maplib/bmp8.h"
#include "maplib/mapinfo.h"
#include "tools/mkdemo/world.h"

namespace mkdemo {

struct MapPlan {
  std::string filename;   // "K36084E1": the first letter gives the map type
  std::string name;       // the map's display name
  std::string title;      // collar title, e.g. "JELLICO WEST QUADRANGLE"
  std::string stateLine;  // collar, top left, e.g. "TENNESSEE-KENTUCKY"
  std::string series;     // "7.5-MINUTE SERIES"
  std::string setCode;    // "TN"
  int scaleDenominator = 24000;
  GeoBox neat;  // NAD27 neatline
  int zone = 0;
  double metresPerPixel = 2.4384;
  double contourInterval = 20;  // in contour units
  bool contourFeet = true;
  int collarPx = 160;   // left, right and top; the bottom is twice as deep
  int textScale = 3;    // magnification of the small bitmap font for names
  int maxRank = 3;      // places of this rank and below are shown
  bool useFine = true;  // draw from the 1" grid (else the base grid)
  float streamMinKm2 = 0.4f;
  uint8_t disks = 1;          // DiskNumbers bit mask
  double genDate = 0;         // days since 1899-12-30
  bool cv3 = false;           // packed as a ".CV3" container instead of ".CVM"
  std::string companionText;  // non-empty: written as the map's ".TXT" companion
};

// The record: neatline and UTM corners, the image's origin and pixel size, Clarke 1866.
maplib::MapInfoRecord MakeRecord(const MapPlan& plan);

// The picture for the record.
maplib::PaletteImage RenderMap(const MapPlan& plan, const maplib::MapInfoRecord& rec, const World& w);

}  // namespace mkdemo
