#pragma once
// The map window's keys in Cartavo.ini: its options, its bounds, the scale and tool
// buttons, the export folder and the perimeter/area dialog's choices. Read when the
// window starts, written when it goes. Also the bounds of the other windows, which keep
// them in sections of their own.
#include <string>

#include "geodesy/coordformat.h"
#include "maplib/inifile.h"
#include "maplib/viewerchoices.h"

namespace maplib {

// Defaults are those of the key table in vieweroptions.cpp, set by the constructor.
struct ViewerOptions {
  bool FactoryMode, AnnotateCollars, AnnAllPositions;
  bool CornerTicks, ShowElevationBox, ElevationSmoothing;
  int ElevationUnit;  // 0 feet, 1 metres
  bool PLS, PLSWarningShown, KilometreGrid, ShowAutoAnnotations;
  bool ShowWaypointName, ShowWaypointDescription, ShowWaypointNote, HighQualityDisp;
  int PenColor;  // BBGGRR
  int PenWidth;
  int PositionFormat;
  int SpikeDistanceUnit;  // index into Feet, Yards, Meters, Miles, Rods, Chains, Links
  bool HemisphereLetters, LetterAfterNumber, LatFirst;
  int CacheSizeCode;
  int AreaUnit;                // 0: no area tracing
  std::string CustomCoorName;  // kept and written back as read

  int Top, Left, Width, Height;  // Width/Height <= 0: from the screen
  bool Maximized;                // read only
  ScaleButton Scale;
  MouseTool Tool;
  std::string ExportPath;
  int AreaType, DistType;

  ViewerOptions();
  // Every member, from its key or its default.
  void Read(const IniFile& ini);
  // Everything but the read-only keys (Maximized, FactoryMode).
  void Write(IniFile& ini) const;
  // The keys the options dialog keeps: read when it is made and by its Cancel, written
  // whenever it is hidden. The others keep what they hold.
  void ReadOptionsDialogKeys(const IniFile& ini);
  void WriteOptionsDialogKeys(IniFile& ini) const;

  // How positions are written: the hemisphere, letter-place and order flags.
  geodesy::DisplaySettings Display() const { return {HemisphereLetters, LetterAfterNumber, LatFirst}; }
};

// Window bounds kept in a section of their own ("_Logger", "_WPList", ...).
struct WindowBounds {
  int Top = 0, Left = 0, Width = 0, Height = 0;
};
WindowBounds ReadWindowBounds(const IniFile& ini, const std::string& section, const WindowBounds& designed);
void WriteWindowBounds(IniFile& ini, const std::string& section, const WindowBounds& b);

// The map window's bounds from its keys: a width or height of 0 or less means the
// screen's width - 10 and height - 25.
WindowBounds MainWindowBounds(const ViewerOptions& o, int screenWidth, int screenHeight);
// Placements of "Reset All Window Sizes": the map window at top 5, left 5, screen width
// - 10 wide and screen height - top - 25 high; the logger a quarter of the screen each
// way at the bottom right, 25 pixels free below it and 5 at the right.
WindowBounds DefaultMainWindowBounds(int screenWidth, int screenHeight);
WindowBounds DefaultLoggerBounds(int screenWidth, int screenHeight);

}  // namespace maplib
