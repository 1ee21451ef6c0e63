#pragma once
// "Search for a Map": every map of the set by name, found by typing the first letters,
// and the chosen map on a 3 x 3 board among its neighbours of the same scale, with its
// limits; double-clicking the centre (or "&Show Center Map") opens it.
#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "geodesy/coordformat.h"
#include "maplib/inifile.h"
#include "maplib/maptable.h"
#include "viewer/search/mapsearch.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace viewer {

class MapSearchWindow : public QDialog {
  Q_OBJECT
 public:
  MapSearchWindow(maplib::MapTable& table, maplib::IniFile& ini, QWidget* parent = nullptr);
  ~MapSearchWindow() override;

  // Opens a map of the table in the viewer.
  std::function<void(int index)> showMap;
  // The disks text of a map's file name.
  std::function<std::string(const std::string& filename)> disksOf;
  // How limits are written.
  geodesy::DisplaySettings display;

  // Refills the list from the table (after a map set was loaded).
  void LoadMapList();
  // Fills the board for the map at `index`; an index outside the table changes nothing.
  void FillMapNames(int index);
  // The map in the centre of the board, -1 when none.
  int CenterMap() const { return board_[0]; }
  // The prefix search over the list, as when the typing pauses.
  void SearchTypedName();
  void ShowCenterMap();
  // "Reset": the designed place and size.
  void ResetBounds();
  // Puts the window's place and size into the configuration.
  void SaveSettings();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  maplib::MapTable& table_;
  maplib::IniFile& ini_;
  std::vector<std::string> names_;
  std::array<int, kBoardCells> board_;
  QLineEdit* typed_;
  QListWidget* list_;
  QGroupBox* group_;
  std::array<QPushButton*, kBoardCells> cells_;
  std::array<QLabel*, 4> dms_, degrees_, utm_;
  QLabel* status_;
  QTimer typing_;
};

}  // namespace viewer
