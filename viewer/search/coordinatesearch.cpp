/*
 * Holds the window-free logic of the coordinate search. Each tab's fields are joined into the one
 * text line the coordinate parser reads. The township, range and section fields are normalised in
 * place and turned into a signed township id, a section and an optional meridian code. The stored
 * tab number and the enum are converted both ways. The window's keys are read and written in
 * matching pairs, with defaults taken from a default-constructed settings object.
 */
#include "viewer/search/coordinatesearch.h"

#include <algorithm>

#include "common/numtext.h"
#include "common/text1252.h"

namespace viewer {

namespace {

// Blanks go only between fields once text has begun. A leading empty field adds nothing: {"",
// "40", "N"} gives "40 N". A later empty field still adds its blank: {"40", "", "N"} gives "40
// N".
std::string Joined(std::initializer_list<std::string_view> fields) {
  std::string t;
  for (std::string_view f : fields) {
    if (!t.empty()) t += ' ';
    t += f;
  }
  return t;
}

int IntegerOr(std::string_view text, int otherwise) {
  int v;
  // The text is trimmed before parsing. Any text that is not a number yields `otherwise`.
  return common::ParseInt(common::TrimView(text), v) ? v : otherwise;
}

// "\xBD" when the field starts with "H" or "\xBD", else empty.
std::string HalfMark(std::string_view text) {
  const std::string_view t = common::TrimView(text);
  // A lower-case "h" counts too. The field is reduced to the half mark alone, or to empty.
  return !t.empty() && (t[0] == 'H' || t[0] == 'h' || t[0] == '\xBD') ? "\xBD" : "";
}

}  // namespace

const char* CoordinateTabTitle(CoordinateTab tab) {
  switch (tab) {
    case CoordinateTab::Dms: return "D M S";
    case CoordinateTab::DMm: return "D M.m";
    case CoordinateTab::Dd: return "D.d";
    case CoordinateTab::Utm: return "UTM";
    case CoordinateTab::FreeForm: return "Free Form";
    case CoordinateTab::Pls: return "PLS";
  }
  // This is reached only for a value outside the enum.
  return "";
}

std::string LocationFoundNotes(std::string_view mapName, std::string_view disks) {
  // The name ends within 49 characters, the text before the disks within 67.
  constexpr size_t kNameRoom = 49 - 19;
  // The prefix "Location found on \"" is 19 characters, so the name is cut to 30 and ends by
  // character 49. The 18 characters of "\" which is on the " follow, so the disks start after
  // character 67.
  return "Location found on \"" + std::string(mapName.substr(0, kNameRoom)) + "\" which is on the " +
         std::string(disks);
}

std::string DmsEntryText(std::string_view latD, std::string_view latM, std::string_view latS, std::string_view ns,
                         std::string_view lonD, std::string_view lonM, std::string_view lonS, std::string_view ew) {
  return Joined({latD, latM, latS, ns, lonD, lonM, lonS, ew});
}

std::string DMmEntryText(std::string_view latD, std::string_view latM, std::string_view ns, std::string_view lonD,
                         std::string_view lonM, std::string_view ew) {
  return Joined({latD, latM, ns, lonD, lonM, ew});
}

std::string DdEntryText(std::string_view lat, std::string_view ns, std::string_view lon, std::string_view ew) {
  return Joined({lat, ns, lon, ew});
}

std::string UtmEntryText(std::string_view easting, std::string_view northing, std::string_view ns,
                         std::string_view zone) {
  // The zone is appended straight after "Z" with no blank. For example, "500000", "4400000", "N",
  // "12" give "500000 4400000 N Z12".
  return Joined({easting, northing, ns}) + " Z" + std::string(zone);
}

PlsEntry ReadPlsFields(PlsFields& f) {
  PlsEntry e;
  // Any "N" anywhere, in either case, makes the township north; anything else, including empty,
  // makes it "S". The range works the same way with "E", and everything else becomes "W".
  f.TownshipNS = common::UpperAscii(f.TownshipNS).find('N') != std::string::npos ? "N" : "S";
  f.TownshipHalf = HalfMark(f.TownshipHalf);
  f.RangeEW = common::UpperAscii(f.RangeEW).find('E') != std::string::npos ? "E" : "W";
  f.RangeHalf = HalfMark(f.RangeHalf);
  const int township = IntegerOr(f.Township, 0), range = IntegerOr(f.Range, 0);
  // South townships and west ranges are stored as negatives. For example, T3S R2W gives township
  // -3 and range -2. Non-numeric counts become 0.
  e.Township.township = f.TownshipNS == "S" ? -township : township;
  e.Township.townshipHalf = !f.TownshipHalf.empty();
  e.Township.range = f.RangeEW == "W" ? -range : range;
  e.Township.rangeHalf = !f.RangeHalf.empty();
  // A non-number becomes 1, and the result is then clamped: "40" gives 36 and "-2" gives 0. The
  // clamped value is written back, so the field shows what was used.
  e.Section = std::clamp(IntegerOr(f.Section, 1), 0, 36);
  f.Section = std::to_string(e.Section);
  // Without a code, the meridian keeps its default and HasMeridian stays false. The window then
  // reports that no meridian was chosen.
  if (const auto code = MeridianCodeOf(f.Meridian)) {
    e.Township.meridian = *code;
    e.HasMeridian = true;
  }
  return e;
}

std::optional<int> MeridianCodeOf(std::string_view entry) {
  const size_t pm = entry.find("PM");
  if (pm == std::string_view::npos) return std::nullopt;
  // The scan takes digits and minus signs right after the first "PM". For "Salt Lake; PM26" the
  // substring is "26".
  size_t end = pm + 2;
  while (end < entry.size() && ((entry[end] >= '0' && entry[end] <= '9') || entry[end] == '-')) ++end;
  int code;
  if (!common::ParseInt(entry.substr(pm + 2, end - pm - 2), code)) return std::nullopt;
  return code;
}

std::string SectionPositionText(const geodesy::LatLon& ll) {
  // Latitude (Y) comes first, then longitude (X), matching the order the parser reads.
  return common::FixedText(ll.Y, 6) + " " + common::FixedText(ll.X, 6);
}

CoordinateTab TabOfSetting(int value) {
  // Settings 1 to 5 map to the first five tabs, and every other value maps to PLS. The default of
  // 0 therefore asks for the PLS tab.
  return value >= 1 && value <= 5 ? static_cast<CoordinateTab>(value - 1) : CoordinateTab::Pls;
}

// This is the inverse of TabOfSetting: D M S is 1 up to Free Form 5, and PLS is 6. A round trip
// keeps the tab.
int SettingOfTab(CoordinateTab tab) { return tab == CoordinateTab::Pls ? 6 : static_cast<int>(tab) + 1; }

void CoordinateSearchSettings::Read(const maplib::IniFile& ini) {
  // The default-constructed settings supply each key's fallback, so a missing key keeps the
  // initial value from the header.
  const CoordinateSearchSettings d;
  const std::string_view s = kCoordinateSearchSection;
  const auto str = [&](std::string_view key, const std::string& def) { return ini.ReadString(s, key, def); };
  const auto num = [&](std::string_view key, int def) { return ini.ReadInteger(s, key, def); };
  Top = num("Top", d.Top);
  Left = num("Left", d.Left);
  Comments = str("Comments", d.Comments);
  DmsLatD = str("dmsDns", d.DmsLatD);
  DmsLatM = str("dmsMns", d.DmsLatM);
  DmsLatS = str("dmsSns", d.DmsLatS);
  DmsLonD = str("dmsDew", d.DmsLonD);
  DmsLonM = str("dmsMew", d.DmsLonM);
  DmsLonS = str("dmsSew", d.DmsLonS);
  DmsNS = num("dmsNS", d.DmsNS);
  DmsEW = num("dmsEW", d.DmsEW);
  DMmLatD = str("dmDns", d.DMmLatD);
  DMmLatM = str("dmMns", d.DMmLatM);
  DMmLonD = str("dmDew", d.DMmLonD);
  DMmLonM = str("dmMew", d.DMmLonM);
  DMmNS = num("dmNS", d.DMmNS);
  DMmEW = num("dmEW", d.DMmEW);
  DdLat = str("dDns", d.DdLat);
  DdLon = str("dDew", d.DdLon);
  DdNS = num("dNS", d.DdNS);
  DdEW = num("dEW", d.DdEW);
  UtmX = str("utmX", d.UtmX);
  UtmY = str("utmY", d.UtmY);
  UtmNS = num("utmNS", d.UtmNS);
  UtmZone = num("utmZone", d.UtmZone);
  FreeForm = str("FreeForm", d.FreeForm);
  Pls.Township = str("PLS_Township", d.Pls.Township);
  Pls.TownshipNS = str("PLS_TownshipNS", d.Pls.TownshipNS);
  Pls.Range = str("PLS_Range", d.Pls.Range);
  Pls.RangeEW = str("PLS_RangeEW", d.Pls.RangeEW);
  Pls.Section = str("PLS_Section", d.Pls.Section);
  Pls.Meridian = str("PLS_Meridian", d.Pls.Meridian);
  Tab = num("Tab", d.Tab);
}

// These keys mirror Read one for one. A key renamed in only one of the two would lose its value on
// the next start.
void CoordinateSearchSettings::Write(maplib::IniFile& ini) const {
  const std::string_view s = kCoordinateSearchSection;
  ini.WriteInteger(s, "Top", Top);
  ini.WriteInteger(s, "Left", Left);
  ini.WriteString(s, "Comments", Comments);
  ini.WriteString(s, "dmsDns", DmsLatD);
  ini.WriteString(s, "dmsMns", DmsLatM);
  ini.WriteString(s, "dmsSns", DmsLatS);
  ini.WriteString(s, "dmsDew", DmsLonD);
  ini.WriteString(s, "dmsMew", DmsLonM);
  ini.WriteString(s, "dmsSew", DmsLonS);
  ini.WriteInteger(s, "dmsNS", DmsNS);
  ini.WriteInteger(s, "dmsEW", DmsEW);
  ini.WriteString(s, "dmDns", DMmLatD);
  ini.WriteString(s, "dmMns", DMmLatM);
  ini.WriteString(s, "dmDew", DMmLonD);
  ini.WriteString(s, "dmMew", DMmLonM);
  ini.WriteInteger(s, "dmNS", DMmNS);
  ini.WriteInteger(s, "dmEW", DMmEW);
  ini.WriteString(s, "dDns", DdLat);
  ini.WriteString(s, "dDew", DdLon);
  ini.WriteInteger(s, "dNS", DdNS);
  ini.WriteInteger(s, "dEW", DdEW);
  ini.WriteString(s, "utmX", UtmX);
  ini.WriteString(s, "utmY", UtmY);
  ini.WriteInteger(s, "utmNS", UtmNS);
  ini.WriteInteger(s, "utmZone", UtmZone);
  ini.WriteString(s, "FreeForm", FreeForm);
  ini.WriteString(s, "PLS_Township", Pls.Township);
  ini.WriteString(s, "PLS_TownshipNS", Pls.TownshipNS);
  ini.WriteString(s, "PLS_Range", Pls.Range);
  ini.WriteString(s, "PLS_RangeEW", Pls.RangeEW);
  ini.WriteString(s, "PLS_Section", Pls.Section);
  ini.WriteString(s, "PLS_Meridian", Pls.Meridian);
  ini.WriteInteger(s, "Tab", Tab);
}

}  // namespace viewer
