#include "maplib/appconfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "maplib/mapsettable.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

// A program installed as <root>/bin with the configuration beside it.
struct Install {
  testsupport::TempDir dir;
  fs::path bin = dir / "bin";
  RecordingUserInterface ui;
  Install() { fs::create_directory(bin); }
  fs::path Root() const { return dir.path(); }
  std::string Folder(const std::string& name) const { return FolderText(dir / name); }
  void WriteIni(const std::string& text) const { std::ofstream(bin / "Cartavo.ini") << text; }
  AppConfig ReadViewer() {
    AppConfig cfg = DefaultConfig(bin);
    IniFile ini(cfg.IniPath);
    ReadViewerConfig(cfg, ini, ui);
    return cfg;
  }
  AppConfig ReadSeamer() {
    AppConfig cfg = DefaultConfig(bin);
    IniFile ini(cfg.IniPath);
    ReadSeamerConfig(cfg, ini, ui);
    return cfg;
  }
};

std::string Text(const fs::path& p) { return p.generic_string(); }

TEST(AppConfig, MissingConfigurationGivesEveryDefault) {
  Install in;
  AppConfig c = in.ReadViewer();
  EXPECT_EQ(c.IniPath, in.bin / "Cartavo.ini");
  EXPECT_EQ(Text(c.CacheDir), in.Folder("CACHE"));
  EXPECT_EQ(Text(c.DBDir), in.Folder("DB"));
  EXPECT_EQ(Text(c.UserDir), in.Folder("USER"));
  EXPECT_EQ(Text(c.MosaikaDir), in.Folder("Mosaika"));
  EXPECT_EQ(Text(c.ImagesDir), in.Folder("Images"));
  EXPECT_EQ(Text(c.BMPDir), in.Folder("Images"));
  EXPECT_EQ(Text(c.AutoHWPDir), in.Folder("AutoHWP"));
  EXPECT_EQ(Text(c.UpdateDir), in.Folder("UPDATE"));
  EXPECT_EQ(Text(c.IDZCacheDir), in.Folder("IDZCACHE"));
  EXPECT_TRUE(c.DataDir.empty());
  EXPECT_TRUE(c.DataDirSetting.empty());
  EXPECT_TRUE(c.IDZBasePath.empty());
  EXPECT_TRUE(c.DiskPaths.empty());
  EXPECT_TRUE(c.ForceCDSource);
  EXPECT_TRUE(c.StartMapSet.empty());
  EXPECT_EQ(c.AnnotationFile, fs::path(in.Folder("USER")) / "Cartavo.hwp");
  EXPECT_FALSE(c.MasterOfUniverse);
  EXPECT_TRUE(c.AnnotateCollars);
  EXPECT_FALSE(c.AnnAllPositions);
  EXPECT_EQ(c.CvmCallerId, kDefaultCvmCallerId);
  ASSERT_EQ(in.ui.statuses.size(), 2u);
  EXPECT_EQ(in.ui.statuses[0], "Reading restart data: " + c.IniPath.string() + "...");
  EXPECT_EQ(in.ui.statuses[1], "Check for Network INI: ...");
}

TEST(AppConfig, ConfigurationFoundWhateverItsCase) {
  Install in;
  std::ofstream(in.bin / "CARTAVO.INI") << "[ONCLOSE]\r\nState=ID\r\n";
  AppConfig c = in.ReadViewer();
  EXPECT_EQ(c.IniPath, in.bin / "CARTAVO.INI");
  EXPECT_EQ(c.StartMapSet, "ID");
}

TEST(AppConfig, KeysAreReadAndPathsResolved) {
  Install in;
  in.WriteIni("[DRIVES]\r\nE=/media/cdrom0\r\n"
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
  EXPECT_EQ(c.CvmCallerId, 0x1234ABCDu);
  EXPECT_EQ(Text(c.DataDir), "/media/cdrom0/MAPDATA/");
  EXPECT_EQ(c.DataDirSetting, "/media/cdrom0/MAPDATA/");  // expanded, as it is written back
  EXPECT_EQ(Text(c.CacheDir), FolderText(in.Root().parent_path() / "bigdisk" / "cache"));
  EXPECT_EQ(Text(c.DBDir), "/srv/maps/db/");
  EXPECT_EQ(Text(c.UserDir), in.Folder("Mine"));
  EXPECT_EQ(Text(c.IDZBasePath), "/srv/elev/");
  EXPECT_EQ(c.DiskPaths, "/srv/disc1/;/media/cdrom0/UT/;" + in.Folder("more"));
  EXPECT_EQ(c.DiskPathList.size(), 3u);
  EXPECT_FALSE(c.ForceCDSource);
  EXPECT_EQ(c.AnnotationFile, "/home/u/trip.hwp");
  EXPECT_EQ(c.StartMapSet, "UT");
  EXPECT_TRUE(c.MasterOfUniverse);
  EXPECT_FALSE(c.AnnotateCollars);
  EXPECT_TRUE(c.AnnAllPositions);
}

TEST(AppConfig, DriveLettersWithoutAMappingAreNeverGuessed) {
  Install in;
  in.WriteIni("[DIRECTORIES]\r\nDataDirectory=E:\\MAPDATA\\\r\nCacheDirectory=D:\\CACHE\\\r\n"
              "CDROM1=F:\\UT\\\r\nCDROM2=/srv/disc2\r\n");
  AppConfig c = in.ReadViewer();
  EXPECT_TRUE(c.DataDir.empty());
  EXPECT_EQ(c.DataDirSetting, "E:\\MAPDATA\\");  // kept for writing back
  EXPECT_EQ(Text(c.CacheDir), in.Folder("CACHE"));
  EXPECT_EQ(c.DiskPaths, "/srv/disc2/");
  int mentions = 0;
  for (const std::string& l : in.ui.logged)
    mentions += l.find("DataDirectory 'E:\\MAPDATA\\'") != std::string::npos ||
                l.find("CacheDirectory 'D:\\CACHE\\'") != std::string::npos ||
                l.find("CDROM1 'F:\\UT\\'") != std::string::npos;
  EXPECT_EQ(mentions, 3);

  // The unresolved setting survives a shut-down on this machine.
  IniFile out;
  WriteShutdownKeys(out, c);
  EXPECT_EQ(out.ReadString("DIRECTORIES", "DataDirectory", ""), "E:\\MAPDATA\\");
}

TEST(AppConfig, SettingsLogEntry) {
  Install in;
  in.WriteIni("[DIRECTORIES]\r\nDataDirectory=/srv/data\r\nCDROM2=/a\r\nCDROM5=/b\r\n"
              "NetINIFile=/nowhere/net.ini\r\n");
  AppConfig c = in.ReadViewer();
  ASSERT_FALSE(in.ui.logged.empty());
  EXPECT_EQ(in.ui.logged.back(),
            "Settings from Preset/INI file '" + c.IniPath.string() + "'" +
                "\r\n  HelpFile " + Text(c.HelpFile) +
                "\r\n  NetINIFile /nowhere/net.ini" +
                "\r\n  CACHEDir " + in.Folder("CACHE") +
                "\r\n  IDZCacheDir " + in.Folder("IDZCACHE") +
                "\r\n  DBDir " + in.Folder("DB") +
                "\r\n  ImageDir " + in.Folder("Images") +
                "\r\n  AutoHWPDir " + in.Folder("AutoHWP") +
                "\r\n  UpdateDir " + in.Folder("UPDATE") +
                "\r\n  UserDir " + in.Folder("USER") +
                "\r\n  Mosaika " + in.Folder("Mosaika") +
                "\r\n  DataDir /srv/data/" +
                "\r\n  DiskPaths /a/;/b/" +
                "\r\n  FCDS ON");
  EXPECT_EQ(in.ui.statuses.back(), "Check for Network INI: /nowhere/net.ini...");
}

// Which keys of the network file win over the local ones, for each program.
TEST(AppConfig, NetworkFileOverridesItsKeys) {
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
      {"CDROM1", "/l/c1", "/n/c1", true, true, [](auto& c) { return c.CDROM[0]; }},
      {"CDROM8", "/l/c8", "/n/c8", true, true, [](auto& c) { return c.CDROM[7]; }},
      {"ForceCDSource", "1", "0", true, true,
       [](auto& c) { return std::string(c.ForceCDSource ? "1" : "0"); }},
      {"CacheDirectory", "/l/cache", "/n/cache", false, true, [](auto& c) { return Text(c.CacheDir); }},
      {"MosaikaDir", "/l/mos", "/n/mos", false, true, [](auto& c) { return Text(c.MosaikaDir); }},
      {"IDZBasePath", "/l/idz", "/n/idz", false, false, [](auto& c) { return Text(c.IDZBasePath); }},
  };
  for (const Case& k : cases) {
    for (bool seamer : {false, true}) {
      Install in;
      std::ofstream(in.dir / "net.ini") << "[DIRECTORIES]\r\n" << k.key << "=" << k.net << "\r\n";
      in.WriteIni(std::string("[DIRECTORIES]\r\nNetINIFile=..\\net.ini\r\n") + k.key + "=" +
                  k.local + "\r\n");
      AppConfig c = seamer ? in.ReadSeamer() : in.ReadViewer();
      bool overrides = seamer ? k.seamerOverrides : k.viewerOverrides;
      std::string expected = overrides ? k.net : k.local;
      if (expected[0] == '/' && std::string(k.key).rfind("CDROM", 0) != 0) expected += "/";
      EXPECT_EQ(k.get(c), expected) << k.key << (seamer ? " (seamer)" : " (viewer)");
    }
  }
}

TEST(AppConfig, NetworkFileWithoutAKeyKeepsTheLocalValue) {
  for (bool seamer : {false, true}) {
    Install in;
    std::ofstream(in.dir / "net.ini") << "[DIRECTORIES]\r\nDBDirectory=/n/db\r\n";
    in.WriteIni("[DIRECTORIES]\r\nNetINIFile=" + (in.dir / "net.ini").string() +
                "\r\nDataDirectory=/l/data\r\nUserDirectory=/l/user\r\nCDROM2=/l/c2\r\n"
                "ForceCDSource=0\r\n");
    AppConfig c = seamer ? in.ReadSeamer() : in.ReadViewer();
    EXPECT_EQ(Text(c.DBDir), "/n/db/");
    EXPECT_EQ(Text(c.UserDir), "/l/user/");
    EXPECT_EQ(c.DiskPaths, "/l/c2/");
    EXPECT_FALSE(c.ForceCDSource);
    // The viewer takes DataDirectory as the network file has it: absent means empty (the
    // data-disc scan then fills it); the seamer keeps the value in force.
    EXPECT_EQ(Text(c.DataDir), seamer ? "/l/data/" : "") << (seamer ? "seamer" : "viewer");
  }
}

TEST(AppConfig, MissingNetworkFileChangesNothing) {
  Install in;
  in.WriteIni("[DIRECTORIES]\r\nNetINIFile=/no/such/net.ini\r\nDataDirectory=/l/data\r\n");
  AppConfig c = in.ReadViewer();
  EXPECT_EQ(Text(c.DataDir), "/l/data/");
}

TEST(AppConfig, SeamerReadsCacheSizeAndLogsItsLines) {
  Install in;
  std::ofstream(in.dir / "net.ini") << "[DIRECTORIES]\r\nCacheDirectory=/n/cache\r\n";
  in.WriteIni("[DIRECTORIES]\r\nNetINIFile=../net.ini\r\nCDROM1=/c1\r\n[OPTIONS]\r\nCacheSizeCode=4\r\n");
  AppConfig c = in.ReadSeamer();
  EXPECT_EQ(c.CacheSizeCode, 4);
  ASSERT_EQ(in.ui.logged.size(), 3u);
  EXPECT_EQ(in.ui.logged[0], "Reading Cartavo.ini configuration file...");
  EXPECT_EQ(in.ui.logged[1], "Reading network control file " + (in.bin / "../net.ini").lexically_normal().string());
  EXPECT_EQ(in.ui.logged[2], "Settings from Preset/INI file '" + c.IniPath.string() +
                                 "'\r\n  CACHEDir /n/cache/\r\n  DBDir " + in.Folder("DB") +
                                 "\r\n  DiskPaths /c1/");
}

TEST(AppConfig, FolderCreation) {
  Install in;
  AppConfig c = DefaultConfig(in.bin);
  EXPECT_TRUE(CreateViewerDirectories(c, in.ui));
  for (const char* name : {"CACHE", "USER", "Images", "AutoHWP", "UPDATE", "IDZCACHE"})
    EXPECT_TRUE(fs::is_directory(in.dir / name)) << name;
  EXPECT_TRUE(in.ui.logged.empty());

  // A file where a folder should be: the others are still made, one log line.
  Install bad;
  std::ofstream(bad.dir / "USER") << "in the way";
  AppConfig b = DefaultConfig(bad.bin);
  b.CacheDir = fs::path(FolderText(bad.dir / "USER" / "sub"));
  EXPECT_FALSE(CreateViewerDirectories(b, bad.ui));
  EXPECT_TRUE(fs::is_directory(bad.dir / "IDZCACHE"));
  EXPECT_EQ(bad.ui.logged,
            std::vector<std::string>{
                "Exception while forcing CACHE, USER, Image, AutoHWP, UPDATE or BMPDir directories."});

  Install seam;
  std::ofstream(seam.dir / "Mosaika") << "in the way";
  AppConfig s = DefaultConfig(seam.bin);
  EXPECT_FALSE(CreateSeamerDirectories(s, seam.ui));
  EXPECT_EQ(seam.ui.logged,
            std::vector<std::string>{"Exception while forcing MosaikaDir directories."});
  EXPECT_TRUE(fs::is_directory(seam.dir / "UPDATE"));
}

TEST(AppConfig, DataDiscScan) {
  testsupport::TempDir disc;
  fs::create_directory(disc / "mapdata");  // a plain iso9660 disc shows lower case
  std::vector<Volume> volumes = {{"/", "/dev/sda1", "ext4", "", false},
                                 {disc.path(), "/dev/sr0", "iso9660", "UT_DISK1", true}};
  AppConfig c = DefaultConfig("/opt/cartavo/bin");
  EXPECT_TRUE(ScanForDataDisc(c, volumes));
  EXPECT_EQ(Text(c.DataDir), FolderText(disc / "mapdata"));
  EXPECT_EQ(c.DataDirSetting, FolderText(disc / "mapdata"));

  // Already known: left alone.
  EXPECT_FALSE(ScanForDataDisc(c, {{"/media/other", "/dev/sr1", "udf", "", true}}));
  EXPECT_EQ(Text(c.DataDir), FolderText(disc / "mapdata"));

  AppConfig none = DefaultConfig("/opt/cartavo/bin");
  EXPECT_FALSE(ScanForDataDisc(none, {{"/", "/dev/sda1", "ext4", "", false}}));
  EXPECT_TRUE(none.DataDir.empty());

  AppConfig bare = DefaultConfig("/opt/cartavo/bin");
  EXPECT_TRUE(ScanForDataDisc(bare, {{"/media/cdrom0", "/dev/sr0", "udf", "", true}}));
  EXPECT_EQ(Text(bare.DataDir), "/media/cdrom0/MAPDATA/");
}

TEST(CommandLine, CodesFilesAndTheIniOption) {
  testsupport::TempDir dir;
  std::ofstream(dir / "trip.hwp") << "x";
  std::ofstream(dir / "UT") << "a file named like a code";
  MapSetTable states;
  struct Case {
    std::vector<std::string> args;
    std::string code;
    fs::path annotations;
    fs::path ini;
    size_t parameters;
  } cases[] = {
      {{}, "", "", "", 0},
      {{"ut"}, "UT", "", "", 1},
      {{"UT", "id"}, "ID", "", "", 2},                  // the last code wins
      {{"XX"}, "", "", "", 1},                          // unknown code ignored
      {{"UTAH"}, "", "", "", 1},                        // not two characters
      {{"CA100"}, "", "", "", 1},                       // a known code, but not two characters
      {{"N 40 30 W 111 50"}, "", "", "", 1},            // a start position stays a parameter
      {{(dir / "trip.hwp").string(), "UT"}, "UT", dir / "trip.hwp", "", 2},
      {{(dir / "missing.hwp").string()}, "", "", "", 1},
      {{"--ini", "/etc/x.ini", "ID"}, "ID", "", "/etc/x.ini", 1},
      {{"--ini=/etc/y.ini"}, "", "", "/etc/y.ini", 0},
      {{"--ini"}, "", "", "", 0},
      {{(dir / "UT").string()}, "", dir / "UT", "", 1},  // a path is not a code
  };
  for (const Case& c : cases) {
    CommandLine cl = ParseCommandLine(c.args, states);
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.StartCode, c.code) << label;
    EXPECT_EQ(cl.AnnotationFile, c.annotations) << label;
    EXPECT_EQ(cl.IniFile, c.ini) << label;
    EXPECT_EQ(cl.Parameters.size(), c.parameters) << label;
  }
}

TEST(ViewerOptions, DefaultsFromAnEmptyFile) {
  ViewerOptions o;
  o.PenWidth = 99;
  o.Read(IniFile());
  ViewerOptions d;
  EXPECT_EQ(o.PenWidth, 2);
  EXPECT_EQ(o.PenColor, 16711680);
  EXPECT_EQ(o.DefCoorType, 1);
  EXPECT_EQ(o.SpikeDistanceDisplayType, 3);
  EXPECT_EQ(o.CacheSizeCode, 1);
  EXPECT_TRUE(o.ElevSmoothing && o.DispAutoHWP && o.DispWPDesc && o.HighQualityDisp);
  EXPECT_TRUE(o.NWESLatLon && o.LatFirst && o.AnnotateCollars);
  EXPECT_FALSE(o.DirAfterNum || o.DispWPName || o.DispWPNote || o.Grid1K || o.PLS ||
               o.CornerTicks || o.DisplayNED || o.MasterOfUniverse || o.AnnAllPositions);
  EXPECT_EQ(o.Top, 5);
  EXPECT_EQ(o.Left, 5);
  EXPECT_EQ(o.Width, 0);
  EXPECT_EQ(o.Height, 0);
  EXPECT_EQ(o.Scale, ScaleButton::b24K);
  EXPECT_EQ(o.Tool, MouseTool::Bomb);
}

TEST(ViewerOptions, WriteThenReadGivesTheSameAndButtonsReadInOrder) {
  ViewerOptions o;
  o.PenColor = 255;
  o.Grid1K = true;
  o.DispWPDesc = false;
  o.ElevUnits = 1;
  o.Top = -20;
  o.Width = 1200;
  o.Scale = ScaleButton::b100K;
  o.Tool = MouseTool::Draw;
  o.ExportPath = "/home/u/export";
  o.AreaType = 2;
  o.PLSWarningShown = true;
  IniFile ini;
  o.Write(ini);
  EXPECT_EQ(ini.ReadString("OPTIONS", "1KGrid", ""), "1");
  EXPECT_EQ(ini.ReadString("_CRVmain", "100K", ""), "1");
  EXPECT_EQ(ini.ReadString("_CRVmain", "24K", ""), "0");
  EXPECT_EQ(ini.ReadString("PLS", "WarningShown", ""), "1");
  EXPECT_FALSE(ini.ValueExists("_CRVmain", "Maximized"));
  EXPECT_FALSE(ini.ValueExists("OPTIONS", "MasterOfUniverse"));
  ViewerOptions r;
  r.Read(ini);
  EXPECT_EQ(r.PenColor, 255);
  EXPECT_TRUE(r.Grid1K);
  EXPECT_FALSE(r.DispWPDesc);
  EXPECT_EQ(r.ElevUnits, 1);
  EXPECT_EQ(r.Top, -20);
  EXPECT_EQ(r.Width, 1200);
  EXPECT_EQ(r.Scale, ScaleButton::b100K);
  EXPECT_EQ(r.Tool, MouseTool::Draw);
  EXPECT_EQ(r.ExportPath, "/home/u/export");
  EXPECT_EQ(r.AreaType, 2);
  EXPECT_TRUE(r.PLSWarningShown);

  // Several buttons down (a hand-edited file): the first in reading order wins.
  struct Case {
    const char* keys;
    ScaleButton scale;
    MouseTool tool;
  } cases[] = {
      {"24K=1\r\n250K=1\r\n100K=1\r\n", ScaleButton::b250K, MouseTool::Bomb},
      {"100K=1\r\n24K=1\r\nCursorDraw=1\r\nCursorZoom=1\r\n", ScaleButton::b100K, MouseTool::Zoom},
      {"CursorBomb=1\r\nCursorHand=1\r\nCursorZoom=1\r\n", ScaleButton::b24K, MouseTool::Hand},
      {"250K=0\r\n100K=0\r\n24K=0\r\nCursorBomb=0\r\n", ScaleButton::b24K, MouseTool::Bomb},
  };
  for (const Case& c : cases) {
    IniFile f;
    f.Parse(std::string("[_CRVmain]\r\n") + c.keys);
    ViewerOptions v;
    v.Read(f);
    EXPECT_EQ(v.Scale, c.scale) << c.keys;
    EXPECT_EQ(v.Tool, c.tool) << c.keys;
  }
}

TEST(WindowBounds, DesignedBoundsUntilSaved) {
  IniFile ini;
  WindowBounds designed{10, 20, 300, 200};
  WindowBounds b = ReadWindowBounds(ini, "_Logger", designed);
  EXPECT_EQ(b.Width, 300);
  WriteWindowBounds(ini, "_Logger", {1, 2, 3, 4});
  b = ReadWindowBounds(ini, "_logger", designed);
  EXPECT_EQ(b.Top, 1);
  EXPECT_EQ(b.Left, 2);
  EXPECT_EQ(b.Width, 3);
  EXPECT_EQ(b.Height, 4);
}

TEST(MapSetRestore, SectionsPerMapSet) {
  IniFile ini;
  EXPECT_EQ(MapRestoreSection("UT"), "UT_MapRestore");
  EXPECT_EQ(MeasurementBaseSection("UT"), "UT_MeasurementBase");

  MapSetRestore none = ReadMapRestore(ini, "UT");
  EXPECT_EQ(none.MapName, "");
  EXPECT_EQ(none.CenterX, 0);
  EXPECT_EQ(none.CenterY, 0);
  EXPECT_EQ(none.Zoom, 100);

  WriteMapRestore(ini, "UT", {"Salt Lake City North; 24K", 3000, 3700, 50});
  WriteMapRestore(ini, "ID", {"/home/u/Mosaika/boise.cv3", 10, 20, 200});
  WriteMeasurementBase(ini, "UT", {-111.8874L, 40.77575L});
  IniFile again;
  again.Parse(ini.Text());
  MapSetRestore ut = ReadMapRestore(again, "ut");
  EXPECT_EQ(ut.MapName, "Salt Lake City North; 24K");
  EXPECT_EQ(ut.CenterX, 3000);
  EXPECT_EQ(ut.CenterY, 3700);
  EXPECT_EQ(ut.Zoom, 50);
  EXPECT_EQ(ReadMapRestore(again, "ID").MapName, "/home/u/Mosaika/boise.cv3");
  EXPECT_EQ(ReadMapRestore(again, "CO").Zoom, 100);

  geodesy::LatLon current{-100, 45};
  geodesy::LatLon utSpike = ReadMeasurementBase(again, "UT", current);
  EXPECT_DOUBLE_EQ(static_cast<double>(utSpike.X), -111.8874);
  EXPECT_DOUBLE_EQ(static_cast<double>(utSpike.Y), 40.77575);
  geodesy::LatLon idSpike = ReadMeasurementBase(again, "ID", current);  // none stored
  EXPECT_EQ(idSpike.X, -100);
  EXPECT_EQ(idSpike.Y, 45);
}

TEST(AppConfig, ShutdownKeys) {
  AppConfig c = DefaultConfig("/opt/cartavo/bin");
  c.SetDataDir("/media/cdrom0/MAPDATA");
  c.AnnotationFile = "/home/u/trip.hwp";
  IniFile ini;
  WriteShutdownKeys(ini, c);
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "DataDirectory", ""), "/media/cdrom0/MAPDATA/");
  EXPECT_EQ(ini.ReadString("WAYPOINTS", "Filename", ""), "/home/u/trip.hwp");
  c.SetDataDir("");
  WriteShutdownKeys(ini, c);
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "DataDirectory", "x"), "");
}

}  // namespace

namespace {

using namespace maplib;
namespace fs = std::filesystem;

TEST(WindowBounds, MapWindowAndLoggerPlacements) {
  ViewerOptions o;  // width and height 0: from the screen
  WindowBounds b = MainWindowBounds(o, 1920, 1080);
  EXPECT_EQ(b.Top, 5);
  EXPECT_EQ(b.Left, 5);
  EXPECT_EQ(b.Width, 1910);
  EXPECT_EQ(b.Height, 1055);
  o.Width = 800;
  o.Height = -3;
  b = MainWindowBounds(o, 1920, 1080);
  EXPECT_EQ(b.Width, 800);
  EXPECT_EQ(b.Height, 1055);

  WindowBounds d = DefaultMainWindowBounds(1920, 1080);
  EXPECT_EQ(d.Top, 5);
  EXPECT_EQ(d.Left, 5);
  EXPECT_EQ(d.Width, 1910);
  EXPECT_EQ(d.Height, 1050);
  WindowBounds l = DefaultLoggerBounds(1920, 1080);
  EXPECT_EQ(l.Width, 480);
  EXPECT_EQ(l.Height, 270);
  EXPECT_EQ(l.Left + l.Width, 1915);
  EXPECT_EQ(l.Top + l.Height, 1055);
}

TEST(PlaceNameUpdate, OutdatedFilesQuestionAndConverterCall) {
  testsupport::TempDir db;
  auto touch = [&](const char* name, int ageSeconds) {
    std::ofstream(db / name) << "x";
    fs::last_write_time(db / name, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
  };
  touch("UTNAMES.DBF", 100);
  touch("UTNAMES.PNF", 50);  // newer: up to date
  touch("IDNAMES.dbf", 50);
  touch("idnames.pnf", 100);  // older: needs updating
  touch("CONAMES.DBF", 10);   // no .PNF at all
  touch("AZNAMES.DBF", 70);
  touch("AZNAMES.PNF", 70);   // same age: up to date
  EXPECT_EQ(OutdatedPlaceNameFiles(db.path()),
            (std::vector<std::string>{"CONAMES.DBF", "IDNAMES.dbf"}));
  EXPECT_EQ(PlaceNameUpdateQuestion({"CONAMES.DBF", "IDNAMES.dbf"}),
            "These placename database file(s) need to be updated for use with this Cartavo "
            "program version:\r\n\r\nCONAMES.DBF;  IDNAMES.dbf\r\n\r\nIf you choose not to update "
            "these databases, they will not be available for viewing, but you will have this "
            "option again. Proceed with database update?");

  AppConfig c = DefaultConfig("/opt/cartavo/bin");
  ProgramCall call = PlaceNameConverterCall(c, "/opt/cartavo/bin/cartavo");
  EXPECT_EQ(call.Program, fs::path("/opt/cartavo/bin/PNFBUILD"));
  EXPECT_EQ(call.Arguments, (std::vector<std::string>{"/opt/cartavo/DB/*.dbf", "/opt/cartavo/bin/cartavo"}));
}

}  // namespace

namespace {

using namespace maplib;
namespace fs = std::filesystem;

TEST(StartViewer, NoConfigurationStartsWithDefaultsAndTheDataDisc) {
  testsupport::TempDir root, disc;
  fs::create_directory(root / "bin");
  fs::create_directory(disc / "MAPDATA");
  std::vector<Volume> withDisc = {{"/", "/dev/sda1", "ext4", "", false},
                                  {disc.path(), "/dev/sr0", "iso9660", "UT_DISK1", true}};
  RecordingUserInterface ui;
  ViewerStartup s = StartViewer(root / "bin", {"ut"}, withDisc, MapSetTable(), ui);
  EXPECT_FALSE(s.Ini.Loaded());
  EXPECT_EQ(s.Config.DataDir.generic_string(), FolderText(disc / "MAPDATA"));
  EXPECT_EQ(s.Command.StartCode, "UT");
  EXPECT_TRUE(fs::is_directory(root / "CACHE"));
  EXPECT_TRUE(fs::is_directory(root / "IDZCACHE"));
  EXPECT_FALSE(fs::exists(root / "bin" / "Cartavo.ini"));  // reading writes nothing
  EXPECT_EQ(ui.statuses,
            (std::vector<std::string>{"Reading restart data: " + s.Config.IniPath.string() + "...",
                                      "Check for Network INI: ...", "Checking directory structure...",
                                      "Check CD-ROM location..."}));
  // The settings log shows DataDir as read, before the disc scan.
  ASSERT_EQ(ui.logged.size(), 1u);
  EXPECT_NE(ui.logged[0].find("\r\n  DataDir \r\n"), std::string::npos);

  RecordingUserInterface quiet;
  ViewerStartup noDisc = StartViewer(root / "bin", {}, {{"/", "/dev/sda1", "ext4", "", false}},
                                     MapSetTable(), quiet);
  EXPECT_TRUE(noDisc.Config.DataDir.empty());
}

TEST(StartViewer, IniOptionReplacesTheConfigurationBesideTheProgram) {
  testsupport::TempDir root;
  fs::create_directories(root / "bin");
  fs::create_directories(root / "demo" / "DB");
  std::ofstream(root / "bin" / "Cartavo.ini") << "[DIRECTORIES]\r\nDBDirectory=/not/this\r\n";
  std::ofstream(root / "demo" / "Cartavo.ini")
      << "[DIRECTORIES]\r\nDBDirectory=" << (root / "demo" / "DB").string() << "\r\n[ONCLOSE]\r\nState=TN\r\n";
  RecordingUserInterface ui;
  ViewerStartup s =
      StartViewer(root / "bin", {"--ini", (root / "demo" / "Cartavo.ini").string()}, {}, MapSetTable(), ui);
  EXPECT_TRUE(s.Ini.Loaded());
  EXPECT_EQ(s.Config.IniPath, root / "demo" / "Cartavo.ini");
  EXPECT_EQ(FolderText(s.Config.DBDir), FolderText(root / "demo" / "DB"));
  EXPECT_EQ(s.Config.StartMapSet, "TN");
  EXPECT_TRUE(s.Command.AnnotationFile.empty());  // the option's file is not an annotation file
}

TEST(StartViewer, ANetworkFileWithoutDataDirectoryLetsTheDiscScanFillIt) {
  testsupport::TempDir root;
  fs::create_directory(root / "bin");
  std::ofstream(root / "net.ini") << "[DIRECTORIES]\r\nDBDirectory=/srv/db\r\n";
  std::ofstream(root / "bin" / "Cartavo.ini")
      << "[DIRECTORIES]\r\nNetINIFile=..\\net.ini\r\nDataDirectory=/l/data\r\n";
  RecordingUserInterface ui;
  ViewerStartup s = StartViewer(root / "bin", {}, {{"/media/cdrom0", "/dev/sr0", "udf", "", true}},
                                MapSetTable(), ui);
  EXPECT_EQ(s.Config.DataDir.generic_string(), "/media/cdrom0/MAPDATA/");
  EXPECT_EQ(s.Config.DBDir.generic_string(), "/srv/db/");
}

TEST(StartSeamer, ReadsCreatesAndScans) {
  testsupport::TempDir root;
  fs::create_directory(root / "bin");
  RecordingUserInterface ui;
  SeamerStartup s = StartSeamer(root / "bin", {{"/media/cdrom0", "/dev/sr0", "iso9660", "", true}}, ui);
  EXPECT_EQ(s.Config.DataDir.generic_string(), "/media/cdrom0/MAPDATA/");
  for (const char* name : {"CACHE", "USER", "AutoHWP", "Mosaika", "UPDATE"})
    EXPECT_TRUE(fs::is_directory(root / name)) << name;
  ASSERT_EQ(ui.logged.size(), 3u);
  EXPECT_EQ(ui.logged[0], "Reading Cartavo.ini configuration file...");
  EXPECT_EQ(ui.logged[2], "Finding a CD-ROM location...");
}

}  // namespace
