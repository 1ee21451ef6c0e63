// The map search and coordinate search windows on map sets made here, driven as a user
// does: the Search menu, typing, clicks on the board and the buttons.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <cstdlib>
#include <string>

#include "geodesy/datum.h"
#include "geodesy/landsurvey.h"
#include "geodesy/utm.h"
#include "maplib/landsurveyfile.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/qtext.h"
#include "viewer/search/coordinatesearchwindow.h"
#include "viewer/search/mapsearchwindow.h"

namespace {

using testfixture::ActionNamed;
using testfixture::Fixture;
using testfixture::RunEvents;

void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

void Press(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

using testfixture::Shoot;

// Nine quads in three rows of three, named by compass point, "Middle" in the centre.
void AddBoard(Fixture& f) {
  const char* names[3][3] = {
      {"North West", "North", "North East"}, {"West", "Middle", "East"}, {"South West", "South", "South East"}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      f.AddMap("K40111A" + std::to_string(row * 3 + col), names[row][col], 420000 + col * 4000, 0,
               4515000 - row * 3000);
  f.table.RecomputeExtent();
  f.session.Parser.Extent = f.table.SetExtent();
}

QString Cell(viewer::MapSearchWindow& s, int c) { return s.findChild<QPushButton*>(QString("MN%1").arg(c))->text(); }

TEST(MapSearchWindow, FindsByTypedNameMovesAlongTheBoardAndOpensTheCentre) {
  Fixture f(false);
  AddBoard(f);
  auto w = f.Window();
  QAction* open = ActionNamed(*w, "Search by Location or &Map Name...");
  ASSERT_TRUE(open && open->isEnabled());
  open->trigger();
  auto* search = w->findChild<viewer::MapSearchWindow*>();
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(search->windowTitle(), "Search for a Map");
  auto* list = search->findChild<QListWidget*>("MapList");
  ASSERT_EQ(list->count(), 9);
  EXPECT_EQ(list->item(0)->text(), "East");
  EXPECT_EQ(list->item(8)->text(), "West");

  // Typing waits for the pause; only the final text is looked for.
  auto* box = search->findChild<QLineEdit*>("MapNameBox");
  Type(box, "mi");
  Type(box, "d");
  RunEvents(600);
  ASSERT_EQ(Cell(*search, 0), "Middle");
  const QString want[9] = {"Middle", "North West", "North", "North East", "West",
                           "East",   "South West", "South", "South East"};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Cell(*search, c), want[c]) << c;
  EXPECT_EQ(search->findChild<QPushButton*>("MN2")->toolTip(), "Click to center North");
  EXPECT_EQ(search->findChild<QPushButton*>("MN0")->toolTip(), "Middle");
  EXPECT_EQ(list->currentItem()->text(), "Middle");
  EXPECT_EQ(search->findChild<QGroupBox*>("AdjacentGroup")->title(), "Adjacent 1:24,000/25,000 Scale Maps");
  EXPECT_EQ(search->findChild<QLabel*>("WUTM")->text(), "424000 mE");
  EXPECT_EQ(search->findChild<QLabel*>("NUTM")->text(), "4512000 mN");
  EXPECT_EQ(search->findChild<QLabel*>("EUTM")->text(), "428000 mE");
  EXPECT_EQ(search->findChild<QLabel*>("SUTM")->text(), "4509000 mN");
  EXPECT_TRUE(search->findChild<QLabel*>("WDMS")->text().startsWith("W 111"));
  EXPECT_TRUE(search->findChild<QLabel*>("ND")->text().startsWith("N 40"));
  EXPECT_TRUE(search->findChild<QLabel*>("StatusText")->text().startsWith("Map 'Middle' is found on "));
  EXPECT_TRUE(search->findChild<QLabel*>("StatusText")->text().endsWith("Filename:\n K40111A4"));
  Shoot(*search, "map_search_window");

  // A neighbour moves to the middle; at the edge of the set the cells stay empty.
  search->findChild<QPushButton*>("MN5")->click();
  EXPECT_EQ(Cell(*search, 0), "East");
  EXPECT_EQ(Cell(*search, 4), "Middle");
  for (int c : {3, 5, 8}) EXPECT_EQ(Cell(*search, c), "") << c;
  EXPECT_FALSE(search->findChild<QPushButton*>("MN5")->isEnabled());

  // A list click fills the board for that map.
  list->setCurrentRow(0);
  emit list->itemClicked(list->item(7));  // "South West"
  EXPECT_EQ(Cell(*search, 0), "South West");
  EXPECT_EQ(Cell(*search, 2), "West");

  // A prefix no name has changes nothing; Enter opens the centre map in the viewer.
  box->clear();
  Type(box, "zz");
  search->SearchTypedName();
  EXPECT_EQ(Cell(*search, 0), "South West");
  box->clear();
  Type(box, "north e");
  Press(box, Qt::Key_Return);
  EXPECT_EQ(Cell(*search, 0), "North East");
  EXPECT_EQ(f.session.CurrentMap.MapName, "North East");

  search->findChild<QPushButton*>("MN7")->click();  // "East"
  search->findChild<QPushButton*>("ShowCenterMap")->click();
  EXPECT_EQ(f.session.CurrentMap.MapName, "East");

  Press(search, Qt::Key_Escape);
  EXPECT_FALSE(search->isVisible());
  w->WriteOptions();
  EXPECT_EQ(f.ini.ReadInteger("_SearchByLocation", "Width", 0), search->width());
}

// The centre of the fixture's test map (420 000 to 424 000 E, 4 512 000 to 4 515 000 N).
geodesy::LatLon MiddleOfTestQuad() {
  geodesy::LatLon ll;
  EXPECT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 422000, 4513500), geodesy::kNAD27, ll));
  return ll;
}

viewer::CoordinateSearchWindow* OpenCoordinateSearch(viewer::MapWindow& w) {
  QAction* open = ActionNamed(w, "Search by Coordinate &Location...");
  EXPECT_TRUE(open && open->isEnabled());
  open->trigger();
  return w.findChild<viewer::CoordinateSearchWindow*>();
}

TEST(CoordinateSearchWindow, EachTabLocatesShowsAndAddsAWaypoint) {
  Fixture f;
  f.table.RecomputeExtent();
  f.session.Parser.Extent = f.table.SetExtent();
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  viewer::CoordinateSearchWindow* cs = OpenCoordinateSearch(*w);
  ASSERT_TRUE(cs);
  EXPECT_TRUE(cs->isVisible());
  auto* tabs = cs->findChild<QTabWidget*>("Tabs");
  ASSERT_EQ(tabs->count(), 6);
  const QString titles[6] = {"D M S", "D M.m", "D.d", "UTM", "Free Form", "PLS"};
  for (int t = 0; t < 6; ++t) EXPECT_EQ(tabs->tabText(t), titles[t]);
  EXPECT_FALSE(tabs->isTabVisible(5));  // no land-survey data in this map set
  auto* show = cs->findChild<QPushButton*>("ShowLocation");
  auto* add = cs->findChild<QPushButton*>("AddWaypoint");

  // The stored tab is the township tab, which this set lacks: the D M S tab with its
  // defaults, 40 N 109 W, which no map of the set covers.
  EXPECT_EQ(cs->ActiveTab(), viewer::CoordinateTab::Dms);
  EXPECT_EQ(cs->Notes(), viewer::kCoordinateOnNoMap);
  EXPECT_FALSE(show->isEnabled());
  EXPECT_FALSE(add->isEnabled());

  // D.d: the middle of the test map, read when the tab is chosen.
  const geodesy::LatLon mid = MiddleOfTestQuad();
  cs->findChild<QLineEdit*>("dDns")->setText(QString::number(static_cast<double>(mid.Y), 'f', 6));
  cs->findChild<QLineEdit*>("dDew")->setText(QString::number(static_cast<double>(-mid.X), 'f', 6));
  cs->findChild<QComboBox*>("dEW")->setCurrentText("W");
  cs->SelectTab(viewer::CoordinateTab::Dd);
  EXPECT_TRUE(cs->Notes().startsWith("Location found on \"Test Quad\" which is on the ")) << cs->Notes().toStdString();
  EXPECT_TRUE(show->isEnabled());
  EXPECT_NEAR(static_cast<double>(cs->EnteredUTM().Easting), 422000, 1);
  EXPECT_NEAR(static_cast<double>(cs->EnteredUTM().Northing), 4513500, 1);
  EXPECT_EQ(cs->EnteredUTM().Zone, 12);
  Shoot(*cs, "coordinate_search_window");

  // Shown with the temporary marker; then as a waypoint with the trimmed comment.
  show->click();
  EXPECT_EQ(f.session.CurrentMapIndex, 0);
  const auto& pool = w->Annotations().Annotations;
  EXPECT_TRUE(pool[annotations::kSlotFound].InUse);
  EXPECT_NEAR(static_cast<double>(pool[annotations::kSlotFound].Position.Y), static_cast<double>(mid.Y), 1e-6);
  EXPECT_EQ(w->Annotations().UsedGeneralCount(), 0);
  cs->findChild<QLineEdit*>("edComments")->setText("  spring  ");
  add->click();
  EXPECT_EQ(w->Annotations().UsedGeneralCount(), 1);
  EXPECT_EQ(pool[annotations::kFirstGeneralSlot].Name, "spring");
  EXPECT_EQ(pool[annotations::kFirstGeneralSlot].Kind, annotations::kKindUser);
  EXPECT_TRUE(w->Annotations().IsModified());

  // UTM: the zone comes from its box (zone 11 puts these figures far off the maps).
  cs->findChild<QLineEdit*>("utmX")->setText("422000");
  cs->findChild<QLineEdit*>("utmY")->setText("4513500");
  auto* zone = cs->findChild<QComboBox*>("utmZone");
  zone->setCurrentText("11");
  cs->SelectTab(viewer::CoordinateTab::Utm);
  EXPECT_EQ(cs->Notes(), viewer::kCoordinateOnNoMap);
  zone->setCurrentText("12");
  cs->ReadTab(viewer::CoordinateTab::Utm);
  EXPECT_TRUE(cs->Notes().startsWith("Location found on \"Test Quad\"")) << cs->Notes().toStdString();
  EXPECT_NEAR(static_cast<double>(cs->EnteredUTM().Easting), 422000, 1);

  // Typing in a field is read once the typing pauses.
  cs->SelectTab(viewer::CoordinateTab::Dd);
  auto* lat = cs->findChild<QLineEdit*>("dDns");
  lat->selectAll();
  Type(lat, "45.5");
  RunEvents(1000);
  EXPECT_EQ(cs->Notes(), viewer::kCoordinateOnNoMap);
  EXPECT_FALSE(add->isEnabled());

  // Free form: what the parser cannot read.
  cs->SelectTab(viewer::CoordinateTab::FreeForm);
  Type(cs->findChild<QLineEdit*>("eFF"), "somewhere");
  RunEvents(1000);
  EXPECT_EQ(cs->Notes(), viewer::kCoordinateNotParsed);
  EXPECT_FALSE(show->isEnabled());

  // The clipboard's coordinate goes into the free-form box as D M S.
  QGuiApplication::clipboard()->setText(
      QString("%1 %2").arg(static_cast<double>(mid.Y), 0, 'f', 6).arg(static_cast<double>(mid.X), 0, 'f', 6));
  cs->findChild<QPushButton*>("LoadFromClipboard")->click();
  const QString dms = cs->findChild<QLineEdit*>("eFF")->text();
  EXPECT_TRUE(dms.contains("40\u00B0") && dms.contains("111\u00B0")) << dms.toStdString();
  EXPECT_TRUE(cs->Notes().startsWith("Location found on \"Test Quad\""));

  // The fields are kept; a map set being loaded closes the window.
  w->WriteOptions();
  EXPECT_EQ(f.ini.ReadString("_FindCoor", "dDns", ""), "45.5");
  EXPECT_EQ(f.ini.ReadString("_FindCoor", "Comments", ""), "spring");  // the file keeps no outer blanks
  EXPECT_EQ(f.ini.ReadInteger("_FindCoor", "Tab", 0), 5);
  w->CloseCoordinateSearch();
  EXPECT_FALSE(cs->isVisible());
}

TEST(CoordinateSearchWindow, TheTownshipTabWithTheMapSetsLandSurvey) {
  Fixture f;
  testfixture::WriteTestTownship(f.dir / "UT.plx");
  ASSERT_TRUE(f.session.Survey.Open(f.dir / "UT.plx")) << f.session.Survey.Status();
  f.ini.WriteString("_FindCoor", "PLS_Meridian", "no such meridian");
  auto w = f.Window();
  viewer::CoordinateSearchWindow* cs = OpenCoordinateSearch(*w);
  ASSERT_TRUE(cs);
  auto* tabs = cs->findChild<QTabWidget*>("Tabs");
  EXPECT_TRUE(tabs->isTabVisible(5));
  EXPECT_EQ(cs->ActiveTab(), viewer::CoordinateTab::Pls);  // the stored tab (0: township)
  auto* meridians = cs->findChild<QComboBox*>("eMeridians");
  ASSERT_GT(meridians->count(), 0);
  EXPECT_EQ(meridians->currentIndex(), 0);  // the stored one is not in the list
  EXPECT_TRUE(meridians->currentText().contains("PM26")) << meridians->currentText().toStdString();

  // Section 21 of T1S R1W lies on the test map.
  cs->findChild<QLineEdit*>("eTWN")->setText("1");
  cs->findChild<QLineEdit*>("eTwnNS")->setText("s");
  cs->findChild<QLineEdit*>("eRange")->setText("1");
  cs->findChild<QLineEdit*>("eRangeEW")->setText("w");
  auto* section = cs->findChild<QComboBox*>("eSection");
  section->setCurrentText("21");
  cs->ReadTab(viewer::CoordinateTab::Pls);
  EXPECT_EQ(cs->findChild<QLineEdit*>("eTwnNS")->text(), "S");
  EXPECT_EQ(cs->findChild<QLineEdit*>("eRangeEW")->text(), "W");
  EXPECT_TRUE(cs->Notes().startsWith("Location found on \"Test Quad\"")) << cs->Notes().toStdString();
  const auto expected = f.session.Survey.SectionPosition({-1, false, -1, false, 26}, 21);
  ASSERT_TRUE(expected);
  EXPECT_NEAR(static_cast<double>(cs->EnteredPosition().Y), static_cast<double>(expected->Y), 1e-6);
  Shoot(*cs, "coordinate_search_township");

  // Section 37 is read as 36, in the south-east corner of the township, off the map.
  section->setCurrentText("37");
  cs->ReadTab(viewer::CoordinateTab::Pls);
  EXPECT_EQ(section->currentText(), "36");
  EXPECT_EQ(cs->Notes(), viewer::kCoordinateOnNoMap);
  // A township the data does not hold.
  cs->findChild<QLineEdit*>("eTWN")->setText("9");
  section->setCurrentText("x");
  cs->ReadTab(viewer::CoordinateTab::Pls);
  EXPECT_EQ(section->currentText(), "1");
  EXPECT_EQ(cs->Notes(), viewer::kPlsNoSection);
  EXPECT_FALSE(cs->findChild<QPushButton*>("ShowLocation")->isEnabled());

  // Without land-survey data the tab goes the next time the window is shown.
  f.session.Survey.Close();
  cs->hide();
  cs->Open();
  EXPECT_FALSE(tabs->isTabVisible(5));
  EXPECT_EQ(cs->ActiveTab(), viewer::CoordinateTab::Dms);
}

}  // namespace
