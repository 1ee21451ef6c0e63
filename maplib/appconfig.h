#pragma once
// The application's configuration: the folders and switches read from Cartavo.ini at
// start-up (viewer and seamer variants), the network configuration override, the
// settings log entry and the keys written back at shut-down.
//
// Folders are local paths ending in "/" (see winpath.h for how Windows-style settings
// such as "..\CACHE\" or "E:\MAPDATA\" become local paths).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/configkeys.h"
#include "maplib/cvmfile.h"
#include "maplib/inifile.h"
#include "maplib/userinterface.h"
#include "maplib/winpath.h"

namespace maplib {

// The shared configuration file: one name for the viewer and the seamer (the program
// files are lower-case here, so the file cannot take the program's own name); found
// case-insensitively so that a CARTAVO.INI copied from a Windows machine is used.
inline constexpr const char* kConfigFileName = "Cartavo.ini";
std::filesystem::path ConfigFilePath(const std::filesystem::path& programDir);

// Points every folder key of `ini` into `dir` (DIR/MAPDATA, DIR/DB, DIR/CACHE, DIR/USER,
// DIR/AutoHWP, DIR/Mosaika, DIR/UPDATE, DIR/BMP, DIR/ELEV): the configuration of a map
// set that keeps everything in one folder, as the demo's and imported ones do.
void WriteFolderKeys(IniFile& ini, const std::filesystem::path& dir);

struct AppConfig {
  std::filesystem::path ProgramDir, IniPath;
  // The bundled help page; the default name is a placeholder the viewer may replace
  // before the settings are logged.
  std::filesystem::path HelpFile;

  // Folders; defaults relative to the program directory (see DefaultConfig).
  std::filesystem::path CacheDir, DBDir, UserDir, MosaikaDir, ImagesDir, BMPDir, AutoHWPDir, UpdateDir, IDZCacheDir;
  // The compressed maps of the current map set; empty until known.
  std::filesystem::path DataDir;
  // What DataDirectory is written back as at shut-down: the folder's text, or the
  // setting as read when it could not be resolved here (a drive letter without a
  // [DRIVES] entry), so that such a setting is not lost by one run on this machine.
  std::string DataDirSetting;
  std::filesystem::path IDZBasePath;  // empty when not set

  std::array<std::string, 8> DiscPathSettings;      // CDROM1..CDROM8 as written
  std::vector<std::filesystem::path> DiskPathList;  // the resolvable, non-empty ones
  std::string DiskPaths;                            // DiskPathList joined with ";"
  bool ForceDiscSource = true;
  std::string NetworkConfigFile;  // as written

  std::string StartMapSet;               // ONCLOSE/State: preselected map set
  std::filesystem::path AnnotationFile;  // WAYPOINTS/Filename
  bool FactoryMode = kFactoryModeKey.Default, AnnotateCollars = kAnnotateCollarsKey.Default,
       AnnAllPositions = kAnnAllPositionsKey.Default;
  // The seamer's cache size; the viewer's is in ViewerOptions.
  int CacheSizeCode = kCacheSizeCodeKey.Default;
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

// The seamer's reading of the same file: its own
// defaults, CacheSizeCode besides, the network file overriding CacheDirectory and
// MosaikaDir too and keeping DataDirectory when it has none, and its shorter settings log.
void ReadSeamerConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui);

// The settings log entry of the viewer ("Settings from Preset/INI file '...'" and one
// "\r\n" + label + value line per setting), and the seamer's shorter one.
std::string ViewerSettingsLogText(const AppConfig& cfg);
std::string SeamerSettingsLogText(const AppConfig& cfg);

// Shut-down keys of the configuration: DIRECTORIES/DataDirectory and WAYPOINTS/Filename.
void WriteShutdownKeys(IniFile& ini, const AppConfig& cfg);

}  // namespace maplib
