/*
 * Checks how the viewer and the seamer build their configuration from the INI file beside the
 * binaries. The tests cover the defaults when the file is missing, a file name in any case, keys
 * read into typed fields, paths resolved through drive mappings and relative to the install, and
 * the log and status lines that reading leaves. They also check which keys an optional network INI
 * overrides for each program, and the keys written back at shut-down. Each test builds its own
 * Install, so no state passes from one test to the next.
 */
#include "maplib/appconfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/maplib/installtestutil.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
using installtest::Install;
using installtest::Text;
namespace fs = std::filesystem;

// With no INI file, each folder falls back to a named subfolder of the install and each flag takes
// its default.
TEST(AppConfig, MissingConfigurationGivesEveryDefault) {
  Install in;
  AppConfig c = in.ReadViewer();
  // IniPath names the expected file in bin even though no file exists there.
  EXPECT_EQ(c.IniPath, in.bin / "Cartavo.ini");
  EXPECT_EQ(Text(c.CacheDir), in.Folder("CACHE"));
  EXPECT_EQ(Text(c.DBDir), in.Folder("DB"));
  EXPECT_EQ(Text(c.UserDir), in.Folder("USER"));
  EXPECT_EQ(Text(c.MosaikaDir), in.Folder("Mosaika"));
  EXPECT_EQ(Text(c.ImagesDir), in.Folder("Images"));
  // BMPDir shares the Images folder with ImagesDir by default.
  EXPECT_EQ(Text(c.BMPDir), in.Folder("Images"));
  EXPECT_EQ(Text(c.AutoHWPDir), in.Folder("AutoHWP"));
  EXPECT_EQ(Text(c.UpdateDir), in.Folder("UPDATE"));
  EXPECT_EQ(Text(c.IDZCacheDir), in.Folder("IDZCACHE"));
  EXPECT_TRUE(c.DataDir.empty());
  EXPECT_TRUE(c.DataDirSetting.empty());
  EXPECT_TRUE(c.IDZBasePath.empty());
  EXPECT_TRUE(c.DiskPaths.empty());
  EXPECT_TRUE(c.ForceDiscSource);
  EXPECT_TRUE(c.StartMapSet.empty());
  EXPECT_EQ(c.AnnotationFile, fs::path(in.Folder("USER")) / "Cartavo.hwp");
  EXPECT_FALSE(c.FactoryMode);
  EXPECT_TRUE(c.AnnotateCollars);
  EXPECT_FALSE(c.AnnAllPositions);
  EXPECT_EQ(c.CvmCallerId, kDefaultCvmCallerId);
  // There are exactly two status lines; with no NetINIFile key, the network check shows an empty
  // path.
  ASSERT_EQ(in.ui.statuses.size(), 2u);
  EXPECT_EQ(in.ui.statuses[0], "Reading restart data: " + c.IniPath.string() + "...");
  EXPECT_EQ(in.ui.statuses[1], "Check for Network INI: ...");
}

TEST(AppConfig, ConfigurationFoundWhateverItsCase) {
  Install in;
  // The file is written in upper case; it is still found, and IniPath keeps the case it has on
  // disk.
  std::ofstream(in.bin / "CARTAVO.INI") << "[ONCLOSE]\r\nState=ID\r\n";
  AppConfig c = in.ReadViewer();
  EXPECT_EQ(c.IniPath, in.bin / "CARTAVO.INI");
  EXPECT_EQ(c.StartMapSet, "ID");
}

TEST(AppConfig, KeysAreReadAndPathsResolved) {
  Install in;
  in.WriteIni(
      "[DRIVES]\r\nE=/media/cdrom0\r\n"
      "[DIRECTORIES]\r\n"
      "DataDirectory=E:\\MAPDATA\\\r\n"
      "CacheDirectory=..\\..\\bigdisk\\cache\r\n"
      "DBDirectory=/srv/maps/db/\r\n"
      "UserDirectory=..\\Mine\\\r\n"
      "IDZBasePath=/srv/elev\r\n"
      "CDROM1=/srv/disc1\r\nCDROM3=E:\\UT\\\r\nCDROM8=..\\more\r\n"
      "ForceCDSource=0\r\n"
      "[WAYPOINTS]\r\nFilename=/home/u/trip.hwp\r\n"
      "[ONCLOSE]\r\nState=UT\r\n"
      "[OPTIONS]\r\nMasterOfUniverse=1\r\nAnnotateCollars=0\r\nAnnAllPositions=1\r\n"
      "CVMCallerID=$1234ABCD\r\n");
  AppConfig c = in.ReadViewer();
  // A leading $ marks the CVMCallerID value as hexadecimal.
  EXPECT_EQ(c.CvmCallerId, 0x1234ABCDu);
  EXPECT_EQ(Text(c.DataDir), "/media/cdrom0/MAPDATA/");
  EXPECT_EQ(c.DataDirSetting, "/media/cdrom0/MAPDATA/");  // expanded, as it is written back
  // The relative cache path climbs two levels out of bin, so the expected folder is built from the
  // parent of Root().
  EXPECT_EQ(Text(c.CacheDir), FolderText(in.Root().parent_path() / "bigdisk" / "cache"));
  EXPECT_EQ(Text(c.DBDir), "/srv/maps/db/");
  EXPECT_EQ(Text(c.UserDir), in.Folder("Mine"));
  EXPECT_EQ(Text(c.IDZBasePath), "/srv/elev/");
  // Disc slots are joined with ';' in slot order (1, 3, 8), and unused slots are skipped; CDROM3
  // goes through the E: mapping and CDROM8 resolves inside the install.
  EXPECT_EQ(c.DiskPaths, "/srv/disc1/;/media/cdrom0/UT/;" + in.Folder("more"));
  EXPECT_EQ(c.DiskPathList.size(), 3u);
  EXPECT_FALSE(c.ForceDiscSource);
  EXPECT_EQ(c.AnnotationFile, "/home/u/trip.hwp");
  EXPECT_EQ(c.StartMapSet, "UT");
  // MasterOfUniverse=1 is what switches FactoryMode on.
  EXPECT_TRUE(c.FactoryMode);
  EXPECT_FALSE(c.AnnotateCollars);
  EXPECT_TRUE(c.AnnAllPositions);
}

TEST(AppConfig, DriveLettersWithoutAMappingAreNeverGuessed) {
  Install in;
  // With no [DRIVES] section, none of the drive letters E:, D: or F: can be mapped.
  in.WriteIni(
      "[DIRECTORIES]\r\nDataDirectory=E:\\MAPDATA\\\r\nCacheDirectory=D:\\CACHE\\\r\n"
      "CDROM1=F:\\UT\\\r\nCDROM2=/srv/disc2\r\n");
  AppConfig c = in.ReadViewer();
  EXPECT_TRUE(c.DataDir.empty());
  EXPECT_EQ(c.DataDirSetting, "E:\\MAPDATA\\");  // kept for writing back
  // The unresolvable cache folder falls back to the default CACHE folder, while DataDir is left
  // empty.
  EXPECT_EQ(Text(c.CacheDir), in.Folder("CACHE"));
  // CDROM1 is dropped, so only CDROM2 remains.
  EXPECT_EQ(c.DiskPaths, "/srv/disc2/");
  // Counts the log lines that name an unresolved key with its raw value; three are expected, one
  // for each key.
  int mentions = 0;
  for (const std::string& l : in.ui.logged)
    mentions += l.find("DataDirectory 'E:\\MAPDATA\\'") != std::string::npos ||
                l.find("CacheDirectory 'D:\\CACHE\\'") != std::string::npos ||
                l.find("CDROM1 'F:\\UT\\'") != std::string::npos;
  EXPECT_EQ(mentions, 3);

  // The unresolved setting survives a shut-down on this machine.
  IniFile out;
  // Shut-down writes the raw setting back, not the empty resolved folder.
  WriteShutdownKeys(out, c);
  EXPECT_EQ(out.ReadString("DIRECTORIES", "DataDirectory", ""), "E:\\MAPDATA\\");
}

TEST(AppConfig, SettingsLogEntry) {
  Install in;
  in.WriteIni(
      "[DIRECTORIES]\r\nDataDirectory=/srv/data\r\nCDROM2=/a\r\nCDROM5=/b\r\n"
      "NetINIFile=/nowhere/net.ini\r\n");
  AppConfig c = in.ReadViewer();
  ASSERT_FALSE(in.ui.logged.empty());
  // The summary lists the settings in a fixed order, each on a new line indented by two spaces;
  // DataDir gains its slash, DiskPaths are joined with ';' and the default ForceDiscSource shows
  // as FCDS ON.
  EXPECT_EQ(in.ui.logged.back(),
            "Settings from Preset/INI file '" + c.IniPath.string() + "'" + "\r\n  HelpFile " + Text(c.HelpFile) +
                "\r\n  NetINIFile /nowhere/net.ini" + "\r\n  CACHEDir " + in.Folder("CACHE") + "\r\n  IDZCacheDir " +
                in.Folder("IDZCACHE") + "\r\n  DBDir " + in.Folder("DB") + "\r\n  ImageDir " + in.Folder("Images") +
                "\r\n  AutoHWPDir " + in.Folder("AutoHWP") + "\r\n  UpdateDir " + in.Folder("UPDATE") +
                "\r\n  UserDir " + in.Folder("USER") + "\r\n  Mosaika " + in.Folder("Mosaika") +
                "\r\n  DataDir /srv/data/" + "\r\n  DiskPaths /a/;/b/" + "\r\n  FCDS ON");
  // The network file's path appears in the status even though the file does not exist.
  EXPECT_EQ(in.ui.statuses.back(), "Check for Network INI: /nowhere/net.ini...");
}

// Which keys of the network file win over the local ones, for each program.
TEST(AppConfig, NetworkFileOverridesItsKeys) {
  // Each row holds a key, its local and network values, whether the viewer and the seamer take the
  // network value, and how to read the result back.
  struct Case {
    const char* key;
    const char* local;
    const char* net;
    bool viewerOverrides;
    bool seamerOverrides;
    std::function<std::string(const AppConfig&)> get;
  } cases[] = {
      {"DataDirectory", "/l/data", "/n/data", true, true, [](auto& c) { return Text(c.DataDir); }},
      {"DBDirectory", "/l/db", "/n/db", true, true, [](auto& c) { return Text(c.DBDir); }},
      {"UserDirectory", "/l/user", "/n/user", true, true, [](auto& c) { return Text(c.UserDir); }},
      {"AutoHWPDir", "/l/auto", "/n/auto", true, true, [](auto& c) { return Text(c.AutoHWPDir); }},
      {"UpdateDir", "/l/upd", "/n/upd", true, true, [](auto& c) { return Text(c.UpdateDir); }},
      {"BMPDir", "/l/bmp", "/n/bmp", true, true, [](auto& c) { return Text(c.BMPDir); }},
      {"CDROM1", "/l/c1", "/n/c1", true, true, [](auto& c) { return c.DiscPathSettings[0]; }},
      {"CDROM8", "/l/c8", "/n/c8", true, true, [](auto& c) { return c.DiscPathSettings[7]; }},
      {"ForceCDSource", "1", "0", true, true, [](auto& c) { return std::string(c.ForceDiscSource ? "1" : "0"); }},
      {"CacheDirectory", "/l/cache", "/n/cache", false, true, [](auto& c) { return Text(c.CacheDir); }},
      {"MosaikaDir", "/l/mos", "/n/mos", false, true, [](auto& c) { return Text(c.MosaikaDir); }},
      {"IDZBasePath", "/l/idz", "/n/idz", false, false, [](auto& c) { return Text(c.IDZBasePath); }},
  };
  for (const Case& k : cases) {
    for (bool seamer : {false, true}) {
      Install in;
      std::ofstream(in.dir / "net.ini") << "[DIRECTORIES]\r\n" << k.key << "=" << k.net << "\r\n";
      // NetINIFile is given as a relative path with a backslash and must resolve to the net.ini
      // written in in.dir.
      in.WriteIni(std::string("[DIRECTORIES]\r\nNetINIFile=..\\net.ini\r\n") + k.key + "=" + k.local + "\r\n");
      AppConfig c = seamer ? in.ReadSeamer() : in.ReadViewer();
      bool overrides = seamer ? k.seamerOverrides : k.viewerOverrides;
      std::string expected = overrides ? k.net : k.local;
      // Folder keys given as absolute paths come back with a trailing slash, whereas CDROM
      // settings are compared as written, and the ForceCDSource values do not start with '/'.
      if (expected[0] == '/' && std::string(k.key).rfind("CDROM", 0) != 0) expected += "/";
      EXPECT_EQ(k.get(c), expected) << k.key << (seamer ? " (seamer)" : " (viewer)");
    }
  }
}

TEST(AppConfig, NetworkFileWithoutAKeyKeepsTheLocalValue) {
  for (bool seamer : {false, true}) {
    Install in;
    // The network file sets only DBDirectory, so every other key must keep its local value.
    std::ofstream(in.dir / "net.ini") << "[DIRECTORIES]\r\nDBDirectory=/n/db\r\n";
    in.WriteIni("[DIRECTORIES]\r\nNetINIFile=" + (in.dir / "net.ini").string() +
                "\r\nDataDirectory=/l/data\r\nUserDirectory=/l/user\r\nCDROM2=/l/c2\r\n"
                "ForceCDSource=0\r\n");
    AppConfig c = seamer ? in.ReadSeamer() : in.ReadViewer();
    EXPECT_EQ(Text(c.DBDir), "/n/db/");
    EXPECT_EQ(Text(c.UserDir), "/l/user/");
    EXPECT_EQ(c.DiskPaths, "/l/c2/");
    EXPECT_FALSE(c.ForceDiscSource);
    // The viewer takes DataDirectory as the network file has it: absent means empty (the
    // data-disc scan then fills it); the seamer keeps the value in force.
    EXPECT_EQ(Text(c.DataDir), seamer ? "/l/data/" : "") << (seamer ? "seamer" : "viewer");
  }
}

TEST(AppConfig, MissingNetworkFileChangesNothing) {
  Install in;
  // A network file that cannot be found leaves the local values in force and does not stop the
  // reading.
  in.WriteIni("[DIRECTORIES]\r\nNetINIFile=/no/such/net.ini\r\nDataDirectory=/l/data\r\n");
  AppConfig c = in.ReadViewer();
  EXPECT_EQ(Text(c.DataDir), "/l/data/");
}

TEST(AppConfig, SeamerReadsCacheSizeAndLogsItsLines) {
  Install in;
  std::ofstream(in.dir / "net.ini") << "[DIRECTORIES]\r\nCacheDirectory=/n/cache\r\n";
  // For the seamer the network CacheDirectory wins, and CacheSizeCode comes from [OPTIONS].
  in.WriteIni("[DIRECTORIES]\r\nNetINIFile=../net.ini\r\nCDROM1=/c1\r\n[OPTIONS]\r\nCacheSizeCode=4\r\n");
  AppConfig c = in.ReadSeamer();
  EXPECT_EQ(c.CacheSizeCode, 4);
  // The seamer logs exactly three lines, and its summary names only CACHEDir, DBDir and DiskPaths.
  ASSERT_EQ(in.ui.logged.size(), 3u);
  EXPECT_EQ(in.ui.logged[0], "Reading Cartavo.ini configuration file...");
  // The relative network path is resolved against bin and shown in normalised form.
  EXPECT_EQ(in.ui.logged[1], "Reading network control file " + (in.bin / "../net.ini").lexically_normal().string());
  EXPECT_EQ(in.ui.logged[2], "Settings from Preset/INI file '" + c.IniPath.string() +
                                 "'\r\n  CACHEDir /n/cache/\r\n  DBDir " + in.Folder("DB") + "\r\n  DiskPaths /c1/");
}

TEST(AppConfig, ShutdownKeys) {
  // DefaultConfig builds a configuration from the bin path alone, without reading a file.
  AppConfig c = DefaultConfig("/opt/cartavo/bin");
  // SetDataDir adds the trailing slash, and the value is written back with it.
  c.SetDataDir("/media/cdrom0/MAPDATA");
  c.AnnotationFile = "/home/u/trip.hwp";
  IniFile ini;
  WriteShutdownKeys(ini, c);
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "DataDirectory", ""), "/media/cdrom0/MAPDATA/");
  EXPECT_EQ(ini.ReadString("WAYPOINTS", "Filename", ""), "/home/u/trip.hwp");
  // Clearing the data folder writes an empty value over the earlier one rather than leaving the
  // key out, which the "x" default would expose.
  c.SetDataDir("");
  WriteShutdownKeys(ini, c);
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "DataDirectory", "x"), "");
}

}  // namespace
