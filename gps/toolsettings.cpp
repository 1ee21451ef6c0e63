/*
 * Loads and saves the GPS tool's settings in an INI file. Read and Write use the same section and
 * key names, so a file Write produces reads back the same. Read resets list-like and enumerated
 * values that fall outside their range to the default, while window positions and sizes pass
 * through unchecked. DefaultIconNumber turns the stored icon text into a number.
 */
#include "gps/toolsettings.h"

#include <algorithm>

#include "common/numtext.h"
#include "common/text1252.h"

namespace gps {

namespace {
// A value outside the range gets the fallback, not the nearest bound: Clamped(7, -1, 4, -1) gives
// -1, not 4, and Clamped(3, -1, 4, -1) gives 3.
int Clamped(int value, int low, int high, int fallback) { return value < low || value > high ? fallback : value; }
}  // namespace

void ToolSettings::Read(const maplib::IniFile& ini) {
  // Each clamped key names its default twice, once for a missing key and once as the fallback, so
  // a missing key and an out-of-range one end the same way.
  Brand = Clamped(ini.ReadInteger("GPS", "Brand", -1), -1, 4, -1);
  DefaultIcon = ini.ReadString("GPS", "DefaultIcon", "-1");
  // The integer is clamped to 0..2 before the cast, so Conversion only ever holds one of those
  // three values.
  Conversion = static_cast<geodesy::Nad27Region>(Clamped(ini.ReadInteger("DATUM", "Conversion", 0), 0, 2, 0));
  ExportFileType = Clamped(ini.ReadInteger("EXPORT", "FileType", 2), 1, 2, 2);
  ExportFilename = ini.ReadString("EXPORT", "Filename", "export.txt");
  Com.Read(ini);
  Tracking.RequireChecksum = ini.ReadBool("NEMASetup", "ChkSum", false);
  Tracking.AutoCenter = ini.ReadBool("NEMASetup", "AutoCenter", false);
  Tracking.DisplayPosition = ini.ReadBool("NEMASetup", "DisplyPosition", true);
  UpdateInterval = Clamped(ini.ReadInteger("NEMASetup", "UpdateInterval", 2), 0, 5, 2);
  Tracking.Datum = static_cast<ReceiverDatum>(Clamped(ini.ReadInteger("NEMASetup", "NMEADatum", 4), 0, 5, 4));
  // Tracking.Conversion is copied from Conversion rather than read from its own key, so this line
  // must come after Conversion is read; Write stores only the top-level field.
  Tracking.Conversion = Conversion;
  WaypointFile = ini.ReadString("WPFile", "Filename", "default.hwp");
  AutoWPName = ini.ReadString("OPTIONS", "AutoWPName", "WP1");
  // Window places are taken as stored; a Left of -1 is kept as the marker the header describes.
  Main.Width = ini.ReadInteger("_CRVGPS", "Width", 437);
  Main.Height = ini.ReadInteger("_CRVGPS", "Height", 453);
  Main.Top = ini.ReadInteger("_CRVGPS", "Top", 10);
  Main.Left = ini.ReadInteger("_CRVGPS", "Left", -1);
  RtTop = ini.ReadInteger("RTCONTROL", "Top", 2);
  RtLeft = ini.ReadInteger("RTCONTROL", "Left", -1);
  RtVisible = ini.ReadBool("RTCONTROL", "Visible", false);
}

void ToolSettings::Write(maplib::IniFile& ini) const {
  ini.WriteInteger("GPS", "Brand", Brand);
  ini.WriteString("GPS", "DefaultIcon", DefaultIcon);
  ini.WriteInteger("DATUM", "Conversion", static_cast<int>(Conversion));
  ini.WriteInteger("EXPORT", "FileType", ExportFileType);
  ini.WriteString("EXPORT", "Filename", ExportFilename);
  Com.Write(ini);
  ini.WriteBool("NEMASetup", "ChkSum", Tracking.RequireChecksum);
  ini.WriteBool("NEMASetup", "AutoCenter", Tracking.AutoCenter);
  ini.WriteBool("NEMASetup", "DisplyPosition", Tracking.DisplayPosition);
  ini.WriteInteger("NEMASetup", "UpdateInterval", UpdateInterval);
  ini.WriteInteger("NEMASetup", "NMEADatum", static_cast<int>(Tracking.Datum));
  ini.WriteString("WPFile", "Filename", WaypointFile);
  ini.WriteString("OPTIONS", "AutoWPName", AutoWPName);
  ini.WriteInteger("_CRVGPS", "Width", Main.Width);
  ini.WriteInteger("_CRVGPS", "Height", Main.Height);
  ini.WriteInteger("_CRVGPS", "Top", Main.Top);
  ini.WriteInteger("_CRVGPS", "Left", Main.Left);
  ini.WriteInteger("RTCONTROL", "Top", RtTop);
  ini.WriteInteger("RTCONTROL", "Left", RtLeft);
  ini.WriteBool("RTCONTROL", "Visible", RtVisible);
}

int32_t ToolSettings::DefaultIconNumber() const {
  int n = -1;
  // Blanks around the text are trimmed first; text that does not parse as an integer gives -1, the
  // same as the stored default "-1".
  return common::ParseInt(common::Trim(DefaultIcon), n) ? n : -1;
}

}  // namespace gps
