#pragma once
// The start-up of the viewer up to the data-disc scan, and of the seamer: the command
// line, the folder creation, the data-disc scan, the place-name update check with the
// converter's call, and the viewer's exit codes.
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/appconfig.h"
#include "maplib/inifile.h"
#include "maplib/userinterface.h"
#include "maplib/volumes.h"

namespace maplib {

class MapSetTable;

// Exit codes of the viewer.
inline constexpr int kExitAlreadyRunning = 101, kExitPlaceNameConverter = 100, kExitMapSetCancelled = 1;

// The command line of the viewer.
struct CommandLine {
  std::string StartCode;                 // last two-character parameter that is a known code
  std::filesystem::path AnnotationFile;  // last parameter naming an existing file
  std::filesystem::path IniFile;         // --ini FILE (or --ini=FILE); empty if none
  std::vector<std::string> Parameters;   // all but the options, in order (start positions)
};
CommandLine ParseCommandLine(const std::vector<std::string>& args, const MapSetTable& mapSets);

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
ViewerStartup StartViewer(const std::filesystem::path& programDir, const std::vector<std::string>& args,
                          const std::vector<Volume>& volumes, const MapSetTable& mapSets, UserInterface& ui);

// The seamer's start-up reading: configuration (`iniFile`, or the one beside the
// program when empty), folders, and "Finding a CD-ROM location..." when DataDir is
// empty. Its map table is loaded by LoadSeamerMapTable.
struct SeamerStartup {
  AppConfig Config;
  IniFile Ini;
};
SeamerStartup StartSeamer(const std::filesystem::path& programDir, const std::vector<Volume>& volumes,
                          UserInterface& ui, const std::filesystem::path& iniFile = {});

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
inline constexpr const char* kPlaceNameConverter = "pnfbuild";
ProgramCall PlaceNameConverterCall(const AppConfig& cfg, const std::filesystem::path& viewerPath);

}  // namespace maplib
