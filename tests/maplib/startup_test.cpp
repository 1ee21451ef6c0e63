/*
 * Checks the startup steps one by one and then as whole runs. It covers folder creation, the
 * search of mounted volumes for a data disc, command-line parsing, the check for outdated
 * place-name files, and StartViewer and StartSeamer on temporary install folders. Each test builds
 * its own Install or TempDir, so no files or recorded messages carry over between cases. The
 * RecordingUserInterface fields `statuses` and `logged` capture what startup reports, in order, so
 * tests can compare whole message lists.
 */
#include "maplib/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "maplib/mapsettable.h"
#include "tests/maplib/installtestutil.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
using installtest::Install;
using installtest::Text;
namespace fs = std::filesystem;

// With a fresh install, all six viewer folders are made beside the program folder and nothing is
// logged.
TEST(AppConfig, FolderCreation) {
  Install in;
  AppConfig c = DefaultConfig(in.bin);
  EXPECT_TRUE(CreateViewerDirectories(c, in.ui));
  for (const char* name : {"CACHE", "USER", "Images", "AutoHWP", "UPDATE", "IDZCACHE"})
    EXPECT_TRUE(fs::is_directory(in.dir / name)) << name;
  EXPECT_TRUE(in.ui.logged.empty());

  // A file where a folder should be: the others are still made, one log line.
  Install bad;
  // A plain file named USER takes the place of that folder, so creating it must fail.
  std::ofstream(bad.dir / "USER") << "in the way";
  AppConfig b = DefaultConfig(bad.bin);
  // The cache folder is pointed below the blocking file, so a second folder in the same group
  // fails too; the log still gets a single line.
  b.CacheDir = fs::path(FolderText(bad.dir / "USER" / "sub"));
  // The call reports failure, but IDZCACHE is still created, so one failure does not stop the
  // others.
  EXPECT_FALSE(CreateViewerDirectories(b, bad.ui));
  EXPECT_TRUE(fs::is_directory(bad.dir / "IDZCACHE"));
  EXPECT_EQ(bad.ui.logged, std::vector<std::string>{
                               "Exception while forcing CACHE, USER, Image, AutoHWP, UPDATE or BMPDir directories."});

  // The seamer's own folder set is checked the same way: Mosaika is blocked, UPDATE is still made,
  // and the one log line names only MosaikaDir.
  Install seam;
  std::ofstream(seam.dir / "Mosaika") << "in the way";
  AppConfig s = DefaultConfig(seam.bin);
  EXPECT_FALSE(CreateSeamerDirectories(s, seam.ui));
  EXPECT_EQ(seam.ui.logged, std::vector<std::string>{"Exception while forcing MosaikaDir directories."});
  EXPECT_TRUE(fs::is_directory(seam.dir / "UPDATE"));
}

// ScanForDataDisc takes a list of volumes, picks the optical one and sets both DataDir and
// DataDirSetting as folder text ending in one slash.
TEST(AppConfig, DataDiscScan) {
  testsupport::TempDir disc;
  fs::create_directory(disc / "mapdata");  // a plain iso9660 disc shows lower case
  // The root volume is not optical, so only the second entry can be the data disc.
  std::vector<Volume> volumes = {{"/", "/dev/sda1", "ext4", "", false},
                                 {disc.path(), "/dev/sr0", "iso9660", "UT_DISK1", true}};
  AppConfig c = DefaultConfig("/opt/cartavo/bin");
  EXPECT_TRUE(ScanForDataDisc(c, volumes));
  // The lower-case `mapdata` folder on the disc is found and used under its own spelling, not the
  // upper-case name.
  EXPECT_EQ(Text(c.DataDir), FolderText(disc / "mapdata"));
  EXPECT_EQ(c.DataDirSetting, FolderText(disc / "mapdata"));

  // Already known: left alone.
  EXPECT_FALSE(ScanForDataDisc(c, {{"/media/other", "/dev/sr1", "udf", "", true}}));
  EXPECT_EQ(Text(c.DataDir), FolderText(disc / "mapdata"));

  // When no optical volume is present, the scan returns false and DataDir stays empty.
  AppConfig none = DefaultConfig("/opt/cartavo/bin");
  EXPECT_FALSE(ScanForDataDisc(none, {{"/", "/dev/sda1", "ext4", "", false}}));
  EXPECT_TRUE(none.DataDir.empty());

  // This mount point has no MAPDATA folder to find, so the result is the mount point plus the
  // upper-case `MAPDATA/` name.
  AppConfig bare = DefaultConfig("/opt/cartavo/bin");
  EXPECT_TRUE(ScanForDataDisc(bare, {{"/media/cdrom0", "/dev/sr0", "udf", "", true}}));
  EXPECT_EQ(Text(bare.DataDir), "/media/cdrom0/MAPDATA/");
}

// Each case gives an argument list and the expected start code, annotation file, ini file and
// count of remaining parameters. The default MapSetTable accepts UT and ID. A code is matched in
// any case and stored in upper case. `--ini` and its value are taken out of the parameters: three
// arguments become one parameter. An `.hwp` path that exists becomes the annotation file, but it
// still counts as a parameter.
TEST(CommandLine, CodesFilesAndTheIniOption) {
  testsupport::TempDir dir;
  std::ofstream(dir / "trip.hwp") << "x";
  std::ofstream(dir / "UT") << "a file named like a code";
  MapSetTable mapSets;
  struct Case {
    std::vector<std::string> args;
    std::string code;
    fs::path annotations;
    fs::path ini;
    size_t parameters;
  } cases[] = {
      {{}, "", "", "", 0},
      {{"ut"}, "UT", "", "", 1},
      {{"UT", "id"}, "ID", "", "", 2},        // the last code wins
      {{"XX"}, "", "", "", 1},                // unknown code ignored
      {{"UTAH"}, "", "", "", 1},              // not two characters
      {{"CA100"}, "", "", "", 1},             // a known code, but not two characters
      {{"N 40 30 W 111 50"}, "", "", "", 1},  // a start position stays a parameter
      {{(dir / "trip.hwp").string(), "UT"}, "UT", dir / "trip.hwp", "", 2},
      {{(dir / "missing.hwp").string()}, "", "", "", 1},
      {{"--ini", "/etc/x.ini", "ID"}, "ID", "", "/etc/x.ini", 1},
      {{"--ini=/etc/y.ini"}, "", "", "/etc/y.ini", 0},
      {{"--ini"}, "", "", "", 0},
      {{(dir / "UT").string()}, "", dir / "UT", "", 1},  // a path is not a code
  };
  for (const Case& c : cases) {
    CommandLine cl = ParseCommandLine(c.args, mapSets);
    // The first argument labels a failing case, because several cases share the same expected
    // values.
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.StartCode, c.code) << label;
    EXPECT_EQ(cl.AnnotationFile, c.annotations) << label;
    EXPECT_EQ(cl.IniFile, c.ini) << label;
    EXPECT_EQ(cl.Parameters.size(), c.parameters) << label;
  }
}

// `touch` writes a file and sets its modification time the given number of seconds in the past, so
// ages are compared exactly. A `.DBF` is outdated when it has no `.PNF` or its `.PNF` is strictly
// older. The pair is matched in any case. The list keeps the DBF's own spelling and is sorted:
// CONAMES.DBF comes before IDNAMES.dbf.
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
  touch("AZNAMES.PNF", 70);  // same age: up to date
  EXPECT_EQ(OutdatedPlaceNameFiles(db.path()), (std::vector<std::string>{"CONAMES.DBF", "IDNAMES.dbf"}));
  // The names are joined by a semicolon and two blanks, and the paragraphs are separated by CRLF
  // pairs.
  EXPECT_EQ(PlaceNameUpdateQuestion({"CONAMES.DBF", "IDNAMES.dbf"}),
            "These placename database file(s) need to be updated for use with this Cartavo "
            "program version:\r\n\r\nCONAMES.DBF;  IDNAMES.dbf\r\n\r\nIf you choose not to update "
            "these databases, they will not be available for viewing, but you will have this "
            "option again. Proceed with database update?");

  AppConfig c = DefaultConfig("/opt/cartavo/bin");
  // The converter is `pnfbuild` in the program folder. It is given a `*.dbf` pattern in the DB
  // folder, which sits beside bin, followed by the calling program's path.
  ProgramCall call = PlaceNameConverterCall(c, "/opt/cartavo/bin/cartavo");
  EXPECT_EQ(call.Program, fs::path("/opt/cartavo/bin/pnfbuild"));
  EXPECT_EQ(call.Arguments, (std::vector<std::string>{"/opt/cartavo/DB/*.dbf", "/opt/cartavo/bin/cartavo"}));
}

// With no Cartavo.ini, startup uses defaults, loads no ini, takes DataDir from the disc scan,
// takes the code from the command line and creates the folders one level above bin.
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
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Reading restart data: " + s.Config.IniPath.string() + "...",
                                                   "Check for Network INI: ...", "Checking directory structure...",
                                                   "Check CD-ROM location..."}));
  // The settings log shows DataDir as read, before the disc scan.
  ASSERT_EQ(ui.logged.size(), 1u);
  // The DataDir line has nothing between the name and the CRLF, so the value logged is the empty
  // one read from the settings.
  EXPECT_NE(ui.logged[0].find("\r\n  DataDir \r\n"), std::string::npos);

  RecordingUserInterface quiet;
  // Without an optical volume, DataDir is left empty rather than set to a guess.
  ViewerStartup noDisc = StartViewer(root / "bin", {}, {{"/", "/dev/sda1", "ext4", "", false}}, MapSetTable(), quiet);
  EXPECT_TRUE(noDisc.Config.DataDir.empty());
}

// `--ini` points at a different file, so the DBDirectory in bin/Cartavo.ini is never used. The
// chosen file's [ONCLOSE] State sets the start map set.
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

// The local file names a network file by a Windows-style relative path, which is resolved from
// bin. DBDir comes from the network file, and the local `/l/data` is not kept: the disc scan sets
// DataDir instead.
TEST(StartViewer, ANetworkFileWithoutDataDirectoryLetsTheDiscScanFillIt) {
  testsupport::TempDir root;
  fs::create_directory(root / "bin");
  std::ofstream(root / "net.ini") << "[DIRECTORIES]\r\nDBDirectory=/srv/db\r\n";
  std::ofstream(root / "bin" / "Cartavo.ini") << "[DIRECTORIES]\r\nNetINIFile=..\\net.ini\r\nDataDirectory=/l/data\r\n";
  RecordingUserInterface ui;
  ViewerStartup s = StartViewer(root / "bin", {}, {{"/media/cdrom0", "/dev/sr0", "udf", "", true}}, MapSetTable(), ui);
  EXPECT_EQ(s.Config.DataDir.generic_string(), "/media/cdrom0/MAPDATA/");
  EXPECT_EQ(s.Config.DBDir.generic_string(), "/srv/db/");
}

// The seamer reads its settings, creates its five folders one level above bin and scans for the
// disc, logging three lines. Only the first and third lines are checked.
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
