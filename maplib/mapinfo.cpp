/*
 * Converts map-information records to and from their fixed 328-byte layout, and reads and writes
 * whole map-set files and single ".MI" files. Two tables pair each text or extended field's byte
 * offset with a member pointer, so EncodeMapInfo and DecodeMapInfo walk the same list; the integer
 * fields are handled one by one. ReadMapInfoFile decodes every whole record, checks it with
 * MapRecordProblem and keeps it even when a problem is reported. The pixel and UTM conversions use
 * only the record's origin and per-pixel scales.
 */
#include "maplib/mapinfo.h"

#include <cmath>
#include <cstring>

#include "common/binary.h"
#include "common/numtext.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"
#include "maplib/userinterface.h"
#include "maplib/winpath.h"

namespace maplib {
namespace {

// Field offsets of the record.
enum : size_t {
  // Extended fields lie 10 bytes apart (WestLon 114, EastLon 124), one 80-bit value each. Each
  // text field takes its capacity plus one byte (Ack 4 + 16 + 1 = 21). Bytes 194–195 and 326–327
  // belong to no field.
  oXDiskNumbers = 0,
  oAck = 4,
  oMapSetCodeField = 21,
  oDiskNumbers = 24,
  oFilename = 25,
  oMapName = 34,
  oKeywords = 65,
  oHeight = 96,
  oWidth = 100,
  oGenDate = 104,
  oWestLon = 114,
  oEastLon = 124,
  oNorthLat = 134,
  oSouthLat = 144,
  oWUTM = 154,
  oNUTM = 164,
  oEUTM = 174,
  oSUTM = 184,
  oUTMZone = 196,
  oUTMScale = 200,
  oLonAtUTMOrigin = 210,
  oLatAtUTMOrigin = 220,
  oFalseEasting = 230,
  oFalseNorthing = 240,
  oUTMOriginX = 250,
  oUTMOriginY = 260,
  oUTMScaleX = 270,
  oUTMScaleY = 280,
  oEllipsoidName = 290,
  oSemiMajorAxis = 306,
  oDenFlatRatio = 316,
};

// An offset paired with a pointer-to-member, so one loop can read or write every extended field of
// the record.
struct ExtendedField {
  size_t offset;
  long double MapInfoRecord::*field;
};
constexpr ExtendedField kExtended[] = {
    {oGenDate, &MapInfoRecord::GenDate},
    {oWestLon, &MapInfoRecord::WestLon},
    {oEastLon, &MapInfoRecord::EastLon},
    {oNorthLat, &MapInfoRecord::NorthLat},
    {oSouthLat, &MapInfoRecord::SouthLat},
    {oWUTM, &MapInfoRecord::WUTM},
    {oNUTM, &MapInfoRecord::NUTM},
    {oEUTM, &MapInfoRecord::EUTM},
    {oSUTM, &MapInfoRecord::SUTM},
    {oUTMScale, &MapInfoRecord::UTMScale},
    {oLonAtUTMOrigin, &MapInfoRecord::LonAtUTMOrigin},
    {oLatAtUTMOrigin, &MapInfoRecord::LatAtUTMOrigin},
    {oFalseEasting, &MapInfoRecord::FalseEasting},
    {oFalseNorthing, &MapInfoRecord::FalseNorthing},
    {oUTMOriginX, &MapInfoRecord::UTMOriginX},
    {oUTMOriginY, &MapInfoRecord::UTMOriginY},
    {oUTMScaleX, &MapInfoRecord::UTMScaleX},
    {oUTMScaleY, &MapInfoRecord::UTMScaleY},
    {oSemiMajorAxis, &MapInfoRecord::SemiMajorAxis},
    {oDenFlatRatio, &MapInfoRecord::DenFlatRatio},
};

struct TextField {
  size_t offset, capacity;
  std::string MapInfoRecord::*field;
};
constexpr TextField kText[] = {
    {oAck, kAckCapacity, &MapInfoRecord::Ack},
    {oMapSetCodeField, kMapSetCodeFieldCapacity, &MapInfoRecord::MapSetCodeField},
    {oFilename, kFilenameCapacity, &MapInfoRecord::Filename},
    {oMapName, kMapNameCapacity, &MapInfoRecord::MapName},
    {oKeywords, kKeywordsCapacity, &MapInfoRecord::Keywords},
    {oEllipsoidName, kEllipsoidNameCapacity, &MapInfoRecord::EllipsoidName},
};

}  // namespace

void EncodeMapInfo(const MapInfoRecord& r, uint8_t* out) {
  // Zeroes the whole record first, so the padding and the bytes between fields are always written
  // as 0.
  std::memset(out, 0, kMapInfoRecordSize);
  common::WriteU32LE(out + oXDiskNumbers, r.XDiskNumbers);
  out[oDiskNumbers] = r.DiskNumbers;
  common::WriteI32LE(out + oHeight, r.Height);
  common::WriteI32LE(out + oWidth, r.Width);
  common::WriteI32LE(out + oUTMZone, r.UTMZone);
  // Texts longer than the field's capacity are cut to fit.
  for (const auto& f : kText) common::WriteShortString(out + f.offset, f.capacity, r.*f.field);
  for (const auto& f : kExtended) common::WriteExtended(out + f.offset, r.*f.field);
}

// Reads kMapInfoRecordSize bytes from `in`; the caller must supply that many.
MapInfoRecord DecodeMapInfo(const uint8_t* in) {
  MapInfoRecord r;
  r.XDiskNumbers = common::ReadU32LE(in + oXDiskNumbers);
  r.DiskNumbers = in[oDiskNumbers];
  r.Height = common::ReadI32LE(in + oHeight);
  r.Width = common::ReadI32LE(in + oWidth);
  r.UTMZone = common::ReadI32LE(in + oUTMZone);
  for (const auto& f : kText) r.*f.field = common::ReadShortString(in + f.offset, f.capacity);
  for (const auto& f : kExtended) r.*f.field = common::ReadExtended(in + f.offset);
  return r;
}

// The checks run in a fixed order: angles, then picture size, then zone, then the metre fields.
// Only the first failure is returned.
std::string MapRecordProblem(const MapInfoRecord& r) {
  // Names NaN and the infinities in words and prints every other value with six decimals.
  auto text = [](long double v) {
    return std::isnan(v)   ? std::string("nan")
           : std::isinf(v) ? std::string(v < 0 ? "-inf" : "inf")
                           : common::FixedText(v, 6);
  };
  const struct {
    const char* name;
    long double value, limit;
  } angles[] = {{"north latitude", r.NorthLat, 90},
                {"south latitude", r.SouthLat, 90},
                {"west longitude", r.WestLon, 360},
                {"east longitude", r.EastLon, 360}};
  // Written as !(|v| <= limit) so that NaN fails too, since every comparison with NaN is false. A
  // NaN NorthLat gives "north latitude nan is not a latitude". Longitudes may lie anywhere in
  // -360..360.
  for (const auto& a : angles)
    if (!(std::fabs(a.value) <= a.limit))
      return std::string(a.name) + " " + text(a.value) + " is not " + (a.limit == 90 ? "a latitude" : "a longitude");
  if (r.Width < 0 || r.Height < 0)
    return "the picture size " + std::to_string(r.Width) + " x " + std::to_string(r.Height) + " is no size";
  // Both signs are accepted, so zones -60..60 pass.
  if (r.UTMZone < -60 || r.UTMZone > 60) return "UTM zone " + std::to_string(r.UTMZone) + " is no zone";
  const struct {
    const char* name;
    long double value;
  } metres[] = {{"UTM origin easting", r.UTMOriginX},
                {"UTM origin northing", r.UTMOriginY},
                {"metres per column", r.UTMScaleX},
                {"metres per row", r.UTMScaleY},
                {"west UTM", r.WUTM},
                {"north UTM", r.NUTM},
                {"east UTM", r.EUTM},
                {"south UTM", r.SUTM}};
  // Each metre value must be finite and at most 1e8 in magnitude. A WUTM of 2e8 gives "west UTM
  // 200000000.000000 is not real".
  for (const auto& m : metres)
    if (!std::isfinite(m.value) || std::fabs(m.value) > 1e8L)
      return std::string(m.name) + " " + text(m.value) + " is not real";
  return {};
}

bool ReadMapInfoFile(const std::filesystem::path& path, std::vector<MapInfoRecord>& records,
                     common::DiagnosticSink* problems) {
  // Does nothing when no sink was given.
  auto report = [&](int record, common::DiagnosticCode code, std::string text) {
    if (problems) problems->Report({path.string(), record, common::Severity::Error, code, std::move(text)});
  };
  const FileBytes file = ReadRegularFile(path);
  if (!file.ok()) {
    report(0, common::DiagnosticCode::MapInfoUnreadable,
           file.status == FileReadStatus::Missing ? "Cannot open the map information " + path.string()
                                                  : "Cannot read the map information " + file.Reason());
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
  // A 700-byte file gives 2 whole records and 44 leftover bytes. The leftover is reported as
  // record 3.
  const size_t whole = file.bytes.size() / kMapInfoRecordSize, rest = file.bytes.size() % kMapInfoRecordSize;
  // Appends to whatever `records` already holds; it is not cleared.
  records.reserve(records.size() + whole);
  for (size_t i = 0; i < whole; ++i) {
    records.push_back(DecodeMapInfo(bytes + i * kMapInfoRecordSize));
    // A record with a problem stays in `records`; it is only reported, under its 1-based number.
    if (const std::string problem = MapRecordProblem(records.back()); !problem.empty())
      report(static_cast<int>(i) + 1, common::DiagnosticCode::MapRecordOutOfRange,
             "Map record " + std::to_string(i + 1) + " (" + records.back().Filename + "): " + problem);
  }
  if (rest > 0)
    report(static_cast<int>(whole) + 1, common::DiagnosticCode::MapInfoPartialRecord,
           "The map information ends inside a record; its " + std::to_string(rest) + " bytes are ignored");
  // True whenever the file could be read, even if records had problems or the file ended inside a
  // record.
  return true;
}

bool WriteMapInfoFile(const std::filesystem::path& path, const std::vector<MapInfoRecord>& records,
                      std::string* error) {
  // Through a temporary file: a failed rewrite of a map-set file leaves it as it was.
  std::string bytes(records.size() * kMapInfoRecordSize, '\0');
  // Each record is encoded into its own 328-byte slot of the buffer.
  for (size_t i = 0; i < records.size(); ++i)
    EncodeMapInfo(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kMapInfoRecordSize);
  std::string reason;
  if (WriteFileSafely(path, bytes, &reason)) return true;
  if (error) *error = reason;
  return false;
}

bool ReadMapRecord(const std::filesystem::path& path, MapInfoRecord& record, UserInterface& ui) {
  std::filesystem::path mi = path;
  mi.replace_extension(".MI");
  // Looks for the ".MI" name case-insensitively in the map's folder, or in "." when the path has
  // none. If nothing is found, the name built above is kept.
  if (auto found = FindNoCase(mi.parent_path().empty() ? "." : mi.parent_path(), mi.filename().string())) mi = *found;
  // Only the first record's bytes are read; anything after them in the file is ignored.
  const FileBytes file = ReadRegularFile(mi, kMapInfoRecordSize, OverLimit::ReadFirstPart);
  // A readable file shorter than one record keeps the default reason "Read beyond end of file".
  if (!file.ok() || file.bytes.size() < kMapInfoRecordSize) {
    std::string reason = "Read beyond end of file";
    if (file.status == FileReadStatus::Missing)
      reason = "Cannot open file \"" + mi.string() + "\"";
    else if (!file.ok())
      reason = file.Reason();
    ui.Message(MessageKind::Error, "Exception in ReadMI " + reason);
    return false;
  }
  const auto* buf = reinterpret_cast<const uint8_t*>(file.bytes.data());
  record = DecodeMapInfo(buf);
  return true;
}

bool WriteMapRecord(const std::filesystem::path& path, const MapInfoRecord& record) {
  std::filesystem::path mi = path;
  mi.replace_extension(".MI");
  // Uses the built name exactly, without the case-insensitive lookup that ReadMapRecord does.
  return WriteMapInfoFile(mi, {record});
}

// Linear in each axis. With UTMOriginX 500000, UTMScaleX 2.5 and x 100, the easting is 500250.
void PixelToUTM(const MapInfoRecord& r, long double x, long double y, long double& easting, long double& northing) {
  easting = r.UTMOriginX + x * r.UTMScaleX;
  northing = r.UTMOriginY + y * r.UTMScaleY;
}

ImagePoint UTMToPixel(const MapInfoRecord& r, long double easting, long double northing) {
  ImagePoint p;
  // The inverse, rounded to the nearest pixel and saturated. Easting 500251 with the same origin
  // and scale gives 100.4, so x is 100. A zero scale leaves that coordinate 0.
  if (r.UTMScaleX != 0) p.x = common::TruncSaturated(std::nearbyint((easting - r.UTMOriginX) / r.UTMScaleX));
  if (r.UTMScaleY != 0) p.y = common::TruncSaturated(std::nearbyint((northing - r.UTMOriginY) / r.UTMScaleY));
  return p;
}

}  // namespace maplib
