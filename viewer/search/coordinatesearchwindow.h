#pragma once
// "Search for a Coordinate": a position typed in one of six ways, the map that holds it
// named at once, and the position shown on the map, as a waypoint when asked.
#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <string>

#include "geodesy/coordinates.h"
#include "maplib/inifile.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "viewer/search/coordinatesearch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace viewer {

class CoordinateSearchWindow : public QDialog {
  Q_OBJECT
 public:
  CoordinateSearchWindow(maplib::Session& session, maplib::MapTable& table, maplib::IniFile& ini,
                         QWidget* parent = nullptr);
  ~CoordinateSearchWindow() override;

  // Shows a position on the map; false when no map shows it.
  std::function<bool(const geodesy::LatLon&)> showPosition;
  // Marks the shown position: temporarily, or as a waypoint with the comment.
  std::function<void(const geodesy::LatLon&)> markFound;
  std::function<void(const geodesy::LatLon&, const std::string& comment)> addWaypoint;
  // The disks text of a map's file name.
  std::function<std::string(const std::string& filename)> disksOf;

  // Shows the window: the township tab only while the map set has land-survey data, its
  // meridian list refilled; then the active tab's text is read.
  void Open();
  // Parses, locates and reports a position text.
  void UpDateAll(const std::string& text);
  // Reads the active tab (what its change timer does when the typing pauses).
  void ReadTab(CoordinateTab tab);
  CoordinateTab ActiveTab() const;
  void SelectTab(CoordinateTab tab);

  bool HasPosition() const { return found_; }
  const geodesy::LatLon& EnteredPosition() const { return entered_; }
  const geodesy::UtmCoord& EnteredUTM() const { return enteredUtm_; }
  QString Notes() const;

  void ShowLocation();
  void AddAsWaypointAndShow();
  void LoadFromClipboard();
  // Puts the window's keys into the configuration.
  void SaveSettings();

 private:
  QWidget* BuildTab(CoordinateTab tab);
  void Found(bool found);

  maplib::Session& session_;
  maplib::MapTable& table_;
  maplib::IniFile& ini_;
  CoordinateSearchSettings settings_;
  geodesy::LatLon entered_;
  geodesy::UtmCoord enteredUtm_{0, 0, -1};
  bool found_ = false;
  QTabWidget* tabs_;
  std::array<QWidget*, kCoordinateTabCount> pages_{};
  std::array<QTimer*, kCoordinateTabCount> timers_{};
  int lastTab_ = -1;
  QLineEdit *dmsDns_, *dmsMns_, *dmsSns_, *dmsDew_, *dmsMew_, *dmsSew_;
  QComboBox *dmsNS_, *dmsEW_;
  QLineEdit *dmDns_, *dmMns_, *dmDew_, *dmMew_;
  QComboBox *dmNS_, *dmEW_;
  QLineEdit *dDns_, *dDew_;
  QComboBox *dNS_, *dEW_;
  QLineEdit *utmX_, *utmY_;
  QComboBox *utmNS_, *utmZone_;
  QLineEdit* eFF_;
  bool freeFormChanged_ = false;
  QLineEdit *eTWN_, *eTwnNS_, *eTwnH_, *eRange_, *eRangeEW_, *eRangeH_;
  QComboBox *eSection_, *eMeridians_;
  QLineEdit* edComments_;
  QLabel* notes_;
  QPushButton *show_, *add_;
};

}  // namespace viewer
