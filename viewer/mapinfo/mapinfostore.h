#pragma once
// Where the map-information editor and the factory commands write a changed record:
// the map table, the map set's file and the per-map change log.
#include <filesystem>
#include <functional>
#include <string>

#include "maplib/mapinfo.h"
#include "maplib/mapinfotext.h"
#include "maplib/maptable.h"

namespace viewer {

struct MapInfoStore {
  maplib::MapTable* table = nullptr;
  std::filesystem::path mapSetFile;  // DBDir + code + ".MI"
  std::filesystem::path logFolder;   // the program folder's "../LOG/"; created when missing
  // The map-set names of the log's "Found on disks" line; empty: the known map sets.
  maplib::MapSetNameFunction mapSetNameOf;
  // The time stamp of log lines as a day date; empty: the local time now.
  std::function<long double()> now;
};

// The program folder's "../LOG/" (`programDir` is the folder of the executable).
std::filesystem::path MapChangeLogFolder(const std::filesystem::path& programDir);

// Copies `r` into the table at `index` and rewrites the map set's file. An index that
// is not a table entry (no map, or a Mosaika map's pseudo-index) writes nothing and
// gives false, as does a failed write.
bool SaveRecordToMapSet(MapInfoStore& store, int index, const maplib::MapInfoRecord& r);

// Appends "<date time>  <change>" to the map's change log (creating it with the
// record's initial values), then saves the record as above. False when either fails;
// the save is tried even when the log cannot be written.
bool RecordMapChange(MapInfoStore& store, int index, const maplib::MapInfoRecord& r, const std::string& change);

}  // namespace viewer
