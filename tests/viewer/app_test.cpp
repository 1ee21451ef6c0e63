// The map-set dialog and the start-up splash window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "maplib/mapsettable.h"
#include "tests/support/tempdir.h"
#include "viewer/app/mapsetdialog.h"
#include "viewer/app/splashwindow.h"
#include "viewer/qtext.h"

namespace {

namespace fs = std::filesystem;

// Writes one byte so the file exists; the dialog looks only at file names.
void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Turns code and name pairs into map-set items, leaving the third member default.
std::vector<maplib::MapSetItem> Items(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::vector<maplib::MapSetItem> items;
  for (const auto& [code, name] : rows) items.push_back({code, name, {}});
  return items;
}

// Sends a synthetic left-button event directly to the widget. On release the held-buttons set is
// empty; otherwise it holds the left button, as a real press reports.
void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Clicks the centre of the row's rectangle on the viewport, because a Qt item view takes mouse
// events on its viewport. A double click is sent as press, release, double-click, release, the
// order a real double click produces.
void ClickRow(QListWidget* list, int row, bool twice) {
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QWidget* vp = list->viewport();
  Mouse(vp, QEvent::MouseButtonPress, at);
  Mouse(vp, QEvent::MouseButtonRelease, at);
  if (twice) {
    Mouse(vp, QEvent::MouseButtonDblClick, at);
    Mouse(vp, QEvent::MouseButtonRelease, at);
  }
}

// A set is offered only when a .mi file has a matching NAMES.PNF file. Names differing in case
// still count: id.MI and idnames.pnf give the row "ID". AZ has no place-name file, so two rows
// remain, sorted by code and shown as code, a tab and the name.
TEST(MapSetDialog, FindsMapSetsWithTheirPlaceNamesSorted) {
  testsupport::TempDir db;
  Touch(db / "UT.mi");
  Touch(db / "UTNAMES.PNF");
  Touch(db / "id.MI");
  Touch(db / "idnames.pnf");
  Touch(db / "AZ.mi");  // no place names: not offered
  viewer::MapSetDialog dlg;
  EXPECT_EQ(dlg.windowTitle(), "Select a State Set to Open");
  dlg.LoadItems(db.path(), maplib::KnownMapSets());
  ASSERT_EQ(dlg.Count(), 2);
  ASSERT_EQ(dlg.List()->count(), 2);
  EXPECT_EQ(viewer::FromQt(dlg.List()->item(0)->text()), "ID\tIdaho");
  EXPECT_EQ(viewer::FromQt(dlg.List()->item(1)->text()), "UT\tUtah");
}

// Rows are sorted by code regardless of case: "ak" comes before "AL" and "WY". Items() returns the
// same sorted order.
TEST(MapSetDialog, SortsWhatItIsGiven) {
  viewer::MapSetDialog dlg;
  dlg.SetItems(Items({{"WY", "Wyoming"}, {"ak", "alaska"}, {"AL", "Alabama"}}));
  ASSERT_EQ(dlg.List()->count(), 3);
  EXPECT_EQ(viewer::FromQt(dlg.List()->item(0)->text()), "ak\talaska");
  EXPECT_EQ(viewer::FromQt(dlg.List()->item(1)->text()), "AL\tAlabama");
  EXPECT_EQ(viewer::FromQt(dlg.List()->item(2)->text()), "WY\tWyoming");
  EXPECT_EQ(dlg.Items()[2].Code, "WY");
}

// Each show selects the row whose code matches the current code exactly, replacing the row picked
// earlier. An unknown, empty or differently cased code falls back to the first sorted row, AZ. A
// shown dialog with no rows reports an empty code.
TEST(MapSetDialog, PreselectsTheCurrentCodeEachTimeItIsShown) {
  struct Case {
    const char* current;
    const char* selected;
  } cases[] = {{"UT", "UT"}, {"ID", "ID"}, {"XX", "AZ"}, {"", "AZ"}, {"ut", "AZ"}};
  viewer::MapSetDialog dlg;
  dlg.SetItems(Items({{"UT", "Utah"}, {"AZ", "Arizona"}, {"ID", "Idaho"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    dlg.List()->setCurrentRow(2);  // what the user picked the last time
    dlg.SetCurrentCode(c.current);
    dlg.show();
    EXPECT_EQ(dlg.SelectedCode(), c.selected);
    dlg.hide();
  }
  viewer::MapSetDialog empty;
  empty.show();
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.SelectedCode(), "");
}

// The box is checked again on every show, so clearing it lasts only for that showing.
TEST(MapSetDialog, ReopenProjectIsCheckedEveryTimeItIsShown) {
  viewer::MapSetDialog dlg;
  dlg.SetItems(Items({{"UT", "Utah"}}));
  EXPECT_EQ(dlg.ReopenBox()->text(), "Reopen Project");
  EXPECT_TRUE(dlg.ReopenProject());
  dlg.show();
  dlg.ReopenBox()->setChecked(false);
  EXPECT_FALSE(dlg.ReopenProject());
  dlg.hide();
  dlg.show();
  EXPECT_TRUE(dlg.ReopenProject());
}

// A single click only moves the selection and leaves the dialog open. A double click selects the
// row and accepts the dialog.
TEST(MapSetDialog, ClickSelectsDoubleClickSelectsAndCloses) {
  viewer::MapSetDialog dlg;
  dlg.SetItems(Items({{"AZ", "Arizona"}, {"ID", "Idaho"}, {"UT", "Utah"}}));
  dlg.SetCurrentCode("AZ");
  dlg.show();
  ClickRow(dlg.List(), 2, false);
  EXPECT_EQ(dlg.SelectedCode(), "UT");
  EXPECT_TRUE(dlg.isVisible());
  ClickRow(dlg.List(), 1, true);
  EXPECT_EQ(dlg.SelectedCode(), "ID");
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The zero-delay timer fires inside the modal loop that Ask runs, so the lambda acts as the user.
// Ask("UT") preselects UT with the box checked, and it returns true only when OK is pressed.
TEST(MapSetDialog, AskReturnsOkWithTheChoice) {
  viewer::MapSetDialog dlg;
  dlg.SetItems(Items({{"AZ", "Arizona"}, {"UT", "Utah"}}));
  struct Case {
    const char* name;
    bool ok;
    bool uncheck;
  } cases[] = {{"OK keeps the box", true, false}, {"OK with the box cleared", true, true}, {"Cancel", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTimer::singleShot(0, &dlg, [&] {
      EXPECT_EQ(dlg.SelectedCode(), "UT");
      EXPECT_TRUE(dlg.ReopenProject());
      if (c.uncheck) dlg.ReopenBox()->setChecked(false);
      if (c.ok)
        dlg.OkButton()->click();
      else
        dlg.reject();
    });
    EXPECT_EQ(dlg.Ask("UT"), c.ok);
    if (c.ok) {
      EXPECT_EQ(dlg.SelectedCode(), "UT");
      EXPECT_EQ(dlg.ReopenProject(), !c.uncheck);
    }
  }
}

// ShowStep runs pending events, which is why the zero-delay timer has fired when it returns. It
// also sets the status text and advances the bar by one, stopping at the maximum of 35.
TEST(SplashWindow, DoingShowsTheStepAdvancesTheBarAndLetsEventsRun) {
  viewer::SplashWindow splash;
  splash.show();
  EXPECT_EQ(splash.ProgressBar()->maximum(), 35);
  EXPECT_EQ(splash.Progress(), 0);
  bool ran = false;
  QTimer::singleShot(0, &splash, [&] { ran = true; });
  splash.ShowStep("Checking display compatibility...");
  EXPECT_TRUE(ran);
  EXPECT_EQ(splash.StatusText(), "Checking display compatibility...");
  EXPECT_EQ(splash.Progress(), 1);
  for (int i = 0; i < 40; ++i) splash.ShowStep("Reading restart data: /opt/cartavo/Cartavo.ini...");
  EXPECT_EQ(splash.Progress(), 35);  // full, and stays so
  splash.ClearStatus();
  EXPECT_EQ(splash.StatusText(), "");
}

// The window title is "Cartavo: " followed by the map-set name, with "Map Viewer" in place of the
// name before one is set.
TEST(SplashWindow, TitleAndCaptionFollowTheMapSet) {
  viewer::SplashWindow splash;
  EXPECT_EQ(splash.windowTitle(), "Cartavo: Map Viewer");
  splash.SetMapSetName("AZ,CO,UT");
  EXPECT_EQ(splash.Title(), "AZ,CO,UT");
  EXPECT_EQ(splash.windowTitle(), "Cartavo: AZ,CO,UT");
  splash.SetMapSetName("Utah");
  EXPECT_EQ(splash.Title(), "Utah");
  EXPECT_EQ(splash.windowTitle(), "Cartavo: Utah");
}

}  // namespace
