#pragma once
// The GPS tool's main window. For now the frame: its caption, its running-program tag and
// the link to the viewer, and the update timer that answers a request to come to the
// front.
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "ipc/programtag.h"

namespace gps {

class ViewerLink;

class GpsToolWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kFirstUpdateMs = 250, kUpdateMs = 500;
  // `tag` registered for this program already (or not, when that failed).
  GpsToolWindow(std::unique_ptr<ipc::RunningProgramTag> tag, QWidget* parent = nullptr);
  ~GpsToolWindow() override;

  // How many times the window came to the front when asked.
  int TimesBroughtForward() const { return broughtForward_; }

 signals:
  void BroughtForward();

 private:
  void UpdateTick();
  void ComeToFront();

  std::unique_ptr<ipc::RunningProgramTag> tag_;
  std::unique_ptr<ipc::FocusRequestHandler> focus_;
  std::unique_ptr<ViewerLink> viewer_;
  QTimer updateTimer_;
  int broughtForward_ = 0;
};

}  // namespace gps
