#pragma once
// The application state that outlives a single map, without windows: the folders and
// switches read from Cartavo.ini at start-up (viewer and seamer variants), the network
// configuration override, the command line, the folder creation and data-disc scan of
// start-up, the map window's option keys, and the per-map-set restore sections.
//
// Folders are local paths ending in "/" (see winpath.h for how Windows-style settings
// such as "..\CACHE\" or "E:\MAPDATA\" become local paths).
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"
#include "maplib/cvmfile.h"
#include "maplib/inifile.h"
#include "maplib/userinterface.h"
#include "maplib/viewerchoices.h"
#include "maplib/volumes.h"
#include "maplib/winpath.h"

namespace maplib {

class MapSetTable;

// Section names of Cartavo.ini.
inline constexpr const char* kSecDirectories = "DIRECTORIES";
inline constexpr const char* kSecWaypoints = "WAYPOINTS";
inline constexpr const char* kSecOnClose = "ONCLOSE";
inline constexpr const char* kSecOptions = "OPTIONS";
inline constexpr const char* kSecPLS = "PLS";
inline constexpr const char* kSecMainWindow = "_CRVmain";
inline constexpr const char* kSecExport = "EXPORT";
inline constexpr const char* kSecDistArea = "DispDistArea";

// The shared configuration file: one name for the viewer and the seamer (the program
// files are lower-case here, so the file cannot take the program's own name); found
// case-insensitively so that a CARTAVO.INI copied from a Windows machine is used.
inline constexpr const char* kConfigFileName = "Cartavo.ini";
std::filesystem::path ConfigFilePath(const std::filesystem::path& programDir);

struct AppConfig {
  std::filesystem::path ProgramDir, IniPath;
  // The bundled help page; the default name is a placeholder the viewer may replace
  // before the settings are logged.
  std::filesystem::path HelpFile;

  // Folders; defaults relative to the program directory (see DefaultConfig).
  std::filesystem::path CacheDir, DBDir, UserDir, MosaikaDir, ImagesDir, BMPDir, AutoHWPDir,
      UpdateDir, IDZCacheDir;
  // The compressed maps of the current map set; empty until known.
  std::filesystem::path DataDir;
  // What DataDirectory is written back as at shut-down: the folder's text, or the
  // setting as read when it could not be resolved here (a drive letter without a
  // [DRIVES] entry), so that such a setting is not lost by one run on this machine.
  std::string DataDirSetting;
  std::filesystem::path IDZBasePath;  // empty when not set

  std::array<std::string, 8> CDROM;          // CDROM1..CDROM8 as written
  std::vector<std::filesystem::path> DiskPathList;  // the resolvable, non-empty ones
  std::string DiskPaths;                     // DiskPathList joined with ";"
  bool ForceCDSource = true;
  std::string NetINIFile;  // as written

  std::string StartMapSet;                // ONCLOSE/State: preselected map set
  std::filesystem::path AnnotationFile;  // WAYPOINTS/Filename
  bool MasterOfUniverse = false, AnnotateCollars = true, AnnAllPositions = false;
  int CacheSizeCode = 1;  // read here by the seamer only; the viewer's is in ViewerOptions
  // The identification the map-extraction step presents to compressed maps
  // (OPTIONS/CVMCallerID); a map publisher's files open only for its own value.
  uint32_t CvmCallerId = kDefaultCvmCallerId;

  DriveMap Drives;  // the [DRIVES] section of the configuration file

  // Sets DataDir and the text it is written back as.
  void SetDataDir(const std::filesystem::path& folder);
};

// Defaults for a program directory, IniPath included:
// CACHE, DB, USER, Mosaika, Images (twice), AutoHWP, UPDATE, IDZCACHE beside the
// program directory ("..\NAME\"); DataDir empty; annotation file USER/Cartavo.hwp.
AppConfig DefaultConfig(const std::filesystem::path& programDir);

// The viewer's reading of the configuration (start-up steps "Reading restart data",
// "Check for Network INI" and the settings log entry). `ini` is the file at IniPath
// (empty when missing: every key then keeps its default).
void ReadViewerConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui);

// The seamer's reading of the same file: its own defaults, CacheSizeCode besides, the
// network file overriding CacheDirectory and MosaikaDir too and keeping DataDirectory
// when it has none, and its shorter settings log.
void ReadSeamerConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui);

// The settings log entry of the viewer ("Settings from Preset/INI file '...'" and one
// "\r\n" + label + value line per setting).
std::string ViewerSettingsLogText(const AppConfig& cfg);
std::string SeamerSettingsLogText(const AppConfig& cfg);

// Creates the viewer's folders (cache, user, images, automatic annotations, update,
// BMP, elevation cache) with their parents. Every folder is tried; any failure logs
// "Exception while forcing CACHE, USER, Image, AutoHWP, UPDATE or BMPDir directories."
// once and gives false.
bool CreateViewerDirectories(const AppConfig& cfg, UserInterface& ui);
// The seamer's folders, each failure logged with its own text.
bool CreateSeamerDirectories(const AppConfig& cfg, UserInterface& ui);

// While DataDir is empty: the first optical volume's MAPDATA folder (the folder's own
// spelling when the disc has one in another case, else "MAPDATA/"). True when set.
bool ScanForDataDisc(AppConfig& cfg, const std::vector<Volume>& volumes);

// The command line of the viewer.
struct CommandLine {
  std::string StartCode;                 // last two-character parameter that is a known code
  std::filesystem::path AnnotationFile;  // last parameter naming an existing file
  std::filesystem::path IniFile;         // --ini FILE (or --ini=FILE); empty if none
  std::vector<std::string> Parameters;   // all but the options, in order (start positions)
};
CommandLine ParseCommandLine(const std::vector<std::string>& args, const MapSetTable& states);

// Start-up of the viewer from the configuration to the data disc, in order: defaults
// for the program directory, "Reading restart data: ...", the network file, the settings
// log, the command line, "Checking directory structure..." and "Check CD-ROM
// location...". The map-set choice follows (mapsets.h). A --ini FILE on the command line
// replaces the configuration file beside the program.
struct ViewerStartup {
  AppConfig Config;
  IniFile Ini;  // Cartavo.ini as read; written back at shut-down
  CommandLine Command;
};
ViewerStartup StartViewer(const std::filesystem::path& programDir,
                          const std::vector<std::string>& args, const std::vector<Volume>& volumes,
                          const MapSetTable& states, UserInterface& ui);

// The seamer's start-up reading: configuration, folders, and "Finding a CD-ROM
// location..." when DataDir is empty. Its map table is loaded by LoadSeamerMapTable.
struct SeamerStartup {
  AppConfig Config;
  IniFile Ini;
};
SeamerStartup StartSeamer(const std::filesystem::path& programDir,
                          const std::vector<Volume>& volumes, UserInterface& ui);

// Shut-down keys of the application state: DIRECTORIES/DataDirectory and
// WAYPOINTS/Filename.
void WriteShutdownKeys(IniFile& ini, const AppConfig& cfg);

// The map window's keys: options, its bounds, scale and tool buttons, export folder and
// the perimeter/area dialog's choices. Read at its start, written when it goes.

struct ViewerOptions {
  bool MasterOfUniverse = false, AnnotateCollars = true, AnnAllPositions = false;
  bool CornerTicks = false, DisplayNED = false, ElevSmoothing = true;
  int ElevUnits = 0;  // 0 feet, 1 metres
  bool PLS = false, PLSWarningShown = false, Grid1K = false, DispAutoHWP = true;
  bool DispWPName = false, DispWPDesc = true, DispWPNote = false, HighQualityDisp = true;
  int PenColor = 16711680;  // BBGGRR: blue
  int PenWidth = 2;
  int DefCoorType = 1;
  int SpikeDistanceDisplayType = 3;  // miles in Feet, Yards, Meters, Miles, Rods, Chains, Links
  bool NWESLatLon = true, DirAfterNum = false, LatFirst = true;
  int CacheSizeCode = 1;
  int AreaUnit = 0;  // 0: no area tracing

  int Top = 5, Left = 5, Width = 0, Height = 0;  // Width/Height <= 0: from the screen
  bool Maximized = false;                       // read only
  ScaleButton Scale = ScaleButton::b24K;
  MouseTool Tool = MouseTool::Bomb;
  std::string ExportPath;
  int AreaType = 0, DistType = 0;

  void Read(const IniFile& ini);
  // Everything but the read-only keys (Maximized, MasterOfUniverse).
  void Write(IniFile& ini) const;
};

// Window bounds kept in a section of their own ("_Logger", "_WPList", ...).
struct WindowBounds {
  int Top = 0, Left = 0, Width = 0, Height = 0;
};
WindowBounds ReadWindowBounds(const IniFile& ini, const std::string& section,
                              const WindowBounds& designed);
void WriteWindowBounds(IniFile& ini, const std::string& section, const WindowBounds& b);

// The map window's bounds from its keys: a width or height of 0 or less means the
// screen's width - 10 and height - 25.
WindowBounds MainWindowBounds(const ViewerOptions& o, int screenWidth, int screenHeight);
// Placements of "Reset All Window Sizes": the map window at top 5, left 5, screen width
// - 10 wide and screen height - top - 25 high; the logger a quarter of the screen each
// way at the bottom right, 25 pixels free below it and 5 at the right.
WindowBounds DefaultMainWindowBounds(int screenWidth, int screenHeight);
WindowBounds DefaultLoggerBounds(int screenWidth, int screenHeight);

// Exit codes of the viewer.
inline constexpr int kExitAlreadyRunning = 101, kExitPlaceNameConverter = 100,
                     kExitMapSetCancelled = 1;

// The place-name update check at start: every "*.dbf" of `dbDir` (any case) without a
// ".PNF" of the same base name (any case) at least as new. Names in folder order
// (sorted), as they are in the folder.
std::vector<std::string> OutdatedPlaceNameFiles(const std::filesystem::path& dbDir);
// The Yes/No question listing them (joined with ";  ").
std::string PlaceNameUpdateQuestion(const std::vector<std::string>& names);
// The converter's program and its two arguments, passed as an argument list (no shell):
// DBDir + "*.dbf" and the viewer's own full path. The converter lies in the program
// directory.
struct ProgramCall {
  std::filesystem::path Program;
  std::vector<std::string> Arguments;
};
inline constexpr const char* kPlaceNameConverter = "PNFBUILD";
ProgramCall PlaceNameConverterCall(const AppConfig& cfg, const std::filesystem::path& viewerPath);

// Per-map-set state: "<code>_MapRestore" and "<code>_MeasurementBase".
struct MapSetRestore {
  std::string MapName;  // a Mosaika map by its full path
  int CenterX = 0, CenterY = 0;  // image pixel at the view centre
  int Zoom = 100;                // percent
};
std::string MapRestoreSection(const std::string& code);
std::string MeasurementBaseSection(const std::string& code);
MapSetRestore ReadMapRestore(const IniFile& ini, const std::string& code);
void WriteMapRestore(IniFile& ini, const std::string& code, const MapSetRestore& r);
// LLX/LLY; `current` gives the defaults (the spike already in force).
geodesy::LatLon ReadMeasurementBase(const IniFile& ini, const std::string& code,
                                     const geodesy::LatLon& current);
void WriteMeasurementBase(IniFile& ini, const std::string& code, const geodesy::LatLon& spike);

}  // namespace maplib
