/*
 * Builds a fixed three-map set for the map-information tests. Quad makes a UTM zone 12 record with
 * its extents and image size derived from its corners. MapSet adds three such records to a
 * MapTable and writes them to "<dir>/UT.MI". It then points a MapInfoStore at the table, the file
 * and a LOG folder. The store gets a fixed set name and a fixed clock, so log texts can be
 * compared exactly. FileRecords and Log read back what edits wrote to disk.
 */
#pragma once
// A small map set for the map-information tests: three maps around Provo, Utah, written
// to "<dir>/UT.MI" and loaded into a table.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "maplib/mapinfo.h"
#include "maplib/mapinfotext.h"
#include "maplib/maptable.h"
#include "viewer/mapinfo/mapinfostore.h"

namespace mapinfotest {

// A quadrangle of `degrees` x `degrees` with its north-west corner at image pixel
// (100, 120), 2.4384 m per pixel.
inline maplib::MapInfoRecord Quad(const std::string& filename, const std::string& name, long double north,
                                  long double west, long double degrees) {
  maplib::MapInfoRecord r;
  r.Ack = "Map by USGS";
  r.MapSetCodeField = "UT";
  r.DiskNumbers = 3;
  r.Filename = filename;
  r.MapName = name;
  r.Keywords = "Utah County";
  r.NorthLat = north;
  r.SouthLat = north - degrees;
  r.WestLon = west;
  r.EastLon = west + degrees;
  r.UTMZone = 12;
  r.UTMScale = 0.9996L;
  r.LonAtUTMOrigin = -111;
  r.FalseEasting = 500000;
  r.UTMScaleX = 2.4384L;
  r.UTMScaleY = -2.4384L;
  r.EllipsoidName = "Clarke 1866";
  r.SemiMajorAxis = 6378206.4L;
  r.DenFlatRatio = 294.978698L;
  r.GenDate = 36526.75L;  // 2000-01-01 18:00
  // Fills the UTM corner fields from the lat/lon box; the origin below is derived from them.
  maplib::RecalcImageExtents(r);
  // The origin sits 100 pixels west and 120 pixels north of the map corner. UTMScaleY is negative,
  // so subtracting 120 * -2.4384 moves north by 292.608 m.
  r.UTMOriginX = r.WUTM - 100 * r.UTMScaleX;
  r.UTMOriginY = r.NUTM - 120 * r.UTMScaleY;
  // Pixels from the origin to the east edge, truncated, plus 100, so the east collar matches the
  // west one.
  r.Width = static_cast<int32_t>((r.EUTM - r.UTMOriginX) / r.UTMScaleX) + 100;
  r.Height = static_cast<int32_t>((r.SUTM - r.UTMOriginY) / r.UTMScaleY) + 120;
  return r;
}

// The records sit at table indexes 0, 1 and 2, an eighth-degree, a one-degree and a two-degree
// map. The first two share the name "Provo; UT".
struct MapSet {
  explicit MapSet(const std::filesystem::path& dir) {
    table.Add(Quad("O40111B6", "Provo; UT", 40.25L, -111.75L, 0.125L));
    table.Add(Quad("F40111A1", "Provo; UT", 41.0L, -112.0L, 1.0L));
    table.Add(Quad("C40110A1", "Salt Lake City; UT", 41.0L, -112.0L, 2.0L));
    file = dir / "UT.MI";
    maplib::WriteMapInfoFile(file, table.Records());
    store.table = &table;
    store.mapSetFile = file;
    store.logFolder = dir / "LOG";
    store.mapSetNameOf = [](const std::string&) { return std::string("Utah"); };
    store.now = [] { return 46000.5L; };  // 12/9/2025 12:00:00 PM
  }
  std::vector<maplib::MapInfoRecord> FileRecords() const {
    std::vector<maplib::MapInfoRecord> v;
    maplib::ReadMapInfoFile(file, v);
    return v;
  }
  // Raw bytes of "<LOG>/<filename>.LOG". If the file does not exist, this returns an empty string.
  std::string Log(const std::string& filename) const {
    std::ifstream in(store.logFolder / (filename + ".LOG"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  maplib::MapTable table;
  std::filesystem::path file;
  viewer::MapInfoStore store;
};

}  // namespace mapinfotest
