// The township, range and section box of the map window, on a map set made here whose
// one township covers the test map.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <string>

#include "geodesy/datum.h"
#include "geodesy/landsurvey.h"
#include "geodesy/utm.h"
#include "maplib/configkeys.h"
#include "maplib/landsurveyfile.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/qtext.h"

namespace {

using testfixture::ActionNamed;
using testfixture::Fixture;
using testfixture::Move;

TEST(MapWindowLandSurvey, TheBoxFollowsTheCursorInTheChosenFormAndCopies) {
  Fixture f;
  testfixture::WriteTestTownship(f.dir / "UT.plx");
  ASSERT_TRUE(f.session.Survey.Open(f.dir / "UT.plx")) << f.session.Survey.Status();
  auto w = f.Window();
  w->SetUnattended();  // the warning goes to the log instead of a message box
  ASSERT_TRUE(w->ShowMap(0));
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 100);
  w->CenterMapAt(0, 0);
  QAction* display = ActionNamed(*w, "Display Township Range Section");
  QAction* copy = ActionNamed(*w, "Copy &PLS position to Clipboard");
  auto* box = w->findChild<QLineEdit*>("PLSDisp");
  ASSERT_TRUE(display && copy && box);
  EXPECT_TRUE(display->isVisible());
  EXPECT_TRUE(copy->isVisible());
  EXPECT_FALSE(box->isVisibleTo(w.get()));  // until the display is asked for

  display->trigger();
  QApplication::processEvents();  // the tool bar lays out again
  EXPECT_TRUE(box->isVisibleTo(w.get()));
  const auto& lines = f.logger.Buffer().Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("W A R N I N G !") != std::string::npos; }));
  Move(w->View()->viewport(), QPoint(100, 50), Qt::NoModifier);  // 421 000 E, 4 514 500 N
  geodesy::LatLon here;
  ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 421000, 4514500), geodesy::kNAD27, here));
  const std::string want = f.session.Survey.Text(here, 0);
  EXPECT_NE(want.find(" Sec "), std::string::npos) << want;
  EXPECT_EQ(box->text(), viewer::ToQt(want));
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), box->text());

  // A double-click on the box chooses the form; it is kept in the configuration.
  QString status;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    status = dialog->findChild<QLabel*>("PLSStat")->text();
    dialog->findChildren<QRadioButton*>().at(6)->click();
    dialog->accept();
  });
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &click);
  EXPECT_TRUE(status.startsWith("PLS system is initialized with 1 townships")) << status.toStdString();
  EXPECT_EQ(maplib::ReadKey(f.ini, maplib::kPlsDisplayFormKey), 6);
  EXPECT_TRUE(box->text().startsWith("PM26 T01S R01W S")) << box->text().toStdString();

  display->trigger();  // off again
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisibleTo(w.get()));
}

TEST(MapWindowLandSurvey, WithoutDataTheBoxAndCommandsAreAway) {
  Fixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  EXPECT_FALSE(ActionNamed(*w, "Display Township Range Section")->isVisible());
  EXPECT_FALSE(ActionNamed(*w, "Copy &PLS position to Clipboard")->isVisible());
  EXPECT_FALSE(w->findChild<QLineEdit*>("PLSDisp")->isVisibleTo(w.get()));
}

}  // namespace
