#pragma once
// The map table: every map-information record of the loaded map set, with the searches
// that find the map covering a position or bearing a name.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geodesy/coordinates.h"
#include "geodesy/coordparse.h"
#include "maplib/mapinfo.h"

namespace maplib {

inline constexpr size_t kMapTableCapacity = 40001;

// Map types by the first letter of the file name.
enum MapType : int {
  kMapUnknown = 0,
  kMap24K = 1,   // K, L, O, P: 1:24,000 and 1:25,000
  kMap250K = 2,  // C
  kMap100K = 3,  // F, G
  kMap63K = 4,   // I: 1:63,360 (Alaska)
  kMapZ = 5,     // Z: a further series searched between 24K and 63K
};
// Pseudo-indexes of Mosaika maps.
inline constexpr int kMosaika24K = -2, kMosaika63K = -3, kMosaikaZ = -4;

MapType MapTypeOfFilename(std::string_view filename);

class MapTable {
 public:
  // Reads a map-set file into the table (from empty unless `append`). Unless the file's
  // base name is "__", every record's MapSetCodeField becomes `stateCodeOf(base name)`. The
  // extent is recomputed. False on a read failure (records read so far stay). Records
  // beyond the capacity are not loaded and make the load fail. A record no map could
  // have (maplib::MapRecordProblem) is left out and told to `problems`.
  bool Load(const std::filesystem::path& path, bool append,
            const std::function<std::string(const std::string&)>& mapSetCodeOf,
            common::DiagnosticSink* problems = nullptr);
  // Rewrites the file from the table; every record's Ack becomes "Map by USGS" first.
  // Refused (false) when records were left out at loading: the rewrite would lose them.
  bool Save(const std::filesystem::path& path);
  size_t LeftOutRecords() const { return leftOut_; }

  size_t Count() const { return records_.size(); }
  const MapInfoRecord& operator[](size_t i) const { return records_[i]; }
  // A record to change; the table's index of file names is rebuilt on its next use.
  MapInfoRecord& At(size_t i) {
    byStem_.clear();
    return records_[i];
  }
  void Clear();
  void Add(const MapInfoRecord& r);
  const std::vector<MapInfoRecord>& Records() const { return records_; }

  // Bounding box of all neatlines (longitudes normalised to <= 0), for the coordinate
  // parser's latitude/longitude heuristic. All zero when empty.
  const geodesy::MapExtent& SetExtent() const { return extent_; }
  void RecomputeExtent();

  MapType TypeOf(int index) const;  // pseudo-indexes of Mosaika maps included
  std::string NameOf(int index) const;

  int LastFoundMap = -1;

  int FindMapAt(const geodesy::LatLon& pos, int type, long double tolerance);
  int FindMapAnyScale(const geodesy::LatLon& pos, int type);
  int FindMapExactly(const geodesy::LatLon& pos, int type) { return FindMapAt(pos, type, 0); }
  int FindMapAtUTM(const geodesy::UtmCoord& pos, int type, long double tolerance) const;
  int FindMapAtUTMAnyScale(const geodesy::UtmCoord& pos, int type) const;
  int FindMapByName(std::string_view name, int type) const;
  int FindMapByNameAndSet(std::string_view text, int type) const;

  // "Utah disks 3, 4" for every record of that file name, joined with "; ". Looked up
  // in an index of the file names, so a text for each record takes linear time.
  std::string DiskListText(std::string_view filename,
                           const std::function<std::string(const std::string&)>& mapSetNameOf) const;

 private:
  std::vector<MapInfoRecord> records_;
  size_t leftOut_ = 0;  // records of the loaded files that could not be real
  geodesy::MapExtent extent_;
  // The records of each file name (upper case, no extension), in table order; built on
  // first use after a change, empty until then.
  mutable std::unordered_map<std::string, std::vector<size_t>> byStem_;
};

bool PointInMap(const geodesy::LatLon& pos, const MapInfoRecord& r);

}  // namespace maplib
