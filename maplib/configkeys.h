#pragma once
// The names of Cartavo.ini: its sections, and the keys that more than one reader or
// writer uses, each with the value it takes when the file does not have it. Reading and
// writing through one IniKey keeps a key's name and default in one place.
#include <string>

#include "maplib/inifile.h"

namespace maplib {

// Section names of Cartavo.ini.
inline constexpr const char* kSecDirectories = "DIRECTORIES";
inline constexpr const char* kSecWaypoints = "WAYPOINTS";
inline constexpr const char* kSecOnClose = "ONCLOSE";
inline constexpr const char* kSecOptions = "OPTIONS";
inline constexpr const char* kSecPLS = "PLS";
inline constexpr const char* kSecPLSConfig = "PLS_CONFIG";
inline constexpr const char* kSecMainWindow = "_CRVmain";
inline constexpr const char* kSecExport = "EXPORT";
inline constexpr const char* kSecDistArea = "DispDistArea";
inline constexpr const char* kSecPlaceSearch = "_PlaceSearch";
inline constexpr const char* kSecWaypointList = "_WPList";

// A key of the configuration file and the value it reads as when absent. T is bool, int
// or const char* (a text).
template <class T>
struct IniKey {
  const char* Section;
  const char* Name;
  T Default;
};

inline bool ReadKey(const IniFile& ini, const IniKey<bool>& k) { return ini.ReadBool(k.Section, k.Name, k.Default); }
inline int ReadKey(const IniFile& ini, const IniKey<int>& k) { return ini.ReadInteger(k.Section, k.Name, k.Default); }
inline std::string ReadKey(const IniFile& ini, const IniKey<const char*>& k) {
  return ini.ReadString(k.Section, k.Name, k.Default);
}
inline void WriteKey(IniFile& ini, const IniKey<bool>& k, bool value) { ini.WriteBool(k.Section, k.Name, value); }
inline void WriteKey(IniFile& ini, const IniKey<int>& k, int value) { ini.WriteInteger(k.Section, k.Name, value); }
inline void WriteKey(IniFile& ini, const IniKey<const char*>& k, const std::string& value) {
  ini.WriteString(k.Section, k.Name, value);
}

// The place-name search window: its bounds (the window-bounds keys; 0 width or height:
// automatic), the last texts typed, the waypoint box and the column widths ("SCOL_0" ..
// "SCOL_5").
inline constexpr IniKey<const char*> kPlaceSearchSimpleKey{kSecPlaceSearch, "SimpleLookFor", ""};
inline constexpr IniKey<const char*> kPlaceSearchAdvancedKey{kSecPlaceSearch, "AdvancedLookFor", ""};
inline constexpr IniKey<bool> kPlaceSearchAddWPKey{kSecPlaceSearch, "AddWP", false};
inline constexpr const char* kPlaceSearchColumnPrefix = "SCOL_";

// The waypoint list: its bounds and the column widths ("WPGridCol_0" .. "WPGridCol_4").
inline constexpr const char* kWaypointListColumnPrefix = "WPGridCol_";

// The annotation source editor keeps its bounds (the window-bounds keys) in the section
// of the annotation file, with the last text searched for and where the find box was.
inline constexpr IniKey<const char*> kSourceEditorFindTextKey{kSecWaypoints, "FindText", ""};
inline constexpr IniKey<int> kSourceEditorFindTopKey{kSecWaypoints, "FindTop", -1};
inline constexpr IniKey<int> kSourceEditorFindLeftKey{kSecWaypoints, "FindLeft", -1};

// Read at start-up into the application state and kept by the map window's options too.
inline constexpr IniKey<bool> kFactoryModeKey{kSecOptions, "MasterOfUniverse", false};
inline constexpr IniKey<bool> kAnnotateCollarsKey{kSecOptions, "AnnotateCollars", true};
inline constexpr IniKey<bool> kAnnAllPositionsKey{kSecOptions, "AnnAllPositions", false};
inline constexpr IniKey<int> kCacheSizeCodeKey{kSecOptions, "CacheSizeCode", 1};

// Read at start-up and written back at shut-down.
inline constexpr IniKey<const char*> kDataDirectoryKey{kSecDirectories, "DataDirectory", ""};
inline constexpr IniKey<const char*> kAnnotationFileKey{kSecWaypoints, "Filename", ""};

// The Public Land Survey display form (geodesy::PlsForm, 0 .. 6), read when the display
// settings open and written when they close.
inline constexpr IniKey<int> kPlsDisplayFormKey{kSecPLSConfig, "DispType", 0};

}  // namespace maplib
