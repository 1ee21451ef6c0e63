/*
 * Turns four checkable toolbar buttons into the map's mouse tools and filters the view's viewport
 * events to act on them. The pressed button is the tool, and savedTool_ remembers the one chosen
 * without Shift or Ctrl. That lets ApplyModifiers switch to a derived tool while a modifier is
 * held and go back afterwards. Mouse events feed ApplyModifiers first; then the hand drags the
 * view itself, and the rest leave as signals. AddTo must run before the other members, since they
 * read the buttons it makes.
 */
#include "viewer/mapwindow/mousetools.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QToolBar>

#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/panels.h"
#include "viewer/mapwindow/readout.h"

namespace viewer {

MouseTools::MouseTools(MapView& view, const maplib::ViewerOptions& options) : view_(view), options_(options) {}

void MouseTools::AddTo(QToolBar& bar) {
  auto* tools = new QButtonGroup(this);
  tools->setObjectName("ToolButtons");
  bombsight_ = MakeToolButton("B", "Select the bombsight tool. B selects.", &bar);
  hand_ = MakeToolButton("M", "Select the drag hand tool. D selects.", &bar);
  zoom_ = MakeToolButton("Z", "Select the Zoom In tool. Z selects.", &bar);
  pencil_ = MakeToolButton("P", "Select the Pencil Draw tool. P selects.", &bar);
  for (QToolButton* b : {bombsight_, hand_, zoom_, pencil_}) {
    tools->addButton(b);
    bar.addWidget(b);
    // The handler runs for buttons going up as well as down, and it reads the checked states
    // rather than the signal's argument, so the last run sees the final tool. While hadModifiers_
    // is set the switch is temporary and savedTool_ keeps the user's choice.
    connect(b, &QToolButton::toggled, this, [this] {
      if (!hadModifiers_) savedTool_ = PressedTool();
      view_.SetZoomTool(zoom_->isChecked());
      view_.viewport()->setCursor(hand_->isChecked()   ? Qt::OpenHandCursor
                                  : zoom_->isChecked() ? Qt::PointingHandCursor
                                                       : Qt::CrossCursor);
    });
  }
  Press(options_.Tool);
  savedTool_ = PressedTool();
  // Installed last because the filter reads hand_, which exists only from here on.
  view_.viewport()->installEventFilter(this);
}

QToolButton* MouseTools::Button(maplib::MouseTool tool) const {
  switch (tool) {
    case maplib::MouseTool::Hand: return hand_;
    case maplib::MouseTool::Zoom: return zoom_;
    case maplib::MouseTool::Draw: return pencil_;
    // Bomb and any other value map to the bombsight button.
    default: return bombsight_;
  }
}

bool MouseTools::IsDown(maplib::MouseTool tool) const { return Button(tool)->isChecked(); }

maplib::MouseTool MouseTools::PressedTool() const {
  if (hand_->isChecked()) return maplib::MouseTool::Hand;
  if (zoom_->isChecked()) return maplib::MouseTool::Zoom;
  if (pencil_->isChecked()) return maplib::MouseTool::Draw;
  return maplib::MouseTool::Bomb;
}

void MouseTools::Press(maplib::MouseTool tool) { Button(tool)->setChecked(true); }

void MouseTools::ApplyModifiers(Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier;
  if (shift || ctrl) {
    hadModifiers_ = true;  // before pressing: the switch is temporary, savedTool_ stays
    Press(ToolWithModifiers(savedTool_, shift, ctrl));
    return;
  }
  // Example: with Bomb saved, holding Shift presses Hand, and the first event without modifiers
  // presses Bomb again.
  if (hadModifiers_) {
    hadModifiers_ = false;
    Press(savedTool_);
  }
  // Also takes in a tool picked by button or key while no modifier was held.
  savedTool_ = PressedTool();
}

bool MouseTools::ChooseByKey(int key) {
  switch (key) {
    case Qt::Key_B: bombsight_->setChecked(true); return true;
    case Qt::Key_D: hand_->setChecked(true); return true;
    case Qt::Key_Z: zoom_->setChecked(true); return true;
    case Qt::Key_P: pencil_->setChecked(true); return true;
    default: return false;
  }
}

bool MouseTools::eventFilter(QObject* watched, QEvent* e) {
  if (watched != view_.viewport()) return false;
  switch (e->type()) {
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      // Modifiers are ignored during a drag, so the hand stays the tool until the button is
      // released.
      if (!dragging_) ApplyModifiers(m->modifiers());
      if (dragging_ && hand_->isChecked()) {
        const QPoint d = m->pos() - dragFrom_;
        dragFrom_ = m->pos();
        // The view scrolls by the negated mouse movement: a move of 10 pixels to the right gives
        // ScrollBy(-10, 0).
        view_.ScrollBy(-d.x(), -d.y());
        emit dragged();
        return true;
      }
      emit moved(m->pos(), m->buttons(), m->modifiers());
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      ApplyModifiers(m->modifiers());
      // Only the left button starts a drag, and the press is consumed so the view does not also
      // handle it.
      if (m->button() == Qt::LeftButton && hand_->isChecked()) {
        dragging_ = true;
        dragFrom_ = m->pos();
        view_.viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (dragging_) {
        dragging_ = false;
        view_.viewport()->setCursor(Qt::OpenHandCursor);
        return true;
      }
      break;
    case QEvent::MouseButtonDblClick: emit doubleClicked(static_cast<QMouseEvent*>(e)->pos()); return true;
    case QEvent::ContextMenu: {
      auto* c = static_cast<QContextMenuEvent*>(e);
      emit contextMenuWanted(c->pos(), c->globalPos());
      return true;
    }
    default: break;
  }
  return false;
}

}  // namespace viewer
