// The elevation profile from the map window to the "Path Profile" window: "Build Profile"
// on a route, the status texts when there is none, the chart with its read-out, zoom,
// hot spots, axis limits, "Jump To Nearest" and the exports.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>

#include <cmath>
#include <set>

#include "geodesy/utm.h"
#include "maplib/elevation.h"
#include "tests/maplib/tiletestutil.h"
#include "tests/support/process.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/profile/profilechart.h"
#include "viewer/profile/profilewindow.h"

namespace {

using testfixture::Fixture;

geodesy::LatLon Nad27At(long double e, long double n) {
  geodesy::LatLon ll;
  EXPECT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, e, n), geodesy::kNAD27, ll));
  ll.Datum = geodesy::kNAD27;
  return ll;
}

// Rolling ground, 1,650 .. 2,350 m, under the test map.
void WriteGround(Fixture& f) {
  f.session.Config.IDZBasePath = f.dir / "ELEV";
  std::set<std::string> names;
  for (long double e : {419000.0L, 425000.0L})
    for (long double n : {4511000.0L, 4516000.0L}) {
      const geodesy::LatLon g = maplib::ElevationGridPosition(Nad27At(e, n));
      names.insert(maplib::TileCell(g.Y, -g.X).name);
    }
  for (const std::string& name : names)
    tiletest::WriteTile(f.dir / "ELEV" / name.substr(0, 2) / (name + ".idz"), [](int r, int c) {
      return static_cast<int32_t>(20000 + 2000 * std::sin(r / 60.0) + 1500 * std::cos(c / 45.0));
    });
}

void PlaceRoute(annotations::AnnotationSet& set) {
  const struct {
    const char* name;
    int mode;
    long double e, n;
  } stops[] = {{"Trailhead", 2, 421000, 4512500},
               {"Bridge", 1, 422000, 4513000},
               {"Summit;RED", 1, 423000, 4514200},
               {"Camp;COLOR=008000", 1, 424000, 4513500}};
  int slot = 50;
  for (const auto& s : stops) {
    annotations::Annotation& a = set.Annotations[slot++];
    a.InUse = true;
    a.Name = s.name;
    a.Style.Line.LineMode = static_cast<uint8_t>(s.mode);
    a.Position = Nad27At(s.e, s.n);
  }
  set.Annotations[60].InUse = true;
  set.Annotations[60].Name = "Lookout";
  set.Annotations[60].Position = Nad27At(421500, 4512000);
}

bool StatusShows(viewer::MapWindow& w, const QString& text) {
  for (QLabel* l : w.statusBar()->findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

// Columns of the picture holding a pixel of the hue of `colour`, a pure red, green or
// blue: that channel well above the other two (lines are smoothed, so their pixels
// are blends with the white ground).
int ColumnsWith(const QImage& image, QColor colour) {
  const auto channel = [&](QColor c) {
    return colour.red()     ? std::pair{c.red(), std::max(c.green(), c.blue())}
           : colour.green() ? std::pair{c.green(), std::max(c.red(), c.blue())}
                            : std::pair{c.blue(), std::max(c.red(), c.green())};
  };
  int n = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (const auto [own, other] = channel(image.pixelColor(x, y)); own - other > 60) {
        ++n;
        break;
      }
  return n;
}

TEST(ProfileWindow, BuildProfileFromTheMapWindow) {
  Fixture f;
  WriteGround(f);
  auto w = f.Window();
  PlaceRoute(w->Annotations());
  f.session.Config.IDZBasePath = f.dir / "ELEV";

  // Nothing to profile: the status line says why and no window appears.
  const struct {
    int nearest;
    const char* status;
  } refusals[] = {{-1, "No nearest waypoint to profile from!"},
                  {60, "Annotation Lookout is not part of a Route or Pencil Trace."}};
  for (const auto& r : refusals) {
    w->BuildProfile(r.nearest);
    EXPECT_TRUE(StatusShows(*w, r.status)) << r.status;
  }
  EXPECT_FALSE(w->findChild<viewer::ProfileWindow*>());

  w->BuildProfile(51);  // from the middle of the route
  viewer::ProfileWindow& pw = w->Profile();
  ASSERT_TRUE(pw.isVisible());
  EXPECT_EQ(pw.windowTitle(), "Path Profile");
  const maplib::ElevProfile& p = pw.Profile();
  EXPECT_EQ(p.Title, "Trailhead to Camp;COLOR=008000");
  ASSERT_GT(p.Points.size(), 300u);
  EXPECT_EQ(p.Points.front().Label, "Trailhead");
  EXPECT_EQ(p.Points.back().Label, "Camp;COLOR=008000");
  EXPECT_GT(p.MaxElev - p.MinElev, 50);
  EXPECT_GT(p.MinElev, 1600);
  EXPECT_LT(p.MaxElev, 2400);
  // The options' units: feet (elevation box on feet) and the spike list's miles.
  EXPECT_EQ(pw.Style().elevationUnit, geodesy::kFeet);
  EXPECT_EQ(pw.Style().distanceUnit, geodesy::kMiles);

  // The chart: the line in its colour across the plot, the labels' colours.
  pw.resize(900, 440);
  QApplication::processEvents();
  pw.RegenImage();
  const QImage& image = pw.Image();
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(ColumnsWith(image, pw.Style().lineColour), image.width() / 2);
  EXPECT_GT(ColumnsWith(image, QColor(255, 0, 0)), 0);  // "Summit;RED"
  EXPECT_GT(ColumnsWith(image, QColor(0, 128, 0)), 0);  // "Camp;COLOR=008000"
  std::set<QString> spots;
  for (const auto& s : pw.HotSpots()) spots.insert(s.caption);
  EXPECT_EQ(spots, (std::set<QString>{"Title Font", "Grid Label Font", "Label Font"}));

  // The read-out follows the sample under the mouse.
  const maplib::ElevPoint& mid = p.Points[p.Points.size() / 2];
  ASSERT_GE(mid.PixelX, 0);
  testfixture::Move(pw.Box(), QPoint(mid.PixelX, 100), Qt::NoModifier);
  const QString readout = pw.Readout()->toPlainText();
  EXPECT_TRUE(readout.startsWith("Elev Gain\n   ") || readout.startsWith("Elev Loss\n   ")) << readout.toStdString();
  EXPECT_TRUE(readout.contains("Slope\n   ")) << readout.toStdString();
  EXPECT_TRUE(readout.contains(QString("Elev Point\n   %1/%2").arg(p.Points.size() / 2).arg(p.Points.size())))
      << readout.toStdString();

  // "Jump To Nearest" hands the map the sample's NAD27 position.
  geodesy::LatLon jumped;
  pw.jumpTo = [&](const geodesy::LatLon& ll) { jumped = ll; };
  const maplib::ElevPoint& end = p.Points.back();
  testfixture::Move(pw.Box(), QPoint(end.PixelX, 100), Qt::NoModifier);
  pw.JumpToNearest();
  const geodesy::LatLon camp = w->Annotations().Annotations[53].Position;
  EXPECT_EQ(jumped.Datum, geodesy::kNAD27);
  EXPECT_NEAR(static_cast<double>(jumped.X), static_cast<double>(camp.X), 1e-7);
  EXPECT_NEAR(static_cast<double>(jumped.Y), static_cast<double>(camp.Y), 1e-7);

  // The title's hot spot offers its font in the context menu.
  for (const auto& s : pw.HotSpots())
    if (s.caption == "Title Font") testfixture::Move(pw.Box(), s.rect.center(), Qt::NoModifier);
  EXPECT_EQ(pw.PropertiesCaption(), "Title Font Properties");
  testfixture::Move(pw.Box(), QPoint(pw.Box()->width() / 2, pw.Box()->height() / 2), Qt::NoModifier);
  EXPECT_EQ(pw.PropertiesCaption(), "");

  // Zoomed all the way in: 21 samples, moved along by the scroll bar.
  EXPECT_TRUE(pw.ZoomBar()->isEnabled());
  pw.ZoomBar()->setValue(pw.ZoomBar()->maximum());
  EXPECT_EQ(pw.Range().last - pw.Range().first, 20);
  EXPECT_EQ(pw.Range().first, 0);
  pw.ScrollBar()->setValue(pw.ScrollBar()->maximum());
  EXPECT_EQ(pw.Range().last, static_cast<int>(p.Points.size()));
  int drawn = 0;
  for (const auto& pt : p.Points) drawn += pt.PixelX >= 0;
  EXPECT_EQ(drawn, 20);  // the last index lies past the samples: 20 are drawn
  pw.UnZoom();
  EXPECT_EQ(pw.ZoomBar()->value(), 0);

  // Exports: a Windows bitmap in a folder made for it, and the clipboard.
  const auto bmp = f.dir / "out" / "deeper" / "profile.bmp";
  ASSERT_TRUE(pw.ExportToFile(bmp, 600, 250, 72));
  const QImage saved(QString::fromStdString(bmp.string()), "BMP");
  EXPECT_EQ(saved.size(), QSize(600, 250));
  EXPECT_GT(ColumnsWith(saved, pw.Style().lineColour), 300);
  pw.ExportToClipboard(400, 200, 144);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(400, 200));

  testfixture::Shoot(pw, "profile_window");

  // Printed through the map window's printer, here into a PDF file: the page holds the
  // chart with its line in its colour.
  viewer::PrintCommands& print = w->Parts().print;
  const auto pdf = f.dir / "profile.pdf";
  print.Printer().UsePdf(pdf.string(), QPageSize::Letter, false);
  print.askPdfFile = [&pdf](const std::string&) { return pdf.string(); };
  ASSERT_TRUE(pw.print);
  pw.print(pw);
  EXPECT_EQ(print.LastStatus().rfind("Profile printed on ", 0), 0u) << print.LastStatus();
  EXPECT_TRUE(pw.isEnabled());
  if (testsupport::HaveProgram("pdftoppm")) {
    const auto r = testsupport::RunProgram(
        {"pdftoppm", "-r", "40", "-png", "-singlefile", pdf.string(), (f.dir / "profile-page").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage page(QString::fromStdString((f.dir / "profile-page.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 8.5 * 40, 2);
    EXPECT_GT(ColumnsWith(page, pw.Style().lineColour), page.width() / 2);
  }
}

TEST(ProfileWindow, MessagesAndManualLimits) {
  maplib::IniFile ini{""};
  viewer::ProfileWindow pw(ini);
  pw.resize(700, 400);
  maplib::ElevProfile p;
  const auto render = [&](int w = 600, int h = 300) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    return pw.RenderProfile(painter, image.rect(), 96);
  };
  pw.RegisterProfile(p, geodesy::kFeet, geodesy::kMiles);
  EXPECT_EQ(render().toStdString(), "Elevation Profile: Not Enough Points To Plot");
  for (int i = 0; i < 30; ++i) {
    p.MapDist = i * 15.0L;
    maplib::AppendElevPoint(p, {}, -20 + i, {});
  }
  p.MinElev = -20;
  p.MaxElev = 9;
  pw.RegisterProfile(p, geodesy::kMeters, geodesy::kMeters);
  EXPECT_EQ(render().toStdString(), "");
  // Below sea level the axis goes down to the next multiple under the lowest sample:
  // every sample is drawn inside the plot.
  for (const auto& pt : pw.Profile().Points) EXPECT_GE(pt.PixelX, 0);
  EXPECT_EQ(render(100, 300).toStdString(), "Profile Too Small To Render");
  pw.Style().autoMax = pw.Style().autoMin = false;
  pw.Style().plotMin = pw.Style().plotMax = 500;
  EXPECT_EQ(render().toStdString(),
            "All elevations outside of manual limits! See 'Properties: Axis, Title Options'\n"
            "Manual Limits: [500.00 Meters, 500.00 Meters]");
  // Equal limits that hold samples: a chart one rounding step high, not a division by 0.
  pw.Style().plotMin = pw.Style().plotMax = 0;
  EXPECT_EQ(render().toStdString(), "");
  int drawn = 0;
  for (const auto& pt : pw.Profile().Points) drawn += pt.PixelX >= 0;
  EXPECT_EQ(drawn, 30);
}

TEST(ProfileChart, StepsColoursAndRanges) {
  const struct {
    long double v, step;
  } steps[] = {{1, 2}, {2, 5}, {5, 10}, {10, 10}, {0.8L, 1}, {3.2L / 4, 1}, {0, 0}, {47, 50}, {0.013L, 0.02L}};
  for (const auto& s : steps)
    EXPECT_NEAR(static_cast<double>(viewer::NiceStep(s.v)), static_cast<double>(s.step), 1e-12)
        << static_cast<double>(s.v);
  const QColor fallback(1, 2, 3);
  const struct {
    const char* part;
    QColor colour;
  } colours[] = {{"RED", QColor(255, 0, 0)},
                 {"grey", QColor(0, 128, 0)},
                 {"dark  GRAY", QColor(128, 128, 128)},
                 {"COLOR=00FF00", QColor(0, 255, 0)},
                 {"color=FF0000", QColor(0, 0, 255)},
                 {"COLOR=zz", fallback},
                 {"pink", fallback}};
  for (const auto& c : colours) EXPECT_EQ(viewer::LabelColour(c.part, fallback), c.colour) << c.part;
  // 100 samples: unzoomed all, at the zoom maximum 21 from where the scroll bar points.
  EXPECT_EQ(viewer::ProfileRange(100, 0, 100, 0, 1000).last, 100);
  EXPECT_EQ(viewer::ProfileRange(100, 100, 100, 500, 1000).first, 40);
  EXPECT_EQ(viewer::ProfileRange(100, 100, 100, 500, 1000).last, 60);
  EXPECT_EQ(viewer::ProfileRange(10, 100, 100, 500, 1000).first, 0);  // too few to zoom
}

}  // namespace
