#pragma once
// The GPS tool's settings in its own configuration file (the program's path with the
// extension ".ini"): the brand, the default icon, the NAD27 parameter set, the export,
// the port, live tracking, the last waypoint file, the next quick-add name, and the
// places of the main window and the real-time controller.
#include <string>

#include "geodesy/datum.h"
#include "gps/comsetup.h"
#include "gps/livetracking.h"
#include "maplib/inifile.h"

namespace gps {

struct WindowPlace {
  int Top = 0, Left = 0, Width = 0, Height = 0;
};

struct ToolSettings {
  int Brand = -1;                  // -1: none chosen
  std::string DefaultIcon = "-1";  // the icon code sent for waypoints naming none
  geodesy::Nad27Region Conversion = geodesy::Nad27Region::CONUS;
  int ExportFileType = 2;  // 1 "Waypoint+" text, 2 tab-delimited
  std::string ExportFilename = "export.txt";
  ComSetup Com;
  TrackingSettings Tracking;  // Datum is [NEMASetup] NMEADatum
  int UpdateInterval = 2;     // the "Position Update Interval" list index
  std::string WaypointFile = "default.hwp";
  std::string AutoWPName = "WP1";
  WindowPlace Main{10, -1, 437, 453};  // Left -1: screen width - width - 10
  int RtTop = 2, RtLeft = -1;          // Left -1: screen width - width - 2
  bool RtVisible = false;

  void Read(const maplib::IniFile& ini);
  void Write(maplib::IniFile& ini) const;
  // The default icon as a number, -1 when the text is none.
  int32_t DefaultIconNumber() const;
};

}  // namespace gps
