/*
 * Sets up the viewer and the seamer at start. Each begins from the program directory's default
 * configuration, which may be pointed at another ini file, reads that file, creates the configured
 * folders and, when no data folder is set, takes the MAPDATA folder of the first optical volume.
 * The viewer parses its command line first and shows each step on the status line. The place-name
 * check lists .dbf files whose .PNF is missing or older, then builds the question and the
 * converter's call.
 */
#include "maplib/startup.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "common/text1252.h"
#include "maplib/mapsettable.h"
#include "maplib/winpath.h"

namespace maplib {

namespace fs = std::filesystem;

namespace {
bool ForceFolder(const fs::path& folder) {
  // An empty path is a folder the configuration leaves unset; it counts as success so it never
  // fails the batch.
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Success is judged by the folder existing afterwards, because create_directories gives false
  // for a folder that was already there; the error codes keep both calls from throwing.
  return fs::is_directory(folder, ec);
}
}  // namespace

bool CreateViewerDirectories(const AppConfig& cfg, UserInterface& ui) {
  bool ok = true;
  // ForceFolder comes before `&& ok`, so every folder is still tried after one fails, and the
  // single combined message is logged once after the loop.
  for (const fs::path* f :
       {&cfg.CacheDir, &cfg.UserDir, &cfg.ImagesDir, &cfg.AutoHWPDir, &cfg.UpdateDir, &cfg.BMPDir, &cfg.IDZCacheDir})
    ok = ForceFolder(*f) && ok;
  if (!ok) ui.Log("Exception while forcing CACHE, USER, Image, AutoHWP, UPDATE or BMPDir directories.");
  return ok;
}

bool CreateSeamerDirectories(const AppConfig& cfg, UserInterface& ui) {
  // Each seamer folder has its own log text, and the list differs from the viewer's: MosaikaDir
  // instead of the images, BMP and elevation-cache folders.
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
  // A configured DataDir wins: the scan never replaces it and returns false.
  if (!cfg.DataDir.empty()) return false;
  const Volume* disc = FirstOpticalVolume(volumes);
  if (!disc) return false;
  // iso9660 discs without extensions show their names in lower case here.
  fs::path folder = PathNoCase(disc->MountPoint, "MAPDATA");
  cfg.SetDataDir(folder);
  return true;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const MapSetTable& mapSets) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--ini" takes the next argument; as the last argument it is dropped and not kept as a
    // parameter.
    if (a == "--ini") {
      if (i + 1 < args.size()) cl.IniFile = args[++i];
      continue;
    }
    // rfind at 0 is a prefix test. "--ini=my.ini" gives "my.ini" (6 characters dropped), and
    // "--ini=" alone gives an empty IniFile, which later counts as none.
    if (a.rfind("--ini=", 0) == 0) {
      cl.IniFile = a.substr(6);
      continue;
    }
    // One argument may be kept as a parameter and also set StartCode and AnnotationFile; later
    // arguments overwrite earlier ones, so the last match wins.
    cl.Parameters.push_back(a);
    if (a.size() == 2) {
      std::string code = mapSets.MatchMapSetCode(a);
      if (!code.empty()) cl.StartCode = code;
    }
    std::error_code ec;
    // A relative name is made absolute against the current directory at parse time.
    if (!a.empty() && fs::is_regular_file(a, ec)) cl.AnnotationFile = fs::absolute(a, ec);
  }
  return cl;
}

ViewerStartup StartViewer(const fs::path& programDir, const std::vector<std::string>& args,
                          const std::vector<Volume>& volumes, const MapSetTable& mapSets, UserInterface& ui) {
  // The status text is shown and pending events run so that it is painted before the step that
  // follows.
  auto doing = [&ui](const std::string& text) {
    ui.Status(text);
    ui.ProcessEvents();
  };
  ViewerStartup s;
  // The command line comes first because its --ini decides which configuration is read.
  s.Command = ParseCommandLine(args, mapSets);
  s.Config = DefaultConfig(programDir);
  // --ini FILE: that configuration instead of the one beside the program (portable
  // installs, tests, the demo map sets). Folder defaults stay relative to the program.
  if (!s.Command.IniFile.empty()) s.Config.IniPath = fs::absolute(s.Command.IniFile).lexically_normal();
  s.Ini = IniFile(s.Config.IniPath);
  ReadViewerConfig(s.Config, s.Ini, ui);
  doing("Checking directory structure...");
  // The results of the folder creation and the disc scan are not checked here; failures only reach
  // the log.
  CreateViewerDirectories(s.Config, ui);
  doing("Check CD-ROM location...");
  ScanForDataDisc(s.Config, volumes);
  return s;
}

SeamerStartup StartSeamer(const fs::path& programDir, const std::vector<Volume>& volumes, UserInterface& ui,
                          const fs::path& iniFile) {
  SeamerStartup s;
  s.Config = DefaultConfig(programDir);
  // Unlike the viewer's --ini, this path is used as given, not made absolute or normalised.
  if (!iniFile.empty()) s.Config.IniPath = iniFile;
  s.Ini = IniFile(s.Config.IniPath);
  ReadSeamerConfig(s.Config, s.Ini, ui);
  CreateSeamerDirectories(s.Config, ui);
  // ScanForDataDisc checks DataDir itself; this test only keeps the log line from appearing when a
  // data folder is set.
  if (s.Config.DataDir.empty()) {
    ui.Log("Finding a CD-ROM location...");
    ScanForDataDisc(s.Config, volumes);
  }
  return s;
}

std::vector<std::string> OutdatedPlaceNameFiles(const fs::path& dbDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable folder gives an empty list, and iteration stops at the first error.
  for (fs::directory_iterator it(dbDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    const fs::path& dbf = it->path();
    // The extension is compared without case, so "ROADS.DBF" counts.
    if (!common::EqualsNoCase(dbf.extension().string(), ".dbf")) continue;
    std::optional<fs::path> pnf = FindNoCase(dbDir, dbf.stem().string() + ".PNF");
    if (pnf) {
      std::error_code e1, e2;
      auto pnfTime = fs::last_write_time(*pnf, e1);
      auto dbfTime = fs::last_write_time(dbf, e2);
      // The file is skipped only when both times are read and the PNF is at least as new; a failed
      // time read or an older PNF lists the dbf.
      if (!e1 && !e2 && pnfTime >= dbfTime) continue;
    }
    names.push_back(dbf.filename().string());
  }
  // Sorting makes the question's order independent of the order the directory gives.
  std::sort(names.begin(), names.end());
  return names;
}

std::string PlaceNameUpdateQuestion(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) {
    // The separator goes only between names: {"A.dbf", "B.dbf"} gives "A.dbf;  B.dbf".
    if (!list.empty()) list += ";  ";
    list += n;
  }
  return "These placename database file(s) need to be updated for use with this Cartavo "
         "program version:\r\n\r\n" +
         list + "\r\n\r\n" + "If you choose not to update these databases, they will not be " +
         "available for viewing, but you will have this option again. " + "Proceed with database update?";
}

ProgramCall PlaceNameConverterCall(const AppConfig& cfg, const fs::path& viewerPath) {
  ProgramCall call;
  call.Program = cfg.ProgramDir / kPlaceNameConverter;
  call.Arguments = {FolderText(cfg.DBDir) + "*.dbf", viewerPath.string()};
  return call;
}

}  // namespace maplib
