#include "gps/windows/gpstoolwindow.h"

#include <QApplication>
#include <QLabel>

#include "common/version.h"
#include "gps/viewerlink.h"
#include "gps/windows/focuswindow.h"

namespace gps {

GpsToolWindow::GpsToolWindow(std::unique_ptr<ipc::RunningProgramTag> tag, QWidget* parent)
    : QMainWindow(parent), tag_(std::move(tag)), viewer_(std::make_unique<ViewerLink>()) {
  setWindowTitle(QString("GPS Tool   (Ver: %1)").arg(common::kProgramVersion));
  auto* placeholder = new QLabel("The coordinate list and the receiver set-up come here.", this);
  placeholder->setAlignment(Qt::AlignCenter);
  setCentralWidget(placeholder);
  resize(640, 420);
  focus_ = std::make_unique<ipc::FocusRequestHandler>(*tag_, [this] { ComeToFront(); });
  updateTimer_.setSingleShot(true);
  connect(&updateTimer_, &QTimer::timeout, this, &GpsToolWindow::UpdateTick);
  updateTimer_.start(kFirstUpdateMs);
}

GpsToolWindow::~GpsToolWindow() = default;

void GpsToolWindow::UpdateTick() {
  focus_->Tick();
  updateTimer_.start(kUpdateMs);
}

void GpsToolWindow::ComeToFront() {
  if (isMinimized()) showNormal();
  QApplication::processEvents();
  show();
  QApplication::processEvents();
  FocusWindow focus("GPS Tool!", this);
  focus.exec();
  show();
  ++broughtForward_;
  emit BroughtForward();
}

}  // namespace gps
