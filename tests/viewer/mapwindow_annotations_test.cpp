// The map window's annotation commands under the offscreen platform: files, label and
// caption, what happens to the set when the map changes, and the system markers.
#include <gtest/gtest.h>
#include <QLabel>

#include <fstream>

#include "annotations/annotationwriter.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/mapwindow/mapwindowparts.h"

namespace {

using testfixture::Fixture;
namespace fs = std::filesystem;

// Reads in binary so "\r\n" line ends come back unchanged; if the file cannot be opened the stream
// yields nothing and the result is an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The map set with a second map east of the first, and folders for annotation files.
struct AnnotationFixture : Fixture {
  // The fixture's first map covers 420 000 to 424 000 E, so a second map at 424 000 lies directly
  // east of it. Both folders are created here so tests can write files into them before the window
  // exists.
  AnnotationFixture() {
    AddMap("K40111G2", "East Quad", 424000);
    session.Config.UserDir = dir / "USER";
    session.Config.AutoHWPDir = dir / "AutoHWP";
    fs::create_directories(session.Config.UserDir);
    fs::create_directories(session.Config.AutoHWPDir);
  }
  // The stream is a temporary and closes at the end of the statement, so the file is complete on
  // return. Binary mode keeps the "\r\n" the tests write.
  fs::path WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // A point inside map `index` (both maps span 4 515 000 to 4 512 000 N).
  geodesy::LatLon Inside(int index) const {
    // Index 0 gives 421 000 E, 1 km into the west map; index 1 gives 425 000 E, 1 km into the east
    // map. 4 514 000 N is 1 km below both north edges. The conversion's result is not checked.
    geodesy::LatLon ll;
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 421000 + 4000 * index, 4514000), geodesy::kNAD27, ll);
    return ll;
  }
  std::string PositionLine(int index, const std::string& text) const {
    // One annotation line in file form: the position text, "; ", the description, then CRLF.
    return annotations::PositionText(Inside(index)) + "; " + text + "\r\n";
  }
};

// Returns the first label, in findChildren order, whose text starts with `starting`, or null. The
// tests also use it to find message labels.
QLabel* FileLabel(viewer::MapWindow& w, const std::string& starting) {
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->text().startsWith(QString::fromStdString(starting))) return l;
  return nullptr;
}

int UsedGeneral(viewer::MapWindow& w) { return w.Annotations().UsedGeneralCount(); }

TEST(MapWindowAnnotations, OpenShowsTitleLabelAndGoesToTheStartPosition) {
  AnnotationFixture f;
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  const fs::path file = f.WriteFile(f.session.Config.UserDir / "trip.hwp",
                                    "<T \"Trip\">\r\n<A \"" + annotations::PositionText(f.Inside(1)) + "\">\r\n" +
                                        f.PositionLine(0, "Camp") + f.PositionLine(1, "Lake"));
  // The file's <A> start position lies on the east map, so the checks below expect the window to
  // move there and show the <T> title before the map name.
  ASSERT_TRUE(w->OpenAnnotations(file, true));
  EXPECT_EQ(f.session.Config.AnnotationFile, file);
  EXPECT_EQ(UsedGeneral(*w), 2);
  EXPECT_EQ(f.session.CurrentMapIndex, 1);  // the start position lies on the east map
  EXPECT_EQ(w->windowTitle(), "Trip: East Quad");
  QLabel* label = FileLabel(*w, "trip.hwp");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "trip.hwp");
  EXPECT_EQ(label->toolTip().toStdString(), "Showing annotations from " + file.string());

  // -1 goes in and AddAnnotation writes back the slot it used; the blocked-save test below relies
  // on this when it indexes Annotations[slot].
  int slot = -1;
  w->Annotations().AddAnnotation(slot, "", "new", annotations::kKindUser, f.Inside(1), "", annotations::FactoryStyle(),
                                 "");
  // The label is refreshed by hand before the check, because the annotation was added straight to
  // the set; the " *" suffix marks unsaved changes.
  w->Parts().annotations.UpdateAnnotationFileLabel();
  EXPECT_EQ(label->text(), "trip.hwp *");
  // Saving writes to the open file and clears the mark; the new description then appears in the
  // file.
  ASSERT_TRUE(w->Parts().annotations.SaveAnnotations());
  EXPECT_EQ(label->text(), "trip.hwp");
  EXPECT_NE(ReadAll(file).find("; new "), std::string::npos);
}

TEST(MapWindowAnnotations, NewFilesAreNumberedAndExist) {
  AnnotationFixture f;
  auto w = f.Window();
  w->SetUnattended();
  // Each call picks the next number after the files already there, WP1 and then WP2, and creates
  // the file on disk at once.
  w->NewAnnotationFile();
  EXPECT_EQ(f.session.Config.AnnotationFile, f.session.Config.UserDir / "WP1.hwp");
  w->NewAnnotationFile();
  EXPECT_EQ(f.session.Config.AnnotationFile, f.session.Config.UserDir / "WP2.hwp");
  EXPECT_TRUE(fs::exists(f.session.Config.UserDir / "WP1.hwp"));
  EXPECT_TRUE(fs::exists(f.session.Config.UserDir / "WP2.hwp"));
}

TEST(MapWindowAnnotations, AnotherMapSavesFirstThenReadsItsAutomaticFile) {
  AnnotationFixture f;
  f.WriteFile(f.session.Config.AutoHWPDir / "K40111G2.hwp", f.PositionLine(1, "auto east"));
  // This automatic file is named in a different case from the map's filename "K40111G1". The count
  // of 2 below requires it to be read anyway.
  f.WriteFile(f.session.Config.AutoHWPDir / "k40111g1.HWP", f.PositionLine(0, "auto west"));
  const fs::path file = f.WriteFile(f.session.Config.UserDir / "trip.hwp", f.PositionLine(0, "mine"));
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  ASSERT_TRUE(w->OpenAnnotations(file, false));
  EXPECT_EQ(UsedGeneral(*w), 2);  // mine and the west map's automatic waypoint
  int slot = -1;
  w->Annotations().AddAnnotation(slot, "", "added", annotations::kKindUser, f.Inside(0), "",
                                 annotations::FactoryStyle(), "");

  // Changing maps first saves the set to the open file, then drops the west map's automatic
  // waypoint and reads the east one's.
  ASSERT_TRUE(w->ShowMap(1));
  EXPECT_NE(ReadAll(file).find("; added "), std::string::npos);  // saved before the change
  EXPECT_FALSE(w->Annotations().IsModified());
  std::vector<std::string> descs;
  // Walks the general slots in order, inclusive of kLastSlot, so `descs` gives the slot order. The
  // east automatic waypoint comes first, ahead of the user's two.
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i)
    if (w->Annotations().Annotations[i].InUse) descs.push_back(w->Annotations().Annotations[i].Desc);
  EXPECT_EQ(descs, (std::vector<std::string>{"auto east", "mine", "added"}));
  EXPECT_EQ(w->Annotations().Annotations[annotations::kFirstGeneralSlot].Kind, annotations::kKindAuto);
}

TEST(MapWindowAnnotations, ChangesThatCannotBeSavedStayInMemory) {
  AnnotationFixture f;
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  // A folder with something inside sits where the file should go, so the save before the map
  // change has to fail.
  f.session.Config.AnnotationFile = f.session.Config.UserDir / "blocked.hwp";
  fs::create_directories(f.session.Config.AnnotationFile / "x");  // a folder cannot be replaced by the file
  int slot = -1;
  w->Annotations().AddAnnotation(slot, "", "precious", annotations::kKindUser, f.Inside(0), "",
                                 annotations::FactoryStyle(), "");
  // The map change still goes ahead. The unsaved annotation stays in its slot and the set stays
  // marked modified.
  ASSERT_TRUE(w->ShowMap(1));
  EXPECT_TRUE(w->Annotations().IsModified());
  EXPECT_EQ(w->Annotations().Annotations[slot].Desc, "precious");
  EXPECT_TRUE(w->Annotations().Annotations[slot].InUse);
}

TEST(MapWindowAnnotations, CornerTicksAndTheirClearing) {
  AnnotationFixture f;
  maplib::ViewerOptions o;
  o.CornerTicks = true;
  // The option is written to the ini before the window is made, so the window starts with corner
  // ticks on.
  o.Write(f.ini);
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  const auto& m = f.session.CurrentMap;
  for (int s = annotations::kSlotFirstCornerTick; s <= annotations::kSlotLastCornerTick; ++s) {
    const auto& a = w->Annotations().Annotations[s];
    ASSERT_TRUE(a.InUse) << s;
    EXPECT_EQ(a.Kind, annotations::kKindCornerTick);
    // The first four ticks must lie strictly inside the map's bounds. Every later tick must have a
    // latitude that is a whole multiple of 1/8 degree; for example, 40.625 gives 325 when
    // multiplied by 8.
    if (s < annotations::kSlotFirstCornerTick + 4) {
      EXPECT_TRUE(a.Position.Y < m.NorthLat && a.Position.Y > m.SouthLat) << s;
      EXPECT_TRUE(a.Position.X > m.WestLon && a.Position.X < m.EastLon) << s;
    } else {
      EXPECT_DOUBLE_EQ(static_cast<double>(a.Position.Y * 8), std::nearbyint(static_cast<double>(a.Position.Y * 8)));
    }
  }
  EXPECT_EQ(w->Annotations().Annotations[annotations::kSlotFirstCornerTick].WhatsThis, " the NW Corner Tick");
  int slot = -1;
  w->Annotations().AddAnnotation(slot, "", "user", annotations::kKindUser, f.Inside(0), "", annotations::FactoryStyle(),
                                 "");
  // Clearing the system annotations removes the ticks but leaves the user's annotation, so the
  // general count stays at 1.
  w->Parts().annotations.ClearSystemAnnotations();
  EXPECT_FALSE(w->Annotations().Annotations[annotations::kSlotFirstCornerTick].InUse);
  EXPECT_EQ(UsedGeneral(*w), 1);
}

TEST(MapWindowAnnotations, ShowUTMCarriesAnotherZoneIntoTheMapsZone) {
  AnnotationFixture f;
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  // The map pixel (200, 100) = 422 000 E, 4 514 000 N in zone 12, given in zone 11.
  geodesy::LatLon ll;
  // Pixel (200, 100) on the west map is 420 000 + 200 × 10 = 422 000 E and 4 515 000 − 100 × 10 =
  // 4 514 000 N. It is expressed in zone 11 so that ShowUTM has to carry it back into zone 12. The
  // 1.5 pixel tolerance allows for the round trip.
  ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 422000, 4514000), geodesy::kNAD27, ll));
  geodesy::UtmCoord z11;
  ASSERT_TRUE(geodesy::TryLatLonToUTM(ll, geodesy::kNAD27, 11, z11));
  w->Parts().navigator.ShowUTM(z11, 400);  // larger than the view, so the view can centre anywhere
  const viewer::PixelPoint c = w->MapCenter();
  EXPECT_NEAR(c.x, 200, 1.5);
  EXPECT_NEAR(c.y, 100, 1.5);
}

TEST(MapWindowAnnotations, WhatsThisNamesTheDrawnAnnotationUnderTheMouse) {
  AnnotationFixture f;
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  w->SetMeasurementSpike(f.Inside(0));
  // The spike's screen placement is set by hand, because WhatsThis matches points against where
  // annotations were drawn. A point 10 and 5 pixels away finds the spike; one 100 pixels away
  // finds nothing.
  w->Annotations().Annotations[annotations::kSlotSpike].ScreenCache = annotations::ScreenPlacement{0, 100, 100};
  w->Parts().annotationActions.WhatsThis(QPoint(110, 105));
  EXPECT_NE(FileLabel(*w, "That's the {Measurement Spike} location"), nullptr);
  w->Parts().annotationActions.WhatsThis(QPoint(200, 200));
  EXPECT_NE(FileLabel(*w, "Not sure what your pointing at."), nullptr);
  // Deleting asks first; the answer No keeps it.
  w->Parts().annotationActions.DeleteNearestWaypoint(QPoint(100, 100), true);
  EXPECT_TRUE(w->Annotations().Annotations[annotations::kSlotSpike].InUse);
}

TEST(MapWindowAnnotations, ClosingAsksAboutUnsavedChanges) {
  AnnotationFixture f;
  auto w = f.Window();
  w->SetUnattended();  // answers No
  int slot = -1;
  w->Annotations().AddAnnotation(slot, "", "x", annotations::kKindUser, f.Inside(0), "", annotations::FactoryStyle(),
                                 "");
  // Closing with unsaved changes logs the question. The answer No leaves the set unmodified
  // afterwards without saving.
  w->close();
  bool asked = false;
  for (const auto& line : f.logger.Buffer().Lines())
    asked |= line.find("The map annotations have been modified but not yet saved to disk") != std::string::npos;
  EXPECT_TRUE(asked);
  EXPECT_FALSE(w->Annotations().IsModified());
}

}  // namespace
