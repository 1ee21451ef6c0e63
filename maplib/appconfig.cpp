#include "maplib/appconfig.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/text1252.h"
#include "maplib/mapsettable.h"

namespace maplib {

namespace fs = std::filesystem;

namespace {

enum class Variant { Viewer, Seamer };

fs::path AsFolder(const fs::path& p) { return fs::path(FolderText(p)); }

fs::path DefaultFolder(const fs::path& programDir, const char* setting) {
  return AsFolder(*ResolveSettingPath(setting, programDir));
}

// A folder setting of [DIRECTORIES] in `src`, or `current` when the key is absent or
// empty. A setting that cannot be resolved here keeps `current` and says so in the log.
fs::path FolderSetting(const IniFile& src, const char* key, const fs::path& current,
                       const AppConfig& cfg, UserInterface& ui) {
  std::string text = src.ReadString(kSecDirectories, key, "");
  if (text.empty()) return current;
  std::optional<fs::path> p = ResolveSettingPath(text, cfg.ProgramDir, cfg.Drives);
  if (!p) {
    ui.Log(std::string("Setting ") + key + " '" + text +
           "' names a drive without a [DRIVES] entry or a network share; using '" +
           FolderText(current) + "'.");
    return current;
  }
  return AsFolder(*p);
}

// DataDirectory as read: empty stays empty; an unresolvable setting leaves DataDir empty
// (the data-disc scan and the disk dialog then find the maps) and is kept for writing back.
void ReadDataDirectory(AppConfig& cfg, const std::string& text, UserInterface& ui) {
  if (text.empty()) {
    cfg.DataDir.clear();
    cfg.DataDirSetting.clear();
    return;
  }
  if (std::optional<fs::path> p = ResolveSettingPath(text, cfg.ProgramDir, cfg.Drives)) {
    cfg.SetDataDir(*p);
    return;
  }
  ui.Log("Setting DataDirectory '" + text +
         "' names a drive without a [DRIVES] entry or a network share; no data folder yet.");
  cfg.DataDir.clear();
  cfg.DataDirSetting = text;
}

void BuildDiskPaths(AppConfig& cfg, UserInterface& ui) {
  cfg.DiskPathList.clear();
  cfg.DiskPaths.clear();
  for (size_t i = 0; i < cfg.CDROM.size(); ++i) {
    const std::string& text = cfg.CDROM[i];
    if (common::Trim(text).empty()) continue;
    std::optional<fs::path> p = ResolveSettingPath(text, cfg.ProgramDir, cfg.Drives);
    if (!p) {
      ui.Log("Setting CDROM" + std::to_string(i + 1) + " '" + text +
             "' names a drive without a [DRIVES] entry or a network share; left out.");
      continue;
    }
    cfg.DiskPathList.push_back(AsFolder(*p));
    if (!cfg.DiskPaths.empty()) cfg.DiskPaths += ';';
    cfg.DiskPaths += FolderText(*p);
  }
}

void ReadConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui, Variant variant) {
  cfg.Drives = DriveMap::FromIni(ini);

  cfg.StartMapSet = ini.ReadString(kSecOnClose, "State", "");
  ReadDataDirectory(cfg, ini.ReadString(kSecDirectories, "DataDirectory", ""), ui);
  cfg.CacheDir = FolderSetting(ini, "CacheDirectory", cfg.CacheDir, cfg, ui);
  cfg.DBDir = FolderSetting(ini, "DBDirectory", cfg.DBDir, cfg, ui);
  cfg.UserDir = FolderSetting(ini, "UserDirectory", cfg.UserDir, cfg, ui);
  cfg.MosaikaDir = FolderSetting(ini, "MosaikaDir", cfg.MosaikaDir, cfg, ui);
  cfg.AutoHWPDir = FolderSetting(ini, "AutoHWPDir", cfg.AutoHWPDir, cfg, ui);
  cfg.UpdateDir = FolderSetting(ini, "UpdateDir", cfg.UpdateDir, cfg, ui);
  cfg.BMPDir = FolderSetting(ini, "BMPDir", cfg.BMPDir, cfg, ui);
  cfg.IDZBasePath = FolderSetting(ini, "IDZBasePath", cfg.IDZBasePath, cfg, ui);
  for (size_t i = 0; i < cfg.CDROM.size(); ++i)
    cfg.CDROM[i] = ini.ReadString(kSecDirectories, "CDROM" + std::to_string(i + 1), "");
  cfg.ForceCDSource = ini.ReadBool(kSecDirectories, "ForceCDSource", true);
  cfg.NetINIFile = ini.ReadString(kSecDirectories, "NetINIFile", "");

  fs::path annotations = cfg.UserDir / "Cartavo.hwp";
  std::string annText = ini.ReadString(kSecWaypoints, "Filename", "");
  if (!annText.empty())
    if (auto p = ResolveSettingPath(annText, cfg.ProgramDir, cfg.Drives)) annotations = *p;
  cfg.AnnotationFile = annotations;

  cfg.MasterOfUniverse = ini.ReadBool(kSecOptions, "MasterOfUniverse", false);
  const long long callerId = ini.ReadInteger(kSecOptions, "CVMCallerID", static_cast<int>(kDefaultCvmCallerId));
  cfg.CvmCallerId = static_cast<uint32_t>(callerId);
  cfg.AnnotateCollars = ini.ReadBool(kSecOptions, "AnnotateCollars", true);
  cfg.AnnAllPositions = ini.ReadBool(kSecOptions, "AnnAllPositions", false);
  if (variant == Variant::Seamer) cfg.CacheSizeCode = ini.ReadInteger(kSecOptions, "CacheSizeCode", 1);

  // The network configuration file: a shared file that points every machine at the
  // same map data. Resolved like any other setting.
  std::optional<fs::path> netPath;
  if (!cfg.NetINIFile.empty()) netPath = ResolveSettingPath(cfg.NetINIFile, cfg.ProgramDir, cfg.Drives);
  if (variant == Variant::Viewer) {
    ui.Status("Check for Network INI: " + cfg.NetINIFile + "...");
    ui.ProcessEvents();
  }
  std::error_code ec;
  if (netPath && fs::is_regular_file(*netPath, ec)) {
    if (variant == Variant::Seamer) ui.Log("Reading network control file " + netPath->string());
    IniFile net(*netPath);
    if (variant == Variant::Viewer) {
      // Taken as written: a network file without DataDirectory empties it, and the
      // data-disc scan then fills it.
      ReadDataDirectory(cfg, net.ReadString(kSecDirectories, "DataDirectory", ""), ui);
    } else if (!net.ReadString(kSecDirectories, "DataDirectory", "").empty()) {
      ReadDataDirectory(cfg, net.ReadString(kSecDirectories, "DataDirectory", ""), ui);
    }
    cfg.DBDir = FolderSetting(net, "DBDirectory", cfg.DBDir, cfg, ui);
    cfg.UserDir = FolderSetting(net, "UserDirectory", cfg.UserDir, cfg, ui);
    cfg.AutoHWPDir = FolderSetting(net, "AutoHWPDir", cfg.AutoHWPDir, cfg, ui);
    cfg.UpdateDir = FolderSetting(net, "UpdateDir", cfg.UpdateDir, cfg, ui);
    cfg.BMPDir = FolderSetting(net, "BMPDir", cfg.BMPDir, cfg, ui);
    for (size_t i = 0; i < cfg.CDROM.size(); ++i)
      cfg.CDROM[i] = net.ReadString(kSecDirectories, "CDROM" + std::to_string(i + 1), cfg.CDROM[i]);
    cfg.ForceCDSource = net.ReadBool(kSecDirectories, "ForceCDSource", cfg.ForceCDSource);
    if (variant == Variant::Seamer) {
      cfg.CacheDir = FolderSetting(net, "CacheDirectory", cfg.CacheDir, cfg, ui);
      cfg.MosaikaDir = FolderSetting(net, "MosaikaDir", cfg.MosaikaDir, cfg, ui);
    }
  }

  BuildDiskPaths(cfg, ui);
}

std::string PathText(const fs::path& p) { return p.generic_string(); }

}  // namespace

fs::path ConfigFilePath(const fs::path& programDir) {
  return PathNoCase(programDir, kConfigFileName);
}

void AppConfig::SetDataDir(const fs::path& folder) {
  if (folder.empty()) {
    DataDir.clear();
    DataDirSetting.clear();
    return;
  }
  DataDir = AsFolder(folder);
  DataDirSetting = FolderText(folder);
}

AppConfig DefaultConfig(const fs::path& programDir) {
  AppConfig c;
  c.ProgramDir = AsFolder(programDir.lexically_normal());
  c.IniPath = ConfigFilePath(c.ProgramDir);
  c.HelpFile = c.ProgramDir / "Cartavo.html";
  c.CacheDir = DefaultFolder(c.ProgramDir, "..\\CACHE\\");
  c.DBDir = DefaultFolder(c.ProgramDir, "..\\DB\\");
  c.UserDir = DefaultFolder(c.ProgramDir, "..\\USER\\");
  c.MosaikaDir = DefaultFolder(c.ProgramDir, "..\\Mosaika\\");
  c.ImagesDir = DefaultFolder(c.ProgramDir, "..\\Images\\");
  c.BMPDir = DefaultFolder(c.ProgramDir, "..\\Images\\");
  c.AutoHWPDir = DefaultFolder(c.ProgramDir, "..\\AutoHWP\\");
  c.UpdateDir = DefaultFolder(c.ProgramDir, "..\\UPDATE\\");
  c.IDZCacheDir = DefaultFolder(c.ProgramDir, "..\\IDZCACHE\\");
  c.AnnotationFile = c.UserDir / "Cartavo.hwp";
  return c;
}

void ReadViewerConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui) {
  ui.Status("Reading restart data: " + cfg.IniPath.string() + "...");
  ui.ProcessEvents();
  ReadConfig(cfg, ini, ui, Variant::Viewer);
  ui.Log(ViewerSettingsLogText(cfg));
}

void ReadSeamerConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui) {
  ui.Log("Reading Cartavo.ini configuration file...");
  ReadConfig(cfg, ini, ui, Variant::Seamer);
  ui.Log(SeamerSettingsLogText(cfg));
}

std::string ViewerSettingsLogText(const AppConfig& cfg) {
  std::string s = "Settings from Preset/INI file '" + cfg.IniPath.string() + "'";
  auto line = [&](const char* label, const std::string& value) {
    s += "\r\n";
    s += label;
    s += value;
  };
  line("  HelpFile ", PathText(cfg.HelpFile));
  line("  NetINIFile ", cfg.NetINIFile);
  line("  CACHEDir ", PathText(cfg.CacheDir));
  line("  IDZCacheDir ", PathText(cfg.IDZCacheDir));
  line("  DBDir ", PathText(cfg.DBDir));
  line("  ImageDir ", PathText(cfg.ImagesDir));
  line("  AutoHWPDir ", PathText(cfg.AutoHWPDir));
  line("  UpdateDir ", PathText(cfg.UpdateDir));
  line("  UserDir ", PathText(cfg.UserDir));
  line("  Mosaika ", PathText(cfg.MosaikaDir));
  line("  DataDir ", PathText(cfg.DataDir));
  line("  DiskPaths ", cfg.DiskPaths);
  line("  FCDS ", cfg.ForceCDSource ? "ON" : "OFF");
  return s;
}

std::string SeamerSettingsLogText(const AppConfig& cfg) {
  return "Settings from Preset/INI file '" + cfg.IniPath.string() + "'" + "\r\n  CACHEDir " +
         PathText(cfg.CacheDir) + "\r\n  DBDir " + PathText(cfg.DBDir) + "\r\n  DiskPaths " +
         cfg.DiskPaths;
}

namespace {
bool ForceFolder(const fs::path& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}
}  // namespace

bool CreateViewerDirectories(const AppConfig& cfg, UserInterface& ui) {
  bool ok = true;
  for (const fs::path* f : {&cfg.CacheDir, &cfg.UserDir, &cfg.ImagesDir, &cfg.AutoHWPDir,
                            &cfg.UpdateDir, &cfg.BMPDir, &cfg.IDZCacheDir})
    ok = ForceFolder(*f) && ok;
  if (!ok) ui.Log("Exception while forcing CACHE, USER, Image, AutoHWP, UPDATE or BMPDir directories.");
  return ok;
}

bool CreateSeamerDirectories(const AppConfig& cfg, UserInterface& ui) {
  const std::pair<const fs::path*, const char*> folders[] = {
      {&cfg.CacheDir, "Exception while forcing CACHE directories."},
      {&cfg.UserDir, "Exception while forcing USER directories."},
      {&cfg.AutoHWPDir, "Exception while forcing AutoHWP directories."},
      {&cfg.MosaikaDir, "Exception while forcing MosaikaDir directories."},
      {&cfg.UpdateDir, "Exception while forcing UPDATE directories."},
  };
  bool ok = true;
  for (const auto& [folder, text] : folders)
    if (!ForceFolder(*folder)) {
      ui.Log(text);
      ok = false;
    }
  return ok;
}

bool ScanForDataDisc(AppConfig& cfg, const std::vector<Volume>& volumes) {
  if (!cfg.DataDir.empty()) return false;
  const Volume* disc = FirstOpticalVolume(volumes);
  if (!disc) return false;
  // iso9660 discs without extensions show their names in lower case here.
  fs::path folder = PathNoCase(disc->MountPoint, "MAPDATA");
  cfg.SetDataDir(folder);
  return true;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const MapSetTable& states) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--ini") {
      if (i + 1 < args.size()) cl.IniFile = args[++i];
      continue;
    }
    if (a.rfind("--ini=", 0) == 0) {
      cl.IniFile = a.substr(6);
      continue;
    }
    cl.Parameters.push_back(a);
    if (a.size() == 2) {
      std::string code = states.MatchMapSetCode(a);
      if (!code.empty()) cl.StartCode = code;
    }
    std::error_code ec;
    if (!a.empty() && fs::is_regular_file(a, ec)) cl.AnnotationFile = fs::absolute(a, ec);
  }
  return cl;
}

ViewerStartup StartViewer(const fs::path& programDir, const std::vector<std::string>& args,
                          const std::vector<Volume>& volumes, const MapSetTable& states,
                          UserInterface& ui) {
  auto doing = [&ui](const std::string& text) {
    ui.Status(text);
    ui.ProcessEvents();
  };
  ViewerStartup s;
  s.Command = ParseCommandLine(args, states);
  s.Config = DefaultConfig(programDir);
  // --ini FILE: that configuration instead of the one beside the program (portable
  // installs, tests, the demo map sets). Folder defaults stay relative to the program.
  if (!s.Command.IniFile.empty()) s.Config.IniPath = fs::absolute(s.Command.IniFile).lexically_normal();
  s.Ini = IniFile(s.Config.IniPath);
  ReadViewerConfig(s.Config, s.Ini, ui);
  doing("Checking directory structure...");
  CreateViewerDirectories(s.Config, ui);
  doing("Check CD-ROM location...");
  ScanForDataDisc(s.Config, volumes);
  return s;
}

SeamerStartup StartSeamer(const fs::path& programDir, const std::vector<Volume>& volumes,
                          UserInterface& ui) {
  SeamerStartup s;
  s.Config = DefaultConfig(programDir);
  s.Ini = IniFile(s.Config.IniPath);
  ReadSeamerConfig(s.Config, s.Ini, ui);
  CreateSeamerDirectories(s.Config, ui);
  if (s.Config.DataDir.empty()) {
    ui.Log("Finding a CD-ROM location...");
    ScanForDataDisc(s.Config, volumes);
  }
  return s;
}

void WriteShutdownKeys(IniFile& ini, const AppConfig& cfg) {
  ini.WriteString(kSecDirectories, "DataDirectory", cfg.DataDirSetting);
  ini.WriteString(kSecWaypoints, "Filename", cfg.AnnotationFile.generic_string());
}

void ViewerOptions::Read(const IniFile& ini) {
  const char* o = kSecOptions;
  MasterOfUniverse = ini.ReadBool(o, "MasterOfUniverse", false);
  AnnotateCollars = ini.ReadBool(o, "AnnotateCollars", true);
  AnnAllPositions = ini.ReadBool(o, "AnnAllPositions", false);
  CornerTicks = ini.ReadBool(o, "CornerTicks", false);
  DisplayNED = ini.ReadBool(o, "DisplayNED", false);
  ElevSmoothing = ini.ReadBool(o, "ElevSmoothing", true);
  ElevUnits = ini.ReadInteger(o, "ElevUnits", 0);
  PLS = ini.ReadBool(o, "PLS", false);
  PLSWarningShown = ini.ReadBool(kSecPLS, "WarningShown", false);
  Grid1K = ini.ReadBool(o, "1KGrid", false);
  DispAutoHWP = ini.ReadBool(o, "DispAutoHWP", true);
  DispWPName = ini.ReadBool(o, "DispWPName", false);
  DispWPDesc = ini.ReadBool(o, "DispWPDesc", true);
  DispWPNote = ini.ReadBool(o, "DispWPNote", false);
  HighQualityDisp = ini.ReadBool(o, "HighQualityDisp", true);
  PenColor = ini.ReadInteger(o, "PenColor", 16711680);
  PenWidth = ini.ReadInteger(o, "PenWidth", 2);
  DefCoorType = ini.ReadInteger(o, "DefCoorType", 1);
  SpikeDistanceDisplayType = ini.ReadInteger(o, "SpikeDistanceDisplayType", 3);
  NWESLatLon = ini.ReadBool(o, "NWESLatLon", true);
  DirAfterNum = ini.ReadBool(o, "DirAfterNum", false);
  LatFirst = ini.ReadBool(o, "LatFirst", true);
  CacheSizeCode = ini.ReadInteger(o, "CacheSizeCode", 1);
  AreaUnit = ini.ReadInteger(o, "AreaUnits", 0);

  const char* m = kSecMainWindow;
  Top = ini.ReadInteger(m, "Top", 5);
  Left = ini.ReadInteger(m, "Left", 5);
  Width = ini.ReadInteger(m, "Width", 0);
  Height = ini.ReadInteger(m, "Height", 0);
  Maximized = ini.ReadBool(m, "Maximized", false);
  // Read in this order; the first one down wins, none means 24K.
  if (ini.ReadBool(m, "250K", false)) Scale = ScaleButton::b250K;
  else if (ini.ReadBool(m, "100K", false)) Scale = ScaleButton::b100K;
  else Scale = ScaleButton::b24K;
  if (ini.ReadBool(m, "CursorHand", false)) Tool = MouseTool::Hand;
  else if (ini.ReadBool(m, "CursorZoom", false)) Tool = MouseTool::Zoom;
  else if (ini.ReadBool(m, "CursorDraw", false)) Tool = MouseTool::Draw;
  else Tool = MouseTool::Bomb;

  ExportPath = ini.ReadString(kSecExport, "Path", "");
  AreaType = ini.ReadInteger(kSecDistArea, "AreaType", 0);
  DistType = ini.ReadInteger(kSecDistArea, "DistType", 0);
}

void ViewerOptions::Write(IniFile& ini) const {
  const char* o = kSecOptions;
  ini.WriteBool(o, "AnnotateCollars", AnnotateCollars);
  ini.WriteBool(o, "AnnAllPositions", AnnAllPositions);
  ini.WriteBool(o, "CornerTicks", CornerTicks);
  ini.WriteBool(o, "DisplayNED", DisplayNED);
  ini.WriteBool(o, "ElevSmoothing", ElevSmoothing);
  ini.WriteInteger(o, "ElevUnits", ElevUnits);
  ini.WriteBool(o, "PLS", PLS);
  ini.WriteBool(kSecPLS, "WarningShown", PLSWarningShown);
  ini.WriteBool(o, "1KGrid", Grid1K);
  ini.WriteBool(o, "DispAutoHWP", DispAutoHWP);
  ini.WriteBool(o, "DispWPName", DispWPName);
  ini.WriteBool(o, "DispWPDesc", DispWPDesc);
  ini.WriteBool(o, "DispWPNote", DispWPNote);
  ini.WriteBool(o, "HighQualityDisp", HighQualityDisp);
  ini.WriteInteger(o, "PenColor", PenColor);
  ini.WriteInteger(o, "PenWidth", PenWidth);
  ini.WriteInteger(o, "DefCoorType", DefCoorType);
  ini.WriteInteger(o, "SpikeDistanceDisplayType", SpikeDistanceDisplayType);
  ini.WriteBool(o, "NWESLatLon", NWESLatLon);
  ini.WriteBool(o, "DirAfterNum", DirAfterNum);
  ini.WriteBool(o, "LatFirst", LatFirst);
  ini.WriteInteger(o, "CacheSizeCode", CacheSizeCode);
  ini.WriteInteger(o, "AreaUnits", AreaUnit);

  const char* m = kSecMainWindow;
  ini.WriteInteger(m, "Top", Top);
  ini.WriteInteger(m, "Left", Left);
  ini.WriteInteger(m, "Width", Width);
  ini.WriteInteger(m, "Height", Height);
  ini.WriteBool(m, "250K", Scale == ScaleButton::b250K);
  ini.WriteBool(m, "100K", Scale == ScaleButton::b100K);
  ini.WriteBool(m, "24K", Scale == ScaleButton::b24K);
  ini.WriteBool(m, "CursorBomb", Tool == MouseTool::Bomb);
  ini.WriteBool(m, "CursorHand", Tool == MouseTool::Hand);
  ini.WriteBool(m, "CursorZoom", Tool == MouseTool::Zoom);
  ini.WriteBool(m, "CursorDraw", Tool == MouseTool::Draw);

  ini.WriteString(kSecExport, "Path", ExportPath);
  ini.WriteInteger(kSecDistArea, "AreaType", AreaType);
  ini.WriteInteger(kSecDistArea, "DistType", DistType);
}

WindowBounds ReadWindowBounds(const IniFile& ini, const std::string& section,
                              const WindowBounds& designed) {
  WindowBounds b;
  b.Top = ini.ReadInteger(section, "Top", designed.Top);
  b.Left = ini.ReadInteger(section, "Left", designed.Left);
  b.Width = ini.ReadInteger(section, "Width", designed.Width);
  b.Height = ini.ReadInteger(section, "Height", designed.Height);
  return b;
}

void WriteWindowBounds(IniFile& ini, const std::string& section, const WindowBounds& b) {
  ini.WriteInteger(section, "Top", b.Top);
  ini.WriteInteger(section, "Left", b.Left);
  ini.WriteInteger(section, "Width", b.Width);
  ini.WriteInteger(section, "Height", b.Height);
}

WindowBounds MainWindowBounds(const ViewerOptions& o, int screenWidth, int screenHeight) {
  WindowBounds b{o.Top, o.Left, o.Width, o.Height};
  if (b.Width <= 0) b.Width = screenWidth - 10;
  if (b.Height <= 0) b.Height = screenHeight - 25;
  return b;
}

WindowBounds DefaultMainWindowBounds(int screenWidth, int screenHeight) {
  WindowBounds b;
  b.Top = 5;
  b.Left = 5;
  b.Width = screenWidth - 10;
  b.Height = screenHeight - b.Top - 25;
  return b;
}

WindowBounds DefaultLoggerBounds(int screenWidth, int screenHeight) {
  WindowBounds b;
  b.Width = screenWidth / 4;
  b.Height = screenHeight / 4;
  b.Left = screenWidth - b.Width - 5;
  b.Top = screenHeight - b.Height - 25;
  return b;
}

std::vector<std::string> OutdatedPlaceNameFiles(const fs::path& dbDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dbDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    const fs::path& dbf = it->path();
    if (!common::EqualsNoCase(dbf.extension().string(), ".dbf")) continue;
    std::optional<fs::path> pnf = FindNoCase(dbDir, dbf.stem().string() + ".PNF");
    if (pnf) {
      std::error_code e1, e2;
      auto pnfTime = fs::last_write_time(*pnf, e1);
      auto dbfTime = fs::last_write_time(dbf, e2);
      if (!e1 && !e2 && pnfTime >= dbfTime) continue;
    }
    names.push_back(dbf.filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string PlaceNameUpdateQuestion(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) {
    if (!list.empty()) list += ";  ";
    list += n;
  }
  return "These placename database file(s) need to be updated for use with this Cartavo "
         "program version:\r\n\r\n" +
         list + "\r\n\r\n" + "If you choose not to update these databases, they will not be " +
         "available for viewing, but you will have this option again. " +
         "Proceed with database update?";
}

ProgramCall PlaceNameConverterCall(const AppConfig& cfg, const fs::path& viewerPath) {
  ProgramCall call;
  call.Program = cfg.ProgramDir / kPlaceNameConverter;
  call.Arguments = {FolderText(cfg.DBDir) + "*.dbf", viewerPath.string()};
  return call;
}

std::string MapRestoreSection(const std::string& code) { return code + "_MapRestore"; }
std::string MeasurementBaseSection(const std::string& code) { return code + "_MeasurementBase"; }

MapSetRestore ReadMapRestore(const IniFile& ini, const std::string& code) {
  const std::string s = MapRestoreSection(code);
  MapSetRestore r;
  r.MapName = ini.ReadString(s, "MapName", "");
  r.CenterX = ini.ReadInteger(s, "MapCenterX", 0);
  r.CenterY = ini.ReadInteger(s, "MapCenterY", 0);
  r.Zoom = ini.ReadInteger(s, "Zoom", 100);
  return r;
}

void WriteMapRestore(IniFile& ini, const std::string& code, const MapSetRestore& r) {
  const std::string s = MapRestoreSection(code);
  ini.WriteString(s, "MapName", r.MapName);
  ini.WriteInteger(s, "MapCenterX", r.CenterX);
  ini.WriteInteger(s, "MapCenterY", r.CenterY);
  ini.WriteInteger(s, "Zoom", r.Zoom);
}

geodesy::LatLon ReadMeasurementBase(const IniFile& ini, const std::string& code,
                                     const geodesy::LatLon& current) {
  const std::string s = MeasurementBaseSection(code);
  geodesy::LatLon ll = current;
  ll.X = ini.ReadFloat(s, "LLX", current.X);
  ll.Y = ini.ReadFloat(s, "LLY", current.Y);
  return ll;
}

void WriteMeasurementBase(IniFile& ini, const std::string& code, const geodesy::LatLon& spike) {
  const std::string s = MeasurementBaseSection(code);
  ini.WriteFloat(s, "LLX", spike.X);
  ini.WriteFloat(s, "LLY", spike.Y);
}

}  // namespace maplib
