/*
 * Tests finding map sets in a database folder, choosing the set to start with, and the All-States
 * lock file with its check value. It also tests MapSetLoader, which opens and closes a set through
 * a Session, an IniFile, a MapTable, a MapSetTable and a recording user interface, and loading
 * every map information file for the seamer. MapSetFixture writes a two-map "ut.mi" and its
 * place-name partner into a temporary DB folder beside a bin folder that the configuration is
 * built from. The tests replace loader hooks with lambdas that record the order in which
 * LoadMapSet calls them.
 */
#include "maplib/mapsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

// Writes exact bytes in binary mode, so a test controls file sizes such as the All-States map
// information length.
void Touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each item's Text() is its code and name joined by a tab, so a whole discovery result compares in
// one expectation.
std::vector<std::string> Items(const std::vector<MapSetItem>& items) {
  std::vector<std::string> out;
  for (const MapSetItem& i : items) out.push_back(i.Text());
  return out;
}

// Only a regular .mi file with a NAMES.PNF partner, matched in any letter case, gives a set. The
// result comes in code order: AZ, ID, UT, even though the files were made in another order.
TEST(DiscoverMapSets, NeedsThePlaceNamePartnerInAnyCase) {
  testsupport::TempDir db;
  Touch(db / "UT.mi");
  Touch(db / "UTNAMES.PNF");
  Touch(db / "id.MI");
  Touch(db / "idnames.pnf");
  Touch(db / "AZ.Mi");
  Touch(db / "AZNames.Pnf");
  Touch(db / "CO.mi");  // no partner
  Touch(db / "CONAMES.DBF");
  Touch(db / "WYNAMES.PNF");  // partner without map information
  Touch(db / "readme.txt");
  Touch(db / "NV.mi.bak");
  Touch(db / "NVNAMES.PNF");
  fs::create_directory(db / "MT.mi");  // a folder is not a file
  Touch(db / "MTNAMES.PNF");
  std::vector<MapSetItem> items = DiscoverMapSets(db.path(), MapSetTable());
  EXPECT_EQ(Items(items), (std::vector<std::string>{"AZ\tArizona", "ID\tIdaho", "UT\tUtah"}));
  // items[1] is Idaho, and its MapInfoFile keeps the on-disk spelling "id.MI".
  EXPECT_EQ(items[1].MapInfoFile, db / "id.MI");
}

TEST(DiscoverMapSets, CodeFromTheFirstTwoCharactersNameFromTheWholeBase) {
  testsupport::TempDir db;
  // The code comes from the first two characters and the name from the whole base. So UTX gives
  // code UT with no name, while CA100 gives code CA with the CA100 row's name.
  for (const char* base : {"UT", "CA100", "UTX", "QQ", "__", "ut"}) {
    Touch(db / (std::string(base) + ".mi"));
    Touch(db / (std::string(base) + "NAMES.PNF"));
  }
  std::vector<MapSetItem> items = DiscoverMapSets(db.path(), MapSetTable());
  // QQ is no known set: no code, no name. "ut" beside "UT" gives the same item once.
  EXPECT_EQ(Items(items),
            (std::vector<std::string>{"\t", "CA\tCalifornia 100K", "UT\t", "UT\tUtah", "__\tAll States"}));
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(DiscoverMapSets(db / "missing", MapSetTable()).empty());
}

// The choice goes first to the command line, then to the only set available, then to the dialog.
// The dialog preselects the last used set's index in the list, or 0 when that set is absent or
// empty.
TEST(StartChoice, CommandLineThenOnlyOneThenDialog) {
  fs::path db = "/opt/cartavo/DB/";
  std::vector<MapSetItem> two = {{"ID", "Idaho", {}}, {"UT", "Utah", {}}};
  std::vector<MapSetItem> one = {{"UT", "Utah", {}}};
  struct Case {
    std::string cl;
    const std::vector<MapSetItem>* items;
    std::string last;
    StartChoice::Kind kind;
    std::string code;
    int preselect;
  } cases[] = {
      {"WY", &two, "UT", StartChoice::CommandLine, "WY", -1},
      {"", &one, "ID", StartChoice::OnlyOne, "UT", -1},
      {"", &two, "UT", StartChoice::Dialog, "", 1},
      {"", &two, "CO", StartChoice::Dialog, "", 0},
      {"", &two, "", StartChoice::Dialog, "", 0},
  };
  for (const Case& c : cases) {
    // A fresh recorder for each case, so logged lines and messages from one case cannot satisfy
    // the next.
    RecordingUserInterface ui;
    StartChoice s = ChooseStartMapSet(c.cl, *c.items, c.last, db, ui);
    EXPECT_EQ(s.kind, c.kind) << c.cl << c.last;
    EXPECT_EQ(s.Code, c.code) << c.cl << c.last;
    if (c.kind == StartChoice::Dialog) {
      EXPECT_EQ(s.Preselect, c.preselect) << c.last;
    }
    if (c.kind == StartChoice::CommandLine) {
      EXPECT_EQ(ui.logged, std::vector<std::string>{"Starting using WY from the command line."});
    }
    EXPECT_TRUE(ui.messages.empty());
  }

  RecordingUserInterface ui;
  // With no sets at all, the one error message names the DB folder passed in, and the kind is
  // NoMapSets.
  StartChoice s = ChooseStartMapSet("", {}, "UT", db, ui);
  EXPECT_EQ(s.kind, StartChoice::NoMapSets);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "No map file (*.mi) and placename data set (*.pnf) can be found to load. Typically "
            "these files would be found in the directory \"/opt/cartavo/DB/\". There is no way to "
            "recover from this error.  This problem might be solved by reinstalling Cartavo from "
            "the original distribution CD.");
}

// ---- The All-States check file ----

struct AllStatesDb {
  testsupport::TempDir db;
  // The default map information is 328 * 3 = 984 bytes. That is the length WriteAllStatesLock is
  // expected to record after the member codes.
  explicit AllStatesDb(const std::string& miBytes = std::string(328 * 3, '\0')) { Touch(db / "__.mi", miBytes); }
};

TEST(AllStatesLock, WriterAndCheckerAgree) {
  AllStatesDb a;
  std::string error;
  ASSERT_TRUE(WriteAllStatesLock(a.db.path(), "AZCOUT", &error)) << error;
  std::string text = ReadAll(a.db / "__.lck");
  // The first line is the members, a comma and the size of __.mi; the second line holds the check
  // value of that first line.
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "AZCOUT,984");
  AllStatesLockCheck c = CheckAllStatesLock(a.db.path());
  EXPECT_EQ(c.result, AllStatesLockCheck::Ok);
  EXPECT_EQ(c.Members, "AZCOUT");
}

TEST(AllStatesLock, CheckValueIsFnv1aWithTheTopBitCleared) {
  // FNV-1a 32 of "" is the offset basis 0x811C9DC5; of "a" it is 0xE40C292C.
  EXPECT_EQ(AllStatesCheckValue(""), 0x811C9DC5u & 0x7FFFFFFFu);
  EXPECT_EQ(AllStatesCheckValue("a"), 0xE40C292Cu & 0x7FFFFFFFu);
  // The value covers the whole first line, so changing one digit or swapping the order of the
  // codes gives a different value.
  EXPECT_NE(AllStatesCheckValue("AZCOUT,984"), AllStatesCheckValue("AZCOUT,985"));
  EXPECT_NE(AllStatesCheckValue("AZCOUT,984"), AllStatesCheckValue("COAZUT,984"));
  // AllStatesLockText puts the check value of the "members,length" line on its own second line,
  // with each line ending in CRLF.
  EXPECT_EQ(AllStatesLockText("UT", 328), "UT,328\r\n" + std::to_string(AllStatesCheckValue("UT,328")) + "\r\n");
}

// The cases split two results. BadIndex means the check value is wrong, missing, negative or not a
// number, or there is no lock file. BadLength means the check value matches but the recorded
// length differs from the size of __.mi. LF-only line ends and a missing final line end are both
// accepted.
TEST(AllStatesLock, DamageIsDetected) {
  const std::string good = AllStatesLockText("AZCOUT", 984);
  const std::string goodValue = std::to_string(AllStatesCheckValue("AZCOUT,984"));
  struct Case {
    const char* what;
    std::string lck;  // empty: no file
    AllStatesLockCheck::Result result;
  } cases[] = {
      {"good", good, AllStatesLockCheck::Ok},
      {"good with LF only", "AZCOUT,984\n" + goodValue + "\n", AllStatesLockCheck::Ok},
      {"no line end at all", "AZCOUT,984\r\n" + goodValue, AllStatesLockCheck::Ok},
      {"members changed", "AZCOID,984\r\n" + goodValue + "\r\n", AllStatesLockCheck::BadIndex},
      {"check value changed", "AZCOUT,984\r\n" + std::to_string(std::stoll(goodValue) + 1),
       AllStatesLockCheck::BadIndex},
      {"negative check value", "AZCOUT,984\r\n-5\r\n", AllStatesLockCheck::BadIndex},
      {"check value missing", "AZCOUT,984\r\n", AllStatesLockCheck::BadIndex},
      {"check value not a number", "AZCOUT,984\r\nabc\r\n", AllStatesLockCheck::BadIndex},
      {"no file", "", AllStatesLockCheck::BadIndex},
      {"length differs", AllStatesLockText("AZCOUT", 656), AllStatesLockCheck::BadLength},
      {"length not a number", AllStatesLockText("AZCOUT", 0).replace(7, 1, "x"),
       AllStatesLockCheck::BadIndex},  // the edit breaks the check value first
  };
  for (const Case& c : cases) {
    AllStatesDb a;
    // An empty lck string means no lock file is written, which gives the "no file" case.
    if (!c.lck.empty()) Touch(a.db / "__.lck", c.lck);
    EXPECT_EQ(CheckAllStatesLock(a.db.path()).result, c.result) << c.what;
  }
  // A check value computed over a line whose length is no number.
  AllStatesDb a;
  // The check value below is right for this line, so checking gets past it to the length and
  // rejects that as BadLength.
  std::string line1 = "AZCOUT,lots";
  Touch(a.db / "__.lck", line1 + "\r\n" + std::to_string(AllStatesCheckValue(line1)) + "\r\n");
  EXPECT_EQ(CheckAllStatesLock(a.db.path()).result, AllStatesLockCheck::BadLength);
  // The map information missing altogether.
  AllStatesDb b;
  Touch(b.db / "__.lck", good);
  // With __.mi removed there is no size to match, so even a good lock gives BadLength.
  fs::remove(b.db / "__.mi");
  EXPECT_EQ(CheckAllStatesLock(b.db.path()).result, AllStatesLockCheck::BadLength);
}

// ---- Opening and closing a map set ----

MapInfoRecord Map(const char* file, const char* name, long double west, long double north) {
  // Each map is a 0.125-degree square hanging south and east from the given north-west corner. Its
  // set code "XX" lets tests tell whether the loader replaced it.
  MapInfoRecord r{};
  r.Filename = file;
  r.MapName = name;
  r.MapSetCodeField = "XX";
  r.WestLon = west;
  r.EastLon = west + 0.125L;
  r.NorthLat = north;
  r.SouthLat = north - 0.125L;
  return r;
}

struct MapSetFixture {
  testsupport::TempDir dir;
  // Members start in the order they are declared, so dir is ready before bin is built from it.
  fs::path bin = dir / "bin";
  Session session;
  IniFile ini;
  MapTable table;
  MapSetTable mapSets;
  RecordingUserInterface ui;
  MapSetFixture() {
    fs::create_directories(bin);
    fs::create_directories(dir / "DB");
    // DefaultConfig derives the INI path and DB folder from bin. The loads below find dir/DB, and
    // the expected status strings show DBDir printed with a trailing separator.
    session.Config = DefaultConfig(bin);
    ini = IniFile(session.Config.IniPath);
    WriteMapInfoFile(dir / "DB" / "ut.mi", {Map("K40111G8", "Salt Lake City North", -112, 40.875L),
                                            Map("K40111F8", "Salt Lake City South", -112, 40.75L)});
    Touch(dir / "DB" / "UTNAMES.PNF");
  }
  // Builds a new loader over the fixture's members; tests then swap its hooks before calling
  // LoadMapSet.
  MapSetLoader Loader() { return MapSetLoader(session, ini, table, mapSets, ui); }
};

// The set has a stored restore section but no spike. LoadMapSet must call the hooks in a fixed
// order, fill the table, copy the restore values into the session, and take Utah's start position
// as the spike.
TEST(LoadMapSet, LoadsTheTableRestoreAndSpike) {
  MapSetFixture f;
  f.ini.Parse(
      "[UT_MapRestore]\r\nMapName=Salt Lake City South\r\nMapCenterX=10\r\n"
      "MapCenterY=20\r\nZoom=50\r\n");
  MapSetLoader loader = f.Loader();
  std::vector<std::string> calls;
  loader.SetCaptions = [&](const std::string& n) { calls.push_back("caption " + n); };
  loader.FillMapList = [&] { calls.push_back("maplist"); };
  loader.LoadPlaceNames = [&](const fs::path& p) { calls.push_back("names " + p.filename().string()); };
  loader.CloseCoordinateSearch = [&] { calls.push_back("close search"); };
  loader.LayoutMapWindow = [&] { calls.push_back("layout"); };

  ASSERT_TRUE(loader.LoadMapSet("UT"));
  EXPECT_EQ(calls,
            (std::vector<std::string>{"caption Utah", "maplist", "names UTNAMES.PNF", "close search", "layout"}));
  EXPECT_FALSE(f.session.Survey.Active());  // the map set has no land survey data
  EXPECT_EQ(f.session.MapSetCode, "UT");
  EXPECT_EQ(f.session.MapSetName, "Utah");
  ASSERT_EQ(f.table.Count(), 2u);
  EXPECT_EQ(f.table[0].MapSetCodeField, "UT");  // the loader stamps the set's code
  EXPECT_EQ(f.session.Restore.MapName, "Salt Lake City South");
  EXPECT_EQ(f.session.Restore.CenterX, 10);
  EXPECT_EQ(f.session.Restore.CenterY, 20);
  EXPECT_EQ(f.session.Restore.Zoom, 50);
  // No spike stored: the start position of Utah (N 40 46 38.7 W 111 53 14.8).
  EXPECT_NEAR(static_cast<double>(f.session.MeasurementSpike.Y), 40.77742, 1e-4);
  EXPECT_NEAR(static_cast<double>(f.session.MeasurementSpike.X), -111.88744, 1e-4);
  const std::string db = f.session.Config.DBDir.string();
  // The statuses trace each loading step in order: map information, map display, place names, user
  // settings, the land survey system and the spike.
  EXPECT_EQ(f.ui.statuses,
            (std::vector<std::string>{"Opening Map Information: " + db + "ut.mi", "Display Map Information",
                                      "Opening Placename Database " + db + "UTNAMES.PNF",
                                      "Recall User Settings from " + f.session.Config.IniPath.string(),
                                      "Initializing PLS System", "Recall Measurement Spike location"}));
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(LoadMapSet, OpensTheMapSetsLandSurveyDataAndClosesThemWithIt) {
  MapSetFixture f;
  // One township whose corners lie on a regular grid over the map set's area.
  geodesy::PlsTownship t;
  t.inUse = true;
  t.id = {3, false, -4, false, 26};
  // Corners step 0.0036 degrees north and 1.3 times that east from 40.7 N, 112.05 W. The box below
  // spans 24 steps each way: 0.0864 degrees north and 0.11232 degrees east.
  constexpr long double kStep = 0.0036L, kSouth = 40.7L, kWest = -112.05L;
  for (int e = 0; e < geodesy::kPlsGridSize; ++e)
    for (int n = 0; n < geodesy::kPlsGridSize; ++n) t.At(e, n) = {1, kSouth + n * kStep, kWest + e * kStep * 1.3L, 1};
  t.box = {45000, true, kSouth + 24 * kStep, kSouth, kWest + 24 * kStep * 1.3L, kWest};
  std::string error;
  ASSERT_TRUE(maplib::WriteLandSurveyFile(f.dir / "DB" / "UT.plx", {t}, error)) << error;
  // This point lies 2.5 steps north and east of the south-west corner, well inside the township.
  const geodesy::LatLon inside = geodesy::MakeLatLon(kSouth + 2.5L * kStep, kWest + 2.5L * kStep * 1.3L);

  MapSetLoader loader = f.Loader();
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  ASSERT_TRUE(f.session.Survey.Active()) << f.session.Survey.Status();
  EXPECT_NE(std::find(f.ui.statuses.begin(), f.ui.statuses.end(), "Loading PLS database"), f.ui.statuses.end());
  // For that point the survey text is expected to name section 31 of the township.
  EXPECT_TRUE(f.session.Survey.Text(inside, 0).starts_with("SW\xbc NE\xbc Sec 31 T"))
      << f.session.Survey.Text(inside, 0);
  // Opening the map set again after its data went: the old data are closed.
  fs::remove(f.dir / "DB" / "UT.plx");
  // Loading the same set with no .plx file must switch the survey off rather than keep the earlier
  // township.
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  EXPECT_FALSE(f.session.Survey.Active());
  EXPECT_EQ(f.session.Survey.Text(inside, 0), "");
}

TEST(LoadMapSet, TheParserLearnsWhichNumberIsTheLatitude) {
  MapSetFixture f;
  MapSetLoader loader = f.Loader();
  geodesy::ParserState parser;
  loader.Parser = &parser;
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  EXPECT_EQ(parser.Extent.West, -112);
  EXPECT_EQ(parser.Extent.North, 40.875L);
  // Latitude typed first without letters is taken as such because the maps lie there.
  geodesy::LatLon ll;
  std::string comment, cleaned;
  // The two numbers carry no hemisphere letters. The extent makes the parser read 40.8 as latitude
  // and -111.95 as longitude.
  ASSERT_TRUE(geodesy::ParseCoordinate("40.8 -111.95", ll, comment, cleaned, parser));
  EXPECT_NEAR(static_cast<double>(ll.Y), 40.8, 1e-12);
  EXPECT_NEAR(static_cast<double>(ll.X), -111.95, 1e-12);
}

// A stored spike is used only when both LLX and LLY are nonzero. A zero in either falls back to
// Utah's start position, about -111.88744, 40.77742.
TEST(LoadMapSet, StoredSpikeKeptUnlessALongitudeOrLatitudeIsZero) {
  struct Case {
    const char* stored;
    double x, y;
  } cases[] = {
      {"LLX=-111.5\r\nLLY=40.5\r\n", -111.5, 40.5},
      {"LLX=0\r\nLLY=40.5\r\n", -111.88744, 40.77742},
      {"LLX=-111.5\r\nLLY=0\r\n", -111.88744, 40.77742},
  };
  for (const Case& c : cases) {
    MapSetFixture f;
    f.ini.Parse(std::string("[UT_MeasurementBase]\r\n") + c.stored);
    MapSetLoader loader = f.Loader();
    ASSERT_TRUE(loader.LoadMapSet("UT"));
    EXPECT_NEAR(static_cast<double>(f.session.MeasurementSpike.X), c.x, 1e-4) << c.stored;
    EXPECT_NEAR(static_cast<double>(f.session.MeasurementSpike.Y), c.y, 1e-4) << c.stored;
  }
  // Nothing stored: the spike already in force stays.
  MapSetFixture f;
  // Set before loading; with no measurement section stored, LoadMapSet must leave it as it is.
  f.session.MeasurementSpike = {-110.25L, 41.5L};
  MapSetLoader loader = f.Loader();
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  EXPECT_EQ(f.session.MeasurementSpike.X, -110.25L);
}

TEST(LoadMapSet, MissingMapInformationStopsWithTheMessage) {
  MapSetFixture f;
  MapSetLoader loader = f.Loader();
  // The DB folder has no ID.MI in any case, so loading stops. The message spells the file name
  // with an upper-case ".MI" extension.
  EXPECT_FALSE(loader.LoadMapSet("ID"));
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(f.ui.messages[0].text, "Unable to open the Map Information File: " + f.session.Config.DBDir.string() +
                                       "ID.MI. This file contains all the map set information  so there is no way to "
                                       "continue. Try reinstalling the program from the distribution disks.");
}

TEST(LoadMapSet, AMapListFailureIsLoggedAndLoadingGoesOn) {
  MapSetFixture f;
  MapSetLoader loader = f.Loader();
  // An exception from FillMapList is caught and logged; LoadMapSet still returns true and the
  // later steps run.
  loader.FillMapList = [] { throw std::runtime_error("list"); };
  EXPECT_TRUE(loader.LoadMapSet("UT"));
  EXPECT_EQ(f.ui.logged, std::vector<std::string>{"Error loading mapnames into the Map Name List."});
}

// A good lock names the set from its members. A bad check value or a missing lock keeps the
// built-in "All States" name. A bad length fails the load, yet the member name is still applied.
TEST(LoadMapSet, AllStatesChecksItsLockFile) {
  struct Case {
    const char* what;
    int lck;  // 0 good, 1 bad check value, 2 bad length, 3 missing
    bool ok;
    const char* message;
    const char* name;
  } cases[] = {
      {"good", 0, true, nullptr, "AZ,CO,UT"},
      {"bad check value", 1, false, kAllStatesBadIndex, "All States"},
      {"bad length", 2, false, kAllStatesBadLength, "AZ,CO,UT"},
      {"missing", 3, false, kAllStatesBadIndex, "All States"},
  };
  for (const Case& c : cases) {
    MapSetFixture f;
    fs::path db = f.dir / "DB";
    WriteMapInfoFile(db / "__.mi", {Map("K40111G8", "Salt Lake City North", -112, 40.875L)});
    Touch(db / "__NAMES.PNF");
    // The real file size, so the good lock matches and case 2 can be made wrong by adding 328.
    uintmax_t size = fs::file_size(db / "__.mi");
    if (c.lck == 0) Touch(db / "__.lck", AllStatesLockText("AZCOUT", size));
    // The first line is right, but the second is a check value that does not match it.
    if (c.lck == 1) Touch(db / "__.lck", "AZCOUT," + std::to_string(size) + "\r\n12345\r\n");
    if (c.lck == 2) Touch(db / "__.lck", AllStatesLockText("AZCOUT", size + 328));
    std::vector<std::string> captions;
    MapSetLoader loader = f.Loader();
    loader.SetCaptions = [&](const std::string& n) { captions.push_back(n); };
    EXPECT_EQ(loader.LoadMapSet("__"), c.ok) << c.what;
    if (c.message) {
      ASSERT_EQ(f.ui.messages.size(), 1u) << c.what;
      EXPECT_EQ(f.ui.messages[0].text, c.message) << c.what;
    } else {
      EXPECT_TRUE(f.ui.messages.empty()) << c.what;
      EXPECT_EQ(f.table[0].MapSetCodeField, "XX");  // the compilation keeps each map's own set
    }
    // Each case has its own fixture, so mapSets starts with the built-in names every time.
    EXPECT_EQ(f.mapSets.MapSetNameOf("__"), c.name) << c.what;
    EXPECT_EQ(captions.back(), c.name) << c.what;
  }
}

// CloseMapSet must write the open set under ONCLOSE, its restore section and its spike into the
// INI file, and call SaveAnnotationsIfModified. Other sections and a leading comment line must
// survive the rewrite.
TEST(CloseMapSet, WritesTheMapSetKeysToDisk) {
  MapSetFixture f;
  f.ini.Parse("; keep me\r\n[ID_MapRestore]\r\nMapName=Boise\r\n");
  MapSetLoader loader = f.Loader();
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  f.session.CurrentMapName = "Salt Lake City North";
  f.session.MeasurementSpike = {-111.75L, 40.8L};
  bool saved = false;
  loader.SaveAnnotationsIfModified = [&] { return saved = true; };
  // The first field says the map window is open; the other three become the stored centre X,
  // centre Y and zoom.
  ASSERT_TRUE(loader.CloseMapSet({true, 1200, 3400, 200}));
  EXPECT_TRUE(saved);

  IniFile disk(f.session.Config.IniPath);
  ASSERT_TRUE(disk.Loaded());
  EXPECT_EQ(disk.ReadString("ONCLOSE", "State", ""), "UT");
  MapSetRestore r = ReadMapRestore(disk, "UT");
  EXPECT_EQ(r.MapName, "Salt Lake City North");
  EXPECT_EQ(r.CenterX, 1200);
  EXPECT_EQ(r.CenterY, 3400);
  EXPECT_EQ(r.Zoom, 200);
  geodesy::LatLon spike = ReadMeasurementBase(disk, "UT", {});
  EXPECT_EQ(static_cast<double>(spike.X), -111.75);
  EXPECT_EQ(static_cast<double>(spike.Y), 40.8);
  EXPECT_EQ(disk.ReadString("ID_MapRestore", "MapName", ""), "Boise");
  EXPECT_EQ(ReadAll(f.session.Config.IniPath).rfind("; keep me\r\n", 0), 0u);

  // Reopening the set brings the same state back.
  MapSetFixture g;
  // g shares f's configuration, so its load reads the INI file that f's close wrote.
  g.session.Config = f.session.Config;
  g.ini = IniFile(g.session.Config.IniPath);
  MapSetLoader again = g.Loader();
  ASSERT_TRUE(again.LoadMapSet("UT"));
  EXPECT_EQ(g.session.Restore.MapName, "Salt Lake City North");
  EXPECT_EQ(static_cast<double>(g.session.MeasurementSpike.X), -111.75);
}

TEST(CloseMapSet, WithoutTheMapWindowOnlyAnnotationsAreSaved) {
  MapSetFixture f;
  MapSetLoader loader = f.Loader();
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  bool saved = false;
  loader.SaveAnnotationsIfModified = [&] { return saved = true; };
  // With the window flag false no INI file is written at all, yet the close still reports success.
  EXPECT_TRUE(loader.CloseMapSet({false, 1, 2, 3}));
  EXPECT_TRUE(saved);
  EXPECT_FALSE(fs::exists(f.session.Config.IniPath));
}

TEST(CloseMapSet, AFailedWriteIsReportedNotSwallowed) {
  MapSetFixture f;
  // A folder standing at the INI path makes the write fail.
  fs::create_directory(f.session.Config.IniPath);  // a folder where the file should go
  MapSetLoader loader = f.Loader();
  ASSERT_TRUE(loader.LoadMapSet("UT"));
  EXPECT_FALSE(loader.CloseMapSet({true, 1, 2, 100}));
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Warning);
  EXPECT_NE(f.ui.messages[0].text.find(f.session.Config.IniPath.string()), std::string::npos);
  // The same warning text must also be the last line logged.
  EXPECT_EQ(f.ui.logged.back(), f.ui.messages[0].text);
}

// The map information and place-name files are found in any letter case. The land survey path is
// always built as CODE.plx, whether or not that file exists. A code that could reach another
// folder gives three empty paths.
TEST(MapSetFiles, FoundInAnyCaseAndOnlyForPlainCodes) {
  testsupport::TempDir db;
  Touch(db / "ut.mi");
  Touch(db / "UTnames.pnf");
  MapSetFiles f = MapSetFilesOf(db.path(), "UT");
  EXPECT_EQ(f.MapInfo, db / "ut.mi");
  EXPECT_EQ(f.PlaceNames, db / "UTnames.pnf");
  EXPECT_EQ(f.LandSurvey, db / "UT.plx");
  MapSetFiles bad = MapSetFilesOf(db.path(), "../x");
  EXPECT_TRUE(bad.MapInfo.empty() && bad.PlaceNames.empty() && bad.LandSurvey.empty());
}

}  // namespace

namespace {

using namespace maplib;
namespace fs = std::filesystem;

// LoadSeamerMapTable clears the table and appends every .mi file in name order. In byte order
// "UT.mi" comes before "id.MI", so K1 and K2 come first and C1 last. Each record is stamped with
// the upper-cased code of its file's base name.
TEST(SeamerMapTable, EveryMapInformationFileAppendedInNameOrder) {
  testsupport::TempDir db;
  MapInfoRecord a{}, b{}, c{};
  a.Filename = "K1";
  b.Filename = "K2";
  c.Filename = "C1";
  WriteMapInfoFile(db / "UT.mi", {a, b});
  WriteMapInfoFile(db / "id.MI", {c});
  // A file with another extension is not read as map information, so only the two .mi files are
  // logged.
  std::ofstream(db / "UTNAMES.PNF") << "not map information";
  MapTable table;
  table.Add(c);  // whatever was there before goes
  RecordingUserInterface ui;
  EXPECT_TRUE(LoadSeamerMapTable(db.path(), table, MapSetTable(), ui));
  ASSERT_EQ(table.Count(), 3u);
  EXPECT_EQ(table[0].Filename, "K1");
  EXPECT_EQ(table[0].MapSetCodeField, "UT");
  EXPECT_EQ(table[2].Filename, "C1");
  EXPECT_EQ(table[2].MapSetCodeField, "ID");
  EXPECT_EQ(ui.logged, (std::vector<std::string>{"Reading map information from '" + (db / "UT.mi").string() + "'",
                                                 "Reading map information from '" + (db / "id.MI").string() + "'"}));
}

// The name must be an existing file with a same-named .mi file beside it. A map name, an empty
// string or a deleted file gives false.
TEST(IsMosaikaRestore, NeedsTheFileAndItsMapInformation) {
  testsupport::TempDir dir;
  std::ofstream(dir / "boise.cv3") << "x";
  std::ofstream(dir / "boise.mi") << "x";
  std::ofstream(dir / "lonely.cv3") << "x";
  EXPECT_TRUE(IsMosaikaRestore((dir / "boise.cv3").string()));
  EXPECT_FALSE(IsMosaikaRestore((dir / "lonely.cv3").string()));
  EXPECT_FALSE(IsMosaikaRestore((dir / "deleted.cv3").string()));
  EXPECT_FALSE(IsMosaikaRestore("Salt Lake City North"));
  EXPECT_FALSE(IsMosaikaRestore(""));
}

}  // namespace
