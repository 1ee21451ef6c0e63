#pragma once
// The scale buttons (250K, 100K, 63K, 24K): the map series the user asks for. A series
// with no map in the map set has its button hidden; with fewer than two series the
// buttons and "Change &Map Scales" are hidden altogether.
#include <QObject>

#include <map>

#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/viewerchoices.h"

class QAction;
class QButtonGroup;
class QToolBar;
class QToolButton;

namespace viewer {

class ScaleButtons : public QObject {
  Q_OBJECT
 public:
  ScaleButtons(const maplib::MapTable& table, const maplib::Session& session);

  void AddTo(QToolBar& bar);
  void SetMenuAction(QAction* action);  // "Change &Map Scales"
  // The series of the button that is down; kMapUnknown when none is.
  int UsersMapType() const;
  // After another map set: the buttons of the series present, the largest scale down.
  void SyncMapType();
  // The button of the map on screen goes down.
  void SetMapScale();
  // The button to remember for the next start (ScaleButton of the options).
  maplib::ScaleButton Remembered() const;

 signals:
  void typeClicked(int type);

 private:
  QToolButton* Button(int type) const;

  const maplib::MapTable& table_;
  const maplib::Session& session_;
  QButtonGroup* group_ = nullptr;
  QToolButton *b250k_ = nullptr, *b100k_ = nullptr, *b63k_ = nullptr, *b24k_ = nullptr;
  std::map<int, QAction*> toolbarSlots_;  // hidden with their series
  QAction* menuAction_ = nullptr;         // hidden with the buttons
};

}  // namespace viewer
