/*
 * Converts between receiver records and the semicolon-separated lines of the coordinate list.
 * Writing goes from the record's datum to NAD27, adds Elev, Date and Icon words to the note unless
 * the note already has them, normalises blanks in each field and joins the fields. Reading splits
 * the line, reads the NAD27 position, converts it to WGS84 and takes the icon, elevation and date
 * back out of the note. ResolveNames rewrites every readable line, keeping one list of used names
 * so each new name is unique against the earlier ones.
 */
#include "gps/coordinatelist.h"

#include <cmath>

#include "annotations/waypointnames.h"
#include "common/daydate.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "gps/notewords.h"

namespace gps {

namespace {

// Only the text is upper-cased, so the key must be given in upper case.
bool Contains(std::string_view text, std::string_view upperKey) {
  return common::UpperAscii(text).find(upperKey) != std::string::npos;
}

void AddWord(std::string& note, const std::string& word) {
  if (word.empty()) return;
  // Words are joined with a single blank, and an empty word adds nothing.
  note = note.empty() ? word : note + " " + word;
}

// The blank-delimited word after `upperKey` (found without case), or nothing.
bool WordAfter(std::string_view text, std::string_view upperKey, std::string& word) {
  const size_t at = common::UpperAscii(text).find(upperKey);
  if (at == std::string::npos) return false;
  const size_t from = at + upperKey.size();
  // The word ends at a blank, tab or ';', or at the end of the text. In "Elev=5.5Ft Icon=3", key
  // "ICON=" gives "3".
  const size_t end = text.find_first_of(" \t;", from);
  word = std::string(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
  return true;
}

}  // namespace

double DayDateOfUnixTime(int64_t seconds) {
  // Negative seconds give -1, while 0 gives the day date of the 1970 epoch.
  return seconds < 0 ? -1 : common::DayDateFromUnix(static_cast<double>(seconds));
}

int64_t UnixTimeOfDayDate(double dayDate) {
  // Written as !(dayDate > 0), this also sends NaN to -1.
  if (!(dayDate > 0)) return -1;
  const double unix = common::UnixFromDayDate(dayDate);
  return unix < 0 ? -1 : static_cast<int64_t>(std::llround(unix));
}

std::string PositionText(const geodesy::LatLon& nad27) {
  return common::FixedText(nad27.Y, 7) + " " + common::FixedText(nad27.X, 7);
}

std::string NormaliseBlanks(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    // Quotes switch the rewriting off, so `a<tab><tab>b "x  y"` gives `a b "x  y"`.
    if (!quoted && (c == '\t' || c == '\r' || c == '\n')) c = ' ';
    if (!quoted && c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return common::Trim(out);
}

std::string WaypointToLine(const WaypointRecord& r, const ListSettings& settings) {
  const geodesy::LatLon nad27 = geodesy::ConvertDatum(r.Position, geodesy::kNAD27, settings.Conversion);
  const long double feet = geodesy::DistToFeet(r.Altitude).Value;
  std::string note = r.Note;
  // An Elev word is written only above -1000 ft and below 30000 ft, and only when the altitude is
  // more than 0.5 ft from zero. The -20000 ft unknown altitude therefore never gets one. For
  // example 100 m gives "Elev=328.1Ft".
  if (feet > -1000 && !Contains(note, "ELEV=") && feet >= -19998 && feet < 30000 && std::fabs(feet) > 0.5)
    AddWord(note, "Elev=" + common::FixedText(feet, 1) + "Ft");
  if (r.Time > 0 && !Contains(note, "DATE=")) AddWord(note, DateWord(r.Time));
  // Symbols below 1 and the settings' default icon get no Icon word.
  if (r.Symbol >= 1 && r.Symbol != settings.DefaultIcon && !Contains(note, "ICON="))
    AddWord(note, "Icon=" + std::to_string(r.Symbol));
  LineFields f;
  f.Position = PositionText(nad27);
  f.Name = NormaliseBlanks(r.Name);
  f.Description = NormaliseBlanks(r.Comment);
  f.Note = NormaliseBlanks(note);
  f.State = r.LineState;
  return JoinLine(f);
}

LineFields SplitLine(std::string_view line) {
  LineFields f;
  std::string* fields[] = {&f.Position, &f.Name, &f.Description, &f.Note};
  std::string state;
  size_t from = 0;
  // At most five pieces are taken, the fifth being the state. The `from <= line.size()` test lets
  // a trailing ';' yield an empty next field.
  for (int i = 0; i < 5 && from <= line.size(); ++i) {
    const size_t end = line.find(';', from);
    const std::string_view piece =
        line.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    (i < 4 ? *fields[i] : state) = common::Trim(piece);
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  // A state that is not a number becomes 0.
  if (!common::ParseInt(state, f.State)) f.State = 0;
  return f;
}

std::string JoinLine(const LineFields& f) {
  return f.Position + "; " + f.Name + "; " + f.Description + "; " + f.Note + "; " + std::to_string(f.State);
}

bool ReadPositionField(std::string_view field, geodesy::LatLon& nad27) {
  const std::string text = common::Trim(field);
  const size_t gap = text.find_first_of(" \t");
  if (gap == std::string::npos) return false;
  long double lat = 0, lon = 0;
  // Latitude comes first and longitude after the first blank or tab.
  if (!common::ParseFloat(text.substr(0, gap), lat) || !common::ParseFloat(common::Trim(text.substr(gap)), lon))
    return false;
  // Longitude is accepted up to ±360 and latitude up to ±90.
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 360) return false;
  // LatLon takes longitude (X) before latitude (Y).
  nad27 = geodesy::LatLon{lon, lat, geodesy::kNAD27};
  return true;
}

bool LineToWaypoint(std::string_view line, ListWaypoint& out, const ListSettings& settings) {
  const LineFields f = SplitLine(line);
  geodesy::LatLon nad27;
  if (!ReadPositionField(f.Position, nad27)) return false;
  // `out` is reset only after the position has been read, so a failed line leaves it unchanged.
  out = ListWaypoint{};
  out.Wgs84 = geodesy::DatumToWGS84(nad27, settings.Conversion);
  out.Wgs84.Datum = geodesy::kWGS84;
  out.Name = f.Name;
  out.Comment = f.Description;
  out.Note = f.Note;
  out.LineState = f.State;
  std::string word;
  int symbol = -1;
  // A word that is not a number leaves Symbol at -1.
  if (WordAfter(f.Note, "ICON=", word) && common::ParseInt(word, symbol)) out.Symbol = symbol;
  if (WordAfter(f.Note, "ELEV=", word)) {
    const long double metres = geodesy::ParseDistanceToMetres(word, geodesy::kMeters, 0);
    // A result that is not finite is stored as 0, the value for no altitude.
    out.AltitudeMetres = std::isfinite(metres) ? static_cast<double>(metres) : 0;
  }
  if (const auto t = ReadDateWord(f.Note)) out.Time = *t;
  return true;
}

void ResolveNames(CoordinateList& list, const std::function<void(const std::string&)>& status) {
  std::vector<std::string> used;
  for (size_t i = 0; i < list.size(); ++i) {
    if (status && i % 123 == 0) status("Resolving name of waypoint #" + std::to_string(i));
    LineFields f = SplitLine(list[i]);
    geodesy::LatLon nad27;
    if (!ReadPositionField(f.Position, nad27)) continue;
    // `used` collects the names given so far, so later duplicates are changed against all earlier
    // lines.
    f.Name = annotations::UniqueWaypointName(annotations::ResolveWaypointName(f.Name, f.Description, f.Note), used);
    f.Description = annotations::CleanWaypointDescription(f.Description);
    // The position is rewritten in the 7-decimal form.
    f.Position = PositionText(nad27);
    list[i] = JoinLine(f);
  }
  if (status) status("");
}

// Both coordinates must be within 0.01 degree: (0.005, 45) is not empty.
bool IsEmptyPosition(const geodesy::LatLon& ll) { return std::fabs(ll.X) < 0.01 && std::fabs(ll.Y) < 0.01; }

bool IsAwayFromZero(const geodesy::LatLon& ll) { return std::fabs(ll.X) > 0.001 && std::fabs(ll.Y) > 0.001; }

}  // namespace gps
