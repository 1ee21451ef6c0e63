#pragma once
// A map window on map sets made here: one or more 400 x 300 maps in zone 12.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "geodesy/landsurvey.h"
#include "geodesy/utm.h"
#include "maplib/cvmfile.h"
#include "maplib/inifile.h"
#include "maplib/landsurveyfile.h"
#include "tests/support/tempdir.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/mapwindow.h"

namespace testfixture {

namespace fs = std::filesystem;

struct Fixture {
  testsupport::TempDir dir;
  maplib::Session session;
  maplib::MapTable table;
  maplib::IniFile ini{""};
  viewer::LogWindow logger;

  explicit Fixture(bool firstMap = true) {
    fs::create_directories(dir / "MAPDATA");
    fs::create_directories(dir / "CACHE");
    session.Config = maplib::DefaultConfig(dir / "bin");
    session.Config.DataDir = dir / "MAPDATA";
    session.Config.CacheDir = dir / "CACHE";
    session.MapSetCode = "UT";
    if (firstMap) AddMap("K40111G1", "Test Quad", 420000);
  }

  // A 400 x 300 map of 10 m pixels whose north-west corner is at (`west` E, `north` N)
  // in zone 12, with its compressed file in MAPDATA; its neatline lies `collar` metres
  // inside the picture on every side.
  void AddMap(const std::string& filename, const std::string& name, long double west, long double collar = 0,
              long double north = 4515000) {
    maplib::MapInfoRecord r;
    r.Filename = filename;
    r.MapName = name;
    r.UTMZone = 12;
    r.UTMOriginX = west;
    r.UTMOriginY = north;
    r.UTMScaleX = 10;
    r.UTMScaleY = -10;
    r.Width = 400;
    r.Height = 300;
    geodesy::LatLon nw, se;
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, west + collar, north - collar), geodesy::kNAD27, nw);
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, west + 4000 - collar, north - 3000 + collar), geodesy::kNAD27, se);
    r.NorthLat = nw.Y;
    r.WestLon = nw.X;
    r.SouthLat = se.Y;
    r.EastLon = se.X;
    r.WUTM = west + collar;
    r.NUTM = north - collar;
    r.EUTM = west + 4000 - collar;
    r.SUTM = north - 3000 + collar;
    table.Add(r);
    maplib::PaletteImage im;
    im.width = 400;
    im.height = 300;
    im.palette = {{250, 250, 250}, {150, 100, 50}};
    im.pixels.assign(400 * 300, 0);
    std::string error;
    maplib::WriteCvm(dir / "MAPDATA" / (filename + ".CVM"), im, maplib::kDefaultCvmCallerId, error);
  }

  // The map window on this map set, 500 x 400 and shown.
  std::unique_ptr<viewer::MapWindow> Window() {
    auto w = std::make_unique<viewer::MapWindow>(session, table, ini, logger);
    w->resize(500, 400);
    w->show();
    return w;
  }
};

// The window's menu command with this text, or null.
inline QAction* ActionNamed(QWidget& w, const QString& text) {
  for (QAction* a : w.findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

inline void Move(QWidget* w, QPoint at, Qt::KeyboardModifiers mods) {
  QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, mods);
  QApplication::sendEvent(w, &e);
}

// Lets the window's timers run for `ms` milliseconds.
inline void RunEvents(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// T1S R1W of the Salt Lake Meridian, corners a quarter mile apart from 2 km south-west
// of the test map's south-west corner, so that the whole map lies in its western
// sections: the land-survey data file `plx` of a test map set.
inline void WriteTestTownship(const fs::path& plx) {
  geodesy::LatLon sw;
  ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 418000, 4510000), geodesy::kNAD27, sw));
  constexpr long double kStepLat = 0.0036L, kStepLon = 0.0048L;
  geodesy::PlsTownship t;
  t.inUse = true;
  t.id = {-1, false, -1, false, 26};
  for (int e = 0; e < geodesy::kPlsGridSize; ++e)
    for (int n = 0; n < geodesy::kPlsGridSize; ++n) t.At(e, n) = {1, sw.Y + n * kStepLat, sw.X + e * kStepLon, 1};
  t.box = {45000, true, sw.Y + 24 * kStepLat, sw.Y, sw.X + 24 * kStepLon, sw.X};
  std::string error;
  ASSERT_TRUE(maplib::WriteLandSurveyFile(plx, {t}, error)) << error;
}

}  // namespace testfixture
