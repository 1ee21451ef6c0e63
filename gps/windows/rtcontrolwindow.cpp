/*
 * Builds a small always-on-top tool window for live tracking whose first button calls the
 * map-centering callback supplied by its owner, with job, track and waypoint fields and three
 * buttons below. ShowOnScreen shows it and then pulls its frame inside the primary screen's
 * available area.
 */
#include "gps/windows/rtcontrolwindow.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gps {

RtControlWindow::RtControlWindow(std::function<void()> centerMap, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setWindowTitle("RT GPS");
  auto* layout = new QVBoxLayout(this);
  center_ = new QPushButton("Center map under current location.", this);
  connect(center_, &QPushButton::clicked, this, [centerMap] { centerMap(); });
  layout->addWidget(center_);
  auto* form = new QFormLayout;
  form->addRow("Job", new QLineEdit(this));
  form->addRow("Track", new QSpinBox(this));
  form->addRow("Waypoint", new QLineEdit(this));
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  for (const char* caption : {"Start Track", "Stop Track", "Add Waypoint"})
    buttons->addWidget(new QPushButton(caption, this));
  layout->addLayout(buttons);
  resize(sizeHint());
}

void RtControlWindow::ShowOnScreen() {
  show();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    // Right and bottom are clamped first, then left and top, so a frame larger than the area keeps
    // its top-left corner visible. For example, in an area 1024 pixels wide, a frame at left 900
    // and 300 wide is moved to left 724.
    if (frame.right() > area.right()) frame.moveRight(area.right());
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.left() < area.left()) frame.moveLeft(area.left());
    if (frame.top() < area.top()) frame.moveTop(area.top());
    move(frame.topLeft());
  }
}

}  // namespace gps
