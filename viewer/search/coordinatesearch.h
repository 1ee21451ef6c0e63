#pragma once
// What the coordinate search window does, without the window: the text each tab hands
// to the parser, the township, range and section fields read and written back, the
// result line, and the window's keys in the configuration.
#include <optional>
#include <string>
#include <string_view>

#include "geodesy/coordinates.h"
#include "geodesy/landsurvey.h"
#include "maplib/inifile.h"

namespace viewer {

enum class CoordinateTab { Dms, DMm, Dd, Utm, FreeForm, Pls };
inline constexpr int kCoordinateTabCount = 6;
// "D M S", "D M.m", "D.d", "UTM", "Free Form", "PLS".
const char* CoordinateTabTitle(CoordinateTab tab);

// The result lines.
inline constexpr char kCoordinateNotParsed[] = "Unable to find the entered coordinate on any available map.";
inline constexpr char kCoordinateOnNoMap[] = "This location was not found on any available map.";
inline constexpr char kPlsNoMeridian[] = "Please select a meridian from the list...";
inline constexpr char kPlsNoSection[] = "Unable to find that location...";
// "Location found on "name" which is on the " and the disks, the name cut to fit.
std::string LocationFoundNotes(std::string_view mapName, std::string_view disks);

// The fields joined by one blank each, as the parser reads them.
std::string DmsEntryText(std::string_view latD, std::string_view latM, std::string_view latS, std::string_view ns,
                         std::string_view lonD, std::string_view lonM, std::string_view lonS, std::string_view ew);
std::string DMmEntryText(std::string_view latD, std::string_view latM, std::string_view ns, std::string_view lonD,
                         std::string_view lonM, std::string_view ew);
std::string DdEntryText(std::string_view lat, std::string_view ns, std::string_view lon, std::string_view ew);
// The zone comes last with its "Z", so that the parser takes the text for UTM and the
// one hemisphere letter does not count as a coordinate's.
std::string UtmEntryText(std::string_view easting, std::string_view northing, std::string_view ns,
                         std::string_view zone);

// The township, range and section fields as typed. Reading them writes the normalised
// texts back: the hemisphere "N"/"S" and "E"/"W", the halves "\xBD" or empty, the
// section clamped to 0..36 (1 when it is not a number).
struct PlsFields {
  std::string Township, TownshipNS, TownshipHalf;
  std::string Range, RangeEW, RangeHalf;
  std::string Section, Meridian;
};
struct PlsEntry {
  geodesy::PlsTownshipId Township;  // without the meridian when none was chosen
  int Section = 1;
  bool HasMeridian = false;
};
PlsEntry ReadPlsFields(PlsFields& fields);

// The code of a meridian list entry ("Salt Lake; PM26" is 26): the digits and minus
// signs right after "PM". Empty without "PM" or without a number there.
std::optional<int> MeridianCodeOf(std::string_view entry);

// A section's position as the parser takes it: latitude and longitude, six decimals.
std::string SectionPositionText(const geodesy::LatLon& ll);

// The window's keys ("_FindCoor"), read when it is made and written when it goes.
struct CoordinateSearchSettings {
  int Top = 5, Left = 5;
  std::string Comments;
  std::string DmsLatD = "40", DmsLatM = "00", DmsLatS = "00", DmsLonD = "109", DmsLonM = "00", DmsLonS = "00";
  int DmsNS = 0, DmsEW = 0;
  std::string DMmLatD = "00", DMmLatM = "00", DMmLonD = "00", DMmLonM = "00";
  int DMmNS = 0, DMmEW = 0;
  std::string DdLat = "00", DdLon = "00";
  int DdNS = 0, DdEW = 0;
  std::string UtmX = "0.0", UtmY = "0.0";
  int UtmNS = 0, UtmZone = 2;  // zone 10
  std::string FreeForm;
  PlsFields Pls{"1", "N", "", "1", "E", "", "1", ""};
  int Tab = 0;  // 1 D M S ... 5 Free Form, any other value PLS

  void Read(const maplib::IniFile& ini);
  void Write(maplib::IniFile& ini) const;
};
inline constexpr char kCoordinateSearchSection[] = "_FindCoor";
CoordinateTab TabOfSetting(int value);
int SettingOfTab(CoordinateTab tab);

}  // namespace viewer
