#pragma once
// Map sets: finding them in the database folder for the map-set dialog, choosing the
// one to start with, the All-States compilation's check file, and opening and closing
// a map set (its map table, its restore sections and the measurement spike). Place
// names, the land survey and the windows take part through hooks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/coordinates.h"
#include "geodesy/coordparse.h"
#include "maplib/appconfig.h"
#include "maplib/inifile.h"
#include "maplib/landsurveyfile.h"
#include "maplib/mapinfo.h"
#include "maplib/maprestore.h"
#include "maplib/mapsettable.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"

namespace maplib {

// ---- Discovery -------------------------------------------------------------------

struct MapSetItem {
  std::string Code;  // MatchMapSetCode of the first two characters of the base name
  std::string Name;  // MapSetNameOf the whole base name
  std::filesystem::path MapInfoFile;
  std::string Text() const { return Code + "\t" + Name; }  // the dialog's item
};

// Every "*.mi" file of `dbDir` (any case) that has a "<base>NAMES.PNF" partner (any
// case) in the same folder, sorted case-insensitively by item text; items with the same
// text (UT.mi beside UT.MI) appear once.
std::vector<MapSetItem> DiscoverMapSets(const std::filesystem::path& dbDir, const MapSetTable& mapSets);

// Index of the item with that code, else 0; -1 for an empty list.
int PreselectIndex(const std::vector<MapSetItem>& items, std::string_view code);

// The start-up choice of the map set: the command line's code, else the only map set,
// else the dialog (with the last map set preselected), else nothing at all.
struct StartChoice {
  enum Kind { CommandLine, OnlyOne, Dialog, NoMapSets } kind = NoMapSets;
  std::string Code;    // CommandLine, OnlyOne
  int Preselect = -1;  // Dialog
};
// Logs "Starting using <code> from the command line." or shows the no-map-set error.
StartChoice ChooseStartMapSet(const std::string& commandLineCode, const std::vector<MapSetItem>& items,
                              const std::string& lastMapSet, const std::filesystem::path& dbDir, UserInterface& ui);

// The seamer's map table: the records of every "*.mi" file (any case) of `dbDir`, in
// name order, appended one file after another; logs "Reading map information from '"
// + path + "'" for each. False when any file could not be read (the others still load).
bool LoadSeamerMapTable(const std::filesystem::path& dbDir, MapTable& table, const MapSetTable& mapSets,
                        UserInterface& ui);

// Whether a restore name is a Mosaika map to reopen: the full path of an existing file
// whose path with the extension ".MI" (any case) exists too.
bool IsMosaikaRestore(const std::string& mapName);

// ---- The All-States check file "__.lck" ------------------------------------------
//
// Two lines (CRLF): line 1 is the member codes run together (two characters each), a
// comma and the byte length of "__.mi" in decimal ("AZCOUT,98400"); line 2 is the check
// value of line 1 in decimal. The check value is FNV-1a (32 bits, offset basis
// 2166136261, prime 16777619) over the bytes of line 1 without its line end, with the
// top bit cleared so that it is a non-negative 32-bit integer.

uint32_t AllStatesCheckValue(std::string_view line1);
std::string AllStatesLockText(std::string_view runTogetherCodes, uintmax_t miLength);
// Writes "__.lck" for the "__.mi" in `dbDir` (safely: temporary file and rename).
bool WriteAllStatesLock(const std::filesystem::path& dbDir, std::string_view runTogetherCodes,
                        std::string* error = nullptr);

struct AllStatesLockCheck {
  enum Result { Ok, BadIndex, BadLength } result = BadIndex;
  std::string Members;  // run-together codes of line 1 (set unless BadIndex)
};
// BadIndex: the file is missing, unreadable or malformed, or its check value does not
// match; BadLength: line 1's length differs from the size of "__.mi" (or it is missing).
AllStatesLockCheck CheckAllStatesLock(const std::filesystem::path& dbDir);

inline constexpr const char* kAllStatesBadIndex =
    "The All_States map compilation has been damaged or changed. Please rebuild the "
    "All_States map using the CRV Database Compiler. (Err: Bad __Index.dbf)";
inline constexpr const char* kAllStatesBadLength =
    "The All_States map compilation has been damaged or changed. Please rebuild the "
    "All_States map using the CRV Database Compiler. (Err: Bad __.mi length)";

// ---- Opening and closing a map set -------------------------------------------------

// The files of a map set; each found case-insensitively in DBDir, else the upper-case
// spelling ("UT.MI", "UTNAMES.PNF", "UT.plx").
struct MapSetFiles {
  std::filesystem::path MapInfo, PlaceNames, LandSurvey;
};
MapSetFiles MapSetFilesOf(const std::filesystem::path& dbDir, const std::string& code);

// The application state that outlives a single map.
struct Session {
  AppConfig Config;
  std::string MapSetCode, MapSetName;
  MapInfoRecord CurrentMap{};  // the map on screen; all zero when none
  int CurrentMapIndex = -1;    // -1 none; kMosaika24K / kMosaika63K for Mosaika maps
  std::string CurrentMapName;  // a Mosaika map by its full path
  MapSetRestore Restore;       // what the configuration says about the last run
  int CurrentZoom = 100;       // percent
  geodesy::LatLon MeasurementSpike{};
  bool MapDrawn = false;
  geodesy::ParserState Parser;  // the coordinate parser's memory: last position, loaded maps' extent
  LandSurvey Survey;            // the map set's Public Land Survey data, open while it has them
};

class MapSetLoader {
 public:
  MapSetLoader(Session& session, IniFile& ini, MapTable& table, MapSetTable& mapSets, UserInterface& ui)
      : session_(session), ini_(ini), table_(table), mapSets_(mapSets), ui_(ui) {
    Parser = &session.Parser;
  }

  // Hooks for the parts that come later or live in windows; any may be empty.
  // Receives the display name for the captions ("Cartavo: " + name) and splash title.
  std::function<void(const std::string& displayName)> SetCaptions;
  std::function<void()> FillMapList;  // location finder; a throw is logged
  std::function<void(const std::filesystem::path& pnf)> LoadPlaceNames;
  // Closes the coordinate finder before the land survey data are reset (it lists their
  // meridians).
  std::function<void()> CloseCoordinateSearch;
  std::function<void()> LayoutMapWindow;
  // Saves the annotations when they are modified; false when that failed.
  std::function<bool()> SaveAnnotationsIfModified;

  // The coordinate parser whose latitude/longitude heuristic follows the loaded maps.
  geodesy::ParserState* Parser = nullptr;  // the session's unless set otherwise

  // Opens the map set `code`: true when it is usable. Messages and statuses go through
  // the user interface; exceptions of the hooks pass through to the caller.
  bool LoadMapSet(const std::string& code);

  // What the map window says at close.
  struct ViewState {
    bool MapWindowExists = true;
    int CenterX = 0, CenterY = 0;  // image pixel at the view centre
    int Zoom = 100;
  };
  // Saves the annotations if modified and writes the map set's keys (ONCLOSE/State,
  // "_MapRestore", "_MeasurementBase"), then puts the configuration file on disk.
  // False (with a logged reason and a warning) when writing the file failed.
  bool CloseMapSet(const ViewState& view);

 private:
  void ShowStep(const std::string& text);

  Session& session_;
  IniFile& ini_;
  MapTable& table_;
  MapSetTable& mapSets_;
  UserInterface& ui_;
};

}  // namespace maplib
