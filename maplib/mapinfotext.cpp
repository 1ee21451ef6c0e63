/*
 * Builds the text shown for a map-information record and the per-map change log, and makes two
 * in-place edits to a record. DateTimeText renders a day-date value. MapInfoText uses it with the
 * record's fields, the table's disk list and the map-set name callback to build the CRLF-joined
 * detail block. LogMapChange puts that block at the head of a new log and stamps every change line
 * with DateTimeText. The name and UTM-corner edits change only the record and never touch disk.
 */
#include "maplib/mapinfotext.h"

#include <fstream>
#include <iterator>

#include "common/daydate.h"
#include "geodesy/coordformat.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/safewrite.h"
#include "maplib/winpath.h"

namespace maplib {

std::string DateTimeText(long double dayDate) {
  // DecodeDayDate takes a double, so the long double is narrowed before it is decoded.
  const common::CivilDateTime t = common::DecodeDayDate(static_cast<double>(dayDate));
  std::string s = std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
  // The time is added only when hour, minute or second is nonzero, so an exact midnight prints the
  // date alone.
  if (t.hour || t.minute || t.second) {
    // Hours 0 and 12 both show as 12, so 0:05 reads "12:05:00 AM" and 13:30 reads "1:30:00 PM".
    const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    // Only minutes and seconds are padded to two digits. Hour, month and day are not, so 9:07:03
    // stays "9:07:03".
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    s += " " + std::to_string(h12) + ":" + two(t.minute) + ":" + two(t.second) + (t.hour < 12 ? " AM" : " PM");
  }
  return s;
}

std::string MapInfoText(const MapInfoRecord& r, const MapTable& table, const MapSetNameFunction& mapSetNameOf) {
  using geodesy::FormatGrouped;
  const std::string nl = "\r\n";
  auto dms = [](long double lat, long double lon) {
    return geodesy::PairText(geodesy::kFormatDMS, geodesy::MakeLatLon(lat, lon), true);
  };
  // The lambda captures the record so that both corners use its own UTMZone.
  auto utm = [&](long double e, long double n) { return geodesy::FormatUTM(geodesy::MakeUTM(r.UTMZone, e, n), true); };
  // The last line has no trailing CRLF; LogMapChange adds one after the block. Scale shows
  // UTMScaleX only, and both origin values share one line, separated by a space.
  return "Mapname: " + r.MapName + nl + "Found on disks: " + table.DiskListText(r.Filename, mapSetNameOf) + nl +
         "Filename: " + r.Filename + nl + "Keywords: " + r.Keywords + nl + "Date: " + DateTimeText(r.GenDate) + nl +
         "Scale: " + FormatGrouped(10, 6, 12, r.UTMScaleX) + " meters/pixel" + nl +
         "NorthWest Lat/Lon: " + dms(r.NorthLat, r.WestLon) + nl + "SouthEast Lat/Lon: " + dms(r.SouthLat, r.EastLon) +
         nl + "NorthWest UTM: " + utm(r.WUTM, r.NUTM) + nl + "SouthEast UTM: " + utm(r.EUTM, r.SUTM) + nl +
         "LonAtUTMOrigin: " + FormatGrouped(10, 6, 12, r.LonAtUTMOrigin) + " " +
         "LatAtUTMOrigin: " + FormatGrouped(10, 6, 12, r.LatAtUTMOrigin) + nl + "Ellipsoid Name: " + r.EllipsoidName +
         nl + "Semi Major Axis: " + FormatGrouped(10, 1, 12, r.SemiMajorAxis) + nl +
         "Denominator Of Flattening Ratio: " + FormatGrouped(10, 6, 12, r.DenFlatRatio) + nl +
         "False Easting, Northing: " + FormatGrouped(10, 1, 12, r.FalseEasting) + ", " +
         FormatGrouped(10, 1, 12, r.FalseNorthing);
}

bool AppendMapTypeToName(MapInfoRecord& r) {
  const char* tag = nullptr;
  // Only these three map types get a tag. Any other type returns false and leaves the name
  // unchanged.
  switch (MapTypeOfFilename(r.Filename)) {
    case kMap250K: tag = "250K"; break;
    case kMap100K: tag = "100K"; break;
    case kMap63K: tag = "63K"; break;
    default: return false;
  }
  const size_t semi = r.MapName.find(';');
  // Because the tag is searched for anywhere in the name, a second call does not double it. For
  // example, "Oak Hill;X" of type 100K becomes "Oak Hill 100K;X", and a later call returns false.
  if (r.MapName.find(tag) != std::string::npos || semi == std::string::npos || semi == 0) return false;
  r.MapName.insert(semi, std::string(" ") + tag);
  // A name near capacity loses its tail after the insertion, but the call still reports true.
  if (r.MapName.size() > kMapNameCapacity) r.MapName.resize(kMapNameCapacity);
  return true;
}

void RecalcImageExtents(MapInfoRecord& r) {
  // Both corners are forced into the record's UTMZone with NAD27, so the four extents share one
  // grid.
  const auto nw = geodesy::LatLonToUTM(geodesy::MakeLatLon(r.NorthLat, r.WestLon), geodesy::kNAD27, r.UTMZone);
  const auto se = geodesy::LatLonToUTM(geodesy::MakeLatLon(r.SouthLat, r.EastLon), geodesy::kNAD27, r.UTMZone);
  r.WUTM = nw.Easting;
  r.NUTM = nw.Northing;
  r.EUTM = se.Easting;
  r.SUTM = se.Northing;
}

bool LogMapChange(const std::filesystem::path& logFolder, const MapInfoRecord& r, const std::string& change,
                  const MapTable& table, const MapSetNameFunction& mapSetNameOf, long double now) {
  if (!IsPlainName(r.Filename + ".LOG")) return false;
  std::error_code ec;
  // A failure here is ignored through ec and shows up later as a failed write.
  std::filesystem::create_directories(logFolder, ec);
  const auto path = logFolder / (r.Filename + ".LOG");
  // The log is a few lines per change: read whole, the entry added and the file
  // written back through the safe write, so a full disk or a kill never leaves it cut
  // short (appending in place could). A log that exists but cannot be read is left
  // alone rather than started again.
  std::string text;
  const bool fresh = !std::filesystem::exists(path, ec);
  if (!fresh) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return false;
  } else {
    text = "; Logfile created " + DateTimeText(now) + "\r\n" + "***** Initial Values *****\r\n" +
           MapInfoText(r, table, mapSetNameOf) + "\r\n" + "**************************\r\n";
  }
  // Each entry is the timestamp, two spaces, the change text and CRLF. A fresh log uses the same
  // `now` for its header and its first entry.
  text += DateTimeText(now) + "  " + change + "\r\n";
  return WriteFileSafely(path, text, nullptr);
}

}  // namespace maplib
