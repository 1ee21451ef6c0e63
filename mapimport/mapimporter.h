#pragma once
// Importing georeferenced rasters (GeoTIFF and whatever else GDAL reads) into a map set:
// each raster is brought into the maps' frame (NAD27 UTM in the zone of its centre,
// through GDAL's warper, which takes PROJ's datum transformations), reduced to an 8-bit
// palette, trimmed to its neatline or kept whole, packed as a compressed map in
// DIR/MAPDATA and described by a record in DIR/DB/CODE.MI.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mapimport/importframe.h"
#include "maplib/bmp8.h"
#include "maplib/cvmfile.h"
#include "maplib/mapinfo.h"

namespace mapimport {

enum class PaletteMethod { MedianCut, Gdal };

struct ImportOptions {
  MapSeries series = MapSeries::Auto;
  std::string name;         // the map's name; empty: the file's stem
  bool trimCollar = false;  // crop the picture to the neatline's UTM box
  PaletteMethod palette = PaletteMethod::MedianCut;
  bool dither = true;
  uint32_t publisherId = maplib::kDefaultCvmCallerId;
};

// One raster brought into the frame, before it is written.
struct PreparedMap {
  maplib::PaletteImage image;
  maplib::MapInfoRecord record;  // everything but the set code, file name and name
  MapSeries series = MapSeries::Quad24K;
  bool resampled = false;  // false: the raster was already in the frame
};

// Reads and converts one raster; false with `reason` in plain words (no georeferencing,
// unreadable, too small, outside the zones...). `stage` (may be empty) hears each step.
bool PrepareMap(const std::filesystem::path& file, const ImportOptions& options, PreparedMap& out, std::string& reason,
                const std::function<void(const std::string&)>& stage = {});

struct ImportResult {
  bool ok = false;
  std::string reason;             // why not, when !ok
  maplib::MapInfoRecord record;   // the record written
  std::filesystem::path mapFile;  // the compressed map written
  bool resampled = false;
  bool replaced = false;  // an earlier import of the same name was replaced
  std::string note;       // a file of a new set that could not be made (the map is in)
};

// One map set, opened for imports. Every write goes through the safe write, and the
// record file is rewritten only after the new map file is complete, so a failure at any
// step leaves the set as it was; the place names and elevation tiles are not touched.
// A new set gets, with its first map, what the viewer needs to find and open it: an
// empty place-name file DB/CODENAMES.PNF and DIR/Cartavo.ini pointing every folder
// into DIR (neither is replaced when it exists). The folders Open made are taken away
// again when no map went in, so a failed first import leaves no empty set behind.
class MapSetImporter {
 public:
  MapSetImporter() = default;
  MapSetImporter(const MapSetImporter&) = delete;
  MapSetImporter& operator=(const MapSetImporter&) = delete;
  ~MapSetImporter();

  // Creates DIR, DIR/DB and DIR/MAPDATA when missing and reads DIR/DB/CODE.MI when it
  // exists. False with `reason` when the folder cannot be written or the file read.
  bool Open(const std::filesystem::path& dir, const std::string& code, std::string& reason);
  ImportResult Import(const std::filesystem::path& file, const ImportOptions& options,
                      const std::function<void(const std::string&)>& stage = {});

  const std::vector<maplib::MapInfoRecord>& Records() const { return records_; }
  const std::filesystem::path& RecordFile() const { return recordFile_; }
  const std::filesystem::path& MapFolder() const { return mapFolder_; }

 private:
  void CompleteNewSet(std::string& note);
  void RemoveUnusedFolders();

  std::filesystem::path dir_, recordFile_, mapFolder_;
  std::vector<std::filesystem::path> madeFolders_;  // by Open, outermost first
  bool imported_ = false;
  std::string code_;
  std::vector<maplib::MapInfoRecord> records_;
};

}  // namespace mapimport
