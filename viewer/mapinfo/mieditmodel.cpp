/*
 * Implements the editor model. A table gives every record field with its box name, kind, text
 * capacity and log label, and accessors map a field to its member of the record. Helpers parse and
 * format the box text. Typing changes the current record at once. Leave, AppendMapType and
 * RecalcExtents go through Record, which logs and saves the record and makes it the new baseline
 * recorded_. Leave compares the formatted text of the baseline and of the current record, so only
 * a change that shows in the box is recorded.
 */
#include "viewer/mapinfo/mieditmodel.h"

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

const std::vector<MIFieldInfo>& MIFields() {
  using K = MIFieldKind;
  // Each entry gives the field, its name, its kind, the text capacity (0 for kinds that are not
  // text) and the log label. A null label means leaving the box records nothing, as for GenDate,
  // the four UTM corners and the projection parameters.
  static const std::vector<MIFieldInfo> fields = {
      {MIField::Ack, "Ack", K::Text, maplib::kAckCapacity, "USGS Ack: "},
      {MIField::StateSet, "StateSet", K::Text, maplib::kStateSetCapacity, "StateSet: "},
      {MIField::DiskNumbers, "DiskNumbers", K::Hex8, 0, "DiskNumbers: "},
      {MIField::XDiskNumbers, "XDiskNumbers", K::Hex32, 0, "XDiskNumbers: "},
      {MIField::Filename, "Filename", K::Text, maplib::kFilenameCapacity, "Filename: "},
      {MIField::MapName, "MapName", K::Text, maplib::kMapNameCapacity, "MapName: "},
      {MIField::Keywords, "Keywords", K::Text, maplib::kKeywordsCapacity, "Keywords: "},
      {MIField::Width, "Width", K::Integer, 0, "Width: "},
      {MIField::Height, "Height", K::Integer, 0, "Height: "},
      {MIField::GenDate, "GenDate", K::Date, 0, nullptr},
      {MIField::NorthLat, "NorthLat", K::Float, 0, "NorthLat: "},
      {MIField::SouthLat, "SouthLat", K::Float, 0, "SouthLat: "},
      {MIField::WestLon, "WestLon", K::Float, 0, "WestLon: "},
      {MIField::EastLon, "EastLon", K::Float, 0, "EastLon: "},
      {MIField::WUTM, "WUTM", K::Float, 0, nullptr},
      {MIField::NUTM, "NUTM", K::Float, 0, nullptr},
      {MIField::EUTM, "EUTM", K::Float, 0, nullptr},
      {MIField::SUTM, "SUTM", K::Float, 0, nullptr},
      {MIField::UTMZone, "UTMZone", K::Integer, 0, "UTMZone: "},
      {MIField::UTMScale, "UTMScale", K::Float, 0, nullptr},
      {MIField::LonAtUTMOrigin, "LonAtUTMOrigin", K::Float, 0, nullptr},
      {MIField::LatAtUTMOrigin, "LatAtUTMOrigin", K::Float, 0, nullptr},
      {MIField::FalseEasting, "FalseEasting", K::Float, 0, nullptr},
      {MIField::FalseNorthing, "FalseNorthing", K::Float, 0, nullptr},
      {MIField::UTMOriginX, "UTMOriginX", K::Float, 0, "UTMOriginX: "},
      {MIField::UTMOriginY, "UTMOriginY", K::Float, 0, "UTMOriginY: "},
      {MIField::UTMScaleX, "UTMScaleX", K::Float, 0, "UTMScaleX: "},
      {MIField::UTMScaleY, "UTMScaleY", K::Float, 0, "UTMScaleY: "},
      {MIField::EllipsoidName, "EllipsoidName", K::Text, maplib::kEllipsoidNameCapacity, nullptr},
      {MIField::SemiMajorAxis, "SemiMajorAxis", K::Float, 0, nullptr},
      {MIField::DenFlatRatio, "DenFlatRatio", K::Float, 0, nullptr},
  };
  return fields;
}

const MIFieldInfo& InfoOf(MIField f) {
  for (const auto& i : MIFields())
    if (i.field == f) return i;
  return MIFields().front();  // unreachable: every field is in the table
}

namespace {

// Each accessor returns a pointer to the record's member for its field, keeping const when R is
// const. For any other field it returns a null pointer of the same type, so every return deduces
// one type. Callers choose the accessor by the field's kind from MIFields, so they dereference
// only fields it covers.
template <class R>
auto* TextOf(R& r, MIField f) {
  using P = decltype(&r.Ack);
  switch (f) {
    case MIField::Ack: return &r.Ack;
    case MIField::StateSet: return &r.StateSet;
    case MIField::Filename: return &r.Filename;
    case MIField::MapName: return &r.MapName;
    case MIField::Keywords: return &r.Keywords;
    case MIField::EllipsoidName: return &r.EllipsoidName;
    default: return P{};
  }
}

template <class R>
auto* IntegerOf(R& r, MIField f) {
  using P = decltype(&r.Width);
  switch (f) {
    case MIField::Width: return &r.Width;
    case MIField::Height: return &r.Height;
    case MIField::UTMZone: return &r.UTMZone;
    default: return P{};
  }
}

template <class R>
auto* FloatOf(R& r, MIField f) {
  using P = decltype(&r.GenDate);
  switch (f) {
    case MIField::GenDate: return &r.GenDate;
    case MIField::NorthLat: return &r.NorthLat;
    case MIField::SouthLat: return &r.SouthLat;
    case MIField::WestLon: return &r.WestLon;
    case MIField::EastLon: return &r.EastLon;
    case MIField::WUTM: return &r.WUTM;
    case MIField::NUTM: return &r.NUTM;
    case MIField::EUTM: return &r.EUTM;
    case MIField::SUTM: return &r.SUTM;
    case MIField::UTMScale: return &r.UTMScale;
    case MIField::LonAtUTMOrigin: return &r.LonAtUTMOrigin;
    case MIField::LatAtUTMOrigin: return &r.LatAtUTMOrigin;
    case MIField::FalseEasting: return &r.FalseEasting;
    case MIField::FalseNorthing: return &r.FalseNorthing;
    case MIField::UTMOriginX: return &r.UTMOriginX;
    case MIField::UTMOriginY: return &r.UTMOriginY;
    case MIField::UTMScaleX: return &r.UTMScaleX;
    case MIField::UTMScaleY: return &r.UTMScaleY;
    case MIField::SemiMajorAxis: return &r.SemiMajorAxis;
    case MIField::DenFlatRatio: return &r.DenFlatRatio;
    default: return P{};
  }
}

// Trims spaces and tabs only; a text of blanks alone gives an empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Upper-case hex, zero-padded to at least `digits`: Hex(3, 2) is "03", and a wider value keeps all
// its digits.
std::string Hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Decimal, or hexadecimal after "$" or "0x"; the whole text must be the number.
bool ParseInteger(const std::string& text, long long& out) {
  std::string s = Trim(text);
  bool negative = false;
  // The sign comes before the prefix: "-$10" gives -16, while "$-10" fails because from_chars
  // takes no sign for an unsigned value.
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
  // A bare sign or prefix, such as "$" or "0x", is not a number.
  if (s.empty()) return false;
  unsigned long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // Rejects a partial parse such as "12ab" and any magnitude above 0xFFFFFFFF, so the negation
  // below cannot overflow.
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
  in.imbue(std::locale::classic());
  long double v = 0;
  in >> v;
  // Requiring eof rejects trailing text such as "1,5" or "1.5x"; infinities and NaN are refused as
  // well.
  if (in.fail() || !in.eof() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

void DateOfRecord(const MapInfoRecord& r, int& year, int& month, int& day) {
  // The integer part of GenDate is the day and the fraction is the time of day; only the civil
  // date is handed out here.
  const auto t = common::DecodeDayDate(static_cast<double>(r.GenDate));
  year = t.year;
  month = t.month;
  day = t.day;
}

std::string FieldText(const MapInfoRecord& r, MIField f) {
  // Box text by kind: DiskNumbers 3 shows as "$03", a float 45.5 as "45.500000000000"
  // right-aligned in 20 characters, and a date as "7/4/1999" without leading zeros.
  switch (InfoOf(f).kind) {
    case MIFieldKind::Text: return *TextOf(r, f);
    case MIFieldKind::Hex8: return "$" + Hex(r.DiskNumbers, 2);
    case MIFieldKind::Hex32: return "$" + Hex(r.XDiskNumbers, 4);
    case MIFieldKind::Integer: return std::to_string(*IntegerOf(r, f));
    case MIFieldKind::Date: {
      int y, m, d;
      DateOfRecord(r, y, m, d);
      return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
    }
    case MIFieldKind::Float: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%20.12Lf", *FloatOf(r, f));
      return buf;
    }
  }
  return {};
}

}  // namespace

MIEditModel::MIEditModel(MapInfoRecord& current, int index, MapInfoStore store)
    : current_(current), index_(index), store_(std::move(store)), recorded_(current) {}

void MIEditModel::Reset(int index) {
  index_ = index;
  // Makes the record as it stands the new baseline, so changes typed earlier and never recorded no
  // longer count as changes. lastOk_ starts true again.
  recorded_ = current_;
  lastOk_ = true;
}

std::string MIEditModel::Text(MIField f) const { return FieldText(current_, f); }

void MIEditModel::SetText(MIField f, const std::string& text) {
  const MIFieldInfo& info = InfoOf(f);
  long long n = 0;
  long double v = 0;
  switch (info.kind) {
    // Text is cut at capacity bytes; shorter text is kept whole.
    case MIFieldKind::Text: *TextOf(current_, f) = text.substr(0, info.capacity); break;
    case MIFieldKind::Hex8:
      // An out-of-range value keeps the old one, so "$1FF" (511) is ignored for DiskNumbers.
      if (ParseInteger(text, n) && n >= 0 && n <= 255) current_.DiskNumbers = static_cast<uint8_t>(n);
      break;
    case MIFieldKind::Hex32:
      // ParseInteger already caps values at 0xFFFFFFFF, so any non-negative result fits in 32
      // bits.
      if (ParseInteger(text, n) && n >= 0) current_.XDiskNumbers = static_cast<uint32_t>(n);
      break;
    case MIFieldKind::Integer:
      // Integers are limited to the int32 range; "-$10" sets -16.
      if (ParseInteger(text, n) && n >= INT32_MIN && n <= INT32_MAX) *IntegerOf(current_, f) = static_cast<int32_t>(n);
      break;
    case MIFieldKind::Float:
      if (ParseFloat(text, v)) *FloatOf(current_, f) = v;
      break;
    case MIFieldKind::Date: break;  // SetDate
  }
}

void MIEditModel::DateOf(int& year, int& month, int& day) const { DateOfRecord(current_, year, month, day); }

void MIEditModel::SetDate(int year, int month, int day) {
  if (!common::IsValidCivilDate(year, month, day)) return;
  // Before day 0 the fraction still runs forwards from the (negative) integer part, so
  // the time of day is the distance from the floor in both directions.
  const long double old = current_.GenDate;
  // An old value of 100.25 with a new day of 200 gives 200.25; an old -3.25 with day -5 gives
  // -5.25.
  const long double timeOfDay = std::fabs(old - std::trunc(old));
  const long double dayNumber = static_cast<long double>(common::DayNumberOf(year, month, day));
  current_.GenDate = dayNumber >= 0 ? dayNumber + timeOfDay : dayNumber - timeOfDay;
}

std::string MIEditModel::ChangeText(MIField f) const {
  const MIFieldInfo& info = InfoOf(f);
  // Fields without a log label fall back to their name plus ": ". Only direct callers of
  // ChangeText see this label, because Leave returns before reaching it.
  const std::string label = info.logLabel ? info.logLabel : std::string(info.name) + ": ";
  const MapInfoRecord& r = current_;
  switch (info.kind) {
    // DiskNumbers is logged with four hex digits and no "$" (3 gives "0003"), unlike its two-digit
    // box text.
    case MIFieldKind::Hex8: return label + Hex(r.DiskNumbers, 4);
    case MIFieldKind::Hex32: return label + Hex(r.XDiskNumbers, 4);
    // Floats are logged through LoggedFloatText rather than the padded box text; the other kinds
    // log the box text trimmed.
    case MIFieldKind::Float: return label + LoggedFloatText(*FloatOf(r, f));
    default: return label + Trim(Text(f));
  }
}

std::optional<std::string> MIEditModel::Leave(MIField f) {
  // Fields without a log label, such as GenDate, never record when their box is left.
  if (!InfoOf(f).logLabel) return std::nullopt;
  // Compared by the box's text, so that a value typed again as it was is no change.
  if (FieldText(recorded_, f) == Text(f)) return std::nullopt;
  // Text that did not parse, such as "abc" in Width, left the value unchanged, so it reaches this
  // point only if an earlier edit changed the value.
  const std::string change = ChangeText(f);
  Record(change);
  return change;
}

std::optional<std::string> MIEditModel::AppendMapType() {
  // Nothing is recorded when the name already has its tag. The log text uses the label "Mapname:
  // ".
  if (!maplib::AppendMapTypeToName(current_)) return std::nullopt;
  const std::string change = "Mapname: " + current_.MapName;
  Record(change);
  return change;
}

std::string MIEditModel::RecalcExtents() {
  // Records every time, even when the recalculation leaves the corners as they were.
  maplib::RecalcImageExtents(current_);
  const std::string change = "UTM Corners recalculated!";
  Record(change);
  return change;
}

void MIEditModel::Record(const std::string& change) {
  // recorded_ moves to the current record even when logging or saving failed, so a later Leave
  // with the same value records nothing; lastOk_ is the only sign of the failure.
  lastOk_ = RecordMapChange(store_, index_, current_, change);
  recorded_ = current_;
}

}  // namespace viewer
