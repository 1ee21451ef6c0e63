#pragma once
// "Path Profile": the chart of an elevation profile with a read-out of the sample under
// the mouse, zoom and scroll along the profile, fonts, colours and axis limits, and
// export to the clipboard or a bitmap file. One window, made once and reused; each new
// profile replaces the last.
#include <QImage>
#include <QMainWindow>
#include <QPoint>

#include <filesystem>
#include <functional>
#include <vector>

#include "geodesy/coordinates.h"
#include "geodesy/distance.h"
#include "maplib/elevprofile.h"
#include "viewer/profile/profilechart.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QScrollBar;

namespace maplib {
class IniFile;
}

namespace viewer {

class ProfileBox;

class ProfileWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Reads the window's settings (section "_PROFILE") from `ini`; writes them back when
  // destroyed.
  explicit ProfileWindow(maplib::IniFile& ini, QWidget* parent = nullptr);
  ~ProfileWindow() override;

  // Takes a copy of `profile` with the units to show it in, un-zooms and redraws. The
  // caller shows the window.
  void RegisterProfile(const maplib::ElevProfile& profile, geodesy::DistanceUnit elevationUnit,
                       geodesy::DistanceUnit distanceUnit);
  const maplib::ElevProfile& Profile() const { return profile_; }
  ProfileChartStyle& Style() { return style_; }
  const std::vector<ChartHotSpot>& HotSpots() const { return hotSpots_; }

  // Centres the map on a position (NAD27), at 100 %: "Jump To Nearest".
  std::function<void(const geodesy::LatLon&)> jumpTo;
  // Printing: set by whoever owns the printer set-up; "Printer:" in the export dialog
  // calls it, and it draws with RenderProfile onto the printer's page.
  std::function<void(ProfileWindow&)> print;

  // Draws the visible range into `rect` of any painter at `dpi` (the printer's page,
  // the export bitmap); the hot spots and sample columns follow this drawing.
  QString RenderProfile(QPainter& painter, const QRect& rect, int dpi);
  // A bitmap of the visible range, `width` x `height` at `ppi`.
  QImage ProfileImage(int width, int height, int ppi);
  void ExportToClipboard(int width, int height, int ppi);
  // Saves the bitmap as a Windows bitmap, making missing folders; false when it could
  // not be written.
  bool ExportToFile(const std::filesystem::path& file, int width, int height, int ppi);

  // The chart as on screen (what the paint box shows).
  const QImage& Image() const { return image_; }
  void RegenImage();
  VisibleRange Range() const;
  QScrollBar* ZoomBar() const { return zoomBar_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QPlainTextEdit* Readout() const { return readout_; }
  QWidget* Box() const;

  // The mouse at `p` in the paint box: the read-out follows the nearest sample.
  void MouseAt(const QPoint& p);
  // The context menu's "Properties" item for the last mouse position: the hot spot's
  // caption + " Properties", empty when the mouse is on none.
  QString PropertiesCaption() const;
  void JumpToNearest();
  void UnZoom();

  // Puts the window's keys into the configuration.
  void SaveSettings();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class ProfileBox;
  void SyncScrollBars();
  void ChooseFont(ChartFont which);
  void ChooseLineColour();
  void AxisOptions();
  void Export();
  void ShowContextMenu(const QPoint& global);
  const ChartHotSpot* HotSpotAtMouse() const;

  maplib::IniFile& ini_;
  maplib::ElevProfile profile_;
  ProfileChartStyle style_;
  std::vector<ChartHotSpot> hotSpots_;
  QPoint lastMouse_;
  QImage image_;
  bool painting_ = false;
  ProfileBox* box_;
  QScrollBar* scrollBar_;
  QScrollBar* zoomBar_;
  QPlainTextEdit* readout_;
  QAction* smoothAction_;
};

}  // namespace viewer
