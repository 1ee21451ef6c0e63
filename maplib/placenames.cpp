/*
 * Converts place-name records to and from their fixed-size byte form, orders names by the
 * normalised key the file is sorted on, and formats coordinates in the packed form the records
 * hold. It also reads and writes whole place-name files. Reading decodes every whole record in
 * file order. Writing sorts by normalised name, encodes each record into one buffer and hands that
 * buffer to WriteFileSafely. The encoder and decoder share the field offsets, which must stay in
 * step with the record layout.
 */
#include "maplib/placenames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/binary.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"

namespace maplib {

namespace {
// Each offset is the previous one plus that field's capacity and its length byte, e.g. Type at 71
// = 0 + 70 + 1, County at 81 = 71 + 9 + 1.
constexpr size_t kOffName = 0, kOffType = 71, kOffCounty = 81, kOffLatLon = 107, kOffElevation = 123, kOffTopoMap = 130,
                 kOffUnused = 168;

// Whole seconds of |x| split into degrees, minutes, seconds.
void SplitDms(long double x, long long& d, long long& m, long long& s) {
  // Rounding the total seconds before splitting lets a carry reach minutes and degrees. For
  // example, 36.9999 is 133199.64 seconds, rounded to 133200, which gives 37 0 0 rather than 60
  // seconds. The sign is dropped; callers add the hemisphere letter.
  const long long total = std::llround(std::fabs(x) * 3600.0L);
  d = total / 3600;
  m = (total / 60) % 60;
  s = total % 60;
}

std::string Digits(long long v, int width) {
  std::string t = std::to_string(v);
  // Pads with leading zeros only; a value wider than `width` is kept whole.
  if (static_cast<int>(t.size()) < width) t.insert(0, width - t.size(), '0');
  return t;
}
}  // namespace

void EncodePlaceName(const PlaceNameRecord& r, uint8_t* out) {
  // Zeroing first leaves every byte after a text's characters at 0.
  std::memset(out, 0, kPlaceNameRecordSize);
  common::WriteShortString(out + kOffName, kPlaceNameCapacity, r.Name);
  common::WriteShortString(out + kOffType, kPlaceTypeCapacity, r.Type);
  common::WriteShortString(out + kOffCounty, kPlaceCountyCapacity, r.County);
  common::WriteShortString(out + kOffLatLon, kPlaceLatLonCapacity, r.LatLon);
  common::WriteShortString(out + kOffElevation, kPlaceElevationCapacity, r.Elevation);
  common::WriteShortString(out + kOffTopoMap, kPlaceTopoMapCapacity, r.TopoMap);
  // The three unused bytes are copied as they are, so decoding and then encoding keeps them.
  std::memcpy(out + kOffUnused, r.Unused.data(), r.Unused.size());
}

PlaceNameRecord DecodePlaceName(const uint8_t* in) {
  PlaceNameRecord r;
  r.Name = common::ReadShortString(in + kOffName, kPlaceNameCapacity);
  r.Type = common::ReadShortString(in + kOffType, kPlaceTypeCapacity);
  r.County = common::ReadShortString(in + kOffCounty, kPlaceCountyCapacity);
  r.LatLon = common::ReadShortString(in + kOffLatLon, kPlaceLatLonCapacity);
  r.Elevation = common::ReadShortString(in + kOffElevation, kPlaceElevationCapacity);
  r.TopoMap = common::ReadShortString(in + kOffTopoMap, kPlaceTopoMapCapacity);
  std::memcpy(r.Unused.data(), in + kOffUnused, r.Unused.size());
  return r;
}

std::string NormalisedPlaceName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    // Only ASCII letters change; bytes above 127 stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

int ComparePlaceNames(std::string_view a, std::string_view b) {
  const std::string na = NormalisedPlaceName(a), nb = NormalisedPlaceName(b);
  const size_t n = std::min(na.size(), nb.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(na[i]), cb = static_cast<unsigned char>(nb[i]);
    // Bytes compare as unsigned, so bytes above 127 sort after all ASCII. When one name is a
    // prefix of the other, the shorter sorts first.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na.size() == nb.size() ? 0 : (na.size() < nb.size() ? -1 : 1);
}

std::string PackedLatLonText(long double lat, long double lon) {
  long long d, m, s;
  SplitDms(lat, d, m, s);
  // Example: lat -0.5 is 1800 seconds, giving "003000S"; lon -84.125 is 302850 seconds, giving
  // "0840730W".
  std::string t = Digits(d, 2) + Digits(m, 2) + Digits(s, 2) + (lat < 0 ? "S" : "N");
  SplitDms(lon, d, m, s);
  t += Digits(d, 3) + Digits(m, 2) + Digits(s, 2) + (lon < 0 ? "W" : "E");
  return t;
}

bool ReadPlaceNameFile(const std::filesystem::path& path, std::vector<PlaceNameRecord>& records,
                       common::DiagnosticSink* problems) {
  auto report = [&](int record, common::DiagnosticCode code, std::string text) {
    if (problems) problems->Report({path.string(), record, common::Severity::Error, code, std::move(text)});
  };
  const FileBytes file = ReadRegularFile(path);
  if (!file.ok()) {
    report(0, common::DiagnosticCode::PlaceNamesUnreadable,
           file.status == FileReadStatus::Missing ? "Cannot open the place names " + path.string()
                                                  : "Cannot read the place names " + file.Reason());
    return false;
  }
  // The output is cleared only after the file was read, so a failed read leaves the caller's
  // records as they were.
  records.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
  const size_t whole = file.bytes.size() / kPlaceNameRecordSize, rest = file.bytes.size() % kPlaceNameRecordSize;
  records.reserve(whole);
  for (size_t i = 0; i < whole; ++i) records.push_back(DecodePlaceName(bytes + i * kPlaceNameRecordSize));
  // The partial record is reported under its 1-based number, but the read still succeeds.
  if (rest > 0)
    report(static_cast<int>(whole) + 1, common::DiagnosticCode::PlaceNamesPartialRecord,
           "The place names end inside a record; its " + std::to_string(rest) + " bytes are ignored");
  return true;
}

bool WritePlaceNameFile(const std::filesystem::path& path, std::vector<PlaceNameRecord> records, std::string& error) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) keys.emplace_back(NormalisedPlaceName(records[i].Name), i);
  // The keys are normalised already: ComparePlaceNames's order is their byte order
  // (std::string compares bytes as unsigned), without normalising again per comparison.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The records are encoded in key order into one buffer, so the file is written in a single call.
  std::string bytes(records.size() * kPlaceNameRecordSize, '\0');
  for (size_t k = 0; k < keys.size(); ++k)
    EncodePlaceName(records[keys[k].second], reinterpret_cast<uint8_t*>(bytes.data()) + k * kPlaceNameRecordSize);
  return WriteFileSafely(path, bytes, &error);
}

}  // namespace maplib
