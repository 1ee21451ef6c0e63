/*
 * Finds map sets in the database folder, picks one at start-up, guards the All-States compilation
 * with a check file, and opens and closes a map set. DiscoverMapSets and ChooseStartMapSet feed
 * the start-up choice. MapSetLoader then works on shared Session, IniFile, MapTable and
 * MapSetTable objects. LoadMapSet loads the table first and uses it for the parser extent before
 * the hooks, the settings and the land survey follow. CloseMapSet writes back the same restore and
 * spike sections that LoadMapSet read.
 */
#include "maplib/mapsets.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/coordparse.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"
#include "maplib/winpath.h"

namespace maplib {

namespace fs = std::filesystem;

// ---- Discovery -------------------------------------------------------------------

std::vector<MapSetItem> DiscoverMapSets(const fs::path& dbDir, const MapSetTable& mapSets) {
  std::vector<MapSetItem> items;
  std::error_code ec;
  // The first directory error ends the loop quietly, so an unreadable folder gives an empty list.
  for (fs::directory_iterator it(dbDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    // An entry whose status cannot be read is skipped, not reported.
    if (!it->is_regular_file(ec2)) continue;
    const fs::path& p = it->path();
    if (!common::EqualsNoCase(p.extension().string(), ".mi")) continue;
    std::string base = p.stem().string();
    if (!FindNoCase(dbDir, base + "names.PNF")) continue;
    MapSetItem item;
    // The code comes from the first two characters and the name from the whole base. A base
    // "CA100" therefore gives code "CA" and name "California 100K".
    item.Code = mapSets.MatchMapSetCode(base.substr(0, 2));
    item.Name = mapSets.MapSetNameOf(base);
    item.MapInfoFile = p;
    items.push_back(std::move(item));
  }
  // Ties on the upper-cased text are broken by path. This fixes which duplicate comes first, and
  // std::unique keeps the first of each run.
  std::sort(items.begin(), items.end(), [](const MapSetItem& a, const MapSetItem& b) {
    std::string ua = common::UpperAscii(a.Text()), ub = common::UpperAscii(b.Text());
    if (ua != ub) return ua < ub;
    return a.MapInfoFile < b.MapInfoFile;
  });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const MapSetItem& a, const MapSetItem& b) { return a.Text() == b.Text(); }),
              items.end());
  return items;
}

int PreselectIndex(const std::vector<MapSetItem>& items, std::string_view code) {
  // With no items, -1 tells the caller there is nothing to preselect. Otherwise a missing code
  // falls back to item 0.
  if (items.empty()) return -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Code == code) return static_cast<int>(i);
  return 0;
}

StartChoice ChooseStartMapSet(const std::string& commandLineCode, const std::vector<MapSetItem>& items,
                              const std::string& lastMapSet, const fs::path& dbDir, UserInterface& ui) {
  StartChoice c;
  // The command-line code wins even when no map sets were found, and it is not checked against the
  // items.
  if (!commandLineCode.empty()) {
    c.kind = StartChoice::CommandLine;
    c.Code = commandLineCode;
    ui.Log("Starting using " + commandLineCode + " from the command line.");
  } else if (items.size() == 1) {
    c.kind = StartChoice::OnlyOne;
    c.Code = items[0].Code;
  } else if (!items.empty()) {
    c.kind = StartChoice::Dialog;
    c.Preselect = PreselectIndex(items, lastMapSet);
  } else {
    c.kind = StartChoice::NoMapSets;
    ui.Message(MessageKind::Error,
               "No map file (*.mi) and placename data set (*.pnf) can be found to load. "
               "Typically these files would be found in the directory \"" +
                   FolderText(dbDir) +
                   "\". There is no way to recover from this error. "
                   " This problem might be solved by reinstalling Cartavo from the original "
                   "distribution CD.");
  }
  return c;
}

bool LoadSeamerMapTable(const fs::path& dbDir, MapTable& table, const MapSetTable& mapSets, UserInterface& ui) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dbDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_regular_file(e) && common::EqualsNoCase(it->path().extension().string(), ".mi"))
      files.push_back(it->path());
  }
  // Sorting the paths keeps the append order the same from run to run.
  std::sort(files.begin(), files.end());
  table.Clear();
  bool ok = true;
  for (const fs::path& f : files) {
    ui.Log("Reading map information from '" + f.string() + "'");
    // Putting `ok` after the && makes every file load even after a failure; the reverse order
    // would skip the rest.
    ok = table.Load(
             f, true, [&mapSets](const std::string& base) { return mapSets.MatchMapSetCode(base); }, &ui) &&
         ok;
  }
  return ok;
}

bool IsMosaikaRestore(const std::string& mapName) {
  // An empty name never names a file, so it is rejected before any filesystem call.
  if (mapName.empty()) return false;
  std::error_code ec;
  fs::path p(mapName);
  // Mosaika maps are stored by their full path; a map-set map's name that happens to
  // match a file in the current folder is not one.
  if (!p.is_absolute() || !fs::is_regular_file(p, ec)) return false;
  // For "/maps/x.tif", a file "x.MI" in any case must exist in "/maps".
  return FindNoCase(p.parent_path(), p.stem().string() + ".MI").has_value();
}

// ---- The All-States check file -----------------------------------------------------

uint32_t AllStatesCheckValue(std::string_view line1) {
  uint32_t h = 2166136261u;
  for (unsigned char c : line1) {
    h ^= c;
    h *= 16777619u;
  }
  return h & 0x7FFFFFFFu;
}

std::string AllStatesLockText(std::string_view runTogetherCodes, uintmax_t miLength) {
  std::string line1 = std::string(runTogetherCodes) + "," + std::to_string(miLength);
  return line1 + "\r\n" + std::to_string(AllStatesCheckValue(line1)) + "\r\n";
}

bool WriteAllStatesLock(const fs::path& dbDir, std::string_view runTogetherCodes, std::string* error) {
  std::error_code ec;
  fs::path mi = PathNoCase(dbDir, "__.mi");
  // The lock records the size of __.mi at write time, so any later change in its length turns the
  // check into BadLength.
  uintmax_t size = fs::file_size(mi, ec);
  if (ec) {
    if (error) *error = mi.string() + ": " + ec.message();
    return false;
  }
  return WriteFileSafely(PathNoCase(dbDir, "__.lck"), AllStatesLockText(runTogetherCodes, size), error);
}

AllStatesLockCheck CheckAllStatesLock(const fs::path& dbDir) {
  // The result starts as BadIndex with no Members, so every return before the length check reports
  // BadIndex.
  AllStatesLockCheck r;
  std::optional<fs::path> lck = FindNoCase(dbDir, "__.lck");
  if (!lck) return r;
  // Two short lines; anything much larger is no check file.
  constexpr uint64_t kMaxLockBytes = 64 * 1024;
  const FileBytes file = ReadRegularFile(*lck, kMaxLockBytes);
  if (!file.ok() || file.bytes.empty()) return r;
  std::istringstream in(file.bytes);
  std::string line1, line2;
  std::getline(in, line1);
  std::getline(in, line2);
  if (!line1.empty() && line1.back() == '\r') line1.pop_back();
  long long check = -1;
  if (!common::ParseInt(common::Trim(line2), check) || check < 0 ||
      check != static_cast<long long>(AllStatesCheckValue(line1)))
    return r;
  // The last comma is used, so Members is everything before it.
  size_t comma = line1.rfind(',');
  if (comma == std::string::npos) return r;
  r.Members = line1.substr(0, comma);

  // From here on Members is already set, which lets LoadMapSet name the set's members before
  // reporting a bad length.
  r.result = AllStatesLockCheck::BadLength;
  long long length = -1;
  if (!common::ParseInt(common::Trim(line1.substr(comma + 1)), length) || length < 0) return r;
  std::optional<fs::path> mi = FindNoCase(dbDir, "__.mi");
  // A missing __.mi counts as a bad length, not a bad index.
  if (!mi) return r;
  std::error_code ec;
  uintmax_t size = fs::file_size(*mi, ec);
  if (ec || size != static_cast<uintmax_t>(length)) return r;
  r.result = AllStatesLockCheck::Ok;
  return r;
}

// ---- Opening and closing -------------------------------------------------------------

MapSetFiles MapSetFilesOf(const fs::path& dbDir, const std::string& code) {
  MapSetFiles f;
  // A code that is not a plain name gives all-empty paths, and LoadMapSet treats that as an
  // unopenable map set.
  if (!IsPlainName(code)) return f;
  f.MapInfo = PathNoCase(dbDir, code + ".MI");
  f.PlaceNames = PathNoCase(dbDir, code + "NAMES.PNF");
  f.LandSurvey = PathNoCase(dbDir, code + ".plx");
  return f;
}

void MapSetLoader::ShowStep(const std::string& text) {
  ui_.Status(text);
  // Processing events after the status text lets the status repaint between long steps.
  ui_.ProcessEvents();
}

bool MapSetLoader::LoadMapSet(const std::string& code) {
  // Code and name are stored before anything can fail, so after a failure the session still names
  // the set that was tried.
  session_.MapSetCode = code;
  session_.MapSetName = mapSets_.MapSetNameOf(code);
  const fs::path& db = session_.Config.DBDir;
  MapSetFiles files = MapSetFilesOf(db, code);
  if (SetCaptions) SetCaptions(session_.MapSetName);

  // For All-States, BadIndex stops before members are set. BadLength still applies the member list
  // and captions first, then reports the error.
  if (code == kAllStatesCode) {
    AllStatesLockCheck lock = CheckAllStatesLock(db);
    if (lock.result == AllStatesLockCheck::BadIndex) {
      ui_.Message(MessageKind::Error, kAllStatesBadIndex);
      return false;
    }
    mapSets_.SetAllStatesMembers(lock.Members);
    // The name is read again because SetAllStatesMembers has just rewritten the All-States row's
    // Name.
    session_.MapSetName = mapSets_.MapSetNameOf(code);
    if (SetCaptions) SetCaptions(session_.MapSetName);
    if (lock.result == AllStatesLockCheck::BadLength) {
      ui_.Message(MessageKind::Error, kAllStatesBadLength);
      return false;
    }
  }

  // A code that is not a plain name has no files (MapSetFilesOf left them empty).
  std::string miText = files.MapInfo.empty() ? (db / code).string() + ".MI" : files.MapInfo.string();
  ShowStep("Opening Map Information: " + miText);
  bool loaded =
      !files.MapInfo.empty() &&
      table_.Load(
          files.MapInfo, false, [this](const std::string& base) { return mapSets_.MatchMapSetCode(base); }, &ui_);
  if (!loaded) {
    ui_.Message(MessageKind::Error, "Unable to open the Map Information File: " + miText +
                                        ". This file contains all the map set information "
                                        " so there is no way to continue. Try reinstalling the program from the "
                                        "distribution disks.");
    return false;
  }
  // The parser extent changes only after a successful table load.
  if (Parser) Parser->Extent = table_.SetExtent();

  ShowStep("Display Map Information");
  if (FillMapList) {
    // Only std::exception and its subclasses are caught; anything else the hook throws reaches the
    // caller.
    try {
      FillMapList();
    } catch (const std::exception& e) {
      // The list only helps to find a map; the map set opens without it.
      ui_.Log("Error loading mapnames into the Map Name List.");
      ui_.Report({files.MapInfo.string(), 0, common::Severity::Error, common::DiagnosticCode::MapListFailed,
                  std::string("Map Name List: ") + e.what()});
    }
  }

  ShowStep("Opening Placename Database " + files.PlaceNames.string());
  if (LoadPlaceNames) LoadPlaceNames(files.PlaceNames);

  ShowStep("Recall User Settings from " + session_.Config.IniPath.string());
  // The spike stored under the previous set is the fallback for each coordinate.
  session_.MeasurementSpike = ReadMeasurementBase(ini_, code, session_.MeasurementSpike);
  session_.Restore = ReadMapRestore(ini_, code);

  ShowStep("Initializing PLS System");
  if (CloseCoordinateSearch) CloseCoordinateSearch();
  session_.Survey.SetLog(&ui_);
  // The survey is closed even when the new set has no .plx, so the previous set's data do not stay
  // open.
  session_.Survey.Close();
  // An error while checking counts as no survey file.
  if (std::error_code ec; fs::is_regular_file(files.LandSurvey, ec)) {
    ShowStep("Loading PLS database");
    session_.Survey.Open(files.LandSurvey);
  }

  if (LayoutMapWindow) LayoutMapWindow();

  ShowStep("Recall Measurement Spike location");
  // If either coordinate is zero, the set's start text is parsed instead, for example "N 40 46
  // 38.7 W 111 53 14.8" for UT. A failed parse leaves the spike unchanged.
  if (session_.MeasurementSpike.X == 0 || session_.MeasurementSpike.Y == 0) {
    // A parser state of its own: the start text must not become the "last position"
    // that relative input in the viewer builds on.
    geodesy::ParserState parser;
    parser.Extent = table_.SetExtent();
    geodesy::LatLon ll;
    std::string comment, cleaned;
    if (geodesy::ParseCoordinate(mapSets_.MapSetStartText(code), ll, comment, cleaned, parser))
      session_.MeasurementSpike = ll;
  }
  return true;
}

bool MapSetLoader::CloseMapSet(const ViewState& view) {
  // The hook's result is not checked; closing goes on regardless.
  if (SaveAnnotationsIfModified) SaveAnnotationsIfModified();
  // Without a map window nothing is written, and the close counts as successful.
  if (!view.MapWindowExists) return true;
  const std::string& code = session_.MapSetCode;
  // An empty code skips the State key, but the restore and spike sections are still written, under
  // names built from the empty code.
  if (!code.empty()) ini_.WriteString(kSecOnClose, "State", code);
  MapSetRestore r;
  r.MapName = session_.CurrentMapName;
  r.CenterX = view.CenterX;
  r.CenterY = view.CenterY;
  r.Zoom = view.Zoom;
  WriteMapRestore(ini_, code, r);
  WriteMeasurementBase(ini_, code, session_.MeasurementSpike);

  std::string error;
  // The keys written above reach disk only here; on failure the reason is both logged and shown.
  if (ini_.UpdateFile(&error)) return true;
  std::string text = "Unable to save the settings to " + ini_.Path().string() + ": " + error;
  ui_.Log(text);
  ui_.Message(MessageKind::Warning, text);
  return false;
}

}  // namespace maplib
