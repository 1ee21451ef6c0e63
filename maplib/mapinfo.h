#pragma once
// The map-information record: one scanned map's name, files, disks and georeferencing,
// 328 bytes little-endian with 80-bit extended fields. Map-set files are a plain
// sequence of records; the cache and Mosaika maps keep one record in a ".MI" file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/diagnostics.h"

namespace maplib {

inline constexpr size_t kMapInfoRecordSize = 328;

struct MapInfoRecord {
  uint32_t XDiskNumbers = 0;      // disks 1..32, used when DiskNumbers == 255
  std::string Ack;                // up to 16
  std::string MapSetCodeField;    // up to 2
  uint8_t DiskNumbers = 0;        // disks 1..8 (bit 0 = disk 1); 255: see XDiskNumbers
  std::string Filename;           // up to 8; base name of the compressed file and cache files
  std::string MapName;            // up to 30
  std::string Keywords;           // up to 30
  int32_t Height = 0, Width = 0;  // image pixels
  long double GenDate = 0;        // days since 1899-12-30
  long double WestLon = 0, EastLon = 0, NorthLat = 0, SouthLat = 0;  // neatline, degrees
  long double WUTM = 0, NUTM = 0;                                    // north-west neatline corner, metres
  long double EUTM = 0, SUTM = 0;                                    // south-east neatline corner
  int32_t UTMZone = 0;
  long double UTMScale = 0, LonAtUTMOrigin = 0, LatAtUTMOrigin = 0;
  long double FalseEasting = 0, FalseNorthing = 0;
  long double UTMOriginX = 0, UTMOriginY = 0;  // UTM at image pixel (0, 0)
  long double UTMScaleX = 0, UTMScaleY = 0;    // metres per column; northing per row (signed)
  std::string EllipsoidName;                   // up to 15
  long double SemiMajorAxis = 0, DenFlatRatio = 0;

  bool operator==(const MapInfoRecord&) const = default;
};

// Capacities of the text fields.
inline constexpr size_t kAckCapacity = 16, kMapSetCodeFieldCapacity = 2, kFilenameCapacity = 8, kMapNameCapacity = 30,
                        kKeywordsCapacity = 30, kEllipsoidNameCapacity = 15;

// Texts longer than their capacity are cut; padding bytes are written as 0.
void EncodeMapInfo(const MapInfoRecord& r, uint8_t* out);
MapInfoRecord DecodeMapInfo(const uint8_t* in);

// What makes a record unusable, in plain words ("north latitude nan is not a latitude"),
// or empty when every corner, size and scale could be real.
std::string MapRecordProblem(const MapInfoRecord& r);

// A whole map-set file; a trailing partial record is ignored. Throws nothing: false
// when the file cannot be read. Both are told to `problems` when given (the "line" of
// a record is its 1-based number).
bool ReadMapInfoFile(const std::filesystem::path& path, std::vector<MapInfoRecord>& records,
                     common::DiagnosticSink* problems = nullptr);
// The write is safe: on failure the file is as it was and `error` (when given) says why.
bool WriteMapInfoFile(const std::filesystem::path& path, const std::vector<MapInfoRecord>& records,
                      std::string* error = nullptr);

class UserInterface;
// The single record beside a map: `path` with its extension replaced by ".MI" (found in
// any case). A failure shows "Exception in ReadMI " + the reason and gives false.
bool ReadMapRecord(const std::filesystem::path& path, MapInfoRecord& record, UserInterface& ui);
// Creates or replaces `path` with the extension ".MI", holding just this record.
bool WriteMapRecord(const std::filesystem::path& path, const MapInfoRecord& record);

// Image pixel <-> UTM of a record.
struct ImagePoint {
  long long x = 0, y = 0;
};
void PixelToUTM(const MapInfoRecord& r, long double x, long double y, long double& easting, long double& northing);
ImagePoint UTMToPixel(const MapInfoRecord& r, long double easting, long double northing);

}  // namespace maplib
