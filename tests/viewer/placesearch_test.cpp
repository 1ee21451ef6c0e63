// "Search by &Place or Feature Name..." on a map set made here: one test map and a
// place-name file with places on it and off it.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>

#include "annotations/annotypes.h"
#include "geodesy/datum.h"
#include "geodesy/utm.h"
#include "maplib/configkeys.h"
#include "maplib/placenames.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/qtext.h"
#include "viewer/search/placesearchwindow.h"

namespace {

using testfixture::ActionNamed;
using testfixture::Fixture;

std::string PackedAt(long double easting, long double northing) {
  geodesy::LatLon ll;
  EXPECT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, easting, northing), geodesy::kNAD27, ll));
  return maplib::PackedLatLonText(ll.Y, ll.X);
}

// Runs the event loop until `done` holds (or a generous limit passes, for a failure
// rather than a hang).
template <class F>
void RunUntil(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The test map spans 420 000 .. 424 000 E, 4 512 000 .. 4 515 000 N in zone 12.
struct PlaceFixture : Fixture {
  PlaceFixture(size_t filler = 0) {
    session.Config.DBDir = dir / "DB";
    std::filesystem::create_directories(session.Config.DBDir);
    std::vector<maplib::PlaceNameRecord> records = {
        {"Bear Creek", "stream", "Salt Lake", PackedAt(421000, 4513000), "4300", "Test Quad", {}},
        {"Bear Lake", "lake", "Rich", PackedAt(480000, 4600000), "5924", "Garden City", {}},
        {"Bearden; Old Town", "ppl", "Salt Lake", PackedAt(423000, 4514500), "4400", "Test Quad", {}},
        {"Polar Bear Mine", "mine", "Tooele", "not a position", "", "Test Quad", {}},
        {"Alta", "ppl", "Salt Lake", PackedAt(422000, 4512500), "8530", "Test Quad", {}},
    };
    for (size_t i = 0; i < filler; ++i)
      records.push_back({"Zz Filler " + std::to_string(i), "locale", "Juab", "390000N1120000W", "", "Nephi", {}});
    std::string error;
    EXPECT_TRUE(maplib::WritePlaceNameFile(session.Config.DBDir / "UTNAMES.PNF", records, error)) << error;
  }
};

TEST(PlaceSearchWindow, TypingSelectsTheNearestNameAndDisplaysIt) {
  PlaceFixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  QAction* open = ActionNamed(*w, "Search by &Place or Feature Name...");
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isEnabled());
  open->trigger();
  viewer::PlaceSearchWindow* s = w->Parts().placeSearch.Window();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(s->windowTitle(), "Search for a Place");
  EXPECT_EQ(s->SimpleList()->model()->rowCount(), 5);
  EXPECT_EQ(s->SimpleList()->model()->headerData(3, Qt::Horizontal).toString(), "TopoMap");

  // Typing waits for the pause, then selects the first name that begins with the text.
  s->SimpleText()->setText("bear l");
  emit s->SimpleText()->textEdited("bear l");
  EXPECT_EQ(s->SelectedIndex(), 0u);
  RunUntil([&] { return s->SelectedIndex() != 0; });
  EXPECT_EQ(s->SelectedIndex(), 3u);  // Alta, Bear Creek, Bearden; Old Town, Bear Lake, ...
  EXPECT_EQ(s->SimpleList()->selectionModel()->selectedRows().value(0).row(), 3);
  // Bear Lake lies on no map: nothing to show.
  EXPECT_EQ(s->StatusText(), "");
  EXPECT_FALSE(s->DisplaySelectedPlace());

  s->SimpleText()->setText("Bearden");
  s->RunSimpleSearch();
  EXPECT_EQ(s->SelectedIndex(), 2u);
  EXPECT_TRUE(s->StatusText().startsWith("'Bearden; Old Town' found on "));
  ASSERT_TRUE(s->DisplaySelectedPlace());
  const auto& found = w->Annotations().Annotations[annotations::kSlotFound];
  EXPECT_TRUE(found.InUse);
  EXPECT_EQ(found.Desc, "Bearden, Old Town");
  EXPECT_EQ(found.Kind, annotations::kKindSystem);

  // With the waypoint box: a permanent annotation of the user.
  s->AddWaypoint()->setChecked(true);
  const int before = w->Annotations().UsedGeneralCount();
  s->SimpleText()->setText("alta");
  emit s->SimpleText()->returnPressed();  // Enter: search and display at once
  EXPECT_EQ(s->SelectedIndex(), 0u);
  EXPECT_EQ(w->Annotations().UsedGeneralCount(), before + 1);

  // The settings go with the map window's (before the configuration is saved) and at
  // close.
  w->WriteOptions();
  EXPECT_EQ(f.ini.ReadString("_PlaceSearch", "SimpleLookFor", ""), "alta");
  s->SimpleText()->setText("Alta");
  s->close();
  EXPECT_EQ(f.ini.ReadString("_PlaceSearch", "SimpleLookFor", ""), "Alta");
  EXPECT_TRUE(f.ini.ReadBool("_PlaceSearch", "AddWP", false));
  EXPECT_GT(f.ini.ReadInteger("_PlaceSearch", "SCOL_0", 0), 0);
}

TEST(PlaceSearchWindow, AdvancedSearchRunsInStepsAndStops) {
  PlaceFixture f(30000);
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->Parts().placeSearch.Show(w->Parts());
  viewer::PlaceSearchWindow* s = w->Parts().placeSearch.Window();
  s->Tabs()->setCurrentIndex(1);

  s->AdvancedText()->setText("BEAR");
  s->SubmitAdvancedSearch();
  EXPECT_TRUE(s->AdvancedSearchRunning());
  RunUntil([&] { return !s->AdvancedSearchRunning(); });
  EXPECT_EQ(s->StatusText(), "Found 4 matches.");
  ASSERT_EQ(s->AdvancedList()->model()->rowCount(), 4);
  EXPECT_EQ(s->AdvancedList()->model()->index(3, 0).data().toString(), "Polar Bear Mine");

  // A row whose position does not read: the centre of the map it names.
  emit s->AdvancedList()->clicked(s->AdvancedList()->model()->index(3, 0));
  EXPECT_TRUE(s->StatusText().startsWith("'Polar Bear Mine' found on ")) << s->StatusText().toStdString();
  EXPECT_TRUE(s->DisplaySelectedPlace());

  // The user's first action stops a long scan.
  s->AdvancedText()->setText("Filler");
  s->SubmitAdvancedSearch();
  QApplication::processEvents();
  emit s->AdvancedText()->textEdited("Fille");
  RunUntil([&] { return !s->AdvancedSearchRunning(); });
  EXPECT_EQ(s->StatusText(), "Advanced search aborted by user");
  EXPECT_LT(s->AdvancedMatches().size(), 30000u);

  // An empty pattern finds nothing.
  s->AdvancedText()->setText(" ");
  s->SubmitAdvancedSearch();
  RunUntil([&] { return !s->AdvancedSearchRunning(); });
  EXPECT_EQ(s->StatusText(), "Found 0 matches.");
}

TEST(PlaceSearchWindow, PlacesOfTheShownMapBecomeAnnotations) {
  PlaceFixture f(3000);
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->Parts().placeSearch.Show(w->Parts());
  viewer::PlaceSearchWindow* s = w->Parts().placeSearch.Window();
  const int before = w->Annotations().UsedGeneralCount();
  EXPECT_EQ(s->PlacesToMap(), 3u);  // Alta, Bear Creek, Bearden
  EXPECT_EQ(w->Annotations().UsedGeneralCount(), before + 3);
  EXPECT_EQ(s->StatusText(), "Added 3 placenames as annotations.");
}

TEST(PlaceSearchWindow, MissingOrDamagedDataSetsLeaveAnEmptyList) {
  PlaceFixture f;
  auto w = f.Window();
  w->Parts().placeSearch.Show(w->Parts());
  viewer::PlaceSearchWindow* s = w->Parts().placeSearch.Window();
  for (const char* name : {"NONE.PNF", "DB"}) {  // missing, a folder
    s->LoadPlaceNames(f.dir / name);
    EXPECT_EQ(s->SimpleList()->model()->rowCount(), 0);
    s->SimpleText()->setText("Bear");
    s->RunSimpleSearch();
    EXPECT_EQ(s->SelectedIndex(), 0u);
    EXPECT_FALSE(s->DisplaySelectedPlace());
    EXPECT_EQ(s->PlacesToMap(), 0u);
  }
}

// A picture of the window for a person to look at.
TEST(PlaceSearchWindow, Screenshot) {
  PlaceFixture f(200);
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->Parts().placeSearch.Show(w->Parts());
  viewer::PlaceSearchWindow* s = w->Parts().placeSearch.Window();
  s->resize(645, 380);
  s->SimpleText()->setText("bear");
  s->RunSimpleSearch();
  QApplication::processEvents();
  testfixture::Shoot(*s, "place_search_window");
}

}  // namespace
