#pragma once
// The splash window of start-up: the program's title, the map set's name, a progress bar
// and one line saying what is being done. Start-up calls doing() before each long step;
// the window stays hidden once the map window is up.
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

namespace viewer {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  // Start-up has this many announced steps; the bar is full when all have run.
  static constexpr int kSteps = 35;

  explicit SplashWindow(QWidget* parent = nullptr);

  // Shows `text` in the status line, advances the bar by one (it stops when full) and
  // lets pending events run so that the window repaints during long steps.
  void ShowStep(const std::string& text);
  void ClearStatus();

  // The map set's name as the large title and in the caption ("Cartavo: " + name).
  void SetMapSetName(const std::string& name);

  std::string StatusText() const;
  std::string Title() const;
  int Progress() const;

  QProgressBar* ProgressBar() const { return bar_; }
  QLabel* StatusLine() const { return status_; }

 private:
  QLabel* logo_ = nullptr;
  QLabel* title_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace viewer
