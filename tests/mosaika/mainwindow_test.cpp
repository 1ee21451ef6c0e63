// The seamer's windows offscreen on the small demo: start-up log, corner entry with the
// fixed point, the size estimate and the warning, a run from the window with its
// progress, the activity log's limit, and the preview. Screenshots go to the temporary
// folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "maplib/inifile.h"
#include "maplib/winpath.h"
#include "mosaika/windows/mainwindow.h"
#include "mosaika/windows/previewwindow.h"
#include "tests/mkdemo/demo_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace mosaika;

// Each test gets its own temporary settings and a shown main window on the demo.
class SeamerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& demo = mkdemotest::TheDemo();
    fs::create_directories(temp_ / "bin");
    // The demo's settings are copied with their folder keys pointed at the demo. The cache and
    // seamer folders are moved into the temporary folder, and the result is written beside the
    // program file set below.
    maplib::IniFile ini(demo.dir / "Cartavo.ini");
    maplib::WriteFolderKeys(ini, demo.dir);
    ini.WriteString("DIRECTORIES", "CacheDirectory", maplib::FolderText(temp_ / "CACHE"));
    ini.WriteString("DIRECTORIES", "MosaikaDir", maplib::FolderText(temp_ / "Mosaika"));
    ASSERT_TRUE(ini.UpdateFile(temp_ / "bin" / "Cartavo.ini"));
    // The seamer folder read from these settings is checked in the first test.
    session_.programFile = temp_ / "bin" / "mosaika";
    window_ = std::make_unique<MainWindow>(session_);
    // The window is shown at one size, then set to 760 × 560 after the session loads. The
    // screenshots are taken at the second size.
    window_->resize(760, 720);
    window_->show();
    window_->LoadSession({});
    window_->resize(760, 560);
  }
  template <class T>
  T* Find(const char* name) {
    // A missing child fails the test but still returns null to the caller.
    T* w = window_->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Types into an edit and leaves it.
  void Enter(const char* name, const QString& text) {
    QLineEdit* e = Find<QLineEdit>(name);
    // Focus is set and events processed so the edit holds focus when it is left.
    e->setFocus();
    QApplication::processEvents();
    e->setText(text);
    // setText does not emit textEdited, so the signals that typing and leaving would send are
    // emitted by hand.
    emit e->textEdited(text);
    emit e->editingFinished();
  }

  testsupport::TempDir temp_;
  SeamerSession session_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(SeamerWindow, StartsWithTheMapsLoadedAndTheDefaultsShown) {
  const std::string log = window_->LogText();
  EXPECT_NE(log.find("Mosaika initialized in "), std::string::npos) << log;
  EXPECT_NE(log.find(" maps loaded, space for "), std::string::npos) << log;
  EXPECT_EQ(Find<QTabWidget>("setupTabs")->currentIndex(), MainWindow::kBuildTab);
  EXPECT_EQ(session_.seamerDir, temp_.path() / "Mosaika/");
  EXPECT_EQ(window_->Job().mapFile, temp_.path() / "Mosaika/Mosaika.CV3");
  // Corners 0, 0 lie on no map: the warning shows and the button waits.
  EXPECT_FALSE(Find<QPushButton>("makeMosaika")->isEnabled());
  EXPECT_EQ(Find<QLabel>("cornerWarning")->text().left(22), "No 1:24,000 map exists");
}

TEST_F(SeamerWindow, CornersCentreAndWidthEntryKeepTheFixedPoint) {
  Enter("northWest", "36.86 -84.24");
  Enter("southEast", "36.51 -83.89");
  EXPECT_TRUE(Find<QPushButton>("makeMosaika")->isEnabled());
  EXPECT_TRUE(Find<QLabel>("cornerWarning")->isHidden());
  // The mean longitude (-84.24 - 83.89) / 2 = -84.065 lies west of 84 W.
  EXPECT_EQ(Find<QLabel>("baseZone")->text().toStdString(), "UTM Zone = 16") << "the zone of the mean longitude";
  EXPECT_NE(window_->InfoText().find("pixels wide by"), std::string::npos) << window_->InfoText();
  EXPECT_NE(window_->InfoText().find("Built from 1:24,000 scale source maps."), std::string::npos);
  // Entering the centre edit makes the centre the fixed point; 5 miles wide from there.
  Enter("centre", Find<QLineEdit>("centre")->text());
  EXPECT_EQ(window_->Job().fixedPoint, kFixCentre);
  const long double middle = (window_->Geometry().northWest.Easting + window_->Geometry().southEast.Easting) / 2;
  // "5" is read as 5 miles, 8046.72 m, laid out about the fixed centre.
  Enter("width", "5");
  EXPECT_NEAR(static_cast<double>(window_->Geometry().WidthMetres()), 8046.72, 1.0);
  EXPECT_NEAR(static_cast<double>((window_->Geometry().northWest.Easting + window_->Geometry().southEast.Easting) / 2),
              static_cast<double>(middle), 2.0);
  EXPECT_EQ(Find<QLineEdit>("width")->text().trimmed().toStdString(), "5.000,00 Miles");
  // Text that is no position leaves the corner where it was.
  const geodesy::LatLon before = window_->Job().northWest;
  Enter("northWest", "somewhere nice");
  EXPECT_EQ(window_->Job().northWest.X, before.X);
  testfixture::Shoot(*window_, "mosaika-main");
}

TEST_F(SeamerWindow, ClipboardButtonsTakeAPositionOrLogWhyNot) {
  // The Clip buttons are found by their text.
  const QList<QPushButton*> clips = [&] {
    QList<QPushButton*> found;
    for (QPushButton* b : window_->findChildren<QPushButton*>())
      if (b->text() == "Clip") found.push_back(b);
    return found;
  }();
  ASSERT_EQ(clips.size(), 3);  // north-west, centre, south-east in the order made
  QApplication::clipboard()->setText("36.86 -84.24");
  clips[0]->click();
  EXPECT_EQ(window_->Job().fixedPoint, kFixNorthWest);
  EXPECT_NEAR(static_cast<double>(window_->Job().northWest.Y), 36.86, 1e-9);
  EXPECT_NEAR(static_cast<double>(window_->Job().northWest.X), -84.24, 1e-9);
  // Unreadable clipboard text still makes that corner the fixed point, and the text is logged.
  QApplication::clipboard()->setText("no place at all");
  clips[2]->click();
  EXPECT_EQ(window_->Job().fixedPoint, kFixSouthEast);
  EXPECT_NE(window_->LogText().find("Unable to read South East coordinate from clipboard 'no place at all'"),
            std::string::npos);
}

// The memory the program was given (--memory-mb) holds for runs from the window too: a
// picture that cannot be made in strips and needs more is refused before any map is read.
TEST_F(SeamerWindow, TheMemoryLimitGivenHoldsForRunsFromTheWindow) {
  // The limit is 1 MiB.
  session_.memoryLimit = 1 << 20;
  Enter("northWest", "36.86 -84.24");
  Enter("southEast", "36.70 -84.05");
  window_->Job().toViewer = false;
  window_->Job().exportFile = temp_.path() / "Mosaika" / "big.png";
  window_->ShowJob();
  // The run's error box: read and closed as a user would.
  QString said;
  // While MakeMosaika runs, the timer reads any active modal box every 50 ms and closes it.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->close();
    }
  });
  closer.start(50);
  const RunReport report = window_->MakeMosaika();
  closer.stop();
  EXPECT_NE(report.result, RunResult::Done);
  EXPECT_TRUE(said.contains("more than the memory allowed")) << said.toStdString();
  EXPECT_NE(window_->LogText().find("more than the memory allowed"), std::string::npos) << window_->LogText();
  // The run is refused before output, so no file is written.
  EXPECT_FALSE(fs::exists(temp_.path() / "Mosaika" / "big.png"));
}

TEST_F(SeamerWindow, RunFromTheWindowShowsProgressAndThePreview) {
  Enter("northWest", "36.86 -84.24");
  Enter("southEast", "36.70 -84.05");
  window_->Job().toViewer = false;
  window_->Job().exportFile = temp_.path() / "Mosaika" / "window.png";
  window_->ShowJob();
  const RunReport report = window_->MakeMosaika();
  ASSERT_EQ(report.result, RunResult::Done) << window_->LogText();
  EXPECT_EQ(Find<QProgressBar>("overallProgress")->value(), 100);
  EXPECT_TRUE(Find<QPushButton>("makeMosaika")->isEnabled());
  QPushButton* preview = Find<QPushButton>("preview");
  EXPECT_TRUE(preview->isEnabled());
  // The preview button names the file just written.
  EXPECT_EQ(preview->text(), "Preview window.png");
  EXPECT_NE(window_->LogText().find("Mosaika run complete in "), std::string::npos);
  // The preview reads the session's settings file and opens at the zoom that fits the window.
  PreviewWindow p(session_.SettingsFile());
  p.resize(900, 700);
  p.show();
  ASSERT_TRUE(p.ShowFile(temp_.path() / "Mosaika" / "window.png"));
  EXPECT_EQ(p.windowTitle(),
            "Preview '" + QString::fromStdString((temp_.path() / "Mosaika" / "window.png").string()) + "'");
  EXPECT_TRUE(p.StatusText().endsWith(" bytes."));
  EXPECT_EQ(p.Zoom(), p.FitZoom());
  p.SetZoom(50);
  EXPECT_EQ(p.Zoom(), 50);
  p.SetZoom(0);
  testfixture::Shoot(p, "mosaika-preview");
  testfixture::Shoot(*window_, "mosaika-after-run");
}

TEST_F(SeamerWindow, ActivityLogKeepsItsLastLinesAndJobFilesRoundTrip) {
  // 430 lines go in; the log must keep between 400 and 426 blocks, ending with the newest.
  for (int i = 0; i < 430; ++i) window_->Log("line " + std::to_string(i));
  const QPlainTextEdit* log = Find<QPlainTextEdit>("activityLog");
  EXPECT_LE(log->document()->blockCount(), 426);
  EXPECT_GE(log->document()->blockCount(), 400);
  EXPECT_TRUE(log->toPlainText().endsWith("line 429"));
  window_->Job().title = "Saved title";
  window_->ShowJob();
  const fs::path file = temp_.path() / "Mosaika" / "saved.mkc";
  // Saving puts the file's stem in the window title.
  ASSERT_TRUE(window_->SaveConfiguration(file));
  EXPECT_EQ(window_->windowTitle(), "Cartavo: Mosaika (saved)");
  window_->Job().title = "Other";
  window_->ShowJob();
  // Reopening restores the saved title both in the job and in its edit.
  ASSERT_TRUE(window_->OpenConfiguration(file));
  EXPECT_EQ(window_->Job().title, "Saved title");
  EXPECT_EQ(Find<QLineEdit>("title")->text(), "Saved title");
}

}  // namespace
