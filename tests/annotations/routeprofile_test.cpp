// Profiles of annotations: which route or trace the nearest annotation belongs to, the
// status texts when there is none, the labels a route's samples carry and the steps of
// a pencil trace.
#include "annotations/routeprofile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/datum.h"
#include "geodesy/utm.h"
#include "maplib/elevation.h"
#include "tests/maplib/tiletestutil.h"
#include "tests/support/tempdir.h"

using namespace annotations;

namespace {

void Place(AnnotationSet& set, int slot, const std::string& name, int lineMode, long double lat = 40.7L,
           long double lon = -112.05L) {
  Annotation& a = set.Annotations[slot];
  a.InUse = true;
  a.Name = name;
  a.Style.Line.LineMode = static_cast<uint8_t>(lineMode);
  a.Position = geodesy::MakeLatLon(lat, lon);
}

// A flat tile under 40.625..40.75 N, 112.0..112.125 W.
struct FlatGround {
  testsupport::TempDir dir;
  maplib::IDZTileStore store;
  FlatGround() {
    tiletest::WriteFlatTile(dir / "40" / "40112F1.idz", 15000);
    store.SetPlaces({{}, {}, dir.path()});
  }
};

TEST(RouteProfile, AnnotationLabel) {
  AnnotationSet set;
  AnnotationEnvironment env;
  Place(set, 60, "  Camp\tOne  |  ", 0);
  Place(set, 61, "", 0);
  set.Annotations[61].Desc = "Upper|Lake";
  // Trimmed before the bars go: the blank in front of one stays.
  EXPECT_EQ(AnnotationLabel(set, 60, env), "Camp One ");
  EXPECT_EQ(AnnotationLabel(set, 61, env), "UpperLake");
  EXPECT_EQ(AnnotationLabel(set, 62, env), "#62 INACTIVE");
  EXPECT_EQ(AnnotationLabel(set, 49, env), "");
  EXPECT_EQ(AnnotationLabel(set, 40001, env), "");
}

TEST(RouteProfile, FindProfileSource) {
  AnnotationEnvironment env;
  AnnotationSet set;
  // 50 off; 51..54 a route joined to the slot before (51 on, 52 start, 53 on, 54 on);
  // 60 joined but alone; 70 off; 80 a trace.
  Place(set, 50, "Base", 1);
  Place(set, 51, "A", 1);
  Place(set, 52, "B", 2);
  Place(set, 53, "C", 1);
  Place(set, 54, "D", 1);
  Place(set, 60, "Lonely", 1);
  Place(set, 70, "Peak", 0);
  Place(set, 80, "Walk", 0);
  set.Annotations[80].Style.Path = " 100,0;blue ";
  struct Case {
    const char* what;
    int nearest;
    ProfileSource::Kind kind;
    int first, last;
    std::string status;
  } cases[] = {
      {"no nearest", -1, ProfileSource::Kind::None, -1, -1, "No nearest waypoint to profile from!"},
      {"the walk back stops at a line start", 53, ProfileSource::Kind::Route, 52, 54, ""},
      {"from the start itself", 52, ProfileSource::Kind::Route, 52, 54, ""},
      {"the walk back stops at slot 50", 51, ProfileSource::Kind::Route, 50, 51, ""},
      {"no joined neighbour", 60, ProfileSource::Kind::None, -1, -1, "Annotation Lonely has no LineOn connections."},
      {"neither", 70, ProfileSource::Kind::None, -1, -1, "Annotation Peak is not part of a Route or Pencil Trace."},
      {"a trace", 80, ProfileSource::Kind::Trace, 80, 80, ""},
  };
  for (const auto& c : cases) {
    const ProfileSource s = FindProfileSource(set, c.nearest, env);
    EXPECT_EQ(s.kind, c.kind) << c.what;
    EXPECT_EQ(s.first, c.first) << c.what;
    EXPECT_EQ(s.last, c.last) << c.what;
    EXPECT_EQ(s.status, c.status) << c.what;
  }
}

TEST(RouteProfile, RouteLabelsAndRepeatedPositions) {
  FlatGround g;
  AnnotationEnvironment env;
  AnnotationSet set;
  Place(set, 100, "Trailhead", 2, 40.70L, -112.05L);
  Place(set, 101, "Bridge", 1, 40.70L, -112.06L);
  Place(set, 102, "Bridge again", 1, 40.70L, -112.06L);  // same place: no sample of its own
  Place(set, 103, "Summit;RED", 1, 40.71L, -112.06L);
  const ProfileSource s = FindProfileSource(set, 102, env);
  ASSERT_EQ(s.kind, ProfileSource::Kind::Route);
  const maplib::ElevProfile p = BuildSourceProfile(g.store, set, s, env, false);
  EXPECT_EQ(p.Title, "Trailhead to Summit;RED");
  ASSERT_GT(p.Points.size(), 10u);
  std::vector<std::pair<size_t, std::string>> labelled;
  for (size_t i = 0; i < p.Points.size(); ++i)
    if (!p.Points[i].Label.empty()) labelled.emplace_back(i, p.Points[i].Label);
  ASSERT_EQ(labelled.size(), 3u);
  EXPECT_EQ(labelled[0], std::make_pair(size_t{0}, std::string("Trailhead")));
  // The repeated position added no sample, so its label overwrote the bridge's.
  EXPECT_EQ(labelled[1].second, "Bridge again");
  EXPECT_EQ(labelled[2], std::make_pair(p.Points.size() - 1, std::string("Summit;RED")));
  // Samples are in WGS84; the bridge's is where the NAD27 bridge lies.
  const geodesy::LatLon bridge = geodesy::ViewerToWGS84(set.Annotations[101].Position);
  EXPECT_NEAR(static_cast<double>(p.Points[labelled[1].first].Position.X), static_cast<double>(bridge.X), 1e-12);
  EXPECT_EQ(p.Climb, 0);
  EXPECT_EQ(p.MinElev, 1500);
}

TEST(RouteProfile, TraceStepsSkipWordsAndBadPairs) {
  FlatGround g;
  AnnotationEnvironment env;
  AnnotationSet set;
  Place(set, 90, "Walk", 0, 40.70L, -112.05L);
  set.Annotations[90].Style.Path = "100,0;blue;0,100;x,5;3";
  const ProfileSource s = FindProfileSource(set, 90, env);
  ASSERT_EQ(s.kind, ProfileSource::Kind::Trace);
  const maplib::ElevProfile p = BuildSourceProfile(g.store, set, s, env, false);
  EXPECT_EQ(p.Title, "Trace from Walk");
  ASSERT_FALSE(p.Points.empty());
  EXPECT_EQ(p.Points.front().Label, "Walk");
  // 100 m east then 100 m north (NAD27 metres; the samples' distances are WGS84 ones).
  EXPECT_NEAR(static_cast<double>(p.MapDist), 200.0, 0.5);
  const geodesy::LatLon end = maplib::ElevationMapPosition(p.Points.back().Position);
  geodesy::UtmCoord a, b;
  ASSERT_TRUE(geodesy::TryLatLonToUTM(set.Annotations[90].Position, geodesy::kNAD27, -1, a));
  ASSERT_TRUE(geodesy::TryLatLonToUTM(end, geodesy::kNAD27, a.Zone, b));
  EXPECT_NEAR(static_cast<double>(b.Easting - a.Easting), 100.0, 0.01);
  EXPECT_NEAR(static_cast<double>(b.Northing - a.Northing), 100.0, 0.01);
  // Nothing but words: no segment, no samples.
  EXPECT_TRUE(BuildTraceProfile(g.store, set.Annotations[90].Position, "red;x,y;3", "Walk", false).Points.empty());
}

}  // namespace
