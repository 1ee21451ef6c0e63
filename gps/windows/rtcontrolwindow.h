#pragma once
// "RT GPS": a small tool window that stays on top, with a button that centres the map
// under the current position. Its other controls (job name, track number, waypoint
// description, the track and waypoint buttons) are placeholders without behaviour.
// Its place and whether it shows are kept in [RTCONTROL].
#include <QWidget>
#include <functional>

class QPushButton;

namespace gps {

class RtControlWindow : public QWidget {
 public:
  explicit RtControlWindow(std::function<void()> centerMap, QWidget* parent = nullptr);
  QPushButton* CenterButton() const { return center_; }
  // Shows the window moved back onto the screen where an edge lies outside it.
  void ShowOnScreen();

 private:
  QPushButton* center_ = nullptr;
};

}  // namespace gps
