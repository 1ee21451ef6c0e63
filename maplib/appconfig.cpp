/*
 * Fills an AppConfig from the configuration file, with the viewer and seamer variants sharing one
 * ReadConfig. It reads the local file's keys first, then an optional network file whose keys
 * replace some of them, and finally resolves the CDROM settings into DiskPathList and DiskPaths.
 * Every path setting is resolved against ProgramDir and the [DRIVES] map read first; settings that
 * cannot be resolved are logged and skipped, or kept as text. Callers start from DefaultConfig,
 * because absent keys keep its folders. The file also writes the folder keys of a one-folder map
 * set and the shut-down keys.
 */
#include "maplib/appconfig.h"

#include <optional>
#include <system_error>

#include "common/text1252.h"

namespace maplib {

namespace fs = std::filesystem;

namespace {

enum class Variant { Viewer, Seamer };

// Round-trips through FolderText, so every folder takes the same textual form.
fs::path AsFolder(const fs::path& p) { return fs::path(FolderText(p)); }

fs::path DefaultFolder(const fs::path& programDir, const char* setting) {
  // The result is dereferenced unchecked, so each setting passed here must resolve with no drive
  // map.
  return AsFolder(*ResolveSettingPath(setting, programDir));
}

// Which network configuration file may replace a folder setting.
enum class NetworkOverride { None, Both, SeamerOnly };

// The folder settings of [DIRECTORIES] (an empty or missing key keeps DefaultConfig's
// folder), in the order they are read.
struct FolderKey {
  const char* name;
  // The AppConfig field the key fills, so one loop can read every folder.
  fs::path AppConfig::*member;
  // None is read only from the local file; Both lets either variant's network file replace it;
  // SeamerOnly lets only the seamer's network file replace it.
  NetworkOverride network;
};
const FolderKey kFolderKeys[] = {
    {"CacheDirectory", &AppConfig::CacheDir, NetworkOverride::SeamerOnly},
    {"DBDirectory", &AppConfig::DBDir, NetworkOverride::Both},
    {"UserDirectory", &AppConfig::UserDir, NetworkOverride::Both},
    {"MosaikaDir", &AppConfig::MosaikaDir, NetworkOverride::SeamerOnly},
    {"AutoHWPDir", &AppConfig::AutoHWPDir, NetworkOverride::Both},
    {"UpdateDir", &AppConfig::UpdateDir, NetworkOverride::Both},
    {"BMPDir", &AppConfig::BMPDir, NetworkOverride::Both},
    {"IDZBasePath", &AppConfig::IDZBasePath, NetworkOverride::None},
};

constexpr IniKey<const char*> kStartMapSetKey{kSecOnClose, "State", ""};
constexpr IniKey<bool> kForceCDSourceKey{kSecDirectories, "ForceCDSource", true};
constexpr IniKey<const char*> kNetINIFileKey{kSecDirectories, "NetINIFile", ""};
// Stored as an int for the IniKey; ReadConfig casts the value back to uint32_t.
constexpr IniKey<int> kCvmCallerIdKey{kSecOptions, "CVMCallerID", static_cast<int>(kDefaultCvmCallerId)};

// CDROM1..CDROM8.
std::string CdromKey(size_t index) { return "CDROM" + std::to_string(index + 1); }

// A folder setting of [DIRECTORIES] in `src`, or `current` when the key is absent or
// empty. A setting that cannot be resolved here keeps `current` and says so in the log.
fs::path FolderSetting(const IniFile& src, const char* key, const fs::path& current, const AppConfig& cfg,
                       UserInterface& ui) {
  // An empty value and a missing key both fall back to current.
  std::string text = src.ReadString(kSecDirectories, key, "");
  if (text.empty()) return current;
  std::optional<fs::path> p = ResolveSettingPath(text, cfg.ProgramDir, cfg.Drives);
  if (!p) {
    ui.Log(std::string("Setting ") + key + " '" + text +
           "' names a drive without a [DRIVES] entry or a network share; using '" + FolderText(current) + "'.");
    return current;
  }
  return AsFolder(*p);
}

void ReadFolder(AppConfig& cfg, const IniFile& src, const FolderKey& k, UserInterface& ui) {
  // Passes the field's present value as the fallback, so an absent key keeps the default or the
  // value the local file set.
  cfg.*k.member = FolderSetting(src, k.name, cfg.*k.member, cfg, ui);
}

// DataDirectory as read: empty stays empty; an unresolvable setting leaves DataDir empty
// (the data-disc scan and the disk dialog then find the maps) and is kept for writing back.
void ReadDataDirectory(AppConfig& cfg, const std::string& text, UserInterface& ui) {
  if (text.empty()) {
    cfg.DataDir.clear();
    cfg.DataDirSetting.clear();
    return;
  }
  // A resolvable setting goes through SetDataDir, which sets both DataDir and its write-back text
  // from the resolved folder.
  if (std::optional<fs::path> p = ResolveSettingPath(text, cfg.ProgramDir, cfg.Drives)) {
    cfg.SetDataDir(*p);
    return;
  }
  ui.Log("Setting DataDirectory '" + text +
         "' names a drive without a [DRIVES] entry or a network share; no data folder yet.");
  cfg.DataDir.clear();
  // The raw text is kept so that WriteShutdownKeys writes the setting back unchanged.
  cfg.DataDirSetting = text;
}

void BuildDiskPaths(AppConfig& cfg, UserInterface& ui) {
  // Rebuilt from scratch so that it reflects DiscPathSettings after any network override. Blank or
  // whitespace-only entries are skipped without a log line.
  cfg.DiskPathList.clear();
  cfg.DiskPaths.clear();
  for (size_t i = 0; i < cfg.DiscPathSettings.size(); ++i) {
    const std::string& text = cfg.DiscPathSettings[i];
    if (common::Trim(text).empty()) continue;
    std::optional<fs::path> p = ResolveSettingPath(text, cfg.ProgramDir, cfg.Drives);
    if (!p) {
      ui.Log("Setting " + CdromKey(i) + " '" + text +
             "' names a drive without a [DRIVES] entry or a network share; left out.");
      continue;
    }
    cfg.DiskPathList.push_back(AsFolder(*p));
    if (!cfg.DiskPaths.empty()) cfg.DiskPaths += ';';
    // Joined with ";" and no trailing separator: if CDROM1 and CDROM3 resolve to A and B, the
    // result is "A;B".
    cfg.DiskPaths += FolderText(*p);
  }
}

// The network configuration file: a shared file that points every machine at the same
// map data, its keys replacing those of the local file.
void ReadNetworkFile(AppConfig& cfg, const IniFile& net, UserInterface& ui, Variant variant) {
  // An empty value here means the network file has no DataDirectory, or has it blank.
  const std::string dataDirectory = ReadKey(net, kDataDirectoryKey);
  // The viewer takes it as written: a network file without DataDirectory empties it,
  // and the data-disc scan then fills it.
  if (variant == Variant::Viewer || !dataDirectory.empty()) ReadDataDirectory(cfg, dataDirectory, ui);
  for (const FolderKey& k : kFolderKeys)
    if (k.network == NetworkOverride::Both) ReadFolder(cfg, net, k, ui);
  for (size_t i = 0; i < cfg.DiscPathSettings.size(); ++i)
    cfg.DiscPathSettings[i] = net.ReadString(kSecDirectories, CdromKey(i), cfg.DiscPathSettings[i]);
  cfg.ForceDiscSource = net.ReadBool(kForceCDSourceKey.Section, kForceCDSourceKey.Name, cfg.ForceDiscSource);
  // The seamer also takes CacheDirectory and MosaikaDir from the network file, after the shared
  // keys.
  if (variant == Variant::Seamer)
    for (const FolderKey& k : kFolderKeys)
      if (k.network == NetworkOverride::SeamerOnly) ReadFolder(cfg, net, k, ui);
}

void ReadConfig(AppConfig& cfg, const IniFile& ini, UserInterface& ui, Variant variant) {
  // Drives come first because every ResolveSettingPath below uses the [DRIVES] map.
  cfg.Drives = DriveMap::FromIni(ini);

  cfg.StartMapSet = ReadKey(ini, kStartMapSetKey);
  ReadDataDirectory(cfg, ReadKey(ini, kDataDirectoryKey), ui);
  // Each folder falls back to the value already in cfg, normally DefaultConfig's.
  for (const FolderKey& k : kFolderKeys) ReadFolder(cfg, ini, k, ui);
  for (size_t i = 0; i < cfg.DiscPathSettings.size(); ++i)
    cfg.DiscPathSettings[i] = ini.ReadString(kSecDirectories, CdromKey(i), "");
  cfg.ForceDiscSource = ReadKey(ini, kForceCDSourceKey);
  cfg.NetworkConfigFile = ReadKey(ini, kNetINIFileKey);

  // The default annotation file follows UserDir as just read. Annotation text that cannot be
  // resolved keeps this default without a log line.
  fs::path annotations = cfg.UserDir / "Cartavo.hwp";
  std::string annText = ReadKey(ini, kAnnotationFileKey);
  if (!annText.empty())
    if (auto p = ResolveSettingPath(annText, cfg.ProgramDir, cfg.Drives)) annotations = *p;
  cfg.AnnotationFile = annotations;

  cfg.FactoryMode = ReadKey(ini, kFactoryModeKey);
  cfg.CvmCallerId = static_cast<uint32_t>(ReadKey(ini, kCvmCallerIdKey));
  cfg.AnnotateCollars = ReadKey(ini, kAnnotateCollarsKey);
  cfg.AnnAllPositions = ReadKey(ini, kAnnAllPositionsKey);
  // Only the seamer reads the cache size; the viewer's value stays at the default here.
  if (variant == Variant::Seamer) cfg.CacheSizeCode = ReadKey(ini, kCacheSizeCodeKey);

  // Resolved like any other setting.
  std::optional<fs::path> netPath;
  // An empty or unresolvable NetINIFile leaves netPath unset, and the network step is skipped.
  if (!cfg.NetworkConfigFile.empty()) netPath = ResolveSettingPath(cfg.NetworkConfigFile, cfg.ProgramDir, cfg.Drives);
  if (variant == Variant::Viewer) {
    ui.Status("Check for Network INI: " + cfg.NetworkConfigFile + "...");
    ui.ProcessEvents();
  }
  std::error_code ec;
  // The error_code overload keeps a failed stat from throwing; any error counts as "no file".
  if (netPath && fs::is_regular_file(*netPath, ec)) {
    if (variant == Variant::Seamer) ui.Log("Reading network control file " + netPath->string());
    ReadNetworkFile(cfg, IniFile(*netPath), ui, variant);
  }

  // Runs after the network file, which may have replaced CDROM settings.
  BuildDiskPaths(cfg, ui);
}

// generic_string gives forward slashes for the settings log.
std::string PathText(const fs::path& p) { return p.generic_string(); }

}  // namespace

// Writes fixed sub-folder names under dir straight into the file; cfg is not involved.
void WriteFolderKeys(IniFile& ini, const fs::path& dir) {
  auto folder = [&](const char* sub) { return FolderText(dir / sub); };
  ini.WriteString("DIRECTORIES", "DataDirectory", folder("MAPDATA"));
  ini.WriteString("DIRECTORIES", "DBDirectory", folder("DB"));
  ini.WriteString("DIRECTORIES", "CacheDirectory", folder("CACHE"));
  ini.WriteString("DIRECTORIES", "UserDirectory", folder("USER"));
  ini.WriteString("DIRECTORIES", "AutoHWPDir", folder("AutoHWP"));
  ini.WriteString("DIRECTORIES", "MosaikaDir", folder("Mosaika"));
  ini.WriteString("DIRECTORIES", "UpdateDir", folder("UPDATE"));
  ini.WriteString("DIRECTORIES", "BMPDir", folder("BMP"));
  ini.WriteString("DIRECTORIES", "IDZBasePath", folder("ELEV"));
}

fs::path ConfigFilePath(const fs::path& programDir) { return PathNoCase(programDir, kConfigFileName); }

// An empty folder clears both DataDir and the write-back text.
void AppConfig::SetDataDir(const fs::path& folder) {
  if (folder.empty()) {
    DataDir.clear();
    DataDirSetting.clear();
    return;
  }
  DataDir = AsFolder(folder);
  DataDirSetting = FolderText(folder);
}

// ProgramDir is normalised before the defaults are resolved against it. ImagesDir and BMPDir share
// a default, and IDZBasePath and DataDir stay empty.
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
  // ProcessEvents lets the status line show before the read starts.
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
  // Lines are joined with "\r\n", and each label carries its own leading spaces and trailing
  // space.
  std::string s = "Settings from Preset/INI file '" + cfg.IniPath.string() + "'";
  auto line = [&](const char* label, const std::string& value) {
    s += "\r\n";
    s += label;
    s += value;
  };
  line("  HelpFile ", PathText(cfg.HelpFile));
  line("  NetINIFile ", cfg.NetworkConfigFile);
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
  line("  FCDS ", cfg.ForceDiscSource ? "ON" : "OFF");
  return s;
}

std::string SeamerSettingsLogText(const AppConfig& cfg) {
  return "Settings from Preset/INI file '" + cfg.IniPath.string() + "'" + "\r\n  CACHEDir " + PathText(cfg.CacheDir) +
         "\r\n  DBDir " + PathText(cfg.DBDir) + "\r\n  DiskPaths " + cfg.DiskPaths;
}

void WriteShutdownKeys(IniFile& ini, const AppConfig& cfg) {
  // DataDirSetting is written rather than DataDir, so an unresolved setting survives a run on this
  // machine.
  WriteKey(ini, kDataDirectoryKey, cfg.DataDirSetting);
  WriteKey(ini, kAnnotationFileKey, cfg.AnnotationFile.generic_string());
}

}  // namespace maplib
