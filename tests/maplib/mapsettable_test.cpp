/*
 * Tests the built-in table of 63 map sets: All States in the first row, unique codes, and fields
 * within their capacities. It also checks that every start position parses to a point in North
 * America, name and start-text lookups by code in any case, taking a code from the head of a
 * token, and the All-States name built from member codes.
 */
#include "maplib/mapsettable.h"

#include <gtest/gtest.h>

#include <set>

#include "geodesy/coordparse.h"

namespace {

using namespace maplib;

TEST(MapSetTable, SixtyThreeRowsAllStatesFirst) {
  MapSetTable t;
  const auto& rows = t.Rows();
  ASSERT_EQ(rows.size(), 63u);
  EXPECT_EQ(rows[0].Code, "__");
  EXPECT_EQ(rows[0].Name, "All States");
  EXPECT_EQ(rows[0].StartPosition, "40 46 00 N 111 57 00 W");
  std::set<std::string> codes;
  for (const MapSetRow& r : rows) {
    // insert returns false for a code already seen, which marks a duplicate row.
    EXPECT_TRUE(codes.insert(r.Code).second) << "duplicate " << r.Code;
    EXPECT_LE(r.Code.size(), kMapSetCodeCapacity) << r.Code;
    EXPECT_LE(r.Name.size(), kMapSetNameCapacity) << r.Code;
    EXPECT_LE(r.StartPosition.size(), kStartPositionCapacity) << r.Code;
  }
  // Every state and the District of Columbia under its postal code.
  for (const char* c : {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN",
                        "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH",
                        "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT",
                        "VT", "VA", "WA", "WV", "WI", "WY", "AM", "CL", "K1", "YS", "TR", "AB"})
    EXPECT_TRUE(codes.count(c)) << c;
}

TEST(MapSetTable, EveryStartPositionParsesToAPlaceInNorthAmerica) {
  MapSetTable t;
  for (const MapSetRow& r : t.Rows()) {
    geodesy::ParserState parser;  // no map set loaded: the text must say which is which
    geodesy::LatLon ll;
    std::string comment, cleaned;
    ASSERT_TRUE(geodesy::ParseCoordinate(r.StartPosition, ll, comment, cleaned, parser))
        << r.Code << " " << r.StartPosition;
    // The bounds roughly frame North America: latitude 18 to 72 and longitude -180 to -60.
    EXPECT_GT(ll.Y, 18) << r.Code;
    EXPECT_LT(ll.Y, 72) << r.Code;
    EXPECT_GT(ll.X, -180) << r.Code;
    EXPECT_LT(ll.X, -60) << r.Code;
  }
}

TEST(MapSetTable, QuotedRowsAsGiven) {
  MapSetTable t;
  struct Case {
    const char *code, *name, *start;
  } cases[] = {
      {"AL", "Alabama", "N 32 22.65558 W 86 18.02901"},
      {"UT", "Utah", "N 40 46 38.7 W 111 53 14.8"},
      {"WY", "Wyoming", "N 41 8 26.0 W 104 49 11.0"},
      {"AM", "DC,DE,MD,VA,WV", nullptr},
      {"CL", "Carolinas", nullptr},
      {"ME", "ME,VT,NH", nullptr},
      {"NY", "NY, MA, CT, RI", nullptr},
      {"PA", "PA & NJ", nullptr},
      {"K1", "Idaho Utah 100K", nullptr},
      {"YS", "Yellowstone NP", nullptr},
      {"TR", "Tahoe Rim Trail", nullptr},
      {"AB", "Alberta", nullptr},
  };
  for (const Case& c : cases) {
    // MapSetNameOf must return each row's name exactly as quoted, including the combined regional
    // names.
    EXPECT_EQ(t.MapSetNameOf(c.code), c.name);
    if (c.start) {
      EXPECT_EQ(t.MapSetStartText(c.code), c.start);
    }
  }
}

// A name lookup needs the whole code in any case, so "U", "UT " and "" give an empty name. A
// start-text lookup for an unknown or empty code falls back to the All-States row's position.
TEST(MapSetTable, Lookups) {
  MapSetTable t;
  struct NameCase {
    const char *arg, *name;
  } names[] = {{"UT", "Utah"}, {"ut", "Utah"}, {"Ca100", "California 100K"}, {"XX", ""}, {"U", ""},
               {"UT ", ""},    {"", ""}};
  for (const NameCase& c : names) EXPECT_EQ(t.MapSetNameOf(c.arg), c.name) << "'" << c.arg << "'";

  EXPECT_EQ(t.MapSetStartText("ut"), "N 40 46 38.7 W 111 53 14.8");
  EXPECT_EQ(t.MapSetStartText("zz"), "40 46 00 N 111 57 00 W");
  EXPECT_EQ(t.MapSetStartText(""), "40 46 00 N 111 57 00 W");

  struct CodeCase {
    const char *token, *code;
  } codes[] = {
      {"UT", "UT"},       {"ut", "UT"}, {"UT,ID", "UT"}, {"ut;x", "UT"}, {"id\tmore", "ID"}, {"  wy rest", "WY"},
      {"ca100", "CA100"}, {"__", "__"}, {"UTAH", ""},    {"U", ""},      {"", ""},           {" ;, ", ""},
  };
  // Leading blanks are skipped and the token ends at a comma, semicolon, tab or space before it is
  // compared without regard to case. So "UTAH" matches nothing rather than UT.
  for (const CodeCase& c : codes) EXPECT_EQ(t.MatchMapSetCode(c.token), c.code) << "'" << c.token << "'";
}

TEST(MapSetTable, AllStatesNameFromMemberCodes) {
  struct Case {
    const char *members, *name;
  } cases[] = {{"AZCOUT", "AZ,CO,UT"}, {"UT", "UT"}, {"", ""}, {"AZC", "AZ,C"}};
  for (const Case& c : cases) {
    MapSetTable t;
    t.SetAllStatesMembers(c.members);
    EXPECT_EQ(t.MapSetNameOf("__"), c.name) << c.members;
    EXPECT_EQ(t.MapSetNameOf("UT"), "Utah");
  }
  MapSetTable t;
  // 120 letters make a name longer than allowed, which is cut to kMapSetNameCapacity.
  t.SetAllStatesMembers(std::string(120, 'A'));
  EXPECT_EQ(t.MapSetNameOf("__").size(), kMapSetNameCapacity);
  // Another instance keeps the built-in name.
  EXPECT_EQ(MapSetTable().MapSetNameOf("__"), "All States");
}

}  // namespace
