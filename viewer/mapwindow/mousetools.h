#pragma once
// The mouse tools (bombsight, drag hand, zoom, pencil): their buttons and keys, Shift
// and Ctrl switching the tool while they are held, the hand dragging the view, and the
// mouse over the view passed on to whoever follows it.
#include <QObject>
#include <QPoint>

#include "maplib/viewerchoices.h"
#include "maplib/vieweroptions.h"

class QToolBar;
class QToolButton;

namespace viewer {

class MapView;

class MouseTools : public QObject {
  Q_OBJECT
 public:
  MouseTools(MapView& view, const maplib::ViewerOptions& options);

  // The four buttons; the options' tool goes down, and the view's mouse comes here.
  void AddTo(QToolBar& bar);
  bool IsDown(maplib::MouseTool tool) const;
  // The tool chosen without modifiers, to remember for the next start.
  maplib::MouseTool SavedTool() const { return savedTool_; }
  void Press(maplib::MouseTool tool);
  // Shift and Ctrl switch the mouse tool while they are held (key and mouse events).
  void ApplyModifiers(Qt::KeyboardModifiers modifiers);
  // B, D, Z and P choose a tool; false for other keys.
  bool ChooseByKey(int key);

 signals:
  // The mouse moved over the view (not while the hand drags it).
  void moved(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void dragged();  // the hand moved the view
  void doubleClicked(const QPoint& pos);
  void contextMenuWanted(const QPoint& at, const QPoint& global);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  maplib::MouseTool PressedTool() const;
  QToolButton* Button(maplib::MouseTool tool) const;

  MapView& view_;
  const maplib::ViewerOptions& options_;
  QToolButton *bombsight_ = nullptr, *hand_ = nullptr, *zoom_ = nullptr, *pencil_ = nullptr;
  maplib::MouseTool savedTool_ = maplib::MouseTool::Bomb;
  bool hadModifiers_ = false;
  bool dragging_ = false;
  QPoint dragFrom_;
};

}  // namespace viewer
