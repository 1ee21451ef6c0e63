#pragma once
// "Search for a Waypoint": every general annotation of the set as a list (the set is
// compacted first, so row r is slot 50 + r), the map holding the chosen one in the status
// line, going to it, editing it, and moving the chosen rows up or down the set. The rows
// are read from the set only when drawn, so a full pool of 39,951 opens at once. The
// list holds slot numbers: the map window closes it before the set changes.
#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "geodesy/coordinates.h"

class QLabel;
class QTableView;

namespace maplib {
class IniFile;
}

namespace viewer {

// The rows of the list: the used general slots from 50 on, counted when loaded.
class WaypointListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit WaypointListModel(const annotations::AnnotationSet& set, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Counts the rows again (the set compacted before) and redraws them all, texts written
  // as `env` says (it must outlive the next Reload).
  void Reload(const annotations::AnnotationEnvironment& env);
  // Rows `first`..`last` changed their annotations.
  void RowsChanged(int first, int last);

 private:
  const annotations::AnnotationSet& set_;
  const annotations::AnnotationEnvironment* env_ = nullptr;
  int rows_ = 0;
};

// What the list asks of the map window.
struct WaypointListHooks {
  // The annotation environment with the viewer's coordinate style (tokens, locations).
  std::function<annotations::AnnotationEnvironment&()> environment;
  // The map holding a position: its name, "- " and its disks; "" when no map holds it.
  std::function<std::string(const geodesy::LatLon& ll)> mapAt;
  // Shows the coordinate at the start of `text` on the map; `caller` names the request.
  std::function<bool(const std::string& text, const std::string& caller)> gotoPlace;
  // The set was changed: redraw the map and what shows the modified mark.
  std::function<void()> changed;
};

class WaypointListWindow : public QWidget {
  Q_OBJECT
 public:
  WaypointListWindow(annotations::AnnotationSet& set, maplib::IniFile* ini, WaypointListHooks hooks,
                     QWidget* parent = nullptr);
  ~WaypointListWindow() override;

  // "&Edit Waypoint": edits the annotation in this slot. Nothing happens while unset.
  std::function<void(int slot)> editWaypoint;

  // Compacts the set and shows its rows again.
  void LoadGrid();
  // Shows the window with the set as it is now; the settings are read the first time.
  void ShowWindow();

  // The chosen rows (from 0, ascending) and the row with the focus, -1 for none.
  std::vector<int> SelectedRows() const;
  int CurrentRow() const;
  // Chooses rows `first`..`last` (from 0), the first of them current.
  void SelectRows(int first, int last);
  // "&Center Waypoint" and a double-click: the map goes to the row's position.
  bool CenterRow(int row);
  // "&Edit Waypoint": the current row's slot to editWaypoint.
  void EditCurrent();
  // "Move &Up" (-1) and "Move &Dn" (+1) of the chosen rows; false when nothing moved.
  bool MoveSelected(int step);

  QString StatusText() const;
  QTableView* Table() const { return table_; }
  WaypointListModel* Model() const { return model_; }

  // Puts the bounds and column widths into the configuration ("_WPList"); nothing
  // before the window was first shown.
  void WriteSettings();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ReadSettings();
  void ShowFound(int row);
  std::string LocationOf(int row) const;

  annotations::AnnotationSet& set_;
  maplib::IniFile* ini_;
  WaypointListHooks hooks_;
  bool settingsRead_ = false;
  QTableView* table_;
  WaypointListModel* model_;
  QLabel* status_;
};

}  // namespace viewer
