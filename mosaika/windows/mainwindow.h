#pragma once
// The seamer's main window: the job's settings on tabs, the rectangle entered by its
// corners, centre, width and height, the output's size estimate, the activity log, and
// the run with its progress and stop button. The logic is in job.h, corners.h and
// seamingrun.h; the window holds the controls and their wiring.
#include <QMainWindow>

#include <filesystem>
#include <string>

#include "maplib/userinterface.h"
#include "mosaika/corners.h"
#include "mosaika/job.h"
#include "mosaika/seamersession.h"
#include "mosaika/seamingrun.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QAction;

namespace mosaika {

class MainWindow;

// What the map library and the run say, shown by the window.
class WindowInterface : public maplib::UserInterface {
 public:
  explicit WindowInterface(MainWindow& window) : window_(window) {}
  void Log(const std::string& line) override;
  void Status(const std::string& text) override;
  void Message(maplib::MessageKind kind, const std::string& text) override;
  bool Confirm(const std::string& question) override;
  void ProcessEvents() override;

 private:
  MainWindow& window_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum Tab { kSettingsTab = 0, kAnnotationsTab, kOutputTab, kBuildTab, kLogTab };

  explicit MainWindow(SeamerSession& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start after showing: loads the configuration and the map table (`iniFile`, or
  // the one beside the program), the program's settings, then a job named to open.
  void LoadSession(const std::filesystem::path& iniFile, const std::filesystem::path& jobToOpen = {});

  // Activity log: a line at the end (the log keeps its last 400 to 425 lines).
  void Log(const std::string& line);
  void LogErr(const std::string& line);
  void Doing(const std::string& text);

  // Recomputes everything derived from the settings and corners.
  void ReCalcGUI();
  // The run of the present job (the "Make Mosaika" button).
  RunReport MakeMosaika();
  void StopRun() { stopRequested_ = true; }
  void ShowPreview();

  // Configuration files.
  bool OpenConfiguration(const std::filesystem::path& file);
  bool SaveConfiguration(const std::filesystem::path& file);

  MosaikaJob& Job() { return job_; }
  const CornerGeometry& Geometry() const { return geometry_; }
  SeamerSession& Session() { return session_; }
  // Puts the job's settings into the controls.
  void ShowJob();
  // The help page beside the program; CheckHelpFile warns when it is missing.
  std::filesystem::path HelpFile() const;
  bool CheckHelpFile();
  std::string LogText() const;
  std::string InfoText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WindowInterface;
  QWidget* MakeSettingsTab();
  QWidget* MakeAnnotationsTab();
  QWidget* MakeOutputTab();
  QWidget* MakeBuildTab();
  void MakeMenus();
  void ReadControls();
  void ApplyEdit(QLineEdit* edit);
  void MarkFixedPoint();
  void FromClipboard(int fixedPoint);
  void BrowseExport();
  void BrowseMapFile();
  void SetRunning(bool running);
  void RestoreBounds();
  void SaveProgramSettings();

  SeamerSession& session_;
  WindowInterface ui_;
  MosaikaJob job_;
  CornerGeometry geometry_;
  Collars collarsInForce_;
  bool loaded_ = false, running_ = false, stopRequested_ = false, editDirty_ = false, updating_ = false;
  std::string caption_ = "Cartavo: Mosaika";

  QTabWidget* tabs_ = nullptr;
  QButtonGroup *units_ = nullptr, *coordinateStyle_ = nullptr, *sourceScale_ = nullptr;
  QCheckBox *fastSeek_ = nullptr, *recollar_ = nullptr, *utmGrid_ = nullptr, *latLonGrid_ = nullptr,
            *addScale_ = nullptr, *compress_ = nullptr;
  QGroupBox *annotationOptions_ = nullptr, *mapNameGroup_ = nullptr, *exportGroup_ = nullptr, *infoGroup_ = nullptr;
  QLineEdit *title_ = nullptr, *mapFile_ = nullptr, *exportFile_ = nullptr;
  QComboBox* cv3Compression_ = nullptr;
  QRadioButton *toViewer_ = nullptr, *toPicture_ = nullptr;
  QLineEdit *northWest_ = nullptr, *southEast_ = nullptr, *centre_ = nullptr, *width_ = nullptr, *height_ = nullptr;
  QLabel *tick_ = nullptr, *baseZone_ = nullptr, *info_ = nullptr, *warning_ = nullptr;
  QWidget* diagram_ = nullptr;
  QPushButton *make_ = nullptr, *preview_ = nullptr, *stop_ = nullptr;
  QProgressBar *mapProgress_ = nullptr, *overallProgress_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QAction *outputTabAction_ = nullptr, *makeTabAction_ = nullptr;
};

}  // namespace mosaika
