/*
 * Holds the loaded map-information records and answers which record covers a geographic or UTM
 * position, or carries a given name. Load, Add and Clear end in RecomputeExtent, which rebuilds
 * the bounding box and empties the file-name index. DiskListText refills that index on its next
 * call. The geographic searches remember their last hit in LastFoundMap and try it first; the UTM
 * and name searches only read. A record's map type comes from the first letter of its file name,
 * and the any-scale searches try the types in a fixed order.
 */
#include "maplib/maptable.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/text1252.h"

namespace maplib {
namespace {

constexpr long double kAnyScaleTolerance = 0.0125L;  // degrees
constexpr long double kAnyScaleToleranceUTM = 1750;  // metres
// Search order of the any-scale searches. The last entry, kMapUnknown, matches every type, so a
// 250K map (not in the list) is found only in that final pass.
constexpr int kAnyScaleOrder[] = {kMap24K, kMapZ, kMap63K, kMap100K, kMapUnknown};
// Six degrees, the width of one UTM zone; times a record's semi-major axis it gives a distance per
// zone of difference.
constexpr long double kSixDegreesInRadians = 0.10471975511965977462L;
// Starting best distance, larger than any real one, so the first record examined always becomes
// the nearest.
constexpr long double kFar = 1e32L;

// The longitude of `lon` brought to the side of the record's west edge, so that west
// longitudes stored as positive values (or the reverse) still compare.
long double WrapToRecord(long double lon, const MapInfoRecord& r) {
  // Example: lon -111.5 against a record whose WestLon is 248.5 becomes 248.5 and falls between
  // its edges.
  if (lon < 0 && r.WestLon > 0) return lon + 360;
  if (lon > 0 && r.WestLon < 0) return lon - 360;
  return lon;
}

bool Between(long double v, long double a, long double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

long double EdgeDistance(long double v, long double a, long double b) {
  // Zero inside the span; outside, the gap to the nearer bound, e.g. v 5 with bounds 1 and 3 gives
  // 2.
  return Between(v, a, b) ? 0 : std::min(std::fabs(v - a), std::fabs(v - b));
}

std::string Stem(std::string_view name) {
  // Example: " k40111a1.tif" gives "K40111A1". Only the text after the last dot is dropped, so
  // "a.b.tif" keeps "A.B".
  std::string s = common::UpperAscii(common::TrimView(name));
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos) s.erase(dot);
  return s;
}

// Name part and qualifier of "NAME; QUALIFIER", trimmed and upper-cased.
void SplitQualified(std::string_view text, std::string& name, std::string& qualifier) {
  // Without "; " p is npos, so the whole text becomes the name and the qualifier is empty.
  const size_t p = text.find("; ");
  name = common::UpperAscii(common::TrimView(text.substr(0, p)));
  qualifier = p == std::string_view::npos ? "" : common::UpperAscii(common::TrimView(text.substr(p + 2)));
}

}  // namespace

MapType MapTypeOfFilename(std::string_view filename) {
  // Only the first letter counts, in either case; an empty name or an unlisted letter gives
  // kMapUnknown.
  if (filename.empty()) return kMapUnknown;
  switch (filename[0]) {
    case 'K':
    case 'k':
    case 'L':
    case 'l':
    case 'O':
    case 'o':
    case 'P':
    case 'p': return kMap24K;
    case 'I':
    case 'i': return kMap63K;
    case 'Z':
    case 'z': return kMapZ;
    case 'F':
    case 'f':
    case 'G':
    case 'g': return kMap100K;
    case 'C':
    case 'c': return kMap250K;
    default: return kMapUnknown;
  }
}

bool PointInMap(const geodesy::LatLon& pos, const MapInfoRecord& r) {
  return Between(WrapToRecord(pos.X, r), r.EastLon, r.WestLon) && Between(pos.Y, r.SouthLat, r.NorthLat);
}

bool MapTable::Load(const std::filesystem::path& path, bool append,
                    const std::function<std::string(const std::string&)>& mapSetCodeOf,
                    common::DiagnosticSink* problems) {
  // Without append the table and the left-out count start again; with it, both accumulate over
  // files.
  if (!append) {
    records_.clear();
    leftOut_ = 0;
  }
  std::vector<MapInfoRecord> read;
  const bool ok = ReadMapInfoFile(path, read, problems);
  const size_t before = read.size();
  // Records that MapRecordProblem objects to are dropped before the capacity check, so they never
  // take a slot. Their number feeds leftOut_, which later blocks Save.
  std::erase_if(read, [](const MapInfoRecord& r) { return !MapRecordProblem(r).empty(); });
  leftOut_ += before - read.size();
  const std::string base = path.stem().string();
  bool fits = true;
  for (auto& r : read) {
    // Once the table holds kMapTableCapacity records, the rest of this file is skipped and the
    // load returns false even if reading succeeded.
    if (records_.size() >= kMapTableCapacity) {
      fits = false;
      break;
    }
    // The file's base name decides the map-set code; records of the "__" file keep the codes they
    // carry.
    if (base != "__" && mapSetCodeOf) r.MapSetCodeField = mapSetCodeOf(base);
    records_.push_back(std::move(r));
  }
  RecomputeExtent();
  return ok && fits;
}

bool MapTable::Save(const std::filesystem::path& path) {
  // Rewriting after a lossy load would drop the left-out records from the file.
  if (leftOut_ > 0) return false;
  // The records in the table are changed before writing, so they stay changed even if the write
  // fails.
  for (auto& r : records_) r.Ack = "Map by USGS";
  return WriteMapInfoFile(path, records_);
}

void MapTable::Clear() {
  records_.clear();
  leftOut_ = 0;
  // Otherwise the cached hit could point past the end, or at another map once new records are
  // added.
  LastFoundMap = -1;
  RecomputeExtent();
}

void MapTable::Add(const MapInfoRecord& r) {
  records_.push_back(r);
  // The extent is recomputed over all records, so each Add costs time linear in the table size.
  RecomputeExtent();
}

void MapTable::RecomputeExtent() {
  byStem_.clear();  // every change of the records ends here
  extent_ = geodesy::MapExtent{};
  if (records_.empty()) return;
  auto norm = geodesy::MapExtent::NormaliseLongitude;
  const MapInfoRecord& first = records_[0];
  // Seeding with the first record keeps the box from taking in the zero point; the loop still
  // visits that record.
  long double west = norm(first.WestLon), east = west, south = first.SouthLat, north = south;
  for (const auto& r : records_) {
    for (long double lat : {r.NorthLat, r.SouthLat}) {
      south = std::min(south, lat);
      north = std::max(north, lat);
    }
    for (long double lon : {norm(r.WestLon), norm(r.EastLon)}) {
      west = std::min(west, lon);
      east = std::max(east, lon);
    }
  }
  extent_ = geodesy::MapExtent{west, east, south, north};
}

MapType MapTable::TypeOf(int index) const {
  // The pseudo-indexes are negative, so they are tested before the bounds check that would turn
  // them into kMapUnknown.
  switch (index) {
    case kMosaika24K: return kMap24K;
    case kMosaika63K: return kMap63K;
    case kMosaikaZ: return kMapZ;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return kMapUnknown;
  return MapTypeOfFilename(records_[index].Filename);
}

std::string MapTable::NameOf(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return "";
  return records_[index].MapName;
}

int MapTable::FindMapAt(const geodesy::LatLon& pos, int type, long double tolerance) {
  auto ofType = [&](size_t i) { return type == kMapUnknown || MapTypeOfFilename(records_[i].Filename) == type; };
  // The last hit is tried first, but only while it is in range and of the asked type.
  if (LastFoundMap >= 0 && static_cast<size_t>(LastFoundMap) < records_.size() && ofType(LastFoundMap) &&
      PointInMap(pos, records_[LastFoundMap]))
    return LastFoundMap;
  int nearest = -1;
  long double best = kFar;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!ofType(i)) continue;
    const MapInfoRecord& r = records_[i];
    // The first containing record in table order wins, even when later records also contain the
    // point.
    if (PointInMap(pos, r)) {
      LastFoundMap = static_cast<int>(i);
      return LastFoundMap;
    }
    // Distances are in degrees, with longitude and latitude weighted alike. A point 0.01 east of a
    // map's east edge and within its latitudes gives d 0.01, inside the any-scale tolerance of
    // 0.0125.
    const long double dx = EdgeDistance(pos.X, r.EastLon, r.WestLon);
    const long double dy = EdgeDistance(pos.Y, r.SouthLat, r.NorthLat);
    const long double d = std::sqrt(dx * dx + dy * dy);
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  // With tolerance 0, as FindMapExactly passes, only a distance of zero is accepted; a near hit
  // also becomes the remembered map.
  if (nearest >= 0 && tolerance >= best) {
    LastFoundMap = nearest;
    return nearest;
  }
  return -1;
}

int MapTable::FindMapAnyScale(const geodesy::LatLon& pos, int type) {
  // A given type searches that type only. Otherwise each type in kAnyScaleOrder is tried in turn
  // and the first hit wins.
  if (type != kMapUnknown) return FindMapAt(pos, type, kAnyScaleTolerance);
  for (int t : kAnyScaleOrder) {
    const int found = FindMapAt(pos, t, kAnyScaleTolerance);
    if (found >= 0) return found;
  }
  return -1;
}

int MapTable::FindMapAtUTM(const geodesy::UtmCoord& pos, int type, long double tolerance) const {
  int nearest = -1;
  long double best = kFar;
  for (size_t i = 0; i < records_.size(); ++i) {
    const MapInfoRecord& r = records_[i];
    if (type != kMapUnknown && MapTypeOfFilename(r.Filename) != type) continue;
    // The inside test also needs the same zone; the first record passing it is returned at once.
    const bool eInside = Between(pos.Easting, r.WUTM, r.EUTM), nInside = Between(pos.Northing, r.NUTM, r.SUTM);
    if (pos.Zone == r.UTMZone && eInside && nInside) return static_cast<int>(i);
    // The zones' difference in long double: a record's zone comes from its file and may
    // be anything an int holds.
    const long double zoneTerm = pos.Zone == r.UTMZone ? 0
                                                       : (static_cast<long double>(pos.Zone) - r.UTMZone) *
                                                             kSixDegreesInRadians * r.SemiMajorAxis;
    // The zone term pushes away records in another zone. With a semi-major axis of 6378137 m, one
    // zone of difference is about 667,917 m, far beyond the any-scale tolerance of 1750 m.
    const long double de =
        eInside ? 0 : std::min(std::fabs(zoneTerm + pos.Easting - r.EUTM), std::fabs(zoneTerm + pos.Easting - r.WUTM));
    const long double dn = EdgeDistance(pos.Northing, r.NUTM, r.SUTM);
    const long double d = std::sqrt(zoneTerm * zoneTerm + de * de + dn * dn);
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  // Unlike FindMapAt, this neither reads nor sets LastFoundMap.
  return nearest >= 0 && best <= tolerance ? nearest : -1;
}

int MapTable::FindMapAtUTMAnyScale(const geodesy::UtmCoord& pos, int type) const {
  if (type != kMapUnknown) return FindMapAtUTM(pos, type, kAnyScaleToleranceUTM);
  for (int t : kAnyScaleOrder) {
    const int found = FindMapAtUTM(pos, t, kAnyScaleToleranceUTM);
    if (found >= 0) return found;
  }
  return -1;
}

int MapTable::FindMapByName(std::string_view name, int type) const {
  // Names match whole, after trimming and upper-casing both sides; the first match in table order
  // is returned.
  const std::string wanted = common::UpperAscii(common::TrimView(name));
  for (size_t i = 0; i < records_.size(); ++i) {
    if (type != kMapUnknown && MapTypeOfFilename(records_[i].Filename) != type) continue;
    if (common::UpperAscii(common::TrimView(records_[i].MapName)) == wanted) return static_cast<int>(i);
  }
  return -1;
}

int MapTable::FindMapByNameAndSet(std::string_view text, int type) const {
  std::string name, qualifier;
  SplitQualified(text, name, qualifier);
  name = name.substr(0, 30);
  for (size_t i = 0; i < records_.size(); ++i) {
    if (type != kMapUnknown && MapTypeOfFilename(records_[i].Filename) != type) continue;
    std::string own, ownQualifier;
    SplitQualified(records_[i].MapName, own, ownQualifier);
    if (own.substr(0, 30) != name) continue;
    // A given qualifier need only occur inside the record's own, e.g. "PROVO; UTAH" matches
    // "Provo; Utah County". With no qualifier, any record of that name matches.
    if (!qualifier.empty() && ownQualifier.find(qualifier) == std::string::npos) continue;
    return static_cast<int>(i);
  }
  return -1;
}

std::string MapTable::DiskListText(std::string_view filename,
                                   const std::function<std::string(const std::string&)>& mapSetNameOf) const {
  // Built lazily after a change has cleared it; byStem_ is mutable so this const method can fill
  // it.
  if (byStem_.empty())
    for (size_t i = 0; i < records_.size(); ++i) byStem_[Stem(records_[i].Filename)].push_back(i);
  const auto found = byStem_.find(Stem(filename));
  if (found == byStem_.end()) return "";
  std::string out;
  for (const size_t i : found->second) {
    const MapInfoRecord& r = records_[i];
    std::string numbers;
    int count = 0;
    // A disk byte of 255 means the record lists its disks in the 32-bit extended mask instead.
    const bool extended = r.DiskNumbers == 255;
    const uint32_t mask = extended ? r.XDiskNumbers : r.DiskNumbers;
    // Bit n set means disk n+1: DiskNumbers 12 (bits 2 and 3) gives "3, 4", and two or more disks
    // take the plural word.
    for (int bit = 0; bit < (extended ? 32 : 8); ++bit)
      if (mask & (1u << bit)) {
        if (count++) numbers += ", ";
        numbers += std::to_string(bit + 1);
      }
    if (!out.empty()) out += "; ";
    out += (mapSetNameOf ? mapSetNameOf(r.MapSetCodeField) : r.MapSetCodeField) + (count < 2 ? " disk " : " disks ") +
           numbers;
  }
  return out;
}

}  // namespace maplib
