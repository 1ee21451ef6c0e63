/*
 * Lets the map-info window edit a record field by field through text. MapInfoFields lists each
 * field's kind, text capacity and log label. The FieldOf templates map a field to its member in
 * the record. FieldText and SetText turn a member into box text and parse it back.
 * MapInfoEditModel edits the caller's record in place and keeps recorded_, a copy as of the last
 * logged change. Leave compares a field's text with that copy and records only real changes.
 * Record saves through RecordMapChange and notes in lastOk_ whether that succeeded.
 */
#include "viewer/mapinfo/mapinfoeditmodel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "common/daydate.h"
#include "maplib/mapinfotext.h"
#include "viewer/mapinfo/factory.h"

namespace viewer {

using maplib::MapInfoRecord;

const std::vector<MapInfoFieldInfo>& MapInfoFields() {
  using K = MapInfoFieldKind;
  // A null log label means leaving that box never logs or saves. A capacity of 0 marks a field
  // that is not text.
  static const std::vector<MapInfoFieldInfo> fields = {
      {MapInfoField::Ack, "Ack", K::Text, maplib::kAckCapacity, "USGS Ack: "},
      {MapInfoField::MapSetCodeField, "StateSet", K::Text, maplib::kMapSetCodeFieldCapacity, "StateSet: "},
      {MapInfoField::DiskNumbers, "DiskNumbers", K::Hex8, 0, "DiskNumbers: "},
      {MapInfoField::XDiskNumbers, "XDiskNumbers", K::Hex32, 0, "XDiskNumbers: "},
      {MapInfoField::Filename, "Filename", K::Text, maplib::kFilenameCapacity, "Filename: "},
      {MapInfoField::MapName, "MapName", K::Text, maplib::kMapNameCapacity, "MapName: "},
      {MapInfoField::Keywords, "Keywords", K::Text, maplib::kKeywordsCapacity, "Keywords: "},
      {MapInfoField::Width, "Width", K::Integer, 0, "Width: "},
      {MapInfoField::Height, "Height", K::Integer, 0, "Height: "},
      {MapInfoField::GenDate, "GenDate", K::Date, 0, nullptr},
      {MapInfoField::NorthLat, "NorthLat", K::Float, 0, "NorthLat: "},
      {MapInfoField::SouthLat, "SouthLat", K::Float, 0, "SouthLat: "},
      {MapInfoField::WestLon, "WestLon", K::Float, 0, "WestLon: "},
      {MapInfoField::EastLon, "EastLon", K::Float, 0, "EastLon: "},
      {MapInfoField::WUTM, "WUTM", K::Float, 0, nullptr},
      {MapInfoField::NUTM, "NUTM", K::Float, 0, nullptr},
      {MapInfoField::EUTM, "EUTM", K::Float, 0, nullptr},
      {MapInfoField::SUTM, "SUTM", K::Float, 0, nullptr},
      {MapInfoField::UTMZone, "UTMZone", K::Integer, 0, "UTMZone: "},
      {MapInfoField::UTMScale, "UTMScale", K::Float, 0, nullptr},
      {MapInfoField::LonAtUTMOrigin, "LonAtUTMOrigin", K::Float, 0, nullptr},
      {MapInfoField::LatAtUTMOrigin, "LatAtUTMOrigin", K::Float, 0, nullptr},
      {MapInfoField::FalseEasting, "FalseEasting", K::Float, 0, nullptr},
      {MapInfoField::FalseNorthing, "FalseNorthing", K::Float, 0, nullptr},
      {MapInfoField::UTMOriginX, "UTMOriginX", K::Float, 0, "UTMOriginX: "},
      {MapInfoField::UTMOriginY, "UTMOriginY", K::Float, 0, "UTMOriginY: "},
      {MapInfoField::UTMScaleX, "UTMScaleX", K::Float, 0, "UTMScaleX: "},
      {MapInfoField::UTMScaleY, "UTMScaleY", K::Float, 0, "UTMScaleY: "},
      {MapInfoField::EllipsoidName, "EllipsoidName", K::Text, maplib::kEllipsoidNameCapacity, nullptr},
      {MapInfoField::SemiMajorAxis, "SemiMajorAxis", K::Float, 0, nullptr},
      {MapInfoField::DenFlatRatio, "DenFlatRatio", K::Float, 0, nullptr},
  };
  return fields;
}

// Linear search over the table; the fallback returns the first entry.
const MapInfoFieldInfo& InfoOf(MapInfoField f) {
  for (const auto& i : MapInfoFields())
    if (i.field == f) return i;
  return MapInfoFields().front();  // unreachable: every field is in the table
}

namespace {

// Templated so that the one switch serves both const and mutable records. P{} is a null pointer of
// the same type as the other returns, so every branch deduces one type; callers dereference only
// for fields of the matching kind.
template <class R>
auto* TextOf(R& r, MapInfoField f) {
  using P = decltype(&r.Ack);
  switch (f) {
    case MapInfoField::Ack: return &r.Ack;
    case MapInfoField::MapSetCodeField: return &r.MapSetCodeField;
    case MapInfoField::Filename: return &r.Filename;
    case MapInfoField::MapName: return &r.MapName;
    case MapInfoField::Keywords: return &r.Keywords;
    case MapInfoField::EllipsoidName: return &r.EllipsoidName;
    default: return P{};
  }
}

template <class R>
auto* IntegerOf(R& r, MapInfoField f) {
  using P = decltype(&r.Width);
  switch (f) {
    case MapInfoField::Width: return &r.Width;
    case MapInfoField::Height: return &r.Height;
    case MapInfoField::UTMZone: return &r.UTMZone;
    default: return P{};
  }
}

template <class R>
auto* FloatOf(R& r, MapInfoField f) {
  using P = decltype(&r.GenDate);
  switch (f) {
    case MapInfoField::GenDate: return &r.GenDate;
    case MapInfoField::NorthLat: return &r.NorthLat;
    case MapInfoField::SouthLat: return &r.SouthLat;
    case MapInfoField::WestLon: return &r.WestLon;
    case MapInfoField::EastLon: return &r.EastLon;
    case MapInfoField::WUTM: return &r.WUTM;
    case MapInfoField::NUTM: return &r.NUTM;
    case MapInfoField::EUTM: return &r.EUTM;
    case MapInfoField::SUTM: return &r.SUTM;
    case MapInfoField::UTMScale: return &r.UTMScale;
    case MapInfoField::LonAtUTMOrigin: return &r.LonAtUTMOrigin;
    case MapInfoField::LatAtUTMOrigin: return &r.LatAtUTMOrigin;
    case MapInfoField::FalseEasting: return &r.FalseEasting;
    case MapInfoField::FalseNorthing: return &r.FalseNorthing;
    case MapInfoField::UTMOriginX: return &r.UTMOriginX;
    case MapInfoField::UTMOriginY: return &r.UTMOriginY;
    case MapInfoField::UTMScaleX: return &r.UTMScaleX;
    case MapInfoField::UTMScaleY: return &r.UTMScaleY;
    case MapInfoField::SemiMajorAxis: return &r.SemiMajorAxis;
    case MapInfoField::DenFlatRatio: return &r.DenFlatRatio;
    default: return P{};
  }
}

// Strips spaces and tabs only. A blank string gives an empty result.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Hex(uint32_t v, int digits) {
  char buf[16];
  // Uppercase and zero-padded to at least `digits`, so Hex(0x1A, 4) gives "001A".
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Decimal, or hexadecimal after "$" or "0x"; the whole text must be the number.
bool ParseInteger(const std::string& text, long long& out) {
  // The sign is taken before the base, so "-$FF" gives -255. A second sign is left for from_chars,
  // which rejects it.
  std::string s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.erase(0, 1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.erase(0, 2);
  }
  // A bare "$" or "0x", or empty text, fails here.
  if (s.empty()) return false;
  unsigned long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // Trailing characters ("$1G") and values above 0xFFFFFFFF are rejected.
  if (ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
  out = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}

// Locale-free: the window's process runs under the user's locale, the boxes always
// show ".".
bool ParseFloat(const std::string& text, long double& out) {
  const std::string s = Trim(text);
  if (s.empty()) return false;
  std::istringstream in(s);
  // The classic locale makes "." the only decimal point. "1,5" stops at the comma, so eof is not
  // reached and it fails.
  in.imbue(std::locale::classic());
  long double v = 0;
  in >> v;
  // Infinities and NaN are refused, so a bad box never stores a non-finite value.
  if (in.fail() || !in.eof() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

void DateOfRecord(const MapInfoRecord& r, int& year, int& month, int& day) {
  const auto t = common::DecodeDayDate(static_cast<double>(r.GenDate));
  year = t.year;
  month = t.month;
  day = t.day;
}

std::string FieldText(const MapInfoRecord& r, MapInfoField f) {
  switch (InfoOf(f).kind) {
    case MapInfoFieldKind::Text: return *TextOf(r, f);
    // The "$" prefix matches what ParseInteger accepts, so the shown text parses back.
    case MapInfoFieldKind::Hex8: return "$" + Hex(r.DiskNumbers, 2);
    case MapInfoFieldKind::Hex32: return "$" + Hex(r.XDiskNumbers, 4);
    case MapInfoFieldKind::Integer: return std::to_string(*IntegerOf(r, f));
    case MapInfoFieldKind::Date: {
      int y, m, d;
      DateOfRecord(r, y, m, d);
      // Month/day/year without padding, for example "3/7/2001".
      return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
    }
    case MapInfoFieldKind::Float: {
      char buf[64];
      // Padded to 20 characters with leading spaces, which ParseFloat trims off again.
      std::snprintf(buf, sizeof buf, "%20.12Lf", *FloatOf(r, f));
      return buf;
    }
  }
  return {};
}

}  // namespace

MapInfoEditModel::MapInfoEditModel(MapInfoRecord& current, int index, MapInfoStore store)
    : current_(current), index_(index), store_(std::move(store)), recorded_(current) {}

// For use after the caller has put another record into current_: that record becomes the baseline
// and the failure flag clears.
void MapInfoEditModel::Reset(int index) {
  index_ = index;
  recorded_ = current_;
  lastOk_ = true;
}

std::string MapInfoEditModel::Text(MapInfoField f) const { return FieldText(current_, f); }

void MapInfoEditModel::SetText(MapInfoField f, const std::string& text) {
  const MapInfoFieldInfo& info = InfoOf(f);
  long long n = 0;
  long double v = 0;
  switch (info.kind) {
    // Text longer than the field's capacity is cut. For the other kinds, text that fails to parse
    // or is out of range leaves the field unchanged, with no error.
    case MapInfoFieldKind::Text: *TextOf(current_, f) = text.substr(0, info.capacity); break;
    case MapInfoFieldKind::Hex8:
      if (ParseInteger(text, n) && n >= 0 && n <= 255) current_.DiskNumbers = static_cast<uint8_t>(n);
      break;
    case MapInfoFieldKind::Hex32:
      if (ParseInteger(text, n) && n >= 0) current_.XDiskNumbers = static_cast<uint32_t>(n);
      break;
    case MapInfoFieldKind::Integer:
      // Values outside the int32 range are dropped rather than wrapped.
      if (ParseInteger(text, n) && n >= INT32_MIN && n <= INT32_MAX) *IntegerOf(current_, f) = static_cast<int32_t>(n);
      break;
    case MapInfoFieldKind::Float:
      if (ParseFloat(text, v)) *FloatOf(current_, f) = v;
      break;
    case MapInfoFieldKind::Date: break;  // SetDate
  }
}

void MapInfoEditModel::DateOf(int& year, int& month, int& day) const { DateOfRecord(current_, year, month, day); }

void MapInfoEditModel::SetDate(int year, int month, int day) {
  // An impossible date such as February 30 is ignored.
  if (!common::IsValidCivilDate(year, month, day)) return;
  // Before day 0 the fraction still runs forwards from the (negative) integer part, so
  // the time of day is the distance from the floor in both directions.
  const long double old = current_.GenDate;
  // For example, 45000.25 keeps 0.25; moved to day 45100 it becomes 45100.25. For -3.25 the time
  // is also 0.25; moved to day -10 it becomes -10.25.
  const long double timeOfDay = std::fabs(old - std::trunc(old));
  const long double dayNumber = static_cast<long double>(common::DayNumberOf(year, month, day));
  current_.GenDate = dayNumber >= 0 ? dayNumber + timeOfDay : dayNumber - timeOfDay;
}

std::string MapInfoEditModel::ChangeText(MapInfoField f) const {
  const MapInfoFieldInfo& info = InfoOf(f);
  // The field name is the fallback label; Leave reaches here only for fields that have a label.
  const std::string label = info.logLabel ? info.logLabel : std::string(info.name) + ": ";
  const MapInfoRecord& r = current_;
  switch (info.kind) {
    // Logged without the "$" the box shows.
    case MapInfoFieldKind::Hex8: return label + Hex(r.DiskNumbers, 4);
    case MapInfoFieldKind::Hex32: return label + Hex(r.XDiskNumbers, 4);
    // Floats are logged through LoggedFloatText rather than the padded box text.
    case MapInfoFieldKind::Float: return label + LoggedFloatText(*FloatOf(r, f));
    default: return label + Trim(Text(f));
  }
}

std::optional<std::string> MapInfoEditModel::Leave(MapInfoField f) {
  // Fields without a label return here, so their edits stay in current_ until some later Record
  // saves the whole record.
  if (!InfoOf(f).logLabel) return std::nullopt;
  // Compared by the box's text, so that a value typed again as it was is no change.
  if (FieldText(recorded_, f) == Text(f)) return std::nullopt;
  const std::string change = ChangeText(f);
  Record(change);
  return change;
}

std::optional<std::string> MapInfoEditModel::AppendMapType() {
  // Nothing is recorded when the map type was not appended.
  if (!maplib::AppendMapTypeToName(current_)) return std::nullopt;
  const std::string change = "Mapname: " + current_.MapName;
  Record(change);
  return change;
}

std::string MapInfoEditModel::RecalcExtents() {
  // Always records, even if the extents come out unchanged.
  maplib::RecalcImageExtents(current_);
  const std::string change = "UTM Corners recalculated!";
  Record(change);
  return change;
}

void MapInfoEditModel::Record(const std::string& change) {
  // The store receives the whole current record, so every edit made since then goes with this
  // change.
  lastOk_ = RecordMapChange(store_, index_, current_, change);
  // The baseline moves even when the save fails, so Leave does not log the same change again.
  // lastOk_ carries the failure instead.
  recorded_ = current_;
}

}  // namespace viewer
