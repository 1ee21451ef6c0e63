#pragma once
// "Search for a Place": the place-name data set of the map set as a list that scrolls to
// the nearest name while the user types (simple search), the places whose names contain
// a text (advanced search, scanned in steps so the window stays responsive and can be
// stopped), showing the chosen place on the map, and "PN to Map", which marks every
// place of the shown map. The searches are maplib::PlaceNameSet's; the map window is
// reached through the hooks.
#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"
#include "maplib/placenamesearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace maplib {
class IniFile;
}

namespace viewer {

// The rows of a place list, read from the data set only when drawn: every record of the
// set, or the records of a list of indexes (the advanced search's matches).
class PlaceListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  PlaceListModel(const maplib::PlaceNameSet& set, const std::vector<size_t>* indexes, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The record index of a row.
  size_t RecordOf(int row) const;
  // After the set or the index list changed entirely / grew at the end.
  void Reset();
  void RowsAdded(size_t oldCount);

 private:
  const maplib::PlaceNameSet& set_;
  const std::vector<size_t>* indexes_;
};

// What the window asks of the map window.
struct PlaceSearchHooks {
  // The "found on" text of the map holding `ll` ("" when no map holds it).
  std::function<std::string(const geodesy::LatLon& ll)> mapAt;
  // The map that the row's TopoMap names: its centre, when the position does not read or
  // no map holds it.
  std::function<std::optional<geodesy::LatLon>(const std::string& topoMap)> mapCentre;
  // Shows the place on the map and marks it (permanent: as a waypoint). False when it
  // could not be shown.
  std::function<bool(const geodesy::LatLon& ll, const std::string& text, const std::string& note, bool permanent)>
      showPlace;
  // The geographic extent of the map shown (south, north, west, east), none without one.
  std::function<std::optional<std::array<long double, 4>>()> shownMapExtent;
  // Adds a permanent annotation of the default style; redraw after a batch.
  std::function<void(const geodesy::LatLon& ll, const std::string& text, const std::string& note)> addAnnotation;
  std::function<void()> redraw;
  std::function<void(const std::string& line)> log;
};

class PlaceSearchWindow : public QWidget {
  Q_OBJECT
 public:
  // The typing delay of the simple search.
  static constexpr int kTypingDelayMs = 400;

  PlaceSearchWindow(maplib::IniFile* ini, PlaceSearchHooks hooks, QWidget* parent = nullptr);
  ~PlaceSearchWindow() override;

  // Closes the set in use and opens `pnf` (a missing or unreadable file leaves it empty),
  // then runs the simple search for the text in the box.
  void LoadPlaceNames(const std::filesystem::path& pnf);
  const maplib::PlaceNameSet& Names() const { return set_; }

  // Shows the window on the simple search with its text selected; the settings are read
  // the first time.
  void ShowWindow();

  // The simple search at once (what the typing timer runs).
  void RunSimpleSearch();
  size_t SelectedIndex() const { return selectedIndex_; }
  // Shows the selected place of the current tab; false when there is none to show.
  bool DisplaySelectedPlace();
  // Starts the advanced search for the text in its box; it runs on in steps.
  void SubmitAdvancedSearch();
  bool AdvancedSearchRunning() const { return advancedTimer_.isActive(); }
  const std::vector<size_t>& AdvancedMatches() const { return advancedMatches_; }
  // Marks every place inside the shown map; returns how many.
  size_t PlacesToMap();
  // The user's first action in the window ends a long scan.
  void RequestStop() { stopRequested_ = true; }

  QString StatusText() const;
  QLineEdit* SimpleText() const { return simpleText_; }
  QLineEdit* AdvancedText() const { return advancedText_; }
  QTableView* SimpleList() const { return simpleList_; }
  QTableView* AdvancedList() const { return advancedList_; }
  QTabWidget* Tabs() const { return tabs_; }
  QCheckBox* AddWaypoint() const { return addWaypoint_; }

  // Puts the window's keys into the configuration ("_PlaceSearch"); nothing before the
  // window was first shown.
  void WriteSettings();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ReadSettings();
  void AdvancedStep();
  void FinishAdvancedSearch(const std::string& status);
  // The status of a place: remembers it as the one to display when a map holds it.
  void UpdateFound(const maplib::PlaceNameRecord& r, const std::string& lookFor);
  void SetStatus(const std::string& text);

  maplib::IniFile* ini_;
  PlaceSearchHooks hooks_;
  maplib::PlaceNameSet set_;
  bool settingsRead_ = false;

  size_t selectedIndex_ = 0;
  std::vector<size_t> advancedMatches_;
  std::optional<maplib::PlaceNameSubstringSearch> advanced_;
  bool stopRequested_ = false;

  // The place the display button shows: its name, position and the text that found it.
  struct Found {
    std::string name, lookFor;
    geodesy::LatLon position{};
  };
  std::optional<Found> found_;

  QTabWidget* tabs_;
  QLineEdit* simpleText_;
  QTableView* simpleList_;
  QLineEdit* advancedText_;
  QPushButton* submit_;
  QTableView* advancedList_;
  QCheckBox* addWaypoint_;
  QLabel* status_;
  PlaceListModel* simpleModel_;
  PlaceListModel* advancedModel_;
  QTimer typingTimer_;
  QTimer advancedTimer_;
};

}  // namespace viewer
