// The search windows' logic without the windows: the map list and its prefix search,
// the board of neighbouring maps, the limits, the texts each coordinate tab hands to the
// parser, the township fields, and the coordinate search's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodesy/datum.h"
#include "geodesy/utm.h"
#include "maplib/inifile.h"
#include "maplib/maptable.h"
#include "viewer/search/coordinatesearch.h"
#include "viewer/search/mapsearch.h"

namespace {

using viewer::BoardCell;

// The quad is built from its north-west corner, 0.125 degrees on a side unless another size is
// given.
maplib::MapInfoRecord Quad(const std::string& file, const std::string& name, long double west, long double north,
                           long double size = 0.125L) {
  maplib::MapInfoRecord r;
  r.Filename = file;
  r.MapName = name;
  r.UTMZone = 12;
  r.WestLon = west;
  r.EastLon = west + size;
  r.NorthLat = north;
  r.SouthLat = north - size;
  return r;
}

TEST(MapSearchList, SortedNamesAndTheFirstThatBeginsWithTheTypedText) {
  maplib::MapTable table;
  // All the maps share one place, so only their names matter here.
  for (const char* n : {"Ogden", "Bountiful", "salt lake north", "Farmington", "Salt Lake City"})
    table.Add(Quad("K1", n, -112, 41));
  const auto names = viewer::SortedMapNames(table);
  // Sorting ignores case, so "Salt Lake City" comes before "salt lake north".
  EXPECT_EQ(names, (std::vector<std::string>{"Bountiful", "Farmington", "Ogden", "Salt Lake City", "salt lake north"}));
  struct Case {
    const char* typed;
    int row;
  };
  // The row is a position in the sorted list, with -1 when no name matches. Empty typed text gives
  // row 0.
  for (const Case& c : std::vector<Case>{
           {"o", 2},
           {"  SALT lake  ", 3},  // trimmed, either case; the first in list order
           {"salt lake n", 4},
           {"Farmington Bay", -1},  // longer than any name it begins
           {"x", -1},
           {"", 0},
       })
    EXPECT_EQ(viewer::FirstNameWithPrefix(names, c.typed), c.row) << "'" << c.typed << "'";
}

// Nine quads in three rows, a 1:100,000 map east of them and a quad apart in the
// north-east, so that the board must keep to the centre's scale.
class MapBoard : public ::testing::Test {
 protected:
  // The quads step 0.125 degrees from 112 W, 41 N. Big East begins at 111.625 W, the east edge of
  // the third column, and its 0.5-degree height covers all three rows.
  void SetUp() override {
    const char* names[3][3] = {{"NW", "N", "NE"}, {"W", "C", "E"}, {"SW", "S", "SE"}};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        table.Add(Quad("K" + std::to_string(row * 3 + col), names[row][col], -112 + col * 0.125L, 41 - row * 0.125L));
    table.Add(Quad("F40111A1", "Big East", -111.625L, 41, 0.5L));
  }
  // Looks the name up with kMapUnknown, so a map of any type is found.
  int Index(const std::string& name) { return table.FindMapByName(name, maplib::kMapUnknown); }
  std::vector<std::string> Board(const std::string& centre) {
    std::vector<std::string> names;
    // AdjacentMaps gives nine table indices, with -1 for an empty cell, and an empty cell comes
    // back here as an empty name.
    for (int i : viewer::AdjacentMaps(table, Index(centre))) names.push_back(table.NameOf(i));
    return names;
  }
  maplib::MapTable table;
};

TEST_F(MapBoard, TheCentreHasAllEightNeighboursOfItsScale) {
  // The cell order is centre, north-west, north, north-east, west, east, south-west, south,
  // south-east.
  EXPECT_EQ(Board("C"), (std::vector<std::string>{"C", "NW", "N", "NE", "W", "E", "SW", "S", "SE"}));
}

TEST_F(MapBoard, AMapAtTheEdgeOfTheSetShowsEmptyCellsThere) {
  // The north-west quad: nothing north or west of it.
  EXPECT_EQ(Board("NW"), (std::vector<std::string>{"NW", "", "", "", "", "N", "", "W", "C"}));
  // The east column: the 1:100,000 map east of it is of another scale.
  EXPECT_EQ(Board("E"), (std::vector<std::string>{"E", "N", "NE", "", "C", "", "S", "SE", ""}));
  // The large map has no neighbours of its own scale.
  EXPECT_EQ(Board("Big East"), (std::vector<std::string>{"Big East", "", "", "", "", "", "", "", ""}));
}

TEST_F(MapBoard, AnIndexOutsideTheTableFillsNothing) {
  // The table holds ten maps, 0 to 9, so all three indices lie outside it.
  for (int index : {-1, 10, 100})
    for (int cell : viewer::AdjacentMaps(table, index)) EXPECT_EQ(cell, -1) << index;
}

TEST_F(MapBoard, ProbesLieBeyondTheEdgesOnTheirSide) {
  // Each probe is a point that the board looks up for its cell. The centre probe lies inside the
  // map and every other probe lies beyond the edges on its side.
  const maplib::MapInfoRecord& c = table[Index("C")];
  const auto probes = viewer::NeighbourProbes(c);
  EXPECT_TRUE(maplib::PointInMap(probes[static_cast<int>(BoardCell::Center)], c));
  for (BoardCell cell : {BoardCell::NorthWest, BoardCell::West, BoardCell::SouthWest})
    EXPECT_LT(probes[static_cast<int>(cell)].X, c.WestLon);
  for (BoardCell cell : {BoardCell::NorthEast, BoardCell::East, BoardCell::SouthEast})
    EXPECT_GT(probes[static_cast<int>(cell)].X, c.EastLon);
  for (BoardCell cell : {BoardCell::NorthWest, BoardCell::North, BoardCell::NorthEast})
    EXPECT_GT(probes[static_cast<int>(cell)].Y, c.NorthLat);
  for (BoardCell cell : {BoardCell::SouthWest, BoardCell::South, BoardCell::SouthEast})
    EXPECT_LT(probes[static_cast<int>(cell)].Y, c.SouthLat);
}

TEST(MapBoardCaption, NamesTheScaleOfTheMapType) {
  // Types with no scale of their own, kMapZ and kMapUnknown, get the 1:24,000/25,000 caption.
  EXPECT_EQ(viewer::AdjacentCaption(maplib::kMap24K), "Adjacent 1:24,000/25,000 Scale Maps");
  EXPECT_EQ(viewer::AdjacentCaption(maplib::kMap250K), "Adjacent 1:250,000 Scale Maps");
  EXPECT_EQ(viewer::AdjacentCaption(maplib::kMap100K), "Adjacent 1:100,000 Scale Maps");
  EXPECT_EQ(viewer::AdjacentCaption(maplib::kMap63K), "Adjacent 1:63,360 Scale (Alaska) Maps");
  EXPECT_EQ(viewer::AdjacentCaption(maplib::kMapZ), "Adjacent 1:24,000/25,000 Scale Maps");
  EXPECT_EQ(viewer::AdjacentCaption(maplib::kMapUnknown), "Adjacent 1:24,000/25,000 Scale Maps");
}

// MapLimits gives the UTM edges in the map's own zone. A map whose west edge is at 180 000 E,
// beyond zone 12's usual width, is still measured in zone 12.
TEST(MapLimits, DegreesAndTheCornersInTheMapsOwnZone) {
  struct Case {
    long double west, north;  // zone 12 corners of a 4 x 3 km map
    const char* what;
  };
  for (const Case& c : std::vector<Case>{
           {420000, 4515000, "in its zone"},
           {180000, 4515000, "west of its zone's edge, still in the map's zone"},
       }) {
    geodesy::LatLon nw, se;
    ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, c.west, c.north), geodesy::kNAD27, nw));
    ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, c.west + 4000, c.north - 3000), geodesy::kNAD27, se));
    maplib::MapInfoRecord r;
    r.UTMZone = 12;
    r.WestLon = nw.X;
    r.NorthLat = nw.Y;
    r.EastLon = se.X;
    r.SouthLat = se.Y;
    // Empty options give hemisphere letters and the grouped decimal form.
    const viewer::MapLimitTexts t = viewer::MapLimits(r, {});
    using viewer::Side;
    auto utm = [&](Side s) { return t.Utm[static_cast<int>(s)]; };
    const std::string e = std::to_string(static_cast<long>(c.west)), n = std::to_string(static_cast<long>(c.north));
    EXPECT_EQ(utm(Side::West), e + " mE") << c.what;
    EXPECT_EQ(utm(Side::North), n + " mN") << c.what;
    EXPECT_EQ(utm(Side::East), std::to_string(static_cast<long>(c.west) + 4000) + " mE") << c.what;
    EXPECT_EQ(utm(Side::South), std::to_string(static_cast<long>(c.north) - 3000) + " mN") << c.what;
  }

  maplib::MapInfoRecord r = Quad("K40111G1", "Q", -111.875L, 40.75L);
  r.UTMZone = 12;
  const viewer::MapLimitTexts letters = viewer::MapLimits(r, {});
  using viewer::Side;
  // 111.875 degrees is 111 degrees 52 minutes 30 seconds; the south edge, 40.625, is 40 degrees 37
  // minutes 30 seconds.
  EXPECT_EQ(letters.Dms[static_cast<int>(Side::West)], "W 111\xB0 52' 30.000\"");
  // The pretty form groups the decimals.
  EXPECT_EQ(letters.Degrees[static_cast<int>(Side::North)], "N 40.750,000,0\xB0");
  EXPECT_EQ(letters.Dms[static_cast<int>(Side::South)], "N 40\xB0 37' 30.000\"");
  EXPECT_EQ(letters.Degrees[static_cast<int>(Side::East)], "W 111.750,000,0\xB0");
  // Signs instead of hemisphere letters, as the options may say.
  const viewer::MapLimitTexts signs = viewer::MapLimits(r, {false, false, true});
  EXPECT_EQ(signs.Degrees[static_cast<int>(Side::East)].find('W'), std::string::npos);
  EXPECT_NE(signs.Degrees[static_cast<int>(Side::East)].find("-111.75"), std::string::npos);
}

// The map name is cut to its first 30 characters; the disk name and file name are not cut.
TEST(MapFoundStatus, TheNameIsCutToThirtyCharacters) {
  EXPECT_EQ(viewer::MapFoundStatus("Ogden", "Utah disk 3", "K41111B8"),
            "Map 'Ogden' is found on Utah disk 3 Filename:\n K41111B8");
  const std::string longName(40, 'x');
  EXPECT_EQ(viewer::MapFoundStatus(longName, "Utah disk 3", "K1"),
            "Map '" + std::string(30, 'x') + "' is found on Utah disk 3 Filename:\n K1");
}

TEST(CoordinateEntry, EachTabsFieldsJoinedForTheParser) {
  EXPECT_EQ(viewer::DmsEntryText("40", "00", "00", "N", "109", "00", "00", "W"), "40 00 00 N 109 00 00 W");
  EXPECT_EQ(viewer::DMmEntryText("40", "30.5", "N", "111", "52.25", "W"), "40 30.5 N 111 52.25 W");
  EXPECT_EQ(viewer::DdEntryText("40.5", "S", "111.25", "E"), "40.5 S 111.25 E");
  // The zone is written with a Z in front so that the parser reads it as the zone.
  EXPECT_EQ(viewer::UtmEntryText("420000", "4514000", "N", "12"), "420000 4514000 N Z12");
  EXPECT_STREQ(viewer::CoordinateTabTitle(viewer::CoordinateTab::Dms), "D M S");
  EXPECT_STREQ(viewer::CoordinateTabTitle(viewer::CoordinateTab::DMm), "D M.m");
  EXPECT_STREQ(viewer::CoordinateTabTitle(viewer::CoordinateTab::Dd), "D.d");
  EXPECT_STREQ(viewer::CoordinateTabTitle(viewer::CoordinateTab::Utm), "UTM");
  EXPECT_STREQ(viewer::CoordinateTabTitle(viewer::CoordinateTab::FreeForm), "Free Form");
  EXPECT_STREQ(viewer::CoordinateTabTitle(viewer::CoordinateTab::Pls), "PLS");
}

// The text up to and including the opening quote is 19 characters. Ending the quoted name by 49
// cuts the 45-character name to 30, and the rest ends at 67.
TEST(CoordinateEntry, LocationFoundNotesCutTheNameSoThatItEndsWithin49) {
  EXPECT_EQ(viewer::LocationFoundNotes("Ogden", "Utah disk 3"),
            "Location found on \"Ogden\" which is on the Utah disk 3");
  const std::string notes = viewer::LocationFoundNotes(std::string(45, 'n'), "Utah disk 3");
  EXPECT_EQ(notes.find("\" which is on the "), 49u);
  EXPECT_EQ(notes.substr(0, 67).size(), 67u);
  EXPECT_EQ(notes.substr(67), "Utah disk 3");
}

// The fields are township, its N/S, its half, range, its E/W, its half, section and meridian. The
// entry signs south and west as negative and takes the meridian code after PM.
TEST(TownshipFields, ReadAndWrittenBackNormalised) {
  struct Case {
    viewer::PlsFields in;
    viewer::PlsFields out;  // the fields written back
    geodesy::PlsTownshipId id;
    int section;
    bool meridian;
  };
  // "h" or "half" becomes the half sign, and "North" or "East" becomes a single letter. Section 37
  // is written back as 36, text that is not a number as section 1, and -4 as 0.
  const std::vector<Case> cases = {
      {{"2", "s", "h", "3", "w", "", "12", "Salt Lake; PM26"},
       {"2", "S", "\xBD", "3", "W", "", "12", "Salt Lake; PM26"},
       {-2, true, -3, false, 26},
       12,
       true},
      {{"14", "North", "", "5", "East", "\xBD", "37", "Boise; PM08"},
       {"14", "N", "", "5", "E", "\xBD", "36", "Boise; PM08"},
       {14, false, 5, true, 8},
       36,
       true},
      // Not numbers: township and range 0, section 1; any hemisphere text without the
      // letter is the southern or western one.
      {{"ab", "x", "half", "", "", "q", "x", ""},
       {"ab", "S", "\xBD", "", "W", "", "1", ""},
       {0, true, 0, false, 0},
       1,
       false},
      {{"1", "N", "", "1", "E", "", "-4", "Salt Lake"},
       {"1", "N", "", "1", "E", "", "0", "Salt Lake"},
       {1, false, 1, false, 0},
       0,
       false},
  };
  for (const Case& c : cases) {
    viewer::PlsFields f = c.in;
    const viewer::PlsEntry e = viewer::ReadPlsFields(f);
    EXPECT_EQ(f.TownshipNS, c.out.TownshipNS) << c.in.Township;
    EXPECT_EQ(f.TownshipHalf, c.out.TownshipHalf) << c.in.Township;
    EXPECT_EQ(f.RangeEW, c.out.RangeEW) << c.in.Township;
    EXPECT_EQ(f.RangeHalf, c.out.RangeHalf) << c.in.Township;
    EXPECT_EQ(f.Section, c.out.Section) << c.in.Township;
    EXPECT_EQ(f.Township, c.out.Township);
    EXPECT_EQ(e.Township, c.id) << c.in.Township;
    EXPECT_EQ(e.Section, c.section) << c.in.Township;
    EXPECT_EQ(e.HasMeridian, c.meridian) << c.in.Township;
  }
}

// The code is the number right after "PM", sign included. No PM or no number after it gives no
// code.
TEST(TownshipFields, TheMeridianCodeFollowsPM) {
  struct Case {
    const char* entry;
    std::optional<int> code;
  };
  for (const Case& c : std::vector<Case>{{"Salt Lake; PM26", 26},
                                         {"Boise; PM08 (Idaho)", 8},
                                         {"PM-1", -1},
                                         {"Salt Lake", std::nullopt},
                                         {"Salt Lake; PM", std::nullopt},
                                         {"Salt Lake; PM x", std::nullopt}})
    EXPECT_EQ(viewer::MeridianCodeOf(c.entry), c.code) << c.entry;
  // The latitude comes first, then the longitude, each with six decimals.
  EXPECT_EQ(viewer::SectionPositionText({-111.8765432L, 40.1234567L}), "40.123457 -111.876543");
}

TEST(CoordinateSearchSettings, DefaultsAndTheKeysWrittenBack) {
  // An empty ini file makes Read fill in every default.
  maplib::IniFile ini{""};
  viewer::CoordinateSearchSettings s;
  s.Read(ini);
  EXPECT_EQ(viewer::DmsEntryText(s.DmsLatD, s.DmsLatM, s.DmsLatS, "N", s.DmsLonD, s.DmsLonM, s.DmsLonS, "W"),
            "40 00 00 N 109 00 00 W");
  EXPECT_EQ(s.UtmZone, 2);
  EXPECT_EQ(s.Pls.TownshipNS, "N");
  EXPECT_EQ(s.Pls.RangeEW, "E");
  // The default tab setting maps to the township tab.
  EXPECT_EQ(viewer::TabOfSetting(s.Tab), viewer::CoordinateTab::Pls);

  s.DdLat = "40.5";
  s.UtmZone = 4;
  s.Pls.Meridian = "Salt Lake; PM26";
  s.Comments = "camp";
  s.Top = 120;
  s.Tab = viewer::SettingOfTab(viewer::CoordinateTab::Utm);
  s.Write(ini);
  EXPECT_EQ(ini.ReadString("_FindCoor", "dDns", ""), "40.5");
  EXPECT_EQ(ini.ReadInteger("_FindCoor", "utmZone", 0), 4);
  EXPECT_EQ(ini.ReadString("_FindCoor", "PLS_Meridian", ""), "Salt Lake; PM26");
  // The UTM tab is stored as setting 4.
  EXPECT_EQ(ini.ReadInteger("_FindCoor", "Tab", 0), 4);
  viewer::CoordinateSearchSettings back;
  back.Read(ini);
  EXPECT_EQ(back.DdLat, "40.5");
  EXPECT_EQ(back.Comments, "camp");
  EXPECT_EQ(back.Top, 120);
  EXPECT_EQ(viewer::TabOfSetting(back.Tab), viewer::CoordinateTab::Utm);

  struct Case {
    int value;
    viewer::CoordinateTab tab;
  };
  // Settings 1 to 5 map to the tabs in title order. Setting 0 and values outside 1 to 5 map to the
  // township tab.
  for (const Case& c : std::vector<Case>{{1, viewer::CoordinateTab::Dms},
                                         {3, viewer::CoordinateTab::Dd},
                                         {5, viewer::CoordinateTab::FreeForm},
                                         {0, viewer::CoordinateTab::Pls},
                                         {6, viewer::CoordinateTab::Pls},
                                         {-3, viewer::CoordinateTab::Pls}})
    EXPECT_EQ(viewer::TabOfSetting(c.value), c.tab) << c.value;
}

}  // namespace
