/*
 * Reads gazetteer places from a dBase table through shapelib's DBF calls, or from a pipe-delimited
 * text file filtered to one state, and appends them to the caller's rows with every text in UTF-8.
 * PlaceFromRow turns a row into a place-name record: texts in Windows-1252, the class shortened,
 * the position packed and the elevation rounded to whole feet. WritePlaceNames converts the rows
 * and hands the records to maplib's writer. Each reader appends rather than replaces, and reports
 * failure as false with a message in `error`. ReadDegrees takes decimal or packed D M S positions,
 * and StateName supplies the full name that a state_name column is matched against.
 */
#include "pnfbuild/gazetteer.h"

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>

#include "common/numtext.h"
#include "common/text1252.h"

namespace pnfbuild {
namespace {

namespace fs = std::filesystem;

// Checks only the byte structure of UTF-8. The lead byte gives the count of continuation bytes (0
// to 3), and each of those must have the form 10xxxxxx. For example, "é" is C3 A9: C3 gives one
// more byte, and A9 & C0 is 80, so it passes. An empty string is true.
bool IsUtf8(std::string_view s) {
  // A sentinel larger than any real continuation count. It marks stray continuation bytes (80..BF)
  // and lead bytes of F8 and above.
  constexpr size_t kBad = 9;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : kBad;
    // s.size() - i counts the lead byte as well, so the sequence fits only when the count exceeds
    // `more`. A lone trailing "\xC3" gives 1 <= 1, which is false.
    if (more == kBad || s.size() - i <= more) return false;
    for (size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// A field the converter reads, by the names a table may give it.
struct Wanted {
  const char* field;               // for messages
  std::vector<std::string> names;  // as the gazetteer names it; dBase cuts them to ten characters
};

// dBase keeps only ten characters of a field name, so a ten-character name also matches the first
// ten of a longer wanted name. For example, "PRIM_LAT_D" matches "PRIM_LAT_DEC" and "PRIM_LAT_DMS"
// alike, and ReadDegrees accepts either form.
bool NameMatches(std::string_view have, const std::string& wanted) {
  return common::EqualsNoCase(have, wanted) ||
         (wanted.size() > 10 && have.size() == 10 && common::EqualsNoCase(have, wanted.substr(0, 10)));
}

// The fields of a line, trimmed, into `out` (kept between lines: no allocation per line).
void SplitPipes(std::string_view line, std::vector<std::string_view>& out) {
  // Every bar starts a new field, so "a||b" gives three fields, and an empty line gives one empty
  // field. The views point into `line` and last only as long as it does.
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t bar = line.find('|', start);
    out.push_back(
        common::TrimView(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

}  // namespace

// Only the last character decides between the packed and the decimal form. The letter may be in
// either case.
bool ReadDegrees(const std::string& text, long double& degrees) {
  const std::string t = common::Trim(text);
  if (t.empty()) return false;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
  if (last == 'N' || last == 'S' || last == 'E' || last == 'W') {
    // Packed: the last two whole digits are the seconds, the two before the minutes.
    const std::string body = t.substr(0, t.size() - 1);
    const size_t dot = body.find('.');
    const std::string whole = body.substr(0, dot);
    // Two minute and two second digits follow one to three degree digits. For example, "0840730W"
    // gives d=084, m=07, s=30, so 84 + 7/60 + 30/3600 = 84.125, negated for W.
    if (whole.size() < 5 || whole.size() > 7 || !std::all_of(whole.begin(), whole.end(), ::isdigit)) return false;
    long double fraction = 0;
    if (dot != std::string::npos) {
      // The decimal part of the seconds, such as ".5" in "364512.5N", is parsed as "0.5". Any
      // character left after the number rejects the text.
      const std::string f = "0" + body.substr(dot);
      char* end = nullptr;
      fraction = std::strtold(f.c_str(), &end);
      if (*end != '\0') return false;
    }
    const long double d = std::stold(whole.substr(0, whole.size() - 4));
    const long double m = std::stold(whole.substr(whole.size() - 4, 2));
    const long double s = std::stold(whole.substr(whole.size() - 2)) + fraction;
    // The degrees are not range-checked here; PlaceFromRow does that.
    if (m >= 60 || s >= 60) return false;
    degrees = (d + m / 60 + s / 3600) * ((last == 'S' || last == 'W') ? -1 : 1);
    return true;
  }
  // Without a hemisphere letter the text must be a finite decimal number, such as "36.7533".
  long double v = 0;
  if (!common::ParseFloat(t, v) || !std::isfinite(v)) return false;
  degrees = v;
  return true;
}

// The text is trimmed before it is compared, so " Post Office " gives "po". Any other class, such
// as "Stream", is only lower-cased.
std::string ClassCode(const std::string& featureClass) {
  const std::string lower = common::LowerAscii(common::Trim(featureClass));
  if (lower == "populated place") return "ppl";
  if (lower == "post office") return "po";
  return lower;
}

maplib::PlaceNameRecord PlaceFromRow(const GazetteerRow& row) {
  maplib::PlaceNameRecord r;
  // Rows hold UTF-8. Each text is trimmed, then converted to the record's Windows-1252.
  r.Name = common::Cp1252FromUtf8(common::Trim(row.name));
  r.Type = common::Cp1252FromUtf8(ClassCode(row.featureClass));
  r.County = common::Cp1252FromUtf8(common::Trim(row.county));
  r.TopoMap = common::Cp1252FromUtf8(common::Trim(row.mapName));
  // The position is set only when both coordinates read, lie within ±90 and ±180, and are not both
  // zero. A single zero, such as a point on the equator, is kept.
  long double lat = 0, lon = 0;
  // The gazetteer writes 0, 0 (or "Unknown") where it has no position.
  if (ReadDegrees(row.latitude, lat) && ReadDegrees(row.longitude, lon) && std::fabs(lat) <= 90 &&
      std::fabs(lon) <= 180 && !(lat == 0 && lon == 0))
    r.LatLon = maplib::PackedLatLonText(lat, lon);
  // The bound keeps llround within a long long. For example, "1234.6" gives "1235". Text that is
  // empty or does not parse leaves Elevation as it was.
  long double feet = 0;
  if (common::ParseFloat(common::Trim(row.elevationFeet), feet) && std::isfinite(feet) && std::fabs(feet) < 1e6)
    r.Elevation = std::to_string(std::llround(feet));
  return r;
}

// The records are built one per row, in row order, and moved into the writer.
bool WritePlaceNames(const std::vector<GazetteerRow>& rows, const fs::path& path, std::string& error) {
  std::vector<maplib::PlaceNameRecord> records;
  records.reserve(rows.size());
  for (const auto& row : rows) records.push_back(PlaceFromRow(row));
  return maplib::WritePlaceNameFile(path, std::move(records), error);
}

// DBFClose is the unique_ptr's deleter, so the table is closed on every return below.
bool ReadDbfTable(const fs::path& table, std::vector<GazetteerRow>& rows, std::string& error) {
  std::unique_ptr<DBFInfo, void (*)(DBFHandle)> dbf(DBFOpen(table.c_str(), "rb"), DBFClose);
  if (!dbf) {
    error = table.string() + ": not a dBase table (its header does not read)";
    return false;
  }
  // A table cut short announces more records than it holds.
  std::error_code ec;
  // For example, a 322-byte header with 1000 records of 200 bytes needs 200,322 bytes. A size that
  // cannot be read counts as cut short.
  const auto size = fs::file_size(table, ec);
  const uint64_t needed = static_cast<uint64_t>(dbf->nHeaderLength) +
                          static_cast<uint64_t>(dbf->nRecords) * static_cast<uint64_t>(dbf->nRecordLength);
  if (ec || size < needed) {
    error = table.string() + ": the table is cut short (" + std::to_string(dbf->nRecords) +
            " records announced, the file ends before their end)";
    return false;
  }
  // The order of these entries is the order of the GazetteerRow fields built at the push_back
  // below. Indexes 0, 3 and 4 are the name and the two positions.
  const std::vector<Wanted> wanted = {{"FEATURE_NAME", {"FEATURE_NAME"}},
                                      {"FEATURE_CLASS", {"FEATURE_CLASS"}},
                                      {"COUNTY_NAME", {"COUNTY_NAME"}},
                                      {"PRIM_LAT_DEC", {"PRIM_LAT_DEC", "PRIM_LAT_DMS"}},
                                      {"PRIM_LONG_DEC", {"PRIM_LONG_DEC", "PRIM_LONG_DMS"}},
                                      {"ELEV_IN_FT", {"ELEV_IN_FT"}},
                                      {"MAP_NAME", {"MAP_NAME"}}};
  // -1 marks a field the table lacks.
  std::vector<int> column(wanted.size(), -1);
  const int fields = DBFGetFieldCount(dbf.get());
  for (int f = 0; f < fields; ++f) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf.get(), f, name, nullptr, nullptr);
    // The first field that matches claims the slot, and later duplicates are ignored.
    for (size_t w = 0; w < wanted.size(); ++w)
      if (column[w] < 0 && std::any_of(wanted[w].names.begin(), wanted[w].names.end(),
                                       [&](const std::string& n) { return NameMatches(name, n); }))
        column[w] = f;
  }
  // Only the name and both positions are required. Any other missing field reads as empty text.
  for (size_t w : {0u, 3u, 4u})
    if (column[w] < 0) {
      error = table.string() + ": the table has no " + wanted[w].field + " field";
      return false;
    }
  // A code page naming UTF is taken as UTF-8, and any other stated page as Windows-1252. Without a
  // code page each value is kept if it is valid UTF-8, otherwise converted from 1252. Pure ASCII
  // comes out the same either way.
  const char* page = DBFGetCodePage(dbf.get());
  const std::string codePage = page ? common::UpperAscii(page) : "";
  const bool utf8 = codePage.find("UTF") != std::string::npos;
  const bool known = !codePage.empty();
  auto text = [&](int record, int w) -> std::string {
    // A missing column and a NULL attribute both give an empty text.
    if (column[w] < 0 || DBFIsAttributeNULL(dbf.get(), record, column[w])) return {};
    const char* raw = DBFReadStringAttribute(dbf.get(), record, column[w]);
    const std::string s = common::Trim(raw ? raw : "");
    if (utf8 || (!known && IsUtf8(s))) return s;
    return common::Utf8From1252(s);
  };
  // Rows are appended, not replaced. The reserve also counts deleted records.
  rows.reserve(rows.size() + static_cast<size_t>(dbf->nRecords));
  for (int i = 0; i < dbf->nRecords; ++i) {
    if (DBFIsRecordDeleted(dbf.get(), i)) continue;
    rows.push_back({text(i, 0), text(i, 1), text(i, 2), text(i, 3), text(i, 4), text(i, 5), text(i, 6)});
  }
  return true;
}

bool ReadGazetteerText(const fs::path& file, const std::string& state, std::vector<GazetteerRow>& rows,
                       std::string& error, const std::function<void(double)>& progress) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::error_code ec;
  // The max with 1 keeps the later division from dividing by zero.
  const double total = static_cast<double>(std::max<uintmax_t>(1, fs::file_size(file, ec)));
  std::string line;
  if (!std::getline(in, line)) {
    error = file.string() + ": the file is empty";
    return false;
  }
  // A UTF-8 byte-order mark can only lead the file, so it is stripped from the heading alone.
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string_view> heading, f;
  SplitPipes(line, heading);
  // The names are tried in the order given, so the first name listed wins over an alternative,
  // wherever the columns stand. The result is -1 when no name is found.
  auto find = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      for (size_t i = 0; i < heading.size(); ++i)
        if (common::EqualsNoCase(heading[i], n)) return static_cast<int>(i);
    return -1;
  };
  const int name = find({"feature_name"}), cls = find({"feature_class"}), county = find({"county_name"}),
            lat = find({"prim_lat_dec", "prim_lat_dms"}), lon = find({"prim_long_dec", "prim_long_dms"}),
            elev = find({"elev_in_ft"}), map = find({"map_name"}), alpha = find({"state_alpha"}),
            stateName = find({"state_name"});
  // The message names the first lack found, in the order name, position, state.
  if (name < 0 || lat < 0 || lon < 0 || (alpha < 0 && stateName < 0)) {
    error = file.string() + ": not a gazetteer text file (its heading lacks " +
            (name < 0             ? "feature_name"
             : lat < 0 || lon < 0 ? "the position columns"
                                  : "a state column") +
            ")";
    return false;
  }
  // fullName is empty for an unknown code. Then a file that has only a state_name column matches
  // no row.
  const std::string code = common::UpperAscii(state), fullName = StateName(code);
  // Short lines yield empty views for their missing columns, instead of indexing past the end.
  auto field = [&f](int i) { return i >= 0 && i < static_cast<int>(f.size()) ? f[i] : std::string_view(); };
  size_t lines = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    SplitPipes(line, f);
    // When both columns are present, STATE_ALPHA is used.
    const bool ours = alpha >= 0 ? common::EqualsNoCase(field(alpha), code)
                                 : (!fullName.empty() && common::EqualsNoCase(field(stateName), fullName));
    if (ours)
      rows.push_back({std::string(field(name)), std::string(field(cls)), std::string(field(county)),
                      std::string(field(lat)), std::string(field(lon)), std::string(field(elev)),
                      std::string(field(map))});
    // The progress callback runs once every 65,536 lines, with the read position as a share of the
    // file size.
    if (progress && (++lines & 0xFFFF) == 0) progress(static_cast<double>(in.tellg()) / total);
  }
  // Reaching end of file sets failbit, not badbit, so only a real read error fails here.
  if (in.bad()) {
    error = file.string() + ": reading failed";
    return false;
  }
  if (progress) progress(1.0);
  return true;
}

// The lookup ignores case: "tn" gives "Tennessee", and a code not in the table gives an empty
// string.
std::string StateName(const std::string& code) {
  static const std::map<std::string, std::string> kNames = {
      {"AL", "Alabama"},
      {"AK", "Alaska"},
      {"AZ", "Arizona"},
      {"AR", "Arkansas"},
      {"CA", "California"},
      {"CO", "Colorado"},
      {"CT", "Connecticut"},
      {"DE", "Delaware"},
      {"DC", "District of Columbia"},
      {"FL", "Florida"},
      {"GA", "Georgia"},
      {"HI", "Hawaii"},
      {"ID", "Idaho"},
      {"IL", "Illinois"},
      {"IN", "Indiana"},
      {"IA", "Iowa"},
      {"KS", "Kansas"},
      {"KY", "Kentucky"},
      {"LA", "Louisiana"},
      {"ME", "Maine"},
      {"MD", "Maryland"},
      {"MA", "Massachusetts"},
      {"MI", "Michigan"},
      {"MN", "Minnesota"},
      {"MS", "Mississippi"},
      {"MO", "Missouri"},
      {"MT", "Montana"},
      {"NE", "Nebraska"},
      {"NV", "Nevada"},
      {"NH", "New Hampshire"},
      {"NJ", "New Jersey"},
      {"NM", "New Mexico"},
      {"NY", "New York"},
      {"NC", "North Carolina"},
      {"ND", "North Dakota"},
      {"OH", "Ohio"},
      {"OK", "Oklahoma"},
      {"OR", "Oregon"},
      {"PA", "Pennsylvania"},
      {"RI", "Rhode Island"},
      {"SC", "South Carolina"},
      {"SD", "South Dakota"},
      {"TN", "Tennessee"},
      {"TX", "Texas"},
      {"UT", "Utah"},
      {"VT", "Vermont"},
      {"VA", "Virginia"},
      {"WA", "Washington"},
      {"WV", "West Virginia"},
      {"WI", "Wisconsin"},
      {"WY", "Wyoming"},
      {"PR", "Puerto Rico"},
      {"VI", "U.S. Virgin Islands"},
      {"GU", "Guam"},
      {"AS", "American Samoa"},
      {"MP", "Northern Mariana Islands"},
  };
  const auto it = kNames.find(common::UpperAscii(code));
  return it == kNames.end() ? std::string() : it->second;
}

}  // namespace pnfbuild
