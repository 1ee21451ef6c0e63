// Names, descriptions and the counted custom note of new waypoints.
#include <gtest/gtest.h>

#include "annotations/waypointnames.h"
#include "maplib/inifile.h"

using namespace annotations;

TEST(WaypointNames, AbbreviateName) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Spring 10", "SPRNG1"},        // vowels go from the end until seven are left, then the cut
      {"Top of the Hill", "TPTHHL"},  // " OF " goes without a blank in its place; "THE" then stays
      {"Lake Creek and Ridge", "LKCRKR"},
      {"%DMS% Camp", "CAMP"},  // a token goes with what stands between its signs
      {"%C%%REL%x", "X"},
      {"50% of 100%", "50"},      // the text between two percent signs goes too
      {"Lone % sign", "LONSGN"},  // an unpaired sign is only dropped
      {"ABCDEFGHIJ", "ABCDFG"},   // the first letter is never taken out
      {"AEIOUAEIOU", "AEIOUA"},
      {"  peak_2  ", "PEAK_2"},
      {"Caf\xE9 du Lac", "CAFDLC"},  // letters outside A..Z are dropped
      {"at the end", "ATEND"},       // the small words go with their blanks
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AbbreviateName(c.text), c.expected) << c.text;
}

TEST(WaypointNames, CleaningForAReceiver) {
  EXPECT_EQ(CleanWaypointName("  wp-1 x y "), "WP1XY");
  EXPECT_EQ(CleanWaypointName("spring_creek"), "SPRING");
  EXPECT_EQ(CleanWaypointDescription("Camp,Site-2, north. #4 caf\xE9"), "CAMP SITE_2 NORTH. 4 CAF");
  EXPECT_EQ(CleanWaypointDescription("  a , b  "), "A  B");

  const struct {
    const char *name, *desc, *note, *expected;
  } cases[] = {
      {"", "Spring Creek", "", "SPRNGC"},
      {"", "%DMS%", "note x", "NOTEX"},  // nothing left of the description: the note
      {"", "", "", "W00001"},
      {"wp-12", "ignored", "", "WP12"},
      {"_a_", "", "", "A"},  // "_" is not kept in a cleaned name
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveWaypointName(c.name, c.desc, c.note), c.expected) << c.name << "|" << c.desc << "|" << c.note;
}

TEST(WaypointNames, UniqueWithinAList) {
  std::vector<std::string> used;
  EXPECT_EQ(UniqueWaypointName("camp", used), "CAMP");
  EXPECT_EQ(UniqueWaypointName("Camp", used), "CAMP1");
  EXPECT_EQ(UniqueWaypointName("CAMP", used), "CAMP2");
  EXPECT_EQ(UniqueWaypointName("camp1", used), "CAMP3");  // the highest number of the series, plus one
  EXPECT_EQ(UniqueWaypointName("A1B", used), "A1B");
  EXPECT_EQ(UniqueWaypointName("a1b", used), "A2B");  // the suffix stays
  EXPECT_EQ(UniqueWaypointName("SPRING", used), "SPRING");
  EXPECT_EQ(UniqueWaypointName("spring", used), "SPRIN1");  // shortened to six characters
  EXPECT_EQ(used.size(), 8u);
}

TEST(WaypointNames, IncrementLastNumber) {
  const struct {
    const char* text;
    int delta;
    const char* expected;
  } cases[] = {
      {"Spring 9", 1, "Spring 10"},
      {"Spring 10", 1, "Spring 11"},
      {"Camp 1", -1, "Camp 0"},
      {"Camp 0", -1, "Camp -1"},
      {"Trailhead", 1, "Trailhead"},
      {"Trailhead", -1, "Trailhead"},
      {"", 1, ""},
      {"Trail 007 east", 1, "Trail 8 east"},  // no leading zeros afterwards
      {"R2D2 x", 1, "R2D3 x"},                // only the last run of digits
      {"99", 1, "100"},
      {"100", -1, "99"},
      {"Pt 99999999999999999999", 1, "Pt 100000000000000000000"},  // no overflow
      {"Camp -1", -1, "Camp -2"},                                  // below zero the count goes on
      {"Camp -1", 1, "Camp 0"},
      {"Camp -10", 1, "Camp -9"},
      {"-3", 1, "-2"},
      {"WP-5", 1, "WP-6"},  // a hyphen in a word is no sign
      {"WP-5", -1, "WP-4"},
      {"Camp -0", -1, "Camp -1"},  // "-0" is zero
      {"Camp -0", 1, "Camp 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncrementLastNumber(c.text, c.delta), c.expected) << c.text;
}

TEST(WaypointNames, NoteSettingsInTheConfiguration) {
  const struct {
    const char* text;
    bool inc, dec;
  } cases[] = {
      {"[NoteDescription]\r\nAutoInc=1\r\nAutoDec=1\r\n", true, false},  // AutoDec is not read with AutoInc on
      {"[NoteDescription]\r\nAutoInc=0\r\nAutoDec=1\r\n", false, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    maplib::IniFile ini;
    ini.Parse(c.text);
    NoteSettings s;
    s.Read(ini);
    EXPECT_EQ(s.AutoInc, c.inc) << c.text;
    EXPECT_EQ(s.AutoDec, c.dec) << c.text;
  }
  maplib::IniFile empty;
  NoteSettings defaults;
  defaults.Read(empty);
  EXPECT_EQ(defaults.Type, NoteType::Dms);
  EXPECT_TRUE(defaults.AutoName);
  EXPECT_EQ(defaults.Custom, "");

  maplib::IniFile ini;
  ini.Parse("[NoteDescription]\r\nType=9\r\n");
  NoteSettings bad;
  bad.Read(ini);
  EXPECT_EQ(bad.Type, NoteType::Dms);  // an unknown type is the first

  NoteSettings s;
  s.Type = NoteType::Custom;
  s.AutoDec = true;
  s.AutoName = false;
  s.Custom = "Camp 3";
  s.Write(ini);
  NoteSettings back;
  back.Read(ini);
  EXPECT_EQ(back.Type, NoteType::Custom);
  EXPECT_FALSE(back.AutoInc);
  EXPECT_TRUE(back.AutoDec);
  EXPECT_FALSE(back.AutoName);
  EXPECT_EQ(back.Custom, "Camp 3");
}

TEST(WaypointNames, NoteTypes) {
  const geodesy::LatLon p = geodesy::MakeLatLon(40.5, -111.25);
  const geodesy::DisplaySettings d;
  const struct {
    NoteType type;
    const char* token;
    std::string item;
  } cases[] = {
      {NoteType::Dms, "%DMS%", "(D M S): " + geodesy::FormatCoordinate(geodesy::kFormatDMS, p, true, d)},
      {NoteType::Dm, "%DM%", "(D M.m): " + geodesy::FormatCoordinate(geodesy::kFormatDMm, p, true, d)},
      {NoteType::D, "%D%", "(D.d): " + geodesy::FormatCoordinate(geodesy::kFormatDd, p, true, d)},
      {NoteType::Utm, "%UTM%", "(UTM): " + geodesy::FormatCoordinate(geodesy::kFormatUTM, p, true, d)},
      {NoteType::Mgrs, "%MRGS%", "(MGRS 1m): " + geodesy::FormatCoordinate(geodesy::kFormatMGRS1m, p, true, d)},
      {NoteType::Custom, "my note", "Custom Note: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoteTypeDescription(c.type, "my note"), c.token);
    EXPECT_EQ(NoteTypeItemText(c.type, p, d), c.item);
  }
  EXPECT_NE(cases[0].item.find("40"), std::string::npos);

  NoteSettings s;
  s.AutoInc = s.AutoName = true;
  s.SetType(NoteType::Custom);
  EXPECT_TRUE(s.AutoInc && s.AutoName);
  s.SetType(NoteType::Utm);  // a position type: no counting, no automatic name
  EXPECT_FALSE(s.AutoInc || s.AutoDec || s.AutoName);
}

TEST(WaypointNames, CountedCustomNote) {
  const struct {
    const char* custom;
    bool inc, dec;
    const char *first, *second;
  } cases[] = {
      {"Spring 9", true, false, "Spring 10", "Spring 11"},
      {"Camp 1", false, true, "Camp 0", "Camp -1"},
      {"Trailhead", true, false, "Trailhead", "Trailhead"},
      {"Spring 9", false, false, "Spring 9", "Spring 9"},
  };
  const geodesy::LatLon p = geodesy::MakeLatLon(40.5, -111.25);
  for (const auto& c : cases) {
    WaypointNotes notes;
    notes.Settings.Type = NoteType::Custom;
    notes.Settings.Custom = c.custom;
    notes.Settings.AutoInc = c.inc;
    notes.Settings.AutoDec = c.dec;
    std::string desc = "old", name = "OLD";
    notes.QuickAddTexts(p, {}, desc, name);
    EXPECT_EQ(desc, c.first) << c.custom;
    EXPECT_EQ(name, AbbreviateName(c.first));
    notes.QuickAddTexts(p, {}, desc, name);
    EXPECT_EQ(desc, c.second) << c.custom;
    EXPECT_EQ(notes.Settings.Custom, c.second);
  }

  // The editor's counting names a waypoint only when the name made changes.
  WaypointNotes notes;
  notes.Settings.Type = NoteType::Custom;
  notes.Settings.Custom = "Trailhead";
  std::string desc, name;
  notes.AutoIncDec(desc, name);
  EXPECT_EQ(name, "TRALHD");
  name = "MINE";
  notes.AutoIncDec(desc, name);
  EXPECT_EQ(name, "MINE");
  EXPECT_EQ(desc, "Trailhead");

  // A position type writes the position; the description is not counted.
  notes.Settings.SetType(NoteType::Dms);
  name = "";
  notes.QuickAddTexts(p, {}, desc, name);
  EXPECT_EQ(desc, geodesy::FormatCoordinate(geodesy::kFormatDMS, p, true, {}));
  EXPECT_EQ(name, "");
  desc = "Spring 9";
  notes.AutoIncDec(desc, name);
  EXPECT_EQ(desc, "Spring 9");

  // Checking "Auto &Inc" counts the custom note at once and turns "Auto D&ec" off.
  notes.Settings.Custom = "Spring 9";
  notes.CheckAutoDec(true);
  notes.CheckAutoInc(true);
  EXPECT_FALSE(notes.Settings.AutoDec);
  EXPECT_EQ(notes.Settings.Custom, "Spring 10");
  notes.CheckAutoDec(true);
  EXPECT_FALSE(notes.Settings.AutoInc);
}
